// Internal to files_extra.cpp (and its tests): the cluster geometry GetDiskFreeSpaceA reports for
// a volume of a given block size and block counts.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace win32 {

struct DiskGeometry {
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD totalClusters = 0;
};

// 512-byte sectors (the block itself when smaller), one block a cluster; counts cut so that
// clusters x cluster bytes stays below 2 GB, and free never above total.
DiskGeometry ClassicDiskGeometry(uint64_t blockBytes, uint64_t totalBlocks, uint64_t freeBlocks);

}  // namespace win32
