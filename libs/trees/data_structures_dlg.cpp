// The data-structures editor: its template, start, messages, the rows and item data it keeps, the
// loading of the member records and the save that writes the new record set before it deletes the
// old one.
#include "libs/trees/data_structures_dlg.h"

#include "libs/trees/tree_images.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/popup_menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/host_call_blocks.h"
#include "shared/records/org_model_records.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

namespace {

using namespace structure_tables;
using structure_ids::kAddField;
using structure_ids::kDataFields;
using structure_ids::kNotes;
using structure_ids::kOk;

constexpr int kColA = 314;
constexpr int kColB = 386;
constexpr int kBw = 68;
constexpr int kBh = 14;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;

const DialogItem kStructureItems[] = {
    {tree_ids::kTree, WC_LISTVIEWA, "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 4, 6, 304, 328},
    {kOk, "Button", "OK", kButton, kColA, 6, kBw, kBh},
    {IDCANCEL, "Button", "Cancel", kButton, kColB, 6, kBw, kBh},
    {kAddField, "Button", "&Add Field", kButton, kColB, 26, kBw, kBh},
    {tree_ids::kCopy, "Button", "&Copy", kButton, kColA, 46, kBw, kBh},
    {tree_ids::kMove, "Button", "&Move", kButton, kColB, 46, kBw, kBh},
    {tree_ids::kShiftUp, "Button", "Shift &Up", kButton, kColA, 64, kBw, kBh},
    {tree_ids::kShiftDown, "Button", "Shift &Down", kButton, kColB, 64, kBw, kBh},
    {tree_ids::kRemoveFromParent, "Button", "Remove from &Parent", kButton, kColB, 82, kBw, kBh},
    {tree_ids::kRemoveAllChildren, "Button", "&Remove all Children", kButton, kColB, 100, kBw, kBh},
    {kNotes, "Button", "&Notes", kButton, kColB, 118, kBw, kBh},
    {tree_ids::kShowLevelLabel, "Static", "Show Level:", SS_LEFT, kColA, 140, kBw, 10},
    {tree_ids::kShowLevel, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kColB, 138, kBw, 100},
    {tree_ids::kRadio1, "Button", "Fields", BS_AUTORADIOBUTTON | WS_GROUP, kColB, 160, kBw, 10},
    {tree_ids::kRadio2, "Button", "Structures", BS_AUTORADIOBUTTON, kColB, 174, kBw, 10},
    {tree_ids::kFindText, "ComboBox", "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, kColB, 190, kBw, 100},
    {tree_ids::kFind, "Button", "&Find", kButton, kColA, 190, kBw, kBh},
    {structure_ids::kPrint, "Button", "Pr&int...", kButton, kColB, 212, kBw, kBh},
    {kDataFields, "Button", "Data &Fields", kButton, kColB, 230, kBw, kBh},
};
const DialogTemplate kStructureTemplate{"Data Structures Tree",
                                        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX,
                                        458,
                                        340,
                                        kStructureItems,
                                        std::size(kStructureItems)};

const char* const kDataTypeNames[] = {"Char", "Int",  "Float",         "Bool", "Structure", "Time",
                                      "Date & Time", "Long", "Variable Bool", "Date", "Cost"};

}  // namespace

std::string CDataStructuresDlg::TypeName(int32_t type) {
    return type >= 0 && type < static_cast<int32_t>(std::size(kDataTypeNames)) ? kDataTypeNames[type] : std::string();
}

namespace {

std::string Lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

const int kBesideCancelIds[] = {IDCANCEL, kAddField, kNotes, tree_ids::kShowLevel, tree_ids::kMove,
                                tree_ids::kShiftDown, tree_ids::kRemoveFromParent, tree_ids::kRemoveAllChildren,
                                structure_ids::kPrint, kDataFields, tree_ids::kFindText, tree_ids::kRadio1,
                                tree_ids::kRadio2};
const int kBesideOkIds[] = {kOk, tree_ids::kShowLevelLabel, tree_ids::kCopy, tree_ids::kShiftUp, tree_ids::kFind};

}  // namespace

CDataStructuresDlg::CDataStructuresDlg(HWND host, HWND owner) : CTreeDialog(host, owner) {
    templateId_ = structure_ids::kTemplate;
    template_ = &kStructureTemplate;
    caption_ = "Data Structures Tree";
    radio_ = -1;
    tree_.SetData(TLI_ROOT, nullptr);
    tree_.SetExpandingHook([this](HTLITEM item, bool expand) {
        const TreeItemData* data = ItemData(item);
        if (!data || data->kind != 1) return;
        const bool global = tree_.Image(item) == 3 || tree_.Image(item) == 4;
        tree_.SetImage(item, global ? (expand ? 4 : 3) : (expand ? 1 : 0));
    });
    tree_.SetEndEditHook([this](HTLITEM item, int column) {
        EndMemberCellEdit(item, column);
        tree_.PostLButtonUp();
    });
}

CDataStructuresDlg::~CDataStructuresDlg() {
    if (membersLock_ >= 0) link_->ReleaseTable(membersLock_, kMembers, 0);
    if (fieldsLock_ >= 0) link_->ReleaseTable(fieldsLock_, kFields, 0);
    tree_.SetData(TLI_ROOT, rootData_.get());
}

int32_t CDataStructuresDlg::EditingMode() const { return link_->Client().RequestGetHostValue(4); }

bool CDataStructuresDlg::OnInitDialog() {
    images_ = MakeTreeImageList();
    tree_.Attach(GetDlgItem(window_, tree_ids::kTree));
    tree_.SetImageList(images_);
    SetWindowTextA(window_, caption_.c_str());
    RECT client{0, 0, 0, 0};
    GetClientRect(tree_.Window(), &client);
    const int width = client.right - client.left;
    const int b = (width - 140) / 5;
    const bool integration = EditingMode() == 6;
    tree_.InsertColumn(0, "Data Structure", 140);
    tree_.InsertColumn(1, "Type", b);
    tree_.InsertColumn(2, "Drenn Name", integration ? b : 0);
    tree_.InsertColumn(3, "System Manager", integration ? b : 0);
    tree_.InsertColumn(4, "Array", b);
    tree_.InsertColumn(5, "Main Field", width - 140 - 4 * b + (integration ? 0 : 2 * b));
    membersLock_ = link_->LockTable(kMembers, 0);
    fieldsLock_ = link_->LockTable(kFields, 0);
    const bool locked = membersLock_ >= 0 && fieldsLock_ >= 0;
    if (locked) LoadStructureTree();
    SetControlText(tree_ids::kRadio1, "Fields");
    SetControlText(tree_ids::kRadio2, "Structures");
    UpdateEditorButtons();
    layout_.Clear();
    const int d1 = AnchorLayout::DistanceFromRight(window_, IDCANCEL) + 1;
    const int d2 = AnchorLayout::DistanceFromRight(window_, kOk) + 1;
    for (int id : kBesideCancelIds) layout_.AnchorRight(window_, id, d1);
    for (int id : kBesideOkIds) layout_.AnchorRight(window_, id, d2);
    // The tree ends left of the first column of buttons.
    layout_.StretchBetween(window_, tree_ids::kTree, 4, 6, 6, kOk, 12);
    layout_.Apply(window_);
    if (HWND button = GetDlgItem(window_, kDataFields)) SetFocus(button);
    radio_ = 0;
    CheckRadioButton(window_, tree_ids::kRadio1, tree_ids::kRadio2, tree_ids::kRadio1);
    FillFieldFindList();
    if (!locked) EndDialog(window_, 3);
    return false;
}

intptr_t CDataStructuresDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IDOK:  // Enter ends an edit and nothing else
            if (tree_.IsEditing()) tree_.EndEdit(true);
            return TRUE;
        case kOk: OnOK(); return TRUE;
        case kAddField: OnAddFieldButton(false); return TRUE;
        case structure_ids::kMenuAddField: OnAddFieldButton(true); return TRUE;
        case structure_ids::kPrint: OnPrint(); return TRUE;
        case kDataFields: TakeDataFieldChanges(); return TRUE;
        case kNotes: OnMemberNotes(); return TRUE;
        case tree_ids::kRadio1:
        case tree_ids::kRadio2:
            radio_ = LOWORD(wParam) == tree_ids::kRadio1 ? 0 : 1;
            FillFieldFindList();
            return TRUE;
        case tree_ids::kFind:
            RunFind();
            UpdateEditorButtons();
            return TRUE;
        default: break;
        }
    }
    if (message == WM_CONTEXTMENU) {
        CollectSelection();
        if (dragMode_ != kDragNone || selection_.size() != 1) {
            selection_.clear();
            SetDragMode(kDragNone);
            tree_.ClearSelection();
            return TRUE;
        }
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        POINT inDialog = at;
        ScreenToClient(window_, &inDialog);
        const HTLITEM row = SelectedItem();
        const bool grayed = !row || tree_.Parent(row) == TLI_ROOT || tree_.ColumnAt(inDialog.x) != 0;
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING | (grayed ? MF_GRAYED : 0), structure_ids::kMenuAddField, "Add Field");
        const int command = static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, window_, nullptr));
        DestroyMenu(menu);
        if (command == structure_ids::kMenuAddField && !grayed) OnAddFieldButton(true);
        return TRUE;
    }
    if (message == WM_DESTROY) {
        tree_.SetData(TLI_ROOT, rootData_.get());
    }
    return CTreeDialog::HandleMessage(message, wParam, lParam);
}

