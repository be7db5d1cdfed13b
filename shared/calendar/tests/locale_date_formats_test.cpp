// The calendar utilities on the English (United States) locale: the ranges a date and time must
// keep, the pictures with the organisation's separators, dates and times read back by picture, the
// split of a date-and-time text, the calendar fallback, and the two requests sent to the settings
// window.
#include "shared/calendar/locale_date_formats.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/calendar/settings_host.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The tests drive the calendar functions mostly through tables of cases, printing the failing
// case, and check formatting against parsing by writing a date and reading it back. The fixture
// puts the system locale at 0x0409 before each body, and tests of other calendars switch it
// themselves. Message boxes collect in the presenter, so an empty list there means that no notice
// was shown. The settings-window test works on process-wide state, the client and the list of
// recorded calls, and so clears the list first and takes its window away at the end.
class CalendarTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Set again for each test, so a body that leaves the locale at 0x0411, 0x0404 or 0x0412
        // does not affect the next one.
        SetSystemLocaleForTests(0x0409);
    }
};

// Nothing is range-checked, so impossible values such as month 13, day 32 or hour 24 can be built
// for the functions that must refuse them. A time left out is midnight.
SYSTEMTIME Stamp(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    SYSTEMTIME t;
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    return t;
}

// The kind selects what is judged. Kind 0 looks at the date and kind 1 at the time, so noon on 1
// January 1970 passes as kind 1 though its date is out of range. Kind 2 refuses that value for its
// date and hour 24 for its time, while kind 3 accepts both faults together.
TEST_F(CalendarTest, IsInvalidDateTime_Ranges) {
    struct Case {
        SYSTEMTIME value;
        int32_t kind;
        int32_t invalid;
    };
    // The pairs sit on each side of a limit: 1970 and 1971, 9999 and 10000. For 29 February, 2004
    // is a leap year, 2100 is not because it divides by 100 but not by 400, and 2000 is because it
    // divides by 400.
    const Case cases[] = {
        {Stamp(1970, 12, 31), 0, 1},  {Stamp(1971, 1, 1), 0, 0},   {Stamp(2035, 12, 31), 0, 0},
        {Stamp(2036, 1, 1), 0, 0},    {Stamp(9999, 12, 31), 0, 0}, {Stamp(10000, 1, 1), 0, 1},
        {Stamp(2002, 2, 31), 0, 1},   {Stamp(2002, 2, 28), 0, 0},  {Stamp(2004, 2, 29), 0, 0},
        {Stamp(2002, 2, 29), 0, 1},   {Stamp(2100, 2, 29), 0, 1},  {Stamp(2000, 2, 29), 0, 0},
        {Stamp(2002, 4, 31), 0, 1},   {Stamp(2002, 0, 5), 0, 1},   {Stamp(2002, 13, 5), 0, 1},
        {Stamp(2002, 5, 0), 0, 1},    {Stamp(2002, 5, 32), 0, 1},  {Stamp(2002, 5, 5, 24), 1, 1},
        {Stamp(2002, 5, 5, 23, 60), 1, 1}, {Stamp(2002, 5, 5, 23, 59, 60), 1, 1},
        {Stamp(2002, 5, 5, 23, 59, 59), 1, 0}, {Stamp(1970, 1, 1, 12), 1, 0},
        {Stamp(1970, 1, 1, 12), 2, 1}, {Stamp(2002, 5, 5, 24), 2, 1}, {Stamp(1970, 1, 1, 24), 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInvalidDateTime(c.value, c.kind), c.invalid)
            << c.value.wYear << "-" << c.value.wMonth << "-" << c.value.wDay << " " << c.value.wHour << ":"
            << c.value.wMinute << ":" << c.value.wSecond << " kind " << c.kind;
    }
}

