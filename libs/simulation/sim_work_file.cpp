#include "libs/simulation/sim_work_file.h"

#include "platform/win32/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {
constexpr size_t kFirstFileBytes = size_t{1} << 16;
// A block holds whole slots, about this many bytes: big enough that a block goes to the file once
// per some hundred records, small enough that the few blocks of a file stay in the processor's cache.
constexpr size_t kBlockBytes = size_t{1} << 16;
}  // namespace

SimWorkFile::~SimWorkFile() { CloseAndRemove(); }

size_t SimWorkFile::BlockMemoryBytes(size_t slotBytes) {
    return slotBytes == 0 ? 0 : std::max<size_t>(1, kBlockBytes / slotBytes) * slotBytes * kBlocks;
}

int32_t SimWorkFile::Create(const std::string& path, size_t slotBytes, uint8_t* blockMemory) {
    CloseAndRemove();
    slotBytes_ = slotBytes;
    dataBytes_ = 0;
    wholeSlots_ = 0;
    reservedBytes_ = 0;
    writes_ = 0;
    failed_ = false;
    refused_ = false;
    error_ = 0;
    // Never through a link planted at the name: the platform refuses one.
    fd_ = CreateFileDescriptor(path.c_str(), NewFileAccess::OwnerOnly);
    // The host names work files in the Windows form; the file is made where that path points. Mapped
    // once the file is there, the name is found as written, without a search of its folder.
    const int created = errno;
    path_ = MapWindowsPath(path);
    errno = created;
    if (fd_ < 0 || slotBytes == 0 || !reserve(kFirstFileBytes)) {
        fail();
        return 1;
    }
    blockSlots_ = std::max<size_t>(1, kBlockBytes / slotBytes);
    blockSlots32_ = static_cast<uint32_t>(blockSlots_);
    const size_t blockBytes = blockSlots_ * slotBytes;
    // Not zeroed here: a block is filled from the file when it is taken, and zeroed past that slot by
    // slot as it is written.
    if (blockMemory) {
        ownMemory_.reset();
        memory_ = blockMemory;
    } else {
        if (!ownMemory_ || ownBlockBytes_ != blockBytes) {
            ownMemory_ = std::make_unique_for_overwrite<uint8_t[]>(blockBytes * kBlocks);
            ownBlockBytes_ = blockBytes;
        }
        memory_ = ownMemory_.get();
    }
    memoryBlockBytes_ = blockBytes;
    dropBlocks();
    return 0;
}

uint8_t* SimWorkFile::growingSlot(int32_t slot, size_t bytes, bool writtenWhole) {
    if (failed_ || refused_ || fd_ < 0 || slot < 0) return nullptr;
    const size_t at = static_cast<size_t>(slot) * slotBytes_;
    if (at + slotBytes_ > reservedBytes_ && !reserve(at + slotBytes_)) {
        fail();
        return nullptr;
    }
    uint8_t* p = hotSlot(slot, true);
    if (!p) p = joinHot(slot, true, writtenWhole);
    if (!p) p = slotBytesOfBlock(slot, true, writtenWhole);
    if (p && at + bytes > dataBytes_) setDataEnd(static_cast<uint32_t>(slot), bytes);
    return p;
}

uint8_t* SimWorkFile::slotBytesOfBlock(int32_t slot, bool changing, bool writtenWhole) const {
    if (failed_ || refused_) return nullptr;
    if (uint8_t* p = joinHot(slot, changing, writtenWhole)) return p;
    // Slot numbers and block sizes fit 32 bits, whose division is the quicker one.
    const uint32_t index = static_cast<uint32_t>(slot) / blockSlots32_;
    const uint32_t within = static_cast<uint32_t>(slot) - index * blockSlots32_;
    Block* b = &blocks_[last_];
    if (b->index != index) b = fetch(index);
    if (!b) return nullptr;
    const size_t from = static_cast<size_t>(within) * slotBytes_;
    b->changed |= changing;
    if (from + slotBytes_ > b->valid) zeroUpTo(*b, from + slotBytes_);
    // The slots in memory run at least to this one; beyond it they are counted whole.
    const uint32_t inMemory = b->valid >= memoryBlockBytes_ ? blockSlots32_
                              : b->valid == from + slotBytes_ ? within + 1
                                                               : static_cast<uint32_t>(b->valid / slotBytes_);
    makeHot(*b, index * blockSlots32_, inMemory);
    return b->bytes + from;
}

void SimWorkFile::dropBlocks() {
    forgetHot();
    for (int i = 0; i < kBlocks; ++i) {
        blocks_[i] = Block{};
        blocks_[i].bytes = memory_ ? memory_ + static_cast<size_t>(i) * memoryBlockBytes_ : nullptr;
    }
    last_ = 0;
    uses_ = 0;
}

