// The library's link to the host: the host-services window of the running export and the table
// locks (2061 and 2062) around its whole-table reads (host_table_walk.h).
#pragma once

#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <cstdint>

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

