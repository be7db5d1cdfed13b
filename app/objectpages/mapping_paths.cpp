/*
 * Turns the rows of one data mapping into display-ready records, each holding both paths of one
 * mapping line. BuildMappingPaths reads the rows by mapping key, sorts them by line and position,
 * looks up a name for each path element and gathers the elements of a line into two PathSide
 * values. Sides are checked as member chains only once the lines are complete. The result is one
 * movable block whose records hold handles of further blocks, so it has to be released with
 * FreeMappingPaths and the same count, not by freeing the outer block alone.
 */
#include "app/objectpages/mapping_paths.h"

#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <cstring>
#include <string>

namespace mps = mapping_path_side;

namespace {

constexpr int32_t kPathRowTable = 71;
constexpr int32_t kPathRowsByMapping = 1;
constexpr int32_t kPathFieldTable = 58;
constexpr int32_t kPathMemberTable = 59;
constexpr int32_t kMembersByStructure = 1;
// Byte offsets in a table-71 row. The single side byte at 12 leaves position, field and index on
// odd offsets, which is why they are read through bytes::load_i32.
constexpr size_t kRowLine = 8, kRowSide = 12, kRowPosition = 13, kRowField = 17, kRowIndex = 57;
constexpr size_t kMemberFieldAt = 8;

struct MappingPathEntry {
    int32_t field = 0;
    // -1 marks an element without an index; AddToSide then writes no brackets.
    int32_t index = -1;
    std::string name;
    int32_t position = 0;
    int32_t line = 0;
    uint8_t side = 0;
};

// The vectors grow together, one step per element: two integers in pairs and 245 bytes in names.
// Element i is therefore at pairs[2 * i] and at names byte 245 * i.
struct PathSide {
    std::string text;
    std::vector<int32_t> pairs;
    std::vector<char> names;
    int32_t count = 0;
    int32_t valid = 1;
};

bool RowGoesAfter(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const int32_t lineA = bytes::load_i32(a.data(), kRowLine), lineB = bytes::load_i32(b.data(), kRowLine);
    if (lineA != lineB) return lineA > lineB;
    return bytes::load_i32(a.data(), kRowPosition) > bytes::load_i32(b.data(), kRowPosition);
}

// Gives an empty name when the field is missing or its record is too short for the key and the 36
// name bytes; the element still keeps its place in the path.
std::string PathFieldName(int32_t field) {
    std::vector<std::vector<uint8_t>> found;
    if (FindRecords(kPathFieldTable, 0, &field, found) != repo_status::Ok || found.empty() || found.front().size() < 40)
        return {};
    const char* text = reinterpret_cast<const char*>(found.front().data() + 4);
    // A name that fills all 36 bytes has no terminator, so the length is bounded here.
    std::string name(text, strnlen(text, 36));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

void AddToSide(PathSide& side, const MappingPathEntry& entry) {
    ++side.count;
    // The dotted text leaves indexes out and the name entries carry them: "Order" followed by
    // "Line" with index 2 gives the text "Order.Line" and the entry "Line[2]".
    side.text += side.count == 1 ? entry.name : "." + entry.name;
    std::string label = entry.name;
    if (entry.index != -1) label += "[" + std::to_string(entry.index) + "]";
    const size_t at = side.names.size();
    side.names.resize(at + mps::kNameBytes, '\0');
    // Copies at most 244 bytes, so the last byte of the zero-filled entry stays a terminator.
    std::memcpy(side.names.data() + at, label.data(), std::min<size_t>(label.size(), mps::kNameBytes - 1));
    side.pairs.push_back(entry.field);
    side.pairs.push_back(entry.index);
}

// A side is valid when each field of its path is a member of the one before it; a field whose
// members cannot be found ends the check with the answer so far.
int32_t CheckMappingPath(const PathSide& side) {
    if (side.count == 0) return 1;
    RepoTableLock hold(kPathMemberTable, kMembersByStructure);
    // Compares neighbours only: a path of three fields needs two lookups, and a path of one field
    // is valid without any.
    for (int32_t i = 0; i + 1 < side.count; ++i) {
        int32_t structure = side.pairs[static_cast<size_t>(i) * 2];
        const int32_t next = side.pairs[static_cast<size_t>(i + 1) * 2];
        std::vector<std::vector<uint8_t>> members;
        if (FindRecords(kPathMemberTable, kMembersByStructure, &structure, members) != repo_status::Ok || members.empty())
            return 1;
        bool found = false;
        for (const auto& m : members)
            if (m.size() >= kMemberFieldAt + 4 && bytes::load_i32(m.data(), kMemberFieldAt) == next) found = true;
        if (!found) return 0;
    }
    return 1;
}

HGLOBAL CopyToBlock(const void* data, size_t bytes) {
    // No data means no block; the zero handle stored for it is passed over by FreeMappingPaths.
    if (bytes == 0) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (void* p = block ? GlobalLock(block) : nullptr) {
        std::memcpy(p, data, bytes);
        GlobalUnlock(block);
    }
    return block;
}

void StoreSide(uint8_t* at, const PathSide& side) {
    bytes::store_i32(at, mps::kValid, side.valid);
    // The record block is allocated zeroed, so an empty side needs only its validity word; its
    // lengths and handles are already 0.
    if (side.count == 0) return;
    bytes::store_i32(at, mps::kTextLength, static_cast<int32_t>(side.text.size()));
    bytes::store_u32(at, mps::kText, CopyToBlock(side.text.c_str(), side.text.size() + 2));
    bytes::store_i32(at, mps::kCount, side.count);
    bytes::store_u32(at, mps::kPairs, CopyToBlock(side.pairs.data(), side.pairs.size() * sizeof(int32_t)));
    bytes::store_u32(at, mps::kNames, CopyToBlock(side.names.data(), side.names.size()));
}

}  // namespace

void SortMappingRows(std::vector<std::vector<uint8_t>>& rows) {
    // An exchange sort, so that rows equal in line and position keep their stored order.
    for (size_t i = 1; i < rows.size(); ++i)
        for (size_t j = i; j > 0 && RowGoesAfter(rows[j - 1], rows[j]); --j) std::swap(rows[j - 1], rows[j]);
}

void BuildMappingPaths(int32_t mappingKey, HGLOBAL* records, int32_t* count) {
    // Cleared first, so that each early return below leaves the caller with no block and a count
    // of 0.
    if (records) *records = 0;
    if (count) *count = 0;
    std::vector<std::vector<uint8_t>> rows;
    {
        RepoTableLock hold(kPathRowTable, kPathRowsByMapping);
        if (hold.failed() ||
            FindRecords(kPathRowTable, kPathRowsByMapping, &mappingKey, rows) != repo_status::Ok || rows.empty())
            return;
    }
    SortMappingRows(rows);
    std::vector<MappingPathEntry> entries;
    {
        RepoTableLock hold(kPathFieldTable, 0);
        for (const auto& row : rows) {
            if (row.size() < kRowIndex + 4) continue;
            MappingPathEntry e;
            e.field = bytes::load_i32(row.data(), kRowField);
            e.index = bytes::load_i32(row.data(), kRowIndex);
            e.position = bytes::load_i32(row.data(), kRowPosition);
            e.line = bytes::load_i32(row.data(), kRowLine);
            e.side = row[kRowSide];
            // If the field table cannot be locked, the paths are still built, with empty names but
            // correct keys and indexes.
            e.name = hold.failed() ? std::string() : PathFieldName(e.field);
            entries.push_back(std::move(e));
        }
    }
    // One record per line, its two sides.
    std::vector<std::pair<PathSide, PathSide>> lines;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || entries[i].line != entries[i - 1].line) lines.emplace_back();
        AddToSide(entries[i].side == 0 ? lines.back().first : lines.back().second, entries[i]);
    }
    if (lines.empty()) return;
    for (auto& line : lines) {
        line.first.valid = CheckMappingPath(line.first);
        line.second.valid = CheckMappingPath(line.second);
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, lines.size() * mps::kRecordBytes);
    auto* out = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!out) {
        if (block) GlobalFree(block);
        return;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        StoreSide(out + i * mps::kRecordBytes, lines[i].first);
        StoreSide(out + i * mps::kRecordBytes + mps::kSideBytes, lines[i].second);
    }
    GlobalUnlock(block);
    // The caller now owns the block and the blocks inside it. A caller that passed no records
    // pointer gets just the count, and everything built is freed again.
    if (records) *records = block;
    else FreeMappingPaths(block, static_cast<int32_t>(lines.size()));
    if (count) *count = static_cast<int32_t>(lines.size());
}

void FreeMappingPaths(HGLOBAL records, int32_t count) {
    if (!records) return;
    if (auto* p = static_cast<uint8_t*>(GlobalLock(records))) {
        // Walks sides rather than records: a count of 3 means 6 sides, the last one starting at
        // byte 180.
        for (int32_t i = 0; i < count * 2; ++i) {
            uint8_t* side = p + static_cast<size_t>(i) * mps::kSideBytes;
            for (int32_t at : {mps::kText, mps::kPairs, mps::kNames})
                if (HGLOBAL h = bytes::load_u32(side, static_cast<size_t>(at))) GlobalFree(h);
        }
        GlobalUnlock(records);
    }
    GlobalFree(records);
}
