// The level pass: from the roots down, every node goes one row below the last of its predecessors
// to be placed; branches fan out to the right, a decision's two branches go side by side, roots
// that feed a node placed later move above it, and nodes without links take the top row.
#include "programs/autoarrange/tidyform_layout.h"

#include <algorithm>

namespace {

constexpr int32_t kMarkedRoot = 5;
constexpr int32_t kBelowSource = 1;
constexpr int32_t kRightOfSource = 2;
constexpr int32_t kSourcePlusOffset = 3;

}  // namespace

void ShiftPositionsFrom(std::vector<LayoutEntry>& entries, int32_t x, int32_t n) {
    for (LayoutEntry& entry : entries)
        if (entry.position >= x) entry.position += n;
}

void ShiftLevelsFrom(std::vector<LayoutEntry>& entries, int32_t x, int32_t n) {
    for (LayoutEntry& entry : entries)
        if (entry.level >= x) entry.level += n;
}

void CloseColumn(std::vector<LayoutEntry>& entries, int32_t x, int32_t n) {
    for (LayoutEntry& entry : entries)
        if (entry.position > x) entry.position -= n;
}

std::vector<int32_t> TidyformLayout::CollectRoots() const {
    const std::vector<LayoutLink>& links = currentLinks();
    std::vector<int32_t> roots;
    for (const LayoutLink& link : links) {
        const bool target = std::any_of(links.begin(), links.end(), [&](const LayoutLink& l) { return l.to == link.from; });
        if (!target && std::find(roots.begin(), roots.end(), link.from) == roots.end()) roots.push_back(link.from);
    }
    return roots;
}

void TidyformLayout::CollectPredecessors(int32_t node, std::vector<int32_t>* into) const {
    for (const LayoutLink& link : currentLinks())
        if (link.to == node) into->push_back(link.from);
}

void TidyformLayout::CollectSuccessors(int32_t node, std::vector<int32_t>* into) const {
    for (const LayoutLink& link : currentLinks())
        if (link.from == node) into->push_back(link.to);
}

// The targets of the node's links whose predecessors are all placed (ready) or not (blocked).
void TidyformLayout::CollectChildren(int32_t node, bool ready, std::vector<int32_t>* into) const {
    std::vector<int32_t> children, predecessors;
    CollectSuccessors(node, &children);
    for (int32_t child : children) {
        predecessors.clear();
        CollectPredecessors(child, &predecessors);
        const bool allPlaced =
            std::all_of(predecessors.begin(), predecessors.end(), [&](int32_t p) { return IsPlaced(p); });
        if (allPlaced == ready) into->push_back(child);
    }
}

const LayoutLink* TidyformLayout::FindLink(int32_t from, int32_t to) const {
    for (const LayoutLink& link : currentLinks())
        if (link.from == from && link.to == to) return &link;
    return nullptr;
}

int32_t TidyformLayout::FindPlacedEntryById(int32_t id) const {
    for (size_t i = 0; i < outputEntries_.size(); ++i)
        if (outputEntries_[i].id == id) return static_cast<int32_t>(i);
    return -1;
}

bool TidyformLayout::IsCellFree(int32_t level, int32_t position) const {
    return std::none_of(outputEntries_.begin(), outputEntries_.end(),
                        [&](const LayoutEntry& e) { return e.level == level && e.position == position; });
}

int32_t TidyformLayout::FindEntryAt(int32_t level, int32_t position) const {
    const std::vector<LayoutEntry>& entries = levelDone_ ? outputEntries_ : inputEntries_;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].level == level && entries[i].position == position) return static_cast<int32_t>(i);
    return -1;
}

// A depth-first walk from the roots, then from every node not reached yet, in input order: a link
// to a node still on the walk's path closes a cycle. Without those links the graph has no cycle,
// and every linked node can be levelled.
void TidyformLayout::MarkBackLinks() {
    const size_t nodes = inputEntries_.size();
    std::vector<std::vector<size_t>> leaving(nodes);
    for (size_t k = 0; k < keptLinks_.size(); ++k) leaving[static_cast<size_t>(keptLinks_[k].from)].push_back(k);
    std::vector<char> closing(keptLinks_.size(), 0);
    enum : char { Unseen, OnPath, Done };
    std::vector<char> state(nodes, Unseen);
    struct Step {
        size_t node;
        size_t next;  // the next of its leaving links to follow
    };
    std::vector<Step> path;
    auto walkFrom = [&](size_t start) {
        if (state[start] != Unseen) return;
        state[start] = OnPath;
        path.push_back({start, 0});
        while (!path.empty()) {
            Step& step = path.back();
            if (step.next == leaving[step.node].size()) {
                state[step.node] = Done;
                path.pop_back();
                continue;
            }
            const size_t k = leaving[step.node][step.next++];
            const size_t target = static_cast<size_t>(keptLinks_[k].to);
            if (state[target] == OnPath) {
                closing[k] = 1;
            } else if (state[target] == Unseen) {
                state[target] = OnPath;
                path.push_back({target, 0});
            }
        }
    };
    levelLinks_ = keptLinks_;
    for (int32_t root : CollectRoots()) walkFrom(static_cast<size_t>(root));
    for (size_t node = 0; node < nodes; ++node) walkFrom(node);
    levelLinks_.clear();
    for (size_t k = 0; k < keptLinks_.size(); ++k)
        if (!closing[k]) levelLinks_.push_back(keptLinks_[k]);
}