// An index outside the list, negative or too large, falls back to the first picture instead of
// failing, so a stored index stays usable when the locale's list is shorter.
TEST_F(CalendarTest, DatePictures_WithSeparatorsAndFallbacks) {
    struct Case {
        int32_t index;
        char separator;
        int32_t withLong;
        const char* picture;
    };
    // A separator with its high bit set is not put in, and the picture keeps its own: '.' with
    // 0x80 still gives "M/d/yyyy". The numeric list has six pictures, so index 5 is the last and 6
    // wraps to the first. With long pictures included, four of them come before the numeric ones,
    // which makes index 4 the "M-d-yyyy" entry.
    const Case cases[] = {
        {0, '.', 0, "M.d.yyyy"},
        {99, '-', 0, "M-d-yyyy"},               // beyond the list: the first
        {-1, '-', 0, "M-d-yyyy"},
        {0, static_cast<char>(0x80 | '.'), 0, "M/d/yyyy"},
        {5, '.', 0, "yyyy.MM.dd"},              // numeric pictures only: "dd-MMM-yy" is left out
        {6, '.', 0, "M.d.yyyy"},
        {0, '/', 1, "dddd, MMMM dd, yyyy"},     // the long list starts with the long pictures
        {4, '-', 1, "M-d-yyyy"},
    };
    for (const Case& c : cases) {
        char picture[kDatePictureBytes] = "";
        GetDateFormatPicture(c.index, 1, c.separator, picture, c.withLong);
        EXPECT_STREQ(picture, c.picture) << c.index << " " << c.withLong;
    }
    // Falling back to another picture is silent; only an unsupported calendar brings up a notice.
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(CalendarTest, TimePictures_TakeTheChosenSeparator) {
    char picture[kDatePictureBytes] = "";
    // Both rules of the date pictures hold here too: index 99 takes the first picture, and the
    // high bit on the separator keeps the picture's own colon.
    GetTimeFormatPicture(2, '.', picture);
    EXPECT_STREQ(picture, "H.mm.ss");
    GetTimeFormatPicture(99, static_cast<char>(0x80 | '.'), picture);
    EXPECT_STREQ(picture, "h:mm:ss tt");
}

TEST_F(CalendarTest, UnsupportedCalendar_ShowsTheNoticeOnceAndFallsBackToTheFirst) {
    EXPECT_EQ(IsCalendarSupported(1), 1);
    EXPECT_EQ(IsCalendarSupported(0), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    // These ids are not offered by the 0x0409 locale. Calendar 3 is supported under 0x0411, so the
    // answer depends on the locale and not on the id alone.
    for (int32_t calendar : {6, 8, 3}) EXPECT_EQ(IsCalendarSupported(calendar), 0) << calendar;
    SYSTEMTIME day = Stamp(2002, 3, 5);
    char text[200] = "";
    // Calendar 5 is not available on this locale, and the caption is built three times as repeated
    // painting would do.
    for (int paint = 0; paint < 3; ++paint) FormatYearMonthCaption(day, text, 5);
    EXPECT_STREQ(text, "March, 2002");  // calendar 1's caption
    // One box in total, after three questions about unsupported ids and three captions: a notice
    // on every paint would make the window unusable.
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Notice");
    EXPECT_EQ(presenter_->boxes()[0].text,
              "The default calendar for this mode is not supported  on current system locale");
    char picture[kDatePictureBytes] = "";
    // Calendar 0 is unsupported as well, yet it yields the first calendar's picture, so a caller
    // still gets something to format with.
    GetDateFormatPicture(0, 0, '/', picture, 0);
    EXPECT_STREQ(picture, "M/d/yyyy");
}

// The number of characters taken from the text is in read, with 0 for a text that does not fit.
// The date fields count only when read is not 0.
struct DateCase {
    const char* picture;
    const char* text;
    int32_t read;
    int year;
    int month;
    int day;
};

TEST_F(CalendarTest, ParseDateWithPicture_Cases) {
    // The count is of the text and not of the picture: "MMMM d, yyyy" has 12 characters but takes
    // all 13 of "March 5, 2002". Two-digit years fall in the window 1930 to 2029, so 29 gives 2029
    // and 30 gives 1930. Quoted words in a picture must appear in the text as they stand. An
    // unknown month name does not stop the parse; it gives month 13, which IsInvalidDateTime
    // refuses afterwards.
    const DateCase cases[] = {
        {"M/d/yyyy", "3/5/2002", 8, 2002, 3, 5},
        {"M/d/yyyy", "12/25/2002", 10, 2002, 12, 25},
        {"yyyy/M/d", "2002/3/5", 8, 2002, 3, 5},
        {"MMMM d, yyyy", "March 5, 2002", 13, 2002, 3, 5},
        {"MMM d, yyyy", "Mar 5, 2002", 11, 2002, 3, 5},
        {"MMM d, yyyy", "Max 5, 2002 Mar", 11, 2002, 13, 5},  // no month of that name: month 13
        {"MM/dd/yy", "03/05/05", 8, 2005, 3, 5},
        {"MM/dd/yy", "03/05/30", 8, 1930, 3, 5},
        {"MM/dd/yy", "03/05/29", 8, 2029, 3, 5},
        {"M/d/yyyy", "3/5/2002 10:35", 8, 2002, 3, 5},  // the text may go on
        {"'day' d", "day 7", 5, 1, 1, 7},
        {"M/d/yyyy", "3-5-2002", 0, 0, 0, 0},
        {"M/d/yyyy", "", 0, 0, 0, 0},
        {"M/d/yyyy", "x/5/2002", 0, 0, 0, 0},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " | " + c.text);
        // The time starts at 9:09:09 so that the check for hour 0 below proves that a successful
        // parse clears it.
        SYSTEMTIME out = Stamp(1, 1, 1, 9, 9, 9);
        char text[64] = "";
        std::strcpy(text, c.text);
        EXPECT_EQ(ParseDateWithPicture(&out, c.picture, text, 1), c.read);
        // After a refusal the contents of out are not part of what is tested, and the table holds
        // zeros there.
        if (c.read == 0) continue;
        EXPECT_EQ(out.wYear, c.year);
        EXPECT_EQ(out.wMonth, c.month);
        EXPECT_EQ(out.wDay, c.day);
        EXPECT_EQ(out.wHour, 0);
    }
}

// As with the dates, read is the number of characters taken and 0 means refused.
struct TimeCase {
    const char* picture;
    const char* text;
    int32_t read;
    int hour;
    int minute;
    int second;
};

TEST_F(CalendarTest, ParseTimeText_Cases) {
    // With tt the hour runs to 12: 9 PM becomes 9 + 12 = 21, 12 AM becomes 0, 12 pm stays 12, and
    // 13 PM is refused. Unlike a date, a time must use up the whole text, so "9:05 PMx" fails. HH
    // wants two digits and refuses "8:30:15", while a single m takes one or two. A blank text
    // counts as read and gives midnight.
    const TimeCase cases[] = {
        {"h:mm tt", "9:05 PM", 7, 21, 5, 0},
        {"h:mm tt", "12:30 AM", 8, 0, 30, 0},
        {"h:mm tt", "12:30 pm", 8, 12, 30, 0},
        {"h:mm tt", "13:00 PM", 0, 0, 0, 0},
        {"h:mm tt", "9:05 PMx", 0, 0, 0, 0},
        {"H:m", "10:5", 4, 10, 5, 0},
        {"H:m", "10:35", 5, 10, 35, 0},
        {"HH:mm:ss", "08:30:15", 8, 8, 30, 15},
        {"HH:mm:ss", "8:30:15", 0, 0, 0, 0},
        {"HH:mm", "   ", 1, 0, 0, 0},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " | " + c.text);
        // The nonzero time shows that the blank text really writes zeros, and the date is there to
        // prove that it survives.
        SYSTEMTIME out = Stamp(2002, 3, 5, 9, 9, 9);
        EXPECT_EQ(ParseTimeText(c.text, &out, c.picture), c.read);
        if (c.read == 0) continue;
        EXPECT_EQ(out.wHour, c.hour);
        EXPECT_EQ(out.wMinute, c.minute);
        EXPECT_EQ(out.wSecond, c.second);
        EXPECT_EQ(out.wYear, 2002);  // the date part is not touched
    }
}

