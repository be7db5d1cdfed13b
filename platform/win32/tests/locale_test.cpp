// Locales: identifiers, the installed table, GetLocaleInfoA values and failures, the [intl]
// default, enumeration, and the number, money, date and time formatters.
#include "platform/testing/platform_test.h"
#include "platform/win32/files.h"
#include "platform/win32/locale.h"
#include "platform/win32/profile.h"
#include "platform/win32/test_reset.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the locale functions by comparing their text, return value and last error with fixed
// tables. Small helpers wrap a call and return its text, or "<fail>" when the function returns 0,
// so that a table row can be compared in one line. Results depend on shared platform state: the
// active code page, the system locale set for tests and the [intl] setting. Several tests change
// that state without putting it back, so they count on the base fixture for a fresh start. Unless
// a test switches it, expected bytes are in code page 1252.
class Locales : public PlatformTest {};

// An empty value still counts its terminator, so the function returns 1 and the result is "". That
// keeps a locale value that is empty, such as the German AM marker, apart from a failure.
std::string info(LCID locale, LCTYPE type) {
    char buffer[256] = {};
    int n = GetLocaleInfoA(locale, type, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer) : std::string("<fail>");
}

// The day of the week is not filled in, so a formatter has to work it out from the date: 5 March
// 2009 must come out as Thursday.
SYSTEMTIME dateOf(int y, int m, int d) {
    SYSTEMTIME st;
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    return st;
}

// Leaves the date fields alone, since the time formatter is expected to ignore them.
SYSTEMTIME timeOf(int h, int m, int s) {
    SYSTEMTIME st;
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(m);
    st.wSecond = static_cast<WORD>(s);
    return st;
}

// A null picture selects the locale's own format, short or long according to the flags. A picture
// given by the caller must come with flags 0.
std::string date(LCID locale, DWORD flags, const SYSTEMTIME& st, const char* picture) {
    char out[128] = {};
    return GetDateFormatA(locale, flags, &st, picture, out, sizeof out) > 0 ? std::string(out) : "<fail>";
}

std::string time(LCID locale, DWORD flags, const SYSTEMTIME& st, const char* picture) {
    char out[128] = {};
    return GetTimeFormatA(locale, flags, &st, picture, out, sizeof out) > 0 ? std::string(out) : "<fail>";
}

// With a null format the locale's digits, separators and negative order apply; otherwise those of
// the structure replace them. The value is plain text with a dot as its decimal point, whatever
// the locale.
std::string number(LCID locale, const char* value, const NUMBERFMTA* format = nullptr) {
    char out[128] = {};
    return GetNumberFormatA(locale, 0, value, format, out, sizeof out) > 0 ? std::string(out) : "<fail>";
}

// Works like number but adds the currency symbol and its placement, from the locale or from the
// caller's structure.
std::string money(LCID locale, const char* value, const CURRENCYFMTA* format = nullptr) {
    char out[128] = {};
    return GetCurrencyFormatA(locale, 0, value, format, out, sizeof out) > 0 ? std::string(out) : "<fail>";
}

// ---- identifiers ----------------------------------------------------------------------------------

static_assert(MAKELANGID(LANG_GERMAN, 0x02) == 0x0807);
// An LCID carries the language identifier in its low 16 bits and the sort order above them, so
// sort 1 with 0x0407 gives 0x00010407.
static_assert(MAKELCID(0x0407, 1) == 0x00010407);
// The primary language is in the low 10 bits and the sublanguage above them: 0x0C0C splits into
// 0x0C, French, and 3.
static_assert(PRIMARYLANGID(0x0C0C) == LANG_FRENCH && SUBLANGID(0x0C0C) == 3);
static_assert(LANGIDFROMLCID(0x00010407) == 0x0407 && SORTIDFROMLCID(0x00010407) == 1);
// The two default locales are identifiers built like the others, but they stand for whatever
// locale is current and do not appear in the table below.
static_assert(MAKELCID(LANG_SYSTEM_DEFAULT, SORT_DEFAULT) == LOCALE_SYSTEM_DEFAULT);
static_assert(MAKELCID(LANG_USER_DEFAULT, SORT_DEFAULT) == LOCALE_USER_DEFAULT);

// ---- the installed table --------------------------------------------------------------------------

struct Installed {
    LCID id;
    const char* language;
    const char* country;
    const char* iso;  // language-COUNTRY
    // The code page for windowed programs; oem is the one for the console. They differ for most
    // European rows and are equal for the East Asian ones.
    int ansi;
    int oem;
};

// The full set of 38 locales that must be installed. The tests compare its size with the
// platform's own list, so a locale added or removed there needs the same change here.
const Installed kInstalled[] = {
    {0x0409, "English", "United States", "en-US", 1252, 437},
    {0x0809, "English", "United Kingdom", "en-GB", 1252, 850},
    {0x0C09, "English", "Australia", "en-AU", 1252, 850},
    {0x1009, "English", "Canada", "en-CA", 1252, 850},
    {0x0407, "German", "Germany", "de-DE", 1252, 850},
    {0x0807, "German", "Switzerland", "de-CH", 1252, 850},
    {0x0C07, "German", "Austria", "de-AT", 1252, 850},
    {0x040C, "French", "France", "fr-FR", 1252, 850},
    {0x080C, "French", "Belgium", "fr-BE", 1252, 850},
    {0x0C0C, "French", "Canada", "fr-CA", 1252, 850},
    {0x100C, "French", "Switzerland", "fr-CH", 1252, 850},
    {0x0410, "Italian", "Italy", "it-IT", 1252, 850},
    {0x0C0A, "Spanish", "Spain", "es-ES", 1252, 850},
    {0x080A, "Spanish", "Mexico", "es-MX", 1252, 850},
    {0x0413, "Dutch", "Netherlands", "nl-NL", 1252, 850},
    {0x0813, "Dutch", "Belgium", "nl-BE", 1252, 850},
    {0x0416, "Portuguese", "Brazil", "pt-BR", 1252, 850},
    {0x0816, "Portuguese", "Portugal", "pt-PT", 1252, 850},
    {0x0406, "Danish", "Denmark", "da-DK", 1252, 850},
    {0x041D, "Swedish", "Sweden", "sv-SE", 1252, 850},
    {0x0414, "Norwegian", "Norway", "nb-NO", 1252, 850},
    {0x040B, "Finnish", "Finland", "fi-FI", 1252, 850},
    {0x0415, "Polish", "Poland", "pl-PL", 1250, 852},
    {0x0405, "Czech", "Czech Republic", "cs-CZ", 1250, 852},
    {0x040E, "Hungarian", "Hungary", "hu-HU", 1250, 852},
    {0x0419, "Russian", "Russia", "ru-RU", 1251, 866},
    {0x0422, "Ukrainian", "Ukraine", "uk-UA", 1251, 866},
    {0x0408, "Greek", "Greece", "el-GR", 1253, 737},
    {0x041F, "Turkish", "Turkey", "tr-TR", 1254, 857},
    {0x040D, "Hebrew", "Israel", "he-IL", 1255, 862},
    {0x0401, "Arabic", "Saudi Arabia", "ar-SA", 1256, 720},
    {0x0411, "Japanese", "Japan", "ja-JP", 932, 932},
    {0x0412, "Korean", "Korea", "ko-KR", 949, 949},
    {0x0804, "Chinese", "People's Republic of China", "zh-CN", 936, 936},
    {0x0404, "Chinese", "Taiwan", "zh-TW", 950, 950},
    {0x0C04, "Chinese", "Hong Kong S.A.R.", "zh-HK", 950, 950},
    {0x041E, "Thai", "Thailand", "th-TH", 874, 874},
    {0x042A, "Vietnamese", "Vietnam", "vi-VN", 1258, 1258},
};

