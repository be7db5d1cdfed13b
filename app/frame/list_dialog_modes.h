// The Add/Update mode of the object-list dialogs (list box 401, Add/Update 402, Delete 404, OK 407,
// Clear 1 or 999, Notes 991, button 990, Cancel/Close 2, control 1111) and their captions.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Flips the mode (1 Add, 0 Update), relabels button 402, sets the caption from the object name,
// clears the list's selection in Add mode and updates the buttons.
void ToggleListAddMode(HWND dialog, int32_t* mode, const char* objectName, int32_t kind);
// The same without touching the caption.
void SwitchListAddMode(HWND dialog, int32_t* mode, int32_t kind);
// Labels and enables the buttons for the mode; kinds 0 and 2 hide the editing buttons when the
// organisation (or the chart view file) cannot be changed.
void UpdateListDialogButtons(HWND dialog, int32_t enable, int32_t mode, int32_t kind);
// Kind 0 "Repository : ", 1 "Process Flow Diagram : ", 4 "Rules Diagram : ", then the text.
void SetListDialogCaption(HWND dialog, const char* text, int32_t kind);
