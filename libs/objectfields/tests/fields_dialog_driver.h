// Driving the library's modal dialogs in tests: the scripted presenter hands the dialog to a driver
// that works its controls through messages, the way a user's clicks and keys reach them.
#pragma once

#include "platform/win32/types.h"

#include <initializer_list>
#include <string>

// A click on a button (or a notification code of another control) as WM_COMMAND to the dialog.
void ClickItem(HWND dialog, int id, int code = 0);
// Types the text into an edit control (the dialog gets its EN_CHANGE).
void TypeInto(HWND dialog, int id, const std::string& text);
// Selects the list entry with the text in list 401 and tells the dialog (LBN_SELCHANGE).
void SelectListEntry(HWND dialog, const std::string& text);
// Chooses entry `index` of a combo box and tells the dialog (CBN_SELCHANGE).
void ChooseComboEntry(HWND dialog, int id, int index);
// The texts of a list box or combo box, in order.
std::string ItemTextOf(HWND dialog, int id);
bool IsItemVisible(HWND dialog, int id);
// A click (button down and up) in the middle of cell (row, column) of a grid that lays out its
// columns by their weights over its width less the scroll bar, and its rows, below the title row,
// at the height of `rowReference` (the dialog's control 450 or another edit of one line).
void ClickGridCell(HWND grid, HWND rowReference, std::initializer_list<int> weights, int row, int column);
bool IsItemEnabled(HWND dialog, int id);
