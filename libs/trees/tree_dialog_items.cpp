// The generic tree dialog's operations on its items: their records, levels, search, hiding by
// kind, dropping the selection under a new parent with the loop guard, removing from parents,
// shifting among siblings, sorting branches and the buttons that follow the selection.
#include "libs/trees/generic_tree_dialog.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/strings.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include "shared/listprint/list_print_job.h"

#include <algorithm>

using namespace tree_ids;

// Compares in the user's locale order, not by byte value. A failed comparison returns 0, which
// counts as not less.
bool CollateLess(const std::string& first, const std::string& second) {
    return CompareStringA(LOCALE_USER_DEFAULT, 0, first.c_str(), -1, second.c_str(), -1) == CSTR_LESS_THAN;
}

// Item 0 stands for the root here, so callers that mean "no item" must test for 0 themselves. The
// result can be null and is checked before use in most callers.
TreeItemData* CTreeDialog::ItemData(HTLITEM item) const {
    return static_cast<TreeItemData*>(tree_.Data(item == 0 ? TLI_ROOT : item));
}

// The tree item takes over the record only once it exists; if the insertion fails, the unique_ptr
// still owns the record and frees it. A null record gives an item with empty text and no data.
HTLITEM CTreeDialog::InsertItem(HTLITEM parent, HTLITEM after, std::unique_ptr<TreeItemData> data, int image) {
    const HTLITEM item = tree_.InsertItem(parent, after, data ? data->text : std::string(), image);
    if (item) tree_.SetData(item, data.release());
    return item;
}

// Frees the records of the whole branch, then removes the items. The order matters: records are
// found through the items, and IsOutsideBranch follows parent links that are gone after
// DeleteItem.
void CTreeDialog::DeleteItemData(HTLITEM item) {
    if (!tree_.IsItem(item) || item == TLI_ROOT) return;
    for (HTLITEM below : tree_.Descendants(item)) delete ItemData(below);
    delete ItemData(item);
    // Drops the item and everything below it from selection_, so no handle of a deleted item stays
    // there.
    selection_.erase(std::remove_if(selection_.begin(), selection_.end(),
                                    [&](HTLITEM s) { return s == item || !IsOutsideBranch(s, item); }),
                     selection_.end());
    tree_.DeleteItem(item);
}

// For 0 or the root it empties the tree; for another item it deletes the branches below and keeps
// the item itself.
void CTreeDialog::DeleteAllItemData(HTLITEM item) {
    if (item == 0 || item == TLI_ROOT) {
        for (HTLITEM below : tree_.Descendants(TLI_ROOT)) delete ItemData(below);
        tree_.DeleteItem(TLI_ROOT);
        selection_.clear();
        return;
    }
    for (HTLITEM child : tree_.Children(item)) DeleteItemData(child);
}

void CTreeDialog::LockItemColumns(HTLITEM item, int) {
    for (int c = 0; c < tree_.ColumnCount(); ++c) tree_.SetEditMode(item, c, kTreeListNoEdit);
}

// selection_ is a copy of the control's selection and goes stale when the user selects something
// else, so handlers call this before they use it.
void CTreeDialog::CollectSelection() { selection_ = tree_.Selection(); }

// Prefers the caret item if it is selected, then the first selected item. Returns 0 when nothing
// is selected.
HTLITEM CTreeDialog::SelectedItem() const {
    const HTLITEM caret = tree_.Caret();
    if (caret && tree_.IsSelected(caret)) return caret;
    const std::vector<HTLITEM> selected = tree_.Selection();
    return selected.empty() ? 0 : selected.front();
}

// Selects in the control and in the copy together, and adds no second entry for an item already
// listed.
void CTreeDialog::AddToSelection(HTLITEM item) {
    tree_.Select(item, true);
    if (std::find(selection_.begin(), selection_.end(), item) == selection_.end()) selection_.push_back(item);
}

