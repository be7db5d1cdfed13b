// A small system data file written by hand: the 140-byte header of seven entries and 52-byte
// dictionary lines in no particular order, for the record-file layer's tests.
#pragma once

#include "platform/win32/bytes.h"

#include <cstdint>
#include <string>
#include <vector>

struct FixtureTableLine {
    const char* number;
    int32_t recordSize;
    int32_t room;
    char kind;
};

struct FixtureEntry {
    int32_t table;
    int32_t recordSize;
    int32_t count;
    int32_t capacity;
    std::vector<uint8_t> records;  // capacity x record size bytes
};

// The file: header, then the dictionary (each table line preceded by a field line "000"), then the
// entries' records.
inline std::string BuildFixtureSysFiles(const std::vector<FixtureTableLine>& tables, const std::vector<FixtureEntry>& entries) {
    std::vector<uint8_t> dict;
    auto line = [&](const char* number, const char* name, int32_t a, int32_t b, char kind) {
        std::vector<uint8_t> l(52, 0);
        bytes::store_text(l.data(), 0, 4, number);
        bytes::store_text(l.data(), 4, 4, name);
        bytes::store_i32(l.data(), 8, a);
        bytes::store_i32(l.data(), 12, b);
        l[16] = static_cast<uint8_t>(kind);
        dict.insert(dict.end(), l.begin(), l.end());
    };
    for (const FixtureTableLine& t : tables) {
        line(t.number, "HHH", t.recordSize, t.room, t.kind);
        line(t.number, "000", 0, 4, 1);
    }
    std::vector<uint8_t> file(140, 0);
    const int32_t dictCount = static_cast<int32_t>(dict.size() / 52);
    bytes::store_i32(file.data(), 4, 52);
    bytes::store_i32(file.data(), 8, dictCount);
    bytes::store_i32(file.data(), 12, dictCount);
    bytes::store_i32(file.data(), 16, 140);
    file.insert(file.end(), dict.begin(), dict.end());
    for (size_t i = 0; i < entries.size() && i < 6; ++i) {
        const FixtureEntry& e = entries[i];
        uint8_t* h = file.data() + 20 * (i + 1);
        bytes::store_i32(h, 0, e.table);
        bytes::store_i32(h, 4, e.recordSize);
        bytes::store_i32(h, 8, e.count);
        bytes::store_i32(h, 12, e.capacity);
        bytes::store_i32(h, 16, static_cast<int32_t>(file.size()));
        h = nullptr;
        file.insert(file.end(), e.records.begin(), e.records.end());
    }
    return std::string(file.begin(), file.end());
}
