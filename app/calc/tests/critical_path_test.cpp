/*
 * Runs TraceCriticalPath against a small store and checks what it leaves behind. A test adds tasks
 * and links through CalcFixture, traces from a start time with a last argument of 1 or 0, then
 * reads back the project finish, the element, link and process records and, for highlighting, the
 * diagram records. The expected times follow a working day from 08:00 to 16:00, so work past 16:00
 * carries over to 08:00 the next morning. Tests that expect untouched records copy them before the
 * run and compare afterwards.
 */
#include "app/calc/process_calculation.h"
#include "app/calc/tests/calc_fixture.h"
#include "app/diagram/model/diagram_state.h"

#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "app/store/repo_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Element bytes the run writes: 286 earliest start, 301 earliest finish, 316 latest start, 331
// latest finish, 346 level, 383 critical flag; link byte 68.
constexpr size_t kEs = 286, kEf = 301, kLs = 316, kLf = 331, kLevel = 346, kCritical = 383, kLinkCritical = 68;

// The captions the diagram's status box was sent (message 1724, wParam 1).
std::vector<std::string>& StatusCaptions() {
    // One list shared by the window procedure, which gets no pointer to the test, and the test
    // body. It lives as long as the program, so a test must clear it before the run it wants to
    // observe.
    static std::vector<std::string> captions;
    return captions;
}

// Copies the caption into a string while the message is being handled, so the sender's buffer need
// not outlive the call. The message still goes on to DefWindowProcA, which leaves the window
// otherwise ordinary.
LRESULT CALLBACK StatusBoxProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == 1724 && wp == 1) StatusCaptions().push_back(reinterpret_cast<const char*>(lp));
    return DefWindowProcA(w, m, wp, lp);
}

// A popup without WS_VISIBLE, so nothing appears on screen while it can still receive messages.
// The class has to be registered before the window is created from its name.
HWND StatusBox() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = StatusBoxProc;
    wc.lpszClassName = "CriticalPathStatusBox";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "CriticalPathStatusBox", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
}

class CriticalPathTest : public CalcFixture {
protected:
    // The process is opened after the base set-up, so each test starts with an open process and
    // only has to add its tasks and links.
    void SetUp() override {
        CalcFixture::SetUp();
        openProcess();
    }
    std::string finish() const { return std::string(CalculationValues().projectFinish); }
    // The four times an element record holds: earliest start and finish, latest start and finish.
    static void ExpectTimes(int32_t key, const std::vector<uint8_t>& e, const char* es, const char* ef, const char* ls,
                            const char* lf) {
        // The fields lie 15 bytes apart, room for a 14-digit time such as 20240108080000 and one
        // byte more. The key is streamed into each message because callers loop over several
        // elements.
        EXPECT_EQ(text(e, kEs), es) << key;
        EXPECT_EQ(text(e, kEf), ef) << key;
        EXPECT_EQ(text(e, kLs), ls) << key;
        EXPECT_EQ(text(e, kLf), lf) << key;
    }
};

// Task 1 fills 8 January from 08:00 to 16:00, so task 2 runs from 08:00 to 12:00 on the 9th. For
// task 3, 16:00 plus one hour of lag gives a finish at 09:00 on the 9th; counting its 2 hours back
// over the night gives a start at 15:00 on the 8th.
TEST_F(CriticalPathTest, FinishToStartAndFinishToFinish) {
    addTask({1, 8});
    addTask({2, 4});
    addTask({3, 2});
    addLink({10, 1, 2, 0, 0});
    addLink({11, 1, 3, 1, 1});  // FF with a lag of 1 hour
    ASSERT_EQ(TraceCriticalPath("20240108080000", 1), 0);
    EXPECT_EQ(finish(), "20240109120000");

    // Task 3 may finish as late as the project, 12:00, and so start at 10:00. Its earliest finish
    // is 09:00, which leaves 3 hours of slack and keeps it and link 11 uncritical.
    struct Row { int32_t key; const char *es, *ef, *ls, *lf; int32_t level; uint8_t critical; } rows[] = {
        {1, "20240108080000", "20240108160000", "20240108080000", "20240108160000", 1, 1},
        {2, "20240109080000", "20240109120000", "20240109080000", "20240109120000", 2, 1},
        {3, "20240108150000", "20240109090000", "20240109100000", "20240109120000", 2, 0},
    };
    for (const Row& r : rows) {
        const auto e = element(r.key);
        ExpectTimes(r.key, e, r.es, r.ef, r.ls, r.lf);
        EXPECT_EQ(bytes::load_i32(e.data(), kLevel), r.level) << r.key;
        EXPECT_EQ(e[kCritical], r.critical) << r.key;
    }
    EXPECT_EQ(link(10)[kLinkCritical], 1);
    EXPECT_EQ(link(11)[kLinkCritical], 0);
    const auto p = processRecord();
    EXPECT_EQ(text(p, 496), "20240108080000");
    EXPECT_EQ(text(p, 511), "20240109120000");
    // Byte 541 follows the duration mode: 0 here, 1 in the test that sets durationMode to 1.
    EXPECT_EQ(p[541], 0);
}

