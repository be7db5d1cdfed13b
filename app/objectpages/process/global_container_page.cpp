// The global container tab: its structure, table name and indexes, written into the dialog's
// process record copy and the process's index tables.
#include "app/objectpages/process/global_container_page.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process/process_pages.h"

#include "app/base/message_boxes.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "platform/win32/memory.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/store/record_walks.h"
#include "app/tables/view_services.h"
#include "app/store/repository.h"
#include "outside/norvikstr/norvikstr.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr size_t kIndexNameTyped = 15;
constexpr size_t kIndexNamePadded = 18;
constexpr size_t kIndexFieldLimit = 16;
constexpr int32_t kIndexSizeLimit = 1020;
constexpr const char* kContainerPrefix = "GC_";

std::string TrimmedContainerText(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string UpperContainerText(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string PaddedIndexName(std::string name) {
    if (name.size() < kIndexNamePadded) name.append(kIndexNamePadded - name.size(), ' ');
    return name;
}

}  // namespace

int32_t ContainerFieldSize(uint8_t type) {
    switch (type) {
    case 1:
    case 2:
    case 7:
    case 10: return 4;
    case 4: return 0;
    default: return type > 10 ? 0 : 258;
    }
}

std::string ContainerIndexShownName(const ContainerIndex& index) { return TrimmedContainerText(index.name); }

std::string AddContainerIndex(ContainerIndexList& list, const std::string& typed, std::string* shown) {
    std::string name = UpperContainerText(TrimmedContainerText(typed.substr(0, kIndexNameTyped)));
    const bool automatic = name.empty();
    if (automatic) name = std::to_string(list.nextNumber);
    if (shown) *shown = name;
    const std::string full = PaddedIndexName(automatic ? name : kContainerPrefix + name);
    const std::string wanted = UpperContainerText(TrimmedContainerText(full));
    for (const ContainerIndex& index : list.indexes) {
        if (UpperContainerText(ContainerIndexShownName(index)) == wanted) return container_index_text::kNameRepeated;
    }
    if (automatic) ++list.nextNumber;
    ContainerIndex index;
    index.id = ++list.nextId;
    index.name = full;
    list.indexes.push_back(index);
    if (shown) shown->clear();
    return "";
}

std::string AddContainerIndexField(ContainerIndex& index, const ContainerIndexField& field) {
    if (field.dataField == 0) return container_index_text::kSelectField;
    if (index.fields.size() >= kIndexFieldLimit) return container_index_text::kTooManyFields;
    int32_t size = ContainerFieldSize(field.type);
    for (const ContainerIndexField& f : index.fields) size += ContainerFieldSize(f.type);
    if (size >= kIndexSizeLimit) return container_index_text::kTooLarge;
    for (const ContainerIndexField& f : index.fields) {
        if (f.dataField == field.dataField) return container_index_text::kNameRepeated;
    }
    index.fields.push_back(field);
    std::stable_sort(index.fields.begin(), index.fields.end(),
                     [](const ContainerIndexField& a, const ContainerIndexField& b) { return a.name < b.name; });
    return "";
}

void NoteStoredContainerIndexName(ContainerIndexList& list, const std::string& storedName) {
    const std::string name = TrimmedContainerText(storedName);
    if (name.empty() || name.rfind(kContainerPrefix, 0) == 0) return;
    if (!std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
        return;
    const long number = std::strtol(name.c_str(), nullptr, 10);
    if (number >= list.nextNumber && number < INT32_MAX) list.nextNumber = static_cast<int32_t>(number) + 1;
}

// ---- The page ----

namespace {

namespace gcp = process_page_controls;

constexpr int kGcKindCaption = 1022, kGcProcessName = 1005, kGcStructureCombo = 287, kGcNoQueries = 1038,
              kGcTableName = 1008, kGcIndexName = 1009, kGcAddIndex = 10304, kGcRemove = 825, kGcIndexTree = 125,
              kGcStructureTree = 126, kGcDeleteRow = 142, kGcFieldsButton = 10301;
constexpr int32_t kGcStructureAt = 652, kGcQueriesAt = 656, kGcTableNameAt = 657, kGcTableNameBytes = 36;
constexpr int32_t kGcTableNamePadded = 30;
constexpr int32_t kGcEnglishMode = 26;
constexpr int32_t kGcAlreadyReported = 25885, kGcBadField = 313, kGcNameUsed = 1123;
constexpr int32_t kGcIndexTable = 109, kGcIndexFieldTable = 110, kGcDataFieldTable = 58, kGcMemberTable = 59;
constexpr int32_t kGcRecordBytes = 50;
// Table 109 lies in the organisation file, which existing files fix: an index record names the
// process it belongs to in its spare bytes.
constexpr int32_t kGcOwnerAt = 28;
constexpr int32_t kGcFieldItemBase = 1000;  // a tree item's data: index id * base + field position + 1

struct ContainerMember {
    int32_t dataField = 0;
    std::string name;
    uint8_t type = 0;
};

struct GlobalContainerPageState {
    HWND page = 0;
    ContainerIndexList list;
    std::vector<ContainerMember> members;
    int32_t previousSelection = 0;
};

GlobalContainerPageState& GcState() {
    static GlobalContainerPageState state;
    return state;
}

uint8_t* GcRecord() { return ObjectDialogWorkingData().processRecord; }
bool GcIsBlock() { return GcRecord()[628] == 1; }

// A data field's record (table 58); false when it does not exist.
bool ReadGcDataField(int32_t key, std::vector<uint8_t>& record) {
    std::vector<std::vector<uint8_t>> found;
    if (key == 0 || !FindRecordsLocked(kGcDataFieldTable, 0, key, found) || found.empty() || found[0].size() < 126)
        return false;
    record = found[0];
    return true;
}

// The members of a structure in position order, with their names and types.
std::vector<ContainerMember> ReadGcMembers(int32_t structure) {
    std::vector<std::vector<uint8_t>> rows;
    std::vector<ContainerMember> members;
    if (structure == 0 || !FindRecordsLocked(kGcMemberTable, 1, structure, rows)) return members;
    std::stable_sort(rows.begin(), rows.end(), [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        return bytes::load_i32(a.data(), 12) < bytes::load_i32(b.data(), 12);
    });
    for (const std::vector<uint8_t>& row : rows) {
        if (row.size() < 16) continue;
        ContainerMember m;
        m.dataField = bytes::load_i32(row.data(), 8);
        std::vector<uint8_t> field;
        if (ReadGcDataField(m.dataField, field)) {
            m.name = gcp::StoredText(field.data(), 4, 36);
            m.type = field[40];
        }
        members.push_back(m);
    }
    return members;
}

// A structure may carry a container: no member is a structure and no data field occurs twice.
bool IsOfferedGcStructure(const uint8_t* field) {
    if (field[40] != 4 || (field[121] != 0 && field[121] != 2)) return false;
    std::vector<int32_t> seen;
    for (const ContainerMember& m : ReadGcMembers(bytes::load_i32(field, 0))) {
        if (m.type == 4 || std::find(seen.begin(), seen.end(), m.dataField) != seen.end()) return false;
        seen.push_back(m.dataField);
    }
    return true;
}

int32_t SelectedGcStructure(HWND page) {
    const LRESULT at = SendDlgItemMessageA(page, kGcStructureCombo, CB_GETCURSEL, 0, 0);
    if (at < 0) return 0;
    return static_cast<int32_t>(SendDlgItemMessageA(page, kGcStructureCombo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

void FillGcStructureCombo(HWND page, int32_t selected) {
    SendDlgItemMessageA(page, kGcStructureCombo, CB_RESETCONTENT, 0, 0);
    gcp::AddKeyed(page, kGcStructureCombo, "", 0);
    WalkTableInIndexOrder(kGcDataFieldTable, 0, [&](const uint8_t* r) {
        if (IsOfferedGcStructure(r)) gcp::AddKeyed(page, kGcStructureCombo, gcp::StoredText(r, 4, 36), bytes::load_i32(r, 0));
    });
    const int n = static_cast<int>(SendDlgItemMessageA(page, kGcStructureCombo, CB_GETCOUNT, 0, 0));
    int chosen = 0;
    for (int i = 0; i < n; ++i) {
        if (SendDlgItemMessageA(page, kGcStructureCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == selected) chosen = i;
    }
    SendDlgItemMessageA(page, kGcStructureCombo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    GcState().previousSelection = chosen;
}

HTREEITEM InsertGcTreeItem(HWND tree, HTREEITEM parent, const std::string& text, LPARAM data) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    std::string copy = text;
    insert.item.pszText = copy.data();
    insert.item.lParam = data;
    return static_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

LPARAM GcTreeItemData(HWND tree, HTREEITEM item) {
    TVITEMA data{};
    data.mask = TVIF_PARAM | TVIF_HANDLE;
    data.hItem = item;
    if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data))) return 0;
    return data.lParam;
}

HTREEITEM SelectedGcTreeItem(HWND page, int tree) {
    return static_cast<HTREEITEM>(SendDlgItemMessageA(page, tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// The structure and its members; the members' data is their data field key.
void FillGcStructureTree(HWND page) {
    HWND tree = GetDlgItem(page, kGcStructureTree);
    if (!tree) return;
    SendMessageA(tree, TVM_DELETEITEM, 0, static_cast<LPARAM>(TVI_ROOT));
    auto& s = GcState();
    const int32_t structure = bytes::load_i32(GcRecord(), kGcStructureAt);
    s.members = GcIsBlock() ? std::vector<ContainerMember>{} : ReadGcMembers(structure);
    std::vector<uint8_t> field;
    if (structure == 0 || GcIsBlock() || !ReadGcDataField(structure, field)) return;
    HTREEITEM root = InsertGcTreeItem(tree, TVI_ROOT, gcp::StoredText(field.data(), 4, 36), 0);
    for (const ContainerMember& m : s.members) InsertGcTreeItem(tree, root, m.name, m.dataField);
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(root));
}

// The indexes as root items "INDEX " + name with their fields; `selectId` and `selectField`
// (position + 1, or 0 for the index itself) name the item selected afterwards.
void FillGcIndexTree(HWND page, int32_t selectId, int32_t selectField) {
    HWND tree = GetDlgItem(page, kGcIndexTree);
    if (!tree) return;
    SendMessageA(tree, TVM_DELETEITEM, 0, static_cast<LPARAM>(TVI_ROOT));
    HTREEITEM chosen = 0;
    for (const ContainerIndex& index : GcState().list.indexes) {
        HTREEITEM root = InsertGcTreeItem(tree, TVI_ROOT, "INDEX " + ContainerIndexShownName(index), index.id * kGcFieldItemBase);
        if (index.id == selectId && selectField == 0) chosen = root;
        for (size_t i = 0; i < index.fields.size(); ++i) {
            const ContainerIndexField& f = index.fields[i];
            HTREEITEM item = InsertGcTreeItem(tree, root, (f.bad ? "x " : "") + f.name,
                                              index.id * kGcFieldItemBase + static_cast<LPARAM>(i) + 1);
            if (index.id == selectId && selectField == static_cast<int32_t>(i) + 1) chosen = item;
        }
        SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(root));
    }
    if (chosen) SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(chosen));
}

ContainerIndex* GcIndexById(int32_t id) {
    for (ContainerIndex& index : GcState().list.indexes)
        if (index.id == id) return &index;
    return nullptr;
}

void UpdateGcEnabling(HWND page) {
    const bool block = GcIsBlock();
    const bool chosen = SelectedGcStructure(page) != 0;
    const bool queries = !gcp::IsChecked(page, kGcNoQueries);
    gcp::EnableItem(page, kGcStructureTree, chosen && !block);
    for (int id : {kGcIndexName, kGcAddIndex, kGcIndexTree, kGcTableName, kGcRemove})
        gcp::EnableItem(page, id, queries && !block);
    gcp::EnableItem(page, kGcNoQueries, chosen && !block);
    if (!chosen) gcp::SetItemText(page, kGcTableName, "");
    if (block) {
        gcp::EnableItem(page, kGcDeleteRow, false);
        gcp::SetItemText(page, kGcTableName, "");
        gcp::SetItemText(page, kGcIndexName, "");
    }
}

void RemoveAllGcIndexes(HWND page) {
    auto& s = GcState();
    s.list.indexes.clear();
    s.list.nextNumber = 0;
    FillGcIndexTree(page, 0, 0);
}

bool GcAskRemoveAll(HWND page) {
    return MessageBoxA(page, "All indexes will be removed", nullptr, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void ShowGcBox(HWND page, const std::string& text) {
    if (!text.empty()) MessageBoxA(page, text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
}

// The stored indexes of the process (tables 109 and 110) into the page's list.
void LoadGcIndexes() {
    auto& s = GcState();
    std::vector<std::vector<uint8_t>> indexes;
    CopyRecordsInIndexOrder(kGcIndexTable, 0, indexes);
    const int32_t self = bytes::load_i32(GcRecord(), 0);
    for (const std::vector<uint8_t>& r : indexes) {
        if (r.size() < static_cast<size_t>(kGcRecordBytes) || bytes::load_i32(r.data(), kGcOwnerAt) != self) continue;
        ContainerIndex index;
        index.id = ++s.list.nextId;
        index.name = std::string(reinterpret_cast<const char*>(r.data() + 8), strnlen(reinterpret_cast<const char*>(r.data() + 8), 18));
        NoteStoredContainerIndexName(s.list, index.name);
        std::vector<std::vector<uint8_t>> fields;
        FindRecordsLocked(kGcIndexFieldTable, 1, bytes::load_i32(r.data(), 0), fields);
        std::stable_sort(fields.begin(), fields.end(), [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
            return bytes::load_i32(a.data(), 8) < bytes::load_i32(b.data(), 8);
        });
        for (const std::vector<uint8_t>& f : fields) {
            ContainerIndexField field;
            field.dataField = bytes::load_i32(f.data(), 12);
            std::vector<uint8_t> record;
            if (!ReadGcDataField(field.dataField, record)) continue;
            field.name = gcp::StoredText(record.data(), 4, 36);
            field.type = record[40];
            index.fields.push_back(field);
        }
        s.list.indexes.push_back(index);
    }
}

// Marks the index fields that are not members of the structure.
void MarkGcBadFields() {
    auto& s = GcState();
    for (ContainerIndex& index : s.list.indexes) {
        for (ContainerIndexField& f : index.fields) {
            f.bad = std::none_of(s.members.begin(), s.members.end(),
                                 [&](const ContainerMember& m) { return m.dataField == f.dataField; });
        }
    }
}

void RefreshGcPage(HWND page) {
    FillGcStructureTree(page);
    auto& s = GcState();
    for (ContainerIndex& index : s.list.indexes) {
        std::vector<ContainerIndexField> kept;
        for (ContainerIndexField f : index.fields) {
            std::vector<uint8_t> record;
            if (!ReadGcDataField(f.dataField, record)) continue;
            f.name = gcp::StoredText(record.data(), 4, 36);
            f.type = record[40];
            kept.push_back(f);
        }
        index.fields = kept;
    }
    MarkGcBadFields();
    FillGcIndexTree(page, 0, 0);
    FillGcStructureCombo(page, bytes::load_i32(GcRecord(), kGcStructureAt));
}

std::string GcTableNameText() {
    const uint8_t* r = GcRecord();
    const std::string stored(reinterpret_cast<const char*>(r + kGcTableNameAt),
                             strnlen(reinterpret_cast<const char*>(r + kGcTableNameAt), kGcTableNameBytes));
    return stored.size() > 3 ? TrimmedText(stored.substr(3)) : "";
}

void ClearGcTableName() { std::memset(GcRecord() + kGcTableNameAt, 0, kGcTableNameBytes); }

std::string UpperGcText(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Another process, open or listed in table 45, already names its container table so (compared
// trimmed, case ignored). An open process's own record counts over its listed one.
bool GcTableNameUsedElsewhere(const std::string& name) {
    const std::string wanted = UpperGcText(TrimmedText(name));
    if (wanted.empty()) return false;
    const int32_t self = bytes::load_i32(GcRecord(), 0);
    const auto names = [&](const uint8_t* r) {
        const std::string other(reinterpret_cast<const char*>(r + kGcTableNameAt),
                                strnlen(reinterpret_cast<const char*>(r + kGcTableNameAt), kGcTableNameBytes));
        return UpperGcText(TrimmedText(other)) == wanted;
    };
    std::vector<int32_t> open;
    HGLOBAL ids = 0;
    const int32_t count = ListOpenProcessIds(&ids);
    if (ids) {
        const auto* list = static_cast<const uint8_t*>(GlobalLock(ids));
        for (int32_t i = 0; list && i < count; ++i) open.push_back(bytes::load_i32(list, i * 4));
        GlobalUnlock(ids);
        GlobalFree(ids);
    }
    uint8_t record[kProcessRecordCopySize] = {};
    for (int32_t id : open) {
        if (id != self && ReadOpenProcessRecord(id, record) == 0 && names(record)) return true;
    }
    std::vector<ProcessRecordImage> listed;
    ReadAllProcessRecords(listed);
    for (const ProcessRecordImage& r : listed) {
        if (r.size() < static_cast<size_t>(kGcTableNameAt + kGcTableNameBytes)) continue;
        const int32_t id = bytes::load_i32(r.data(), 0);
        if (id == self || std::find(open.begin(), open.end(), id) != open.end()) continue;
        if (names(r.data())) return true;
    }
    return false;
}

int32_t ValidateGcPage(HWND page) {
    uint8_t* r = GcRecord();
    bytes::store_i32(r, kGcStructureAt, SelectedGcStructure(page));
    for (const ContainerIndex& index : GcState().list.indexes) {
        for (const ContainerIndexField& f : index.fields)
            if (f.bad) return kGcBadField;
    }
    if (gcp::IsChecked(page, kGcNoQueries)) {
        r[kGcQueriesAt] = 0;
        ClearGcTableName();
        return 0;
    }
    r[kGcQueriesAt] = 1;
    const std::string typed = gcp::ItemText(page, kGcTableName, 29);
    char work[256] = {};
    if (CheckEng(typed.c_str(), kGcEnglishMode, work) != 0) {
        SetFocus(GetDlgItem(page, kGcTableName));
        return kGcAlreadyReported;
    }
    const std::string upper = UpperGcText(typed);
    gcp::SetItemText(page, kGcTableName, TrimmedText(upper));
    if (TrimmedText(upper).empty()) {
        ClearGcTableName();
        return 0;
    }
    std::string full = "GC_" + upper;
    if (full.size() < static_cast<size_t>(kGcTableNamePadded)) full.append(kGcTableNamePadded - full.size(), ' ');
    if (GcTableNameUsedElsewhere(full)) {
        SetFocus(GetDlgItem(page, kGcTableName));
        return kGcNameUsed;
    }
    ClearGcTableName();
    std::memcpy(r + kGcTableNameAt, full.data(), std::min<size_t>(full.size(), kGcTableNameBytes - 1));
    return 0;
}

// Deletes every index of the process with its fields; the first failing status.
int32_t DeleteGcIndexes() {
    std::vector<std::vector<uint8_t>> indexes, fields;
    CopyRecordsInIndexOrder(kGcIndexTable, 0, indexes);
    CopyRecordsInIndexOrder(kGcIndexFieldTable, 0, fields);
    for (std::vector<uint8_t>& f : fields) {
        const int32_t status = WriteRepoRecordLocked(repo_write::Delete, kGcIndexFieldTable, f.data());
        if (status != 0) return status;
    }
    const int32_t self = bytes::load_i32(GcRecord(), 0);
    for (std::vector<uint8_t>& r : indexes) {
        if (r.size() < static_cast<size_t>(kGcRecordBytes) || bytes::load_i32(r.data(), kGcOwnerAt) != self) continue;
        const int32_t status = WriteRepoRecordLocked(repo_write::Delete, kGcIndexTable, r.data());
        if (status != 0) return status;
    }
    return 0;
}

int32_t WriteGcIndexes() {
    uint8_t* r = GcRecord();
    if (GcIsBlock()) {
        r[kGcQueriesAt] = 0;
        ClearGcTableName();
    }
    int32_t status = DeleteGcIndexes();
    if (status != 0 || GcIsBlock() || r[kGcQueriesAt] == 0) return status;
    for (const ContainerIndex& index : GcState().list.indexes) {
        uint8_t record[kGcRecordBytes] = {};
        const int32_t key = NextRepoKey(kGcIndexTable);
        bytes::store_i32(record, 0, key);
        bytes::store_i32(record, 4, bytes::load_i32(r, kGcStructureAt));
        std::memcpy(record + 8, index.name.data(), std::min<size_t>(index.name.size(), 18));
        bytes::store_i32(record, kGcOwnerAt, bytes::load_i32(r, 0));
        status = WriteRepoRecordLocked(repo_write::Add, kGcIndexTable, record);
        if (status != 0) return status;
        for (size_t i = 0; i < index.fields.size(); ++i) {
            uint8_t field[kGcRecordBytes] = {};
            bytes::store_i32(field, 0, NextRepoKey(kGcIndexFieldTable));
            bytes::store_i32(field, 4, key);
            bytes::store_i32(field, 8, static_cast<int32_t>(i));
            bytes::store_i32(field, 12, index.fields[i].dataField);
            status = WriteRepoRecordLocked(repo_write::Add, kGcIndexFieldTable, field);
            if (status != 0) return status;
        }
    }
    return 0;
}

int32_t SaveGcPage() {
    // The organisation's table stays loaded over the writes and is written back after them.
    const RepoTableLock indexLock(kGcIndexTable, 0);
    if (indexLock.failed()) return repo_status::NotLoaded;
    const int32_t status = WriteGcIndexes();
    const int32_t written = WriteRepoTableBack(kGcIndexTable);
    return status != 0 ? status : written;
}

void OnGcInitDialog(HWND page) {
    auto& s = GcState();
    s = GlobalContainerPageState{};
    s.page = page;
    ShowProcessKindLabels(page);
    const uint8_t* r = GcRecord();
    FillGcStructureCombo(page, bytes::load_i32(r, kGcStructureAt));
    SendDlgItemMessageA(page, kGcIndexName, EM_LIMITTEXT, 15, 0);
    SendDlgItemMessageA(page, kGcTableName, EM_LIMITTEXT, 27, 0);
    gcp::SetItemText(page, kGcTableName, GcTableNameText());
    gcp::SetCheck(page, kGcNoQueries, r[kGcQueriesAt] == 0);
    FillGcStructureTree(page);
    LoadGcIndexes();
    MarkGcBadFields();
    FillGcIndexTree(page, 0, 0);
    UpdateGcEnabling(page);
}

void OnGcStructureChanged(HWND page) {
    auto& s = GcState();
    const int now = static_cast<int>(SendDlgItemMessageA(page, kGcStructureCombo, CB_GETCURSEL, 0, 0));
    if (now == s.previousSelection) return;
    if (!s.list.indexes.empty() && !GcIsBlock() && !GcAskRemoveAll(page)) {
        SendDlgItemMessageA(page, kGcStructureCombo, CB_SETCURSEL, static_cast<WPARAM>(s.previousSelection), 0);
        return;
    }
    s.previousSelection = now;
    const int32_t structure = SelectedGcStructure(page);
    bytes::store_i32(GcRecord(), kGcStructureAt, structure);
    if (structure == 0) gcp::SetCheck(page, kGcNoQueries, true);
    FillGcStructureTree(page);
    gcp::SetItemText(page, kGcIndexName, "");
    RemoveAllGcIndexes(page);
}

void OnGcRemove(HWND page) {
    HWND tree = GetDlgItem(page, kGcIndexTree);
    HTREEITEM item = SelectedGcTreeItem(page, kGcIndexTree);
    if (!item) return ShowGcBox(page, "You must select item to remove it");
    const LPARAM data = GcTreeItemData(tree, item);
    ContainerIndex* index = GcIndexById(static_cast<int32_t>(data / kGcFieldItemBase));
    if (!index) return;
    const int32_t field = static_cast<int32_t>(data % kGcFieldItemBase);
    auto& list = GcState().list.indexes;
    if (field == 0) {
        if (!index->fields.empty() &&
            MessageBoxA(page, "Index will be removed", nullptr, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        const int32_t id = index->id;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const ContainerIndex& i) { return i.id == id; }), list.end());
    } else if (field <= static_cast<int32_t>(index->fields.size())) {
        index->fields.erase(index->fields.begin() + (field - 1));
    }
    FillGcIndexTree(page, 0, 0);
}

void OnGcAddIndex(HWND page) {
    const std::string typed = gcp::ItemText(page, kGcIndexName, 15);
    char work[256] = {};
    if (CheckEng(typed.c_str(), kGcEnglishMode, work) != 0) {
        SetFocus(GetDlgItem(page, kGcIndexName));
        return;
    }
    std::string shown;
    const std::string answer = AddContainerIndex(GcState().list, typed, &shown);
    gcp::SetItemText(page, kGcIndexName, shown);
    if (!answer.empty()) return ShowGcBox(page, answer);
    FillGcIndexTree(page, GcState().list.indexes.back().id, 0);
}

void OnGcDoubleClick(HWND page) {
    HWND tree = GetDlgItem(page, kGcStructureTree);
    HTREEITEM item = SelectedGcTreeItem(page, kGcStructureTree);
    const int32_t dataField = item ? static_cast<int32_t>(GcTreeItemData(tree, item)) : 0;
    ShowGcBox(page, AddMemberToSelectedContainerIndex(page, dataField));
}

void ReplyGc(LPARAM lParam, int value) {
    if (lParam) *reinterpret_cast<int*>(lParam) = value;
}

bool OnGcCommand(HWND page, int id, int code) {
    if (code == BN_CLICKED) UpdateGcEnabling(page);
    switch (id) {
    case 1:
    case 2:
    case 407: SendMessageA(GetParent(page), WM_COMMAND, static_cast<WPARAM>(id), 0); return true;
    case 141:
    case kGcDeleteRow: ShowErrorBox(page, "Deletion only permitted for bad rows", 0, MB_OK | MB_ICONEXCLAMATION); return true;
    case kGcStructureCombo:
        if (code == CBN_SELCHANGE) OnGcStructureChanged(page);
        UpdateGcEnabling(page);
        return true;
    case kGcRemove: OnGcRemove(page); return true;
    case kGcTableName:
    case kGcIndexName:
        if (code == EN_MAXTEXT) MessageBoxA(page, "Text limit exceeded, Name truncated", nullptr, MB_OK);
        return true;
    case kGcNoQueries:
        if (code != BN_CLICKED) return true;
        if (gcp::IsChecked(page, kGcNoQueries) && !GcState().list.indexes.empty() && !GcAskRemoveAll(page)) {
            gcp::SetCheck(page, kGcNoQueries, false);
            UpdateGcEnabling(page);
            return true;
        }
        gcp::SetItemText(page, kGcIndexName, "");
        RemoveAllGcIndexes(page);
        UpdateGcEnabling(page);
        return true;
    case kGcFieldsButton:
        OpenProcessPageSheet(page, kGcFieldsButton);
        RefreshGcPage(page);
        return true;
    case kGcAddIndex: OnGcAddIndex(page); UpdateGcEnabling(page); return true;
    default: return false;
    }
}

void OnGcActivated(HWND page) {
    RefreshGcPage(page);
    if (!GcIsBlock()) return;
    gcp::SetItemText(page, kGcTableName, "");
    gcp::SetItemText(page, kGcIndexName, "");
    gcp::SetCheck(page, kGcNoQueries, true);
    RemoveAllGcIndexes(page);
    ClearGcTableName();
    UpdateGcEnabling(page);
}

#define GC_ITEM(id_, kind_, caption_, style_, x_, y_, cx_, cy_) \
    {.id = id_, .kind = kind_, .caption = caption_, .style = style_, .x = x_, .y = y_, .cx = cx_, .cy = cy_}

const DialogItem kGcItems[] = {
    GC_ITEM(kGcKindCaption, "Static", "", 0, 6, 4, 120, 10),
    GC_ITEM(kGcProcessName, "Static", "", 0, 130, 4, 240, 10),
    GC_ITEM(IDC_STATIC, "Static", "Data Structure", 0, 6, 20, 60, 10),
    GC_ITEM(kGcStructureCombo, "ComboBox", "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 70, 18, 150, 100),
    GC_ITEM(kGcNoQueries, "Button", "No Queries", BS_AUTOCHECKBOX, 230, 18, 80, 12),
    GC_ITEM(IDC_STATIC, "Static", "Table Name  GC_", 0, 6, 36, 60, 10),
    GC_ITEM(kGcTableName, "Edit", "", ES_AUTOHSCROLL, 70, 34, 150, 12),
    GC_ITEM(kGcStructureTree, "SysTreeView32", "", TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_BORDER, 6, 52, 160, 110),
    GC_ITEM(IDC_STATIC, "Static", "Index  GC_", 0, 172, 54, 40, 10),
    GC_ITEM(kGcIndexName, "Edit", "", ES_AUTOHSCROLL, 172, 66, 40, 12),
    GC_ITEM(kGcAddIndex, "Button", ">&>", BS_PUSHBUTTON, 172, 82, 40, 14),
    GC_ITEM(kGcRemove, "Button", "&Remove", BS_PUSHBUTTON, 172, 100, 40, 14),
    GC_ITEM(kGcIndexTree, "SysTreeView32", "", TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_BORDER, 218, 52, 156, 110),
    GC_ITEM(kGcDeleteRow, "Button", "De&lete row", BS_PUSHBUTTON, 6, 168, 50, 14),
    GC_ITEM(kGcFieldsButton, "Button", "Fiel&ds", BS_PUSHBUTTON, 62, 168, 50, 14),
    GC_ITEM(407, "Button", "&OK", BS_PUSHBUTTON, 268, 168, 50, 14),
    GC_ITEM(IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 324, 168, 50, 14),
};

#undef GC_ITEM

}  // namespace

ContainerIndexList& GlobalContainerIndexes() { return GcState().list; }

std::string AddMemberToSelectedContainerIndex(HWND page, int32_t dataField) {
    auto& s = GcState();
    if (dataField == 0) return container_index_text::kSelectField;
    HWND tree = GetDlgItem(page, kGcIndexTree);
    HTREEITEM item = SelectedGcTreeItem(page, kGcIndexTree);
    ContainerIndex* index = item ? GcIndexById(static_cast<int32_t>(GcTreeItemData(tree, item) / kGcFieldItemBase)) : nullptr;
    if (!index) return container_index_text::kSelectIndex;
    ContainerIndexField field;
    field.dataField = dataField;
    for (const ContainerMember& m : s.members) {
        if (m.dataField == dataField) {
            field.name = m.name;
            field.type = m.type;
        }
    }
    const std::string answer = AddContainerIndexField(*index, field);
    if (!answer.empty()) return answer;
    int32_t position = 0;
    for (size_t i = 0; i < index->fields.size(); ++i)
        if (index->fields[i].dataField == dataField) position = static_cast<int32_t>(i) + 1;
    FillGcIndexTree(page, index->id, position);
    return "";
}

INT_PTR GlobalContainerDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    namespace opm = object_page_message;
    switch (message) {
    case WM_INITDIALOG: OnGcInitDialog(page); return TRUE;
    case WM_COMMAND: return OnGcCommand(page, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == static_cast<UINT_PTR>(kGcStructureTree) && header->code == NM_DBLCLK) {
            OnGcDoubleClick(page);
            UpdateGcEnabling(page);
        }
        return FALSE;
    }
    case opm::PageValidate: {
        const int32_t failed = ValidateGcPage(page);
        if (failed != 0 && failed != kGcAlreadyReported) ShowCatalogError(GetParent(page), failed, 0);
        ReplyGc(lParam, failed != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        const uint8_t* r = GcRecord();
        const std::string name(reinterpret_cast<const char*>(r + kGcTableNameAt),
                               strnlen(reinterpret_cast<const char*>(r + kGcTableNameAt), kGcTableNameBytes));
        if (!GcIsBlock() && GcTableNameUsedElsewhere(name)) {
            ShowCatalogError(GetParent(page), kGcNameUsed, 0);
            ReplyGc(lParam, 1);
            return TRUE;
        }
        const int32_t status = SaveGcPage();
        if (status != 0) ShowCatalogError(GetParent(page), 0, status);
        else SetViewChangesPending(true);
        ReplyGc(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing:
        GcState() = GlobalContainerPageState{};
        ReplyGc(lParam, 0);
        return TRUE;
    case opm::PageActivated: OnGcActivated(page); ReplyGc(lParam, 0); return TRUE;
    case 1579: ReplyGc(lParam, 0); return TRUE;
    default: return FALSE;
    }
}

void RegisterGlobalContainerPage(HINSTANCE instance) {
    RegisterObjectPageTemplate(instance, "TABPATGC", kGcItems, std::size(kGcItems), 0);
    RegisterObjectPage("TABPATGC", GlobalContainerDlgProc);
}
