// Locale date and time pictures and the parsers that read typed dates and times against them. A
// picture is cut into tokens (runs of one character, or a quoted literal); each token's width in a
// typed text is measured by formatting it for a sample date or time, so the parsers accept exactly
// what the formatters write (one- and two-digit numbers for the one-letter tokens, names for the
// name tokens). Everything works on the system default locale and keeps no state between calls;
// the platform offers only the Gregorian calendar, so the era calendars never come into play.
#include "shared/calendar/locale_date_formats.h"

#include "platform/win32/locale.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFallbackCalendar = 1;
constexpr int kMaxCalendars = 10;
constexpr uint8_t kRightToLeftMark = 0xFE;
constexpr uint8_t kLeftToRightMark = 0xFD;
constexpr char kCalendarNoticeCaption[] = "Notice";
constexpr char kCalendarNoticeText[] = "The default calendar for this mode is not supported  on current system locale";

// The values one enumeration hands to its callback; the enumerations take no context argument.
std::vector<std::string>& EnumeratedValues() {
    static std::vector<std::string> values;
    return values;
}

BOOL CollectEnumeratedValue(LPSTR value) {
    EnumeratedValues().emplace_back(value);
    return TRUE;
}

std::vector<std::string> CalendarValues(int32_t calendar, CALTYPE type) {
    EnumeratedValues().clear();
    EnumCalendarInfoA(CollectEnumeratedValue, LOCALE_SYSTEM_DEFAULT, static_cast<CALID>(calendar), type);
    std::vector<std::string> values;
    values.swap(EnumeratedValues());
    return values;
}

std::string LastCalendarValue(int32_t calendar, CALTYPE type) {
    std::vector<std::string> values = CalendarValues(calendar, type);
    return values.empty() ? std::string() : values.back();
}

int32_t SupportedCalendar(int32_t calendar) {
    return IsCalendarSupported(calendar) ? calendar : kFallbackCalendar;
}

bool IsAllDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Arabic and Hebrew systems put direction marks into dates of these calendars.
bool CarriesDirectionMarks(int32_t calendar) {
    const WORD language = PRIMARYLANGID(GetSystemDefaultLangID());
    return (language == LANG_ARABIC || language == LANG_HEBREW) && (calendar == 1 || calendar == 10 || calendar == 12);
}

void RemoveDirectionMarks(char* text) {
    char* to = text;
    for (const char* from = text; *from; ++from) {
        const auto c = static_cast<uint8_t>(*from);
        if (c != kRightToLeftMark && c != kLeftToRightMark) *to++ = *from;
    }
    *to = 0;
}

// Runs of one repeated character, or a quoted literal up to and including its closing quote.
std::vector<std::string> TokenizePicture(const std::string& picture) {
    std::vector<std::string> tokens;
    for (size_t i = 0; i < picture.size();) {
        size_t end = i + 1;
        if (picture[i] == '\'') {
            const size_t close = picture.find('\'', i + 1);
            end = close == std::string::npos ? picture.size() : close + 1;
        } else {
            while (end < picture.size() && picture[end] == picture[i]) ++end;
        }
        tokens.push_back(picture.substr(i, end - i));
        i = end;
    }
    return tokens;
}

bool IsRunOf(const std::string& token, char c) { return !token.empty() && token[0] == c; }

std::string QuotedText(const std::string& token) {
    std::string text = token.substr(1);
    if (!text.empty() && text.back() == '\'') text.pop_back();
    return text;
}

std::string Decimal(int value, bool twoDigits) {
    char text[16];
    std::snprintf(text, sizeof text, twoDigits ? "%2.2d" : "%d", value);
    return text;
}

// Sunday 0, as the date records carry it.
int GregorianWeekday(int year, int month, int day) {
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12) return 0;
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

