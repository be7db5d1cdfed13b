// The priority relation of a rule set as a matrix, its loop check and the levels it gives.
//
// Both answers come from one depth-first search per call over the "lies below" edges: the loop
// check looks for an edge back onto the current path, and the levels are memoised as each position
// is finished, so a call costs at most the n * n matrix entries whatever the relation holds.
#include "libs/rules/rule_set.h"

#include <algorithm>
#include <utility>

namespace {

int positionOf(const CRuleSet& set, const CRule* rule) {
    for (int i = 0; rule && i < set.getRulesCount(); ++i) {
        if (set.getRule(i) == rule) return i;
    }
    return -1;
}

}  // namespace

CPriorityHelper::CPriorityHelper(int size) : size_(std::max(size, 0)) { InitPriorities(); }

CPriorityHelper::~CPriorityHelper() = default;

CPriorityHelper::CPriorityHelper(const CPriorityHelper& other) = default;

CPriorityHelper& CPriorityHelper::operator=(const CPriorityHelper& other) = default;

void CPriorityHelper::InitPriorities() {
    matrix_.assign(static_cast<size_t>(size_) * static_cast<size_t>(size_), 0);
    levels_.assign(static_cast<size_t>(size_), -1);
    marks_.assign(static_cast<size_t>(size_), 0);
}

void CPriorityHelper::InitPriorities(const CRuleSet& set) {
    InitPriorities();
    for (int i = 0; i < set.getRulesPrioritysCount(); ++i) {
        const CRulesPriority* priority = set.getRulesPriority(i);
        const int lower = positionOf(set, priority->getLowerRule());
        const int higher = positionOf(set, priority->getHigherRule());
        if (lower < 0 || higher < 0 || lower >= size_ || higher >= size_) continue;
        matrix_[static_cast<size_t>(lower) * static_cast<size_t>(size_) + static_cast<size_t>(higher)] = 1;
    }
}

bool CPriorityHelper::below(int lower, int higher) const {
    return matrix_[static_cast<size_t>(lower) * static_cast<size_t>(size_) + static_cast<size_t>(higher)] != 0;
}

bool CPriorityHelper::IsLoopFree() {
    marks_.assign(static_cast<size_t>(size_), 0);
    for (int p = 0; p < size_; ++p) {
        if (!IsLoopFree(p)) return false;
    }
    return true;
}

// An explicit stack, so that long chains of rules need no deep recursion. Levels are memoised as
// positions finish; a loop found stops the search (marks_ keeps what was finished).
bool CPriorityHelper::IsLoopFree(int position) {
    if (position < 0 || position >= size_) return true;
    if (marks_.size() != static_cast<size_t>(size_)) marks_.assign(static_cast<size_t>(size_), 0);
    if (marks_[static_cast<size_t>(position)] == 2) return true;
    bool loopFree = true;
    std::vector<std::pair<int, int>> path;  // position, next row to look at
    marks_[static_cast<size_t>(position)] = 1;
    path.emplace_back(position, 0);
    while (!path.empty()) {
        auto& [p, next] = path.back();
        bool descended = false;
        for (; next < size_; ++next) {
            if (!below(next, p)) continue;
            const int child = next;
            uint8_t& mark = marks_[static_cast<size_t>(child)];
            if (mark == 1) {
                loopFree = false;  // back onto the path: a loop; the rest still gets its levels
                continue;
            }
            if (mark == 2) continue;
            ++next;
            mark = 1;
            path.emplace_back(child, 0);
            descended = true;
            break;
        }
        if (descended) continue;
        int level = 0;
        for (int i = 0; i < size_; ++i) {
            if (below(i, p) && marks_[static_cast<size_t>(i)] == 2) level = std::max(level, levels_[static_cast<size_t>(i)] + 1);
        }
        levels_[static_cast<size_t>(p)] = level;
        marks_[static_cast<size_t>(p)] = 2;
        path.pop_back();
    }
    return loopFree;
}

int CPriorityHelper::GetPriority(int position) {
    if (position < 0 || position >= size_) return 0;
    if (levels_[static_cast<size_t>(position)] < 0) IsLoopFree(position);
    return levels_[static_cast<size_t>(position)];
}
