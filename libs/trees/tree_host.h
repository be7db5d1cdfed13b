// The library's link to the host: the host-services window of the running export, keyed reads of
// whole tables through the repository request, and the table locks around them (2061 and 2062).
#pragma once

#include "shared/hostclient/library_host.h"

#include <cstdint>
#include <functional>

// Locks the table on the field for the link's lifetime (host message 2061) and releases it with
// the code it returned (2062).
class TreeTableLock {
public:
    TreeTableLock(int32_t table, int32_t field);
    ~TreeTableLock();
    TreeTableLock(const TreeTableLock&) = delete;
    TreeTableLock& operator=(const TreeTableLock&) = delete;

private:
    int32_t table_;
    int32_t field_;
    int32_t code_ = -1;
};

// Visits every record of the table in the order of its index on `field` (request 311); the record
// size is the server's. Returns the request's status (0 when the records were visited).
int32_t WalkHostTable(int32_t table, int32_t field, int32_t minimumSize,
                      const std::function<void(const uint8_t* record)>& visit);
