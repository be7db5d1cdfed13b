/*
 * Checks the comparison of an improved process with the one it replaces, as net present value
 * (kind 11) or monthly return rate (kind 12), and the rows that list a process's costs. The
 * fixture installs stub share routines and three resources; makeProcess turns a CostSideSpec into
 * a stored process with cost records, whose id then goes to CompareProcessCosts or
 * LoadProcessCostRows. Share routines, organisation settings and the current process are set
 * through free functions and not held in the test object, so the order of set-up and the clean-up
 * matter. Two further tests call the period conversion and the rate solver directly, without
 * stored data.
 */
#include "app/calc/costs/process_cost_comparison.h"
#include "app/calc/tests/calc_fixture.h"

#include "app/base/org_values.h"
#include "app/base/typed_value_text.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/process/process_costs.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Item shares simple enough to follow by hand: an indirect item costs its number required per
// case, a one-time item its number required x burden %; a generated case's own cost is 1.5 per
// case; every resource has 3 units and the process volume per year is 1200.
int32_t StubOneTimeShare(const uint8_t* item, float* total) {
    *total += bytes::load_f32(item, 9) * bytes::load_f32(item, 13) / 100.0f;
    return 0;
}
// Adds to the total instead of setting it, and leaves the burden out: the Printer item of 3 at 50
// % adds 3, not 1.5.
int32_t StubIndirectShare(const uint8_t* item, float* total, float, int32_t) {
    *total += bytes::load_f32(item, 9);
    return 0;
}
// The comparison test of a kind 2 process relies on this 1.5 at offset 44.
void StubProcessFigures(uint8_t* figures) { bytes::store_f32(figures, 44, 1.5f); }
float StubResourceUnits(int32_t) { return 3.0f; }
float StubVolumePerYear(const uint8_t*) { return 1200.0f; }

// One cost record as makeProcess stores it. The tests fill it by position, so the order of the
// members matters; lists of four values leave the role-usage members at zero.
struct CostItemSpec {
    int32_t resource;
    float number;
    float burden;
    uint8_t oneTime;
    uint8_t roleUsage = 0;
    float percentUsed = 0.0f;
    float hoursPerYear = 0.0f;
};

// Unit bytes are the codes ConvertPeriodToMonths takes, for example 5 for years and 6 for months.
// The kind stands last with a default so that brace lists can leave it out.
struct CostSideSpec {
    float volume;            // header 326
    uint8_t volumeUnit;      // header 330
    float payback;           // header 351
    uint8_t paybackUnit;     // header 355
    std::vector<CostItemSpec> items;
    uint8_t kind = 3;        // header 240
};

class CostComparisonTest : public CalcFixture {
protected:
    void SetUp() override {
        CalcFixture::SetUp();
        SetCostShareRoutines({StubOneTimeShare, StubIndirectShare, StubProcessFigures, StubResourceUnits, StubVolumePerYear});
        for (auto [key, name] : {std::pair{7, "Clerk"}, {8, "Printer"}, {9, "Server"}}) {
            std::vector<uint8_t> r(218, 0);
            bytes::store_i32(r.data(), 0, key);
            // The name is padded with blanks over 35 bytes and copied without its terminating
            // zero.
            std::memset(r.data() + 4, ' ', 35);
            std::memcpy(r.data() + 4, name, std::strlen(name));
            bytes::store_f32(r.data(), 196, 250.0f);  // one-time cost
            ASSERT_EQ(addOrgRecord(3, r), 0);
        }
    }
    void TearDown() override {
        // The stubs would otherwise stay installed after this test, as they do not belong to the
        // fixture object.
        SetCostShareRoutines({});
        CalcFixture::TearDown();
    }
    static void setDiscountRate(float percent) {
        std::vector<uint8_t> settings(416, 0);
        // Reads the stored settings first so that writing them back changes nothing but the rate.
        // A failed ASSERT leaves just this function; the calling test goes on.
        ASSERT_EQ(ReadOrgSettings(settings.data()), 0);
        bytes::store_f32(settings.data(), 50, percent);
        ASSERT_EQ(WriteOrgSettings(settings.data()), 0);
    }
    // A new process with the header values and cost records; its id. The process stays open.
    static int32_t makeProcess(const std::string& name, const CostSideSpec& side) {
        const int32_t id = newProcess(name, side.kind);
        // EXPECT and not ASSERT throughout, because ASSERT needs a function that returns void and
        // this one returns the id.
        EXPECT_NE(id, 0);
        // The add request below names no process, so the new one has to be current before the cost
        // records are added.
        EXPECT_EQ(SelectCurrentProcess(id), 0);
        std::vector<uint8_t> header(421, 0);
        EXPECT_EQ(ReadProcessHeader(id, header.data()), 0);
        bytes::store_f32(header.data(), 326, side.volume);
        header[330] = side.volumeUnit;
        bytes::store_f32(header.data(), 351, side.payback);
        header[355] = side.paybackUnit;
        EXPECT_EQ(UpdateProcessHeader(id, header.data()), 0);
        int32_t key = 1;
        for (const CostItemSpec& item : side.items) {
            std::vector<uint8_t> r(54, 0);
            // Keys count up from 1 in the order of the list, whichever resource an item uses.
            bytes::store_i32(r.data(), 0, key++);
            bytes::store_i32(r.data(), 4, item.resource);
            bytes::store_f32(r.data(), 9, item.number);
            bytes::store_f32(r.data(), 13, item.burden);
            r[17] = item.oneTime;
            bytes::store_f32(r.data(), 18, item.percentUsed);
            bytes::store_f32(r.data(), 22, item.hoursPerYear);
            r[26] = item.roleUsage;
            EXPECT_EQ(RunRepoRequest(repo_op::Add, 86, 0, 0, r.data()).status, 0);
        }
        return id;
    }
};

