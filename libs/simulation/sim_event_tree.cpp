#include "libs/simulation/sim_event_tree.h"

#include "platform/win32/bytes.h"

#include <cstring>
#include <initializer_list>

namespace {
using namespace event_node;

int32_t Field(const SimEventNode& node, uint32_t offset) { return bytes::load_i32(node.data(), offset); }
void SetField(SimEventNode& node, uint32_t offset, int32_t value) { bytes::store_i32(node.data(), offset, value); }
uint32_t EntryAt(int32_t i) { return static_cast<uint32_t>(i) * kEntryBytes; }
int32_t EntryTime(const SimEventNode& node, int32_t i) { return bytes::load_i32(node.data(), EntryAt(i) + 12); }
int32_t EntryChild(const SimEventNode& node, int32_t i) { return bytes::load_i32(node.data(), EntryAt(i) + 20); }
void SetEntryChild(SimEventNode& node, int32_t i, int32_t child) {
    bytes::store_i32(node.data(), EntryAt(i) + 20, child);
}
int32_t FieldAt(const uint8_t* node, uint32_t offset) { return bytes::load_i32(node, offset); }
int32_t EntryTimeAt(const uint8_t* node, int32_t i) { return bytes::load_i32(node, EntryAt(i) + 12); }
int32_t EntryChildAt(const uint8_t* node, int32_t i) { return bytes::load_i32(node, EntryAt(i) + 20); }
// Moves `entries` entries one place up (from i to i + 1) or down (from i + 1 to i) in a node's bytes.
// The held leaves mostly carry a few events: short moves go entry by entry, in line.
constexpr int32_t kShortMove = 8;
void ShiftUp(uint8_t* node, int32_t i, int32_t entries) {
    if (entries > kShortMove) {
        std::memmove(node + EntryAt(i + 1), node + EntryAt(i), EntryAt(entries));
        return;
    }
    for (int32_t k = i + entries - 1; k >= i; --k) std::memcpy(node + EntryAt(k + 1), node + EntryAt(k), kEntryBytes);
}
void ShiftDown(uint8_t* node, int32_t i, int32_t entries) {
    if (entries > kShortMove) {
        std::memmove(node + EntryAt(i), node + EntryAt(i + 1), EntryAt(entries));
        return;
    }
    for (int32_t k = i; k < i + entries; ++k) std::memcpy(node + EntryAt(k), node + EntryAt(k + 1), kEntryBytes);
}
// Opens a gap of one entry at i (count + 1 entries afterwards).
void OpenGap(SimEventNode& node, int32_t i) {
    const int32_t n = Field(node, count);
    ShiftUp(node.data(), i, n - i);
    SetField(node, count, n + 1);
}
void CloseGap(SimEventNode& node, int32_t i) {
    const int32_t n = Field(node, count);
    ShiftDown(node.data(), i, n - i - 1);
    SetField(node, count, n - 1);
}
// An entry's six fields at its bytes.
SimEventEntry EntryFrom(const uint8_t* p) {
    return {bytes::load_i32(p, 0),  bytes::load_i32(p, 4),  bytes::load_i32(p, 8),
            bytes::load_i32(p, 12), bytes::load_i32(p, 16), bytes::load_i32(p, 20)};
}
void PutEntry(uint8_t* p, const SimEventEntry& e) {
    bytes::store_i32(p, 0, e.element);
    bytes::store_i32(p, 4, e.record);
    bytes::store_i32(p, 8, e.type);
    bytes::store_i32(p, 12, e.time);
    bytes::store_i32(p, 16, e.stamp);
    bytes::store_i32(p, 20, e.child);
}
// The position of the child pointer to `child` in the node: an entry index, or count for rightmost.
int32_t ChildPosition(const SimEventNode& node, int32_t child) {
    const int32_t n = Field(node, count);
    for (int32_t i = 0; i < n; ++i)
        if (EntryChild(node, i) == child) return i;
    return n;
}
void InitNode(SimEventNode& node, int32_t number) {
    SetField(node, count, 0);
    SetField(node, event_node::number, number);
    SetField(node, parent, -1);
    SetField(node, rightmost, -1);
}
}  // namespace

SimEventEntry LoadEventEntry(const SimEventNode& node, int32_t i) { return EntryFrom(node.data() + EntryAt(i)); }

void StoreEventEntry(SimEventNode& node, int32_t i, const SimEventEntry& e) { PutEntry(node.data() + EntryAt(i), e); }

