// The windows that show an open process: the process window (an MDI child of the frame), its inner
// frame with an MDI client of its own, and inside that the diagram frame holding the diagram view.
// A process is open exactly as long as its window, once it has one: the window's destruction
// closes the process, and closing the window asks the process's save question first.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

constexpr const char* kProcessWindowClass = "PatWClass";
constexpr const char* kProcessInnerFrameClass = "PatWClass2";
constexpr const char* kDiagramViewClass = "draw_Class";

// Window longs of the process window.
namespace process_window_long {
constexpr int InnerFrame = 0;
constexpr int ProcessId = 4;
constexpr int CtrlDown = 8;   // 1 while the Ctrl key is held down
}  // namespace process_window_long

// The window long of the diagram view that holds its changed mark (non-zero: changed since saved).
constexpr int kViewChangedLong = 8;

// Messages of the process windows and their diagram view.
namespace process_window_msg {
constexpr UINT CloseQuery = 1124;      // from the organisation's close; non-zero answer refuses
constexpr UINT ViewInitialise = 2024;  // to the diagram view once it exists
constexpr UINT ViewResized = 1625;     // to the diagram view when its window is sized or restored
}  // namespace process_window_msg

// State: the id of the process whose window is created next (set by the caller before
// CreateProcessWindow), the creation flag that holds back the tool-window refreshes, and the
// process window that was activated last with its process id (0 when none is active).
struct ProcessWindowsState {
    int32_t windowProcessId = 0;
    bool creating = false;
    HWND activeWindow = 0;
    int32_t activeId = 0;
};
ProcessWindowsState& ProcessWindows();
void ResetProcessWindowsForTests();
// The process whose window CreateProcessWindow and CreateProcessView make next.
void SetWindowProcessId(int32_t id);

// The window list of the frame's Window menu, kept by the menus: code 1 adds the process, 0 removes
// it, 2 renames it. Installed by the frame; without one the list is left alone.
using ProcessWindowListUpdater = int32_t (*)(int32_t code, int32_t processId);
ProcessWindowListUpdater SetProcessWindowListUpdater(ProcessWindowListUpdater updater);
// Passes the code and the process id to the installed updater, if any.
void UpdateProcessWindowList(int32_t code, int32_t processId);
namespace window_list {
constexpr int32_t Remove = 0;
constexpr int32_t Add = 1;
constexpr int32_t Rename = 2;
}  // namespace window_list

// Creates the process window of the window-process id in the frame's MDI client, filling it; the
// window handle, 0 on failure. The active MDI child is told first that it loses the activation.
HWND CreateProcessWindow(const char* title);
// Creates the diagram frame and the diagram view in the inner MDI client of the window-process
// id's window. 1, or 0 after an error box.
int32_t CreateProcessView();
// The title of a process window: the kind's prefix, " : " and the process name.
void SetProcessWindowTitle(HWND window, int32_t processId);
// Shows the open process `id` as every caller does: it becomes the window-process id, then
// CreateProcessWindow with the title and CreateProcessView. False, with the process closed again,
// when its window cannot be made, so that no open process is left without a window.
bool ShowProcessInWindow(int32_t id, const char* title);

LRESULT ProcessWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ProcessInnerFrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
