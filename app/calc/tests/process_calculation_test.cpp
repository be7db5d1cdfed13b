#include "app/calc/process_calculation.h"
#include "app/calc/tests/calc_fixture.h"

#include "app/base/org_values.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

class ProcessCalculationTest : public CalcFixture {
protected:
    void SetUp() override {
        CalcFixture::SetUp();
        openProcess();
        OrgValues().durationUnit = 2;  // lead times in hours
    }
    static void setRecordFields(const std::function<void(uint8_t*)>& change) {
        auto p = processRecord();
        change(p.data());
        ASSERT_EQ(WriteOpenProcessRecord(CurrentProcessId(), p.data()), 0);
    }
    static void addRoleAndAssignment() {
        std::vector<uint8_t> role(218, 0);
        bytes::store_i32(role.data(), 0, 7);
        std::memset(role.data() + 4, ' ', 35);
        role[40] = 2;
        bytes::store_f32(role.data(), 41, 50.0f);  // 50 an hour
        role[45] = 2;
        bytes::store_f32(role.data(), 51, 10.0f);  // per use
        bytes::store_i32(role.data(), 55, 1);
        bytes::store_i32(role.data(), 59, kOfficeCalendar);
        ASSERT_EQ(addOrgRecord(3, role), 0);
        for (int32_t key : {1, 2}) {
            std::vector<uint8_t> a(47, 0);
            bytes::store_i32(a.data(), 0, key);
            bytes::store_i32(a.data(), 4, 1);
            bytes::store_i32(a.data(), 12, key == 1 ? 7 : 8);  // role 8 does not exist
            bytes::store_f32(a.data(), 17, 0.5f);
            bytes::store_f32(a.data(), 21, 2.0f);
            a[25] = 2;
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 21, 1, 0, a.data()).status, 0);
        }
    }
};

float F(const std::vector<uint8_t>& r, size_t at) { return bytes::load_f32(r.data(), at); }
int32_t I(const std::vector<uint8_t>& r, size_t at) { return bytes::load_i32(r.data(), at); }

TEST_F(ProcessCalculationTest, EverythingStoresSumsCountsCostAndLeadTimes) {
    addTask({1, 10.5f, 1, kOfficeCalendar, 0, 0, 5});  // finishes Tuesday 10:30 elapsed
    addTask({2, 0, 8, kOfficeCalendar, 0, 0, 7});      // a decision
    addTask({3, 1, 3, kOfficeCalendar, 0, 0, 0});      // an external process
    addTask({4, 1, 4, kOfficeCalendar, 0, 0, 7});
    addRoleAndAssignment();
    for (int32_t key : {1, 2}) {
        std::vector<uint8_t> use(126, 0);
        bytes::store_i32(use.data(), 0, key);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 0, use.data()).status, 0);
    }
    ASSERT_EQ(CalculateProcess(2), 0);
    const auto p = processRecord();
    EXPECT_EQ(I(p, 377), kOfficeCalendar);
    EXPECT_FLOAT_EQ(F(p, 381), 26.5f);  // 1 day 2:30
    EXPECT_EQ(p[385], 2);
    EXPECT_FLOAT_EQ(F(p, 386), 77.0f);  // 21 working hours: Thursday 13:00, past the holiday
    EXPECT_EQ(p[390], 2);
    EXPECT_FLOAT_EQ(F(p, 391), 12.5f);
    EXPECT_FLOAT_EQ(F(p, 396), 25.0f);
    EXPECT_FLOAT_EQ(F(p, 401), 4.0f);
    EXPECT_FLOAT_EQ(F(p, 406), 1.0f);
    EXPECT_FLOAT_EQ(F(p, 411), 2.0f);
    // In function-key order (field 5): 0 the external process, 5, 7 the decision, 7 the process.
    const struct { size_t at; int32_t value; } counts[] = {
        {416, 2}, {420, 1}, {424, 1}, {428, 1}, {432, 1}, {436, 1}, {440, 2}, {444, 2}};
    for (const auto& c : counts) EXPECT_EQ(I(p, c.at), c.value) << c.at;
    EXPECT_FLOAT_EQ(F(p, 484), 55.0f);  // (2 h x 50 + 10) x 0.5; the missing role adds nothing
    EXPECT_EQ(I(p, 488), 1);
}

TEST_F(ProcessCalculationTest, CostsKeepStoredLeadTimes) {
    addTask({1, 8, 1, kOfficeCalendar, 0, 0, 5});
    addTask({2, 8, 1, kSplitCalendar, 0, 0, 7});
    setRecordFields([](uint8_t* r) {
        bytes::store_f32(r, 381, 3.0f);
        r[385] = 1;
        bytes::store_f32(r, 386, 2.0f);
        r[390] = 1;
        bytes::store_i32(r, 468, 11);
        bytes::store_i32(r, 480, 12);
        bytes::store_i32(r, 420, 42);
    });
    ASSERT_EQ(CalculateProcess(1), 0);
    const auto p = processRecord();
    EXPECT_FLOAT_EQ(F(p, 381), 3.0f);
    EXPECT_EQ(p[385], 1);
    EXPECT_FLOAT_EQ(F(p, 386), 2.0f);
    EXPECT_EQ(p[390], 1);
    EXPECT_EQ(I(p, 468), 0);
    EXPECT_EQ(I(p, 480), 0);
    EXPECT_EQ(I(p, 420), 2);
    EXPECT_EQ(I(p, 416), 2);
    EXPECT_EQ(I(p, 377), OrgValues().currentCalendar);  // two calendars
}

