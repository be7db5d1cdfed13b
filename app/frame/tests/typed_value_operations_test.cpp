// Typed-value arithmetic across kinds, units, calendars and currencies, on a small organisation
// with an 8-hour-day calendar and two currencies.
#include "app/base/org_values.h"
#include "app/base/padded_field.h"
#include "app/base/typed_value_operations.h"
#include "app/objectpages/calendar_hours.h"
#include "app/orgdialogs/org_services.h"
#include "app/testing/organisation_fixture.h"

#include "platform/win32/bytes.h"
#include "shared/records/org_structure_records.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A duration is nine packed bytes: the float at 0, the unit byte at 4 and the calendar id at 5,
// which is therefore unaligned and cannot be overlaid with an ordinary struct. The cases below
// show the unit codes: 0 week, 1 day, 2 hour, 3 minute, 4 second, 5 year, 7 fortnight.
std::vector<uint8_t> Duration(float value, uint8_t unit, int32_t calendar) {
    std::vector<uint8_t> d(9);
    bytes::store_f32(d.data(), 0, value);
    bytes::store_u8(d.data(), 4, unit);
    bytes::store_i32(d.data(), 5, calendar);
    return d;
}

// A cost is an amount per unit of time in 13 packed bytes: the currency id sits at 4, ahead of the
// unit byte at 8 and the calendar id at 9. The first eight bytes have the same layout as an
// amount.
std::vector<uint8_t> Cost(float value, int32_t currency, uint8_t unit, int32_t calendar) {
    std::vector<uint8_t> c(13);
    bytes::store_f32(c.data(), 0, value);
    bytes::store_i32(c.data(), 4, currency);
    bytes::store_u8(c.data(), 8, unit);
    bytes::store_i32(c.data(), 9, calendar);
    return c;
}

std::vector<uint8_t> Amount(float value, int32_t currency) {
    std::vector<uint8_t> a(8);
    bytes::store_f32(a.data(), 0, value);
    bytes::store_i32(a.data(), 4, currency);
    return a;
}

std::vector<uint8_t> Whole(int32_t v) {
    std::vector<uint8_t> w(4);
    bytes::store_i32(w.data(), 0, v);
    return w;
}

std::vector<uint8_t> Number(float v) {
    std::vector<uint8_t> n(4);
    bytes::store_f32(n.data(), 0, v);
    return n;
}

float F32(const std::vector<uint8_t>& b) { return bytes::load_f32(b.data(), 0); }

// Stores the calendars and currencies that the conversions look up, and sets the organisation's
// defaults. Tests that need neither use plain TEST instead.
class TypedOperationsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        ResetOrgServicesForTests();
        namespace cal = records::calendar_table;
        // The hours sit in the high 16 bits, hence the shift. Calendar 7 has 8 hours a day and 40
        // a week, calendar 8 has 10 and 50, so a conversion through the wrong calendar shows in
        // the numbers.
        for (int32_t key : {7, 8}) {
            records::RecordBuffer calendar(cal::size);
            calendar.set(cal::key, key);
            calendar.set(cal::day_working_time, (key == 7 ? 8 : 10) << 16);
            calendar.set(cal::week_working_time, (key == 7 ? 40 : 50) << 16);
            ASSERT_EQ(addOrgRecord(cal::table.number, calendar.bytes()), 0);
        }
        // One successful request is enough: Access is tried only when IndexField does not return
        // 0.
        ASSERT_TRUE(RunRepoRequest(repo_op::IndexField, cal::table.number, 0, 0, nullptr).status == 0 ||
                    RunRepoRequest(repo_op::Access, cal::table.number, 0, 0, nullptr).status == 0);
        namespace cur = records::currency_record;
        // An amount is multiplied by its currency's rate on the way to currency 21, whose rate is
        // 1: 100 in currency 20 becomes 200, and 10 in currency 22 becomes 40. Currency 23 holds
        // the zero rate.
        for (auto [key, rate] : {std::pair<int32_t, float>{20, 2.0f}, {21, 1.0f}, {22, 4.0f}, {23, 0.0f}}) {
            records::RecordBuffer currency(cur::size);
            currency.set(cur::key, key);
            currency.set(cur::exchange_rate, rate);
            ASSERT_EQ(addOrgRecord(cur::table.number, currency.bytes()), 0);
        }
        // The default calendar is 8 while most operands use 7, so a result that fell back to the
        // default can be told from one that kept its operand's calendar. Changing these defaults
        // changes the expected values in the cases below.
        OrgValues().durationUnit = 2;  // hours
        OrgValues().currentCurrency = 21;
        OrgValues().currentCalendar = 8;
    }
    // Organisation values and the hook outlive a single test. A hook left set would give a year
    // its hours in the test that first expects 0 without one.
    void TearDown() override {
        ResetOrgValues();
        SetWorkingHoursPerYearHook(nullptr);
        ResetOrgServicesForTests();
        OrganisationFixture::TearDown();
    }
};

