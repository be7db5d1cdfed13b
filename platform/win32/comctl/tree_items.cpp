// The tree views' items: one process-wide table of generation-checked handles, so a deleted item's
// handle (or one of another tree) resolves to nothing; sibling links kept doubly so insertion,
// removal and stepping are constant time.
#include "comctl/treeview_internal.h"

#include "kernel/handle_table.h"
#include "platform/win32/test_reset.h"

#include <memory>

namespace win32 {

namespace {

// Stores tree nodes and the links between them as handles instead of pointers, so each step along
// a link is a fresh lookup that can fail cleanly. A node is made by NewTreeNode, hung under a
// parent by LinkTreeNode, taken out by UnlinkTreeNode and only then freed, since freeing does not
// repair the neighbours' links. Each tree has one hidden root node that holds its top-level items.
HandleTable<TreeNode>& nodes() {
    static HandleTable<TreeNode> table{HandleKind::Misc};
    return table;
}

// Trees are destroyed with the windows before this runs.
const ResetRegistration kResetTreeItems([] { nodes().clear(); }, ResetOrder::Resources);

}  // namespace

HTREEITEM NewTreeNode(HWND owner, bool root) {
    auto n = std::make_unique<TreeNode>();
    n->owner = owner;
    n->root = root;
    TreeNode* raw = n.get();
    HTREEITEM h = nodes().add(std::move(n));
    if (h) raw->self = h;
    return h;
}

TreeNode* TreeNodeAt(HTREEITEM handle) { return handle ? nodes().get(handle) : nullptr; }

TreeNode* TreeItemOf(HWND tree, HTREEITEM item) {
    // The hidden root is refused here, so code that resolves items this way cannot edit or delete
    // it; TreeParentNodeOf is the way to reach it.
    TreeNode* n = TreeNodeAt(item);
    return n && n->owner == tree && !n->root ? n : nullptr;
}

TreeNode* TreeParentNodeOf(HWND tree, TreeViewState* s, HTREEITEM item) {
    if (item == 0 || item == TVI_ROOT) return s ? TreeNodeAt(s->root) : nullptr;
    return TreeItemOf(tree, item);
}

void LinkTreeNode(TreeNode* parent, TreeNode* node, HTREEITEM after) {
    node->parent = parent->self;
    TreeNode* prev = after ? TreeNodeAt(after) : nullptr;
    // An `after` that belongs to another parent counts as none, and the node becomes the first
    // child. The node must not be linked anywhere at this point, because its old neighbours are
    // not updated.
    if (prev && prev->parent != parent->self) prev = nullptr;
    TreeNode* next = prev ? TreeNodeAt(prev->next) : TreeNodeAt(parent->first);
    node->prev = prev ? prev->self : 0;
    node->next = next ? next->self : 0;
    if (prev)
        prev->next = node->self;
    else
        parent->first = node->self;
    if (next)
        next->prev = node->self;
    else
        parent->last = node->self;
}

void UnlinkTreeNode(TreeNode* node) {
    TreeNode* parent = TreeNodeAt(node->parent);
    TreeNode* prev = TreeNodeAt(node->prev);
    TreeNode* next = TreeNodeAt(node->next);
    if (prev)
        prev->next = node->next;
    else if (parent)
        parent->first = node->next;
    if (next)
        next->prev = node->prev;
    else if (parent)
        parent->last = node->prev;
    // The parent link and the node's own children stay, so a whole subtree can be unlinked and
    // linked again, as sorting does.
    node->prev = node->next = 0;
}

void FreeTreeNode(HTREEITEM handle) { nodes().remove(handle); }

void FreeTreeNodes(HWND tree) {
    std::vector<HTREEITEM> mine;
    nodes().forEach([&](uint32_t h, const TreeNode& n) {
        if (n.owner == tree) mine.push_back(h);
    });
    // Handles are gathered first so the table does not change while forEach walks it.
    for (HTREEITEM h : mine) nodes().remove(h);
}

std::vector<HTREEITEM> TreeChildren(const TreeNode* parent) {
    std::vector<HTREEITEM> out;
    for (const TreeNode* c = parent ? TreeNodeAt(parent->first) : nullptr; c; c = TreeNodeAt(c->next))
        out.push_back(c->self);
    return out;
}

bool TreeHasChildItems(const TreeNode* node) { return node && node->first != 0; }

bool TreeIsAncestor(HTREEITEM ancestor, HTREEITEM item) {
    // The walk starts at the item itself, so an item counts as its own ancestor.
    for (const TreeNode* n = TreeNodeAt(item); n; n = TreeNodeAt(n->parent))
        if (n->self == ancestor) return true;
    return false;
}

}  // namespace win32
