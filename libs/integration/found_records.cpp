/*
 * Reads single fields out of the records of a keyed search, checking index and record size first
 * so that a bad position yields an empty or zero value instead of a read past the data.
 */
#include "libs/integration/found_records.h"

#include "libs/integration/text_rules.h"

#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>

std::string FoundText(const FoundHostRecords& found, size_t index, size_t offset, size_t width) {
    if (offset >= found.recordSize || index >= found.count()) return {};
    const auto* p = reinterpret_cast<const char*>(found.record(index)) + offset;
    // The width is cut to the rest of the record: 40 bytes at offset 90 of a 100-byte record
    // become 10.
    return TrimmedText(std::string(p, strnlen(p, std::min(width, found.recordSize - offset))));
}

int32_t FoundInt(const FoundHostRecords& found, size_t index, size_t offset) {
    if (offset + 4 > found.recordSize || index >= found.count()) return 0;
    return bytes::load_i32(found.record(index), offset);
}

uint8_t FoundByte(const FoundHostRecords& found, size_t index, size_t offset) {
    return offset < found.recordSize && index < found.count() ? found.record(index)[offset] : 0;
}

bool FoundOne(const FoundHostRecords& found) { return found.status == 0 && found.count() == 1; }
