// The "Button" class: push buttons, check boxes (two- and three-state), radio buttons, group boxes
// and owner-drawn buttons. The check state, the pushed look and the focus live in the state object;
// a click (mouse, space bar, BM_CLICK or the native widget) changes the automatic kinds' state first
// and then sends BN_CLICKED. An automatic radio button clears the other radio buttons of its group
// (the controls from the nearest WS_GROUP at or before it to the next WS_GROUP).
#include "platform/win32/dialog.h"
#include "user/control_internal.h"

namespace win32 {

// Runs buttons as one window procedure over a state object that is attached at WM_NCCREATE and
// deleted at WM_NCDESTROY. Mouse release, space release, BM_CLICK and ButtonUserClick meet in
// buttonClick, which stores the new check through setButtonCheck before it notifies the parent.
// Changes to the look end in NativeControlChanged, so the native widget follows the state. Focus
// changes and notifications run other windows' code, so the helpers take the handle and look the
// state up themselves.
DWORD ButtonKind(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }

namespace {

struct ButtonState : ControlState {
    WPARAM check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    HANDLE image = 0;
    // The wParam of the last BM_SETIMAGE; BM_GETIMAGE returns the handle only when asked for this
    // same type.
    WPARAM imageType = 0;
};

bool isRadioKind(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool isCheckable(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE ||
           isRadioKind(kind);
}
// Keeps check within 0 to 2, the values BM_GETSTATE combines with its flag bits. Kinds that can't
// be checked ignore the call.
void setButtonCheck(HWND hwnd, WPARAM value) {
    auto* s = StateAs<ButtonState>(hwnd);
    DWORD kind = ButtonKind(hwnd);
    if (!s || !isCheckable(kind)) return;
    // BST_INDETERMINATE is 2, so BM_SETCHECK with 2 on a BS_AUTOCHECKBOX stores 1, and so does 7
    // on a BS_3STATE.
    if (value == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE) value = BST_CHECKED;
    if (value > BST_INDETERMINATE) value = BST_CHECKED;
    s->check = value;
    // A checked radio button is the one Tab stops at within its group.
    if (isRadioKind(kind)) {
        DWORD style = StyleOf(hwnd);
        DWORD wanted = value == BST_CHECKED ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        if (wanted != style) SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
    }
    NativeControlChanged(hwnd);
}

// The siblings of a control that share its group, in creation order.
std::vector<HWND> groupOf(HWND hwnd) {
    std::vector<HWND> siblings;
    HWND parent = GetParent(hwnd);
    // Without a parent there are no siblings to clear, so the control forms a group by itself.
    if (!parent) return {hwnd};
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) siblings.push_back(c);
    size_t me = 0;
    while (me < siblings.size() && siblings[me] != hwnd) ++me;
    if (me == siblings.size()) return {hwnd};
    // With five children and WS_GROUP on numbers 0 and 3, a control at 2 walks back to 0 and
    // forward to 3, giving 0, 1 and 2. A control that has WS_GROUP itself starts its own group.
    size_t first = me;
    while (first > 0 && !(StyleOf(siblings[first]) & WS_GROUP)) --first;
    size_t end = me + 1;
    while (end < siblings.size() && !(StyleOf(siblings[end]) & WS_GROUP)) ++end;
    return std::vector<HWND>(siblings.begin() + static_cast<long>(first), siblings.begin() + static_cast<long>(end));
}

void buttonClick(HWND hwnd) {
    auto* s = StateAs<ButtonState>(hwnd);
    if (!s) return;
    switch (ButtonKind(hwnd)) {
    case BS_AUTOCHECKBOX: setButtonCheck(hwnd, s->check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED); break;
    // Cycles unchecked, checked, indeterminate: from 2 the next value is (2 + 1) % 3 = 0.
    case BS_AUTO3STATE: setButtonCheck(hwnd, (s->check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
        for (HWND other : groupOf(hwnd)) {
            char cls[16];
            // A group may hold other control classes, whose low style bits mean something else, so
            // the class is tested before the kind.
            if (other != hwnd && GetClassNameA(other, cls, sizeof cls) && std::string(cls) == kButtonClass &&
                isRadioKind(ButtonKind(other)))
                SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        // Set after the others are cleared, so the group doesn't show two checked buttons in
        // between.
        setButtonCheck(hwnd, BST_CHECKED);
        break;
    default: break;
    }
    // The messages sent above can run code that destroys the button.
    if (IsWindow(hwnd)) NotifyParent(hwnd, BN_CLICKED);
}

bool sendsDoubleClicks(HWND hwnd) {
    DWORD kind = ButtonKind(hwnd);
    return isRadioKind(kind) || kind == BS_OWNERDRAW || (StyleOf(hwnd) & BS_NOTIFY);
}

// An unchanged value returns early, so the repeated key-downs of a held space bar cause a single
// update.
void setPushed(HWND hwnd, bool pushed) {
    auto* s = StateAs<ButtonState>(hwnd);
    if (!s || s->pushed == pushed) return;
    s->pushed = pushed;
    NativeControlChanged(hwnd);
}

LRESULT buttonDialogCode(HWND hwnd) {
    DWORD kind = ButtonKind(hwnd);
    if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (kind == BS_PUSHBUTTON || kind == BS_OWNERDRAW || kind == BS_PUSHBOX) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (isRadioKind(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (kind == BS_GROUPBOX) return DLGC_STATIC;
    return DLGC_BUTTON;
}

bool pointInside(HWND hwnd, LPARAM lParam) {
    RECT r;
    GetClientRect(hwnd, &r);
    // The macros keep the sign: a captured release left of the window gives a negative x and
    // counts as outside.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&r, p) != FALSE;
}

LRESULT CALLBACK buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) return common;
    auto* s = StateAs<ButtonState>(hwnd);
    switch (message) {
    case WM_NCCREATE:
        AttachControlState(hwnd, new ButtonState);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_NCDESTROY: DeleteControlState(hwnd); return 0;
    case WM_GETDLGCODE: return buttonDialogCode(hwnd);
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
        NativeControlChanged(hwnd);
        return r;
    }
    // BM_SETSTYLE can turn a check box into a push button while the old check stays stored; the
    // kind test then reports unchecked.
    case BM_GETCHECK: return s && isCheckable(ButtonKind(hwnd)) ? static_cast<LRESULT>(s->check) : BST_UNCHECKED;
    case BM_SETCHECK: setButtonCheck(hwnd, wParam); return 0;
    case BM_GETSTATE:
        if (!s) return 0;
        // A checked button that is pressed and has the focus gives 1 | 4 | 8 = 13.
        return static_cast<LRESULT>(s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0));
    case BM_SETSTATE: setPushed(hwnd, wParam != 0); return 0;
    case BM_SETSTYLE: {
        // Only the low word, which holds the button's own style bits, is replaced; 0x50010000 with
        // wParam 1 becomes 0x50010001.
        DWORD style = (StyleOf(hwnd) & 0xFFFF0000u) | static_cast<DWORD>(wParam & 0xFFFF);
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(style));
        NativeControlChanged(hwnd);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(hwnd)) {
            // As a mouse click would, the click takes the focus first.
            if (GetFocus() != hwnd) SetFocus(hwnd);
            if (IsWindow(hwnd)) buttonClick(hwnd);
        }
        return 0;
    case BM_SETIMAGE: {
        if (!s) return 0;
        // The button stores the handle without copying the image and gives the previous one back
        // to the caller.
        HANDLE old = s->image;
        s->image = static_cast<HANDLE>(lParam);
        s->imageType = wParam;
        NativeControlChanged(hwnd);
        return old;
    }
    case BM_GETIMAGE: return s && s->imageType == wParam ? s->image : 0;
    case WM_LBUTTONDBLCLK:
        // This path doesn't set pushed, so the button-up that follows finds nothing pressed and
        // sends no second BN_CLICKED.
        if (sendsDoubleClicks(hwnd)) {
            NotifyParent(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (ButtonKind(hwnd) == BS_GROUPBOX) return 0;
        // Focus moves before the press is recorded, because losing the focus clears pushed. The
        // capture then brings the release here even when the mouse has left the button.
        SetFocus(hwnd);
        setPushed(hwnd, true);
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP:
        if (s && s->pushed) {
            // Cleared before the capture is released, so the WM_CAPTURECHANGED that follows finds
            // nothing left to do. A release outside the button ends the press without a click.
            setPushed(hwnd, false);
            if (GetCapture() == hwnd) ReleaseCapture();
            if (pointInside(hwnd, lParam)) buttonClick(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_SPACE)) setPushed(hwnd, true);
        return 0;
    case WM_KEYUP:
        // Space must also have been pressed here: a key-up after the focus was lost and regained
        // doesn't click.
        if (wParam == static_cast<WPARAM>(VK_SPACE) && s && s->pushed) {
            setPushed(hwnd, false);
            buttonClick(hwnd);
        }
        return 0;
    case WM_SETFOCUS:
        if (s) s->focused = true;
        NativeControlChanged(hwnd);
        if (StyleOf(hwnd) & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (s) {
            s->focused = false;
            // Losing the focus abandons a press in progress. Both fields are set directly so that
            // one update covers them.
            s->pushed = false;
        }
        NativeControlChanged(hwnd);
        if (StyleOf(hwnd) & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_CAPTURECHANGED:
        setPushed(hwnd, false);
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDPROC ButtonProcedure() { return buttonProc; }

// Unlike BM_CLICK, this doesn't move the focus; a window already destroyed or disabled is ignored.
void ButtonUserClick(HWND hwnd) {
    if (IsWindow(hwnd) && IsWindowEnabled(hwnd)) buttonClick(hwnd);
}

void ButtonUserDoubleClick(HWND hwnd) {
    if (IsWindow(hwnd) && IsWindowEnabled(hwnd) && sendsDoubleClicks(hwnd)) NotifyParent(hwnd, BN_DOUBLECLICKED);
}

}  // namespace win32
