// The cost routines of a process over a new organisation: yearly working hours of calendars, the
// volume per year, the cost shares of cost items, the role-usage records rebuilt through
// sub-processes (a diamond counts both branches, a cycle ends), the page lists of tables 86 and 64
// without a size limit, and opening a process for a query. Offsets and codes are literals.
#include "app/calc/reports/process_query.h"
#include "app/objectpages/calendar_hours.h"
#include "app/objectpages/process/process_costs.h"
#include "app/objectpages/process_services.h"

#include "app/base/org_values.h"
#include "app/base/typed_value_operations.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a 54-byte table 86 image with the key at 0, the resource at 4 and the record kind at 26,
// where 1 is role usage and 0 a cost item. The rest stays zero; for role usage, zero hours and
// zero percent are what ComputeProcessTotals replaces with defaults.
std::vector<uint8_t> CostImage(int32_t key, int32_t resource, uint8_t recordKind) {
    std::vector<uint8_t> r(54, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_i32(r.data(), 4, resource);
    r[26] = recordKind;
    return r;
}

// Reads table 86 back from the repository, not from the page list, so it shows what was really
// stored. Rows come in index order, which lets tests compare by position. The read's result is
// dropped; callers assert the row count before they index.
std::vector<std::vector<uint8_t>> StoredCostRecords() {
    std::vector<std::vector<uint8_t>> out;
    CopyRecordsInIndexOrder(86, 0, out);
    return out;
}

// Gives each test a new organisation and routes yearly hours to CalendarWorkingHoursPerYear. The
// helpers write raw records by byte offset. Most write to the organisation, but assignRole and
// addSubProcessElement write to the process that is current at the call, so the order of
// newProcess and SelectCurrentProcess decides where those records land.
class ProcessCostsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        ResetOrgServicesForTests();
        ResetProcessPageRecordsForTest();
        SetWorkingHoursPerYearHook(CalendarWorkingHoursPerYear);
    }
    // Clears the page lists, the organisation values and the hook before the base fixture ends.
    // Tests set the current currency, calendar and duration unit in OrgValues, which is shared
    // state and would otherwise reach the next test.
    void TearDown() override {
        ResetProcessPageRecordsForTest();
        ResetOrgValues();
        SetWorkingHoursPerYearHook(nullptr);
        ResetOrgServicesForTests();
        OrganisationFixture::TearDown();
    }

    // A calendar record (312 bytes) with weekday letters at 40, day length at 304, week at 308.
    static std::vector<uint8_t> Calendar(int32_t key, const char* letters, int hours, int minutes, int weekHours = 40) {
        std::vector<uint8_t> c(312, 0);
        bytes::store_i32(c.data(), 0, key);
        std::memcpy(c.data() + 40, letters, 7);
        // Hours go in the upper 16 bits and minutes in the lower: 7:45 is 7 × 65,536 + 45 =
        // 458,797. The week length has the same form without minutes.
        bytes::store_i32(c.data(), 304, (hours << 16) | minutes);
        bytes::store_i32(c.data(), 308, weekHours << 16);
        return c;
    }
    // Adds the calendar to table 8, then dayRecords rows to table 9, each tied to it by the
    // calendar's key at 0. The dates run from 1 January 2026, so the count should stay within 31.
    void addCalendar(const std::vector<uint8_t>& calendar, int dayRecords) {
        ASSERT_EQ(addOrgRecord(8, calendar), 0);
        for (int i = 0; i < dayRecords; ++i) {
            std::vector<uint8_t> day(46, 0);
            bytes::store_i32(day.data(), 0, bytes::load_i32(calendar.data(), 0));
            char date[32] = {};
            std::snprintf(date, sizeof date, "202601%02d", i + 1);
            std::memcpy(day.data() + 4, date, 8);
            ASSERT_EQ(addOrgRecord(9, day), 0);
        }
    }
    void setOrgCalendar(int32_t key) {
        uint8_t settings[416] = {};
        ASSERT_EQ(ReadOrgSettings(settings), 0);
        bytes::store_i32(settings, 3, key);
        ASSERT_EQ(WriteOrgSettings(settings), 0);
    }
    // A resource (218 bytes): kind 40, rate 41/45, per use 51, currency 55, calendar 59, one-time 196.
    void addResource(int32_t key, uint8_t kind, float rate, uint8_t rateUnit, int32_t currency, float perUse = 0,
                     float oneTime = 0) {
        std::vector<uint8_t> r(218, 0);
        bytes::store_i32(r.data(), 0, key);
        r[40] = kind;
        bytes::store_f32(r.data(), 41, rate);
        r[45] = rateUnit;
        bytes::store_f32(r.data(), 51, perUse);
        bytes::store_i32(r.data(), 55, currency);
        bytes::store_i32(r.data(), 59, 7);
        bytes::store_f32(r.data(), 196, oneTime);
        ASSERT_EQ(addOrgRecord(3, r), 0);
    }
    // The static counter gives each record its own key for the whole test run, because a resource
    // may have several unit records whose units are summed: 2.0 and 1.5 for role 50 make 3.5.
    void addUnits(int32_t resource, float units) {
        static int32_t nextKey = 1;
        std::vector<uint8_t> u(41, 0);
        bytes::store_i32(u.data(), 4, nextKey++);
        bytes::store_i32(u.data(), 8, resource);
        bytes::store_f32(u.data(), 17, units);
        ASSERT_EQ(addOrgRecord(4, u), 0);
    }
    void addCurrency(int32_t key, float rate) {
        std::vector<uint8_t> c(69, 0);
        bytes::store_i32(c.data(), 0, key);
        bytes::store_f32(c.data(), 45, rate);
        ASSERT_EQ(addOrgRecord(5, c), 0);
    }
    // A role assignment (47 bytes) of the current process: element 4, role 12, its kind 16.
    static void assignRole(int32_t key, int32_t element, int32_t role, uint8_t kind) {
        std::vector<uint8_t> a(47, 0);
        bytes::store_i32(a.data(), 0, key);
        bytes::store_i32(a.data(), 4, element);
        bytes::store_i32(a.data(), 12, role);
        a[16] = kind;
        ASSERT_EQ(WriteRepoRecordLocked(1, 21, a.data()), 0);
    }
    // A sub-process element (kind 4 at 350) standing for process `sub` (273).
    static void addSubProcessElement(int32_t key, int32_t sub) {
        std::vector<uint8_t> e(667, 0);
        bytes::store_i32(e.data(), 4, key);
        std::memset(e.data() + 12, ' ', 235);
        bytes::store_i32(e.data(), 273, sub);
        e[350] = 4;
        ASSERT_EQ(WriteRepoRecordLocked(1, 15, e.data()), 0);
        ASSERT_EQ(drawElementShape(key, 4), 0);
    }
    static void saveAndClose(int32_t id) {
        ASSERT_EQ(SaveProcess(id, true), 0);
        ASSERT_EQ(CloseProcess(id), 0);
    }
};

