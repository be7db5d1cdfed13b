// The record query engine on a fixture catalogue: selection by criteria and filters, highlight sets,
// column limits, re-queries and sorting by three keys.
#include "app/tables/table_query.h"

#include "app/base/org_values.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/tests/view_catalogue_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class TableQueryTest : public ViewCatalogueFixture {
protected:
    void TearDown() override {
        FreeTableQuery(query_);
        ViewCatalogueFixture::TearDown();
    }
    int32_t run(uint8_t flags) {
        query_.flags = flags;
        std::memcpy(query_.viewNumber, "010", 4);
        return RunTableQuery(query_);
    }
    std::vector<int32_t> keys() const {
        std::vector<int32_t> out;
        const auto* p = static_cast<const uint8_t*>(GlobalLock(query_.rowKeys));
        for (int32_t i = 0; i < query_.rowCount; ++i) out.push_back(bytes::load_i32(p, static_cast<size_t>(i) * 4));
        GlobalUnlock(query_.rowKeys);
        return out;
    }
    std::vector<int32_t> styles() const {
        std::vector<int32_t> out;
        const auto* p = static_cast<const uint8_t*>(GlobalLock(query_.rowStyles));
        for (int32_t i = 0; i < query_.rowCount; ++i) out.push_back(bytes::load_i32(p, static_cast<size_t>(i) * 4));
        GlobalUnlock(query_.rowStyles);
        return out;
    }
    TableQuery query_;
};

TEST_F(TableQueryTest, NoCriteria_ReturnsEveryRecordInIndexOrderWithItsColumns) {
    standardView();
    account(3, "Third", 3.5f, 30);
    account(1, "First", 1.5f, 10);
    account(2, "Second", 2.5f, 20);
    ASSERT_EQ(run(0x0F), 0);
    EXPECT_EQ(keys(), (std::vector<int32_t>{1, 2, 3}));
    // Columns 005 key (4), 001 name (36 + 1), 002 amount (4), 003 whole (4).
    ASSERT_EQ(query_.columnCount, 4);
    ASSERT_EQ(query_.rowLength, 49);
    const auto* rows = static_cast<const uint8_t*>(GlobalLock(query_.rows));
    EXPECT_EQ(bytes::load_i32(rows, 0), 1);
    EXPECT_EQ(bytes::load_trimmed(rows, 4, 37), "First");
    EXPECT_FLOAT_EQ(bytes::load_f32(rows, 41), 1.5f);
    EXPECT_EQ(bytes::load_i32(rows, 45), 10);
    EXPECT_EQ(bytes::load_i32(rows, 3 * 49), 0) << "a zero row closes the rows";
    GlobalUnlock(query_.rows);
}

TEST_F(TableQueryTest, Within_KeepsNeitherBound) {
    standardView("001");
    criteriaSet("010", "001", 0, {{"002", 6, F32(10.0f), F32(20.0f), 0}});
    account(1, "Low", 10.0f, 0);
    account(2, "Middle", 15.0f, 0);
    account(3, "High", 20.0f, 0);
    ASSERT_EQ(run(0x0F), 0);
    EXPECT_EQ(keys(), (std::vector<int32_t>{2}));
}

// Each comparison against 15 over the amounts 10, 15 and 20: the equal value decides the operators
// that include or exclude their bound.
TEST_F(TableQueryTest, Comparisons_AtTheirValueAndEitherSide) {
    standardView();
    account(1, "Ten", 10.0f, 0);
    account(2, "Fifteen", 15.0f, 0);
    account(3, "Twenty", 20.0f, 0);
    const struct {
        uint8_t op;
        const char* set;
        std::vector<int32_t> keys;
    } cases[] = {
        {1, "101", {2}},    // equal
        {2, "102", {3}},    // greater
        {3, "103", {2, 3}}, // at least
        {4, "104", {1}},    // less
        {5, "105", {1, 2}}, // at most
        {7, "107", {1, 3}}, // not equal
        {9, "109", {}},     // no such operator
    };
    for (const auto& c : cases) {
        criteriaSet("010", c.set, 0, {{"002", c.op, F32(15.0f), {}, 0}});
        std::memcpy(query_.secondSet, c.set, 4);
        ASSERT_EQ(run(0x7F), 0) << int(c.op);
        EXPECT_EQ(keys(), c.keys) << int(c.op);
    }
}

