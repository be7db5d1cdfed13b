// The order in which a command id finds its handler. A few ids are taken before every range; the
// router's ranges, the menu sets and the window list come next; the command table takes the rest.
#include "app/frame/frame_commands.h"
#include "app/frame/window_list_menu.h"

#include "app/base/frame_state.h"
#include "app/documents/process_slots.h"
#include "app/frame/command_windows.h"
#include "app/frame/data_command_router.h"
#include "app/frame/menu_state.h"
#include "platform/win32/mdi.h"
#include "platform/win32/window.h"

namespace {

// Taken by themselves before any range.
constexpr WORD kFirstIds[] = {8889, 8887, 4098, 4097, 4096, 4099, 599, 999};

bool IsFirstId(WORD id) {
    for (WORD first : kFirstIds)
        if (first == id) return true;
    return false;
}

bool GoesToRouter(WORD id) { return (id >= 501 && id <= 598) || id == 1402 || (id >= 6587 && id <= 6600); }

bool InIdRange(WORD id, WORD first, WORD last) { return id >= first && id <= last; }

}  // namespace

LRESULT DefaultFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam) {
    return DefFrameProc(frame, MdiClientWindow(), WM_COMMAND, wParam, lParam);
}

void ShowProcessWindowFromList(int32_t processId) {
    HWND window = GetProcessWindow(processId);
    if (!window || !IsWindow(window)) return;
    FillMdiClient(window, MdiClientWindow());
    // Chosen from the list, the window comes to the front as the active one: left behind the
    // active window, the choice would show nothing.
    SendMessage(MdiClientWindow(), WM_MDIACTIVATE, window, 0);
}

LRESULT DispatchFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam) {
    const WORD id = LOWORD(wParam);
    if (IsFirstId(id)) return RouteFrameCommand(frame, wParam, lParam);
    if (GoesToRouter(id)) return DispatchDataCommand(frame, id);
    if (InIdRange(id, frame_command::FirstMenuSetCommand, frame_command::LastMenuSetCommand)) {
        UpdateMenuState(id);
        return DefaultFrameCommand(frame, wParam, lParam);
    }
    if (InIdRange(id, frame_command::FirstWindowListEntry, frame_command::LastWindowListEntry)) {
        ShowProcessWindowFromList(id - 10000);
        return DefaultFrameCommand(frame, wParam, lParam);
    }
    if (InIdRange(id, window_list_menu::kFirstOtherWindow, window_list_menu::kLastOtherWindow)) {
        // A report, table or chart window chosen from the list comes to the front, restored when
        // it was minimised.
        // A table inside a process window brings that window forward and comes forward in it.
        if (HWND window = OtherWindowOfEntry(id)) {
            if (HWND outer = FrameChildHolding(window, MdiClientWindow()); outer != 0 && outer != window) {
                if (IsIconic(outer)) SendMessage(MdiClientWindow(), WM_MDIRESTORE, outer, 0);
                SendMessage(MdiClientWindow(), WM_MDIACTIVATE, outer, 0);
            }
            if (IsIconic(window)) SendMessage(GetParent(window), WM_MDIRESTORE, window, 0);
            SendMessage(GetParent(window), WM_MDIACTIVATE, window, 0);
        }
        return 0;
    }
    return RouteFrameCommand(frame, wParam, lParam);
}
