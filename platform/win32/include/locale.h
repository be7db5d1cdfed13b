// Locales as Windows numbers them (LCID: sort id << 16 | LANGID; LANGID: sub-language << 10 |
// primary language), the values of the installed locales (names, code pages, separators, money
// notation, date and time pictures), the system default locale, and the formatters of numbers,
// money amounts, dates and times by those values.
//
// The system default locale is English (United States), 0x0409, unless WIN.INI's [intl] "LCID"
// names another in hex ("0407"); it is read once and kept until the platform is reset. Changing
// it does not change the active code page (GetACP): that has its own setting (SetActiveCodePage).
// Texts come in the active code page; characters it lacks become '?'. Dates are Gregorian only.
#pragma once

#include "platform/win32/strings.h"
#include "platform/win32/types.h"

using LCTYPE = DWORD;
using CALID = DWORD;
using CALTYPE = DWORD;
using HKL = uint32_t;  // low word: the input language's LANGID

// ---- Identifiers -------------------------------------------------------------------------------
constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(LANGID language) { return static_cast<WORD>(language & 0x3FF); }
constexpr WORD SUBLANGID(LANGID language) { return static_cast<WORD>(language >> 10); }
constexpr LCID MAKELCID(LANGID language, WORD sort) {
    return (static_cast<LCID>(sort) << 16) | static_cast<LCID>(language);
}
constexpr LANGID LANGIDFROMLCID(LCID locale) { return static_cast<LANGID>(locale & 0xFFFF); }
constexpr WORD SORTIDFROMLCID(LCID locale) { return static_cast<WORD>((locale >> 16) & 0xF); }

constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_ARABIC = 0x01;
constexpr WORD LANG_CHINESE = 0x04;
constexpr WORD LANG_CZECH = 0x05;
constexpr WORD LANG_DANISH = 0x06;
constexpr WORD LANG_GERMAN = 0x07;
constexpr WORD LANG_GREEK = 0x08;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD LANG_SPANISH = 0x0A;
constexpr WORD LANG_FINNISH = 0x0B;
constexpr WORD LANG_FRENCH = 0x0C;
constexpr WORD LANG_HEBREW = 0x0D;
constexpr WORD LANG_HUNGARIAN = 0x0E;
constexpr WORD LANG_ITALIAN = 0x10;
constexpr WORD LANG_JAPANESE = 0x11;
constexpr WORD LANG_KOREAN = 0x12;
constexpr WORD LANG_DUTCH = 0x13;
constexpr WORD LANG_NORWEGIAN = 0x14;
constexpr WORD LANG_POLISH = 0x15;
constexpr WORD LANG_PORTUGUESE = 0x16;
constexpr WORD LANG_RUSSIAN = 0x19;
constexpr WORD LANG_SWEDISH = 0x1D;
constexpr WORD LANG_THAI = 0x1E;
constexpr WORD LANG_TURKISH = 0x1F;
constexpr WORD LANG_UKRAINIAN = 0x22;
constexpr WORD LANG_VIETNAMESE = 0x2A;
constexpr WORD SUBLANG_NEUTRAL = 0x00;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr WORD SUBLANG_SYS_DEFAULT = 0x02;
constexpr WORD SORT_DEFAULT = 0x0;
constexpr LANGID LANG_SYSTEM_DEFAULT = MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT);
constexpr LANGID LANG_USER_DEFAULT = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);
constexpr LCID LOCALE_NEUTRAL = 0;  // stands for the default locale, as LOCALE_*_DEFAULT (strings.h)
constexpr LCID LANG_ENGLISH_US = 0x0409;

// ---- Default locales -----------------------------------------------------------------------------
LCID GetSystemDefaultLCID();
LCID GetUserDefaultLCID();  // the system default: there is no separate user setting
LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultLangID();
LCID GetThreadLocale();  // the user default
// The keyboard layout of a thread (0: the caller's): the user default language in both words.
HKL GetKeyboardLayout(DWORD threadId);
// Tests: fixes the system default locale; 0 goes back to WIN.INI's or 0x0409. A platform reset
// restores it too.
void SetSystemLocaleForTests(LCID locale);
inline void SetSystemDefaultLCIDForTests(LCID locale) { SetSystemLocaleForTests(locale); }

