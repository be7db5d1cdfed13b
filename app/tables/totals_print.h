// The choices of the totals print dialog: the columns to group by (only sorted ones) and the numeric
// columns to total, checked into the 71-byte totals print block the printing takes by value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace totals_block {
constexpr int32_t kBytes = 71;
constexpr int32_t kAggregates = 0;   // 3 x 32-bit column indexes, -1 none
constexpr int32_t kData = 12;        // 10 x 32-bit column indexes
constexpr int32_t kAggregateCount = 52;
constexpr int32_t kDataCount = 56;
constexpr int32_t kGrandTotal = 60;
constexpr int32_t kRepeatFields = 61;
constexpr int32_t kTitleForTotals = 62;
constexpr int32_t kFirstPage = 63;  // 4 characters
constexpr int32_t kLastPage = 67;
constexpr int32_t kRows = 10;
}  // namespace totals_block

struct TotalsChoice {
    int32_t column;
    std::string title;
};

// A column of the table: its view field code, kind and title.
struct TotalsColumn {
    std::string code;
    uint8_t kind = 0;
    std::string title;
};
// Aggregate choices: the columns whose field is a sort key, in sort-key order. Data choices: the
// columns of kinds 1, 2, 3, 7, 8 and 9.
std::vector<TotalsChoice> TotalsAggregateChoices(const std::vector<TotalsColumn>& columns, const std::vector<std::string>& sortKeys);
std::vector<TotalsChoice> TotalsDataChoices(const std::vector<TotalsColumn>& columns);

// A typed cell: empty or blank clears the row (-1); a choice's exact title selects its column; else
// `message` (153 aggregate grid, 154 data grid) and the row stays empty.
int32_t CommitTotalsCell(const std::vector<TotalsChoice>& choices, const std::string& text, int32_t message, int32_t& row);

struct TotalsOptions {
    bool grandTotal = false;
    bool repeatFields = false;
    bool titleForTotals = false;
    std::string firstPage, lastPage;
};
// Checks the grids' rows (10 each, -1 empty) and options into the block: 0, or 123 a gap, 124 a
// column twice, 128 more than three aggregates, 125 data without aggregate and no grand total, 127
// repeat fields or title for totals without aggregate. Aggregates are ordered by their sort key.
int32_t BuildTotalsBlock(const int32_t aggregateRows[totals_block::kRows], const int32_t dataRows[totals_block::kRows],
                         const TotalsOptions& options, const std::vector<TotalsChoice>& aggregateChoices, uint8_t* block);
