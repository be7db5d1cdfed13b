// The structure fields dialog (code 5 of _Call_fields, template "STRUCTFIELDS"): the members of one
// data structure (table 59) in the host's form control, with their array counts, aliases and notes.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog over `owner` on the structure `id` (0: the first structure; -1: none chosen yet).
// Returns 0.
int32_t RunStructFieldsDialog(HWND owner, int32_t id);