// Each N letter takes 52 days off a year of 365 and each day record one more. Two N letters and
// ten records leave 365 - 104 - 10 = 251 days, times 8 hours is 2,008. Seven N letters take 364
// days, which leaves one day of 8 hours. Minutes of the day length are dropped, so 7:45 counts as
// 7.
TEST_F(ProcessCostsTest, YearlyWorkingHoursOfCalendars) {
    struct Case {
        const char* letters;
        int hours, minutes, dayRecords;
        double expected;
    };
    const Case cases[] = {
        {"YYYYYNN", 8, 0, 10, 2008.0},  // 8 x (365 - 104 - 10)
        {"YYYYYNN", 7, 45, 0, 1827.0},  // whole hours only: 7 x 261
        {"YYYYYYY", 7, 30, 0, 2555.0},
        {"NNNNNNN", 8, 0, 0, 8.0 * 1},
    };
    int32_t key = 30;
    for (const Case& c : cases) {
        std::vector<uint8_t> calendar = Calendar(key, c.letters, c.hours, c.minutes);
        addCalendar(calendar, c.dayRecords);
        EXPECT_DOUBLE_EQ(CalendarWorkingHoursPerYear(calendar.data()), c.expected) << c.letters << " " << c.hours;
        ++key;
    }
}

// Key 999 names no calendar, so the fallback of 2,080 hours applies. Once calendar 7 exists and is
// set, its 251 days of 8 hours give 2,008.
TEST_F(ProcessCostsTest, OrganisationYearTakesItsCalendarOr2080) {
    setOrgCalendar(999);
    EXPECT_FLOAT_EQ(OrgYearlyWorkingHours(), 2080.0f);
    addCalendar(Calendar(7, "YYYYYNN", 8, 0), 10);
    setOrgCalendar(7);
    EXPECT_FLOAT_EQ(OrgYearlyWorkingHours(), 2008.0f);
}

