// Service times and branch choice. Shares are single-precision fractions: each is taken times 100
// in double precision and truncated, so 0.3 and 0.7 count 30 and 69.
#include "libs/simulation/service_times.h"

#include "libs/simulation/random_streams.h"
#include "libs/simulation/sim_calendar.h"
#include "libs/simulation/sim_decision.h"
#include "libs/simulation/sim_element.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int8_t kServiceStreamKind = 1;

// A drawn time as whole seconds: truncated toward zero, and never an undefined conversion.
int32_t WholeSeconds(double seconds) {
    // Positive infinity becomes the largest value; negative infinity and NaN become 0.
    if (!std::isfinite(seconds)) return seconds > 0 ? std::numeric_limits<int32_t>::max() : 0;
    constexpr double kMost = std::numeric_limits<int32_t>::max();
    if (seconds >= kMost) return std::numeric_limits<int32_t>::max();
    if (seconds <= -kMost) return -std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(seconds);
}

}  // namespace

void DrawServiceTime(const SimRequirement& requirement, SimDemandWork& demand, RandomStreamTable& streams,
                     int32_t streamNumber) {
    const uint8_t kind = requirement.distributionKind;
    // Nothing is drawn here, and workRequired keeps whatever value the caller had in it.
    if (kind > 2 || requirement.calendar == nullptr) {
        demand.workDone = 0;
        return;
    }
    float duration = requirement.duration;
    // The factor can only lengthen the duration; 1 or less leaves it as it is. It is applied
    // before the calendar converts the duration to seconds, so it does not scale the deviation.
    if (requirement.element != nullptr && requirement.element->durationFactor > 1)
        duration *= requirement.element->durationFactor;
    const double mean = requirement.calendar->DurationToSeconds(SimDuration{duration, requirement.durationUnit});
    switch (kind) {
    // A fixed time takes no random number, so changing a requirement's kind shifts the later draws
    // of the stream.
    case 0: demand.workRequired = WholeSeconds(mean); break;
    case 1:
        demand.workRequired = WholeSeconds(streams.RandomNormal(kServiceStreamKind, mean, requirement.deviation, streamNumber));
        break;
    default:
        demand.workRequired =
            WholeSeconds(streams.RandomLognormal(kServiceStreamKind, mean, requirement.deviation, streamNumber));
        break;
    }
    demand.workDone = 0;
}

int32_t ChooseBranchForDraw(const float* shares, int32_t count, double u) {
    if (count <= 1) return 0;
    const int32_t t = static_cast<int32_t>(u * 100);
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        sum += static_cast<int32_t>(static_cast<double>(shares[i]) * 100.0);
        if (sum >= t) return i;
    }
    // Truncated shares can add up to less than the draw. Eight shares of 0.125 count 12 each, 96
    // together, so draws of 97 to 99 fall to the last branch.
    return count - 1 < 0 ? 0 : count - 1;
}

int32_t ChooseBranch(CSimDecision& decision, RandomStreamTable& streams, int32_t streamNumber) {
    const int32_t count = decision.BranchCount();
    // A decision without a real choice leaves the stream where it was.
    if (count <= 1) return 0;
    std::vector<float> shares(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) shares[static_cast<size_t>(i)] = decision.BranchProbability(i);
    return ChooseBranchForDraw(shares.data(), count, streams.RandomUniform01(kServiceStreamKind, streamNumber));
}
