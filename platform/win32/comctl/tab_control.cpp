// The "SysTabControl32" class: one row of tabs, left to right, over a display area framed by a
// border. The selection, the focus tab, each tab's text, image, data and state live in the state
// object; a change by the user asks the parent first (TCN_SELCHANGING, refusable) and reports after
// (TCN_SELCHANGE). Tab widths follow their texts in the control's font, so TCM_GETITEMRECT and
// TCM_HITTEST work without a display.
#include "comctl/commctrl_bars_internal.h"
#include "comctl/commctrl_internal.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"

#include <algorithm>

namespace win32 {

namespace {

// The row height is fixed, whatever the font. itemRects, adjustRect and the WM_NCHITTEST case all
// rely on it, so hit testing, layout and the display area agree only while they share this value.
constexpr int kRowHeight = 22;   // the tab row
constexpr int kTabFrame = 2;     // the display area's frame
constexpr int kTabPadding = 6;   // each side of a tab's text
constexpr int kImageWidth = 16;  // room for an image when the tab has one and the control a list
constexpr int kMinTabWidth = 24;

// An image of -1 means the tab has none. state holds TCIS_ bits, changed through the caller's
// state mask or by TCM_HIGHLIGHTITEM.
struct TabItem {
    std::string text;
    int image = -1;
    LPARAM data = 0;
    DWORD state = 0;
};

// selected and focusItem are indices into items, or -1 for none. Code that inserts or erases an
// item must shift both, or they would silently name another tab.
struct TabState : ControlState {
    std::vector<TabItem> items;
    int selected = -1;
    int focusItem = -1;
    LPARAM imageList = 0;
};

TabState* tabState(HWND hwnd) { return StateAs<TabState>(hwnd); }

// Accepts a null state, and reads the index as signed first, so a -1 passed through WPARAM is
// refused instead of becoming a huge position.
bool valid(const TabState* s, WPARAM index) {
    return s && static_cast<intptr_t>(index) >= 0 && static_cast<size_t>(index) < s->items.size();
}

// The tabs' rectangles in client coordinates, in order.
std::vector<RECT> itemRects(HWND hwnd, const TabState& s) {
    std::vector<RECT> rects;
    // The first tab starts at x = 2 and each following one starts where the last ended, so a tab's
    // place depends on the widths of all tabs before it.
    int x = kTabFrame;
    for (const TabItem& item : s.items) {
        // A text 30 pixels wide gives 30 + 12 = 42, and with an image 42 + 16 + 3 = 61. A measured
        // width of 0 gives 12, which the minimum raises to 24.
        int width = ControlTextWidth(hwnd, item.text) + 2 * kTabPadding;
        if (item.image >= 0 && s.imageList) width += kImageWidth + kTabPadding / 2;
        width = std::max(width, kMinTabWidth);
        RECT r;
        SetRect(&r, x, 0, x + width, kRowHeight);
        rects.push_back(r);
        x += width;
    }
    return rects;
}

// Right edges are exclusive in PtInRect, so the x where two tabs meet belongs to the right one. A
// hit on the image or the padding is also reported as TCHT_ONITEMLABEL. flags may be null.
int tabHitTest(HWND hwnd, const TabState& s, POINT p, UINT* flags) {
    std::vector<RECT> rects = itemRects(hwnd, s);
    for (size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], p)) {
            if (flags) *flags = TCHT_ONITEMLABEL;
            return static_cast<int>(i);
        }
    if (flags) *flags = TCHT_NOWHERE;
    return -1;
}

// The two directions are exact inverses. A window rectangle of 0,0,200,100 shrinks to the display
// area 2,24,198,98, and larger turns that back into 0,0,200,100.
void adjustRect(BOOL larger, RECT* r) {
    if (!r) return;
    if (larger) {
        r->left -= kTabFrame;
        r->top -= kRowHeight + kTabFrame;
        r->right += kTabFrame;
        r->bottom += kTabFrame;
    } else {
        r->left += kTabFrame;
        r->top += kRowHeight + kTabFrame;
        r->right -= kTabFrame;
        r->bottom -= kTabFrame;
    }
}

// Selects a tab as the user does: the parent may refuse; the selection moves before TCN_SELCHANGE.
void userSelect(HWND hwnd, int index) {
    TabState* s = tabState(hwnd);
    // Choosing the tab that is already selected sends no notifications. A negative index turns
    // into a WPARAM that valid refuses.
    if (!s || !valid(s, static_cast<WPARAM>(index)) || index == s->selected || !IsWindowEnabled(hwnd)) return;
    NMHDR header;
    if (SendNotify(hwnd, TCN_SELCHANGING, &header) != 0) return;
    // The parent's handler runs inside SendNotify and may delete tabs or destroy the control, so
    // the state is fetched again and the index checked again before use.
    s = tabState(hwnd);
    if (!s || !valid(s, static_cast<WPARAM>(index))) return;
    s->selected = index;
    s->focusItem = index;
    NativeControlChanged(hwnd);
    // The state is not touched after this call, because the parent may change or destroy the
    // control while handling it.
    SendNotify(hwnd, TCN_SELCHANGE, &header);
}