// The item's own depth counts, so an item without children returns its own depth.
int CTreeDialog::MaxDepth(HTLITEM item) const {
    int deepest = tree_.Depth(item);
    for (HTLITEM below : tree_.Descendants(item)) deepest = std::max(deepest, tree_.Depth(below));
    return deepest;
}

// Level -1 opens everything and 0 closes everything. Otherwise items down to that depth are
// opened: level 2 opens depths 1 and 2, which brings depth 3 into view.
void CTreeDialog::ExpandToLevel(int level) {
    for (HTLITEM item : tree_.Descendants(TLI_ROOT)) {
        if (!tree_.HasChildren(item)) continue;
        const int depth = tree_.Depth(item);
        tree_.Expand(item, level == -1 || (level != 0 && level >= depth));
    }
    tree_.Refresh();
}

// Looks at the ancestors only, so the branch item counts as outside its own branch. Callers that
// want it included compare it separately, as DeleteItemData does.
bool CTreeDialog::IsOutsideBranch(HTLITEM item, HTLITEM branchItem) const {
    for (HTLITEM at = tree_.Parent(item); at; at = tree_.Parent(at))
        if (at == branchItem) return false;
    return true;
}

void CTreeDialog::ExpandAncestors(HTLITEM item) {
    std::vector<HTLITEM> chain;
    for (HTLITEM at = tree_.Parent(item); at && at != TLI_ROOT; at = tree_.Parent(at)) chain.push_back(at);
    // The chain was gathered from the nearest parent upwards; going through it backwards opens the
    // outermost ancestor first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) tree_.Expand(*it, true);
}

// Counts from 0 among the children of the same parent, and returns -1 for the root or a handle
// that is no item.
int CTreeDialog::SiblingIndex(HTLITEM item) const {
    if (!tree_.IsItem(item) || item == TLI_ROOT) return -1;
    const std::vector<HTLITEM> siblings = tree_.Children(tree_.Parent(item));
    auto it = std::find(siblings.begin(), siblings.end(), item);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

// Searches below parentItem, not the item itself, or the whole tree when it is 0. exceptItem is
// passed over, kind -1 accepts any kind, and 0 means no match.
HTLITEM CTreeDialog::FindItemByKey(int32_t key, HTLITEM parentItem, HTLITEM exceptItem, int32_t kind) const {
    // Children before the item itself: the deepest match of a branch comes first.
    const std::vector<HTLITEM> below = tree_.Descendants(parentItem ? parentItem : TLI_ROOT);
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
        const TreeItemData* data = ItemData(*it);
        if (*it != exceptItem && data && data->key == key && (kind == -1 || data->kind == kind)) return *it;
    }
    return 0;
}

// Checks the item and its ancestors up to the top level. DropSelection uses it as loop guard: if
// folder 5 is dropped on an item whose grandparent is folder 5, this returns true and the drop is
// skipped. Kind must match exactly; -1 is no wildcard here.
bool CTreeDialog::IsKeyInBranch(HTLITEM item, int32_t key, int32_t kind) {
    for (HTLITEM at = item; at && at != TLI_ROOT; at = tree_.Parent(at)) {
        const TreeItemData* data = ItemData(at);
        if (data && data->key == key && data->kind == kind) return true;
    }
    return false;
}

// ---- Levels and buttons ---------------------------------------------------------------------------

