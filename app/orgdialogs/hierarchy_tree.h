// The hierarchy of a tree display: items linked under parents, refusing every link that would put
// an item under itself or under one of its own descendants.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

class HierarchyTree {
public:
    // Links `item` under `parent` (0: a root) at `position` in the parent's list (-1: the end).
    // False, and nothing changes, when the link would make a cycle.
    bool link(int32_t item, int32_t parent, int32_t position = -1);
    bool wouldCycle(int32_t item, int32_t parent) const;
    int32_t parentOf(int32_t item) const;
    const std::vector<int32_t>& childrenOf(int32_t parent) const;
    // Items in display order (depth first from the roots) with their depth.
    std::vector<std::pair<int32_t, int32_t>> ordered() const;
    void clear();

private:
    std::map<int32_t, int32_t> parent_;
    std::map<int32_t, std::vector<int32_t>> children_;
    void walk(int32_t parent, int32_t depth, std::vector<std::pair<int32_t, int32_t>>& out, int guard) const;
};
