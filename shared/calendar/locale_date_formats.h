// Dates and times in the user's locale, as the main program and the object-fields library show and
// read them: the calendars the system offers, the date and time pictures of the system default
// locale with the organisation's separators, dates written in a calendar's eras, the parsing of a
// typed date, time or date-and-time text against those pictures, numeric dates, and the ranges a
// stored date and time must keep. The national-language data (calendars, eras, pictures, month and
// day names, AM/PM designators) comes from the platform layer. Not re-entrant: the lists are shared.
#pragma once

#include "platform/win32/locale.h"
#include "platform/win32/types.h"

#include <cstdint>

// A picture fits in 50 bytes with its terminator.
constexpr int kDatePictureBytes = 50;

// ---- Calendars ----

// Lists the calendars of the system default locale (ids 6 and 8 left out, at most ten) in the
// calendar table below, in the system's order; 1.
int32_t EnumerateCalendars();
// The calendar table as the last EnumerateCalendars left it.
int32_t EnumeratedCalendarCount();
int32_t EnumeratedCalendarId(int32_t index);     // 0 beyond the table
const char* EnumeratedCalendarName(int32_t index);  // "" beyond the table

// 1 when the system offers the calendar; 0 for calendar 0, and for any other unknown calendar, when
// the notice box (shown once per run) has been shown. Every routine below that takes a calendar
// falls back to calendar 1 on 0.
int32_t IsCalendarSupported(int32_t calendarId);

// The last value of one calendar query (CAL_*) copied into `out` (at most 299 characters) when
// `copy` is set; the value's length either way.
int32_t GetCalendarValue(LCID locale, int32_t calendarId, CALTYPE type, char* out, int32_t copy);

// ---- Pictures ----

// Builds the date picture list of the calendar (with `withLong` the long pictures followed by the
// short ones, otherwise only the numeric short ones, and for calendar 3 only those with an era);
// EnumerateDateFormats gives 1, CountDateFormats the number of pictures.
int32_t EnumerateDateFormats(int32_t withLong, int32_t calendarId);
int32_t CountDateFormats(int32_t withLong, int32_t calendarId);
// The number of time pictures of the locale.
int32_t EnumerateTimeFormats();

// The index-th date picture of the calendar (the first when the index lies beyond the list), its
// '-', '.' and '/' made the separator ('/' when the separator has bit 0x80 set).
void GetDateFormatPicture(int32_t index, int32_t calendarId, char separator, char* picture, int32_t withLong);
// The index-th time picture (the first beyond the list) with the locale's time separator replaced
// by the separator (':' when it has bit 0x80 set). Nothing is written when the locale has none.
void GetTimeFormatPicture(int32_t index, char separator, char* picture);

// ---- Formatting ----

// The date written with the picture in the calendar (era years, month and day names; calendar 5
// shows the year 2333 higher); the length of the text plus 1, 0 for an empty picture (`out` then
// untouched). With size 0 nothing is written; otherwise `out` is cleared over `size` bytes and gets
// the text cut to fit. `marks` lets Arabic and Hebrew systems put direction marks around the parts.
int32_t FormatDateWithCalendar(LCID locale, int32_t calendarId, const SYSTEMTIME* date, const char* picture,
                               char* out, int32_t size, int32_t marks);
// FormatDateWithCalendar on the system locale into `out` (room for 200 bytes); 1 (and `out` empty)
// for a calendar the system does not offer, else 0. The reserved value is not used.
int32_t FormatDateByLocale(SYSTEMTIME date, char* out, const char* picture, int32_t reserved, int32_t calendarId);
// The width of the picture's text for the date, without marks (length plus 1).
int32_t DateTokenLength(SYSTEMTIME date, const char* picture, int32_t calendarId);
// The time written with the picture by the platform's time formatting (room for 200 bytes).
void FormatTimeByLocale(SYSTEMTIME time, char* out, const char* picture);
// The time written with the index-th time picture and the separator.
void FormatTimeWithPicture(SYSTEMTIME time, int32_t index, char separator, char* out);
// The month-and-year caption of a month view: the calendar's own year-month picture.
void FormatYearMonthCaption(SYSTEMTIME date, char* out, int32_t calendarId);

// ---- Parsing ----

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
// A date of numbers and separators (order 0 year-month-day, 1 month-day-year, 2 day-month-year),
// with `withTime` followed by a blank, hours and minutes; 0 when read, 1 for a missing or
// non-numeric field. A separator with bit 0x80 set stands for '/' (date) or ':' (time).
int32_t ParseNumericDate(const char* text, int32_t length, SYSTEMTIME* out, int32_t withTime, char dateSeparator,
                         int32_t order, char timeSeparator);
// The value of a number text: digits, with a negative mode a leading sign, with mode 1 or -1 a '.'
// and ','s (which are dropped from the text). 0 when read, 1 for another character.
int32_t ParseNumberText(char* text, double* out, int32_t mode);

// 1 when a tested part is out of range: kind 0 the date (year 1971 to 9999, month 1 to 12, a day of
// that month), 1 the time (hour to 23, minute and second to 59), 2 both; any other kind tests nothing.
int32_t IsInvalidDateTime(SYSTEMTIME value, int32_t kind);
// 1 when every character is a digit (also for an empty text).
int32_t IsAllDigits(const char* text);
