// Exports of the business measures library (Metrisk) that the main program calls: the dialogs of
// the performance measures (sensors, expressions, measures, locations, validation), the report and
// the syntax check of stored equations.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// The dialog entries; the host uses none of their results.
int32_t _Manage_Sensors(HINSTANCE instance, HWND host, HWND parent);
int32_t _Equation(HINSTANCE instance, HWND host, HWND parent);
int32_t _Variable(HINSTANCE instance, HWND host, HWND parent);
int32_t _Trigger(HINSTANCE instance, HWND host, HWND parent);
int32_t _BM_validation(HINSTANCE instance, HWND host, HWND parent);
int32_t _Old_Sensors(HINSTANCE instance, HWND host, HWND parent);
// The business measure report; its parent is the fourth argument (the third is not used).
int32_t _BMReport(HINSTANCE instance, HWND host, HWND unused, HWND reportParent);
// Cancels an open sensors dialog; nothing when none is open.
void _CloseSensorsDlg();
// The checker's code for the stored equation's text, 0 when it is correct.
int32_t _Validate_Equation_Syntax(HINSTANCE instance, HWND host, int32_t equationKey);
// Writes the stored equation's text into `text` (at least 500 bytes); always 0.
int32_t _Get_Measure_Syntax(HINSTANCE instance, HWND host, int32_t equationKey, char* text);
// The host-services window of the last entry call.
HWND MetriskHostWindow();
// The library's module instance (dialog templates and its window classes).
HINSTANCE MetriskInstance();
// The "Expressions" dialog over `parent`: mode 0 expressions and conditions, 3 criteria.
int32_t RunEquationDialog(HWND parent, int32_t mode);
}  // extern "C"
