// The flow of a process as the readers of its steps see it: where each step leads (a decision
// through its choices), its starts and ends, and the order in which the flow reaches the steps.
#include "shared/hostclient/host_process_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const std::vector<const HostProcessStep*>& steps) {
    std::vector<std::string> names;
    for (const HostProcessStep* s : steps) names.push_back(s->name);
    return names;
}

// Keys 1 "A", 2 "B", 3 "C", 4 "D" tasks; 5 "Ok?" a decision with choices 6 "Yes" and 7 "No".
HostProcessFlow Flow(const std::vector<HostProcessLink>& links) {
    HostProcessFlow flow;
    flow.steps = {{1, 1, "A"}, {2, 1, "B"}, {3, 1, "C"}, {4, 1, "D"}, {5, 8, "Ok?"}, {6, 12, "Yes"}, {7, 12, "No"}};
    flow.links = links;
    return flow;
}

TEST(HostProcessFlowTest, StartsEndsAndOrder_ByTheConnectors) {
    struct Case {
        const char* name;
        std::vector<HostProcessLink> links;
        std::vector<std::string> starts, ends, order;
    };
    const Case cases[] = {
        // A decision leads through its choices: B and C follow it, the choices are no steps.
        {"a decision",
         {{1, 1, 5}, {2, 5, 6}, {3, 5, 7}, {4, 6, 2}, {5, 7, 3}, {6, 2, 4}, {7, 3, 4}},
         {"A"}, {"D"}, {"A", "Ok?", "B", "C", "D"}},
        // Connectors from the start and to the end (0) reach no step; a step that leads only to
        // itself still ends the flow and starts one.
        {"start, end and a self loop",
         {{1, 0, 2}, {2, 2, 3}, {3, 3, 0}, {4, 1, 1}, {5, 4, 2}},
         {"A", "D", "Ok?"}, {"A", "C", "Ok?"}, {"A", "D", "B", "C", "Ok?"}},
        // A loop has no start; its steps follow the started ones, in table order.
        {"a loop",
         {{1, 1, 2}, {2, 2, 1}, {3, 3, 4}},
         {"C", "Ok?"}, {"D", "Ok?"}, {"C", "D", "Ok?", "A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostProcessFlow flow = Flow(c.links);
        EXPECT_EQ(Names(flow.starts()), c.starts);
        EXPECT_EQ(Names(flow.ends()), c.ends);
        EXPECT_EQ(Names(flow.inFlowOrder()), c.order);
    }
}

TEST(HostProcessFlowTest, NextOfAndReached_ThroughChoicesOnce) {
    const HostProcessFlow flow = Flow({{1, 5, 6}, {2, 5, 7}, {3, 6, 2}, {4, 7, 2}, {5, 2, 0}, {6, 1, 5}, {7, 1, 5}});
    EXPECT_EQ(flow.nextOf(5), (std::vector<int32_t>{2})) << "two choices to one step give it once";
    EXPECT_EQ(flow.nextOf(1), (std::vector<int32_t>{5}));
    EXPECT_TRUE(flow.nextOf(2).empty());
    EXPECT_TRUE(flow.nextOf(99).empty());
    EXPECT_EQ(flow.reachedFrom(1), (std::vector<int32_t>{1, 5, 2}));
}

}  // namespace
