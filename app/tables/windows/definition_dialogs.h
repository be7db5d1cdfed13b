// Shared pieces of the view definition dialogs (criteria, filters, formulas, layouts): the add and
// update mode of their list, name box and buttons, and the view of the active table window.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

namespace definition_dialog {
constexpr int kName = 450;
constexpr int kList = 401;
constexpr int kOk = 407;
constexpr int kNew = 999;
constexpr int kNext = 402;
constexpr int kDelete = 404;
}  // namespace definition_dialog

// Add mode: 402 reads "&Add", no list selection, Delete disabled; update mode: "&Update", Delete
// enabled. The dialog's title shows `title` when not empty.
void SetDefinitionDialogMode(HWND dialog, bool adding, const char* title, const char* addCaption = "&Add");
// The text of a dialog control.
std::string DialogItemText(HWND dialog, int id, int limit = 256);
// The selected entry of list 401, -1 when none.
int32_t SelectedListEntry(HWND dialog);
// The view number of the active view frame's query ("" without a frame).
std::string ActiveFrameViewNumber();