// A position past the end appends, a negative one fails with -1. The result is the index the tab
// really got, which may be lower than the one asked for.
LRESULT insertTab(HWND hwnd, TabState* s, WPARAM at, const TCITEMA* item) {
    if (!item || static_cast<intptr_t>(at) < 0) return -1;
    size_t index = std::min(static_cast<size_t>(at), s->items.size());
    TabItem made;
    if ((item->mask & TCIF_TEXT) && item->pszText && item->pszText != LPSTR_TEXTCALLBACKA) made.text = item->pszText;
    if (item->mask & TCIF_IMAGE) made.image = item->iImage;
    if (item->mask & TCIF_PARAM) made.data = item->lParam;
    // Only the bits named in dwStateMask are taken; the rest start as 0.
    if (item->mask & TCIF_STATE) made.state = item->dwState & item->dwStateMask;
    s->items.insert(s->items.begin() + static_cast<long>(index), made);
    // Keeps the same tab selected: with tab 2 selected, an insertion at 1 or at 2 makes it 3,
    // while one at 3 leaves it. A value of -1 is below every index and stays.
    if (s->selected >= static_cast<int>(index)) ++s->selected;
    if (s->focusItem >= static_cast<int>(index)) ++s->focusItem;
    // The first tab of an empty control becomes selected and focused without any notification to
    // the parent.
    if (s->items.size() == 1) s->selected = s->focusItem = 0;
    NativeControlChanged(hwnd);
    return static_cast<LRESULT>(index);
}

LRESULT deleteTab(HWND hwnd, TabState* s, WPARAM at) {
    if (!valid(s, at)) return FALSE;
    int index = static_cast<int>(at);
    s->items.erase(s->items.begin() + index);
    // With tab 2 selected, deleting tab 0 gives 1 and deleting tab 2 gives -1. No neighbour is
    // selected in its place, and the parent is not notified.
    auto follow = [index](int& value) {
        if (value == index)
            value = -1;
        else if (value > index)
            --value;
    };
    follow(s->selected);
    follow(s->focusItem);
    NativeControlChanged(hwnd);
    return TRUE;
}

// The caller's mask decides which fields are written; the others keep their contents. dwStateMask
// is an input too, and limits the state bits returned.
LRESULT getTab(const TabState* s, WPARAM at, TCITEMA* out) {
    if (!valid(s, at) || !out) return FALSE;
    const TabItem& item = s->items[at];
    if (out->mask & TCIF_TEXT) CopyTextToBuffer(item.text, static_cast<WPARAM>(std::max(0, out->cchTextMax)),
                                                 reinterpret_cast<LPARAM>(out->pszText));
    if (out->mask & TCIF_IMAGE) out->iImage = item.image;
    if (out->mask & TCIF_PARAM) out->lParam = item.data;
    if (out->mask & TCIF_STATE) out->dwState = item.state & out->dwStateMask;
    return TRUE;
}

LRESULT setTab(HWND hwnd, TabState* s, WPARAM at, const TCITEMA* in) {
    if (!valid(s, at) || !in) return FALSE;
    TabItem& item = s->items[at];
    // The callback marker is not a readable string, so it is stored as an empty text, as a null
    // pointer is.
    if (in->mask & TCIF_TEXT) item.text = in->pszText && in->pszText != LPSTR_TEXTCALLBACKA ? in->pszText : "";
    if (in->mask & TCIF_IMAGE) item.image = in->iImage;
    if (in->mask & TCIF_PARAM) item.data = in->lParam;
    // Bits outside the mask survive: state 1 with mask 2 and dwState 2 becomes 3.
    if (in->mask & TCIF_STATE) item.state = (item.state & ~in->dwStateMask) | (in->dwState & in->dwStateMask);
    NativeControlChanged(hwnd);
    return TRUE;
}

// With TCS_BUTTONS the focus moves alone and the selection stays. Otherwise focus and selection
// move together through userSelect, so the parent can refuse and a disabled control ignores the
// request.
LRESULT setFocusItem(HWND hwnd, TabState* s, WPARAM at) {
    if (!valid(s, at)) return 0;
    int index = static_cast<int>(at);
    if (StyleOf(hwnd) & TCS_BUTTONS) {
        s->focusItem = index;
        NativeControlChanged(hwnd);
    } else {
        userSelect(hwnd, index);
    }
    return 0;
}