// ---- Rows and item data ---------------------------------------------------------------------------

DataFieldFacts CDataStructuresDlg::ReadDataField(int32_t key) const {
    DataFieldFacts facts;
    const FoundHostRecords found = FindHostRecordsByKey(link_->Client(), kFields, 0, key);
    if (found.status != 0 || found.count() == 0 || found.recordSize < kFieldSize) return facts;
    const uint8_t* r = found.record(0);
    facts.found = true;
    facts.name = TrimmedRecordText(r, 4, 36);
    facts.type = r[40];
    facts.category = r[121];
    facts.mainField = bytes::load_i32(r, 162);
    facts.drennName = TrimmedRecordText(r, 126, 36);
    facts.systemManagerName = TrimmedRecordText(r, 166, 100);
    return facts;
}

std::string CDataStructuresDlg::FieldName(int32_t key) const { return ReadDataField(key).name; }

std::string CDataStructuresDlg::MainFieldName(int32_t mainField) const {
    return mainField > 0 ? FieldName(mainField) : std::string();
}

::ItemData* CDataStructuresDlg::FieldDataOf(HTLITEM row) const {
    const TreeItemData* data = ItemData(row);
    if (!data || row == TLI_ROOT) return nullptr;
    if (::ItemData* structure = FindStructureData(data->key)) return structure;
    // A plain member's own item data is the entry's.
    if (StructureMemberEntry* entry = EntryOf(row)) return entry->field;
    return nullptr;
}

