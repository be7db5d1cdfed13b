// The case range dialog (SELECTRANGE), with which a library asks how many of a process's cases to
// use, and the host entry that opens the external-entity dialog.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the modal dialog over the total; the chosen number (1 to total), or -1 when cancelled.
int32_t SelectCaseRangeDialog(HWND owner, int32_t total);
// What the external-entity dialog returns for the owner (the first argument is not read).
int32_t OpenExternalEntityDialog(int32_t notRead, HWND owner);
