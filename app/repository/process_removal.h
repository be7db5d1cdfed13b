// Removing a process from the organisation: its notes text, derived report and documentation
// files, its records in tables 74/85 and 75/76, its process file and its table-45 record.
#pragma once

#include <cstdint>

// 0 removed; 1 when the process is open (nothing happens) or its record cannot be read; the status
// of a failed write of the texts table.
int32_t RemoveProcessFromOrganization(int32_t processId);