// The rows prove that the listed locales exist, and the count at the end proves that there are no
// others.
TEST_F(Locales, EveryTableLocale_HasItsNamesCodesAndCodePages) {
    for (const Installed& c : kInstalled) {
        SCOPED_TRACE(c.iso);
        EXPECT_TRUE(IsValidLocale(c.id, LCID_INSTALLED));
        EXPECT_TRUE(IsValidLocale(c.id, LCID_SUPPORTED));
        EXPECT_EQ(info(c.id, LOCALE_SENGLANGUAGE), c.language);
        EXPECT_EQ(info(c.id, LOCALE_SENGCOUNTRY), c.country);
        EXPECT_EQ(info(c.id, LOCALE_SISO639LANGNAME) + "-" + info(c.id, LOCALE_SISO3166CTRYNAME), c.iso);
        EXPECT_EQ(info(c.id, LOCALE_IDEFAULTANSICODEPAGE), std::to_string(c.ansi));
        EXPECT_EQ(info(c.id, LOCALE_IDEFAULTCODEPAGE), std::to_string(c.oem));
        // Every picture and name kind answers.
        for (LCTYPE t : {LOCALE_SSHORTDATE, LOCALE_SLONGDATE, LOCALE_STIMEFORMAT, LOCALE_SDAYNAME1,
                         LOCALE_SABBREVMONTHNAME1 + 11, LOCALE_SCURRENCY, LOCALE_SNATIVELANGNAME})
            EXPECT_GT(GetLocaleInfoA(c.id, t, nullptr, 0), 1) << std::hex << t;
    }
    // The array has to be larger than the table, or a surplus locale could be cut off and go
    // unnoticed.
    LCID listed[64];
    EXPECT_EQ(ListInstalledLocales(listed, 64), static_cast<int>(std::size(kInstalled)));
}

struct Value {
    LCID locale;
    LCTYPE type;
    // Characters above 0x7F are written as hex escapes. Where a letter that is also a hex digit
    // follows, the literal is split, as in "fran\xE7" "ais", because the escape would otherwise
    // swallow the a.
    const char* expected;  // in code page 1252
};

