// CSimCalendar: the working-time calendar of a simulation, built from a calendar of repository
// table 8 and its special days of table 9. It answers what a run asks while it goes: is a day a
// working day, where the next working period begins, which calendar time a working duration
// reaches, how much working time lies between two times, when a recurrence next falls. A day holds
// four periods; a period whose end hour is 0 is empty. Periods of a weekday pattern that touch are
// kept one second apart (the later one starts at second 1); those of a special day are not.
//
// "Never": a calendar without a working day in a year, or whose working days hold no working
// time, has nothing to find. Its searches stop after 366 days and answer SimNeverTime() (or no
// working time), which lies beyond the end of every run.
#pragma once

#include "libs/simulation/sim_time.h"

#include "shared/hostclient/host_client.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

struct WorkPeriod {
    int32_t startHour = 0;
    int32_t startMinute = 0;
    int32_t startSecond = 0;
    int32_t endHour = 0;
    int32_t endMinute = 0;
    int32_t endSecond = 0;
};

struct SimCalendarDay {
    char letter = 'N';  // 'W' a working day
    WorkPeriod periods[4];
};

// The float amount and unit byte of a stored duration (0 weeks, 1 days, 2 hours, 3 minutes, 4 seconds).
struct SimDuration {
    float amount = 0;
    uint8_t unit = 0;
};

// CompareTimeWithPeriod: -1 before the start, 0 at it, 1 inside, 2 at the end, 3 after it.
int32_t CompareTimeWithPeriod(const SimTime& time, const WorkPeriod& period);

class CSimCalendar {
public:
    static constexpr int32_t kNoWorkingDay = -2;  // GetDayPeriods found no working day in 366 days
    static constexpr int32_t kDaySearchLimit = 366;

    // Reads the calendar through the host: key, else calendar 1, else the built-in
    // Monday-to-Friday 08:00-17:00 calendar (reported as key 1).
    static std::unique_ptr<CSimCalendar> LoadSimCalendar(const HostServiceClient& host, int32_t key);
    // The built-in calendar: Monday to Friday 08:00 to 17:00, 9 hours a day, 45 a week.
    static std::unique_ptr<CSimCalendar> BuiltIn();
    // A calendar from the bytes of a table-8 record (312 bytes) and its table-9 records (46 each).
    static std::unique_ptr<CSimCalendar> FromRecords(const uint8_t* calendarRecord,
                                                     std::vector<uint8_t> specialDayRecords);

    bool IsWorkingDay(SimTime time) const;
    std::unique_ptr<SimCalendarDay> FindSpecialDay(const SimTime& time) const;
    // Advances the time day by day to a working day ('Y' into status when it moved) and copies that
    // day's periods; the index of the last non-empty period, -1 when all four are empty,
    // kNoWorkingDay when no working day comes within 366 days.
    int32_t GetDayPeriods(SimTime& time, WorkPeriod periods[4], char& status) const;
    int32_t DurationToSeconds(SimDuration duration) const {
        if (duration.amount == 0 || duration.unit > 4) return 0;
        const float amount = duration.amount;
        double seconds = 0;
        switch (duration.unit) {
        case 0: seconds = std::trunc(amount * 3600.0f) * hoursPerWeek; break;
        case 1: seconds = std::trunc(amount * 3600.0f) * hoursPerDay; break;
        case 2: seconds = std::trunc(amount * 3600.0f); break;
        case 3: seconds = std::trunc(amount * 60.0f); break;
        default: seconds = std::trunc(amount); break;
        }
        constexpr double kMost = std::numeric_limits<int32_t>::max();
        return static_cast<int32_t>(std::clamp(seconds, -kMost, kMost));
    }
    SimTime AddWorkingTime(SimTime start, SimDuration duration) const;
    int32_t SecondsLeftInPeriod(SimTime time, SimTime& end) const;
    void NextWorkingMoment(SimTime time, SimTime& out) const;
    int64_t WorkingSecondsBetween(SimTime end, SimTime start) const;
    bool MoveToWorkingTime(SimTime& time) const;
    // Three of the above for a moment (a normalised time with its seconds), answering in seconds
    // what the time-valued ones answer normalised: by arithmetic when every moment works, where a
    // run asks them at every event.
    int64_t WorkingSecondsSince(const SimMoment& end, const SimTime& start) const;  // WorkingSecondsBetween
    // Inline where every moment works (or the calendar is ignored) from a time of day in range: a run
    // asks it for every arrival and service.
    int64_t AddWorkingTimeAt(const SimMoment& start, SimDuration duration) const {
        if (ignoreCalendar || keptAlwaysWorking_ == 1)
            if (const int64_t seconds = DurationToSeconds(duration); seconds > 0 && SimSecondsIntoDay(start) >= 0)
                return start.seconds + seconds;
        return addWorkingTimeAt(start, duration);
    }
    // The end of the period, as SecondsLeftInPeriod leaves it (the moment when it does not set it).
    // Inline where every moment works: a service in progress asks it of its calendars at every event.
    int32_t SecondsLeftInPeriodAt(const SimMoment& time, int64_t& endSeconds) const {
        if (keptAlwaysWorking_ == 1 && !ignoreCalendar)
            if (const int32_t into = SimSecondsIntoDay(time); into >= 0) return LeftToMidnight(time, into, endSeconds);
        return secondsLeftInPeriodAt(time, endSeconds);
    }
    // Every moment counts as working time (no calendar, or one period of 24 hours every day).
    bool EveryMomentWorks() const { return ignoreCalendar || AlwaysWorking(); }
    bool AdvanceToRecurrence(SimTime& time, int32_t kind, const char* pattern) const;
    // Whether every moment is working time is found from the days now and kept until the next
    // call: a run asks this of its calendars when it is set up, and their days do not change while
    // it goes. Before the first call it is found afresh each time it is needed.
    void KeepShape();

    uint8_t ignoreCalendar = 0;
    int32_t key = 1;
    int32_t hoursPerWeek = 0;
    int32_t hoursPerDay = 0;
    std::vector<uint8_t> specialDays;  // the table-9 records as the repository gave them
    int32_t specialDayCount = 0;
    SimCalendarDay days[7];            // Sunday first

private:
    // Every day a working day of one period from 00:00 to 24:00, and no special day.
    bool AlwaysWorking() const { return keptAlwaysWorking_ >= 0 ? keptAlwaysWorking_ != 0 : FindAlwaysWorking(); }
    bool FindAlwaysWorking() const;
    int32_t secondsLeftInPeriodAt(const SimMoment& time, int64_t& endSeconds) const;
    int64_t addWorkingTimeAt(const SimMoment& start, SimDuration duration) const;
    // 24:00 of the moment's day, its time of day `into` seconds (in range).
    static int32_t LeftToMidnight(const SimMoment& time, int32_t into, int64_t& endSeconds) {
        endSeconds = time.seconds - into + 86400;
        return 86400 - into;
    }
    int8_t keptAlwaysWorking_ = -1;  // -1 not kept
    // GetDayPeriods, going on past working days without working time; -1 is never answered:
    // kNoWorkingDay when no day with a period comes within 366 days.
    int32_t DayWithPeriods(SimTime& time, WorkPeriod periods[4], char& status) const;
    // The day after the time's day, at midnight, normalised, with its periods.
    int32_t NextDayWithPeriods(SimTime& time, WorkPeriod periods[4]) const;
};
