// The current date and time broken down as UTC, in the small records that the libraries read:
// date {int32 year, uint8 day, uint8 month}, time {uint8 minute, uint8 hour, uint8 hundredths (0),
// uint8 second}.
#pragma once

#include <cstdint>

constexpr int kUtcDateRecordSize = 6;
constexpr int kUtcTimeRecordSize = 4;

// Fill a record of the size above.
void GetUtcDate(uint8_t* record);
void GetUtcTime(uint8_t* record);
