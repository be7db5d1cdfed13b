// The list view's columns: titles, widths and formats are the items of its header child (so
// LVM_GETHEADER gives a header that agrees), the list view keeps each column's subitem and image.
// The header's notifications pass on to the list view's parent; a click on a title becomes
// LVN_COLUMNCLICK.
#include "comctl/listview_internal.h"

#include <algorithm>

namespace win32 {

namespace {

// Keeps a list view's columns in two parallel lists: the header child holds title, width and
// format, and s->columns holds the subitem and image. One index must mean the same column in both,
// so inserting and deleting change both lists, and queries take each value from the side that owns
// it. Width changes go to the header by message, and its notifications come back through
// ListOnHeaderNotify, which forwards them to the parent and repaints. Messages and text lookups
// can run other code, so the state is fetched again before it is used after them.
HeaderState* headerOf(HWND hwnd, ListViewState** out = nullptr) {
    ListViewState* s = ListStateOf(hwnd);
    if (out) *out = s;
    return s ? HeaderStateOf(s->header) : nullptr;
}

// Copies only the fields that the mask names, so a partial update leaves the header's other values
// alone. The title pointer is borrowed from the caller, so the result must be used while that
// string lives. Subitem and order are not carried over.
HDITEMA headerItemFrom(const LVCOLUMNA& c) {
    HDITEMA h;
    if (c.mask & LVCF_WIDTH) {
        h.mask |= HDI_WIDTH;
        h.cxy = c.cx;
    }
    if (c.mask & LVCF_TEXT) {
        h.mask |= HDI_TEXT;
        h.pszText = c.pszText;
    }
    if (c.mask & LVCF_FMT) {
        h.mask |= HDI_FORMAT;
        // The justify bits have the same values in both sets of flags. HDF_STRING is added so that
        // the header draws the title: LVCFMT_RIGHT (1) becomes 0x4001.
        h.fmt = (c.fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING | ((c.fmt & LVCFMT_IMAGE) ? HDF_IMAGE : 0);
    }
    if (c.mask & LVCF_IMAGE) {
        h.mask |= HDI_IMAGE;
        h.iImage = c.iImage;
    }
    return h;
}

// The widest text in the column plus 12 pixels, and at least 8; 0 means that the column does not
// exist. With cells 40 and 75 wide and a title 90 wide, the result is 87 without the title and 102
// with it.
int autoWidth(HWND hwnd, int index, bool withHeader) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s || index < 0 || index >= static_cast<int>(s->columns.size())) return 0;
    int sub = s->columns[static_cast<size_t>(index)].subItem;
    int width = withHeader ? ControlTextWidth(hwnd, HeaderItemText(s->header, index)) + 12 : 0;
    // Fetching an item's text may run the parent's code, so the state and the item count are read
    // again on each pass. If the list is gone, the loop stops and the caller has to check the
    // state itself.
    for (int i = 0; (s = ListStateOf(hwnd)) && i < static_cast<int>(s->items.size()); ++i)
        width = std::max(width, ControlTextWidth(hwnd, ListItemText(hwnd, i, sub)) + 12);
    return std::max(width, 8);
}

}  // namespace

int ListColumnCount(HWND hwnd) {
    ListViewState* s = ListStateOf(hwnd);
    return s ? static_cast<int>(s->columns.size()) : 0;
}

int ListInsertColumn(HWND hwnd, int index, const LVCOLUMNA* column) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s || !column || index < 0) return -1;
    // An index past the end appends: with 3 columns, index 10 becomes 3.
    index = std::min(index, static_cast<int>(s->columns.size()));
    HDITEMA h = headerItemFrom(*column);
    // Width and format are sent even if the caller left them out, so a new column starts with
    // known values: width 0, left-aligned, with text.
    h.mask |= HDI_WIDTH | HDI_FORMAT;
    if (!(column->mask & LVCF_FMT)) h.fmt = HDF_LEFT | HDF_STRING;
    if (!(column->mask & LVCF_WIDTH)) h.cxy = 0;
    LRESULT at = SendMessageA(s->header, HDM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&h));
    // The header comes first, since it can refuse. Its answer is the position used for s->columns
    // below, which keeps the two lists aligned.
    if (at < 0 || !(s = ListStateOf(hwnd))) return -1;
    ListColumn c;
    // Without LVCF_SUBITEM the column shows the subitem numbered like its position: inserted at 2,
    // it shows subitem 2. That number stays the same when later insertions move the column.
    c.subItem = (column->mask & LVCF_SUBITEM) ? column->iSubItem : static_cast<int>(at);
    c.image = (column->mask & LVCF_IMAGE) ? column->iImage : 0;
    s->columns.insert(s->columns.begin() + at, c);
    ListChanged(hwnd);
    return static_cast<int>(at);
}

bool ListDeleteColumn(HWND hwnd, int index) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s || index < 0 || index >= static_cast<int>(s->columns.size())) return false;
    // Only the column's record and its header item go; the cell texts of the items are not
    // touched. The index is checked first because erase needs a valid position.
    s->columns.erase(s->columns.begin() + index);
    SendMessageA(s->header, HDM_DELETEITEM, static_cast<WPARAM>(index), 0);
    ListChanged(hwnd);
    return true;
}

