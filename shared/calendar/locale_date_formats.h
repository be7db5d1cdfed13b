// Dates and times in the user's locale, as the main program and the object-fields library show and
// read them: the date and time pictures of the system default locale with the organisation's
// separators, the parsing of a typed date, time or date-and-time text against those pictures, and
// the ranges a stored date and time must keep. The national-language data (calendars, pictures,
// month and day names, AM/PM designators) comes from the platform layer.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// A picture fits in 50 bytes with its terminator.
constexpr int kDatePictureBytes = 50;

// 1 when the system offers the calendar; 0 for calendar 0, and for any other unknown calendar after
// the notice box. Every routine below that takes a calendar falls back to calendar 1 on 0.
int32_t IsCalendarSupported(int32_t calendarId);

// The index-th date picture of the calendar (the first when the index lies beyond the list): with
// `withLong` the long pictures followed by the short ones, otherwise only the numeric short ones.
// Its '-', '.' and '/' become the separator ('/' when the separator has bit 0x80 set).
void GetDateFormatPicture(int32_t index, int32_t calendarId, char separator, char* picture, int32_t withLong);
// The index-th time picture (the first beyond the list) with the locale's time separator replaced
// by the separator (':' when it has bit 0x80 set). Nothing is written when the locale has none.
void GetTimeFormatPicture(int32_t index, char separator, char* picture);

// Reads year, month and day of `text` by the picture into `out` (hour, minute and second 0); the
// number of characters read, 0 when the text does not match. The text may go on after them.
int32_t ParseDateWithPicture(SYSTEMTIME* out, const char* picture, char* text, int32_t calendarId);
// Reads hour, minute and second by the time picture (the whole text must match); the characters
// read, 1 for a text of blanks (00:00:00), 0 when the text does not match.
int32_t ParseTimeText(const char* text, SYSTEMTIME* out, const char* picture);
// Splits a typed date-and-time text: when the date picture matches its start and a blank or the end
// follows, the date part goes to `dateOut` (no terminator: callers pass a zeroed buffer) and what
// follows the blank, terminated, to `restOut`; otherwise nothing is written. The time picture and
// the reserved value are not used.
void ParseDateText(char* text, char* restOut, char* dateOut, const char* datePicture, const char* timePicture,
                   int32_t textLength, int32_t reserved, int32_t calendarId);

// 1 when a tested part is out of range: kind 0 the date (year 1971 to 9999, month 1 to 12, day 1 to
// 31), 1 the time (hour to 23, minute and second to 59), 2 both; any other kind tests nothing.
int32_t IsInvalidDateTime(SYSTEMTIME value, int32_t kind);
