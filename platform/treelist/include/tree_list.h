// The multi-column tree-list control of the tree dialogs: a report list view that shows a tree.
// Items are addressed by handles; the invisible root and the two insertion places have fixed
// handle values. Each item has one text per column, an image of the control's image list (and, in
// any other column, a picture of the same list where one is set), an in-place edit mode per column
// (mode 3: no editing), a hidden flag, an expanded flag, a selected flag and one pointer of the
// owner's data, which the control never frees.
//
// The owner forwards the list view's notifications (WM_NOTIFY from the control id) to
// HandleNotify, which keeps the selection and expansion and tells the owner what the user did.
#pragma once

#include "platform/win32/commctrl.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using HTLITEM = uint32_t;
constexpr HTLITEM TLI_ROOT = 0xFFFF0000u;
constexpr HTLITEM TLI_FIRST = 0xFFFF0001u;
constexpr HTLITEM TLI_LAST = 0xFFFF0002u;

// Per-column in-place edit modes; 3 keeps the column read-only; 2 offers a drop-down list of the
// column's choices, whose end writes the chosen text into the cell.
constexpr int kTreeListEditPlain = 0;
constexpr int kTreeListEditDropList = 2;
constexpr int kTreeListNoEdit = 3;

// What a notification meant to the owner.
struct TreeListEvent {
    enum Kind { None, Click, DoubleClick, BeginDrag, HeaderClick, SelectionChanged } kind = None;
    HTLITEM item = 0;  // 0: empty space
    int column = -1;
    POINT point{0, 0};  // in the control's client coordinates
};

class TreeListCtrl {
public:
    TreeListCtrl();
    ~TreeListCtrl();
    TreeListCtrl(const TreeListCtrl&) = delete;
    TreeListCtrl& operator=(const TreeListCtrl&) = delete;

    // Shows the tree in the report list view (made with LVS_REPORT; its own selection follows the
    // items'). Detached with 0.
    void Attach(HWND listView);
    HWND Window() const;
    void SetImageList(HIMAGELIST images);
    // Item tips, header and other style bits are the list view's; multiple selection is always on.

    // Columns.
    // The format is the heading's alignment: LVCFMT_LEFT, LVCFMT_RIGHT or LVCFMT_CENTER.
    int InsertColumn(int index, const std::string& title, int width, int format = 0);
    bool DeleteColumn(int index);
    int ColumnCount() const;
    int ColumnWidth(int index) const;
    std::string ColumnTitle(int index) const;
    int ColumnFormat(int index) const;
    // The texts the drop-down list of the column offers (edit mode 2).
    void SetColumnChoices(int index, const std::vector<std::string>& choices);
    // The column that holds the horizontal position (columns counted from the left); -1 beyond.
    int ColumnAt(int x) const;

    // Items. `after` is a sibling, TLI_FIRST or TLI_LAST; a parent of 0 or TLI_ROOT is the root.
    HTLITEM InsertItem(HTLITEM parent, HTLITEM after, const std::string& text, int image = 0);
    // Deletes the item with its subtree (the owner frees their data first); TLI_ROOT: every item.
    bool DeleteItem(HTLITEM item);
    bool IsItem(HTLITEM item) const;  // a live item (the root counts)
    HTLITEM Parent(HTLITEM item) const;  // TLI_ROOT for a top-level item, 0 for the root or none
    HTLITEM FirstChild(HTLITEM item) const;
    HTLITEM NextSibling(HTLITEM item) const;
    HTLITEM PrevSibling(HTLITEM item) const;
    std::vector<HTLITEM> Children(HTLITEM item) const;
    bool HasChildren(HTLITEM item) const;
    int Depth(HTLITEM item) const;  // the root 0, top-level items 1
    // Every item below `item` depth first, each item before its children.
    std::vector<HTLITEM> Descendants(HTLITEM item) const;

    std::string Text(HTLITEM item, int column = 0) const;
    void SetText(HTLITEM item, int column, const std::string& text);
    int Image(HTLITEM item) const;
    void SetImage(HTLITEM item, int image);
    // A picture of the image list in another column than the first (column 0: the item's image);
    // -1 shows none.
    int ColumnImage(HTLITEM item, int column) const;
    void SetColumnImage(HTLITEM item, int column, int image);
    void* Data(HTLITEM item) const;
    void SetData(HTLITEM item, void* data);
    int EditMode(HTLITEM item, int column) const;
    void SetEditMode(HTLITEM item, int column, int mode);
    bool IsHidden(HTLITEM item) const;
    void SetHidden(HTLITEM item, bool hidden);
    bool IsExpanded(HTLITEM item) const;
    // Expands or collapses; the expanding hook runs first (with the item and the new state).
    void Expand(HTLITEM item, bool expand);
    void SetExpandingHook(std::function<void(HTLITEM, bool expand)> hook);

