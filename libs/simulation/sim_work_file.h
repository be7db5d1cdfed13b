// SimWorkFile: one work file of a simulation run (event-tree nodes, job, queue or demand records),
// fixed-size slots with no header, slot n at n x slot size. The records pass through a few blocks
// of the file kept in memory that is used again and again: each block goes to the file whole when
// another takes its place or at Sync, in one write with the changed blocks that follow it in the
// file, so that writing a record is a copy and never a system call,
// and no memory is touched for the first time per record (which costs more than the copy on a
// virtual machine). The file's length grows in doubling steps. Every failure (a full disk shows
// when a block goes to the file) is kept (Failed): every later read or write fails at once, so
// that the run can stop with one message instead of one per event.
#pragma once

#include "libs/simulation/sim_byte_moves.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

struct iovec;

class SimWorkFile {
public:
    SimWorkFile() = default;
    ~SimWorkFile();
    SimWorkFile(const SimWorkFile&) = delete;
    SimWorkFile& operator=(const SimWorkFile&) = delete;

    // Creates (or truncates) the file at the path; 0, or 1 when it cannot be made or mapped. The
    // blocks pass through `blockMemory` (BlockMemoryBytes of the slot size, held by the caller while
    // the file is open) or, where that is null, through memory of the file's own.
    int32_t Create(const std::string& path, size_t slotBytes, uint8_t* blockMemory = nullptr);
    // The bytes of the blocks of a file of slots of this size.
    static size_t BlockMemoryBytes(size_t slotBytes);
    // Reads `bytes` (at most one slot) of slot n; 0, or 1 when the slot lies beyond the data written
    // so far or the file failed.
    int32_t Read(int32_t slot, void* out, size_t bytes) const {
        if (bytes > slotBytes_) return 1;
        const uint8_t* p = hotSlot(slot, false);
        if (!p) [[unlikely]] {
            if (!wholeInData(slot)) {
                if (failed_ || fd_ < 0 || slot < 0) return 1;
                if (static_cast<size_t>(slot) * slotBytes_ + bytes > dataBytes_) return 1;
            }
            p = slotBytesOfBlock(slot, false);
            if (!p) return 1;
        }
        sim_bytes::Copy(out, p, bytes);
        return 0;
    }
    // Writes the first `bytes` of slot n, growing the file; the bytes written (0 on failure).
    size_t Write(int32_t slot, const void* in, size_t bytes) {
        if (bytes > slotBytes_) return 0;
        uint8_t* p = slotToWrite(slot, bytes);
        if (!p) return 0;
        sim_bytes::Copy(p, in, bytes);
        return bytes;
    }
    // The bytes of slot n for a writer that fills the whole slot itself (counted as a record
    // written), the file grown to hold it; null on failure, as Write fails.
    uint8_t* WholeSlotToWrite(int32_t slot) { return slotToWrite(slot, slotBytes_); }
    // Writes the first `bytes` of slot n but for those in [gapFrom, gapTo), which the stored slot
    // keeps; the bytes asked for (0 on failure, or where the slot was never written whole).
    size_t WriteAround(int32_t slot, const void* in, size_t bytes, size_t gapFrom, size_t gapTo) {
        uint8_t* p = StoredSlot(slot);
        if (!p || bytes > slotBytes_ || gapFrom > gapTo || gapTo > bytes) return 0;
        const auto* from = static_cast<const uint8_t*>(in);
        sim_bytes::Copy(p, from, gapFrom);
        sim_bytes::Copy(p + gapTo, from + gapTo, bytes - gapTo);
        ++writes_;
        return bytes;
    }
    // The bytes of slot n for a reader that copies only part of it; null where Read fails. Valid
    // while no other block of the file takes the place of its block (seven further blocks at least).
    const uint8_t* Slot(int32_t slot) const { return storedSlot(slot, false); }
    // The bytes of a whole slot already written, for a writer that changes a few of them; null
    // where reading the whole slot fails.
    uint8_t* StoredSlot(int32_t slot) { return storedSlot(slot, true); }
    // The bytes of slot n for a writer, the file grown to hold the whole slot; null when the file
    // failed or cannot grow (the failure is kept).
    uint8_t* WritableSlot(int32_t slot);
    // Writes the blocks held in memory to the file (which may run on past the data in zeros); 0 or 1.
    int32_t Sync();
    // Closes the file and removes it; nothing when it is not open.
    void CloseAndRemove();
    // Answers no slot from now on, its bytes as they are (the file's owner stopped on a failure
    // elsewhere): every read and write fails, until the file is made again.
    void Refuse() {
        refused_ = true;
        forgetHot();
    }

