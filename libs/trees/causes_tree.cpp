// The exception causes trees: loading the causes under their parents from the cause links (a loop
// skips only the looping link), the detach and drop rules that keep every occurrence of a cause
// alike, adding causes from the pick list, and the save that writes the new links before it
// deletes the old ones.
#include "libs/trees/causes_tree.h"

#include "libs/trees/leaf_lists.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <utility>

namespace {

using namespace cause_tables;

struct CauseLink {
    int32_t parent;
    int32_t child;
};

}  // namespace

// ---- CCausesTreeDialog ----------------------------------------------------------------------------

CCausesTreeDialog::CCausesTreeDialog(HWND host, HWND owner) : CTreeDialog(host, owner) {
    mainTable_ = kCodes;
    caption_ = "Exception Causes Tree";
}

CCausesTreeDialog::~CCausesTreeDialog() {
    for (auto it = locks_.rbegin(); it != locks_.rend(); ++it)
        if (it->code >= 0) link_->ReleaseTable(it->code, it->table, it->field);
}

void CCausesTreeDialog::SetUpControls() {
    using namespace tree_ids;
    for (int id : {kFindText, kFind, kShowLevelLabel, kShowLevel, kShiftUp, kShiftDown, kMove, kRemoveAllChildren,
                   kRemoveFromParent, kPrint, kParentDialog1, kTree})
        ShowControl(id, true);
    ShowControl(kFindKind, false);
    SetControlText(kParentDialog1, "Causes");
    RECT client;
    GetClientRect(tree_.Window(), &client);
    tree_.InsertColumn(0, "Exception Causes", client.right - client.left);
    tree_.InsertColumn(1, "Type", 0);
    // These locks last as long as the dialog object. The three on kLinks match the fields searched
    // below: 1 finds links by parent, 2 by kind of link and 3 by child.
    for (const auto& [table, field] : {std::pair<int32_t, int32_t>{kCodes, 1}, {kLinks, 1}, {kLinks, 2}, {kLinks, 3}})
        locks_.push_back({table, field, link_->LockTable(table, field)});
}

void CCausesTreeDialog::UpdateControls() {
    EnableControl(tree_ids::kParentDialog1, mode_ == 0);
    UpdateTreeButtons();
}

void CCausesTreeDialog::SortItemChildren(HTLITEM item) {
    tree_.SortChildren(item, [this](HTLITEM a, HTLITEM b) { return CollateLess(tree_.Text(a, 0), tree_.Text(b, 0)); });
}

// A code record holds its kind in byte 0, the key in bytes 1 to 4 and the name in 36 bytes from 5,
// hence the least size of 41. A failed look-up, a shorter record or a key of no cause gives an
// empty name.
std::string CCausesTreeDialog::CauseName(int32_t key) const {
    TreeTableLock lock(*link_, kCodes, 1);
    const FoundHostRecords found = FindHostRecordsByKey(link_->Client(), kCodes, 1, key);
    if (found.status != 0 || found.recordSize < 41) return std::string();
    for (size_t i = 0; i < found.count(); ++i)
        if (found.record(i)[0] == kCauseKind) return TrimmedRecordText(found.record(i), 5, 36);
    return std::string();
}

// Adds one occurrence of a cause. A parentKey of 0 marks a top-level cause, for which SaveBranch
// writes no link. A cause shown in several places enters placedKeys_ once for each.
HTLITEM CCausesTreeDialog::AddCauseItem(HTLITEM parent, int32_t key, int32_t parentKey, const std::string& name) {
    auto data = std::make_unique<TreeItemData>();
    data->key = key;
    data->parentKey = parentKey;
    data->kind = 1;
    data->movable = 1;
    data->copyable = copyable_ ? 1 : 0;
    data->text = name;
    const HTLITEM item = InsertItem(parent, TLI_LAST, std::move(data), 0);
    tree_.SetText(item, 1, "Cause");
    LockItemColumns(item, 1);
    placedKeys_.push_back(key);
    return item;
}