// A date without a time against a date-time field takes in the whole day: the 11th runs from 00:00
// to 23:59.
TEST_F(TableQueryTest, DateOnlyBoundsOnADateTimeField_CoverTheWholeDay) {
    standardView();
    catalogueField("007", "006", 4, 12, 6);
    viewField("010", "006", "000", "006", 6, 12, "Stamp");
    const char* stamps[] = {"202603100800", "202603110000", "202603112359", "202603120000"};
    for (int32_t key = 1; key <= 4; ++key) {
        std::vector<uint8_t> r(79, 0);
        bytes::store_i32(r.data(), 0, key);
        std::memcpy(r.data() + 4, stamps[key - 1], 12);
        bytes::store_padded(r.data(), 20, 36, "Stamped");
        add(7, r);
    }
    auto date = [](const char* text) {
        std::vector<uint8_t> v(12, 0);
        std::memcpy(v.data(), text, std::strlen(text));
        return v;
    };
    const struct {
        uint8_t op;
        const char* set;
        const char* second;
        std::vector<int32_t> keys;
        const char* first = "20260311";
    } cases[] = {
        {1, "201", "", {2, 3}},
        {2, "202", "", {4}},
        {3, "203", "", {2, 3, 4}},
        {4, "204", "", {1}},
        {5, "205", "", {1, 2, 3}},
        {6, "206", "20260312", {2, 3, 4}},  // within the 11th and the 12th, both whole
        // A bound with its time is taken as written.
        {3, "207", "", {3, 4}, "202603111200"},
        {6, "208", "202603112359", {1, 2}, "20260310"},
    };
    for (const auto& c : cases) {
        criteriaSet("010", c.set, 0, {{"006", c.op, date(c.first), *c.second ? date(c.second) : std::vector<uint8_t>{}, 0}});
        std::memcpy(query_.secondSet, c.set, 4);
        ASSERT_EQ(run(0x7F), 0) << int(c.op);
        EXPECT_EQ(keys(), c.keys) << int(c.op);
    }
}

TEST_F(TableQueryTest, AandBorC_IsAandBorCGroupedFromTheRight) {
    standardView("001");
    // A: whole = 1 and B: amount = 5 or C: amount = 7.
    criteriaSet("010", "001", 0,
                {{"003", 1, I32(1), {}, 2}, {"002", 1, F32(5.0f), {}, 1}, {"002", 1, F32(7.0f), {}, 0}});
    account(1, "A and B", 5.0f, 1);
    account(2, "A and C", 7.0f, 1);
    account(3, "B only", 5.0f, 2);
    account(4, "C only", 7.0f, 2);  // (A and B) or C would keep it
    ASSERT_EQ(run(0x0F), 0);
    EXPECT_EQ(keys(), (std::vector<int32_t>{1, 2}));
}

TEST_F(TableQueryTest, SecondSet_FiltersOnlyWhenLoaded) {
    standardView();
    criteriaSet("010", "002", 0, {{"003", 2, I32(15), {}, 0}});
    account(1, "Ten", 0, 10);
    account(2, "Twenty", 0, 20);
    std::memcpy(query_.secondSet, "002", 4);
    ASSERT_EQ(run(0x0F), 0);
    EXPECT_EQ(keys().size(), 2u) << "not loaded, the second set accepts every record";
    ASSERT_EQ(run(0x7F), 0);
    EXPECT_EQ(keys(), (std::vector<int32_t>{2}));
}

