// Simulated time: a broken-down calendar time of nine 32-bit integers in a calendar without zones
// (as timegm and gmtime read it): every day has 24 hours, so a run over the night a machine's clock
// changes keeps its gaps and services, and a record's stamp and the clock name the same instant both
// ways. Working hours are the working-time calendar's; the machine's zone decides nothing. The
// daylight flag is always 0.
#pragma once

#include "platform/win32/bytes.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct SimTime {
    int32_t second = 0;
    int32_t minute = 0;
    int32_t hour = 0;
    int32_t day = 1;     // of the month, 1-31
    int32_t month = 0;   // 0-11
    int32_t year = 70;   // years since 1900
    int32_t weekday = 0;  // 0 Sunday
    int32_t yearDay = 0;
    int32_t daylight = -1;
};

constexpr int64_t kSimTimeInvalid = -1;

// Normalises every field in place and answers the seconds since 1 January 1970 of the zone-free
// calendar; kSimTimeInvalid (the time left as it was) when the date is beyond conversion.
int64_t NormaliseSimTime(SimTime& time);
// The calendar time of seconds since 1970 (every field set).
SimTime SimTimeFromSeconds(int64_t seconds);
// The date and time the machine's clock shows now, as zone-free fields (every field set).
SimTime SimTimeNow();
// Seconds from b to a, both normalised (copies).
int64_t SecondsBetween(SimTime a, SimTime b);
// What NormaliseSimTime answers for the time's fields moved on by AddSecondsToTime(seconds), found
// by arithmetic where the fields are in range (every event of a run asks this of its clock), else
// by moving the fields and normalising them.
int64_t SimSecondsAfter(const SimTime& time, int64_t seconds);
// Its arithmetic alone: false, `out` untouched, where a field is out of range or the seconds negative.
bool SimSecondsAfterInRange(const SimTime& time, int64_t seconds, int64_t& out);

// NormaliseSimTime's seconds of a time without touching the time: by arithmetic where its fields
// are all in range, else false (`seconds` untouched).
bool SimSecondsInRange(const SimTime& time, int64_t& seconds);

// A normalised time with what a run asks of it again and again: its seconds since 1970.
struct SimMoment {
    SimTime time;
    int64_t seconds = 0;
};
// The moment of a time's fields (normalised).
SimMoment SimMomentOf(SimTime time);
// The seconds since 1970 of a time on the moment's day, its time of day in range, by arithmetic
// from the moment: most stamps a run reads lie on its clock's day. False (`seconds` untouched)
// for any other time.
inline bool SimSecondsOnMomentsDay(const SimMoment& moment, const SimTime& time, int64_t& seconds) {
    if (time.day != moment.time.day || time.month != moment.time.month || time.year != moment.time.year ||
        static_cast<uint32_t>(time.hour) > 23 || static_cast<uint32_t>(time.minute) > 59 ||
        static_cast<uint32_t>(time.second) > 59 || moment.seconds == kSimTimeInvalid)
        return false;
    seconds = moment.seconds + int64_t{time.hour - moment.time.hour} * 3600 +
              int64_t{time.minute - moment.time.minute} * 60 + (time.second - moment.time.second);
    return true;
}
// The seconds of the time of day of a moment whose fields are in range; -1 where one is not.
inline int32_t SimSecondsIntoDay(const SimMoment& moment) {
    const SimTime& t = moment.time;
    if (static_cast<uint32_t>(t.hour) > 23 || static_cast<uint32_t>(t.minute) > 59 ||
        static_cast<uint32_t>(t.second) > 59 || moment.seconds == kSimTimeInvalid)
        return -1;
    return t.hour * 3600 + t.minute * 60 + t.second;
}
// Adds the seconds field by field with one carry each (second, minute, hour, then whole days into
// the day of the month); the result is not normalised.
void AddSecondsToTime(SimTime& time, int64_t seconds);
// "YYYY/MM/DD hh:mm:ss" of the fields as they stand.
void FormatSimTimestamp(const SimTime& time, char* out, size_t size);
// "YYYYMMDDhhmmss", the form the host formats for titles.
void FormatSimDigits(const SimTime& time, char* out, size_t size);

