// The "SysListView32" class: the LVM_ messages over its items and columns, its header child (shown in
// report view unless LVS_NOCOLUMNHEADER), image lists and extended styles, and the mouse as window
// messages: a press changes the selection at once, its release sends NM_CLICK. An index that names
// no item (a removed one included) gets the message's failure value.
#include "comctl/listview_internal.h"

#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"

#include <algorithm>

namespace win32 {

namespace {

// Answers the messages sent to a list view window: the window procedure takes style changes and
// the common-control messages first, attaches the state at WM_NCCREATE, and sends the rest through
// one switch to small helpers here or to the List functions. A mouse press is recorded in the
// state, and from there it ends either as a drag, once the pointer has moved far enough, or as a
// click on release. Calls that notify the parent can run code that changes or destroys the list,
// so the state is fetched again after them and items are found again by id. Changes to what is
// shown end in ListChanged, which holds repaints back while redraw is off.
LRESULT setImageList(HWND hwnd, ListViewState* s, WPARAM which, HIMAGELIST list) {
    if (list && !IsImageList(list)) return 0;
    HIMAGELIST* slot = which == static_cast<WPARAM>(LVSIL_NORMAL)  ? &s->normalImages
                       : which == static_cast<WPARAM>(LVSIL_SMALL) ? &s->smallImages
                       : which == static_cast<WPARAM>(LVSIL_STATE) ? &s->stateImages
                                                                     : nullptr;
    // An unknown list kind changes nothing and answers 0, the same value as "there was no list
    // before".
    if (!slot) return 0;
    // The previous handle goes back to the caller; the list behind it is not destroyed here.
    HIMAGELIST old = *slot;
    *slot = list;
    int w = 0, h = 0;
    // Rows fit the small images plus 2 pixels but are never under 18: images 16 high give 18,
    // images 32 high give 34. The normal and state lists have no say in the height.
    if (s->smallImages && ImageListSize(s->smallImages, &w, &h)) s->itemHeight = std::max(18, h + 2);
    ListChanged(hwnd);
    return old;
}

// The row comes from the message's wParam and only the subitem and buffer come from the structure,
// so the caller need not fill in iItem or mask.
LRESULT itemText(HWND hwnd, int index, LVITEMA* item) {
    ListViewState* s = ListStateOf(hwnd);
    if (!item || !ListValid(s, index)) return 0;
    std::string text = ListItemText(hwnd, index, item->iSubItem);
    if (!item->pszText || item->cchTextMax <= 0) return 0;
    return CopyTextToBuffer(text, static_cast<WPARAM>(item->cchTextMax), reinterpret_cast<LPARAM>(item->pszText));
}

// Builds a new item whose mask holds only LVIF_TEXT, so whatever mask, state or param the caller
// left in its structure cannot reach ListSetItem.
LRESULT setItemText(HWND hwnd, int index, const LVITEMA* in) {
    if (!in) return FALSE;
    LVITEMA item;
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.iSubItem = in->iSubItem;
    item.pszText = in->pszText;
    return ListSetItem(hwnd, &item) ? TRUE : FALSE;
}

// Index -1 applies the change to all items and answers TRUE even for an empty list; other indexes
// must name an existing item.
LRESULT setItemState(HWND hwnd, int index, const LVITEMA* in) {
    ListViewState* s = ListStateOf(hwnd);
    if (!in || !s) return FALSE;
    if (index == -1) {
        // The ids are copied first because a state change can let other code insert, delete or
        // sort items, which would upset a loop running directly over s->items.
        std::vector<uint64_t> ids;
        for (const ListViewItem& item : s->items) ids.push_back(item.id);
        for (uint64_t id : ids) {
            if (!(s = ListStateOf(hwnd))) return FALSE;
            // An item deleted since the ids were copied gives -1 and is passed over; one that
            // moved is found at its new index.
            int at = ListIndexOfId(s, id);
            // Focus belongs to one item: "all items" changes everything else.
            if (at >= 0) ListSetItemState(hwnd, at, in->state, in->stateMask & ~LVIS_FOCUSED);
        }
        return TRUE;
    }
    if (!ListValid(s, index)) return FALSE;
    ListSetItemState(hwnd, index, in->state, in->stateMask);
    return TRUE;
}

// Runs after WM_NCCREATE has attached the state, and the window procedure has already checked that
// it exists. Returning -1 from WM_CREATE makes the window's creation fail, so a list view does not
// come up without its header.
LRESULT onListViewCreate(HWND hwnd) {
    ListViewState* s = ListStateOf(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    // The header starts without WS_VISIBLE and with a provisional height of 20; ListPlaceHeader
    // then sets the real position and size and shows it if the style asks for that.
    s->header = CreateWindowExA(0, kHeaderClass, "", WS_CHILD | HDS_BUTTONS | HDS_HORZ, 0, 0, client.right, 20, hwnd,
                                0, 0, nullptr);
    if (!s->header) return -1;
    ListPlaceHeader(hwnd);
    return 0;
}

void onListMouseDown(HWND hwnd, LPARAM lParam, bool right, WPARAM keys) {
    // SetFocus sends focus messages before it returns, and their handlers may destroy the window,
    // so the state is fetched only afterwards.
    SetFocus(hwnd);
    ListViewState* s = ListStateOf(hwnd);
    if (!s) return;
    // These macros sign-extend each half of lParam, so a point left of or above the client area
    // stays negative.
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    UINT hit = 0;
    int sub = 0;
    int index = ListHitTest(hwnd, s, pt, &hit, &sub);
    UINT flags = ((keys & MK_CONTROL) ? LVKF_CONTROL : 0) | ((keys & MK_SHIFT) ? LVKF_SHIFT : 0);
    ListViewUserPress(hwnd, index, sub, hit, right, flags);
    // The press is recorded only after the selection has changed, and only if the list outlived
    // the notifications. A press on empty space is recorded too, so that its release still sends a
    // click.
    if ((s = ListStateOf(hwnd))) {
        s->pressActive = true;
        s->pressedItem = index;
        s->pressedSubItem = sub;
        s->pressPoint = pt;
        s->pressRight = right;
    }
}

// Turns an active press into a drag once the pointer leaves the drag threshold on either axis
// while a button is held.
void onListMouseMove(HWND hwnd, WPARAM keys, LPARAM lParam) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s || !s->pressActive || !(keys & (MK_LBUTTON | MK_RBUTTON))) return;
    int dx = std::abs(GET_X_LPARAM(lParam) - s->pressPoint.x), dy = std::abs(GET_Y_LPARAM(lParam) - s->pressPoint.y);
    // The limit itself still counts as a click: with SM_CXDRAG at 4, a move of 4 pixels does
    // nothing and a move of 5 starts the drag.
    if (dx <= GetSystemMetrics(SM_CXDRAG) && dy <= GetSystemMetrics(SM_CYDRAG)) return;
    // Cleared before the notification, so one press reports at most one drag and the release that
    // follows finds no active press and sends no click. This also holds for a press on empty
    // space, which starts no drag.
    s->pressActive = false;
    if (s->pressedItem >= 0) ListViewUserBeginDrag(hwnd, s->pressedItem, s->pressRight);
}

// Only the button that made the active press can finish it. The item and subitem are those stored
// at the press, without a new hit test, so a small slip onto the next row still clicks the pressed
// one.
void onListMouseUp(HWND hwnd, bool right, WPARAM keys) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s || !s->pressActive || s->pressRight != right) return;
    s->pressActive = false;
    UINT flags = ((keys & MK_CONTROL) ? LVKF_CONTROL : 0) | ((keys & MK_SHIFT) ? LVKF_SHIFT : 0);
    ListViewUserRelease(hwnd, s->pressedItem, s->pressedSubItem, right, flags);
}

