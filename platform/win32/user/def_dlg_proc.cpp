// DefDlgProc: the window procedure of "#32770" and the default of dialogs with their own class. It
// calls the dialog procedure first; an answer of TRUE returns DWLP_MSGRESULT (cleared before each
// call), except for the messages whose answer is the result itself. Otherwise the dialog's default
// handling runs: Close as Cancel, the default button id, keeping and restoring the focused control,
// WM_NEXTDLGCTL, the dialog font, the background in the WM_CTLCOLORDLG brush.
#include "user/dialog_internal.h"

#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"

namespace win32 {

namespace {

// Runs a dialog's messages through its own procedure and, when that answers 0, through the default
// handling. DialogState carries the procedure, default id, last focused control and font from one
// message to the next, until WM_NCDESTROY drops it. The messages listed in this switch hand the
// procedure's answer straight back; for others a nonzero answer means that the result is read from
// the window's extra bytes. A dialog without state still gets defaults, but nothing is remembered
// for it.
bool answerIsResult(UINT message) {
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_INITDIALOG:
    case 0x0037:  // WM_QUERYDRAGICON
        return true;
    default: return false;
    }
}

// A dialog with its own class may reserve too few extra bytes. The result slot is used only if a
// whole LONG_PTR fits at DWLP_MSGRESULT.
bool hasResultBytes(HWND dialog) {
    WNDCLASSA wc;
    char name[64];
    return GetClassNameA(dialog, name, sizeof name) && GetClassInfoA(0, name, &wc) &&
           wc.cbWndExtra >= static_cast<int>(DWLP_MSGRESULT + sizeof(LONG_PTR));
}

// Without a result slot the answer is 0. A stored 0x00000000FFFFFFFF has an empty upper half and
// becomes -1, while a value with upper bits set is returned unchanged.
LRESULT messageResult(HWND dialog) {
    if (!hasResultBytes(dialog)) return 0;
    LONG_PTR value = GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
    // A result stored with the 32-bit SetWindowLong (DWL_MSGRESULT) keeps its sign.
    if ((static_cast<uint64_t>(value) >> 32) == 0) value = static_cast<int32_t>(static_cast<uint32_t>(value));
    return value;
}

// Clearing keeps the result of an earlier message from being returned for this one. A message sent
// to the same dialog from within its procedure clears the slot too, so the procedure should set
// its result last. The last error is put back so that the procedure sees the caller's value.
void clearMessageResult(HWND dialog) {
    if (!hasResultBytes(dialog)) return;
    DWORD saved = GetLastError();
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
    SetLastError(saved);
}

bool isInside(HWND dialog, HWND hwnd) { return hwnd && (hwnd == dialog || IsChild(dialog, hwnd)); }

// Focus on the dialog itself or outside it is not recorded, and the control saved earlier is kept.
void saveFocus(HWND dialog, DialogState& state) {
    HWND focus = GetFocus();
    if (focus && IsChild(dialog, focus)) state.savedFocus = focus;
}

// Does nothing if a control inside already has the focus; focus on the dialog itself does not
// count. A saved control that is gone, disabled or hidden is passed over for the first tab stop.
void restoreFocus(HWND dialog, DialogState& state) {
    if (isInside(dialog, GetFocus()) && GetFocus() != dialog) return;
    HWND target = state.savedFocus;
    if (!target || !IsChild(dialog, target) || !IsWindowEnabled(target) || !IsWindowVisible(target))
        target = GetNextDlgTabItem(dialog, 0, FALSE);
    if (target) SetDialogFocus(dialog, target);
}

void nextControl(HWND dialog, WPARAM wParam, LPARAM lParam) {
    HWND target;
    // A nonzero low word of lParam means that wParam is the control's handle. Otherwise wParam
    // gives the direction, nonzero for the previous control, and the search starts from the
    // focused control if it is in this dialog.
    if (LOWORD(static_cast<uintptr_t>(lParam)))
        target = static_cast<HWND>(wParam);
    else {
        HWND focus = GetFocus();
        target = GetNextDlgTabItem(dialog, isInside(dialog, focus) && focus != dialog ? focus : 0, wParam != 0);
    }
    // The handle comes from the sender, so one that is not in this dialog is ignored.
    if (target && IsChild(dialog, target)) SetDialogFocus(dialog, target);
}

// The command is posted, so WM_CLOSE returns before it is handled. A disabled Cancel button blocks
// closing with a beep; a dialog with no such button still gets the command, with a null handle.
void closeAsCancel(HWND dialog) {
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return;
    }
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LPARAM>(cancel));
}