TEST(TypedOperationsMatrixTest, RoutinesByKindPair) {
    struct Case {
        int32_t left, right;
        TypedOperation routine;
    };
    // Order matters: 7 with 8 and 8 with 7 have separate routines. Kinds 2 and 3 are both plain
    // floats and share the float routines. A pair without a routine yields null, so a caller has
    // to check before calling.
    const Case cases[] = {
        {0, 0, ConcatTextValues},          {1, 1, OperateIntInt},           {1, 2, OperateIntFloat},
        {1, 3, OperateIntFloat},           {3, 1, OperateFloatInt},         {3, 2, OperateFloatFloat},
        {2, 7, OperateFloatDuration},      {7, 1, OperateDurationInt},      {7, 7, OperateDurationDuration},
        {7, 8, OperateDurationCost},       {8, 7, OperateCostDuration},     {8, 8, OperateCostCost},
        {9, 9, OperateAmountAmount},       {9, 2, OperateAmountFloat},      {1, 9, OperateIntAmount},
        {7, 9, nullptr},                   {9, 8, nullptr},                 {0, 1, nullptr},
        {4, 4, nullptr},                   {11, 11, nullptr},               {1, 0, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypedValueOperationMatrix(c.left, c.right), c.routine) << c.left << "," << c.right;
    }
}

TEST(TypedOperationsNumbersTest, WholeNumbersAndNumbers) {
    struct Case {
        uint8_t op;
        int32_t left, right, result;
    };
    // The operations are 0 add, 1 subtract, 2 multiply, 3 divide and 4 take one operand unchanged.
    // Dividing by zero gives 0, and -7 / 2 gives -3 because the quotient is cut towards zero.
    const Case wholes[] = {
        {0, 7, 5, 12}, {1, 7, 5, 2}, {2, 7, -5, -35}, {3, 7, 0, 0}, {3, -7, 2, -3}, {4, 7, 5, 7},
        {0, 2147483647, 1, -2147483647 - 1},  // wraps like the 32-bit field
    };
    for (const Case& c : wholes) {
        // The 99 matches no expected result, so a routine that wrote nothing would fail even where
        // 0 is expected.
        auto out = Whole(99);
        // The temporary operands live until the end of the full expression, so their data pointers
        // stay valid during the call.
        OperateIntInt(c.op, Whole(c.left).data(), Whole(c.right).data(), out.data());
        EXPECT_EQ(bytes::load_i32(out.data(), 0), c.result) << int(c.op) << " " << c.left;
    }
    struct FloatCase {
        TypedOperation routine;
        uint8_t op;
        std::vector<uint8_t> left, right;
        float result;
    };
    // Operation 4 on a whole number and a float gives the whole number on whichever side it
    // stands: both 3 with 0.5 and 0.5 with 3 give 3.0. Two floats give the left one. Division by
    // 0.0 gives 0.0, not infinity.
    const FloatCase numbers[] = {
        {OperateIntFloat, 1, Whole(3), Number(0.5f), 2.5f},  {OperateFloatInt, 1, Number(0.5f), Whole(3), -2.5f},
        {OperateFloatInt, 3, Number(3.0f), Whole(2), 1.5f},  {OperateFloatInt, 3, Number(0.0f), Whole(2), 0.0f},
        {OperateIntFloat, 4, Whole(3), Number(0.5f), 3.0f},  {OperateFloatInt, 4, Number(0.5f), Whole(3), 3.0f},
        {OperateFloatFloat, 2, Number(1.5f), Number(4.0f), 6.0f}, {OperateFloatFloat, 3, Number(1.0f), Number(0.0f), 0.0f},
        {OperateFloatFloat, 4, Number(1.5f), Number(4.0f), 1.5f},
    };
    for (const FloatCase& c : numbers) {
        auto out = Number(-1.0f);
        c.routine(c.op, c.left.data(), c.right.data(), out.data());
        EXPECT_FLOAT_EQ(F32(out), c.result) << int(c.op);
    }
}

