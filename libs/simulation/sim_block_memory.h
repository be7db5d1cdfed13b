// SimBlockMemory: the memory the blocks of a run's record files pass through, one piece for the
// three of them, asked of the kernel in its 2 MB pages where it gives them on request. A run touches
// all of the job file's blocks: in 4 KB pages that is 128 first-touch faults, each of which costs
// about as much as a block's write to the file on a virtual machine (some 12 us), against one fault
// of a large page for the three files. Where no large page is given the memory is as any other.
#pragma once

#include <cstddef>
#include <cstdint>

class SimBlockMemory {
public:
    SimBlockMemory() = default;
    ~SimBlockMemory();
    SimBlockMemory(const SimBlockMemory&) = delete;
    SimBlockMemory& operator=(const SimBlockMemory&) = delete;

    // Room for at least `bytes` (its contents undefined), the room held kept when large enough;
    // null when the memory cannot be had.
    uint8_t* Reserve(size_t bytes);

private:
    void release();

    uint8_t* bytes_ = nullptr;
    size_t size_ = 0;
};
