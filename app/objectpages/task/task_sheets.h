// The organisation's sheets and lists that the task pages' buttons open. They live in the
// object-fields library, which the frame installs (SetProcessPageSheets); a sheet that is not
// installed is reported as not available.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

enum class TaskSheet : int32_t {
    Tasks,          // the task sheet
    Roles,          // the roles sheet, role kind 2
    OrgUnits,       // the organisation units
    Functions,      // the functions
    Employees,      // the employee sheet
    DataFields,     // the data fields list (all fields, none chosen)
    Applications,   // the applications sheet
    DelayCodes,     // the code list of kind 5
    ProcessData,    // the process data dialog
    Calendars,      // the calendar dialog
    Domains,        // the domain sheet of kind 2
    WorkPerformers, // the work performer sheet
    BusinessRules,  // the goal sheet of kind 1
    Procedures,     // the goal sheet of kind 3
    Resources,      // the resource dialog of kind 65
    Accounts,       // the chart of accounts
    IntegrationApplications,  // the integration server's applications dialog
};

// Runs the sheet over `owner` (the task sheet on the definition `object`). 1 when the sheet reports
// a change (the task sheet only), else 0.
int32_t OpenTaskPageSheet(HWND owner, TaskSheet sheet, int32_t object = 0);
// Starts the program that the application's attachment names (a table-3 resource of kind 3); nothing
// for another resource or an application without one.
void RunTaskApplication(HWND owner, int32_t application);
// The integration server's process designer for the application (an integration-server task's Run).
void ShowIntegrationProcessDesigner(HWND owner, int32_t application);
