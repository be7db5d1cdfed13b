// SimSettingsBlock: the 114-byte movable block of a simulation window's run options, which the
// outside options dialog edits in place. Offsets of the fields the simulation reads, the defaults,
// and the 14-byte rate-period entries of a variable arrival profile.
#pragma once

#include "libs/simulation/sim_time.h"

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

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
// The resource-group table: groups of 52 bytes (key, name, their elements' block, count, address),
// element entries of 260 bytes (element, kind, name, concurrency limit, their resources' block,
// count, address) and resource entries of 62 bytes (requirement, resource key, name, capacity,
// units, duration, duration unit, distribution kind, deviation).
constexpr size_t kGroupBytes = 52, kGroupElementBytes = 260, kGroupResourceBytes = 62;
}  // namespace sim_settings

class CSimulationView;

// One resource entry of the resource-group table, as the options dialog edits it.
struct SimSettingsResource {
    int32_t requirement = 0;  // the requirement's number among the view's requirements, from 1
    int32_t resourceKey = 0;
    std::string name;         // at most 36 characters
    float capacity = 1;
    float units = 0;
    float duration = 0;
    uint8_t durationUnit = 0;
    uint8_t distributionKind = 0;
    float deviation = 0;
};

// A new zeroed block with the defaults; the start time is `start` (already moved to working time).
HGLOBAL MakeDefaultSimSettings(const SimTime& start);
// The start time of the block's 14 digits.
SimTime SimSettingsStart(const uint8_t* settings);
void SetSimSettingsStart(uint8_t* settings, const SimTime& start);
// The block's rate periods (null when none).
uint8_t* SimSettingsPeriods(const uint8_t* settings);
// The resource-group table's operations: the index of a group by key (-1 when absent); a group
// appended (named "Default" for key 0), its index; the index of an element entry in its group (-1
// when the group is absent, -2 when the element is); an element entry appended (the group made when
// needed); a resource entry appended under an element entry (the entry made when needed). An
// element is named by its sequence number. A failed growth appends nothing and answers -1.
int32_t SimSettingsGroupIndex(const uint8_t* settings, int32_t groupKey);
int32_t AppendSimSettingsGroup(uint8_t* settings, int32_t groupKey, const std::string& name);
int32_t SimSettingsElementIndex(const uint8_t* settings, int32_t groupKey, int32_t element);
int32_t AppendSimSettingsElement(uint8_t* settings, int32_t groupKey, int32_t element, int32_t kind,
                                 const std::string& name, int32_t concurrencyLimit);
int32_t AppendSimSettingsResource(uint8_t* settings, int32_t groupKey, int32_t element, int32_t kind,
                                  const std::string& name, int32_t concurrencyLimit, const SimSettingsResource& resource);
// What the table holds, group by group: each element entry (element, concurrency limit) with its
// resource entries.
struct SimSettingsElement {
    int32_t groupKey = 0;
    int32_t element = 0;
    int32_t concurrencyLimit = 0;
    std::vector<SimSettingsResource> resources;
};
std::vector<SimSettingsElement> SimSettingsElements(const uint8_t* settings);

// Every requirement of the view's elements gets its resource entry in the table (group 0, under its
// element's entry); an availability entry of capacity 0 takes 1 first. The table's values go back
// when the settings are applied: the concurrency limits into the elements, the capacities into the
// availability entries (whose run totals are cleared) and the rest into the requirements.
void RegisterSimRequirements(CSimulationView* view, uint8_t* settings);
void ApplySimResourceGroups(CSimulationView* view, const uint8_t* settings);

// Frees the block with its rate-period and resource-group blocks.
void FreeSimSettings(HGLOBAL settings);