// A number with a composite keeps the composite's unit, currency and calendar; the difference and
// the quotient follow the caller's order.
TEST(TypedOperationsNumbersTest, NumberWithComposite) {
    struct Case {
        TypedOperation routine;
        uint8_t op;
        std::vector<uint8_t> left, right;
        float value;
    };
    const auto cost = Cost(10.0f, 20, 2, 7);
    // Subtraction and division show the operand order: 4 - 10 is -6 but 10 - 4 is 6, and 5 / 10 is
    // 0.5. Operation 4 takes the left value here, yet the result still carries the cost's other
    // fields, even when the number is on the left.
    const Case cases[] = {
        {OperateIntCost, 1, Whole(4), cost, -6.0f},     {OperateCostInt, 1, cost, Whole(4), 6.0f},
        {OperateCostFloat, 3, cost, Number(4.0f), 2.5f}, {OperateFloatCost, 3, Number(5.0f), cost, 0.5f},
        {OperateIntCost, 3, Whole(0), cost, 0.0f},     {OperateIntCost, 4, Whole(4), cost, 4.0f},
        {OperateCostInt, 4, cost, Whole(4), 10.0f},    {OperateIntCost, 2, Whole(4), cost, 40.0f},
    };
    for (const Case& c : cases) {
        // With the 0xEE filling, the currency, unit and calendar checked below can only be right
        // if the routine wrote them itself.
        std::vector<uint8_t> out(13, 0xEE);
        c.routine(c.op, c.left.data(), c.right.data(), out.data());
        EXPECT_FLOAT_EQ(F32(out), c.value) << int(c.op);
        EXPECT_EQ(bytes::load_i32(out.data(), 4), 20);
        EXPECT_EQ(bytes::load_u8(out.data(), 8), 2);
        EXPECT_EQ(bytes::load_i32(out.data(), 9), 7);
    }
    auto duration = Duration(3.0f, 1, 7);
    // The routine has to work when the result is the left operand's own buffer: 3 - 1 leaves 2,
    // and the unit is still 1.
    OperateDurationInt(1, duration.data(), Whole(1).data(), duration.data());  // result over an operand
    EXPECT_FLOAT_EQ(F32(duration), 2.0f);
    EXPECT_EQ(bytes::load_u8(duration.data(), 4), 1);
    auto amount = Amount(8.0f, 22);
    std::vector<uint8_t> out(8);
    // Dividing an amount by a number leaves an amount, 8 / 2 = 4, still in currency 22.
    OperateAmountFloat(3, amount.data(), Number(2.0f).data(), out.data());
    EXPECT_FLOAT_EQ(F32(out), 4.0f);
    EXPECT_EQ(bytes::load_i32(out.data(), 4), 22);
}

