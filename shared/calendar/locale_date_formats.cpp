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
#include "platform/win32/test_reset.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFallbackCalendar = 1;
constexpr int kMaxCalendars = 10;
constexpr int kKoreanYearShift = 2333;
constexpr int kTaiwanYearShift = 1911;
constexpr size_t kResultRoom = 199;
constexpr size_t kValueRoom = 299;
constexpr uint8_t kRightToLeftMark = 0xFE;
constexpr uint8_t kLeftToRightMark = 0xFD;
constexpr char kCalendarNoticeCaption[] = "Notice";
constexpr char kCalendarNoticeText[] = "The default calendar for this mode is not supported  on current system locale";

struct CalendarEntry {
    int32_t id = 0;
    std::string name;
};

// The module's work areas: the calendar table, the format list, and whether the notice was shown.
struct DateFormatsState {
    std::vector<CalendarEntry> calendars;
    std::vector<std::string> formats;
    bool noticeShown = false;
};

DateFormatsState& State() {
    static DateFormatsState state;
    return state;
}

const win32::ResetRegistration kResetDateFormats([] { State() = DateFormatsState{}; });

// The values one enumeration hands to its callback; the enumerations take no context argument.
std::vector<std::string>& EnumeratedValues() {
    static std::vector<std::string> values;
    return values;
}

BOOL CollectEnumeratedValue(LPSTR value) {
    EnumeratedValues().emplace_back(value);
    return TRUE;
}

std::vector<std::string> CalendarValues(int32_t calendar, CALTYPE type, LCID locale = LOCALE_SYSTEM_DEFAULT) {
    EnumeratedValues().clear();
    EnumCalendarInfoA(CollectEnumeratedValue, locale, static_cast<CALID>(calendar), type);
    std::vector<std::string> values;
    values.swap(EnumeratedValues());
    return values;
}

std::string LastCalendarValue(int32_t calendar, CALTYPE type, LCID locale = LOCALE_SYSTEM_DEFAULT) {
    std::vector<std::string> values = CalendarValues(calendar, type, locale);
    return values.empty() ? std::string() : values.back();
}

int32_t SupportedCalendar(int32_t calendar) {
    return IsCalendarSupported(calendar) ? calendar : kFallbackCalendar;
}