LRESULT eraseBackground(HWND dialog, HDC dc) {
    // Sent to the dialog itself so that its procedure can choose the brush. If it does not,
    // defaultHandling answers 0 and the button-face brush is used.
    HBRUSH brush = static_cast<HBRUSH>(SendMessageA(dialog, WM_CTLCOLORDLG, dc, static_cast<LPARAM>(dialog)));
    if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
    RECT r;
    GetClientRect(dialog, &r);
    FillRect(dc, &r, brush);
    return TRUE;
}

LRESULT defaultHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, DialogState* state) {
    switch (message) {
    case WM_INITDIALOG: return 0;
    case WM_CLOSE: closeAsCancel(dialog); return 0;
    case DM_GETDEFID:
        // The high word marks that an id exists, which tells a default id of 0 from none at all.
        if (state && state->hasDefaultId) return MAKELRESULT(static_cast<WORD>(state->defaultId), DC_HASDEFID);
        return 0;
    case DM_SETDEFID: {
        if (!state) return FALSE;
        int id = static_cast<int>(wParam);
        // The old default button goes back to a plain push button, the new one takes the default look.
        if (state->hasDefaultId && state->defaultId != id)
            if (HWND old = GetDlgItem(dialog, state->defaultId);
                old && (SendMessageA(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        // The id is kept even if no control has it. Button styles change only where WM_GETDLGCODE
        // reports a push button in the matching state, so other controls are left alone.
        state->defaultId = id;
        state->hasDefaultId = true;
        if (HWND now = GetDlgItem(dialog, id); now && (SendMessageA(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
            SendMessageA(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_NEXTDLGCTL: nextControl(dialog, wParam, lParam); return 0;
    case WM_ACTIVATE:
        // Without state, DefWindowProcA handles activation and puts the focus on the window
        // itself.
        if (!state) break;
        if (LOWORD(wParam) == WA_INACTIVE)
            saveFocus(dialog, *state);
        else if (!state->initialising)
            restoreFocus(dialog, *state);
        return 0;
    case WM_SETFOCUS:
        if (state && !state->initialising) restoreFocus(dialog, *state);
        return 0;
    case WM_SHOWWINDOW:
        // Only hiding, with wParam 0, records the focus, for a later activation.
        if (!wParam && state) saveFocus(dialog, *state);
        return DefWindowProcA(dialog, message, wParam, lParam);
    case WM_SETFONT:
        if (state) state->font = static_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT: return state ? state->font : 0;
    case WM_ERASEBKGND: return eraseBackground(dialog, static_cast<HDC>(wParam));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return 0;  // the controls' own colours
    case WM_NCDESTROY:
        // The caller's shared_ptr keeps the state object alive until this message is finished.
        ForgetDialogState(dialog);
        return DefWindowProcA(dialog, message, wParam, lParam);
    default: break;
    }
    return DefWindowProcA(dialog, message, wParam, lParam);
}

}  // namespace

}  // namespace win32

using namespace win32;

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Holding a shared_ptr keeps the state valid even if the procedure destroys the dialog during
    // the call.
    std::shared_ptr<DialogState> state = FindDialogState(dialog);
    if (state && state->proc) {
        clearMessageResult(dialog);
        INT_PTR answer = state->proc(dialog, message, wParam, lParam);
        // Once the window is gone, its extra bytes cannot be read and no default may run, so the
        // raw answer is returned.
        if (!IsWindow(dialog)) return answer;
        if (answer) return answerIsResult(message) ? answer : messageResult(dialog);
    }
    return defaultHandling(dialog, message, wParam, lParam, state.get());
}