// Whether two times name the same date and time of day (their other fields aside). The six fields
// lie together at the start of the struct: one comparison of their bytes, asked before most of the
// run's time arithmetic (whether the clock changed).
inline bool SameSimFields(const SimTime& a, const SimTime& b) {
    static_assert(offsetof(SimTime, second) == 0 && offsetof(SimTime, minute) == 4 && offsetof(SimTime, hour) == 8 &&
                  offsetof(SimTime, day) == 12 && offsetof(SimTime, month) == 16 && offsetof(SimTime, year) == 20);
    return std::memcmp(&a, &b, 6 * sizeof(int32_t)) == 0;
}

// The nine integers of a broken-down time at a record offset, little-endian in the order the struct
// holds them: on a little-endian machine the struct's 36 bytes are the record's, copied at once
// (every event stores a stamp or two and reads them back); elsewhere field by field.
inline constexpr bool kSimTimeIsItsRecordBytes =
    std::endian::native == std::endian::little && sizeof(SimTime) == 36 && offsetof(SimTime, second) == 0 &&
    offsetof(SimTime, minute) == 4 && offsetof(SimTime, hour) == 8 && offsetof(SimTime, day) == 12 &&
    offsetof(SimTime, month) == 16 && offsetof(SimTime, year) == 20 && offsetof(SimTime, weekday) == 24 &&
    offsetof(SimTime, yearDay) == 28 && offsetof(SimTime, daylight) == 32;
inline SimTime LoadSimTime(const uint8_t* record, uint32_t offset) {
    const uint8_t* p = record + offset;
    SimTime t;
    if constexpr (kSimTimeIsItsRecordBytes) {
        std::memcpy(&t, p, sizeof t);
    } else {
        t.second = bytes::load_i32(p, 0);
        t.minute = bytes::load_i32(p, 4);
        t.hour = bytes::load_i32(p, 8);
        t.day = bytes::load_i32(p, 12);
        t.month = bytes::load_i32(p, 16);
        t.year = bytes::load_i32(p, 20);
        t.weekday = bytes::load_i32(p, 24);
        t.yearDay = bytes::load_i32(p, 28);
        t.daylight = bytes::load_i32(p, 32);
    }
    return t;
}
inline void StoreSimTime(uint8_t* record, uint32_t offset, const SimTime& t) {
    uint8_t* p = record + offset;
    if constexpr (kSimTimeIsItsRecordBytes) {
        std::memcpy(p, &t, sizeof t);
    } else {
        bytes::store_i32(p, 0, t.second);
        bytes::store_i32(p, 4, t.minute);
        bytes::store_i32(p, 8, t.hour);
        bytes::store_i32(p, 12, t.day);
        bytes::store_i32(p, 16, t.month);
        bytes::store_i32(p, 20, t.year);
        bytes::store_i32(p, 24, t.weekday);
        bytes::store_i32(p, 28, t.yearDay);
        bytes::store_i32(p, 32, t.daylight);
    }
}

// Whether the time stored at a record offset names the time's date and time of day (SameSimFields
// without copying the stored time out).
inline bool SameSimFieldsAt(const uint8_t* record, uint32_t offset, const SimTime& t) {
    const uint8_t* p = record + offset;
    if constexpr (kSimTimeIsItsRecordBytes) return std::memcmp(p, &t, 6 * sizeof(int32_t)) == 0;
    return bytes::load_i32(p, 0) == t.second && bytes::load_i32(p, 4) == t.minute && bytes::load_i32(p, 8) == t.hour &&
           bytes::load_i32(p, 12) == t.day && bytes::load_i32(p, 16) == t.month && bytes::load_i32(p, 20) == t.year;
}

// The time that stands for "never": beyond every run's end (runs stop after 2035).
SimTime SimNeverTime();
bool IsSimNever(const SimTime& time);