// Improved process A: 100 cases a month, indirect cost 2 a case (200 a month), one-time cost 500.
// Replaced process B: 100 cases a month at 5 a case (500 a month). The saving is 300 a month.
CostSideSpec ImprovedSide(float payback, uint8_t unit) {
    // The one-time item has to stay second and last: tests change it as items[1] or drop it with
    // pop_back.
    return {100.0f, 6, payback, unit, {{7, 2.0f, 100.0f, 0}, {9, 500.0f, 100.0f, 1}}};
}
// The payback of 24 months differs from the improved side's on purpose of the check: counting it
// would give 300 x 24 - 500 = 6700 where the tests expect 3100.
CostSideSpec ReplacedSide() { return {100.0f, 6, 24.0f, 6, {{8, 5.0f, 100.0f, 0}}}; }

// Value today of n monthly amounts d, the first discounted by one month. The rate is a fraction,
// not a percentage: 300 over 12 months at 0.01 gives about 3376.53. With n = 0 the sum is 0.
long double CostComparisonPresentValue(long double d, long double rate, int32_t n) {
    long double sum = 0.0L;
    for (int32_t k = 1; k <= n; ++k) sum += d / std::pow(1.0L + rate, k);
    return sum;
}

TEST_F(CostComparisonTest, NetPresentValueOverThePaybackMonths) {
    struct Case {
        const char* name;
        float discount;
        float payback;
        uint8_t unit;
        float expected;
    };
    // Expected values are 300 times the whole months, less 500. 25 weeks / 4.3333335 are 5.77
    // months, cut to 5, which gives 1000; zero months leave just the one-time cost. The factor
    // 11.2550775 is the present value of 1 a month for 12 months at 1 %.
    const Case cases[] = {
        {"no discount: (500 - 200) x 12 - 500", 0.0f, 12.0f, 6, 3100.0f},
        {"one year is twelve months", 0.0f, 1.0f, 5, 3100.0f},
        {"25 weeks truncate to 5 months", 0.0f, 25.0f, 0, 1000.0f},
        {"a payback in minutes is 0 months", 0.0f, 500000.0f, 3, -500.0f},
        {"a payback in seconds is 0 months", 0.0f, 500000.0f, 4, -500.0f},
        {"an unknown unit is 0 months", 0.0f, 12.0f, 9, -500.0f},
        {"1 % a month over 12 months", 1.0f, 12.0f, 6, 300.0f * 11.2550775f - 500.0f},
        {"a rate below 5e-10 counts as 0", 1e-12f, 12.0f, 6, 3100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setDiscountRate(c.discount);
        const int32_t a = makeProcess("Improved", ImprovedSide(c.payback, c.unit));
        const int32_t b = makeProcess("Replaced", ReplacedSide());
        // No case expects -1, so a result that is never written fails the check.
        float out = -1.0f;
        EXPECT_EQ(CompareProcessCosts(a, 11, &out, b), 0);
        EXPECT_NEAR(out, c.expected, 0.01f);
        EXPECT_EQ(CurrentProcessId(), b);  // the process current before stays current
    }
}

TEST_F(CostComparisonTest, MonthlyReturnRateRepaysTheOneTimeCost) {
    const int32_t a = makeProcess("Improved", ImprovedSide(12.0f, 6));
    const int32_t b = makeProcess("Replaced", ReplacedSide());
    float rate = 0.0f;
    ASSERT_EQ(CompareProcessCosts(a, 12, &rate, b), 0);
    // The rate comes back as a fraction, here just under 0.6: 300 / 0.6 = 500 would hold for
    // endless months, and twelve fall slightly short of that.
    EXPECT_GT(rate, 0.5f);
    EXPECT_NEAR(static_cast<double>(CostComparisonPresentValue(300.0L, rate, 12)), 500.0, 0.01);

    // 12 x 300 / 5000 is below 1: the saving never repays the cost.
    CostSideSpec dear = ImprovedSide(12.0f, 6);
    dear.items[1].number = 5000.0f;
    const int32_t c = makeProcess("Dear", dear);
    // Having no rate is a valid answer, so the call returns 0 and not the 1 of a refusal. The rate
    // still holds the earlier result here, so reading 0 shows that it was written.
    EXPECT_EQ(CompareProcessCosts(c, 12, &rate, b), 0);
    EXPECT_EQ(rate, 0.0f);
    // Without a one-time cost there is no rate either; a payback in minutes has no months.
    CostSideSpec free = ImprovedSide(12.0f, 6);
    free.items.pop_back();
    const int32_t d = makeProcess("Free", free);
    EXPECT_EQ(CompareProcessCosts(d, 12, &rate, b), 0);
    EXPECT_EQ(rate, 0.0f);
    const int32_t e = makeProcess("Minutes", ImprovedSide(90.0f, 3));
    EXPECT_EQ(CompareProcessCosts(e, 12, &rate, b), 0);
    EXPECT_EQ(rate, 0.0f);
}

TEST_F(CostComparisonTest, GeneratedCaseAddsItsOwnCostPerCase) {
    CostSideSpec generated = ImprovedSide(12.0f, 6);
    generated.kind = 2;  // (2 + 1.5) x 100 = 350 a month
    const int32_t a = makeProcess("Generated", generated);
    const int32_t b = makeProcess("Replaced", ReplacedSide());
    float out = 0.0f;
    ASSERT_EQ(CompareProcessCosts(a, 11, &out, b), 0);
    // The saving shrinks from 300 to 500 - 350 = 150 a month, so the result is 1800 - 500 = 1300.
    EXPECT_NEAR(out, 150.0f * 12.0f - 500.0f, 0.01f);
}

// A refusal has three marks: return value 1, a result set to 0 over the 7 put there before, and an
// unchanged current process. The last part repeats the first two with a valid pair but no share
// routines.
TEST_F(CostComparisonTest, RefusesWithZeroWhenItCannotCompare) {
    const int32_t a = makeProcess("Improved", ImprovedSide(12.0f, 6));
    const int32_t b = makeProcess("Replaced", ReplacedSide());
    struct Case {
        const char* name;
        int32_t improved, kind, replaced;
    };
    const Case cases[] = {
        {"missing improved process", 999, 11, b},
        {"missing replaced process", a, 12, 999},
        {"no process", 0, 11, b},
        {"kind 13 is no comparison", a, 13, b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float out = 7.0f;
        EXPECT_EQ(CompareProcessCosts(c.improved, c.kind, &out, c.replaced), 1);
        EXPECT_EQ(out, 0.0f);
        EXPECT_EQ(CurrentProcessId(), b);
    }
    SetCostShareRoutines({});
    float out = 7.0f;
    EXPECT_EQ(CompareProcessCosts(a, 11, &out, b), 1);
    EXPECT_EQ(out, 0.0f);
}

TEST_F(CostComparisonTest, ObjectPageRoutinesGiveTheOneTimeCost) {
    // Replaces the stubs that SetUp installed. The price now comes from the resource record: 2 x
    // 250 x 100 % = 500. With no monthly cost on either side, the saving is 0 and -500 remains.
    InstallCostShareRoutines();
    // Two of resource 9 (one-time cost 250) at full burden, nothing indirect, no simulation report.
    const int32_t a = makeProcess("Improved", {100.0f, 6, 12.0f, 6, {{9, 2.0f, 100.0f, 1}}});
    const int32_t b = makeProcess("Replaced", {100.0f, 6, 12.0f, 6, {}});
    float out = 0.0f;
    ASSERT_EQ(CompareProcessCosts(a, 11, &out, b), 0);
    EXPECT_NEAR(out, -500.0f, 0.01f);
}

// The flag selects the direction. With true an amount per unit becomes an amount per month, so 1 a
// week is 52 / 12 = 4.33 a month; with false a length becomes months, so 1 week is 0.23. Units 3,
// 4 and 8 give 0 both ways.
TEST(CostComparisonFigures, PeriodsAsMonths) {
    struct Case {
        uint8_t unit;
        float perMonth;  // 1 per unit, as per month
        float months;    // 1 unit, as months
    };
    const Case cases[] = {
        {0, 4.3333335f, 1.0f / 4.3333335f}, {1, 30.4375f, 1.0f / 30.4375f}, {2, 730.5f, 1.0f / 730.5f},
        {3, 0.0f, 0.0f},                    {4, 0.0f, 0.0f},                {5, 0.083333336f, 12.0f},
        {6, 1.0f, 1.0f},                    {7, 2.1666667f, 1.0f / 2.1666667f}, {8, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        EXPECT_FLOAT_EQ(ConvertPeriodToMonths(1.0f, c.unit, true), c.perMonth);
        EXPECT_FLOAT_EQ(ConvertPeriodToMonths(1.0f, c.unit, false), c.months);
    }
}

TEST(CostComparisonFigures, ReturnRateAlwaysEnds) {
    struct Case {
        const char* name;
        long double saving, oneTime;
        int32_t months;
        long double expected;  // -1: check the present value instead
    };
    // The rate r solves saving x (1 / (1 + r) + ... + 1 / (1 + r)^n) = one-time cost. For one
    // month that is 200 / (1 + r) = 100, so r = 1; for two months of 60 against 100 it is about
    // 0.131. If the undiscounted sum does not exceed the cost, as with 1200 against 1300, the
    // expected rate is 0.
    const Case cases[] = {
        {"n x d / f below 1", 100.0L, 1300.0L, 12, 0.0L},
        {"negative one-time cost", 100.0L, -50.0L, 12, 0.0L},
        {"no months", 100.0L, 50.0L, 0, 0.0L},
        {"one month never converges by iteration: 200 repays 100 at 100 %", 200.0L, 100.0L, 1, 1.0L},
        {"n x d / f exactly 1", 1.0L, 12.0L, 12, 0.0L},
        {"twelve months", 300.0L, 500.0L, 12, -1.0L},
        {"thirty years at a small rate", 10.0L, 1000.0L, 360, -1.0L},
        {"a loss repaid by a loss", -300.0L, -500.0L, 12, -1.0L},
        {"two months", 60.0L, 100.0L, 2, -1.0L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long double rate = SolveMonthlyReturnRate(c.saving, c.oneTime, c.months);
        ASSERT_TRUE(std::isfinite(rate));
        // -1 can serve as the marker because no case expects a negative rate.
        if (c.expected >= 0.0L) {
            EXPECT_NEAR(static_cast<double>(rate), static_cast<double>(c.expected), 1e-6);
        } else {
            EXPECT_GT(rate, 0.0L);
            EXPECT_NEAR(static_cast<double>(CostComparisonPresentValue(c.saving, rate, c.months)),
                        static_cast<double>(c.oneTime), 1e-6);
        }
    }
}

// Indirect: Clerk 2 at 100 %, Printer 3 at 50 %; one-time: Server 4 at 100.9 %, Clerk 5 at 40 % (2);
// a role-usage record of the Clerk (1000 hours a year, 50 % used).
class CostRowsTest : public CostComparisonTest {
protected:
    void SetUp() override {
        // Has to come first: it stores the resources that the cost records name and installs the
        // stubs.
        CostComparisonTest::SetUp();
        id_ = makeProcess("Rows", {100.0f, 6, 12.0f, 6,
                                   {{7, 2.0f, 100.0f, 0}, {8, 3.0f, 50.0f, 0}, {9, 4.0f, 100.9f, 1}, {7, 5.0f, 40.0f, 1},
                                    {7, 0.0f, 0.0f, 0, 1, 50.0f, 1000.0f}}});
    }
    int32_t id_ = 0;
};

// Builds the expected text with the formatter itself, so the test does not depend on how the
// currency is written. The value is the amount followed by the currency key; 19 characters are
// what a 20-byte field holds besides its terminating zero.
std::string CostRowAmount(float amount) {
    uint8_t value[8] = {};
    bytes::store_f32(value, 0, amount);
    bytes::store_i32(value, 4, OrgValues().currentCurrency);
    char text[256] = {};
    FormatTypedValue(9, value, text, 0);
    return std::string(text).substr(0, 19);
}

std::string CostRowNumber(float number) {
    char text[256] = {};
    FormatTypedValue(2, &number, text, 0);
    return std::string(text).substr(0, 19);
}

// Stops at the first zero byte, or takes the full width if there is none, so a field filled to the
// end is not read past.
std::string CostRowField(const uint8_t* row, size_t offset, size_t width) {
    std::string text(reinterpret_cast<const char*>(row + offset), width);
    return text.substr(0, text.find('\0'));
}

TEST_F(CostRowsTest, RowsOfEachKind) {
    using Rows = std::vector<std::pair<std::string, std::string>>;
    const auto A = CostRowAmount;
    const auto N = CostRowNumber;
    struct Case {
        int32_t kind;
        Rows rows;
    };
    // With the stubs, kinds 1 and 2 split the indirect items by full or partial burden, and kinds
    // 5 and 6 the one-time ones: 4 x 100.9 % = 4.036 and 5 x 40 % = 2, together 6.036 in kind 8.
    // Kind 9 adds the numbers required, 2 + 3 + 4 + 5 = 14, without a row for the role-usage
    // record.
    const Case cases[] = {
        {1, {{"Clerk", A(2)}, {"Total", A(2)}, {"Number of Processes", N(1200)}, {"Total per Process", A(2)}}},
        {2, {{"Printer", A(3)}, {"Total per Process", A(3)}}},
        {3, {{"Indirect Costs", A(5)}}},
        {4, {{"Dedicated", A(2)}, {"Distributed", A(3)}, {"Total", A(5)}}},
        {5, {{"Server", A(4.036f)}, {"Sub_Total", A(4.036f)}}},  // burden 100.9 % counts as 100 %
        {6, {{"Clerk", A(2)}, {"Weighted Sub-Total", A(2)}}},
        {7, {}},
        {8, {{"Dedicated", A(4.036f)}, {"Distributed", A(2)}, {"Total", A(6.036f)}}},
        {9, {{"Clerk", N(2)}, {"Printer", N(3)}, {"Server", N(4)}, {"Clerk", N(5)}, {"Total Required", N(14)}}},
        {0, {}},
        {11, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HGLOBAL block = 0;
        const int32_t count = LoadProcessCostRows(&block, id_, c.kind);
        // Stops on a wrong count, since the loop below indexes the expected rows by it.
        ASSERT_EQ(count, static_cast<int32_t>(c.rows.size()));
        if (count == 0) {
            EXPECT_EQ(block, 0u);
            continue;
        }
        ASSERT_NE(block, 0u);
        // The size follows the five stored records and not the rows filled: kind 1 uses 4 of the
        // 15 rows.
        EXPECT_EQ(GlobalSize(block), (5u + 10u) * 56u);  // room for the records plus ten
        const auto* rows = static_cast<const uint8_t*>(GlobalLock(block));
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(CostRowField(rows + 56 * i, 0, 36), c.rows[i].first) << i;
            EXPECT_EQ(CostRowField(rows + 56 * i, 36, 20), c.rows[i].second) << i;
        }
        // The block belongs to the caller, who unlocks and frees it.
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

TEST_F(CostRowsTest, RoleUsageRowsAndRefusals) {
    HGLOBAL block = 0;
    ASSERT_EQ(LoadProcessCostRows(&block, id_, 10), 1);
    // A role-usage row takes 116 bytes: the name of 36 and four number fields of 20.
    EXPECT_EQ(GlobalSize(block), (5u + 10u) * 116u);
    const auto* row = static_cast<const uint8_t*>(GlobalLock(block));
    EXPECT_EQ(CostRowField(row, 0, 36), "Clerk");
    // Hours used are 3 units x 1000 hours x 50 % = 1500; the 3 comes from StubResourceUnits.
    const float numbers[] = {3.0f, 1000.0f, 50.0f, 1500.0f};  // units, hours a year, % used, hours used
    for (int i = 0; i < 4; ++i) EXPECT_EQ(CostRowField(row, 36 + 20 * i, 20), CostRowNumber(numbers[i])) << i;
    GlobalUnlock(block);
    GlobalFree(block);

    // The old handle has been freed, so it is cleared before the refusals are checked to leave it
    // at 0.
    block = 0;
    EXPECT_EQ(LoadProcessCostRows(&block, 999, 1), 0);
    EXPECT_EQ(block, 0u);
    SetCostShareRoutines({});
    EXPECT_EQ(LoadProcessCostRows(&block, id_, 1), 0);
    EXPECT_EQ(block, 0u);
}

}  // namespace
