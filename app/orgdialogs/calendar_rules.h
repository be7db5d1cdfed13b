// Working calendars (table 8) and their dated exceptions (table 9): the checks of the calendar
// editor, the layout of a new calendar, the map between the month view's columns and the weekdays
// the records keep (counted from Sunday, as the working-time arithmetic reads them), and the
// storing and deleting of a calendar with its day records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kCalendarRecordBytes = 312;
constexpr int32_t kCalendarDayBytes = 46;

// Hours and minutes as a time value (hour × 65536 + minute).
constexpr int32_t CalendarTime(int32_t hours, int32_t minutes) { return hours * 65536 + minutes; }

// The column shift of the month view for the locale's first day of the week (0 Monday .. 6
// Sunday), and the weekday (0 Sunday) a column shows.
int32_t CalendarColumnShift(int32_t firstDayOfWeek);
int32_t WeekdayOfColumn(int32_t column, int32_t shift);
// The system locale's first day of the week (LOCALE_IFIRSTDAYOFWEEK), 6 when unreadable.
int32_t LocaleFirstDayOfWeek();

// A new calendar: the id, an empty name, Saturday and Sunday non-working, 08:00-12:00 and
// 13:00-17:00 on every working day and as the template, 8 hours a day and 40 a week.
void NewCalendarRecord(uint8_t* record, int32_t id);

// The working time of a day and a week typed as hours and minutes: 0 and the two time values, or
// 224 (a day that is unreadable, 0:00, above 24:00 or with minutes above 59) or 225 (a week that
// is unreadable, above 168:00, shorter than the day or with minutes above 59).
int32_t CheckCalendarWorkingTime(const char* dayHours, const char* dayMinutes, const char* weekHours,
                                 const char* weekMinutes, int32_t* day, int32_t* week);
// 227 when all seven day flags of the record are 'N', else 0.
int32_t CheckCalendarDayFlags(const uint8_t* record);

// The four periods typed as texts (start, end, start, end, ...) read with the time picture: 0 and
// the periods closed up in `starts`/`ends` (midnight as a start is 00:01), or a failure with the
// index (0-7) of the faulty text in `faulty`: -1 for an end without a start ("Please enter from
// time"), 231 unreadable, 232 above 23:59, 233 minutes above 59, 234 a start not before its end,
// 235 a start before the previous period's end.
int32_t ReadCalendarPeriods(const char* const texts[8], const char* picture, int32_t starts[4], int32_t ends[4],
                            int32_t* faulty);

// Tables 8 and 9 loaded and indexed (id and name; id) for an editing session, and given back as
// they were taken after being written back to the organisation file. The storing routines below
// run inside such a session. 0 or the failing status.
int32_t OpenCalendarTables();
int32_t CloseCalendarTables();

// One exception day of a calendar: its year (0 for every year), month and day, and the record.
struct CalendarDayItem {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    uint8_t record[kCalendarDayBytes] = {};
};

// The calendar's day records of table 9; 0 or the repository status.
int32_t LoadCalendarDays(int32_t calendarId, std::vector<CalendarDayItem>& items);
// Replaces the calendar's day records by the items (each given the calendar's id); 0 or the first
// failing status.
int32_t SaveCalendarDays(int32_t calendarId, std::vector<CalendarDayItem>& items);
// Adds (id 0: the next free id, written into the record) or updates the calendar, then stores its
// days; 0 or the first failing status.
int32_t StoreCalendar(uint8_t* record, bool add, std::vector<CalendarDayItem>& days);
// 0 when the calendar may go; 20 without one, 226 for calendar 1, 336 a resource, 335 an
// organisation unit, 728 the organisation's calendar, 170 an employee, 731 a process uses it.
int32_t CheckCalendarDeletion(int32_t calendarId);
// Deletes the calendar and its day records; 0 or the first failing status.
int32_t DeleteCalendar(int32_t calendarId);
// The calendars in name order (those without a template period left out): id and trimmed name.
struct CalendarListEntry {
    int32_t id = 0;
    std::string name;
};
std::vector<CalendarListEntry> ListCalendars();
// Reads a calendar by id; 0 or the status.
int32_t ReadCalendar(int32_t calendarId, uint8_t* record);
// 4 when another calendar (another id) has the padded name, else 0.
int32_t CheckCalendarName(const char* paddedName, int32_t ownId);
