// The "ToolbarWindow32" class: one row of buttons along the top (CCS_BOTTOM: bottom) of its parent
// (with CCS_VERT one column, placed by its owner),
// each showing an image of the bitmaps added to the tool bar. A click on an enabled button changes
// a check button's state first and then sends WM_COMMAND to the parent. With TBSTYLE_TOOLTIPS the
// tool bar owns a tooltip control with one callback tool per button; the tooltip's TTN_GETDISPINFO
// reaches the tool bar, which hands it to its parent.
#include "comctl/commctrl_bars_internal.h"

#include "platform/win32/gdi.h"

#include <algorithm>

namespace win32 {

namespace {

constexpr int kSeparatorWidth = 8;
constexpr int kToolbarPadding = 2;  // above and below the buttons

// A bitmap holding count images side by side. owned marks a bitmap loaded by addBitmap, which
// WM_NCDESTROY must delete; a handle supplied by the program stays the program's.
struct Strip {
    HBITMAP bitmap = 0;
    int count = 0;
    bool owned = false;
};

// imageCount is the sum of the strips' counts, since image indices run on from one strip to the
// next. pressed is a button index or -1 and must follow insertions and deletions. placing stops
// placeToolbar from entering itself.
struct ToolbarState : ControlState {
    std::vector<TBBUTTON> buttons;
    std::vector<Strip> strips;
    int imageCount = 0;
    SIZE buttonSize{24, 22};
    SIZE bitmapSize{16, 15};
    HWND tooltip = 0;
    bool ownsTooltip = false;
    std::vector<int> toolIds;  // the tools this tool bar gave its tooltip
    int pressed = -1;
    bool placing = false;
};

ToolbarState* toolbarState(HWND hwnd) { return StateAs<ToolbarState>(hwnd); }

bool isSeparator(const TBBUTTON& b) { return (b.fsStyle & TBSTYLE_SEP) != 0; }

// Gives one rectangle per button, in the same order, so that an index works for both lists. In a
// row, a button, a plain separator and a button of the default size span x 0 to 24, 24 to 32 and
// 32 to 56, with y from 2 to 24.
std::vector<RECT> buttonRects(HWND hwnd, const ToolbarState& s) {
    const bool column = (StyleOf(hwnd) & CCS_VERT) != 0;
    std::vector<RECT> rects;
    int along = 0;
    for (const TBBUTTON& b : s.buttons) {
        RECT r;
        // A hidden button gets an empty rectangle and takes no room. It must still be pushed, or
        // the rectangles after it would belong to the wrong buttons.
        if (b.fsState & TBSTATE_HIDDEN) {
            SetRectEmpty(&r);
        } else if (column) {
            // For a separator iBitmap is a length in pixels, not an image index; zero or less
            // selects the default of 8.
            int height = isSeparator(b) ? (b.iBitmap > 0 ? b.iBitmap : kSeparatorWidth) : s.buttonSize.cy;
            SetRect(&r, kToolbarPadding, along, kToolbarPadding + s.buttonSize.cx, along + height);
            along += height;
        } else {
            int width = isSeparator(b) ? (b.iBitmap > 0 ? b.iBitmap : kSeparatorWidth) : s.buttonSize.cx;
            SetRect(&r, along, kToolbarPadding, along + width, kToolbarPadding + s.buttonSize.cy);
            along += width;
        }
        rects.push_back(r);
    }
    return rects;
}

// Most messages name a button by command, not position. The first match wins when commands repeat,
// and separators are skipped so that their idCommand cannot hide a real button.
int indexOfCommand(const ToolbarState& s, WPARAM command) {
    for (size_t i = 0; i < s.buttons.size(); ++i)
        if (!isSeparator(s.buttons[i]) && s.buttons[i].idCommand == static_cast<int>(command))
            return static_cast<int>(i);
    return -1;
}

// A disabled button still counts as hit, so callers must test TBSTATE_ENABLED themselves. Hidden
// buttons cannot be hit, because no point lies in an empty rectangle.
int toolbarHitTest(HWND hwnd, const ToolbarState& s, POINT p) {
    std::vector<RECT> rects = buttonRects(hwnd, s);
    for (size_t i = 0; i < rects.size(); ++i)
        if (!isSeparator(s.buttons[i]) && PtInRect(&rects[i], p)) return static_cast<int>(i);
    return -1;
}

void placeToolbar(HWND hwnd, ToolbarState* s) {
    DWORD style = StyleOf(hwnd);
    HWND parent = GetParent(hwnd);
    // SetWindowPos below can send WM_SIZE, which calls this function again; placing ends that
    // inner call at once.
    if ((style & CCS_NORESIZE) || !parent || s->placing) return;
    RECT client, own;
    GetClientRect(parent, &client);
    GetWindowRect(hwnd, &own);
    // GetWindowRect answers in screen coordinates, but a child is placed in its parent's client
    // coordinates. The converted y is what CCS_NOPARENTALIGN keeps.
    POINT at{own.left, own.top};
    ScreenToClient(parent, &at);
    int height = s->buttonSize.cy + 2 * kToolbarPadding;
    int y = at.y;
    // CCS_BOTTOM shares its bits with other placement styles, so both low bits are compared as a
    // whole. With 22 pixel buttons the height is 22 + 4 = 26, and in a client area 300 high a
    // bottom bar starts at y = 274.
    if (!(style & CCS_NOPARENTALIGN)) y = (style & 0x3) == CCS_BOTTOM ? client.bottom - height : 0;
    s->placing = true;
    SetWindowPos(hwnd, 0, 0, y, client.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
    s->placing = false;
}

// Works from the recorded ids, not the buttons, because by now the buttons may have been deleted
// or replaced. The tooltip may belong to the program and be gone already, hence the IsWindow test.
void removeTools(HWND hwnd, ToolbarState* s) {
    if (s->tooltip && IsWindow(s->tooltip)) {
        TOOLINFOA info;
        info.hwnd = hwnd;
        for (int id : s->toolIds) {
            info.uId = static_cast<UINT_PTR>(id);
            SendMessageA(s->tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
        }
    }
    s->toolIds.clear();
}

// The tooltip knows one callback tool per visible button, at the button's place.
void syncTools(HWND hwnd, ToolbarState* s) {
    if (!s->tooltip || !IsWindow(s->tooltip)) return;
    // All tools are withdrawn and added again, since one insertion, deletion or hidden button can
    // move every button after it.
    removeTools(hwnd, s);
    TOOLINFOA info;
    info.hwnd = hwnd;
    std::vector<RECT> rects = buttonRects(hwnd, *s);
    for (size_t i = 0; i < s->buttons.size(); ++i) {
        const TBBUTTON& b = s->buttons[i];
        if (isSeparator(b) || (b.fsState & TBSTATE_HIDDEN)) continue;
        info.uId = static_cast<UINT_PTR>(b.idCommand);
        info.rect = rects[i];
        info.lpszText = LPSTR_TEXTCALLBACKA;
        SendMessageA(s->tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
        s->toolIds.push_back(b.idCommand);
    }
}

// For changes that can alter the buttons' places, sizes or commands. A change of check or pressed
// state moves nothing and calls NativeControlChanged alone.
void toolbarChanged(HWND hwnd, ToolbarState* s) {
    syncTools(hwnd, s);
    NativeControlChanged(hwnd);
}

// A check group is the run of TBSTYLE_CHECKGROUP buttons around a button.
void checkInGroup(ToolbarState* s, int index) {
    // TBSTYLE_CHECKGROUP combines several bits, so it must match completely; a plain check button
    // shares one of them and would pass a simple bit test.
    auto inGroup = [s](int i) {
        return (s->buttons[static_cast<size_t>(i)].fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP;
    };
    // The run grows both ways until a button outside the group, such as a separator, ends it. If
    // buttons 2 to 4 form the run and 3 is chosen, all three are cleared and then 3 is set. index
    // must be valid.
    int first = index, last = index;
    while (first > 0 && inGroup(first - 1)) --first;
    while (last + 1 < static_cast<int>(s->buttons.size()) && inGroup(last + 1)) ++last;
    for (int i = first; i <= last; ++i) s->buttons[static_cast<size_t>(i)].fsState &= ~TBSTATE_CHECKED;
    s->buttons[static_cast<size_t>(index)].fsState |= TBSTATE_CHECKED;
}

// Checking a group button clears the others of its run. Unchecking clears just that button, so a
// program can leave a group with none checked. No WM_COMMAND is sent, unlike for a click.
LRESULT setToolCheck(HWND hwnd, ToolbarState* s, WPARAM command, bool check) {
    int index = indexOfCommand(*s, command);
    if (index < 0) return FALSE;
    TBBUTTON& b = s->buttons[static_cast<size_t>(index)];
    if (check && (b.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
        checkInGroup(s, index);
    else if (check)
        b.fsState |= TBSTATE_CHECKED;
    else
        b.fsState &= ~TBSTATE_CHECKED;
    NativeControlChanged(hwnd);
    return TRUE;
}

LRESULT setStateBit(HWND hwnd, ToolbarState* s, WPARAM command, BYTE bit, bool on) {
    int index = indexOfCommand(*s, command);
    if (index < 0) return FALSE;
    BYTE& state = s->buttons[static_cast<size_t>(index)].fsState;
    state = on ? (state | bit) : (state & ~bit);
    toolbarChanged(hwnd, s);
    return TRUE;
}

LRESULT addBitmap(HWND hwnd, ToolbarState* s, WPARAM count, const TBADDBITMAP* add) {
    // The predefined images of HINST_COMMCTRL are not provided, so asking for them fails with -1.
    if (!add || add->hInst == HINST_COMMCTRL) return -1;
    Strip strip;
    // Without an instance nID is the bitmap handle itself and the caller keeps it. With one it is
    // a resource id, and the bitmap loaded here belongs to the tool bar.
    if (add->hInst == 0) {
        strip.bitmap = static_cast<HBITMAP>(add->nID);
    } else {
        strip.bitmap = LoadBitmapA(add->hInst, MAKEINTRESOURCE(static_cast<WORD>(add->nID)));
        strip.owned = true;
    }
    BITMAP info;
    // GetObjectA both checks that the handle is a bitmap and supplies its width. A bitmap loaded
    // just above is deleted on failure, since it never reaches the strips.
    if (!strip.bitmap || GetObjectA(strip.bitmap, sizeof info, &info) != static_cast<int>(sizeof info)) {
        if (strip.owned && strip.bitmap) DeleteObject(strip.bitmap);
        return -1;
    }
    // A count of 0 is worked out from the width: 64 pixels at 16 per image make 4. A strip
    // narrower than one image still counts as 1.
    strip.count = count > 0 ? static_cast<int>(count) : std::max(1, info.bmWidth / std::max<LONG>(1, s->bitmapSize.cx));
    // The result is the index of the first new image: after a strip of 4, the next strip starts at
    // 4.
    int first = s->imageCount;
    s->strips.push_back(strip);
    s->imageCount += strip.count;
    NativeControlChanged(hwnd);
    return first;
}

LRESULT insertButtons(HWND hwnd, ToolbarState* s, size_t at, const TBBUTTON* buttons, size_t count) {
    if (!buttons || count == 0) return FALSE;
    at = std::min(at, s->buttons.size());
    s->buttons.insert(s->buttons.begin() + static_cast<long>(at), buttons, buttons + count);
    // Keeps the same button pressed: with button 2 pressed, inserting 3 buttons at 1 makes it 5. A
    // value of -1 is left alone.
    if (s->pressed >= static_cast<int>(at)) s->pressed += static_cast<int>(count);
    toolbarChanged(hwnd, s);
    return TRUE;
}

// Changes the check state before telling the parent, so a handler that asks TB_ISBUTTONCHECKED
// sees the new state. Clicking a checked group button leaves it checked, while a plain check
// button toggles.
void toolbarClick(HWND hwnd, int index) {
    ToolbarState* s = toolbarState(hwnd);
    if (!s || index < 0 || index >= static_cast<int>(s->buttons.size())) return;
    TBBUTTON& b = s->buttons[static_cast<size_t>(index)];
    if (isSeparator(b) || !(b.fsState & TBSTATE_ENABLED) || (b.fsState & TBSTATE_HIDDEN)) return;
    if ((b.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
        checkInGroup(s, index);
    else if (b.fsStyle & TBSTYLE_CHECK)
        b.fsState ^= TBSTATE_CHECKED;
    // The command is copied out first because b points into the button list, which the parent may
    // change or destroy during the calls below.
    int command = b.idCommand;
    NativeControlChanged(hwnd);
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), BN_CLICKED), static_cast<LPARAM>(hwnd));
}

void relayToTooltip(HWND hwnd, ToolbarState* s, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!s->tooltip || !IsWindow(s->tooltip)) return;
    MSG msg;
    // The message keeps the tool bar as its window and its own client coordinates, which are what
    // the tools from syncTools are registered with.
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendMessageA(s->tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// index must be -1 or a valid button. The old button loses its pressed state first, so at most the
// one named by pressed shows it through this path.
void setPressed(HWND hwnd, ToolbarState* s, int index) {
    if (s->pressed >= 0 && s->pressed < static_cast<int>(s->buttons.size()))
        s->buttons[static_cast<size_t>(s->pressed)].fsState &= ~TBSTATE_PRESSED;
    s->pressed = index;
    if (index >= 0) s->buttons[static_cast<size_t>(index)].fsState |= TBSTATE_PRESSED;
    NativeControlChanged(hwnd);
}

LRESULT onMouse(HWND hwnd, ToolbarState* s, UINT message, WPARAM wParam, LPARAM lParam) {
    // The tooltip hears of the message first, so a button press hides the tip before the tool bar
    // acts on it.
    relayToTooltip(hwnd, s, message, wParam, lParam);
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int hit = toolbarHitTest(hwnd, *s, p);
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        if (hit >= 0 && (s->buttons[static_cast<size_t>(hit)].fsState & TBSTATE_ENABLED)) {
            setPressed(hwnd, s, hit);
            // The capture brings the release here even when the mouse has left the tool bar, so
            // the pressed look can be undone.
            SetCapture(hwnd);
        }
    } else if (message == WM_LBUTTONUP && s->pressed >= 0) {
        // The index is saved and the press ended before ReleaseCapture, which sends
        // WM_CAPTURECHANGED; that case clears pressed as well and would otherwise lose the button.
        int pressed = s->pressed;
        setPressed(hwnd, s, -1);
        if (GetCapture() == hwnd) ReleaseCapture();
        // Releasing anywhere but on the pressed button cancels the click. This comes last, as the
        // parent may destroy the tool bar in answer.
        if (hit == pressed) toolbarClick(hwnd, pressed);
    }
    return 0;
}

LRESULT CALLBACK toolbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A row that becomes a column (CCS_VERT) moves its buttons: the tips follow them.
    if (message == WM_STYLECHANGED)
        if (ToolbarState* s = toolbarState(hwnd)) syncTools(hwnd, s);
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) return common;
    if (message == WM_NCCREATE) {
        AttachControlState(hwnd, new ToolbarState);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    ToolbarState* s = toolbarState(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    auto word = [](LPARAM v) { return LOWORD(static_cast<uintptr_t>(v)) != 0; };
    switch (message) {
    case WM_CREATE:
        if (StyleOf(hwnd) & TBSTYLE_TOOLTIPS) {
            s->tooltip = CreateWindowExA(0, kToolTipsClass, "", WS_POPUP, 0, 0, 0, 0, hwnd, 0, 0, nullptr);
            s->ownsTooltip = s->tooltip != 0;
        }
        placeToolbar(hwnd, s);
        return 0;
    // WM_NCDESTROY comes after WM_DESTROY, so the tooltip has been dealt with and only the loaded
    // bitmaps and the state remain.
    case WM_NCDESTROY:
        for (const Strip& strip : s->strips)
            if (strip.owned) DeleteObject(strip.bitmap);
        DeleteControlState(hwnd);
        return 0;
    case WM_DESTROY:
        if (s->ownsTooltip && IsWindow(s->tooltip))
            DestroyWindow(s->tooltip);
        else
            removeTools(hwnd, s);  // a tooltip given with TB_SETTOOLTIPS forgets this tool bar's tools
        // Cleared so that messages arriving between here and WM_NCDESTROY no longer reach the
        // tooltip.
        s->tooltip = 0;
        return 0;
    case WM_SIZE: placeToolbar(hwnd, s); return 0;
    case WM_NOTIFY: {
        // The tooltip's questions go to the parent, which knows the commands.
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        HWND parent = GetParent(hwnd);
        // The same structure is passed on, so the text the parent writes into it goes straight
        // back to the waiting tooltip.
        if (header && header->hwndFrom == s->tooltip && parent) return SendMessageA(parent, WM_NOTIFY, wParam, lParam);
        return 0;
    }
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_ADDBUTTONSA:
        return insertButtons(hwnd, s, s->buttons.size(), reinterpret_cast<const TBBUTTON*>(lParam), wParam);
    case TB_INSERTBUTTONA: {
        // A negative index appends; insertButtons limits one past the end.
        size_t at = static_cast<intptr_t>(wParam) < 0 ? s->buttons.size() : static_cast<size_t>(wParam);
        return insertButtons(hwnd, s, at, reinterpret_cast<const TBBUTTON*>(lParam), 1);
    }
    case TB_DELETEBUTTON:
        if (wParam >= s->buttons.size()) return FALSE;
        s->buttons.erase(s->buttons.begin() + static_cast<long>(wParam));
        // Deleting the pressed button ends the press, so the coming release clicks nothing.
        // Deleting an earlier one moves the index down by one.
        if (s->pressed == static_cast<int>(wParam))
            s->pressed = -1;
        else if (s->pressed > static_cast<int>(wParam))
            --s->pressed;
        toolbarChanged(hwnd, s);
        return TRUE;
    case TB_GETBUTTON: {
        auto* out = reinterpret_cast<TBBUTTON*>(lParam);
        if (wParam >= s->buttons.size() || !out) return FALSE;
        *out = s->buttons[wParam];
        return TRUE;
    }
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(s->buttons.size());
    case TB_COMMANDTOINDEX: return indexOfCommand(*s, wParam);
    case TB_ENABLEBUTTON: return setStateBit(hwnd, s, wParam, TBSTATE_ENABLED, word(lParam));
    case TB_CHECKBUTTON: return setToolCheck(hwnd, s, wParam, word(lParam));
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED: {
        int index = indexOfCommand(*s, wParam);
        if (index < 0) return 0;
        BYTE bit = message == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : TBSTATE_CHECKED;
        return (s->buttons[static_cast<size_t>(index)].fsState & bit) ? TRUE : FALSE;
    }
    case TB_SETSTATE: {
        int index = indexOfCommand(*s, wParam);
        if (index < 0) return FALSE;
        // Replaces the whole state, including TBSTATE_HIDDEN, so the layout may change and the
        // tools have to be rebuilt.
        s->buttons[static_cast<size_t>(index)].fsState = static_cast<BYTE>(LOWORD(static_cast<uintptr_t>(lParam)));
        toolbarChanged(hwnd, s);
        return TRUE;
    }
    case TB_GETSTATE: {
        int index = indexOfCommand(*s, wParam);
        return index < 0 ? -1 : s->buttons[static_cast<size_t>(index)].fsState;
    }
    case TB_ADDBITMAP: return addBitmap(hwnd, s, wParam, reinterpret_cast<const TBADDBITMAP*>(lParam));
    case TB_SETBUTTONSIZE:
    case TB_SETBITMAPSIZE: {
        // The low word is the width and the high word the height. A zero in either is refused and
        // the old size kept.
        SIZE size{LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam))};
        if (size.cx <= 0 || size.cy <= 0) return FALSE;
        (message == TB_SETBUTTONSIZE ? s->buttonSize : s->bitmapSize) = size;
        toolbarChanged(hwnd, s);
        return TRUE;
    }
    case TB_GETBUTTONSIZE:
        return MAKELRESULT(static_cast<WORD>(s->buttonSize.cx), static_cast<WORD>(s->buttonSize.cy));
    case TB_AUTOSIZE:
        placeToolbar(hwnd, s);
        toolbarChanged(hwnd, s);
        return 0;
    case TB_GETITEMRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        // A hidden button has no place, so the call fails and leaves the caller's rectangle
        // untouched.
        if (wParam >= s->buttons.size() || !out || (s->buttons[wParam].fsState & TBSTATE_HIDDEN)) return FALSE;
        *out = buttonRects(hwnd, *s)[wParam];
        return TRUE;
    }
    case TB_GETTOOLTIPS: return s->tooltip;
    case TB_SETTOOLTIPS:
        // A tooltip made by the tool bar is destroyed when another replaces it. In the other cases
        // it lives on and just loses this tool bar's tools, which syncTools then adds to whichever
        // tooltip was given.
        if (s->ownsTooltip && IsWindow(s->tooltip) && s->tooltip != static_cast<HWND>(wParam))
            DestroyWindow(s->tooltip);
        else
            removeTools(hwnd, s);
        // Destroying the tooltip does not pass through removeTools, so the recorded ids are
        // dropped here for that branch.
        s->toolIds.clear();
        s->tooltip = IsWindow(static_cast<HWND>(wParam)) ? static_cast<HWND>(wParam) : 0;
        s->ownsTooltip = false;
        syncTools(hwnd, s);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN: return onMouse(hwnd, s, message, wParam, lParam);
    // Losing the capture to another window cancels the press without a click. After a normal
    // release pressed is already -1 and nothing happens.
    case WM_CAPTURECHANGED:
        if (s->pressed >= 0) setPressed(hwnd, s, -1);
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDPROC ToolbarProcedure() { return toolbarProc; }

void ToolbarUserClicked(HWND hwnd, int index) {
    // Only the window's own enabled state is tested here; toolbarClick rejects bad indices,
    // separators and disabled or hidden buttons.
    if (IsWindow(hwnd) && IsWindowEnabled(hwnd)) toolbarClick(hwnd, index);
}

HBITMAP ToolbarImage(HWND hwnd, int index, RECT* source) {
    ToolbarState* s = toolbarState(hwnd);
    if (!s || index < 0) return 0;
    // The index is lowered by each strip's count until it falls inside one. With strips of 4 and
    // 3, index 5 becomes image 1 of the second strip, and at 16 by 15 its source is x 16 to 32, y
    // 0 to 15. The strip goes on using the bitmap, so callers must not delete it.
    for (const Strip& strip : s->strips) {
        if (index < strip.count) {
            if (source)
                SetRect(source, index * s->bitmapSize.cx, 0, (index + 1) * s->bitmapSize.cx, s->bitmapSize.cy);
            return strip.bitmap;
        }
        index -= strip.count;
    }
    return 0;
}

void ToolbarUserLeave(HWND hwnd) {
    // The tooltip hides its tip on WM_MOUSELEAVE, whatever the coordinates.
    if (ToolbarState* s = toolbarState(hwnd)) relayToTooltip(hwnd, s, WM_MOUSELEAVE, 0, 0);
}

void ToolbarUserHover(HWND hwnd, int index) {
    ToolbarState* s = toolbarState(hwnd);
    if (!s || index < 0 || index >= static_cast<int>(s->buttons.size())) return;
    // Stands in for a mouse move at the button's middle: the first button of a row, 0,2,24,24 by
    // default, gives the point 12,13.
    RECT r = buttonRects(hwnd, *s)[static_cast<size_t>(index)];
    relayToTooltip(hwnd, s, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>((r.left + r.right) / 2),
                                                        static_cast<WORD>((r.top + r.bottom) / 2)));
}

}  // namespace win32