bool AllDigits(const std::string& text) {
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

// The year as the calendar counts it, with the era it falls in (-1 when none).
struct EraYear {
    int year = 0;
    int era = -1;
};

EraYear YearInCalendar(int year, int32_t calendar, LCID locale) {
    EraYear shown{year, -1};
    const std::vector<std::string> starts = CalendarValues(calendar, CAL_IYEAROFFSETRANGE, locale);
    for (size_t i = 0; i < starts.size() && i < 100; ++i) {
        const int start = std::atoi(starts[i].c_str());
        if (start <= year) {
            shown = {year + 1 - start, static_cast<int>(i)};
            break;
        }
    }
    if (calendar == 5) shown.year += kKoreanYearShift;
    return shown;
}

// One token of a date picture as the calendar writes it for the date.
std::string FormatDateToken(const std::string& token, const SYSTEMTIME& date, const EraYear& shown,
                            int32_t calendar, LCID locale) {
    const size_t n = token.size();
    if (IsRunOf(token, '\'')) return QuotedText(token);
    if (IsRunOf(token, 'M')) {
        if (n <= 2) return Decimal(date.wMonth, n == 2);
        const CALTYPE first = n == 3 ? CAL_SABBREVMONTHNAME1 : CAL_SMONTHNAME1;
        return date.wMonth >= 1 && date.wMonth <= 12
                   ? LastCalendarValue(calendar, first + static_cast<CALTYPE>(date.wMonth - 1), locale)
                   : "";
    }
    if (IsRunOf(token, 'd')) {
        if (n <= 2) return Decimal(date.wDay, n == 2);
        const CALTYPE first = n == 3 ? CAL_SABBREVDAYNAME1 : CAL_SDAYNAME1;
        const int mondayFirst = (GregorianWeekday(date.wYear, date.wMonth, date.wDay) + 6) % 7;
        return LastCalendarValue(calendar, first + static_cast<CALTYPE>(mondayFirst), locale);
    }
    if (IsRunOf(token, 'g')) {
        if (calendar == 5) return LastCalendarValue(calendar, CAL_SCALNAME, locale);
        const std::vector<std::string> eras = CalendarValues(calendar, CAL_SERASTRING, locale);
        return shown.era >= 0 && static_cast<size_t>(shown.era) < eras.size() ? eras[static_cast<size_t>(shown.era)]
                                                                                : std::string();
    }
    if (IsRunOf(token, 'y')) {
        if (n >= 3) return Decimal(shown.year, false);
        int shortYear = shown.year;
        // An era year of three digits (Taiwan from 2011) keeps its last two, as a four-digit one does.
        if (shortYear >= 100 && shortYear <= 9999) shortYear %= 100;
        return Decimal(shortYear, n == 2);
    }
    return token;
}

std::string FormatDateText(const std::string& picture, const SYSTEMTIME& date, int32_t calendar, LCID locale,
                           bool marks) {
    const EraYear shown = YearInCalendar(date.wYear, calendar, locale);
    const std::string mark = marks ? std::string(1, static_cast<char>(kRightToLeftMark)) : std::string();
    std::string text = mark;
    for (const std::string& token : TokenizePicture(picture)) text += FormatDateToken(token, date, shown, calendar, locale) + mark;
    if (text.size() > kResultRoom) text.resize(kResultRoom);
    return text;
}

SYSTEMTIME DayOf(int year, int month, int day) {
    SYSTEMTIME date;
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    return date;
}

std::string TokenFor(const std::string& token, const SYSTEMTIME& date, int32_t calendar) {
    return FormatDateText(token, date, calendar, LOCALE_SYSTEM_DEFAULT, false);
}

// The width of a name token in the text: the first of the calendar's names that the text contains.
size_t FindNameLength(const std::string& token, const std::string& text, int32_t calendar) {
    const bool day = IsRunOf(token, 'd');
    for (int i = 1; i <= (day ? 7 : 12); ++i) {
        const std::string name = day ? TokenFor(token, DayOf(1985, 1, i), calendar) : TokenFor(token, DayOf(1985, i, 1), calendar);
        if (!name.empty() && text.find(name) != std::string::npos) return name.size();
    }
    return day ? 7 : 12;
}

// The month number of a full or abbreviated name, 13 when no name matches.
int FindMonthNumber(const std::string& piece, const std::string& token, int32_t calendar) {
    for (int month = 1; month <= 12; ++month)
        if (TokenFor(token, DayOf(1985, month, 1), calendar) == piece) return month;
    return 13;
}

bool IsWindowsNt4() { return false; }

int TwoDigitYearMaximum(int32_t calendar) {
    if (IsWindowsNt4()) return 2031;
    const std::string value = LastCalendarValue(calendar, CAL_ITWODIGITYEARMAX);
    return value.empty() ? 2029 : std::atoi(value.c_str());
}

struct ParsedDate {
    int year = 0;
    int month = 0;
    int day = 0;
    int adjustment = 0;
};

// The era text of calendar 3 moves the year to the era's start; other calendars shift the year
// they were typed in by a fixed amount.
bool ApplyEraText(const std::string& text, ParsedDate* withRecord, ParsedDate& date, int32_t calendar) {
    date.adjustment = 0;
    if (calendar == 3) {
        if (withRecord == nullptr) return true;
        const std::vector<std::string> eras = CalendarValues(calendar, CAL_SERASTRING);
        const std::vector<std::string> starts = CalendarValues(calendar, CAL_IYEAROFFSETRANGE);
        for (size_t i = 0; i < eras.size() && i < starts.size(); ++i)
            if (eras[i] == text) {
                withRecord->year += std::atoi(starts[i].c_str()) - 1;
                return true;
            }
        return false;  // an unknown era name is no date
    }
    if (calendar == 5) date.adjustment = -kKoreanYearShift;
    return true;
}

bool ParseDateToken(std::string piece, const std::string& token, ParsedDate& date, int32_t calendar) {
    if (token == "yyyy" || token == "yy" || token == "y") {
        if (token == "yy" && calendar != 3) {
            const int highest = TwoDigitYearMaximum(calendar);
            const std::string lowest = std::to_string(highest - 99);
            std::string candidate = lowest.substr(0, 2) + piece.substr(0, 2);
            if (AllDigits(candidate) && std::atoi(candidate.c_str()) < highest - 99)
                candidate = std::to_string(highest).substr(0, 2) + piece.substr(0, 2);
            piece = candidate;
        }
        ApplyEraText(piece, nullptr, date, calendar);
        if (!AllDigits(piece) || piece.empty()) return false;
        date.year += std::atoi(piece.c_str());
        return true;
    }
    if (token == "MM" || token == "M" || token == "dd" || token == "d") {
        if (!AllDigits(piece) || piece.empty()) return false;
        (token[0] == 'M' ? date.month : date.day) = std::atoi(piece.c_str());
        return true;
    }
    if (token == "MMM" || token == "MMMM") {
        date.month = FindMonthNumber(piece, token, calendar);
        return true;
    }
    if (IsRunOf(token, 'g')) {
        ParsedDate saved = date;
        if (!ApplyEraText(piece, &date, date, calendar)) return false;
        date.adjustment = saved.adjustment;
        return true;
    }
    if (token == "ddd" || token == "dddd") return true;
    return piece == TokenFor(token, DayOf(1985, 1, 1), calendar);
}

// ---- Times ----

std::string FormatTimeToken(const std::string& token, int hour) {
    SYSTEMTIME sample = DayOf(1985, 1, 1);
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
        if (piece.empty() || !AllDigits(piece) || (token.size() == 2 && piece.size() != 2)) return false;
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

bool HasToken(const std::string& picture, std::initializer_list<const char*> wanted) {
    for (const std::string& token : TokenizePicture(picture))
        for (const char* w : wanted)
            if (token == w) return true;
    return false;
}

std::vector<std::string> DatePictureList(bool withLong, int32_t calendar) {
    std::vector<std::string> list;
    if (withLong)
        for (const std::string& p : CalendarValues(calendar, CAL_SLONGDATE))
            if (IsNewDateFormat(list, p)) list.push_back(p);
    for (const std::string& p : CalendarValues(calendar, CAL_SSHORTDATE))
        if ((withLong || !HasToken(p, {"ddd", "dddd", "MMM", "MMMM"})) && IsNewDateFormat(list, p)) list.push_back(p);
    if (!withLong && calendar == 3)
        list.erase(std::remove_if(list.begin(), list.end(), [](const std::string& p) { return !HasToken(p, {"gg"}); }),
                   list.end());
    return list;
}

void CopyPicture(char* out, const std::string& picture) {
    const size_t n = std::min<size_t>(picture.size(), kDatePictureBytes - 1);
    std::memcpy(out, picture.data(), n);
    out[n] = 0;
}

std::vector<std::string> TimePictureList() {
    EnumeratedValues().clear();
    EnumTimeFormatsA(CollectEnumeratedValue, LOCALE_SYSTEM_DEFAULT, 0);
    std::vector<std::string> list;
    list.swap(EnumeratedValues());
    return list;
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

int32_t EnumerateCalendars() {
    DateFormatsState& state = State();
    state.calendars.clear();
    for (const std::string& id : CalendarValues(static_cast<int32_t>(ENUM_ALL_CALENDARS), CAL_ICALINTVALUE)) {
        const int value = std::atoi(id.c_str());
        if (value == 6 || value == 8) continue;
        if (state.calendars.size() >= static_cast<size_t>(kMaxCalendars)) break;
        char name[kValueRoom + 1] = "";
        GetCalendarValue(LOCALE_SYSTEM_DEFAULT, value, CAL_SCALNAME, name, 1);
        state.calendars.push_back({value, name});
    }
    return 1;
}

int32_t EnumeratedCalendarCount() { return static_cast<int32_t>(State().calendars.size()); }

int32_t EnumeratedCalendarId(int32_t index) {
    const auto& list = State().calendars;
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].id : 0;
}

const char* EnumeratedCalendarName(int32_t index) {
    const auto& list = State().calendars;
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].name.c_str() : "";
}

int32_t IsCalendarSupported(int32_t calendarId) {
    if (calendarId == 0) return 0;
    EnumerateCalendars();
    for (const CalendarEntry& entry : State().calendars)
        if (entry.id == calendarId) return 1;
    // Once per run: callers ask on every paint of a month view and every formatted date.
    if (!State().noticeShown) {
        State().noticeShown = true;
        MessageBoxA(0, kCalendarNoticeText, kCalendarNoticeCaption, MB_OK);
    }
    return 0;
}

int32_t GetCalendarValue(LCID locale, int32_t calendarId, CALTYPE type, char* out, int32_t copy) {
    std::string value = LastCalendarValue(calendarId, type, locale);
    if (value.size() > kValueRoom) value.resize(kValueRoom);
    if (copy && out != nullptr) std::memcpy(out, value.c_str(), value.size() + 1);
    return static_cast<int32_t>(value.size());
}

int32_t EnumerateDateFormats(int32_t withLong, int32_t calendarId) {
    State().formats = DatePictureList(withLong != 0, SupportedCalendar(calendarId));
    return 1;
}

int32_t CountDateFormats(int32_t withLong, int32_t calendarId) {
    EnumerateDateFormats(withLong, calendarId);
    return static_cast<int32_t>(State().formats.size());
}

int32_t EnumerateTimeFormats() {
    State().formats = TimePictureList();
    return static_cast<int32_t>(State().formats.size());
}

void GetDateFormatPicture(int32_t index, int32_t calendarId, char separator, char* picture, int32_t withLong) {
    if (picture == nullptr) return;
    EnumerateDateFormats(withLong, calendarId);
    std::vector<std::string> list;
    list.swap(State().formats);
    const size_t at = index >= 0 && static_cast<size_t>(index) < list.size() ? static_cast<size_t>(index) : 0;
    CopyPicture(picture, list.empty() ? std::string() : list[at]);
    ReplaceSeparators(picture, "-./", separator, '/');
}

void GetTimeFormatPicture(int32_t index, char separator, char* picture) {
    if (picture == nullptr) return;
    char localeSeparator[8] = "";
    GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_STIME, localeSeparator, sizeof localeSeparator);
    const std::vector<std::string> list = TimePictureList();
    if (list.empty()) return;
    const size_t at = index >= 0 && static_cast<size_t>(index) < list.size() ? static_cast<size_t>(index) : 0;
    CopyPicture(picture, list[at]);
    if (localeSeparator[0] == 0) return;
    const char replaced[2] = {localeSeparator[0], 0};
    ReplaceSeparators(picture, replaced, separator, ':');
}