int32_t TidyformLayout::FirstFreePosition(int32_t x) const {
    for (size_t k = 0; k < nextLevel_.size();) {
        if (nextLevel_[k].position == x) {
            ++x;
            k = 0;
        } else {
            ++k;
        }
    }
    return x;
}

void TidyformLayout::PositionReadyChildren(int32_t p, const std::vector<int32_t>& ready, std::vector<int32_t>* positions) {
    int32_t j = p;
    for (int32_t child : ready) {
        const LayoutEntry& entry = inputEntries_[static_cast<size_t>(child)];
        const int32_t source = outputEntries_[static_cast<size_t>(entry.source)].position;
        int32_t position = 0;
        switch (entry.rule) {
        case kBelowSource: position = FirstFreePosition(source); break;
        case kRightOfSource: position = FirstFreePosition(source + 1); break;
        case kSourcePlusOffset:
            position = source + entry.offset;
            for (LevelItem& item : nextLevel_) {
                if (item.position != position) continue;
                int32_t highest = 0;
                for (const LevelItem& other : nextLevel_) highest = std::max(highest, other.position);
                item.position = highest + 1;
            }
            break;
        default:
            position = FirstFreePosition(j);
            j = position + 1;
            break;
        }
        positions->push_back(position);
    }
}

void TidyformLayout::PlaceLevelItem(size_t q, int32_t level) {
    const int32_t n = currentLevel_[q].node;
    const int32_t p = currentLevel_[q].position;
    auto shiftLaterItems = [&](int32_t by) {
        for (size_t r = q + 1; r < currentLevel_.size(); ++r)
            if (currentLevel_[r].position >= p) currentLevel_[r].position += by;
    };
    if (!IsCellFree(level, p)) {
        ShiftPositionsFrom(outputEntries_, p, 1);
        shiftLaterItems(1);
    }
    const int32_t i = placedCount_;
    const LayoutEntry& input = inputEntries_[static_cast<size_t>(n)];
    LayoutEntry placed;
    placed.element = input.element;
    placed.level = level;
    placed.position = p;
    placed.id = input.id;
    placed.kind = input.kind;
    outputEntries_[static_cast<size_t>(i)] = placed;
    outputToInput_.push_back(n);

    std::vector<int32_t> predecessors;
    CollectPredecessors(n, &predecessors);
    for (int32_t s : predecessors) {
        const int32_t t = FindPlacedEntryById(inputEntries_[static_cast<size_t>(s)].id);
        const LayoutLink* link = FindLink(s, n);
        if (t < 0 || link == nullptr) continue;
        outputLinks_.push_back({t, i, link->connector, 0, link->type});
    }
    const bool hasIncoming = !predecessors.empty();

    std::vector<int32_t> ready, blocked;
    CollectReadyChildren(n, &ready);
    CollectBlockedChildren(n, &blocked);
    const int32_t fan = static_cast<int32_t>(ready.size() + blocked.size());
    if (fan >= 2) {
        ShiftPositionsFrom(outputEntries_, p + 1, fan - 1);
        shiftLaterItems(fan - 1);
    }

    std::vector<int32_t> positions;
    PositionReadyChildren(p, ready, &positions);
    if (input.kind == kLayoutDecisionKind) {
        // The yes branches first, then (after a free column when there is no yes branch) the no
        // branches; the children still waiting for other predecessors keep columns further right.
        int32_t t = p;
        bool yes = false;
        for (size_t k = 0; k < ready.size(); ++k) {
            const LayoutLink* link = FindLink(n, ready[k]);
            if (link != nullptr && link->type == 1) {
                positions[k] = t++;
                yes = true;
            }
        }
        if (!yes) ++t;
        for (size_t k = 0; k < ready.size(); ++k) {
            const LayoutLink* link = FindLink(n, ready[k]);
            if (link != nullptr && link->type == 2) positions[k] = t++;
        }
        for (int32_t child : blocked) {
            LayoutEntry& waiting = inputEntries_[static_cast<size_t>(child)];
            waiting.rule = kSourcePlusOffset;
            waiting.source = i;
            waiting.offset = t - p;
            ++t;
        }
    }
    for (size_t k = 0; k < ready.size(); ++k) nextLevel_.push_back({ready[k], positions[k]});

    for (int32_t child : blocked) {
        if (!hasIncoming) {
            if (ready.empty()) outputEntries_[static_cast<size_t>(i)].rule = kMarkedRoot;
            continue;
        }
        LayoutEntry& waiting = inputEntries_[static_cast<size_t>(child)];
        if (waiting.rule == kSourcePlusOffset) continue;
        waiting.rule = ready.empty() ? kBelowSource : kRightOfSource;
        waiting.source = i;
    }
    ++placedCount_;
}

