// The event filters dialog (code 43 of _Call_fields, template "EVENTNOTES"): which audit events an
// object reports, in two filters side by side, each a list of events (by event number) kept as the text
// of a notes block of the caller, or marked "Inherited".
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner` on the caller's two notes blocks (handles of 293-byte blocks);
// `mode` -1 leaves inheritance out. 1 after OK, 0 after Cancel.
int32_t RunEventNotesDialog(HWND owner, HGLOBAL firstFilter, HGLOBAL secondFilter, int32_t mode);
