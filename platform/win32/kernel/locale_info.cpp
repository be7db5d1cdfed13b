// The default locales, validity and enumeration of the installed ones, and the locale values by
// kind (GetLocaleInfoA). The system default comes from WIN.INI's [intl] "LCID" (hex), read once
// per platform reset, else English (United States).
#include "platform/win32/locale.h"

#include "kernel/locale_internal.h"
#include "platform/win32/profile.h"
#include "platform/win32/test_reset.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace win32 {
namespace {

// 0 means no override; any other value takes precedence over the profile.
std::atomic<LCID> g_testLocale{0};
std::atomic<LCID> g_profileLocale{0};  // 0: not read yet

// Clearing both makes the next GetSystemDefaultLCID read the profile again.
const ResetRegistration kResetLocaleInfo([] {
    g_testLocale.store(0);
    g_profileLocale.store(0);
});

// Matches the id literally, without resolving the default ids. The result points into the
// installed table, so it is not the caller's to free.
const LocaleData* findExact(LCID locale) {
    int count = 0;
    const LocaleData* table = InstalledLocales(&count);
    for (int i = 0; i < count; ++i)
        if (table[i].id == locale) return &table[i];
    return nullptr;
}

// Must use findExact and not FindLocaleData: that one resolves a default id through
// GetSystemDefaultLCID, which calls back here while nothing is cached yet, and would recurse.
LCID profileLocale() {
    char text[32] = {};
    GetProfileStringA("intl", "LCID", "", text, sizeof text);
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 16);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // The whole text has to be a hex number, blanks after it allowed: "0409" gives 0x409, while
    // "0409x" or an id that is not installed gives English. Empty text needs its own test, as
    // strtoul then leaves end on the terminator. The upper limit matters where unsigned long has
    // 64 bits, since the cast would cut 0x100000409 down to 0x409.
    if (text[0] == '\0' || !end || *end != '\0' || value > 0xFFFFFFFFul || !findExact(static_cast<LCID>(value)))
        return LANG_ENGLISH_US;
    return static_cast<LCID>(value);
}

std::string numberText(long value) { return std::to_string(value); }

// The first position, outside quotes, of a run of `letter` of a length in [minRun, maxRun]; -1 when none.
int elementPosition(const char* picture, char letter, int minRun, int maxRun) {
    // Works on bytes of UTF-8, which is sound because the bytes of a multi-byte character never
    // equal an ASCII letter or quote.
    bool quoted = false;
    for (int i = 0; picture[i];) {
        char c = picture[i];
        if (c == '\'') {
            quoted = !quoted;
            ++i;
            continue;
        }
        // Runs are measured whole and skipped whole, so a long run is not mistaken for a short
        // one. Looking for 'd' of length 1 to 2 in "dddd, MMMM d, yyyy" passes over the weekday
        // and returns 11.
        int run = 1;
        while (picture[i + run] == c) ++run;
        if (!quoted && c == letter && run >= minRun && run <= maxRun) return i;
        i += run;
    }
    return -1;
}

bool hasRun(const char* picture, char letter, int run) { return elementPosition(picture, letter, run, run) >= 0; }

// 0 month-day-year, 1 day-month-year, 2 year-month-day, by where the day number, the month and the
// year first stand.
int dateOrder(const char* picture) {
    // The day is limited to runs of one or two, because longer ones are weekday names. "d/M/yyyy"
    // gives positions 0, 2 and 4 and so 1; "yyyy/MM/dd" gives 2; "M/d/yyyy" matches neither test
    // and gives 0.
    int d = elementPosition(picture, 'd', 1, 2);
    int m = elementPosition(picture, 'M', 1, 100);
    int y = elementPosition(picture, 'y', 1, 100);
    if (y >= 0 && (m < 0 || y < m) && (d < 0 || y < d)) return 2;
    if (d >= 0 && m >= 0 && d < m) return 1;
    return 0;
}