int32_t EventNodeField(const SimEventNode& node, uint32_t offset) { return Field(node, offset); }

int32_t SimEventTree::Create(const std::string& path) {
    root_ = leftmost_ = -1;
    nodeCount_ = 0;
    freeFirst_ = freeLast_ = -1;
    pending_ = 0;
    stampCounter_ = 0;
    lost_ = nullptr;
    changedEntries_[0] = changedEntries_[1] = -1;
    cache_ = std::make_unique<uint8_t[]>(2 * kBytes);
    return file_.Create(path, kBytes);
}

std::string SimEventTree::FailureText() const {
    if (file_.Failed()) return file_.FailureText();
    return "The simulation stopped: its work file \"" + file_.Path() + "\" cannot be " + (lost_ ? lost_ : "read") + ".";
}

void SimEventTree::CloseAndRemove() {
    file_.CloseAndRemove();
    cache_.reset();
    changedEntries_[0] = changedEntries_[1] = -1;
}

void SimEventTree::settleImages() {
    for (int i = 0; i < 2; ++i) {
        const int32_t entries = changedEntries_[i];
        if (entries < 0) continue;
        changedEntries_[i] = -1;
        const int32_t n = i == 0 ? root_ : leftmost_;
        if (n < 0 || !cache_) continue;
        // The image and the node's place took the same changes until now: only the bytes the
        // common cases changed since are copied, so that the place's bytes past them stay its own.
        const uint8_t* image = cache_.get() + (i == 0 ? 0 : kBytes);
        if (uint8_t* slot = file_.StoredSlot(n)) {
            std::memcpy(slot, image, EntryAt(entries));
            std::memcpy(slot + count, image + count, 4);
        } else {
            writeThrough(n, image);  // a failed file: the failure is kept, the run stops
        }
    }
}

namespace {
// A node's live bytes: its entries in use and its fields; the slots past the count are never read.
void CopyLiveNode(uint8_t* to, const uint8_t* from) {
    int32_t n = bytes::load_i32(from, count);
    if (n < 0 || n > kEntries) n = kEntries;
    std::memcpy(to, from, EntryAt(n));
    std::memcpy(to + count, from + count, kBytes - count);
}
}  // namespace

const uint8_t* SimEventTree::nodeBytes(int32_t n) const {
    if (cache_ && n == root_) return cache_.get();
    if (cache_ && n == leftmost_) return cache_.get() + kBytes;
    return file_.Slot(n);
}

void SimEventTree::writeThrough(int32_t n, const uint8_t* image) {
    if (uint8_t* slot = file_.WritableSlot(n)) {
        CopyLiveNode(slot, image);
    } else if (file_.Write(n, image, kBytes) == 0) {
        if (!lost_) lost_ = "written";
    }
}

void SimEventTree::ReadNode(int32_t n, SimEventNode& out) const {
    if (cache_ && n == root_) {
        CopyLiveNode(out.data(), cache_.get());
    } else if (cache_ && n == leftmost_) {
        CopyLiveNode(out.data(), cache_.get() + kBytes);
    } else if (const uint8_t* slot = file_.Slot(n)) {
        CopyLiveNode(out.data(), slot);
    } else if (file_.Read(n, out.data(), kBytes) != 0) {
        InitNode(out, n);  // a failed read: the tree has failed and the run stops
        if (!lost_) lost_ = "read";
    }
}

void SimEventTree::writeNode(const SimEventNode& node) {
    const int32_t n = Field(node, number);
    // The leftmost leaf's image is kept only while it is not the root (reads take the root's first).
    if (cache_ && n == root_) CopyLiveNode(cache_.get(), node.data());
    else if (cache_ && n == leftmost_) CopyLiveNode(cache_.get() + kBytes, node.data());
    writeThrough(n, node.data());
}

void SimEventTree::setChildParent(int32_t child, int32_t parentNumber) {
    if (child < 0) return;
    SimEventNode node{};
    ReadNode(child, node);
    SetField(node, parent, parentNumber);
    writeNode(node);
}

int32_t SimEventTree::allocNode(SimEventNode& node) {
    int32_t n = nodeCount_;
    if (freeLast_ >= 0) {
        n = freeLast_;
        SimEventNode freed{};
        ReadNode(n, freed);
        const int32_t previous = Field(freed, parent);
        freeLast_ = previous;
        if (previous >= 0) {
            SimEventNode before{};
            ReadNode(previous, before);
            SetField(before, rightmost, -1);
            writeNode(before);
        } else {
            freeFirst_ = -1;
        }
    }
    ++nodeCount_;
    InitNode(node, n);
    return n;
}

