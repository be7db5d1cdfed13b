/*
 * Builds dBase and Paradox table files as byte strings. DbfBytes and PxBytes start from a
 * zero-filled header, store values at fixed offsets and append records or blocks whose rows the
 * caller has already encoded. Int32Bytes, PxInt, PxDouble and Alpha encode single values, which
 * the caller joins in column order until they fill a record. No state is kept between calls. A
 * record of the wrong length is reported as a gtest failure and building goes on, so the builders
 * belong inside a running test.
 */
#include "libs/dataimport/tests/table_files.h"

#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace table_files {

std::string DbfBytes(const std::vector<DbfColumn>& columns, const std::vector<std::string>& records) {
    const size_t headerLength = 32 + 32 * columns.size() + 1;
    // Starts at 1 for the deletion flag: columns of 10 and 4 bytes need records of 15.
    size_t recordLength = 1;
    for (const DbfColumn& c : columns) recordLength += c.length;
    std::string b(headerLength, '\0');
    b[0] = 0x03;
    bytes::store_u32(b.data(), 4, static_cast<uint32_t>(records.size()));
    bytes::store_u16(b.data(), 8, static_cast<uint16_t>(headerLength));
    bytes::store_u16(b.data(), 10, static_cast<uint16_t>(recordLength));
    for (size_t i = 0; i < columns.size(); ++i) {
        char* d = b.data() + 32 + 32 * i;
        // Copied without its terminator, since the zero-filled header pads it. A name over 11
        // bytes would run into the kind byte at offset 11.
        std::memcpy(d, columns[i].name, std::strlen(columns[i].name));
        d[11] = columns[i].kind;
        d[16] = static_cast<char>(columns[i].length);
    }
    b[headerLength - 1] = 0x0D;
    for (const std::string& r : records) {
        EXPECT_EQ(r.size(), recordLength);
        b += r;
    }
    return b + "\x1A";
}

std::string Int32Bytes(int32_t v) {
    std::string s(4, '\0');
    bytes::store_i32(s.data(), 0, v);
    return s;
}

std::string PxBytes(const std::vector<PxColumn>& columns, const std::vector<std::vector<std::string>>& blockRows,
                    uint8_t version, std::vector<uint16_t> order) {
    size_t recordLength = 0;
    // A BCD column's entry holds its decimals; its values take 17 bytes.
    for (const PxColumn& c : columns) recordLength += c.type == 0x17 ? 17 : c.width;
    const size_t fieldList = version >= 5 ? 0x78 : 0x58;
    std::string names;
    for (const PxColumn& c : columns) names += std::string(c.name) + '\0';
    const size_t headerLength = 0x800;
    std::string b(headerLength, '\0');
    bytes::store_u16(b.data(), 0x00, static_cast<uint16_t>(recordLength));
    bytes::store_u16(b.data(), 0x02, static_cast<uint16_t>(headerLength));
    b[0x04] = 2;
    b[0x05] = 1;
    size_t rows = 0;
    for (const auto& r : blockRows) rows += r.size();
    bytes::store_u32(b.data(), 0x06, static_cast<uint32_t>(rows));
    if (order.empty())
        for (size_t i = 0; i < blockRows.size(); ++i) order.push_back(static_cast<uint16_t>(i + 1));
    bytes::store_u16(b.data(), 0x0C, static_cast<uint16_t>(blockRows.size()));
    bytes::store_u16(b.data(), 0x0E, order.empty() ? 0 : order.front());
    bytes::store_u16(b.data(), 0x21, static_cast<uint16_t>(columns.size()));
    b[0x39] = static_cast<char>(version);
    for (size_t i = 0; i < columns.size(); ++i) {
        b[fieldList + 2 * i] = static_cast<char>(columns[i].type);
        b[fieldList + 2 * i + 1] = static_cast<char>(columns[i].width);
    }
    // Two columns at version 12 put the names at 120 + 12 + 4 + 261 = 397.
    const size_t namesAt = fieldList + columns.size() * 6 + 4 + (version >= 12 ? 261 : 79);
    b.replace(namesAt, names.size(), names);
    for (size_t n = 1; n <= blockRows.size(); ++n) {
        std::string block(0x400, '\0');
        // Block numbers count from 1. The last block of `order`, or one absent from it, gets 0 as
        // its next block.
        const auto place = std::find(order.begin(), order.end(), n);
        const uint16_t next = place != order.end() && place + 1 != order.end() ? *(place + 1) : 0;
        bytes::store_u16(block.data(), 0, next);
        const auto& r = blockRows[n - 1];
        // The offset of the last row, not a row count: three rows of 10 bytes store 20, an empty
        // block stores -10.
        bytes::store_i16(block.data(), 4,
                         static_cast<int16_t>((static_cast<int>(r.size()) - 1) * static_cast<int>(recordLength)));
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].size(), recordLength);
            block.replace(6 + i * recordLength, recordLength, r[i]);
        }
        b += block;
    }
    return b;
}

namespace {

std::string BigEndian(uint64_t v, size_t width) {
    std::string s(width, '\0');
    for (size_t i = 0; i < width; ++i) s[width - 1 - i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

}  // namespace

std::string PxInt(int64_t v, size_t width) {
    const uint64_t sign = uint64_t{1} << (width * 8 - 1);
    // In two bytes -1 is masked to 0xFFFF and becomes 0x7FFF, while 1 becomes 0x8001, so the bytes
    // compare in number order. At width 8 the shifted sign wraps to 0 and the mask is all ones.
    return BigEndian((static_cast<uint64_t>(v) & ((sign << 1) - 1)) ^ sign, width);
}

std::string PxDouble(double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    v = (v & (uint64_t{1} << 63)) ? ~v : v ^ (uint64_t{1} << 63);
    return BigEndian(v, 8);
}

std::string Alpha(const std::string& s, size_t width) { return s + std::string(width - s.size(), '\0'); }

}  // namespace table_files
