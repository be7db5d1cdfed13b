// The employee sheet (dialog code 6): the employees of the open organisation with their names,
// contact data, organisation unit, main and further roles with levels, skills, password, calendar,
// substitute and notes, on the property sheet template. Pages: General, Details, Authorization (not
// in editing mode 5), PEA (editing mode 6) and Notes.
#pragma once

#include "platform/win32/types.h"
#include "shared/records/employee_password.h"

#include <cstdint>
#include <string>

// Runs the sheet modally; `openingMode` 1 from the library's own sheets (no Role, Org. Unit or
// Org. Tree buttons).
void RunEmployeeSheet(HWND owner, int32_t openingMode);
// The user ID and the last name (trimmed) of the employee the open sheet shows, as its pages last
// took them in (empty when no sheet is open).
std::string ShownEmployeeUserId();
std::string ShownEmployeeLastName();
// The password an employee gets when none is typed (a setting; "tembrick" when none is set).