TEST_F(CalendarTest, ParseDateText_SplitsDateAndTime) {
    struct Case {
        const char* text;
        const char* date;
        const char* rest;
    };
    // The date must end at the end of the text or at a space. In "3/5/2002x" the date itself would
    // fit, but the x directly after it makes the split fail, and both parts stay empty.
    const Case cases[] = {
        {"3/5/2002 10:35", "3/5/2002", "10:35"},
        {"3/5/2002", "3/5/2002", ""},
        {"3/5/2002x", "", ""},
        {"ten past", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char text[64] = "";
        std::strcpy(text, c.text);
        char date[64] = {};
        char rest[64] = {};
        // The rest comes before the date in the argument list, the reverse of their order in the
        // text. The rest is handed over as it stands: "10:35" is returned though it does not fit
        // the time picture "h:mm:ss tt".
        ParseDateText(text, rest, date, "M/d/yyyy", "h:mm:ss tt", static_cast<int32_t>(std::strlen(text)), 1, 1);
        EXPECT_STREQ(date, c.date);
        EXPECT_STREQ(rest, c.rest);
    }
}

// ---- The settings window ----

struct SettingsWindowCall {
    // One request as the window received it. The value and the buffer are set for message 26909
    // only and stay null for 2067.
    UINT message;
    std::array<uint8_t, 20> block;
    const void* value;
    char* buffer;
};

// The list lives as long as the process, because a window procedure has no access to the test
// object; whoever uses it has to clear it first.
std::vector<SettingsWindowCall>& SettingsCalls() {
    static std::vector<SettingsWindowCall> calls;
    return calls;
}

// Plays the host's side. Message 2067 carries the setting number at 0 and takes the answer at 4.
// Message 26909 carries the kind as one byte at 4, then the value at 5, the buffer at 9 and the
// length at 13. The single byte leaves the later fields unaligned, so they are read through the
// bytes helpers.
LRESULT SettingsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 2067 && message != 26909) return DefWindowProcA(window, message, wParam, lParam);
    auto* block = reinterpret_cast<uint8_t*>(lParam);
    SettingsWindowCall call{message, {}, nullptr, nullptr};
    // Copied before the answer is stored, so the record shows the block as it was sent.
    std::memcpy(call.block.data(), block, 20);
    if (message == 2067) bytes::store_i32(block, 4, bytes::load_i32(block, 0) == 18384 ? 1 : -1);
    if (message == 26909) {
        // Addresses travel as 32-bit tokens in the block and have to be resolved before they can
        // be used as pointers.
        call.value = ResolveAddressToken(bytes::load_u32(block, 5));
        call.buffer = static_cast<char*>(ResolveAddressToken(bytes::load_u32(block, 9)));
        if (call.buffer) std::strcpy(call.buffer, "3/5/2002 10:35 AM");
    }
    SettingsCalls().push_back(call);
    return 0;
}

