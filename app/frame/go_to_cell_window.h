// The Go To Cell window ("FindCellClass", template "FINDCELL"): the user types a grid position and
// the diagram view of the current process scrolls to it. One window at most; a second command acts
// as Go.
#pragma once

#include "platform/win32/types.h"

constexpr const char* kGoToCellClassName = "FindCellClass";
constexpr const char* kGoToCellTemplate = "FINDCELL";
namespace go_to_cell_control {
constexpr int Go = 1;
constexpr int Cancel = 2;
constexpr int X = 1001;
constexpr int Y = 1002;
}  // namespace go_to_cell_control
// Sent to the diagram view: lParam X in the low 16 bits, Y in the high 16 bits.
constexpr UINT kScrollToCellMessage = 2025;

// The frame's command 6589: opens the window, or acts as Go when it is open.
void OpenGoToCellWindow();
// The open window, 0 when none.
HWND GoToCellWindowHandle();
LRESULT GoToCellDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT GoToCellKeyboardHook(int code, WPARAM wParam, LPARAM lParam);
