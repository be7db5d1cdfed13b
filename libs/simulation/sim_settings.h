// SimSettingsBlock: the 114-byte movable block of a simulation window's run options, which the
// outside options dialog edits in place. Offsets of the fields the simulation reads, the defaults,
// and the 14-byte rate-period entries of a variable arrival profile.
#pragma once

#include "libs/simulation/sim_time.h"

#include "platform/win32/types.h"

#include <cstdint>

namespace sim_settings {
constexpr size_t kBytes = 114;
constexpr uint32_t confirmed = 0;
constexpr uint32_t streamNumber = 4;
constexpr uint32_t startTime = 8;     // 14 digits and a zero
constexpr uint32_t runLength = 23;    // float
constexpr uint32_t runLengthUnit = 27;
constexpr uint32_t runCalendar = 28;
constexpr uint32_t clearedOnApply = 32;
constexpr uint32_t keepJobRecords = 41;
constexpr uint32_t workingHoursOnly = 45;
constexpr uint32_t jobLimit = 49;
constexpr uint32_t interval = 53;     // float
constexpr uint32_t intervalUnit = 57;
constexpr uint32_t intervalSecond = 58;
constexpr uint32_t exponential = 62;
constexpr uint32_t variableRates = 67;
constexpr uint32_t periodKind = 68;
constexpr uint32_t periodBlock = 69;
constexpr uint32_t periodCount = 73;
constexpr uint32_t periodAddress = 77;  // address token of the locked periods
constexpr uint32_t groupBlock = 81;
constexpr uint32_t groupCount = 85;
constexpr uint32_t groupAddress = 89;
constexpr uint32_t animation = 109;
constexpr uint32_t animationOption = 113;
constexpr size_t kPeriodBytes = 14;  // from, to, interval (floats), unit byte, one more byte
}  // namespace sim_settings

// A new zeroed block with the defaults; the start time is `start` (already moved to working time).
HGLOBAL MakeDefaultSimSettings(const SimTime& start);
// The start time of the block's 14 digits.
SimTime SimSettingsStart(const uint8_t* settings);
void SetSimSettingsStart(uint8_t* settings, const SimTime& start);
// The block's rate periods (null when none).
uint8_t* SimSettingsPeriods(const uint8_t* settings);
// Frees the block with its rate-period and resource-group blocks.
void FreeSimSettings(HGLOBAL settings);
