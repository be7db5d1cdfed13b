// Internal to the edit control's files: its state and the editing steps shared by the message
// handlers (edit.cpp) and the keyboard and clipboard handlers (edit_input.cpp).
#pragma once

#include "user/control_internal.h"
#include "user/edit_buffer.h"

namespace win32 {

struct EditState : ControlState {
    EditBuffer buffer;
    size_t limit = 32767;  // what the user may enter; texts set by WM_SETTEXT are not cut
    bool modified = false;
    char passwordChar = '*';
    int leftMargin = 0;
    int rightMargin = 0;
};

inline EditState* EditStateOf(HWND hwnd) { return StateAs<EditState>(hwnd); }
inline bool IsMultilineEdit(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }

// Applies ES_UPPERCASE / ES_LOWERCASE.
void ApplyEditCase(HWND hwnd, std::string& text);
// EN_UPDATE then EN_CHANGE.
void NotifyEditChanged(HWND hwnd);
// Replaces the selection as the user does: cut to the limit (EN_MAXTEXT when something did not fit),
// undoable, marks the text modified and notifies. Returns false when nothing changed.
bool EditUserInsert(HWND hwnd, std::string text, bool typing);

LRESULT EditOnChar(HWND hwnd, char ch);
// A composed character: a double-byte one (lead byte in bits 8..15) goes in whole, a single byte as
// WM_CHAR would put it.
LRESULT EditOnImeChar(HWND hwnd, WPARAM ch);
LRESULT EditOnKeyDown(HWND hwnd, int virtualKey);
void EditCopy(HWND hwnd);
void EditCut(HWND hwnd);
void EditPaste(HWND hwnd);
void EditClear(HWND hwnd);

}  // namespace win32
