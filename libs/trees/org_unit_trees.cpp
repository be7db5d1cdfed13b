// The organisation-unit tree and its employees: loading the units under their parents (a loop in
// the stored parents skips only the looping link), the employees of each unit, adding employees
// from the pick list, and the save that writes every unit's parent and every employee's unit,
// putting the old records back when a write fails.
#include "libs/trees/org_unit_trees.h"

#include "libs/trees/leaf_lists.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <functional>

namespace {

using namespace org_tree_tables;

// A linear search, run for each unit during loading and for each employee record during a save.
bool Contains(const std::vector<int32_t>& keys, int32_t key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// ---- COrgUnitTreeDialog ---------------------------------------------------------------------------

COrgUnitTreeDialog::COrgUnitTreeDialog(HWND host, HWND owner) : CTreeDialog(host, owner) { mainTable_ = kUnits; }

COrgUnitTreeDialog::~COrgUnitTreeDialog() {
    // Released in the reverse order of locking. A negative code marks a lock that wasn't obtained
    // and has nothing to release.
    for (auto it = locks_.rbegin(); it != locks_.rend(); ++it)
        if (it->code >= 0) link_->ReleaseTable(it->code, it->table, it->field);
}

// Keeps the result even when locking failed; the destructor sorts those out. Unlike the scoped
// TreeTableLock, a lock taken here lasts as long as the dialog.
void COrgUnitTreeDialog::LockTable(int32_t table, int32_t field) {
    locks_.push_back({table, field, link_->LockTable(table, field)});
}

void COrgUnitTreeDialog::OnOK() {
    if (FindRepeatedLeaf()) return;
    // The keys must be fresh before saving: ClearUnplacedEmployees treats an employee missing from
    // employeeKeys_ as detached and would take a newly added one out of its unit.
    CollectTreeKeys(0);
    CTreeDialog::OnOK();
}

// Makes the same two preparations as OnOK, for saves that come in this way. The result 1 tells the
// caller that a repeated leaf stopped the save before anything was written.
int32_t COrgUnitTreeDialog::SaveTree(bool fromOkButton) {
    if (FindRepeatedLeaf()) return 1;
    CollectTreeKeys(0);
    return CTreeDialog::SaveTree(fromOkButton);
}

// Sorts by name and, where neither name collates before the other, by the type in column 2: an
// employee and a unit of the same name come as "Employee", then "OrgUnit".
void COrgUnitTreeDialog::SortItemChildren(HTLITEM item) {
    tree_.SortChildren(item, [this](HTLITEM a, HTLITEM b) {
        const std::string a0 = tree_.Text(a, 0), b0 = tree_.Text(b, 0);
        if (CollateLess(a0, b0)) return true;
        if (CollateLess(b0, a0)) return false;
        return CollateLess(tree_.Text(a, 2), tree_.Text(b, 2));
    });
}

std::string COrgUnitTreeDialog::LocationName(int32_t locationKey) const {
    TreeTableLock lock(*link_, kLocations, 0);
    const FoundHostRecords found = FindHostRecordsByKey(link_->Client(), kLocations, 0, locationKey);
    // The name occupies bytes 4 to 39, so a record needs at least 40 bytes. A missing location,
    // such as a key with no record, gives an empty cell.
    if (found.status != 0 || found.count() != 1 || found.recordSize < 40) return std::string();
    return TrimmedRecordText(found.record(0), 4, 36);
}

void COrgUnitTreeDialog::LoadTree() {
    resourceKeys_.clear();
    employeeKeys_.clear();
    // Has to be empty before loading, because LoadChildren takes any unit already listed here as
    // placed and would report it as a loop.
    unitKeys_.clear();
    loopShown_ = false;
    LoadChildren(0, TLI_ROOT);
    // Units whose parent is missing, or whose parents form a loop, come to the top level.
    std::vector<std::vector<uint8_t>> rest;
    // The first pass reached only units connected to parent 0. What remains is copied out before
    // any item is added, since placing a unit makes further lookups in the same table.
    WalkHostTable(link_->Client(), kUnits, 0, kUnitSize, [&](const uint8_t* record) {
        if (record[56] == 0 && !Contains(unitKeys_, bytes::load_i32(record, 0))) rest.emplace_back(record, record + kUnitSize);
    });
    for (const auto& record : rest) {
        const int32_t key = bytes::load_i32(record.data(), 0);
        // If A and B are each other's parent, both are in this list. A goes to the top level,
        // LoadChildren puts B under it and drops the link from B back to A, and B is then passed
        // over here.
        if (Contains(unitKeys_, key)) continue;  // placed meanwhile under another of these units
        auto data = std::make_unique<TreeItemData>();
        data->key = key;
        // Not the stored parent but 0, so that a save writes the unit as the top-level unit it is
        // shown as.
        data->parentKey = 0;
        data->kind = kUnitItem;
        data->text = TrimmedRecordText(record.data(), 4, 36);
        const HTLITEM item = InsertItem(TLI_ROOT, TLI_LAST, std::move(data), 0);
        unitKeys_.push_back(key);
        tree_.SetText(item, 1, LocationName(bytes::load_i32(record.data(), 48)));
        tree_.SetText(item, 2, "OrgUnit");
        LockItemColumns(item, 1);
        LoadUnitLeaves(key, item);
        LoadChildren(key, item);
    }
    RefreshBranch(TLI_ROOT);
    tree_.Refresh();
}

// Works down from the given item with a stack of units whose children are still to be read. The
// result is true in every case; a failed lookup just leaves that unit without children.
bool COrgUnitTreeDialog::LoadChildren(int32_t parentKey, HTLITEM parentItem) {
    // Iterative, so a deep hierarchy cannot exhaust the stack.
    struct Pending {
        int32_t key;
        HTLITEM item;
    };
    std::vector<Pending> pending{{parentKey, parentItem}};
    while (!pending.empty()) {
        const Pending at = pending.back();
        pending.pop_back();
        // Field 2 finds units by their parent, the same value that is read from offset 40 below.
        const FoundHostRecords found = FindHostRecordsByKey(link_->Client(), kUnits, 2, at.key);
        if (found.status != 0 || found.recordSize < static_cast<size_t>(kUnitSize)) continue;
        std::vector<Pending> children;
        for (size_t i = 0; i < found.count(); ++i) {
            const uint8_t* record = found.record(i);
            if (record[56] != 0) continue;  // external entities are not part of the tree
            const int32_t key = bytes::load_i32(record, 0);
            // Catches a unit that is its own ancestor as well as one already placed elsewhere.
            // Without this test a loop in the stored parents would keep the stack from ever
            // emptying.
            if (IsKeyInBranch(at.item, key, kUnitItem) || Contains(unitKeys_, key)) {
                // Only the looping link is left out; the unit's siblings still load.
                if (!loopShown_) ShowTreeMessage(14, MB_OK);
                loopShown_ = true;
                // The tree now differs from the stored parents, so it counts as changed although
                // the user did nothing. The message itself appears once per load.
                modified_ = 1;
                continue;
            }
            auto data = std::make_unique<TreeItemData>();
            data->key = key;
            data->parentKey = bytes::load_i32(record, 40);
            data->kind = kUnitItem;
            data->text = TrimmedRecordText(record, 4, 36);
            const HTLITEM item = InsertItem(at.item, TLI_LAST, std::move(data), 0);
            unitKeys_.push_back(key);
            tree_.SetText(item, 1, LocationName(bytes::load_i32(record, 48)));
            tree_.SetText(item, 2, "OrgUnit");
            LockItemColumns(item, 1);
            LoadUnitLeaves(key, item);
            children.push_back({key, item});
        }
        // Pushed backwards so that the first child is popped first: children 1, 2, 3 go on as 3,
        // 2, 1, and the branch of 1 is loaded before that of 2.
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
    }
    return true;
}

// The unit key comes as an argument because an employee just picked from the list still carries
// the old unit in the record. Items go in at the front, so a run of them ends up reversed until
// sorted.
HTLITEM COrgUnitTreeDialog::AddEmployeeItem(HTLITEM unitItem, const uint8_t* employee, int32_t parentKey, int image) {
    auto data = std::make_unique<TreeItemData>();
    data->key = bytes::load_i32(employee, 0);
    data->parentKey = parentKey;
    data->kind = kEmployeeItem;
    data->text = TrimmedRecordText(employee, 52, 36);
    const HTLITEM item = InsertItem(unitItem, TLI_FIRST, std::move(data), image);
    tree_.SetText(item, 2, "Employee");
    LockItemColumns(item, 0);
    return item;
}

void COrgUnitTreeDialog::CollectTreeKeys(HTLITEM item) {
    // Only a walk from the root starts the lists afresh; for any other item the keys of its branch
    // are appended to what is there.
    if (!item || item == TLI_ROOT) {
        resourceKeys_.clear();
        employeeKeys_.clear();
        unitKeys_.clear();
    }
    for (HTLITEM below : tree_.Descendants(item ? item : TLI_ROOT)) {
        const TreeItemData* data = ItemData(below);
        if (!data) continue;
        if (data->kind == kEmployeeItem) employeeKeys_.push_back(data->key);
        else if (data->kind == kUnitItem) unitKeys_.push_back(data->key);
        else if (data->kind == kResourceItem) resourceKeys_.push_back(data->key);
    }
}

// Looks for two siblings of the same kind and key, units excepted. The same employee under two
// different units is not reported. A hit selects both items, shows a message and returns true,
// which makes OnOK and SaveTree stop.
bool COrgUnitTreeDialog::FindRepeatedLeaf() {
    // Each item's branch before the item: the walk's order reversed within each family.
    const std::vector<HTLITEM> items = tree_.Descendants(TLI_ROOT);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const TreeItemData* data = ItemData(*it);
        if (!data || data->kind == kUnitItem) continue;
        // Comparing with later siblings only is enough, because an earlier twin finds this item
        // when its own turn comes.
        for (HTLITEM later = tree_.NextSibling(*it); later; later = tree_.NextSibling(later)) {
            const TreeItemData* other = ItemData(later);
            if (!other || other->kind != data->kind || other->key != data->key) continue;
            // The pair may lie in a collapsed branch, so it is opened first; otherwise the user
            // would be told of a repetition that isn't visible.
            ExpandAncestors(*it);
            tree_.ClearSelection();
            tree_.Select(later, true);
            tree_.Select(*it, true);
            CollectSelection();
            tree_.Refresh();
            ShowTreeMessage(19, MB_OK);
            return true;
        }
    }
    return false;
}

// Reads the current record and replaces four bytes, so the other fields stay as the host has them.
// A key that matches no record, or more than one, fails the save.
bool COrgUnitTreeDialog::UpdateKeyedField(int32_t table, int32_t recordSize, int32_t key, size_t offset, int32_t value) {
    FoundHostRecords found = FindHostRecordsByKey(link_->Client(), table, 0, key);
    if (found.status != 0 || found.count() != 1 || found.recordSize < static_cast<size_t>(recordSize)) return false;
    uint8_t* record = found.record(0);
    // An unchanged value needs no write and counts as success, so saving an untouched tree
    // rewrites no unit or employee records.
    if (bytes::load_i32(record, offset) == value) return true;
    bytes::store_i32(record, offset, value);
    return link_->Client().RequestWriteRepoRecord(2, table, record) == 0;
}

bool COrgUnitTreeDialog::WriteOrgUnitParent(HTLITEM item) {
    const TreeItemData* data = ItemData(item);
    // Takes the parent from the item's data and not from its place in the tree, so whatever moves
    // an item must keep parentKey up to date.
    return data && UpdateKeyedField(kUnits, kUnitSize, data->key, 40, data->parentKey);
}

// Saves what lies below the item, deepest first, but not the item itself. An item without data
// goes to SaveLeaf, which returns false for it, and the first false ends the whole walk.
bool COrgUnitTreeDialog::SaveOrgUnitBranch(HTLITEM item) {
    for (HTLITEM child : tree_.Children(item)) {
        if (tree_.HasChildren(child) && !SaveOrgUnitBranch(child)) return false;
        const TreeItemData* data = ItemData(child);
        const bool saved = data && data->kind == kUnitItem ? WriteOrgUnitParent(child) : SaveLeaf(child);
        if (!saved) return false;
    }
    return true;
}

bool COrgUnitTreeDialog::SaveBranch(HTLITEM item) {
    // A branch below the root is written without a snapshot; only a save of the whole tree can be
    // undone.
    if (item != TLI_ROOT && item != 0) return SaveOrgUnitBranch(item);
    TakeSnapshot();
    // The order matters: old assignments go before the walk adds new ones, detached employees are
    // cleared after the placed ones are written, and the tables are written back last. The first
    // failing step skips the rest.
    const bool saved = ClearAssignments() && SaveOrgUnitBranch(TLI_ROOT) && ClearUnplacedEmployees() && WriteBackLeafTables();
    if (!saved) RestoreSnapshot();
    snapshots_.clear();
    return saved;
}

void COrgUnitTreeDialog::TakeSnapshot() {
    snapshots_.clear();
    for (int32_t table : snapshotTables_) {
        TableSnapshot snapshot;
        snapshot.table = table;
        // Any table other than units and employees gets the assignment size, so a new entry in
        // snapshotTables_ needs its own size here.
        snapshot.recordSize = table == kUnits ? kUnitSize : table == kEmployees ? kEmployeeSize : kAssignmentSize;
        WalkHostTable(link_->Client(), table, 0, snapshot.recordSize, [&](const uint8_t* record) {
            snapshot.records.emplace_back(record, record + snapshot.recordSize);
        });
        snapshots_.push_back(std::move(snapshot));
    }
}

// Goes on through all records whatever the single writes return, to bring back as much as
// possible.
void COrgUnitTreeDialog::RestoreSnapshot() {
    const HostServiceClient& host = link_->Client();
    for (const TableSnapshot& snapshot : snapshots_) {
        if (snapshot.table == 4) {
            // The assignments are rebuilt from nothing: whatever the save added goes, the old ones come back.
            std::vector<std::vector<uint8_t>> now;
            WalkHostTable(host, 4, 1, 41, [&](const uint8_t* record) { now.emplace_back(record, record + 41); });
            for (const auto& record : now) host.RequestWriteRepoRecord(3, 4, record.data());
            for (const auto& record : snapshot.records) host.RequestWriteRepoRecord(1, 4, record.data());
        } else {
            // Units and employees are only overwritten by a save, never added or deleted, so
            // writing the old records over the present ones (operation 2) is enough.
            for (const auto& record : snapshot.records) host.RequestWriteRepoRecord(2, snapshot.table, record.data());
        }
    }
}

// With an employee or resource selected, the unit it belongs to is the target; with nothing
// selected it is the top level.
HTLITEM COrgUnitTreeDialog::AddTarget() const {
    HTLITEM target = SelectedItem();
    const TreeItemData* data = ItemData(target);
    if (target && data && data->kind != kUnitItem) target = tree_.Parent(target);
    return target ? target : TLI_ROOT;
}

// Shared by the pick lists. The keys in the tree are collected and the target is fixed before the
// list opens; addUnder then runs once per chosen key and may refuse one. Cancelling adds nothing.
void COrgUnitTreeDialog::AddLeaves(CLeafListDialog& list, const std::function<void(int32_t, HTLITEM)>& addUnder) {
    chosenKeys_.clear();
    CollectTreeKeys(0);
    const HTLITEM target = AddTarget();
    if (list.DoModal() != IDOK) {
        chosenKeys_.clear();
        return;
    }
    for (int32_t key : chosenKeys_) addUnder(key, target);
    RefreshBranch(target);
    UpdateControls();
    tree_.Refresh();
}

void COrgUnitTreeDialog::AddEmployees() {
    CEmployeeListDialog list(kEmployees, &employeeKeys_, &chosenKeys_, window_);
    AddLeaves(list, [this](int32_t key, HTLITEM target) { AddEmployeeUnder(key, target); });
}

void COrgUnitTreeDialog::AddEmployeeUnder(int32_t key, HTLITEM target) {
    modified_ = 1;
    const FoundHostRecords found = FindHostRecordsByKey(link_->Client(), kEmployees, 0, key);
    if (found.status == 0 && found.count() == 1 && found.recordSize >= static_cast<size_t>(kEmployeeSize)) {
        // At the top level there is no unit data, so the employee gets unit key 0, the value that
        // also stands for an employee without a unit.
        const TreeItemData* unit = ItemData(target);
        AddEmployeeItem(target, found.record(0), unit ? unit->key : 0, EmployeeImage());
    }
    FillFindCombo(0);
}

// ---- COrgUnitEmployeeTreeDialog -------------------------------------------------------------------

COrgUnitEmployeeTreeDialog::COrgUnitEmployeeTreeDialog(HWND host, HWND owner) : COrgUnitTreeDialog(host, owner) {
    // The two tables this dialog's save overwrites. A derived dialog that writes to another table
    // has to extend the list, or a failed save can't be undone there.
    snapshotTables_ = {kUnits, kEmployees};
    caption_ = "Organization Units Tree";
}

void COrgUnitEmployeeTreeDialog::SetUpControls() {
    using namespace tree_ids;
    for (int id : {kAddLeafs1, kFindKind, kFindText, kFind, kShowLevelLabel, kShowLevel, kShiftUp, kShiftDown, kMove,
                   kRemoveAllChildren, kRemoveFromParent, kPrint, kParentDialog1, kParentDialog2, kTree})
        ShowControl(id, true);
    SetControlText(kAddLeafs1, "Add Employees");
    SetControlText(kParentDialog1, "Org Unit");
    SetControlText(kParentDialog2, "Employees");
    // GetFindKind relies on this order; index 2, the location, is searched as text in column 1.
    for (const char* kind : {"Employee", "Org Unit", "Location"})
        SendDlgItemMessageA(window_, kFindKind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
    SendDlgItemMessageA(window_, kFindKind, CB_SETCURSEL, 0, 0);
    RECT client;
    GetClientRect(tree_.Window(), &client);
    const int width = client.right - client.left;
    tree_.InsertColumn(0, "Organization Unit", width * 75 / 100);
    tree_.InsertColumn(1, "Location", width * 25 / 100);
    // Has no width and no title, but holds the "OrgUnit" or "Employee" text by which
    // SortItemChildren separates equal names.
    tree_.InsertColumn(2, "", 0);
    LockTable(kUnits, 0);
    LockTable(kUnits, 2);
    LockTable(kEmployees, 0);
    LockTable(kEmployees, 2);
    unitKeys_.clear();
    resourceKeys_.clear();
}

void COrgUnitEmployeeTreeDialog::UpdateControls() {
    if (mode_ == 0 || mode_ == 1 || mode_ == 2) {
        EnableControl(tree_ids::kParentDialog1, mode_ == 0);
        EnableControl(tree_ids::kParentDialog2, mode_ == 0);
    }
    UpdateTreeButtons();
}

void COrgUnitEmployeeTreeDialog::GetFindKind(int index, int32_t& kind, int& column) {
    kind = index == 0 ? kEmployeeItem : index == 1 ? kUnitItem : -1;
    column = index == 2 ? 1 : 0;
}

bool COrgUnitEmployeeTreeDialog::CallParentDialog1() {
    link_->Client().RequestShowOrgUnitSheet(window_, 2);
    return true;
}

bool COrgUnitEmployeeTreeDialog::CallParentDialog2() {
    link_->Client().RequestShowEmployeeSheet(window_, 2);
    return true;
}

void COrgUnitEmployeeTreeDialog::OnPrint() { PrintTree("Organizations Units Tree", ""); }

// Finds the employees by unit through field 2. The same key is at offset 40 of the record, which
// SaveEmployee later compares and rewrites.
void COrgUnitEmployeeTreeDialog::LoadUnitLeaves(int32_t unitKey, HTLITEM unitItem) {
    const FoundHostRecords found = FindHostRecordsByKey(link_->Client(), kEmployees, 2, unitKey);
    if (found.status != 0 || found.recordSize < static_cast<size_t>(kEmployeeSize)) return;
    for (size_t i = 0; i < found.count(); ++i)
        AddEmployeeItem(unitItem, found.record(i), bytes::load_i32(found.record(i), 40), EmployeeImage());
}

bool COrgUnitEmployeeTreeDialog::SaveEmployee(HTLITEM item) {
    const TreeItemData* data = ItemData(item);
    return data && UpdateKeyedField(kEmployees, kEmployeeSize, data->key, 40, data->parentKey);
}

bool COrgUnitEmployeeTreeDialog::SaveLeaf(HTLITEM item) { return SaveEmployee(item); }

// Detached employees have no item, so the walk over the tree never reaches them. If employee 12 is
// stored in unit 5 but missing from employeeKeys_, the 5 becomes 0; one that already has 0 is left
// alone.
bool COrgUnitEmployeeTreeDialog::ClearUnplacedEmployees() {
    std::vector<std::vector<uint8_t>> unplaced;
    WalkHostTable(link_->Client(), kEmployees, 0, kEmployeeSize, [&](const uint8_t* record) {
        if (!Contains(employeeKeys_, bytes::load_i32(record, 0)) && bytes::load_i32(record, 40) != 0)
            unplaced.emplace_back(record, record + kEmployeeSize);
    });
    // Written after the walk has ended, so the table doesn't change under it.
    for (auto& record : unplaced) {
        bytes::store_i32(record.data(), 40, 0);
        if (link_->Client().RequestWriteRepoRecord(2, kEmployees, record.data()) != 0) return false;
    }
    return true;
}

bool COrgUnitEmployeeTreeDialog::WriteBackLeafTables() {
    return link_->SendRequest(111, kEmployees, 0, 0, 0).status == 0;
}
