// The button check that the repository's dialogs and the dialogs of the subsystems above share.
#pragma once

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"

// Whether the dialog's check box or radio button `control` is checked.
inline bool IsButtonChecked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }
