#include "libs/simtables/job_tree.h"

#include <cstddef>

int32_t CJobTree::FindJobTreeNode(int32_t id) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].id == id) return static_cast<int32_t>(i);
    return -1;
}

int32_t CJobTree::Append(int32_t id, int32_t parentIndex) {
    const auto index = static_cast<int32_t>(nodes.size());
    nodes.push_back(JobTreeNode{id, parentIndex, 0, 0, 0});
    if (parentIndex >= 0) {
        JobTreeNode& parent = nodes[static_cast<size_t>(parentIndex)];
        if (parent.firstChild == 0) parent.firstChild = index;
        else nodes[static_cast<size_t>(parent.lastChild)].nextSibling = index;
        parent.lastChild = index;
    }
    return index;
}

void CJobTree::AddJobTreeLink(int32_t parent, int32_t child) {
    if (parent == 0 && child == 0) return;
    const int32_t parentIndex = parent != 0 ? FindJobTreeNode(parent) : -1;
    if (parentIndex >= 0) {
        for (int32_t c = nodes[static_cast<size_t>(parentIndex)].firstChild; c != 0;
             c = nodes[static_cast<size_t>(c)].nextSibling)
            if (nodes[static_cast<size_t>(c)].id == child) return;
    }
    if (parent == 0) {
        Append(child, -1);
    } else if (parentIndex < 0) {
        const int32_t made = Append(parent, -1);
        if (child != 0) Append(child, made);
    } else if (child != 0) {
        Append(child, parentIndex);
    }
}

int32_t CJobTree::JobTreeParentId(int32_t id) const {
    const int32_t index = FindJobTreeNode(id);
    if (index < 0) return 0;
    const int32_t parent = nodes[static_cast<size_t>(index)].parent;
    return parent >= 0 ? nodes[static_cast<size_t>(parent)].id : 0;
}

const std::vector<int32_t>& CJobTree::CollectJobTreeRoots() {
    roots.clear();
    for (const JobTreeNode& node : nodes)
        if (node.parent == -1) roots.push_back(node.id);
    return roots;
}

std::vector<int32_t> CJobTree::ChildrenOf(int32_t id) const {
    std::vector<int32_t> children;
    const int32_t index = FindJobTreeNode(id);
    if (index < 0) return children;
    for (int32_t c = nodes[static_cast<size_t>(index)].firstChild; c != 0; c = nodes[static_cast<size_t>(c)].nextSibling)
        children.push_back(nodes[static_cast<size_t>(c)].id);
    return children;
}

CJobTree* CreateJobTree() { return new CJobTree; }

void DestroyJobTree(CJobTree* tree) { delete tree; }