// In this mode task 1 runs from 08:00 to 12:00. The start-to-finish link counts its lag from the
// start of task 1: 08:00 plus 7 hours is 15:00, and 2 working hours back from there gives the
// 13:00 start of task 3.
TEST_F(CriticalPathTest, StartToStartAndStartToFinishInWorkingMode) {
    CalculationValues().durationMode = 1;  // working durations: twice the hours
    addTask({1, 2});  // 4 working hours
    addTask({2, 1});  // 2
    addTask({3, 1});  // 2
    addLink({10, 1, 2, 2, 1});  // SS, lag 1 hour: B starts 09:00
    addLink({11, 1, 3, 3, 7});  // SF, lag 7 hours: C finishes 15:00
    ASSERT_EQ(TraceCriticalPath("20240108080000", 1), 0);
    EXPECT_EQ(text(element(2), kEs), "20240108090000");
    EXPECT_EQ(text(element(2), kEf), "20240108110000");
    EXPECT_EQ(text(element(3), kEs), "20240108130000");
    EXPECT_EQ(text(element(3), kEf), "20240108150000");
    EXPECT_EQ(finish(), "20240108150000");
    // Task 3 ends last and sets the project finish, so it is critical together with task 1, whose
    // start drives it. Task 2 ends at 11:00 and has slack.
    EXPECT_EQ(element(3)[kCritical], 1);
    EXPECT_EQ(element(1)[kCritical], 1);
    EXPECT_EQ(element(2)[kCritical], 0);
    EXPECT_EQ(processRecord()[541], 1);
}

// With 0 as the last argument the finish is still computed, 8 hours on the 8th and 4 on the 9th,
// but the element, link and process records must stay byte for byte the same.
TEST_F(CriticalPathTest, MarkZeroChangesNoRecord) {
    addTask({1, 8});
    addTask({2, 4});
    addLink({10, 1, 2});
    const auto a = element(1), b = element(2), l = link(10), p = processRecord();
    ASSERT_EQ(TraceCriticalPath("20240108080000", 0), 0);
    EXPECT_EQ(finish(), "20240109120000");
    EXPECT_EQ(element(1), a);
    EXPECT_EQ(element(2), b);
    EXPECT_EQ(link(10), l);
    EXPECT_EQ(processRecord(), p);
}

TEST_F(CriticalPathTest, GraphThatCannotBeBuiltClearsTheFinish) {
    // A finish is planted before each failing run. Without it, an empty result could just be the
    // value from before the call.
    std::strcpy(CalculationValues().projectFinish, "20240101080000");
    EXPECT_NE(TraceCriticalPath("20240108080000", 1), 0);  // no elements
    EXPECT_EQ(finish(), "");

    addTask({1, 8});
    // A start that is no date leaves nothing to compute from.
    for (const char* start : {"", "00000000000000", "9"}) {
        // Planted again on each pass, because the pass before has already emptied it.
        std::strcpy(CalculationValues().projectFinish, "20240101080000");
        const auto a = element(1), p = processRecord();
        EXPECT_NE(TraceCriticalPath(start, 1), 0) << start;
        EXPECT_EQ(finish(), "") << start;
        EXPECT_EQ(element(1), a) << start;
        EXPECT_EQ(processRecord(), p) << start;
    }

    // The start is a proper time again, so the link to element 99, which was never added, is what
    // makes this run fail.
    addLink({10, 1, 99});  // a missing target
    std::strcpy(CalculationValues().projectFinish, "20240101080000");
    const auto a = element(1), p = processRecord();
    EXPECT_NE(TraceCriticalPath("20240108080000", 1), 0);
    EXPECT_EQ(finish(), "");
    EXPECT_EQ(element(1), a);
    EXPECT_EQ(processRecord(), p);
}