// ---- Installed locales ---------------------------------------------------------------------------
constexpr DWORD LCID_INSTALLED = 0x1;
constexpr DWORD LCID_SUPPORTED = 0x2;
constexpr DWORD LCID_ALTERNATE_SORTS = 0x4;
// Every locale of the table is installed and supported; the default locale values stand for the
// default locale. Other sort orders than the default are not known.
BOOL IsValidLocale(LCID locale, DWORD flags);
// The installed locales in the table's order; returns how many were written (at most max).
int ListInstalledLocales(LCID* out, int max);
// Hands each installed locale's LCID as 8 hex digits ("00000409") to the callback until it
// returns FALSE. LCID_ALTERNATE_SORTS lists none.
using LOCALE_ENUMPROCA = BOOL (*)(LPSTR localeText);
BOOL EnumSystemLocalesA(LOCALE_ENUMPROCA callback, DWORD flags);

// ---- Locale values -------------------------------------------------------------------------------
constexpr DWORD ERROR_INVALID_FLAGS = 1004;

constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;
constexpr LCTYPE LOCALE_USE_CP_ACP = 0x40000000;
constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;  // I* values as a DWORD in the buffer (4 bytes)

constexpr LCTYPE LOCALE_ILANGUAGE = 0x0001;
constexpr LCTYPE LOCALE_SLANGUAGE = 0x0002;
constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x0003;
constexpr LCTYPE LOCALE_SNATIVELANGNAME = 0x0004;
constexpr LCTYPE LOCALE_SCOUNTRY = 0x0006;
constexpr LCTYPE LOCALE_SABBREVCTRYNAME = 0x0007;
constexpr LCTYPE LOCALE_IDEFAULTCODEPAGE = 0x000B;  // the OEM code page
constexpr LCTYPE LOCALE_SLIST = 0x000C;
constexpr LCTYPE LOCALE_IMEASURE = 0x000D;
constexpr LCTYPE LOCALE_SDECIMAL = 0x000E;
constexpr LCTYPE LOCALE_STHOUSAND = 0x000F;
constexpr LCTYPE LOCALE_SGROUPING = 0x0010;
constexpr LCTYPE LOCALE_IDIGITS = 0x0011;
constexpr LCTYPE LOCALE_ILZERO = 0x0012;
constexpr LCTYPE LOCALE_SCURRENCY = 0x0014;
constexpr LCTYPE LOCALE_SINTLSYMBOL = 0x0015;
constexpr LCTYPE LOCALE_SMONDECIMALSEP = 0x0016;
constexpr LCTYPE LOCALE_SMONTHOUSANDSEP = 0x0017;
constexpr LCTYPE LOCALE_SMONGROUPING = 0x0018;
constexpr LCTYPE LOCALE_ICURRDIGITS = 0x0019;
constexpr LCTYPE LOCALE_IINTLCURRDIGITS = 0x001A;
constexpr LCTYPE LOCALE_ICURRENCY = 0x001B;
constexpr LCTYPE LOCALE_INEGCURR = 0x001C;
constexpr LCTYPE LOCALE_SDATE = 0x001D;
constexpr LCTYPE LOCALE_STIME = 0x001E;
constexpr LCTYPE LOCALE_SSHORTDATE = 0x001F;
constexpr LCTYPE LOCALE_SLONGDATE = 0x0020;
constexpr LCTYPE LOCALE_IDATE = 0x0021;   // short date order: 0 M-D-Y, 1 D-M-Y, 2 Y-M-D
constexpr LCTYPE LOCALE_ILDATE = 0x0022;  // the same for the long date
constexpr LCTYPE LOCALE_ITIME = 0x0023;   // 1: 24-hour clock
constexpr LCTYPE LOCALE_ICENTURY = 0x0024;
constexpr LCTYPE LOCALE_ITLZERO = 0x0025;
constexpr LCTYPE LOCALE_IDAYLZERO = 0x0026;
constexpr LCTYPE LOCALE_IMONLZERO = 0x0027;
constexpr LCTYPE LOCALE_S1159 = 0x0028;
constexpr LCTYPE LOCALE_S2359 = 0x0029;
constexpr LCTYPE LOCALE_SDAYNAME1 = 0x002A;          // Monday; ..7 = 0x0030 Sunday
constexpr LCTYPE LOCALE_SABBREVDAYNAME1 = 0x0031;    // ..7 = 0x0037
constexpr LCTYPE LOCALE_SMONTHNAME1 = 0x0038;        // ..12 = 0x0043
constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x0044;  // ..12 = 0x004F
constexpr LCTYPE LOCALE_SPOSITIVESIGN = 0x0050;
constexpr LCTYPE LOCALE_SNEGATIVESIGN = 0x0051;
constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x0059;
constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x005A;
constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;
constexpr LCTYPE LOCALE_SENGCOUNTRY = 0x1002;
constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;
constexpr LCTYPE LOCALE_ITIMEMARKPOSN = 0x1005;  // 1: the AM/PM marker comes first
constexpr LCTYPE LOCALE_SYEARMONTH = 0x1006;
constexpr LCTYPE LOCALE_ICALENDARTYPE = 0x1009;
constexpr LCTYPE LOCALE_IOPTIONALCALENDAR = 0x100B;
constexpr LCTYPE LOCALE_IFIRSTDAYOFWEEK = 0x100C;  // 0 Monday .. 6 Sunday
constexpr LCTYPE LOCALE_SMONTHNAME13 = 0x100E;      // empty: 12-month calendars
constexpr LCTYPE LOCALE_SABBREVMONTHNAME13 = 0x100F;
constexpr LCTYPE LOCALE_INEGNUMBER = 0x1010;

