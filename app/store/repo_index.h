// One index on one field of a repository table: the slot numbers of the indexed records in key order.
// Keys compare as signed 32-bit integers (type 1) or as bytes without regard to ASCII case (any other
// type); equal keys stay in the order in which their records entered the index. The order is kept in
// a counted B+-tree, so an insert, a removal, a search, a position and a slot at a position each cost
// time in the logarithm of the table's size; the server hands callers the same order as one movable
// block of slot numbers (the sorted array), which is written out only when someone locks it.
// An in-memory index follows the table's record block; a file index owns a copy of the table as its
// file holds it (its file image) and indexes the image's records 0 .. n-1.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct RepoFieldDesc;

enum class RepoIndexKind : int32_t { Memory = 0, File = 1 };

// The longest key, and the longest record compared through an index.
constexpr int32_t kRepoMaxKeyBytes = 1024;

class RepoIndex {
public:
    // The field must fit the record (FieldFits); the index starts empty until build().
    RepoIndex(int32_t table, const RepoFieldDesc& field, RepoIndexKind kind, int32_t recordSize);
    ~RepoIndex();
    RepoIndex(const RepoIndex&) = delete;
    RepoIndex& operator=(const RepoIndex&) = delete;

    // Whether a field can carry an index in records of this size.
    static bool FieldFits(const RepoFieldDesc& field, int32_t recordSize);

    bool matches(int32_t offset, int32_t length, RepoIndexKind kind) const {
        return offset == offset_ && length == length_ && kind == kind_;
    }
    int32_t table() const { return table_; }
    int32_t offset() const { return offset_; }
    int32_t length() const { return length_; }
    int32_t type() const { return type_; }
    RepoIndexKind kind() const { return kind_; }
    // The sorted array: `count()` slot numbers in key order, zeros up to `capacity()` entries. Its
    // content is brought up to date whenever the block is locked; while someone holds it locked,
    // every change is written into it at once.
    HGLOBAL sortedArray() const { return array_; }
    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    // Bytes the index holds beyond the records (tree, slot places, sorted array, file image).
    size_t memoryBytes() const;

    // Indexes every slot of `records` that is not free, in slot order; the array gets room for
    // liveCount + 2 entries (more when more slots are live). 0, or 13 when memory fails.
    int build(const uint8_t* records, int32_t slotCount, const std::vector<bool>& isFree, int32_t liveCount);
    // Adds a slot behind its equal keys (a slot already indexed is moved). 0, or 13 when the array
    // cannot grow.
    int insert(const uint8_t* records, int32_t slot);
    // Takes a slot out, wherever its key now puts it; false when it is not in the index.
    bool remove(const uint8_t* records, int32_t slot);
    bool contains(int32_t slot) const;
    // The slot's 0-based position in key order, -1 when it is not in the index.
    int32_t positionOf(const uint8_t* records, int32_t slot) const;
    // Positions [first, last) whose key equals the field-width value at `key`.
    std::pair<int32_t, int32_t> equalRange(const uint8_t* records, const uint8_t* key) const;
    // The slot of the first record (in key order) whose field equals the value at `key`, -1 when none.
    int32_t firstEqual(const uint8_t* records, const uint8_t* key) const;
    // The slot at a position, -1 outside [0, count); stepping through positions in order is cheap.
    int32_t slotAt(int32_t position) const;

    // Three-way comparison of two field values (each pointing at the field's first byte).
    int compareKeys(const uint8_t* a, const uint8_t* b) const;

    // A file index's records as its table's file held them.
    std::vector<uint8_t>& image() { return image_; }
    int32_t imageCount() const { return imageCount_; }
    void setImageCount(int32_t n) { imageCount_ = n; }

    // Checks the tree's own invariants (links, counts, slot places, key order against `records`);
    // false at the first one broken. For tests.
    bool checkStructure(const uint8_t* records) const;

private:
    struct Tree;
    static void FillSortedArray(void* owner, void* data, SIZE_T bytes);
    bool growArray();
    // Marks the sorted array out of date; writes it at once while someone holds it locked.
    void changed();

    int32_t table_;
    int32_t offset_;
    int32_t length_;
    int32_t type_;
    RepoIndexKind kind_;
    int32_t recordSize_;
    HGLOBAL array_ = 0;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
    bool arrayStale_ = false;
    std::unique_ptr<Tree> tree_;
    std::vector<uint8_t> image_;
    int32_t imageCount_ = 0;
};
