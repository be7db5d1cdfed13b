// The organisation tree with resources: each unit's assignments of table 4 shown as resource items
// with their available number (edited in place), resources added from the pick list or copied to
// other units, employees and resources shown or hidden, the host's resource sheets from the
// "Resources" menu, and the save that rebuilds table 4 from the tree.
#include "libs/trees/org_unit_trees.h"

#include "libs/trees/leaf_lists.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/menu.h"
#include "platform/win32/popup_menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace org_tree_tables;
// Must stay the last column: LockItemColumns opens ColumnCount() - 1 for editing, while clicks and
// validation use this constant.
constexpr int kNumberColumn = 3;

}  // namespace

// Whole numbers lose their decimals, so 3.0 reads "3" and 2.5 reads "2.5". The 1e9 bound keeps the
// cast to long long in range; larger values and infinity fall through to %g.
std::string AvailableNumberText(float number) {
    if (std::floor(number) == number && std::fabs(number) < 1e9f) return std::to_string(static_cast<long long>(number));
    char text[32] = "";
    std::snprintf(text, sizeof text, "%g", static_cast<double>(number));
    return text;
}

COrgUnitResourceTreeDialog::COrgUnitResourceTreeDialog(HWND host, HWND owner) : COrgUnitEmployeeTreeDialog(host, owner) {
    // Replaces the base constructor's list to add the assignments. ClearAssignments deletes them
    // before the tree is written, so RestoreSnapshot needs copies to bring them back.
    snapshotTables_ = {kUnits, kEmployees, kAssignments};
    caption_ = "Organization Tree";
}

// Any kind other than 2 or 3 gets image 14, including the 0 that AddResourceItem keeps when it
// can't find the resource.
int COrgUnitResourceTreeDialog::ResourceImage(int resourceKind) {
    return resourceKind == 2 ? 13 : resourceKind == 3 ? 12 : 14;
}

