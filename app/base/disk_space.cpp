// The free-space query over GetDiskFreeSpaceExA, replaceable for tests.
#include "app/base/disk_space.h"

#include "platform/win32/files.h"
#include "platform/win32/test_reset.h"

#include <limits>

namespace {

// An empty folder asks about the current directory's disk. The count is capped at the largest
// signed value, since a larger one would turn negative and look like the failure result.
int64_t QueryFileSystem(const std::string& folder) {
    uint64_t free = 0;
    if (!GetDiskFreeSpaceExA(folder.empty() ? nullptr : folder.c_str(), &free, nullptr, nullptr)) return -1;
    constexpr uint64_t most = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return static_cast<int64_t>(free > most ? most : free);
}

// A local static is set up on first use, so initialisers elsewhere can call this early.
FreeDiskBytesQuery& Query() {
    static FreeDiskBytesQuery query = QueryFileSystem;
    return query;
}

void ResetQuery() { Query() = QueryFileSystem; }
const win32::ResetRegistration kResetDiskSpace(ResetQuery);

}  // namespace

int64_t FreeDiskBytes(const std::string& folder) { return Query()(folder); }

FreeDiskBytesQuery SetFreeDiskBytesQuery(FreeDiskBytesQuery query) {
    FreeDiskBytesQuery previous = Query();
    Query() = query ? query : QueryFileSystem;
    return previous;
}