TEST_F(TypedOperationsTest, DurationsAcrossUnitsAndCalendars) {
    struct Case {
        const char* what;
        uint8_t op;
        std::vector<uint8_t> left, right;
        float value;
        int unit, calendar;
    };
    // Operands with the same unit and calendar are combined as they stand. Otherwise each is
    // turned into the organisation's unit through its own calendar: 2 days of 8 hours plus 4 hours
    // is 20, a week of 40 less a day of 8 is 32, and a fortnight is 2 x 40 = 80. With different
    // calendars, 8 + 10 = 18 hours go under default calendar 8. Calendar 99 is not added in SetUp,
    // but an hour and 30 minutes still make 1.5, and the result keeps id 99.
    const Case cases[] = {
        {"days plus hours, one calendar", 0, Duration(2, 1, 7), Duration(4, 2, 7), 20.0f, 2, 7},
        {"same unit and calendar keep the unit", 0, Duration(2, 1, 7), Duration(1, 1, 7), 3.0f, 1, 7},
        {"a week less a day", 1, Duration(1, 0, 7), Duration(1, 1, 7), 32.0f, 2, 7},
        {"other calendars: default calendar", 0, Duration(1, 1, 7), Duration(1, 1, 8), 18.0f, 2, 8},
        {"fortnight in minutes", 0, Duration(1, 7, 7), Duration(0, 3, 7), 80.0f, 2, 7},
        {"missing calendar falls back to 1", 0, Duration(1, 2, 99), Duration(30, 3, 99), 1.5f, 2, 99},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(9);
        OperateDurationDuration(c.op, c.left.data(), c.right.data(), out.data());
        EXPECT_NEAR(F32(out), c.value, 1e-4) << c.what;
        EXPECT_EQ(bytes::load_u8(out.data(), 4), c.unit) << c.what;
        EXPECT_EQ(bytes::load_i32(out.data(), 5), c.calendar) << c.what;
    }
    struct Ratio {
        std::vector<uint8_t> left, right;
        float value;
    };
    // A quotient of durations is a bare number, so it has no unit or calendar. Each side is
    // converted through its own calendar first: a day of 8 hours by 2 hours is 4, and a day of 10
    // hours by a day of 8 is 1.25. A zero divisor gives 0.
    const Ratio ratios[] = {
        {Duration(3, 2, 7), Duration(2, 2, 7), 1.5f},
        {Duration(1, 1, 7), Duration(2, 2, 7), 4.0f},
        {Duration(1, 1, 8), Duration(1, 1, 7), 1.25f},
        {Duration(1, 1, 7), Duration(0, 2, 7), 0.0f},
    };
    for (const Ratio& r : ratios) {
        std::vector<uint8_t> out(9, 0xEE);
        OperateDurationDuration(3, r.left.data(), r.right.data(), out.data());
        EXPECT_NEAR(F32(out), r.value, 1e-5);
        EXPECT_EQ(out[4], 0xEE);  // only the first four bytes are written
    }
}

// A table view shows durations in the organisation's unit: converting them reads the calendars
// whether or not anything loaded their table before (a two-hour task showed 0.00 d then), and leaves
// the table as it found it.
TEST_F(TypedOperationsTest, ConvertToOrganisationUnits_ReadsTheCalendarsEvenWhenTheirTableIsNotLoaded) {
    // SetUp has already used the calendar table, so it must be closed explicitly to make the
    // conversion load it by itself.
    ASSERT_EQ(RunRepoRequest(repo_op::WriteBackAndClose, 8, 0, 0, nullptr).status, 0);
    OrgValues().durationUnit = 1;  // days
    OrgValues().currentCalendar = 7;
    std::vector<uint8_t> sixteenHours = Duration(16, 2, 7);
    // The 7 is the value kind, duration, as in the operation matrix, and not the calendar. The
    // conversion works in place: 16 hours / 8 a day = 2, and the unit byte changes from 2 to 1.
    ConvertToOrganisationUnits(7, sixteenHours.data());
    EXPECT_NEAR(F32(sixteenHours), 2.0f, 1e-5) << "two days of eight working hours";
    EXPECT_EQ(sixteenHours[4], 1);
    // SetUp stored a calendar with key 7, so status 1 here does not come from a missing record.
    int32_t key = 7;
    EXPECT_EQ(RunRepoRequest(repo_op::FindAll, 8, 0, 0, &key).status, 1) << "closed again, as it was";
}

