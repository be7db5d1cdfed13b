// The user forms dialog (code 40 of _Call_fields without an id, template "USERFORM"): the forms of
// the form designer that the organisation keeps, each a named attachment (table 44, kind 12) with its
// ".rur" file; normal forms and templates are listed apart.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner`. Returns 1.
int32_t RunUserFormDialog(HWND owner, int32_t id);
