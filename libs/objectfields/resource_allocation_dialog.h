// The resource allocation dialog (code 25 of _Call_fields, template "RESORGU"): which resources
// (roles, applications and the other resources) each organisation unit has, and how many of each.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner`; `id` goes in the high word of the init value. Returns 1.
int32_t RunResOrguDialog(HWND owner, int32_t id);
