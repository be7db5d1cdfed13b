// The outside library Reportane: report sheets of the documentation reports and the automated model
// validation. The main program knows it only by these entries.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// The documentation reports of the current process (the business rules also of the organisation
// when no process is open): each asks for the RTF document's file and writes the report into it,
// or tells the user why there is nothing to write. 0 written, 1 not.
int32_t CallTaskReport(HINSTANCE instance, HWND host);
int32_t CallPhisReport(HINSTANCE instance, HWND owner, HWND host);
int32_t CallBusRulesReport(HINSTANCE instance, HWND owner, HWND host);
int32_t CallExternalReport(HINSTANCE instance, HWND owner, HWND host);
// The automated model validation of the current process: the program's drawing and model checks,
// their findings shown on the report sheet. 0 when the process has no findings, else their number
// (1 when nothing could be checked).
int32_t CallValidateAP(HINSTANCE instance, HWND host);
}  // extern "C"