TEST_F(TypedOperationsTest, YearsNeedTheWorkingHoursOfTheYear) {
    std::vector<uint8_t> out(9);
    // Without a hook a year counts as 0 hours, so one year plus zero hours is 0. The differing
    // units force the conversion; two durations in years would simply be added.
    OperateDurationDuration(0, Duration(1, 5, 7).data(), Duration(0, 2, 7).data(), out.data());
    EXPECT_FLOAT_EQ(F32(out), 0.0f);
    // This hook ignores the record it is handed and returns a fixed 2000 hours, so one year
    // becomes 2000 in the organisation's unit.
    SetWorkingHoursPerYearHook([](const uint8_t*) { return 2000.0; });
    OperateDurationDuration(0, Duration(1, 5, 7).data(), Duration(0, 2, 7).data(), out.data());
    EXPECT_FLOAT_EQ(F32(out), 2000.0f);
}

TEST_F(TypedOperationsTest, DurationTimesCost) {
    struct Case {
        const char* what;
        std::vector<uint8_t> duration, cost;
        float value;
    };
    // The duration is brought to the cost's unit of time, each side through its own calendar. 80 a
    // day of 8 hours is 10 an hour, so 3 hours cost 30; 100 a day of 10 hours is also 10 an hour,
    // so a day of 8 hours costs 80. One minute at 1 a second is 60.
    const Case cases[] = {
        {"same unit and calendar", Duration(3, 2, 7), Cost(10, 20, 2, 7), 30.0f},
        {"3 hours at 80 a day of 8 hours", Duration(3, 2, 7), Cost(80, 20, 1, 7), 30.0f},
        {"a day of 8 hours at 100 a day of 10 hours", Duration(1, 1, 7), Cost(100, 20, 1, 8), 80.0f},
        {"a cost per second unit", Duration(1, 3, 7), Cost(1, 20, 4, 7), 60.0f},
    };
    for (const Case& c : cases) {
        // Time cancels out of the product, leaving an eight-byte amount. It stays in the cost's
        // currency 20 and is not converted to the current one, 21.
        std::vector<uint8_t> out(8);
        OperateDurationCost(2, c.duration.data(), c.cost.data(), out.data());
        EXPECT_NEAR(F32(out), c.value, 1e-3) << c.what;
        EXPECT_EQ(bytes::load_i32(out.data(), 4), 20) << c.what;
        // The order of the factors must not matter, down to the last byte of the result.
        std::vector<uint8_t> mirrored(8);
        OperateCostDuration(2, c.cost.data(), c.duration.data(), mirrored.data());
        EXPECT_EQ(mirrored, out) << c.what;
    }
    // Adding a cost to a duration has no meaning, so the routine leaves the result buffer as it
    // was. A caller cannot count on a value being written for operation 0.
    std::vector<uint8_t> untouched(8, 0xEE);
    OperateDurationCost(0, Duration(1, 1, 7).data(), Cost(1, 20, 1, 7).data(), untouched.data());
    EXPECT_EQ(untouched, std::vector<uint8_t>(8, 0xEE));
}

