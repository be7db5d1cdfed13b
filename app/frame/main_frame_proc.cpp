// MainFrameWndProc and its handlers. The tear-down runs once per frame, also when WM_DESTROY is
// sent to a frame that stays a window (the cancelled start-up choice does that).
#include "app/frame/main_frame_proc.h"

#include "app/base/frame_messages.h"
#include "app/base/frame_state.h"
#include "app/base/help_bar.h"
#include "app/base/menu_state_hook.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_slots.h"
#include "app/frame/close_organisation.h"
#include "app/frame/frame_autosave.h"
#include "app/frame/frame_commands.h"
#include "app/frame/hover_tips.h"
#include "app/frame/menu_state.h"
#include "app/frame/shared_brushes.h"
#include "app/frame/single_instance.h"
#include "app/frame/thread_hooks.h"
#include "app/frame/window_classes.h"
#include "app/orgdialogs/org_services.h"
#include "libs/admin/admin.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/menu.h"
#include "platform/win32/window.h"

namespace {

constexpr WORD kVerticalGridCommand = 708;

LRESULT Default(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefFrameProc(hwnd, MdiClientWindow(), message, wParam, lParam);
}

LRESULT OnMainFrameCreate(HWND hwnd) {
    FrameState& f = Frame();
    f.frame = hwnd;
    f.tornDown = false;
    LoadDiagramCursors();
    SetProductTitle();
    CreateSharedBrushes();
    StartAutosaveTimer(hwnd, kAutosaveMinutesLong);
    AllocHoverTipTable();
    SendMessage(hwnd, WM_COMMAND, kVerticalGridCommand, 0);
    return 0;
}

void Layout(HWND hwnd) {
    HWND client = MdiClientWindow();
    if (!client) return;
    RECT area;
    GetClientRect(hwnd, &area);
    HWND bar = HelpBarWindow();
    RECT place;
    GetWindowRect(client, &place);
    POINT corner{place.left, place.top};
    ScreenToClient(hwnd, &corner);
    MoveWindow(client, corner.x, corner.y, area.right, area.bottom - (bar ? kHelpBarHeight : 0), TRUE);
    if (bar) {
        SetWindowPos(bar, HWND_BOTTOM, area.left, area.bottom - kHelpBarHeight, area.right, kHelpBarHeight, 0);
        InvalidateRect(bar, nullptr, TRUE);
        UpdateWindow(bar);
    }
}

void TearDown(HWND hwnd) {
    FrameState& f = Frame();
    if (f.tornDown) return;
    f.tornDown = true;
    CallStewardyDialog(ProgramInstance(), hwnd, HostServicesWindow(), stewardy_mode::CloseSearch);
    FreeDiagramCursors();
    FreeHoverTipTable();
    DeleteSharedBrushes();
    FreeBarOptionBuffers();
    FreeDrawOptionBuffers();
    UpdateMenuState(menu_code::Release);
    if (f.mainMenu && IsMenu(f.mainMenu)) {
        if (GetMenu(hwnd) == f.mainMenu) SetMenu(hwnd, 0);
        DestroyMenu(f.mainMenu);
    }
    f.mainMenu = 0;
    SetMenuStateUpdater(nullptr);
    UnregisterWindowClasses();
    PostQuitMessage(0);
    RemoveThreadHooks();
    ReleaseFrameLock();
}

LRESULT OnClose(HWND hwnd) {
    if (Organisation().open && CloseOrganisation() == 0) return 1;
    DestroyWindow(hwnd);
    return 1;
}

// The window whose tip is shown or waiting for its timer (meaningful while lastHoverId is not 0).
HWND& HoverTipWindowShown() {
    static HWND window = 0;
    return window;
}

void OnSetCursor(HWND window) {
    int32_t id = FindHoverTip(window);
    if (id != Frame().lastHoverId) {
        Frame().lastHoverId = id;
        HoverTipWindowShown() = id != 0 ? window : 0;
        ShowHoverTip(window, id);
    }
}

// Takes the tip away, shown or still waiting; the next move shows the tip of whatever lies under
// the mouse then, even one of the same text.
void DropHoverTip() {
    FrameState& f = Frame();
    if (f.lastHoverId == 0) return;
    const HWND window = HoverTipWindowShown();
    HoverTipWindowShown() = 0;
    f.lastHoverId = 0;
    ShowHoverTip(window, 0);
}

// The tip box took the tip away because the pointer left its window: the next move over that
// window shows it again.
void ForgetTakenTip() {
    HoverTipWindowShown() = 0;
    Frame().lastHoverId = 0;
}

// A window leaving the tips (its bar or view closing) takes its tip along.
void ForgetHoverTipOf(HWND window) {
    if (window != 0 && window == HoverTipWindowShown()) DropHoverTip();
}

LRESULT OnInitMenuPopup(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // The mouse went to the menu, which tells the frame nothing of where it is.
    DropHoverTip();
    if (HWND bar = HelpBarWindow()) SendMessage(bar, help_bar_msg::MenuPosition, wParam, lParam);
    const int position = LOWORD(static_cast<uintptr_t>(lParam));
    HMENU menu = GetMenu(hwnd);
    if (menu && GetSubMenu(menu, position) == static_cast<HMENU>(wParam) &&
        UpdateMenuState(menu_code::FirstPopup + position) == 0)
        return 0;
    return Default(hwnd, WM_INITMENUPOPUP, wParam, lParam);
}

}  // namespace

