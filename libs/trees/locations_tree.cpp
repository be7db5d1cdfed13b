// The locations tree: locations under their parents (a loop skips only the looping link, and
// locations without a reachable parent come to the top level), the units at each location, and the
// save that writes parents and unit locations and puts the old records back when a write fails.
#include "libs/trees/locations_tree.h"

#include "libs/trees/leaf_lists.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>

namespace {

// Builds a tree of location records from their parent links, hangs the org units under their
// locations, and writes changed links back. LoadTree descends from parent key 0 through
// LoadChildren and then picks up the locations not reached that way. While the dialog runs, the
// links live in the parentKey of the item records. SaveBranch compares these with the stored
// records and writes only the differences. locationKeys_ guards the loading against loops, while
// unitKeys_ tells which units are already placed, both when units are added and when the tree is
// saved.
constexpr int32_t kLocationTable = 30;
constexpr int32_t kLocationSize = 255;
constexpr size_t kLocationParent = 245;
constexpr int32_t kPlacedUnitTable = 2;
constexpr int32_t kPlacedUnitSize = 85;
constexpr size_t kUnitLocation = 48;
constexpr int32_t kPlacedUnitKind = 0;
constexpr int32_t kLocationItemKind = 1;

bool Listed(const std::vector<int32_t>& keys, int32_t key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

// Copies each record whole, so the result can be changed or written back long after the walk has
// ended.
std::vector<std::vector<uint8_t>> AllRecords(const HostServiceClient& host, int32_t table, int32_t size) {
    std::vector<std::vector<uint8_t>> out;
    WalkHostTable(host, table, 0, size, [&](const uint8_t* r) { out.emplace_back(r, r + size); });
    return out;
}

}  // namespace

CLocationsTreeDlg::CLocationsTreeDlg(HWND host, HWND owner) : CTreeDialog(host, owner) {
    mainTable_ = kLocationTable;
    caption_ = "Locations Tree";
}

// Locks with a negative code were not obtained and are skipped. link_ belongs to the base class,
// so it still exists while this destructor runs.
CLocationsTreeDlg::~CLocationsTreeDlg() {
    for (const HeldLock& lock : locks_)
        if (lock.code >= 0) link_->ReleaseTable(lock.code, lock.table, lock.field);
}

void CLocationsTreeDlg::SetUpControls() {
    using namespace tree_ids;
    for (int id : {kAddLeafs1, kFindText, kFindKind, kFind, kShowLevelLabel, kShowLevel, kShiftUp, kShiftDown, kMove,
                   kRemoveAllChildren, kRemoveFromParent, kPrint, kParentDialog1, kParentDialog2, kTree})
        ShowControl(id, true);
    SetControlText(kAddLeafs1, "Add Org Units");
    SetControlText(kParentDialog1, "Location");
    SetControlText(kParentDialog2, "Org Unit");
    for (const char* kind : {"Location", "Org Unit"})
        SendDlgItemMessageA(window_, kFindKind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
    SendDlgItemMessageA(window_, kFindKind, CB_SETCURSEL, 0, 0);
    RECT client;
    GetClientRect(tree_.Window(), &client);
    tree_.InsertColumn(0, "Location", client.right - client.left);
    // A width of 0 keeps the type out of sight, but its text is still needed: SortItemChildren
    // uses it to order equal names.
    tree_.InsertColumn(1, "Type", 0);
    // Both tables are locked on two index fields each for as long as the dialog object lives. Each
    // result is kept, even a negative one, and the destructor sorts them out.
    for (const auto& [table, field] : {std::pair<int32_t, int32_t>{kLocationTable, 0}, {kLocationTable, 9}, {kPlacedUnitTable, 0}, {kPlacedUnitTable, 4}})
        locks_.push_back({table, field, link_->LockTable(table, field)});
}

void CLocationsTreeDlg::UpdateControls() {
    EnableControl(tree_ids::kParentDialog1, mode_ == 0);
    UpdateTreeButtons();
}

void CLocationsTreeDlg::SortItemChildren(HTLITEM item) {
    // Names come first. Types are compared with the arguments reversed, so for a unit and a
    // location both called "Main" the "OrgUnit" row stands above the "Location" row.
    tree_.SortChildren(item, [this](HTLITEM a, HTLITEM b) {
        const std::string a0 = tree_.Text(a, 0), b0 = tree_.Text(b, 0);
        if (CollateLess(a0, b0)) return true;
        if (CollateLess(b0, a0)) return false;
        return CollateLess(tree_.Text(b, 1), tree_.Text(a, 1));
    });
}

// The parent key is passed in and not read from the record, because a location brought to the top
// level gets 0 whatever its record says. The key also goes into locationKeys_, which LoadChildren
// relies on to notice a location that is already placed.
HTLITEM CLocationsTreeDlg::AddLocationItem(HTLITEM parent, const uint8_t* record, int32_t parentKey) {
    auto data = std::make_unique<TreeItemData>();
    data->key = bytes::load_i32(record, 0);
    data->parentKey = parentKey;
    data->kind = kLocationItemKind;
    data->text = TrimmedRecordText(record, 4, 36);
    const HTLITEM item = InsertItem(parent, TLI_LAST, std::move(data), 0);
    tree_.SetText(item, 1, "Location");
    LockItemColumns(item, 1);
    locationKeys_.push_back(bytes::load_i32(record, 0));
    return item;
}

void CLocationsTreeDlg::LoadTree() {
    // Keys left from an earlier load would make each location look already placed, so the list
    // must be empty before LoadChildren runs.
    locationKeys_.clear();
    loopShown_ = false;
    LoadChildren(0, TLI_ROOT);
    // Locations whose parent is missing or lies on a loop come to the top level.
    for (const auto& record : AllRecords(link_->Client(), kLocationTable, kLocationSize)) {
        const int32_t key = bytes::load_i32(record.data(), 0);
        if (Listed(locationKeys_, key)) continue;
        // Example: locations 5 and 6 name each other as parent, so the descent from 0 finds
        // neither. If 5 is read first, it is placed at the top with parent key 0 and 6 is loaded
        // below it. The link from 6 back to 5 is then refused as a loop, and 6 is skipped here
        // because it is already listed.
        const HTLITEM item = AddLocationItem(TLI_ROOT, record.data(), 0);
        LoadOrgUnitsOfLocation(key, item);
        LoadChildren(key, item);
    }
    RefreshBranch(TLI_ROOT);
}

bool CLocationsTreeDlg::LoadChildren(int32_t parentKey, HTLITEM parentItem) {
    // Index field 9 finds locations by their parent key, so a parent key of 0 yields the top
    // level. A failed search or records that are too short count as no children, not as an error.
    const FoundHostRecords found = FindHostRecordsByKey(link_->Client(), kLocationTable, 9, parentKey);
    if (found.status != 0 || found.recordSize < static_cast<size_t>(kLocationSize)) return true;
    for (size_t i = 0; i < found.count(); ++i) {
        const uint8_t* record = found.record(i);
        const int32_t key = bytes::load_i32(record, 0);
        // The first test looks at the branch, the second at every location placed so far, so no
        // location appears twice in the tree.
        if (IsKeyInBranch(parentItem, key, kLocationItemKind) || Listed(locationKeys_, key)) {
            // Only the looping link is left out; the siblings still load.
            if (!loopShown_) ShowTreeMessage(14, MB_OK);
            // One load reports the problem once, however many links are refused. The tree now
            // differs from the stored records, so it is marked as modified.
            loopShown_ = true;
            modified_ = 1;
            continue;
        }
        // The item is added before the recursive call, so its key is already listed when the
        // levels below are searched. That is what ends the recursion on a loop.
        const HTLITEM item = AddLocationItem(parentItem, record, bytes::load_i32(record, kLocationParent));
        LoadOrgUnitsOfLocation(key, item);
        LoadChildren(key, item);
    }
    return true;
}

void CLocationsTreeDlg::LoadOrgUnitsOfLocation(int32_t locationKey, HTLITEM locationItem) {
    const FoundHostRecords found = FindHostRecordsByKey(link_->Client(), kPlacedUnitTable, 4, locationKey);
    if (found.status != 0 || found.recordSize < static_cast<size_t>(kPlacedUnitSize)) return;
    for (size_t i = 0; i < found.count(); ++i) {
        const uint8_t* record = found.record(i);
        if (record[56] != 0) continue;  // external entities have no place here
        auto data = std::make_unique<TreeItemData>();
        data->key = bytes::load_i32(record, 0);
        data->parentKey = bytes::load_i32(record, kUnitLocation);
        data->kind = kPlacedUnitKind;
        data->text = TrimmedRecordText(record, 4, 36);
        // Units are inserted first and child locations last, so units stand above the locations at
        // the same level.
        const HTLITEM item = InsertItem(locationItem, TLI_FIRST, std::move(data), 2);
        tree_.SetText(item, 1, "OrgUnit");
        LockItemColumns(item, 1);
    }
}

// A null item or the root means the whole tree and starts both lists afresh. For any other item
// the keys found below it are added to what the lists already hold; the item's own key is not
// included.
void CLocationsTreeDlg::CollectTreeKeys(HTLITEM item) {
    if (!item || item == TLI_ROOT) {
        locationKeys_.clear();
        unitKeys_.clear();
    }
    for (HTLITEM below : tree_.Descendants(item ? item : TLI_ROOT)) {
        const TreeItemData* data = ItemData(below);
        if (!data) continue;
        if (data->kind == kPlacedUnitKind) unitKeys_.push_back(data->key);
        else if (data->kind == kLocationItemKind) locationKeys_.push_back(data->key);
    }
}

bool CLocationsTreeDlg::CallParentDialog1() {
    link_->Client().RequestShowLocationDialog(window_, 1);
    return true;
}

bool CLocationsTreeDlg::CallParentDialog2() {
    link_->Client().RequestShowOrgUnitSheet(window_, 2);
    return true;
}

void CLocationsTreeDlg::OnAddOrgUnits() {
    chosenKeys_.clear();
    // Refreshes unitKeys_, which the pick list takes as its exclusion list, so units already in
    // the tree are not offered again.
    CollectTreeKeys(0);
    HTLITEM target = SelectedItem();
    if (!target) return;
    COrgUnitListDialog list(kPlacedUnitTable, &unitKeys_, &chosenKeys_, window_);
    if (list.DoModal() != IDOK) {
        chosenKeys_.clear();
        return;
    }
    const TreeItemData* data = ItemData(target);
    // A unit holds no other units, so with a unit selected the new ones go beside it, under the
    // same location.
    if (data && data->kind == kPlacedUnitKind) target = tree_.Parent(target);
    for (int32_t key : chosenKeys_) AddOrgUnit(key, target);
    RefreshBranch(target);
}

void CLocationsTreeDlg::AddOrgUnit(int32_t key, HTLITEM locationItem) {
    modified_ = 1;
    const FoundHostRecords found = FindHostRecordsByKey(link_->Client(), kPlacedUnitTable, 0, key);
    if (found.status == 0 && found.count() == 1 && found.recordSize >= static_cast<size_t>(kPlacedUnitSize)) {
        const TreeItemData* location = ItemData(locationItem);
        auto data = std::make_unique<TreeItemData>();
        data->key = key;
        // At the top level there is no location to refer to, so the unit gets parent key 0.
        data->parentKey = location && locationItem != TLI_ROOT ? location->key : 0;
        data->kind = kPlacedUnitKind;
        data->text = TrimmedRecordText(found.record(0), 4, 36);
        const HTLITEM item = InsertItem(locationItem, TLI_FIRST, std::move(data), 2);
        tree_.SetText(item, 1, "OrgUnit");
        LockItemColumns(item, 1);
    }
    FillFindCombo(0);
}

// Works from the lowest level up and stops at the first failure. Records written before that stay
// written, so undoing them is left to the caller. A key that does not find exactly one record of
// full size counts as a failure.
bool CLocationsTreeDlg::SaveItems(HTLITEM item) {
    const HostServiceClient& host = link_->Client();
    for (HTLITEM child : tree_.Children(item)) {
        if (tree_.HasChildren(child) && !SaveItems(child)) return false;
        const TreeItemData* data = ItemData(child);
        if (!data) continue;
        const bool location = data->kind == kLocationItemKind;
        const int32_t table = location ? kLocationTable : kPlacedUnitTable;
        FoundHostRecords found = FindHostRecordsByKey(host, table, 0, data->key);
        const size_t size = location ? kLocationSize : kPlacedUnitSize;
        if (found.status != 0 || found.count() != 1 || found.recordSize < size) return false;
        uint8_t* record = found.record(0);
        const size_t offset = location ? kLocationParent : kUnitLocation;
        // Only moved items are written. With a stored parent of 12 and an item parent of 12
        // nothing happens; after a move under location 15, 15 is stored in the record and the
        // record is written.
        if (bytes::load_i32(record, offset) == data->parentKey) continue;
        bytes::store_i32(record, offset, data->parentKey);
        if (host.RequestWriteRepoRecord(2, table, record) != 0) return false;
    }
    return true;
}

// Writes back all records of both tables, not just the changed ones, since SaveItems does not
// report how far it came. A write that fails here does not stop the rest.
void CLocationsTreeDlg::Restore(const std::vector<std::vector<uint8_t>>& locations, const std::vector<std::vector<uint8_t>>& units) {
    const HostServiceClient& host = link_->Client();
    for (const auto& record : locations) host.RequestWriteRepoRecord(2, kLocationTable, record.data());
    for (const auto& record : units) host.RequestWriteRepoRecord(2, kPlacedUnitTable, record.data());
}

bool CLocationsTreeDlg::SaveBranch(HTLITEM item) {
    // A branch below the root is saved without the old records being kept, so a failure there is
    // not rolled back.
    if (item != TLI_ROOT) return SaveItems(item);
    const HostServiceClient& host = link_->Client();
    // The copies must be taken before the first write, as they are what Restore puts back.
    const auto locations = AllRecords(host, kLocationTable, kLocationSize);
    const auto units = AllRecords(host, kPlacedUnitTable, kPlacedUnitSize);
    if (!SaveItems(TLI_ROOT)) {
        Restore(locations, units);
        return false;
    }
    // Units taken out of the tree stand nowhere; cleared before table 2 is written so that it reaches the file.
    CollectTreeKeys(0);
    // Left alone are external entities, units still in the tree, and units whose stored location
    // is already 0.
    for (const auto& record : units) {
        if (record[56] != 0 || Listed(unitKeys_, bytes::load_i32(record.data(), 0)) || bytes::load_i32(record.data(), kUnitLocation) == 0)
            continue;
        // The change is made on a copy because `units` must keep the old contents in case a later
        // write fails and Restore needs them.
        std::vector<uint8_t> changed = record;
        bytes::store_i32(changed.data(), kUnitLocation, 0);
        if (host.RequestWriteRepoRecord(2, kPlacedUnitTable, changed.data()) != 0) {
            Restore(locations, units);
            return false;
        }
    }
    // A failure of this request is reported, but the save still counts as done and nothing is put
    // back.
    if (link_->SendRequest(111, kPlacedUnitTable, 0, 0, 0).status != 0) ShowTreeMessage(5, MB_OK);
    return true;
}

void CLocationsTreeDlg::OnOK() {
    // The base class saves and closes, so the key lists are brought in line with the edited tree
    // first.
    CollectTreeKeys(0);
    CTreeDialog::OnOK();
}
