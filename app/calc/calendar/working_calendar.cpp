// Dates are normalised by our own day-number arithmetic (proleptic Gregorian, 64-bit, no time
// zone), so a plan may run well past 2038; a day search only stops outside years 1900-9999 or after
// ten years without a working day, which also ends the search of a calendar that has none.
#include "app/calc/calendar/working_calendar.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

namespace cal = records::calendar_table;
namespace calday = records::calendar_day_table;

// The limit keeps the day arithmetic inside 64 bits: a year of 1e12 gives about 3.65e14 days.
constexpr int64_t kFieldLimit = 1000000000000LL;  // beyond this a field cannot be a date
constexpr int32_t kSearchDayLimit = 3660;          // ten years of days without work end a search
// Below 2^53, so a double still holds every whole second exactly and the cast to int64_t is
// defined.
constexpr double kSecondsLimit = 1.0e15;           // some 30 million years

// C++ division cuts toward zero, but a carry has to round down: second -1 must give carry -1 and
// second 59, where plain division would give carry 0 and leave -1.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

int32_t SecondOfDay(const CalendarTime& t) { return static_cast<int32_t>(t.hour * 3600 + t.minute * 60 + t.second); }

// The day is never touched. 86400, a shift end at midnight, becomes hour 24 and stays so until
// NormaliseCalendarTime carries it into the next day.
void SetSecondOfDay(CalendarTime& t, int64_t seconds) {
    t.hour = seconds / 3600;
    t.minute = seconds % 3600 / 60;
    t.second = seconds % 60;
}