// One token of a date picture as the locale writes it for the date.
std::string FormatDateToken(const std::string& token, int year, int month, int day, int32_t calendar) {
    const size_t n = token.size();
    if (IsRunOf(token, '\'')) return QuotedText(token);
    if (IsRunOf(token, 'M')) {
        if (n <= 2) return Decimal(month, n == 2);
        const CALTYPE first = n == 3 ? CAL_SABBREVMONTHNAME1 : CAL_SMONTHNAME1;
        return month >= 1 && month <= 12 ? LastCalendarValue(calendar, first + static_cast<CALTYPE>(month - 1)) : "";
    }
    if (IsRunOf(token, 'd')) {
        if (n <= 2) return Decimal(day, n == 2);
        const CALTYPE first = n == 3 ? CAL_SABBREVDAYNAME1 : CAL_SDAYNAME1;
        const int mondayFirst = (GregorianWeekday(year, month, day) + 6) % 7;
        return LastCalendarValue(calendar, first + static_cast<CALTYPE>(mondayFirst));
    }
    if (IsRunOf(token, 'g')) {
        const std::vector<std::string> eras = CalendarValues(calendar, CAL_SERASTRING);
        return eras.empty() ? std::string() : eras.front();
    }
    if (IsRunOf(token, 'y')) {
        if (n >= 3) return Decimal(year, false);
        int shortYear = year;
        if (year >= 100 && year <= 999) shortYear = year % 10;
        else if (year >= 1000 && year <= 9999) shortYear = year % 100;
        return Decimal(shortYear, n == 2);
    }
    return token;
}

// The width of a name token in the text: the first of the calendar's names that the text contains.
size_t FindNameLength(const std::string& token, const std::string& text, int32_t calendar) {
    const bool day = IsRunOf(token, 'd');
    for (int i = 1; i <= (day ? 7 : 12); ++i) {
        const std::string name = day ? FormatDateToken(token, 1985, 1, i, calendar)
                                     : FormatDateToken(token, 1985, i, 1, calendar);
        if (!name.empty() && text.find(name) != std::string::npos) return name.size();
    }
    return day ? 7 : 12;
}

// The month number of a full or abbreviated name, 13 when no name matches.
int FindMonthNumber(const std::string& piece, const std::string& token, int32_t calendar) {
    for (int month = 1; month <= 12; ++month)
        if (FormatDateToken(token, 1985, month, 1, calendar) == piece) return month;
    return 13;
}

int TwoDigitYearMaximum(int32_t calendar) {
    const std::string value = LastCalendarValue(calendar, CAL_ITWODIGITYEARMAX);
    return value.empty() ? 2029 : std::atoi(value.c_str());
}

struct ParsedDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

bool ParseDateToken(std::string piece, const std::string& token, ParsedDate& date, int32_t calendar) {
    if (token == "yyyy" || token == "yy" || token == "y") {
        if (token == "yy") {
            const int highest = TwoDigitYearMaximum(calendar);
            const std::string lowest = std::to_string(highest - 99);
            std::string candidate = lowest.substr(0, 2) + piece.substr(0, 2);
            if (IsAllDigits(candidate) && std::atoi(candidate.c_str()) < highest - 99)
                candidate = std::to_string(highest).substr(0, 2) + piece.substr(0, 2);
            piece = candidate;
        }
        if (!IsAllDigits(piece)) return false;
        date.year += std::atoi(piece.c_str());
        return true;
    }
    if (token == "MM" || token == "M" || token == "dd" || token == "d") {
        if (!IsAllDigits(piece)) return false;
        (token[0] == 'M' ? date.month : date.day) = std::atoi(piece.c_str());
        return true;
    }
    if (token == "MMM" || token == "MMMM") {
        date.month = FindMonthNumber(piece, token, calendar);
        return true;
    }
    if (token == "gg" || token == "ddd" || token == "dddd") return true;
    return piece == FormatDateToken(token, 1985, 1, 1, calendar);
}

// ---- Times ----

std::string FormatTimeToken(const std::string& token, int hour) {
    SYSTEMTIME sample;
    sample.wYear = 1985;
    sample.wMonth = 1;
    sample.wDay = 1;
    sample.wHour = static_cast<WORD>(hour);
    sample.wMinute = 1;
    sample.wSecond = 1;
    sample.wMilliseconds = 1;
    char text[100] = "";
    GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &sample, token.c_str(), text, sizeof text);
    return text;
}

struct ParsedTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int meridiem = -1;  // -1 none, 0 AM, 1 PM
};

bool ParseTimeToken(const std::string& piece, const std::string& token, ParsedTime& time) {
    int* field = nullptr;
    if (token == "mm" || token == "m") field = &time.minute;
    else if (token == "ss" || token == "s") field = &time.second;
    else if (token == "hh" || token == "HH" || token == "h" || token == "H") field = &time.hour;
    if (field != nullptr) {
        if (piece.empty() || !IsAllDigits(piece) || (token.size() == 2 && piece.size() != 2)) return false;
        *field = std::atoi(piece.c_str());
        return true;
    }
    if (token == "tt") {
        if (piece.empty()) return false;
        if (lstrcmpiA(piece.c_str(), FormatTimeToken("tt", 1).c_str()) == 0) time.meridiem = 0;
        else if (lstrcmpiA(piece.c_str(), FormatTimeToken("tt", 13).c_str()) == 0) time.meridiem = 1;
        else return false;
        return true;
    }
    return piece == FormatTimeToken(token, 1);
}

