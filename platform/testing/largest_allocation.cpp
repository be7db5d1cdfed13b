#include "platform/testing/largest_allocation.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define PROCYRA_WATCHES_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROCYRA_WATCHES_ALLOCATIONS 1
#endif
#endif

#ifdef PROCYRA_WATCHES_ALLOCATIONS
// The sanitizer runtime's hook interface (not every compiler ships its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};

#ifdef PROCYRA_WATCHES_ALLOCATIONS
void OnAllocation(const volatile void*, size_t bytes) {
    if (!watching.load(std::memory_order_relaxed)) return;
    size_t seen = largest.load(std::memory_order_relaxed);
    while (bytes > seen && !largest.compare_exchange_weak(seen, bytes, std::memory_order_relaxed)) {
    }
}

void OnFree(const volatile void*) {}

// The allocator takes a few hooks and never gives one back: installed once for the process.
bool Installed() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree) != 0;
    return installed;
}
#else
bool Installed() { return false; }
#endif

}  // namespace

LargestAllocation::LargestAllocation() : active_(Installed()) {
    largest = 0;
    watching = active_;
}

LargestAllocation::~LargestAllocation() { watching = false; }

size_t LargestAllocation::bytes() const { return largest.load(); }
