// Making another process current for one query and the earlier one current again afterwards: the
// reports and the cost routines read a process's tables this way, opening it for the moment when
// it is not open.
#pragma once

#include <cstdint>

namespace process_query {
// What OpenProcessForQuery answers besides OpenProcess's 0 (opened now) and 10 (already open).
constexpr int32_t NothingToOpen = 0;  // the id is 0 or already the current one
constexpr int32_t NotOpened = -1;     // the process could not be opened; nothing changed
}  // namespace process_query

// Makes process `processId` current, opening it when it is not open. Nothing (0) for id 0 or when
// it is `currentId`; 0 when it was opened now, 10 when it was open already; -1 when it cannot be
// opened, with the current process unchanged.
int32_t OpenProcessForQuery(int32_t processId, int32_t currentId);
// Undoes OpenProcessForQuery: closes the process when `openCode` says it was opened for the query
// (0) and makes `previousId` current again when it is not 0. Nothing for id 0 or id `previousId`.
void RestoreCurrentProcess(int32_t processId, int32_t previousId, int32_t openCode);