TEST_F(CalendarTest, SettingsWindow_AnswersSettingsAndFormatsValues) {
    SettingsCalls().clear();
    // This must come before a window is set: the client answers -1 by itself and sends nothing.
    EXPECT_EQ(QueryHostSetting(18384), -1);  // no settings window yet: nothing is asked
    EXPECT_TRUE(SettingsCalls().empty());

    WNDCLASSA wc{};
    wc.lpfnWndProc = SettingsWindowProc;
    wc.lpszClassName = "SettingsWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    const HWND settings = CreateWindowExA(0, "SettingsWindow", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    CalendarSettingsHost().setHostWindow(settings);
    EXPECT_EQ(QueryHostSetting(18384), 1);
    // Here the -1 comes from the window, which is why two calls are recorded below.
    EXPECT_EQ(QueryHostSetting(77), -1);
    ASSERT_EQ(SettingsCalls().size(), 2u);
    EXPECT_EQ(bytes::load_i32(SettingsCalls()[0].block.data(), 0), 18384);

    // Fourteen digits and the terminating null.
    const char stamp[15] = "20020305103500";
    char text[100] = "";
    FormatValueViaHost(10, stamp, text, 0);
    ASSERT_EQ(SettingsCalls().size(), 3u);
    // A reference into the vector: another request would add a call and could move the elements,
    // so none is sent while it is in use.
    const SettingsWindowCall& format = SettingsCalls()[2];
    EXPECT_EQ(format.message, 26909u);
    EXPECT_EQ(format.block[4], 10);
    EXPECT_EQ(format.value, stamp);
    EXPECT_EQ(format.buffer, text);
    EXPECT_EQ(bytes::load_i32(format.block.data(), 13), 0);
    EXPECT_STREQ(text, "3/5/2002 10:35 AM");
    // The client is shared by the whole process, so without this later tests would go on asking
    // this window.
    CalendarSettingsHost().setHostWindow(0);
}


