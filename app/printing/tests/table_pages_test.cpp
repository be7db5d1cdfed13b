// Cutting a table into printed pages: page order of row and column pages, rows and their sub and
// grand totals on row pages, repeated break values, narrow break columns and column pages.
#include "app/printing/gantt_printing.h"
#include "app/printing/table_pages.h"

#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kUnit = 10;  // character width of the grid

// A table of a text column "Region" (8 bytes) and a whole-number column "Amount".
TableLayout Regions(const std::vector<std::pair<const char*, int32_t>>& rows, int32_t regionWidth = 14 * kUnit) {
    TableLayout t;
    t.headingHeight = 20;
    t.rowHeight = 10;
    t.columns = {{0, 0, 8, regionWidth, "Region"}, {1, 8, 4, 10 * kUnit, "Amount"}};
    t.rowLength = 12;
    t.rowCount = static_cast<int32_t>(rows.size());
    t.rows.assign(rows.size() * 12, ' ');
    for (size_t i = 0; i < rows.size(); ++i) {
        std::memcpy(t.rows.data() + i * 12, rows[i].first, std::strlen(rows[i].first));
        bytes::store_i32(t.rows.data(), i * 12 + 8, rows[i].second);
    }
    t.rowFonts.assign(rows.size(), 0);
    return t;
}

TotalsSpec ByRegion(bool repeat, bool grand = true, bool titles = true) {
    TotalsSpec s;
    s.breaks[0] = 0;
    s.breakCount = 1;
    s.data[0] = 1;
    s.dataCount = 1;
    s.repeatFields = repeat;
    s.grandTotal = grand;
    s.titleForTotals = titles;
    return s;
}

// Each line as "<region>|<amount>", totals prefixed with "S:" or "G:".
std::vector<std::vector<std::string>> Shown(const std::vector<std::vector<TableGridLine>>& pages) {
    std::vector<std::vector<std::string>> out;
    for (const auto& page : pages) {
        out.emplace_back();
        for (const TableGridLine& l : page) {
            const char* prefix = l.kind == TableGridLine::SubTotal ? "S:" : l.kind == TableGridLine::GrandTotal ? "G:" : "";
            out.back().push_back(prefix + l.cells[0] + "|" + l.cells[1]);
        }
    }
    return out;
}

using Pages = std::vector<std::vector<std::string>>;

