// Working time as a line of seconds, for a calculation that adds and subtracts working time very
// often on calendars that do not change while it runs: each day's working seconds are counted once,
// so a step is a look-up on the line rather than a walk over shifts and days. The results are the
// stamps WorkingCalendar's walk gives; where the line cannot promise that (shifts out of order or
// overlapping, a calendar that neither it nor calendar 1 has, days outside the years 1900-9999 or
// five years without work) the walk itself answers.
#pragma once

#include "app/calc/calendar/working_calendar.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// A date and time as seconds from 1 January 1970 00:00:00 (no time zone).
using Moment = int64_t;
constexpr Moment kNoMoment = INT64_MIN;    // the empty stamp: earlier than every moment
constexpr Moment kLastMoment = INT64_MAX;  // "9": later than every moment

// The moment of a stamp, its fields carried as NormaliseCalendarTime carries them; false when its
// date is empty or lies outside the years 1900-9999.
bool MomentOfStamp(const char* stamp, Moment* moment);
// The stamp of a moment (15 bytes written): "" for kNoMoment, "9" for kLastMoment.
void StampOfMoment(Moment moment, char* out);

// StampOfMoment for many moments, keeping the stamps and the digits of the days it wrote.
class StampWriter {
public:
    void write(Moment moment, char* out);

private:
    struct Date {
        int64_t day = INT64_MIN;
        char digits[8] = {};
    };
    struct Stamp {
        Moment moment = kNoMoment;  // none written
        char text[kStampBytes] = {};
    };
    // By day number modulo their count: a run's times lie within some months, mostly.
    Date dates_[512];
    // The times of a run fall on few distinct moments, some thousands in a year of half hours: most
    // stamps are written again whole.
    std::vector<Stamp> stamps_ = std::vector<Stamp>(8192);
};

// The lines of the calendars one run meets, each built when first asked from the calendar record
// (table 8, calendar 1 in place of a missing one) and its day records (table 9, read once).
class WorkingTimeLines {
public:
    // `walk` answers where a line cannot; the lines load its calendars as they need.
    explicit WorkingTimeLines(WorkingCalendar& walk);
    ~WorkingTimeLines();
    WorkingTimeLines(const WorkingTimeLines&) = delete;
    WorkingTimeLines& operator=(const WorkingTimeLines&) = delete;

    struct Line;
    struct DayShape;

    // The line of a calendar, built when first asked; it lasts as long as the lines.
    Line* line(int32_t calendar) { return last_ != nullptr && lastKey_ == calendar ? last_ : findLine(calendar); }
    // A duration's whole seconds on the line's calendar (days and weeks of its whole hours).
    static int64_t secondsOf(const Line* line, float value, uint8_t unit);

    // A moment's offset on a line is the working time before it, in seconds from where the line
    // began; a step moves the offset and turns it back into a moment. A caller that keeps the
    // offsets of the moments it got spares the line looking them up again.
    static constexpr int64_t kUnknownOffset = INT64_MIN;

    // AddWorkingTime and SubtractWorkingTime of the walk: `seconds` the duration on the line's
    // calendar (secondsOf), value and unit what the walk is given where it must answer. kNoMoment
    // and kLastMoment come back unchanged.
    Moment add(Line* line, Moment at, int64_t seconds, float value, uint8_t unit) {
        int64_t offset = kUnknownOffset;
        return add(line, at, &offset, seconds, value, unit);
    }
    Moment subtract(Line* line, Moment at, int64_t seconds, float value, uint8_t unit) {
        int64_t offset = kUnknownOffset;
        return subtract(line, at, &offset, seconds, value, unit);
    }
    // ApplyScheduleRule of the walk (direction 0 forward with the rule, 1 backward).
    Moment applyScheduleRule(Line* line, Moment at, uint8_t ruleKind, const char* ruleText, int32_t direction) {
        int64_t offset = kUnknownOffset;
        return applyScheduleRule(line, at, &offset, ruleKind, ruleText, direction);
    }
    // The same with the offset of `at` on the line in *offset, or kUnknownOffset; *offset comes back
    // as the result's offset, or kUnknownOffset where the walk answered.
    Moment add(Line* line, Moment at, int64_t* offset, int64_t seconds, float value, uint8_t unit);
    Moment subtract(Line* line, Moment at, int64_t* offset, int64_t seconds, float value, uint8_t unit);
    Moment applyScheduleRule(Line* line, Moment at, int64_t* offset, uint8_t ruleKind, const char* ruleText,
                             int32_t direction);
    // True when no working time of the calendar lies between the two moments (a shift's end and the
    // next shift's start are one working moment); with their offsets where known.
    bool sameWorkingMoment(Line* line, Moment a, Moment b) {
        return sameWorkingMoment(line, a, kUnknownOffset, b, kUnknownOffset);
    }
    bool sameWorkingMoment(Line* line, Moment a, int64_t aOffset, Moment b, int64_t bOffset);

    // The same by calendar key.
    Moment add(int32_t calendar, Moment at, float value, uint8_t unit) {
        Line* l = line(calendar);
        return add(l, at, secondsOf(l, value, unit), value, unit);
    }
    Moment subtract(int32_t calendar, Moment at, float value, uint8_t unit) {
        Line* l = line(calendar);
        return subtract(l, at, secondsOf(l, value, unit), value, unit);
    }
    Moment applyScheduleRule(int32_t calendar, Moment at, uint8_t ruleKind, const char* ruleText, int32_t direction) {
        return applyScheduleRule(line(calendar), at, ruleKind, ruleText, direction);
    }
    bool sameWorkingMoment(int32_t calendar, Moment a, Moment b) { return sameWorkingMoment(line(calendar), a, b); }
    // True while the calendar's steps are looked up on its line rather than walked.
    bool servesFromLine(int32_t calendar) { return usable(line(calendar)); }

private:
    static bool usable(const Line* line);
    Line* findLine(int32_t calendar);
    // The steps a known offset and a moment found for it before do not answer.
    Moment addOnLineOrWalk(Line* line, Moment at, int64_t* offset, int64_t seconds, float value, uint8_t unit);
    Moment subtractOnLineOrWalk(Line* line, Moment at, int64_t* offset, int64_t seconds, float value, uint8_t unit);
    Moment ruleOnLineOrWalk(Line* line, Moment at, int64_t* offset, uint8_t ruleKind, const char* ruleText,
                            int32_t direction);
    void loadWalk(int32_t calendar);
    void readDayRecords();

    WorkingCalendar& walk_;
    int32_t walkCalendar_ = -1;
    bool walkLoaded_ = false;
    std::vector<std::pair<int32_t, std::unique_ptr<Line>>> lines_;  // a run meets few calendars
    Line* last_ = nullptr;
    int32_t lastKey_ = 0;
    struct DayRecords;
    std::unique_ptr<DayRecords> dayRecords_;
};