TEST_F(ProcessCostsTest, VolumePerYearThroughTheDefaultCalendar) {
    addCalendar(Calendar(7, "YYYYYNN", 8, 0, 40), 1);  // 2,080 hours a year
    OrgValues().currentCalendar = 7;
    OrgValues().durationUnit = 1;
    struct Case {
        float volume;
        uint8_t unit;
        float expected;
    };
    // Rows are volume, unit and volume per year. Unit 0 multiplies by 52, unit 1 by 260, unit 2 by
    // 2,080 and unit 5 by 1: 10 in unit 0 gives 520, and so does 2 in unit 1.
    const Case cases[] = {{10, 0, 520}, {7, 5, 7}, {1, 2, 2080}, {2, 1, 520}, {0, 0, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> header(421, 0);
        bytes::store_f32(header.data(), 326, c.volume);
        header[330] = c.unit;
        EXPECT_NEAR(ProcessVolumePerYear(header.data()), c.expected, 0.01) << int(c.unit);
    }
    EXPECT_EQ(OrgValues().durationUnit, 1);
}

// Resource 60 costs 10 an hour in a currency of rate 2, resource 61 the same in the current
// currency of rate 1. The share is 10 × 2 × 50 / 4 × 0.01 = 2.5, and the rate doubles it for
// resource 60.
TEST_F(ProcessCostsTest, CostSharesOfCostItemsInTheCurrentCurrency) {
    addCalendar(Calendar(7, "YYYYYNN", 8, 0), 0);
    addCurrency(20, 2.0f);
    addCurrency(21, 1.0f);
    OrgValues().currentCurrency = 21;
    addResource(60, 2, 10.0f, 2, 20, 0, 300.0f);  // 10 an hour in currency 20
    addResource(61, 2, 10.0f, 2, 21);
    struct Case {
        int32_t resource;
        float expected;  // from a total of 1: 10 x 2 x 50 per hour over 4 per hour, x 0.01
    };
    // Resource 62 was never added: the call still returns 0 and leaves the total at 1.
    const Case cases[] = {{60, 1.0f + 2.5f * 2.0f}, {61, 1.0f + 2.5f}, {62, 1.0f}};
    for (const Case& c : cases) {
        CostRecordImage item{};
        bytes::store_i32(item.data(), 4, c.resource);
        bytes::store_f32(item.data(), 9, 2.0f);
        bytes::store_f32(item.data(), 13, 50.0f);
        float total = 1.0f;
        EXPECT_EQ(AddRoleCostShare(item, &total, 4.0f, 2), 0);
        EXPECT_NEAR(total, c.expected, 1e-4) << c.resource;
    }
    CostRecordImage item{};
    bytes::store_i32(item.data(), 4, 60);
    bytes::store_f32(item.data(), 9, 2.0f);
    bytes::store_f32(item.data(), 13, 50.0f);
    float total = 0.0f;
    AddPercentCostShare(item, &total);
    EXPECT_FLOAT_EQ(total, 300.0f);
}

// With no role assignment the rebuild drops the role-usage records 2 and 4. The cost items 1 and 3
// stay with their fields, here the 3.0 at offset 9.
TEST_F(ProcessCostsTest, WithoutRoleAssignmentsOnlyTheCostItemsStay) {
    const int32_t id = newProcess("Billing");
    ASSERT_NE(id, 0);
    for (auto [key, kind] : {std::pair<int32_t, uint8_t>{1, 0}, {2, 1}, {3, 0}, {4, 1}}) {
        std::vector<uint8_t> r = CostImage(key, 40 + key, kind);
        bytes::store_f32(r.data(), 9, 3.0f);
        ASSERT_EQ(WriteRepoRecordLocked(1, 86, r.data()), 0);
    }
    ComputeProcessTotals(id);
    std::vector<std::vector<uint8_t>> left = StoredCostRecords();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(bytes::load_i32(left[0].data(), 0), 1);
    EXPECT_EQ(bytes::load_i32(left[1].data(), 0), 3);
    EXPECT_FLOAT_EQ(bytes::load_f32(left[1].data(), 9), 3.0f);
    EXPECT_EQ(CurrentProcessId(), id);
}

// The rebuild reuses what is stored. Role 52 keeps its record 9 and gets the missing figures. Role
// 50 has no role-usage record, so a new one takes key 10, one above the highest; the cost item for
// the same resource does not count as one.
TEST_F(ProcessCostsTest, RoleAssignmentsMakeTheRoleUsageRecords) {
    addCalendar(Calendar(7, "YYYYYNN", 8, 0), 10);
    setOrgCalendar(7);  // 2,008 hours a year
    addUnits(50, 2.0f);
    addUnits(50, 1.5f);
    addUnits(52, 4.0f);
    const int32_t id = newProcess("Billing");
    assignRole(1, 1, 50, 2);
    assignRole(2, 1, 51, 3);  // not a role: no record
    assignRole(3, 2, 52, 2);
    std::vector<uint8_t> kept = CostImage(9, 52, 1);  // hours and % used 0: take the defaults
    ASSERT_EQ(WriteRepoRecordLocked(1, 86, kept.data()), 0);
    std::vector<uint8_t> item = CostImage(5, 50, 0);  // a cost item of the same resource stays
    ASSERT_EQ(WriteRepoRecordLocked(1, 86, item.data()), 0);

    ComputeProcessTotals(id);
    std::vector<std::vector<uint8_t>> records = StoredCostRecords();
    ASSERT_EQ(records.size(), 3u);
    struct Expect {
        int32_t key, role;
        uint8_t roleKind, recordKind;
        float used, hours, units;
    };
    // Rows stand in key order. The reused record 9 keeps role kind 0, whereas the new record 10
    // takes kind 2 from its assignment and 2.0 + 1.5 = 3.5 units.
    const Expect expected[] = {{5, 50, 0, 0, 0, 0, 0}, {9, 52, 0, 1, 100, 2008, 4}, {10, 50, 2, 1, 100, 2008, 3.5f}};
    for (size_t i = 0; i < 3; ++i) {
        const uint8_t* r = records[i].data();
        EXPECT_EQ(bytes::load_i32(r, 0), expected[i].key);
        EXPECT_EQ(bytes::load_i32(r, 4), expected[i].role);
        EXPECT_EQ(r[8], expected[i].roleKind);
        EXPECT_EQ(r[26], expected[i].recordKind);
        EXPECT_FLOAT_EQ(bytes::load_f32(r, 18), expected[i].used);
        EXPECT_FLOAT_EQ(bytes::load_f32(r, 22), expected[i].hours);
        EXPECT_FLOAT_EQ(bytes::load_f32(r, 27), expected[i].units);
    }
}

// Deliver holds one assignment of role 50 with 3 units and is reached through both Build and
// Check, so Assemble gets a single record with 6 units. The sub-processes are saved and closed,
// which makes the calculation open them itself, and it has to close them again. Calendar 999 does
// not exist, hence 2,080 hours.
TEST_F(ProcessCostsTest, SubProcessesReachedAlongTwoBranchesCountInBoth) {
    setOrgCalendar(999);
    addUnits(50, 3.0f);
    const int32_t d = newProcess("Deliver");
    assignRole(1, 1, 50, 2);
    saveAndClose(d);
    std::vector<int32_t> middle;
    for (const char* name : {"Build", "Check"}) {
        const int32_t id = newProcess(name);
        addSubProcessElement(1, d);
        saveAndClose(id);
        middle.push_back(id);
    }
    const int32_t a = newProcess("Assemble");
    addSubProcessElement(1, middle[0]);
    addSubProcessElement(2, middle[1]);

    ComputeProcessTotals(a);
    EXPECT_EQ(CurrentProcessId(), a);
    std::vector<std::vector<uint8_t>> records = StoredCostRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(bytes::load_i32(records[0].data(), 4), 50);
    EXPECT_FLOAT_EQ(bytes::load_f32(records[0].data(), 27), 6.0f);
    EXPECT_FLOAT_EQ(bytes::load_f32(records[0].data(), 22), 2080.0f);
    uint8_t record[734] = {};
    for (int32_t id : {d, middle[0], middle[1]}) EXPECT_NE(ReadOpenProcessRecord(id, record), 0) << id;
}

// Assemble leads to Build, and Build leads back to Assemble and to itself. The walk has to end and
// count the assignment in Build once, so 3 units remain.
TEST_F(ProcessCostsTest, ASubProcessLeadingBackEnds) {
    addUnits(50, 3.0f);
    const int32_t a = newProcess("Assemble");
    ASSERT_EQ(SaveProcess(a, true), 0);
    const int32_t b = newProcess("Build");
    addSubProcessElement(1, a);
    addSubProcessElement(2, b);  // itself
    assignRole(1, 1, 50, 2);
    saveAndClose(b);
    // newProcess made Build current, and addSubProcessElement writes to the current process.
    // Assemble has to be selected again to receive the element.
    ASSERT_EQ(SelectCurrentProcess(a), 0);
    addSubProcessElement(1, b);

    ComputeProcessTotals(a);
    EXPECT_EQ(CurrentProcessId(), a);
    std::vector<std::vector<uint8_t>> records = StoredCostRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FLOAT_EQ(bytes::load_f32(records[0].data(), 27), 3.0f);
}

TEST_F(ProcessCostsTest, PageListsHoldEveryRecord) {
    const int32_t id = newProcess("Billing");
    ASSERT_NE(id, 0);
    for (int32_t key = 1; key <= 250; ++key) {
        std::vector<uint8_t> r = CostImage(key, 100 + key, static_cast<uint8_t>(key % 2));
        ASSERT_EQ(WriteRepoRecordLocked(1, 86, r.data()), 0);
        std::vector<uint8_t> v(56, 0);
        bytes::store_i32(v.data(), 0, key);
        bytes::store_i32(v.data(), 4, 500 + key);
        ASSERT_EQ(WriteRepoRecordLocked(1, 64, v.data()), 0);
    }
    ASSERT_EQ(LoadProcessCostRecords(), 0);
    ASSERT_EQ(LoadProcessValueRecords(), 0);
    ProcessPageRecords& lists = ProcessPageRecordState();
    ASSERT_EQ(lists.costs.size(), 250u);
    ASSERT_EQ(lists.values.size(), 250u);
    EXPECT_EQ(bytes::load_i32(lists.costs[249].data(), 0), 250);
    EXPECT_EQ(bytes::load_i32(lists.values[249].data(), 4), 750);

    // Removes the row with key 1, so the next line changes the row with key 2. The row appended
    // afterwards has key 0, which StoreProcessCostRecords replaces in the list by 251, one above
    // the highest key.
    lists.costs.erase(lists.costs.begin());
    bytes::store_f32(lists.costs[0].data(), 9, 2.5f);
    CostRecordImage added{};
    bytes::store_i32(added.data(), 4, 77);
    lists.costs.push_back(added);
    ASSERT_EQ(StoreProcessCostRecords(), 0);
    EXPECT_EQ(bytes::load_i32(lists.costs.back().data(), 0), 251);
    // Storing also deletes: 250 rows less one plus one leaves 250, starting at key 2 and ending
    // with the added resource 77.
    std::vector<std::vector<uint8_t>> stored = StoredCostRecords();
    ASSERT_EQ(stored.size(), 250u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 0), 2);
    EXPECT_FLOAT_EQ(bytes::load_f32(stored[0].data(), 9), 2.5f);
    EXPECT_EQ(bytes::load_i32(stored[249].data(), 4), 77);
}

