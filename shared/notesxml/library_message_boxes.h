// The two message boxes that the libraries show themselves, without the host: an error box under
// the program's error caption and a plain note under the program's name.
#pragma once

#include "platform/win32/types.h"

// An error box with the caller's style (MB_ICONERROR in most calls); the third argument, a caption
// some callers pass, is not used. The button pressed.
int ShowFieldsErrorBox(HWND owner, const char* text, const char* ignoredCaption, UINT style);
// A box with the program's name as caption and an OK button. The button pressed.
int ShowFieldsMessage(HWND window, const char* text);
// A box with the program's name as caption and the caller's style. The button pressed.
int ShowProgramMessageBox(HWND window, const char* text, UINT style);
