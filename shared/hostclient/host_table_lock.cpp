/*
 * Takes the lock on construction, hands out record copies while it lasts, and gives the lock's own
 * code back on destruction.
 */
#include "shared/hostclient/host_table_lock.h"

#include "shared/hostclient/host_table_walk.h"

// The host is kept by reference, so it must outlive this object.
HostTableLock::HostTableLock(const HostServiceClient& host, int32_t table, int32_t field)
    : host_(host), table_(table), field_(field), code_(host.RequestLockRepoTable(table, field)) {}

HostTableLock::~HostTableLock() {
    if (code_ != kFailed) host_.RequestReleaseRepoTable(code_, table_, field_);
}

std::vector<std::vector<uint8_t>> HostTableLock::records(uint32_t size) const {
    std::vector<std::vector<uint8_t>> out;
    if (code_ == kFailed) return out;
    WalkHostTable(host_, table_, field_, static_cast<int32_t>(size),
                  [&](const uint8_t* r) { out.emplace_back(r, r + size); });
    return out;
}