int32_t FormatDateWithCalendar(LCID locale, int32_t calendarId, const SYSTEMTIME* date, const char* picture,
                               char* out, int32_t size, int32_t marks) {
    if (picture == nullptr || picture[0] == 0 || date == nullptr) return 0;
    const bool withMarks = marks != 0 && CarriesDirectionMarks(calendarId);
    const std::string text = FormatDateText(picture, *date, calendarId, locale, withMarks);
    if (size > 0 && out != nullptr) {
        std::memset(out, 0, static_cast<size_t>(size));
        std::memcpy(out, text.data(), std::min(text.size(), static_cast<size_t>(size) - 1));
    }
    return static_cast<int32_t>(text.size()) + 1;
}

int32_t FormatDateByLocale(SYSTEMTIME date, char* out, const char* picture, int32_t, int32_t calendarId) {
    if (out == nullptr) return 1;
    if (!IsCalendarSupported(calendarId)) {
        out[0] = 0;
        return 1;
    }
    const int32_t size = FormatDateWithCalendar(LOCALE_SYSTEM_DEFAULT, calendarId, &date, picture, nullptr, 0, 1);
    if (size == 0) {
        out[0] = 0;
        return 0;
    }
    std::vector<char> block(static_cast<size_t>(size), 0);
    FormatDateWithCalendar(LOCALE_SYSTEM_DEFAULT, calendarId, &date, picture, block.data(), size, 1);
    std::memcpy(out, block.data(), static_cast<size_t>(size));
    return 0;
}

