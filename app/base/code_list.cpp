/*
 * Turns a list key into the fixed four-byte search key, collects the matching records under a
 * table lock and copies each into a 32-byte entry. Every failure gives an empty list, so callers
 * can't tell it from an unknown key.
 */
#include "app/base/code_list.h"

#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "shared/records/view_records.h"

#include <algorithm>
#include <cstring>

std::vector<CodeListEntry> ReadCodeList(const std::string& listKey) {
    namespace cl = records::code_list_table;
    std::vector<CodeListEntry> entries;
    // The index holds the key's first three characters, zero-filled to four bytes.
    char key[4] = {};
    // "ABCD" becomes "ABC"; an embedded zero ends the key earlier.
    const std::string text = listKey.substr(0, std::min(listKey.find('\0'), size_t{3}));
    std::memcpy(key, text.data(), text.size());
    if (key[0] == 0) return entries;
    RepoTableLock lock(cl::table.number, cl::list_key_index);
    if (lock.failed()) return entries;
    std::vector<std::vector<uint8_t>> found;
    if (FindRecords(cl::table.number, cl::list_key_index, key, found) != 0) return entries;
    for (const auto& r : found) {
        CodeListEntry entry{};
        // Shorter records leave zeros behind them.
        std::memcpy(entry.data(), r.data(), std::min(entry.size(), r.size()));
        entries.push_back(entry);
    }
    return entries;
}