// Finds the top-level causes first and builds the branches afterwards, when the lock on field 0 of
// kCodes has gone with its block; CauseName then takes its own lock on field 1.
void CCausesTreeDialog::LoadTree() {
    placedKeys_.clear();
    loopShown_ = false;
    std::vector<std::pair<int32_t, std::string>> tops;
    {
        TreeTableLock lock(*link_, kCodes, 0);
        const FoundHostRecords causes = FindHostRecordsByKey(link_->Client(), kCodes, 0, kCauseKind);
        if (causes.status == 0 && causes.recordSize >= 41) {
            for (size_t i = 0; i < causes.count(); ++i) {
                const uint8_t* record = causes.record(i);
                if (record[0] != kCauseKind) continue;
                const int32_t key = bytes::load_i32(record, 1);
                // A cause is at the top when no link names it as a child.
                if (FindHostRecordsByKey(link_->Client(), kLinks, 3, key).count() != 0) continue;
                tops.emplace_back(key, TrimmedRecordText(record, 5, 36));
            }
        }
    }
    for (const auto& [key, name] : tops) LoadChildren(key, AddCauseItem(TLI_ROOT, key, 0, name));
}

// Loads depth first, and again for each occurrence, so a cause with two parents shows its branch
// under both. The recursion ends because a key already on the way up is refused: with 5 at the top
// and links 5-7, 7-8 and 8-7, the tree becomes 5, 7, 8 and the second 7 is left out.
bool CCausesTreeDialog::LoadChildren(int32_t parentKey, HTLITEM parentItem) {
    const FoundHostRecords found = FindHostRecordsByKey(link_->Client(), kLinks, 1, parentKey);
    if (found.status != 0 || found.recordSize < static_cast<size_t>(kLinkSize)) return true;
    for (size_t i = 0; i < found.count(); ++i) {
        const uint8_t* link = found.record(i);
        if (link[8] != kCauseLink) continue;
        const int32_t child = bytes::load_i32(link, 9);
        if (IsKeyInBranch(parentItem, child, 1) || HasChildWithKey(parentItem, child)) {
            // Only the looping (or repeated) link is left out; the next save drops it.
            if (!loopShown_) ShowTreeMessage(14, MB_OK);
            loopShown_ = true;
            modified_ = 1;
            continue;
        }
        const HTLITEM item = AddCauseItem(parentItem, child, bytes::load_i32(link, 4), CauseName(child));
        LoadChildren(child, item);
    }
    return true;
}

bool CCausesTreeDialog::HasChildWithKey(HTLITEM parent, int32_t key) const {
    for (HTLITEM child : tree_.Children(parent)) {
        const TreeItemData* data = ItemData(child);
        if (data && data->key == key) return true;
    }
    return false;
}

// Saves all links in one pass when called for the root; for another item it does nothing and
// reports success.
bool CCausesTreeDialog::SaveBranch(HTLITEM item) {
    if (item != TLI_ROOT) return true;
    const HostServiceClient& host = link_->Client();
    // The links the tree shows, each once.
    std::vector<CauseLink> wanted;
    // A branch repeated in the tree names the same link again: 7 shown below two places of 5 gives
    // one pair 5-7. Top-level causes have parent key 0 and give none.
    for (HTLITEM at : tree_.Descendants(TLI_ROOT)) {
        const TreeItemData* data = ItemData(at);
        if (!data || data->parentKey <= 0) continue;
        const bool known = std::any_of(wanted.begin(), wanted.end(),
                                       [&](const CauseLink& l) { return l.parent == data->parentKey && l.child == data->key; });
        if (!known) wanted.push_back({data->parentKey, data->key});
    }
    // The stored links stay until the whole new set is written.
    const FoundHostRecords old = FindHostRecordsByKey(host, kLinks, 2, kCauseLink);
    if (old.status != 0 && old.count() != 0) return false;
    std::vector<std::vector<uint8_t>> added;
    for (const CauseLink& l : wanted) {
        std::vector<uint8_t> record(kLinkSize, 0);
        bytes::store_i32(record.data(), 0, host.RequestNextRepoKey(kLinks));
        bytes::store_i32(record.data(), 4, l.parent);
        record[8] = kCauseLink;
        bytes::store_i32(record.data(), 9, l.child);
        if (host.RequestWriteRepoRecord(1, kLinks, record.data()) != 0) {
            // Takes back the links written so far, so that the old set stands alone again.
            for (const auto& made : added) host.RequestWriteRepoRecord(3, kLinks, made.data());
            return false;
        }
        added.push_back(std::move(record));
    }
    // The new set is complete here, so a failure from now on leaves surplus links rather than
    // losing wanted ones.
    for (size_t i = 0; i < old.count(); ++i) {
        if (old.record(i)[8] != kCauseLink) continue;
        std::vector<uint8_t> record(old.record(i), old.record(i) + kLinkSize);
        if (host.RequestWriteRepoRecord(3, kLinks, record.data()) != 0) return false;
    }
    // The links are already stored, so a failure of this request is shown but does not fail the
    // save.
    if (link_->SendRequest(111, kLinks, 0, 0, 0).status != 0) ShowTreeMessage(5, MB_OK);
    return true;
}