// Day and month kinds are consecutive, so an offset picks the name: LOCALE_SDAYNAME1 is Monday and
// +6 is Sunday. LOCALE_IFIRSTDAYOFWEEK counts the same way, so "6" means Sunday and "0" Monday.
// The thirteenth month is empty for a twelve-month calendar, which is a valid answer and not a
// failure.
const Value kValues[] = {
    {0x0409, LOCALE_SLANGUAGE, "English (United States)"},
    {0x0409, LOCALE_SCOUNTRY, "United States"},
    {0x0409, LOCALE_SABBREVLANGNAME, "ENU"},
    {0x0409, LOCALE_SNATIVELANGNAME, "English"},
    {0x0409, LOCALE_ILANGUAGE, "0409"},
    {0x0409, LOCALE_SDECIMAL, "."},
    {0x0409, LOCALE_STHOUSAND, ","},
    {0x0409, LOCALE_SGROUPING, "3;0"},
    {0x0409, LOCALE_IDIGITS, "2"},
    {0x0409, LOCALE_ILZERO, "1"},
    {0x0409, LOCALE_INEGNUMBER, "1"},
    {0x0409, LOCALE_SCURRENCY, "$"},
    {0x0409, LOCALE_SINTLSYMBOL, "USD"},
    {0x0409, LOCALE_SMONDECIMALSEP, "."},
    {0x0409, LOCALE_SMONTHOUSANDSEP, ","},
    {0x0409, LOCALE_ICURRDIGITS, "2"},
    {0x0409, LOCALE_ICURRENCY, "0"},
    {0x0409, LOCALE_INEGCURR, "0"},
    {0x0409, LOCALE_SDATE, "/"},
    {0x0409, LOCALE_STIME, ":"},
    {0x0409, LOCALE_SSHORTDATE, "M/d/yyyy"},
    {0x0409, LOCALE_SLONGDATE, "dddd, MMMM dd, yyyy"},
    {0x0409, LOCALE_STIMEFORMAT, "h:mm:ss tt"},
    {0x0409, LOCALE_IDATE, "0"},
    {0x0409, LOCALE_ILDATE, "0"},
    {0x0409, LOCALE_ITIME, "0"},
    {0x0409, LOCALE_ICENTURY, "1"},
    {0x0409, LOCALE_IDAYLZERO, "0"},
    {0x0409, LOCALE_IMONLZERO, "0"},
    {0x0409, LOCALE_S1159, "AM"},
    {0x0409, LOCALE_S2359, "PM"},
    {0x0409, LOCALE_SDAYNAME1, "Monday"},
    {0x0409, LOCALE_SDAYNAME1 + 6, "Sunday"},
    {0x0409, LOCALE_SABBREVDAYNAME1 + 2, "Wed"},
    {0x0409, LOCALE_SMONTHNAME1 + 11, "December"},
    {0x0409, LOCALE_SABBREVMONTHNAME1 + 4, "May"},
    {0x0409, LOCALE_SMONTHNAME13, ""},
    {0x0409, LOCALE_SABBREVMONTHNAME13, ""},
    {0x0409, LOCALE_IFIRSTDAYOFWEEK, "6"},
    {0x0409, LOCALE_ICALENDARTYPE, "1"},
    {0x0409, LOCALE_IOPTIONALCALENDAR, "0"},
    {0x0409, LOCALE_SLIST, ","},
    {0x0409, LOCALE_IMEASURE, "1"},
    {0x0409, LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE, "."},
    {0x0809, LOCALE_SCURRENCY, "\xA3"},
    {0x0809, LOCALE_SSHORTDATE, "dd/MM/yyyy"},
    {0x0809, LOCALE_IDATE, "1"},
    {0x0809, LOCALE_ITIME, "1"},
    {0x0407, LOCALE_SLANGUAGE, "German (Germany)"},
    {0x0407, LOCALE_SDECIMAL, ","},
    {0x0407, LOCALE_STHOUSAND, "."},
    {0x0407, LOCALE_SCURRENCY, "\x80"},
    {0x0407, LOCALE_ICURRENCY, "3"},
    {0x0407, LOCALE_INEGCURR, "8"},
    {0x0407, LOCALE_SDATE, "."},
    {0x0407, LOCALE_SSHORTDATE, "dd.MM.yyyy"},
    {0x0407, LOCALE_SLONGDATE, "dddd, d. MMMM yyyy"},
    {0x0407, LOCALE_STIMEFORMAT, "HH:mm:ss"},
    {0x0407, LOCALE_IDATE, "1"},
    {0x0407, LOCALE_ITIME, "1"},
    {0x0407, LOCALE_IDAYLZERO, "1"},
    {0x0407, LOCALE_IMONLZERO, "1"},
    {0x0407, LOCALE_S1159, ""},
    {0x0407, LOCALE_SDAYNAME1, "Montag"},
    {0x0407, LOCALE_SMONTHNAME1 + 2, "M\xE4rz"},
    {0x0407, LOCALE_SABBREVMONTHNAME1 + 2, "Mrz"},
    {0x0407, LOCALE_IFIRSTDAYOFWEEK, "0"},
    {0x0407, LOCALE_SLIST, ";"},
    {0x0C07, LOCALE_SMONTHNAME1, "J\xE4nner"},
    {0x040C, LOCALE_SDECIMAL, ","},
    {0x040C, LOCALE_STHOUSAND, "\xA0"},
    {0x040C, LOCALE_SSHORTDATE, "dd/MM/yyyy"},
    {0x040C, LOCALE_SLONGDATE, "dddd d MMMM yyyy"},
    {0x040C, LOCALE_SMONTHNAME1 + 1, "f\xE9vrier"},
    {0x040C, LOCALE_SDAYNAME1 + 3, "jeudi"},
    {0x040C, LOCALE_SNATIVELANGNAME, "fran\xE7" "ais"},
    {0x0411, LOCALE_SSHORTDATE, "yyyy/MM/dd"},
    {0x0411, LOCALE_STIMEFORMAT, "H:mm:ss"},
    {0x0411, LOCALE_IDATE, "2"},
    {0x0411, LOCALE_ITIME, "1"},
    {0x0411, LOCALE_ICURRDIGITS, "0"},
    {0x0411, LOCALE_SCURRENCY, "\xA5"},
    {0x0411, LOCALE_SDAYNAME1, "???"},  // Japanese names have no characters in 1252
    {0x0412, LOCALE_STIMEFORMAT, "tt h:mm:ss"},
    {0x0412, LOCALE_ITIMEMARKPOSN, "1"},
    {0x0409, LOCALE_ITIMEMARKPOSN, "0"},
    {0x0804, LOCALE_SLANGUAGE, "Chinese (PRC)"},
    {0x0C0A, LOCALE_SMONTHNAME1, "enero"},
    {0x0410, LOCALE_STIME, "."},
};

TEST_F(Locales, GetLocaleInfo_GivesTheClassicValues) {
    for (const Value& v : kValues) EXPECT_EQ(info(v.locale, v.type), v.expected) << std::hex << v.locale << " " << v.type;
}

// With the system locale set to German, the three special identifiers must give the German comma
// and not the dot of the usual default.
TEST_F(Locales, GetLocaleInfo_DefaultLocaleValues_StandForTheSystemDefault) {
    SetSystemLocaleForTests(0x0407);
    for (LCID l : {LOCALE_SYSTEM_DEFAULT, LOCALE_USER_DEFAULT, LOCALE_NEUTRAL})
        EXPECT_EQ(info(l, LOCALE_SDECIMAL), ",") << std::hex << l;
}

// LOCALE_RETURN_NUMBER changes the meaning of the buffer: it receives the four bytes of a DWORD
// instead of digits, and the return value is 4 with no terminator counted.
TEST_F(Locales, GetLocaleInfo_ReturnNumber_PutsADwordInTheBuffer) {
    DWORD value = 0;
    EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                             reinterpret_cast<LPSTR>(&value), sizeof value),
              4);
    EXPECT_EQ(value, 1252u);
    EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_IFIRSTDAYOFWEEK | LOCALE_RETURN_NUMBER, reinterpret_cast<LPSTR>(&value),
                             sizeof value),
              4);
    EXPECT_EQ(value, 6u);
    EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_ICURRDIGITS | LOCALE_RETURN_NUMBER, nullptr, 0), 4);
    // One byte less than a DWORD needs, so the call must fail instead of writing part of the
    // number.
    char small[3];
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_ICURRDIGITS | LOCALE_RETURN_NUMBER, small, sizeof small), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Clearing the last error before a call that should fail proves that the code checked
    // afterwards comes from this call.
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SDECIMAL | LOCALE_RETURN_NUMBER, reinterpret_cast<LPSTR>(&value),
                             sizeof value),
              0)
        << "a text cannot come as a number";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

