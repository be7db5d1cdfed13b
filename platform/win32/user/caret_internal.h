// Internal to the platform layer: the caret as the presentation draws it.
#pragma once

#include "platform/win32/caret.h"

namespace win32 {

struct CaretView {
    HWND owner = 0;
    RECT area;          // in the owner's client coordinates
    bool grey = false;
    bool shown = false; // created, hide count 0 and the blink phase is on
};
CaretView CurrentCaret();
// The blink timer's tick: flips the phase of a shown caret.
void ToggleCaretBlink();
void ForgetWindowCaret(HWND hwnd);

}  // namespace win32
