// The chart definition's defaults and option checks, a custom chart's labels, and the checks of the
// totals print choices.
#include "app/tables/chart_definition.h"
#include "app/tables/totals_print.h"

#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ChartDefinition, DefaultsOfQuickAndCustomCharts) {
    uint8_t d[324];
    ResetCustomChartDefinition(d);
    EXPECT_EQ(bytes::load_i32(d, 84), 18);
    EXPECT_EQ(bytes::load_i32(d, 88), 6);
    EXPECT_EQ(bytes::load_i32(d, 36), 10);
    EXPECT_EQ(bytes::load_i32(d, 40), 3);
    EXPECT_EQ(bytes::load_i32(d, 44), 4);
    EXPECT_EQ(bytes::load_i32(d, 72), 0);
    EXPECT_EQ(bytes::load_i32(d, 80), 1);
    EXPECT_EQ(bytes::load_i32(d, 248), -1);
    EXPECT_EQ(bytes::load_i32(d, 316), -1);
    ResetQuickChartDefinition(d);
    EXPECT_EQ(bytes::load_i32(d, 84), 16);
    EXPECT_EQ(bytes::load_i32(d, 88), 4);
}

TEST(ChartDefinition, FontSizesAndTexts) {
    struct Case {
        const char* height;
        const char* width;
        int32_t message;
    };
    const Case cases[] = {{"18", "6", 0}, {"19", "6", 401}, {"18", "7", 402}, {"19", "7", 401}, {"1", "1", 0}};
    for (const Case& c : cases) {
        int32_t h = 0, w = 0;
        EXPECT_EQ(ValidateChartFontSize(c.height, c.width, h, w), c.message) << c.height << " " << c.width;
    }
    int32_t field = -1;
    std::string title(35, 'T'), horizontal = "  Across ", vertical = "Up";
    EXPECT_EQ(ValidateChartOptionTexts(title, horizontal, vertical, field), 0);
    EXPECT_EQ(title.size(), 35u);
    EXPECT_EQ(horizontal, "Across");
    title = "Short";
    EXPECT_EQ(ValidateChartOptionTexts(title, horizontal, vertical, field), 0);
    EXPECT_EQ(title, "Short" + std::string(30, ' '));
    title = std::string(36, 'T');
    EXPECT_EQ(ValidateChartOptionTexts(title, horizontal, vertical, field), 3);
    title = "   ";
    EXPECT_EQ(ValidateChartOptionTexts(title, horizontal, vertical, field), 2);
    title = "Ok";
    vertical = std::string(36, 'V');
    EXPECT_EQ(ValidateChartOptionTexts(title, horizontal, vertical, field), 3);
    EXPECT_EQ(field, 2);
}

TEST(ChartDefinition, CustomChartTitles) {
    uint8_t d[324];
    ResetCustomChartDefinition(d);
    ApplyCustomChartChoice(d, "Per Count Of", "Region   ");
    EXPECT_EQ(bytes::load_text(d, 0, 36), "Per Count Of  Vs Region");
    EXPECT_EQ(bytes::load_text(d, 140, 36), "Region");
    EXPECT_EQ(bytes::load_text(d, 104, 36), "Per Count Of");
    ResetCustomChartDefinition(d);
    ApplyCustomChartChoice(d, "A very long amount column title", "Category");
    EXPECT_EQ(bytes::load_text(d, 0, 36), "A very long amount column title  Vs");
}

TEST(TotalsPrint, ChoicesAndChecks) {
    const std::vector<TotalsColumn> columns = {{"001", 0, "Name"}, {"002", 2, "Amount"}, {"003", 1, "Whole"}, {"004", 99, "Code"}};
    const auto aggregates = TotalsAggregateChoices(columns, {"004", "001"});
    ASSERT_EQ(aggregates.size(), 2u);
    EXPECT_EQ(aggregates[0].column, 3);
    const auto data = TotalsDataChoices(columns);
    ASSERT_EQ(data.size(), 2u);
    int32_t row = 0;
    EXPECT_EQ(CommitTotalsCell(data, "amount", 154, row), 154);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(CommitTotalsCell(data, "Amount", 154, row), 0);
    EXPECT_EQ(row, 1);

    struct Case {
        std::vector<int32_t> aggregate, data;
        bool grand, repeat;
        int32_t message;
    };
    const Case cases[] = {
        {{0}, {1, 1}, false, false, 124},            // the same data column twice
        {{0, -1, 3}, {1}, false, false, 123},        // a gap between aggregate rows
        {{0, 3}, {1, -1, 2}, false, false, 123},     // a gap between data rows
        {{0, 0}, {1}, false, false, 124},
        {{0, 3, 1, 2}, {1}, false, false, 128},
        {{}, {1}, false, false, 125},
        {{}, {1}, true, true, 127},
        {{}, {1, 2}, true, false, 0},
        {{0, 3}, {1, 2}, false, true, 0},
    };
    for (const Case& c : cases) {
        int32_t a[10], b[10];
        for (int i = 0; i < 10; ++i) {
            a[i] = i < static_cast<int>(c.aggregate.size()) ? c.aggregate[static_cast<size_t>(i)] : -1;
            b[i] = i < static_cast<int>(c.data.size()) ? c.data[static_cast<size_t>(i)] : -1;
        }
        TotalsOptions options;
        options.grandTotal = c.grand;
        options.repeatFields = c.repeat;
        options.firstPage = "2";
        uint8_t block[71];
        EXPECT_EQ(BuildTotalsBlock(a, b, options, aggregates, block), c.message);
        if (c.message == 0 && !c.aggregate.empty()) {
            // Grouped in sort-key order: "Code" (column 3) before "Name" (column 0).
            EXPECT_EQ(bytes::load_i32(block, 0), 3);
            EXPECT_EQ(bytes::load_i32(block, 4), 0);
            EXPECT_EQ(bytes::load_i32(block, 8), -1);
            EXPECT_EQ(bytes::load_i32(block, 52), 2);
            EXPECT_EQ(bytes::load_i32(block, 56), 2);
            EXPECT_EQ(block[61], 1);
            EXPECT_EQ(bytes::load_text(block, 63, 4), "2");
            EXPECT_EQ(bytes::load_text(block, 67, 4), "");
        }
    }
}

}  // namespace
