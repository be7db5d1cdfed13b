// The dependency forest: first the business objects nothing depends on, then, for circles, the
// first member of each circle that was not placed below another node.
#include "libs/integration/jy_dependency_order.h"

// Turns a flat list of business objects into trees by matching dependency names. BuildForest asks
// IsRoot about each position, and BuildSubtree copies a root and, through FindByName, what lies
// below it; SetParent links both ways and so gives the node to its parent to own. Marks carries
// state between these calls and is not reset, so each BuildForest needs a fresh object.
void CJyTreeNode::SetParent(CJyTreeNode* parent) {
    Parent = parent;
    if (parent) parent->Children.Add(this);
}

CJyDependencyOrder::CJyDependencyOrder(CJyComponentList* items)
    : Items(items), Count(items ? items->GetCount() : 0) {
    Marks.assign(static_cast<size_t>(Count), 0);
}

CJyComponentList* CJyDependencyOrder::BuildForest() {
    auto* roots = new CJyComponentList;
    for (int32_t i = 0; i < Count; ++i) {
        auto* item = Items->At<CJyBusinessObject>(i);
        if (IsRoot(item, i)) {
            Marks[static_cast<size_t>(i)] = 1;
            roots->Add(BuildSubtree(item, nullptr));
        }
    }
    for (int32_t i = 0; i < Count; ++i) {
        int32_t& mark = Marks[static_cast<size_t>(i)];
        // When A and B depend on each other, both hold mark 2 here: A becomes a root, its subtree
        // moves B to mark 3, and B is then skipped.
        if (mark == 1 || mark == 3) continue;
        mark = 1;
        roots->Add(BuildSubtree(Items->At<CJyBusinessObject>(i), nullptr));
    }
    return roots;
}

bool CJyDependencyOrder::IsRoot(CJyBusinessObject* item, int32_t position) {
    int32_t& mark = Marks[static_cast<size_t>(position)];
    if (mark == 1) return true;
    if (mark != 0) return false;
    for (int32_t i = 0; i < Count; ++i) {
        const auto* other = Items->At<CJyBusinessObject>(i);
        for (int32_t d = 0; d < other->Dependencies.GetCount(); ++d) {
            if (other->Dependencies.GetAt(d)->Name == item->Name) {
                mark = 2;
                return false;
            }
        }
    }
    return true;
}

CJyTreeNode* CJyDependencyOrder::BuildSubtree(CJyBusinessObject* item, CJyTreeNode* parent) {
    auto* node = new CJyTreeNode;
    node->Name = item->Name;
    node->Path = item->Path;
    node->Flag = item->WorkflowFlag;
    if (parent) {
        node->SetParent(parent);
        // The node is attached before this test, so in a circle A, B, A the second A is still
        // shown, as a leaf, and the recursion ends there.
        for (const CJyTreeNode* above = parent; above; above = above->Parent)
            if (above->Name == node->Name) return node;
    }
    for (int32_t d = 0; d < item->Dependencies.GetCount(); ++d) {
        int32_t position = -1;
        if (CJyBusinessObject* found = FindByName(item->Dependencies.GetAt(d), &position)) {
            // An object that two others depend on is copied under both; a name absent from the
            // list gets no node.
            Marks[static_cast<size_t>(position)] = 3;
            BuildSubtree(found, node);
        }
    }
    return node;
}

CJyBusinessObject* CJyDependencyOrder::FindByName(const CJyComponent* dependency, int32_t* position) const {
    for (int32_t i = 0; i < Count; ++i) {
        if (Items->GetAt(i)->Name == dependency->Name) {
            if (position) *position = i;
            return Items->At<CJyBusinessObject>(i);
        }
    }
    return nullptr;
}
