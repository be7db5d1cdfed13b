// The lines of a data mapping (table 71 rows, one per element of a field path) turned into one
// record per line with both paths ready to show: dotted text, element names with their indexes,
// (field key, index) pairs and whether each path is a chain of structure members.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

// A 72-byte MappingPathRecord holds side 0 in its first 36 bytes and the other side in the last 36;
// the offsets of a side's fields. Every handle is a movable block that belongs to the caller; the
// pointer words are not valid after the call.
namespace mapping_path_side {
constexpr int32_t kSideBytes = 36;
constexpr int32_t kRecordBytes = 72;
constexpr int32_t kTextLength = 0;
constexpr int32_t kText = 4;
constexpr int32_t kCount = 12;
constexpr int32_t kPairs = 16;   // (field key, index) pairs of 8 bytes
constexpr int32_t kNames = 24;   // 245-byte entries: name, then "[index]" when indexed
constexpr int32_t kValid = 32;
constexpr int32_t kNameBytes = 245;
}  // namespace mapping_path_side

// The rows in line order, rows of one line by position; equal rows keep their order. Each row a
// 79-byte table-71 record (line at 8, side byte at 12, position at 13).
void SortMappingRows(std::vector<std::vector<uint8_t>>& rows);
// The records of the mapping's lines in a new block at *records and their count; no block and count 0
// when the mapping has no rows.
void BuildMappingPaths(int32_t mappingKey, HGLOBAL* records, int32_t* count);
// Frees a block of records and every block in them.
void FreeMappingPaths(HGLOBAL records, int32_t count);
