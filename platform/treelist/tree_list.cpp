// The tree-list control: the model of items and the rows it shows in a report list view. Every
// change of the model is shown by Refresh, which rebuilds the rows from the visible items, so the
// list view never holds state of its own beyond what Refresh gave it.
#include "platform/treelist/tree_list.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>
#include <map>

// The state behind the control. Items live in `nodes` under a handle and name each other by handle
// through `parent` and `children`; `rows` ties the list view's row numbers back to those handles.
// The helpers below keep both directions of the link in step, and the public methods add argument
// checks, hooks and window messages on top of them.
struct TreeListCtrl::Impl {
    struct TreeListNode {
        // 0 for the root and for an item that unlink has taken out. Items at the top level have
        // TLI_ROOT here, not 0, so a walk upwards ends after the root.
        HTLITEM parent = 0;
        std::vector<HTLITEM> children;
        // One entry for each column, though it may be shorter or longer than the column list:
        // reading past the end gives an empty string and SetText grows it. `editModes` works the
        // same way, with kTreeListNoEdit for a missing entry.
        std::vector<std::string> texts;
        std::vector<int> editModes;
        int image = 0;
        std::vector<int> columnImages;  // pictures of columns 1 and on (-1: none), by column
        bool hidden = false;
        bool expanded = false;
        bool selected = false;
        void* data = nullptr;
    };

    struct TreeListColumn {
        std::string title;
        int width = 0;
        int format = 0;
        std::vector<std::string> choices;
    };

    HWND list = 0;
    HIMAGELIST images = 0;
    // A std::map keeps references to its nodes valid while others are inserted. InsertItem and
    // CopyItem depend on this, as they hold a reference to a new node while working with the map
    // through `link`.
    std::map<HTLITEM, TreeListNode> nodes;
    // Counts upwards and takes no number back, so the handle of a deleted item does not come to
    // mean a newer one.
    HTLITEM nextHandle = 1;
    std::vector<TreeListColumn> columns;
    // The item shown in each list row, as of the last Refresh. Row numbers in notifications and
    // hit tests are indexes into this vector, so it has to be replaced together with the list
    // view's rows.
    std::vector<HTLITEM> rows;
    HTLITEM caret = 0;
    HTLITEM dropTarget = 0;
    // The last left-button press on the list that no release has followed yet.
    bool pressed = false;
    POINT pressPoint{};
    WPARAM pressKeys = 0;
    // True while Refresh refills the list view, so that HandleNotify can tell the changes Refresh
    // causes from those the user makes.
    bool syncing = false;
    // Nonzero exactly while a cell is being edited; `editItem` and `editColumn` say which cell
    // that is.
    HWND editBox = 0;
    HTLITEM editItem = 0;
    int editColumn = -1;
    int lastChoice = -1;
    std::function<void(HTLITEM, bool)> expandingHook;
    std::function<void(HTLITEM, int)> endEditHook;

    // The root is an ordinary node that exists from the start and is kept even when DeleteItem is
    // called on it, so the lookup of the root in `node` succeeds without a special case.
    Impl() { nodes[TLI_ROOT].expanded = true; }

    // Handle 0 is accepted as another name for the root; an unknown handle gives null. Code that
    // must not treat 0 as an item has to test for it first, as IsItem does.
    TreeListNode* node(HTLITEM item) {
        if (item == 0) item = TLI_ROOT;
        auto it = nodes.find(item);
        return it == nodes.end() ? nullptr : &it->second;
    }
    const TreeListNode* node(HTLITEM item) const { return const_cast<Impl*>(this)->node(item); }
    HTLITEM canonical(HTLITEM item) const { return item == 0 ? TLI_ROOT : item; }