// Tasks 1 and 2 both end at 16:00 and both hold back task 3, so neither has slack. Marking must
// cover both chains and not stop at the first one found.
TEST_F(CriticalPathTest, TwoEqualChainsAreBothCritical) {
    addTask({1, 8});
    addTask({2, 8});
    addTask({3, 1});
    addLink({20, 1, 3});
    addLink({21, 2, 3});
    ASSERT_EQ(TraceCriticalPath("20240108080000", 1), 0);
    EXPECT_EQ(link(20)[kLinkCritical], 1);
    EXPECT_EQ(link(21)[kLinkCritical], 1);
    EXPECT_EQ(element(1)[kCritical], 1);
    EXPECT_EQ(element(2)[kCritical], 1);
    EXPECT_EQ(element(3)[kCritical], 1);
}

// The run succeeds despite the cycle. Tasks 2 and 3 wait for each other and get no times: the
// earliest start stays empty and the latest finish keeps the placeholder "9". The project finish
// therefore comes from the decision alone, which ends at its own start, 09:00.
TEST_F(CriticalPathTest, DecisionHasNoDurationAndCyclesStayEmpty) {
    addTask({1, 5, 8});  // a decision: its duration does not count
    addTask({2, 1});
    addTask({3, 1});
    addLink({10, 2, 3});
    addLink({11, 3, 2});  // a cycle
    ASSERT_EQ(TraceCriticalPath("20240108090000", 1), 0);
    EXPECT_EQ(text(element(1), kEs), "20240108090000");
    EXPECT_EQ(text(element(1), kEf), "20240108090000");
    EXPECT_EQ(text(element(2), kEs), "");
    EXPECT_EQ(text(element(2), kLf), "9");
    EXPECT_EQ(finish(), "20240108090000");
}

// Task 1 leads both into the cycle of 2 and 3 and to task 4. The earliest times still pass from 1
// to 4, 08:00 to 10:00 and then to 11:00, but the latest times of 1 would need every successor to
// be computed, and 2 is not.
TEST_F(CriticalPathTest, ElementLeadingIntoACycleHasNoLatestTimes) {
    addTask({1, 2});
    addTask({2, 1});
    addTask({3, 1});
    addTask({4, 1});
    addLink({10, 1, 2});
    addLink({11, 2, 3});
    addLink({12, 3, 2});  // a cycle
    addLink({13, 1, 4});
    ASSERT_EQ(TraceCriticalPath("20240108080000", 1), 0);
    EXPECT_EQ(finish(), "20240108110000");
    EXPECT_EQ(text(element(1), kEf), "20240108100000");
    EXPECT_EQ(text(element(1), kLs), "9");  // its successor on the cycle was never computed
    EXPECT_EQ(text(element(1), kLf), "9");  // nor bounded by the successor that was
    EXPECT_EQ(text(element(4), kLs), "20240108100000");
    EXPECT_EQ(text(element(4), kLf), "20240108110000");
    // Task 1 drives the critical task 4 and still is not critical, since it has no latest times to
    // compare with.
    EXPECT_EQ(element(1)[kCritical], 0);
    EXPECT_EQ(element(4)[kCritical], 1);
}

// The container's own 40 hours play no part. Its times span tasks 6 and 7: 6 runs from 08:00 to
// 10:00, and 7 follows until 13:00.
TEST_F(CriticalPathTest, ContainerTakesTheTimesOfItsContents) {
    addTask({5, 40, 4, kOfficeCalendar, 0, 1});
    addTask({6, 2, 1, kOfficeCalendar, 5});
    addTask({7, 3, 1, kOfficeCalendar, 5});
    addTask({8, 1, 5, kOfficeCalendar, 5});  // an external entity does not count
    addLink({30, 6, 7});
    addLink({31, 5, 6});  // links of a container left out of the graph are skipped
    ASSERT_EQ(TraceCriticalPath("20240108080000", 1), 0);
    const auto c = element(5);
    ExpectTimes(5, c, "20240108080000", "20240108130000", "20240108080000", "20240108130000");
    EXPECT_EQ(bytes::load_i32(c.data(), kLevel), 1);
    // A container is not marked critical, even though its earliest and latest times agree.
    EXPECT_EQ(c[kCritical], 0);
    EXPECT_EQ(finish(), "20240108130000");
}

