// Enumeration of a locale's date and time pictures and of its calendar's values. Each value is
// handed to the callback as a writable copy in the active code page.
#include "kernel/locale_internal.h"
#include "platform/win32/locale.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

using win32::LocaleData;

constexpr DWORD kCalendarFlags = 0x80000000u | 0x40000000u;  // CAL_NOUSEROVERRIDE, CAL_USE_CP_ACP

// Reads up to the first null or kMaxPictures entries, so a completely filled array needs no
// terminating null.
std::vector<std::string> listOf(const char* const* pictures) {
    std::vector<std::string> out;
    for (int i = 0; i < win32::kMaxPictures && pictures[i]; ++i) out.emplace_back(pictures[i]);
    return out;
}

// The picture without its seconds and the separator before them ("h:mm:ss tt" -> "h:mm tt").
std::string withoutSeconds(const std::string& picture) {
    // Walks the picture once, remembering where the last hour, minute or marker letter ended, and
    // cuts at the first unquoted run of 's'. For "h:mm:ss tt" the minutes end at 4 and the seconds
    // span 5 to 7, so the result is "h:mm" plus " tt".
    bool quoted = false;
    size_t lastLetterEnd = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
        char c = picture[i];
        if (c == '\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (c == 's') {
            size_t end = i;
            while (end < picture.size() && picture[end] == 's') ++end;
            size_t start = i;
            bool plain = true;
            // The stretch before the seconds is dropped too if it is bare punctuation. A quote or
            // letter in it means literal text, which is kept, and then the run of 's' alone goes.
            // The cast matters because isalpha is undefined for negative char values, which UTF-8
            // bytes can be.
            for (size_t k = lastLetterEnd; k < i; ++k)
                if (picture[k] == '\'' || std::isalpha(static_cast<unsigned char>(picture[k]))) plain = false;
            if (plain) start = lastLetterEnd;
            return picture.substr(0, start) + picture.substr(end);
        }
        if (c == 'h' || c == 'H' || c == 'm' || c == 't') lastLetterEnd = i + 1;
    }
    return picture;
}

// Hands each value to the callback until it returns FALSE.
template <class Callback>
void handOut(const std::vector<std::string>& values, Callback call) {
    for (const std::string& value : values) {
        std::string text = win32::ToActiveCodePage(value);
        // A fresh buffer for each value: the callback may write into it without harming the next
        // one, but must not keep the pointer after it returns.
        std::vector<char> copy(text.begin(), text.end());
        copy.push_back('\0');
        if (!call(copy.data())) break;
    }
}

// The record, or null with ERROR_INVALID_PARAMETER.
const LocaleData* localeFor(LCID locale, const void* callback) {
    // A null callback skips the lookup and so ends in the same error as an unknown locale.
    const LocaleData* l = callback ? win32::FindLocaleData(locale) : nullptr;
    if (!l) SetLastError(ERROR_INVALID_PARAMETER);
    return l;
}

// The date pictures the flags ask for; false for bad flags.
bool datePictures(const LocaleData& l, DWORD flags, std::vector<std::string>* out) {
    // kinds & (kinds - 1) clears the lowest set bit, so it is nonzero when two or more kinds are
    // asked for: 1 | 2 gives 3 & 2 = 2. No kind at all passes and falls through to the short dates
    // below.
    const DWORD kinds = flags & (DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH);
    if ((flags & ~(DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH | DATE_USE_ALT_CALENDAR | LOCALE_USE_CP_ACP)) ||
        (kinds & (kinds - 1))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return false;
    }
    if (kinds == DATE_LONGDATE) *out = listOf(l.longDates);
    else if (kinds == DATE_YEARMONTH) *out = {l.yearMonth};
    else *out = listOf(l.shortDates);
    return true;
}

}  // namespace

BOOL EnumDateFormatsA(DATEFMT_ENUMPROCA callback, LCID locale, DWORD flags) {
    const LocaleData* l = localeFor(locale, reinterpret_cast<const void*>(callback));
    std::vector<std::string> pictures;
    // The null test must come first, because datePictures takes the record by reference. Both
    // failures have already set the last error.
    if (!l || !datePictures(*l, flags, &pictures)) return FALSE;
    // A callback that returns FALSE ends the enumeration early, yet the call still counts as a
    // success.
    handOut(pictures, [&](LPSTR text) { return callback(text); });
    return TRUE;
}