TEST_F(ProcessCalculationTest, TimesOnlyKeepsOtherFigures) {
    addTask({1, 8});
    setRecordFields([](uint8_t* r) {
        bytes::store_i32(r, 420, 42);
        bytes::store_i32(r, 468, 11);
        bytes::store_f32(r, 484, 9.5f);
    });
    ASSERT_EQ(CalculateProcess(0), 0);
    const auto p = processRecord();
    EXPECT_EQ(I(p, 420), 42);
    EXPECT_EQ(I(p, 468), 11);
    EXPECT_FLOAT_EQ(F(p, 484), 9.5f);
    EXPECT_FLOAT_EQ(F(p, 381), 8.0f);
    EXPECT_FLOAT_EQ(F(p, 386), 32.0f);  // 16 working hours: Monday 08:00 to Tuesday 16:00
}

TEST_F(ProcessCalculationTest, UnbuildableGraphGivesLeadTimesZero) {
    addTask({1, 8});
    addLink({10, 1, 99});
    std::strcpy(CalculationValues().projectFinish, "20240201080000");
    ASSERT_EQ(CalculateProcess(2), 0);
    const auto p = processRecord();
    EXPECT_FLOAT_EQ(F(p, 381), 0.0f);
    EXPECT_FLOAT_EQ(F(p, 386), 0.0f);
    EXPECT_EQ(I(p, 420), 1);
}

TEST_F(ProcessCalculationTest, LeadTimeIntoABuffer) {
    addTask({1, 10.5f});
    std::vector<uint8_t> buffer(734, 0);
    CalculationValues().durationMode = 0;
    EXPECT_EQ(ComputeLeadTime(buffer.data()), buffer.data());
    EXPECT_FLOAT_EQ(F(buffer, 381), 26.5f);
    EXPECT_EQ(buffer[385], 2);
    OrgValues().durationUnit = 1;
    CalculationValues().durationMode = 1;  // 21 working hours
    ComputeLeadTime(buffer.data());
    EXPECT_NEAR(F(buffer, 386), 3.0f + 5.0f / 24.0f, 1e-5);
    EXPECT_EQ(buffer[390], 1);
}

// A standard process never stores its lead times (its save keeps them), so a summary works one out
// from the process's start, in the copy only: nothing is stored and the shared state stays.
TEST_F(ProcessCalculationTest, LeadTimeToShow_WorkedOutIntoTheCopyWhereNoneIsStored) {
    addTask({1, 10.5f});
    CalculationValues().durationMode = 1;
    std::strcpy(CalculationValues().projectFinish, "20240301080000");
    auto copy = processRecord();
    ASSERT_FLOAT_EQ(F(copy, 381), 0.0f);
    EXPECT_EQ(LeadTimeToShow(copy.data()), 0);
    EXPECT_FLOAT_EQ(F(copy, 381), 26.5f);  // Monday 08:00 + 10.5 working hours on the office calendar
    EXPECT_EQ(copy[385], 2);
    EXPECT_FLOAT_EQ(F(processRecord(), 381), 0.0f) << "the stored record keeps its figures";
    EXPECT_EQ(CalculationValues().durationMode, 1);
    EXPECT_STREQ(CalculationValues().projectFinish, "20240301080000");

    bytes::store_f32(copy.data(), 381, 3.0f);  // a stored lead time is shown as it stands
    EXPECT_EQ(LeadTimeToShow(copy.data()), 0);
    EXPECT_FLOAT_EQ(F(copy, 381), 3.0f);
}

TEST_F(ProcessCalculationTest, LeadTimeToShow_NoneWithoutAFinish) {
    addTask({1, 8});
    addLink({10, 1, 99});  // a link to a missing element: the graph cannot be built
    auto copy = processRecord();
    EXPECT_EQ(LeadTimeToShow(copy.data()), 1);
    EXPECT_FLOAT_EQ(F(copy, 381), 0.0f);
}

// A process without a start date (as the process XML import files one) has no lead time to show
// for that reason, not for a flow that reaches no finish: the summary says which.
TEST_F(ProcessCalculationTest, LeadTimeToShow_NoneWithoutAStartDate) {
    addTask({1, 8});
    setRecordFields([](uint8_t* r) { std::memset(r + 496, 0, 15); });
    auto copy = processRecord();
    EXPECT_EQ(LeadTimeToShow(copy.data()), 2);
    EXPECT_FLOAT_EQ(F(copy, 381), 0.0f);
}

TEST(ProcessCalculationWithoutProcess, RefusesWithOne) { EXPECT_EQ(CalculateProcess(2), 1); }

}  // namespace
