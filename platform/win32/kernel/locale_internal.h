// Internal to the locale files: the record of one installed locale (texts in UTF-8), the look-up
// of records and of day and month names, and the conversion of values to the active code page.
#pragma once

#include "platform/win32/locale.h"

#include <string>
#include <vector>

namespace win32 {

// Day and month names written out for a language (Monday first); locales without them take the
// names from the toolkit's locale data.
struct LocaleNames {
    const char* days[7];
    const char* daysShort[7];
    const char* months[12];
    const char* monthsShort[12];
};

// Up to this many pictures of one kind; unused ones are null.
constexpr int kMaxPictures = 8;

struct LocaleData {
    LCID id = 0;
    const char* name = "";             // language_TERRITORY, for the toolkit's locale data
    const char* englishLanguage = "";  // LOCALE_SENGLANGUAGE
    const char* englishCountry = "";   // LOCALE_SENGCOUNTRY (and LOCALE_SCOUNTRY)
    const char* displayName = nullptr; // LOCALE_SLANGUAGE when not "Language (Country)"
    const char* abbrevLanguage = "";   // LOCALE_SABBREVLANGNAME
    const char* abbrevCountry = "";    // LOCALE_SABBREVCTRYNAME
    const char* iso639 = "";
    const char* iso3166 = "";
    int ansiCodePage = 1252;
    int oemCodePage = 850;
    const char* decimal = ".";
    const char* thousand = ",";
    const char* currency = "";
    const char* intlSymbol = "";
    const char* monDecimal = nullptr;   // null: as decimal
    const char* monThousand = nullptr;  // null: as thousand
    int currencyDigits = 2;
    int positiveCurrency = 0;  // ICURRENCY
    int negativeCurrency = 1;  // INEGCURR
    const char* dateSeparator = "/";
    const char* timeSeparator = ":";
    const char* shortDates[kMaxPictures] = {};  // the first is the locale's own
    const char* longDates[kMaxPictures] = {};
    const char* times[kMaxPictures] = {};
    const char* yearMonth = "MMMM yyyy";
    const char* am = "AM";
    const char* pm = "PM";
    int firstDayOfWeek = 0;  // 0 Monday .. 6 Sunday
    int measure = 0;         // 0 metric, 1 U.S.
    const LocaleNames* names = nullptr;
    bool genitiveMonths = false;  // MMMM next to a day number takes the genitive form
};

// The record of an installed locale (the default locale values resolved), or null.
const LocaleData* FindLocaleData(LCID locale);
// The table, for enumeration.
const LocaleData* InstalledLocales(int* count);
// LCID with the default values resolved (0, LOCALE_SYSTEM_DEFAULT, LOCALE_USER_DEFAULT).
LCID ResolveLocale(LCID locale);

// Day (0 Monday .. 6 Sunday) and month (0 .. 11) names in UTF-8; `genitive` asks for the month's
// form inside a date. From the record's own names, else from the toolkit (qt/qt_locale.cpp).
std::string DayName(const LocaleData& l, int day, bool abbreviated);
std::string MonthName(const LocaleData& l, int month, bool abbreviated, bool genitive);
std::string NativeLanguageName(const LocaleData& l);
// The toolkit's names for a locale name (qt/qt_locale.cpp).
std::string ToolkitDayName(const char* localeName, int day, bool abbreviated);
std::string ToolkitMonthName(const char* localeName, int month, bool abbreviated, bool genitive);
std::string ToolkitNativeLanguage(const char* localeName);

// The calendars the locale offers (the Gregorian one first), and the values of one of them for the
// calendar-wide kinds (id, name, era start years and names, pictures, two-digit-year maximum); false
// for a calendar the locale lacks or a kind that is not calendar-wide.
std::vector<CALID> OfferedCalendars(const LocaleData& l);
bool CalendarValues(const LocaleData& l, CALID calendar, CALTYPE type, std::vector<std::string>* out);

// UTF-8 text in the active code page; unconvertible characters become '?' (the yen and won
// signs become '\' in the Japanese and Korean code pages, as their fonts show that byte).
std::string ToActiveCodePage(const std::string& utf8);

// Copies a text out with its terminator: the count with the terminator, the size needed when size
// is 0, 0 with ERROR_INSUFFICIENT_BUFFER when it does not fit.
int CopyLocaleText(const std::string& text, LPSTR out, int size);

}  // namespace win32