// A criterion on a coded field whose value is asked as the query runs: the prompt is given the
// field's code list, and the code it answers selects the records.
TEST_F(TableQueryTest, PromptedCodedField_IsAskedWithItsCodeListAndFiltersByTheAnsweredCode) {
    static std::string askedList;
    static int32_t askedKind = 0;
    askedList.clear();
    SetFilterValuesPrompt([](int32_t kind, const char* codeList, const char* prompts[2], uint8_t* values[2], int32_t) {
        askedKind = kind;
        askedList = codeList;
        EXPECT_STREQ(prompts[0], "Which kind?");
        values[0][0] = 2;
        values[0][1] = 0;
        return true;
    });
    standardView("001");
    const std::string prompt = "Which kind?";
    criteriaSet("010", "001", 0, {{"004", 1, std::vector<uint8_t>(prompt.begin(), prompt.end()), {}, 0, 3}});
    account(1, "Asset", 0, 0, 1);
    account(2, "Liability", 0, 0, 2);
    account(3, "Loan", 0, 0, 2);
    ASSERT_EQ(run(0x0F), 0);
    SetFilterValuesPrompt(nullptr);
    EXPECT_EQ(askedKind, 99);
    EXPECT_EQ(askedList, "001");
    EXPECT_EQ(keys(), (std::vector<int32_t>{2, 3}));
}

TEST_F(TableQueryTest, HighlightSets_FromFiveHundredOnly_FirstMatchWins) {
    standardView();
    criteriaSet("010", "499", 7, {});
    criteriaSet("010", "500", 9, {{"003", 2, I32(15), {}, 0}});
    criteriaSet("010", "501", 11, {});
    account(1, "Ten", 0, 10);
    account(2, "Twenty", 0, 20);
    ASSERT_EQ(run(0x0F), 0);
    EXPECT_EQ(styles(), (std::vector<int32_t>{11, 9}));
}

TEST_F(TableQueryTest, MoreThanAHundredColumns_AreCutToAHundred) {
    standardView();
    account(1, "One", 0, 0);
    HGLOBAL codes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 101 * 4);
    auto* p = static_cast<uint8_t*>(GlobalLock(codes));
    for (int i = 0; i < 101; ++i) std::memcpy(p + i * 4, "003", 4);
    GlobalUnlock(codes);
    query_.columnCodes = codes;
    query_.columnCount = 101;
    ASSERT_EQ(run(0x23), 0);
    EXPECT_EQ(query_.columnCount, 100);
    EXPECT_EQ(query_.rowLength, 400);
}

TEST_F(TableQueryTest, Requery_DropsDeletedRowsAndFailureKeepsThePreviousResult) {
    standardView();
    for (int32_t k = 1; k <= 3; ++k) account(k, "Row", 0, k);
    ASSERT_EQ(run(0x0F), 0);
    RepoTableLock indexed(7, 0);
    std::vector<uint8_t> gone;
    const int32_t two = 2;
    ASSERT_EQ(FindFirstRecord(7, 0, &two, gone), 0);
    ASSERT_EQ(DeleteRepoRecord(7, gone.data(), 0), 0);
    ASSERT_EQ(run(0xA2 | 0x20), 0);
    EXPECT_EQ(keys(), (std::vector<int32_t>{1, 3}));

    std::memcpy(query_.viewNumber, "011", 4);
    query_.flags = 0x0F;
    EXPECT_EQ(RunTableQuery(query_), 1) << "a view without definition fails";
    EXPECT_EQ(keys(), (std::vector<int32_t>{1, 3}));
}

TEST_F(TableQueryTest, ThreeKeys_OrderByTheNextKeyOnTies_DescendingReversesOnlyItself) {
    standardView("", {{"003", 0}, {"002", 0}, {"001", 1}});
    account(1, "Bravo", 2.0f, 5);
    account(2, "alpha", 1.0f, 5);
    account(3, "Charlie", 1.0f, 5);
    account(4, "Delta", 2.0f, 5);
    ASSERT_EQ(run(0x0F), 0);
    // Key 1 ties everywhere; key 2 ascending; key 3 names descending, case ignored.
    EXPECT_EQ(keys(), (std::vector<int32_t>{3, 2, 4, 1}));
}

