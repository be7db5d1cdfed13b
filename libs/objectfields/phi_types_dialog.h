// The phi types dialog (code 16 of _Call_fields, template "PHITYPE"): the types that classify phis,
// each with a category, a colour and a picture of the host's bitmap library.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner`. Returns 1.
int32_t RunPhiTypeDialog(HWND owner);
