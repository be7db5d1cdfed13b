// The domain sheet (sheet kind 37): the domain, a system group or the systems of the workflow
// topology, each one record of table 90. The general page holds the record's own fields, the list of
// systems, the general notes and a group's audit queue; five settings pages edit the engine settings
// and a system's servers page lists its servers. The four server-settings records of a level travel
// with the record and are stored with it.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Runs the sheet over `owner` for `kind` (0 domain, 1 system group, 2 systems). The domain and a
// system group edit the first record of their kind; systems are a list with New, Next and Delete.
void RunDomainSheet(HWND owner, int32_t objectId, int32_t kind);
