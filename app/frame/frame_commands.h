// The frame's command dispatcher: every WM_COMMAND of the frame (menu items, accelerators, the
// start-up's commands) arrives here with the command id in the low word of wParam and the
// notification code (1 for accelerators and the start-up) in the high word.
#pragma once

#include "platform/win32/types.h"

namespace frame_command {
constexpr WORD NewOrganisation = 101;
constexpr WORD OpenOrganisation = 102;
constexpr WORD Exit = 110;
constexpr WORD About = 904;
constexpr WORD Hello = 1000;
constexpr WORD CloseProcess = 1104;
constexpr WORD CloseProcessWindows = 1105;
}  // namespace frame_command

// Runs the command; returns its result, or the default frame processing's result.
LRESULT DispatchFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam);

// Every command that DispatchFrameCommand does not run itself: the frame's command table.
LRESULT RouteFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam);
// The default processing of a command: the MDI frame's default procedure.
LRESULT DefaultFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam);
