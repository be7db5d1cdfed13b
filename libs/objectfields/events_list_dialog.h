// The events list dialog (code 42 of _Call_fields, template "EVENTLIST"): the audit events that the
// event filters choose from, each an entry of kind 16 of the code table with its code text, event
// number and description.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner`. `key` (may be null) names the event to show at open (0: none)
// and receives the key of the event saved with OK, or 0 when the dialog was closed. Returns 0.
int32_t RunEventListDialog(HWND owner, int32_t* key);
