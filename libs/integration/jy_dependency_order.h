// Business objects arranged as a forest in which each stands above the business objects it depends
// on, for the import dialog's tree. The forest is a copy (names and texts, no pointers back); a
// dependency circle is cut after one repetition.
#pragma once

#include "libs/integration/jy_components.h"

#include <vector>

class CJyTreeNode : public CJyComponent {
public:
    ~CJyTreeNode() override { Children.DeleteAll(); }
    void SetParent(CJyTreeNode* parent);
    std::string Flag;
    CJyComponentList Children;  // owned
    CJyTreeNode* Parent = nullptr;
};

class CJyDependencyOrder {
public:
    explicit CJyDependencyOrder(CJyComponentList* items);
    virtual ~CJyDependencyOrder() = default;
    // Root nodes, owned by the caller (DeleteComponentList).
    CJyComponentList* BuildForest();
    bool IsRoot(CJyBusinessObject* item, int32_t position);
    CJyTreeNode* BuildSubtree(CJyBusinessObject* item, CJyTreeNode* parent);
    CJyBusinessObject* FindByName(const CJyComponent* dependency, int32_t* position) const;

private:
    CJyComponentList* Items;
    std::vector<int32_t> Marks;  // 0 unseen, 1 root, 2 depended on, 3 placed below another node
    int32_t Count;
};
