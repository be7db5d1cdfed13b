// Choices and checks of the totals print dialog.
#include "app/tables/totals_print.h"

#include "app/store/padded_texts.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>

namespace {

// The filled rows before the first empty one; 123 for a filled row after a gap, 124 for a repeat.
int32_t CollectRows(const int32_t rows[totals_block::kRows], std::vector<int32_t>& out) {
    out.clear();
    bool gap = false;
    for (int32_t i = 0; i < totals_block::kRows; ++i) {
        if (rows[i] < 0) {
            gap = true;
            continue;
        }
        if (gap) return 123;
        if (std::find(out.begin(), out.end(), rows[i]) != out.end()) return 124;
        out.push_back(rows[i]);
    }
    return 0;
}

// Page numbers are kept as decimal text of at most three digits.
std::string PageText(const std::string& text) {
    const std::string t = TrimmedText(text);
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return {};
    return std::to_string(std::atoi(t.substr(0, 3).c_str()));
}

}  // namespace

std::vector<TotalsChoice> TotalsAggregateChoices(const std::vector<TotalsColumn>& columns, const std::vector<std::string>& sortKeys) {
    std::vector<TotalsChoice> out;
    for (const std::string& key : sortKeys)
        for (size_t i = 0; i < columns.size(); ++i)
            if (!key.empty() && columns[i].code == key) out.push_back({static_cast<int32_t>(i), columns[i].title});
    return out;
}

std::vector<TotalsChoice> TotalsDataChoices(const std::vector<TotalsColumn>& columns) {
    std::vector<TotalsChoice> out;
    for (size_t i = 0; i < columns.size(); ++i) {
        const uint8_t k = columns[i].kind;
        if ((k >= 1 && k <= 3) || (k >= 7 && k <= 9)) out.push_back({static_cast<int32_t>(i), columns[i].title});
    }
    return out;
}

int32_t CommitTotalsCell(const std::vector<TotalsChoice>& choices, const std::string& text, int32_t message, int32_t& row) {
    row = -1;
    if (TrimmedText(text).empty()) return 0;
    for (const TotalsChoice& c : choices)
        if (c.title == text) {
            row = c.column;
            return 0;
        }
    return message;
}

int32_t BuildTotalsBlock(const int32_t aggregateRows[totals_block::kRows], const int32_t dataRows[totals_block::kRows],
                         const TotalsOptions& options, const std::vector<TotalsChoice>& aggregateChoices, uint8_t* block) {
    std::vector<int32_t> aggregates, data;
    if (int32_t r = CollectRows(aggregateRows, aggregates); r != 0) return r;
    if (aggregates.size() > 3) return 128;
    if (int32_t r = CollectRows(dataRows, data); r != 0) return r;
    if (!data.empty() && aggregates.empty()) {
        if (!options.grandTotal) return 125;
        if (options.titleForTotals || options.repeatFields) return 127;
    }
    // Grouping follows the sort order.
    auto sortPosition = [&](int32_t column) {
        for (size_t i = 0; i < aggregateChoices.size(); ++i)
            if (aggregateChoices[i].column == column) return static_cast<int32_t>(i);
        return static_cast<int32_t>(aggregateChoices.size());
    };
    std::stable_sort(aggregates.begin(), aggregates.end(), [&](int32_t a, int32_t b) { return sortPosition(a) < sortPosition(b); });
    std::memset(block, 0, totals_block::kBytes);
    for (int32_t i = 0; i < 3; ++i)
        bytes::store_i32(block, static_cast<size_t>(totals_block::kAggregates + 4 * i), i < static_cast<int32_t>(aggregates.size()) ? aggregates[static_cast<size_t>(i)] : -1);
    for (int32_t i = 0; i < totals_block::kRows; ++i)
        bytes::store_i32(block, static_cast<size_t>(totals_block::kData + 4 * i), i < static_cast<int32_t>(data.size()) ? data[static_cast<size_t>(i)] : -1);
    bytes::store_i32(block, totals_block::kAggregateCount, static_cast<int32_t>(aggregates.size()));
    bytes::store_i32(block, totals_block::kDataCount, static_cast<int32_t>(data.size()));
    block[totals_block::kGrandTotal] = options.grandTotal ? 1 : 0;
    block[totals_block::kRepeatFields] = options.repeatFields ? 1 : 0;
    block[totals_block::kTitleForTotals] = options.titleForTotals ? 1 : 0;
    bytes::store_text(block, totals_block::kFirstPage, 4, PageText(options.firstPage));
    bytes::store_text(block, totals_block::kLastPage, 4, PageText(options.lastPage));
    return 0;
}
