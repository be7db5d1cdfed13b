// The item list of list boxes and combo boxes: sorted insertion and the prefix and exact searches.
#include "user/list_items.h"

#include "platform/win32/strings.h"
#include "user/control_internal.h"

namespace win32 {

int CompareListTexts(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()); }

int ListItems::sortedPosition(const ListItem& item, const Compare& compare) const {
    // Binary search for the first item that sorts after the new one, so equal texts keep their
    // order of insertion.
    int lo = 0, hi = count();
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (compare(at(mid), item) > 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

int ListItems::insert(int index, ListItem item) {
    if (index == -1) index = count();
    if (index < 0 || index > count()) return -1;
    items_.insert(items_.begin() + index, std::move(item));
    return index;
}

bool ListItems::erase(int index) {
    if (!valid(index)) return false;
    items_.erase(items_.begin() + index);
    return true;
}

int ListItems::find(int start, const std::string& prefix, bool exact) const {
    int n = count();
    if (n == 0) return -1;
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        const std::string& text = at(i).text;
        bool match = exact ? (text.size() == prefix.size() && StartsWithNoCase(text, prefix))
                           : StartsWithNoCase(text, prefix);
        if (match) return i;
    }
    return -1;
}

int ListItems::findData(int start, ULONG_PTR data) const {
    int n = count();
    if (n == 0) return -1;
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        if (at(i).data == data) return i;
    }
    return -1;
}

std::vector<int> ListItems::selectedIndexes() const {
    std::vector<int> out;
    for (int i = 0; i < count(); ++i)
        if (at(i).selected) out.push_back(i);
    return out;
}

}  // namespace win32
