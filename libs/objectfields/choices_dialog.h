// The choices dialog (code 27 of _Call_fields, template "ANSWER"): the choices (outcomes) of the
// organisation's decisions, each with a percentage of occurrence. The user picks or types a decision
// first; the list then shows that decision's choices. A binary decision keeps its "Yes" and "No".
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner`; an `id` of 1 (opened from the conditions dialog) hides the
// button that would open the conditions dialog. Returns 1.
int32_t RunAnswerDialog(HWND owner, int32_t id);
