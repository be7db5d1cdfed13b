// The service-time draw of a resource demand and the branch choice of a decision over truncated
// single-precision shares.
#include "libs/simulation/random_streams.h"
#include "libs/simulation/service_times.h"
#include "libs/simulation/sim_calendar.h"

#include <gtest/gtest.h>

namespace {

TEST(ChooseBranch, TruncatedShares_Table) {
    const float quarter[] = {0.25f, 0.75f};
    const float thirtySeventy[] = {0.3f, 0.7f};
    const float thirds[] = {1.0f / 3, 1.0f / 3, 1.0f / 3};
    const float zeroFirst[] = {0.0f, 1.0f};
    const struct {
        const float* shares;
        int32_t count;
        double u;
        int32_t branch;
    } cases[] = {
        {quarter, 2, 0.24, 0},      {quarter, 2, 0.26, 1},      {thirtySeventy, 2, 0.995, 1},
        {thirtySeventy, 2, 0.30, 0}, {thirds, 3, 0.995, 2},      {thirds, 3, 0.66, 1},
        {zeroFirst, 2, 0.009, 0},    {zeroFirst, 2, 0.011, 1},   {quarter, 1, 0.99, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseBranchForDraw(c.shares, c.count, c.u), c.branch) << c.u;
}

TEST(DrawServiceTime, Table) {
    auto calendar = CSimCalendar::BuiltIn();
    RandomStreamTable table;
    SimRequirement requirement;
    requirement.calendar = calendar.get();
    // Two of unit 2, which is hours: 2 x 3600 = 7200 seconds.
    requirement.duration = 2;
    requirement.durationUnit = 2;
    // Starts with leftover values, so the draw has to overwrite the work required and clear the
    // work done.
    SimDemandWork demand{5, 7};
    DrawServiceTime(requirement, demand, table, 3);
    EXPECT_EQ(demand.workRequired, 7200);
    EXPECT_EQ(demand.workDone, 0);
    // A normal time with deviation 0 is the fixed time.
    requirement.distributionKind = 1;
    SimDemandWork normal;
    DrawServiceTime(requirement, normal, table, 3);
    EXPECT_EQ(normal.workRequired, 7200);
    // Kind 3 draws no time: the 11 stays as the work required, while the work done is still
    // cleared.
    requirement.distributionKind = 3;
    SimDemandWork untouched{11, 9};
    DrawServiceTime(requirement, untouched, table, 3);
    EXPECT_EQ(untouched.workRequired, 11);
    EXPECT_EQ(untouched.workDone, 0);
    // A lognormal with a mean of 0 needs no time.
    requirement.distributionKind = 2;
    // The deviation of 30 must not matter once the mean is 0; the leftover 4 becomes 0.
    requirement.duration = 0;
    requirement.deviation = 30;
    SimDemandWork none{4, 4};
    DrawServiceTime(requirement, none, table, 3);
    EXPECT_EQ(none.workRequired, 0);
}

}  // namespace
