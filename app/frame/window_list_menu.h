// The window list: one entry per open process at the end of the frame's Window popup (after "&Tile
// All", "&Cascade All", a separator, "Ti&le in Window", "Ca&scade in Window" and a separator that
// comes with the first entry), command id 10000 + process id, titled by the process kind and name.
#pragma once

#include "app/base/code_page_support.h"  // IsRightToLeftSystem, kRightToLeftMark

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

namespace window_list_menu {
constexpr int32_t Remove = 0;
constexpr int32_t Add = 1;
constexpr int32_t Rename = 2;
constexpr UINT kFirstEntry = 10000;        // + the process id
constexpr size_t kLongestName = 50;        // longer names, and names of exactly this length, get "..."
constexpr UINT kFirstOtherWindow = 30001;  // + n: the n-th of the frame's other windows listed
constexpr UINT kLastOtherWindow = 30099;
}  // namespace window_list_menu

// Adds (1), removes (0) or renames (2) the entry of the process. 0 done; 1 when the Window popup
// or, for remove and rename, the entry does not exist, or the code is unknown.
int32_t UpdateProcessWindowMenu(int32_t code, int32_t processId);
// The number of process entries in the Window popup.
int32_t WindowListCount();
// The frame's other windows shown in its MDI client (report, table, chart and matrix windows), listed
// after the processes when the Window popup opens, by their titles ("&1 " and on), the active one
// checked. The window of an entry chosen from there, or 0.
HWND OtherWindowOfEntry(UINT command);
// The child of the MDI client `client` that is or holds `window` (a process window holding a table
// in its own MDI client); 0 when the window lies outside the client.
HWND FrameChildHolding(HWND window, HWND client);
// The text of the process's entry: kind prefix and ") ", the trimmed name cut to 50 characters
// with "..." when it has 50 or more, and the right-to-left mark on a right-to-left system.
std::string WindowListEntryText(int32_t processId);
