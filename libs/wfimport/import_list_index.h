// Positions of a list's entries by a key, for look-ups among thousands of names: made when first
// asked, caught up with the entries appended since, and made anew when the list became shorter.
// An entry's key must not change once it is in the list (names, kinds and numbers are set before
// an entry is appended); whatever else a look-up asks of an entry is read from the entry itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class ImportListIndex {
public:
    // The positions of the entries whose key is `key`, in list order.
    template <class List, class KeyOf>
    const std::vector<size_t>& At(const List& list, const std::string& key, KeyOf keyOf) {
        if (indexed_ > list.size()) {
            indexed_ = 0;
            positions_.clear();
        }
        for (; indexed_ < list.size(); ++indexed_) positions_[keyOf(list[indexed_])].push_back(indexed_);
        const auto found = positions_.find(key);
        return found == positions_.end() ? none_ : found->second;
    }

private:
    size_t indexed_ = 0;
    std::unordered_map<std::string, std::vector<size_t>> positions_;
    std::vector<size_t> none_;
};

// A key of several parts. A name may hold a zero byte itself, so that keys of different entries can
// be equal: a look-up checks each entry's parts.
inline std::string ImportKey(const std::string& name, int64_t a, int64_t b = 0) {
    return name + '\0' + std::to_string(a) + '\0' + std::to_string(b);
}