// "United States" has 13 characters, so 14 bytes are needed. A size of 13 would hold the letters
// but not the terminator and must be refused.
TEST_F(Locales, GetLocaleInfo_SizeQueryAndTooSmallBuffer) {
    EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SENGCOUNTRY, nullptr, 0), 14) << "\"United States\" and its terminator";
    char buffer[14];
    // Filling the buffer with x means that the final comparison succeeds only if the call wrote
    // the terminator itself.
    std::memset(buffer, 'x', sizeof buffer);
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SENGCOUNTRY, buffer, 13), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SENGCOUNTRY, buffer, 14), 14);
    EXPECT_STREQ(buffer, "United States");
}

// An unknown locale gives ERROR_INVALID_PARAMETER, while an unknown kind of information or a bad
// flag for a known locale gives ERROR_INVALID_FLAGS.
TEST_F(Locales, UnknownLocalesAndKinds_AreRefused) {
    char buffer[32];
    // These fail for different reasons. 0x0001 names a language without a country, and 0x00010407
    // is installed German with a sort order that is not, so a lookup must compare the whole
    // identifier and not just its low word.
    for (LCID bad : {0x0001u, 0x9999u, 0x00010407u, 0x007Fu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsValidLocale(bad, LCID_INSTALLED));
        EXPECT_FALSE(IsValidLocale(bad, LCID_SUPPORTED));
        SetLastError(0);
        EXPECT_EQ(GetLocaleInfoA(bad, LOCALE_SENGLANGUAGE, buffer, sizeof buffer), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        SetLastError(0);
        EXPECT_EQ(GetNumberFormatA(bad, 0, "1", nullptr, buffer, sizeof buffer), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        SYSTEMTIME st = dateOf(2009, 3, 5);
        EXPECT_EQ(GetDateFormatA(bad, 0, &st, nullptr, buffer, sizeof buffer), 0);
    }
    EXPECT_FALSE(IsValidLocale(0x0409, 0)) << "flags must say installed or supported";
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoA(0x0409, 0x7777, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SDECIMAL, nullptr, 10), 0) << "a size without a buffer";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// ---- texts in the active code page ---------------------------------------------------------------

TEST_F(Locales, Texts_ComeInTheActiveCodePage) {
    SetActiveCodePage(932);
    EXPECT_EQ(info(0x0411, LOCALE_SDAYNAME1), "\x8C\x8E\x97\x6A\x93\xFA");  // 月曜日
    EXPECT_EQ(info(0x0411, LOCALE_SCURRENCY), "\\") << "the yen sign is the backslash byte of Shift-JIS";
    SetActiveCodePage(1251);
    EXPECT_EQ(info(0x0419, LOCALE_SMONTHNAME1), "\xFF\xED\xE2\xE0\xF0\xFC");  // январь
    EXPECT_EQ(info(0x0419, LOCALE_STHOUSAND), "\xA0");
    SetActiveCodePage(1250);
    EXPECT_EQ(info(0x0415, LOCALE_SCURRENCY), "z\xB3");  // zł
}

// The system locale and the active code page are separate settings. Asking for the Japanese
// locale's code page gives 932, while GetACP stays at 1252 until SetActiveCodePage changes it.
TEST_F(Locales, SystemLocale_DoesNotChangeTheActiveCodePage) {
    SetSystemLocaleForTests(0x0411);
    EXPECT_EQ(GetSystemDefaultLCID(), 0x0411u);
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(info(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE), "932");
}

// ---- the default locale --------------------------------------------------------------------------

TEST_F(Locales, DefaultLocale_IsEnglishUnitedStatesWithoutASetting) {
    EXPECT_EQ(GetSystemDefaultLCID(), 0x0409u);
    EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
    EXPECT_EQ(GetSystemDefaultLangID(), 0x0409);
    EXPECT_EQ(GetThreadLocale(), 0x0409u);
    // The low word of a keyboard layout handle is its language identifier, which is expected to
    // follow the default locale.
    EXPECT_EQ(LOWORD(GetKeyboardLayout(0)), 0x0409);
}

// The setting is the locale's identifier in hex digits. A locale set by SetSystemLocaleForTests
// takes precedence over it, and setting 0 gives the profile its say again.
TEST_F(Locales, DefaultLocale_ComesFromTheIntlSectionOfWinIni) {
    ASSERT_TRUE(WriteProfileStringA("intl", "LCID", "0407"));
    EXPECT_EQ(GetSystemDefaultLCID(), 0x0407u);
    EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
    EXPECT_EQ(LOWORD(GetKeyboardLayout(0)), 0x0407);
    EXPECT_EQ(info(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE), "dd.MM.yyyy");
    SetSystemLocaleForTests(0x040C);
    EXPECT_EQ(GetSystemDefaultLCID(), 0x040Cu) << "the test setting wins";
    SetSystemLocaleForTests(0);
    EXPECT_EQ(GetSystemDefaultLCID(), 0x0407u);
    SetSystemLocaleForTests(0x0411);
    PlatformResetForTests();
    // The settings folder is named again after the reset so that the LCID written above can be
    // read; the expected 0x0407 then comes from the profile and not from the Japanese test
    // setting.
    SetSettingsFolder(settings_.path());
    EXPECT_EQ(GetSystemDefaultLCID(), 0x0407u) << "a reset drops the test setting";
}

TEST_F(Locales, DefaultLocale_IgnoresAnIntlSettingThatIsNoInstalledLocale) {
    // "0407x" begins like a valid setting, so it shows that the whole text must parse. "9999" and
    // "0001" are well-formed hex numbers but name no installed locale.
    for (const char* bad : {"zz", "9999", "0407x", "", "0001"}) {
        // Resetting in each round makes the default be worked out anew from the value about to be
        // written, not carried over from the previous one.
        PlatformResetForTests();
        SetSettingsFolder(settings_.path());
        WriteProfileStringA("intl", "LCID", bad);
        EXPECT_EQ(GetSystemDefaultLCID(), 0x0409u) << bad;
    }
}

// ---- enumeration ---------------------------------------------------------------------------------

std::vector<std::string> g_enumerated;
// How many entries Collect takes before it stops the enumeration; a negative value means no limit.
int g_stopAfter = -1;
// The text is stored first and the limit checked after, so a limit of 2 leaves two entries. The
// limit counts everything in g_enumerated, which is why a test has to clear it before using a
// limit.
BOOL Collect(LPSTR text) {
    g_enumerated.emplace_back(text);
    return g_stopAfter < 0 || static_cast<int>(g_enumerated.size()) < g_stopAfter;
}
CALID g_calendar = 0;
// The Ex form of the enumeration also passes a calendar identifier. It is kept for the test, and
// the text goes the same way as in Collect.
BOOL CollectEx(LPSTR text, CALID calendar) {
    g_calendar = calendar;
    return Collect(text);
}

// The callbacks have no parameter for a caller's context, so they share globals. SetUp empties the
// list and lifts the limit, or results would leak from one test into the next.
class LocaleEnumeration : public Locales {
protected:
    void SetUp() override {
        Locales::SetUp();
        g_enumerated.clear();
        g_stopAfter = -1;
    }
};

// The callback gets an identifier as eight hex digits, such as "0000040C", and the test turns it
// back into a number to check it.
TEST_F(LocaleEnumeration, SystemLocales_ComeAsEightHexDigits) {
    ASSERT_TRUE(EnumSystemLocalesA(Collect, LCID_INSTALLED));
    EXPECT_EQ(g_enumerated.size(), std::size(kInstalled));
    EXPECT_EQ(g_enumerated.front(), "00000409");
    for (const std::string& s : g_enumerated) {
        ASSERT_EQ(s.size(), 8u) << s;
        EXPECT_TRUE(IsValidLocale(static_cast<LCID>(std::stoul(s, nullptr, 16)), LCID_SUPPORTED)) << s;
    }
    EXPECT_NE(std::find(g_enumerated.begin(), g_enumerated.end(), "0000040C"), g_enumerated.end());
    g_enumerated.clear();
    g_stopAfter = 2;
    // Stopping early is the callback's choice and not an error, so the function still returns
    // TRUE.
    EXPECT_TRUE(EnumSystemLocalesA(Collect, LCID_SUPPORTED));
    EXPECT_EQ(g_enumerated.size(), 2u) << "FALSE from the callback stops";
    SetLastError(0);
    EXPECT_FALSE(EnumSystemLocalesA(Collect, 0x100));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    EXPECT_FALSE(EnumSystemLocalesA(nullptr, LCID_INSTALLED));
}

// The first picture must be the one GetLocaleInfoA reports for the locale, so that a caller can
// take it as the preselected choice. Further pictures are checked by presence, since their order
// is not fixed here.
TEST_F(LocaleEnumeration, DateAndTimePictures_TheLocalesOwnFirst) {
    ASSERT_TRUE(EnumDateFormatsA(Collect, 0x0409, DATE_SHORTDATE));
    ASSERT_GE(g_enumerated.size(), 3u);
    EXPECT_EQ(g_enumerated[0], "M/d/yyyy");
    EXPECT_NE(std::find(g_enumerated.begin(), g_enumerated.end(), "MM/dd/yyyy"), g_enumerated.end());
    g_enumerated.clear();
    ASSERT_TRUE(EnumDateFormatsExA(CollectEx, 0x0407, DATE_LONGDATE));
    EXPECT_EQ(g_enumerated.front(), "dddd, d. MMMM yyyy");
    EXPECT_EQ(g_calendar, CAL_GREGORIAN);
    g_enumerated.clear();
    ASSERT_TRUE(EnumDateFormatsA(Collect, 0x0409, DATE_YEARMONTH));
    EXPECT_EQ(g_enumerated, std::vector<std::string>{"MMMM, yyyy"});
    g_enumerated.clear();
    ASSERT_TRUE(EnumTimeFormatsA(Collect, 0x0409, 0));
    EXPECT_EQ(g_enumerated.front(), "h:mm:ss tt");
    g_enumerated.clear();
    ASSERT_TRUE(EnumTimeFormatsA(Collect, 0x0409, TIME_NOSECONDS));
    EXPECT_EQ(g_enumerated.front(), "h:mm tt");
    EXPECT_NE(std::find(g_enumerated.begin(), g_enumerated.end(), "HH:mm"), g_enumerated.end());
    g_enumerated.clear();
    g_stopAfter = 1;
    ASSERT_TRUE(EnumDateFormatsA(Collect, 0x0409, DATE_SHORTDATE));
    EXPECT_EQ(g_enumerated.size(), 1u);
    SetLastError(0);
    EXPECT_FALSE(EnumDateFormatsA(Collect, 0x9999, DATE_SHORTDATE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    // Short and long date exclude each other in one call, so the combination is refused as bad
    // flags.
    EXPECT_FALSE(EnumDateFormatsA(Collect, 0x0409, DATE_SHORTDATE | DATE_LONGDATE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

// The first four calls add one entry each and the list is not cleared between them, so a single
// comparison checks four answers. Asking for all calendars yields one name, so the US locale
// offers just the Gregorian one.
TEST_F(LocaleEnumeration, CalendarInfo_GregorianValues) {
    ASSERT_TRUE(EnumCalendarInfoA(Collect, 0x0409, CAL_GREGORIAN, CAL_ICALINTVALUE));
    ASSERT_TRUE(EnumCalendarInfoA(Collect, 0x0409, ENUM_ALL_CALENDARS, CAL_SCALNAME));
    ASSERT_TRUE(EnumCalendarInfoA(Collect, 0x0407, CAL_GREGORIAN, CAL_SMONTHNAME1));
    // Day names start with Monday in this series too, so +6 is Sunday, "So" in German.
    ASSERT_TRUE(EnumCalendarInfoA(Collect, 0x0407, CAL_GREGORIAN, CAL_SABBREVDAYNAME1 + 6));
    EXPECT_EQ(g_enumerated, (std::vector<std::string>{"1", "Gregorian Calendar", "Januar", "So"}));
    g_enumerated.clear();
    // The calendar's short date pictures must be the same as those of EnumDateFormatsA, in the
    // same order.
    ASSERT_TRUE(EnumCalendarInfoA(Collect, 0x0409, CAL_GREGORIAN, CAL_SSHORTDATE));
    std::vector<std::string> pictures = g_enumerated;
    g_enumerated.clear();
    EnumDateFormatsA(Collect, 0x0409, DATE_SHORTDATE);
    EXPECT_EQ(pictures, g_enumerated);
    EXPECT_FALSE(EnumCalendarInfoA(Collect, 0x0409, 6, CAL_SCALNAME)) << "no Hijri calendar";
    EXPECT_FALSE(EnumCalendarInfoA(Collect, 0x0409, CAL_GREGORIAN, 0x77));
}

// ---- dates ---------------------------------------------------------------------------------------

struct DateCase {
    LCID locale;
    DWORD flags;
    // Null selects the locale's own picture; the flags then decide between short, long and
    // year-month.
    const char* picture;
    int y, m, d;
    const char* expected;
};

// The number of letters sets the form: "d" gives 5, "dd" 05, "ddd" and "dddd" the short and long
// day name. A single y drops the leading zero, so 2005 gives "5" and 2010 gives "10". Text in
// quotes is copied, and a doubled quote stands for one apostrophe both inside quotes, as in
// "It's", and outside them. Letters that mean a time, such as hh, are copied unchanged.
const DateCase kDates[] = {
    {0x0409, DATE_SHORTDATE, nullptr, 2009, 3, 5, "3/5/2009"},
    {0x0409, 0, nullptr, 2009, 3, 5, "3/5/2009"},
    {0x0409, DATE_LONGDATE, nullptr, 2009, 3, 5, "Thursday, March 05, 2009"},
    {0x0409, DATE_YEARMONTH, nullptr, 2009, 3, 5, "March, 2009"},
    {0x0407, DATE_SHORTDATE, nullptr, 2009, 3, 5, "05.03.2009"},
    {0x0407, DATE_LONGDATE, nullptr, 2009, 3, 5, "Donnerstag, 5. M\xE4rz 2009"},
    {0x040C, DATE_SHORTDATE, nullptr, 2009, 3, 5, "05/03/2009"},
    {0x040C, DATE_LONGDATE, nullptr, 2009, 3, 5, "jeudi 5 mars 2009"},
    {0x0411, DATE_SHORTDATE, nullptr, 2009, 3, 5, "2009/03/05"},
    {0x0809, DATE_SHORTDATE, nullptr, 2009, 12, 31, "31/12/2009"},
    {0x0409, 0, "dd/MM/yyyy", 2009, 3, 5, "05/03/2009"},
    {0x0409, 0, "dddd, MMMM d, yyyy", 2009, 3, 5, "Thursday, March 5, 2009"},
    {0x0409, 0, "ddd',' MMM dd yy", 1994, 8, 31, "Wed, Aug 31 94"},
    {0x0409, 0, "d MMM y", 2005, 1, 9, "9 Jan 5"},
    {0x0409, 0, "yy", 2005, 1, 9, "05"},
    {0x0409, 0, "y", 2010, 1, 9, "10"},
    {0x0409, 0, "'Today is' dddd", 2009, 3, 8, "Today is Sunday"},
    {0x0409, 0, "'It''s' d", 2009, 3, 5, "It's 5"},
    {0x0409, 0, "''d''", 2009, 3, 5, "'5'"},
    {0x0409, 0, "'dd' dd", 2009, 3, 5, "dd 05"},
    {0x0409, 0, "gg yyyy", 2009, 3, 5, "A.D. 2009"},
    {0x0409, 0, "MM-dd hh:mm", 2009, 3, 5, "03-05 hh:mm"},
    {0x0409, 0, "d/M/yyyy", 2008, 2, 29, "29/2/2008"},
    {0x0407, 0, "dddd", 2000, 1, 1, "Samstag"},
};

// The trace shows the locale in hex and the picture, enough to find the failing row.
TEST_F(Locales, GetDateFormat_PicturesAndLocaleDates) {
    for (const DateCase& c : kDates)
        EXPECT_EQ(date(c.locale, c.flags, dateOf(c.y, c.m, c.d), c.picture), c.expected)
            << std::hex << c.locale << " " << (c.picture ? c.picture : "(locale)");
}

// Russian month names change their ending beside a day number: the same date gives one form with
// "d MMMM" and another with "MMMM" alone. The Cyrillic code page must be active, or the letters
// could not be represented in the result.
TEST_F(Locales, GetDateFormat_MonthNextToADay_TakesTheGenitive) {
    SetActiveCodePage(1251);
    EXPECT_EQ(date(0x0419, 0, dateOf(2009, 3, 5), "d MMMM yyyy"), "5 \xEC\xE0\xF0\xF2\xE0 2009");  // марта
    EXPECT_EQ(date(0x0419, 0, dateOf(2009, 3, 5), "MMMM yyyy"), "\xEC\xE0\xF0\xF2 2009");           // март
}

TEST_F(Locales, GetDateFormat_BadDatesAndFlags_AreRefused) {
    char out[64];
    struct Bad {
        int y, m, d;
    } bad[] = {{2009, 2, 29}, {2009, 13, 1}, {2009, 0, 1}, {2009, 4, 31}, {2009, 1, 0}, {1600, 1, 1}};
    for (const Bad& b : bad) {
        SYSTEMTIME st = dateOf(b.y, b.m, b.d);
        SetLastError(0);
        EXPECT_EQ(GetDateFormatA(0x0409, 0, &st, nullptr, out, sizeof out), 0) << b.y << "-" << b.m << "-" << b.d;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    SYSTEMTIME st = dateOf(2009, 3, 5);
    SetLastError(0);
    // Short and long date choose a picture, so they contradict one that the caller supplies.
    EXPECT_EQ(GetDateFormatA(0x0409, DATE_SHORTDATE, &st, "d", out, sizeof out), 0) << "flags beside a picture";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    EXPECT_EQ(GetDateFormatA(0x0409, DATE_SHORTDATE | DATE_LONGDATE, &st, nullptr, out, sizeof out), 0);
    // "05/03/2009" has ten characters and needs eleven bytes with its terminator. The next call
    // offers ten and must fail.
    EXPECT_EQ(GetDateFormatA(0x0409, 0, &st, "dd/MM/yyyy", nullptr, 0), 11) << "the size with the terminator";
    SetLastError(0);
    EXPECT_EQ(GetDateFormatA(0x0409, 0, &st, "dd/MM/yyyy", out, 10), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // A null time means the current date, so the result changes from day to day and just its
    // success is checked.
    EXPECT_GT(GetDateFormatA(0x0409, 0, nullptr, nullptr, out, sizeof out), 0) << "today";
}

// ---- times ---------------------------------------------------------------------------------------

struct TimeCase {
    LCID locale;
    DWORD flags;
    // Null selects the locale's own time picture; the flags change either kind.
    const char* picture;
    int h, m, s;
    const char* expected;
};

// On the 12-hour clock 0 o'clock and 12 o'clock both show as 12, told apart by AM and PM. A flag
// that drops a part also drops the separator beside it: "HH:mm:ss" without seconds gives "13:05",
// and "tt h:mm" without its marker gives "1:05" with no space in front. Forcing 24 hours turns h
// into H and removes the marker too.
const TimeCase kTimes[] = {
    {0x0409, 0, nullptr, 13, 5, 9, "1:05:09 PM"},
    {0x0409, 0, nullptr, 0, 7, 3, "12:07:03 AM"},
    {0x0409, 0, nullptr, 12, 0, 0, "12:00:00 PM"},
    {0x0407, 0, nullptr, 13, 5, 9, "13:05:09"},
    {0x040C, 0, nullptr, 9, 5, 9, "09:05:09"},
    {0x0411, 0, nullptr, 9, 5, 9, "9:05:09"},
    {0x0409, 0, "h:mm tt", 13, 5, 9, "1:05 PM"},
    {0x0409, 0, "hh:mm:ss t", 13, 5, 9, "01:05:09 P"},
    {0x0409, 0, "HH:mm:ss", 13, 5, 9, "13:05:09"},
    {0x0409, 0, "H:m:s", 9, 3, 4, "9:3:4"},
    {0x0409, 0, "H' h 'mm", 13, 5, 9, "13 h 05"},
    {0x0409, 0, "HH:mm 'o''clock'", 13, 5, 9, "13:05 o'clock"},
    {0x0409, TIME_NOSECONDS, nullptr, 13, 5, 9, "1:05 PM"},
    {0x0409, TIME_NOMINUTESORSECONDS, nullptr, 13, 5, 9, "1 PM"},
    {0x0409, TIME_NOTIMEMARKER, nullptr, 13, 5, 9, "1:05:09"},
    {0x0409, TIME_FORCE24HOURFORMAT, nullptr, 13, 5, 9, "13:05:09"},
    {0x0409, TIME_NOSECONDS, "HH:mm:ss", 13, 5, 9, "13:05"},
    {0x0409, TIME_NOTIMEMARKER, "tt h:mm", 13, 5, 9, "1:05"},
    {0x0407, TIME_NOSECONDS, nullptr, 7, 5, 9, "07:05"},
};

TEST_F(Locales, GetTimeFormat_PicturesFlagsAndMarkers) {
    for (const TimeCase& c : kTimes)
        EXPECT_EQ(time(c.locale, c.flags, timeOf(c.h, c.m, c.s), c.picture), c.expected)
            << std::hex << c.locale << " " << (c.picture ? c.picture : "(locale)") << " flags " << c.flags;
}

// The three times are the lowest invalid hour, minute and second. A time with no date is valid
// here, although the date formatter would refuse the same structure.
TEST_F(Locales, GetTimeFormat_BadTimesAreRefused_DateFieldsIgnored) {
    char out[64];
    for (SYSTEMTIME st : {timeOf(24, 0, 0), timeOf(1, 60, 0), timeOf(1, 0, 60)}) {
        SetLastError(0);
        EXPECT_EQ(GetTimeFormatA(0x0409, 0, &st, nullptr, out, sizeof out), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    SYSTEMTIME noDate = timeOf(8, 30, 0);  // year, month and day 0
    EXPECT_EQ(time(0x0409, 0, noDate, "HH:mm"), "08:30");
    SetLastError(0);
    EXPECT_EQ(GetTimeFormatA(0x0409, 0x100, &noDate, nullptr, out, sizeof out), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

// ---- numbers -------------------------------------------------------------------------------------

struct NumberCase {
    // Also used for the currency cases, since both functions turn a plain number into local
    // notation.
    LCID locale;
    const char* value;
    const char* expected;
};

const NumberCase kLocaleNumbers[] = {
    {0x0409, "1234567.891", "1,234,567.89"},
    {0x0409, "-1234.5", "-1,234.50"},
    {0x0409, "0.5", "0.50"},
    {0x0409, ".5", "0.50"},
    {0x0409, "999.995", "1,000.00"},
    {0x0409, "-0.001", "0.00"},
    {0x0409, "0", "0.00"},
    {0x0409, "123", "123.00"},
    {0x0407, "1234567.891", "1.234.567,89"},
    {0x040C, "1234567.891", "1\xA0" "234\xA0" "567,89"},
    {0x0411, "-1234", "-1,234.00"},
};

TEST_F(Locales, GetNumberFormat_LocaleNotation) {
    for (const NumberCase& c : kLocaleNumbers)
        EXPECT_EQ(number(c.locale, c.value), c.expected) << std::hex << c.locale << " " << c.value;
}

TEST_F(Locales, GetNumberFormat_CallersFormat) {
    // The format structure takes pointers to writable text, so the separators are arrays and not
    // string literals.
    char dot[] = ".", comma[] = ",";
    struct Case {
        // Grouping is read as decimal digits from left to right, starting at the decimal point.
        // The last size repeats: 3 gives groups of three, and 32 gives three and then twos,
        // 12,34,56,789. A final 0 stops the repetition, so 30 gives 123456,789 and 320 gives
        // 1234,56,789. A plain 0 means no groups.
        UINT digits, zero, grouping, negative;
        const char* value;
        const char* expected;
    } cases[] = {
        {0, 1, 3, 1, "1234.5", "1,235"},       {2, 0, 3, 1, "0.5", ".50"},
        {2, 1, 3, 1, "0.5", "0.50"},           {0, 1, 32, 1, "123456789", "12,34,56,789"},
        {0, 1, 0, 1, "123456789", "123456789"}, {0, 1, 30, 1, "123456789", "123456,789"},
        {0, 1, 320, 1, "123456789", "1234,56,789"}, {1, 1, 3, 0, "-1.1", "(1.1)"},
        {1, 1, 3, 2, "-1.1", "- 1.1"},         {1, 1, 3, 3, "-1.1", "1.1-"},
        {1, 1, 3, 4, "-1.1", "1.1 -"},         {3, 1, 3, 1, "-12", "-12.000"},
    };
    // The cases also show that digits beyond NumDigits are rounded, 1234.5 to 1,235, that missing
    // ones are filled with zeros, and that LeadingZero decides between 0.50 and .50.
    for (const auto& c : cases) {
        NUMBERFMTA f;
        f.NumDigits = c.digits;
        f.LeadingZero = c.zero;
        f.Grouping = c.grouping;
        f.lpDecimalSep = dot;
        f.lpThousandSep = comma;
        f.NegativeOrder = c.negative;
        EXPECT_EQ(number(0x0409, c.value, &f), c.expected) << c.value << " grouping " << c.grouping;
    }
}

TEST_F(Locales, GetNumberFormat_BadInputIsRefused) {
    char out[32];
    // A value may hold digits, one dot and a minus sign in front. Spaces, a plus, an exponent and
    // thousands separators are refused, and a minus with no digit after it is no number.
    for (const char* bad : {"12a", "", "-", "1.2.3", " 1", "+1", "1e5", "1,000"}) {
        SetLastError(0);
        EXPECT_EQ(GetNumberFormatA(0x0409, 0, bad, nullptr, out, sizeof out), 0) << bad;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << bad;
    }
    char dot[] = ".", comma[] = ",";
    NUMBERFMTA f;
    f.lpDecimalSep = dot;
    f.lpThousandSep = comma;
    // The negative orders run from 0 to 4, so 5 is the first value out of range.
    f.NegativeOrder = 5;
    EXPECT_EQ(GetNumberFormatA(0x0409, 0, "1", &f, out, sizeof out), 0) << "negative order out of range";
    // Put back to a valid order so that the missing separator is the sole reason for the next
    // failure.
    f.NegativeOrder = 1;
    f.lpThousandSep = nullptr;
    EXPECT_EQ(GetNumberFormatA(0x0409, 0, "1", &f, out, sizeof out), 0) << "a separator missing";
    f.lpThousandSep = comma;
    SetLastError(0);
    // The flag concerns the locale's own values, so it makes no sense beside a format from the
    // caller and is refused.
    EXPECT_EQ(GetNumberFormatA(0x0409, LOCALE_NOUSEROVERRIDE, "1", &f, out, sizeof out), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    // "1,234.00" has eight characters, so the size query gives 9 and a buffer of 8 is one byte too
    // small.
    EXPECT_EQ(GetNumberFormatA(0x0409, 0, "1234", nullptr, nullptr, 0), 9) << "\"1,234.00\" and the terminator";
    SetLastError(0);
    EXPECT_EQ(GetNumberFormatA(0x0409, 0, "1234", nullptr, out, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

// ---- money ---------------------------------------------------------------------------------------

TEST_F(Locales, GetCurrencyFormat_LocaleNotation) {
    // The symbol's place, the space beside it and the form of a negative amount come from the
    // locale: US amounts are put in parentheses, German ones take a minus in front and the symbol
    // behind. The yen has no decimal places, so 1234.5 rounds to 1,235.
    const NumberCase cases[] = {
        {0x0409, "1234.5", "$1,234.50"},       {0x0409, "-1234.5", "($1,234.50)"},
        {0x0407, "1234.5", "1.234,50 \x80"},   {0x0407, "-1234.5", "-1.234,50 \x80"},
        {0x040C, "1234.5", "1\xA0" "234,50 \x80"}, {0x0809, "-2", "-\xA3" "2.00"},
        {0x0411, "1234.5", "\xA5" "1,235"},    {0x0411, "-1234", "-\xA5" "1,234"},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(money(c.locale, c.value), c.expected) << std::hex << c.locale;
}

// The position in each array is the order value it tests, 0 to 15 for negative amounts and 0 to 3
// for positive ones, so the entries must not be rearranged.
TEST_F(Locales, GetCurrencyFormat_EveryPlacement) {
    char dot[] = ".", comma[] = ",", dollar[] = "$";
    const char* negatives[] = {"($1.1)", "-$1.1",  "$-1.1",  "$1.1-",  "(1.1$)", "-1.1$", "1.1-$",   "1.1$-",
                               "-1.1 $", "-$ 1.1", "1.1 $-", "$ 1.1-", "$ -1.1", "1.1- $", "($ 1.1)", "(1.1 $)"};
    const char* positives[] = {"$1.1", "1.1$", "$ 1.1", "1.1 $"};
    CURRENCYFMTA f;
    f.NumDigits = 1;
    f.lpDecimalSep = dot;
    f.lpThousandSep = comma;
    f.lpCurrencySymbol = dollar;
    for (UINT i = 0; i < 16; ++i) {
        f.NegativeOrder = i;
        EXPECT_EQ(money(0x0409, "-1.1", &f), negatives[i]) << i;
    }
    // NegativeOrder keeps its last value, 15, but has no effect on a positive amount.
    for (UINT i = 0; i < 4; ++i) {
        f.PositiveOrder = i;
        EXPECT_EQ(money(0x0409, "1.1", &f), positives[i]) << i;
    }
    char out[32];
    // One past the last positive order. It is set back to 0 before the symbol is removed, so that
    // the second refusal is due to the missing symbol alone.
    f.PositiveOrder = 4;
    EXPECT_EQ(GetCurrencyFormatA(0x0409, 0, "1", &f, out, sizeof out), 0);
    f.PositiveOrder = 0;
    f.lpCurrencySymbol = nullptr;
    EXPECT_EQ(GetCurrencyFormatA(0x0409, 0, "1", &f, out, sizeof out), 0);
}

}  // namespace
