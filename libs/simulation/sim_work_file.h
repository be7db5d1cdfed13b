// SimWorkFile: one work file of a simulation run (event-tree nodes, job, queue or demand records),
// fixed-size slots with no header, slot n at n x slot size. The file is mapped into memory, so that
// reading or writing a slot is a copy and never a system call; the mapping grows by doubling. Every
// create, grow and sync is checked: the first failure is kept (Failed) and every later read or write
// fails at once, so that the run can stop with one message instead of one per event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class SimWorkFile {
public:
    // A copy of a record's bytes through the library's copy: inlined with a known size, the
    // compiler's own block move for a few hundred bytes is the slower one.
    static void CopyBytes(void* to, const void* from, size_t bytes) {
#if defined(__GNUC__)
        asm("" : "+r"(bytes));
#endif
        std::memcpy(to, from, bytes);
    }
    SimWorkFile() = default;
    ~SimWorkFile();
    SimWorkFile(const SimWorkFile&) = delete;
    SimWorkFile& operator=(const SimWorkFile&) = delete;

    // Creates (or truncates) the file at the path; 0, or 1 when it cannot be made or mapped.
    int32_t Create(const std::string& path, size_t slotBytes);
    // Reads `bytes` (at most one slot) of slot n; 0, or 1 when the slot lies beyond the data written
    // so far or the file failed.
    int32_t Read(int32_t slot, void* out, size_t bytes) const {
        if (failed_ || !map_ || slot < 0 || bytes > slotBytes_) return 1;
        const size_t at = static_cast<size_t>(slot) * slotBytes_;
        if (at + bytes > dataBytes_) return 1;
        CopyBytes(out, map_ + at, bytes);
        return 0;
    }
    // Writes the first `bytes` of slot n, growing the file; the bytes written (0 on failure).
    size_t Write(int32_t slot, const void* in, size_t bytes) {
        if (failed_ || !map_ || slot < 0 || bytes > slotBytes_) return 0;
        const size_t at = static_cast<size_t>(slot) * slotBytes_;
        if (at + slotBytes_ > mapBytes_ && !grow(at + slotBytes_)) {
            fail();
            return 0;
        }
        CopyBytes(map_ + at, in, bytes);
        if (at + bytes > dataBytes_) dataBytes_ = at + bytes;
        ++writes_;
        return bytes;
    }
    // The mapped bytes of slot n for a reader that copies only part of it; null where Read fails.
    const uint8_t* Slot(int32_t slot) const {
        if (failed_ || !map_ || slot < 0) return nullptr;
        const size_t at = static_cast<size_t>(slot) * slotBytes_;
        return at + slotBytes_ <= dataBytes_ ? map_ + at : nullptr;
    }
    // The mapped bytes of a whole slot already written, for a writer that changes a few of them;
    // null where reading the whole slot fails.
    uint8_t* StoredSlot(int32_t slot) { return const_cast<uint8_t*>(Slot(slot)); }
    // The mapped bytes of slot n for a writer, the file grown to hold the whole slot; null when the
    // file failed or cannot grow (the failure is kept).
    uint8_t* WritableSlot(int32_t slot);
    // Flushes the mapping to the file (which may run on past the data in zeros); 0 or 1.
    int32_t Sync();
    // Closes the file and removes it; nothing when it is not open.
    void CloseAndRemove();

    bool IsOpen() const { return fd_ >= 0; }
    // The open file's descriptor, for a reader that keeps it (-1 when closed).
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
    bool grow(size_t needed);
    // Makes [from, to) of the mapping writable, the file's space for it taken; false when the
    // file system cannot give it.
    bool makeWritable(size_t from, size_t to);
    void unmap();
    // Keeps the failure and the system's reason for it.
    [[gnu::cold]] void fail();

    int fd_ = -1;
    std::string path_;
    size_t slotBytes_ = 0;
    uint8_t* map_ = nullptr;
    size_t mapBytes_ = 0;
    size_t dataBytes_ = 0;
    int64_t writes_ = 0;
    bool failed_ = false;
    int error_ = 0;  // errno of the failure
};
