// The modeless "Search" window of the administration library and the library's entry. The window
// is created once by mode 1 and lives until the user closes it or mode 10 destroys it. The search
// over the repository comes with the administration itself: this version offers the object types
// and leaves the object list empty. Its keys pass through the dialog manager while it exists.
//
// States: no window -> window (mode 1) -> no window (mode 10, "&Close", the system menu).
// Invariant: at most one search window exists, and StewardySearchWindow names it.
#include "libs/admin/admin.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"

namespace {

constexpr int kTemplateId = 208;
constexpr int kTypeGroup = 19018;
constexpr int kTypeCombo = 19000;
constexpr int kObjectList = 19001;
constexpr int kResultGroup = 19017;
constexpr int kOpenProcess = 19010;
constexpr int kPrint = 19012;
constexpr int kClose = 19003;

const char* const kObjectTypes[] = {"Task",     "External Process",  "Role", "Resource", "Application",
                                    "Orgunits", "Functions", "External Entities", "Phis"};

struct AdminState {
    HostServiceClient host;  // the window of the last call; the search window asks through it
    HWND search = 0;
    HHOOK keys = 0;          // the search window's keyboard, while it exists
};

AdminState& State() {
    static AdminState state;
    return state;
}

void RegisterTemplate() {
    static bool registered = false;
    if (registered) return;
    static const DialogItem items[] = {
        {kTypeGroup, "Button", "Select Object Type", BS_GROUPBOX},
        {kTypeCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, -1, -1, 160, 80},
        {kObjectList, "ListBox", nullptr, LBS_SORT | WS_HSCROLL | WS_VSCROLL, -1, -1, 160, 80},
        {0, nullptr},
        {kResultGroup, "Button", "", BS_GROUPBOX},
        {kOpenProcess, "Button", "Open Process", BS_PUSHBUTTON | WS_DISABLED},
        {kPrint, "Button", "Print", BS_PUSHBUTTON | WS_DISABLED},
        {kClose, "Button", "&Close", BS_DEFPUSHBUTTON},
    };
    DialogTemplate dialog;
    dialog.caption = "Search";
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_CENTER;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(kTemplateId), dialog);
    registered = true;
}

// The program's message loop knows no modeless dialogs of the library: while the search window
// exists, its keys go through the dialog manager here, so Escape closes it, Enter presses its
// default button and Tab moves between its controls. A key it handled reaches the loop as nothing.
LRESULT SearchKeys(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    const HWND search = State().search;
    const HHOOK hook = State().keys;
    if (code == HC_ACTION && wParam == PM_REMOVE && msg && search && IsWindow(search) &&
        msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        (msg->hwnd == search || IsChild(search, msg->hwnd)) && IsDialogMessageA(search, msg)) {
        msg->message = WM_NULL;
        msg->wParam = 0;
        msg->lParam = 0;
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

void ReleaseSearchKeys() {
    if (State().keys) UnhookWindowsHookEx(State().keys);
    State().keys = 0;
}

INT_PTR SearchProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        for (const char* type : kObjectTypes) {
            SendMessageA(GetDlgItem(window, kTypeCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type));
        }
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kClose || LOWORD(wParam) == IDCANCEL) {
            DestroyWindow(window);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        DestroyWindow(window);
        return TRUE;
    case WM_DESTROY:
        if (State().search == window) State().search = 0;
        ReleaseSearchKeys();
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

extern "C" void CallStewardyDialog(HINSTANCE, HWND owner, HWND host, int32_t mode) {
    AdminState& s = State();
    s.host.setHostWindow(host);
    if (mode == stewardy_mode::OpenSearch) {
        if (!s.search || !IsWindow(s.search)) {
            RegisterTemplate();
            s.search = CreateDialogParamA(0, MAKEINTRESOURCE(kTemplateId), owner, SearchProc, 0);
            if (s.search && !s.keys)
                s.keys = SetWindowsHookExA(WH_GETMESSAGE, SearchKeys, 0, GetCurrentThreadId());
        }
        if (s.search) ShowWindow(s.search, SW_SHOW);
    } else if (mode == stewardy_mode::CloseSearch) {
        if (s.search) {
            HWND window = s.search;
            s.search = 0;
            if (IsWindow(window)) DestroyWindow(window);
        }
    }
}

extern "C" HWND StewardySearchWindow() { return State().search; }
