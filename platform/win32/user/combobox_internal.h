// Internal to the combo box files: the state of a "ComboBox" control (one window: the list and, for
// CBS_SIMPLE and CBS_DROPDOWN, the edit text with its selection) and the steps shared by the message
// handlers (combobox.cpp) and the user actions (combobox_input.cpp).
#pragma once

#include "user/control_internal.h"
#include "user/edit_buffer.h"
#include "user/list_items.h"

namespace win32 {

struct ComboBoxState : ControlState {
    ListItems items;
    int current = -1;
    EditBuffer edit;  // the edit field of CBS_SIMPLE and CBS_DROPDOWN
    size_t limit = 0x7FFFFFFE;
    bool dropped = false;
    bool extendedUI = false;
    int itemHeight = 16;
    int fieldHeight = 18;
    int droppedWidth = 0;
    int top = 0;
    int horizontalExtent = 0;
};

inline ComboBoxState* ComboBoxStateOf(HWND hwnd) { return StateAs<ComboBoxState>(hwnd); }
inline DWORD ComboKind(HWND hwnd) { return StyleOf(hwnd) & 0x3; }
inline bool ComboHasEdit(HWND hwnd) { return ComboKind(hwnd) != CBS_DROPDOWNLIST; }
bool ComboHasStrings(HWND hwnd);
// The text shown in the field: the edit text, or the selected item's text of a drop-down list.
std::string ComboFieldText(HWND hwnd, const ComboBoxState* s);

// Selects an item (or none with -1) and shows its text in the edit field.
void ComboSelect(HWND hwnd, ComboBoxState* s, int index);
// Opens or closes the list; closing by a choice sends CBN_SELENDOK, otherwise CBN_SELENDCANCEL, then
// CBN_CLOSEUP.
void ComboOpen(HWND hwnd);
void ComboClose(HWND hwnd, bool chosen);

LRESULT ComboOnChar(HWND hwnd, char ch);
LRESULT ComboOnKeyDown(HWND hwnd, int virtualKey, bool alt);

}  // namespace win32