// A root that only feeds nodes placed further down goes on a row of its own directly above the
// highest of its successors, one column to its left.
void TidyformLayout::MoveMarkedRoots() {
    for (size_t k = 0; k < outputEntries_.size(); ++k) {
        if (outputEntries_[k].rule != kMarkedRoot) continue;
        int32_t nearest = -1;
        for (const LayoutLink& link : outputLinks_) {
            if (link.from != static_cast<int32_t>(k)) continue;
            if (nearest < 0 || outputEntries_[static_cast<size_t>(link.to)].level <
                                   outputEntries_[static_cast<size_t>(nearest)].level)
                nearest = link.to;
        }
        if (nearest < 0) continue;  // nothing placed below it: it keeps its cell
        const int32_t v = outputEntries_[static_cast<size_t>(nearest)].level;
        const int32_t w = outputEntries_[static_cast<size_t>(nearest)].position;
        ShiftLevelsFrom(outputEntries_, v, 1);
        outputEntries_[k].level = v;
        outputEntries_[k].position = w - 1;
    }
}

// The nodes without links (a link of a node to itself does not count) take the top row, from
// column 1 in input order, and every other node moves one row down.
void TidyformLayout::PlaceUnlinkedNodes(int32_t first) {
    std::vector<int32_t> unlinked;
    for (size_t node = 0; node < inputEntries_.size(); ++node) {
        const int32_t n = static_cast<int32_t>(node);
        const bool linked = std::any_of(levelLinks_.begin(), levelLinks_.end(),
                                        [&](const LayoutLink& l) { return l.from == n || l.to == n; });
        if (!linked) unlinked.push_back(n);
    }
    if (unlinked.empty()) return;
    ShiftLevelsFrom(outputEntries_, 0, 1);
    for (size_t k = 0; k < unlinked.size(); ++k) {
        const size_t index = static_cast<size_t>(first) + k;
        if (index >= outputEntries_.size()) break;
        const LayoutEntry& input = inputEntries_[static_cast<size_t>(unlinked[k])];
        LayoutEntry placed;
        placed.element = input.element;
        placed.level = 1;
        placed.position = static_cast<int32_t>(k) + 1;
        placed.id = input.id;
        placed.kind = input.kind;
        outputEntries_[index] = placed;
        outputToInput_.push_back(unlinked[k]);
        ++placedCount_;
    }
}

void TidyformLayout::AssignLevels() {
    levelDone_ = false;
    placedCount_ = 0;
    outputEntries_.assign(inputEntries_.size(), LayoutEntry{});
    outputLinks_.clear();
    outputToInput_.clear();
    currentLevel_.clear();
    nextLevel_.clear();
    if (inputEntries_.empty()) return;
    for (LayoutEntry& entry : inputEntries_) entry.rule = entry.source = entry.offset = 0;
    MarkBackLinks();

    const std::vector<int32_t> roots = CollectRoots();
    for (size_t k = 0; k < roots.size(); ++k) currentLevel_.push_back({roots[k], static_cast<int32_t>(k) + 1});
    for (int32_t level = 1; !currentLevel_.empty(); ++level) {
        for (size_t q = 0; q < currentLevel_.size(); ++q) PlaceLevelItem(q, level);
        currentLevel_.swap(nextLevel_);
        nextLevel_.clear();
    }

    levelDone_ = true;
    ShiftPositionsFrom(outputEntries_, 0, 1);
    MoveMarkedRoots();
    PlaceUnlinkedNodes(placedCount_);
}