TEST_F(TableQueryTest, NegativeWholeNumbers_SortByTheirDigits) {
    standardView("", {{"003", 0}});
    account(1, "Minus twelve", 0, -12);
    account(2, "Minus five", 0, -5);
    ASSERT_EQ(run(0x0F), 0);
    EXPECT_EQ(keys(), (std::vector<int32_t>{2, 1}));
}

TEST_F(TableQueryTest, FormulaField_DividesAndAnIntegerDivisionByZeroStaysEmpty) {
    standardView();
    // Formula 020: whole / whole of field 003 ... over key: key / whole.
    viewField("010", "020", "99", "020", 1, 4, "@Ratio");
    std::vector<uint8_t> step(88, 0);
    bytes::store_text(step.data(), 0, 4, "010");
    bytes::store_text(step.data(), 4, 4, "020");
    std::memcpy(step.data() + 8, "00", 2);
    step[11] = 3;
    step[12] = '1';
    step[13] = 1;
    bytes::store_text(step.data(), 14, 4, "005");
    step[50] = '1';
    step[51] = 1;
    bytes::store_text(step.data(), 52, 4, "003");
    add(42, step);
    account(8, "Eight", 0, 2);
    account(9, "Nine", 0, 0);
    HGLOBAL codes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
    std::memcpy(GlobalLock(codes), "020", 4);
    GlobalUnlock(codes);
    query_.columnCodes = codes;
    query_.columnCount = 1;
    ASSERT_EQ(run(0x23), 0);
    ASSERT_EQ(query_.rowCount, 2);
    const auto* rows = static_cast<const uint8_t*>(GlobalLock(query_.rows));
    EXPECT_EQ(bytes::load_i32(rows, 0), 4);
    EXPECT_EQ(bytes::load_i32(rows, 4), 0);
    GlobalUnlock(query_.rows);
}

