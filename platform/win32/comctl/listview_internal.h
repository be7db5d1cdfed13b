// Internal to the list view and header files: the header's items, the list view's items and
// columns (the column titles, widths and formats live in the header child, the list view keeps
// which subitem each column shows), and the steps shared by the messages, the user's actions and
// the native widgets.
//
// Invariants: at most one item has LVIS_FOCUSED; with LVS_SINGLESEL at most one has LVIS_SELECTED;
// every item id is unique, so a notification's receiver may change the list and the control finds
// its item again (or gives up) afterwards.
#pragma once

#include "comctl/commctrl_internal.h"

#include <string>
#include <vector>

namespace win32 {

// ---- Header (header_control.cpp) --------------------------------------------------------------------
struct HeaderItem {
    int width = 0;
    std::string text;
    bool textCallback = false;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM param = 0;
    int image = 0;
    HBITMAP bitmap = 0;
};

struct HeaderState : ControlState {
    std::vector<HeaderItem> items;
    HIMAGELIST images = 0;
    int height = 20;
    bool redraw = true;
    // Mouse: a press on an item (click on release) or on a divider (tracking its width).
    int pressed = -1;
    int tracking = -1;
    int trackStartX = 0;
    int trackStartWidth = 0;
};

inline HeaderState* HeaderStateOf(HWND hwnd) { return StateAs<HeaderState>(hwnd); }
// HDN_ITEMCLICK for a click (button 0 left, 1 right) on an item.
void HeaderUserClick(HWND hwnd, int index, int button);
// The user dragged a divider: HDN_BEGINTRACK (refusable), HDN_ENDTRACK, then the width is set
// (HDN_ITEMCHANGING / HDN_ITEMCHANGED). False when refused.
bool HeaderUserResized(HWND hwnd, int index, int width);
// The item's text as shown (a callback text shows empty: headers here do not ask for one).
std::string HeaderItemText(HWND hwnd, int index);
// True for a header whose parent is a list view: the list view's widget shows it.
bool HeaderInsideListView(HWND hwnd);

// ---- List view (listview*.cpp) -----------------------------------------------------------------------
struct ListCell {
    std::string text;
    bool callback = false;
    int image = -1;  // a subitem's picture (shown with LVS_EX_SUBITEMIMAGES); -1: none
};

struct ListViewItem {
    uint64_t id = 0;
    std::vector<ListCell> cells;  // subitem 0 first; missing cells are empty
    int image = 0;
    LPARAM param = 0;
    UINT state = 0;
    int indent = 0;
};

struct ListColumn {
    int subItem = 0;
    int image = 0;
};

struct ListViewState : ControlState {
    std::vector<ListViewItem> items;
    std::vector<ListColumn> columns;
    HWND header = 0;
    DWORD exStyle = 0;
    HIMAGELIST normalImages = 0;
    HIMAGELIST smallImages = 0;
    HIMAGELIST stateImages = 0;
    COLORREF background = 0xFFFFFF;
    // The rows' text and text background; CLR_DEFAULT: the window's own colours.
    COLORREF textColor = CLR_DEFAULT;
    COLORREF textBackground = CLR_DEFAULT;
    uint64_t nextId = 1;
    int top = 0;
    int itemHeight = 18;
    int mark = -1;  // the selection mark: where a Shift range starts
    bool redraw = true;
    HWND editor = 0;
    uint64_t editing = 0;
    // A press waiting for its release (NM_CLICK) or a drag.
    bool pressActive = false;
    int pressedItem = -1;
    int pressedSubItem = 0;
    POINT pressPoint;
    bool pressRight = false;
    uint64_t editCandidate = 0;
};

inline ListViewState* ListStateOf(HWND hwnd) { return StateAs<ListViewState>(hwnd); }
inline bool ListValid(const ListViewState* s, int i) { return s && i >= 0 && i < static_cast<int>(s->items.size()); }
// The index of the item with that id now, or -1.
int ListIndexOfId(const ListViewState* s, uint64_t id);
// The same, checking the index the item had before (`hint`) first.
int ListRelocate(const ListViewState* s, int hint, uint64_t id);
bool ListIsReport(HWND hwnd);
bool ListHeaderShown(HWND hwnd);
int ListHeaderHeight(HWND hwnd);
void ListChanged(HWND hwnd);

// Items (listview_items.cpp).
std::string ListItemText(HWND hwnd, int index, int subItem);
// Changes one item's state bits with LVN_ITEMCHANGING (refusable) / LVN_ITEMCHANGED; false when refused
// or the item went away meanwhile.
bool ListSetItemState(HWND hwnd, int index, UINT state, UINT mask);
// Selects and focuses one item, taking the selection (and focus) from all others first; index -1
// only clears the selection.
void ListSelectOnly(HWND hwnd, int index);
bool ListDeleteItem(HWND hwnd, int index);
bool ListDeleteAllItems(HWND hwnd);
int ListInsertItem(HWND hwnd, const LVITEMA* item);
bool ListGetItem(HWND hwnd, LVITEMA* item);
bool ListSetItem(HWND hwnd, const LVITEMA* item);
int ListFindItem(HWND hwnd, int start, const LVFINDINFOA* find);
int ListNextItem(HWND hwnd, int start, UINT flags);
bool ListSortItems(HWND hwnd, PFNLVCOMPARE compare, LPARAM sortParam, bool byIndex);

// Columns (listview_columns.cpp), kept in the header child.
int ListInsertColumn(HWND hwnd, int index, const LVCOLUMNA* column);
bool ListDeleteColumn(HWND hwnd, int index);
bool ListSetColumn(HWND hwnd, int index, const LVCOLUMNA* column);
bool ListGetColumn(HWND hwnd, int index, LVCOLUMNA* column);
int ListColumnCount(HWND hwnd);
int ListColumnWidth(HWND hwnd, int index);
bool ListSetColumnWidth(HWND hwnd, int index, int width);
// A header notification reaching the list view: forwarded to the list view's parent, a click becomes
// LVN_COLUMNCLICK.
LRESULT ListOnHeaderNotify(HWND hwnd, NMHDR* header);
void ListPlaceHeader(HWND hwnd);

// Layout (listview_layout.cpp).
int ListRowsPerPage(HWND hwnd, const ListViewState* s);
bool ListItemRect(HWND hwnd, ListViewState* s, int index, int code, RECT* out);
int ListHitTest(HWND hwnd, ListViewState* s, POINT pt, UINT* flags, int* subItem);
bool ListEnsureVisible(HWND hwnd, int index, bool partialOk);

// Editing and the user's actions (listview_input.cpp).
HWND ListBeginLabelEdit(HWND hwnd, int index);
bool ListEndLabelEdit(HWND hwnd, bool cancel);
// A press (selection changes at once) and its release (NM_CLICK / NM_RCLICK); index -1: empty space.
void ListViewUserPress(HWND hwnd, int index, int subItem, UINT hitFlags, bool right, UINT keyFlags);
void ListViewUserRelease(HWND hwnd, int index, int subItem, bool right, UINT keyFlags);
void ListViewUserDoubleClick(HWND hwnd, int index, int subItem, bool right);
void ListViewUserBeginDrag(HWND hwnd, int index, bool right);
void ListViewUserEditTimer(HWND hwnd);
LRESULT ListViewOnKeyDown(HWND hwnd, int virtualKey);
constexpr UINT_PTR kListEditTimer = 0x7E02;

}  // namespace win32