    bool IsOpen() const { return fd_ >= 0; }
    // The open file's descriptor, for a reader that keeps it (-1 when closed); current after Sync.
    int Descriptor() const { return fd_; }
    bool Failed() const { return failed_; }
    // What the user is told of a failed file: "The simulation stopped: its work file "<path>"
    // cannot grow: the disk is full." (or the system's reason).
    std::string FailureText() const;
    const std::string& Path() const { return path_; }
    // Bytes written so far (the end of the highest slot written).
    size_t DataBytes() const { return dataBytes_; }
    size_t SlotBytes() const { return slotBytes_; }
    // Records written whole or short since the file was made.
    int64_t Writes() const { return writes_; }

private:
    // Read and Write are in the header: every event of a run reads and writes records.
    struct Block {
        size_t index = ~size_t{0};  // which block of the file it holds (none: all ones)
        uint8_t* bytes = nullptr;
        uint64_t used = 0;
        // The bytes from here on are neither read from the file nor zeroed yet: a block is zeroed
        // slot by slot as it is written, not whole when it is taken.
        size_t valid = 0;
        bool changed = false;
    };
    static constexpr int kBlocks = 8;
    // Whether slot n lies whole within the data written, by the count of such slots kept beside the
    // data's length (none while the file is closed; a negative n is past any count). A failed file
    // answers no slot: its hot block is forgotten and no block is fetched.
    bool wholeInData(int32_t slot) const { return static_cast<uint32_t>(slot) < wholeSlots_; }
    // A whole slot already written, `changing` marking its block to be written back; null elsewhere.
    uint8_t* storedSlot(int32_t slot, bool changing) const {
        if (uint8_t* p = hotSlot(slot, changing)) [[likely]]
            return p;
        return wholeInData(slot) ? slotBytesOfBlock(slot, changing) : nullptr;
    }
    // The bytes of slot n for a writer of its first `bytes` (at most a slot), counted as a record
    // written; null on failure.
    uint8_t* slotToWrite(int32_t slot, size_t bytes) {
        uint8_t* p = hotSlot(slot, true);
        if (!p) [[unlikely]] {
            // A slot written before lies in the file's space already.
            p = wholeInData(slot) ? slotBytesOfBlock(slot, true) : growingSlot(slot, bytes, bytes == slotBytes_);
            if (!p) return nullptr;
        }
        ++writes_;
        return p;
    }
    // The data's end moved to the end of the first `bytes` (at most a slot) of slot n: the slots
    // lying whole within it are counted without a division (every job written at the end moves it).
    void setDataEnd(uint32_t slot, size_t bytes) {
        dataBytes_ = static_cast<size_t>(slot) * slotBytes_ + bytes;
        wholeSlots_ = slot + (bytes == slotBytes_ ? 1u : 0u);
        clampHot();
    }
    // The bytes of slot n for a writer of its first `bytes`, the file and its data grown to them;
    // null on failure (kept). `writtenWhole`: the writer fills the whole slot, so a slot just past
    // the bytes in memory needs no zeros first.
    uint8_t* growingSlot(int32_t slot, size_t bytes, bool writtenWhole);
    // Slot n where it lies whole within the data among the hot block's slots in memory; `changing`
    // marks the block to be written back. Null elsewhere. Most records an event reads and writes lie
    // there: they are found by a subtraction and one comparison, without the division that finds a
    // block, and without a look at the data's end or the file's state (a closed, failed or refused
    // file has no hot slots).
    uint8_t* hotSlot(int32_t slot, bool changing) const {
        const uint32_t within = static_cast<uint32_t>(slot) - hotFirst_;
        if (within >= hotSlots_) return nullptr;
        hotBlock_->changed |= changing;
        return hotBytes_ + static_cast<size_t>(within) * slotBytes_;
    }
    // The bytes of slot n in its block, read in from the file when no block holds it; `changing`
    // marks the block to be written back. Null when the block cannot be read or another written, or
    // the file refuses. `writtenWhole`: the caller writes the whole slot at once, and a slot just past
    // the bytes in memory is not zeroed first.
    uint8_t* slotBytesOfBlock(int32_t slot, bool changing, bool writtenWhole = false) const;
    // The slot just past those in memory of the hot block, where nothing lies beyond them (a file
    // written in order): it joins them without the division that finds its block, zeroed first
    // unless `writtenWhole`. Null for any other slot.
    uint8_t* joinHot(int32_t slot, bool changing, bool writtenWhole) const {
        const uint32_t next = static_cast<uint32_t>(slot) - hotFirst_;
        if (next != hotInMemory_ || next == 0 || next >= blockSlots32_) return nullptr;
        Block& b = *hotBlock_;
        const size_t from = static_cast<size_t>(next) * slotBytes_;
        if (b.valid != from) return nullptr;
        b.changed |= changing;
        if (writtenWhole) {
            b.valid = from + slotBytes_;
        } else {
            zeroUpTo(b, from + slotBytes_);
        }
        hotInMemory_ = next + 1;
        clampHot();
        return b.bytes + from;
    }
    // The block last used as the one hotSlot looks in, with its whole slots in memory from `firstSlot`.
    void makeHot(Block& b, uint32_t firstSlot, uint32_t slotsInMemory) const {
        hotBlock_ = &b;
        hotBytes_ = b.bytes;
        hotFirst_ = firstSlot;
        hotInMemory_ = slotsInMemory;
        clampHot();
    }
    // The hot slots are those in memory that lie whole within the data.
    void clampHot() const {
        const uint32_t inData = wholeSlots_ > hotFirst_ ? wholeSlots_ - hotFirst_ : 0;
        hotSlots_ = hotInMemory_ < inData ? hotInMemory_ : inData;
    }
    void forgetHot() const {
        hotSlots_ = 0;
        hotInMemory_ = 0;
    }
    // Zeros the block's bytes from its valid end up to `end`: what was not written there (the rest
    // of a slot written short, slots skipped over) reads as zeros, as in the file.
    static void zeroUpTo(Block& b, size_t end) {
        std::memset(b.bytes + b.valid, 0, end - b.valid);
        b.valid = end;
    }
    Block* fetch(size_t index) const;
    bool writeBack(Block& b) const;
    // Writes the pieces (of the blocks' bytes) whole from file offset `at`, through short writes;
    // false when a write fails (kept).
    bool writeAll(iovec* pieces, int count, size_t at) const;
    // Takes the file's space up to at least `needed` bytes (doubling); false when it cannot.
    bool reserve(size_t needed);
    void dropBlocks();
    // Keeps the failure and the system's reason for it.
    [[gnu::cold]] void fail() const;

