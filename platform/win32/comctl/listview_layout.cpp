// Where a list view's items are: rows under the header (report view; the other views are shown as
// one column of rows), column 0 holding the state icon, the small icon and the label. Answers
// LVM_GETITEMRECT, LVM_HITTEST and LVM_ENSUREVISIBLE.
#include "comctl/listview_internal.h"

#include <algorithm>

namespace win32 {

namespace {

// Horizontal ranges in client coordinates. The left edge belongs to the part and the right edge
// does not, so a part with equal edges is absent and cannot be hit.
struct RowParts {
    int stateLeft = 0, stateRight = 0;
    int iconLeft = 0, iconRight = 0;
    int labelLeft = 0;
};

// Lays the parts out from left to right. With indent 1, 16 pixel small icons and check boxes
// without a state image list, the state icon spans 18 to 34, the icon 34 to 52, and the label
// starts at 52.
RowParts partsOf(HWND hwnd, const ListViewState* s, const ListViewItem& item) {
    RowParts p;
    int w = 0, h = 0;
    int small = 16;
    if (s->smallImages && ImageListSize(s->smallImages, &w, &h)) small = w;
    int x = 2 + std::max(0, item.indent) * small;
    p.stateLeft = x;
    if (s->stateImages && ImageListSize(s->stateImages, &w, &h))
        x += w;
    else if (s->exStyle & LVS_EX_CHECKBOXES)
        x += 16;
    p.stateRight = x;
    p.iconLeft = x;
    // The icon's range includes the 2 pixel gap before the label.
    if (s->smallImages) x += small + 2;
    p.iconRight = x;
    p.labelLeft = x;
    (void)hwnd;
    return p;
}

int totalColumnsWidth(HWND hwnd) {
    int total = 0;
    for (int i = 0; i < ListColumnCount(hwnd); ++i) total += ListColumnWidth(hwnd, i);
    return total;
}

}  // namespace

// Counts whole rows only: a client height of 210 with a 20 pixel header and 18 pixel rows gives
// 10. The minimum of 1 keeps ListEnsureVisible able to scroll in a tiny window.
int ListRowsPerPage(HWND hwnd, const ListViewState* s) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, (static_cast<int>(r.bottom) - ListHeaderHeight(hwnd)) / std::max(1, s->itemHeight));
}

bool ListItemRect(HWND hwnd, ListViewState* s, int index, int code, RECT* out) {
    if (!ListValid(s, index) || !out) return false;
    RECT client;
    GetClientRect(hwnd, &client);
    // Scrolled-out rows get a rectangle too: index 3 with top 5, header 20 and height 18 starts at
    // -16.
    int top = ListHeaderHeight(hwnd) + (index - s->top) * s->itemHeight;
    int bottom = top + s->itemHeight;
    const ListViewItem& item = s->items[static_cast<size_t>(index)];
    RowParts p = partsOf(hwnd, s, item);
    bool report = ListIsReport(hwnd);
    int rowRight = report ? totalColumnsWidth(hwnd) : static_cast<int>(client.right);
    // In report view the label ends with column 0, but not before its own left edge when indent
    // and icons use up the column. Otherwise it is as wide as its text plus 6 pixels.
    int labelRight = report ? std::max(p.labelLeft, ListColumnWidth(hwnd, 0))
                            : p.labelLeft + ControlTextWidth(hwnd, ListItemText(hwnd, index, 0)) + 6;
    switch (code) {
    case LVIR_BOUNDS: SetRect(out, 0, top, rowRight, bottom); return true;
    case LVIR_ICON: SetRect(out, p.iconLeft, top, p.iconRight, bottom); return true;
    case LVIR_LABEL: SetRect(out, p.labelLeft, top, labelRight, bottom); return true;
    case LVIR_SELECTBOUNDS:
        if (s->exStyle & LVS_EX_FULLROWSELECT)
            SetRect(out, 0, top, rowRight, bottom);
        else
            SetRect(out, p.iconLeft, top, labelRight, bottom);
        return true;
    default: return false;
    }
}

int ListHitTest(HWND hwnd, ListViewState* s, POINT pt, UINT* flags, int* subItem) {
    RECT client;
    GetClientRect(hwnd, &client);
    UINT f = 0;
    if (pt.y < 0) f |= LVHT_ABOVE;
    if (pt.y >= client.bottom) f |= LVHT_BELOW;
    if (pt.x < 0) f |= LVHT_TOLEFT;
    if (pt.x >= client.right) f |= LVHT_TORIGHT;
    if (subItem) *subItem = 0;
    int header = ListHeaderHeight(hwnd);
    // Outside flags can combine, such as above and to the left. A point over the header is inside
    // the window but on no item.
    if (f || pt.y < header) {
        if (flags) *flags = f ? f : LVHT_NOWHERE;
        return -1;
    }
    // With top 4, header 20 and height 18, y 60 gives 4 + 40 / 18 = 6.
    int row = s->top + (pt.y - header) / std::max(1, s->itemHeight);
    if (!ListValid(s, row)) {
        if (flags) *flags = LVHT_NOWHERE;
        return -1;
    }
    bool report = ListIsReport(hwnd);
    int column = 0;
    if (report) {
        int x = 0;
        // Stays -1 when the point lies to the right of the last column.
        column = -1;
        for (int i = 0; i < ListColumnCount(hwnd); ++i) {
            int w = ListColumnWidth(hwnd, i);
            if (pt.x >= x && pt.x < x + w) {
                column = i;
                break;
            }
            x += w;
        }
    }
    RowParts p = partsOf(hwnd, s, s->items[static_cast<size_t>(row)]);
    RECT label;
    ListItemRect(hwnd, s, row, LVIR_LABEL, &label);
    bool full = (s->exStyle & LVS_EX_FULLROWSELECT) != 0;
    if (column == 0 || (!report && pt.x < label.right)) {
        if (pt.x >= p.stateLeft && pt.x < p.stateRight)
            f = LVHT_ONITEMSTATEICON;
        else if (pt.x >= p.iconLeft && pt.x < p.iconRight)
            f = LVHT_ONITEMICON;
        else if (pt.x >= p.labelLeft && pt.x < label.right)
            f = LVHT_ONITEMLABEL;
        else
            f = full ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
    } else if (column > 0 && full) {
        // With full row selection, the other columns act as the label. Without it, a point there
        // counts as no item.
        f = LVHT_ONITEMLABEL;
    } else {
        f = LVHT_NOWHERE;
    }
    if (flags) *flags = f;
    if (f == LVHT_NOWHERE) return -1;
    // Converts the column's position into the subitem it shows, as the two numbers can differ.
    if (subItem && column > 0) *subItem = s->columns[static_cast<size_t>(column)].subItem;
    return row;
}

bool ListEnsureVisible(HWND hwnd, int index, bool) {
    ListViewState* s = ListStateOf(hwnd);
    if (!ListValid(s, index)) return false;
    int page = ListRowsPerPage(hwnd, s);
    if (index < s->top) s->top = index;
    // Scrolls just far enough to make the item the last whole row: index 12 with a page of 10
    // gives top 3.
    if (index >= s->top + page) s->top = index - page + 1;
    ListChanged(hwnd);
    return true;
}

}  // namespace win32