void SimEventTree::freeNode(SimEventNode& node) {
    const int32_t n = Field(node, number);
    SetField(node, parent, -1);
    SetField(node, rightmost, -1);
    SetField(node, count, 0);
    if (freeFirst_ < 0) {
        freeFirst_ = freeLast_ = n;
    } else {
        SimEventNode last{};
        ReadNode(freeLast_, last);
        SetField(last, rightmost, n);
        writeNode(last);
        SetField(node, parent, freeLast_);
        freeLast_ = n;
    }
    writeNode(node);
    --nodeCount_;
}

SimEventEntry SimEventTree::split(SimEventNode& node, const SimEventEntry& pendingEntry, int32_t position) {
    // 201 entries in order: the node's 200 with the pending one placed.
    static thread_local std::array<uint8_t, (kEntries + 1) * kEntryBytes> all;
    std::memcpy(all.data(), node.data(), EntryAt(position));
    std::memcpy(all.data() + EntryAt(position + 1), node.data() + EntryAt(position), EntryAt(kEntries - position));
    SimEventNode scratch{};
    StoreEventEntry(scratch, 0, pendingEntry);
    std::memcpy(all.data() + EntryAt(position), scratch.data(), kEntryBytes);

    SimEventNode left{};
    const int32_t leftNumber = allocNode(left);
    const int32_t own = Field(node, number);
    SetField(left, parent, Field(node, parent));
    std::memcpy(left.data(), all.data(), EntryAt(100));
    SetField(left, count, 100);
    std::memcpy(scratch.data(), all.data() + EntryAt(100), kEntryBytes);
    SimEventEntry median = LoadEventEntry(scratch, 0);
    std::memcpy(node.data(), all.data() + EntryAt(101), EntryAt(100));
    SetField(node, count, 100);
    const bool internal = Field(node, rightmost) >= 0;
    if (internal) {
        SetField(left, rightmost, median.child);
        for (int32_t i = 0; i < 100; ++i) setChildParent(EntryChild(left, i), leftNumber);
        setChildParent(median.child, leftNumber);
    }
    if (own == leftmost_) leftmost_ = leftNumber;
    writeNode(left);
    writeNode(node);
    median.child = leftNumber;
    return median;
}

// Every event of a run but the first goes this way.
inline bool SimEventTree::insertInPlace(const SimEventEntry& entry) {
    // Down from the root over the mapped nodes, without copying them; the leaf must be held as an
    // image (the root or the leftmost leaf) and have room.
    int32_t n = root_;
    const uint8_t* p = nodeBytes(n);
    while (p && FieldAt(p, rightmost) >= 0) {
        const int32_t c = FieldAt(p, count);
        int32_t i = 0;
        while (i < c && EntryTimeAt(p, i) <= entry.time) ++i;
        n = i < c ? EntryChildAt(p, i) : FieldAt(p, rightmost);
        p = nodeBytes(n);
    }
    if (!p || (n != root_ && n != leftmost_)) return false;
    const int32_t c = FieldAt(p, count);
    if (c < 0 || c >= kEntries) return false;
    const int image = n == root_ ? 0 : 1;
    uint8_t* leaf = cache_.get() + (image == 0 ? 0 : kBytes);
    int32_t position = 0;
    while (position < c && EntryTimeAt(leaf, position) <= entry.time) ++position;
    ShiftUp(leaf, position, c - position);
    bytes::store_i32(leaf, count, c + 1);
    PutEntry(leaf + EntryAt(position), entry);
    imageChanged(image, c + 1);
    return true;
}

int32_t SimEventTree::Insert(SimEventEntry entry) {
    entry.stamp = ++stampCounter_;
    entry.child = -1;
    ++pending_;
    if (root_ >= 0 && cache_ && insertInPlace(entry)) return entry.stamp;
    insertLong(entry);
    return entry.stamp;
}

