// ValidateTypedValueText: numbers through the locale number readers; times and dates against the
// locale's time and date pictures with the organisation's separators (as the libraries read them),
// stored as "%02d%02d%02d", "%04d%02d%02d%02d%02d%02d" or "%04d%02d%02d".
#include "app/base/typed_value_check.h"

#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/store/padded_texts.h"
#include "shared/calendar/locale_date_formats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The input date picture: picture 18382 of the calendar 18384 with the date separator 18385.
void TypedDatePicture(char* picture) {
    GetDateFormatPicture(OrgValues().dateTimeDisplay, OrgValues().dateOrder, OrgValues().dateSeparator, picture, 0);
}

// A whole text read as a date by the input picture, within the stored dates' range.
bool ReadTypedDate(const std::string& typed, SYSTEMTIME* date) {
    if (typed.empty()) return false;
    char picture[kDatePictureBytes] = {};
    TypedDatePicture(picture);
    char work[300] = {};
    std::strncpy(work, typed.c_str(), sizeof work - 1);
    const int32_t read = ParseDateWithPicture(date, picture, work, OrgValues().dateOrder);
    if (read <= 0 || !TrimmedText(work + std::min<size_t>(static_cast<size_t>(read), std::strlen(work))).empty())
        return false;
    return IsInvalidDateTime(*date, 0) == 0;
}

// A whole text read as a time by picture 18381 with the time separator 18383; blanks are midnight.
bool ReadTypedTime(const std::string& typed, SYSTEMTIME* time) {
    char picture[kDatePictureBytes] = {};
    GetTimeFormatPicture(OrgValues().timeFormat, OrgValues().timeSeparator, picture);
    if (ParseTimeText(typed.c_str(), time, picture) <= 0) return false;
    return IsInvalidDateTime(*time, 1) == 0;
}

}  // namespace

int32_t ValidateTypedValueText(char* text, int32_t fieldType, int32_t) {
    size_t length = std::strlen(text);
    char work[300] = {};
    std::strncpy(work, text, sizeof work - 1);
    double value = 0;
    switch (fieldType) {
    case 0: return length < 36 ? 0 : 10;
    case 1:
    case 7: return ParseNumberField(work, &value, 0) == 0 ? 0 : 1;
    case 2: return length <= 30 && ParseCurrencyAmount(work, &value) == 0 ? 0 : 2;
    case 3: return std::strcmp(text, "0") == 0 || std::strcmp(text, "1") == 0 ? 0 : 3;
    case 4: return length == 0 ? 0 : 4;
    case 5: {
        SYSTEMTIME time{};
        if (!ReadTypedTime(TrimmedText(text), &time)) return 5;
        std::snprintf(text, 7, "%02d%02d%02d", time.wHour % 100, time.wMinute % 100, time.wSecond % 100);
        return 0;
    }
    case 6: {
        // The date part, a blank, the time part.
        char datePicture[kDatePictureBytes] = {};
        char timePicture[kDatePictureBytes] = {};
        TypedDatePicture(datePicture);
        GetTimeFormatPicture(OrgValues().timeFormat, OrgValues().timeSeparator, timePicture);
        std::strncpy(work, text, sizeof work - 1);
        char datePart[300] = {};
        char timePart[300] = {};
        ParseDateText(work, timePart, datePart, datePicture, timePicture, static_cast<int32_t>(std::strlen(work)), 0,
                      OrgValues().dateOrder);
        SYSTEMTIME date{};
        SYSTEMTIME time{};
        if (!ReadTypedDate(TrimmedText(datePart), &date) || !ReadTypedTime(TrimmedText(timePart), &time)) return 6;
        std::snprintf(text, 15, "%04d%02d%02d%02d%02d%02d", date.wYear % 10000, date.wMonth % 100, date.wDay % 100,
                      time.wHour % 100, time.wMinute % 100, time.wSecond % 100);
        return 0;
    }
    case 9: {
        SYSTEMTIME date{};
        if (!ReadTypedDate(TrimmedText(text), &date)) return 6;
        std::snprintf(text, 9, "%04d%02d%02d", date.wYear % 10000, date.wMonth % 100, date.wDay % 100);
        return 0;
    }
    case 10: return ParseCurrencyAmount(work, &value) == 0 ? 0 : 2;
    case 99: return length < 255 ? 0 : 10;
    default: return 0;
    }
}