    // Puts the item among the parent's children and records the parent in the item. The parent
    // must exist, and the item must not be linked elsewhere. With children {5, 7}, `after` 5 gives
    // {5, item, 7}; a handle that is not among the children puts the item last.
    void link(HTLITEM item, HTLITEM parent, HTLITEM after) {
        TreeListNode* p = node(parent);
        auto& kids = p->children;
        if (after == TLI_FIRST) {
            kids.insert(kids.begin(), item);
        } else {
            auto at = std::find(kids.begin(), kids.end(), after);
            kids.insert(at == kids.end() ? kids.end() : at + 1, item);
        }
        nodes[item].parent = canonical(parent);
    }
    // The opposite of `link`: the item keeps its own branch but hangs nowhere until it is linked
    // again or erased. The root has no parent and is left as it is.
    void unlink(HTLITEM item) {
        TreeListNode* n = node(item);
        if (!n || !n->parent) return;
        auto& kids = node(n->parent)->children;
        kids.erase(std::remove(kids.begin(), kids.end(), item), kids.end());
        n->parent = 0;
    }
    // Climbs from the item through its parents, so an item counts as part of its own branch.
    // MoveItem and CopyItem use this to refuse a target inside the branch being moved or copied.
    bool inBranch(HTLITEM item, HTLITEM branch) const {
        for (HTLITEM at = canonical(item); at; at = node(at) ? node(at)->parent : 0)
            if (at == branch) return true;
        return false;
    }
    // Removes the item and everything below it, clearing the caret, drop target and edit item if
    // they pointed there. It does not touch the parent's list of children, so the caller unlinks
    // the item first or clears that list itself.
    void erase(HTLITEM item) {
        std::vector<HTLITEM> stack{item};
        while (!stack.empty()) {
            HTLITEM at = stack.back();
            stack.pop_back();
            TreeListNode* n = node(at);
            if (!n) continue;
            // The children must be noted before the node goes, as its list of them is destroyed
            // with it.
            for (HTLITEM c : n->children) stack.push_back(c);
            if (caret == at) caret = 0;
            if (dropTarget == at) dropTarget = 0;
            if (editItem == at) editItem = 0;
            nodes.erase(at);
        }
    }
    // Collects the shown items below `parent` from top to bottom. Children are pushed in reverse
    // so that the first is popped first: with A (open, child A1) and B, the stack starts as B, A
    // and the result is A, A1, B.
    void visible(HTLITEM parent, std::vector<HTLITEM>& out) const {
        // Iterative, so a deep tree cannot exhaust the stack.
        std::vector<HTLITEM> stack;
        const auto& top = node(parent)->children;
        for (auto it = top.rbegin(); it != top.rend(); ++it) stack.push_back(*it);
        while (!stack.empty()) {
            HTLITEM at = stack.back();
            stack.pop_back();
            const TreeListNode* n = node(at);
            // Skipping a hidden item before its children are pushed leaves out its whole branch,
            // even where the children are not hidden themselves.
            if (n->hidden) continue;
            out.push_back(at);
            if (!n->expanded) continue;
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(*it);
        }
    }
    // Counts the steps up to the root: 0 for the root, 1 for an item at the top level, 2 for its
    // child. Refresh subtracts 1 to get the indent.
    int depth(HTLITEM item) const {
        int d = 0;
        for (const TreeListNode* n = node(item); n && n->parent; n = node(n->parent)) ++d;
        return d;
    }
    // The cell in client coordinates of the list, or an empty rectangle when the item has no row.
    // The list view supplies top and bottom, while left and right come from the model's widths:
    // with widths 100 and 50, column 1 runs from 100 to 150. A column past the last gets no width,
    // which BeginEdit takes as a refusal.
    RECT cellRect(HTLITEM item, int column) const {
        RECT r{0, 0, 0, 0};
        auto row = std::find(rows.begin(), rows.end(), item);
        if (!list || row == rows.end()) return r;
        // LVM_GETITEMRECT reads from `left` which part of the row is wanted before it overwrites
        // the rectangle.
        r.left = LVIR_BOUNDS;
        SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row - rows.begin()), reinterpret_cast<LPARAM>(&r));
        int x = 0;
        for (int c = 0; c < column && c < static_cast<int>(columns.size()); ++c) x += columns[static_cast<size_t>(c)].width;
        r.left = x;
        r.right = x + (column < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(column)].width : 0);
        return r;
    }
};

TreeListCtrl::TreeListCtrl() : impl_(std::make_unique<Impl>()) {}
TreeListCtrl::~TreeListCtrl() {
    // The edit box is a child of the list's parent, so it may already have been destroyed along
    // with that window; IsWindow covers this case.
    if (impl_->editBox && IsWindow(impl_->editBox)) DestroyWindow(impl_->editBox);
}

// Gives the list view what was set while there was no window: the image list, the columns and then
// the rows. A null handle detaches the control, and the model goes on working without a window.
void TreeListCtrl::Attach(HWND listView) {
    impl_->list = listView;
    if (!listView) return;
    // The first value is the mask of styles to change, so other extended styles of the list stay
    // as they were. Without LVS_EX_SUBITEMIMAGES the pictures that Refresh sets in columns 1 and
    // on would not be drawn.
    SendMessageA(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES,
                 LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
    if (impl_->images) SendMessageA(listView, LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(impl_->images));
    for (size_t c = 0; c < impl_->columns.size(); ++c) {
        LVCOLUMNA col;
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = const_cast<LPSTR>(impl_->columns[c].title.c_str());
        col.cx = impl_->columns[c].width;
        SendMessageA(listView, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&col));
    }
    Refresh();
}

HWND TreeListCtrl::Window() const { return impl_->list; }

void TreeListCtrl::SetImageList(HIMAGELIST images) {
    impl_->images = images;
    if (impl_->list) SendMessageA(impl_->list, LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(images));
}

// Returns the index actually used, which is the given one clamped to 0 up to the column count. The
// cell data of each item moves along: inserting at 1 turns the texts {a, b, c} into {a, empty, b,
// c}. Vectors that end before the index need no change, because missing entries already read as
// defaults.
int TreeListCtrl::InsertColumn(int index, const std::string& title, int width, int format) {
    auto& cols = impl_->columns;
    index = std::clamp(index, 0, static_cast<int>(cols.size()));
    cols.insert(cols.begin() + index, Impl::TreeListColumn{title, std::max(width, 0), format & LVCFMT_JUSTIFYMASK, {}});
    for (auto& [handle, n] : impl_->nodes) {
        if (n.texts.size() >= static_cast<size_t>(index)) n.texts.insert(n.texts.begin() + index, std::string());
        if (n.columnImages.size() >= static_cast<size_t>(index) && !n.columnImages.empty())
            n.columnImages.insert(n.columnImages.begin() + index, -1);
        if (n.editModes.size() >= static_cast<size_t>(index)) n.editModes.insert(n.editModes.begin() + index, kTreeListNoEdit);
    }
    if (impl_->list) {
        LVCOLUMNA col;
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        col.fmt = format & LVCFMT_JUSTIFYMASK;
        col.pszText = const_cast<LPSTR>(title.c_str());
        col.cx = std::max(width, 0);
        SendMessageA(impl_->list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col));
        Refresh();
    }
    return index;
}

