// The Gantt print's range texts (in the default locale: month/day/year and hour:minute), the
// dialog "RANGE" that asks for them, the alignment of the range's start to its scale unit, and the
// chart slices of a row page.
#include "app/tables/print_range.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct RangeCase {
    const char* date;
    const char* time;
    int valid;
    const char* packed;  // the date text afterwards
};

TEST(PrintRange, DatesAndTimes_AreCheckedAndPacked) {
    const RangeCase cases[] = {
        {"2/31/2004", "10:00", 0, "2/31/2004"},
        {"2/29/2004", "10:05", 1, "200402291005"},
        {"2/29/2003", "10:05", 0, "2/29/2003"},
        {"2/28/2003", "10:05", 1, "200302281005"},
        {"4/31/2004", "1:00", 0, "4/31/2004"},
        {"3/1/2004", "0:30", 1, "200403010030"},  // hours run from midnight
        {"3/1/2004", "0:0", 1, "200403010000"},    // the dialog's own preset
        {"3/1/2004", "24:60", 1, "200403012460"},
        {"3/1/2004", "24:61", 0, "3/1/2004"},
        {"3/1/2004", "25:00", 0, "3/1/2004"},
        {"3/1/99", "8:15", 1, "199903010815"},
        {"3/1/2051", "8:15", 0, "3/1/2051"},
        {"3/1/1984", "8:15", 0, "3/1/1984"},
        {"13/1/2004", "8:15", 0, "13/1/2004"},
        {"3/1", "8:15", 0, "3/1"},
        {"3/x/2004", "8:15", 0, "3/x/2004"},
        {"3/1/2004", "", 0, "3/1/2004"},
        {"3/1/2004", "7", 1, "200403010700"},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.time);
        char text[31] = {};
        std::strcpy(text, c.date);
        ChartDate d;
        EXPECT_EQ(ParseRangeDateTime(&d, text, c.time), c.valid);
        EXPECT_STREQ(text, c.packed);
        if (c.valid) { EXPECT_EQ(d.year * 10000 + d.month * 100 + d.day, std::atoi(std::string(c.packed, 8).c_str())); }
    }
}

// Base year 2004: 1 January is a Thursday, day number 0.
TEST(PrintRange, WeeksScale_MovesAWednesdayStartToTheNextDayNumberDivisibleBySeven) {
    struct Case { int day, hour, minute, dayNumber; int toDay, toDayNumber; };
    const Case cases[] = {
        {7, 0, 0, 6, 8, 7},       // Wednesday midnight: Thursday
        {14, 10, 30, 13, 15, 14},  // Wednesday morning: Thursday midnight
        {8, 0, 0, 7, 8, 7},       // on a week start already
    };
    for (const Case& c : cases) {
        ChartDate d;
        d.year = 2004, d.month = 1, d.day = c.day, d.hour = c.hour, d.minute = c.minute, d.dayNumber = c.dayNumber;
        AlignChartDateForward(&d, 4);
        EXPECT_EQ(d.dayNumber, c.toDayNumber) << c.day;
        EXPECT_EQ(d.day, c.toDay);
        EXPECT_EQ(d.hour, 0);
        EXPECT_EQ(d.minute, 0);
    }
}

class PrintRangeDialogTest : public PlatformTest {
protected:
    static ChartDate At(int year, int month, int day, int hour, int minute) {
        ChartDate d;
        d.year = year, d.month = month, d.day = day, d.hour = hour, d.minute = minute;
        return d;
    }
    static std::string text(HWND d, int id) {
        char buffer[64] = {};
        GetDlgItemTextA(d, id, buffer, sizeof buffer);
        return buffer;
    }
};

TEST_F(PrintRangeDialogTest, ShowsTheRangeAndHandsBackTheEditedDates) {
    ChartDate start = At(2004, 1, 5, 8, 30), end = At(2004, 3, 1, 17, 0);
    presenter_->onDialog("RANGE", [](HWND d) {
        EXPECT_EQ(text(d, 101), "1/5/2004");
        EXPECT_EQ(text(d, 102), "8:30");
        EXPECT_EQ(text(d, 103), "3/1/2004");
        EXPECT_EQ(text(d, 104), "17:0");
        SetDlgItemTextA(d, 103, "2/29/2004");
        SetDlgItemTextA(d, 104, "24:00");
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(AskPrintRange(0, &start, &end, 3, 2004), IDOK);
    EXPECT_EQ(start.day, 5);
    EXPECT_EQ(start.dayNumber, 4);
    EXPECT_EQ(end.month, 2);
    EXPECT_EQ(end.day, 29);
    EXPECT_EQ(end.hour, 24);
    EXPECT_EQ(end.dayNumber, 59);
}

// A range from midnight to midnight shows "0:0" and is taken with OK as it stands.
TEST_F(PrintRangeDialogTest, APresetMidnightIsTakenAsItStands) {
    ChartDate start = At(2004, 1, 5, 0, 0), end = At(2004, 3, 1, 0, 0);
    presenter_->onDialog("RANGE", [this](HWND d) {
        EXPECT_EQ(text(d, 102), "0:0");
        SendMessageA(d, WM_COMMAND, IDOK, 0);
        if (!presenter_->boxes().empty()) SendMessageA(d, WM_COMMAND, IDCANCEL, 0);  // refused
    });
    EXPECT_EQ(AskPrintRange(0, &start, &end, 3, 2004), IDOK);
    EXPECT_TRUE(presenter_->boxes().empty()) << presenter_->boxes()[0].text;
    EXPECT_EQ(start.hour, 0);
    EXPECT_EQ(end.day, 1);
}

TEST_F(PrintRangeDialogTest, InvalidOrReversedDates_KeepTheDialogOpenWithTheirMessage) {
    ChartDate start = At(2004, 1, 5, 8, 30), end = At(2004, 3, 1, 17, 0);
    std::vector<std::string> seen;
    presenter_->onDialog("RANGE", [&](HWND d) {
        SetDlgItemTextA(d, 101, "2/30/2004");
        SendMessageA(d, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(IsWindow(d));
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 101));
        SetDlgItemTextA(d, 101, "1/5/2004");
        SetDlgItemTextA(d, 103, "1/4/2004");
        SendMessageA(d, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(IsWindow(d));
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 103));
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(AskPrintRange(0, &start, &end, 3, 2004), 0);
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Not a valid format");
    EXPECT_EQ(presenter_->boxes()[1].text, "End date should be grater than Start Date");
    EXPECT_EQ(end.month, 3);  // cancel keeps the dates
}

}  // namespace
