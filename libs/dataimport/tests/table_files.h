// dBase and Paradox table files as the tests write them, byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace table_files {

struct DbfColumn {
    const char* name;
    char kind;
    uint8_t length;
};

// A dBase III table: 32-byte header, 32-byte descriptors, 0x0D, then the records (each starting
// with its deletion flag) and the end-of-file byte.
std::string DbfBytes(const std::vector<DbfColumn>& columns, const std::vector<std::string>& records);
// A little-endian 32-bit integer, as a dBase "I" column holds it.
std::string Int32Bytes(int32_t v);

struct PxColumn {
    const char* name;
    uint8_t type;
    uint8_t width;  // a BCD column's (0x17) decimals
};

// A Paradox table of one-kilobyte blocks: header (field list at 0x78 from version 5 on, else at
// 0x58), table name of 79 bytes (261 for version 12), field names, then the blocks in `order`,
// each holding its share of the rows and linked to the next block of the order.
std::string PxBytes(const std::vector<PxColumn>& columns, const std::vector<std::vector<std::string>>& blockRows,
                    uint8_t version = 12, std::vector<uint16_t> order = {});
// Paradox values: integers big-endian with the sign bit flipped, doubles with the sign bit flipped
// (all bits for negatives), texts filled with zero bytes.
std::string PxInt(int64_t v, size_t width);
std::string PxDouble(double d);
std::string Alpha(const std::string& s, size_t width);

}  // namespace table_files
