// What changes a tree view's selection and expansion, by message or by the user, with the
// notifications in the system's order: TVN_SELCHANGING (refusable) then TVN_SELCHANGED;
// TVN_ITEMEXPANDING (refusable) then TVN_ITEMEXPANDED; a left click sends NM_CLICK before the
// selection moves (a nonzero answer keeps it); the keys (TVN_KEYDOWN first), drags, and in-place
// label editing (TVN_BEGINLABELEDIT refusable, TVN_ENDLABELEDIT accepting the text by its answer).
#include "comctl/treeview_internal.h"

#include "platform/win32/cursor.h"

#include <algorithm>

namespace win32 {

namespace {

// Selection, expansion and label editing all work by handle: code looks up the control state and
// nodes, sends a notification, then looks them up again, because the handler runs in between and
// may delete items or destroy the window. Clicks and keys end in TreeSelect, TreeExpand or
// TreeBeginLabelEdit, which also lean on one another: a collapse can move the selection, and an
// edit first selects and reveals its item. Label editing spans several calls: a click stores
// editCandidate and starts a timer, the timer opens the editor, and the editor's callback ends in
// finishTreeLabelEdit.
void fillNotifyItem(HWND hwnd, HTREEITEM item, TVITEMA* out) {
    if (TreeNode* n = TreeItemOf(hwnd, item)) TreeFillItem(n, out, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
}

// Runs as the label editor's callback. The editor and editing fields are cleared before the parent
// is told, so a handler that looks at the tree or starts another edit finds none in progress. If
// the item was deleted meanwhile, no notification goes out.
void finishTreeLabelEdit(HWND hwnd, bool cancelled, const std::string& text) {
    TreeViewState* s = TreeStateOf(hwnd);
    if (!s) return;
    HTREEITEM item = s->editing;
    s->editing = 0;
    s->editor = 0;
    TreeNode* n = TreeItemOf(hwnd, item);
    if (!n) return;
    std::string buffer = text;
    NMTVDISPINFOA di;
    di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT;
    di.item.hItem = item;
    di.item.lParam = n->param;
    di.item.state = n->state;
    // A null text is how the handler learns that the edit was cancelled.
    di.item.pszText = cancelled ? nullptr : buffer.data();
    di.item.cchTextMax = static_cast<int>(buffer.size() + 1);
    LRESULT accepted = SendNotify(hwnd, TVN_ENDLABELEDIT, &di.hdr);
    // The handler may have deleted the item, so it is looked up again. What gets stored is the
    // text as typed, not the buffer the handler could write to, and an item whose text comes from
    // the parent by callback keeps none of its own.
    if (!cancelled && accepted && (n = TreeItemOf(hwnd, item)) && !n->textCallback) n->text = text;
    TreeChanged(hwnd);
}

void notifyPlain(HWND hwnd, UINT code, LRESULT* result = nullptr) {
    NMHDR nm;
    LRESULT r = SendNotify(hwnd, code, &nm);
    if (result) *result = r;
}

}  // namespace

// Item 0 clears the selection. A handle that is not in this tree fails, and selecting the current
// caret again succeeds without any notification.
bool TreeSelect(HWND hwnd, HTREEITEM item, UINT action) {
    TreeViewState* s = TreeStateOf(hwnd);
    if (!s || (item && !TreeItemOf(hwnd, item))) return false;
    HTREEITEM old = TreeItemOf(hwnd, s->caret) ? s->caret : 0;
    if (old == item) return true;
    NMTREEVIEWA nm;
    nm.action = action;
    fillNotifyItem(hwnd, old, &nm.itemOld);
    fillNotifyItem(hwnd, item, &nm.itemNew);
    // Nothing has changed yet, so only the notification's copy of the new item is marked selected.
    nm.itemNew.state |= TVIS_SELECTED;
    if (SendNotify(hwnd, TVN_SELCHANGING, &nm.hdr)) return false;
    if (!(s = TreeStateOf(hwnd)) || (item && !TreeItemOf(hwnd, item))) return false;
    // The caret is read afresh instead of using `old`: the handler may have selected another item
    // itself, and clearing the flags on `old` would then leave two items marked.
    if (TreeNode* o = TreeItemOf(hwnd, s->caret)) o->state &= ~(TVIS_SELECTED | TVIS_FOCUSED);
    s->caret = item;
    if (TreeNode* n = TreeItemOf(hwnd, item)) n->state |= TVIS_SELECTED | TVIS_FOCUSED;
    // A label edit waiting on its timer is dropped when the selection goes to another item.
    if (s->editCandidate != item) s->editCandidate = 0;
    TreeChanged(hwnd);
    NMTREEVIEWA done;
    done.action = action;
    fillNotifyItem(hwnd, old, &done.itemOld);
    fillNotifyItem(hwnd, item, &done.itemNew);
    SendNotify(hwnd, TVN_SELCHANGED, &done.hdr);
    s = TreeStateOf(hwnd);
    // A TVN_SELCHANGED handler may select something else or destroy the window, and the caller
    // must then not go on as if the item were the caret.
    return s && s->caret == item;
}

bool TreeExpand(HWND hwnd, HTREEITEM item, UINT code, bool notify) {
    TreeNode* n = TreeItemOf(hwnd, item);
    if (!n) return false;
    bool expanded = (n->state & TVIS_EXPANDED) != 0;
    // TVE_TOGGLE (3) is TVE_COLLAPSE (1) and TVE_EXPAND (2) together, so it also serves as the
    // mask for the operation, leaving out flags such as TVE_COLLAPSERESET. On an expanded item a
    // toggle becomes 1, on a collapsed one 2.
    UINT op = code & TVE_TOGGLE;
    if (op == TVE_TOGGLE) op = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    if (op == 0) return false;
    bool reset = op == TVE_COLLAPSE && (code & TVE_COLLAPSERESET);
    // An item that merely claims children (cChildren set and nonzero) passes too, so that a parent
    // can insert them while handling TVN_ITEMEXPANDING.
    if (!TreeHasChildItems(n) && !(n->childrenSet && n->children != 0)) return false;
    if (op == TVE_EXPAND && expanded) return true;
    // A reset goes on even when the item is already collapsed, because its children still have to
    // be deleted.
    if (op == TVE_COLLAPSE && !expanded && !reset) return false;
    if (notify) {
        NMTREEVIEWA nm;
        nm.action = op;
        fillNotifyItem(hwnd, item, &nm.itemNew);
        if (SendNotify(hwnd, TVN_ITEMEXPANDING, &nm.hdr)) return false;
        if (!(n = TreeItemOf(hwnd, item))) return false;
    }
    if (op == TVE_EXPAND) {
        // TVIS_EXPANDEDONCE outlives a plain collapse; a collapse with reset takes it away below.
        n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        n->state &= ~TVIS_EXPANDED;
        TreeViewState* s = TreeStateOf(hwnd);
        // The selection may not hide: it moves up to the collapsed item.
        if (s && s->caret != item && s->caret && TreeIsAncestor(item, s->caret)) TreeSelect(hwnd, item, TVC_UNKNOWN);
        if (reset) {
            // Moving the selection sent notifications, so the node pointer may be stale by now.
            if (!(n = TreeItemOf(hwnd, item))) return false;
            // TreeChildren returns its own list of handles, so deleting the items does not disturb
            // the loop. The deletions notify the parent as well, hence the lookup after it.
            for (HTREEITEM c : TreeChildren(n)) TreeDeleteItem(hwnd, c);
            if ((n = TreeItemOf(hwnd, item))) n->state &= ~TVIS_EXPANDEDONCE;
        }
    }
    TreeClampTop(hwnd, TreeStateOf(hwnd));
    TreeChanged(hwnd);
    if (notify && TreeItemOf(hwnd, item)) {
        NMTREEVIEWA nm;
        nm.action = op;
        fillNotifyItem(hwnd, item, &nm.itemNew);
        SendNotify(hwnd, TVN_ITEMEXPANDED, &nm.hdr);
    }
    return true;
}

bool TreeRevealItem(HWND hwnd, HTREEITEM item) {
    TreeNode* n = TreeItemOf(hwnd, item);
    if (!n) return false;
    std::vector<HTREEITEM> ancestors;
    // Collects handles from the nearest ancestor outwards, and the loop below runs backwards to
    // open the outermost first: for an item under B under A the list is B, A and the order is A,
    // B. Handles are kept instead of pointers because each expansion can run handlers that delete
    // nodes. A refusal stops the walk, and ancestors opened so far stay open.
    for (TreeNode* p = TreeNodeAt(n->parent); p && !p->root; p = TreeNodeAt(p->parent)) ancestors.push_back(p->self);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        TreeNode* p = TreeItemOf(hwnd, *it);
        if (!p) return false;
        if (!(p->state & TVIS_EXPANDED) && !TreeExpand(hwnd, *it, TVE_EXPAND, true)) return false;
    }
    return TreeItemVisible(hwnd, TreeItemOf(hwnd, item));
}

bool TreeEnsureVisible(HWND hwnd, HTREEITEM item, bool* expanded) {
    TreeNode* n = TreeItemOf(hwnd, item);
    if (!n) return false;
    bool hidden = !TreeItemVisible(hwnd, n);
    // Tells whether the item was hidden on entry, and is set even if revealing it then fails.
    if (expanded) *expanded = hidden;
    if (hidden && !TreeRevealItem(hwnd, item)) return false;
    TreeViewState* s = TreeStateOf(hwnd);
    if (!s) return false;
    int row = TreeVisibleRow(hwnd, s, item);
    if (row < 0) return false;
    int page = TreeRowsPerPage(hwnd, s);
    if (row < s->topRow) s->topRow = row;
    // Scrolls only as far as needed. With 10 rows to a page and the item on row 25 below the page,
    // the top row becomes 16 and the item is the last one shown.
    if (row >= s->topRow + page) s->topRow = row - page + 1;
    TreeClampTop(hwnd, s);
    TreeChanged(hwnd);
    return true;
}

// Accepts an edit already open, then selects and scrolls to the item, since the editor is placed
// over the label's rectangle. Returns 0 when the edit is refused or the item has gone.
HWND TreeBeginLabelEdit(HWND hwnd, HTREEITEM item) {
    TreeViewState* s = TreeStateOf(hwnd);
    if (!s || !TreeItemOf(hwnd, item)) return 0;
    if (s->editor) TreeEndLabelEdit(hwnd, false);
    TreeSelect(hwnd, item, TVC_UNKNOWN);
    TreeEnsureVisible(hwnd, item, nullptr);
    TreeNode* n = TreeItemOf(hwnd, item);
    if (!n || !(s = TreeStateOf(hwnd))) return 0;
    std::string text = TreeItemText(hwnd, item);
    if (!(n = TreeItemOf(hwnd, item))) return 0;
    std::string buffer = text;
    // Gives the handler at least 260 bytes including the terminator: a 5-character text gets 260,
    // a 300-character one 301. The editor still opens with `text`, so changes made in this buffer
    // have no effect.
    buffer.resize(std::max<size_t>(buffer.size(), 259) + 1, '\0');
    NMTVDISPINFOA di;
    di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_TEXT;
    di.item.hItem = item;
    di.item.state = n->state;
    di.item.lParam = n->param;
    di.item.pszText = buffer.data();
    di.item.cchTextMax = static_cast<int>(buffer.size());
    if (SendNotify(hwnd, TVN_BEGINLABELEDIT, &di.hdr)) return 0;
    if (!(s = TreeStateOf(hwnd)) || !TreeItemOf(hwnd, item)) return 0;
    // The handler may have begun an edit itself; that editor is returned instead of opening a
    // second.
    if (s->editor) return s->editor;
    RECT row, label;
    if (!TreeItemRects(hwnd, s, item, &row, &label)) return 0;
    // Widens a short label to 80 pixels but not past the row: a label from 20 to 50 ends at 100,
    // or at 90 if the row ends there. A label that is already wider keeps its width.
    label.right = std::max<LONG>(label.right, std::min<LONG>(row.right, label.left + 80));
    // The callback runs after this function has returned, so it captures the window handle and
    // finds the state again, not a pointer that could be stale.
    HWND editor = BeginLabelEditor(hwnd, label, text, [hwnd](bool cancelled, const std::string& t) {
        finishTreeLabelEdit(hwnd, cancelled, t);
    });
    if (!editor || !(s = TreeStateOf(hwnd))) return 0;
    s->editor = editor;
    s->editing = item;
    TreeChanged(hwnd);
    return editor;
}

bool TreeEndLabelEdit(HWND hwnd, bool cancel) {
    TreeViewState* s = TreeStateOf(hwnd);
    if (!s || !s->editor) return false;
    HWND editor = s->editor;
    // When this succeeds, the editor's callback does the clearing through finishTreeLabelEdit.
    if (!EndLabelEditor(editor, cancel)) {
        // The editor went without telling us (destroyed by someone else): forget it.
        if ((s = TreeStateOf(hwnd))) s->editor = 0, s->editing = 0;
        return false;
    }
    return true;
}

void TreeViewUserClick(HWND hwnd, HTREEITEM item, UINT hit, bool right, bool doubleClick) {
    TreeViewState* s = TreeStateOf(hwnd);
    if (!s) return;
    if (item && !TreeItemOf(hwnd, item)) item = 0;
    // The area right of the label counts as the item only with TVS_FULLROWSELECT. A click
    // elsewhere on the row, such as on the indent, still sends its notification but neither
    // selects nor toggles.
    bool onItem = item && ((hit & TVHT_ONITEM) || ((StyleOf(hwnd) & TVS_FULLROWSELECT) && (hit & TVHT_ONITEMRIGHT)));
    LRESULT refused = 0;
    if (right) {
        notifyPlain(hwnd, doubleClick ? NM_RDBLCLK : NM_RCLICK, &refused);
        if (!refused && !doubleClick && IsWindow(hwnd)) {
            POINT p;
            GetCursorPos(&p);
            // The position is in screen coordinates. The WORD casts keep the low 16 bits, so -5 on
            // a monitor left of the primary one travels as 0xFFFB and reads back as -5 when taken
            // as signed.
            SendMessageA(hwnd, WM_CONTEXTMENU, hwnd, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        }
        return;
    }
    if (doubleClick) {
        // The first click of the pair may have started the edit timer, which would open the editor
        // on top of the toggle.
        KillTimer(hwnd, kTreeEditTimer);
        s->editCandidate = 0;
        notifyPlain(hwnd, NM_DBLCLK, &refused);
        if (!refused && onItem) TreeExpand(hwnd, item, TVE_TOGGLE, true);
        return;
    }
    notifyPlain(hwnd, NM_CLICK, &refused);
    if (refused || !onItem || !(s = TreeStateOf(hwnd)) || !TreeItemOf(hwnd, item)) return;
    // Must be read before TreeSelect moves the caret, or the click that first selects an item
    // would also begin editing it.
    bool wasSelected = s->caret == item;
    TreeSelect(hwnd, item, TVC_BYMOUSE);
    if (!(s = TreeStateOf(hwnd))) return;
    if (wasSelected && (hit & TVHT_ONITEMLABEL) && (StyleOf(hwnd) & TVS_EDITLABELS) && !s->editor) {
        s->editCandidate = item;
        SetTimer(hwnd, kTreeEditTimer, kLabelEditDelayMs, nullptr);
    }
}

void TreeViewUserEditTimer(HWND hwnd) {
    TreeViewState* s = TreeStateOf(hwnd);
    if (!s) return;
    HTREEITEM item = s->editCandidate;
    // Cleared before anything else, so a further timer message starts no second edit. The edit
    // goes ahead only if the item is still the caret.
    s->editCandidate = 0;
    if (item && item == s->caret && TreeItemOf(hwnd, item)) TreeBeginLabelEdit(hwnd, item);
}

// Only announces the drag, with the cursor in client coordinates; the selection stays put and the
// handler's answer is not used.
void TreeViewUserBeginDrag(HWND hwnd, HTREEITEM item, bool right) {
    TreeNode* n = TreeItemOf(hwnd, item);
    if (!n || (StyleOf(hwnd) & TVS_DISABLEDRAGDROP)) return;
    NMTREEVIEWA nm;
    nm.action = 0;
    fillNotifyItem(hwnd, item, &nm.itemNew);
    GetCursorPos(&nm.ptDrag);
    ScreenToClient(hwnd, &nm.ptDrag);
    SendNotify(hwnd, right ? TVN_BEGINRDRAG : TVN_BEGINDRAG, &nm.hdr);
}

LRESULT TreeViewOnKeyDown(HWND hwnd, int vk) {
    NMTVKEYDOWN kd;
    kd.wVKey = static_cast<WORD>(vk);
    SendNotify(hwnd, TVN_KEYDOWN, &kd.hdr);
    TreeViewState* s = TreeStateOf(hwnd);
    if (!s) return 0;
    // Taken after TVN_KEYDOWN, since its handler may have changed the tree.
    std::vector<HTREEITEM> rows = TreeVisibleItems(hwnd, s);
    if (rows.empty()) return 0;
    HTREEITEM caret = TreeItemOf(hwnd, s->caret) ? s->caret : 0;
    int at = caret ? TreeVisibleRow(hwnd, s, caret) : -1;
    int last = static_cast<int>(rows.size()) - 1;
    // Paging keeps one row of the old page in sight: 10 rows move by 9, and a very small tree
    // still moves by 1.
    int page = std::max(1, TreeRowsPerPage(hwnd, s) - 1);
    // -2 means that the key moves to no row. -1 cannot serve, because Up on row 0 yields it and is
    // then clamped back to 0.
    int target = -2;
    switch (vk) {
    case VK_UP: target = at < 0 ? 0 : at - 1; break;
    case VK_DOWN: target = at < 0 ? 0 : at + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = last; break;
    case VK_PRIOR: target = at < 0 ? 0 : at - page; break;
    case VK_NEXT: target = at < 0 ? 0 : at + page; break;
    case VK_LEFT: {
        TreeNode* n = TreeItemOf(hwnd, caret);
        if (!n) break;
        if ((n->state & TVIS_EXPANDED) && TreeHasChildItems(n))
            TreeExpand(hwnd, caret, TVE_COLLAPSE, true);
        else if (n->parent != s->root)
            TreeSelect(hwnd, n->parent, TVC_BYKEYBOARD);
        break;
    }
    case VK_RIGHT: {
        TreeNode* n = TreeItemOf(hwnd, caret);
        if (!n) break;
        if (!(n->state & TVIS_EXPANDED))
            TreeExpand(hwnd, caret, TVE_EXPAND, true);
        else if (n->first)
            TreeSelect(hwnd, n->first, TVC_BYKEYBOARD);
        break;
    }
    case VK_ADD:
        if (caret) TreeExpand(hwnd, caret, TVE_EXPAND, true);
        break;
    case VK_SUBTRACT:
        if (caret) TreeExpand(hwnd, caret, TVE_COLLAPSE, true);
        break;
    case VK_RETURN: notifyPlain(hwnd, NM_RETURN); break;
    default: break;
    }
    if (target != -2) {
        target = std::clamp(target, 0, last);
        HTREEITEM to = rows[static_cast<size_t>(target)];
        if (TreeSelect(hwnd, to, TVC_BYKEYBOARD)) TreeEnsureVisible(hwnd, to, nullptr);
    }
    return 0;
}

// Looks for one typed character only; successive keys are not gathered into a longer prefix.
LRESULT TreeViewOnChar(HWND hwnd, char ch) {
    TreeViewState* s = TreeStateOf(hwnd);
    if (!s || static_cast<unsigned char>(ch) < 0x20) return 0;
    std::vector<HTREEITEM> rows = TreeVisibleItems(hwnd, s);
    int n = static_cast<int>(rows.size());
    int at = s->caret ? TreeVisibleRow(hwnd, s, s->caret) : -1;
    std::string prefix(1, ch);
    for (int i = 1; i <= n; ++i) {
        // Starts below the caret, wraps, and tries the caret last: with 5 rows and the caret on
        // row 3 the order is 4, 0, 1, 2, 3. Repeating a letter thus cycles through its matches.
        HTREEITEM candidate = rows[static_cast<size_t>((at + i + n) % n)];
        if (StartsWithNoCase(TreeItemText(hwnd, candidate), prefix)) {
            if (TreeSelect(hwnd, candidate, TVC_BYKEYBOARD)) TreeEnsureVisible(hwnd, candidate, nullptr);
            break;
        }
    }
    return 0;
}

}  // namespace win32
