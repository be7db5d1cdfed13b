// The menu-state flags and the top-level mask table (File and Help always; Edit with an
// organisation and a process; the rest with an organisation), the start-up build and release of
// the menus, the popup refreshes by position, and the routing of the view menus' commands.
// Codes 101-301 end with a redraw of the menu bar.
//
// States: flags 0 and no view menus -> start-up build (code 0): view tables loaded, flags 0xF8,
// view menus and the rebuilt popups filled -> release (code 99): view menus destroyed, view tables
// closed, predefined views freed.
// Invariant once built: bit 0x01 is set exactly when 0x08 is clear (likewise 0x02/0x10 and
// 0x04/0x20). 0x40 and 0x80 are set or cleared only when an organisation or a process opens, so
// they are read together with 0x01 and 0x02.
#include "app/frame/menu_state.h"

#include "app/base/frame_state.h"
#include "app/base/menu_state_hook.h"
#include "app/documents/organisation_files.h"
#include "app/documents/predefined_views.h"
#include "app/documents/process_slots.h"
#include "app/documents/view_tables.h"
#include "app/frame/active_views.h"
#include "app/frame/menu_sets.h"
#include "app/frame/view_menus.h"
#include "app/frame/window_list_menu.h"
#include "app/repository/process_windows.h"
#include "app/tables/view_services.h"
#include "platform/win32/menu.h"
#include "platform/win32/test_reset.h"

namespace {

constexpr int kTopPopups = menu_popup::Count;
constexpr uint8_t kMasks[kTopPopups] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 0};
// The popups whose items the menu sets build rather than the menu resource.
constexpr int kBuiltPopups[] = {menu_popup::File, menu_popup::Repository, menu_popup::Process, menu_popup::Report};

struct MenuState {
    uint8_t flags = 0;
    int32_t offset = 0;
};

MenuState& MenuStateInstance() {
    static MenuState state;
    return state;
}

const win32::ResetRegistration kResetMenuState([] { MenuStateInstance() = MenuState{}; });

void Set(uint8_t on, uint8_t off) {
    MenuStateInstance().flags = static_cast<uint8_t>((MenuStateInstance().flags | on) & ~off);
}

void Redraw() {
    if (HWND frame = MainFrameWindow()) DrawMenuBar(frame);
}

// Accelerators of items inside submenus (Ctrl+I, Alt+M, ...) find their items without the popup
// being opened, so the built popups follow every state change, not only their own opening.
void RefreshBuiltPopups() {
    for (int position : kBuiltPopups) RefreshPopupMenu(TopLevelPopup(position), position);
}

void ApplyAndRedraw() {
    EnableTopMenus();
    RefreshBuiltPopups();
    Redraw();
}

int32_t RefreshPopup(int32_t code) {
    GetMenuOffset();
    const int32_t position = code - menu_code::FirstPopup - MenuStateInstance().offset;
    if (position < 0 || position >= kTopPopups) return 1;
    RefreshPopupMenu(TopLevelPopup(position), position);
    if (position != menu_popup::Window) Redraw();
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

// The view lists are read from the view tables, which are loaded first: without them the menus
// cannot be built.
int32_t Startup() {
    if (LoadViewTables() != 0) return 1;
    // With fresh views no process window is active.
    ProcessWindows().activeWindow = 0;
    ProcessWindows().activeId = 0;
    MenuStateInstance().flags = menu_flag::AfterStartup;
    GetMenuOffset();
    BuildViewMenus(TopLevelPopup(menu_popup::Table), TopLevelPopup(menu_popup::View));
    OrganisationClosed();
    return 0;
}

void DefineLayout() {
    HWND table = ActiveTableWindow();
    if (!table) return;
    ShowDefineTableDialog(ViewWindowNumber(table).c_str(), MainFrameWindow());
}

void RunQuickChart(int32_t n) {
    uint8_t definition[kQuickChartDefinitionBytes];
    if (n < PredefinedViewCount() && ReadPredefinedView(n, definition)) BuildQuickChartData(definition);
}

bool IsViewCommand(int32_t code) {
    return (code > 21000 && code <= 21999) || (code > menu_code::DefineLayout && code <= 23999) ||
           (code > menu_code::DefineFilters && code <= 24999);
}

}  // namespace

uint8_t MenuStateFlags() { return MenuStateInstance().flags; }

int32_t GetMenuOffset() {
    HMENU menu = Frame().mainMenu;
    int32_t items = menu ? GetMenuItemCount(menu) : 0;
    MenuStateInstance().offset = items > kTopPopups ? 1 : 0;
    return items;
}

HMENU TopLevelPopup(int position) {
    HMENU menu = Frame().mainMenu;
    if (!menu || !IsMenu(menu)) return 0;
    GetMenuOffset();
    return GetSubMenu(menu, position + MenuStateInstance().offset);
}

void EnableTopMenus() {
    HMENU menu = Frame().mainMenu;
    if (!menu) return;
    GetMenuOffset();
    const uint8_t flags = MenuStateInstance().flags;
    for (int i = 0; i < kTopPopups; ++i) {
        bool enabled = (flags & kMasks[i]) == kMasks[i];
        EnableMenuItem(menu, static_cast<UINT>(i + MenuStateInstance().offset),
                       MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
    }
}

int32_t UpdateMenuState(int32_t code) {
    if (code >= menu_code::FirstPopup && code < menu_code::FirstPopup + kTopPopups) return RefreshPopup(code);
    if (IsViewCommand(code)) {
        DispatchViewCommand(code);
        return 0;
    }
    if (code >= menu_code::FirstQuickChart && code <= menu_code::LastQuickChart) {
        RunQuickChart(code - menu_code::FirstQuickChart);
        return 0;
    }
    switch (code) {
    case menu_code::Startup: return Startup();
    case menu_code::Release:
        DestroyViewMenus();
        CloseViewTables();
        break;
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
    case menu_code::DefineLayout: DefineLayout(); break;
    case menu_code::DefineFilters: OpenFiltersDialog(); break;
    default: break;
    }
    return 0;
}

void InstallMenuStateUpdater() {
    SetMenuStateUpdater([](int32_t state) { UpdateMenuState(state); });
    SetProcessWindowListUpdater(UpdateProcessWindowMenu);
}
