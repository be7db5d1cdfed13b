// Which elements and links the critical path marks: exactly those without slack, whatever the
// dependency types, on diagrams whose slack is worked out by hand on the office calendar
// (Monday to Friday 08:00-16:00, Wednesday 10 January 2024 a holiday).
#include "app/calc/process_calculation.h"
#include "app/calc/tests/calc_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Element bytes 286 earliest start, 316 latest start, 383 critical flag; link byte 68.
constexpr size_t kChainEs = 286, kChainEf = 301, kChainLs = 316, kChainCritical = 383, kChainLinkCritical = 68;

// Working hours of the office calendar from Monday 8 January 2024 08:00 to the stamp.
double OfficeHoursSinceStart(const std::string& stamp) {
    // The holiday is left out of the list, so the index counts working days: 10:00 on Tuesday the
    // 9th is 1 x 8 + 2 = 10 hours, and 08:00 on Thursday the 11th is 16.
    const char* days[] = {"20240108", "20240109", "20240111", "20240112"};
    for (int d = 0; d < 4; ++d) {
        if (stamp.compare(0, 8, days[d]) != 0) continue;
        const double clock = std::atoi(stamp.substr(8, 2).c_str()) + std::atoi(stamp.substr(10, 2).c_str()) / 60.0;
        // Clamping makes the end of one shift equal to the start of the next: Monday 16:00 and
        // Tuesday 08:00 both give 8. Slack between two such stamps is therefore 0.
        return d * 8 + std::clamp(clock - 8.0, 0.0, 8.0);
    }
    ADD_FAILURE() << "stamp outside the calendar of these tests: " << stamp;
    return -1;
}

class CriticalChainTest : public CalcFixture {
protected:
    void SetUp() override {
        CalcFixture::SetUp();
        openProcess();
    }
    // Slack in working hours, latest start less earliest start. It reads what the last
    // TraceCriticalPath stored, so that call has to come first.
    static double slack(int32_t key) {
        const auto e = element(key);
        return OfficeHoursSinceStart(text(e, kChainLs)) - OfficeHoursSinceStart(text(e, kChainEs));
    }
    static std::string finish() { return CalculationValues().projectFinish; }
};

TEST_F(CriticalChainTest, FinishToFinishLinkDoesNotTakeTheChainFromTheLinkThatSetsTheStart) {
    addTask({1, 2});  // A
    addTask({2, 5});  // B
    addTask({3, 4});  // C
    addLink({10, 1, 3, 0});  // A -FS-> C
    addLink({11, 2, 3, 1});  // B -FF-> C
    // A ends at 10:00, so C runs from 10:00 to 14:00. B ends at 13:00 and asks only that C finish
    // no earlier, which C already does by an hour; B may slip by that hour, and its link sets
    // nothing.
    ASSERT_EQ(TraceCriticalPath("20240108080000", 1), 0);
    EXPECT_EQ(finish(), "20240108140000");
    EXPECT_EQ(element(1)[kChainCritical], 1);
    EXPECT_EQ(element(3)[kChainCritical], 1);
    EXPECT_EQ(element(2)[kChainCritical], 0);
    EXPECT_EQ(text(element(2), kChainEs), "20240108080000");
    EXPECT_EQ(text(element(2), kChainLs), "20240108090000");  // 1 hour of slack
    EXPECT_EQ(link(10)[kChainLinkCritical], 1);
    EXPECT_EQ(link(11)[kChainLinkCritical], 0);
}

TEST_F(CriticalChainTest, ChainEndsAtTheElementThatFinishesLast) {
    addTask({1, 8});  // A
    addTask({2, 1});  // B
    // B starts with A at 08:00 and is done at 09:00, while A runs until 16:00. The chain has to
    // end at A although A has a link leading on and B has none.
    addLink({10, 1, 2, 2});  // A -SS-> B
    ASSERT_EQ(TraceCriticalPath("20240108080000", 1), 0);
    EXPECT_EQ(finish(), "20240108160000");
    EXPECT_EQ(element(1)[kChainCritical], 1);
    EXPECT_EQ(element(2)[kChainCritical], 0);
    EXPECT_EQ(text(element(2), kChainLs), "20240108150000");  // 7 hours of slack
    EXPECT_EQ(link(10)[kChainLinkCritical], 0);
}

TEST_F(CriticalChainTest, LinksWithoutSourceCountWhereverTheyAreListed) {
    addTask({1, 2});  // A
    addTask({2, 1});  // B
    addLink({10, 1, 2});         // A -FS-> B
    addLink({11, 0, 2, 0, 5});   // from the process start, 5 hours on
    // Links 10 and 12 both ask for 10:00 and link 11 for 13:00, so B runs from 13:00 to 14:00.
    // Link 11 is critical without a source element, and its place between the other two must not
    // matter.
    addLink({12, 0, 2, 0, 2});   // 2 hours on: the later start holds
    ASSERT_EQ(TraceCriticalPath("20240108080000", 1), 0);
    EXPECT_EQ(text(element(2), kChainEs), "20240108130000");
    EXPECT_EQ(text(element(2), kChainEf), "20240108140000");
    EXPECT_EQ(finish(), "20240108140000");
    EXPECT_EQ(element(2)[kChainCritical], 1);
    EXPECT_EQ(element(1)[kChainCritical], 0);
    EXPECT_EQ(link(11)[kChainLinkCritical], 1);
    EXPECT_EQ(link(10)[kChainLinkCritical], 0);
    EXPECT_EQ(link(12)[kChainLinkCritical], 0);
}

