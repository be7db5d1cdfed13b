// The "SysHeader32" class: column titles with widths, formats and data (HDM_ messages); changes
// announced with HDN_ITEMCHANGING (refusable) and HDN_ITEMCHANGED; HDM_LAYOUT places it on top of a
// rectangle; the mouse clicks items (HDN_ITEMCLICK) and drags dividers (HDN_BEGINTRACK, HDN_TRACK,
// HDN_ENDTRACK). Inside a list view the header's parent is the list view, which passes the
// notifications on.
#include "comctl/listview_internal.h"

#include <algorithm>
#include <cstring>

namespace win32 {

namespace {

// Pixels either side of an item's right edge that count as its divider, both ends included: for a
// first item 100 wide, x from 96 to 104.
constexpr int kDividerSlack = 4;

// Copies the stored fields but leaves mask and pszText as the caller set them. setHeaderItem uses
// it so that HDN_ITEMCHANGED carries what was stored, for example 0 for a requested width of -5.
void fillItem(const HeaderItem& item, HDITEMA* out) {
    out->cxy = item.width;
    out->fmt = item.fmt;
    out->lParam = item.param;
    out->iImage = item.image;
    out->hbm = item.bitmap;
}

// Returns the parent's answer to WM_NOTIFY, or 0 without a parent. The structure lives on this
// stack frame, so the parent may use it only while handling the message. A nonzero answer is a
// refusal for HDN_ITEMCHANGING and HDN_BEGINTRACK; the other callers ignore it.
LRESULT notifyHeader(HWND hwnd, UINT code, int index, HDITEMA* item, int button = 0) {
    NMHEADERA nm;
    nm.iItem = index;
    nm.iButton = button;
    nm.pitem = item;
    return SendNotify(hwnd, code, &nm.hdr);
}

// Changes only the fields named in the mask; the rest keep their values, which for a new item are
// the defaults of HeaderItem.
void applyHeaderItem(HeaderItem& target, const HDITEMA& from) {
    if (from.mask & HDI_WIDTH) target.width = std::max(0, from.cxy);
    if (from.mask & HDI_TEXT) {
        // LPSTR_TEXTCALLBACKA is a marker, not a readable string, so it has to be recognised
        // before the text is copied. A null pointer gives an empty title.
        target.textCallback = from.pszText == LPSTR_TEXTCALLBACKA;
        target.text = target.textCallback || !from.pszText ? "" : from.pszText;
    }
    if (from.mask & HDI_FORMAT) target.fmt = from.fmt;
    if (from.mask & HDI_LPARAM) target.param = from.lParam;
    if (from.mask & HDI_IMAGE) target.image = from.iImage;
    if (from.mask & HDI_BITMAP) target.bitmap = from.hbm;
}

// Announces a change unless redraw is off. WM_SETREDRAW stores its flag before calling this, so
// switching redraw back on announces whatever changed meanwhile. Inside a list view the parent is
// told too.
void headerChanged(HWND hwnd) {
    HeaderState* s = HeaderStateOf(hwnd);
    if (!s || !s->redraw) return;
    NativeControlChanged(hwnd);
    if (HeaderInsideListView(hwnd)) NativeControlChanged(GetParent(hwnd));
}

LRESULT insertHeaderItem(HWND hwnd, HeaderState* s, int index, const HDITEMA* item) {
    if (!item || index < 0) return -1;
    HeaderItem h;
    applyHeaderItem(h, *item);
    // An index past the end appends: with 3 items, index 10 is stored at, and returned as, 3.
    index = std::min(index, static_cast<int>(s->items.size()));
    s->items.insert(s->items.begin() + index, h);
    headerChanged(hwnd);
    return index;
}

LRESULT getHeaderItem(HWND hwnd, HeaderState* s, int index, HDITEMA* out) {
    if (!out || index < 0 || index >= static_cast<int>(s->items.size())) return FALSE;
    const HeaderItem& item = s->items[static_cast<size_t>(index)];
    UINT mask = out->mask;
    if (mask & HDI_WIDTH) out->cxy = item.width;
    if (mask & HDI_FORMAT) out->fmt = item.fmt;
    if (mask & HDI_LPARAM) out->lParam = item.param;
    if (mask & HDI_IMAGE) out->iImage = item.image;
    if (mask & HDI_BITMAP) out->hbm = item.bitmap;
    // No separate order is kept, so an item's order is its index.
    if (mask & HDI_ORDER) out->iOrder = index;
    if ((mask & HDI_TEXT) && out->pszText && out->cchTextMax > 0)
        CopyTextToBuffer(HeaderItemText(hwnd, index), static_cast<WPARAM>(out->cchTextMax),
                         reinterpret_cast<LPARAM>(out->pszText));
    return TRUE;
}

// Takes the window rather than the state, because each notification runs the parent's code, which
// may delete items or destroy the header. The state and the index are therefore checked again
// after every such call.
LRESULT setHeaderItem(HWND hwnd, int index, const HDITEMA* in) {
    HeaderState* s = HeaderStateOf(hwnd);
    if (!s || !in || index < 0 || index >= static_cast<int>(s->items.size())) return FALSE;
    // The parent is shown a copy, so fields it rewrites there do not alter the values applied
    // below.
    HDITEMA proposed = *in;
    if (notifyHeader(hwnd, HDN_ITEMCHANGING, index, &proposed)) return FALSE;
    if (!(s = HeaderStateOf(hwnd)) || index >= static_cast<int>(s->items.size())) return FALSE;
    applyHeaderItem(s->items[static_cast<size_t>(index)], *in);
    headerChanged(hwnd);
    HDITEMA now = *in;
    if ((s = HeaderStateOf(hwnd)) && index < static_cast<int>(s->items.size()))
        fillItem(s->items[static_cast<size_t>(index)], &now);
    notifyHeader(hwnd, HDN_ITEMCHANGED, index, &now);
    return TRUE;
}

// Adds up the widths before the item: with widths 50, 80 and 30, index 2 starts at 130. The index
// must already be in range.
int itemLeft(const HeaderState* s, int index) {
    int x = 0;
    for (int i = 0; i < index; ++i) x += s->items[static_cast<size_t>(i)].width;
    return x;
}

int headerHitTest(HWND hwnd, const HeaderState* s, POINT pt, UINT* flags) {
    RECT client;
    GetClientRect(hwnd, &client);
    UINT f = 0;
    if (pt.y < 0) f |= HHT_ABOVE;
    if (pt.y >= client.bottom) f |= HHT_BELOW;
    if (pt.x < 0) f |= HHT_TOLEFT;
    if (pt.x >= client.right) f |= HHT_TORIGHT;
    int found = -1;
    // A point outside the client area keeps its direction flags, which can combine (above and to
    // the left), and finds no item.
    if (!f) {
        int x = 0;
        f = HHT_NOWHERE;
        for (int i = 0; i < static_cast<int>(s->items.size()); ++i) {
            int right = x + s->items[static_cast<size_t>(i)].width;
            // The divider is tested before the body and earlier items come first, so with widths
            // 100 and 50, x = 102 is item 0's divider although it lies within item 1.
            if (std::abs(pt.x - right) <= kDividerSlack) {
                found = i;
                f = HHT_ONDIVIDER;
                break;
            }
            if (pt.x >= x && pt.x < right) {
                found = i;
                f = HHT_ONHEADER;
            }
            x = right;
        }
    }
    if (flags) *flags = f;
    return found;
}

void onButtonDown(HWND hwnd, LPARAM lParam) {
    HeaderState* s = HeaderStateOf(hwnd);
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    UINT flags = 0;
    int index = headerHitTest(hwnd, s, pt, &flags);
    if (index < 0) return;
    if (flags & HHT_ONDIVIDER) {
        HDITEMA item;
        item.mask = HDI_WIDTH;
        item.cxy = s->items[static_cast<size_t>(index)].width;
        // The parent can refuse the drag; its handler may also have removed the item or the
        // header, hence the new check below.
        if (notifyHeader(hwnd, HDN_BEGINTRACK, index, &item)) return;
        if (!(s = HeaderStateOf(hwnd)) || index >= static_cast<int>(s->items.size())) return;
        s->tracking = index;
        // Start position and start width stay fixed during the drag, so each width is worked out
        // from them and no rounding or clamping adds up.
        s->trackStartX = pt.x;
        s->trackStartWidth = s->items[static_cast<size_t>(index)].width;
        // Capture keeps the moves and the button release coming here when the mouse leaves the
        // header.
        SetCapture(hwnd);
    } else if (StyleOf(hwnd) & HDS_BUTTONS) {
        // Only remembered here; the click is reported on release, and only with HDS_BUTTONS.
        s->pressed = index;
    }
}

void onHeaderMouseMove(HWND hwnd, LPARAM lParam) {
    HeaderState* s = HeaderStateOf(hwnd);
    if (!s || s->tracking < 0) return;
    HDITEMA item;
    item.mask = HDI_WIDTH;
    // Pressed at x = 98 on a width of 100 and moved to 128, this gives 130; moving far left stops
    // at 0. The stored width does not change until the button is released.
    item.cxy = std::max(0, s->trackStartWidth + GET_X_LPARAM(lParam) - s->trackStartX);
    notifyHeader(hwnd, HDN_TRACK, s->tracking, &item);
}

void onButtonUp(HWND hwnd, LPARAM lParam) {
    HeaderState* s = HeaderStateOf(hwnd);
    if (!s) return;
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (s->tracking >= 0) {
        int index = s->tracking;
        int width = std::max(0, s->trackStartWidth + pt.x - s->trackStartX);
        // The drag is ended before capture is released and the parent is called, so a message
        // arriving during those calls does not continue it.
        s->tracking = -1;
        ReleaseCapture();
        HDITEMA item;
        item.mask = HDI_WIDTH;
        item.cxy = width;
        notifyHeader(hwnd, HDN_ENDTRACK, index, &item);
        // The same structure went out with HDN_ENDTRACK, so a width the parent wrote into it is
        // the one set. HDN_ITEMCHANGING can still refuse it.
        setHeaderItem(hwnd, index, &item);
        return;
    }
    int pressed = s->pressed;
    s->pressed = -1;
    UINT flags = 0;
    // A click needs the release over the body of the pressed item; another item or a divider
    // cancels it.
    if (pressed >= 0 && headerHitTest(hwnd, s, pt, &flags) == pressed && (flags & HHT_ONHEADER))
        HeaderUserClick(hwnd, pressed, 0);
}

LRESULT CALLBACK headerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) return common;
    if (message == WM_NCCREATE) {
        AttachControlState(hwnd, new HeaderState);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    HeaderState* s = HeaderStateOf(hwnd);
    // Messages that arrive before WM_NCCREATE has attached the state, or after it was deleted, get
    // default handling.
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    // Narrowed to a signed 32-bit value so that an index of -1 stays negative and fails the range
    // checks.
    int index = static_cast<int>(static_cast<int32_t>(wParam));
    switch (message) {
    case WM_NCDESTROY: DeleteControlState(hwnd); return 0;
    case WM_SETREDRAW:
        s->redraw = wParam != 0;
        headerChanged(hwnd);
        return 0;
    case HDM_GETITEMCOUNT: return static_cast<LRESULT>(s->items.size());
    case HDM_INSERTITEMA: return insertHeaderItem(hwnd, s, index, reinterpret_cast<const HDITEMA*>(lParam));
    case HDM_DELETEITEM:
        if (index < 0 || index >= static_cast<int>(s->items.size())) return FALSE;
        s->items.erase(s->items.begin() + index);
        headerChanged(hwnd);
        return TRUE;
    case HDM_GETITEMA: return getHeaderItem(hwnd, s, index, reinterpret_cast<HDITEMA*>(lParam));
    case HDM_SETITEMA: return setHeaderItem(hwnd, index, reinterpret_cast<const HDITEMA*>(lParam));
    // Only calculates the placement; the caller moves the window. With a height of 20, a rectangle
    // from 0,0 to 200,100 gives a header of 200 by 20 and leaves the rectangle starting at y = 20.
    // A hidden header takes no height.
    case HDM_LAYOUT: {
        auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        if (!layout || !layout->prc || !layout->pwpos) return FALSE;
        int height = (StyleOf(hwnd) & HDS_HIDDEN) ? 0 : s->height;
        layout->pwpos->hwnd = hwnd;
        layout->pwpos->hwndInsertAfter = 0;
        layout->pwpos->x = layout->prc->left;
        layout->pwpos->y = layout->prc->top;
        layout->pwpos->cx = layout->prc->right - layout->prc->left;
        layout->pwpos->cy = height;
        layout->pwpos->flags = 0;
        layout->prc->top += height;
        return TRUE;
    }
    case HDM_HITTEST: {
        auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (!info) return -1;
        info->iItem = headerHitTest(hwnd, s, info->pt, &info->flags);
        return info->iItem;
    }
    case HDM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || index < 0 || index >= static_cast<int>(s->items.size())) return FALSE;
        RECT client;
        GetClientRect(hwnd, &client);
        int left = itemLeft(s, index);
        SetRect(r, left, 0, left + s->items[static_cast<size_t>(index)].width, client.bottom);
        return TRUE;
    }
    case HDM_SETIMAGELIST: {
        auto list = static_cast<HIMAGELIST>(static_cast<uint32_t>(lParam));
        // A handle that is not an image list is refused and the current list stays; 0 removes it.
        // The previous list is returned, not destroyed.
        if (list && !IsImageList(list)) return 0;
        HIMAGELIST old = s->images;
        s->images = list;
        headerChanged(hwnd);
        return old;
    }
    case HDM_GETIMAGELIST: return s->images;
    case WM_LBUTTONDOWN: onButtonDown(hwnd, lParam); return 0;
    case WM_MOUSEMOVE: onHeaderMouseMove(hwnd, lParam); return 0;
    case WM_LBUTTONUP: onButtonUp(hwnd, lParam); return 0;
    case WM_RBUTTONUP: {
        // NM_RCLICK first; unless the parent takes it, the default context menu request follows.
        NMHDR nm;
        if (!SendNotify(hwnd, NM_RCLICK, &nm)) return DefWindowProcA(hwnd, message, wParam, lParam);
        return 0;
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

std::string HeaderItemText(HWND hwnd, int index) {
    HeaderState* s = HeaderStateOf(hwnd);
    if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return {};
    const HeaderItem& item = s->items[static_cast<size_t>(index)];
    return item.text;
}

bool HeaderInsideListView(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    return parent && ListStateOf(parent) != nullptr;
}

// Also called by onButtonUp with button 0. It only notifies; no state changes.
void HeaderUserClick(HWND hwnd, int index, int button) {
    HeaderState* s = HeaderStateOf(hwnd);
    if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return;
    notifyHeader(hwnd, HDN_ITEMCLICK, index, nullptr, button);
}

// Sends the notifications of a finished drag for a width chosen in one step, so there is no
// HDN_TRACK. True only if the new width was stored.
bool HeaderUserResized(HWND hwnd, int index, int width) {
    HeaderState* s = HeaderStateOf(hwnd);
    if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return false;
    HDITEMA item;
    item.mask = HDI_WIDTH;
    item.cxy = s->items[static_cast<size_t>(index)].width;
    if (notifyHeader(hwnd, HDN_BEGINTRACK, index, &item)) {
        // Nothing was stored, but the announcement lets the display return to the stored width.
        headerChanged(hwnd);
        return false;
    }
    item.cxy = std::max(0, width);
    notifyHeader(hwnd, HDN_ENDTRACK, index, &item);
    bool ok = setHeaderItem(hwnd, index, &item) != FALSE;
    if (!ok) headerChanged(hwnd);
    return ok;
}

WNDPROC HeaderProcedure() { return headerProc; }

}  // namespace win32
