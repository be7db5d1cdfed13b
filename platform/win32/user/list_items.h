// Internal: the item list shared by list boxes and combo boxes: texts (or, for owner-drawn lists
// without strings, the item data standing for the text), item data, selection marks and heights,
// with the sorted insertion and the searches of the LB_/CB_ messages.
#pragma once

#include "platform/win32/types.h"

#include <functional>
#include <string>
#include <vector>

namespace win32 {

struct ListItem {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
    int height = 0;  // owner-drawn variable lists only
};

class ListItems {
public:
    // Compares two items for a sorted list without strings (the owner's WM_COMPAREITEM answer).
    using Compare = std::function<int(const ListItem&, const ListItem&)>;

    int count() const { return static_cast<int>(items_.size()); }
    bool valid(int index) const { return index >= 0 && index < count(); }
    ListItem& at(int index) { return items_[static_cast<size_t>(index)]; }
    const ListItem& at(int index) const { return items_[static_cast<size_t>(index)]; }

    // Where a new item goes in a sorted list: after every item that does not sort after it.
    int sortedPosition(const ListItem& item, const Compare& compare) const;
    // Inserts at index (-1: at the end); returns the index, or -1 when index is beyond the end.
    int insert(int index, ListItem item);
    bool erase(int index);
    void clear() { items_.clear(); }

    // The first item after `start` (-1: from the top), wrapping round, whose text begins with
    // `prefix` (or equals `text` when exact), case-insensitive; -1 when none. Lists without strings
    // compare the item data with `data` instead.
    int find(int start, const std::string& prefix, bool exact) const;
    int findData(int start, ULONG_PTR data) const;

    std::vector<int> selectedIndexes() const;

private:
    std::vector<ListItem> items_;
};

// Compares texts the way sorted lists order them (lstrcmpi).
int CompareListTexts(const std::string& a, const std::string& b);

}  // namespace win32