LRESULT MainFrameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    FrameState& f = Frame();
    switch (message) {
    case WM_CREATE:
        SetHoverTipLeftHandler(ForgetTakenTip);
        return OnMainFrameCreate(hwnd);
    case WM_DESTROY: TearDown(hwnd); return 1;
    case WM_SIZE:
    case frame_msg::LayoutChildren: Layout(hwnd); return 1;
    case WM_ACTIVATE:
    case WM_NCPAINT: Default(hwnd, message, wParam, lParam); return 1;
    case WM_ENABLE:
        f.idle = false;
        // A modal dialog took the mouse.
        if (wParam == FALSE) DropHoverTip();
        break;
    case WM_CLOSE: return OnClose(hwnd);
    case WM_QUERYENDSESSION: return Organisation().open ? CloseOrganisation() : 1;
    case WM_SYSCOLORCHANGE: return 1;
    case WM_SETCURSOR: OnSetCursor(static_cast<HWND>(wParam)); break;
    case WM_COMMAND:
        SelectCurrentProcess(CurrentProcessId());
        return DispatchFrameCommand(hwnd, wParam, lParam);
    case WM_TIMER: AutosaveTick(hwnd); break;
    case WM_INITMENUPOPUP: return OnInitMenuPopup(hwnd, wParam, lParam);
    case WM_MENUSELECT:
        f.idle = false;
        if (HWND bar = HelpBarWindow()) SendMessage(bar, help_bar_msg::MenuSelect, wParam, lParam);
        break;
    case WM_ENTERIDLE: f.idle = true; break;
    case frame_msg::AddHoverTip:
        AddHoverTip(static_cast<HWND>(wParam), LOWORD(static_cast<uintptr_t>(lParam)));
        break;
    case frame_msg::RemoveHoverTip:
        ForgetHoverTipOf(static_cast<HWND>(wParam));
        if (RemoveHoverTip(static_cast<HWND>(wParam))) return 0;
        break;
    case frame_msg::HoldAutosave: f.autosaveHeld = true; break;
    case frame_msg::ReleaseAutosave: f.autosaveHeld = false; break;
    case kHandOverMessage: TakeHandOver(hwnd, static_cast<HGLOBAL>(lParam)); return 0;
    case frame_msg::ForwardToDiagram:
        if (HWND diagram = CurrentDiagramWindow()) SendMessage(diagram, frame_msg::DiagramRefresh, 0, 0);
        break;
    default: break;
    }
    return Default(hwnd, message, wParam, lParam);
}