bool SimWorkFile::reserve(size_t needed) {
    if (needed <= reservedBytes_) return true;
    size_t size = reservedBytes_ ? reservedBytes_ : kFirstFileBytes;
    while (size < needed) size *= 2;
    // The length only: no blocks are taken ahead, so that a file removed at the end has none to
    // give back (which took longer than the run). A file-size limit fails here; a full disk fails
    // when a block goes to the file, and the failure is kept from then on.
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return false;
    reservedBytes_ = size;
    return true;
}

SimWorkFile::Block* SimWorkFile::fetch(size_t index) const {
    if (failed_ || !memory_) return nullptr;
    int found = -1, oldest = 0;
    for (int i = 0; i < kBlocks; ++i) {
        if (blocks_[i].index == index) found = i;
        if (blocks_[i].used < blocks_[oldest].used) oldest = i;
    }
    if (found < 0) {
        Block& b = blocks_[oldest];
        if (&b == hotBlock_) forgetHot();
        if (b.changed && !writeBack(b)) return nullptr;
        const size_t blockBytes = memoryBlockBytes_;
        const off_t from = static_cast<off_t>(index * blockBytes);
        size_t got = 0;
        // Only what was written can be in the file; the rest of the block is zeros, as in the file.
        const size_t wanted =
            dataBytes_ > index * blockBytes ? std::min(blockBytes, dataBytes_ - index * blockBytes) : 0;
        while (got < wanted) {
            const ssize_t n = ::pread(fd_, b.bytes + got, wanted - got, from + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                b.index = ~size_t{0};
                fail();
                return nullptr;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        b.valid = got;
        b.index = index;
        b.changed = false;
        found = oldest;
    }
    blocks_[found].used = ++uses_;
    last_ = found;
    return &blocks_[found];
}

bool SimWorkFile::writeBack(Block& b) const {
    // The changed blocks that follow this one in the file go with it in one write: the system's
    // write costs per call and per page a piece starts or ends within, and a file written in order
    // (the jobs) has most of its blocks in memory finished and waiting when the first goes.
    const size_t blockBytes = memoryBlockBytes_;
    const size_t start = b.index * blockBytes;
    iovec pieces[kBlocks];
    Block* run[kBlocks];
    int count = 0;
    size_t at = start;
    for (Block* next = &b; next && count < kBlocks;) {
        const size_t length = dataBytes_ > at ? std::min(blockBytes, dataBytes_ - at) : 0;
        // The data may run past what the block holds (slots skipped over): those bytes go out as zeros.
        if (length > next->valid) zeroUpTo(*next, length);
        pieces[count] = {next->bytes, length};
        run[count++] = next;
        at += length;
        if (length < blockBytes) break;
        const size_t following = next->index + 1;
        next = nullptr;
        for (Block& other : blocks_)
            if (other.index == following && other.changed) next = &other;
    }
    if (at > start && !writeAll(pieces, count, start)) return false;
    for (int i = 0; i < count; ++i) run[i]->changed = false;
    return true;
}

bool SimWorkFile::writeAll(iovec* pieces, int count, size_t at) const {
    int first = 0;
    while (first < count) {
        const ssize_t n = ::pwritev(fd_, pieces + first, count - first, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            fail();
            return false;
        }
        at += static_cast<size_t>(n);
        // A short write: on from the first byte not written.
        size_t done = static_cast<size_t>(n);
        for (; first < count && done >= pieces[first].iov_len; ++first) done -= pieces[first].iov_len;
        if (first < count) {
            pieces[first].iov_base = static_cast<uint8_t*>(pieces[first].iov_base) + done;
            pieces[first].iov_len -= done;
        }
    }
    return true;
}

void SimWorkFile::fail() const {
    if (!failed_) error_ = errno;
    failed_ = true;
    forgetHot();
}

std::string SimWorkFile::FailureText() const {
    const bool full = error_ == ENOSPC || error_ == EDQUOT || error_ == EFBIG;
    return "The simulation stopped: its work file \"" + path_ + "\" cannot grow: " +
           (full ? std::string("the disk is full") : std::string(std::strerror(error_ != 0 ? error_ : EIO))) + ".";
}

uint8_t* SimWorkFile::WritableSlot(int32_t slot) {
    // Its writer may leave bytes as they are: a slot new to memory is zeroed first.
    return growingSlot(slot, slotBytes_, false);
}

int32_t SimWorkFile::Sync() {
    if (failed_ || fd_ < 0) return 1;
    for (Block& b : blocks_)
        if (b.changed && !writeBack(b)) return 1;
    return 0;
}

void SimWorkFile::CloseAndRemove() {
    dropBlocks();
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    fd_ = -1;
    dataBytes_ = 0;
    wholeSlots_ = 0;
    reservedBytes_ = 0;
}