// Takes the column's entry out of each item's vectors as well, so that the later columns keep
// their own texts, pictures and edit modes. An index out of range changes nothing and returns
// false.
bool TreeListCtrl::DeleteColumn(int index) {
    auto& cols = impl_->columns;
    if (index < 0 || index >= static_cast<int>(cols.size())) return false;
    cols.erase(cols.begin() + index);
    for (auto& [handle, n] : impl_->nodes) {
        if (n.texts.size() > static_cast<size_t>(index)) n.texts.erase(n.texts.begin() + index);
        if (n.columnImages.size() > static_cast<size_t>(index)) n.columnImages.erase(n.columnImages.begin() + index);
        if (n.editModes.size() > static_cast<size_t>(index)) n.editModes.erase(n.editModes.begin() + index);
    }
    if (impl_->list) {
        SendMessageA(impl_->list, LVM_DELETECOLUMN, static_cast<WPARAM>(index), 0);
        Refresh();
    }
    return true;
}

int TreeListCtrl::ColumnCount() const { return static_cast<int>(impl_->columns.size()); }
int TreeListCtrl::ColumnWidth(int index) const {
    return index >= 0 && index < ColumnCount() ? impl_->columns[static_cast<size_t>(index)].width : 0;
}
std::string TreeListCtrl::ColumnTitle(int index) const {
    return index >= 0 && index < ColumnCount() ? impl_->columns[static_cast<size_t>(index)].title : std::string();
}
int TreeListCtrl::ColumnFormat(int index) const {
    return index >= 0 && index < ColumnCount() ? impl_->columns[static_cast<size_t>(index)].format : 0;
}
// The choices offered by a drop-list edit in this column. EndEdit looks the chosen index up in
// this list again, so it has to stay the same while such an edit is open.
void TreeListCtrl::SetColumnChoices(int index, const std::vector<std::string>& choices) {
    if (index >= 0 && index < ColumnCount()) impl_->columns[static_cast<size_t>(index)].choices = choices;
}
// Index of the entry picked in the last drop-list edit. BeginEdit resets it to -1, so it stays -1
// after a text edit or when nothing was chosen.
int TreeListCtrl::LastChoice() const { return impl_->lastChoice; }
// Adds up the model's widths until one column's right edge lies beyond x. With widths 100 and 50,
// x 99 gives column 0, 100 gives column 1 and 150 gives -1.
int TreeListCtrl::ColumnAt(int x) const {
    int right = 0;
    for (int c = 0; c < ColumnCount(); ++c) {
        right += ColumnWidth(c);
        if (x < right) return c;
    }
    return -1;
}

// An unknown parent gives 0 and creates nothing; parent 0 means the top level. The list view is
// not updated here, so a caller can insert many items and pay for one Refresh at the end.
HTLITEM TreeListCtrl::InsertItem(HTLITEM parent, HTLITEM after, const std::string& text, int image) {
    if (!impl_->node(parent)) return 0;
    const HTLITEM item = impl_->nextHandle++;
    Impl::TreeListNode& n = impl_->nodes[item];
    // At least one text is kept even when there are no columns yet, so that writing `texts[0]` is
    // valid.
    n.texts.assign(std::max<size_t>(impl_->columns.size(), 1), std::string());
    n.texts[0] = text;
    n.editModes.assign(std::max<size_t>(impl_->columns.size(), 1), kTreeListNoEdit);
    n.image = image;
    impl_->link(item, parent, after);
    return item;
}

// Deletes the item with its branch; for the root, it empties the tree and keeps the root itself.
// The caller calls Refresh afterwards.
bool TreeListCtrl::DeleteItem(HTLITEM item) {
    item = impl_->canonical(item);
    if (!impl_->node(item)) return false;
    // An edit inside the branch is dropped while its item still exists, because EndEdit calls the
    // end-edit hook only for an item it can find.
    if (impl_->editItem && impl_->inBranch(impl_->editItem, item)) EndEdit(false);
    if (item == TLI_ROOT) {
        for (HTLITEM c : std::vector<HTLITEM>(impl_->node(TLI_ROOT)->children)) impl_->erase(c);
        impl_->node(TLI_ROOT)->children.clear();
        return true;
    }
    impl_->unlink(item);
    impl_->erase(item);
    return true;
}

// False for 0, although `node` would resolve that to the root. It is true for TLI_ROOT, which is
// why callers that need a real row also compare with TLI_ROOT.
bool TreeListCtrl::IsItem(HTLITEM item) const { return item != 0 && impl_->node(item) != nullptr; }
HTLITEM TreeListCtrl::Parent(HTLITEM item) const {
    const Impl::TreeListNode* n = impl_->node(item);
    return n ? n->parent : 0;
}
HTLITEM TreeListCtrl::FirstChild(HTLITEM item) const {
    const Impl::TreeListNode* n = impl_->node(item);
    return n && !n->children.empty() ? n->children.front() : 0;
}
HTLITEM TreeListCtrl::NextSibling(HTLITEM item) const {
    const Impl::TreeListNode* n = impl_->node(item);
    if (!n || !n->parent) return 0;
    const auto& kids = impl_->node(n->parent)->children;
    auto it = std::find(kids.begin(), kids.end(), item);
    return it != kids.end() && it + 1 != kids.end() ? *(it + 1) : 0;
}
HTLITEM TreeListCtrl::PrevSibling(HTLITEM item) const {
    const Impl::TreeListNode* n = impl_->node(item);
    if (!n || !n->parent) return 0;
    const auto& kids = impl_->node(n->parent)->children;
    auto it = std::find(kids.begin(), kids.end(), item);
    return it != kids.end() && it != kids.begin() ? *(it - 1) : 0;
}
std::vector<HTLITEM> TreeListCtrl::Children(HTLITEM item) const {
    const Impl::TreeListNode* n = impl_->node(item);
    return n ? n->children : std::vector<HTLITEM>();
}
bool TreeListCtrl::HasChildren(HTLITEM item) const {
    const Impl::TreeListNode* n = impl_->node(item);
    return n && !n->children.empty();
}
int TreeListCtrl::Depth(HTLITEM item) const { return impl_->depth(impl_->canonical(item)); }

