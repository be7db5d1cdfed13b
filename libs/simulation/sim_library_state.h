// What the simulation library keeps between calls, besides the views: the instances, the host
// window and child of the last _Create_SIM call, and its process header block. Everything a window
// simulates belongs to its view.
#pragma once

#include "platform/win32/types.h"

struct SimvexLibraryState {
    HINSTANCE classInstance = 0;  // the MDI child's instance of the last call
    HWND requestHost = 0;
    HWND lastChild = 0;
    HGLOBAL lastProcessHeader = 0;
    bool workFilesMade = false;
};

SimvexLibraryState& SimvexLibrary();
// Tests start from a clean state.
void ResetSimvexLibraryForTests();
