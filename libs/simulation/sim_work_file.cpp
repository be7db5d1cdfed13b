#include "libs/simulation/sim_work_file.h"

#include "platform/win32/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr size_t kFirstMapBytes = size_t{1} << 16;
}

SimWorkFile::~SimWorkFile() { CloseAndRemove(); }

int32_t SimWorkFile::Create(const std::string& path, size_t slotBytes) {
    CloseAndRemove();
    // The host names work files in the Windows form; the file is made where that path points.
    path_ = MapWindowsPath(path);
    slotBytes_ = slotBytes;
    dataBytes_ = 0;
    writes_ = 0;
    failed_ = false;
    error_ = 0;
    // Never through a link planted at the name: the platform refuses one.
    fd_ = CreateFileDescriptor(path.c_str(), NewFileAccess::OwnerOnly);
    if (fd_ < 0 || slotBytes == 0 || !grow(kFirstMapBytes)) {
        fail();
        return 1;
    }
    return 0;
}

bool SimWorkFile::grow(size_t needed) {
    if (needed <= mapBytes_) return true;
    size_t size = mapBytes_ ? mapBytes_ : kFirstMapBytes;
    while (size < needed) size *= 2;
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return false;
    void* map = map_ ? ::mremap(map_, mapBytes_, size, MREMAP_MAYMOVE)
                     : ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd_, 0);
    if (map == MAP_FAILED) return false;
    map_ = static_cast<uint8_t*>(map);
    const size_t from = mapBytes_;
    mapBytes_ = size;
    return makeWritable(from, size);
}

void SimWorkFile::fail() {
    if (!failed_) error_ = errno;
    failed_ = true;
}

std::string SimWorkFile::FailureText() const {
    const bool full = error_ == ENOSPC || error_ == EDQUOT || error_ == EFBIG;
    return "The simulation stopped: its work file \"" + path_ + "\" cannot grow: " +
           (full ? std::string("the disk is full") : std::string(std::strerror(error_ != 0 ? error_ : EIO))) + ".";
}

bool SimWorkFile::makeWritable(size_t from, size_t to) {
    // The new pages are made writable at once rather than by a fault each, and the file system
    // takes the space for them there: a full disk fails here, not at a write through the mapping.
    // No blocks are allocated ahead, so that a file removed at the end has none to give back.
#ifdef MADV_POPULATE_WRITE
    if (::madvise(map_ + from, to - from, MADV_POPULATE_WRITE) == 0) return true;
    if (errno != EINVAL) return false;
#endif
    // A kernel that cannot do so: the blocks are taken ahead (a file system that cannot allocate
    // ahead does so at the write).
    const int allocated = ::posix_fallocate(fd_, static_cast<off_t>(from), static_cast<off_t>(to - from));
    if (allocated == ENOSPC || allocated == EFBIG) errno = allocated;
    return allocated != ENOSPC && allocated != EFBIG;
}

uint8_t* SimWorkFile::WritableSlot(int32_t slot) {
    if (failed_ || !map_ || slot < 0) return nullptr;
    const size_t at = static_cast<size_t>(slot) * slotBytes_;
    if (!grow(at + slotBytes_)) {
        fail();
        return nullptr;
    }
    if (at + slotBytes_ > dataBytes_) dataBytes_ = at + slotBytes_;
    return map_ + at;
}

int32_t SimWorkFile::Sync() {
    if (failed_ || !map_) return 1;
    if (::msync(map_, mapBytes_, MS_SYNC) != 0) {
        fail();
        return 1;
    }
    return 0;
}

void SimWorkFile::unmap() {
    if (map_) ::munmap(map_, mapBytes_);
    map_ = nullptr;
    mapBytes_ = 0;
}

void SimWorkFile::CloseAndRemove() {
    unmap();
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    fd_ = -1;
    dataBytes_ = 0;
}