// The value as text with its terminator (LOCALE_RETURN_NUMBER: a DWORD, 4 bytes). Returns the
// characters written with the terminator (4 for a number), the size needed when size is 0, and 0
// on failure: ERROR_INVALID_PARAMETER for an unknown locale or a bad buffer, ERROR_INVALID_FLAGS
// for an unknown kind (or a number asked of a text), ERROR_INSUFFICIENT_BUFFER when it does not fit.
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR buffer, int size);
inline int GetLocaleInfo(LCID l, LCTYPE t, LPSTR b, int n) { return GetLocaleInfoA(l, t, b, n); }

// ---- Numbers and money ---------------------------------------------------------------------------
struct NUMBERFMTA {
    UINT NumDigits = 0;
    UINT LeadingZero = 1;
    UINT Grouping = 3;       // digits from the right, one a group: 3: threes; 32: three, then twos;
                             // 30: one group of three; 0: none
    LPSTR lpDecimalSep = nullptr;
    LPSTR lpThousandSep = nullptr;
    UINT NegativeOrder = 1;  // 0 (1.1), 1 -1.1, 2 - 1.1, 3 1.1-, 4 1.1 -
};

struct CURRENCYFMTA {
    UINT NumDigits = 2;
    UINT LeadingZero = 1;
    UINT Grouping = 3;
    LPSTR lpDecimalSep = nullptr;
    LPSTR lpThousandSep = nullptr;
    UINT NegativeOrder = 0;  // 0 ($1.1) 1 -$1.1 2 $-1.1 3 $1.1- 4 (1.1$) 5 -1.1$ 6 1.1-$ 7 1.1$-
                             // 8 -1.1 $ 9 -$ 1.1 10 1.1 $- 11 $ 1.1- 12 $ -1.1 13 1.1- $ 14 ($ 1.1)
                             // 15 (1.1 $)
    UINT PositiveOrder = 0;  // 0 $1.1, 1 1.1$, 2 $ 1.1, 3 1.1 $
    LPSTR lpCurrencySymbol = nullptr;
};

// Formats a number text (optional leading '-', digits, at most one '.', nothing else), rounded
// half away from zero to the format's digits; a null format takes the locale's values (flags may
// then hold LOCALE_NOUSEROVERRIDE). Returns the characters written with the terminator, the size
// needed when size is 0, 0 on failure (ERROR_INVALID_PARAMETER for bad text, locale or format,
// ERROR_INVALID_FLAGS, ERROR_INSUFFICIENT_BUFFER).
int GetNumberFormatA(LCID locale, DWORD flags, LPCSTR value, const NUMBERFMTA* format, LPSTR out, int size);
int GetCurrencyFormatA(LCID locale, DWORD flags, LPCSTR value, const CURRENCYFMTA* format, LPSTR out, int size);

// ---- Dates and times -----------------------------------------------------------------------------
constexpr DWORD DATE_SHORTDATE = 0x01;
constexpr DWORD DATE_LONGDATE = 0x02;
constexpr DWORD DATE_USE_ALT_CALENDAR = 0x04;
constexpr DWORD DATE_YEARMONTH = 0x08;
constexpr DWORD TIME_NOMINUTESORSECONDS = 0x01;
constexpr DWORD TIME_NOSECONDS = 0x02;
constexpr DWORD TIME_NOTIMEMARKER = 0x04;
constexpr DWORD TIME_FORCE24HOURFORMAT = 0x08;