// Numeric kinds: their value, or false when the kind is not numeric.
bool numericValue(const LocaleData& l, LCTYPE type, long* value) {
    // The first picture in each list is the locale's default, and the layout kinds below are
    // derived from it, so they agree with the picture that textValue returns.
    const char* time = l.times[0];
    switch (type) {
    case LOCALE_ILANGUAGE: *value = static_cast<long>(LANGIDFROMLCID(l.id)); return true;
    case LOCALE_IDEFAULTCODEPAGE: *value = l.oemCodePage; return true;
    case LOCALE_IDEFAULTANSICODEPAGE: *value = l.ansiCodePage; return true;
    case LOCALE_IMEASURE: *value = l.measure; return true;
    case LOCALE_IDIGITS: *value = 2; return true;
    case LOCALE_ILZERO: *value = 1; return true;
    case LOCALE_INEGNUMBER: *value = 1; return true;
    case LOCALE_ICURRDIGITS:
    case LOCALE_IINTLCURRDIGITS: *value = l.currencyDigits; return true;
    case LOCALE_ICURRENCY: *value = l.positiveCurrency; return true;
    case LOCALE_INEGCURR: *value = l.negativeCurrency; return true;
    case LOCALE_IDATE: *value = dateOrder(l.shortDates[0]); return true;
    case LOCALE_ILDATE: *value = dateOrder(l.longDates[0]); return true;
    // An 'H' hour means the 24-hour clock, 'h' the 12-hour one.
    case LOCALE_ITIME: *value = elementPosition(time, 'H', 1, 2) >= 0 ? 1 : 0; return true;
    case LOCALE_ICENTURY: *value = hasRun(l.shortDates[0], 'y', 4) ? 1 : 0; return true;
    case LOCALE_ITLZERO: *value = (hasRun(time, 'h', 2) || hasRun(time, 'H', 2)) ? 1 : 0; return true;
    case LOCALE_IDAYLZERO: *value = hasRun(l.shortDates[0], 'd', 2) ? 1 : 0; return true;
    case LOCALE_IMONLZERO: *value = hasRun(l.shortDates[0], 'M', 2) ? 1 : 0; return true;
    case LOCALE_ITIMEMARKPOSN: {
        int marker = elementPosition(time, 't', 1, 2);
        // A letter that is absent gives -1, so the maximum picks the hour that is there. "tt
        // h:mm:ss" has the marker at 0 and the hour at 3, giving 1; "h:mm:ss tt" gives 0, as does
        // a picture without a marker.
        int hour = std::max(elementPosition(time, 'h', 1, 2), elementPosition(time, 'H', 1, 2));
        *value = marker >= 0 && marker < hour ? 1 : 0;
        return true;
    }
    case LOCALE_ICALENDARTYPE: *value = CAL_GREGORIAN; return true;
    case LOCALE_IOPTIONALCALENDAR: *value = 0; return true;
    case LOCALE_IFIRSTDAYOFWEEK: *value = l.firstDayOfWeek; return true;
    default: return false;
    }
}

// Text kinds (UTF-8): their value, or false when the kind is not a text one.
bool textValue(const LocaleData& l, LCTYPE type, std::string* value) {
    // The day and month kinds are consecutive numbers, so subtracting the first gives the
    // zero-based index, and the range test keeps it within what DayName and MonthName accept.
    if (type >= LOCALE_SDAYNAME1 && type < LOCALE_SDAYNAME1 + 7) {
        *value = DayName(l, static_cast<int>(type - LOCALE_SDAYNAME1), false);
        return true;
    }
    if (type >= LOCALE_SABBREVDAYNAME1 && type < LOCALE_SABBREVDAYNAME1 + 7) {
        *value = DayName(l, static_cast<int>(type - LOCALE_SABBREVDAYNAME1), true);
        return true;
    }
    if (type >= LOCALE_SMONTHNAME1 && type < LOCALE_SMONTHNAME1 + 12) {
        *value = MonthName(l, static_cast<int>(type - LOCALE_SMONTHNAME1), false, false);
        return true;
    }
    if (type >= LOCALE_SABBREVMONTHNAME1 && type < LOCALE_SABBREVMONTHNAME1 + 12) {
        *value = MonthName(l, static_cast<int>(type - LOCALE_SABBREVMONTHNAME1), true, false);
        return true;
    }
    switch (type) {
    case LOCALE_SLANGUAGE:
        *value = l.displayName ? l.displayName : std::string(l.englishLanguage) + " (" + l.englishCountry + ")";
        return true;
    case LOCALE_SENGLANGUAGE: *value = l.englishLanguage; return true;
    case LOCALE_SNATIVELANGNAME: *value = NativeLanguageName(l); return true;
    case LOCALE_SABBREVLANGNAME: *value = l.abbrevLanguage; return true;
    case LOCALE_SCOUNTRY:
    case LOCALE_SENGCOUNTRY: *value = l.englishCountry; return true;
    case LOCALE_SABBREVCTRYNAME: *value = l.abbrevCountry; return true;
    case LOCALE_SISO639LANGNAME: *value = l.iso639; return true;
    case LOCALE_SISO3166CTRYNAME: *value = l.iso3166; return true;
    // A locale with a decimal comma separates list items by semicolons, so that "1,5;2,5" stays
    // two numbers.
    case LOCALE_SLIST: *value = std::strcmp(l.decimal, ",") == 0 ? ";" : ","; return true;
    case LOCALE_SDECIMAL: *value = l.decimal; return true;
    case LOCALE_STHOUSAND: *value = l.thousand; return true;
    case LOCALE_SGROUPING:
    // Windows notation for groups of three repeated to the left, in step with the grouping of 3
    // that the number and currency functions use by default.
    case LOCALE_SMONGROUPING: *value = "3;0"; return true;
    case LOCALE_SCURRENCY: *value = l.currency; return true;
    case LOCALE_SINTLSYMBOL: *value = l.intlSymbol; return true;
    // Null money separators fall back to the plain number ones, as in GetCurrencyFormatA.
    case LOCALE_SMONDECIMALSEP: *value = l.monDecimal ? l.monDecimal : l.decimal; return true;
    case LOCALE_SMONTHOUSANDSEP: *value = l.monThousand ? l.monThousand : l.thousand; return true;
    case LOCALE_SPOSITIVESIGN: *value = ""; return true;
    case LOCALE_SNEGATIVESIGN: *value = "-"; return true;
    case LOCALE_SDATE: *value = l.dateSeparator; return true;
    case LOCALE_STIME: *value = l.timeSeparator; return true;
    case LOCALE_SSHORTDATE: *value = l.shortDates[0]; return true;
    case LOCALE_SLONGDATE: *value = l.longDates[0]; return true;
    case LOCALE_STIMEFORMAT: *value = l.times[0]; return true;
    case LOCALE_SYEARMONTH: *value = l.yearMonth; return true;
    case LOCALE_S1159: *value = l.am; return true;
    case LOCALE_S2359: *value = l.pm; return true;
    case LOCALE_SMONTHNAME13:
    case LOCALE_SABBREVMONTHNAME13: *value = ""; return true;
    default: return false;
    }
}

}  // namespace

