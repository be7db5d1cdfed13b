// The main program's start-up state and the frame's own state, in one place: the module instance
// and command line, the frame, its menu, MDI client, hooks and host-services window (written once
// while the program starts), the last repository reply of the start and stop, and the flags and
// hover-tip table that the frame's window procedure keeps. Other code reads the windows through
// the accessors below; tests start from a clean state (the platform reset clears it).
#pragma once

#include "app/store/repository.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// Height of the help bar, and of the strip the MDI client leaves free below it.
constexpr int kHelpBarHeight = 24;

struct FrameState {
    // Written during start-up.
    HINSTANCE instance = 0;
    std::string commandLine;    // as handed over, for the start-up choice
    HWND frame = 0;
    HMENU mainMenu = 0;
    HWND mdiClient = 0;
    HHOOK callWndProcHook = 0;
    HHOOK callWndProcRetHook = 0;
    HWND hostWindow = 0;
    HACCEL accelerators = 0;
    int helpBarHeight = 0;      // 24 once the frame exists
    RepoReply lastReply;        // of the start (713) and the stop (198)

    // Kept by the frame's window procedure.
    bool tornDown = false;      // WM_DESTROY has run its tear-down
    bool idle = false;          // a menu or a modal dialog of the frame is idle
    bool autosaveHeld = false;  // messages 1154 / 1155
    HGLOBAL hoverTable = 0;     // 8-byte entries {text id, window}
    int32_t hoverCount = 0;
    int32_t hoverCapacity = 0;
    int32_t lastHoverId = 0;
};

FrameState& Frame();
// Forgets everything (tests); the platform's reset calls it too.
void ResetFrameStateForTests();

// Shorthands for the windows other code needs.
inline HWND MainFrameWindow() { return Frame().frame; }
inline HWND MdiClientWindow() { return Frame().mdiClient; }
inline HWND HostServicesWindow() { return Frame().hostWindow; }
inline HINSTANCE ProgramInstance() { return Frame().instance; }

// The main frame, and the host-services window that libraries are given: the frame's own record
// of them once the program has started, else the host-services window created last and its parent.
HWND HostFrameWindow();
HWND CurrentHostWindow();
// Recorded by the host-services window when it is created (0, 0 when it is destroyed).
void SetHostWindows(HWND host, HWND frame);
