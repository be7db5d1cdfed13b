// The scrolling form control ("FormClass"): a grid of rows and fixed-width columns inside a dialog,
// with an optional header, a vertical scroll bar, one edit control that moves to the current cell
// and an optional drop-down list per column. The grid owns no data: the dialog keeps the rows and
// answers the grid's requests through its cell routine. The definition, the column array and the
// row buffer are the dialog's byte layouts below; routines in them are address tokens.
#pragma once

#include "platform/win32/types.h"
#include "shared/hostclient/form_control_layout.h"

#include <cstdint>

using FormTextRoutine = void (*)(HGLOBAL* text);
using FormListFillRoutine = void (*)();
using FormListChoiceRoutine = void (*)(int32_t index);

// Lays the grid out in its dialog (rows from the height of the dialog's control 450, columns by
// their relative widths) and creates its scroll bar, editor and drop-down button.
void InitFormControlLayout(HWND grid, uint8_t* definition, uint8_t* rows, uint8_t* columns, int32_t rowSize);
LRESULT FormWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The read-only grid ("SFormClass"): the same definition and columns, laid out by
// InitFormControlLayout, without editor, button or list; scrolling moves the first row shown.
LRESULT SFormWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The grid whose editor last took the focus (host setting 3), 0 when none.
HWND CurrentFormControl();
void ResetFormControlForTests();
