// Durations in the tables' display units under the working and the plain calendar, the calendar
// message, and values as localised text.
#include "libs/simtables/value_units.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/locale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class ValueUnitsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SetSystemLocaleForTests(0x0409);
        TablesWorkingCalendar() = WorkingCalendar{};
    }
    void TearDown() override {
        TablesWorkingCalendar() = WorkingCalendar{};
        SetSystemLocaleForTests(0);
        PlatformTest::TearDown();
    }
};

std::string Shown(double value) { return FormatValue(static_cast<float>(value)); }

TEST_F(ValueUnitsTest, SevenThousandTwoHundredSecondsInEachUnit) {
    struct Case {
        int16_t unit;
        const char* work;
        const char* calendar;
        const char* letter;
    };
    const Case cases[] = {
        {10, "0.05000", "0.01190", "w"},
        {20, "0.25000", "0.08333", "d"},
        {30, "2.00000", "2.00000", "h"},
        {40, "120.00000", "120.00000", "m"},
        {50, "7,200.00000", "7,200.00000", "s"},
        {66, "0.00000", "0.00000", "%"},
        {11, "0.00000", "0.00000", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shown(SecondsToWorkUnit(c.unit, 7200.0f)), c.work) << c.unit;
        EXPECT_EQ(Shown(SecondsToCalendarUnit(c.unit, 7200.0f)), c.calendar) << c.unit;
        std::string text = "x";
        AppendUnitLetter(c.unit, text);
        EXPECT_EQ(text, std::string("x") + c.letter);
    }
}

TEST_F(ValueUnitsTest, UnitChangesGoThroughSecondsAndBack) {
    // Tasks shown in seconds, changed to minutes: 120 s is 2 min; a throughput of 6 a second is
    // 360 a minute (converted the other way round, with 1/60 in single precision).
    EXPECT_DOUBLE_EQ(SecondsToWorkUnit(40, static_cast<float>(WorkUnitToSeconds(50, 120.0))), 2.0);
    EXPECT_EQ(Shown(WorkUnitToSeconds(40, SecondsToWorkUnitSingle(50, 6.0f))), "360.00000");
    // 1 s to weeks and back stays 1 s.
    const double weeks = SecondsToWorkUnit(10, 1.0f);
    EXPECT_NEAR(WorkUnitToSeconds(10, weeks), 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(WorkUnitToSeconds(20, 1.0), 8 * 3600.0);
    EXPECT_DOUBLE_EQ(WorkUnitToSeconds(10, 1.0), 40 * 3600.0);
    EXPECT_DOUBLE_EQ(WorkUnitToSeconds(99, 1.0), 0.0);
}

TEST_F(ValueUnitsTest, CalendarWordSetsHoursPerDayAndDaysPerWeek) {
    struct Case {
        uint32_t word;
        bool taken;
        float hoursPerDay;
        float daysPerWeek;
    };
    const Case cases[] = {
        {(40u << 16) | 8u, true, 8.0f, 5.0f},
        {(36u << 16) | 8u, true, 8.0f, 4.5f},
        {(40u << 16) | 0u, false, 8.0f, 4.5f},  // no hours a day: ignored, no division by 0
        {(0u << 16) | 8u, false, 8.0f, 4.5f},
        {(0xFFFFu << 16) | 0xFFFFu, true, 65535.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetWorkingCalendarWord(c.word), c.taken) << c.word;
        EXPECT_FLOAT_EQ(TablesWorkingCalendar().hoursPerDay, c.hoursPerDay) << c.word;
        EXPECT_FLOAT_EQ(TablesWorkingCalendar().daysPerWeek, c.daysPerWeek) << c.word;
    }
    SetWorkingCalendarWord((36u << 16) | 8u);
    EXPECT_EQ(Shown(SecondsToWorkUnit(10, 7200.0f)), "0.05556");
}

TEST_F(ValueUnitsTest, FormatValueKeepsSignsAndLeavesLongTextsAsPrinted) {
    EXPECT_EQ(Shown(1234.5), "1,234.50000");
    EXPECT_EQ(Shown(-1234.5), "-1,234.50000");
    EXPECT_EQ(Shown(0.0), "0.00000");
    char printed[64];
    std::snprintf(printed, sizeof printed, "%0.5f", static_cast<double>(2e10f));
    EXPECT_EQ(Shown(2e10), printed);
    SetSystemLocaleForTests(0x0407);
    EXPECT_EQ(Shown(1234.5), "1.234,50000");
}

}  // namespace