// Container 9 spans tasks 10 and 11, from 08:00 to 13:00, and container 5 needs those times for
// its own finish of 13:00. Task 6 takes 2 hours and may start as late as 11:00, which is the
// latest start that container 5 shows.
TEST_F(CriticalPathTest, ContainerInsideAContainerIsRolledUpFirst) {
    addTask({5, 40, 4, kOfficeCalendar, 0, 1});
    addTask({6, 2, 1, kOfficeCalendar, 5});
    addTask({9, 40, 4, kOfficeCalendar, 5, 1});
    addTask({10, 3, 1, kOfficeCalendar, 9});
    addTask({11, 2, 1, kOfficeCalendar, 9});
    addLink({30, 10, 11});
    ASSERT_EQ(TraceCriticalPath("20240108080000", 1), 0);
    struct Row { int32_t key; const char *es, *ef, *ls, *lf; } rows[] = {
        {9, "20240108080000", "20240108130000", "20240108080000", "20240108130000"},
        // Equal earliest starts of 6 and 9: the later latest start (6's) goes with them.
        {5, "20240108080000", "20240108130000", "20240108110000", "20240108130000"},
    };
    for (const Row& r : rows) {
        const auto c = element(r.key);
        ExpectTimes(r.key, c, r.es, r.ef, r.ls, r.lf);
        EXPECT_EQ(bytes::load_i32(c.data(), kLevel), 1) << r.key;
    }
}

TEST_F(CriticalPathTest, ChainIsHighlightedInTheDiagram) {
    addTask({1, 8});
    addTask({2, 4});
    addTask({3, 2});
    addLink({10, 1, 2});
    addLink({11, 1, 3});
    drawDiagram({1, 2, 3}, {{10, 1, 2}, {11, 1, 3}});
    const HWND box = StatusBox();
    ASSERT_NE(box, 0u);
    // The diagram state keeps the status box of the shown diagram.
    CurrentDiagram().statusBoxWindow = box;
    // Drops captions left over from earlier, so the comparison proves that this run sent exactly
    // one.
    StatusCaptions().clear();
    ASSERT_EQ(TraceCriticalPath("20240108080000", 1), 0);
    EXPECT_EQ(StatusCaptions(), std::vector<std::string>{"Critical Path"});
    // Records 35 and 36 are the connectors of links 10 and 11, then the shapes of 1, 2 and 3.
    const uint8_t expected[] = {1, 0, 1, 1, 0};
    // Byte 22 of a diagram record is the highlight. Link 10 and tasks 1 and 2 form the critical
    // chain, while link 11 and task 3 have slack.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(diagramRecord(35 + i)[22], expected[i]) << i;
}

// Same network as the test before, with a phi over shapes 2 and 3. Only the phi at the end of the
// critical connector 35 lights up, that is record 37 and not 38.
TEST_F(CriticalPathTest, PhiOverTheEndOfADrivingConnectorIsHighlighted) {
    addTask({1, 8});
    addTask({2, 4});
    addTask({3, 2});
    addLink({10, 1, 2});
    addLink({11, 1, 3});
    drawDiagram({1, 2, 3}, {{10, 1, 2}, {11, 1, 3}}, 1, {2, 3});
    ASSERT_EQ(TraceCriticalPath("20240108080000", 1), 0);
    // Connectors 35 and 36, phis over shapes 2 and 3 at 37 and 38, the shapes of 1, 2, 3 after.
    const uint8_t expected[] = {1, 0, 1, 0, 1, 1, 0};
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(diagramRecord(35 + i)[22], expected[i]) << i;
}

// 65537 is 0x10001, so its low 16 bits are 1, which does not match the full key. The element
// record is marked critical and the shape stays plain.
TEST_F(CriticalPathTest, KeyAboveSixteenBitsHighlightsNoShape) {
    addTask({65537, 8});
    drawDiagram({65537}, {});  // the shape's 16-bit object id reads 1
    ASSERT_EQ(TraceCriticalPath("20240108080000", 1), 0);
    EXPECT_EQ(element(65537)[kCritical], 1);
    EXPECT_EQ(diagramRecord(35)[22], 0);
}

TEST_F(CriticalPathTest, RunLeavesLoadedCalendarDaysLoaded) {
    // Gives up the fixture's own hold on table 9 first, so the check after the run does not lean
    // on it.
    ReleaseRepoTable(dayLock_, 9, 1);
    dayLock_ = repo_lock::AlreadyReady;
    addTask({1, 8});
    ASSERT_EQ(TraceCriticalPath("20240108080000", 1), 0);
    EXPECT_NE(RunRepoRequest(repo_op::Access, 9, 0, 1, nullptr).status, repo_status::NotLoaded);
    EXPECT_NE(RunRepoRequest(repo_op::Access, 8, 0, 0, nullptr).status, repo_status::NotLoaded);
}

}  // namespace
