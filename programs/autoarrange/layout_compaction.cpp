// The compaction pass: vertical chains move left across columns that are free on all their rows,
// then empty columns close.
#include "programs/autoarrange/tidyform_layout.h"

#include <algorithm>

// The chain in column `column` that starts at the first entry at or below `row`: then, as long as
// the last member has a successor in the same column, that successor.
std::vector<int32_t> TidyformLayout::FindColumnChain(int32_t row, int32_t column, int32_t maxLevel) const {
    std::vector<int32_t> chain;
    for (int32_t a = row; a <= maxLevel && chain.empty(); ++a) {
        const int32_t start = FindEntryAt(a, column);
        if (start >= 0) chain.push_back(start);
    }
    // Successors lie on lower rows, so a chain ends; the bound keeps it so whatever the links.
    while (!chain.empty() && chain.size() < outputEntries_.size()) {
        std::vector<int32_t> successors;
        CollectSuccessors(chain.back(), &successors);
        const auto next = std::find_if(successors.begin(), successors.end(), [&](int32_t s) {
            return outputEntries_[static_cast<size_t>(s)].position == column;
        });
        if (next == successors.end()) break;
        chain.push_back(*next);
    }
    return chain;
}

// The column the chain moves to, or 0 when it stays: at least two columns right of a predecessor of
// its head or a successor of its tail that lies to its left, with one free column between it and
// the nearest occupied cell on its rows.
int32_t TidyformLayout::ChooseChainColumn(const std::vector<int32_t>& chain) const {
    const int32_t a = outputEntries_[static_cast<size_t>(chain.front())].position;
    auto highestLeftOf = [&](const std::vector<int32_t>& nodes) {
        int32_t highest = 0;
        for (int32_t node : nodes) {
            const int32_t position = outputEntries_[static_cast<size_t>(node)].position;
            if (position < a) highest = std::max(highest, position);
        }
        return highest;
    };
    std::vector<int32_t> predecessors, successors;
    CollectPredecessors(chain.front(), &predecessors);
    CollectSuccessors(chain.back(), &successors);
    int32_t d = std::max(highestLeftOf(predecessors), highestLeftOf(successors)) + 2;
    for (int32_t x = a - 1; x >= d; --x) {
        const bool occupied = std::any_of(chain.begin(), chain.end(), [&](int32_t member) {
            return FindEntryAt(outputEntries_[static_cast<size_t>(member)].level, x) >= 0;
        });
        if (occupied) {
            d = x + 2;
            break;
        }
    }
    return d < a ? d : 0;
}

void TidyformLayout::CompactColumns() {
    levelDone_ = true;
    int32_t maxLevel = 0, maxPosition = 0;
    for (const LayoutEntry& entry : outputEntries_) {
        maxLevel = std::max(maxLevel, entry.level);
        maxPosition = std::max(maxPosition, entry.position);
    }
    for (int32_t column = 3; column <= maxPosition; ++column) {
        for (int32_t row = 1; row <= maxLevel;) {
            const std::vector<int32_t> chain = FindColumnChain(row, column, maxLevel);
            if (chain.empty()) break;
            const int32_t d = ChooseChainColumn(chain);
            if (d > 0)
                for (int32_t member : chain) outputEntries_[static_cast<size_t>(member)].position = d;
            row = outputEntries_[static_cast<size_t>(chain.back())].level + 1;
        }
    }
    for (int32_t column = 1; column < maxPosition;) {
        const bool used = std::any_of(outputEntries_.begin(), outputEntries_.end(),
                                      [&](const LayoutEntry& e) { return e.position == column; });
        if (used) {
            ++column;
        } else {
            CloseColumn(outputEntries_, column, 1);
            --maxPosition;
        }
    }
}