::ItemData* CDataStructuresDlg::FindStructureData(int32_t key) const {
    for (const auto& d : itemData_)
        if (d->key == key && d->type == kStructureType) return d.get();
    return nullptr;
}

StructureMemberEntry* CDataStructuresDlg::EntryOf(HTLITEM row) const {
    if (!tree_.IsItem(row) || row == TLI_ROOT) return nullptr;
    const HTLITEM parent = tree_.Parent(row);
    if (parent == TLI_ROOT) return nullptr;
    const TreeItemData* parentData = ItemData(parent);
    ::ItemData* structure = parentData ? FindStructureData(parentData->key) : nullptr;
    const int index = SiblingIndex(row);
    if (!structure || index < 0 || static_cast<size_t>(index) >= structure->members.size()) return nullptr;
    return structure->members[static_cast<size_t>(index)].get();
}

int32_t CDataStructuresDlg::FamilyRoot(int32_t key) const {
    const ::ItemData* data = FindStructureData(key);
    const int32_t mainField = data ? data->mainField : ReadDataField(key).mainField;
    return mainField > 0 ? mainField : key;
}

std::vector<::ItemData*> CDataStructuresDlg::FamilyOf(int32_t key) const {
    const int32_t root = FamilyRoot(key);
    std::vector<::ItemData*> family;
    std::set<int32_t> seen;
    for (const auto& d : itemData_) {
        if (d->type != kStructureType || (d->key != root && d->mainField != root)) continue;
        if (seen.insert(d->key).second) family.push_back(d.get());
    }
    return family;
}

std::vector<HTLITEM> CDataStructuresDlg::FamilyRows(int32_t key, HTLITEM except) const {
    std::set<int32_t> keys;
    for (const ::ItemData* d : FamilyOf(key)) keys.insert(d->key);
    keys.insert(key);
    std::vector<HTLITEM> rows;
    for (HTLITEM row : tree_.Descendants(TLI_ROOT)) {
        const TreeItemData* data = ItemData(row);
        if (row != except && data && data->kind == 1 && keys.count(data->key)) rows.push_back(row);
    }
    return rows;
}