bool ListSetColumn(HWND hwnd, int index, const LVCOLUMNA* column) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s || !column || index < 0 || index >= static_cast<int>(s->columns.size())) return false;
    if (column->mask & LVCF_SUBITEM) s->columns[static_cast<size_t>(index)].subItem = column->iSubItem;
    if (column->mask & LVCF_IMAGE) s->columns[static_cast<size_t>(index)].image = column->iImage;
    HDITEMA h = headerItemFrom(*column);
    // If only the subitem or image of the list's own record was changed, the header mask can be
    // empty; then no message is sent and the call still succeeds.
    if (h.mask && !SendMessageA(s->header, HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&h)))
        return false;
    ListChanged(hwnd);
    return true;
}

bool ListGetColumn(HWND hwnd, int index, LVCOLUMNA* column) {
    ListViewState* s = nullptr;
    HeaderState* h = headerOf(hwnd, &s);
    // Both lists are checked because they can differ in length for a moment, for example while
    // ListDeleteColumn has removed its record and the header still has the item.
    if (!h || !column || index < 0 || index >= static_cast<int>(s->columns.size()) ||
        index >= static_cast<int>(h->items.size()))
        return false;
    const HeaderItem& item = h->items[static_cast<size_t>(index)];
    // Strips the header's own flags, such as the HDF_STRING added on the way in, so 0x4001 is read
    // back as LVCFMT_RIGHT (1).
    if (column->mask & LVCF_FMT) column->fmt = item.fmt & (LVCFMT_JUSTIFYMASK | LVCFMT_IMAGE);
    if (column->mask & LVCF_WIDTH) column->cx = item.width;
    if (column->mask & LVCF_SUBITEM) column->iSubItem = s->columns[static_cast<size_t>(index)].subItem;
    if (column->mask & LVCF_IMAGE) column->iImage = s->columns[static_cast<size_t>(index)].image;
    if (column->mask & LVCF_ORDER) column->iOrder = index;
    // A missing or empty buffer only skips the text; the other requested fields are filled in and
    // the call still succeeds.
    if ((column->mask & LVCF_TEXT) && column->pszText && column->cchTextMax > 0)
        CopyTextToBuffer(item.text, static_cast<WPARAM>(column->cchTextMax), reinterpret_cast<LPARAM>(column->pszText));
    return true;
}

// The header holds the only copy of the width, so a column the user has resized there reports its
// new width at once.
int ListColumnWidth(HWND hwnd, int index) {
    HeaderState* h = headerOf(hwnd);
    if (!h || index < 0 || index >= static_cast<int>(h->items.size())) return 0;
    return h->items[static_cast<size_t>(index)].width;
}

bool ListSetColumnWidth(HWND hwnd, int index, int width) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s || index < 0 || index >= static_cast<int>(s->columns.size())) return false;
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        bool last = index == static_cast<int>(s->columns.size()) - 1;
        width = autoWidth(hwnd, index, width == LVSCW_AUTOSIZE_USEHEADER);
        // The last column takes the rest of the control with LVSCW_AUTOSIZE_USEHEADER.
        if (last && width && (s = ListStateOf(hwnd))) {
            RECT client;
            GetClientRect(hwnd, &client);
            int used = 0;
            for (int i = 0; i < index; ++i) used += ListColumnWidth(hwnd, i);
            // The column is widened to the space that the ones before it leave, but never made
            // narrower than its text: with a client width of 300, 180 used before it and text
            // needing 90, it gets 120.
            width = std::max(width, static_cast<int>(client.right) - used);
        }
    }
    // Negative widths other than the two special values are refused, while 0 is allowed. The state
    // is fetched again because measuring the texts may have ended the list.
    if (width < 0 || !(s = ListStateOf(hwnd))) return false;
    HDITEMA h;
    h.mask = HDI_WIDTH;
    h.cxy = width;
    // No repaint is asked for here; ListOnHeaderNotify does that when the header reports
    // HDN_ITEMCHANGED.
    return SendMessageA(s->header, HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&h)) != 0;
}

// The parent gets the header's notification unchanged and its answer goes back to the header, so
// it can refuse actions where the header allows it. A title click thus reaches the parent twice,
// first as HDN_ITEMCLICK and then as LVN_COLUMNCLICK.
LRESULT ListOnHeaderNotify(HWND hwnd, NMHDR* header) {
    HWND parent = GetParent(hwnd);
    LRESULT answer = parent ? SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
    // The parent may destroy the list while handling the first notification, hence the IsWindow
    // test before sending another.
    if (header->code == HDN_ITEMCLICK && IsWindow(hwnd)) {
        auto* nm = reinterpret_cast<NMHEADERA*>(header);
        NMLISTVIEW click;
        // No row is involved, so iItem is -1; iSubItem carries the column's index, not the subitem
        // assigned to that column.
        click.iItem = -1;
        click.iSubItem = nm->iItem;
        SendNotify(hwnd, LVN_COLUMNCLICK, &click.hdr);
    }
    if (header->code == HDN_ITEMCHANGED) ListChanged(hwnd);
    return answer;
}

// Called on creation, resize and style change. A hidden header is laid out as well, so it already
// has its place when it is shown.
void ListPlaceHeader(HWND hwnd) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s || !s->header) return;
    bool shown = ListHeaderShown(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    WINDOWPOS pos;
    // The header writes its position into pos and may shrink client. Both are locals, which works
    // because SendMessageA returns only after the header has finished.
    HDLAYOUT layout{&client, &pos};
    SendMessageA(s->header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    SetWindowPos(s->header, 0, pos.x, pos.y, pos.cx, pos.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

}  // namespace win32
