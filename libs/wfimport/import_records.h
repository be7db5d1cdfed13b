// Zero-filled records of the import's tables, with their fields set by offset and appended to a
// table of the record-file layer.
#pragma once

#include "libs/wfimport/import_text.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dbcs.h"
#include "shared/recordfiles/table_file_desc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class ImportRecord {
public:
    // As long as the table's records (or the layout's size when longer), all zero.
    ImportRecord(const TableFileDesc* table, size_t layoutSize)
        : bytes_(std::max(layoutSize, static_cast<size_t>(table ? std::max(table->recordSize(), 0) : 0)), 0) {}

    ImportRecord& I32(size_t offset, int32_t v) {
        bytes::store_i32(bytes_.data(), offset, v);
        return *this;
    }
    ImportRecord& F32(size_t offset, float v) {
        bytes::store_f32(bytes_.data(), offset, v);
        return *this;
    }
    ImportRecord& Byte(size_t offset, uint8_t v) {
        bytes_[offset] = v;
        return *this;
    }
    // The text cut to width - 1 bytes, never inside a double-byte character, and terminated.
    ImportRecord& Text(size_t offset, size_t width, const std::string& text) {
        const size_t n = WholeCharacterBytes(text.data(), text.size(), width - 1);
        std::memcpy(bytes_.data() + offset, text.data(), n);
        bytes_[offset + n] = 0;
        return *this;
    }
    // Padded with blanks to width - 1 and terminated.
    ImportRecord& Padded(size_t offset, size_t width, const std::string& text) {
        PadToWidth(reinterpret_cast<char*>(bytes_.data() + offset), text.c_str(), static_cast<int32_t>(width));
        return *this;
    }
    ImportRecord& Raw(size_t offset, const uint8_t* data, size_t n) {
        std::memcpy(bytes_.data() + offset, data, n);
        return *this;
    }
    uint8_t* data() { return bytes_.data(); }
    // 0, or 1 when there is no such table or it could not grow.
    int AppendTo(TableFileDesc* table) const { return table ? table->AppendRecord(bytes_.data()) : 1; }

private:
    std::vector<uint8_t> bytes_;
};
