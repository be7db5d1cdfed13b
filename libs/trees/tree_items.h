// The record that hangs on every item of a tree dialog (the invisible root included): which
// repository record the item shows, where the tree places it, its kind, whether it may be moved
// or copied, and the values a derived dialog keeps on it.
#pragma once

#include <cstdint>
#include <string>

struct TreeItemData {
    int32_t key = 0;
    int32_t parentKey = 0;  // the parent record's key as the item's place says; 0 at the top level
    int32_t kind = 0;       // 1: the tree's main records (folders); others: the dialog's leaves
    int32_t reserved[3] = {0, 0, 0};  // copied with the item; a resource keeps its kind in the first
    int32_t movable = 1;
    int32_t copyable = 0;
    int32_t further[2] = {1, 0};  // copied with the item; a resource keeps its available number in the first
    std::string text;
    // A resource's available number as stored, and whether the user has changed it since: an
    // unchanged number is written back as it was read, fractions included.
    float storedNumber = 0.0f;
    bool numberEdited = false;
};
