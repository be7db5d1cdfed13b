// The authorizations dialog (code 26 of _Call_fields, template "AUTHDLG"): who may act on a phi in an
// activity, as which organisation unit and role, within which value range and currency.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner`; `id` goes in the high word of the init value. Returns 1.
int32_t RunAuthDialog(HWND owner, int32_t id);
