// The task's "Application Design" page: the application that performs the task, a UML model with a
// class and one of its methods, the method's parameters with their direction, a diagram of each of
// four kinds and a user form. The model library fills the page's combo boxes; the page stores what
// was chosen in table 96.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

INT_PTR TaskAttribute2DlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterMethodBindingTemplate(HINSTANCE instance);
// The page's part of the grid preparation (the host made the grid's blocks): the grid state and
// the two columns. 0.
int32_t PrepareMethodBindingPage(HWND host);
// The grid state: two columns, the page's cell routines, no header row.
void InitMethodBindingGridState();
// The columns "Paramater" and "Type" with their pick lists; the parameter pick list is sized for the
// current method's parameters (at least one entry). 0, or 1 when memory runs out.
int32_t BuildMethodBindingColumns();
// Row n of the parameter grid becomes {0, 0, 255}: no record, no parameter, no direction.
void ClearMethodBindingRow(int32_t row);