HTLITEM CDataStructuresDlg::FirstRowOf(const ::ItemData* data) const {
    if (!data) return 0;
    for (HTLITEM row : tree_.Descendants(TLI_ROOT)) {
        const TreeItemData* d = ItemData(row);
        if (d && d->key == data->key && (data->type != kStructureType || d->kind == 1)) return row;
    }
    return 0;
}

HTLITEM CDataStructuresDlg::ChildAt(HTLITEM parent, int index) const {
    const std::vector<HTLITEM> children = tree_.Children(parent);
    return index >= 0 && static_cast<size_t>(index) < children.size() ? children[static_cast<size_t>(index)] : 0;
}

int CDataStructuresDlg::StructureImage(int32_t key) { return IsGlobalContainer(key) ? 3 : 0; }

void CDataStructuresDlg::ShowMemberCells(HTLITEM row, const StructureMemberEntry* entry) {
    for (int c = 0; c < 6; ++c) tree_.SetEditMode(row, c, kTreeListNoEdit);
    if (!entry) {
        for (int c : {2, 3, 4}) tree_.SetText(row, c, "");
        return;
    }
    tree_.SetText(row, 2, entry->drennName);
    tree_.SetText(row, 3, entry->systemManagerName);
    tree_.SetText(row, 4, std::to_string(entry->arrayCount));
    for (int c : {2, 3, 4}) tree_.SetEditMode(row, c, kTreeListEditPlain);
}

HTLITEM CDataStructuresDlg::InsertFieldRow(HTLITEM parent, HTLITEM after, const ::ItemData& data,
                                           const std::string& name, const StructureMemberEntry* entry) {
    auto record = std::make_unique<TreeItemData>();
    record->key = data.key;
    const TreeItemData* parentData = parent == TLI_ROOT ? nullptr : ItemData(parent);
    record->parentKey = parentData ? parentData->key : 0;
    record->kind = data.type == kStructureType ? 1 : 0;
    record->movable = 1;
    record->copyable = 1;
    record->text = name;
    const int image = data.type == kStructureType ? StructureImage(data.key) : 2;
    const HTLITEM row = InsertItem(parent, after, std::move(record), image);
    if (!row) return 0;
    tree_.SetText(row, 1, TypeName(data.type));
    tree_.SetText(row, 5, MainFieldName(data.mainField));
    ShowMemberCells(row, entry);
    return row;
}

HTLITEM CDataStructuresDlg::CopyRow(HTLITEM row, HTLITEM parent, HTLITEM after) {
    const HTLITEM copy = tree_.CopyItem(row, parent, after);
    if (!copy) return 0;
    const std::vector<HTLITEM> sources = tree_.Descendants(row);
    const std::vector<HTLITEM> copies = tree_.Descendants(copy);
    auto own = [&](HTLITEM source, HTLITEM made) {
        auto record = std::make_unique<TreeItemData>(*ItemData(source));
        const TreeItemData* p = tree_.Parent(made) == TLI_ROOT ? nullptr : ItemData(tree_.Parent(made));
        record->parentKey = p ? p->key : 0;
        tree_.SetData(made, record.release());
    };
    own(row, copy);
    for (size_t i = 0; i < sources.size() && i < copies.size(); ++i) own(sources[i], copies[i]);
    return copy;
}

::ItemData& CDataStructuresDlg::NewItemData(int32_t key, int32_t type, int32_t category, int32_t mainField) {
    auto data = std::make_unique<::ItemData>();
    data->key = key;
    data->type = type;
    data->category = category;
    data->mainField = mainField;
    itemData_.push_back(std::move(data));
    return *itemData_.back();
}

void CDataStructuresDlg::MoveItemDataToEnd(const ::ItemData* data) {
    auto it = std::find_if(itemData_.begin(), itemData_.end(), [&](const auto& d) { return d.get() == data; });
    if (it == itemData_.end()) return;
    std::unique_ptr<::ItemData> moved = std::move(*it);
    itemData_.erase(it);
    itemData_.push_back(std::move(moved));
}

void CDataStructuresDlg::RemoveItemData(const ::ItemData* data) {
    itemData_.erase(std::remove_if(itemData_.begin(), itemData_.end(), [&](const auto& d) { return d.get() == data; }),
                    itemData_.end());
}

