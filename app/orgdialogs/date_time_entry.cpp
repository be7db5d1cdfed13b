// ReadDateTimeEntry: the typed-value reader of dates and times (kind 6) does the parsing; the
// stored dates of processes end with 2035, so later years are refused here.
#include "app/orgdialogs/date_time_entry.h"

#include "app/base/typed_value_check.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr int kLastEntryYear = 2035;
}

int32_t ReadDateTimeEntry(const char* text, char* stamp) {
    char work[300] = {};
    std::strncpy(work, text, sizeof work - 1);
    if (ValidateTypedValueText(work, 6, 0) != 0 || std::strlen(work) != 14) return 1;
    const char year[5] = {work[0], work[1], work[2], work[3], 0};
    if (std::atoi(year) > kLastEntryYear) return 1;
    std::memcpy(stamp, work, 15);
    return 0;
}
