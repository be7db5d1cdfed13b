// UTC date and time from the C runtime's calendar time, written byte by byte into the records.
#include "app/base/utc_clock.h"

#include "platform/win32/bytes.h"

#include <ctime>

namespace {

std::tm UtcNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    return parts;
}

}  // namespace

void GetUtcDate(uint8_t* record) {
    if (!record) return;
    std::tm now = UtcNow();
    bytes::store_i32(record, 0, now.tm_year + 1900);
    bytes::store_u8(record, 4, static_cast<uint8_t>(now.tm_mday));
    bytes::store_u8(record, 5, static_cast<uint8_t>(now.tm_mon + 1));
}

void GetUtcTime(uint8_t* record) {
    if (!record) return;
    std::tm now = UtcNow();
    bytes::store_u8(record, 0, static_cast<uint8_t>(now.tm_min));
    bytes::store_u8(record, 1, static_cast<uint8_t>(now.tm_hour));
    bytes::store_u8(record, 2, 0);
    bytes::store_u8(record, 3, static_cast<uint8_t>(now.tm_sec));
}
