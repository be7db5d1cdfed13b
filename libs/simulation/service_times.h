// The two random decisions of a run besides the arrivals: the work a resource demand needs
// (DrawServiceTime) and the branch a decision takes for a job (ChooseBranch). Both draw from
// stream kind 1 with the run's stream number, so that a run repeats with the same settings.
#pragma once

#include <cstdint>

class CSimCalendar;
class CSimDecision;
class CSimElement;
class RandomStreamTable;
struct SimAvailability;

// What a draw reads of a resource requirement: the duration and its unit, the distribution (0
// fixed, 1 normal, 2 lognormal) with its deviation in seconds, the resource's calendar, and the
// element whose duration factor multiplies the duration.
struct SimRequirement {
    CSimElement* element = nullptr;
    float units = 0;
    float duration = 0;
    uint8_t durationUnit = 0;
    uint8_t distributionKind = 0;
    float deviation = 0;
    uint8_t exclusive = 0;
    const CSimCalendar* calendar = nullptr;
    int32_t resourceKey = 0;
    uint8_t resourceKind = 0;
    SimAvailability* availability = nullptr;  // the resource's entry for the element's unit
};

// The work a demand needs and has had, in whole seconds.
struct SimDemandWork {
    int32_t workRequired = 0;
    int32_t workDone = 0;
};

void DrawServiceTime(const SimRequirement& requirement, SimDemandWork& demand, RandomStreamTable& streams,
                     int32_t streamNumber);
// The 0-based branch of the decision (of its branch table) for a draw u of (0, 1).
int32_t ChooseBranchForDraw(const float* shares, int32_t count, double u);
int32_t ChooseBranch(CSimDecision& decision, RandomStreamTable& streams, int32_t streamNumber);
