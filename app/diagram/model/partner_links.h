// The partner-role records (table 87) that join two elements of a process through a partner
// interaction: they stay only while a phi leads from the one element to the other.
#pragma once

#include <cstdint>

// After a connector change, for each of the two shapes (indexes; -1 for none) that is a partner
// interaction (kind 17), drops the partner-role records between a task or process before it and
// one after it that no phi but the connector's links. Nothing for connector 0. 0, or the status of
// the first failed delete.
int32_t DropStalePipLinksOfConnector(int32_t first, int32_t second, int32_t connector);