TEST_F(TypedOperationsTest, AmountsInOneCurrency) {
    struct Case {
        const char* what;
        uint8_t op;
        std::vector<uint8_t> left, right;
        float value;
        int32_t currency;
    };
    // Different currencies are both converted to the current one: 100 x 2 + 50 = 250, and 100 x 2
    // - 10 x 4 = 160. Equal ids skip the conversion, so 100 + 50 stays in currency 20. Id -1
    // counts as the current currency, giving 5 + 200. Operation 4 keeps the left amount in its own
    // currency.
    const Case cases[] = {
        {"other currency into the current", 0, Amount(100, 20), Amount(50, 21), 250.0f, 21},
        {"two other currencies", 1, Amount(100, 20), Amount(10, 22), 160.0f, 21},
        {"equal ids stay unconverted", 0, Amount(100, 20), Amount(50, 20), 150.0f, 20},
        {"no currency is the current", 0, Amount(5, -1), Amount(100, 20), 205.0f, 21},
        {"take", 4, Amount(7, 22), Amount(1, 20), 7.0f, 22},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(8);
        OperateAmountAmount(c.op, c.left.data(), c.right.data(), out.data());
        EXPECT_NEAR(F32(out), c.value, 1e-3) << c.what;
        EXPECT_EQ(bytes::load_i32(out.data(), 4), c.currency) << c.what;
    }
    std::vector<uint8_t> out(8);
    OperateAmountAmount(3, Amount(100, 20).data(), Amount(50, 22).data(), out.data());
    EXPECT_FLOAT_EQ(F32(out), 1.0f);  // 200 / 200: rates only
    // A zero divisor gives 0 here as well.
    OperateAmountAmount(3, Amount(100, 20).data(), Amount(0, 20).data(), out.data());
    EXPECT_FLOAT_EQ(F32(out), 0.0f);
}

// A stored exchange value of 0 (currency 23) converts nothing: it is read as a rate of 1, also when
// it is the current currency's.
TEST_F(TypedOperationsTest, AnExchangeValueOfZeroConvertsNothing) {
    struct Case {
        int32_t current;
        int32_t leftCurrency;
        float value;
    };
    // Currency 21 has rate 1, so the 50 stands in both cases. With 23 on the left the sum is 100 x
    // 1 + 50 = 150; with 23 as the current currency it is 100 x 2 + 50 = 250.
    for (const Case& c : {Case{21, 23, 150.0f}, Case{23, 20, 250.0f}}) {
        OrgValues().currentCurrency = c.current;
        std::vector<uint8_t> out(8);
        OperateAmountAmount(0, Amount(100, c.leftCurrency).data(), Amount(50, 21).data(), out.data());
        EXPECT_NEAR(F32(out), c.value, 1e-3) << c.current;
    }
}

TEST_F(TypedOperationsTest, CostsInOneCurrencyAndUnit) {
    struct Case {
        const char* what;
        uint8_t op;
        std::vector<uint8_t> left, right;
        float value;
        int32_t currency;
        int unit, calendar;
    };
    // A cost per unit converts the opposite way to a duration: 80 a day is divided by the 8 hours,
    // giving 10 an hour. Equal units and calendars stay as they are, even when the currencies
    // differ: 5 x 2 + 10 = 20 an hour. With different calendars, 80 / 8 + 100 / 10 = 20 goes under
    // default calendar 8.
    const Case cases[] = {
        {"10 an hour and 80 a day of 8 hours", 0, Cost(10, 21, 2, 7), Cost(80, 21, 1, 7), 20.0f, 21, 2, 7},
        {"same unit and calendar", 1, Cost(10, 20, 1, 7), Cost(4, 20, 1, 7), 6.0f, 20, 1, 7},
        {"currency first, then unit", 0, Cost(5, 20, 2, 7), Cost(10, 21, 2, 7), 20.0f, 21, 2, 7},
        {"other calendars: default calendar", 0, Cost(80, 21, 1, 7), Cost(100, 21, 1, 8), 20.0f, 21, 2, 8},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(13);
        OperateCostCost(c.op, c.left.data(), c.right.data(), out.data());
        EXPECT_NEAR(F32(out), c.value, 1e-3) << c.what;
        EXPECT_EQ(bytes::load_i32(out.data(), 4), c.currency) << c.what;
        EXPECT_EQ(bytes::load_u8(out.data(), 8), c.unit) << c.what;
        EXPECT_EQ(bytes::load_i32(out.data(), 9), c.calendar) << c.what;
    }
    std::vector<uint8_t> out(13);
    // 10 an hour against 80 a day of 8 hours is 10 / 10 = 1; a cost of zero as the divisor gives
    // 0.
    OperateCostCost(3, Cost(10, 21, 2, 7).data(), Cost(80, 21, 1, 7).data(), out.data());
    EXPECT_NEAR(F32(out), 1.0f, 1e-5);
    OperateCostCost(3, Cost(10, 21, 2, 7).data(), Cost(0, 21, 2, 7).data(), out.data());
    EXPECT_FLOAT_EQ(F32(out), 0.0f);
}