// Elements 1 and 2 last 3 hours and 1 hour, and each has role 50 assigned. That gives 4 hours at
// 20 plus two uses at 5, 90 in all. The hours go to offset 0 of the figures, the cost to 44 and
// the currency key to 48.
TEST_F(ProcessCostsTest, ProcessCostTotalsFromRoleAssignments) {
    addCalendar(Calendar(7, "YYYYYNN", 8, 0), 0);
    addCurrency(21, 1.0f);
    OrgValues().currentCurrency = 21;
    OrgValues().currentCalendar = 7;
    addResource(50, 2, 20.0f, 2, 21, 5.0f);  // 20 an hour and 5 a use
    const int32_t id = newProcess("Billing");
    for (int32_t key : {1, 2}) {
        std::vector<uint8_t> e(667, 0);
        bytes::store_i32(e.data(), 4, key);
        bytes::store_f32(e.data(), 263, key == 1 ? 3.0f : 1.0f);
        e[267] = 2;
        bytes::store_i32(e.data(), 268, 7);
        e[350] = 1;
        ASSERT_EQ(WriteRepoRecordLocked(1, 15, e.data()), 0);
        assignRole(key, key, 50, 2);
    }
    ProcessPageRecordState().costs.push_back({});
    // The reference is used only until the next push_back, which may move the list's entries.
    CostRecordImage& usage = ProcessPageRecordState().costs.back();
    bytes::store_i32(usage.data(), 4, 50);
    usage[26] = 1;
    ProcessPageRecordState().costs.push_back({});  // a cost item counts nothing
    std::vector<uint8_t> figures(52, 0xAB);
    ComputeProcessCostTotals(figures.data());
    EXPECT_NEAR(bytes::load_f32(figures.data(), 0), 4.0f, 1e-4);
    EXPECT_NEAR(bytes::load_f32(figures.data(), 44), 4 * 20.0f + 2 * 5.0f, 1e-3);
    EXPECT_EQ(bytes::load_i32(figures.data(), 48), 21);
    EXPECT_EQ(figures[4], 0xAB);  // the caller's bytes stay
    // The assignments are still stored, but with no role usage in the page list both totals are
    // set to 0 and do not keep the earlier figures.
    ProcessPageRecordState().costs.clear();
    ComputeProcessCostTotals(figures.data());
    EXPECT_FLOAT_EQ(bytes::load_f32(figures.data(), 0), 0.0f);
    EXPECT_FLOAT_EQ(bytes::load_f32(figures.data(), 44), 0.0f);
    EXPECT_EQ(CurrentProcessId(), id);
}

