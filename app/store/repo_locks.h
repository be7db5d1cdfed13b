// LockRepoTable with the repository status of its failure, for callers that report it.
#pragma once

#include <cstdint>

// As LockRepoTable; `status` receives the status of the last request (0 unless the lock failed).
int32_t LockRepoTableWithStatus(int32_t table, int32_t field, int32_t* status);
