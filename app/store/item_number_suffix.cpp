// List items that stand for records: the record's name padded with blanks and its number written
// as decimal text from character 84 of a 100-character text buffer.
#include "app/store/repository.h"

#include <cstdio>
#include <cstring>

void WriteItemNumberSuffix(char* text, int32_t number) {
    PadWithBlanks(text, kItemTextSize - 1);
    // At most 11 characters and the terminator, which ends before the buffer's last byte.
    std::snprintf(text + kItemNumberPosition, kItemTextSize - kItemNumberPosition, "%d", number);
}

int32_t ReadItemNumberSuffix(const char* text) {
    if (strnlen(text, kItemNumberPosition) < static_cast<size_t>(kItemNumberPosition)) return 0;
    const char* p = text + kItemNumberPosition;
    bool negative = *p == '-';
    if (negative) ++p;
    int64_t value = 0;
    for (int i = 0; i < 10 && *p >= '0' && *p <= '9'; ++i, ++p) value = value * 10 + (*p - '0');
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return 0;
    return static_cast<int32_t>(value);
}