// The result tells how to undo the switch: 0 when nothing had to change or a closed process was
// opened, 10 when the process was already open, -1 when there is no such process.
// RestoreCurrentProcess takes that code back and closes the process for 0 but leaves it open for
// 10.
TEST_F(ProcessCostsTest, OpeningAProcessForAQuery) {
    const int32_t closed = newProcess("Archive");
    saveAndClose(closed);
    const int32_t open = newProcess("Review");
    ASSERT_EQ(SaveProcess(open, true), 0);
    const int32_t current = newProcess("Billing");
    uint8_t record[734] = {};

    EXPECT_EQ(OpenProcessForQuery(0, current), 0);
    EXPECT_EQ(OpenProcessForQuery(current, current), 0);
    EXPECT_EQ(CurrentProcessId(), current);

    EXPECT_EQ(OpenProcessForQuery(closed, current), 0);
    EXPECT_EQ(CurrentProcessId(), closed);
    RestoreCurrentProcess(closed, current, 0);
    EXPECT_EQ(CurrentProcessId(), current);
    EXPECT_NE(ReadOpenProcessRecord(closed, record), 0);

    EXPECT_EQ(OpenProcessForQuery(open, current), 10);
    EXPECT_EQ(CurrentProcessId(), open);
    RestoreCurrentProcess(open, current, 10);
    EXPECT_EQ(CurrentProcessId(), current);
    EXPECT_EQ(ReadOpenProcessRecord(open, record), 0);

    EXPECT_EQ(OpenProcessForQuery(999, current), -1);
    EXPECT_EQ(CurrentProcessId(), current);
}