    // Moves the item with its subtree under the new parent after `after`; refused (false) when
    // the new parent lies in the item's own branch.
    bool MoveItem(HTLITEM item, HTLITEM newParent, HTLITEM after);
    // Copies the item with its subtree (texts, images, edit modes; no data); 0 when refused.
    HTLITEM CopyItem(HTLITEM item, HTLITEM newParent, HTLITEM after);
    // Orders the item's children by the comparison (true: first before second).
    void SortChildren(HTLITEM item, const std::function<bool(HTLITEM, HTLITEM)>& before);

    // Selection: the selected items in display order (hidden and collapsed ones included).
    std::vector<HTLITEM> Selection() const;
    bool IsSelected(HTLITEM item) const;
    void Select(HTLITEM item, bool selected);
    void ClearSelection();
    // The item with the focus (the last clicked or selected), 0 when none.
    HTLITEM Caret() const;
    void SetCaret(HTLITEM item);
    void SetDropTarget(HTLITEM item);
    HTLITEM DropTarget() const;

    // The rows as shown: the visible items (not hidden, every ancestor expanded) in tree order.
    std::vector<HTLITEM> VisibleItems() const;
    HTLITEM ItemAtPoint(POINT clientPoint) const;

    // In-place editing of one cell (refused for mode 3 and for hidden rows); the edit box is a
    // child of the list view's parent with this id. EndEdit stores the text when `keep`, then runs
    // the end-edit hook.
    static constexpr int kEditBoxId = 1099;
    bool BeginEdit(HTLITEM item, int column);
    bool IsEditing() const;
    HWND EditBox() const;
    void EndEdit(bool keep);
    void SetEndEditHook(std::function<void(HTLITEM, int column)> hook);
    // The entry chosen in the drop-down list that ended last; -1 when none was chosen.
    int LastChoice() const;

    // When the left button was pressed on the list (the press that a click or drag notification
    // reported), posts the button's release at the pressed point, once: an in-place edit that
    // started on that press took the release away from the list.
    void PostLButtonUp();

    // A notification of the list view; what it meant. Handles NM_CLICK (a click on the expansion
    // mark toggles the item), NM_DBLCLK (which also toggles it), LVN_BEGINDRAG, LVN_COLUMNCLICK,
    // LVN_ITEMCHANGED and LVN_KEYDOWN (Right opens the caret's branch or steps onto its first child,
    // Left closes it or steps up to the parent: a SelectionChanged when the caret moved).
    TreeListEvent HandleNotify(const NMHDR* header);

    // Shows the model in the list view again (the owner calls it after a batch of changes).
    void Refresh();

private:
    // Whether x (client coordinates) falls on the item's "[+]" or "[-]".
    bool OnExpansionMark(HTLITEM item, int x) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Keeps controls at their distance from a dialog's right edge when it is resized: the anchors
// are taken once from the dialog's current layout and applied on every WM_SIZE.
class AnchorLayout {
public:
    // Keeps the control's distance from the right edge of the dialog's client area.
    void AnchorRight(HWND dialog, int controlId, int distance);
    // The distance now of the control's right edge from the client's right edge.
    static int DistanceFromRight(HWND dialog, int controlId);
    // Stretches the control between `left` and the left edge of `rightOf` minus `gap`, `top`
    // and `bottom` pixels from the client's edges.
    void StretchBetween(HWND dialog, int controlId, int left, int top, int bottom, int rightOfControl, int gap);
    // Ties one side of the control to a side of the dialog's client area (target 0) or of another
    // control, `offset` pixels from it (positive: right or down): the control stretches or shrinks
    // to it. Ties apply in the order given, after the anchors and stretches; a control keeps the
    // sides nothing ties (AnchorRight moves a control whole).
    enum Side { Left, Top, Right, Bottom };
    void Tie(int controlId, Side side, int targetId, Side targetSide, int offset);
    void Apply(HWND dialog) const;
    void Clear();

private:
    struct TieRule {
        int control;
        Side side;
        int target;
        Side targetSide;
        int offset;
    };
    std::vector<TieRule> ties_;
    void ApplyTies(HWND dialog) const;
    struct RightAnchor {
        int control;
        int distance;
    };
    struct Stretch {
        int control, left, top, bottom, rightOf, gap;
    };
    std::vector<RightAnchor> rights_;
    std::vector<Stretch> stretches_;
};
