// The outside library Reportane: report sheets of the documentation reports and the automated model
// validation. The main program knows it only by these entries.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// The documentation reports of the current process; each shows its own results and failures.
int32_t CallTaskReport(HINSTANCE instance, HWND host);
int32_t CallPhisReport(HINSTANCE instance, HWND owner, HWND host);
int32_t CallBusRulesReport(HINSTANCE instance, HWND owner, HWND host);
int32_t CallExternalReport(HINSTANCE instance, HWND owner, HWND host);
// The automated model validation of the current process.
int32_t CallValidateAP(HINSTANCE instance, HWND host);
}  // extern "C"
