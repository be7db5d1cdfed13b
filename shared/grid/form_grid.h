// The spreadsheet grid as the result tables use it: a "Form1Class" window hosting the grid control
// (platform/formgrid), its font in the system font's face by point size and flags, and a plain
// wait. Every routine does nothing and answers 0 for a null control.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

inline constexpr const char* kFormGridHostClass = "Form1Class";
constexpr int kFormGridControlId = 9001;

// Registers "Form1Class" under `instance` (a second registration fails and is ignored).
void RegisterFormGridHostClass(HINSTANCE instance);
LRESULT CALLBACK FormGridWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A "Form1Class" child (id 9001, visible, bordered) over the parent's client area; *control is its
// grid control. 0, or 1 when the window could not be made (*control 0).
int32_t CreateFormGridWindow(HWND parent, HWND* control);
// Moves the control's host window and sizes the control to it.
void MoveFormGrid(HWND control, int x, int y, int width, int height);

// The selection's font: face name (cut to `nameSize`), size in twentieths of a point, the flags and
// the colour; strikeout, outline and shadow come back 0.
int32_t GridGetFont(HWND control, char* name, int32_t nameSize, int32_t* size, int32_t* bold, int32_t* italic,
                    int32_t* underline, int32_t* strikeout, COLORREF* colour, int32_t* outline, int32_t* shadow);
// Sets the selection's font in the system font's face (`name` is not used), `points` in points.
int32_t GridSetFont(HWND control, const char* name, int32_t points, int32_t bold, int32_t italic, int32_t underline,
                    int32_t strikeout, COLORREF colour, int32_t outline, int32_t shadow);

// Waits at least `milliseconds` of wall-clock time without handling messages; at once for 0 or
// less. Tests replace the clock's wait.
void WaitMilliseconds(int32_t milliseconds);
using WaitHook = void (*)(int32_t milliseconds);
void SetWaitMillisecondsForTests(WaitHook hook);  // null: the real wait
