// Chart dates: moving a date in scale units with its carries and borrows, positions on the time
// axis, cell widths and alignment, and time-axis labels.
#include "app/tables/chart_dates.h"

#include "app/base/org_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ChartDate At(int year, int month, int day, int hour, int minute, int dayNumber) {
    ChartDate d;
    d.year = year;
    d.month = month;
    d.day = day;
    d.hour = hour;
    d.minute = minute;
    d.dayNumber = dayNumber;
    return d;
}

struct MoveCase {
    const char* name;
    ChartDate from;
    int unit;
    int count;  // negative: rewind
    ChartDate to;
};

TEST(ChartDates, AdvanceAndRewindCarryThroughTheCalendar) {
    const MoveCase cases[] = {
        {"31 Jan + 1 day", At(2003, 1, 31, 0, 0, 30), 3, 1, At(2003, 2, 1, 0, 0, 31)},
        {"28 Feb 2004 + 1 day", At(2004, 2, 28, 0, 0, 58), 3, 1, At(2004, 2, 29, 0, 0, 59)},
        {"28 Feb 2003 + 1 day", At(2003, 2, 28, 0, 0, 58), 3, 1, At(2003, 3, 1, 0, 0, 59)},
        {"1900 counts as leap", At(1900, 2, 28, 0, 0, 58), 3, 1, At(1900, 2, 29, 0, 0, 59)},
        {"23:30 + 45 min", At(2003, 5, 10, 23, 30, 129), 1, 45, At(2003, 5, 11, 0, 15, 130)},
        {"31 Jan 2003 + 1 month", At(2003, 1, 31, 0, 0, 30), 5, 1, At(2003, 3, 1, 0, 0, 61)},
        {"1 Jan + 1 week", At(2003, 1, 1, 0, 0, 0), 4, 1, At(2003, 1, 8, 0, 0, 7)},
        {"1 Jan 2004 + 1 quarter", At(2004, 1, 1, 0, 0, 0), 6, 1, At(2004, 4, 1, 0, 0, 91)},
        {"15 Feb + 1 quarter adds nothing", At(2003, 2, 15, 0, 0, 45), 6, 1, At(2003, 2, 15, 0, 0, 45)},
        {"2004 + 1 year", At(2004, 3, 1, 0, 0, 60), 7, 1, At(2005, 3, 1, 0, 0, 426)},
        {"1 Jan 00:00 - 1 h", At(2003, 1, 1, 0, 0, 0), 2, -1, At(2002, 12, 31, 23, 0, -1)},
        {"1 Mar 2004 - 1 month", At(2004, 3, 1, 0, 0, 60), 5, -1, At(2004, 2, 1, 0, 0, 31)},
        {"1 Apr 2004 - 1 quarter", At(2004, 4, 1, 0, 0, 91), 6, -1, At(2004, 1, 1, 0, 0, 0)},
    };
    for (const MoveCase& c : cases) {
        ChartDate d = c.from;
        if (c.count >= 0) AdvanceChartDate(c.unit, c.count, &d);
        else RewindChartDate(c.unit, -c.count, &d);
        EXPECT_EQ(d.year, c.to.year) << c.name;
        EXPECT_EQ(d.month, c.to.month) << c.name;
        EXPECT_EQ(d.day, c.to.day) << c.name;
        EXPECT_EQ(d.hour, c.to.hour) << c.name;
        EXPECT_EQ(d.minute, c.to.minute) << c.name;
        EXPECT_EQ(d.dayNumber, c.to.dayNumber) << c.name;
    }
}

TEST(ChartDates, DecodeSpanAndYearDays) {
    ChartDate d;
    DecodeChartDate(&d, "20040301083000", 2004);
    EXPECT_EQ(d.dayNumber, 60);
    EXPECT_EQ(d.hour, 8);
    EXPECT_EQ(d.minute, 30);
    DecodeChartDate(&d, "20030301083000", 2004);
    EXPECT_EQ(d.dayNumber, 0);  // before the base year

    EXPECT_EQ(DaysInYearSpan(2000, 2002), 731);
    EXPECT_EQ(DaysInYearSpan(2000, 2089), 0);
    EXPECT_EQ(DaysInYearSpan(2000, 2088), DaysInYearSpan(2000, 2044) + DaysInYearSpan(2044, 2088));
    EXPECT_EQ(DaysInYearSpan(2002, 2000), 0);

    const ChartDate noon = At(2004, 3, 1, 12, 30, 60);
    EXPECT_DOUBLE_EQ(DateSpanInScaleUnits(2, noon, 2004), 60 * 24 + 12.5);
    EXPECT_DOUBLE_EQ(DateSpanInScaleUnits(3, noon, 2004), 60.5);
    EXPECT_DOUBLE_EQ(DateSpanInScaleUnits(5, noon, 2004), 2 + (1 + 0.5) / 30);
    EXPECT_DOUBLE_EQ(DateSpanInScaleUnits(6, At(2004, 4, 1, 0, 0, 91), 2004), 1.0);
    EXPECT_DOUBLE_EQ(DateSpanInScaleUnits(3, noon, 2005), 0.0);
    EXPECT_DOUBLE_EQ(DateSpanInScaleUnits(8, noon, 2004), 0.0);
}

