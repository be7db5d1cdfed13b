// The frame's command dispatcher: every WM_COMMAND of the frame (menu items, accelerators, tool-box
// buttons, the start-up's commands) arrives here with the command id in the low word of wParam and
// the notification code (1 for accelerators and the start-up) in the high word. The frame has made
// its current process current again before the command runs.
#pragma once

#include "platform/win32/types.h"

namespace frame_command {
constexpr WORD NewOrganisation = 101;
constexpr WORD OpenOrganisation = 102;
constexpr WORD SaveOrganisationAs = 103;
constexpr WORD Exit = 110;
constexpr WORD About = 904;
constexpr WORD Hello = 1000;
constexpr WORD CloseProcess = 1104;
constexpr WORD CloseProcessWindows = 1105;
constexpr WORD FirstWindowListEntry = 10001;
constexpr WORD LastWindowListEntry = 19999;
constexpr WORD FirstMenuSetCommand = 20001;
constexpr WORD LastMenuSetCommand = 29999;
}  // namespace frame_command

// Runs the command, in this order: the ids that are taken first by themselves; the ids of the
// repository command router (501-598, 1402, 6587-6600); the menu-set commands 20001-29999; the
// window list 10001-19999; then the command table. Returns the router's result, the result a
// command gives, or the default frame processing's result.
LRESULT DispatchFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam);

// The command table: every id the steps before it leave.
LRESULT RouteFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam);
// The default processing of a command: the MDI frame's default procedure.
LRESULT DefaultFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam);

// Gives the organisation chart's and the process tree's printing its print engine (start-up does
// this).
void InstallTreePrinting();

// The window-list command of a process (10000 + id): when the process has a window, restores it
// when minimised, sizes it to fill the frame's MDI client and makes it the active window.
void ShowProcessWindowFromList(int32_t processId);
