// The library's entry: the host window of its requests, the one search window, and the modal
// delete and consolidate dialogs.
//
// States of the search window: none -> window (mode 1) -> none (mode 10, "&Close", the system menu).
// Invariant: at most one search window exists, and StewardySearchWindow names it.
#include "libs/admin/admin.h"

#include "libs/admin/delete_dialogs.h"
#include "libs/admin/search_window.h"

#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"

#include <memory>

namespace {

struct AdminState {
    HostServiceClient host;  // the window of the last call
    std::unique_ptr<CSearchWnd> search;
    HHOOK keys = 0;  // the search window's keyboard, while it exists
};

AdminState& State() {
    static AdminState state;
    return state;
}

HWND LiveSearchWindow() {
    const AdminState& s = State();
    return s.search && s.search->Window() && IsWindow(s.search->Window()) ? s.search->Window() : 0;
}

// The program's message loop knows no modeless dialogs of the library: while the search window
// exists, its keys go through the dialog manager here, so Escape closes it, Enter presses its
// default button and Tab moves between its controls. A key it handled reaches the loop as nothing.
LRESULT SearchKeys(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    const HWND search = LiveSearchWindow();
    const HHOOK hook = State().keys;
    if (code == HC_ACTION && wParam == PM_REMOVE && msg && search && msg->message >= WM_KEYFIRST &&
        msg->message <= WM_KEYLAST && (msg->hwnd == search || IsChild(search, msg->hwnd)) && IsDialogMessageA(search, msg)) {
        msg->message = WM_NULL;
        msg->wParam = 0;
        msg->lParam = 0;
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

void ForgetSearchWindow() {
    AdminState& s = State();
    s.search.reset();
    if (s.keys) UnhookWindowsHookEx(s.keys);
    s.keys = 0;
}

}  // namespace

extern "C" void CallStewardyDialog(HINSTANCE, HWND owner, HWND host, int32_t mode) {
    AdminState& s = State();
    s.host.setHostWindow(host);
    switch (mode) {
    case stewardy_mode::DeleteObjects: RunDeleteObjectsDialog(s.host, owner); break;
    case stewardy_mode::Consolidate: RunConsolidateDialog(s.host, owner); break;
    case stewardy_mode::OpenSearch:
        // A window the user closed leaves its object behind until now.
        if (s.search && !LiveSearchWindow()) ForgetSearchWindow();
        if (!s.search) {
            s.search = std::make_unique<CSearchWnd>(s.host, owner);
            if (!LiveSearchWindow()) {
                s.search.reset();
                return;
            }
            if (!s.keys) s.keys = SetWindowsHookExA(WH_GETMESSAGE, SearchKeys, 0, GetCurrentThreadId());
        }
        ShowWindow(s.search->Window(), SW_SHOW);
        break;
    case stewardy_mode::CloseSearch:
        if (s.search) ForgetSearchWindow();
        break;
    default: break;
    }
}

extern "C" HWND StewardySearchWindow() { return LiveSearchWindow(); }

extern "C" void SetStewardyProcessSaver(StewardyProcessSaver saver) { SetProcessFileSaver(saver); }

// The window object of the search window (for the tests that drive it); null when there is none.
CSearchWnd* StewardySearchObject() { return LiveSearchWindow() ? State().search.get() : nullptr; }