// -1 marks anything but two digits, so a rule can tell a malformed text from the value 0.
int32_t TwoDigits(const char* text) {
    if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return -1;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// One character that is no digit makes the whole field 0: "20a4" gives 0, not 20. Callers pass at
// most 4 digits, so the value cannot overflow.
int32_t DigitsValue(const char* text, int count) {
    int32_t value = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Writes the 8-digit key used to look up a day record, so `text` needs 9 bytes. The remainders
// keep each field of a normalised date within its digits.
void DateText(const CalendarTime& t, char* text) {
    char digits[40] = {};
    std::snprintf(digits, sizeof digits, "%04d%02d%02d", static_cast<int>(t.year % 10000),
                  static_cast<int>(t.month % 100), static_cast<int>(t.day % 100));
    std::memset(text, 0, 9);
    std::memcpy(text, digits, 8);
}

// Empty shifts below the last one are passed over, so the first counting shift may have index 1 or
// more. A table with last = -1 skips the loop and gives -1.
int32_t FirstShift(const ShiftTable& table) {
    for (int32_t i = 0; i <= table.last; ++i)
        if (ShiftCounts(table, i)) return i;
    return -1;
}

int32_t LastShift(const ShiftTable& table) {
    for (int32_t i = table.last; i >= 0; --i)
        if (ShiftCounts(table, i)) return i;
    return -1;
}

int32_t NextShift(const ShiftTable& table, int32_t i) {
    for (int32_t j = i + 1; j <= table.last; ++j)
        if (ShiftCounts(table, j)) return j;
    return -1;
}

int32_t PreviousShift(const ShiftTable& table, int32_t i) {
    for (int32_t j = i - 1; j >= 0; --j)
        if (ShiftCounts(table, j)) return j;
    return -1;
}

}  // namespace

// Days since 1 January 1970 of a proleptic Gregorian date (month 1-12).
int64_t DayNumberOfDate(int64_t y, int64_t m, int64_t d) {
    // The year is counted from March, which puts the leap day at its end; January and February
    // therefore belong to the year before.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Days since 1 March, with March as month 0. The fraction reproduces the uneven month lengths:
    // April gives 155 / 5 = 31, May 308 / 5 = 61.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 moves day 0 to 1 January 1970. That date traces as y
    // 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void DateOfDayNumber(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes out the leap days gathered so far before dividing by 365; otherwise the last days of a
    // long cycle would fall into the following year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Month numbers 0 to 9 are March to December; 10 and 11 are January and February, which belong
    // to the next calendar year, hence the 1 added below.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// Day 0 was a Thursday: 11 % 7 = 4. Adding 11 also lifts the negative remainders of days before
// 1970 above zero: day -1 gives 10 % 7 = 3, a Wednesday.
int32_t WeekdayOfDayNumber(int64_t dayNumber) { return static_cast<int32_t>(((dayNumber % 7) + 11) % 7); }

// Hours sit in the high half and minutes in the low half: (8 << 16) | 30 gives 28800 + 1800 =
// 30600. The mask after the shift removes a spread sign bit.
int32_t PackedToSeconds(int32_t packed) { return ((packed >> 16) & 0xFFFF) * 3600 + (packed & 0xFFFF) * 60; }

// The counting shifts of a table: within the last index and of positive length.
bool ShiftCounts(const ShiftTable& table, int32_t i) { return i >= 0 && i <= table.last && table.shifts[i].length > 0; }

// All four shifts are filled in, including gaps and shifts whose end is not after their start;
// their length of 0 or less makes ShiftCounts leave them out later.
ShiftTable MakeShiftTable(const int32_t starts[4], const int32_t ends[4], CalendarInstance instance) {
    ShiftTable table;
    for (int s = 0; s < 4; ++s) {
        ShiftEntry& e = table.shifts[s];
        e.start = PackedToSeconds(starts[s]);
        e.end = PackedToSeconds(ends[s]);
        e.length = e.end - e.start;
        // The two instances differ for an end within the first hour: 00:30 has no hours, so it
        // does not count for the critical path but does for the resource load.
        const bool counts = instance == CalendarInstance::CriticalPath ? ((ends[s] >> 16) & 0xFFFF) != 0 : ends[s] != 0;
        if (counts) table.last = s;
    }
    return table;
}

bool NormaliseCalendarTime(CalendarTime& t) {
    // Checked before anything is changed, so a refused time keeps its fields as they were.
    for (int64_t v : {t.year, t.month, t.day, t.hour, t.minute, t.second}) {
        if (v > kFieldLimit || v < -kFieldLimit) return false;
    }
    // The carries run from the smallest unit up, as each one can push the next unit out of range.
    // Second 3661 leaves 1 and adds 61 minutes, which then carry an hour.
    int64_t carry = FloorDiv(t.second, 60);
    t.second -= carry * 60;
    t.minute += carry;
    carry = FloorDiv(t.minute, 60);
    t.minute -= carry * 60;
    t.hour += carry;
    carry = FloorDiv(t.hour, 24);
    t.hour -= carry * 24;
    t.day += carry;
    // Months start at 1, so they are shifted to 0 for the division: month 13 becomes month 1 of
    // the next year, month 0 becomes December of the year before. DayNumberOfDate needs a month of
    // 1-12, so this comes first.
    carry = FloorDiv(t.month - 1, 12);
    t.month -= carry * 12;
    t.year += carry;
    // Counting from the first of the month lets any day value through, also 0 or a negative one:
    // 31 April becomes 1 May, and day 0 the last day of the month before.
    const int64_t dayNumber = DayNumberOfDate(t.year, t.month, 1) + t.day - 1;
    DateOfDayNumber(dayNumber, t.year, t.month, t.day);
    t.weekday = WeekdayOfDayNumber(dayNumber);
    t.yearDay = static_cast<int32_t>(dayNumber - DayNumberOfDate(t.year, 1, 1));
    return t.year >= 1900 && t.year <= 9999;
}

void SetOutOfRangeDate(CalendarTime& t) {
    t.day = 1;
    t.hour = 1;
    t.minute = 0;
    t.second = 0;
}

int32_t DaysInYear(int32_t year) { return year % 4 == 0 ? 366 : 365; }

int32_t DaysInMonth(int32_t year, int32_t month) {
    switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: return year % 4 == 0 ? 29 : 28;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    default: return 99;
    }
}

// The date comes in by value, so `out` may be the very structure it was read from, as in
// ElapsedBetweenStamps.
int32_t PreviousCalendarDay(int32_t year, uint16_t monthDay, PackedDate* out) {
    int32_t month = monthDay & 0xFF;
    int32_t day = monthDay >> 8;
    if (day > 1) {
        --day;
    } else if (month > 1) {
        --month;
        // Looked up after the month has gone down, so 1 March 2024 becomes 29 February.
        day = DaysInMonth(year, month);
    } else {
        --year;
        month = 12;
        day = 31;
    }
    out->year = year;
    out->month = static_cast<uint8_t>(month);
    out->day = static_cast<uint8_t>(day);
    return 0;
}

// Borrows run from seconds up to hours. From 10:30:00 to 09:15:00 the minutes are -15, so 45 with
// an hour borrowed; the hours are -2, so 22. The result is 22:45:00 with a day borrowed, which the
// caller has to take off the date.
int32_t SubtractPackedTimes(uint32_t a, uint32_t b, uint8_t* out) {
    int32_t seconds = static_cast<int32_t>((b >> 16) & 0xFF) - static_cast<int32_t>((a >> 16) & 0xFF);
    int32_t minutes = static_cast<int32_t>((b >> 8) & 0xFF) - static_cast<int32_t>((a >> 8) & 0xFF);
    int32_t hours = static_cast<int32_t>(b & 0xFF) - static_cast<int32_t>(a & 0xFF);
    if (seconds < 0) {
        seconds += 60;
        --minutes;
    }
    if (minutes < 0) {
        minutes += 60;
        --hours;
    }
    int32_t borrowed = 0;
    if (hours < 0) {
        hours += 24;
        borrowed = 1;
    }
    out[0] = static_cast<uint8_t>(hours);
    out[1] = static_cast<uint8_t>(minutes);
    out[2] = static_cast<uint8_t>(seconds);
    return borrowed;
}

void ParsePackedDateTime(const char* stamp, PackedDate* date, uint32_t* timeOfDay) {
    const CalendarTime t = ParseStampToTm(stamp);
    date->year = static_cast<int32_t>(t.year);
    date->month = static_cast<uint8_t>(t.month);
    date->day = static_cast<uint8_t>(t.day);
    *timeOfDay = PackTimeOfDay(static_cast<int>(t.hour), static_cast<int>(t.minute), static_cast<int>(t.second));
}

int32_t DaysBetweenDates(int32_t year1, uint16_t monthDay1, int32_t year2, uint16_t monthDay2) {
    CalendarTime first;
    first.year = year1;
    first.month = monthDay1 & 0xFF;
    first.day = monthDay1 >> 8;
    CalendarTime second;
    second.year = year2;
    second.month = monthDay2 & 0xFF;
    second.day = monthDay2 >> 8;
    NormaliseCalendarTime(first);
    NormaliseCalendarTime(second);
    // Within one year the result is negative when the second date is the earlier one.
    if (first.year == second.year) return second.yearDay - first.yearDay;
    if (first.year > second.year) return -1;
    // The rest of the first year plus the days into the second: 30 December 2023 to 2 January 2024
    // gives 365 - 363 + 1 = 3. The loop adds the full years between.
    int64_t days = DaysInYear(static_cast<int32_t>(first.year)) - first.yearDay + second.yearDay;
    for (int64_t y = first.year + 1; y < second.year; ++y) days += DaysInYear(static_cast<int32_t>(y));
    return static_cast<int32_t>(days);
}

int32_t ElapsedBetweenStamps(const char* start, const char* end, int32_t* days, uint32_t* timeOfDay) {
    PackedDate startDate, endDate;
    uint32_t startTime = 0, endTime = 0;
    ParsePackedDateTime(start, &startDate, &startTime);
    ParsePackedDateTime(end, &endDate, &endTime);
    uint8_t difference[3] = {};
    // A borrowed day is taken off the end date before the days are counted. From 1 March 10:30 to
    // 3 March 09:15 the time is 22:45 and the end date becomes 2 March, so 1 day.
    if (SubtractPackedTimes(startTime, endTime, difference) != 0)
        PreviousCalendarDay(endDate.year, PackMonthDay(endDate.month, endDate.day), &endDate);
    const int32_t n = DaysBetweenDates(startDate.year, PackMonthDay(startDate.month, startDate.day), endDate.year,
                                       PackMonthDay(endDate.month, endDate.day));
    if (days) *days = n;
    if (timeOfDay) *timeOfDay = PackTimeOfDay(difference[0], difference[1], difference[2]);
    return n;
}

void FormatStampText(const CalendarTime& t, char* out, int32_t withTime) {
    char text[32] = {};
    // The direct way writes exactly two digits per pair, so it is taken only when every field fits
    // its digits; other values go through snprintf, bounded by the buffer.
    const bool plain = t.year >= 0 && t.year <= 9999 && t.month >= 0 && t.month <= 99 && t.day >= 0 && t.day <= 99 &&
                       t.hour >= 0 && t.hour <= 99 && t.minute >= 0 && t.minute <= 99 && t.second >= 0 && t.second <= 99;
    if (plain) {  // the digits written directly: stamps are made in every step of a calculation
        const int64_t fields[] = {t.year / 100, t.year % 100, t.month, t.day, t.hour, t.minute, t.second};
        const int count = withTime != 0 ? 7 : 4;
        for (int i = 0; i < count; ++i) {
            text[2 * i] = static_cast<char>('0' + fields[i] / 10);
            text[2 * i + 1] = static_cast<char>('0' + fields[i] % 10);
        }
    } else if (withTime != 0) {
        std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", static_cast<int>(t.year),
                      static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour),
                      static_cast<int>(t.minute), static_cast<int>(t.second));
    } else {
        std::snprintf(text, sizeof text, "%04d%02d%02d", static_cast<int>(t.year), static_cast<int>(t.month),
                      static_cast<int>(t.day));
    }
    text[kStampBytes - 1] = 0;
    // All 15 bytes are written even without time, the unused ones as zeros, so `out` must have
    // that room.
    std::memcpy(out, text, kStampBytes);
}

