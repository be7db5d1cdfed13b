// Reading organisation and process tables whole in the upgrade tests.
#pragma once

#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <string>
#include <vector>

using TableRecords = std::vector<std::vector<uint8_t>>;

// Every record of the table in the order of the index on `field` (the key field by default).
inline TableRecords ReadTable(int32_t table, int32_t field = -1) {
    TableRecords out;
    CopyRecordsInIndexOrder(table, field < 0 ? RepoKeyField(table) : field, out);
    return out;
}

inline int32_t IntAt(const std::vector<uint8_t>& r, size_t offset) { return bytes::load_i32(r.data(), offset); }
inline float FloatAt(const std::vector<uint8_t>& r, size_t offset) { return bytes::load_f32(r.data(), offset); }
inline int ByteAt(const std::vector<uint8_t>& r, size_t offset) { return r.at(offset); }
// The text of a field as stored: up to its terminator, trailing blanks kept.
inline std::string TextAt(const std::vector<uint8_t>& r, size_t offset, size_t width) {
    return bytes::load_text(r.data(), offset, width);
}
inline std::string Filled35(const std::string& text) { return text + std::string(35 - text.size(), ' '); }