void SimEventTree::insertLong(const SimEventEntry& entry) {
    settle();
    SimEventNode node{};
    if (root_ < 0) {
        const int32_t n = allocNode(node);
        StoreEventEntry(node, 0, entry);
        SetField(node, count, 1);
        root_ = leftmost_ = n;
        writeNode(node);
        return;
    }
    ReadNode(root_, node);
    while (Field(node, rightmost) >= 0) {
        const int32_t n = Field(node, count);
        int32_t i = 0;
        while (i < n && EntryTime(node, i) <= entry.time) ++i;
        const int32_t child = i < n ? EntryChild(node, i) : Field(node, rightmost);
        ReadNode(child, node);
    }
    int32_t n = Field(node, count);
    int32_t position = 0;
    while (position < n && EntryTime(node, position) <= entry.time) ++position;
    SimEventEntry pendingEntry = entry;
    while (n >= kEntries) {
        if (Field(node, number) == root_) {
            SimEventNode top{};
            const int32_t newRoot = allocNode(top);
            SetField(top, rightmost, root_);
            SetField(node, parent, newRoot);
            writeNode(node);
            root_ = newRoot;
            if (cache_ && Field(node, number) == leftmost_) CopyLiveNode(cache_.get() + kBytes, node.data());
            writeNode(top);
        }
        const int32_t splitNumber = Field(node, number);
        pendingEntry = split(node, pendingEntry, position);
        ReadNode(Field(node, parent), node);
        position = ChildPosition(node, splitNumber);
        n = Field(node, count);
    }
    OpenGap(node, position);
    StoreEventEntry(node, position, pendingEntry);
    writeNode(node);
}

inline uint8_t* SimEventTree::heldFirst(int& image, int32_t& c) {
    if (root_ < 0 || leftmost_ < 0 || !cache_) return nullptr;
    image = leftmost_ == root_ ? 0 : 1;
    uint8_t* leaf = cache_.get() + (image == 0 ? 0 : kBytes);
    c = FieldAt(leaf, count);
    return c > 0 && c <= kEntries && EntryChildAt(leaf, 0) < 0 ? leaf : nullptr;
}

inline void SimEventTree::takeHeldFirst(uint8_t* leaf, int image, int32_t c, SimEventEntry& out) {
    out = EntryFrom(leaf);
    --pending_;
    ShiftDown(leaf, 0, c - 1);
    bytes::store_i32(leaf, count, c - 1);
    imageChanged(image, c - 1);
}

bool SimEventTree::EarliestTime(int32_t& time) {
    int image = 0;
    int32_t c = 0;
    if (const uint8_t* leaf = heldFirst(image, c)) {
        // Where TakeEarliest reads it in the held leftmost leaf: its time alone.
        time = EntryTimeAt(leaf, 0);
        return true;
    }
    SimEventEntry first;
    if (takeEarliestLong(first, false)) return false;
    time = first.time;
    return true;
}

bool SimEventTree::TakeEarliestAt(int32_t time, SimEventEntry& out) {
    int image = 0;
    int32_t c = 0;
    if (uint8_t* leaf = heldFirst(image, c)) {
        if (EntryTimeAt(leaf, 0) != time) return false;
        if (leftmost_ == root_ || c - 1 >= kLeast) {
            takeHeldFirst(leaf, image, c, out);
            return true;
        }
    }
    return takeEarliestAtLong(time, out);
}

bool SimEventTree::takeEarliestAtLong(int32_t time, SimEventEntry& out) {
    int32_t earliest = 0;
    if (!EarliestTime(earliest) || earliest != time) return false;
    return !takeEarliestLong(out, true);
}

bool SimEventTree::TakeEarliest(SimEventEntry& out, bool remove) {
    // The leftmost leaf's first entry, read and taken out in its image; a leaf left short goes the
    // long way, which rebalances it.
    int image = 0;
    int32_t c = 0;
    if (uint8_t* leaf = heldFirst(image, c); leaf && (!remove || leftmost_ == root_ || c - 1 >= kLeast)) {
        if (!remove) {
            out = EntryFrom(leaf);
            return false;
        }
        takeHeldFirst(leaf, image, c, out);
        return false;
    }
    return takeEarliestLong(out, remove);
}

