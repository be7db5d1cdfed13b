// The phi states dialog (code 29 of _Call_fields, template "PHISTATE"): the states a phi can take,
// stored as the choices of one decision ("Phi States") that belongs to the phi. A phi typed by name
// that does not exist yet is created with the first state saved, and so is its decision.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner`. Returns 1.
int32_t RunPhiStateDialog(HWND owner, int32_t id);