CalendarTime ParseStampToTm(const char* stamp) {
    CalendarTime t;
    char text[kStampBytes] = {};
    // strncpy pads a shorter stamp with zeros, so a date without time digits reads as 00:00:00.
    // The weekday and the day of the year stay 0 until NormaliseCalendarTime fills them.
    std::strncpy(text, stamp, kStampBytes - 1);
    t.year = DigitsValue(text, 4);
    t.month = DigitsValue(text + 4, 2);
    t.day = DigitsValue(text + 6, 2);
    t.hour = DigitsValue(text + 8, 2);
    t.minute = DigitsValue(text + 10, 2);
    t.second = DigitsValue(text + 12, 2);
    return t;
}

int32_t IsDateTextEmpty(const char* stamp) {
    char text[kStampBytes] = {};
    std::strncpy(text, stamp, 8);
    return DigitsValue(text, 4) == 0 || DigitsValue(text + 4, 2) == 0 || DigitsValue(text + 6, 2) == 0 ? 1 : 0;
}

int32_t GetProcessStartStamp(char* stamp, uint8_t* mode) {
    namespace pr = records::process_record;
    const int32_t id = CurrentProcessId();
    if (id == 0) return -1;
    uint8_t record[pr::size.bytes] = {};
    if (ReadOpenProcessRecord(id, record) != 0) return -1;
    // The field is copied into a zeroed buffer whose last byte ends the text, and checked there;
    // on every -1 return `stamp` and `mode` keep their contents.
    char start[kStampBytes] = {};
    std::memcpy(start, record + pr::created.offset, kStampBytes - 1);
    if (IsDateTextEmpty(start)) return -1;
    std::memcpy(stamp, start, kStampBytes);
    if (mode) *mode = record[pr::editor_flag.offset];
    return 0;
}

