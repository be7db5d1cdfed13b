// Hook procedures for the system's font, colour and file dialogs, so that they look like the
// program's own: the frame filled with the program's dialog brush, the caption drawn by the program
// in the system caption colours, 3-D frames around the controls; the file dialogs also put a help
// text into the help bar for as long as they are open and relabel the file-type box of open dialogs.
#pragma once

#include "platform/win32/types.h"
#include "shared/drawing/dialog_caption.h"

#include <cstdint>

UINT_PTR FontDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR FileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR ColorDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Draws the dialog's frame and caption; the caption counts as active for WM_ACTIVATE and
// WM_NCACTIVATE when wParam is not 0, for other messages when the dialog is the active window.
void PaintDialogCaption(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Whether the last caption painted was drawn as active (for tests).
bool LastCaptionWasActive();
// The program's patterned dialog brush that fills the frames; the frame sets it when it makes it.
void SetCommonDialogBrush(HBRUSH brush);
// The label the file hook gives the type box of open dialogs.
constexpr const char* kFileTypeLabelText = "List Files Of &Type:";
constexpr int kFileTypeLabelId = 1089;
