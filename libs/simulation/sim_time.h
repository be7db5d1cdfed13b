// Simulated time: a broken-down local calendar time of nine 32-bit integers, normalised as the
// runtime's local-time conversion (mktime with the daylight flag at -1) normalises it, by a
// normaliser of our own: every event of a run normalises, so it must not reach the system each time.
// The zone's offsets come from the runtime's UTC-to-local conversion (localtime_r), which reads the
// zone once; the inversion and its guess of the offset from the previous call are ours, probing as
// the runtime does, so gaps and doubled hours come out as they would from mktime.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Sets the daylight flag to -1, normalises every field in place and answers the seconds since
// 1 January 1970 UTC; kSimTimeInvalid (the time left as it was) when the date is beyond conversion.
int64_t NormaliseSimTime(SimTime& time);
// The wall-clock seconds of a normalised time: its fields read as if the zone never changed.
int64_t SimWallSeconds(const SimTime& time);
// The local calendar time of seconds since 1970 (every field set).
SimTime SimTimeFromSeconds(int64_t seconds);
// Seconds from b to a, both normalised (copies).
int64_t SecondsBetween(SimTime a, SimTime b);
// What NormaliseSimTime answers for the time's fields moved on by AddSecondsToTime(seconds), found
// by arithmetic where the zone keeps one offset well around the answer (every event of a run asks
// this of its clock), else by moving the fields and normalising them.
int64_t SimSecondsAfter(const SimTime& time, int64_t seconds);
// Its arithmetic alone: false, `out` untouched, where the zone may change near the answer.
bool SimSecondsAfterInStretch(const SimTime& time, int64_t seconds, int64_t& out);

// NormaliseSimTime's seconds of a time and SimWallSeconds of the time it normalises to, without
// touching the time: by arithmetic where its fields are all in range and its instant lies well
// inside the zone's stretch, else false (the outputs untouched).
bool SimSecondsInStretch(const SimTime& time, int64_t& seconds, int64_t& wall);

// A normalised time with what a run asks of it again and again: its seconds since 1970 and its
// wall-clock reading (SimWallSeconds).
struct SimMoment {
    SimTime time;
    int64_t seconds = 0;
    int64_t wall = 0;
};
// The moment of a time's fields (normalised).
SimMoment SimMomentOf(SimTime time);
// Adds the seconds field by field with one carry each (second, minute, hour, then whole days into
// the day of the month); the result is not normalised.
void AddSecondsToTime(SimTime& time, int64_t seconds);
// "YYYY/MM/DD hh:mm:ss" of the fields as they stand.
void FormatSimTimestamp(const SimTime& time, char* out, size_t size);
// "YYYYMMDDhhmmss", the form the host formats for titles.
void FormatSimDigits(const SimTime& time, char* out, size_t size);

// Whether two times name the same date and time of day (their other fields aside).
inline bool SameSimFields(const SimTime& a, const SimTime& b) {
    return a.second == b.second && a.minute == b.minute && a.hour == b.hour && a.day == b.day && a.month == b.month &&
           a.year == b.year;
}

// The time that stands for "never": beyond every run's end (runs stop after 2035).
SimTime SimNeverTime();
bool IsSimNever(const SimTime& time);

// The offset guess starts again at 0 and the zone is asked afresh (after TZ changed; tests compare
// with the runtime's conversion in step).
void ResetSimTimeGuess();
// Counts the resets above: seconds kept for a time are stale once it moved on. Read at every
// event, so a plain counter rather than a call.
extern uint32_t g_simZoneGeneration;
inline uint32_t SimZoneGeneration() { return g_simZoneGeneration; }