void CDataStructuresDlg::LoadEntryNotes(StructureMemberEntry& entry, int32_t notesKey) {
    HostBlock block(entry.notes.data(), notes_block::size);
    block.set(notes_block::name, entry.drennName);
    block.set(notes_block::kind_label, "Data");
    block.set(notes_block::text_id, notesKey);
    block.set(notes_block::text, 0u);
    link_->Client().RequestLoadObjectNotes(entry.notes.data());
}

// ---- Sorting --------------------------------------------------------------------------------------

HTLITEM CDataStructuresDlg::SortedPlace(const std::string& name) const {
    HTLITEM after = TLI_FIRST;
    for (HTLITEM row : tree_.Children(TLI_ROOT))
        if (!CollateLess(Lowered(name), Lowered(tree_.Text(row, 0)))) after = row;
    return after;
}

void CDataStructuresDlg::SortTopLevelStructures() { SortItemChildren(TLI_ROOT); }

void CDataStructuresDlg::SortItemChildren(HTLITEM item) {
    // Members keep their order: it is the order of the member records.
    if (item != TLI_ROOT && item != 0) return;
    tree_.SortChildren(TLI_ROOT, [this](HTLITEM a, HTLITEM b) {
        return CollateLess(Lowered(tree_.Text(a, 0)), Lowered(tree_.Text(b, 0)));
    });
}

void CDataStructuresDlg::MakeTopLevel(HTLITEM row) {
    ShowMemberCells(row, nullptr);
    const std::string name = tree_.Text(row, 0);
    HTLITEM after = SortedPlace(name);
    if (after == row) after = tree_.PrevSibling(row) ? tree_.PrevSibling(row) : TLI_FIRST;
    tree_.MoveItem(row, TLI_ROOT, after);
    ClearParentKey(row);
    MoveItemDataToEnd(FieldDataOf(row));
}

// ---- Loading --------------------------------------------------------------------------------------

void CDataStructuresDlg::LoadStructureTree() {
    SetDragMode(kDragNone);
    struct MemberRecord {
        int32_t structure;
        int32_t member;
        int32_t notesKey;
        int32_t arrayCount;
        std::string drenn;
        std::string systemManager;
    };
    std::vector<MemberRecord> records;
    WalkHostTable(link_->Client(), kMembers, 0, static_cast<int32_t>(kMemberSize), [&](const uint8_t* r) {
        records.push_back({bytes::load_i32(r, 4), bytes::load_i32(r, 8), bytes::load_i32(r, 53), bytes::load_i32(r, 57),
                           TrimmedRecordText(r, 17, 36), TrimmedRecordText(r, 61, 100)});
    });
    bool skipped = false;
    for (const MemberRecord& r : records) {
        HTLITEM parent = 0;
        ::ItemData* structure = FindStructureData(r.structure);
        if (structure) {
            parent = FirstRowOf(structure);
        } else {
            const DataFieldFacts s = ReadDataField(r.structure);
            if (!s.found || (s.category != 0 && s.category != 2)) continue;
            structure = &NewItemData(r.structure, s.type, s.category, s.mainField);
            parent = InsertFieldRow(TLI_ROOT, TLI_LAST, *structure, s.name, nullptr);
        }
        if (!parent) continue;
        bool loops = false;
        for (HTLITEM at = parent; at && at != TLI_ROOT; at = tree_.Parent(at)) {
            const TreeItemData* d = ItemData(at);
            if (d && d->key == r.member) loops = true;
        }
        if (loops) {
            skipped = true;
            continue;
        }
        const DataFieldFacts m = ReadDataField(r.member);
        auto entry = std::make_unique<StructureMemberEntry>();
        entry->arrayCount = r.arrayCount;
        entry->drennName = DeriveDrennName(r.drenn);
        entry->systemManagerName = DeriveSystemManagerName(r.systemManager);
        LoadEntryNotes(*entry, r.notesKey);
        ::ItemData* memberData = m.type == kStructureType ? FindStructureData(r.member) : nullptr;
        const HTLITEM existing = memberData ? FirstRowOf(memberData) : 0;
        if (!memberData) memberData = &NewItemData(r.member, m.type, 0, m.mainField);
        entry->field = memberData;
        const HTLITEM row = InsertFieldRow(parent, TLI_LAST, *memberData, m.name, entry.get());
        if (existing) {
            for (HTLITEM child : tree_.Children(existing)) CopyRow(child, row, TLI_LAST);
            // A structure that is a member of another one is not shown at the top level.
            for (HTLITEM top : tree_.Children(TLI_ROOT)) {
                const TreeItemData* d = ItemData(top);
                if (d && d->key == r.member && d->kind == 1) DeleteItemData(top);
            }
        }
        const int position = SiblingIndex(row);
        for (HTLITEM other : FamilyRows(r.structure, parent)) CopyRow(row, other, position == 0 ? TLI_FIRST : ChildAt(other, position - 1));
        structure->members.push_back(std::move(entry));
    }
    struct TopStructure {
        int32_t key;
        int32_t category;
        std::string name;
    };
    std::vector<TopStructure> pendingTop;
    WalkHostTable(link_->Client(), kFields, 0, static_cast<int32_t>(kFieldSize), [&](const uint8_t* r) {
        const int32_t key = bytes::load_i32(r, 0);
        const int32_t category = r[121];
        if (r[40] != kStructureType || bytes::load_i32(r, 162) != 0 || (category != 0 && category != 2)) return;
        if (std::any_of(itemData_.begin(), itemData_.end(), [&](const auto& d) { return d->key == key; })) return;
        pendingTop.push_back({key, category, TrimmedRecordText(r, 4, 36)});
    });
    // Rows are inserted after the walk: the insert asks the host whether a process uses the structure.
    for (const auto& top : pendingTop)
        InsertFieldRow(TLI_ROOT, TLI_LAST, NewItemData(top.key, kStructureType, top.category, 0), top.name, nullptr);
    snapshot_ = TakeSnapshot();
    if (skipped) ShowTreeMessage(9, MB_OK);
    SortTopLevelStructures();
    tree_.Refresh();
}

