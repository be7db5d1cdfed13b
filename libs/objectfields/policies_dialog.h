// The policies dialog (code 18 of _Call_fields for every kind of the procedure table but policies,
// procedures, goals and issues; template "POLICYLIST"): the objects of one kind with their name,
// number and description, the version of business rules and the colour of functions. Each function
// has a companion organisation unit of kind 2 with its name and colour.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog for the kind (3, procedures, runs nothing). An `id` above 0 opens on the object
// whose key `key` holds. Afterwards `key` (when given) holds the key of the object saved with OK, or
// 0 when the dialog was closed otherwise. Returns 0.
int32_t RunPolicyListDialog(HWND owner, int32_t kind, int32_t id, int32_t* key);