// One diagram with its expected outcome. Links missing from criticalLinks are expected to be
// unmarked, so the list has to be complete.
struct ChainCase {
    const char* name;
    std::vector<TaskSpec> tasks;
    std::vector<LinkSpec> links;
    std::vector<std::pair<int32_t, double>> slack;  // element key, working hours
    std::vector<int32_t> criticalLinks;
    const char* finish;
};

TEST_F(CriticalChainTest, CriticalSetIsTheZeroSlackSet) {
    // The order gives the type bytes 0 to 3 that the tests above write as plain numbers.
    enum : uint8_t { FS, FF, SS, SF };
    // In "across the night" element 1 ends at 14:00, and element 2 does 2 of its 4 hours on Monday
    // and 2 on Tuesday, ending at 10:00. In "all four kinds" element 3 starts at 09:00, an hour
    // after element 1 starts, and ends at 14:00; element 4 then ends at 15:00. Element 2 is done
    // at 13:00 but needs to finish only by 15:00, which gives its 2 hours of slack.
    const ChainCase cases[] = {
        // Links of one kind, FS: the chain today's tracing finds.
        {"branch with slack", {{1, 3}, {2, 2}, {3, 1}, {4, 1}},
         {{10, 1, 2}, {11, 2, 4}, {12, 1, 3}, {13, 3, 4}},
         {{1, 0}, {2, 0}, {3, 1}, {4, 0}}, {10, 11}, "20240108140000"},
        {"lag on the shorter branch", {{1, 2}, {2, 1}, {3, 4}, {4, 1}},
         {{10, 1, 2, FS, 2}, {11, 2, 4}, {12, 1, 3}, {13, 3, 4}},
         {{1, 0}, {2, 1}, {3, 0}, {4, 0}}, {12, 13}, "20240108150000"},
        {"two end elements", {{1, 4}, {2, 1}, {3, 2}},
         {{10, 1, 2}},
         {{1, 0}, {2, 0}, {3, 3}}, {10}, "20240108130000"},
        {"across the night", {{1, 6}, {2, 4}, {3, 3}},
         {{10, 1, 2}, {11, 3, 2}},
         {{1, 0}, {2, 0}, {3, 3}}, {10}, "20240109100000"},
        {"decision at the end of a shift", {{1, 8}, {2, 0, 8}, {3, 4}},
         {{10, 1, 2}, {11, 2, 3}},
         {{1, 0}, {2, 0}, {3, 0}}, {10, 11}, "20240109120000"},
        // Other kinds and mixes.
        {"start to start with a lag", {{1, 4}, {2, 2}, {3, 0.5f}},
         {{10, 1, 2, SS, 1}, {11, 2, 3}},
         {{1, 0}, {2, 0.5}, {3, 0.5}}, {}, "20240108120000"},
        {"finish to finish, the successor outlasting", {{1, 2}, {2, 4}},
         {{10, 1, 2, FF, 1}},
         {{1, 1}, {2, 0}}, {}, "20240108120000"},
        {"finish to finish setting the finish", {{1, 4}, {2, 2}},
         {{10, 1, 2, FF, 1}},
         {{1, 0}, {2, 0}}, {10}, "20240108130000"},
        {"start to finish", {{1, 2}, {2, 1}},
         {{10, 1, 2, SF, 3}},
         {{1, 0}, {2, 0}}, {10}, "20240108110000"},
        {"all four kinds", {{1, 2}, {2, 3}, {3, 5}, {4, 1}},
         {{10, 1, 2, FS}, {11, 1, 3, SS, 1}, {12, 2, 4, FF}, {13, 3, 4, FS}},
         {{1, 0}, {2, 2}, {3, 0}, {4, 0}}, {11, 13}, "20240108150000"},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new process for each diagram, because the cases use the same element and link keys
        // again.
        openProcess();
        for (const TaskSpec& t : c.tasks) addTask(t);
        for (const LinkSpec& l : c.links) addLink(l);
        ASSERT_EQ(TraceCriticalPath("20240108080000", 1), 0);
        EXPECT_EQ(finish(), c.finish);
        for (const auto& [key, hours] : c.slack) {
            EXPECT_DOUBLE_EQ(slack(key), hours) << "element " << key;
            // Ties the flag to the slack: 1 exactly where the expected slack is 0.
            EXPECT_EQ(element(key)[kChainCritical], hours == 0 ? 1 : 0) << "element " << key;
        }
        for (const LinkSpec& l : c.links) {
            const bool critical = std::count(c.criticalLinks.begin(), c.criticalLinks.end(), l.key) != 0;
            EXPECT_EQ(link(l.key)[kChainLinkCritical], critical ? 1 : 0) << "link " << l.key;
        }
    }
}

TEST_F(CriticalChainTest, ElementLinkedToManyFindsTheLongestBranch) {
    addTask({1, 1});
    for (int32_t k = 2; k <= 60; ++k) {
        // Durations run from 0 to 6 hours, and the longest comes up eight times, at keys 6, 13 and
        // so on to 55. These branches tie, so all eight and their links have to be marked, not
        // just the first one found.
        addTask({k, static_cast<float>(k % 7)});
        addLink({100 + k, 1, k});
    }
    ASSERT_EQ(TraceCriticalPath("20240108080000", 1), 0);
    EXPECT_EQ(finish(), "20240108150000");  // 1 hour, then 6
    EXPECT_EQ(element(1)[kChainCritical], 1);
    for (int32_t k = 2; k <= 60; ++k) {
        EXPECT_EQ(element(k)[kChainCritical], k % 7 == 6 ? 1 : 0) << k;
        EXPECT_EQ(link(100 + k)[kChainLinkCritical], k % 7 == 6 ? 1 : 0) << k;
    }
}

}  // namespace