TEST_F(ProcessCostsTest, NoSimulatedFiguresWithoutReports) {
    std::vector<uint8_t> figures(52, 0x5A);
    EXPECT_EQ(ReadSimulatedCostFromReport(figures.data()), -1);
    EXPECT_EQ(figures, std::vector<uint8_t>(52, 0x5A));
}

}  // namespace

namespace {

// The two rows differ only in kind. The role-usage row gives 3.5 units × 2,000 hours × 50 percent
// = 3,500; counting the cost item too would give 7,000. The start value of -1 shows that the
// result is assigned, not added.
TEST_F(ProcessCostsTest, RoleCapacityOfTheListedRoleUsage) {
    addUnits(50, 2.0f);
    addUnits(50, 1.5f);
    ProcessPageRecords& lists = ProcessPageRecordState();
    for (uint8_t kind : {1, 0}) {
        CostRecordImage r{};
        bytes::store_i32(r.data(), 4, 50);
        bytes::store_f32(r.data(), 18, 50.0f);
        bytes::store_f32(r.data(), 22, 2000.0f);
        r[26] = kind;
        lists.costs.push_back(r);
    }
    float capacity = -1.0f;
    SumRoleUsageCapacity(&capacity);
    EXPECT_FLOAT_EQ(capacity, 3.5f * 2000.0f * 0.5f);
}

// Both totals are added to the caller's values, hence the starts of 1 and 2. Archive is closed and
// read from storage: cost 90, and 90 / 3 = 30 per task. Review is read from its open record; with
// a task count of 0 it adds 40 to the cost and nothing per task. Ids 999 and 0 are skipped.
TEST_F(ProcessCostsTest, SubProcessCostsFromOpenAndStoredProcesses) {
    auto setFigures = [](int32_t id, float cost, int32_t tasks) {
        uint8_t record[734] = {};
        ASSERT_EQ(ReadOpenProcessRecord(id, record), 0);
        bytes::store_f32(record, 484, cost);
        bytes::store_i32(record, 420, tasks);
        ASSERT_EQ(WriteOpenProcessRecord(id, record), 0);
    };
    const int32_t stored = newProcess("Archive");
    setFigures(stored, 90.0f, 3);
    saveAndClose(stored);
    const int32_t open = newProcess("Review");
    setFigures(open, 40.0f, 0);
    const int32_t current = newProcess("Billing");
    addSubProcessElement(1, stored);
    addSubProcessElement(2, open);
    addSubProcessElement(3, 999);  // neither open nor stored
    addSubProcessElement(4, 0);
    float cost = 1.0f, perTask = 2.0f;
    SumSubProcessTotals(&cost, &perTask);
    EXPECT_FLOAT_EQ(cost, 1.0f + 90.0f + 40.0f);
    EXPECT_FLOAT_EQ(perTask, 2.0f + 30.0f);
    EXPECT_EQ(CurrentProcessId(), current);
}

}  // namespace

