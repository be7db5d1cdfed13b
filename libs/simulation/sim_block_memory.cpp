/*
 * Holds one private anonymous mapping whose address and length are both multiples of 2 MB, so the
 * kernel can back it with large pages.
 */
#include "libs/simulation/sim_block_memory.h"

#include <sys/mman.h>

namespace {
constexpr size_t kLargePage = size_t{2} << 20;
}  // namespace

SimBlockMemory::~SimBlockMemory() { release(); }

uint8_t* SimBlockMemory::Reserve(size_t bytes) {
    if (bytes <= size_ && bytes_) return bytes_;
    // The old mapping goes first, so earlier pointers end here, and a failure below leaves nothing
    // held.
    release();
    const size_t size = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    if (size == 0) return nullptr;
    // Mapped a large page longer, then cut to the large pages within it.
    void* mapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* start = static_cast<uint8_t*>(mapped);
    const uintptr_t address = reinterpret_cast<uintptr_t>(start);
    // Rounds the address up: a mapping at 3 MB for a size of 2 MB runs to 7 MB, and cutting 3 to 4
    // and 6 to 7 leaves 4 to 6.
    auto* aligned = reinterpret_cast<uint8_t*>((address + kLargePage - 1) & ~uintptr_t{kLargePage - 1});
    if (aligned > start) ::munmap(start, static_cast<size_t>(aligned - start));
    uint8_t* end = start + size + kLargePage;
    if (end > aligned + size) ::munmap(aligned + size, static_cast<size_t>(end - (aligned + size)));
    // A refusal leaves the memory in small pages.
    ::madvise(aligned, size, MADV_HUGEPAGE);
    bytes_ = aligned;
    size_ = size;
    return bytes_;
}

void SimBlockMemory::release() {
    if (bytes_) ::munmap(bytes_, size_);
    bytes_ = nullptr;
    size_ = 0;
}