int64_t DurationTotalSeconds(float value, int32_t unit, int32_t weekHours, int32_t dayHours) {
    const double v = value;
    if (!(v == v)) return 0;  // not a number
    // Whole seconds toward zero, within the limit (a cast, where trunc would be a library call).
    auto whole = [](double x) {
        // The limits come before the cast, because converting a double beyond the range of int64_t
        // is undefined.
        if (x > kSecondsLimit) return kSecondsLimit;
        if (x < -kSecondsLimit) return -kSecondsLimit;
        return static_cast<double>(static_cast<int64_t>(x));
    };
    double seconds = 0.0;
    switch (unit) {
    // The fraction is cut to whole seconds per hour before the calendar's hours multiply it: 1.5
    // days of 8 hours give 5400 * 8 = 43200 seconds, that is 12 working hours.
    case duration_unit::Weeks: seconds = whole(v * 3600.0) * weekHours; break;
    case duration_unit::Days: seconds = whole(v * 3600.0) * dayHours; break;
    case duration_unit::Hours: seconds = whole(v * 3600.0); break;
    case duration_unit::Minutes: seconds = whole(v * 60.0); break;
    case duration_unit::Seconds: seconds = whole(v); break;
    default: break;
    }
    // The multiplication by the day or week hours can pass the limit again, so the product is
    // clamped too. An unknown unit arrives here as 0.
    return static_cast<int64_t>(std::clamp(seconds, -kSecondsLimit, kSecondsLimit));
}

