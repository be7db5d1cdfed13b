// The frame's command table: the ids of the menus, accelerators and tool box that the dispatcher
// does not run itself. Until the table is filled, every command gets the default processing.
#include "app/frame/frame_commands.h"

LRESULT RouteFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam) {
    return DefaultFrameCommand(frame, wParam, lParam);
}
