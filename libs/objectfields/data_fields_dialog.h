// The data fields dialog (code 1 of _Call_fields, template "FIELDSADD"): the list dialog of the
// data-field table (58), with the field's type, length, array count, alias, initial value and the
// names the workflow and integration servers use, and the way to the data-structures editor.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the dialog modally over `owner`. Kind 0 hides "&Structure"; an id other than 0 and -1 disables
// it. Returns 1.
int32_t RunFieldsAddDialog(HWND owner, int32_t kind, int32_t id);
