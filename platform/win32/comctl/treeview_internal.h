// Internal to the tree view files: the items (one process-wide table of checked handles, each item
// knowing its tree), the control's state, its layout, and the steps shared by the messages
// (treeview.cpp), the user's actions (treeview_input.cpp) and the native widget (qt/qt_treeview.cpp).
//
// Invariants: every item of a tree is reachable from the tree's hidden root through first/next
// links; a handle whose item was deleted, or that belongs to another tree, resolves to nothing;
// the caret and the drop highlight are live items of the tree or 0.
#pragma once

#include "comctl/commctrl_internal.h"

#include <string>
#include <vector>

namespace win32 {

struct TreeNode {
    HWND owner = 0;
    HTREEITEM self = 0;
    HTREEITEM parent = 0;  // the hidden root for top-level items (0 for the root itself)
    HTREEITEM first = 0;
    HTREEITEM last = 0;
    HTREEITEM prev = 0;
    HTREEITEM next = 0;
    std::string text;
    bool textCallback = false;
    int image = 0;
    int selectedImage = 0;
    int children = 0;           // cChildren as set (with childrenSet)
    bool childrenSet = false;   // else: whether it has child items
    LPARAM param = 0;
    UINT state = 0;
    bool root = false;
};

struct TreeViewState : ControlState {
    HTREEITEM root = 0;
    HTREEITEM caret = 0;
    HTREEITEM dropHilite = 0;
    int topRow = 0;  // the first visible row
    int count = 0;
    HIMAGELIST normalImages = 0;
    HIMAGELIST stateImages = 0;
    int indent = 19;
    int itemHeight = 18;
    bool redraw = true;
    HWND editor = 0;
    HTREEITEM editing = 0;
    // A left press waiting for its release (click) or a drag.
    HTREEITEM pressed = 0;
    UINT pressedHit = 0;
    POINT pressPoint;
    bool pressRight = false;
    HTREEITEM editCandidate = 0;  // clicked on its label while already selected
};

inline TreeViewState* TreeStateOf(HWND hwnd) { return StateAs<TreeViewState>(hwnd); }

// ---- Items (tree_items.cpp) -------------------------------------------------------------------------
HTREEITEM NewTreeNode(HWND owner, bool root);
// The item of this tree (never the hidden root), else null.
TreeNode* TreeItemOf(HWND tree, HTREEITEM item);
// Any node of this tree including the hidden root (TVI_ROOT and 0 give the root).
TreeNode* TreeParentNodeOf(HWND tree, TreeViewState* s, HTREEITEM item);
TreeNode* TreeNodeAt(HTREEITEM handle);
// Links `node` under `parent` after `after` (0: first; the parent's last child: at the end).
void LinkTreeNode(TreeNode* parent, TreeNode* node, HTREEITEM after);
void UnlinkTreeNode(TreeNode* node);
void FreeTreeNode(HTREEITEM handle);
// Frees every node of a tree (the control is going away); no notifications.
void FreeTreeNodes(HWND tree);
std::vector<HTREEITEM> TreeChildren(const TreeNode* parent);
bool TreeHasChildItems(const TreeNode* node);
bool TreeIsAncestor(HTREEITEM ancestor, HTREEITEM item);

// ---- Layout and visibility (treeview.cpp) -----------------------------------------------------------
bool TreeItemVisible(HWND hwnd, const TreeNode* node);  // all its ancestors expanded
int TreeItemLevel(const TreeNode* node);
std::vector<HTREEITEM> TreeVisibleItems(HWND hwnd, TreeViewState* s);
int TreeVisibleRow(HWND hwnd, TreeViewState* s, HTREEITEM item);  // -1 when hidden
int TreeRowsPerPage(HWND hwnd, const TreeViewState* s);
// Whether the item shows a button (or may: a cChildren callback counts as having children).
bool TreeItemHasButton(HWND hwnd, const TreeNode* node);
// The item's parts on its row (client coordinates): the whole row, the label; false when hidden.
bool TreeItemRects(HWND hwnd, TreeViewState* s, HTREEITEM item, RECT* row, RECT* label);
HTREEITEM TreeHitTest(HWND hwnd, TreeViewState* s, POINT pt, UINT* flags);
void TreeClampTop(HWND hwnd, TreeViewState* s);
// The text shown (asking the parent for callback texts).
std::string TreeItemText(HWND hwnd, HTREEITEM item);
void TreeFillItem(const TreeNode* node, TVITEMA* out, UINT mask);
// Deletes an item (0 / TVI_ROOT: all) with TVN_DELETEITEM for each, moving the selection away.
bool TreeDeleteItem(HWND hwnd, HTREEITEM item);
// Shows the state in the native widget (unless redrawing is off).
void TreeChanged(HWND hwnd);

// ---- Custom draw (treeview.cpp): what the tree tells its parent as its widget paints ------------------
// NM_CUSTOMDRAW for the whole tree (CDDS_PREPAINT, CDDS_POSTPAINT) over its client area: the answer.
LRESULT TreeCustomDraw(HWND hwnd, DWORD stage, HDC dc);
// NM_CUSTOMDRAW for one item (CDDS_ITEMPREPAINT, CDDS_ITEMPOSTPAINT) on its row (client coordinates)
// with its handle, data, depth and CDIS_* state. The colours go in as the tree would draw the text
// and come back as the parent left them. The answer; CDRF_DODEFAULT for an item that is gone.
LRESULT TreeCustomDrawItem(HWND hwnd, DWORD stage, HDC dc, HTREEITEM item, const RECT& row, UINT itemState,
                           COLORREF* text, COLORREF* textBk);

// ---- What the user and the selection messages do (treeview_input.cpp) -------------------------------
// TVN_SELCHANGING (refusable) and TVN_SELCHANGED; item 0 clears the selection. True when the caret
// is `item` afterwards.
bool TreeSelect(HWND hwnd, HTREEITEM item, UINT action);
// Expands, collapses or toggles with TVN_ITEMEXPANDING (refusable) / TVN_ITEMEXPANDED when `notify`.
// Returns what TVM_EXPAND returns.
bool TreeExpand(HWND hwnd, HTREEITEM item, UINT code, bool notify);
// Expands the collapsed ancestors (with notifications); true when all are expanded.
bool TreeRevealItem(HWND hwnd, HTREEITEM item);
bool TreeEnsureVisible(HWND hwnd, HTREEITEM item, bool* expanded);
HWND TreeBeginLabelEdit(HWND hwnd, HTREEITEM item);
bool TreeEndLabelEdit(HWND hwnd, bool cancel);

// A click (left or right, single or double) on an item part as TVHT_* flags; item 0: empty space.
void TreeViewUserClick(HWND hwnd, HTREEITEM item, UINT hitFlags, bool right, bool doubleClick);
void TreeViewUserBeginDrag(HWND hwnd, HTREEITEM item, bool right);
// A click on the item's label while it was selected starts editing (TVS_EDITLABELS) after the
// double-click time, unless a double click comes first.
void TreeViewUserEditTimer(HWND hwnd);
LRESULT TreeViewOnKeyDown(HWND hwnd, int virtualKey);
LRESULT TreeViewOnChar(HWND hwnd, char ch);
constexpr UINT_PTR kTreeEditTimer = 0x7E01;

}  // namespace win32