DurationSeconds DurationToSeconds(float value, int32_t unit, int32_t weekHours, int32_t dayHours) {
    DurationSeconds d;
    d.total = DurationTotalSeconds(value, unit, weekHours, dayHours);
    // Only `total` keeps the sign; the parts describe the magnitude, so -90061 gives 1 day, 1
    // hour, 1 minute and 1 second. A day here has 86400 seconds: two 8-hour days read as 16 hours.
    const int64_t magnitude = d.total < 0 ? -d.total : d.total;
    d.days = magnitude / 86400;
    const int64_t rest = magnitude % 86400;
    d.hours = static_cast<int32_t>(rest / 3600);
    d.minutes = static_cast<int32_t>(rest % 3600 / 60);
    d.seconds = static_cast<int32_t>(rest % 60);
    return d;
}

int32_t LocateTimeInShift(int32_t secondOfDay, const ShiftEntry& shift) {
    if (secondOfDay < shift.start) return -1;
    if (secondOfDay == shift.start) return 0;
    if (secondOfDay < shift.end) return 1;
    if (secondOfDay == shift.end) return 2;
    return 3;
}

WorkingCalendar::WorkingCalendar(CalendarInstance instance) : instance_(instance) {}

// The shift table is not reset: it still belongs to the day resolved before, until
// ResolveWorkingDay finds a working day on the new calendar.
void WorkingCalendar::Load(int32_t key) {
    RepoTableLock lock(cal::table.number, cal::key_index);
    bytes::store_i32(calendar_, cal::key.offset, key);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) bytes::store_i32(calendar_, cal::key.offset, 1);
        std::vector<uint8_t> found;
        // Read back from the record buffer, so the second attempt looks for the 1 just stored
        // there.
        const int32_t wanted = bytes::load_i32(calendar_, cal::key.offset);
        if (FindFirstRecord(cal::table.number, cal::key_index, &wanted, found) == repo_status::Ok &&
            found.size() >= sizeof calendar_) {
            std::memcpy(calendar_, found.data(), sizeof calendar_);
            return;
        }
    }
}

int32_t WorkingCalendar::key() const { return bytes::load_i32(calendar_, cal::key.offset); }

// Only the hours half is used: a day length of 7:30 counts as 7 here, while
// DurationToCalendarHours adds the minutes.
int32_t WorkingCalendar::dayHours() const { return (bytes::load_i32(calendar_, cal::day_working_time.offset) >> 16) & 0xFFFF; }

int32_t WorkingCalendar::weekHours() const {
    return (bytes::load_i32(calendar_, cal::week_working_time.offset) >> 16) & 0xFFFF;
}

bool WorkingCalendar::FindDayRecord(const CalendarTime& date, uint8_t* record) const {
    char text[9];
    DateText(date, text);
    int32_t lock = repo_lock::AlreadyReady;
    // Only the resource load instance takes the table lock here, and the release below repeats the
    // same condition so that the two stay paired.
    if (instance_ == CalendarInstance::ResourceLoad) {
        lock = LockRepoTable(calday::table.number, calday::date_index);
        if (lock == repo_lock::Failed) return false;
    }
    std::vector<std::vector<uint8_t>> days;
    bool found = false;
    if (FindRecords(calday::table.number, calday::date_index, text, days) == repo_status::Ok) {
        for (const auto& day : days) {
            // The search goes by date alone and may return days of several calendars, so each
            // record's calendar key is compared; the first match wins. The size test protects the
            // copy below.
            if (day.size() < calday::size.bytes || bytes::load_i32(day.data(), calday::calendar.offset) != key())
                continue;
            std::memcpy(record, day.data(), calday::size.bytes);
            found = true;
            break;
        }
    }
    if (instance_ == CalendarInstance::ResourceLoad)
        ReleaseRepoTable(lock, calday::table.number, calday::date_index);
    return found;
}

