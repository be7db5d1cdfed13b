// Adding the employees of a read employee file to the organisation, with the units, roles and
// functions they name that the organisation lacks, their role assignments and authorisations.
#pragma once

#include "libs/employeeimport/staff_file.h"
#include "shared/hostclient/host_client.h"

#include <string>

struct StaffImportResult {
    // 0 when every request succeeded; else the first failing request's status.
    int32_t status = 0;
    int32_t failedTable = 0;
    int32_t employeesAdded = 0;
    int32_t employeesKnown = 0;
    int32_t linesDropped = 0;
    int32_t unitsAdded = 0;
    int32_t rolesAdded = 0;
    int32_t functionsAdded = 0;
};

// Writes the file's employees through the host's repository requests; `defaultPassword` is given
// to employees without one.
StaffImportResult ImportStaff(const HostServiceClient& host, const StaffFile& file, const std::string& defaultPassword);

// The text of the summary box shown at the end of an import.
std::string StaffImportSummary(const StaffImportResult& result);
