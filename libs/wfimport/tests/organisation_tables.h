// Reading an imported organisation file in tests: its bytes, and the records of one table.
#pragma once

#include "platform/win32/bytes.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The records of one table of a "V32" container (36 bytes of header, 20 per directory entry).
struct Table {
    int32_t size = 0;
    std::vector<std::string> records;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline Table TableOf(const std::string& file, int32_t table) {
    Table t;
    if (file.size() < 36) return t;
    const int32_t count = bytes::load_i32(file.data(), 8);
    for (int32_t i = 0; i < count; ++i) {
        const char* e = file.data() + 36 + 20 * i;
        if (bytes::load_i32(e, 0) != table) continue;
        t.size = bytes::load_i32(e, 4);
        const int32_t n = bytes::load_i32(e, 8);
        const int32_t offset = bytes::load_i32(e, 16);
        for (int32_t r = 0; r < n; ++r) t.records.push_back(file.substr(static_cast<size_t>(offset + r * t.size), static_cast<size_t>(t.size)));
    }
    return t;
}

inline int32_t I32(const std::string& r, size_t at) { return bytes::load_i32(r.data(), at); }
inline float F32(const std::string& r, size_t at) { return bytes::load_f32(r.data(), at); }
inline std::string Text(const std::string& r, size_t at) { return std::string(r.c_str() + at); }

// The record whose text at `at` is the name, alone or padded with blanks.
inline const std::string* Named(const Table& table, size_t at, const std::string& name) {
    for (const std::string& r : table.records)
        if (Text(r, at).substr(0, name.size()) == name && (Text(r, at).size() == name.size() || Text(r, at)[name.size()] == ' '))
            return &r;
    return nullptr;
}

// Long texts joined from their chunks (id, sequence, 128 bytes), by id.
inline std::map<int32_t, std::string> LongTexts(const std::string& org) {
    std::map<int32_t, std::string> texts;
    for (const std::string& r : TableOf(org, 57).records) texts[I32(r, 0)] += r.substr(8, 128);
    for (auto& [id, text] : texts) text = std::string(text.c_str());
    return texts;
}

}  // namespace