int32_t DateTokenLength(SYSTEMTIME date, const char* picture, int32_t calendarId) {
    return FormatDateWithCalendar(LOCALE_SYSTEM_DEFAULT, calendarId, &date, picture, nullptr, 0, 0);
}

void FormatTimeByLocale(SYSTEMTIME time, char* out, const char* picture) {
    if (out == nullptr) return;
    out[0] = 0;
    const int size = GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &time, picture, nullptr, 0);
    if (size <= 0) return;
    std::vector<char> block(static_cast<size_t>(size), 0);
    GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, 0, &time, picture, block.data(), size);
    std::memcpy(out, block.data(), std::min<size_t>(block.size(), kResultRoom + 1));
}

void FormatTimeWithPicture(SYSTEMTIME time, int32_t index, char separator, char* out) {
    char picture[30] = {};
    GetTimeFormatPicture(index, separator, picture);
    FormatTimeByLocale(time, out, picture);
}

void FormatYearMonthCaption(SYSTEMTIME date, char* out, int32_t calendarId) {
    if (out == nullptr) return;
    const int32_t calendar = SupportedCalendar(calendarId);
    char picture[kValueRoom + 1] = "";
    if (IsWindowsNt4())
        std::strcpy(picture, calendar == 3 ? "gg y MMMM" : calendar == 5 ? "gg yyyy MMMM" : "MMMM yyyy");
    else
        GetCalendarValue(LOCALE_SYSTEM_DEFAULT, calendar, CAL_SYEARMONTH, picture, 1);
    FormatDateByLocale(date, out, picture, 0, calendar);
}

