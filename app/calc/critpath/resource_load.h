// The load of one role over the clock hours of a chart period: each role assignment's work placed
// through the working shifts of its task's calendar (forward from the task's earliest start,
// backward from its earliest finish, or spread evenly between the two), summed per hour cell, and
// finally weighed by how much of each hour the role's own calendar offers.
#pragma once

#include <cstdint>
#include <vector>

// One clock hour of the period that received work.
struct HourCell {
    int32_t hourIndex = 0;     // day index x 24 + hour of the day
    int32_t dayIndex = 0;      // days from the period start
    int32_t weekIndex = 0;     // day index / 7
    int32_t monthIndex = 0;    // month of the date (0-11) + 12 x year index
    int32_t quarterIndex = 0;  // quarter of the date (1-4) + 4 x year index
    int32_t yearIndex = 0;     // whole calendar years from the period start
    float load = 0.0f;         // role-hours placed in the hour
    float peakFraction = 0.0f; // the largest part of the hour one placement was offered; after the
                               // availability step the role's availability ratio (at most 1)
    float startMinute = 0.0f;  // where the last placement's offered minutes began in the hour
};

// The cells of the role being charted, in the order their hours were first met. The chart empties
// it before each role and sorts it by hour index (CompareHourCells) after the last assignment.
std::vector<HourCell>& HourCellTable();
void ResetHourCellTable();

// Negative, 0 or positive as a's hour index is below, equal to or above b's.
int32_t CompareHourCells(const HourCell& a, const HourCell& b);

// Period indexes of day `dayIndex` of a period that starts on 1 January of `startYear`.
int32_t YearIndexOfDay(int32_t dayIndex, int32_t startYear);
int32_t MonthIndexOfDay(int32_t dayIndex, int32_t startYear);
int32_t QuarterIndexOfDay(int32_t dayIndex, int32_t startYear);

// What the chart needs of a task (element record of table 15): its function and calendar keys,
// earliest start and finish (15-byte stamps) and its duration in the current process's duration
// mode, which this sets from the process. 0; -1 when the table cannot be opened or the element is
// missing.
int32_t GetAssignmentTiming(int32_t elementKey, int32_t* functionKey, int32_t* calendarKey, char* startStamp,
                            char* finishStamp, float* duration, uint8_t* unit);
// The calendar key of a resource (table 3); -1 when the resource cannot be read.
int32_t GetResourceCalendarKey(int32_t resourceKey, int32_t* calendarKey);

// Each places an assignment's work (duration in `unit`, 0 weeks to 4 seconds; the share used as a
// whole number) into the hour cells through the shifts of calendar `calendarKey`, positions counted
// from the period start stamp. Forward from the effective start, backward from the finish, or
// evenly over the working time between them in the ratio of the assignment's duration to the
// task's. Work that falls before the period start, or a calendar without working time, places no
// more.
void SpreadLoadForward(const char* startStamp, const char* periodStart, float duration, float share, uint8_t unit,
                       int32_t calendarKey);
void SpreadLoadBackward(const char* finishStamp, const char* periodStart, float duration, float share, uint8_t unit,
                        int32_t calendarKey);
void SpreadLoadEvenly(const char* startStamp, const char* finishStamp, const char* periodStart, float share,
                      int32_t calendarKey, float taskDuration, uint8_t taskUnit, float duration, uint8_t unit);

// Replaces each cell's peak fraction by the part of its hour the role's calendar offers over the
// peak (at most 1; 0 on a non-working day or outside the role's shifts). 0; -1, with the cells
// unchanged, when the role's calendar key cannot be read.
int32_t WeighByRoleAvailability(int32_t roleKey, const char* periodStart);