// All items below the given one in tree order, hidden ones and those in closed branches included;
// VisibleItems is the filtered counterpart. The item itself is not in the result.
std::vector<HTLITEM> TreeListCtrl::Descendants(HTLITEM item) const {
    std::vector<HTLITEM> out;
    const Impl::TreeListNode* n = impl_->node(item);
    if (!n) return out;
    std::vector<HTLITEM> stack(n->children.rbegin(), n->children.rend());
    while (!stack.empty()) {
        HTLITEM at = stack.back();
        stack.pop_back();
        out.push_back(at);
        const auto& kids = impl_->node(at)->children;
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    return out;
}

std::string TreeListCtrl::Text(HTLITEM item, int column) const {
    const Impl::TreeListNode* n = impl_->node(item);
    return n && column >= 0 && static_cast<size_t>(column) < n->texts.size() ? n->texts[static_cast<size_t>(column)] : std::string();
}
void TreeListCtrl::SetText(HTLITEM item, int column, const std::string& text) {
    Impl::TreeListNode* n = impl_->node(item);
    if (!n || column < 0) return;
    if (n->texts.size() <= static_cast<size_t>(column)) n->texts.resize(static_cast<size_t>(column) + 1);
    n->texts[static_cast<size_t>(column)] = text;
}
int TreeListCtrl::Image(HTLITEM item) const {
    const Impl::TreeListNode* n = impl_->node(item);
    return n ? n->image : -1;
}
void TreeListCtrl::SetImage(HTLITEM item, int image) {
    if (Impl::TreeListNode* n = impl_->node(item)) n->image = image;
}
int TreeListCtrl::ColumnImage(HTLITEM item, int column) const {
    if (column == 0) return Image(item);
    const Impl::TreeListNode* n = impl_->node(item);
    return n && column > 0 && static_cast<size_t>(column) < n->columnImages.size() ? n->columnImages[static_cast<size_t>(column)] : -1;
}
// Column 0 has its picture in `image`, so slot 0 of this vector is not used. New slots are filled
// with -1 for no picture: setting column 3 on an empty vector gives {-1, -1, -1, image}.
void TreeListCtrl::SetColumnImage(HTLITEM item, int column, int image) {
    if (column == 0) return SetImage(item, image);
    Impl::TreeListNode* n = impl_->node(item);
    if (!n || column < 0) return;
    if (n->columnImages.size() <= static_cast<size_t>(column)) n->columnImages.resize(static_cast<size_t>(column) + 1, -1);
    n->columnImages[static_cast<size_t>(column)] = image;
}
void* TreeListCtrl::Data(HTLITEM item) const {
    const Impl::TreeListNode* n = impl_->node(item);
    return n ? n->data : nullptr;
}
void TreeListCtrl::SetData(HTLITEM item, void* data) {
    if (Impl::TreeListNode* n = impl_->node(item)) n->data = data;
}
int TreeListCtrl::EditMode(HTLITEM item, int column) const {
    const Impl::TreeListNode* n = impl_->node(item);
    return n && column >= 0 && static_cast<size_t>(column) < n->editModes.size() ? n->editModes[static_cast<size_t>(column)]
                                                                                  : kTreeListNoEdit;
}
void TreeListCtrl::SetEditMode(HTLITEM item, int column, int mode) {
    Impl::TreeListNode* n = impl_->node(item);
    if (!n || column < 0) return;
    if (n->editModes.size() <= static_cast<size_t>(column)) n->editModes.resize(static_cast<size_t>(column) + 1, kTreeListNoEdit);
    n->editModes[static_cast<size_t>(column)] = mode;
}
bool TreeListCtrl::IsHidden(HTLITEM item) const {
    const Impl::TreeListNode* n = impl_->node(item);
    return n && n->hidden;
}
// A hidden item also loses its selection, so Selection does not return an item that was selected
// and then hidden. The root cannot be hidden.
void TreeListCtrl::SetHidden(HTLITEM item, bool hidden) {
    Impl::TreeListNode* n = impl_->node(item);
    if (!n || item == TLI_ROOT) return;
    n->hidden = hidden;
    if (hidden) n->selected = false;
}
bool TreeListCtrl::IsExpanded(HTLITEM item) const {
    const Impl::TreeListNode* n = impl_->node(item);
    return n && n->expanded;
}
// Calls the hook before the flag changes, so the hook can still add children to a branch about to
// open. Nothing happens, and no hook runs, when the item is already in the wanted state.
void TreeListCtrl::Expand(HTLITEM item, bool expand) {
    Impl::TreeListNode* n = impl_->node(item);
    if (!n || impl_->canonical(item) == TLI_ROOT || n->expanded == expand) return;
    if (impl_->expandingHook) impl_->expandingHook(item, expand);
    // The hook may have deleted the item, so the node is looked up again instead of using the
    // earlier pointer.
    if ((n = impl_->node(item))) n->expanded = expand;
}
void TreeListCtrl::SetExpandingHook(std::function<void(HTLITEM, bool)> hook) { impl_->expandingHook = std::move(hook); }

// Moves a whole branch by relinking its top item, so handles, data and open state are kept. Moving
// an item below itself is refused, since it would cut the branch off from the root in a loop. As
// the item is unlinked first, naming it as its own `after` puts it last.
bool TreeListCtrl::MoveItem(HTLITEM item, HTLITEM newParent, HTLITEM after) {
    newParent = impl_->canonical(newParent);
    if (!IsItem(item) || item == TLI_ROOT || !impl_->node(newParent) || impl_->inBranch(newParent, item)) return false;
    impl_->unlink(item);
    impl_->link(item, newParent, after);
    return true;
}

// Copies a branch and returns the handle of the new top item, or 0 if refused. Texts, edit modes,
// pictures and the hidden and open flags are taken over; the data pointer stays null and the
// copies are not selected.
HTLITEM TreeListCtrl::CopyItem(HTLITEM item, HTLITEM newParent, HTLITEM after) {
    newParent = impl_->canonical(newParent);
    if (!IsItem(item) || item == TLI_ROOT || !impl_->node(newParent) || impl_->inBranch(newParent, item)) return 0;
    struct Pending {
        HTLITEM source, parent, after;
    };
    HTLITEM top = 0;
    std::vector<Pending> stack{{item, newParent, after}};
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        const Impl::TreeListNode source = *impl_->node(p.source);
        const HTLITEM copy = impl_->nextHandle++;
        Impl::TreeListNode& n = impl_->nodes[copy];
        n.texts = source.texts;
        n.editModes = source.editModes;
        n.image = source.image;
        n.columnImages = source.columnImages;
        n.hidden = source.hidden;
        n.expanded = source.expanded;
        impl_->link(copy, p.parent, p.after);
        if (!top) top = copy;
        // Reverse order makes the first child come off the stack first, and as each copy is
        // appended to its new parent the order of the siblings is kept.
        for (auto it = source.children.rbegin(); it != source.children.rend(); ++it) stack.push_back({*it, copy, TLI_LAST});
    }
    return top;
}

