// The UML model links dialog (code 40 of _Call_fields with an id, template "MODELDLG"): the named UML
// models of the organisation (table 95), each with its ".kmd" model file, which saving makes sure
// exists.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner`. Returns 1.
int32_t RunModelDialog(HWND owner, int32_t id);
