#include "libs/simulation/sim_work_file.h"

#include "platform/win32/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr size_t kFirstMapBytes = size_t{1} << 20;
}

SimWorkFile::~SimWorkFile() { CloseAndRemove(); }

int32_t SimWorkFile::Create(const std::string& path, size_t slotBytes) {
    CloseAndRemove();
    // The host names work files in the Windows form; the file is made where that path points.
    path_ = MapWindowsPath(path);
    slotBytes_ = slotBytes;
    dataBytes_ = 0;
    failed_ = false;
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0 || slotBytes == 0 || !grow(kFirstMapBytes)) {
        failed_ = true;
        return 1;
    }
    return 0;
}

bool SimWorkFile::grow(size_t needed) {
    if (needed <= mapBytes_) return true;
    size_t size = mapBytes_ ? mapBytes_ : kFirstMapBytes;
    while (size < needed) size *= 2;
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return false;
    // The blocks are taken at once, so that a first write to a page neither has to find one nor
    // faults on a full disk; a file system that cannot allocate ahead does so at the write.
    const int allocated = ::posix_fallocate(fd_, static_cast<off_t>(mapBytes_), static_cast<off_t>(size - mapBytes_));
    if (allocated == ENOSPC || allocated == EFBIG) return false;
    void* map = map_ ? ::mremap(map_, mapBytes_, size, MREMAP_MAYMOVE)
                     : ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd_, 0);
    if (map == MAP_FAILED) return false;
#ifdef MADV_POPULATE_WRITE
    // The new pages are made writable at once rather than by a fault each, where the kernel can.
    (void)::madvise(static_cast<uint8_t*>(map) + mapBytes_, size - mapBytes_, MADV_POPULATE_WRITE);
#endif
    map_ = static_cast<uint8_t*>(map);
    mapBytes_ = size;
    return true;
}

const uint8_t* SimWorkFile::Slot(int32_t slot) const {
    if (failed_ || !map_ || slot < 0) return nullptr;
    const size_t at = static_cast<size_t>(slot) * slotBytes_;
    return at + slotBytes_ <= dataBytes_ ? map_ + at : nullptr;
}

uint8_t* SimWorkFile::WritableSlot(int32_t slot) {
    if (failed_ || !map_ || slot < 0) return nullptr;
    const size_t at = static_cast<size_t>(slot) * slotBytes_;
    if (!grow(at + slotBytes_)) {
        failed_ = true;
        return nullptr;
    }
    if (at + slotBytes_ > dataBytes_) dataBytes_ = at + slotBytes_;
    return map_ + at;
}

int32_t SimWorkFile::Sync() {
    if (failed_ || !map_) return 1;
    if (::msync(map_, mapBytes_, MS_SYNC) != 0) {
        failed_ = true;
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
