// Exports of the business measures library (Metrisk) that the main program calls: the dialogs of
// the performance measures (sensors, expressions, measures, locations, validation) and the report.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Each runs its own dialog over the owner and reports its own failures; 0 when it ran, 1 when not.
int32_t _Manage_Sensors(HINSTANCE instance, HWND host, HWND owner);
int32_t _Equation(HINSTANCE instance, HWND host, HWND owner);
int32_t _Variable(HINSTANCE instance, HWND host, HWND owner);
int32_t _Trigger(HINSTANCE instance, HWND host, HWND owner);
int32_t _BM_validation(HINSTANCE instance, HWND host, HWND owner);
int32_t _Old_Sensors(HINSTANCE instance, HWND host, HWND owner);
// The business measure report, shown in a window of the MDI client.
int32_t _BMReport(HINSTANCE instance, HWND host, HWND owner, HWND mdiClient);
// The host-services window of the last entry call.
HWND MetriskHostWindow();
}  // extern "C"