std::vector<std::vector<uint8_t>> CDataStructuresDlg::TakeSnapshot() const {
    std::vector<std::vector<uint8_t>> out;
    WalkHostTable(link_->Client(), kFields, 0, static_cast<int32_t>(kFieldSize), [&](const uint8_t* r) {
        if (r[121] == 0 || r[121] == 2) out.emplace_back(r, r + kFieldSize);
    });
    return out;
}

// ---- Derived names --------------------------------------------------------------------------------

int CDataStructuresDlg::HasNonAlphanumeric(const std::string& text) {
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ' ';
        if (plain) continue;
        const int32_t mode = EditingMode();
        if (mode != 1 && mode != 6)
            MessageBoxA(0, "Drenn name must be english alphanumeric please switch to integration mode to edit ", "Error", MB_OK);
        return 1;
    }
    return 0;
}

namespace {

std::string DeriveName(CDataStructuresDlg& editor, const HostServiceClient& host, const std::string& text, int trimTo,
                       int sanitizeTo, const char* prefix) {
    char buffer[128] = "";
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    host.RequestTrimName(buffer, trimTo);
    host.RequestSanitizeIdentifier(buffer, sanitizeTo);
    if (editor.HasNonAlphanumeric(buffer) == 1)
        std::snprintf(buffer, sizeof buffer, "%s%d", prefix, host.RequestNextRepoKey(structure_tables::kMembers));
    host.RequestClearTextTailBytes(buffer, trimTo);
    return Trimmed(std::string(buffer, strnlen(buffer, static_cast<size_t>(trimTo))));
}

}  // namespace

std::string CDataStructuresDlg::DeriveDrennName(const std::string& text) {
    return DeriveName(*this, link_->Client(), text, 35, 32, "Drenn_");
}

std::string CDataStructuresDlg::DeriveSystemManagerName(const std::string& text) {
    return DeriveName(*this, link_->Client(), text, 80, 81, "SM_");
}

bool CDataStructuresDlg::IsGlobalContainer(int32_t structureKey) {
    const HostServiceClient& host = link_->Client();
    // The index field of the process record's global container.
    constexpr int32_t field = records::index_of(records::process_record::fields, records::process_record::global_container);
    const int32_t code = host.RequestLockRepoTable(kProcesses, field);
    if (code == -1) return false;
    const FoundHostRecords found = FindHostRecordsByKey(host, kProcesses, field, structureKey);
    host.RequestReleaseRepoTable(code, kProcesses, field);
    if (found.status == 0 && found.count() > 0) return true;
    return host.RequestIsKeyUsedByOpenProcess(structureKey) == 1;
}

// ---- Saving ---------------------------------------------------------------------------------------

