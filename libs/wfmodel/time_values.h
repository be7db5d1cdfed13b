// The time values of the engine settings: a duration, a retention period (the duration, forever or
// never) and a daily or weekly time of day, each with the KVL text that the settings statements
// append to their keywords. Plain values; a value is written only when the user marked it valid.
#pragma once

#include "platform/mfc/cstring.h"

#include <cstdint>

class CTimeInterval {
public:
    CTimeInterval() { reset(); }
    void reset();
    char IsValid() const { return valid_; }
    void setValid() { valid_ = 1; }
    // The non-zero counts with their units, largest first, each unit with a blank before and after
    // it ("1 DAYS 2 HOURS "); "0 SECONDS " when every count is zero.
    CString getKVL() const;

    int32_t years;
    int32_t months;
    int32_t weeks;
    int32_t days;
    int32_t hours;
    int32_t minutes;
    int32_t seconds;

private:
    char valid_;
};

class CTimePeriod {
public:
    CTimePeriod() { reset(); }
    void reset();
    // 0 the interval applies, 1 forever, 2 never.
    char getContinuity() const { return continuity_; }
    void setContinuity(char kind) { continuity_ = kind; }
    char IsValid() const { return valid_; }
    void setValid() { valid_ = 1; }
    CTimeInterval getTime() const { return time_; }
    void setTime(CTimeInterval time) { time_ = time; }
    // The interval's text, "FOREVER", "NEVER", or empty for any other kind.
    CString getKVL() const;

private:
    char continuity_;
    char valid_;
    CTimeInterval time_;
};

class CTimeEvent {
public:
    CTimeEvent() { reset(); }
    void reset();
    // 0 none, 2 weekly, any other value daily.
    char getPeriodicity() const { return periodicity_; }
    void setPeriodicity(char periodicity) { periodicity_ = periodicity; }
    // 0 to 6, counted from the first day of the week of the user's locale.
    char getWeekDay() const { return weekDay_; }
    void setWeekDay(char day) { weekDay_ = day; }
    int32_t getHH() const { return hour_; }
    void setHH(int32_t hour) { hour_ = hour; }
    int32_t getMM() const { return minute_; }
    void setMM(int32_t minute) { minute_ = minute; }
    // "EVERY DAY AT 17:5" or "EVERY WEEK ON MONDAY AT 9:0"; empty without periodicity.
    CString getKVL() const;

private:
    char periodicity_;
    char weekDay_;
    int32_t hour_;
    int32_t minute_;
};
