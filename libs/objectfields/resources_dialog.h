// The resources dialog (code 10 of _Call_fields, template "RESNEWPL"): the organisation's resources
// other than roles and applications (equipment, consumables, facilities, machines, tools and
// services), listed by kind, each with its costs and rates, currency, calendar, colour and notes, a
// machine with its platform. A resource that a job or a process still uses cannot be deleted.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner`; `id` goes in the high word of the init value. Returns 1.
int32_t RunResNewPlDialog(HWND owner, int32_t id);
