// Creation of the main program's window world, in its fixed order: the frame with its menu and
// MDI client, the thread hooks, the help bar, the splash picture, the menu state, the view
// manager, the settings buffers, the host-services window, the font locale check, the binding of
// the libraries, and finally the start-up choice turned into the first command.
#pragma once

#include "platform/win32/types.h"

// 1 when the frame exists and the start-up choice has run (also when the choice ended the program
// by destroying the frame); 0 when a step failed and the program must end.
int CreateMainFrame(HINSTANCE instance, int showCommand);

// Every routine start-up gives the layers below the frame, in start-up's order: the thread hooks,
// the menu state updater, the sheets, services and painters the lower layers call, and the old
// organisation conversion. The library binding and the start-up choice are not part of it.
void InstallStartupServices();

// Gives the organisation dialogs' procedure report commands the RTF document, the report body and
// the procedure list filler (start-up does this).
void InstallProcedureReportServices();

// The first steps alone (work area, menu "OruMENU", the frame window, the MDI client), for tests of
// the frame's window procedure; false when the frame window could not be made.
bool CreateFrameWindows(HINSTANCE instance);
// The work area the frame fills: its right and bottom edges (the frame starts at 0, 0).
RECT FrameWorkArea();
// Draws "INITBMP35" once, centred on the work area, into the frame's client area.
void ShowSplash(HWND frame);
// Runs the start-up choice with the frame as owner and turns it into WM_DESTROY, command 102 or
// command 101 (notification code 1), or nothing.
void RunStartupChoice(HWND frame);