// The neutral, system and user ids all stand for the one default locale. Other ids come back
// unchanged, installed or not.
LCID ResolveLocale(LCID locale) {
    if (locale == LOCALE_NEUTRAL || locale == LOCALE_SYSTEM_DEFAULT || locale == LOCALE_USER_DEFAULT)
        return GetSystemDefaultLCID();
    return locale;
}

// Null when the resolved id is not installed; callers turn that into their own error.
const LocaleData* FindLocaleData(LCID locale) { return findExact(ResolveLocale(locale)); }

// The index is zero-based and not checked here, so callers must keep it within 0 to 6. Names held
// in the record win over the toolkit's.
std::string DayName(const LocaleData& l, int day, bool abbreviated) {
    if (l.names) return abbreviated ? l.names->daysShort[day] : l.names->days[day];
    return ToolkitDayName(l.name, day, abbreviated);
}

// The month runs from 0 to 11, unchecked. The genitive form is used only for toolkit names, and
// only if the record says the locale has such forms; a record with its own names ignores the
// request.
std::string MonthName(const LocaleData& l, int month, bool abbreviated, bool genitive) {
    if (l.names) return abbreviated ? l.names->monthsShort[month] : l.names->months[month];
    return ToolkitMonthName(l.name, month, abbreviated, genitive && l.genitiveMonths);
}

// The language's own name without a country, as the system names it.
std::string NativeLanguageName(const LocaleData& l) {
    if (std::strcmp(l.iso639, "en") == 0) return "English";
    if (std::strcmp(l.iso639, "es") == 0) return "español";
    if (std::strcmp(l.iso639, "zh") == 0) return "中文";
    return ToolkitNativeLanguage(l.iso639);
}

std::string ToActiveCodePage(const std::string& utf8) {
    UINT cp = GetACP();
    // In the Japanese (932) and Korean (949) code pages the byte 0x5C is traditionally shown as
    // the yen or won sign, so both signs are written as a backslash before conversion.
    if (cp != 932 && cp != 949) return Utf8ToCodePage(utf8);
    std::string text = utf8;
    for (const char* sign : {"\u00A5", "\u20A9"}) {
        // Each sign takes several bytes in UTF-8 but its replacement takes one, so the search
        // resumes at the very next byte.
        for (size_t at = text.find(sign); at != std::string::npos; at = text.find(sign, at + 1))
            text.replace(at, std::strlen(sign), "\\");
    }
    return Utf8ToCodePage(text);
}

