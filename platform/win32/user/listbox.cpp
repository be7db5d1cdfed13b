// The "ListBox" class: the LB_ messages over the item list. Sorted lists (LBS_SORT) insert by
// lstrcmpi, or by the owner's WM_COMPAREITEM when an owner-drawn list has no strings; such lists
// keep the item data in place of a text. Changes made by messages send no notification; owner-drawn
// lists ask their owner for item heights (WM_MEASUREITEM) and report removed items (WM_DELETEITEM).
#include "user/listbox_internal.h"

#include "platform/win32/dialog.h"

#include <algorithm>
#include <cstring>

namespace win32 {

// Answers the messages of a list box from a state object attached to its window in WM_NCCREATE and
// deleted in WM_NCDESTROY. The procedure at the end sends each message to a small helper that
// checks the index, changes the state and then reports the change. A single-selection list keeps
// its choice in the current index, while multiple and extended lists keep a mark on each item, so
// the helpers ask for the selection kind first. Messages to the owner run its code before they
// return, and that code may destroy the list, so the state is fetched again before it is used
// after such a call.
ListSelection ListSelectionKind(HWND hwnd) {
    DWORD style = StyleOf(hwnd);
    if (style & LBS_NOSEL) return ListSelection::None;
    // Tested before LBS_MULTIPLESEL, so a list with both styles counts as extended.
    if (style & LBS_EXTENDEDSEL) return ListSelection::Extended;
    if (style & LBS_MULTIPLESEL) return ListSelection::Multiple;
    return ListSelection::Single;
}

bool ListOwnerDrawn(HWND hwnd) { return (StyleOf(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// LBS_HASSTRINGS matters only for owner-drawn lists; a list that draws itself has strings whatever
// the bit says.
bool ListHasStrings(HWND hwnd) { return !ListOwnerDrawn(hwnd) || (StyleOf(hwnd) & LBS_HASSTRINGS); }

// Item marks win over the current index, which is used only when no item is marked. The result is
// empty for a null state or when neither gives a valid item.
std::vector<int> ListBoxSelection(const ListBoxState* s) {
    if (!s) return {};
    std::vector<int> out = s->items.selectedIndexes();
    if (out.empty() && s->items.valid(s->current)) out.push_back(s->current);
    return out;
}

int ListBoxVisibleCount(HWND hwnd, const ListBoxState* s) {
    RECT r;
    GetClientRect(hwnd, &r);
    // Counts whole rows only: a client height of 100 with 16-pixel items gives 6. Both limits of 1
    // matter: the inner one prevents a division by zero, the outer one keeps a very low window
    // showing one row.
    return std::max(1, static_cast<int>(r.bottom) / std::max(1, s->itemHeight));
}

// Scrolls as little as possible. With 6 visible rows and top 2, showing item 10 sets top to 5, so
// items 5 to 10 are in view; an item already in view leaves top alone.
void ListBoxShowItem(HWND hwnd, ListBoxState* s, int index) {
    if (!s->items.valid(index)) return;
    int visible = ListBoxVisibleCount(hwnd, s);
    if (index < s->top) s->top = index;
    if (index >= s->top + visible) s->top = index - visible + 1;
}

// Walks down from the top item, adding up heights, until y falls inside a row. With top 5 and
// 16-pixel rows, y 40 passes the rows ending at 16 and 32 and hits item 7. Returns -1 above the
// client area or below the last item.
int ListBoxItemAt(HWND hwnd, const ListBoxState* s, int y) {
    (void)hwnd;
    if (y < 0) return -1;
    int index = s->top;
    int at = 0;
    bool variable = (StyleOf(hwnd) & LBS_OWNERDRAWVARIABLE) != 0;
    while (s->items.valid(index)) {
        // A variable-height item that has no height of its own yet (0) takes the list's common
        // height.
        int h = variable && s->items.at(index).height > 0 ? s->items.at(index).height : s->itemHeight;
        if (y < at + h) return index;
        at += h;
        ++index;
    }
    return -1;
}

void ListBoxNotify(HWND hwnd, WORD code) {
    // Focus changes and lack of space are reported whatever the style; other codes, such as a
    // double click, need LBS_NOTIFY.
    bool always = code == LBN_SETFOCUS || code == LBN_KILLFOCUS || code == LBN_ERRSPACE;
    if (always || (StyleOf(hwnd) & LBS_NOTIFY)) NotifyParent(hwnd, code);
}

namespace {

int measureListBoxItem(HWND hwnd, int index, ULONG_PTR data, int fallback) {
    HWND parent = GetParent(hwnd);
    if (!parent) return fallback;
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = ControlId(hwnd);
    mis.itemID = static_cast<UINT>(index);
    RECT r;
    GetClientRect(hwnd, &r);
    mis.itemWidth = static_cast<UINT>(r.right);
    // Filled in beforehand, so an owner that leaves the structure alone gets the fallback height
    // back.
    mis.itemHeight = static_cast<UINT>(fallback);
    mis.itemData = data;
    SendMessageA(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    return static_cast<int>(mis.itemHeight);
}

void sendListBoxDeleteItem(HWND hwnd, int index, ULONG_PTR data) {
    if (ListOwnerDrawn(hwnd)) SendDeleteItem(hwnd, ODT_LISTBOX, index, data);
}

// The sorted insertion passes the existing item as a and the new one as b, so a positive answer
// puts the new item before a. Without a parent all items compare equal and a new one goes to the
// end.
int compareByOwner(HWND hwnd, const ListItem& a, const ListItem& b) {
    HWND parent = GetParent(hwnd);
    if (!parent) return 0;
    COMPAREITEMSTRUCT cis;
    cis.CtlType = ODT_LISTBOX;
    cis.CtlID = ControlId(hwnd);
    cis.hwndItem = hwnd;
    cis.itemID1 = 0;
    cis.itemData1 = a.data;
    // The new item has no index yet, so -1 stands in for it.
    cis.itemID2 = static_cast<UINT>(-1);
    cis.itemData2 = b.data;
    return static_cast<int>(SendMessageA(parent, WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)));
}

// Shared by LB_ADDSTRING and LB_INSERTSTRING. An unsorted index of -1 appends, and one beyond the
// end gives LB_ERR. When sorted is set, the given index is replaced by the position found.
LRESULT insertListBoxItem(HWND hwnd, ListBoxState* s, int index, LPARAM lParam, bool sorted) {
    ListItem item;
    if (ListHasStrings(hwnd))
        item.text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    else
        item.data = static_cast<ULONG_PTR>(lParam);
    if (sorted) {
        if (ListHasStrings(hwnd))
            index = s->items.sortedPosition(item, [](const ListItem& a, const ListItem& b) {
                return CompareListTexts(a.text, b.text);
            });
        else
            index = s->items.sortedPosition(item, [hwnd](const ListItem& a, const ListItem& b) {
                return compareByOwner(hwnd, a, b);
            });
    }
    // The comparison may have run the owner's code, so the old pointer may no longer be good.
    s = ListBoxStateOf(hwnd);
    if (!s) return LB_ERR;
    int at = s->items.insert(index, item);
    if (at < 0) return LB_ERR;
    // Keeps the same item selected when one is inserted at or before it: current 2 becomes 3 after
    // an insertion at 1. With no selection, current is -1 and stays so, as the position is at
    // least 0.
    if (s->current >= at) ++s->current;
    // The first item of an empty list must not push the caret or the anchor from 0 to 1, where
    // there is no item.
    if (s->caret >= at && s->items.count() > 1) ++s->caret;
    if (s->anchor >= at && s->items.count() > 1) ++s->anchor;
    if (StyleOf(hwnd) & LBS_OWNERDRAWVARIABLE) {
        // The item is already in the list while the owner is asked, so both the state and the
        // index are checked again before the height is stored.
        int h = measureListBoxItem(hwnd, at, item.data, s->itemHeight);
        if ((s = ListBoxStateOf(hwnd)) && s->items.valid(at)) s->items.at(at).height = h;
    }
    NativeControlChanged(hwnd);
    return at;
}

LRESULT deleteListBoxItem(HWND hwnd, ListBoxState* s, int index) {
    if (!s->items.valid(index)) return LB_ERR;
    // Copied before the erase, because the owner's WM_DELETEITEM needs it afterwards.
    ULONG_PTR data = s->items.at(index).data;
    s->items.erase(index);
    // Deleting the selected item leaves no selection rather than choosing a neighbour; a later
    // selection moves down one with its item.
    if (s->current == index)
        s->current = -1;
    else if (s->current > index)
        --s->current;
    if (s->caret > index) --s->caret;
    if (s->anchor > index) --s->anchor;
    // The upper limit is at least 0, so an emptied list puts caret and top at 0 and not at -1.
    s->caret = std::clamp(s->caret, 0, std::max(0, s->items.count() - 1));
    s->top = std::clamp(s->top, 0, std::max(0, s->items.count() - 1));
    NativeControlChanged(hwnd);
    sendListBoxDeleteItem(hwnd, index, data);
    // The answer is the number of items left, read after the owner has been told, or LB_ERR if the
    // list went away meanwhile.
    s = ListBoxStateOf(hwnd);
    return s ? s->items.count() : LB_ERR;
}

// The item data is copied and the list emptied before the owner hears of any removal, so its
// handler already sees an empty list. The loop at the end works on the copy and does not touch the
// state.
void resetListBoxContent(HWND hwnd, ListBoxState* s) {
    std::vector<ULONG_PTR> data;
    for (int i = 0; i < s->items.count(); ++i) data.push_back(s->items.at(i).data);
    s->items.clear();
    s->current = -1;
    s->caret = s->anchor = s->top = 0;
    NativeControlChanged(hwnd);
    for (size_t i = 0; i < data.size(); ++i) sendListBoxDeleteItem(hwnd, static_cast<int>(i), data[i]);
}

// Without strings the buffer receives the item data itself. With strings it must hold the length
// from LB_GETTEXTLEN plus one byte for the terminator, which the returned length leaves out. A
// null buffer only asks for the length.
LRESULT getText(HWND hwnd, const ListBoxState* s, int index, LPARAM buffer) {
    if (!s->items.valid(index)) return LB_ERR;
    if (!ListHasStrings(hwnd)) {
        if (buffer) std::memcpy(reinterpret_cast<void*>(buffer), &s->items.at(index).data, sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
    }
    const std::string& text = s->items.at(index).text;
    if (buffer) std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size());
}

int findListBoxItem(HWND hwnd, const ListBoxState* s, WPARAM start, LPARAM lParam, bool exact) {
    // Cut to 32 bits and read as signed, so a start of -1 stays -1 even when it arrives as
    // 0xFFFFFFFF in a wider WPARAM.
    int from = static_cast<int>(static_cast<int32_t>(start));
    if (!ListHasStrings(hwnd)) return s->items.findData(from, static_cast<ULONG_PTR>(lParam));
    std::string text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    return s->items.find(from, text, exact);
}

LRESULT setCurSel(HWND hwnd, ListBoxState* s, int index) {
    if (ListSelectionKind(hwnd) != ListSelection::Single) return LB_ERR;
    // Clearing the selection answers LB_ERR although it succeeds, so a caller can't tell it from a
    // failure by the result.
    if (index == -1) {
        s->current = -1;
        NativeControlChanged(hwnd);
        return LB_ERR;
    }
    if (!s->items.valid(index)) return LB_ERR;
    s->current = index;
    s->caret = s->anchor = index;
    ListBoxShowItem(hwnd, s, index);
    NativeControlChanged(hwnd);
    return index;
}

LRESULT setSel(HWND hwnd, ListBoxState* s, bool select, int index) {
    ListSelection kind = ListSelectionKind(hwnd);
    if (kind != ListSelection::Multiple && kind != ListSelection::Extended) return LB_ERR;
    // An index of -1 marks or unmarks the whole list and leaves the caret where it is; a single
    // index also moves the caret there.
    if (index == -1) {
        for (int i = 0; i < s->items.count(); ++i) s->items.at(i).selected = select;
    } else {
        if (!s->items.valid(index)) return LB_ERR;
        s->items.at(index).selected = select;
        s->caret = index;
    }
    NativeControlChanged(hwnd);
    return LB_OKAY;
}

LRESULT selItemRange(HWND hwnd, ListBoxState* s, bool select, int first, int last) {
    ListSelection kind = ListSelectionKind(hwnd);
    if (kind != ListSelection::Multiple && kind != ListSelection::Extended) return LB_ERR;
    // The ends may come in either order and are cut to the list: 5 and 2 in a list of 4 items mark
    // items 2 and 3.
    if (first > last) std::swap(first, last);
    for (int i = std::max(0, first); i <= last && i < s->items.count(); ++i) s->items.at(i).selected = select;
    NativeControlChanged(hwnd);
    return LB_OKAY;
}

LRESULT getSelItems(HWND hwnd, const ListBoxState* s, WPARAM max, LPARAM out) {
    ListSelection kind = ListSelectionKind(hwnd);
    if (kind != ListSelection::Multiple && kind != ListSelection::Extended) return LB_ERR;
    std::vector<int> sel = s->items.selectedIndexes();
    // Never writes more than the caller's max entries; the result is the number that fits, not the
    // number selected.
    size_t n = std::min(sel.size(), static_cast<size_t>(max));
    if (out) std::copy(sel.begin(), sel.begin() + static_cast<long>(n), reinterpret_cast<int*>(out));
    return static_cast<LRESULT>(n);
}

LRESULT listBoxItemRect(HWND hwnd, const ListBoxState* s, int index, LPARAM out) {
    if (!s->items.valid(index) || !out) return LB_ERR;
    bool variable = (StyleOf(hwnd) & LBS_OWNERDRAWVARIABLE) != 0;
    auto heightOf = [&](int i) {
        return variable && s->items.at(i).height > 0 ? s->items.at(i).height : s->itemHeight;
    };
    // Positions are relative to the top item, so items scrolled off above get negative ones: with
    // top 3 and 16-pixel rows, item 1 spans -32 to -16.
    int y = 0;
    if (index >= s->top)
        for (int i = s->top; i < index; ++i) y += heightOf(i);
    else
        for (int i = index; i < s->top; ++i) y -= heightOf(i);
    RECT client;
    GetClientRect(hwnd, &client);
    auto* r = reinterpret_cast<RECT*>(out);
    SetRect(r, 0, y, client.right, y + heightOf(index));
    return LB_OKAY;
}

LRESULT CALLBACK listBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) return common;
    if (message == WM_NCCREATE) {
        AttachControlState(hwnd, new ListBoxState);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    ListBoxState* s = ListBoxStateOf(hwnd);
    // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no state and get the
    // default handling.
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    // Many LB_ messages carry an index here; the sign must survive because -1 has a meaning of its
    // own in several of them.
    int index = static_cast<int>(static_cast<int32_t>(wParam));
    switch (message) {
    case WM_CREATE:
        // Fixed-height lists ask the owner once, here; variable ones ask for each item as it is
        // inserted.
        if (StyleOf(hwnd) & LBS_OWNERDRAWFIXED) {
            int h = measureListBoxItem(hwnd, 0, 0, s->itemHeight);
            if ((s = ListBoxStateOf(hwnd))) s->itemHeight = std::max(1, h);
        }
        return 0;
    case WM_DESTROY:
        // The state is fetched anew on each round, since the owner's handler runs in between and
        // may change or remove it.
        if (ListOwnerDrawn(hwnd))
            for (int i = 0; (s = ListBoxStateOf(hwnd)) && i < s->items.count(); ++i)
                sendListBoxDeleteItem(hwnd, i, s->items.at(i).data);
        return 0;
    case WM_NCDESTROY: DeleteControlState(hwnd); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: return insertListBoxItem(hwnd, s, -1, lParam, (StyleOf(hwnd) & LBS_SORT) != 0);
    case LB_INSERTSTRING: return insertListBoxItem(hwnd, s, index, lParam, false);
    case LB_DELETESTRING: return deleteListBoxItem(hwnd, s, index);
    case LB_RESETCONTENT: resetListBoxContent(hwnd, s); return LB_OKAY;
    case LB_GETCOUNT: return s->items.count();
    case LB_GETTEXT: return getText(hwnd, s, index, lParam);
    case LB_GETTEXTLEN:
        if (!s->items.valid(index)) return LB_ERR;
        return ListHasStrings(hwnd) ? static_cast<LRESULT>(s->items.at(index).text.size())
                                    : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case LB_SETITEMDATA:
        if (!s->items.valid(index)) return LB_ERR;
        s->items.at(index).data = static_cast<ULONG_PTR>(lParam);
        return LB_OKAY;
    case LB_GETITEMDATA: return s->items.valid(index) ? static_cast<LRESULT>(s->items.at(index).data) : LB_ERR;
    case LB_SETCURSEL: return setCurSel(hwnd, s, index);
    case LB_GETCURSEL:
        if (ListSelectionKind(hwnd) == ListSelection::Single) return s->items.valid(s->current) ? s->current : LB_ERR;
        // Lists without single selection answer with the caret, or 0 when nothing is marked, so 0
        // does not prove that item 0 is selected.
        return s->items.selectedIndexes().empty() ? 0 : s->caret;
    // The parameters are swapped compared with most messages here: wParam is the flag and lParam
    // the index.
    case LB_SETSEL: return setSel(hwnd, s, wParam != 0, static_cast<int>(static_cast<int32_t>(lParam)));
    case LB_GETSEL:
        if (!s->items.valid(index)) return LB_ERR;
        if (ListSelectionKind(hwnd) == ListSelection::Single) return s->current == index ? 1 : 0;
        return s->items.at(index).selected ? 1 : 0;
    case LB_GETSELCOUNT: {
        ListSelection kind = ListSelectionKind(hwnd);
        if (kind != ListSelection::Multiple && kind != ListSelection::Extended) return LB_ERR;
        return static_cast<LRESULT>(s->items.selectedIndexes().size());
    }
    case LB_GETSELITEMS: return getSelItems(hwnd, s, wParam, lParam);
    case LB_SELITEMRANGE:
        // Both ends are 16-bit halves of lParam, so they can't be negative and -1 has no special
        // meaning here.
        return selItemRange(hwnd, s, wParam != 0, LOWORD(static_cast<uintptr_t>(lParam)),
                            HIWORD(static_cast<uintptr_t>(lParam)));
    case LB_FINDSTRING: return findListBoxItem(hwnd, s, wParam, lParam, false);
    case LB_FINDSTRINGEXACT: return findListBoxItem(hwnd, s, wParam, lParam, true);
    case LB_SELECTSTRING: {
        if (ListSelectionKind(hwnd) != ListSelection::Single) return LB_ERR;
        int found = findListBoxItem(hwnd, s, wParam, lParam, false);
        return found < 0 ? LB_ERR : setCurSel(hwnd, s, found);
    }
    case LB_SETTOPINDEX:
        // An empty list has no valid index, but 0 is accepted there because top rests at 0.
        if (!s->items.valid(index) && !(index == 0 && s->items.count() == 0)) return LB_ERR;
        s->top = index;
        NativeControlChanged(hwnd);
        return LB_OKAY;
    case LB_GETTOPINDEX: return s->top;
    case LB_SETCARETINDEX:
        if (!s->items.valid(index)) return LB_ERR;
        s->caret = index;
        ListBoxShowItem(hwnd, s, index);
        NativeControlChanged(hwnd);
        return LB_OKAY;
    case LB_GETCARETINDEX:
        if (ListSelectionKind(hwnd) == ListSelection::Single && s->items.valid(s->current)) return s->current;
        return s->caret;
    case LB_SETANCHORINDEX:
        if (!s->items.valid(index)) return LB_ERR;
        s->anchor = index;
        return LB_OKAY;
    case LB_GETANCHORINDEX: return s->anchor;
    case LB_SETITEMHEIGHT: {
        int h = LOWORD(static_cast<uintptr_t>(lParam));
        // Only heights of 1 to 255 are accepted. Without LBS_OWNERDRAWVARIABLE the height applies
        // to the whole list and the index is ignored.
        if (h <= 0 || h > 255) return LB_ERR;
        if (StyleOf(hwnd) & LBS_OWNERDRAWVARIABLE) {
            if (!s->items.valid(index)) return LB_ERR;
            s->items.at(index).height = h;
        } else {
            s->itemHeight = h;
        }
        NativeControlChanged(hwnd);
        return LB_OKAY;
    }
    case LB_GETITEMHEIGHT:
        if ((StyleOf(hwnd) & LBS_OWNERDRAWVARIABLE) && s->items.valid(index) && s->items.at(index).height > 0)
            return s->items.at(index).height;
        return s->itemHeight;
    case LB_GETITEMRECT: return listBoxItemRect(hwnd, s, index, lParam);
    case LB_ITEMFROMPOINT: {
        int hit = ListBoxItemAt(hwnd, s, GET_Y_LPARAM(lParam));
        // The high word tells a miss from a hit. A miss names the last item, so below a list of 5
        // the answer is 4 with 1 in the high word; an empty list gives 0 with 1.
        if (hit < 0) return MAKELRESULT(static_cast<WORD>(std::max(0, s->items.count() - 1)), 1);
        return MAKELRESULT(static_cast<WORD>(hit), 0);
    }
    case LB_SETTABSTOPS: {
        s->tabStops.clear();
        const int* stops = reinterpret_cast<const int*>(lParam);
        // A null array or a count of 0 leaves the list with no tab stops of its own.
        for (WPARAM i = 0; stops && i < wParam; ++i) s->tabStops.push_back(stops[i]);
        NativeControlChanged(hwnd);
        return TRUE;
    }
    case LB_SETHORIZONTALEXTENT:
        s->horizontalExtent = static_cast<int>(wParam);
        NativeControlChanged(hwnd);
        return 0;
    case LB_GETHORIZONTALEXTENT: return s->horizontalExtent;
    case LB_SETCOLUMNWIDTH: s->columnWidth = static_cast<int>(wParam); return 0;
    case WM_KEYDOWN: return ListBoxOnKeyDown(hwnd, static_cast<int>(wParam));
    case WM_CHAR: return ListBoxOnChar(hwnd, static_cast<char>(wParam));
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        // Moving the focus sends messages to other windows, whose handlers may have destroyed this
        // list.
        if (!(s = ListBoxStateOf(hwnd))) return 0;
        int hit = ListBoxItemAt(hwnd, s, GET_Y_LPARAM(lParam));
        if (hit >= 0) ListBoxUserPick(hwnd, hit, (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        // A double click on the empty space below the items is not reported.
        if (ListBoxItemAt(hwnd, s, GET_Y_LPARAM(lParam)) >= 0) ListBoxNotify(hwnd, LBN_DBLCLK);
        return 0;
    case WM_SETFOCUS:
        NativeControlChanged(hwnd);
        ListBoxNotify(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS: ListBoxNotify(hwnd, LBN_KILLFOCUS); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDPROC ListBoxProcedure() { return listBoxProc; }

}  // namespace win32