void CCausesTreeDialog::OnOK() {
    CollectTreeKeys(0);
    SaveTree(true);
    EndDialogWith(IDOK);
}

void CCausesTreeDialog::CollectTreeKeys(HTLITEM item) {
    if (!item || item == TLI_ROOT) placedKeys_.clear();
    for (HTLITEM below : tree_.Descendants(item ? item : TLI_ROOT))
        if (const TreeItemData* data = ItemData(below)) placedKeys_.push_back(data->key);
}

bool CCausesTreeDialog::CallParentDialog1() {
    link_->Client().RequestShowCodeList(0, window_, kCauseKind, 0);
    return true;
}

bool CCausesTreeDialog::CanDropOn(HTLITEM target, int32_t key, int32_t) {
    // A parent holds a cause once.
    return !HasChildWithKey(target, key);
}

// Removes the link between a cause and its parent wherever the tree shows it. If the cause also
// stands under another parent, its occurrences under the old one are deleted: 7 under 5 and 9,
// detached from 5, remains under 9. If 5 was its only parent, this item moves to the top level
// with its branch and just the other occurrences are deleted, so the cause stays in the tree.
void CCausesTreeDialog::DetachCause(HTLITEM item) {
    const TreeItemData* data = ItemData(item);
    if (!data || tree_.Parent(item) == TLI_ROOT) return;
    const int32_t key = data->key;
    const int32_t oldParent = data->parentKey;
    bool otherParent = false;
    std::vector<HTLITEM> underOld;
    for (HTLITEM at : tree_.Descendants(TLI_ROOT)) {
        const TreeItemData* d = ItemData(at);
        if (!d || d->key != key) continue;
        if (d->parentKey != oldParent) otherParent = true;
        else if (at != item) underOld.push_back(at);
    }
    if (!otherParent) {
        tree_.MoveItem(item, TLI_ROOT, TLI_LAST);
        ClearParentKey(item);
    } else {
        underOld.push_back(item);
    }
    for (HTLITEM at : underOld)
        if (tree_.IsItem(at)) DeleteItemData(at);
}

// Tells whether putting the item under the target would make a loop. Testing the item alone is not
// enough: if 5 has 8 below it, dropping 5 somewhere beneath another 8 would place 8 under itself.
bool CCausesTreeDialog::BranchMeetsAncestry(HTLITEM item, HTLITEM target) {
    const TreeItemData* data = ItemData(item);
    if (data && IsKeyInBranch(target, data->key, 1)) return true;
    for (HTLITEM below : tree_.Descendants(item)) {
        const TreeItemData* d = ItemData(below);
        if (d && IsKeyInBranch(target, d->key, 1)) return true;
    }
    return false;
}

// Copies an item with its branch and gives each copy its own TreeItemData, with the parent key
// taken from its new place. The target must not lie inside the copied branch, so callers test
// BranchMeetsAncestry first. Returns 0 if the tree makes no copy.
HTLITEM CCausesTreeDialog::CopyBranch(HTLITEM item, HTLITEM target) {
    const HTLITEM copy = tree_.CopyItem(item, target, TLI_LAST);
    if (!copy) return 0;
    const std::vector<HTLITEM> sources = tree_.Descendants(item);
    const std::vector<HTLITEM> copies = tree_.Descendants(copy);
    auto own = [&](HTLITEM source, HTLITEM made) {
        auto record = std::make_unique<TreeItemData>(*ItemData(source));
        const TreeItemData* parent = ItemData(tree_.Parent(made));
        record->parentKey = parent ? parent->key : 0;
        tree_.SetData(made, record.release());
    };
    own(item, copy);
    // Both lists run in the same tree order, so entry i of one is the copy of entry i of the
    // other.
    for (size_t i = 0; i < sources.size() && i < copies.size(); ++i) own(sources[i], copies[i]);
    return copy;
}

