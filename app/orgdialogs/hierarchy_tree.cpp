// The hierarchy behind the tree displays (organisation chart, instruction sheet, field tree).
#include "app/orgdialogs/hierarchy_tree.h"

#include <algorithm>

// Keeps two maps in step: each item's parent, and each parent's ordered children. Linking first
// walks up the parent map to refuse cycles, then updates both maps; the display order comes from
// walking down the child lists. 0 stands for "no parent" and is not an item itself.
bool HierarchyTree::wouldCycle(int32_t item, int32_t parent) const {
    if (item == parent && item != 0) return true;
    // Walk up from the parent: meeting the item means the item is above the parent already.
    int32_t at = parent;
    // The step count ends the walk even if the map held a loop.
    for (size_t steps = 0; at != 0 && steps <= parent_.size(); ++steps) {
        if (at == item) return true;
        auto up = parent_.find(at);
        if (up == parent_.end()) break;
        at = up->second;
    }
    return false;
}

// Linking an item that already has a parent moves it; its own children stay under it.
bool HierarchyTree::link(int32_t item, int32_t parent, int32_t position) {
    if (wouldCycle(item, parent)) return false;
    auto old = parent_.find(item);
    if (old != parent_.end()) {
        // Taken out before the position is applied, so the position counts the other siblings:
        // moving 5 to position 1 in 5, 6, 7 gives 6, 5, 7.
        auto& siblings = children_[old->second];
        siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    }
    parent_[item] = parent;
    auto& list = children_[parent];
    if (position < 0 || position >= static_cast<int32_t>(list.size())) list.push_back(item);
    else list.insert(list.begin() + position, item);
    return true;
}

// 0 means either a root or an unknown item.
int32_t HierarchyTree::parentOf(int32_t item) const {
    auto up = parent_.find(item);
    return up == parent_.end() ? 0 : up->second;
}

const std::vector<int32_t>& HierarchyTree::childrenOf(int32_t parent) const {
    // Lets an unknown parent return a reference that stays valid.
    static const std::vector<int32_t> none;
    auto it = children_.find(parent);
    return it == children_.end() ? none : it->second;
}

void HierarchyTree::walk(int32_t parent, int32_t depth, std::vector<std::pair<int32_t, int32_t>>& out, int guard) const {
    // Limits the recursion depth by the number of links.
    if (guard > static_cast<int>(parent_.size()) + 1) return;
    for (int32_t child : childrenOf(parent)) {
        out.emplace_back(child, depth);
        walk(child, depth + 1, out, guard + 1);
    }
}

std::vector<std::pair<int32_t, int32_t>> HierarchyTree::ordered() const {
    std::vector<std::pair<int32_t, int32_t>> out;
    // Roots are the items under 0 and the parents that no link places.
    std::vector<int32_t> roots = childrenOf(0);
    for (const auto& [parent, kids] : children_) {
        // For example, 7 linked under 3 with 3 never linked makes 3 a root at depth 0 and 7 its
        // child at depth 1. A list left empty by a move does not count.
        if (parent != 0 && parent_.find(parent) == parent_.end() && !kids.empty()) roots.push_back(parent);
    }
    for (int32_t root : roots) {
        out.emplace_back(root, 0);
        walk(root, 1, out, 0);
    }
    return out;
}

void HierarchyTree::clear() {
    parent_.clear();
    children_.clear();
}
