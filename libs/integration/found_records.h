// Fields of the records a keyed search found: a zero-terminated text within its width (trimmed), a
// 32-bit value and a byte; anything beyond the records' size reads as empty or 0.
#pragma once

#include "shared/hostclient/host_table_walk.h"

#include <cstdint>
#include <string>

std::string FoundText(const FoundHostRecords& found, size_t index, size_t offset, size_t width);
int32_t FoundInt(const FoundHostRecords& found, size_t index, size_t offset);
uint8_t FoundByte(const FoundHostRecords& found, size_t index, size_t offset);
// True when the search found exactly one record.
bool FoundOne(const FoundHostRecords& found);
