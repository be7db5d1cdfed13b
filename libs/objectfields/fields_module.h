// The state the object-fields library keeps between calls: its module instance, stored when the
// library is loaded. The host window of the running call is the library's client (LibraryHost), the
// window of its date utilities the calendar's settings window (CalendarSettingsHost); a test reset
// clears both.
#pragma once

#include "platform/win32/types.h"

struct FieldsModuleState {
    HINSTANCE instance = 0;
};

FieldsModuleState& FieldsModule();
