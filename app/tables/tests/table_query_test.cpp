// The record query engine on a fixture catalogue: selection by criteria and filters, highlight sets,
// column limits, re-queries and sorting by three keys.
#include "app/tables/table_query.h"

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

}  // namespace
