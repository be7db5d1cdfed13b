// The frame's active MDI child seen as a view: the table and chart views and the general-purpose
// views keep a view record in window long 0 (its kind byte first, then the view number text), and
// the menus and commands ask which of them is active.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// General-purpose view kind of a spreadsheet document.
constexpr uint8_t kSpreadsheetDocumentKind = 11;

// The frame's active MDI child when it is one of the open views; 0 otherwise.
HWND ActiveViewWindow();
// The active view window when it shows a table pane (kind 'T' table only, 'B' table and chart).
HWND ActiveTableWindow();
// The kind byte of a view window's record; 0 when it has none.
uint8_t ViewWindowKind(HWND window);
// The view number text of a view window's record (the text after its kind byte); empty when none.
std::string ViewWindowNumber(HWND window);
