// The date-and-time entry of the organisation dialogs: a typed date and time read by the program's
// current date and time pictures, within the years that stored process dates may hold.
#pragma once

#include <cstdint>

// Reads the typed text (a date, a blank, a time) into `stamp` (15 bytes) as
// "%04d%02d%02d%02d%02d%02d". 0, or 1 when it does not read or lies outside 1971 to 2035.
int32_t ReadDateTimeEntry(const char* text, char* stamp);