// A separator byte with bit 0x80 stands for the standard one; 0 leaves the picture as it is.
void ReplaceSeparators(char* picture, const char* replaced, char separator, char standard) {
    if (separator == 0) return;
    const char with = (static_cast<uint8_t>(separator) & 0x80) ? standard : separator;
    for (char* p = picture; *p; ++p)
        if (std::strchr(replaced, *p) != nullptr) *p = with;
}

bool IsNewDateFormat(const std::vector<std::string>& list, const std::string& picture) {
    for (const std::string& entry : list) {
        std::string copy = picture;
        std::replace(copy.begin(), copy.end(), '-', '/');
        if (copy == entry) return false;
        std::replace(copy.begin(), copy.end(), '.', '/');
        if (copy == entry) return false;
    }
    return true;
}

bool HasNameToken(const std::string& picture) {
    for (const std::string& token : TokenizePicture(picture))
        if (token == "ddd" || token == "dddd" || token == "MMM" || token == "MMMM") return true;
    return false;
}

std::vector<std::string> DatePictureList(bool withLong, int32_t calendar) {
    std::vector<std::string> list;
    if (withLong)
        for (const std::string& p : CalendarValues(calendar, CAL_SLONGDATE))
            if (IsNewDateFormat(list, p)) list.push_back(p);
    for (const std::string& p : CalendarValues(calendar, CAL_SSHORTDATE))
        if ((withLong || !HasNameToken(p)) && IsNewDateFormat(list, p)) list.push_back(p);
    return list;
}

void CopyPicture(char* out, const std::string& picture) {
    const size_t n = std::min<size_t>(picture.size(), kDatePictureBytes - 1);
    std::memcpy(out, picture.data(), n);
    out[n] = 0;
}

}  // namespace

int32_t IsCalendarSupported(int32_t calendarId) {
    if (calendarId == 0) return 0;
    int listed = 0;
    for (const std::string& id : CalendarValues(static_cast<int32_t>(ENUM_ALL_CALENDARS), CAL_ICALINTVALUE)) {
        const int value = std::atoi(id.c_str());
        if (value == 6 || value == 8) continue;
        if (++listed > kMaxCalendars) break;
        if (value == calendarId) return 1;
    }
    MessageBoxA(0, kCalendarNoticeText, kCalendarNoticeCaption, MB_OK);
    return 0;
}

void GetDateFormatPicture(int32_t index, int32_t calendarId, char separator, char* picture, int32_t withLong) {
    if (picture == nullptr) return;
    const std::vector<std::string> list = DatePictureList(withLong != 0, SupportedCalendar(calendarId));
    const size_t at = index >= 0 && static_cast<size_t>(index) < list.size() ? static_cast<size_t>(index) : 0;
    CopyPicture(picture, list.empty() ? std::string() : list[at]);
    ReplaceSeparators(picture, "-./", separator, '/');
}

void GetTimeFormatPicture(int32_t index, char separator, char* picture) {
    if (picture == nullptr) return;
    char localeSeparator[8] = "";
    GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_STIME, localeSeparator, sizeof localeSeparator);
    EnumeratedValues().clear();
    EnumTimeFormatsA(CollectEnumeratedValue, LOCALE_SYSTEM_DEFAULT, 0);
    std::vector<std::string> list;
    list.swap(EnumeratedValues());
    if (list.empty()) return;
    const size_t at = index >= 0 && static_cast<size_t>(index) < list.size() ? static_cast<size_t>(index) : 0;
    CopyPicture(picture, list[at]);
    if (localeSeparator[0] == 0) return;
    const char replaced[2] = {localeSeparator[0], 0};
    ReplaceSeparators(picture, replaced, separator, ':');
}

