// The outside library Norrow: integration-server names and verbs, workflow-process validation. Its
// window setter, which the main program calls once at start-up with its host-services window, and
// the two process validations.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Stores the host-services window for the library's later calls.
void SetCommWndOfNorrow(HWND window);
// The window SetCommWndOfNorrow stored (0 before).
HWND NorrowHostWindow();
// Validate a process for the integration server and for the integrator; 0 when the process has no
// errors, non-zero when it has or could not be checked.
int32_t ValidateJyProcessC(int32_t processId, HWND host, int32_t showResult);
int32_t ValidateKroviProcessC(int32_t processId, HWND host, int32_t showResult, int32_t variant);
}  // extern "C"
