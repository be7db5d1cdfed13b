// The partner interface pool dialog (code 24 of _Call_fields with an id, template "PIPPOOL"): the
// partner interface processes of the organisation, phis of kind 17 with a name, an abbreviation and
// notes.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner`; a non-zero `id` lists kind 17 (18 for 0). `result` is not
// written. Returns 1.
int32_t RunPipPoolDialog(HWND owner, int32_t id, int32_t* result);
