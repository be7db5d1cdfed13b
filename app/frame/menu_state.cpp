// The menu-state flags and the top-level mask table (File and Help always; Edit with an organisation
// and a process; the rest with an organisation). Codes 101-301 end with a redraw of the menu bar.
#include "app/frame/menu_state.h"

#include "app/frame/frame_state.h"
#include "app/repository/menu_state_hook.h"
#include "app/repository/organisation_files.h"
#include "app/repository/process_slots.h"
#include "app/tables/view_services.h"
#include "platform/win32/internal.h"
#include "platform/win32/menu.h"

namespace {

constexpr int kTopPopups = 10;
constexpr uint8_t kMasks[kTopPopups] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 0};
constexpr int kWindowPopup = 8;

struct MenuState {
    uint8_t flags = 0;
    int32_t offset = 0;
};

MenuState& State() {
    static MenuState state;
    return state;
}

const win32::ResetRegistration kReset([] { State() = MenuState{}; });

void Set(uint8_t on, uint8_t off) {
    State().flags = static_cast<uint8_t>((State().flags | on) & ~off);
}

void Redraw() {
    if (HWND frame = MainFrameWindow()) DrawMenuBar(frame);
}

void ApplyAndRedraw() {
    EnableTopMenus();
    Redraw();
}

int32_t RefreshPopup(int32_t code) {
    int32_t position = code - menu_code::FirstPopup - State().offset;
    if (position < 0 || position >= kTopPopups) return 1;
    if (position != kWindowPopup) Redraw();
    return 0;
}

void OrganisationOpened() {
    Set(menu_flag::Organisation, menu_flag::NoOrganisation);
    if (Organisation().writable)
        Set(menu_flag::Writable, 0);
    else
        Set(0, menu_flag::Writable);
    ApplyAndRedraw();
}

void ProcessOpened() {
    Set(menu_flag::Process, menu_flag::NoProcess);
    if (ProcessSlots().currentWritable == 1)
        Set(menu_flag::ProcessWritable, 0);
    else
        Set(0, menu_flag::ProcessWritable);
    ApplyAndRedraw();
}

void NoProcess() {
    Set(menu_flag::NoProcess, menu_flag::Process);
    ApplyAndRedraw();
}

void NoTableView() {
    Set(menu_flag::NoTableView, menu_flag::TableView);
    ApplyAndRedraw();
}

void OrganisationClosed() {
    Set(menu_flag::NoOrganisation, menu_flag::Organisation);
    ApplyAndRedraw();
    NoProcess();
    NoTableView();
}

void Startup() {
    State().flags = menu_flag::AfterStartup;
    GetMenuOffset();
    OrganisationClosed();
}

}  // namespace

uint8_t MenuStateFlags() { return State().flags; }

int32_t GetMenuOffset() {
    HMENU menu = Frame().mainMenu;
    int32_t items = menu ? GetMenuItemCount(menu) : 0;
    State().offset = items > kTopPopups ? 1 : 0;
    return items;
}

void EnableTopMenus() {
    HMENU menu = Frame().mainMenu;
    if (!menu) return;
    const uint8_t flags = State().flags;
    for (int i = 0; i < kTopPopups; ++i) {
        bool enabled = (flags & kMasks[i]) == kMasks[i];
        EnableMenuItem(menu, static_cast<UINT>(i + State().offset), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
    }
}

int32_t UpdateMenuState(int32_t code) {
    if (code >= menu_code::FirstPopup && code < menu_code::FirstPopup + kTopPopups) return RefreshPopup(code);
    if ((code > 21000 && code <= 21999) || (code > 23000 && code <= 23999) || (code > 24000 && code <= 24999)) {
        DispatchViewCommand(code);
        return 0;
    }
    switch (code) {
    case menu_code::Startup: Startup(); break;
    case menu_code::OrganisationOpened: OrganisationOpened(); break;
    case menu_code::ProcessOpened: ProcessOpened(); break;
    case menu_code::TableViewActive:
        Set(menu_flag::TableView, menu_flag::NoTableView);
        ApplyAndRedraw();
        break;
    case menu_code::OrganisationClosed: OrganisationClosed(); break;
    case menu_code::NoProcess: NoProcess(); break;
    case menu_code::NoTableView: NoTableView(); break;
    case 104:
    case 204:
        GetMenuOffset();
        Redraw();
        break;
    case menu_code::ApplyMask: ApplyAndRedraw(); break;
    default: break;
    }
    return 0;
}

void InstallMenuStateUpdater() {
    SetMenuStateUpdater([](int32_t state) { UpdateMenuState(state); });
}