TEST(TypedOperationsTextTest, ConcatAndTrim) {
    // The left text is a 36-character field filled with blanks and without a terminating zero, so
    // its end comes from the field width.
    char left[36];
    std::memset(left, ' ', sizeof left);
    std::memcpy(left, "Total", 5);
    char result[80] = {};
    // Joining drops the field's padding but keeps the leading blank of the right text, which is
    // what separates the two words.
    ConcatTextValues(0, left, " 2024", result);
    EXPECT_STREQ(result, "Total 2024");
    char taken[80] = {};
    // Operation 4 copies the left field with its padding, so the full 36 characters are compared.
    ConcatTextValues(4, left, "x", taken);
    EXPECT_EQ(std::string(taken, 36), std::string(left, 36));

    char field[36];
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, "Total", 5);
    // Trailing blanks become zero bytes over the whole width: 5 letters and 31 zeros.
    TrimPaddedField(field, 36);
    EXPECT_EQ(std::string(field, 36), "Total" + std::string(31, '\0'));
    // A field of nothing but blanks keeps its first one and only the rest become zeros. The
    // explicit lengths are needed because a string built from the literal alone would end at its
    // first zero.
    char blanks[4] = {' ', ' ', ' ', ' '};
    TrimPaddedField(blanks, 4);
    EXPECT_EQ(std::string(blanks, 4), std::string(" \0\0\0", 4));
}

// A year of calendar 7 (8-hour days): Saturday and Sunday free, two dated exceptions of its own and
// one of calendar 8, so 8 x (365 - 104 - 2) working hours.
TEST_F(TypedOperationsTest, WorkingHoursOfACalendarYear) {
    namespace cal = records::calendar_table;
    namespace day = records::calendar_day_table;
    // This record exists only in memory; the stored calendar 7 from SetUp keeps its own values,
    // which is why the two results of this test differ.
    records::RecordBuffer calendar(cal::size);
    calendar.set(cal::key, 7);
    // The 30 in the low 16 bits does not enter the expected result, which counts whole days of 8
    // hours.
    calendar.set(cal::day_working_time, (8 << 16) | 30);
    // Only exceptions whose calendar key matches are subtracted: the one for calendar 8 falls on a
    // date that calendar 7 also has, and must not count twice.
    for (auto [key, date] : {std::pair<int32_t, const char*>{7, "20240101"}, {7, "20241225"}, {8, "20240101"}}) {
        records::RecordBuffer exception(day::size);
        exception.set(day::calendar, key);
        std::vector<uint8_t> image = exception.bytes();
        std::memcpy(image.data() + 4, date, 8);
        ASSERT_EQ(addOrgRecord(day::table.number, image), 0);
    }
    std::vector<uint8_t> record = calendar.bytes();
    // One letter for each weekday, Y for working and N for free. Two free days over 52 weeks make
    // 104, leaving 365 - 104 - 2 = 259 days or 2072 hours. The year counts 365 days although the
    // exceptions are dated 2024.
    std::memcpy(record.data() + 40, "YYYYYNN", 7);
    EXPECT_DOUBLE_EQ(CalendarWorkingHoursPerYear(record.data()), 8.0 * 259);

    // As the hook, the same function receives the stored record, so this also covers the path from
    // a duration in years to its calendar.
    SetWorkingHoursPerYearHook(CalendarWorkingHoursPerYear);
    std::vector<uint8_t> out(9);
    OperateDurationDuration(0, Duration(1, 5, 7).data(), Duration(0, 2, 7).data(), out.data());
    // The stored calendar 7 has all seven days working and no weekday letters: 8 x (365 - 2) hours.
    EXPECT_FLOAT_EQ(F32(out), 8.0f * 363);
}

}  // namespace
