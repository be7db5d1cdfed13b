// The jobs of a run as a tree: every job result names its parent job, so sub-jobs and repetitions
// hang under their job. The tree decides which jobs the jobs table lists and in which order.
#pragma once

#include <cstdint>
#include <vector>

// Index 0 in the child and sibling links means none: the first node is always a root.
struct JobTreeNode {
    int32_t id = 0;
    int32_t parent = -1;     // node index, -1 for a root
    int32_t firstChild = 0;
    int32_t lastChild = 0;
    int32_t nextSibling = 0;
};

class CJobTree {
public:
    // The first node in node order with that id, or -1.
    int32_t FindJobTreeNode(int32_t id) const;
    // Links `child` under `parent` (0: a root); a child already under that parent is dropped.
    void AddJobTreeLink(int32_t parent, int32_t child);
    // The id of the parent of the first node with that id; 0 for a root or an unknown id.
    int32_t JobTreeParentId(int32_t id) const;
    // The ids of all roots in node order (also kept as the root list).
    const std::vector<int32_t>& CollectJobTreeRoots();
    // The ids of the children of the first node with that id, in their order.
    std::vector<int32_t> ChildrenOf(int32_t id) const;

    std::vector<JobTreeNode> nodes;
    std::vector<int32_t> roots;

private:
    int32_t Append(int32_t id, int32_t parentIndex);
};

CJobTree* CreateJobTree();
void DestroyJobTree(CJobTree* tree);