TEST_F(TableQueryTest, DurationsAndCostRates_ShowInTheOrganisationsUnitUnlessShownAsStored) {
    standardView();
    // A duration at byte 69 (value, unit, calendar) and a cost rate at byte 4 (amount, currency,
    // unit, calendar) of the fixture's rows.
    catalogueField("007", "006", 69, 9, 7);
    catalogueField("007", "007", 4, 13, 8);
    viewField("010", "006", "000", "006", 7, 9, "Time");
    viewField("010", "007", "000", "007", 8, 13, "Rate");
    auto row = [&](int32_t key, float time, uint8_t timeUnit, float rate, uint8_t rateUnit) {
        std::vector<uint8_t> r(79, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_f32(r.data(), 4, rate);
        bytes::store_i32(r.data(), 8, 1);
        r[12] = rateUnit;
        bytes::store_i32(r.data(), 13, 77);
        bytes::store_padded(r.data(), 20, 36, "Row");
        bytes::store_f32(r.data(), 69, time);
        r[73] = timeUnit;
        bytes::store_i32(r.data(), 74, 77);
        add(7, r);
    };
    // Calendar 77: 8 hours a day, 40 a week (packed hours and minutes).
    std::vector<uint8_t> calendar(312, 0);
    bytes::store_i32(calendar.data(), 0, 77);
    bytes::store_i32(calendar.data(), 304, 8 << 16);
    bytes::store_i32(calendar.data(), 308, 40 << 16);
    ASSERT_EQ(RunRepoRequest(repo_op::LoadAndIndex, 8, 0, 0, nullptr).status, 0);
    add(8, calendar);
    OrgValues().currentCalendar = 77;
    row(1, 2.0f, 1, 80.0f, 1);  // 2 days; 80 per day
    row(2, 3.0f, 4, 5.0f, 4);   // no unit: the organisation's own
    OrgValues().durationUnit = 2;  // hours
    const int32_t rowLength = 9 + 13;
    auto rows = [&]() {
        HGLOBAL codes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
        std::memcpy(GlobalLock(codes), "006\0" "007", 8);
        GlobalUnlock(codes);
        if (query_.columnCodes) GlobalFree(query_.columnCodes);
        query_.columnCodes = codes;
        query_.columnCount = 2;
        EXPECT_EQ(run(0x23), 0);
        EXPECT_EQ(query_.rowLength, rowLength);
        std::vector<uint8_t> out(static_cast<size_t>(2 * rowLength));
        std::memcpy(out.data(), GlobalLock(query_.rows), out.size());
        GlobalUnlock(query_.rows);
        return out;
    };

    OrgValues().unitsOfOutput = 0;  // Unify
    std::vector<uint8_t> r = rows();
    EXPECT_FLOAT_EQ(bytes::load_f32(r.data(), 0), 16.0f) << "2 days of 8 hours";
    EXPECT_EQ(r[4], 2);
    EXPECT_EQ(bytes::load_i32(r.data(), 5), 77);
    EXPECT_FLOAT_EQ(bytes::load_f32(r.data(), 9), 10.0f) << "80 per day is 10 per hour";
    EXPECT_EQ(r[17], 2);
    EXPECT_FLOAT_EQ(bytes::load_f32(r.data(), rowLength), 3.0f);
    EXPECT_EQ(r[rowLength + 4], 2) << "no unit counts as the organisation's";
    EXPECT_FLOAT_EQ(bytes::load_f32(r.data(), rowLength + 9), 5.0f);

    OrgValues().unitsOfOutput = 1;  // As Inputs
    r = rows();
    EXPECT_FLOAT_EQ(bytes::load_f32(r.data(), 0), 2.0f);
    EXPECT_EQ(r[4], 1);
    EXPECT_FLOAT_EQ(bytes::load_f32(r.data(), 9), 80.0f);
    EXPECT_EQ(r[17], 1);
    EXPECT_EQ(r[rowLength + 4], 4);
}

TEST_F(TableQueryTest, ProcessElements_SortedRowsAreGroupedUnderTheirTopLevelParent) {
    ASSERT_NE(newProcess("Grouping"), 0);
    // Own field codes: the shipped catalogue already describes table 15.
    catalogueField("015", "901", 4, 4, 1);
    catalogueField("015", "902", 12, 35, 0);
    view("090", "Elements", "015", 1, "", "090", {{"002", 0}});
    viewField("090", "001", "000", "901", 1, 4, "Id");
    viewField("090", "002", "000", "902", 0, 35, "Name");
    layout("090", "090", "Elements Layout", {"002"});
    auto element = [](int32_t parent, int32_t id, const char* name) {
        std::vector<uint8_t> e(667, 0);
        bytes::store_i32(e.data(), 0, parent);
        bytes::store_i32(e.data(), 4, id);
        bytes::store_padded(e.data(), 12, 35, name);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
    };
    element(0, 10, "Zulu");
    element(10, 11, "Bravo");
    element(0, 20, "Alpha");
    element(20, 21, "Yankee");
    element(20, 22, "Charlie");
    element(99, 30, "Delta");  // its parent is not a row
    element(11, 40, "Echo");   // a grandchild: only direct children follow their parent
    query_.flags = 0x0F;
    std::memcpy(query_.viewNumber, "090", 4);
    ASSERT_EQ(RunTableQuery(query_), 0);
    // Sorted: Alpha, Bravo, Charlie, Delta, Echo, Yankee, Zulu; then each top-level row takes its
    // children along, the rest follow in sorted order.
    EXPECT_EQ(keys(), (std::vector<int32_t>{20, 22, 21, 10, 11, 30, 40}));
    query_.flags = 0x02;  // no sort: index order, no grouping
    ASSERT_EQ(RunTableQuery(query_), 0);
    EXPECT_EQ(keys(), (std::vector<int32_t>{10, 11, 20, 21, 22, 30, 40}));
}

}  // namespace
