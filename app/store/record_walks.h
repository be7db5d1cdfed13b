// The ways the readers walk a table's records: all records whose index field equals a key (request
// 301, copies that the walk frees), every live record in the order of an index (request 311 on
// the table's own record block, bounds-checked against it), and every live record in slot order.
// Each reports the request's status.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Copies of the records whose `field` equals the key at `key`, in the order the search returns.
int32_t FindRecords(int32_t table, int32_t field, const void* key, std::vector<std::vector<uint8_t>>& out);
// FindRecords with the table locked on `field` around the search (loaded and indexed as needed,
// dropped again afterwards); false when it cannot be locked. A failed search leaves `out` empty.
bool FindRecordsLocked(int32_t table, int32_t field, int32_t key, std::vector<std::vector<uint8_t>>& out);
// The first record found into `record` (the table's record size bytes); the status.
int32_t FindFirstRecord(int32_t table, int32_t field, const void* key, std::vector<uint8_t>& record);
// Calls `visit` with each live record in the order of the index on `field`; the status of 311. The
// table must be loaded and indexed on `field`.
int32_t WalkIndex(int32_t table, int32_t field, const std::function<void(const uint8_t*)>& visit);
// The same walk with the table locked around it (LockRepoTable loads and indexes it as needed); 1
// when it cannot be locked.
int32_t WalkTableInIndexOrder(int32_t table, int32_t field, const std::function<void(const uint8_t*)>& visit);
// The locked walk with writable records; writing the table back afterwards is the caller's.
int32_t UpdateRecordsInIndexOrder(int32_t table, int32_t field, const std::function<void(uint8_t*)>& update);
// Calls `visit` with each live record of a loaded table in slot order. The block keeps deleted
// records' slots on its free list until an add takes them again, so its first live-count slots are
// not its records: the walk leaves the free slots out and goes on to the last live one. `visit` must
// not add or delete records of the table. 0; 1 when the table is not loaded, 14 when its block
// cannot be locked.
int32_t WalkLiveRecords(int32_t table, const std::function<void(const uint8_t*)>& visit);
// The highest key (32-bit, at offset 0) of a loaded table's records, walked in the order of its
// index on field 0, which is made when the table has none; 0 for an empty table. The walk's status.
int32_t HighestRecordKey(int32_t table, int32_t& highest);
// Copies of every live record in index order, by the locked walk.
int32_t CopyRecordsInIndexOrder(int32_t table, int32_t field, std::vector<std::vector<uint8_t>>& out);
// Each record in index order as a copy that `change` may alter; a copy it answers true for is
// rewritten with an update request (202), and a failed update ends the walk. With `writeBack` the
// table is written back (kind 4) before the lock around the walk is released, so that a table the
// walk had to load keeps the changes. 1 when the table cannot be locked; else the status of the
// failed update, or 0.
int32_t UpdateEachRecord(int32_t table, int32_t field, bool writeBack, const std::function<bool(uint8_t*)>& change);