// Keeps the occurrences of a parent alike: if 5 stands under both 1 and 2 and 7 was put under the
// first, the second 5 gets a copy of 7 with its branch. The place passed as except has the item
// already; places that hold the cause or would loop are left alone.
void CCausesTreeDialog::RepeatUnderOccurrences(HTLITEM item, int32_t parentKey, HTLITEM except) {
    const TreeItemData* data = ItemData(item);
    if (!data || parentKey <= 0) return;
    for (HTLITEM other : tree_.Descendants(TLI_ROOT)) {
        const TreeItemData* o = ItemData(other);
        if (other == except || !o || o->key != parentKey) continue;
        if (HasChildWithKey(other, data->key) || BranchMeetsAncestry(item, other)) continue;
        CopyBranch(item, other);
    }
}

void CCausesTreeDialog::OnItemDropped(HTLITEM item, HTLITEM newParent, int mode) {
    CTreeDialog::OnItemDropped(item, newParent, mode);
    if (repeating_) return;
    // While this is set, a nested drop gets the base handling alone, so one repeat cannot start
    // another.
    repeating_ = true;
    const TreeItemData* parent = ItemData(newParent);
    if (parent && newParent != TLI_ROOT) RepeatUnderOccurrences(item, parent->key, newParent);
    repeating_ = false;
}

// Drops on the target, else on the selected item, else on the top level. A drop on the top level
// detaches the causes in copy mode as well as in move mode; elsewhere, an item that would repeat
// or loop is passed over without a message.
void CCausesTreeDialog::DropSelection(HTLITEM target) {
    if (!target) target = SelectedItem();
    if (!target) target = TLI_ROOT;
    bool moving = dragMode_ == kDragMove;
    const bool dropping = moving || (dragMode_ == kDragCopy && copyable_);
    if (dropping && target == TLI_ROOT) {
        // A cause at the top level has no parent: each dropped cause leaves its parent.
        for (HTLITEM item : std::vector<HTLITEM>(selection_))
            if (tree_.IsItem(item) && item != TLI_ROOT) DetachCause(item);
    } else if (dropping) {
        for (HTLITEM item : std::vector<HTLITEM>(selection_)) {
            if (!tree_.IsItem(item) || item == TLI_ROOT || item == target) continue;
            const TreeItemData* data = ItemData(item);
            if (!data || HasChildWithKey(target, data->key) || BranchMeetsAncestry(item, target)) continue;
            // A cause that gains a parent no longer belongs at the top, so it is moved even in
            // copy mode.
            if (tree_.Parent(item) == TLI_ROOT) moving = true;
            if (!moving) {
                const HTLITEM copy = CopyBranch(item, target);
                if (copy) OnItemDropped(copy, target, kDragCopy);
                continue;
            }
            const int32_t key = data->key;
            const int32_t oldParentKey = data->parentKey;
            const HTLITEM oldParent = tree_.Parent(item);
            // The other occurrences of the old parent show the cause too and must lose it: moving
            // 7 from one 5 to 9 deletes the 7 under the other places of 5. The target cannot lie
            // within a deleted branch, since BranchMeetsAncestry has refused targets below the
            // same cause.
            if (oldParentKey > 0) {
                std::vector<HTLITEM> gone;
                for (HTLITEM other : tree_.Descendants(TLI_ROOT)) {
                    const TreeItemData* o = ItemData(other);
                    if (other == oldParent || !o || o->key != oldParentKey) continue;
                    for (HTLITEM child : tree_.Children(other)) {
                        const TreeItemData* c = ItemData(child);
                        if (c && c->key == key && child != item) gone.push_back(child);
                    }
                }
                for (HTLITEM child : gone)
                    if (tree_.IsItem(child)) DeleteItemData(child);
            }
            if (!tree_.MoveItem(item, target, TLI_LAST)) continue;
            OnItemDropped(item, target, kDragMove);
        }
    }
    SetDragMode(kDragNone);
    tree_.ClearSelection();
    selection_.clear();
    modified_ = 1;
    UpdateControls();
    RefreshBranch(TLI_ROOT);
    tree_.Refresh();
}

