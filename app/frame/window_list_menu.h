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
}  // namespace window_list_menu

// Adds (1), removes (0) or renames (2) the entry of the process. 0 done; 1 when the Window popup
// or, for remove and rename, the entry does not exist, or the code is unknown.
int32_t UpdateProcessWindowMenu(int32_t code, int32_t processId);
// The number of process entries in the Window popup.
int32_t WindowListCount();
// The text of the process's entry: kind prefix and ") ", the trimmed name cut to 50 characters
// with "..." when it has 50 or more, and the right-to-left mark on a right-to-left system.
std::string WindowListEntryText(int32_t processId);
