// The program's working values: the organisation's preferences as the program applies them (dates,
// times, numbers, currency, calendar, autosave, editing mode). The organisation preferences put
// them into effect; everything else reads them here.
#pragma once

#include <cstdint>

// The working values that GetHostValue reads; ApplyPreferences sets them from the settings record
// and the system locale. Defaults hold while no organisation has been read.
struct OrgWorkingValues {
    int8_t durationUnit = 1;        // LagUnit of duration arithmetic (1 day)
    int32_t editingMode = 0;
    int32_t digits = 2;             // decimal digits of numbers
    char decimalSeparator = '.';
    char thousandsSeparator = ',';
    uint8_t dateStyle = 0;          // host setting 18380: index of the display date picture
    int8_t timeFormat = 1;          // host setting 18381: index of the time picture
    int8_t dateTimeDisplay = 1;     // host setting 18382: index of the input date picture
    char timeSeparator = ':';
    int8_t dateOrder = 1;           // host setting 18384: the calendar of the date pictures
    char dateSeparator = '/';
    int32_t currentCurrency = 1;    // key of table 5
    int32_t currentCalendar = 1;    // key of table 8
    int32_t autosaveMinutes = 0;    // 0 = off
    int32_t codePage = 0;
    uint8_t currencySignAfter = 0;  // 0 before the amount, 1 after
    int32_t mainAccountDigits = 6;
    int32_t subAccountDigits = 4;
    uint8_t filterMode = 0;         // 0 single, 1 multiple
    uint8_t unitsOfOutput = 0;      // 0 unify, 1 as inputs, 2 none
    uint8_t helpBar = 1;
    uint8_t defaultScale = 8;
};
OrgWorkingValues& OrgValues();
// Back to the defaults (when no organisation settings can be read, and at every test reset).
void ResetOrgValues();