// Sorts one level only; the items below keep their order. `before` must be a strict ordering,
// false for equal items, and equal items stay in their present order.
void TreeListCtrl::SortChildren(HTLITEM item, const std::function<bool(HTLITEM, HTLITEM)>& before) {
    if (Impl::TreeListNode* n = impl_->node(item)) std::stable_sort(n->children.begin(), n->children.end(), before);
}

// Returned in tree order, not in the order of selecting. Selected items inside closed branches are
// included although they have no row.
std::vector<HTLITEM> TreeListCtrl::Selection() const {
    std::vector<HTLITEM> out;
    for (HTLITEM at : Descendants(TLI_ROOT))
        if (impl_->node(at)->selected) out.push_back(at);
    return out;
}
bool TreeListCtrl::IsSelected(HTLITEM item) const {
    const Impl::TreeListNode* n = impl_->node(item);
    return n && n->selected;
}
// Selecting also moves the caret, while unselecting leaves it. Other items keep their selection,
// so a caller that wants a single one calls ClearSelection first.
void TreeListCtrl::Select(HTLITEM item, bool selected) {
    Impl::TreeListNode* n = impl_->node(item);
    if (!n || impl_->canonical(item) == TLI_ROOT) return;
    n->selected = selected;
    if (selected) impl_->caret = item;
}
void TreeListCtrl::ClearSelection() {
    for (auto& [handle, n] : impl_->nodes) n.selected = false;
}
HTLITEM TreeListCtrl::Caret() const { return impl_->caret; }
void TreeListCtrl::SetCaret(HTLITEM item) { impl_->caret = IsItem(item) && item != TLI_ROOT ? item : 0; }
void TreeListCtrl::SetDropTarget(HTLITEM item) {
    HTLITEM target = IsItem(item) && item != TLI_ROOT ? item : 0;
    // Refresh rebuilds all rows, so a drag that stays over the same item must not trigger it
    // again.
    if (target == impl_->dropTarget) return;
    impl_->dropTarget = target;
    Refresh();
}
HTLITEM TreeListCtrl::DropTarget() const { return impl_->dropTarget; }

std::vector<HTLITEM> TreeListCtrl::VisibleItems() const {
    std::vector<HTLITEM> out;
    impl_->visible(TLI_ROOT, out);
    return out;
}

// LVM_HITTEST returns -1 for a point on no row, which gives 0 here.
HTLITEM TreeListCtrl::ItemAtPoint(POINT clientPoint) const {
    if (!impl_->list) return 0;
    LVHITTESTINFO hit;
    hit.pt = clientPoint;
    const int row = static_cast<int>(SendMessageA(impl_->list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    return row >= 0 && static_cast<size_t>(row) < impl_->rows.size() ? impl_->rows[static_cast<size_t>(row)] : 0;
}

// Opens a box over the cell, a drop list or a text field depending on the cell's edit mode. It
// returns false when the cell is not editable, has no visible area or the window cannot be
// created; EndEdit later takes the box down.
bool TreeListCtrl::BeginEdit(HTLITEM item, int column) {
    if (!IsItem(item) || item == TLI_ROOT || EditMode(item, column) == kTreeListNoEdit || !impl_->list) return false;
    // The earlier edit is finished first because its hook and Refresh can shift the rows; the new
    // cell is measured only after that.
    if (IsEditing()) EndEdit(true);
    RECT cell = impl_->cellRect(item, column);
    // Past this line the column is known to exist, since cellRect gives no width beyond the last
    // one; the access to `columns` below depends on it.
    if (cell.right <= cell.left) return false;
    HWND parent = GetParent(impl_->list);
    POINT corner{cell.left, cell.top};
    // The box is created in the list's parent, so the corner has to be converted to that window's
    // coordinates. The box's WM_COMMAND notifications then go to the window that holds the list.
    MapWindowPoints(impl_->list, parent, &corner, 1);
    impl_->lastChoice = -1;
    if (EditMode(item, column) == kTreeListEditDropList) {
        const auto& choices = impl_->columns[static_cast<size_t>(column)].choices;
        // For a drop-down combo box the height includes the opened list: a row of 20 pixels gives
        // 160 in all.
        impl_->editBox = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
                                         corner.x, corner.y, cell.right - cell.left, (cell.bottom - cell.top) * 8,
                                         parent, static_cast<HMENU>(kEditBoxId), 0, nullptr);
        if (!impl_->editBox) return false;
        for (const std::string& choice : choices)
            SendMessageA(impl_->editBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.c_str()));
        // If the present text is not among the choices, nothing is preselected, and closing the
        // box without a choice leaves the cell as it was.
        const std::string current = Text(item, column);
        for (size_t i = 0; i < choices.size(); ++i)
            if (choices[i] == current) SendMessageA(impl_->editBox, CB_SETCURSEL, i, 0);
    } else {
        impl_->editBox = CreateWindowExA(0, "Edit", Text(item, column).c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                                         corner.x, corner.y, cell.right - cell.left, cell.bottom - cell.top, parent,
                                         static_cast<HMENU>(kEditBoxId), 0, nullptr);
        if (!impl_->editBox) return false;
        SendMessageA(impl_->editBox, EM_SETSEL, 0, -1);
    }
    impl_->editItem = item;
    impl_->editColumn = column;
    // The focus moves last, when the edit state is complete, because the change of focus can call
    // back into the owner's code.
    SetFocus(impl_->editBox);
    return true;
}