int32_t WorkingCalendar::ResolveWorkingDay(CalendarTime& date, int32_t step, char* moved) {
    for (int32_t searched = 0;; ++searched) {
        // Normalising on every pass carries a stepped day over month and year ends and fills the
        // weekday used below. It also carries the time, so an hour of 24 moves the date on by a
        // day.
        if (!NormaliseCalendarTime(date) || searched > kSearchDayLimit) {
            SetOutOfRangeDate(date);
            return -1;
        }
        uint8_t day[calday::size.bytes] = {};
        bool working = false;
        int32_t starts[4] = {}, ends[4] = {};
        // A day record replaces the weekday pattern completely, its letter and its shifts, so it
        // can close a normal weekday or open a Sunday.
        if (FindDayRecord(date, day)) {
            working = day[calday::working.offset] == 'W';
            for (uint32_t s = 0; s < 4; ++s) {
                starts[s] = bytes::load_i32(day, calday::shift_starts.offset + 4 * s);
                ends[s] = bytes::load_i32(day, calday::shift_ends.offset + 4 * s);
            }
        } else {
            const uint32_t weekday = static_cast<uint32_t>(date.weekday);
            working = calendar_[cal::weekday_letters.offset + weekday] == 'W';
            for (uint32_t s = 0; s < 4; ++s) {
                starts[s] = bytes::load_i32(calendar_, cal::shift_start(weekday, s).offset);
                ends[s] = bytes::load_i32(calendar_, cal::shift_end(weekday, s).offset);
            }
        }
        if (working) {
            // Filled only for a working day, so a failed search leaves the earlier table in place.
            shifts_ = MakeShiftTable(starts, ends, instance_);
            return 0;
        }
        date.day += step;
        // Set but never cleared, so the caller has to start it at another value. The time of day
        // is not adjusted; that is left to the caller.
        if (moved) *moved = 'Y';
    }
}

int32_t WorkingCalendar::AlignToWorkingTime(CalendarTime& t, int32_t direction) {
    const int32_t step = direction == 0 ? 1 : -1;
    bool toEdge = false;
    for (int32_t days = 0; days <= kSearchDayLimit; ++days) {
        char moved = 0;
        if (ResolveWorkingDay(t, step, &moved) != 0) return -1;
        const int32_t first = FirstShift(shifts_);
        if (first < 0) {  // a working day whose shifts are all empty
            t.day += step;
            toEdge = true;
            continue;
        }
        const int32_t second = SecondOfDay(t);
        if (direction == 0) {
            // On another day than the one asked for, the old time of day means nothing, so the
            // first shift's start is taken.
            if (moved == 'Y' || toEdge) {
                SetSecondOfDay(t, shifts_.shifts[first].start);
                return 0;
            }
            // Going forward a shift's start belongs to it and its end does not: with shifts
            // 08:00-12:00 and 13:00-17:00, 12:00 moves to 13:00.
            for (int32_t i = first; i >= 0; i = NextShift(shifts_, i)) {
                const ShiftEntry& s = shifts_.shifts[i];
                if (second < s.start) {
                    SetSecondOfDay(t, s.start);
                    return 0;
                }
                if (second < s.end) return 0;
            }
        } else {
            const int32_t last = LastShift(shifts_);
            if (moved == 'Y' || toEdge) {
                SetSecondOfDay(t, shifts_.shifts[last].end);
                return 0;
            }
            // Going backward it is the other way round: the end belongs to the shift and the start
            // does not, so 13:00 moves back to 12:00.
            for (int32_t i = last; i >= 0; i = PreviousShift(shifts_, i)) {
                const ShiftEntry& s = shifts_.shifts[i];
                if (second > s.end) {
                    SetSecondOfDay(t, s.end);
                    return 0;
                }
                if (second > s.start) return 0;
            }
        }
        // No shift of this day lies in the direction of the search, such as 18:00 going forward
        // after a last shift to 17:00; the next pass takes the edge of the neighbouring working
        // day.
        t.day += step;
        toEdge = true;
    }
    SetOutOfRangeDate(t);
    return -1;
}

int32_t WorkingCalendar::walkForward(CalendarTime& t, int64_t seconds) {
    if (AlignToWorkingTime(t, 0) != 0) return -1;
    int64_t second = SecondOfDay(t);
    int32_t i = FirstShift(shifts_);
    while (i >= 0 && second >= shifts_.shifts[i].end) i = NextShift(shifts_, i);
    if (i < 0) return -1;
    int64_t remaining = shifts_.shifts[i].end - second;
    for (;;) {
        // Equality ends the walk at the shift's end: 08:00 plus 4 hours is 12:00, not 13:00. With
        // shifts 08:00-12:00 and 13:00-17:00, 16:00 plus 3 hours uses 1 hour, then 2 from the next
        // working day, giving 10:00.
        if (remaining >= seconds) {
            SetSecondOfDay(t, second + seconds);
            return 0;
        }
        seconds -= remaining;
        i = NextShift(shifts_, i);
        // ResolveWorkingDay already skips days off; this loop also passes working days whose
        // shifts are all empty.
        for (int32_t days = 0; i < 0; ++days) {
            if (days > kSearchDayLimit) return -1;
            t.day += 1;
            SetSecondOfDay(t, 0);
            if (ResolveWorkingDay(t, 1, nullptr) != 0) return -1;
            i = FirstShift(shifts_);
        }
        second = shifts_.shifts[i].start;
        remaining = shifts_.shifts[i].length;
    }
}

