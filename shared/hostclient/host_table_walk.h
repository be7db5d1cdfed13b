// Whole-table reads through the repository request of a library's host window: the walk over a
// table in the order of one of its indexes (request 311, whose records and index belong to the
// server) and the search for every record with a key (request 301, whose block of copies the
// caller owns and frees).
#pragma once

#include "shared/hostclient/host_client.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class HostServiceClient;

// Visits every record of the table in the order of its index on `field` (request 311); the record
// size is the server's. Returns the request's status (0 when the records were visited; 17 when the
// server's records are smaller than `minimumSize`).
int32_t WalkHostTable(int32_t table, int32_t field, int32_t minimumSize,
                      const std::function<void(const uint8_t* record)>& visit);
// The same through another host client than the library's own (a window object's).
int32_t WalkHostTable(const HostServiceClient& host, int32_t table, int32_t field, int32_t minimumSize,
                      const std::function<void(const uint8_t* record)>& visit);

// The records that request 301 found, copied out of the reply's block (which is freed).
struct FoundHostRecords {
    int32_t status = 1;
    size_t recordSize = 0;
    std::vector<uint8_t> bytes;
    size_t count() const { return recordSize == 0 ? 0 : bytes.size() / recordSize; }
    uint8_t* record(size_t i) { return bytes.data() + i * recordSize; }
    const uint8_t* record(size_t i) const { return bytes.data() + i * recordSize; }
};

// Every record whose index field `field` equals the key bytes (as the field stores them: a 32-bit
// key, or a blank-padded name). A status other than 0 leaves no records.
FoundHostRecords FindHostRecords(int32_t table, int32_t field, const void* key, size_t keyBytes);
FoundHostRecords FindHostRecordsByKey(int32_t table, int32_t field, int32_t key);
// The same through another host client than the library's own.
FoundHostRecords FindHostRecords(const HostServiceClient& host, int32_t table, int32_t field, const void* key,
                                 size_t keyBytes);
FoundHostRecords FindHostRecordsByKey(const HostServiceClient& host, int32_t table, int32_t field, int32_t key);

// Holds a table available on one index field of the library's host for the length of a read
// (host requests 1924 and 1925): a table the server had not loaded is loaded for the read and
// closed again afterwards.
class EnteredHostTable {
public:
    EnteredHostTable(int32_t table, int32_t field);
    ~EnteredHostTable();
    EnteredHostTable(const EnteredHostTable&) = delete;
    EnteredHostTable& operator=(const EnteredHostTable&) = delete;
    // True when the table was loaded for this hold (it is closed again when the hold ends, so a
    // write made under it must reach the table's file first).
    bool loadedHere() const { return code_ == 1; }

private:
    int32_t table_;
    int32_t field_;
    int32_t code_;
};
