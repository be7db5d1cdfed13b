// The display name of any named repository record from its table number and key: the common name
// look-up of dialogs, lists, reports and the libraries (host service 2092).
#pragma once

#include <cstdint>

// Writes the record's text into the buffer (room for the longest text of the table's field: 36
// bytes for padded names, 236 for element and task names, 300 for the joined element text).
// 0 or 1 by the table's reader; a table without names leaves the buffer untouched and gives 0.
int32_t GetRepoItemName(int32_t table, int32_t key, char* buffer, int32_t option);
