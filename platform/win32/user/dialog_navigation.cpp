// The dialog manager's keyboard: IsDialogMessage with Tab order, arrow keys within groups, Enter and
// Escape as the default and Cancel buttons, and '&' mnemonics; GetNextDlgTabItem and
// GetNextDlgGroupItem. A control keeps keys it asks for through WM_GETDLGCODE. Controls count when
// they are visible (their own WS_VISIBLE) and enabled; the order is the creation order. A child that
// holds controls of its own (WS_EX_CONTROLPARENT: the page of a tabbed dialog, a DS_CONTROL child
// dialog) is no stop itself: while it is visible and enabled its controls take its place in the
// order, so Tab and the arrows walk the shown page's fields and never a hidden page's.
#include "user/dialog_internal.h"

#include "platform/win32/presenter.h"
#include "user/control_internal.h"
#include "user/window_internal.h"

#include <cctype>
#include <strings.h>

namespace win32 {

namespace {

bool usable(HWND hwnd) { return (StyleOf(hwnd) & WS_VISIBLE) && IsWindowEnabled(hwnd); }

long indexOf(const std::vector<HWND>& list, HWND hwnd) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == hwnd) return static_cast<long>(i);
    return -1;
}

bool holdsControls(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0; }

void addNavigable(HWND parent, std::vector<HWND>& out) {
    for (HWND c : ChildWindowsOf(parent)) {
        if (!holdsControls(c))
            out.push_back(c);
        else if (usable(c))
            addNavigable(c, out);
    }
}

// The controls that Tab and the arrows walk, in order.
std::vector<HWND> navigableControls(HWND dialog) {
    std::vector<HWND> out;
    addNavigable(dialog, out);
    return out;
}

// Where a window stands in that order: the control itself, or the control that holds it (the edit
// of a combo box); -1 when it is none of them.
long navigableIndexOf(HWND dialog, const std::vector<HWND>& all, HWND hwnd) {
    for (; hwnd && hwnd != dialog; hwnd = GetParent(hwnd)) {
        long at = indexOf(all, hwnd);
        if (at >= 0) return at;
        if (!(StyleOf(hwnd) & WS_CHILD)) break;
    }
    return -1;
}

// The direct child of the dialog that holds the window (the window itself for controls).
HWND controlOf(HWND dialog, HWND hwnd) {
    while (hwnd && GetParent(hwnd) != dialog) {
        HWND parent = GetParent(hwnd);
        if (!parent || !(StyleOf(hwnd) & WS_CHILD)) return 0;
        hwnd = parent;
    }
    return hwnd;
}

LRESULT dialogCodeOf(HWND control, MSG* msg) {
    return SendMessageA(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

void pressDialogButton(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), static_cast<LPARAM>(button));
}

int defaultButtonId(HWND dialog) {
    LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(static_cast<uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<uintptr_t>(def)) : IDOK;
}

// The mnemonic character of a caption ('&x'), 0 when it has none.
int mnemonicOf(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::tolower(static_cast<unsigned char>(text[i + 1]));
    }
    return 0;
}

bool isButton(HWND hwnd) {
    char cls[16];
    return GetClassNameA(hwnd, cls, sizeof cls) && strcasecmp(cls, kButtonClass) == 0;
}
bool isStatic(HWND hwnd) {
    char cls[16];
    return GetClassNameA(hwnd, cls, sizeof cls) && strcasecmp(cls, kStaticClass) == 0;
}