bool SimEventTree::takeEarliestLong(SimEventEntry& out, bool remove) {
    settle();
    SimEventNode node{};
    if (root_ >= 0) {
        ReadNode(leftmost_ >= 0 ? leftmost_ : root_, node);
        while (true) {
            if (Field(node, count) == 0) {
                if (Field(node, rightmost) < 0) break;
                ReadNode(Field(node, rightmost), node);
            } else if (EntryChild(node, 0) >= 0) {
                ReadNode(EntryChild(node, 0), node);
            } else {
                break;
            }
        }
    }
    if (root_ < 0 || Field(node, count) == 0) {
        // A tree that failed is not empty: its owner tells the failure, not an empty tree.
        if (Failed()) return true;
        if (pending_ > 0 && sink_) sink_(sinkContext_, "TW_Root_Node < 0", "Simulation Completed With Error");
        pending_ = 0;
        return true;
    }
    out = LoadEventEntry(node, 0);
    if (!remove) return false;
    --pending_;
    CloseGap(node, 0);
    if (Field(node, number) != root_ && Field(node, count) < kLeast) {
        rebalance(node);
    } else {
        writeNode(node);
    }
    return false;
}

void SimEventTree::rebalance(SimEventNode& node) {
    while (true) {
        const int32_t own = Field(node, number);
        SimEventNode up{};
        ReadNode(Field(node, parent), up);
        const int32_t upCount = Field(up, count);
        const int32_t j = ChildPosition(up, own);
        const bool internal = Field(node, rightmost) >= 0;
        if (j >= upCount) {
            // The parent holds no entries: it takes the node over.
            const int32_t n = Field(node, count);
            std::memcpy(up.data(), node.data(), EntryAt(n));
            SetField(up, count, n);
            SetField(up, rightmost, Field(node, rightmost));
            const int32_t upNumber = Field(up, number);
            if (own == leftmost_) leftmost_ = upNumber;
            freeNode(node);
            writeNode(up);
            if (internal) {
                for (int32_t i = 0; i < n; ++i) setChildParent(EntryChild(up, i), upNumber);
                setChildParent(Field(up, rightmost), upNumber);
            }
            return;
        }
        const int32_t siblingNumber = j + 1 < upCount ? EntryChild(up, j + 1) : Field(up, rightmost);
        SimEventNode sibling{};
        ReadNode(siblingNumber, sibling);
        const int32_t siblingCount = Field(sibling, count);
        SimEventEntry separator = LoadEventEntry(up, j);
        if (siblingCount > kLeast && !internal) {
            const int32_t taken = siblingCount - kLeast;
            int32_t n = Field(node, count);
            separator.child = -1;
            StoreEventEntry(node, n++, separator);
            std::memcpy(node.data() + EntryAt(n), sibling.data(), EntryAt(taken - 1));
            n += taken - 1;
            SetField(node, count, n);
            SimEventEntry last = LoadEventEntry(sibling, taken - 1);
            last.child = own;
            StoreEventEntry(up, j, last);
            std::memmove(sibling.data(), sibling.data() + EntryAt(taken), EntryAt(kLeast));
            SetField(sibling, count, kLeast);
            writeNode(sibling);
            writeNode(node);
            writeNode(up);
            return;
        }
        if (siblingCount > kLeast) {
            int32_t n = Field(node, count);
            separator.child = Field(node, rightmost);
            StoreEventEntry(node, n, separator);
            SetField(node, count, n + 1);
            const int32_t moved = EntryChild(sibling, 0);
            SetField(node, rightmost, moved);
            SimEventEntry first = LoadEventEntry(sibling, 0);
            first.child = own;
            StoreEventEntry(up, j, first);
            CloseGap(sibling, 0);
            writeNode(sibling);
            writeNode(node);
            writeNode(up);
            setChildParent(moved, own);
            return;
        }
        // Merge the sibling into the node.
        int32_t n = Field(node, count);
        separator.child = internal ? Field(node, rightmost) : -1;
        StoreEventEntry(node, n++, separator);
        std::memcpy(node.data() + EntryAt(n), sibling.data(), EntryAt(siblingCount));
        n += siblingCount;
        SetField(node, count, n);
        if (internal) SetField(node, rightmost, Field(sibling, rightmost));
        if (j + 1 < upCount) {
            SetEntryChild(up, j + 1, own);
        } else {
            SetField(up, rightmost, own);
        }
        freeNode(sibling);
        writeNode(node);
        if (internal) {
            for (int32_t i = n - siblingCount; i < n; ++i) setChildParent(EntryChild(node, i), own);
            setChildParent(Field(node, rightmost), own);
        }
        CloseGap(up, j);
        if (Field(up, number) != root_ && Field(up, count) < kLeast) {
            node = up;
            continue;
        }
        writeNode(up);
        return;
    }
}