bool TreeListCtrl::IsEditing() const { return impl_->editBox != 0; }
HWND TreeListCtrl::EditBox() const { return impl_->editBox; }

// Closes the box and, if `keep` is set, writes its content into the model. The end-edit hook runs
// in both cases and is not told which, so it reads the result from the item.
void TreeListCtrl::EndEdit(bool keep) {
    HWND box = impl_->editBox;
    if (!box) return;
    impl_->editBox = 0;  // before anything that could come back here (the focus leaving the box)
    const HTLITEM item = impl_->editItem;
    const int column = impl_->editColumn;
    char text[256] = "";
    const bool dropList = column >= 0 && column < ColumnCount() && EditMode(item, column) == kTreeListEditDropList;
    if (dropList) {
        const LRESULT chosen = SendMessageA(box, CB_GETCURSEL, 0, 0);
        const auto& choices = impl_->columns[static_cast<size_t>(column)].choices;
        if (chosen >= 0 && static_cast<size_t>(chosen) < choices.size()) {
            impl_->lastChoice = static_cast<int>(chosen);
            std::snprintf(text, sizeof text, "%s", choices[static_cast<size_t>(chosen)].c_str());
        } else {
            keep = false;  // nothing chosen: the cell keeps its text
        }
    } else {
        GetWindowTextA(box, text, sizeof text);
    }
    DestroyWindow(box);
    impl_->editItem = 0;
    impl_->editColumn = -1;
    // The item may have gone in the meantime; then there is no cell to write and the hook is not
    // called.
    if (!IsItem(item)) return;
    if (keep) SetText(item, column, text);
    if (impl_->endEditHook) impl_->endEditHook(item, column);
    Refresh();
}

// Posts one button release for the last recorded click, at the same point and with the same keys.
// The flag is cleared first, so a second call posts nothing until another click arrives.
void TreeListCtrl::PostLButtonUp() {
    if (!impl_->pressed || !impl_->list) return;
    impl_->pressed = false;
    PostMessageA(impl_->list, WM_LBUTTONUP, impl_->pressKeys,
                 MAKELPARAM(static_cast<WORD>(impl_->pressPoint.x), static_cast<WORD>(impl_->pressPoint.y)));
}

void TreeListCtrl::SetEndEditHook(std::function<void(HTLITEM, int)> hook) { impl_->endEditHook = std::move(hook); }

