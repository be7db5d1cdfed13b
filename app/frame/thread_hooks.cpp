// The thread hooks. The return hook re-sends a trimmed copy of every non-empty text set into an
// "Edit" control; a flag marks the re-sent text so that it is not trimmed again when it passes the
// hook in turn (a single thread guarantees it is the next text to pass).
#include "app/frame/thread_hooks.h"

#include "app/base/frame_state.h"
#include "app/frame/window_classes.h"
#include "app/store/padded_texts.h"
#include "platform/win32/bytes.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/process.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstring>
#include <string>

namespace {

constexpr char kEditClass[] = "Edit";
constexpr char kExpressionsTitle[] = "Expressions";
constexpr int kExpressionEditId = 104;
constexpr int kParentTitleChars = 30;
constexpr uint32_t kSystemDefaultLocale = 2048;
const char* const kStandardControlClasses[] = {"Edit", "Static", "ListBox", "ComboBox", "Button"};

// The trimmed text being sent back, which must not be trimmed again. A handler of the control's change
// notice may set other texts while it is sent: those are trimmed in their turn, so one flag would not do.
struct TrimEcho {
    HWND window = 0;
    const char* text = nullptr;
};
TrimEcho echo;
const win32::ResetRegistration kResetThreadHooks([] { echo = TrimEcho{}; });

bool IsExpressionEditor(HWND edit) {
    if (GetDlgCtrlID(edit) != kExpressionEditId) return false;
    char title[kParentTitleChars + 1] = {};
    GetWindowText(GetParent(edit), title, sizeof title);
    return std::strcmp(title, kExpressionsTitle) == 0;
}

void TrimEditText(const CWPRETSTRUCT& call) {
    if (IsExpressionEditor(call.hwnd)) return;
    const char* text = reinterpret_cast<const char*>(call.lParam);
    if (!text || *text == '\0') return;
    if (call.hwnd == echo.window && text == echo.text) return;
    const std::string copy = TrimmedText(text);
    const TrimEcho outer = echo;
    echo = TrimEcho{call.hwnd, copy.c_str()};
    SendMessage(call.hwnd, WM_SETTEXT, call.wParam, reinterpret_cast<LPARAM>(copy.c_str()));
    echo = outer;
}

BOOL SetDefaultGuiFont(HWND child, LPARAM) {
    for (const char* name : kStandardControlClasses)
        if (HasWindowClass(child, name)) {
            SendMessage(child, WM_SETFONT, GetStockObject(DEFAULT_GUI_FONT), TRUE);
            break;
        }
    return TRUE;
}

}  // namespace

bool IsWindowsNT5() { return true; }

void SetStandardControlsGuiFont(HWND dialog) { EnumChildWindows(dialog, SetDefaultGuiFont, 0); }

void SetClipboardLocaleEntry() {
    if (!OpenClipboard(0)) return;
    if (IsClipboardFormatAvailable(CF_LOCALE) && IsClipboardFormatAvailable(CF_TEXT)) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, sizeof(uint32_t));
        if (void* p = block ? GlobalLock(block) : nullptr) {
            bytes::store_u32(p, 0, kSystemDefaultLocale);
            GlobalUnlock(block);
            if (!SetClipboardData(CF_LOCALE, block)) GlobalFree(block);
        } else if (block) {
            GlobalFree(block);
        }
    }
    CloseClipboard();
}

LRESULT CallWndProcHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == 0) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (call && call->message == WM_PASTE && HasWindowClass(call->hwnd, kEditClass)) SetClipboardLocaleEntry();
    }
    return CallNextHookEx(Frame().callWndProcHook, code, wParam, lParam);
}

LRESULT CallWndProcRetHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == 0) {
        if (const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam)) {
            const bool edit = HasWindowClass(call->hwnd, kEditClass);
            if (edit && (call->message == WM_CUT || call->message == WM_COPY))
                SetClipboardLocaleEntry();
            else if (edit && call->message == WM_SETTEXT)
                TrimEditText(*call);
            else if (call->message == WM_INITDIALOG && !IsWindowsNT5())
                SetStandardControlsGuiFont(call->hwnd);
        }
    }
    return CallNextHookEx(Frame().callWndProcRetHook, code, wParam, lParam);
}

void InstallThreadHooks() {
    FrameState& f = Frame();
    HINSTANCE instance = GetModuleHandle(nullptr);
    DWORD thread = GetCurrentThreadId();
    f.callWndProcHook = SetWindowsHookEx(WH_CALLWNDPROC, CallWndProcHook, instance, thread);
    f.callWndProcRetHook = SetWindowsHookEx(WH_CALLWNDPROCRET, CallWndProcRetHook, instance, thread);
}

void RemoveThreadHooks() {
    FrameState& f = Frame();
    if (f.callWndProcHook) UnhookWindowsHookEx(f.callWndProcHook);
    if (f.callWndProcRetHook) UnhookWindowsHookEx(f.callWndProcRetHook);
    f.callWndProcHook = 0;
    f.callWndProcRetHook = 0;
}
