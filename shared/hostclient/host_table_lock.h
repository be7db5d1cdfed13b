// A repository table held for reading on one index field through the host's lock service (2061) and
// released by the code that the lock returned (2062): a table that the lock loaded or indexed goes
// back to how it was, and one that was available already (the open organisation's tables with their
// unsaved edits) is left as it is.
#pragma once

#include "shared/hostclient/host_client.h"

#include <cstdint>
#include <vector>

class HostTableLock {
public:
    HostTableLock(const HostServiceClient& host, int32_t table, int32_t field);
    ~HostTableLock();
    HostTableLock(const HostTableLock&) = delete;
    HostTableLock& operator=(const HostTableLock&) = delete;

    bool held() const { return code_ != kFailed; }
    // Copies of the records in the index's order, `size` bytes each (records the server keeps
    // smaller give none); none when the table is not held.
    std::vector<std::vector<uint8_t>> records(uint32_t size) const;

private:
    static constexpr int32_t kFailed = -1;

    const HostServiceClient& host_;
    int32_t table_;
    int32_t field_;
    int32_t code_;
};
