// The help bar along the bottom of the frame and its hover-tip box: the bar shows the current
// editing mode's name, or a catalogue text by number; the box shows a short catalogue text below a
// window the cursor rests on, after 750 ms. While the user moves through the menus the bar shows
// the highlighted command's or submenu's menu help text.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

constexpr const char* kHelpBarClassName = "HELPBAR";
constexpr const char* kHoverTipClassName = "SmallBoxClass";
constexpr UINT kHoverTipTimer = 555;
constexpr UINT kHoverTipDelay = 750;
// While a tip is up (or waiting) the box looks every 200 ms whether the pointer is still over the
// tip's window: moving onto a window that tells the frame nothing (another program, the desktop,
// a control of the toolkit) left the tip painted.
constexpr UINT kHoverTipWatchTimer = 556;
constexpr UINT kHoverTipWatchPeriod = 200;
constexpr int kHoverTipMaxChars = 28;

// Creates the help bar at the bottom of the frame's client area and the hidden hover-tip box.
// When the bar cannot be created a system-modal box "can not create help bar" says so.
void CreateHelpBar(HWND frame);
// The help bar and the box (0 when they do not exist).
HWND HelpBarWindow();
HWND HoverTipWindow();

// With the help-bar preference off, destroys the bar (and its box); with it on, makes the bar when
// it does not exist. Either way the frame lays its children out again (1147).
void ToggleHelpBar();
// The menu help text of a command id (ids of a shared range folded to the range's id; a separator
// is -2); empty when the catalogue holds none.
std::string GetMenuItemHelpText(int32_t id);

// Shows catalogue text `id` in the help bar (ids 1-79 raised by 500; 0 shows the mode's name).
void ShowHelpBarText(int32_t id);
// The id of the text by number the bar shows now (raised as shown; 0 for the mode's name), for a
// dialog that shows its own text and gives the bar back when it closes.
int32_t HelpBarTextId();
// Called when the cursor enters a window: with a non-zero id the box shows that text below the
// window after 750 ms; 0 hides it.
void ShowHoverTip(HWND window, int32_t textId);
// Told when the pointer left the window of the tip up and the box took the tip away (the frame
// forgets the tip, so that the window shows it again when the pointer comes back).
using HoverTipLeftHandler = void (*)();
void SetHoverTipLeftHandler(HoverTipLeftHandler handler);

// The name of an editing mode (string 1560 + mode; 11563 for mode 3).
std::string EditingModeName(int32_t mode);
// The text the help bar shows now.
std::string HelpBarText();

LRESULT HelpBarWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SmallBoxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