TEST(ChartDates, CellWidthsAndAlignment) {
    // 14:00 on a day whose day number mod 7 is 2, week cell, hours of 10 px.
    EXPECT_EQ(ScaleCellWidth(At(2004, 1, 3, 14, 0, 2), 2, 4, 10, 2004), 1060);
    EXPECT_EQ(ScaleCellWidth(At(2004, 2, 20, 0, 0, 50), 3, 5, 4, 2004), 10 * 4);   // 20..29 Feb 2004
    EXPECT_EQ(ScaleCellWidth(At(2004, 1, 1, 0, 0, 0), 3, 6, 1, 2004), 91);        // leap first quarter
    EXPECT_EQ(ScaleCellWidth(At(2003, 8, 1, 0, 0, 212), 5, 7, 10, 2003), 50);     // Aug..Dec
    EXPECT_EQ(ScaleCellWidth(At(2003, 8, 1, 0, 0, 212), 7, 3, 10, 2003), 2);      // no such pair

    ChartDate d = At(2003, 3, 15, 10, 20, 73);
    EXPECT_EQ(AlignToScaleCell(&d, 5, 2), 10 + 24 * 14);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(d.hour, 0);
    EXPECT_EQ(d.minute, 20);  // hours are the lower unit: the minutes stay
    EXPECT_EQ(d.dayNumber, 59);
    d = At(2003, 8, 20, 0, 0, 231);
    EXPECT_EQ(AlignToScaleCell(&d, 6, 5), 1);
    EXPECT_EQ(d.month, 7);
    EXPECT_EQ(d.dayNumber, 200);

    ChartDate left = At(2003, 3, 15, 10, 20, 73);
    AlignChartDateForward(&left, 5);
    EXPECT_EQ(left.month, 4);
    EXPECT_EQ(left.day, 1);
    EXPECT_EQ(left.hour, 0);
    EXPECT_EQ(left.minute, 0);
    EXPECT_EQ(left.dayNumber, 90);
}

TEST(ChartDates, TimeAxisLabels) {
    std::string text;
    ASSERT_TRUE(FormatTimeAxisLabel(0, 0, 0, 1, 8, 2003, 0, 6, 1, &text));
    EXPECT_EQ(text, "3rd Quarter");
    ASSERT_TRUE(FormatTimeAxisLabel(0, 0, 0, 1, 8, 2003, 0, 1, 0, &text));
    EXPECT_EQ(text, " ");
    ASSERT_TRUE(FormatTimeAxisLabel(0, 0, 0, 1, 8, 2003, 0, 5, 1, &text));
    EXPECT_EQ(text, "August");
    ASSERT_TRUE(FormatTimeAxisLabel(0, 0, 0, 1, 11, 2003, 0, 6, 2, &text));
    EXPECT_EQ(text, "Qtr 4");
    ASSERT_TRUE(FormatTimeAxisLabel(0, 0, 0, 5, 8, 2003, 0, 3, 1, &text));
    EXPECT_EQ(text, "5");
    ASSERT_TRUE(FormatTimeAxisLabel(0, 0, 0, 5, 8, 2003, 0, 7, 1, &text));
    EXPECT_EQ(text, "2003");
    ASSERT_TRUE(FormatTimeAxisLabel(0, 0, 0, 5, 8, 2003, 0, 1, 5, &text));
    EXPECT_EQ(text, std::string(41, ' '));
    // Unit and style 0: the date as the program shows date values; 100: with its time of day.
    ResetOrgValues();
    ASSERT_TRUE(FormatTimeAxisLabel(0, 30, 14, 5, 8, 2003, 0, 0, 0, &text));
    EXPECT_EQ(text, "08/05/2003");
    ASSERT_TRUE(FormatTimeAxisLabel(0, 30, 14, 5, 8, 2003, 0, 100, 100, &text));
    EXPECT_EQ(text, "08/05/2003 14:30");
}

}  // namespace
