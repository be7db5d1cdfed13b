// The "ComboBox" class: the CB_ messages over one window that holds the item list, the selection,
// the edit field (CBS_SIMPLE, CBS_DROPDOWN) and the dropped state. Changes made by messages send no
// notification except CB_SHOWDROPDOWN (CBN_DROPDOWN, CBN_CLOSEUP); selecting an item shows its text
// in the edit field.
#include "user/combobox_internal.h"

#include "platform/win32/dialog.h"

#include <algorithm>
#include <cstring>

namespace win32 {

// Drives combo boxes from one ComboBoxState per window, looked up by handle for each message.
// Helpers change the items, selection or edit text first, then call NativeControlChanged, and
// notify the parent after that; opening is the exception, as the parent hears of it before the
// list drops. A parent's handler may destroy the control, so code that goes on after a
// notification fetches the state again or tests the window. Owner-drawn boxes without
// CBS_HASSTRINGS keep a data value per item instead of text, which changes how items are inserted,
// found and read.
bool ComboHasStrings(HWND hwnd) {
    DWORD style = StyleOf(hwnd);
    return !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (style & CBS_HASSTRINGS);
}

// With an edit field the text is whatever was typed and need not match an item. Otherwise it comes
// from the selected item, and is empty with no selection or with items that hold only data.
std::string ComboFieldText(HWND hwnd, const ComboBoxState* s) {
    if (ComboHasEdit(hwnd)) return s->edit.text();
    return s->items.valid(s->current) && ComboHasStrings(hwnd) ? s->items.at(s->current).text : std::string();
}

void ComboSelect(HWND hwnd, ComboBoxState* s, int index) {
    // An invalid index, including -1, clears the selection and with it the edit field.
    s->current = s->items.valid(index) ? index : -1;
    if (ComboHasEdit(hwnd)) {
        s->edit.setText(s->current >= 0 ? s->items.at(s->current).text : std::string());
        s->edit.select(0, -1);
    }
    if (s->current >= 0) {
        // The list scrolls up only: with top 5, selecting item 2 makes top 2, while selecting item
        // 9 leaves it at 5.
        if (s->current < s->top) s->top = s->current;
    }
    NativeControlChanged(hwnd);
}

void ComboOpen(HWND hwnd) {
    ComboBoxState* s = ComboBoxStateOf(hwnd);
    if (!s || s->dropped || ComboKind(hwnd) == CBS_SIMPLE) return;
    // Sent while the list is still closed, so the parent can fill it in its CBN_DROPDOWN handler.
    // That handler may also destroy the box, hence the new lookup.
    NotifyParent(hwnd, CBN_DROPDOWN);
    if (!(s = ComboBoxStateOf(hwnd))) return;
    s->dropped = true;
    NativeControlChanged(hwnd);
}

void ComboClose(HWND hwnd, bool chosen) {
    ComboBoxState* s = ComboBoxStateOf(hwnd);
    if (!s || !s->dropped) return;
    // Cleared before the parent is told, so a handler that moves the focus, and so calls
    // ComboClose again through WM_KILLFOCUS, finds the list already closed. CBN_SELENDOK or
    // CBN_SELENDCANCEL comes before CBN_CLOSEUP.
    s->dropped = false;
    NativeControlChanged(hwnd);
    NotifyParent(hwnd, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (IsWindow(hwnd)) NotifyParent(hwnd, CBN_CLOSEUP);
}

namespace {

int measureComboItem(HWND hwnd, int index, int fallback) {
    HWND parent = GetParent(hwnd);
    if (!parent) return fallback;
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = ControlId(hwnd);
    mis.itemID = static_cast<UINT>(index);
    // Filled in beforehand, so a parent that ignores WM_MEASUREITEM leaves the present height; an
    // answer of 0 becomes 1.
    mis.itemHeight = static_cast<UINT>(fallback);
    SendMessageA(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    return std::max(1, static_cast<int>(mis.itemHeight));
}

void sendComboDeleteItem(HWND hwnd, int index, ULONG_PTR data) {
    if (StyleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) SendDeleteItem(hwnd, ODT_COMBOBOX, index, data);
}

LRESULT insertComboItem(HWND hwnd, ComboBoxState* s, int index, LPARAM lParam, bool sorted) {
    ListItem item;
    if (ComboHasStrings(hwnd))
        item.text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    else
        item.data = static_cast<ULONG_PTR>(lParam);
    // Items without strings have no text to compare, so even with CBS_SORT they are placed at the
    // index given, which CB_ADDSTRING passes as -1 for the end.
    if (sorted && ComboHasStrings(hwnd))
        index = s->items.sortedPosition(item, [](const ListItem& a, const ListItem& b) {
            return CompareListTexts(a.text, b.text);
        });
    int at = s->items.insert(index, item);
    if (at < 0) return CB_ERR;
    // Keeps the same item selected: with current 2, inserting at 1 moves it to 3, while inserting
    // at 3 leaves it at 2.
    if (s->current >= at) ++s->current;
    NativeControlChanged(hwnd);
    return at;
}

LRESULT deleteComboItem(HWND hwnd, ComboBoxState* s, int index) {
    if (!s->items.valid(index)) return CB_ERR;
    // Read before the erase, because WM_DELETEITEM must still carry the value of the item that is
    // gone.
    ULONG_PTR data = s->items.at(index).data;
    s->items.erase(index);
    // Deleting the selected item leaves no selection; with current 4, deleting item 1 makes it 3.
    // The edit field's text is not touched.
    if (s->current == index)
        s->current = -1;
    else if (s->current > index)
        --s->current;
    NativeControlChanged(hwnd);
    sendComboDeleteItem(hwnd, index, data);
    // The parent may have destroyed the box while handling WM_DELETEITEM; the count is read from
    // the state found afterwards.
    s = ComboBoxStateOf(hwnd);
    return s ? s->items.count() : CB_ERR;
}

void resetComboContent(HWND hwnd, ComboBoxState* s) {
    // The values are copied out first, so the parent sees an empty list during WM_DELETEITEM and
    // the last loop no longer needs the state.
    std::vector<ULONG_PTR> data;
    for (int i = 0; i < s->items.count(); ++i) data.push_back(s->items.at(i).data);
    s->items.clear();
    s->current = -1;
    s->top = 0;
    s->edit.setText(std::string());
    NativeControlChanged(hwnd);
    for (size_t i = 0; i < data.size(); ++i) sendComboDeleteItem(hwnd, static_cast<int>(i), data[i]);
}

int findComboItem(HWND hwnd, const ComboBoxState* s, WPARAM start, LPARAM lParam, bool exact) {
    // Cut to a signed 32-bit number, so a start of -1 stays -1 whether it was passed as 0xFFFFFFFF
    // or in full width.
    int from = static_cast<int>(static_cast<int32_t>(start));
    if (!ComboHasStrings(hwnd)) return s->items.findData(from, static_cast<ULONG_PTR>(lParam));
    return s->items.find(from, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", exact);
}

LRESULT getLbText(HWND hwnd, const ComboBoxState* s, int index, LPARAM buffer) {
    if (!s->items.valid(index)) return CB_ERR;
    if (!ComboHasStrings(hwnd)) {
        // An item without text yields its data value, so the buffer must have room for a
        // ULONG_PTR.
        if (buffer) std::memcpy(reinterpret_cast<void*>(buffer), &s->items.at(index).data, sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
    }
    const std::string& text = s->items.at(index).text;
    // The caller's buffer must hold the length and one more byte: "abc" writes 4 bytes and returns
    // 3. A null buffer just asks for the length.
    if (buffer) std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size());
}

LRESULT getEditSel(const ComboBoxState* s, WPARAM wParam, LPARAM lParam) {
    auto start = static_cast<DWORD>(s->edit.selectionStart());
    auto end = static_cast<DWORD>(s->edit.selectionEnd());
    // The pointers receive full 32-bit positions, while the result keeps 16 bits of each: a start
    // of 70000 shows there as 4464.
    if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
    if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
    return MAKELRESULT(static_cast<WORD>(start), static_cast<WORD>(end));
}

LRESULT comboDialogCode(HWND hwnd, const ComboBoxState* s, LPARAM lParam) {
    LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS | (ComboHasEdit(hwnd) ? DLGC_HASSETSEL : 0);
    // The dialog manager passes the message it is asking about, or null when it asks in general.
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    // An open list takes Enter and Escape to close itself.
    if (s->dropped && msg && msg->message == WM_KEYDOWN &&
        (msg->wParam == static_cast<WPARAM>(VK_RETURN) || msg->wParam == static_cast<WPARAM>(VK_ESCAPE)))
        code |= DLGC_WANTMESSAGE;
    return code;
}

LRESULT CALLBACK comboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) return common;
    // Handled before the lookup below, since there is no state until this message attaches one.
    if (message == WM_NCCREATE) {
        auto* s = new ComboBoxState;
        AttachControlState(hwnd, s);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    ComboBoxState* s = ComboBoxStateOf(hwnd);
    // Before WM_NCCREATE and after WM_NCDESTROY there is no state, and the default procedure takes
    // over. The cases below can therefore start using s without a test.
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    // Read as signed, because -1 has a meaning of its own in several messages, such as no
    // selection or the field's height.
    int index = static_cast<int>(static_cast<int32_t>(wParam));
    switch (message) {
    case WM_CREATE:
        if (StyleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            // Item -1 asks for the height of the field and item 0 for that of the list rows; one
            // row height serves the whole list, even with CBS_OWNERDRAWVARIABLE.
            int field = measureComboItem(hwnd, -1, s->fieldHeight);
            int item = measureComboItem(hwnd, 0, s->itemHeight);
            if ((s = ComboBoxStateOf(hwnd))) {
                s->fieldHeight = field;
                s->itemHeight = item;
            }
        }
        return 0;
    case WM_DESTROY:
        // The state and the count are read anew on each round, as the parent's WM_DELETEITEM
        // handler may change the list or destroy the box.
        for (int i = 0; (s = ComboBoxStateOf(hwnd)) && i < s->items.count(); ++i)
            sendComboDeleteItem(hwnd, i, s->items.at(i).data);
        return 0;
    case WM_NCDESTROY: DeleteControlState(hwnd); return 0;
    case WM_GETDLGCODE: return comboDialogCode(hwnd, s, lParam);
    case WM_SETTEXT:
        // Without an edit field the text follows the selection and can't be set.
        if (!ComboHasEdit(hwnd)) return CB_ERR;
        s->edit.setText(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
        DefWindowProcA(hwnd, message, wParam, lParam);
        NativeControlChanged(hwnd);
        return TRUE;
    case WM_GETTEXT: return CopyTextToBuffer(ComboFieldText(hwnd, s), wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(ComboFieldText(hwnd, s).size());
    case CB_ADDSTRING: return insertComboItem(hwnd, s, -1, lParam, (StyleOf(hwnd) & CBS_SORT) != 0);
    case CB_INSERTSTRING: return insertComboItem(hwnd, s, index, lParam, false);
    case CB_DELETESTRING: return deleteComboItem(hwnd, s, index);
    case CB_RESETCONTENT: resetComboContent(hwnd, s); return CB_OKAY;
    case CB_GETCOUNT: return s->items.count();
    case CB_GETLBTEXT: return getLbText(hwnd, s, index, lParam);
    case CB_GETLBTEXTLEN:
        if (!s->items.valid(index)) return CB_ERR;
        return ComboHasStrings(hwnd) ? static_cast<LRESULT>(s->items.at(index).text.size())
                                     : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case CB_SETITEMDATA:
        if (!s->items.valid(index)) return CB_ERR;
        s->items.at(index).data = static_cast<ULONG_PTR>(lParam);
        return CB_OKAY;
    case CB_GETITEMDATA: return s->items.valid(index) ? static_cast<LRESULT>(s->items.at(index).data) : CB_ERR;
    case CB_SETCURSEL:
        // An index of -1 is a valid request to clear the selection, yet it returns CB_ERR as well,
        // so that result alone doesn't show a failure.
        if (index != -1 && !s->items.valid(index)) return CB_ERR;
        ComboSelect(hwnd, s, index);
        return index == -1 ? CB_ERR : index;
    case CB_GETCURSEL: return s->items.valid(s->current) ? s->current : CB_ERR;
    case CB_FINDSTRING: return findComboItem(hwnd, s, wParam, lParam, false);
    case CB_FINDSTRINGEXACT: return findComboItem(hwnd, s, wParam, lParam, true);
    case CB_SELECTSTRING: {
        int found = findComboItem(hwnd, s, wParam, lParam, false);
        // When nothing matches, the selection and the edit field stay as they were.
        if (found < 0) return CB_ERR;
        ComboSelect(hwnd, s, found);
        return found;
    }
    case CB_LIMITTEXT:
        if (!ComboHasEdit(hwnd)) return CB_ERR;
        // A limit of 0 stands for the largest one. Text already in the field is not shortened
        // here.
        s->limit = wParam ? static_cast<size_t>(static_cast<uint32_t>(wParam)) : 0x7FFFFFFEu;
        NativeControlChanged(hwnd);
        return TRUE;
    case CB_GETEDITSEL: return ComboHasEdit(hwnd) ? getEditSel(s, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
        if (!ComboHasEdit(hwnd)) return CB_ERR;
        // The casts to SHORT keep the sign: an lParam of 0xFFFF0000 gives start 0 and end -1.
        s->edit.select(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam))),
                       static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam))));
        NativeControlChanged(hwnd);
        return TRUE;
    case CB_SHOWDROPDOWN:
        if (wParam)
            ComboOpen(hwnd);
        else if (s->dropped) {
            // Closed here and not through ComboClose, which would also send CBN_SELENDCANCEL or
            // CBN_SELENDOK; a close by message sends CBN_CLOSEUP alone.
            s->dropped = false;
            NativeControlChanged(hwnd);
            NotifyParent(hwnd, CBN_CLOSEUP);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
    case CB_SETEXTENDEDUI: s->extendedUI = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return s->extendedUI ? TRUE : FALSE;
    case CB_SETDROPPEDWIDTH:
        s->droppedWidth = static_cast<int>(wParam);
        NativeControlChanged(hwnd);
        return s->droppedWidth;
    case CB_GETDROPPEDWIDTH: {
        RECT r;
        GetWindowRect(hwnd, &r);
        // The width set is a minimum: with 100 set on a box 150 wide, the answer is 150.
        return std::max<LRESULT>(s->droppedWidth, r.right - r.left);
    }
    case CB_GETDROPPEDCONTROLRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!out) return CB_ERR;
        GetWindowRect(hwnd, out);
        // Between 1 and 8 rows are counted. With a field of 20 and rows of 16, thirty items give
        // 20 + 128 + 2 = 150, and an empty list gives 20 + 16 + 2 = 38.
        out->bottom = out->top + s->fieldHeight + s->itemHeight * std::clamp(s->items.count(), 1, 8) + 2;
        return TRUE;
    }
    case CB_SETITEMHEIGHT: {
        int h = static_cast<int>(lParam);
        if (h <= 0 || h > 255) return CB_ERR;
        // Any index other than -1 sets the height shared by all rows; the index isn't checked
        // against the list.
        if (index == -1)
            s->fieldHeight = h;
        else
            s->itemHeight = h;
        return CB_OKAY;
    }
    case CB_GETITEMHEIGHT: return index == -1 ? s->fieldHeight : s->itemHeight;
    case CB_SETTOPINDEX:
        if (!s->items.valid(index)) return CB_ERR;
        s->top = index;
        return CB_OKAY;
    case CB_GETTOPINDEX: return s->top;
    case CB_SETHORIZONTALEXTENT: s->horizontalExtent = static_cast<int>(wParam); return 0;
    case CB_GETHORIZONTALEXTENT: return s->horizontalExtent;
    case WM_CHAR: return ComboOnChar(hwnd, static_cast<char>(wParam));
    case WM_KEYDOWN: return ComboOnKeyDown(hwnd, static_cast<int>(wParam), false);
    case WM_SYSKEYDOWN:
        // Alt with the up or down arrow belongs to the combo box; other Alt keys go on to the
        // default handling.
        if (wParam == static_cast<WPARAM>(VK_DOWN) || wParam == static_cast<WPARAM>(VK_UP))
            return ComboOnKeyDown(hwnd, static_cast<int>(wParam), true);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // Taking the focus runs other handlers, so the state is looked up again. A click on an
        // open list closes it as a cancel, and a CBS_SIMPLE box has nothing to drop.
        if ((s = ComboBoxStateOf(hwnd)) && ComboKind(hwnd) != CBS_SIMPLE) {
            if (s->dropped)
                ComboClose(hwnd, false);
            else
                ComboOpen(hwnd);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        if (ComboKind(hwnd) == CBS_SIMPLE) NotifyParent(hwnd, CBN_DBLCLK);
        return 0;
    case WM_SETFOCUS:
        NativeControlChanged(hwnd);
        NotifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Leaving the box cancels an open list, so its closing notifications reach the parent
        // before CBN_KILLFOCUS. One of them may destroy the box, which the next test catches.
        ComboClose(hwnd, false);
        if (IsWindow(hwnd)) NotifyParent(hwnd, CBN_KILLFOCUS);
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDPROC ComboBoxProcedure() { return comboBoxProc; }

}  // namespace win32