BOOL EnumDateFormatsExA(DATEFMT_ENUMPROCEXA callback, LCID locale, DWORD flags) {
    const LocaleData* l = localeFor(locale, reinterpret_cast<const void*>(callback));
    std::vector<std::string> pictures;
    if (!l || !datePictures(*l, flags, &pictures)) return FALSE;
    handOut(pictures, [&](LPSTR text) { return callback(text, CAL_GREGORIAN); });
    return TRUE;
}

BOOL EnumTimeFormatsA(TIMEFMT_ENUMPROCA callback, LCID locale, DWORD flags) {
    const LocaleData* l = localeFor(locale, reinterpret_cast<const void*>(callback));
    if (!l) return FALSE;
    if (flags & ~(TIME_NOSECONDS | LOCALE_USE_CP_ACP)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    std::vector<std::string> pictures = listOf(l->times);
    if (flags & TIME_NOSECONDS) {
        std::vector<std::string> shortened;
        for (const std::string& p : pictures) {
            std::string s = withoutSeconds(p);
            // Pictures that differ only in their seconds become equal once shortened; the first is
            // kept and the order stays.
            if (std::find(shortened.begin(), shortened.end(), s) == shortened.end()) shortened.push_back(s);
        }
        pictures = shortened;
    }
    handOut(pictures, [&](LPSTR text) { return callback(text); });
    return TRUE;
}

BOOL EnumCalendarInfoA(CALINFO_ENUMPROCA callback, LCID locale, CALID calendar, CALTYPE type) {
    const LocaleData* l = localeFor(locale, reinterpret_cast<const void*>(callback));
    if (!l) return FALSE;
    // Stripped first, because the comparisons below expect the bare type.
    type &= ~kCalendarFlags;
    std::vector<std::string> values;
    // Must be handled before ENUM_ALL_CALENDARS is narrowed to the Gregorian calendar below, or
    // the list would hold one id instead of one per offered calendar.
    if (calendar == ENUM_ALL_CALENDARS && type == CAL_ICALINTVALUE) {
        for (CALID id : win32::OfferedCalendars(*l)) values.push_back(std::to_string(id));
        handOut(values, [&](LPSTR text) { return callback(text); });
        return TRUE;
    }
    if (calendar == ENUM_ALL_CALENDARS) calendar = CAL_GREGORIAN;
    const std::vector<CALID> offered = win32::OfferedCalendars(*l);
    if (std::find(offered.begin(), offered.end(), calendar) == offered.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The name types are consecutive numbers, so the distance from the first one is the zero-based
    // index. The names come from the locale, whichever offered calendar was named.
    if (type >= CAL_SDAYNAME1 && type < CAL_SDAYNAME1 + 7) {
        values = {win32::DayName(*l, static_cast<int>(type - CAL_SDAYNAME1), false)};
    } else if (type >= CAL_SABBREVDAYNAME1 && type < CAL_SABBREVDAYNAME1 + 7) {
        values = {win32::DayName(*l, static_cast<int>(type - CAL_SABBREVDAYNAME1), true)};
    } else if (type >= CAL_SMONTHNAME1 && type < CAL_SMONTHNAME1 + 12) {
        values = {win32::MonthName(*l, static_cast<int>(type - CAL_SMONTHNAME1), false, false)};
    } else if (type >= CAL_SABBREVMONTHNAME1 && type < CAL_SABBREVMONTHNAME1 + 12) {
        values = {win32::MonthName(*l, static_cast<int>(type - CAL_SABBREVMONTHNAME1), true, false)};
    } else if (type == CAL_SMONTHNAME1 + 12 || type == CAL_SABBREVMONTHNAME1 + 12) {
        // A thirteenth month is answered with one empty string. CalendarValues does not know these
        // types, so without this branch the call would fail.
        values = {""};
    } else if (!win32::CalendarValues(*l, calendar, type, &values)) {
        // The calendar was found among the offered ones above, so a refusal here means an unknown
        // type.
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    handOut(values, [&](LPSTR text) { return callback(text); });
    return TRUE;
}