TEST_F(CalendarTest, Calendars_ListedWithTheirNames) {
    struct Case {
        LCID locale;
        std::vector<int32_t> ids;
    };
    // Each locale offers calendar 1 first, and the three East Asian ones add a calendar of their
    // own.
    const Case cases[] = {{0x0409, {1}}, {0x0411, {1, 3}}, {0x0404, {1, 4}}, {0x0412, {1, 5}}};
    for (const Case& c : cases) {
        SetSystemLocaleForTests(c.locale);
        EXPECT_EQ(EnumerateCalendars(), 1);
        ASSERT_EQ(EnumeratedCalendarCount(), static_cast<int32_t>(c.ids.size())) << c.locale;
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(EnumeratedCalendarId(static_cast<int32_t>(i)), c.ids[i]);
            EXPECT_STRNE(EnumeratedCalendarName(static_cast<int32_t>(i)), "");
        }
        // An index past the end gives 0, which is no calendar's id.
        EXPECT_EQ(EnumeratedCalendarId(10), 0);
    }
    SetSystemLocaleForTests(0x0409);
    char value[300] = "x";
    // The last argument chooses between measuring (0) and fetching (1). The 18 is the length of
    // "Gregorian Calendar" without its terminating null, unlike FormatDateWithCalendar, whose
    // result counts the null.
    EXPECT_EQ(GetCalendarValue(LOCALE_SYSTEM_DEFAULT, 1, CAL_SCALNAME, value, 0), 18);
    EXPECT_STREQ(value, "x");  // measured only
    EXPECT_EQ(GetCalendarValue(LOCALE_SYSTEM_DEFAULT, 1, CAL_SCALNAME, value, 1), 18);
    EXPECT_STREQ(value, "Gregorian Calendar");
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(CalendarTest, FormatDateWithCalendar_YearsAndMeasuring) {
    struct Case {
        SYSTEMTIME date;
        const char* picture;
        const char* text;
    };
    // One y gives the last two digits without a leading zero, so 2005 becomes "5" and 450 becomes
    // "50"; yy keeps the zero, and yyy already writes the full year.
    const Case cases[] = {
        {Stamp(2005, 3, 5), "yy", "05"},     {Stamp(2005, 3, 5), "y", "5"},    {Stamp(1985, 3, 5), "y", "85"},
        {Stamp(450, 3, 5), "y", "50"},       {Stamp(2005, 3, 5), "yyy", "2005"},
        {Stamp(2002, 3, 5), "dddd, MMMM dd, yyyy", "Tuesday, March 05, 2002"},
        {Stamp(2002, 3, 5), "ddd d MMM 'of' yy", "Tue 5 Mar of 02"},
    };
    for (const Case& c : cases) {
        char text[200] = "";
        EXPECT_EQ(FormatDateWithCalendar(LOCALE_SYSTEM_DEFAULT, 1, &c.date, c.picture, text, sizeof text, 1),
                  static_cast<int32_t>(std::strlen(c.text)) + 1);
        EXPECT_STREQ(text, c.text) << c.picture;
    }
    const SYSTEMTIME day = Stamp(2002, 3, 5);
    char untouched[8] = "keep";
    // An empty picture returns 0 and leaves the buffer alone.
    EXPECT_EQ(FormatDateWithCalendar(LOCALE_SYSTEM_DEFAULT, 1, &day, "", untouched, sizeof untouched, 1), 0);
    EXPECT_STREQ(untouched, "keep");
    // A size of 0 only measures: ten characters and the null make 11.
    EXPECT_EQ(FormatDateWithCalendar(LOCALE_SYSTEM_DEFAULT, 1, &day, "yyyy-MM-dd", untouched, 0, 1), 11);
    EXPECT_STREQ(untouched, "keep");
    // A buffer that is too small receives what fits, still terminated: four characters and the
    // null.
    char cut[5];
    FormatDateWithCalendar(LOCALE_SYSTEM_DEFAULT, 1, &day, "yyyy-MM-dd", cut, sizeof cut, 1);
    EXPECT_STREQ(cut, "2002");
}

