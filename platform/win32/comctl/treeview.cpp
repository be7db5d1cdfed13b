// The "SysTreeView32" class: items inserted, read, changed, sorted and deleted by the TVM_ messages,
// navigation (TVM_GETNEXTITEM), the layout behind TVM_GETITEMRECT and TVM_HITTEST, and the mouse as
// window messages (a press waits for its release to become a click, or becomes a drag when the
// mouse moves far enough). A handle of a deleted item, or of another tree, is refused with the
// message's failure value; nothing is sent for it.
#include "comctl/treeview_internal.h"

#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "user/list_items.h"

#include <algorithm>
#include <cstring>

namespace win32 {

namespace {

// Runs the tree control's window procedure over the node table and answers layout questions by
// walking the nodes afresh. Messages reach treeViewProc, which passes them to small handlers;
// those resolve handles, change nodes and end in TreeChanged, which holds back repaints while
// redraw is off. The visible rows are a list rebuilt on demand from the expanded nodes, and topRow
// is an index into it that TreeClampTop keeps in range. Many steps notify the parent, which may
// delete items or the whole control before it returns, so handles are kept across such calls while
// node and state pointers are fetched again.
constexpr int kTreeTextMax = 260;

// Tells whether top-level items are shifted right by one indent to leave room for their lines or
// buttons. TVS_LINESATROOT alone is not enough; there must be lines or buttons to draw.
bool rootColumn(HWND hwnd) {
    DWORD style = StyleOf(hwnd);
    return (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
}

// Lists a parent before its children, in display order. A collapsed item is listed itself but its
// descendants are skipped.
void collectVisible(const TreeNode* parent, std::vector<HTREEITEM>& out) {
    for (const TreeNode* c = TreeNodeAt(parent->first); c; c = TreeNodeAt(c->next)) {
        out.push_back(c->self);
        if (c->state & TVIS_EXPANDED) collectVisible(c, out);
    }
}

// Asks the parent for what an item leaves to it (TVN_GETDISPINFO); the answer lands in `out`.
void askTreeDispInfo(HWND hwnd, const TreeNode* node, UINT mask, TVITEMA* out, char* buffer, int size) {
    NMTVDISPINFOA di;
    di.item.mask = mask;
    di.item.hItem = node->self;
    di.item.state = node->state;
    di.item.lParam = node->param;
    di.item.pszText = buffer;
    di.item.cchTextMax = size;
    di.item.iImage = node->image;
    di.item.iSelectedImage = node->selectedImage;
    di.item.cChildren = node->children;
    // A parent that does not answer then leaves an empty text instead of stray bytes.
    if (buffer && size > 0) buffer[0] = '\0';
    HTREEITEM item = node->self;
    SendNotify(hwnd, TVN_GETDISPINFO, &di.hdr);
    *out = di.item;
    // TVIF_DI_SETITEM: the control keeps what the parent gave from now on.
    TreeNode* n = TreeItemOf(hwnd, item);
    // The node is looked up again by handle because the parent may have deleted it during the
    // notification. The answer in `out` stays usable either way.
    if (!n || !(di.item.mask & TVIF_DI_SETITEM)) return;
    if ((mask & TVIF_TEXT) && di.item.pszText) {
        // pszText may point at the parent's own string instead of the buffer; the assignment
        // copies it.
        n->text = di.item.pszText;
        n->textCallback = false;
    }
    if (mask & TVIF_IMAGE) n->image = di.item.iImage;
    if (mask & TVIF_SELECTEDIMAGE) n->selectedImage = di.item.iSelectedImage;
    if (mask & TVIF_CHILDREN) n->children = di.item.cChildren;
}

// Removes the bits a program may not set through item data. The drop highlight, for one, must
// agree with s->dropHilite, which only TVM_SELECTITEM sets to an item.
UINT sanitizedState(UINT state) { return state & ~(TVIS_SELECTED | TVIS_FOCUSED | TVIS_DROPHILITED); }

void applyTreeItem(TreeNode* n, const TVITEMA& item) {
    if (item.mask & TVIF_TEXT) {
        // LPSTR_TEXTCALLBACKA is a marker and not a readable string, so it is compared before
        // anything is copied. A null text is stored as empty.
        n->textCallback = item.pszText == LPSTR_TEXTCALLBACKA;
        n->text = n->textCallback || !item.pszText ? "" : item.pszText;
    }
    if (item.mask & TVIF_IMAGE) n->image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE) n->selectedImage = item.iSelectedImage;
    if (item.mask & TVIF_PARAM) n->param = item.lParam;
    if (item.mask & TVIF_CHILDREN) {
        n->children = item.cChildren;
        // From now on the given count is reported instead of one worked out from the linked
        // children.
        n->childrenSet = true;
    }
    if (item.mask & TVIF_STATE) {
        UINT mask = sanitizedState(item.stateMask);
        // Only bits named in the mask change: state 0x20 with mask 0x10 and new state 0x10 becomes
        // 0x30.
        n->state = (n->state & ~mask) | (item.state & mask);
    }
}

LRESULT insertTreeItem(HWND hwnd, TreeViewState* s, const TVINSERTSTRUCTA* is) {
    if (!is) return 0;
    TreeNode* parent = TreeParentNodeOf(hwnd, s, is->hParent);
    if (!parent) return 0;
    // Kept so that the parent can be recognised again after the text callbacks of a sorted
    // insertion.
    HTREEITEM parentHandle = parent->self;
    HTREEITEM after = 0;
    switch (is->hInsertAfter) {
    case TVI_FIRST: after = 0; break;
    case 0:
    case TVI_LAST: after = parent->last; break;
    case TVI_SORT: {
        // An item whose text is left to the parent is placed as if its text were empty, because it
        // has no handle yet to ask with.
        std::string text = (is->item.mask & TVIF_TEXT) && is->item.pszText && is->item.pszText != LPSTR_TEXTCALLBACKA
                               ? is->item.pszText
                               : "";
        for (HTREEITEM c : TreeChildren(parent)) {
            // Stops at the first child that sorts after the new text, so the new item lands behind
            // equal ones: b put into a, b, c goes after the existing b. If the first child is
            // already greater, `after` stays 0 and the item comes first.
            if (CompareListTexts(TreeItemText(hwnd, c), text) > 0) break;
            after = c;
        }
        // The parent may have changed things while answering for callback texts.
        if (!(parent = TreeParentNodeOf(hwnd, TreeStateOf(hwnd), is->hParent)) || parent->self != parentHandle) return 0;
        // The chosen neighbour may have been deleted during the callbacks; the item is then
        // appended.
        if (after && !TreeItemOf(hwnd, after)) after = parent->last;
        break;
    }
    default: {
        TreeNode* a = TreeItemOf(hwnd, is->hInsertAfter);
        // The item to insert after must be a child of the same parent, otherwise the insertion
        // fails before a node is made.
        if (!a || a->parent != parent->self) return 0;
        after = a->self;
    }
    }
    HTREEITEM h = NewTreeNode(hwnd, false);
    TreeNode* n = TreeNodeAt(h);
    if (!n) return 0;
    applyTreeItem(n, is->item);
    LinkTreeNode(parent, n, after);
    // The state is fetched again since the callbacks above may have outlived the old pointer. The
    // count covers real items only; the hidden root is not included.
    if ((s = TreeStateOf(hwnd))) ++s->count;
    TreeChanged(hwnd);
    return static_cast<LRESULT>(h);
}

LRESULT getTreeItem(HWND hwnd, TVITEMA* item) {
    if (!item) return FALSE;
    TreeNode* n = TreeItemOf(hwnd, item->hItem);
    if (!n) return FALSE;
    // Collects the fields that are left to the parent, so one notification asks for them together
    // and none is sent when the item holds its own values.
    UINT ask = 0;
    if ((item->mask & TVIF_TEXT) && n->textCallback) ask |= TVIF_TEXT;
    if ((item->mask & TVIF_IMAGE) && n->image == I_IMAGECALLBACK) ask |= TVIF_IMAGE;
    if ((item->mask & TVIF_SELECTEDIMAGE) && n->selectedImage == I_IMAGECALLBACK) ask |= TVIF_SELECTEDIMAGE;
    if ((item->mask & TVIF_CHILDREN) && n->childrenSet && n->children == I_CHILDRENCALLBACK) ask |= TVIF_CHILDREN;
    TVITEMA answer;
    char buffer[kTreeTextMax];
    HTREEITEM handle = n->self;
    if (ask) {
        askTreeDispInfo(hwnd, n, ask, &answer, buffer, kTreeTextMax);
        // The parent may have deleted the item while answering, and the remaining fields are read
        // from the node.
        if (!(n = TreeItemOf(hwnd, handle))) return FALSE;
    }
    if (item->mask & TVIF_TEXT) {
        std::string text = (ask & TVIF_TEXT) ? (answer.pszText ? answer.pszText : "") : n->text;
        // Without a buffer or with a size of 0 the text is skipped, but the call still succeeds.
        if (item->pszText && item->cchTextMax > 0)
            CopyTextToBuffer(text, static_cast<WPARAM>(item->cchTextMax), reinterpret_cast<LPARAM>(item->pszText));
    }
    if (item->mask & TVIF_IMAGE) item->iImage = (ask & TVIF_IMAGE) ? answer.iImage : n->image;
    if (item->mask & TVIF_SELECTEDIMAGE)
        item->iSelectedImage = (ask & TVIF_SELECTEDIMAGE) ? answer.iSelectedImage : n->selectedImage;
    if (item->mask & TVIF_CHILDREN) {
        if (ask & TVIF_CHILDREN)
            item->cChildren = answer.cChildren;
        else
            item->cChildren = n->childrenSet ? n->children : (TreeHasChildItems(n) ? 1 : 0);
    }
    if (item->mask & TVIF_PARAM) item->lParam = n->param;
    // A stateMask of 0 is taken as a request for the low 16 bits of the state.
    if (item->mask & TVIF_STATE) item->state = n->state & (item->stateMask ? item->stateMask : 0xFFFFu);
    return TRUE;
}

LRESULT setTreeItem(HWND hwnd, const TVITEMA* item) {
    if (!item) return FALSE;
    TreeNode* n = TreeItemOf(hwnd, item->hItem);
    if (!n) return FALSE;
    applyTreeItem(n, *item);
    // A state change can clear TVIS_EXPANDED and shorten the list of rows, which may leave topRow
    // too large.
    TreeClampTop(hwnd, TreeStateOf(hwnd));
    TreeChanged(hwnd);
    return TRUE;
}

LRESULT nextItem(HWND hwnd, TreeViewState* s, UINT code, HTREEITEM item) {
    switch (code) {
    case TVGN_ROOT: {
        TreeNode* root = TreeNodeAt(s->root);
        return root ? root->first : 0;
    }
    case TVGN_CARET: return TreeItemOf(hwnd, s->caret) ? s->caret : 0;
    case TVGN_DROPHILITE: return TreeItemOf(hwnd, s->dropHilite) ? s->dropHilite : 0;
    case TVGN_FIRSTVISIBLE: {
        std::vector<HTREEITEM> v = TreeVisibleItems(hwnd, s);
        return s->topRow < static_cast<int>(v.size()) ? v[static_cast<size_t>(s->topRow)] : 0;
    }
    case TVGN_LASTVISIBLE: {
        std::vector<HTREEITEM> v = TreeVisibleItems(hwnd, s);
        // This is the last row of the expanded tree, which may be scrolled out of the window.
        return v.empty() ? 0 : v.back();
    }
    case TVGN_CHILD: {
        // Item 0 or TVI_ROOT resolves to the hidden root here, so its first child is the first
        // top-level item. The codes below need a real item.
        TreeNode* n = TreeParentNodeOf(hwnd, s, item);
        return n ? n->first : 0;
    }
    default: break;
    }
    TreeNode* n = TreeItemOf(hwnd, item);
    if (!n) return 0;
    switch (code) {
    case TVGN_NEXT: return n->next;
    case TVGN_PREVIOUS: return n->prev;
    // Top-level items hang under the hidden root, whose handle must not reach the program, so they
    // report no parent.
    case TVGN_PARENT: return n->parent == s->root ? 0 : n->parent;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        int row = TreeVisibleRow(hwnd, s, item);
        // An item inside a collapsed branch has no row and therefore no visible neighbours.
        if (row < 0) return 0;
        std::vector<HTREEITEM> v = TreeVisibleItems(hwnd, s);
        int target = row + (code == TVGN_NEXTVISIBLE ? 1 : -1);
        return target >= 0 && target < static_cast<int>(v.size()) ? v[static_cast<size_t>(target)] : 0;
    }
    default: return 0;
    }
}

LRESULT selectItem(HWND hwnd, TreeViewState* s, UINT code, HTREEITEM item) {
    // Item 0 passes this test, since it is the way to clear the selection or the drop highlight.
    if (item && !TreeItemOf(hwnd, item)) return FALSE;
    switch (code) {
    case TVGN_CARET: {
        if (!TreeSelect(hwnd, item, TVC_UNKNOWN)) return FALSE;
        if (item) TreeEnsureVisible(hwnd, item, nullptr);
        return TRUE;
    }
    case TVGN_DROPHILITE: {
        // The old highlight is removed before the new one is set, so at most one item carries it;
        // with item 0 none does.
        if (TreeNode* old = TreeItemOf(hwnd, s->dropHilite)) old->state &= ~TVIS_DROPHILITED;
        s->dropHilite = item;
        if (TreeNode* n = TreeItemOf(hwnd, item)) n->state |= TVIS_DROPHILITED;
        TreeChanged(hwnd);
        return TRUE;
    }
    case TVGN_FIRSTVISIBLE: {
        // Revealing the item can call out to the parent, hence the fresh state pointer before
        // topRow is touched.
        if (!item || !TreeRevealItem(hwnd, item) || !(s = TreeStateOf(hwnd))) return FALSE;
        int row = TreeVisibleRow(hwnd, s, item);
        if (row < 0) return FALSE;
        s->topRow = row;
        // An item near the end cannot reach the top of the window: with 30 rows and 10 to a page,
        // asking for row 25 gives a topRow of 20.
        TreeClampTop(hwnd, s);
        TreeChanged(hwnd);
        return TRUE;
    }
    default: return FALSE;
    }
}

LRESULT treeItemRect(HWND hwnd, TreeViewState* s, BOOL textOnly, RECT* rect) {
    if (!rect) return FALSE;
    // The caller passes the item's handle in the first field of the rectangle, so it must be read
    // before the result overwrites it.
    auto item = static_cast<HTREEITEM>(static_cast<uint32_t>(rect->left));
    RECT row, label;
    if (!TreeItemOf(hwnd, item) || !TreeItemRects(hwnd, s, item, &row, &label)) return FALSE;
    *rect = textOnly ? label : row;
    return TRUE;
}

// Sorts the children of `parent` (and deeper with `recurse`) by `less`, keeping equal ones in order.
template <class Less>
bool sortChildren(HWND hwnd, HTREEITEM parentHandle, bool recurse, Less less) {
    TreeNode* parent = TreeParentNodeOf(hwnd, TreeStateOf(hwnd), parentHandle);
    if (!parent) return false;
    HTREEITEM self = parent->self;
    // Works on a list of handles, which stay harmless if a comparison leads to a node being
    // deleted. Only sibling links change later, so each child keeps its own subtree.
    std::vector<HTREEITEM> kids = TreeChildren(parent);
    std::stable_sort(kids.begin(), kids.end(), less);
    // The comparison may have called back into the control: link only what is still there.
    if (!(parent = TreeNodeAt(self)) || parent->owner != hwnd) return false;
    // A different number of children means the tree changed during the comparisons; the sort is
    // given up before any link is touched.
    if (TreeChildren(parent).size() != kids.size()) return false;
    // All children are taken out before the first is put back, so the parent's list starts empty
    // and appending each one at parent->last rebuilds it in sorted order.
    for (HTREEITEM k : kids)
        if (TreeNode* n = TreeItemOf(hwnd, k)) UnlinkTreeNode(n);
    for (HTREEITEM k : kids)
        if (TreeNode* n = TreeItemOf(hwnd, k)) LinkTreeNode(parent, n, parent->last);
    if (recurse)
        for (HTREEITEM k : kids) sortChildren(hwnd, k, true, less);
    return true;
}

LRESULT sortByText(HWND hwnd, HTREEITEM parent, bool recurse) {
    bool ok = sortChildren(hwnd, parent, recurse, [hwnd](HTREEITEM a, HTREEITEM b) {
        // For callback items each comparison may ask the parent for the text again, so a sort can
        // send many notifications.
        return CompareListTexts(TreeItemText(hwnd, a), TreeItemText(hwnd, b)) < 0;
    });
    TreeChanged(hwnd);
    return ok ? TRUE : FALSE;
}

LRESULT sortByCallback(HWND hwnd, const TVSORTCB* cb, bool recurse) {
    if (!cb || !cb->lpfnCompare) return FALSE;
    // Later changes to the caller's structure during the callbacks do not affect the running sort.
    TVSORTCB copy = *cb;
    bool ok = sortChildren(hwnd, copy.hParent, recurse, [hwnd, copy](HTREEITEM a, HTREEITEM b) {
        TreeNode* na = TreeItemOf(hwnd, a);
        TreeNode* nb = TreeItemOf(hwnd, b);
        // Items that no longer exist compare as equal.
        if (!na || !nb) return false;
        return copy.lpfnCompare(na->param, nb->param, copy.lParam) < 0;
    });
    TreeChanged(hwnd);
    return ok ? TRUE : FALSE;
}

LRESULT onTreeViewCreate(HWND hwnd) {
    TreeViewState* s = TreeStateOf(hwnd);
    s->root = NewTreeNode(hwnd, true);
    if (TreeNode* r = TreeNodeAt(s->root)) r->state = TVIS_EXPANDED;
    // Returning -1 from WM_CREATE makes the window creation fail, as a tree without its root could
    // not hold items.
    return s->root ? 0 : -1;
}

void onTreeMouseDown(HWND hwnd, LPARAM lParam, bool right) {
    SetFocus(hwnd);
    // Read after SetFocus, because the focus messages run other handlers that could destroy the
    // control.
    TreeViewState* s = TreeStateOf(hwnd);
    if (!s) return;
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    UINT hit = 0;
    HTREEITEM item = TreeHitTest(hwnd, s, pt, &hit);
    // The left button on an expand button acts at once on the press and is not recorded as the
    // start of a click or drag.
    if (!right && item && (hit & TVHT_ONITEMBUTTON)) {
        TreeExpand(hwnd, item, TVE_TOGGLE, true);
        return;
    }
    s->pressed = item ? item : TVI_ROOT;  // TVI_ROOT stands for a press on empty space
    s->pressedHit = hit;
    s->pressPoint = pt;
    s->pressRight = right;
}

void onTreeMouseMove(HWND hwnd, WPARAM keys, LPARAM lParam) {
    TreeViewState* s = TreeStateOf(hwnd);
    if (!s || !s->pressed || !(keys & (MK_LBUTTON | MK_RBUTTON))) return;
    int dx = std::abs(GET_X_LPARAM(lParam) - s->pressPoint.x), dy = std::abs(GET_Y_LPARAM(lParam) - s->pressPoint.y);
    // Both distances must stay within the system's drag size for the press to remain a possible
    // click; with a size of 4, a move of 4 changes nothing and a move of 5 ends it.
    if (dx <= GetSystemMetrics(SM_CXDRAG) && dy <= GetSystemMetrics(SM_CYDRAG)) return;
    HTREEITEM item = s->pressed;
    bool right = s->pressRight;
    // Cleared before the drag is announced, so the release that follows is not also taken for a
    // click. A press on empty space is dropped in the same way, without a drag.
    s->pressed = 0;
    if (item != TVI_ROOT && (s->pressedHit & TVHT_ONITEM)) TreeViewUserBeginDrag(hwnd, item, right);
}

void onTreeMouseUp(HWND hwnd, bool right) {
    TreeViewState* s = TreeStateOf(hwnd);
    // The button released must be the one that was pressed; a release without a recorded press is
    // ignored.
    if (!s || !s->pressed || s->pressRight != right) return;
    HTREEITEM item = s->pressed == TVI_ROOT ? 0 : s->pressed;
    UINT hit = s->pressedHit;
    // Cleared before the click is handed on, since its handling may call back into this control.
    s->pressed = 0;
    TreeViewUserClick(hwnd, TreeItemOf(hwnd, item) ? item : 0, hit, right, false);
}

void onTreeDoubleClick(HWND hwnd, LPARAM lParam, bool right) {
    TreeViewState* s = TreeStateOf(hwnd);
    if (!s) return;
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    UINT hit = 0;
    HTREEITEM item = TreeHitTest(hwnd, s, pt, &hit);
    if (!right && item && (hit & TVHT_ONITEMBUTTON)) {
        TreeExpand(hwnd, item, TVE_TOGGLE, true);
        return;
    }
    // A double-click message replaces the second press, so nothing is recorded in `pressed` and
    // the release after it does nothing.
    TreeViewUserClick(hwnd, item, hit, right, true);
}

void onDestroy(HWND hwnd) {
    TreeViewState* s = TreeStateOf(hwnd);
    if (!s) return;
    if (s->editor) TreeEndLabelEdit(hwnd, true);
    KillTimer(hwnd, kTreeEditTimer);
    // Runs at WM_DESTROY, while the state still exists, so the parent hears of each deleted item.
    // The hidden root survives this and is freed at WM_NCDESTROY.
    TreeDeleteItem(hwnd, TVI_ROOT);
}

LRESULT CALLBACK treeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) return common;
    if (message == WM_NCCREATE) {
        AttachControlState(hwnd, new TreeViewState);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    TreeViewState* s = TreeStateOf(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    // Worked out for every message but meaningful only for those that carry an item handle in
    // lParam.
    auto item = static_cast<HTREEITEM>(static_cast<uint32_t>(lParam));
    switch (message) {
    case WM_CREATE: return onTreeViewCreate(hwnd);
    case WM_DESTROY: onDestroy(hwnd); return 0;
    case WM_NCDESTROY:
        FreeTreeNodes(hwnd);
        DeleteControlState(hwnd);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETREDRAW:
        s->redraw = wParam != 0;
        // Changes made while redraw was off are reported together here.
        if (s->redraw) TreeChanged(hwnd);
        return 0;
    case WM_SIZE:
        // A taller window shows more rows, so the old topRow may lie beyond the new limit.
        TreeClampTop(hwnd, s);
        TreeChanged(hwnd);
        return 0;
    case TVM_INSERTITEMA: return insertTreeItem(hwnd, s, reinterpret_cast<const TVINSERTSTRUCTA*>(lParam));
    // Both 0 and TVI_ROOT empty the whole tree.
    case TVM_DELETEITEM: return TreeDeleteItem(hwnd, item == 0 ? TVI_ROOT : item) ? TRUE : FALSE;
    case TVM_EXPAND: {
        TreeNode* n = TreeItemOf(hwnd, item);
        if (!n) return FALSE;
        // Only the first expansion by message is announced (until a collapse-reset).
        return TreeExpand(hwnd, item, static_cast<UINT>(wParam), !(n->state & TVIS_EXPANDEDONCE)) ? TRUE : FALSE;
    }
    case TVM_GETITEMRECT: return treeItemRect(hwnd, s, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT: return s->count;
    case TVM_GETINDENT: return s->indent;
    case TVM_SETINDENT:
        s->indent = std::max(0, static_cast<int>(static_cast<int32_t>(wParam)));
        TreeChanged(hwnd);
        return 0;
    case TVM_GETIMAGELIST: return wParam == TVSIL_STATE ? s->stateImages : (wParam == TVSIL_NORMAL ? s->normalImages : 0);
    case TVM_SETIMAGELIST: {
        auto list = static_cast<HIMAGELIST>(static_cast<uint32_t>(lParam));
        // A list of 0 is accepted and clears the slot; any other value must be a live image list.
        // The previous list is handed back to the caller and is not destroyed here.
        if ((wParam != TVSIL_NORMAL && wParam != TVSIL_STATE) || (list && !IsImageList(list))) return 0;
        HIMAGELIST& slot = wParam == TVSIL_STATE ? s->stateImages : s->normalImages;
        HIMAGELIST old = slot;
        slot = list;
        TreeChanged(hwnd);
        return old;
    }
    case TVM_GETNEXTITEM: return nextItem(hwnd, s, static_cast<UINT>(wParam), item);
    case TVM_SELECTITEM: return selectItem(hwnd, s, static_cast<UINT>(wParam), item);
    case TVM_GETITEMA: return getTreeItem(hwnd, reinterpret_cast<TVITEMA*>(lParam));
    case TVM_SETITEMA: return setTreeItem(hwnd, reinterpret_cast<const TVITEMA*>(lParam));
    case TVM_EDITLABELA: return TreeItemOf(hwnd, item) ? static_cast<LRESULT>(TreeBeginLabelEdit(hwnd, item)) : 0;
    case TVM_GETEDITCONTROL: return IsWindow(s->editor) ? s->editor : 0;
    case TVM_ENDEDITLABELNOW: return s->editor && TreeEndLabelEdit(hwnd, wParam != 0) ? TRUE : FALSE;
    case TVM_GETVISIBLECOUNT: return TreeRowsPerPage(hwnd, s);
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info) return 0;
        info->hItem = TreeHitTest(hwnd, s, info->pt, &info->flags);
        return info->hItem;
    }
    case TVM_SORTCHILDREN: return sortByText(hwnd, item, wParam != 0);
    case TVM_SORTCHILDRENCB: return sortByCallback(hwnd, reinterpret_cast<const TVSORTCB*>(lParam), wParam != 0);
    case TVM_ENSUREVISIBLE: {
        if (!TreeItemOf(hwnd, item)) return FALSE;
        bool expanded = false;
        int before = s->topRow;
        TreeEnsureVisible(hwnd, item, &expanded);
        s = TreeStateOf(hwnd);
        // TRUE means the tree scrolled without having to expand a parent. The state is fetched
        // again because expanding may notify the parent.
        return s && !expanded && s->topRow != before ? TRUE : FALSE;
    }
    case TVM_SETITEMHEIGHT: {
        int old = s->itemHeight;
        int h = static_cast<int>(static_cast<int32_t>(wParam));
        // Zero or a negative height restores the default of 18.
        s->itemHeight = h <= 0 ? 18 : h;
        TreeChanged(hwnd);
        return old;
    }
    case TVM_GETITEMHEIGHT: return s->itemHeight;
    case TVM_GETITEMSTATE: {
        TreeNode* n = TreeItemOf(hwnd, static_cast<HTREEITEM>(wParam));
        return n ? static_cast<LRESULT>(n->state & static_cast<UINT>(lParam)) : 0;
    }
    case WM_KEYDOWN: return TreeViewOnKeyDown(hwnd, static_cast<int>(wParam));
    case WM_CHAR: return TreeViewOnChar(hwnd, static_cast<char>(wParam));
    case WM_LBUTTONDOWN: onTreeMouseDown(hwnd, lParam, false); return 0;
    case WM_RBUTTONDOWN: onTreeMouseDown(hwnd, lParam, true); return 0;
    case WM_MOUSEMOVE: onTreeMouseMove(hwnd, wParam, lParam); return 0;
    case WM_LBUTTONUP: onTreeMouseUp(hwnd, false); return 0;
    case WM_RBUTTONUP: onTreeMouseUp(hwnd, true); return 0;
    case WM_LBUTTONDBLCLK: onTreeDoubleClick(hwnd, lParam, false); return 0;
    case WM_RBUTTONDBLCLK: onTreeDoubleClick(hwnd, lParam, true); return 0;
    case WM_TIMER:
        if (wParam == kTreeEditTimer) {
            // Window timers repeat until killed, so this makes the label-edit timer fire once.
            KillTimer(hwnd, kTreeEditTimer);
            TreeViewUserEditTimer(hwnd);
        }
        return 0;
    case WM_SETFOCUS: {
        NMHDR nm;
        TreeChanged(hwnd);
        SendNotify(hwnd, NM_SETFOCUS, &nm);
        return 0;
    }
    case WM_KILLFOCUS: {
        NMHDR nm;
        SendNotify(hwnd, NM_KILLFOCUS, &nm);
        return 0;
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

// ---- Layout -----------------------------------------------------------------------------------------

int TreeItemLevel(const TreeNode* node) {
    // Starts at -1 so that a top-level item, which takes one step, gets level 0 and its child gets
    // 1. The walk ends at the hidden root.
    int level = -1;
    for (const TreeNode* n = node; n && !n->root; n = TreeNodeAt(n->parent)) ++level;
    return std::max(0, level);
}

// Looks only at the ancestors: the item's own expanded state does not matter, and neither does
// scrolling it out of the window.
bool TreeItemVisible(HWND hwnd, const TreeNode* node) {
    if (!node || node->owner != hwnd) return false;
    for (const TreeNode* p = TreeNodeAt(node->parent); p && !p->root; p = TreeNodeAt(p->parent))
        if (!(p->state & TVIS_EXPANDED)) return false;
    return true;
}

std::vector<HTREEITEM> TreeVisibleItems(HWND, TreeViewState* s) {
    std::vector<HTREEITEM> out;
    if (const TreeNode* root = s ? TreeNodeAt(s->root) : nullptr) collectVisible(root, out);
    return out;
}

// The row counts from the first item of the tree, not from the top of the window. It is -1 for an
// item that is unknown or inside a collapsed branch.
int TreeVisibleRow(HWND hwnd, TreeViewState* s, HTREEITEM item) {
    if (!TreeItemVisible(hwnd, TreeItemOf(hwnd, item))) return -1;
    std::vector<HTREEITEM> v = TreeVisibleItems(hwnd, s);
    auto it = std::find(v.begin(), v.end(), item);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

int TreeRowsPerPage(HWND hwnd, const TreeViewState* s) {
    RECT r;
    GetClientRect(hwnd, &r);
    // Counts whole rows only: a height of 100 with rows of 18 gives 5. The result is at least 1
    // even for an empty window.
    return std::max(1, static_cast<int>(r.bottom) / std::max(1, s->itemHeight));
}

void TreeClampTop(HWND hwnd, TreeViewState* s) {
    if (!s) return;
    int rows = static_cast<int>(TreeVisibleItems(hwnd, s).size());
    // The last page stays full where possible: 12 rows with 5 to a page allow a topRow up to 7.
    // When all rows fit, the inner std::max makes the limit 0.
    s->topRow = std::clamp(s->topRow, 0, std::max(0, rows - TreeRowsPerPage(hwnd, s)));
}

bool TreeItemHasButton(HWND hwnd, const TreeNode* node) {
    if (!node || !(StyleOf(hwnd) & TVS_HASBUTTONS)) return false;
    // Without the root column there is no space to the left of a top-level item for a button.
    if (TreeItemLevel(node) == 0 && !rootColumn(hwnd)) return false;
    // A count given by the program shows a button even before any child is inserted, which lets
    // the program add children when the item is expanded. I_CHILDRENCALLBACK is nonzero and counts
    // as well.
    return TreeHasChildItems(node) || (node->childrenSet && node->children != 0);
}

bool TreeItemRects(HWND hwnd, TreeViewState* s, HTREEITEM item, RECT* row, RECT* label) {
    TreeNode* n = TreeItemOf(hwnd, item);
    int at = TreeVisibleRow(hwnd, s, item);
    if (!n || at < 0) return false;
    RECT client;
    GetClientRect(hwnd, &client);
    // Relative to the scrolled view: row 3 with topRow 1 and a height of 18 starts at 36. Rows
    // above the window get a negative top.
    int top = (at - s->topRow) * s->itemHeight;
    // Each level takes one indent: a level 1 item with the root column and an indent of 19 starts
    // at 38. TreeHitTest repeats this sum and the icon widths below, so the two must change
    // together.
    int x = (TreeItemLevel(n) + (rootColumn(hwnd) ? 1 : 0)) * s->indent;
    int w = 0, h = 0;
    if (s->stateImages && ImageListSize(s->stateImages, &w, &h)) x += w;
    if (s->normalImages && ImageListSize(s->normalImages, &w, &h)) x += w + 3;
    int width = ControlTextWidth(hwnd, TreeItemText(hwnd, item)) + 6;
    if (row) SetRect(row, 0, top, client.right, top + s->itemHeight);
    if (label) SetRect(label, x, top, x + width, top + s->itemHeight);
    return true;
}

HTREEITEM TreeHitTest(HWND hwnd, TreeViewState* s, POINT pt, UINT* flags) {
    RECT client;
    GetClientRect(hwnd, &client);
    UINT f = 0;
    if (pt.y < 0) f |= TVHT_ABOVE;
    if (pt.y >= client.bottom) f |= TVHT_BELOW;
    if (pt.x < 0) f |= TVHT_TOLEFT;
    if (pt.x >= client.right) f |= TVHT_TORIGHT;
    // Outside the client area the flags can combine, such as above and to the left, and no item is
    // returned.
    if (f) {
        if (flags) *flags = f;
        return 0;
    }
    std::vector<HTREEITEM> v = TreeVisibleItems(hwnd, s);
    int row = s->topRow + pt.y / std::max(1, s->itemHeight);
    // The point lies below the last row, so it is inside the window but on no item.
    if (row >= static_cast<int>(v.size())) {
        if (flags) *flags = TVHT_NOWHERE;
        return 0;
    }
    HTREEITEM item = v[static_cast<size_t>(row)];
    TreeNode* n = TreeItemOf(hwnd, item);
    int contentLeft = (TreeItemLevel(n) + (rootColumn(hwnd) ? 1 : 0)) * s->indent;
    int x = contentLeft;
    int sw = 0, iw = 0, h = 0;
    if (s->stateImages) ImageListSize(s->stateImages, &sw, &h);
    if (s->normalImages && ImageListSize(s->normalImages, &iw, &h)) iw += 3;
    RECT label;
    TreeItemRects(hwnd, s, item, nullptr, &label);
    // The button occupies the last indent column before the content: with contentLeft 38 and an
    // indent of 19, x from 19 to 37 hits the button, if there is one, and smaller values hit the
    // plain indent.
    if (pt.x < contentLeft)
        f = pt.x >= contentLeft - s->indent && TreeItemHasButton(hwnd, n) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    else if (pt.x < x + sw)
        f = TVHT_ONITEMSTATEICON;
    else if (pt.x < x + sw + iw)
        f = TVHT_ONITEMICON;
    else if (pt.x < label.right)
        f = TVHT_ONITEMLABEL;
    else
        f = TVHT_ONITEMRIGHT;
    if (flags) *flags = f;
    return item;
}

// May notify the parent when the text is left to it, so callers must treat node and state pointers
// taken earlier as stale. An unknown item gives an empty text.
std::string TreeItemText(HWND hwnd, HTREEITEM item) {
    TreeNode* n = TreeItemOf(hwnd, item);
    if (!n) return {};
    if (!n->textCallback) return n->text;
    TVITEMA answer;
    char buffer[kTreeTextMax];
    askTreeDispInfo(hwnd, n, TVIF_TEXT, &answer, buffer, kTreeTextMax);
    // The answer may point into the local buffer, so it is copied before returning.
    return answer.pszText ? std::string(answer.pszText) : std::string();
}

// Fills a notification's item from the node without asking the parent, so callback markers are
// passed on as stored. The text fields are left untouched.
void TreeFillItem(const TreeNode* node, TVITEMA* out, UINT mask) {
    if (!node) return;
    out->mask = mask;
    out->hItem = node->self;
    out->state = node->state;
    out->stateMask = 0xFFFFu;
    out->lParam = node->param;
    out->iImage = node->image;
    out->iSelectedImage = node->selectedImage;
    out->cChildren = node->childrenSet ? node->children : (TreeHasChildItems(node) ? 1 : 0);
}

void TreeChanged(HWND hwnd) {
    TreeViewState* s = TreeStateOf(hwnd);
    if (s && s->redraw) NativeControlChanged(hwnd);
}

bool TreeDeleteItem(HWND hwnd, HTREEITEM item) {
    TreeViewState* s = TreeStateOf(hwnd);
    if (!s) return false;
    bool all = item == TVI_ROOT;
    TreeNode* target = all ? TreeNodeAt(s->root) : TreeItemOf(hwnd, item);
    if (!target) return false;
    HTREEITEM targetHandle = target->self;
    // An edit on the item or below it is ended first, while the edited item still exists.
    if (s->editing && TreeIsAncestor(targetHandle, s->editing)) TreeEndLabelEdit(hwnd, true);
    if (!(s = TreeStateOf(hwnd))) return false;
    // The selection leaves the doomed items first: to the next sibling, else the previous one,
    // else the parent.
    if (s->caret && TreeIsAncestor(targetHandle, s->caret)) {
        HTREEITEM to = 0;
        if (!all) {
            TreeNode* t = TreeItemOf(hwnd, targetHandle);
            // A top-level item without siblings has only the hidden root above it, so the
            // selection goes to nothing.
            if (t) to = t->next ? t->next : (t->prev ? t->prev : (t->parent == s->root ? 0 : t->parent));
        }
        if (all || !TreeSelect(hwnd, to, TVC_UNKNOWN)) {
            if (!(s = TreeStateOf(hwnd))) return false;
            // If the new selection is refused, the caret is cleared anyway, because it would
            // otherwise name an item about to disappear.
            s->caret = 0;
        }
        if (!(s = TreeStateOf(hwnd))) return false;
    }
    // Deepest first, so every item announced still has its parent.
    std::vector<HTREEITEM> order;
    // Each node is pushed twice: the first visit queues its children, the second records it. For A
    // with children B and C the order becomes B, C, A.
    std::vector<std::pair<HTREEITEM, bool>> stack{{targetHandle, false}};
    while (!stack.empty()) {
        auto [h, visited] = stack.back();
        stack.pop_back();
        TreeNode* n = TreeNodeAt(h);
        if (!n) continue;
        if (visited) {
            if (!n->root) order.push_back(h);
            continue;
        }
        stack.emplace_back(h, true);
        std::vector<HTREEITEM> kids = TreeChildren(n);
        // Pushed in reverse so that the first child is popped first.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.emplace_back(*it, false);
    }
    for (HTREEITEM h : order) {
        TreeNode* n = TreeItemOf(hwnd, h);
        if (!n) continue;
        NMTREEVIEWA nm;
        nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
        nm.itemOld.hItem = h;
        nm.itemOld.lParam = n->param;
        SendNotify(hwnd, TVN_DELETEITEM, &nm.hdr);
        // The parent may already have deleted this item while handling the notification.
        if (!(n = TreeItemOf(hwnd, h))) continue;
        // Children the parent may have added meanwhile go with the item.
        for (HTREEITEM late : TreeChildren(n)) TreeDeleteItem(hwnd, late);
        if (!(n = TreeItemOf(hwnd, h))) continue;
        // Unlinking needs the node's own links, so it must come before the node is freed.
        UnlinkTreeNode(n);
        FreeTreeNode(h);
        // Any handle the state still holds to the freed item is dropped, and the count goes down
        // once for each item.
        if ((s = TreeStateOf(hwnd))) {
            --s->count;
            if (s->caret == h) s->caret = 0;
            if (s->dropHilite == h) s->dropHilite = 0;
            if (s->editCandidate == h) s->editCandidate = 0;
            if (s->pressed == h) s->pressed = 0;
        }
    }
    if ((s = TreeStateOf(hwnd))) {
        // Fewer rows may leave topRow past the end.
        TreeClampTop(hwnd, s);
        TreeChanged(hwnd);
    }
    return true;
}

LRESULT TreeCustomDraw(HWND hwnd, DWORD stage, HDC dc) {
    NMTVCUSTOMDRAW cd;
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = dc;
    GetClientRect(hwnd, &cd.nmcd.rc);
    return SendNotify(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
}

LRESULT TreeCustomDrawItem(HWND hwnd, DWORD stage, HDC dc, HTREEITEM item, const RECT& row, UINT itemState,
                           COLORREF* text, COLORREF* textBk) {
    TreeNode* n = TreeItemOf(hwnd, item);
    // For an item that is gone nothing is sent and the caller's colours stay as they are.
    if (!n) return CDRF_DODEFAULT;
    NMTVCUSTOMDRAW cd;
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = row;
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
    cd.nmcd.uItemState = itemState;
    cd.nmcd.lItemlParam = n->param;
    cd.iLevel = TreeItemLevel(n);
    cd.clrText = *text;
    cd.clrTextBk = *textBk;
    // The colours go both ways: the parent sees the current ones and may replace them, and they
    // are copied back whatever it answers.
    const LRESULT answer = SendNotify(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    *text = cd.clrText;
    *textBk = cd.clrTextBk;
    return answer;
}

WNDPROC TreeViewProcedure() { return treeViewProc; }

}  // namespace win32