void CTreeDialog::FillShowLevelCombo() {
    const int deepest = MaxDepth(TLI_ROOT);
    SendDlgItemMessageA(window_, kShowLevel, CB_RESETCONTENT, 0, 0);
    int at = static_cast<int>(SendDlgItemMessageA(window_, kShowLevel, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("All")));
    // The level travels as item data, and -1 is the value that ExpandToLevel takes as "open
    // everything".
    SendDlgItemMessageA(window_, kShowLevel, CB_SETITEMDATA, static_cast<WPARAM>(at), -1);
    // A tree of depth 3 gives the entries All, 0, 1, 2 and 3.
    for (int level = 0; level <= deepest; ++level) {
        const std::string text = std::to_string(level);
        at = static_cast<int>(SendDlgItemMessageA(window_, kShowLevel, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
        SendDlgItemMessageA(window_, kShowLevel, CB_SETITEMDATA, static_cast<WPARAM>(at), level);
    }
}

// Takes a fresh selection and sets the buttons from it. Shifting and adding leaves need exactly
// one selected item, while removing from parents also works on several.
void CTreeDialog::UpdateTreeButtons() {
    CollectSelection();
    if (selection_.size() == 1) {
        // Shifting and removing are offered only below the top level; an item at the top has no
        // parent to be removed from.
        const bool belowTop = tree_.Parent(selection_[0]) != TLI_ROOT;
        EnableControl(kShiftUp, belowTop);
        EnableControl(kShiftDown, belowTop);
        EnableControl(kRemoveFromParent, belowTop);
        EnableControl(kAddLeafs1, true);
        EnableControl(kAddLeafs2, true);
    } else {
        EnableControl(kAddLeafs1, false);
        EnableControl(kAddLeafs2, false);
        EnableControl(kShiftUp, false);
        EnableControl(kShiftDown, false);
        bool anyBelowTop = false;
        for (HTLITEM item : selection_) anyBelowTop = anyBelowTop || tree_.Parent(item) != TLI_ROOT;
        EnableControl(kRemoveFromParent, anyBelowTop);
    }
    const TreeItemData* selected = ItemData(SelectedItem());
    // ItemData(0) returns the root's record, so the test for a selected item is needed beside the
    // null check.
    const bool any = SelectedItem() != 0 && selected;
    EnableControl(kMove, any && selected->movable == 1);
    EnableControl(kCopy, any && selected->copyable == 1);
    EnableControl(kRemoveAllChildren, selection_.size() == 1 && tree_.HasChildren(selection_[0]));
    // The depth of the tree may have changed with the last operation, so the list of levels is
    // rebuilt.
    RefillShowLevelCombo();
}

// Rebuilding the list clears its selection, so the position is remembered and set again; -1 leaves
// nothing selected.
void CTreeDialog::RefillShowLevelCombo() {
    const int previous = ComboSelection(kShowLevel);
    FillShowLevelCombo();
    SendDlgItemMessageA(window_, kShowLevel, CB_SETCURSEL, static_cast<WPARAM>(previous), 0);
}

// ---- Search and hiding ----------------------------------------------------------------------------

void CTreeDialog::OnFindKindChanged(bool refill) {
    // These values stay if no kind is chosen, so IsFindKindEnabled is then asked about -1.
    int32_t kind = -1;
    int column = 0;
    const int entry = ComboSelection(kFindKind);
    if (entry >= 0) GetFindKind(entry, kind, column);
    const bool enabled = IsFindKindEnabled(kind);
    EnableControl(kFindText, enabled);
    EnableControl(kFind, enabled);
    if (enabled && refill) FillFindCombo(0);
}

// Offers the texts that occur in the chosen kind's column, each once. The item argument is not
// used; the whole tree is read.
void CTreeDialog::FillFindCombo(HTLITEM) {
    SendDlgItemMessageA(window_, kFindText, CB_RESETCONTENT, 0, 0);
    const int entry = ComboSelection(kFindKind);
    if (entry < 0) return;
    int32_t kind = -1;
    int column = 0;
    GetFindKind(entry, kind, column);
    const std::vector<HTLITEM> items = tree_.Descendants(TLI_ROOT);
    size_t widest = 0;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const TreeItemData* data = ItemData(*it);
        if (!data || (kind != -1 && data->kind != kind)) continue;
        const std::string text = tree_.Text(*it, column);
        if (text.empty()) continue;
        // This search ignores case, so "Sales" and "SALES" share one entry. FindText ignores case
        // too and selects both items.
        if (SendDlgItemMessageA(window_, kFindText, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(text.c_str())) != CB_ERR)
            continue;
        const int at = static_cast<int>(SendDlgItemMessageA(window_, kFindText, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
        // Keeps the column beside the text.
        SendDlgItemMessageA(window_, kFindText, CB_SETITEMDATA, static_cast<WPARAM>(at), column);
        widest = std::max(widest, text.size());
    }
    // The width grows with the longest text: 20 characters give 20 * 7 + 24 = 164 pixels.
    SendDlgItemMessageA(window_, kFindText, CB_SETDROPPEDWIDTH, widest * 7 + 24, 0);
}

// Selects every item of the kind whose whole text in the column equals the given text, ignoring
// case; part of a text does not match. An empty text just clears the selection. The item argument
// is not used.
void CTreeDialog::FindText(const std::string& text, int column, HTLITEM, int32_t kind) {
    tree_.ClearSelection();
    selection_.clear();
    if (!text.empty()) {
        for (HTLITEM item : tree_.Descendants(TLI_ROOT)) {
            const TreeItemData* data = ItemData(item);
            if (!data || (kind != -1 && data->kind != kind)) continue;
            if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, tree_.Text(item, column).c_str(), -1, text.c_str(), -1) != CSTR_EQUAL)
                continue;
            // Opens the parents of a match, which could otherwise be selected out of sight in a
            // closed branch.
            ExpandAncestors(item);
            tree_.Select(item, true);
        }
    }
    CollectSelection();
    UpdateControls();
    tree_.Refresh();
}

// Only stores the filter; nothing is hidden or shown here. A root of 0 is stored as the tree's
// root.
void CTreeDialog::SetHideFilter(int32_t kind, bool recursive, HTLITEM rootItem) {
    hideKind_ = kind;
    hideRecursive_ = recursive;
    hideRoot_ = rootItem ? rootItem : TLI_ROOT;
}

void CTreeDialog::HideItemsOfKind(int32_t kind, bool hide, HTLITEM parentItem, bool recursive) {
    const HTLITEM parent = parentItem ? parentItem : TLI_ROOT;
    // Matters in recursive mode, where children of a closed parent are left as they are. Without
    // recursion the children are changed either way.
    const bool expanded = parent == TLI_ROOT || tree_.IsExpanded(parent);
    for (HTLITEM child : tree_.Children(parent)) {
        // Comes before the kind test, so matching items below a child of another kind are reached
        // as well.
        if (recursive && tree_.HasChildren(child)) HideItemsOfKind(kind, hide, child, true);
        const TreeItemData* data = ItemData(child);
        if (!data || data->kind != kind) continue;
        if (!recursive || expanded) tree_.SetHidden(child, hide);
    }
}

// ---- Moving, copying, removing, shifting ----------------------------------------------------------

void CTreeDialog::DropSelection(HTLITEM target) {
    // Without a target the selected item is taken, and without a selection the root.
    if (!target) target = SelectedItem();
    if (!target) target = TLI_ROOT;
    const TreeItemData* targetData = ItemData(target);
    HTLITEM lastFormerParent = 0;
    // Only a target of kind 1 takes items. For another target the loop is skipped, but the
    // clean-up below still runs.
    if (targetData && targetData->kind == 1) {
        // Works on a copy of the list, so changes to selection_ during the loop cannot disturb it.
        for (HTLITEM item : std::vector<HTLITEM>(selection_)) {
            if (!tree_.IsItem(item) || item == TLI_ROOT) continue;
            const TreeItemData* data = ItemData(item);
            // Skips an item that would land below itself or below another item with its key and
            // kind, then lets CanDropOn decide.
            if (!data || IsKeyInBranch(target, data->key, data->kind) || !CanDropOn(target, data->key, data->kind)) continue;
            const HTLITEM formerParent = tree_.Parent(item);
            if (dragMode_ == kDragCopy && data->copyable == 1) {
                const HTLITEM copy = tree_.CopyItem(item, target, TLI_LAST);
                if (!copy) continue;
                // Every copied item owns a record of its own, with the key of its new parent.
                const std::vector<HTLITEM> sources = tree_.Descendants(item);
                // The two lists are matched by position, so the copy's descendants must come in
                // the same order as the source's.
                const std::vector<HTLITEM> copies = tree_.Descendants(copy);
                // Two items must not share a record, because DeleteItemData deletes the record of
                // each item it removes.
                auto own = [&](HTLITEM source, HTLITEM made) {
                    auto record = std::make_unique<TreeItemData>(*ItemData(source));
                    const TreeItemData* parent = ItemData(tree_.Parent(made));
                    record->parentKey = parent ? parent->key : 0;
                    tree_.SetData(made, record.release());
                };
                // The top copy gets its record first, since its children take their parentKey from
                // it.
                own(item, copy);
                for (size_t i = 0; i < sources.size() && i < copies.size(); ++i) own(sources[i], copies[i]);
                OnItemDropped(item, target, kDragCopy);
            } else if (dragMode_ == kDragMove && data->movable == 1) {
                if (!tree_.MoveItem(item, target, TLI_LAST)) continue;
                OnItemDropped(item, target, kDragMove);
            } else {
                continue;
            }
            lastFormerParent = formerParent;
        }
        // Closes the parent that the last dropped item came from if it has no children left.
        if (lastFormerParent && lastFormerParent != TLI_ROOT && !tree_.HasChildren(lastFormerParent))
            tree_.Expand(lastFormerParent, false);
    }
    // Reached whether or not something was dropped: the drag ends, the selection is emptied and
    // modified_ is set.
    SetDragMode(kDragNone);
    tree_.ClearSelection();
    selection_.clear();
    modified_ = 1;
    UpdateControls();
    // Sorts the branches again, because dropped items were appended at the end of their new
    // parent.
    RefreshBranch(TLI_ROOT);
    tree_.Refresh();
}

void CTreeDialog::OnItemDropped(HTLITEM item, HTLITEM newParent, int mode) {
    // A copy got its records when it was made (DropSelection); a move takes its new parent's key.
    if (mode != kDragMove) return;
    TreeItemData* data = ItemData(item);
    const TreeItemData* parent = ItemData(newParent);
    // A parent without a record, as the root may be, gives key 0, the same value ClearParentKey
    // sets.
    if (data) data->parentKey = parent ? parent->key : 0;
}

void CTreeDialog::ClearParentKey(HTLITEM item) {
    if (TreeItemData* data = ItemData(item)) data->parentKey = 0;
}

namespace {

// Detaches one item from its parent: a folder goes to the end of the top level, a leaf is deleted.
void DetachItem(CTreeDialog& dialog, HTLITEM item) {
    const TreeItemData* data = dialog.ItemData(item);
    if (data && data->kind == 1) {
        // MoveItem changes only the tree, so the record's parent key has to be cleared separately.
        dialog.Tree().MoveItem(item, TLI_ROOT, TLI_LAST);
        dialog.ClearParentKey(item);
    } else {
        dialog.DeleteItemData(item);
    }
}

}  // namespace

// Shared end of both remove commands. Deleted items may have supplied texts to the find list, so
// it is filled again.
void CTreeDialog::AfterRemoval() {
    tree_.ClearSelection();
    selection_.clear();
    modified_ = 1;
    UpdateControls();
    FillFindCombo(0);
    tree_.Refresh();
}

void CTreeDialog::OnRemoveFromParent() {
    CollectSelection();
    // A copy is needed here: DetachItem can reach DeleteItemData, which erases from selection_
    // while this loop runs.
    for (HTLITEM item : std::vector<HTLITEM>(selection_)) {
        // An item may already have gone together with a selected parent that was deleted earlier
        // in the loop.
        if (!tree_.IsItem(item)) continue;
        if (tree_.Parent(item) == TLI_ROOT) break;
        DetachItem(*this, item);
    }
    AfterRemoval();
}

void CTreeDialog::OnRemoveAllChildren() {
    CollectSelection();
    for (HTLITEM item : std::vector<HTLITEM>(selection_)) {
        if (!tree_.IsItem(item) || !tree_.HasChildren(item)) continue;
        // For an item with one folder and two leaves below it, the folder moves to the top level
        // and the two leaves are deleted with their records.
        for (HTLITEM child : tree_.Children(item)) DetachItem(*this, child);
        tree_.Expand(item, false);
    }
    AfterRemoval();
}

void CTreeDialog::OnShiftDown() {
    CollectSelection();
    if (selection_.size() != 1) return;
    const HTLITEM item = selection_[0];
    // Puts the item behind its next sibling: with A, B, C and A selected the result is B, A, C.
    // The last sibling stays where it is.
    if (const HTLITEM next = tree_.NextSibling(item)) tree_.MoveItem(item, tree_.Parent(item), next);
    // Selects the item again after the move, so the button can be pressed repeatedly.
    tree_.ClearSelection();
    AddToSelection(item);
    tree_.Refresh();
}

void CTreeDialog::OnShiftUp() {
    CollectSelection();
    if (selection_.size() != 1) return;
    const HTLITEM item = selection_[0];
    // Moves the previous sibling behind the item instead of moving the item: with A, B, C and C
    // selected, B goes behind C and gives A, C, B. The selected item is not touched, so it needs
    // no new selection.
    if (const HTLITEM previous = tree_.PrevSibling(item)) tree_.MoveItem(previous, tree_.Parent(item), item);
    tree_.Refresh();
}

// Sorts the children of the item and of every branch below it, through SortItemChildren; 0 means
// the whole tree.
void CTreeDialog::RefreshBranch(HTLITEM item) {
    const HTLITEM branch = item ? item : TLI_ROOT;
    // Iterative, so a deep tree cannot exhaust the stack.
    std::vector<HTLITEM> pending{branch};
    while (!pending.empty()) {
        const HTLITEM at = pending.back();
        pending.pop_back();
        // An open branch is closed while its children are sorted and then opened again, so it ends
        // in the state it had.
        if (at != TLI_ROOT && tree_.IsExpanded(at)) {
            tree_.Expand(at, false);
            SortItemChildren(at);
            tree_.Expand(at, true);
        } else {
            SortItemChildren(at);
        }
        // Read after the sort, so the branches below are visited in their new order.
        const std::vector<HTLITEM> children = tree_.Children(at);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (tree_.HasChildren(*it)) pending.push_back(*it);
    }
}

// Rebuilds the tree from its source and restores the chosen level. The old records must be freed
// before LoadTree adds new ones, and levels and find texts can be worked out only after it.
void CTreeDialog::ReloadTree() {
    const int entry = ComboSelection(kShowLevel);
    // Uses the entry's item data, not its position, since "All" stands at the front with -1. No
    // chosen entry counts as level 0, which leaves the branches closed.
    const int level = entry >= 0 ? static_cast<int>(SendDlgItemMessageA(window_, kShowLevel, CB_GETITEMDATA, static_cast<WPARAM>(entry), 0)) : 0;
    DeleteAllItemData(TLI_ROOT);
    LoadTree();
    ExpandToLevel(level);
    FillFindCombo(0);
    UpdateControls();
    tree_.Refresh();
}

// Does nothing before the tree control has a window.
void CTreeDialog::PrintTree(const std::string& title, const std::string& subtitle) {
    if (!tree_.Window()) return;
    CListPrintJob job;
    job.SetHeaderText(title);
    job.SetFooterText(subtitle);
    job.SetPageFormat("Page %d of %d");
    // The job gets a pointer to the dialog's own tree, which outlives it, as the job ends with
    // this method.
    job.SetList(&tree_);
    job.Print();
}
