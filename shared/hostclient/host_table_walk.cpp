// The table walk and the keyed search of the libraries. The records handle and the sorted array of a
// 311 reply belong to the server: they are read under a lock and never freed here; the block of a
// 301 reply is the caller's and is freed as soon as its records are copied.
#include "shared/hostclient/host_table_walk.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/host_table_step.h"
#include "shared/hostclient/library_host.h"

#include <cstring>

namespace {
constexpr int32_t kWalkAccessRequest = 311;
constexpr int32_t kWalkFindAllRequest = 301;
constexpr int32_t kWalkRecordsTooSmall = 17;
constexpr int32_t kFindNotLoaded = 1;
constexpr int32_t kFindNoIndex = 17;
}  // namespace

int32_t WalkHostTable(int32_t table, int32_t field, int32_t minimumSize,
                      const std::function<void(const uint8_t* record)>& visit) {
    return WalkHostTable(LibraryHost(), table, field, minimumSize, visit);
}

namespace {

// `refused` tells whether the server refused the access itself (not an answer about the records).
int32_t WalkReadyHostTable(const HostServiceClient& host, int32_t table, int32_t field, int32_t minimumSize,
                           const std::function<void(const uint8_t* record)>& visit, bool* refused) {
    const HostRepoReply reply = host.SendHostRequest({kWalkAccessRequest, table, 0, field, 0});
    *refused = reply.status != 0;
    if (reply.status != 0) return reply.status;
    const int32_t size = reply.recordNumber;
    if (size < minimumSize || reply.records == 0 || reply.block == 0) return kWalkRecordsTooSmall;
    const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
    const auto* order = static_cast<const uint8_t*>(GlobalLock(reply.block));
    if (records && order) {
        const size_t recordRoom = GlobalSize(reply.records);
        const size_t orderRoom = GlobalSize(reply.block) / 4;
        for (int32_t i = 0; i < reply.count && static_cast<size_t>(i) < orderRoom; ++i) {
            const int32_t slot = bytes::load_i32(order, static_cast<size_t>(i) * 4);
            const size_t at = static_cast<size_t>(slot) * static_cast<size_t>(size);
            if (slot < 0 || at + static_cast<size_t>(size) > recordRoom) continue;
            visit(records + at);
        }
    }
    if (order) GlobalUnlock(reply.block);
    if (records) GlobalUnlock(reply.records);
    return 0;
}

}  // namespace

int32_t WalkHostTable(const HostServiceClient& host, int32_t table, int32_t field, int32_t minimumSize,
                      const std::function<void(const uint8_t* record)>& visit) {
    bool refused = false;
    const int32_t status = WalkReadyHostTable(host, table, field, minimumSize, visit, &refused);
    if (!refused || (status != kFindNoIndex && status != kFindNotLoaded)) return status;
    // A table without the index, or not loaded, is made available for the walk and put back as it
    // was afterwards, as for the search.
    const HostTableStep step(host, table, field);
    if (!step.available()) return status;
    return WalkReadyHostTable(host, table, field, minimumSize, visit, &refused);
}

FoundHostRecords FindHostRecords(int32_t table, int32_t field, const void* key, size_t keyBytes) {
    return FindHostRecords(LibraryHost(), table, field, key, keyBytes);
}

FoundHostRecords FindHostRecords(const HostServiceClient& host, int32_t table, int32_t field, const void* key,
                                 size_t keyBytes) {
    // The key travels in a copy of its own, so the server never reads beyond the caller's bytes.
    std::vector<uint8_t> keyCopy(static_cast<const uint8_t*>(key), static_cast<const uint8_t*>(key) + keyBytes);
    keyCopy.push_back(0);
    const uint32_t token = MakeAddressToken(keyCopy.data());
    HostRepoReply reply = host.SendHostRequest({kWalkFindAllRequest, table, 1, field, token});
    // A table without an index on the field, or not loaded, is made available for the search and
    // put back as it was afterwards, as every reader of a table does.
    if (reply.status == kFindNoIndex || reply.status == kFindNotLoaded) {
        const HostTableStep step(host, table, field);
        if (step.available()) reply = host.SendHostRequest({kWalkFindAllRequest, table, 1, field, token});
    }
    ReleaseAddressToken(token);
    FoundHostRecords found;
    found.status = reply.status;
    if (reply.status != 0) {
        if (reply.block) GlobalFree(reply.block);
        return found;
    }
    if (reply.block == 0 || reply.count <= 0) {
        found.status = kWalkRecordsTooSmall;
        return found;
    }
    const size_t room = GlobalSize(reply.block);
    found.recordSize = room / static_cast<size_t>(reply.count);
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block))) {
        found.bytes.assign(p, p + found.recordSize * static_cast<size_t>(reply.count));
        GlobalUnlock(reply.block);
    }
    GlobalFree(reply.block);
    if (found.bytes.empty()) found.status = kWalkRecordsTooSmall;
    return found;
}

FoundHostRecords FindHostRecordsByKey(int32_t table, int32_t field, int32_t key) {
    return FindHostRecordsByKey(LibraryHost(), table, field, key);
}

FoundHostRecords FindHostRecordsByKey(const HostServiceClient& host, int32_t table, int32_t field, int32_t key) {
    uint8_t bytes4[4];
    bytes::store_i32(bytes4, 0, key);
    return FindHostRecords(host, table, field, bytes4, sizeof bytes4);
}

EnteredHostTable::EnteredHostTable(int32_t table, int32_t field)
    : table_(table), field_(field), code_(LibraryHost().enterRepoTable(table, field)) {}

EnteredHostTable::~EnteredHostTable() { LibraryHost().leaveRepoTable(table_, field_, code_); }
