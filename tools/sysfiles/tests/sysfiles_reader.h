// Test support: reads a system data file image the way the repository loads it (header, dictionary
// sorted with the system's string order, field lists by the walk over the sorted lines), so tests
// check the generated file against the loader's reading, not against the generator's own view.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sysfiles_test {

struct HeaderEntry {
    int32_t table;
    int32_t record_size;
    int32_t count;
    int32_t capacity;
    int32_t offset;
};

struct DictLine {
    std::string table_text;
    std::string name;
    int32_t size_or_offset;      // a table line's record size or a field line's offset
    int32_t capacity_or_length;  // a table line's initial capacity or a field line's length
    uint8_t kind_or_type;        // a table line's kind letter or a field line's type
};

struct FieldDesc {
    int32_t offset;
    int32_t length;
    int32_t type;
};

struct TableEntry {
    char kind = 0;
    int32_t record_size = 0;
    int32_t initial_capacity = 0;
    std::vector<FieldDesc> fields;
};

struct LoadedFile {
    std::vector<HeaderEntry> header;
    std::vector<DictLine> file_order;  // as stored
    std::vector<DictLine> sorted;      // as the repository sorts them
    std::vector<TableEntry> tables;    // the directory, indexed by table number
};

// Empty `error` on success.
LoadedFile ReadSysfiles(const std::vector<uint8_t>& image, std::string& error);

// The header entry for a table number, or nullptr.
const HeaderEntry* FindEntry(const LoadedFile& file, int32_t table);

// The records of an entry (count x record size bytes).
std::vector<std::vector<uint8_t>> EntryRecords(const std::vector<uint8_t>& image, const HeaderEntry& entry);

std::vector<uint8_t> ReadFileBytes(const std::string& path);

}  // namespace sysfiles_test
