// One index on one field of a repository table: the slot numbers of the indexed records in key order,
// kept in a movable block that the server hands to callers as the table's sorted view. Keys compare as
// signed 32-bit integers (type 1) or as bytes without regard to ASCII case (any other type); equal
// keys stay in the order in which their records entered the index, so the order is (key, entry
// sequence) and every search, insert, removal and position is a binary search.
// An in-memory index follows the table's record block; a file index owns a copy of the table as its
// file holds it (its file image) and indexes the image's records 0 .. n-1.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <utility>
#include <vector>

struct RepoFieldDesc;

enum class RepoIndexKind : int32_t { Memory = 0, File = 1 };

// The longest key, and the longest record compared through an index.
constexpr int32_t kRepoMaxKeyBytes = 1024;

class RepoIndex {
public:
    // Fails (valid() false) when the field does not lie inside the record or is longer than 1024.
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
    HGLOBAL sortedArray() const { return array_; }
    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    // Bytes the index holds beyond the records (sorted array, entry sequence, file image).
    size_t memoryBytes() const;

    // Indexes every slot of `records` that is not free, in slot order; the array gets room for
    // liveCount + 2 entries (more when more slots are live). 0, or 13 when memory fails.
    int build(const uint8_t* records, int32_t slotCount, const std::vector<bool>& isFree, int32_t liveCount);
    // Adds a slot behind its equal keys. 0, or 13 when the array cannot grow.
    int insert(const uint8_t* records, int32_t slot);
    // Takes a slot out; false when it is not in the index.
    bool remove(const uint8_t* records, int32_t slot);
    // The slot's 0-based position in key order, -1 when it is not in the index.
    int32_t positionOf(const uint8_t* records, int32_t slot) const;
    // Positions [first, last) whose key equals the field-width value at `key`.
    std::pair<int32_t, int32_t> equalRange(const uint8_t* records, const uint8_t* key) const;
    int32_t slotAt(int32_t position) const;

    // Three-way comparison of two field values (each pointing at the field's first byte).
    int compareKeys(const uint8_t* a, const uint8_t* b) const;

    // A file index's records as its table's file held them.
    std::vector<uint8_t>& image() { return image_; }
    int32_t imageCount() const { return imageCount_; }
    void setImageCount(int32_t n) { imageCount_ = n; }

private:
    const uint8_t* keyOf(const uint8_t* records, int32_t slot) const {
        return records + static_cast<int64_t>(slot) * recordSize_ + offset_;
    }
    // First position whose (key, sequence) is not below (key, sequence); sequence 0 finds the first
    // equal key, the highest sequence finds the position behind the last equal key.
    int32_t lowerBound(const int32_t* array, const uint8_t* records, const uint8_t* key, uint32_t sequence) const;
    // Orders slots by their keys, equal keys keeping their order.
    void sortByKey(std::vector<int32_t>& slots, const uint8_t* records) const;
    bool growArray();
    void renumber(const int32_t* array);

    int32_t table_;
    int32_t offset_;
    int32_t length_;
    int32_t type_;
    RepoIndexKind kind_;
    int32_t recordSize_;
    HGLOBAL array_ = 0;
    int32_t capacity_ = 0;
    int32_t count_ = 0;
    uint32_t insertCount_ = 0;
    std::vector<uint32_t> sequence_;   // per slot: when it entered, 0 when not in the index
    std::vector<uint8_t> image_;
    int32_t imageCount_ = 0;
};