// Turns a notification of the list view into an event for the owner. Selection, caret and open
// state are already updated in the model when the event is returned, so the owner can query them
// at once. Notifications from other windows give an untouched event.
TreeListEvent TreeListCtrl::HandleNotify(const NMHDR* header) {
    TreeListEvent event;
    if (!header || header->hwndFrom != impl_->list) return event;
    auto rowItem = [&](int row) {
        return row >= 0 && static_cast<size_t>(row) < impl_->rows.size() ? impl_->rows[static_cast<size_t>(row)] : HTLITEM(0);
    };
    switch (header->code) {
    case LVN_ITEMCHANGED: {
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
        // Refresh deletes and inserts rows, which raises this notification too; without the test,
        // those changes would be written back into the model as if the user had made them.
        if (impl_->syncing || !(nm->uChanged & LVIF_STATE)) break;
        // The exclusive or leaves the bits that differ, so a change of focus alone does not count
        // as a change of selection.
        if ((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED) {
            // The list view reports -1 when one change applies to all rows at once.
            if (nm->iItem < 0) {
                for (HTLITEM row : impl_->rows) impl_->node(row)->selected = (nm->uNewState & LVIS_SELECTED) != 0;
            } else if (Impl::TreeListNode* n = impl_->node(rowItem(nm->iItem))) {
                n->selected = (nm->uNewState & LVIS_SELECTED) != 0;
                if (n->selected) impl_->caret = rowItem(nm->iItem);
            }
            event.kind = TreeListEvent::SelectionChanged;
        }
        if ((nm->uNewState & LVIS_FOCUSED) && nm->iItem >= 0) impl_->caret = rowItem(nm->iItem);
        break;
    }
    case NM_CLICK:
    case NM_DBLCLK: {
        const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(header);
        event.kind = header->code == NM_CLICK ? TreeListEvent::Click : TreeListEvent::DoubleClick;
        event.item = rowItem(nm->iItem);
        event.point = nm->ptAction;
        event.column = ColumnAt(nm->ptAction.x);
        impl_->pressed = header->code == NM_CLICK;
        impl_->pressPoint = nm->ptAction;
        // Translates the list view's key flags into those of a mouse message, for PostLButtonUp.
        impl_->pressKeys = (nm->uKeyFlags & LVKF_SHIFT ? MK_SHIFT : 0) | (nm->uKeyFlags & LVKF_CONTROL ? MK_CONTROL : 0);
        // A double click anywhere on a branch, or one click on its "[+]" or "[-]", opens or closes it;
        // a click on the mark does nothing else (a check-box tree does not tick the row for it).
        const bool onMark = header->code == NM_CLICK && event.item && event.column == 0 && HasChildren(event.item) &&
                            OnExpansionMark(event.item, event.point.x);
        if (event.item && HasChildren(event.item) && (header->code == NM_DBLCLK || onMark)) {
            Expand(event.item, !IsExpanded(event.item));
            Refresh();
        }
        if (onMark) event.kind = TreeListEvent::None;
        break;
    }
    // Right opens a closed branch, or goes to the first child that is not hidden if it is open
    // already. Left closes an open branch, or else goes to the parent; an item at the top level
    // stays where it is.
    case LVN_KEYDOWN: {
        // Right and Left walk the tree as a tree view's do; the list view leaves them alone.
        const auto* nm = reinterpret_cast<const NMLVKEYDOWN*>(header);
        const HTLITEM at = impl_->caret;
        if (!IsItem(at) || (nm->wVKey != VK_RIGHT && nm->wVKey != VK_LEFT)) break;
        HTLITEM next = at;
        if (nm->wVKey == VK_RIGHT && HasChildren(at)) {
            if (!IsExpanded(at)) Expand(at, true);
            else for (HTLITEM child : Children(at))
                if (!IsHidden(child)) {
                    next = child;
                    break;
                }
        } else if (nm->wVKey == VK_LEFT) {
            if (HasChildren(at) && IsExpanded(at)) Expand(at, false);
            else if (Parent(at) != TLI_ROOT) next = Parent(at);
        }
        if (next != at) {
            ClearSelection();
            Select(next, true);
            // The event is set by hand because Refresh shows the new selection with `syncing` on,
            // so the list view's own notification for it is ignored.
            event.kind = TreeListEvent::SelectionChanged;
            event.item = next;
        }
        Refresh();
        break;
    }
    case LVN_BEGINDRAG: {
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
        event.kind = TreeListEvent::BeginDrag;
        event.item = rowItem(nm->iItem);
        event.point = nm->ptAction;
        break;
    }
    case LVN_COLUMNCLICK: {
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
        event.kind = TreeListEvent::HeaderClick;
        event.column = nm->iSubItem;
        break;
    }
    default: break;
    }
    return event;
}

// Tells whether x lies on the "[+]" or "[-]" at the start of the row's label. The label rectangle
// already includes indent and picture, so the test fits any depth. With the label at 20 and a mark
// 15 wide, x from 18 to 41 counts.
bool TreeListCtrl::OnExpansionMark(HTLITEM item, int x) const {
    const auto row = std::find(impl_->rows.begin(), impl_->rows.end(), item);
    if (!impl_->list || row == impl_->rows.end()) return false;
    RECT label{};
    label.left = LVIR_LABEL;
    SendMessageA(impl_->list, LVM_GETITEMRECT, static_cast<WPARAM>(row - impl_->rows.begin()), reinterpret_cast<LPARAM>(&label));
    SIZE mark{0, 0};
    if (HDC dc = GetDC(impl_->list)) {
        // The mark has to be measured in the list's own font, as a fresh device context has the
        // system font selected. The old font goes back in before the context is released.
        const auto font = static_cast<HGDIOBJ>(SendMessageA(impl_->list, WM_GETFONT, 0, 0));
        HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ{};
        GetTextExtentPoint32A(dc, "[+]", 3, &mark);
        if (old) SelectObject(dc, old);
        ReleaseDC(impl_->list, dc);
    }
    // A fallback width for when the text could not be measured.
    if (mark.cx <= 0) mark.cx = 18;
    // A few pixels of slack on both sides: the mark is small and the label's padding is the toolkit's.
    return x >= label.left - 2 && x <= label.left + mark.cx + 6;
}

// Rebuilds the list view from the model; without a window it does nothing. Row i of the list must
// show `rows[i]`, so both are filled in the same pass, with redrawing off until the end and
// `syncing` set throughout.
void TreeListCtrl::Refresh() {
    HWND list = impl_->list;
    if (!list) return;
    impl_->syncing = true;
    impl_->rows = VisibleItems();
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    for (size_t row = 0; row < impl_->rows.size(); ++row) {
        const HTLITEM item = impl_->rows[row];
        const Impl::TreeListNode* n = impl_->node(item);
        // The first column shows the tree: the list view indents the row by its depth, picture and
        // all, and the text starts with the expansion mark.
        std::string first = n->children.empty() ? "   " : n->expanded ? "[-] " : "[+] ";
        first += n->texts.empty() ? std::string() : n->texts[0];
        LVITEMA lv;
        lv.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT | LVIF_STATE | LVIF_PARAM;
        lv.iItem = static_cast<int>(row);
        lv.pszText = const_cast<LPSTR>(first.c_str());
        lv.iImage = n->image;
        // The list view counts the indent in image widths. Top-level items have depth 1 and so
        // start at 0.
        lv.iIndent = impl_->depth(item) - 1;
        lv.lParam = static_cast<LPARAM>(item);
        // The mask names the three bits that the model decides: selection, caret and drop target.
        lv.stateMask = LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED;
        lv.state = (n->selected ? LVIS_SELECTED : 0) | (item == impl_->caret ? LVIS_FOCUSED : 0) |
                   (item == impl_->dropTarget ? LVIS_DROPHILITED : 0);
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&lv));
        // Column 0 was set by the insertion. The loop stops at the shorter of the two lengths,
        // because an item can hold texts for columns that do not exist.
        for (size_t c = 1; c < n->texts.size() && c < impl_->columns.size(); ++c) {
            LVITEMA sub;
            sub.iSubItem = static_cast<int>(c);
            sub.pszText = const_cast<LPSTR>(n->texts[c].c_str());
            SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&sub));
        }
        for (size_t c = 1; c < n->columnImages.size() && c < impl_->columns.size(); ++c) {
            if (n->columnImages[c] < 0) continue;
            LVITEMA picture;
            picture.mask = LVIF_IMAGE;
            picture.iItem = static_cast<int>(row);
            picture.iSubItem = static_cast<int>(c);
            picture.iImage = n->columnImages[c];
            SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&picture));
        }
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    impl_->syncing = false;
}

