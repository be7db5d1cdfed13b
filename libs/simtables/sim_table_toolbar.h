// The tables window's tool bar: push buttons for the four tables, zoom bitmaps, "Export" and
// "Preference", each telling the tables window by a message.
#pragma once

#include "platform/win32/types.h"

namespace sim_toolbar_message {
constexpr UINT jobs = 1924;
constexpr UINT resources = 1925;
constexpr UINT tasks = 1926;
constexpr UINT queues = 1929;
constexpr UINT enlarge = 1927;
constexpr UINT shrink = 1928;
constexpr UINT exportTable = 1121;
constexpr UINT preferences = 1122;
}  // namespace sim_toolbar_message

void RegisterSimToolBarClass(HINSTANCE instance);
// The "ToolBarClass" child across the top 30 pixels of the client rectangle.
HWND CreateSimToolBar(HWND tablesWindow, const RECT& client);
// True when (x, y) lies in the 25 x 19 pixel button at (left, top).
bool PointInToolButton(int x, int y, int left, int top);
// The left edges of the Reduce and Blow bitmaps of a tool bar.
int ReduceButtonLeft(HWND toolBar);
int BlowButtonLeft(HWND toolBar);

// The preferences dialog PREFERBOX over the tables window.
void ShowSimTablePreferences(HWND tablesWindow);