// The kind's name is a string of the host, numbered from 900, so kind 2 loads string 902. Trailing
// blanks are cut before it goes into the type column.
std::string COrgUnitResourceTreeDialog::KindName(int resourceKind) const {
    char text[32] = "";
    link_->Client().RequestLoadShortString(900 + resourceKind, text);
    std::string name(text);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

void COrgUnitResourceTreeDialog::SetUpControls() {
    using namespace tree_ids;
    for (int id : {kAddLeafs1, kAddLeafs2, kFindKind, kFindText, kFind, kCheck1, kCheck2, kShowLevelLabel, kShowLevel,
                   kMove, kCopy, kRemoveAllChildren, kRemoveFromParent, kPrint, kParentDialog1, kParentDialog2,
                   kParentDialog3, kTree})
        ShowControl(id, true);
    SetControlText(kAddLeafs1, "Add Employees");
    SetControlText(kAddLeafs2, "Add Resources");
    SetControlText(kCheck1, "Employees");
    SetControlText(kCheck2, "Resources");
    CheckDlgButton(window_, kCheck1, BST_CHECKED);
    CheckDlgButton(window_, kCheck2, BST_CHECKED);
    SetControlText(kParentDialog1, "Org Unit");
    SetControlText(kParentDialog2, "Employees");
    SetControlText(kParentDialog3, "Resources ...");
    // The position in this list is the index GetFindKind receives, so a change of order here has
    // to be made there too.
    for (const char* kind : {"Employee", "Org Unit", "Resource", "Location"})
        SendDlgItemMessageA(window_, kFindKind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
    SendDlgItemMessageA(window_, kFindKind, CB_SETCURSEL, 0, 0);
    RECT client;
    GetClientRect(tree_.Window(), &client);
    const int width = client.right - client.left;
    tree_.InsertColumn(0, "Organization Unit", width * 50 / 100);
    tree_.InsertColumn(1, "Location", width * 20 / 100);
    tree_.InsertColumn(2, "Type", width * 20 / 100);
    tree_.InsertColumn(3, "Available Number", width * 10 / 100);
    // These locks last until the destructor releases them. The fields match the lookups made while
    // loading: units by key (0) and by parent (2), employees by key and by unit, assignments by
    // unit (0).
    LockTable(kUnits, 0);
    LockTable(kUnits, 2);
    LockTable(kEmployees, 0);
    LockTable(kEmployees, 2);
    LockTable(kResources, 0);
    LockTable(kAssignments, 0);
    LockTable(kAssignments, 1);
    unitKeys_.clear();
    resourceKeys_.clear();
}

void COrgUnitResourceTreeDialog::UpdateControls() {
    // The three buttons work only in mode 0 and are greyed in modes 1 and 2. Any other mode leaves
    // them as they were.
    if (mode_ == 0 || mode_ == 1 || mode_ == 2)
        for (int id : {tree_ids::kParentDialog1, tree_ids::kParentDialog2, tree_ids::kParentDialog3}) EnableControl(id, mode_ == 0);
    UpdateTreeButtons();
}

void COrgUnitResourceTreeDialog::GetFindKind(int index, int32_t& kind, int& column) {
    // A location is no item of its own but text in a unit's column 1, so index 3 gives kind -1
    // with column 1. The other choices search column 0 for their item kind.
    kind = index == 0 ? kEmployeeItem : index == 1 ? kUnitItem : index == 2 ? kResourceItem : -1;
    column = index == 3 ? 1 : 0;
}

// A kind whose check box is cleared is hidden in the tree and so can't be searched. Units and the
// location search (-1) have no check box and stay available.
bool COrgUnitResourceTreeDialog::IsFindKindEnabled(int32_t kind) {
    if (kind == kEmployeeItem) return IsDlgButtonChecked(window_, tree_ids::kCheck1) == BST_CHECKED;
    if (kind == kResourceItem) return IsDlgButtonChecked(window_, tree_ids::kCheck2) == BST_CHECKED;
    return true;
}

// The second argument is ignored. Resource items get an editable last column; any other item has
// that cell emptied and locked, since a number belongs to an assignment only.
void COrgUnitResourceTreeDialog::LockItemColumns(HTLITEM item, int) {
    const int last = tree_.ColumnCount() - 1;
    for (int c = 0; c < last; ++c) tree_.SetEditMode(item, c, kTreeListNoEdit);
    const TreeItemData* data = ItemData(item);
    if (data && data->kind == kResourceItem) {
        tree_.SetEditMode(item, last, kTreeListEditPlain);
    } else {
        tree_.SetText(item, last, "");
        tree_.SetEditMode(item, last, kTreeListNoEdit);
    }
}

void COrgUnitResourceTreeDialog::OnClickItem(HTLITEM item, int column) {
    if (item && column == kNumberColumn) tree_.BeginEdit(item, column);
}

// Accepts 1 to 99999. "12abc" gives 12 and "2.5" gives 2, while "abc" gives 0 and is refused.
void COrgUnitResourceTreeDialog::ValidateAvailableNumber(HTLITEM item) {
    TreeItemData* data = ItemData(item);
    if (!data || data->kind != kResourceItem) return;
    const std::string text = tree_.Text(item, kNumberColumn);
    // Leading digits count, as the C library reads a whole number.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value >= 1 && value <= 99999) {
        // SaveLeaf writes further[0] once numberEdited is set. storedNumber follows along so that
        // a later refused entry falls back to this value and not to the one first loaded.
        data->further[0] = static_cast<int32_t>(value);
        data->storedNumber = static_cast<float>(value);
        data->numberEdited = true;
        tree_.SetText(item, kNumberColumn, std::to_string(value));
        modified_ = 1;
        return;
    }
    ShowTreeMessage(22, MB_OK);
    // The refused text is replaced by the last good number: with 5 stored and 0 typed, the cell
    // shows 5 again.
    tree_.SetText(item, kNumberColumn, AvailableNumberText(data->storedNumber));
}

void COrgUnitResourceTreeDialog::ApplyShowFilters(HTLITEM item, bool recursive) {
    HideItemsOfKind(kEmployeeItem, IsDlgButtonChecked(window_, tree_ids::kCheck1) != BST_CHECKED, item, recursive);
    HideItemsOfKind(kResourceItem, IsDlgButtonChecked(window_, tree_ids::kCheck2) != BST_CHECKED, item, recursive);
}

void COrgUnitResourceTreeDialog::OnExpandItem(HTLITEM item) { ApplyShowFilters(item, false); }

// The find list is refilled after the items change visibility, and the find kind is then checked
// again, because IsFindKindEnabled depends on the same check box.
void COrgUnitResourceTreeDialog::OnCheck1() {
    SetHideFilter(kEmployeeItem, true, TLI_ROOT);
    HideItemsOfKind(kEmployeeItem, IsDlgButtonChecked(window_, tree_ids::kCheck1) != BST_CHECKED, TLI_ROOT, true);
    FillFindCombo(0);
    OnFindKindChanged(false);
    tree_.Refresh();
}

void COrgUnitResourceTreeDialog::OnCheck2() {
    SetHideFilter(kResourceItem, true, TLI_ROOT);
    HideItemsOfKind(kResourceItem, IsDlgButtonChecked(window_, tree_ids::kCheck2) != BST_CHECKED, TLI_ROOT, true);
    FillFindCombo(0);
    OnFindKindChanged(false);
    tree_.Refresh();
}

// The top level takes units only, and below it only a unit can be a target. A direct child with
// the same key and kind blocks the drop; employee 7 and resource 7 may share a unit, and the same
// resource may sit under several units.
bool COrgUnitResourceTreeDialog::CanDropOnUnit(HTLITEM target, int32_t key, int32_t kind) {
    if ((target == 0 || target == TLI_ROOT) && kind != kUnitItem) return false;
    const TreeItemData* data = ItemData(target);
    if (target != TLI_ROOT && target != 0 && (!data || data->kind != kUnitItem)) return false;
    for (HTLITEM child : tree_.Children(target)) {
        const TreeItemData* other = ItemData(child);
        if (other && other->key == key && other->kind == kind) return false;
    }
    return true;
}

// A resource that can't be read still gets an item, with an empty name and kind 0. Without it the
// assignment would vanish at the next save, which rebuilds the table from the items.
HTLITEM COrgUnitResourceTreeDialog::AddResourceItem(HTLITEM unitItem, int32_t resourceKey, int32_t parentKey, float number) {
    int resourceKind = 0;
    std::string name;
    {
        TreeTableLock lock(*link_, kResources, 0);
        const FoundHostRecords found = FindHostRecordsByKey(link_->Client(), kResources, 0, resourceKey);
        if (found.status == 0 && found.count() == 1 && found.recordSize >= static_cast<size_t>(kResourceSize)) {
            resourceKind = found.record(0)[40];
            name = TrimmedRecordText(found.record(0), 4, 36);
        }
    }
    auto data = std::make_unique<TreeItemData>();
    data->key = resourceKey;
    data->parentKey = parentKey;
    data->kind = kResourceItem;
    data->copyable = 1;
    data->reserved[0] = resourceKind;
    // The integer copy drops a fraction (2.5 becomes 2); storedNumber keeps 2.5, and that is what
    // SaveLeaf writes while the number is unedited.
    data->further[0] = static_cast<int32_t>(number);
    data->storedNumber = number;
    data->text = name;
    const HTLITEM item = InsertItem(unitItem, TLI_FIRST, std::move(data), ResourceImage(resourceKind));
    tree_.SetText(item, 2, KindName(resourceKind));
    tree_.SetText(item, kNumberColumn, AvailableNumberText(number));
    LockItemColumns(item, 2);
    return item;
}

void COrgUnitResourceTreeDialog::LoadUnitLeaves(int32_t unitKey, HTLITEM unitItem) {
    COrgUnitEmployeeTreeDialog::LoadUnitLeaves(unitKey, unitItem);
    const FoundHostRecords found = FindHostRecordsByKey(link_->Client(), kAssignments, 0, unitKey);
    if (found.status != 0 || found.recordSize < static_cast<size_t>(kAssignmentSize)) return;
    for (size_t i = 0; i < found.count(); ++i) {
        const uint8_t* assignment = found.record(i);
        // The offsets must agree with SaveLeaf: unit key at 0, resource key at 8, number at 17.
        // The number isn't aligned, hence the byte-wise load.
        AddResourceItem(unitItem, bytes::load_i32(assignment, 8), bytes::load_i32(assignment, 0), bytes::load_f32(assignment, 17));
    }
}

void COrgUnitResourceTreeDialog::AddEmployeeUnder(int32_t key, HTLITEM target) {
    // Checked before the base method, which marks the tree as modified first and doesn't look for
    // duplicates.
    if (!CanDropOnUnit(target, key, kEmployeeItem)) return;
    COrgUnitEmployeeTreeDialog::AddEmployeeUnder(key, target);
}

void COrgUnitResourceTreeDialog::AddResources() {
    // The list is given the addresses of both key vectors. AddLeaves refreshes resourceKeys_ and
    // empties chosenKeys_ before it shows the list.
    CResourceListDialog list(kResources, &resourceKeys_, &chosenKeys_, window_);
    AddLeaves(list, [this](int32_t key, HTLITEM target) { AddResourceUnder(key, target); });
}

void COrgUnitResourceTreeDialog::AddResourceUnder(int32_t key, HTLITEM target) {
    // A refused drop returns before modified_ is set. Since resources can't go to the top level, a
    // target that passes is a unit, and the new assignment starts with number 1.
    if (!CanDropOnUnit(target, key, kResourceItem)) return;
    modified_ = 1;
    const TreeItemData* unit = ItemData(target);
    AddResourceItem(target, key, unit ? unit->key : 0, 1.0f);
    FillFindCombo(0);
}

bool COrgUnitResourceTreeDialog::ClearAssignments() {
    std::vector<std::vector<uint8_t>> assignments;
    // The records are copied out first so that the table isn't changed while it is being walked.
    // Operation 3 then deletes them one by one; the first failure ends the save and SaveBranch
    // restores the snapshot.
    WalkHostTable(link_->Client(), kAssignments, 1, kAssignmentSize,
                  [&](const uint8_t* record) { assignments.emplace_back(record, record + kAssignmentSize); });
    for (const auto& record : assignments)
        if (link_->Client().RequestWriteRepoRecord(3, kAssignments, record.data()) != 0) return false;
    return true;
}

bool COrgUnitResourceTreeDialog::SaveLeaf(HTLITEM item) {
    const TreeItemData* data = ItemData(item);
    if (!data) return false;
    if (data->kind == kEmployeeItem) return SaveEmployee(item);
    if (data->kind != kResourceItem) return false;
    uint8_t record[kAssignmentSize] = {};
    bytes::store_i32(record, 0, data->parentKey);
    // Each save deletes the old assignments and adds new ones, so an assignment gets a new key
    // even if nothing about it changed. Nothing should hold on to these keys across a save.
    bytes::store_i32(record, 4, link_->Client().RequestNextRepoKey(kAssignments));
    bytes::store_i32(record, 8, data->key);
    record[16] = static_cast<uint8_t>(data->reserved[0]);
    // A number the user has not changed keeps the value it was stored with, fractions included.
    bytes::store_f32(record, 17, data->numberEdited ? static_cast<float>(data->further[0]) : data->storedNumber);
    return link_->Client().RequestWriteRepoRecord(1, kAssignments, record) == 0;
}

// Last step of SaveBranch: a failure here still counts as a failed save and brings the snapshot
// back.
bool COrgUnitResourceTreeDialog::WriteBackLeafTables() {
    for (int32_t table : {kEmployees, kResources, kAssignments})
        if (link_->SendRequest(111, table, 0, 0, 0).status != 0) return false;
    return true;
}

bool COrgUnitResourceTreeDialog::CallParentDialog3() {
    HWND button = GetDlgItem(window_, tree_ids::kParentDialog3);
    RECT box{0, 0, 0, 0};
    if (button) GetWindowRect(button, &box);
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, tree_ids::kMenuRole, "Role");
    AppendMenuA(menu, MF_STRING, tree_ids::kMenuApplication, "Application");
    AppendMenuA(menu, MF_STRING, tree_ids::kMenuSMApplication, "SM Application");
    AppendMenuA(menu, MF_STRING, tree_ids::kMenuResource, "Resource");
    // With TPM_RETURNCMD the call returns the chosen id instead of posting a command, or 0 when
    // the menu is dismissed, which ends in the default case.
    const int command = static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD, box.right, box.top, 0, window_, nullptr));
    DestroyMenu(menu);
    switch (command) {
    case tree_ids::kMenuRole: OnRole(); break;
    case tree_ids::kMenuApplication: OnApplication(); break;
    case tree_ids::kMenuSMApplication: OnSMApplication(); break;
    case tree_ids::kMenuResource: OnResource(); break;
    default: break;
    }
    // False on every path, since the four handlers have already reloaded the tree themselves.
    return false;
}

// This handler and the three below reload after the host's window closes, whatever it returned,
// because names, kinds or assignments may have been edited there.
void COrgUnitResourceTreeDialog::OnRole() {
    link_->Client().RequestShowRolesSheet(2, window_);
    ReloadTree();
}
void COrgUnitResourceTreeDialog::OnApplication() {
    link_->Client().RequestShowApplicationsSheet(window_, 0);
    ReloadTree();
}
void COrgUnitResourceTreeDialog::OnSMApplication() {
    link_->Client().RequestJyApplicationsDialog(window_);
    ReloadTree();
}
void COrgUnitResourceTreeDialog::OnResource() {
    link_->Client().RequestShowResourcePoolDialog(65, window_);
    ReloadTree();
}
