// The current moment as the 14 digits year to second that stamps and printed dates start from.
#pragma once

// The current date and time in UTC as 14 digits into a 15-byte buffer.
void MakeTimestampDigits(char* buffer);
