// Working hours of a calendar's year, which durations and costs counted in years need.
#pragma once

#include <cstdint>

// Whole working hours of a day times the working days of a year: 365 less 52 for every weekday
// marked "N" and less the calendar's dated exceptions (table 9). Takes the 312-byte calendar record.
double CalendarWorkingHoursPerYear(const uint8_t* calendar);
// The yearly working hours of the organisation's calendar (organisation settings byte 3); 2080 when
// that calendar is not found.
float OrgYearlyWorkingHours();