int32_t ParseDateWithPicture(SYSTEMTIME* out, const char* picture, char* text, int32_t calendarId) {
    if (out == nullptr || picture == nullptr || text == nullptr || text[0] == 0) return 0;
    const SYSTEMTIME sample = DayOf(calendarId == 3 ? 1990 : 1985, 1, 1);
    const SYSTEMTIME latestSample = DayOf(9999, 12, 31);
    const int32_t calendar = SupportedCalendar(calendarId);
    if (CarriesDirectionMarks(calendar)) RemoveDirectionMarks(text);
    const std::string typed = text;
    ParsedDate date;
    size_t position = 0;
    for (const std::string& token : TokenizePicture(picture)) {
        size_t width = TokenFor(token, sample, calendar).size();
        if (width == 0) continue;
        if (token == "MMM" || token == "MMMM" || token == "ddd" || token == "dddd")
            width = FindNameLength(token, typed, calendar);
        // An era year may be wider than the sample's (Taiwan years have three digits from 2011): the
        // digits typed count, up to the width the calendar's latest years take.
        if (IsRunOf(token, 'y') && token.size() >= 3 && position < typed.size()) {
            const size_t widest = TokenFor(token, latestSample, calendar).size();
            size_t digits = 0;
            while (position + digits < typed.size() && digits < widest &&
                   std::isdigit(static_cast<unsigned char>(typed[position + digits])))
                ++digits;
            width = std::max(width, digits);
        }
        if ((token == "M" || token == "d" || token == "y") && position + width + 1 <= typed.size() &&
            AllDigits(typed.substr(position, width + 1)))
            ++width;
        const std::string piece = typed.substr(std::min(position, typed.size()), width);
        if (!ParseDateToken(piece, token, date, calendar)) return 0;
        position += width;
    }
    date.year += date.adjustment;
    // A Taiwan year typed as its era year is taken back to the common era.
    if (calendar == 4 && date.year > 0 && date.year <= kTaiwanYearShift) date.year += kTaiwanYearShift;
    out->wYear = static_cast<WORD>(date.year <= 0 ? 1 : date.year);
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
        if (number && position + width + 1 <= typed.size() && AllDigits(typed.substr(position, width + 1))) ++width;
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

namespace {

// The next field of a numeric date: delimiters in a row count as one and leading ones are skipped.
std::string CutField(const std::string& text, size_t& position, char delimiter) {
    while (position < text.size() && text[position] == delimiter) ++position;
    const size_t end = text.find(delimiter, position);
    const std::string field = text.substr(position, end == std::string::npos ? std::string::npos : end - position);
    position = end == std::string::npos ? text.size() : end + 1;
    return field;
}

// The field's whole-number value as digits, which must then read as a plain number.
bool NumericField(const std::string& field, int& value) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%d", std::atoi(field.c_str()));
    double read = 0;
    if (ParseNumberText(digits, &read, 0) != 0) return false;
    value = static_cast<int>(read);
    return true;
}

}  // namespace