// Does not set pressActive. In the usual order of down, up, double click, up, the second up
// therefore finds no active press and sends no second NM_CLICK.
void onListDoubleClick(HWND hwnd, LPARAM lParam, bool right) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s) return;
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    UINT hit = 0;
    int sub = 0;
    int index = ListHitTest(hwnd, s, pt, &hit, &sub);
    ListViewUserDoubleClick(hwnd, index, sub, right);
}

// The order of the checks matters: style changes, then common messages, then WM_NCCREATE, and only
// then the switch, whose cases all rely on s being set.
LRESULT CALLBACK listViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // LVS_NOCOLUMNHEADER and the view type decide whether the header shows, so a style change has
    // to place it again before the repaint.
    if (message == WM_STYLECHANGED) {
        ListPlaceHeader(hwnd);
        ListChanged(hwnd);
        return 0;
    }
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) {
        // The common handler has dealt with the font for the list itself; the header is a window
        // of its own and needs the same message to match.
        if (message == WM_SETFONT)
            if (ListViewState* s = ListStateOf(hwnd)) SendMessageA(s->header, WM_SETFONT, wParam, lParam);
        return common;
    }
    if (message == WM_NCCREATE) {
        AttachControlState(hwnd, new ListViewState);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    ListViewState* s = ListStateOf(hwnd);
    // Windows sends some messages before WM_NCCREATE, such as WM_GETMINMAXINFO, when there is no
    // state yet; they get the default handling.
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    // Takes the low 32 bits of wParam as signed, so 0xFFFFFFFF becomes -1. Several messages give
    // -1 a meaning: all items for LVM_SETITEMSTATE, end the edit for LVM_EDITLABELA.
    int index = static_cast<int>(static_cast<int32_t>(wParam));
    switch (message) {
    case WM_CREATE: return onListViewCreate(hwnd);
    case WM_DESTROY:
        // The edit is cancelled while its item still exists, and the items go while the state is
        // still attached; the state itself lasts until WM_NCDESTROY.
        if (s->editor) ListEndLabelEdit(hwnd, true);
        KillTimer(hwnd, kListEditTimer);
        ListDeleteAllItems(hwnd);
        return 0;
    case WM_NCDESTROY: DeleteControlState(hwnd); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETREDRAW:
        s->redraw = wParam != 0;
        // Changes made while redraw was off were not painted, so switching it on asks for one
        // repaint to cover them all.
        if (s->redraw) ListChanged(hwnd);
        return 0;
    case WM_SIZE:
        ListPlaceHeader(hwnd);
        ListChanged(hwnd);
        return 0;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        // Only the header's notifications are passed on; those from other children, such as a
        // label editor, get 0.
        if (nm && nm->hwndFrom == s->header) return ListOnHeaderNotify(hwnd, nm);
        return 0;
    }
    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(s->items.size());
    case LVM_INSERTITEMA: return ListInsertItem(hwnd, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMA: return ListGetItem(hwnd, reinterpret_cast<LVITEMA*>(lParam)) ? TRUE : FALSE;
    case LVM_SETITEMA: return ListSetItem(hwnd, reinterpret_cast<const LVITEMA*>(lParam)) ? TRUE : FALSE;
    case LVM_GETITEMTEXTA: return itemText(hwnd, index, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMTEXTA: return setItemText(hwnd, index, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_DELETEITEM: return ListDeleteItem(hwnd, index) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS: return ListDeleteAllItems(hwnd) ? TRUE : FALSE;
    case LVM_SETITEMSTATE: return setItemState(hwnd, index, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMSTATE:
        return ListValid(s, index) ? static_cast<LRESULT>(s->items[static_cast<size_t>(index)].state &
                                                          static_cast<UINT>(lParam))
                                   : 0;
    case LVM_GETNEXTITEM: return ListNextItem(hwnd, index, LOWORD(static_cast<uintptr_t>(lParam)));
    case LVM_GETSELECTEDCOUNT:
        // The selected items are counted afresh on each call, so no separate counter has to be
        // kept in step with the state bits.
        return std::count_if(s->items.begin(), s->items.end(),
                             [](const ListViewItem& i) { return (i.state & LVIS_SELECTED) != 0; });
    case LVM_FINDITEMA: return ListFindItem(hwnd, index, reinterpret_cast<const LVFINDINFOA*>(lParam));
    case LVM_SORTITEMS:
        return ListSortItems(hwnd, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam), false) ? TRUE
                                                                                                             : FALSE;
    case LVM_SORTITEMSEX:
        return ListSortItems(hwnd, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam), true) ? TRUE
                                                                                                            : FALSE;
    case LVM_SETIMAGELIST: return setImageList(hwnd, s, wParam, static_cast<HIMAGELIST>(static_cast<uint32_t>(lParam)));
    case LVM_GETIMAGELIST:
        return wParam == static_cast<WPARAM>(LVSIL_NORMAL)  ? s->normalImages
               : wParam == static_cast<WPARAM>(LVSIL_SMALL) ? s->smallImages
               : wParam == static_cast<WPARAM>(LVSIL_STATE) ? s->stateImages
                                                              : 0;
    case LVM_ENSUREVISIBLE: return ListEnsureVisible(hwnd, index, lParam != 0) ? TRUE : FALSE;
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        // The caller puts the LVIR_ code for the wanted part in r->left; it is passed by value, so
        // it has been read before the rectangle is filled in.
        return r && ListItemRect(hwnd, s, index, r->left, r) ? TRUE : FALSE;
    }
    case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info) return -1;
        info->iItem = ListHitTest(hwnd, s, info->pt, &info->flags, &info->iSubItem);
        // The item index is both stored in the structure and returned.
        return info->iItem;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = s->exStyle;
        // A zero mask means that all bits are replaced. With old style 0x21 and value 0x04, mask
        // 0x04 gives 0x25, while mask 0 gives 0x04.
        DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        s->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
        ListChanged(hwnd);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s->exStyle;
    case LVM_GETHEADER: return s->header;
    case LVM_INSERTCOLUMNA: return ListInsertColumn(hwnd, index, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_DELETECOLUMN: return ListDeleteColumn(hwnd, index) ? TRUE : FALSE;
    case LVM_SETCOLUMNA: return ListSetColumn(hwnd, index, reinterpret_cast<const LVCOLUMNA*>(lParam)) ? TRUE : FALSE;
    case LVM_GETCOLUMNA: return ListGetColumn(hwnd, index, reinterpret_cast<LVCOLUMNA*>(lParam)) ? TRUE : FALSE;
    case LVM_GETCOLUMNWIDTH: return ListColumnWidth(hwnd, index);
    case LVM_SETCOLUMNWIDTH:
        // The width is the low word read as signed, which keeps the special values: 0xFFFF becomes
        // -1 (LVSCW_AUTOSIZE) and 0xFFFE becomes -2 (LVSCW_AUTOSIZE_USEHEADER).
        return ListSetColumnWidth(hwnd, index, static_cast<int>(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)))))
                   ? TRUE
                   : FALSE;
    case LVM_GETSTRINGWIDTHA:
        return lParam ? ControlTextWidth(hwnd, reinterpret_cast<LPCSTR>(lParam)) : 0;
    case LVM_EDITLABELA:
        // Index -1 edits nothing: it cancels a running edit and answers 0.
        if (index == -1) {
            if (s->editor) ListEndLabelEdit(hwnd, true);
            return 0;
        }
        return ListValid(s, index) ? static_cast<LRESULT>(ListBeginLabelEdit(hwnd, index)) : 0;
    case LVM_GETEDITCONTROL: return IsWindow(s->editor) ? s->editor : 0;
    case LVM_GETTOPINDEX: return s->top;
    case LVM_GETCOUNTPERPAGE: return ListRowsPerPage(hwnd, s);
    case LVM_GETSELECTIONMARK: return s->mark;
    case LVM_SETSELECTIONMARK: {
        int old = s->mark;
        // Stored without a range check, and deletions can outdate it as well, so code that uses
        // the mark as an anchor tests it with ListValid first.
        s->mark = static_cast<int>(static_cast<int32_t>(lParam));
        return old;
    }
    case LVM_SETBKCOLOR:
        s->background = static_cast<COLORREF>(lParam);
        ListChanged(hwnd);
        return TRUE;
    case LVM_GETBKCOLOR: return s->background;
    case LVM_SETTEXTCOLOR:
        s->textColor = static_cast<COLORREF>(lParam);
        ListChanged(hwnd);
        return TRUE;
    // CLR_DEFAULT stays in the state and is resolved at each query, so the answer follows a change
    // of the system colours.
    case LVM_GETTEXTCOLOR: return s->textColor == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : s->textColor;
    case LVM_SETTEXTBKCOLOR:
        s->textBackground = static_cast<COLORREF>(lParam);
        ListChanged(hwnd);
        return TRUE;
    case LVM_GETTEXTBKCOLOR: return s->textBackground == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s->textBackground;
    case LVM_REDRAWITEMS:
        // The row range in wParam and lParam is not used; the whole control is repainted.
        ListChanged(hwnd);
        return TRUE;
    case WM_KEYDOWN: return ListViewOnKeyDown(hwnd, static_cast<int>(wParam));
    case WM_LBUTTONDOWN: onListMouseDown(hwnd, lParam, false, wParam); return 0;
    case WM_RBUTTONDOWN: onListMouseDown(hwnd, lParam, true, wParam); return 0;
    case WM_MOUSEMOVE: onListMouseMove(hwnd, wParam, lParam); return 0;
    case WM_LBUTTONUP: onListMouseUp(hwnd, false, wParam); return 0;
    case WM_RBUTTONUP: onListMouseUp(hwnd, true, wParam); return 0;
    case WM_LBUTTONDBLCLK: onListDoubleClick(hwnd, lParam, false); return 0;
    case WM_RBUTTONDBLCLK: onListDoubleClick(hwnd, lParam, true); return 0;
    case WM_TIMER:
        if (wParam == kListEditTimer) {
            // SetTimer repeats until it is killed, so the timer is stopped first and the label
            // edit is tried once.
            KillTimer(hwnd, kListEditTimer);
            ListViewUserEditTimer(hwnd);
        }
        return 0;
    case WM_SETFOCUS: {
        NMHDR nm;
        ListChanged(hwnd);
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

// Id 0 stands for "no item", which is why editing and editCandidate are cleared to 0: looking them
// up then gives -1. The search is linear.
int ListIndexOfId(const ListViewState* s, uint64_t id) {
    if (!s || !id) return -1;
    for (size_t i = 0; i < s->items.size(); ++i)
        if (s->items[i].id == id) return static_cast<int>(i);
    return -1;
}

// Tries the old index before searching, which is cheap when nothing has moved. If id 7 was at
// index 3 and item 0 is deleted, index 3 no longer holds id 7 and the search returns 2.
int ListRelocate(const ListViewState* s, int hint, uint64_t id) {
    if (ListValid(s, hint) && s->items[static_cast<size_t>(hint)].id == id) return hint;
    return ListIndexOfId(s, id);
}

// The view type is a number within the mask, not a flag: LVS_REPORT is 1 and LVS_LIST is 3, so
// testing the bit alone would take a list view for a report.
bool ListIsReport(HWND hwnd) { return (StyleOf(hwnd) & LVS_TYPEMASK) == LVS_REPORT; }

bool ListHeaderShown(HWND hwnd) { return ListIsReport(hwnd) && !(StyleOf(hwnd) & LVS_NOCOLUMNHEADER); }

// Gives 0 when the header is hidden or the state is gone, so callers can use the height as an
// offset without asking whether the header shows.
int ListHeaderHeight(HWND hwnd) {
    ListViewState* s = ListStateOf(hwnd);
    HeaderState* h = s ? HeaderStateOf(s->header) : nullptr;
    return h && ListHeaderShown(hwnd) ? h->height : 0;
}

// Accepts a window whose state is already gone, so callers may use it after a notification without
// checking first.
void ListChanged(HWND hwnd) {
    ListViewState* s = ListStateOf(hwnd);
    if (s && s->redraw) NativeControlChanged(hwnd);
}

WNDPROC ListViewProcedure() { return listViewProc; }

}  // namespace win32