namespace {

int32_t RecordRequest(const CHostLink& link, int32_t operation, const std::vector<uint8_t>& record) {
    const DWORD token = MakeAddressToken(record.data());
    const int32_t status = link.SendRequest(operation, structure_tables::kMembers, 0, 0, token).status;
    ReleaseAddressToken(token);
    return status;
}

}  // namespace

int CDataStructuresDlg::SaveStructures() {
    const CHostLink link(host_);
    const HostServiceClient& host = link.Client();
    // The stored members go first; whatever fails after that puts them back, so that a refused
    // delete or a refused write leaves the table with the set it held, never both sets side by side.
    std::vector<std::vector<uint8_t>> deleted;
    auto putBack = [&](const std::vector<std::vector<uint8_t>>& written) {
        for (const auto& made : written) RecordRequest(link, 203, made);
        for (const auto& r : deleted) RecordRequest(link, 201, r);
    };
    {
        const int32_t code = link.LockTable(kMembers, 4);
        if (code == -1) {
            ShowTreeMessage(2, MB_OK);
            return 2;
        }
        const FoundHostRecords found = FindHostRecordsByKey(host, kMembers, 4, 0);
        std::vector<std::vector<uint8_t>> old;
        for (size_t i = 0; i < found.count(); ++i)
            if (found.recordSize >= kMemberSize && found.record(i)[16] == 0)
                old.emplace_back(found.record(i), found.record(i) + kMemberSize);
        bool refused = false;
        for (auto& r : old) {
            if (RecordRequest(link, 203, r) != 0) {
                refused = true;
                break;
            }
            deleted.push_back(std::move(r));
        }
        if (refused) putBack({});
        link.ReleaseTable(code, kMembers, 4);
        if (refused) {
            ShowTreeMessage(3, MB_OK);
            return 3;
        }
    }
    int32_t nextKey = 1;
    {
        TreeTableLock lock(link, kMembers, 0);
        WalkHostTable(host, kMembers, 0, static_cast<int32_t>(kMemberSize),
                      [&](const uint8_t* r) { nextKey = std::max(nextKey, bytes::load_i32(r, 0) + 1); });
    }
    for (const auto& data : itemData_)
        for (const auto& entry : data->members)
            if (bytes::load_i32(entry->notes.data(), notes_block::state.offset) != 0) host.RequestSaveObjectNotes(entry->notes.data());
    std::vector<std::vector<uint8_t>> written;
    std::set<int32_t> done;
    std::set<int32_t> keptTexts;
    for (const auto& data : itemData_) {
        if (data->type != kStructureType || !done.insert(data->key).second) continue;
        int32_t position = 1;
        for (const auto& entry : data->members) {
            std::vector<uint8_t> r(kMemberSize, 0);
            bytes::store_i32(r.data(), 0, nextKey++);
            bytes::store_i32(r.data(), 4, data->key);
            bytes::store_i32(r.data(), 8, entry->field ? entry->field->key : 0);
            bytes::store_i32(r.data(), 12, position++);
            std::memcpy(r.data() + 17, entry->drennName.data(), std::min<size_t>(entry->drennName.size(), 35));
            const int32_t notesKey = bytes::load_i32(entry->notes.data(), notes_block::text_id.offset);
            bytes::store_i32(r.data(), 53, notesKey);
            keptTexts.insert(notesKey);
            bytes::store_i32(r.data(), 57, entry->arrayCount);
            std::memcpy(r.data() + 61, entry->systemManagerName.data(),
                        std::min<size_t>(entry->systemManagerName.size(), 99));
            if (RecordRequest(link, 201, r) != 0) {
                putBack(written);
                ShowTreeMessage(4, MB_OK);
                return 4;
            }
            written.push_back(std::move(r));
        }
    }
    // A note's text goes only once no member of the new set holds it.
    for (const auto& r : deleted) {
        const int32_t notesKey = bytes::load_i32(r.data(), 53);
        if (notesKey != 0 && !keptTexts.count(notesKey)) host.RequestDeleteLongText(notesKey, 0);
    }
    if (link.SendRequest(111, kMembers, 0, 0, 0).status != 0) {
        ShowTreeMessage(5, MB_OK);
        return 5;
    }
    host.RequestSaveOrgTextsTable();
    return 0;
}

void CDataStructuresDlg::OnOK() {
    if (tree_.IsEditing()) tree_.EndEdit(true);
    if (ValidateStructures() != 0) return;
    SaveStructures();
    EndDialogWith(IDOK);
}