int32_t ParseNumericDate(const char* text, int32_t length, SYSTEMTIME* out, int32_t withTime, char dateSeparator,
                         int32_t order, char timeSeparator) {
    if (text == nullptr || out == nullptr || length <= 0) return 1;
    std::string typed(text, strnlen(text, static_cast<size_t>(length)));
    for (char& c : typed)
        if (static_cast<uint8_t>(c) == kRightToLeftMark || static_cast<uint8_t>(c) == kLeftToRightMark) c = ' ';
    const size_t first = typed.find_first_not_of(' ');
    typed = first == std::string::npos ? std::string() : typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    *out = SYSTEMTIME{};
    const char dates = (static_cast<uint8_t>(dateSeparator) & 0x80) ? '/' : dateSeparator;
    const char times = (static_cast<uint8_t>(timeSeparator) & 0x80) ? ':' : timeSeparator;
    const size_t total = typed.size();
    size_t position = 0;
    int values[5] = {};
    size_t used = 0;
    const char delimiters[5] = {dates, dates, ' ', times, times};
    const int fields = withTime ? 5 : 3;
    for (int f = 0; f < fields; ++f) {
        // Each further field needs text beyond the fields before it and their separators.
        if (f == 1 || f == 2 || f == 4) {
            if (total <= used + static_cast<size_t>(f)) return 1;
        }
        const std::string field = CutField(typed, position, delimiters[f]);
        if (!NumericField(field, values[f])) return 1;
        used += field.size();
    }
    int year = values[0], month = values[1], day = values[2];
    if (order == 1) year = values[2], month = values[0], day = values[1];
    else if (order == 2) year = values[2], month = values[1], day = values[0];
    out->wYear = static_cast<WORD>(year);
    out->wMonth = static_cast<WORD>(month);
    out->wDay = static_cast<WORD>(day);
    out->wHour = static_cast<WORD>(withTime ? values[3] : 0);
    out->wMinute = static_cast<WORD>(withTime ? values[4] : 0);
    return 0;
}

int32_t ParseNumberText(char* text, double* out, int32_t mode) {
    if (text == nullptr || out == nullptr) return 1;
    for (size_t i = 0; text[i] != 0;) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || (i == 0 && mode < 0 && (c == '+' || c == '-')) ||
            ((mode == 1 || mode == -1) && c == '.')) {
            ++i;
        } else if ((mode == 1 || mode == -1) && c == ',') {
            std::memmove(text + i, text + i + 1, std::strlen(text + i));
        } else {
            return 1;
        }
    }
    *out = std::atof(text);
    return 0;
}

int32_t IsAllDigits(const char* text) { return text != nullptr && AllDigits(text) ? 1 : 0; }

int32_t IsInvalidDateTime(SYSTEMTIME value, int32_t kind) {
    const bool badDate = value.wYear <= 1970 || value.wYear > 9999 || value.wMonth < 1 || value.wMonth > 12 ||
                         value.wDay < 1 || value.wDay > DaysInMonth(value.wYear, value.wMonth);
    const bool badTime = value.wHour > 23 || value.wMinute > 59 || value.wSecond > 59;
    switch (kind) {
    case 0: return badDate ? 1 : 0;
    case 1: return badTime ? 1 : 0;
    case 2: return badDate || badTime ? 1 : 0;
    default: return 0;
    }
}
