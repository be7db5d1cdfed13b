// The run-time resources of a simulation: a resource of the organisation with its cost rates,
// kind and calendar, and its availability entries, one per organisation unit, with their capacity
// in units and what they count during a run. A requirement (SimRequirement) ties an element to an
// availability entry; the demands a visit makes on it are the ARS records of the run.
#pragma once

#include "libs/simulation/sim_time.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSimCalendar;
struct SimResource;

struct SimAvailability {
    SimResource* resource = nullptr;
    int32_t unitKey = 0;
    bool used = false;
    float capacity = 1;
    float inUse = 0;
    SimMoment lastAccrual{};  // when its totals were last brought up to the clock, with its seconds
    float peak = 0;
    float cost = 0;
    float idleUnitSeconds = 0;
    float busyUnitSeconds = 0;
    float waitSeconds = 0;
    int32_t demandCount = 0;
    int32_t resultRow = 0;  // its row among the resource rows of the results, from 1
    int32_t head = -1;
    int32_t tail = -1;

    // The run's counters and totals back to 0, the list empty, the time stamp the clock.
    void Reset(const SimMoment& clock);
};

struct SimResource {
    int32_t key = 0;
    std::string name;
    float costPerSecond = 0;
    uint8_t kind = 0;  // 0, 1 or 2
    CSimCalendar* calendar = nullptr;
    float costPerUse = 0;
    std::vector<std::unique_ptr<SimAvailability>> entries;

    // The entry of the organisation unit, made when missing.
    SimAvailability* Entry(int32_t unitKey);
};

// The cost per second of a rate by its unit byte (0 week, 1 day, 2 hour, 3 minute, 4 second,
// 5 year, 6 month) with the calendar's working hours; another unit leaves the rate as it is.
float SimCostPerSecond(float rate, uint8_t unit, int32_t hoursPerDay, int32_t hoursPerWeek);
