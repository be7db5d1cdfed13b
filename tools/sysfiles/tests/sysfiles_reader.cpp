// Loader-side reading of a system data file image for the tests.
#include "tools/sysfiles/tests/sysfiles_reader.h"

#include "platform/win32/bytes.h"
#include "platform/win32/strings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace sysfiles_test {

LoadedFile ReadSysfiles(const std::vector<uint8_t>& image, std::string& error) {
    LoadedFile out;
    error.clear();
    if (image.size() < 140) {
        error = "shorter than the header";
        return out;
    }
    for (size_t i = 0; i < 7; ++i) {
        const uint8_t* p = image.data() + i * 20;
        out.header.push_back({bytes::load_i32(p, 0), bytes::load_i32(p, 4), bytes::load_i32(p, 8),
                              bytes::load_i32(p, 12), bytes::load_i32(p, 16)});
    }
    for (const HeaderEntry& e : out.header) {
        if (e.record_size < 0 || e.count < 0 || e.capacity < e.count || e.offset < 140 ||
            static_cast<uint64_t>(e.offset) + uint64_t(e.capacity) * uint64_t(e.record_size) > image.size()) {
            error = "header entry of table " + std::to_string(e.table) + " lies outside the file";
            return out;
        }
    }
    const HeaderEntry& dict = out.header[0];
    if (dict.record_size != 52) {
        error = "dictionary lines are not 52 bytes";
        return out;
    }
    for (int32_t i = 0; i < dict.count; ++i) {
        const uint8_t* p = image.data() + dict.offset + size_t(i) * 52;
        out.file_order.push_back({bytes::load_text(p, 0, 4), bytes::load_text(p, 4, 4), bytes::load_i32(p, 8),
                                  bytes::load_i32(p, 12), bytes::load_u8(p, 16)});
    }
    out.sorted = out.file_order;
    std::sort(out.sorted.begin(), out.sorted.end(), [](const DictLine& a, const DictLine& b) {
        int c = lstrcmpA(a.table_text.c_str(), b.table_text.c_str());
        if (c != 0) return c < 0;
        return lstrcmpA(a.name.c_str(), b.name.c_str()) < 0;
    });

    // The loader's walk: a current table number, the first line's to begin with; field lines append
    // descriptors; a table line fills the current table's entry and hands the next line's table
    // the descriptors that follow.
    size_t table_count = std::count_if(out.sorted.begin(), out.sorted.end(), [](const DictLine& l) { return l.name == "HHH"; });
    out.tables.resize(table_count);
    if (out.sorted.empty()) return out;
    std::vector<FieldDesc> descriptors;
    std::vector<size_t> list_start(table_count, 0);
    int32_t current = std::atoi(out.sorted[0].table_text.c_str());
    for (size_t i = 0; i < out.sorted.size(); ++i) {
        const DictLine& line = out.sorted[i];
        if (line.name != "HHH") {
            descriptors.push_back(
                {line.size_or_offset, line.capacity_or_length, static_cast<int8_t>(line.kind_or_type)});
            continue;
        }
        if (current < 0 || static_cast<size_t>(current) >= table_count) {
            error = "table " + std::to_string(current) + " lies beyond the number of tables";
            return out;
        }
        if (std::atoi(line.table_text.c_str()) != current) {
            error = "the table line of " + line.table_text + " fills the entry of table " + std::to_string(current);
            return out;
        }
        TableEntry& t = out.tables[current];
        t.kind = static_cast<char>(line.kind_or_type);
        t.record_size = line.size_or_offset;
        t.initial_capacity = line.capacity_or_length;
        t.fields.assign(descriptors.begin() + list_start[current], descriptors.end());
        if (i + 1 < out.sorted.size()) {
            current = std::atoi(out.sorted[i + 1].table_text.c_str());
            if (current >= 0 && static_cast<size_t>(current) < table_count) list_start[current] = descriptors.size();
        }
    }
    if (out.sorted.back().name != "HHH") error = "field lines after the last table line";
    return out;
}

const HeaderEntry* FindEntry(const LoadedFile& file, int32_t table) {
    for (const HeaderEntry& e : file.header) {
        if (e.table == table) return &e;
    }
    return nullptr;
}

std::vector<std::vector<uint8_t>> EntryRecords(const std::vector<uint8_t>& image, const HeaderEntry& entry) {
    std::vector<std::vector<uint8_t>> recs;
    for (int32_t i = 0; i < entry.count; ++i) {
        auto begin = image.begin() + entry.offset + size_t(i) * entry.record_size;
        recs.emplace_back(begin, begin + entry.record_size);
    }
    return recs;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace sysfiles_test