int32_t WorkingCalendar::walkBackward(CalendarTime& t, int64_t seconds) {
    if (AlignToWorkingTime(t, 1) != 0) return -1;
    int64_t second = SecondOfDay(t);
    int32_t i = LastShift(shifts_);
    while (i >= 0 && second <= shifts_.shifts[i].start) i = PreviousShift(shifts_, i);
    if (i < 0) return -1;
    int64_t length = second - shifts_.shifts[i].start;
    for (;;) {
        // Equality ends the walk at the shift's start. With shifts 08:00-12:00 and 13:00-17:00,
        // 09:00 minus 3 hours uses 1 hour, then 2 from the end of the previous working day, giving
        // 15:00.
        if (length >= seconds) {
            SetSecondOfDay(t, second - seconds);
            return 0;
        }
        seconds -= length;
        i = PreviousShift(shifts_, i);
        for (int32_t days = 0; i < 0; ++days) {
            if (days > kSearchDayLimit) return -1;
            t.day -= 1;
            // The aligned time may be 24:00. Without this reset, normalising would carry it into
            // the next day and undo the step back.
            SetSecondOfDay(t, 0);
            if (ResolveWorkingDay(t, -1, nullptr) != 0) return -1;
            i = LastShift(shifts_);
        }
        second = shifts_.shifts[i].end;
        length = shifts_.shifts[i].length;
    }
}

int32_t WorkingCalendar::AddWorkingTime(const char* stamp, float value, int32_t unit, char* out) {
    CalendarTime t = ParseStampToTm(stamp);
    const int64_t seconds = DurationTotalSeconds(value, unit, weekHours(), dayHours());
    // A negative duration (a lead) counts backwards.
    const int32_t status = seconds < 0 ? walkBackward(t, -seconds) : walkForward(t, seconds);
    // A walk can end at hour 24; this turns it into 00:00 of the next day before the text is made.
    NormaliseCalendarTime(t);
    if (t.year < 1900 || t.year > 9999) {
        // memmove, because `out` may be the same buffer as `stamp`.
        std::memmove(out, stamp, kStampBytes);
        return -1;
    }
    FormatStampText(t, out, 1);
    return status;
}

int32_t WorkingCalendar::SubtractWorkingTime(const char* stamp, float value, int32_t unit, char* out) {
    CalendarTime t = ParseStampToTm(stamp);
    const int64_t seconds = DurationTotalSeconds(value, unit, weekHours(), dayHours());
    // A duration of 0 aligns backward here but forward in AddWorkingTime: at the start of the
    // day's first shift, subtracting 0 gives the end of the previous working day's last shift.
    const int32_t status = seconds < 0 ? walkForward(t, -seconds) : walkBackward(t, seconds);
    NormaliseCalendarTime(t);
    if (t.year < 1900 || t.year > 9999) {
        std::memmove(out, stamp, kStampBytes);
        return -1;
    }
    FormatStampText(t, out, 1);
    return status;
}

