// The task's classification page ("CLASSFCATION"): value added, quality control and workflow status
// and the codes of classifications 4 and 5, kept in the first workstep of the task set's list and
// stored with it.
#pragma once

#include "platform/win32/types.h"

void RegisterTaskClassificationTemplate(HINSTANCE instance);
INT_PTR ClassificationDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
