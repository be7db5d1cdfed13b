// The two ways the readers walk a table's records: all records whose index field equals a key
// (request 301, copies that the walk frees) and every live record in the order of an index
// (request 311 on the table's own record block). Both report the request's status.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Copies of the records whose `field` equals the key at `key`, in the order the search returns.
int32_t FindRecords(int32_t table, int32_t field, const void* key, std::vector<std::vector<uint8_t>>& out);
// The first record found into `record` (the table's record size bytes); the status.
int32_t FindFirstRecord(int32_t table, int32_t field, const void* key, std::vector<uint8_t>& record);
// Calls `visit` with each live record in the order of the index on `field`; the status of 311.
int32_t WalkIndex(int32_t table, int32_t field, const std::function<void(const uint8_t*)>& visit);
