// The code lists dialog (code 11 of _Call_fields, templates "CODENEW" and "MEDIA"): the list dialog
// of one kind of the code table (6): categories, databases, classifications, media, variables, delay
// reasons, organisation roles, levels, operating systems, skill types, skills, programs with their
// paths, groups, documentation types, partner types and roles, templates and exception causes.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog of the list kind modally over `owner`; with `notesOff` the Notes button stays
// hidden, with `causesTreeOff` the exception causes' "Causes Tree". Returns 1.
int32_t RunCodeNewDialog(int32_t listKind, HWND owner, int32_t notesOff, int32_t causesTreeOff = 0);
