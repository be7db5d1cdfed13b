// Removing a process from the organisation: its notes text, derived report and documentation
// files, its records in tables 74/85 and 75/76, its process file and its table-45 record.
#pragma once

#include <cstdint>

// The answer of a removal refused, and reported, because the record's file name is not a plain
// file name in the organisation's folder.
constexpr int32_t kRefusedFileName = 2;

// 0 removed; 1 when nothing was removed because the process is open, its record cannot be read,
// or another process was generated from it (message 494), and also when its file and record could
// not be deleted at the end (reported); kRefusedFileName (nothing removed); the status of a failed
// write of the texts table.
int32_t RemoveProcessFromOrganization(int32_t processId);
