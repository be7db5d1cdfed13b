// The largest single allocation made while one of these lives, as the sanitizer's allocator reports
// it: a reader that reserves room for what a file only claims to hold shows here, though it frees
// the room again when the read fails. Only sanitized builds can watch (active() says so).
#pragma once

#include <cstddef>

class LargestAllocation {
public:
    LargestAllocation();
    ~LargestAllocation();
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    // Whether allocations are watched (a test skips when they are not).
    bool active() const { return active_; }
    // The largest allocation seen so far, in bytes.
    size_t bytes() const;

private:
    bool active_ = false;
};
