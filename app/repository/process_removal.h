// Removing a process from the organisation: its notes text, derived report and documentation
// files, its records in tables 74/85 and 75/76, its process file and its table-45 record.
#pragma once

#include <cstdint>

// 0 removed; 1 when nothing was removed because the process is open, its record cannot be read,
// its file name is not a bare file name, or another process was generated from it (message 494),
// and also when its file and record could not be deleted at the end (reported); the status of a
// failed write of the texts table.
int32_t RemoveProcessFromOrganization(int32_t processId);