LRESULT onTabKey(HWND hwnd, TabState* s, int vk) {
    // Movement starts at the focus tab and stops at both ends without wrapping. With neither a
    // focus tab nor a selection, target is -1, so the right arrow picks tab 0 and the left arrow
    // does nothing.
    int target = s->focusItem >= 0 ? s->focusItem : s->selected;
    if (vk == VK_LEFT && target > 0)
        userSelect(hwnd, target - 1);
    else if (vk == VK_RIGHT && target + 1 < static_cast<int>(s->items.size()))
        userSelect(hwnd, target + 1);
    return 0;
}

LRESULT CALLBACK tabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) return common;
    // The state is attached at WM_NCCREATE, so the cases below can count on it. Messages that find
    // no state go to the default procedure.
    if (message == WM_NCCREATE) {
        AttachControlState(hwnd, new TabState);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    TabState* s = tabState(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY: DeleteControlState(hwnd); return 0;
    // Tells a dialog to leave the arrow keys to this control, where onTabKey uses them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_NCHITTEST: {
        // Only the tab row takes the mouse: the display area belongs to the windows over it.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // WM_NCHITTEST carries screen coordinates, unlike the client coordinates of
        // WM_LBUTTONDOWN.
        ScreenToClient(hwnd, &p);
        return p.y >= 0 && p.y < kRowHeight ? DefWindowProcA(hwnd, message, wParam, lParam) : HTTRANSPARENT;
    }
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(s->items.size());
    case TCM_INSERTITEMA: return insertTab(hwnd, s, wParam, reinterpret_cast<const TCITEMA*>(lParam));
    case TCM_DELETEITEM: return deleteTab(hwnd, s, wParam);
    case TCM_DELETEALLITEMS:
        s->items.clear();
        s->selected = s->focusItem = -1;
        NativeControlChanged(hwnd);
        return TRUE;
    case TCM_GETITEMA: return getTab(s, wParam, reinterpret_cast<TCITEMA*>(lParam));
    case TCM_SETITEMA: return setTab(hwnd, s, wParam, reinterpret_cast<const TCITEMA*>(lParam));
    case TCM_GETCURSEL: return s->selected;
    // A selection by the program moves the focus tab along and sends neither notification. An
    // invalid index, -1 included, returns -1 and changes nothing, so this message cannot clear the
    // selection.
    case TCM_SETCURSEL: {
        if (!valid(s, wParam)) return -1;
        int previous = s->selected;
        s->selected = s->focusItem = static_cast<int>(wParam);
        NativeControlChanged(hwnd);
        return previous;
    }
    case TCM_GETCURFOCUS: return s->focusItem >= 0 ? s->focusItem : s->selected;
    case TCM_SETCURFOCUS: return setFocusItem(hwnd, s, wParam);
    case TCM_HIGHLIGHTITEM:
        if (!valid(s, wParam)) return FALSE;
        if (LOWORD(static_cast<uintptr_t>(lParam)))
            s->items[wParam].state |= TCIS_HIGHLIGHTED;
        else
            s->items[wParam].state &= ~TCIS_HIGHLIGHTED;
        NativeControlChanged(hwnd);
        return TRUE;
    case TCM_GETITEMRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!valid(s, wParam) || !out) return FALSE;
        *out = itemRects(hwnd, *s)[wParam];
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        return info ? tabHitTest(hwnd, *s, info->pt, &info->flags) : -1;
    }
    case TCM_ADJUSTRECT: adjustRect(static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam)); return 0;
    case TCM_GETIMAGELIST: return s->imageList;
    case TCM_SETIMAGELIST: {
        // The list is only stored, and the old one goes back to the caller. Setting or clearing it
        // can change tab widths, since itemRects adds image room only while a list is present.
        LPARAM old = s->imageList;
        s->imageList = lParam;
        NativeControlChanged(hwnd);
        return old;
    }
    case WM_LBUTTONDOWN: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        int index = tabHitTest(hwnd, *s, p, nullptr);
        if (index >= 0) TabUserClicked(hwnd, index);
        return 0;
    }
    case WM_KEYDOWN: return onTabKey(hwnd, s, static_cast<int>(wParam));
    case WM_SETFOCUS:
    case WM_KILLFOCUS: NativeControlChanged(hwnd); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDPROC TabControlProcedure() { return tabProc; }

void TabUserClicked(HWND hwnd, int index) {
    if (!tabState(hwnd) || !IsWindowEnabled(hwnd)) return;
    // The focus moves before the selection. SetFocus sends messages whose handlers may change the
    // control, so no state pointer is held across it and userSelect fetches its own.
    if (!(StyleOf(hwnd) & TCS_FOCUSNEVER) && GetFocus() != hwnd) SetFocus(hwnd);
    userSelect(hwnd, index);
}

void TabUserKey(HWND hwnd, int virtualKey) {
    // A disabled control is not tested for here, because userSelect refuses it.
    if (TabState* s = tabState(hwnd)) onTabKey(hwnd, s, virtualKey);
}

}  // namespace win32