void CCausesTreeDialog::OnRemoveFromParent() {
    CollectSelection();
    for (HTLITEM item : std::vector<HTLITEM>(selection_)) {
        if (!tree_.IsItem(item)) continue;
        if (tree_.Parent(item) == TLI_ROOT) break;
        DetachCause(item);
    }
    AfterRemoval();
}

// Works on a single selected item. A child with no other parent comes to the top level, while one
// with another parent goes from here and stays there.
void CCausesTreeDialog::OnRemoveAllChildren() {
    CollectSelection();
    if (selection_.size() == 1 && tree_.IsItem(selection_[0])) {
        for (HTLITEM child : tree_.Children(selection_[0]))
            if (tree_.IsItem(child)) DetachCause(child);
    }
    AfterRemoval();
}

// ---- CCausesTreeEditDialog ------------------------------------------------------------------------

CCausesTreeEditDialog::CCausesTreeEditDialog(HWND host, HWND owner) : CCausesTreeDialog(host, owner) { copyable_ = true; }

void CCausesTreeEditDialog::SetUpControls() {
    CCausesTreeDialog::SetUpControls();
    ShowControl(tree_ids::kAddLeafs1, true);
    ShowControl(tree_ids::kCopy, true);
    SetControlText(tree_ids::kAddLeafs1, "Add Causes");
}

void CCausesTreeEditDialog::LoadTree() {
    CCausesTreeDialog::LoadTree();
    RefreshBranch(TLI_ROOT);
}

// Needs exactly one selected item and otherwise does nothing. The target is tested before each
// cause because AddCauseUnder deletes items on its way.
void CCausesTreeEditDialog::AddCauses() {
    CollectSelection();
    if (selection_.size() != 1) return;
    const HTLITEM target = selection_[0];
    chosenKeys_.clear();
    const std::vector<int32_t> none;
    CCauseListDialog list(kCodes, &none, &chosenKeys_, window_);
    if (list.DoModal() != IDOK) {
        chosenKeys_.clear();
        return;
    }
    for (int32_t key : chosenKeys_)
        if (tree_.IsItem(target)) AddCauseUnder(key, target);
    if (tree_.IsItem(target)) RefreshBranch(target);
    FillFindCombo(0);
}

// Gives the target a new child and then makes the rest of the tree agree. With 7 at the top and 8
// below it, adding 7 to 5 creates 7 under 5, copies 8 below it, repeats that branch under other
// places of 5 and at last deletes the 7 at the top.
void CCausesTreeEditDialog::AddCauseUnder(int32_t key, HTLITEM target) {
    if (HasChildWithKey(target, key)) return;
    if (IsKeyInBranch(target, key, 1)) {
        ShowTreeMessage(14, MB_OK);
        modified_ = 1;
        return;
    }
    const TreeItemData* parent = ItemData(target);
    const int32_t parentKey = parent ? parent->key : 0;
    // Looked up before the new item exists, so the search cannot return that one.
    const HTLITEM existing = FindItemByKey(key, TLI_ROOT, 0, 1);
    const HTLITEM item = AddCauseItem(target, key, parentKey, CauseName(key));
    modified_ = 1;
    if (existing && existing != item) {
        for (HTLITEM child : tree_.Children(existing))
            if (!BranchMeetsAncestry(child, item)) CopyBranch(child, item);
    }
    // Comes after the children are copied, so that each repeated item brings the whole branch.
    RepeatUnderOccurrences(item, parentKey, target);
    // The cause has a parent now: its place at the top level goes (its branch came along above).
    if (parentKey > 0)
        for (HTLITEM top : tree_.Children(TLI_ROOT)) {
            const TreeItemData* data = ItemData(top);
            if (data && data->key == key && tree_.IsItem(top)) DeleteItemData(top);
        }
    RefreshBranch(TLI_ROOT);
}

// Top-level causes in the selection are passed over by DetachCause, and the loop goes on to the
// rest.
void CCausesTreeEditDialog::OnRemoveFromParent() {
    CollectSelection();
    for (HTLITEM item : std::vector<HTLITEM>(selection_))
        if (tree_.IsItem(item)) DetachCause(item);
    AfterRemoval();
    RefreshBranch(TLI_ROOT);
}

void CCausesTreeEditDialog::OnRemoveAllChildren() {
    CCausesTreeDialog::OnRemoveAllChildren();
    RefreshBranch(TLI_ROOT);
}
