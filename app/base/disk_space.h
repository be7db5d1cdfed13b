// Free bytes of the drive that holds a folder, as a 64-bit count: today's disks hold more than a
// signed 32-bit figure can say, and a wrapped figure would refuse saves when there is room.
#pragma once

#include <cstdint>
#include <string>

// The bytes free to the caller on the folder's drive; -1 when the query fails.
int64_t FreeDiskBytes(const std::string& folder);

// Tests replace the query (null restores the file system's answer).
using FreeDiskBytesQuery = int64_t (*)(const std::string& folder);
FreeDiskBytesQuery SetFreeDiskBytesQuery(FreeDiskBytesQuery query);