// The controls of a child dialog that holds controls (a property sheet's page) take part with the
// dialog's own, as they do in Tab; a button of such a page is pressed in its page.
bool activateMnemonic(HWND dialog, HWND focus, int ch) {
    std::vector<HWND> all = navigableControls(dialog);
    long start = focus ? navigableIndexOf(dialog, all, focus) : -1;
    for (size_t k = 1; k <= all.size(); ++k) {
        HWND c = all[static_cast<size_t>(start + static_cast<long>(k)) % all.size()];
        if (!usable(c)) continue;
        bool button = isButton(c), label = isStatic(c);
        if (!button && !label) continue;
        if (label && (StyleOf(c) & SS_NOPREFIX)) continue;
        char text[256];
        GetWindowTextA(c, text, sizeof text);
        if (mnemonicOf(text) != std::tolower(ch)) continue;
        DWORD kind = StyleOf(c) & BS_TYPEMASK;
        if (label || (button && kind == BS_GROUPBOX)) {
            // A label or a group box hands the focus to the next control that takes it.
            if (HWND next = GetNextDlgTabItem(dialog, c, FALSE)) SetDialogFocus(dialog, next);
        } else if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_OWNERDRAW) {
            pressDialogButton(GetParent(c), GetDlgCtrlID(c));
        } else {
            SetDialogFocus(dialog, c);
            SendMessageA(c, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

bool handleKeyDown(HWND dialog, MSG* msg, HWND control, LRESULT code) {
    int vk = static_cast<int>(msg->wParam);
    if (code & DLGC_WANTMESSAGE) return false;
    switch (vk) {
    case VK_TAB:
        if (code & DLGC_WANTTAB) return false;
        SendMessageA(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS) return false;
        HWND from = control ? GetFocus() : 0;
        HWND next = GetNextDlgGroupItem(dialog, from, vk == VK_LEFT || vk == VK_UP);
        if (!next || next == from) return true;
        SetDialogFocus(dialog, next);
        // Moving onto an automatic radio button checks it.
        if ((dialogCodeOf(next, nullptr) & DLGC_RADIOBUTTON) && (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessageA(next, BM_CLICK, 0, 0);
        return true;
    }
    case VK_RETURN: {
        LRESULT own = control ? dialogCodeOf(control, nullptr) : 0;
        if (own & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
            pressDialogButton(dialog, GetDlgCtrlID(control));
        else
            pressDialogButton(dialog, defaultButtonId(dialog));
        return true;
    }
    case VK_ESCAPE: pressDialogButton(dialog, IDCANCEL); return true;
    default: return false;
    }
}

}  // namespace

}  // namespace win32

using namespace win32;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    if (!IsWindow(dialog)) return 0;
    std::vector<HWND> all = navigableControls(dialog);
    if (all.empty()) return 0;
    long n = static_cast<long>(all.size());
    long at = control ? navigableIndexOf(dialog, all, control) : -1;
    long start = at >= 0 ? at : (previous ? 0 : n - 1);
    for (long k = 1; k <= n; ++k) {
        long i = ((start + (previous ? -k : k)) % n + n) % n;
        HWND c = all[static_cast<size_t>(i)];
        if (usable(c) && (StyleOf(c) & WS_TABSTOP)) return c;
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    if (!IsWindow(dialog)) return 0;
    std::vector<HWND> all = navigableControls(dialog);
    if (all.empty()) return 0;
    long at = control ? navigableIndexOf(dialog, all, control) : 0;
    if (at < 0) at = 0;
    // A group also ends where the controls of one page end.
    const HWND parent = GetParent(all[static_cast<size_t>(at)]);
    const auto inGroupBefore = [&](long i) {
        return !(StyleOf(all[static_cast<size_t>(i)]) & WS_GROUP) && GetParent(all[static_cast<size_t>(i - 1)]) == parent;
    };
    const auto inGroupAt = [&](long i) {
        return !(StyleOf(all[static_cast<size_t>(i)]) & WS_GROUP) && GetParent(all[static_cast<size_t>(i)]) == parent;
    };
    long first = at;
    while (first > 0 && inGroupBefore(first)) --first;
    long end = at + 1;
    long n = static_cast<long>(all.size());
    while (end < n && inGroupAt(end)) ++end;
    long size = end - first;
    for (long k = 1; k <= size; ++k) {
        long offset = ((at - first + (previous ? -k : k)) % size + size) % size;
        HWND c = all[static_cast<size_t>(first + offset)];
        if (usable(c)) return c;
    }
    return control;
}

BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    HWND focus = GetFocus();
    HWND control = focus && IsChild(dialog, focus) ? controlOf(dialog, focus) : 0;
    switch (msg->message) {
    case WM_KEYDOWN: {
        LRESULT code = dialogCodeOf(msg->hwnd, msg);
        if (code & DLGC_WANTALLKEYS) break;
        if (handleKeyDown(dialog, msg, control, code)) return TRUE;
        break;
    }
    case WM_CHAR: {
        // Tab, Enter and Escape were handled as keys; a letter is a mnemonic unless the control types it.
        int ch = static_cast<unsigned char>(msg->wParam);
        LRESULT code = dialogCodeOf(msg->hwnd, msg);
        if (ch == '\t' || ch == '\r' || ch == 0x1B) {
            if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB))) return TRUE;
            break;
        }
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) && activateMnemonic(dialog, control ? focus : 0, ch)) return TRUE;
        break;
    }
    case WM_SYSCHAR:
        if (activateMnemonic(dialog, control ? focus : 0, static_cast<unsigned char>(msg->wParam))) return TRUE;
        break;
    default: break;
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}