void WorkingCalendar::ApplyScheduleRule(char* stamp, uint8_t ruleKind, const char* ruleText, int32_t direction) {
    CalendarTime t = ParseStampToTm(stamp);
    if (direction != 0) {
        // A shift ending at 24:00 is written as the next day's 00:00, as every other step writes it.
        if (AlignToWorkingTime(t, 1) == 0 && NormaliseCalendarTime(t)) FormatStampText(t, stamp, 1);
        return;
    }
    // When no working time is found the stamp stays as it was. Otherwise the rules below start
    // from the aligned moment, whose weekday is filled in.
    if (AlignToWorkingTime(t, 0) != 0) return;
    switch (ruleKind) {
    case 1: {  // yearly, MMDD
        const int32_t m = TwoDigits(ruleText), d = TwoDigits(ruleText + 2);
        if (m < 0 || d < 0 || (m == t.month && d == t.day)) break;
        // A date already past this year means next year: "0301" applied on 15 March 2024 gives 1
        // March 2025, moved on if that is no working day.
        if (m < t.month || (m == t.month && d < t.day)) t.year += 1;
        t.month = m;
        t.day = d;
        // Midnight makes the alignment pick the first working moment of the new day instead of
        // keeping the old time.
        SetSecondOfDay(t, 0);
        AlignToWorkingTime(t, 0);
        break;
    }
    case 2: {  // monthly, DD
        const int32_t d = TwoDigits(ruleText);
        if (d < 0 || d == t.day) break;
        // The month may become 13; the alignment normalises it, so "05" on 20 December leads to 5
        // January.
        if (d < t.day) t.month += 1;
        t.day = d;
        SetSecondOfDay(t, 0);
        AlignToWorkingTime(t, 0);
        break;
    }
    case 3: {  // daily, HHMM
        const int32_t h = TwoDigits(ruleText), m = TwoDigits(ruleText + 2);
        if (h < 0 || m < 0 || (h == t.hour && m == t.minute)) break;
        // A time already past today means tomorrow: at 14:00, "0930" leads to 09:30 of the next
        // day, from where the alignment looks for working time.
        if (h < t.hour || (h == t.hour && m < t.minute)) t.day += 1;
        t.hour = h;
        t.minute = m;
        AlignToWorkingTime(t, 0);
        break;
    }
    case 4: {  // weekly, 1 Sunday to 7 Saturday
        const int32_t digit = ruleText[0] - '0';
        if (digit < 1 || digit > 7 || digit - 1 == t.weekday) break;
        // Days ahead to the wanted weekday, 1 to 6 as the same weekday has left above: from Friday
        // (5) to digit 2, Monday, (1 - 5 + 7) % 7 = 3.
        t.day += (digit - 1 - t.weekday + 7) % 7;
        AlignToWorkingTime(t, 0);
        break;
    }
    default: break;
    }
    NormaliseCalendarTime(t);
    if (t.year >= 1900 && t.year <= 9999) FormatStampText(t, stamp, 1);
}

// Reads the requested calendar straight from the table, so the loaded calendar and its shifts stay
// untouched. On -1 the value and unit are unchanged.
int32_t WorkingCalendar::DurationToCalendarHours(int32_t calendarKey, float* value, uint8_t* unit) {
    const int32_t lock = LockRepoTable(cal::table.number, cal::key_index);
    if (lock == repo_lock::Failed) return -1;
    std::vector<uint8_t> record;
    const int32_t status = FindFirstRecord(cal::table.number, cal::key_index, &calendarKey, record);
    // Released before the status is looked at, so the failing return gives the lock back too.
    ReleaseRepoTable(lock, cal::table.number, cal::key_index);
    if (status != repo_status::Ok || record.size() < cal::size.bytes) return -1;
    // Hours with their minutes as a fraction: 7:30 gives 7.5, so 1.5 days become 11.25 hours.
    auto hoursOf = [&](uint32_t offset) {
        const int32_t packed = bytes::load_i32(record.data(), offset);
        return static_cast<float>((packed >> 16) & 0xFFFF) + static_cast<float>(packed & 0xFFFF) / 60.0f;
    };
    switch (*unit) {
    case duration_unit::Weeks: *value *= hoursOf(cal::week_working_time.offset); break;
    case duration_unit::Days: *value *= hoursOf(cal::day_working_time.offset); break;
    case duration_unit::Hours: break;
    case duration_unit::Minutes: *value *= 1.0f / 60.0f; break;
    case duration_unit::Seconds: *value *= 1.0f / 3600.0f; break;
    default: break;
    }
    *unit = duration_unit::Hours;
    return 0;
}

// The reverse of PackedToSeconds, with odd seconds dropped: 30630 gives hour 8 and minute 30.
int32_t WorkingCalendar::PackedShiftTime(int32_t secondOfDay) { return ((secondOfDay / 3600) << 16) | (secondOfDay % 3600 / 60); }

// One object for all callers, made on the first call. The calendar loaded and the day resolved by
// one caller are what the next one finds, so each calculation has to load its own calendar first.
WorkingCalendar& CriticalPathCalendar() {
    static WorkingCalendar calendar(CalendarInstance::CriticalPath);
    return calendar;
}

// A separate object, so loading a calendar here leaves the critical path's calendar and shifts
// alone.
WorkingCalendar& ResourceLoadCalendar() {
    static WorkingCalendar calendar(CalendarInstance::ResourceLoad);
    return calendar;
}
