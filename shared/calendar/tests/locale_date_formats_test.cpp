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

class CalendarTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SetSystemLocaleForTests(0x0409);
    }
};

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

TEST_F(CalendarTest, IsInvalidDateTime_Ranges) {
    struct Case {
        SYSTEMTIME value;
        int32_t kind;
        int32_t invalid;
    };
    const Case cases[] = {
        {Stamp(1970, 12, 31), 0, 1},  {Stamp(1971, 1, 1), 0, 0},   {Stamp(2035, 12, 31), 0, 0},
        {Stamp(2036, 1, 1), 0, 0},    {Stamp(9999, 12, 31), 0, 0}, {Stamp(10000, 1, 1), 0, 1},
        {Stamp(2002, 2, 31), 0, 0},   {Stamp(2002, 0, 5), 0, 1},   {Stamp(2002, 13, 5), 0, 1},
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

TEST_F(CalendarTest, DatePictures_WithSeparatorsAndFallbacks) {
    struct Case {
        int32_t index;
        char separator;
        int32_t withLong;
        const char* picture;
    };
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
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(CalendarTest, TimePictures_TakeTheChosenSeparator) {
    char picture[kDatePictureBytes] = "";
    GetTimeFormatPicture(2, '.', picture);
    EXPECT_STREQ(picture, "H.mm.ss");
    GetTimeFormatPicture(99, static_cast<char>(0x80 | '.'), picture);
    EXPECT_STREQ(picture, "h:mm:ss tt");
}

TEST_F(CalendarTest, UnsupportedCalendar_ShowsTheNoticeAndFallsBackToTheFirst) {
    EXPECT_EQ(IsCalendarSupported(1), 1);
    EXPECT_EQ(IsCalendarSupported(0), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    for (int32_t calendar : {6, 8, 3}) EXPECT_EQ(IsCalendarSupported(calendar), 0) << calendar;
    ASSERT_EQ(presenter_->boxes().size(), 3u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Notice");
    EXPECT_EQ(presenter_->boxes()[0].text,
              "The default calendar for this mode is not supported  on current system locale");
    char picture[kDatePictureBytes] = "";
    GetDateFormatPicture(0, 0, '/', picture, 0);
    EXPECT_STREQ(picture, "M/d/yyyy");
}

struct DateCase {
    const char* picture;
    const char* text;
    int32_t read;
    int year;
    int month;
    int day;
};

TEST_F(CalendarTest, ParseDateWithPicture_Cases) {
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
        SYSTEMTIME out = Stamp(1, 1, 1, 9, 9, 9);
        char text[64] = "";
        std::strcpy(text, c.text);
        EXPECT_EQ(ParseDateWithPicture(&out, c.picture, text, 1), c.read);
        if (c.read == 0) continue;
        EXPECT_EQ(out.wYear, c.year);
        EXPECT_EQ(out.wMonth, c.month);
        EXPECT_EQ(out.wDay, c.day);
        EXPECT_EQ(out.wHour, 0);
    }
}

struct TimeCase {
    const char* picture;
    const char* text;
    int32_t read;
    int hour;
    int minute;
    int second;
};

TEST_F(CalendarTest, ParseTimeText_Cases) {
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
        ParseDateText(text, rest, date, "M/d/yyyy", "h:mm:ss tt", static_cast<int32_t>(std::strlen(text)), 1, 1);
        EXPECT_STREQ(date, c.date);
        EXPECT_STREQ(rest, c.rest);
    }
}

// ---- The settings window ----

struct SettingsWindowCall {
    UINT message;
    std::array<uint8_t, 20> block;
    const void* value;
    char* buffer;
};

std::vector<SettingsWindowCall>& SettingsCalls() {
    static std::vector<SettingsWindowCall> calls;
    return calls;
}

LRESULT SettingsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 2067 && message != 26909) return DefWindowProcA(window, message, wParam, lParam);
    auto* block = reinterpret_cast<uint8_t*>(lParam);
    SettingsWindowCall call{message, {}, nullptr, nullptr};
    std::memcpy(call.block.data(), block, 20);
    if (message == 2067) bytes::store_i32(block, 4, bytes::load_i32(block, 0) == 18384 ? 1 : -1);
    if (message == 26909) {
        call.value = ResolveAddressToken(bytes::load_u32(block, 5));
        call.buffer = static_cast<char*>(ResolveAddressToken(bytes::load_u32(block, 9)));
        if (call.buffer) std::strcpy(call.buffer, "3/5/2002 10:35 AM");
    }
    SettingsCalls().push_back(call);
    return 0;
}

TEST_F(CalendarTest, SettingsWindow_AnswersSettingsAndFormatsValues) {
    SettingsCalls().clear();
    EXPECT_EQ(QueryHostSetting(18384), -1);  // no settings window yet: nothing is asked
    EXPECT_TRUE(SettingsCalls().empty());

    WNDCLASSA wc{};
    wc.lpfnWndProc = SettingsWindowProc;
    wc.lpszClassName = "SettingsWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    const HWND settings = CreateWindowExA(0, "SettingsWindow", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    CalendarSettingsHost().setHostWindow(settings);
    EXPECT_EQ(QueryHostSetting(18384), 1);
    EXPECT_EQ(QueryHostSetting(77), -1);
    ASSERT_EQ(SettingsCalls().size(), 2u);
    EXPECT_EQ(bytes::load_i32(SettingsCalls()[0].block.data(), 0), 18384);

    const char stamp[15] = "20020305103500";
    char text[100] = "";
    FormatValueViaHost(10, stamp, text, 0);
    ASSERT_EQ(SettingsCalls().size(), 3u);
    const SettingsWindowCall& format = SettingsCalls()[2];
    EXPECT_EQ(format.message, 26909u);
    EXPECT_EQ(format.block[4], 10);
    EXPECT_EQ(format.value, stamp);
    EXPECT_EQ(format.buffer, text);
    EXPECT_EQ(bytes::load_i32(format.block.data(), 13), 0);
    EXPECT_STREQ(text, "3/5/2002 10:35 AM");
    CalendarSettingsHost().setHostWindow(0);
}

}  // namespace