TEST_F(CalendarTest, KoreanCalendar_YearShownHigherAndReadBack) {
    SetSystemLocaleForTests(0x0412);
    const SYSTEMTIME day = Stamp(2002, 3, 5);
    char text[200] = "";
    // The Korean year is 2333 higher, so 2002 is written as 4335, and parsing with the same
    // calendar takes the 2333 off again.
    EXPECT_EQ(FormatDateByLocale(day, text, "yyyy", 0, 5), 0);
    EXPECT_STREQ(text, "4335");
    SYSTEMTIME back;
    EXPECT_EQ(ParseDateWithPicture(&back, "yyyy", text, 5), 4);
    EXPECT_EQ(back.wYear, 2002);
    FormatDateByLocale(day, text, "yyyy-MM-dd", 0, 5);
    EXPECT_STREQ(text, "4335-03-05");
    ASSERT_EQ(ParseDateWithPicture(&back, "yyyy-MM-dd", text, 5), 10);
    EXPECT_EQ(back.wYear, 2002);
    EXPECT_EQ(back.wMonth, 3);
    EXPECT_EQ(back.wDay, 5);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(CalendarTest, JapaneseEras_YearInTheEraAndBack) {
    SetSystemLocaleForTests(0x0411);
    SetActiveCodePage(932);  // the era names are Japanese
    const SYSTEMTIME day = Stamp(2000, 5, 15);
    char text[200] = "";
    FormatDateByLocale(day, text, "gg y", 0, 3);
    char heisei[200] = "";
    // A date in the same era supplies the era name, which keeps Japanese text out of the source.
    // The era's year 1 is 1989, so 2000 is year 2000 - 1989 + 1 = 12.
    const SYSTEMTIME sample = Stamp(1990, 1, 1);
    FormatDateByLocale(sample, heisei, "gg", 0, 3);
    EXPECT_EQ(std::string(text), std::string(heisei) + " 12");
    SYSTEMTIME back;
    EXPECT_GT(ParseDateWithPicture(&back, "gg y", text, 3), 0);
    EXPECT_EQ(back.wYear, 2000);
    // Only pictures with an era are offered for input.
    EXPECT_EQ(CountDateFormats(0, 3), 2);
    char picture[kDatePictureBytes] = "";
    GetDateFormatPicture(0, 3, '/', picture, 0);
    EXPECT_STREQ(picture, "gg y/M/d");
    EXPECT_TRUE(presenter_->boxes().empty());
    // The fixture's own SetUp resets the locale but not the code page, so it is put back here.
    SetActiveCodePage(1252);
}

TEST_F(CalendarTest, TaiwanCalendar_EraYearReadBack) {
    SetSystemLocaleForTests(0x0404);
    char text[200] = "";
    FormatDateByLocale(Stamp(2002, 3, 5), text, "yyyy/M/d", 0, 4);
    // The Taiwan year is the western year less 1911, so 2002 is 91, and yyyy does not pad it; the
    // text has six characters.
    EXPECT_STREQ(text, "91/3/5");
    SYSTEMTIME back;
    EXPECT_EQ(ParseDateWithPicture(&back, "yyyy/M/d", text, 4), 6);
    EXPECT_EQ(back.wYear, 2002);
}

TEST_F(CalendarTest, PictureLists_AndYearMonthCaption) {
    // Six numeric pictures, and eleven once the long ones and those with a month name are
    // included.
    EXPECT_EQ(CountDateFormats(0, 1), 6);
    EXPECT_EQ(CountDateFormats(1, 1), 11);
    EXPECT_EQ(EnumerateTimeFormats(), 4);
    char text[200] = "";
    FormatYearMonthCaption(Stamp(2002, 3, 1), text, 1);
    EXPECT_STREQ(text, "March, 2002");
}

TEST_F(CalendarTest, ParseNumericDate_Cases) {
    struct Case {
        const char* text;
        int32_t withTime;
        int32_t order;
        int32_t result;
        int year, month, day, hour, minute;
    };
    // Order 0 is year, month, day; 1 is month, day, year; 2 is day, month, year. Repeated
    // separators and outer spaces are skipped. A missing day, a sign, an empty text or an hour
    // without its minutes gives result 1.
    const Case cases[] = {
        {"2002/03/05", 0, 0, 0, 2002, 3, 5, 0, 0},
        {"2002/03", 0, 0, 1, 0, 0, 0, 0, 0},
        {"05/03/2002", 0, 2, 0, 2002, 3, 5, 0, 0},
        {"03/05/2002", 0, 1, 0, 2002, 3, 5, 0, 0},
        {"  2002//03/05  ", 0, 0, 0, 2002, 3, 5, 0, 0},
        {"2002/03/05 10:35", 1, 0, 0, 2002, 3, 5, 10, 35},
        {"2002/03/05 10", 1, 0, 1, 0, 0, 0, 0, 0},
        {"2002/-3/05", 0, 0, 1, 0, 0, 0, 0, 0},
        {"", 0, 0, 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The nines show that a date read without a time sets hour and minute to 0.
        SYSTEMTIME out = Stamp(9, 9, 9, 9, 9);
        EXPECT_EQ(ParseNumericDate(c.text, static_cast<int32_t>(std::strlen(c.text)), &out, c.withTime,
                                   static_cast<char>(0x80), c.order, static_cast<char>(0x80)),
                  c.result)
            << c.text;
        if (c.result != 0) continue;
        EXPECT_EQ(out.wYear, c.year) << c.text;
        EXPECT_EQ(out.wMonth, c.month) << c.text;
        EXPECT_EQ(out.wDay, c.day) << c.text;
        EXPECT_EQ(out.wHour, c.hour) << c.text;
        EXPECT_EQ(out.wMinute, c.minute) << c.text;
    }
}

TEST_F(CalendarTest, ParseNumberText_Modes) {
    struct Case {
        const char* text;
        int32_t mode;
        int32_t result;
        double value;
        const char* after;
    };
    // Mode 0 takes digits only, mode 1 also commas and a decimal point, and mode -1 a minus sign
    // with decimals. On success the text is rewritten without its commas. An empty text succeeds
    // as 0, which the starting value of -1 below makes visible.
    const Case cases[] = {
        {"1234", 0, 0, 1234, "1234"},      {"1,234.5", 1, 0, 1234.5, "1234.5"}, {"1,234.5", 0, 1, 0, ""},
        {"-12", 0, 1, 0, ""},              {"-12.5", -1, 0, -12.5, "-12.5"},    {"12a", 1, 1, 0, ""},
        {"", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        char text[32];
        std::strcpy(text, c.text);
        double value = -1;
        EXPECT_EQ(ParseNumberText(text, &value, c.mode), c.result) << c.text;
        if (c.result != 0) continue;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_STREQ(text, c.after);
    }
    EXPECT_EQ(IsAllDigits("0123"), 1);
    // No character breaks the rule in an empty text, so callers that need a number must test for
    // emptiness themselves.
    EXPECT_EQ(IsAllDigits(""), 1);
    EXPECT_EQ(IsAllDigits("12 3"), 0);
}

// Every date of the years a process may carry is written and read back by each picture its calendar
// offers, on the locale that offers the calendar; the Taiwan years pass from two digits to three in 2011.
TEST_F(CalendarTest, CalendarPictures_EveryYearFormatsAndParsesBack) {
    struct Case {
        LCID locale;
        int32_t calendar;
    };
    const Case cases[] = {{0x0409, 1}, {0x0404, 4}, {0x0412, 5}};
    for (const Case& c : cases) {
        SetSystemLocaleForTests(c.locale);
        std::vector<std::string> pictures;
        for (int32_t withLong = 0; withLong <= 1; ++withLong)
            for (int32_t i = 0; i < CountDateFormats(withLong, c.calendar); ++i) {
                char picture[kDatePictureBytes] = "";
                GetDateFormatPicture(i, c.calendar, '/', picture, withLong);
                pictures.emplace_back(picture);
            }
        ASSERT_FALSE(pictures.empty()) << c.calendar;
        // The two days cover one-digit and two-digit months and days, which matters for pictures
        // with a single M or d.
        for (int year = 1971; year <= 2035; ++year)
            for (const SYSTEMTIME& day : {Stamp(year, 1, 1), Stamp(year, 11, 28)})
                for (const std::string& picture : pictures) {
                    // A two-digit year reads back within the window that ends in 2029.
                    const bool twoDigits = picture.find("yy") != std::string::npos && picture.find("yyy") == std::string::npos;
                    // In the Taiwan calendar 2030 is year 119, written as 19 and read back as 1911
                    // + 19 = 1930, so the hundred years are lost there just as in the western
                    // calendar.
                    const int expected = twoDigits && year > 2029 ? year - 100 : year;
                    char text[200] = "";
                    ASSERT_EQ(FormatDateByLocale(day, text, picture.c_str(), 0, c.calendar), 0);
                    SYSTEMTIME back{};
                    // The count must equal the text's length; a picture that stopped early could
                    // otherwise pass with the right date.
                    EXPECT_EQ(ParseDateWithPicture(&back, picture.c_str(), text, c.calendar),
                              static_cast<int32_t>(std::strlen(text)))
                        << c.calendar << " " << picture << " " << text;
                    EXPECT_EQ(back.wYear, expected) << c.calendar << " " << picture << " " << text;
                    EXPECT_EQ(back.wMonth, day.wMonth) << c.calendar << " " << picture << " " << text;
                    EXPECT_EQ(back.wDay, day.wDay) << c.calendar << " " << picture << " " << text;
                }
    }
    EXPECT_TRUE(presenter_->boxes().empty());
}

// A Taiwan year of three digits keeps its last two in a two-digit picture.
TEST_F(CalendarTest, TaiwanCalendar_TwoDigitYearOfThreeDigitEraYears) {
    SetSystemLocaleForTests(0x0404);
    struct Case {
        int year;
        const char* picture;
        const char* text;
    };
    // 2021 is year 110 and shows "10", and 2011 is year 100 and shows "00". Only yyyy writes all
    // three digits.
    const Case cases[] = {{2021, "yy", "10"}, {2021, "y", "10"}, {2011, "yy", "00"}, {2002, "yy", "91"},
                          {2021, "yyyy", "110"}, {2035, "yyyy/MM/dd", "124/01/01"}};
    for (const Case& c : cases) {
        char text[200] = "";
        FormatDateByLocale(Stamp(c.year, 1, 1), text, c.picture, 0, 4);
        EXPECT_STREQ(text, c.text) << c.year << " " << c.picture;
    }
}

}  // namespace