// ---- Anchored layout ----------------------------------------------------------------------------

int AnchorLayout::DistanceFromRight(HWND dialog, int controlId) {
    HWND control = GetDlgItem(dialog, controlId);
    if (!control) return 0;
    RECT client, box;
    GetClientRect(dialog, &client);
    GetWindowRect(control, &box);
    POINT corner{box.right, box.top};
    ScreenToClient(dialog, &corner);
    return client.right - corner.x;
}

void AnchorLayout::AnchorRight(HWND, int controlId, int distance) { rights_.push_back({controlId, distance}); }

void AnchorLayout::StretchBetween(HWND, int controlId, int left, int top, int bottom, int rightOfControl, int gap) {
    stretches_.push_back({controlId, left, top, bottom, rightOfControl, gap});
}

// Places the controls for the dialog's present size; meant to run after each resize. The order
// matters: right-anchored controls move first, stretches then measure their neighbours in the new
// position, and ties come last.
void AnchorLayout::Apply(HWND dialog) const {
    RECT client;
    GetClientRect(dialog, &client);
    for (const RightAnchor& r : rights_) {
        HWND control = GetDlgItem(dialog, r.control);
        if (!control) continue;
        RECT box;
        GetWindowRect(control, &box);
        POINT corner{box.left, box.top};
        ScreenToClient(dialog, &corner);
        const int width = box.right - box.left;
        // Size and top stay as they are. With a client width of 400, a distance of 10 and a
        // control 80 wide, the left edge lands at 310.
        MoveWindow(control, client.right - r.distance - width, corner.y, width, box.bottom - box.top, TRUE);
    }
    for (const Stretch& s : stretches_) {
        HWND control = GetDlgItem(dialog, s.control);
        HWND neighbour = GetDlgItem(dialog, s.rightOf);
        if (!control) continue;
        // Without a neighbour the control reaches to the client edge less the gap; otherwise it
        // ends the gap's width before the neighbour's left edge.
        int right = client.right - s.gap;
        if (neighbour) {
            RECT box;
            GetWindowRect(neighbour, &box);
            POINT corner{box.left, box.top};
            ScreenToClient(dialog, &corner);
            right = corner.x - s.gap;
        }
        // `bottom` is a margin from the lower client edge: a height of 300 with top 20 and bottom
        // 40 leaves 240. In a very small dialog the size stops at 0 instead of turning negative.
        MoveWindow(control, s.left, s.top, std::max(right - s.left, 0), std::max(client.bottom - s.top - s.bottom, 0), TRUE);
    }
    ApplyTies(dialog);
}

// Records that one side of a control follows a side of another control, or of the dialog's client
// area if the target is 0. Ties are applied in the order they were added, so a control should be
// tied after the one it follows.
void AnchorLayout::Tie(int controlId, Side side, int targetId, Side targetSide, int offset) {
    ties_.push_back({controlId, side, targetId, targetSide, offset});
}

namespace {
RECT ClientBoxOf(HWND dialog, HWND control) {
    RECT box;
    GetWindowRect(control, &box);
    POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
    ScreenToClient(dialog, &corners[0]);
    ScreenToClient(dialog, &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}
// Returns a reference, so ApplyTies can read one side and write another through the same function.
LONG& SideOf(RECT& r, AnchorLayout::Side side) {
    switch (side) {
    case AnchorLayout::Left: return r.left;
    case AnchorLayout::Top: return r.top;
    case AnchorLayout::Right: return r.right;
    default: return r.bottom;
    }
}
}  // namespace

void AnchorLayout::ApplyTies(HWND dialog) const {
    for (const TieRule& t : ties_) {
        HWND control = GetDlgItem(dialog, t.control);
        if (!control) continue;
        RECT target;
        if (t.target == 0) {
            GetClientRect(dialog, &target);
        } else if (HWND other = GetDlgItem(dialog, t.target)) {
            target = ClientBoxOf(dialog, other);
        } else {
            continue;
        }
        RECT box = ClientBoxOf(dialog, control);
        // Just this side moves and the opposite one stays, so a single tie resizes the control;
        // moving it at the same size takes ties on both opposite sides. Right tied to the dialog's
        // right with offset -10 and a client width of 400 puts the edge at 390.
        SideOf(box, t.side) = SideOf(target, t.targetSide) + t.offset;
        MoveWindow(control, box.left, box.top, std::max<LONG>(box.right - box.left, 0), std::max<LONG>(box.bottom - box.top, 0), TRUE);
    }
}

// Forgets the rules but leaves the controls where they are.
void AnchorLayout::Clear() {
    ties_.clear();
    rights_.clear();
    stretches_.clear();
}
