// The path of a field chosen in a field tree, as the tree hands it to the window that asked for it:
// a movable block of the path's records (root first), one of their names, and the number of
// levels. A receiver gets the two handles packed in an 8-byte block (the records' at 0, the names'
// at 4) with the count beside it. Whoever holds a ChoicePathBlocks owns the two blocks: they are
// freed when it goes, locked or not, unless they were packed for a receiver.
#pragma once

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <utility>

class ChoicePathBlocks {
public:
    ChoicePathBlocks() = default;
    // Takes the two blocks over.
    ChoicePathBlocks(HGLOBAL records, HGLOBAL names, int32_t count) : records_(records), names_(names), count_(count) {}
    ~ChoicePathBlocks() { Free(); }
    ChoicePathBlocks(ChoicePathBlocks&& other) noexcept
        : records_(std::exchange(other.records_, HGLOBAL{})), names_(std::exchange(other.names_, HGLOBAL{})),
          count_(std::exchange(other.count_, 0)) {}
    ChoicePathBlocks& operator=(ChoicePathBlocks&& other) noexcept {
        if (this != &other) {
            Free();
            records_ = std::exchange(other.records_, HGLOBAL{});
            names_ = std::exchange(other.names_, HGLOBAL{});
            count_ = std::exchange(other.count_, 0);
        }
        return *this;
    }
    ChoicePathBlocks(const ChoicePathBlocks&) = delete;
    ChoicePathBlocks& operator=(const ChoicePathBlocks&) = delete;

    HGLOBAL records() const { return records_; }
    HGLOBAL names() const { return names_; }
    int32_t count() const { return count_; }
    bool empty() const { return !records_; }

    // The 8-byte block that carries the two handles to a receiver, which takes them with Received:
    // from then on the blocks are the receiver's. 0 when memory runs out; the blocks then stay here.
    HGLOBAL Pack() {
        HGLOBAL pair = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
        auto* p = pair ? static_cast<uint8_t*>(GlobalLock(pair)) : nullptr;
        if (!p) {
            if (pair) GlobalFree(pair);
            return HGLOBAL{};
        }
        bytes::store_u32(p, 0, static_cast<uint32_t>(records_));
        bytes::store_u32(p, 4, static_cast<uint32_t>(names_));
        GlobalUnlock(pair);
        records_ = HGLOBAL{};
        names_ = HGLOBAL{};
        count_ = 0;
        return pair;
    }

    // The path that a packed block carries, with the count sent beside it; the packed block is freed.
    // Empty when the packed block cannot be read.
    static ChoicePathBlocks Received(HGLOBAL pair, int32_t count) {
        const auto* p = pair ? static_cast<const uint8_t*>(GlobalLock(pair)) : nullptr;
        if (!p) return {};
        ChoicePathBlocks path(static_cast<HGLOBAL>(bytes::load_u32(p, 0)), static_cast<HGLOBAL>(bytes::load_u32(p, 4)), count);
        GlobalUnlock(pair);
        GlobalFree(pair);
        return path;
    }

private:
    void Free() {
        for (HGLOBAL block : {records_, names_}) {
            if (!block) continue;
            while (GlobalFlags(block) & GMEM_LOCKCOUNT) GlobalUnlock(block);
            GlobalFree(block);
        }
        records_ = HGLOBAL{};
        names_ = HGLOBAL{};
        count_ = 0;
    }

    HGLOBAL records_{};
    HGLOBAL names_{};
    int32_t count_ = 0;
};