TEST(TablePages, PageOrder_DownThenOverRunsTheRowPagesFirst_AcrossThenDownAlternatesColumns) {
    // 2.5 pages of rows: 5 rows at 2 a page.
    const TableLayout t = Regions({{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}});
    const auto rows = PlanTableRowPages(t, TotalsSpec{}, 2, kUnit);
    ASSERT_EQ(rows.size(), 3u);
    // Two column pages: the printable width holds one column.
    const auto columns = SplitTableColumnPages(t, TotalsSpec{}, 14 * kUnit, kUnit);
    ASSERT_EQ(columns, (std::vector<std::vector<int32_t>>{{0}, {1}}));
    struct Case { int32_t order; std::vector<std::pair<int32_t, int32_t>> pages; };
    const Case cases[] = {
        {0, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
        {1, {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}},
    };
    for (const Case& c : cases) {
        for (int32_t n = 1; n <= 6; ++n) {
            int32_t row = 0, column = 0;
            SplitTablePageNumber(n, 3, 2, c.order, &row, &column);
            EXPECT_EQ(std::make_pair(row, column), c.pages[static_cast<size_t>(n - 1)]) << "order " << c.order << " n " << n;
            EXPECT_EQ(TablePageSequence(row, column, 3, 2, c.order), n);
        }
    }
}

TEST(TablePages, RepeatFieldsOff_ShowsABreakValueOnTheRunsFirstRowAndOnEachPagesFirstRow) {
    const TableLayout t = Regions({{"A", 1}, {"A", 2}, {"A", 3}, {"A", 4}, {"A", 5}, {"B", 6}});
    EXPECT_EQ(Shown(PlanTableRowPages(t, ByRegion(false), 4, kUnit)),
              (Pages{{"A|1", "|2", "|3", "|4"}, {"A|5", "S:Sub Total|15"}, {"B|6", "S:Sub Total|6", "G:Grand Total|21"}}));
    // Repeated: every row keeps its value.
    EXPECT_EQ(Shown(PlanTableRowPages(t, ByRegion(true), 4, kUnit))[0], (std::vector<std::string>{"A|1", "A|2", "A|3", "A|4"}));
}

TEST(TablePages, GroupEndingOnAPagesRow_ClosesThereWithTwoLinesLeft_ElseOnTheNextPage) {
    const TableLayout t = Regions({{"A", 1}, {"A", 2}, {"A", 3}, {"B", 4}});
    // Five lines a page: after "A|3" two lines are left, the sub total stays.
    EXPECT_EQ(Shown(PlanTableRowPages(t, ByRegion(true, false, true), 5, kUnit)),
              (Pages{{"A|1", "A|2", "A|3", "S:Sub Total|6", "B|4"}, {"S:Sub Total|4"}}));
    // Four lines a page: one line is left, the sub total goes on the next page.
    EXPECT_EQ(Shown(PlanTableRowPages(t, ByRegion(true, false, true), 4, kUnit)),
              (Pages{{"A|1", "A|2", "A|3"}, {"S:Sub Total|6", "B|4", "S:Sub Total|4"}}));
}

// The grand total has its line: the table's last row goes to the next page with its totals unless
// three lines are left; a range ending before the table does has its grand total, of the rows up to
// there, at the end of its last page, whose last line is kept for it.
TEST(TablePages, GrandTotal_HasItsLineAtTheTablesEnd_AndOnTheRangesLastPageWhenTheRangeEndsEarly) {
    const TableLayout t = Regions({{"A", 1}, {"A", 2}, {"A", 3}, {"B", 4}, {"B", 5}, {"B", 6}, {"C", 7}, {"C", 8}, {"C", 9}});
    EXPECT_EQ(Shown(PlanTableRowPages(t, ByRegion(true), 4, kUnit)),
              (Pages{{"A|1", "A|2", "A|3"},
                     {"S:Sub Total|6", "B|4", "B|5", "B|6"},
                     {"S:Sub Total|15", "C|7", "C|8"},
                     {"C|9", "S:Sub Total|24", "G:Grand Total|45"}}));
    TotalsSpec toPageTwo = ByRegion(true);
    toPageTwo.lastPage = "2";
    EXPECT_EQ(Shown(PlanTableRowPages(t, toPageTwo, 4, kUnit)),
              (Pages{{"A|1", "A|2", "A|3"},
                     {"S:Sub Total|6", "B|4", "B|5", "G:Grand Total|15"},
                     {"B|6", "S:Sub Total|15", "C|7", "C|8"},
                     {"C|9", "S:Sub Total|24"}}));
    // A range past the table's end changes nothing; without a grand total nothing is reserved.
    TotalsSpec toPageNine = ByRegion(true);
    toPageNine.lastPage = "9";
    EXPECT_EQ(Shown(PlanTableRowPages(t, toPageNine, 4, kUnit)), Shown(PlanTableRowPages(t, ByRegion(true), 4, kUnit)));
    TotalsSpec noGrand = ByRegion(true, false);
    noGrand.lastPage = "2";
    EXPECT_EQ(Shown(PlanTableRowPages(t, noGrand, 4, kUnit))[1], (std::vector<std::string>{"S:Sub Total|6", "B|4", "B|5", "B|6"}));
}

TEST(TablePages, TotalTitles_AreCutToNarrowBreakColumns) {
    struct Case { const char* title; int32_t widthChars; const char* shown; };
    const Case cases[] = {
        {"Grand Total", 4, "Gr"}, {"Grand Total", 12, "Grand Tota"}, {"Grand Total", 13, "Grand Total"},
        {"Sub Total", 8, "Sub To"}, {"Sub Total", 9, "Sub Total"}, {"Sub Total", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TotalTitleFor(c.title, c.widthChars * kUnit, kUnit), c.shown) << c.title << " " << c.widthChars;
    const TableLayout narrow = Regions({{"A", 1}, {"A", 2}}, 4 * kUnit);
    const auto pages = Shown(PlanTableRowPages(narrow, ByRegion(true, true, false), 10, kUnit));
    EXPECT_EQ(pages, (Pages{{"A|1", "A|2", "S:|3", "G:Gr|3"}}));
}

TEST(TablePages, NoDataColumns_RowsOnlyAndCeilOfRowsPerPage_RowsTooHighGiveNoPages) {
    const TableLayout t = Regions({{"A", 1}, {"A", 2}, {"B", 3}});
    TotalsSpec breaksOnly = ByRegion(false);
    breaksOnly.dataCount = 0;
    EXPECT_EQ(Shown(PlanTableRowPages(t, breaksOnly, 2, kUnit)), (Pages{{"A|1", "|2"}, {"B|3"}}));
    EXPECT_TRUE(PlanTableRowPages(t, TotalsSpec{}, 0, kUnit).empty());
    EXPECT_EQ(RowsPerPage(RECT{0, 0, 600, 330}, 0, 10, 3), 10);   // (330 / 3 - 10) / 10
    EXPECT_EQ(RowsPerPage(RECT{0, 0, 600, 60}, 30, 10, 3), 0);
    EXPECT_EQ(RowsPerPage(RECT{0, 0, 600, 60}, 0, 40, 3), 0);
}

TEST(TablePages, ColumnPages_LeaveHiddenColumnsOut_BesideChartOnlyForBWindowsWithoutData) {
    TableLayout t = Regions({{"A", 1}});
    t.columns.push_back({0, 0, 1, kUnit, "hidden"});
    t.columns.push_back({1, 8, 4, 5 * kUnit, "More"});
    EXPECT_EQ(SplitTableColumnPages(t, TotalsSpec{}, 1000, kUnit), (std::vector<std::vector<int32_t>>{{0, 1, 3}}));
    EXPECT_EQ(SplitTableColumnPages(t, TotalsSpec{}, 24 * kUnit, kUnit), (std::vector<std::vector<int32_t>>{{0, 1}, {3}}));
    // A column wider than the page still gets a page of its own.
    EXPECT_EQ(SplitTableColumnPages(t, TotalsSpec{}, 3 * kUnit, kUnit), (std::vector<std::vector<int32_t>>{{0}, {1}, {3}}));
    t.kindLetter = 'B';
    t.columnsBesideChart = 1;
    EXPECT_EQ(SplitTableColumnPages(t, TotalsSpec{}, 1000, kUnit), (std::vector<std::vector<int32_t>>{{0}}));
    EXPECT_EQ(SplitTableColumnPages(t, ByRegion(true), 1000, kUnit), (std::vector<std::vector<int32_t>>{{0, 1, 3}}));
}

TEST(TablePages, TotalsBlock_DecodesTheSeventyOneBytes) {
    uint8_t block[71] = {};
    bytes::store_i32(block, 0, 2);
    bytes::store_i32(block, 12, 4);
    bytes::store_i32(block, 16, 5);
    bytes::store_i32(block, 52, 1);
    bytes::store_i32(block, 56, 2);
    block[60] = 1;
    block[62] = 1;
    std::memcpy(block + 63, "2", 1);
    std::memcpy(block + 67, "12", 2);
    const TotalsSpec s = DecodeTotalsSpec(block);
    EXPECT_EQ(s.breaks[0], 2);
    EXPECT_EQ(s.data[1], 5);
    EXPECT_EQ(s.breakCount, 1);
    EXPECT_EQ(s.dataCount, 2);
    EXPECT_TRUE(s.grandTotal);
    EXPECT_FALSE(s.repeatFields);
    EXPECT_TRUE(s.titleForTotals);
    EXPECT_EQ(s.firstPage, "2");
    EXPECT_EQ(s.lastPage, "12");
    bytes::store_i32(block, 52, 9);  // out of range
    EXPECT_EQ(DecodeTotalsSpec(block).breakCount, 3);
    EXPECT_EQ(DecodeTotalsSpec(nullptr).dataCount, 0);
    uint8_t again[71];
    EncodeTotalsSpec(s, again);
    EXPECT_EQ(DecodeTotalsSpec(again).lastPage, "12");
}

}  // namespace
TEST(GanttPages, ChartSlices_TwoTableColumnPagesAndThreeSlicesMakeFivePagesPerRowPage) {
    struct Case { double span; int32_t u, f; int32_t slices; };
    const Case cases[] = {
        {26, 10, 4, 3},   // 4 beside the table, then 10 + 10 + 2
        {24, 10, 4, 2},
        {25, 10, 10, 3},  // no narrow piece: the whole span in full slices
        {3, 10, 4, 0},    // all beside the table
        {5, 0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GanttChartSlices(c.span, c.u, c.f), c.slices) << c.span;
    EXPECT_EQ(2 + GanttChartSlices(26, 10, 4), 5);
}