// Lengths are in bytes and include the terminator: "abc" needs 4. Size 0 returns that without
// touching out. A buffer that is too small is left unwritten, not filled with a cut text, and the
// result is 0.
int CopyLocaleText(const std::string& text, LPSTR out, int size) {
    const int needed = static_cast<int>(text.size()) + 1;
    if (size == 0) return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, text.c_str(), static_cast<size_t>(needed));
    return needed;
}

}  // namespace win32

using namespace win32;

LCID GetSystemDefaultLCID() {
    // The test value comes first and is not checked, so one that is not installed makes
    // FindLocaleData return null for the default ids.
    if (LCID test = g_testLocale.load()) return test;
    LCID known = g_profileLocale.load();
    if (known) return known;
    // Without a lock, threads arriving together may each read the profile and store what they
    // found.
    known = profileLocale();
    g_profileLocale.store(known);
    return known;
}

LCID GetUserDefaultLCID() { return GetSystemDefaultLCID(); }
LANGID GetSystemDefaultLangID() { return LANGIDFROMLCID(GetSystemDefaultLCID()); }
LANGID GetUserDefaultLangID() { return LANGIDFROMLCID(GetUserDefaultLCID()); }
LCID GetThreadLocale() { return GetUserDefaultLCID(); }

HKL GetKeyboardLayout(DWORD) {
    LANGID language = GetUserDefaultLangID();
    // The language goes into both halves, so 0x0409 gives 0x04090409. The cast before the shift
    // avoids shifting in int, where the top bit could reach the sign. The thread argument is
    // ignored.
    return (static_cast<HKL>(language) << 16) | language;
}

void SetSystemLocaleForTests(LCID locale) { g_testLocale.store(locale); }

BOOL IsValidLocale(LCID locale, DWORD flags) {
    // Compared for equality, so exactly one of the two flags must be given.
    if (flags != LCID_INSTALLED && flags != LCID_SUPPORTED) return FALSE;
    return FindLocaleData(locale) ? TRUE : FALSE;
}

int ListInstalledLocales(LCID* out, int max) {
    int count = 0;
    const LocaleData* table = InstalledLocales(&count);
    int n = 0;
    // Stops at max entries and returns how many were written, not how many are installed; a null
    // out gives 0.
    for (int i = 0; i < count && n < max && out; ++i) out[n++] = table[i].id;
    return n;
}

BOOL EnumSystemLocalesA(LOCALE_ENUMPROCA callback, DWORD flags) {
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (flags & ~(LCID_INSTALLED | LCID_SUPPORTED | LCID_ALTERNATE_SORTS)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    // Alternate sorts asked for alone succeed without a single callback.
    if (flags == LCID_ALTERNATE_SORTS) return TRUE;
    int count = 0;
    const LocaleData* table = InstalledLocales(&count);
    for (int i = 0; i < count; ++i) {
        // Refilled on each turn, so the callback may alter it. 0x409 is handed over as "00000409".
        char text[16];
        std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(table[i].id));
        if (!callback(text)) break;
    }
    return TRUE;
}

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR buffer, int size) {
    const LocaleData* l = FindLocaleData(locale);
    if (!l || size < 0 || (size > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Read before the modifier bits are removed, since the kinds are compared by their bare value
    // afterwards.
    const bool asNumber = (type & LOCALE_RETURN_NUMBER) != 0;
    type &= ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER);
    long number = 0;
    std::string text;
    if (numericValue(*l, type, &number)) {
        if (asNumber) {
            constexpr int kBytes = static_cast<int>(sizeof(DWORD));
            // For a number the size is counted in bytes, and no terminator is added.
            if (size == 0) return kBytes;
            if (size < kBytes) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            DWORD value = static_cast<DWORD>(number);
            // Copied bytewise, because a char buffer need not be aligned for a DWORD.
            std::memcpy(buffer, &value, sizeof value);
            return kBytes;
        }
        char hex[8];
        // The language id is the one number given as text in hex, at least four digits wide
        // ("0409"); the others are decimal. Digits are ASCII, so this path needs no code page
        // conversion.
        std::snprintf(hex, sizeof hex, "%04lx", number);
        return CopyLocaleText(type == LOCALE_ILANGUAGE ? std::string(hex) : numberText(number), buffer, size);
    }
    // A text kind requested as a number fails just like an unknown kind.
    if (asNumber || !textValue(*l, type, &text)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    return CopyLocaleText(ToActiveCodePage(text), buffer, size);
}