int32_t ParseDateWithPicture(SYSTEMTIME* out, const char* picture, char* text, int32_t calendarId) {
    if (out == nullptr || picture == nullptr || text == nullptr || text[0] == 0) return 0;
    const int sampleYear = calendarId == 3 ? 1990 : 1985;
    const int32_t calendar = SupportedCalendar(calendarId);
    if (CarriesDirectionMarks(calendar)) RemoveDirectionMarks(text);
    const std::string typed = text;
    ParsedDate date;
    size_t position = 0;
    for (const std::string& token : TokenizePicture(picture)) {
        size_t width = FormatDateToken(token, sampleYear, 1, 1, calendar).size();
        if (width == 0) continue;
        if (token == "MMM" || token == "MMMM" || token == "ddd" || token == "dddd")
            width = FindNameLength(token, typed, calendar);
        if ((token == "M" || token == "d" || token == "y") && position + width + 1 <= typed.size() &&
            IsAllDigits(typed.substr(position, width + 1)))
            ++width;
        const std::string piece = typed.substr(std::min(position, typed.size()), width);
        if (!ParseDateToken(piece, token, date, calendar)) return 0;
        position += width;
    }
    out->wYear = static_cast<WORD>(date.year == 0 ? 1 : date.year);
    out->wMonth = static_cast<WORD>(date.month == 0 ? 1 : date.month);
    out->wDay = static_cast<WORD>(date.day == 0 ? 1 : date.day);
    out->wHour = out->wMinute = out->wSecond = 0;
    return static_cast<int32_t>(std::min(position, typed.size()));
}

int32_t ParseTimeText(const char* text, SYSTEMTIME* out, const char* picture) {
    if (text == nullptr || out == nullptr || picture == nullptr) return 0;
    const std::string typed = text;
    if (typed.find_first_not_of(' ') == std::string::npos) {
        out->wHour = out->wMinute = out->wSecond = out->wMilliseconds = 0;
        return 1;
    }
    ParsedTime time;
    size_t position = 0;
    for (const std::string& token : TokenizePicture(picture)) {
        size_t width = FormatTimeToken(token, 1).size();
        if (width == 0) continue;
        const bool number = token == "h" || token == "H" || token == "m" || token == "s";
        if (number && position + width + 1 <= typed.size() && IsAllDigits(typed.substr(position, width + 1))) ++width;
        if (!number && position + width > typed.size()) return 0;
        const std::string piece = typed.substr(std::min(position, typed.size()), width);
        if (!ParseTimeToken(piece, token, time)) return 0;
        position += width;
    }
    if (position != typed.size()) return 0;
    if (time.meridiem >= 0) {
        if (time.hour > 12) return 0;
        if (time.hour == 12) time.hour = time.meridiem == 1 ? 12 : 0;
        else if (time.meridiem == 1) time.hour += 12;
    }
    out->wHour = static_cast<WORD>(time.hour);
    out->wMinute = static_cast<WORD>(time.minute);
    out->wSecond = static_cast<WORD>(time.second);
    out->wMilliseconds = 0;
    return static_cast<int32_t>(position);
}

void ParseDateText(char* text, char* restOut, char* dateOut, const char* datePicture, const char*, int32_t textLength,
                   int32_t, int32_t calendarId) {
    if (text == nullptr || datePicture == nullptr) return;
    const int32_t calendar = SupportedCalendar(calendarId);
    if (CarriesDirectionMarks(calendar)) RemoveDirectionMarks(text);
    SYSTEMTIME measured;
    const size_t length = std::strlen(text);
    const size_t date = static_cast<size_t>(ParseDateWithPicture(&measured, datePicture, text, calendar));
    if (date == 0 || date > length || (text[date] != ' ' && text[date] != 0)) return;
    if (dateOut != nullptr) std::memcpy(dateOut, text, date);
    if (text[date] == 0 || restOut == nullptr) return;
    // The rest with its terminator; a caller's length never lets it reach past the text.
    size_t rest = length - date;
    if (textLength > 0) rest = std::min(rest, static_cast<size_t>(textLength) - std::min<size_t>(date, textLength));
    std::memcpy(restOut, text + date + 1, rest);
    if (rest > 0) restOut[rest - 1] = 0;
}

int32_t IsInvalidDateTime(SYSTEMTIME value, int32_t kind) {
    const bool badDate = value.wYear <= 1970 || value.wYear > 9999 || value.wMonth < 1 || value.wMonth > 12 ||
                         value.wDay < 1 || value.wDay > 31;
    const bool badTime = value.wHour > 23 || value.wMinute > 59 || value.wSecond > 59;
    switch (kind) {
    case 0: return badDate ? 1 : 0;
    case 1: return badTime ? 1 : 0;
    case 2: return badDate || badTime ? 1 : 0;
    default: return 0;
    }
}
