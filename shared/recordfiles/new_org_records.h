// Records that every new organisation starts with, whoever builds it: the main program when it
// creates an organisation, and the record-file layer of the libraries when an import writes one.
#pragma once

#include "shared/records/record_fields.h"

#include <cstdint>

// The settings record (table 1) of a new organisation: default calendar, own location and
// currency 1, no name, the code page, preference set 1.
records::RecordBuffer NewOrgSettingsRecord(int32_t codePage);
// The "24 Hours calendar" (table 8) under `key`: every day a working day from 0 to 24 hours.
records::RecordBuffer DefaultCalendarRecord(int32_t key);
