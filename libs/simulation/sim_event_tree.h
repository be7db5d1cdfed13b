// SimEventTree: the future-event list of a run, a B-tree of 200-entry nodes in the run's TMW work
// file (node n at n x 4846 bytes). Events with equal times leave in the order they came in. The
// root and the leftmost leaf, where every removal happens, are also held as two images in memory.
// An event put into or taken out of a leaf held so changes its image alone; the image's changed
// bytes go to the node's place in the file before the tree's shape changes and at Sync. Every other
// write goes through to the file, so after Sync the file shows every node as it is.
#pragma once

#include "libs/simulation/sim_work_file.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct SimEventEntry {
    int32_t element = 0;  // the run's id of the element or requirement, 0 none
    int32_t record = 0;
    int32_t type = 0;
    int32_t time = 0;     // seconds since 1970
    int32_t stamp = 0;
    int32_t child = -1;
};

namespace event_node {
constexpr size_t kBytes = 4846;
constexpr int32_t kEntries = 200;
constexpr size_t kEntryBytes = 24;
constexpr uint32_t count = 4800;
constexpr uint32_t number = 4804;
constexpr uint32_t parent = 4808;     // in a free node: the previous free node
constexpr uint32_t rightmost = 4812;  // in a free node: the next free node
constexpr int32_t kLeast = 4;
}  // namespace event_node

using SimEventNode = std::array<uint8_t, event_node::kBytes>;

class SimEventTree {
public:
    // The message of an empty tree with events still counted.
    using MessageSink = void (*)(void* context, const char* text, const char* caption);

    // Creates the file empty and resets the bookkeeping; 0, or 1 when the file failed.
    int32_t Create(const std::string& path);
    void CloseAndRemove();
    void SetMessageSink(MessageSink sink, void* context) {
        sink_ = sink;
        sinkContext_ = context;
    }

    // Stamps the entry with the next insertion number (returned) and files it.
    int32_t Insert(SimEventEntry entry);
    // True when there is no event; else the earliest entry is copied out, and taken out with remove.
    bool TakeEarliest(SimEventEntry& out, bool remove);
    // The earliest event's time, nothing taken out; false when there is no event.
    bool EarliestTime(int32_t& time);
    // Takes the earliest event out when it is at `time` (true), as TakeEarliest would; else nothing.
    bool TakeEarliestAt(int32_t time, SimEventEntry& out);

    int32_t Pending() const { return pending_; }
    int32_t Root() const { return root_; }
    int32_t LeftmostLeaf() const { return leftmost_; }
    int32_t NodeCount() const { return nodeCount_; }
    int32_t FreeFirst() const { return freeFirst_; }
    int32_t FreeLast() const { return freeLast_; }
    int32_t StampCounter() const { return stampCounter_; }
    // The file failed, or could not give or take a node (a closed file fails without a reason of its
    // own): the tree is no longer the run's events, whatever it answers.
    bool Failed() const { return file_.Failed() || lost_ != nullptr; }
    // What the user is told of a failed tree: the file's own failure, or that the file "cannot be
    // read." or "cannot be written.", by what failed first.
    std::string FailureText() const;
    const SimWorkFile& File() const { return file_; }
    int32_t Sync() {
        settle();
        return file_.Sync();
    }
    // The node's image as the tree holds it.
    void ReadNode(int32_t n, SimEventNode& out) const;

private:
    void writeNode(const SimEventNode& node);
    // The bytes of node n where they are held (an image, else the mapped file); null where not.
    const uint8_t* nodeBytes(int32_t n) const;
    // The node's image copied to its place in the file.
    void writeThrough(int32_t n, const uint8_t* image);
    // Insert's common case: the entry goes into a leaf held as an image that has room.
    inline bool insertInPlace(const SimEventEntry& entry);
    // Every other case of Insert and TakeEarliest, apart so that the common cases stay small. (The
    // inline ones here are used and defined in sim_event_tree.cpp alone.)
    [[gnu::noinline]] void insertLong(const SimEventEntry& entry);
    [[gnu::noinline]] bool takeEarliestLong(SimEventEntry& out, bool remove);
    [[gnu::noinline]] bool takeEarliestAtLong(int32_t time, SimEventEntry& out);
    // The held leftmost leaf when its first entry is the earliest event (with its image and count).
    inline uint8_t* heldFirst(int& image, int32_t& c);
    // Takes the held leaf's first entry out in its image.
    inline void takeHeldFirst(uint8_t* leaf, int image, int32_t c, SimEventEntry& out);
    // The images' changed bytes to their nodes' places in the file: before anything but the two
    // common cases reads or writes a node, and at Sync.
    void settle() {
        if (changedEntries_[0] >= 0 || changedEntries_[1] >= 0) settleImages();
    }
    void settleImages();
    // Marks image i changed in its count and in its entries up to `entries`.
    void imageChanged(int i, int32_t entries) {
        if (entries > changedEntries_[i]) changedEntries_[i] = entries;
    }
    int32_t allocNode(SimEventNode& node);
    void freeNode(SimEventNode& node);
    void setChildParent(int32_t child, int32_t parent);
    // Splits a full node with one pending entry at `position`; the median comes back with the new
    // node (entries 0 to 99) as its child.
    SimEventEntry split(SimEventNode& node, const SimEventEntry& pending, int32_t position);
    void rebalance(SimEventNode& node);

    SimWorkFile file_;
    std::unique_ptr<uint8_t[]> cache_;  // image 0 the root, image 1 the leftmost leaf
    // Per image: -1 when its node's place in the file shows it; else its count changed and its
    // entries below this many may have (the place's bytes past them are its own, as before).
    int32_t changedEntries_[2] = {-1, -1};
    int32_t root_ = -1;
    int32_t leftmost_ = -1;
    int32_t nodeCount_ = 0;
    int32_t freeFirst_ = -1;
    int32_t freeLast_ = -1;
    int32_t pending_ = 0;
    int32_t stampCounter_ = 0;
    mutable const char* lost_ = nullptr;  // "read" or "written": what the file first failed to do with a node
    MessageSink sink_ = nullptr;
    void* sinkContext_ = nullptr;
};

// Entry access in a node image.
SimEventEntry LoadEventEntry(const SimEventNode& node, int32_t i);
void StoreEventEntry(SimEventNode& node, int32_t i, const SimEventEntry& entry);
int32_t EventNodeField(const SimEventNode& node, uint32_t offset);
