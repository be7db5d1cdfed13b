// The conditions dialog (code 28 of _Call_fields, template "QUESTION"): the organisation's decisions,
// each binary (answered by "Yes" and "No") or of the type Exclusive, Inclusive or Complex. The
// decisions that hold a phi's states belong to the phi and are not shown.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner`; an `id` of 1 (opened from the choices) hides the Choice
// button. Returns 1.
int32_t RunQuestionDialog(HWND owner, int32_t id);