    int fd_ = -1;
    std::string path_;
    size_t slotBytes_ = 0;
    size_t blockSlots_ = 1;
    uint32_t blockSlots32_ = 1;  // the same, for the slot lookup
    size_t reservedBytes_ = 0;
    size_t dataBytes_ = 0;
    uint32_t wholeSlots_ = 0;  // slots lying whole within dataBytes_
    int64_t writes_ = 0;
    uint8_t* memory_ = nullptr;  // the blocks' bytes: the caller's or ownMemory_
    std::unique_ptr<uint8_t[]> ownMemory_;  // kept from one run to the next
    size_t ownBlockBytes_ = 0;
    size_t memoryBlockBytes_ = 0;
    mutable Block blocks_[kBlocks];
    mutable int last_ = 0;
    mutable Block* hotBlock_ = nullptr;
    mutable uint8_t* hotBytes_ = nullptr;  // its bytes
    mutable uint32_t hotFirst_ = 0;     // the first slot of the hot block
    mutable uint32_t hotInMemory_ = 0;  // how many of its slots from there are in memory
    mutable uint32_t hotSlots_ = 0;     // how many of those lie whole within the data (0: none hot)
    mutable uint64_t uses_ = 0;
    mutable bool failed_ = false;
    bool refused_ = false;
    mutable int error_ = 0;  // errno of the failure
};
