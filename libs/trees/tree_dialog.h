// The library's read-only tree dialog (template 1008, "Tree Dialog"): a tree control filled from a
// list of nodes, OK and Cancel. Each export reads its records, turns them into nodes and runs it.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

// A record placed in a hierarchy by its parent's key (0 or an unknown key: at the top).
struct TreeRecord {
    int32_t key = 0;
    int32_t parentKey = 0;
    std::string text;
};

// A node of the tree as it is inserted: parent is the index of an earlier node, -1 at the top.
struct TreeNode {
    std::string text;
    int32_t parent = -1;
};

// Orders the records so that every parent comes before its children, in the records' order among
// siblings. Records on a parent cycle (none of them reaches the top) are put at the top so that
// none is lost.
std::vector<TreeNode> BuildTreeNodes(const std::vector<TreeRecord>& records);

// Runs the dialog with the title and nodes over the owner; IDOK or IDCANCEL, -1 when it could not
// be made.
int32_t RunTreeDialog(HWND owner, const std::string& title, const std::vector<TreeNode>& nodes);