// Formats a date by a picture, or without one by the locale's short date (or its long date or
// year-month picture by the flags; flags with a picture are refused with ERROR_INVALID_FLAGS).
// Picture elements: d dd (day), ddd dddd (weekday names), M MM (month), MMM MMMM (month names), y
// (year without century, no leading zero), yy, yyyy, g gg (the era, "A.D."); 'quoted text' is
// copied ('' gives a quote); any other character is copied. MMMM next to a day number takes the
// genitive month name in the languages that have one. The weekday is worked out from the date.
// A null date is today. Return values as GetNumberFormatA; an impossible date (or a year outside
// 1601..30827) is ERROR_INVALID_PARAMETER.
int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCSTR picture, LPSTR out, int size);
// Time pictures: h hh (12-hour clock), H HH (24-hour), m mm, s ss, t (first character of the
// marker), tt (AM/PM marker); quoted text as for dates. TIME_NOSECONDS / TIME_NOMINUTESORSECONDS
// drop those elements with the separator before them, TIME_NOTIMEMARKER drops the marker with the
// blanks around it, TIME_FORCE24HOURFORMAT shows hours on the 24-hour clock without a marker.
int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR picture, LPSTR out, int size);
inline int GetDateFormat(LCID l, DWORD f, const SYSTEMTIME* d, LPCSTR p, LPSTR o, int n) {
    return GetDateFormatA(l, f, d, p, o, n);
}
inline int GetTimeFormat(LCID l, DWORD f, const SYSTEMTIME* t, LPCSTR p, LPSTR o, int n) {
    return GetTimeFormatA(l, f, t, p, o, n);
}

// The pictures of a locale (DATE_SHORTDATE, DATE_LONGDATE or DATE_YEARMONTH; times: 0 for the
// long times, TIME_NOSECONDS for the short ones), the locale's own first, each handed to the
// callback until it returns FALSE. FALSE for an unknown locale (ERROR_INVALID_PARAMETER) or flags
// (ERROR_INVALID_FLAGS).
using DATEFMT_ENUMPROCA = BOOL (*)(LPSTR picture);
using DATEFMT_ENUMPROCEXA = BOOL (*)(LPSTR picture, CALID calendar);
using TIMEFMT_ENUMPROCA = BOOL (*)(LPSTR picture);
BOOL EnumDateFormatsA(DATEFMT_ENUMPROCA callback, LCID locale, DWORD flags);
BOOL EnumDateFormatsExA(DATEFMT_ENUMPROCEXA callback, LCID locale, DWORD flags);
BOOL EnumTimeFormatsA(TIMEFMT_ENUMPROCA callback, LCID locale, DWORD flags);

// ---- Calendars -----------------------------------------------------------------------------------
constexpr CALID CAL_GREGORIAN = 1;
constexpr CALID CAL_JAPAN = 3;
constexpr CALID CAL_TAIWAN = 4;
constexpr CALID CAL_KOREA = 5;
constexpr CALID ENUM_ALL_CALENDARS = 0xFFFFFFFFu;
constexpr CALTYPE CAL_ICALINTVALUE = 0x01;
constexpr CALTYPE CAL_SCALNAME = 0x02;
constexpr CALTYPE CAL_IYEAROFFSETRANGE = 0x03;  // the eras' start years, newest first
constexpr CALTYPE CAL_SERASTRING = 0x04;
constexpr CALTYPE CAL_SSHORTDATE = 0x05;
constexpr CALTYPE CAL_SLONGDATE = 0x06;
constexpr CALTYPE CAL_SDAYNAME1 = 0x07;          // ..7 = 0x0D
constexpr CALTYPE CAL_SABBREVDAYNAME1 = 0x0E;    // ..7 = 0x14
constexpr CALTYPE CAL_SMONTHNAME1 = 0x15;        // ..12 = 0x20
constexpr CALTYPE CAL_SABBREVMONTHNAME1 = 0x22;  // ..12 = 0x2D
constexpr CALTYPE CAL_SYEARMONTH = 0x2F;
constexpr CALTYPE CAL_ITWODIGITYEARMAX = 0x30;
// Hands each value of the kind in the calendar to the callback until it returns FALSE; the picture
// kinds give every picture of the calendar. Every locale offers the Gregorian calendar (1); Japanese
// adds the emperor eras (3), Chinese (Taiwan) the Taiwan calendar (4), Korean the Tangun era (5).
// ENUM_ALL_CALENDARS stands for every calendar of the locale: CAL_ICALINTVALUE lists their ids, any
// other kind the Gregorian values. FALSE for an unknown locale, a calendar the locale does not
// offer, or an unknown kind.
using CALINFO_ENUMPROCA = BOOL (*)(LPSTR value);
BOOL EnumCalendarInfoA(CALINFO_ENUMPROCA callback, LCID locale, CALID calendar, CALTYPE type);