namespace {

// The needed time is 1,000 a year × 2 hours = 2,000 hours. Against a role capacity of 2 units ×
// 2,000 hours × 100 percent = 4,000 the burden is 50 percent. While the list holds no role usage
// there is nothing to divide by, and the result is 2,000 × 100.
TEST_F(ProcessCostsTest, BurdenPercentageOfTheRoleHours) {
    addUnits(50, 2.0f);
    std::vector<uint8_t> header(421, 0);
    bytes::store_f32(header.data(), 326, 1000.0f);
    header[330] = 5;  // per year
    std::vector<uint8_t> figures(52, 0);
    bytes::store_f32(figures.data(), 0, 2.0f);
    // No role usage: the needed hours × 100 as they are.
    EXPECT_FLOAT_EQ(ProcessBurdenPercentage(header.data(), figures.data()), 200000.0f);
    CostRecordImage r{};
    bytes::store_i32(r.data(), 4, 50);
    bytes::store_f32(r.data(), 18, 100.0f);
    bytes::store_f32(r.data(), 22, 2000.0f);
    r[26] = 1;
    ProcessPageRecordState().costs.push_back(r);
    EXPECT_FLOAT_EQ(ProcessBurdenPercentage(header.data(), figures.data()), 50.0f);  // 2,000 of 4,000 hours
}

}  // namespace
