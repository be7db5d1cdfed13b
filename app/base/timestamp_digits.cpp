/*
 * Zeroes the caller's 15 bytes, formats the current UTC time into a larger scratch text and copies
 * just its 14 digits, so the last byte stays the terminator.
 */
#include "app/base/timestamp_digits.h"

#include <cstdio>
#include <cstring>
#include <ctime>

void MakeTimestampDigits(char* buffer) {
    constexpr size_t kStampDigits = 14;
    std::memset(buffer, 0, kStampDigits + 1);
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char digits[80] = {};
    std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", (parts.tm_year + 1900) % 10000,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    std::memcpy(buffer, digits, kStampDigits);
}
