// Keys as a modal dialog's loop hands them over: each one goes to the window that has the focus when
// it is taken, through the dialog manager of the dialog (IsDialogMessage), so a test types, tabs and
// tabs back as a user does, with the focus moving as it goes.
#pragma once

#include "platform/win32/types.h"

#include <string>

// Types `keys` into the dialog: '\t' is Tab, '\b' is Shift+Tab, every other character a typed one.
void TypeIntoDialog(HWND dialog, const std::string& keys);
