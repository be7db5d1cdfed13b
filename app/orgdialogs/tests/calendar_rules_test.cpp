// Working calendars: the working-time and period checks of the editor, weekdays stored from Sunday
// whatever the locale's first day, and a calendar stored and deleted with its day records.
#include "app/orgdialogs/calendar_rules.h"

#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/locale.h"

#include <cstring>

namespace {

class CalendarRulesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        SetSystemLocaleForTests(0x0409);
        createOrganisation();
        ASSERT_EQ(OpenCalendarTables(), 0);
    }
    void TearDown() override {
        EXPECT_EQ(CloseCalendarTables(), 0);
        OrganisationFixture::TearDown();
    }
};

TEST_F(CalendarRulesTest, WorkingTime_DayAndWeekLimits) {
    struct Case {
        const char *dayH, *dayM, *weekH, *weekM;
        int32_t result;
    };
    const Case cases[] = {
        {"24", "00", "40", "00", 0},    {"24", "01", "40", "00", 224}, {"0", "00", "40", "00", 224},
        {"8", "60", "40", "00", 224},   {"x", "00", "40", "00", 224},  {"8", "00", "168", "00", 0},
        {"8", "00", "168", "01", 225},  {"8", "30", "8", "29", 225},   {"8", "00", "40", "75", 225},
        {"8", "00", "", "00", 225},
    };
    for (const Case& c : cases) {
        int32_t day = -1, week = -1;
        EXPECT_EQ(CheckCalendarWorkingTime(c.dayH, c.dayM, c.weekH, c.weekM, &day, &week), c.result)
            << c.dayH << ":" << c.dayM << " " << c.weekH << ":" << c.weekM;
        if (c.result == 0) {
            EXPECT_EQ(day, std::atoi(c.dayH) * 65536 + std::atoi(c.dayM));
        }
    }
    uint8_t record[312];
    NewCalendarRecord(record, 3);
    EXPECT_EQ(CheckCalendarDayFlags(record), 0);
    std::memset(record + 40, 'N', 7);
    EXPECT_EQ(CheckCalendarDayFlags(record), 227);
}

TEST_F(CalendarRulesTest, Periods_CheckedAndClosedUp) {
    struct Case {
        const char* texts[8];
        int32_t result;
        int32_t faulty;
        int32_t start0;
        int32_t end0;
        int32_t start1;
    };
    const Case cases[] = {
        {{"00:00", "08:00", "", "", "", "", "", ""}, 0, -1, 0x00000001, 0x00080000, 0},
        // An end at midnight ends the day: the whole day of "24 Hours calendar" reads back whole.
        {{"00:00", "00:00", "", "", "", "", "", ""}, 0, -1, 0x00000001, 0x00180000, 0},
        {{"22:00", "00:00", "", "", "", "", "", ""}, 0, -1, 0x00160000, 0x00180000, 0},
        {{"09:00", "09:00", "", "", "", "", "", ""}, 234, 0, 0, 0, 0},
        {{"", "", "08:00", "12:00", "13:00", "17:00", "", ""}, 0, -1, 0x00080000, 0x000C0000, 0x000D0000},
        {{"08:00", "12:00", "11:00", "17:00", "", "", "", ""}, 235, 2, 0, 0, 0},
        {{"23:59", "23:59", "", "", "", "", "", ""}, 234, 0, 0, 0, 0},
        {{"24:00", "", "", "", "", "", "", ""}, 232, 0, 0, 0, 0},
        {{"10:60", "11:00", "", "", "", "", "", ""}, 233, 0, 0, 0, 0},
        {{"ab", "11:00", "", "", "", "", "", ""}, 231, 0, 0, 0, 0},
        {{"", "11:00", "", "", "", "", "", ""}, -1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t starts[4] = {9, 9, 9, 9}, ends[4] = {9, 9, 9, 9}, faulty = -1;
        EXPECT_EQ(ReadCalendarPeriods(c.texts, "HH:mm", starts, ends, &faulty), c.result) << c.texts[0];
        if (c.result != 0) {
            EXPECT_EQ(faulty, c.faulty) << c.texts[0];
            continue;
        }
        EXPECT_EQ(starts[0], c.start0);
        EXPECT_EQ(ends[0], c.end0);
        EXPECT_EQ(starts[1], c.start1);
        EXPECT_EQ(starts[2], 0);
    }
}

TEST_F(CalendarRulesTest, Columns_MapToWeekdaysFromSunday) {
    EXPECT_EQ(CalendarColumnShift(6), 0);  // Sunday first
    EXPECT_EQ(WeekdayOfColumn(0, 0), 0);
    EXPECT_EQ(WeekdayOfColumn(6, 0), 6);
    EXPECT_EQ(CalendarColumnShift(0), 6);  // Monday first: column 0 is Monday, column 6 Sunday
    EXPECT_EQ(WeekdayOfColumn(0, 6), 1);
    EXPECT_EQ(WeekdayOfColumn(6, 6), 0);
    SetSystemLocaleForTests(0x0407);
    EXPECT_EQ(LocaleFirstDayOfWeek(), 0);
    uint8_t record[312];
    NewCalendarRecord(record, 1);
    // Stored by weekday from Sunday whatever the locale: Sunday and Saturday off.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 40), 7), "NWWWWWN");
    EXPECT_EQ(bytes::load_i32(record, 48 + 16 * 1), 0x00080000);  // Monday's first period
    EXPECT_EQ(bytes::load_i32(record, 48), 0);                     // none on Sunday
    EXPECT_EQ(bytes::load_i32(record, 304), 8 * 65536);
    EXPECT_EQ(bytes::load_i32(record, 308), 40 * 65536);
}

TEST_F(CalendarRulesTest, StoreAndDelete_WithTheDayRecords) {
    EXPECT_EQ(CheckCalendarDeletion(0), 20);
    EXPECT_EQ(CheckCalendarDeletion(1), 226);
    uint8_t record[312];
    std::vector<CalendarListEntry> before = ListCalendars();
    NewCalendarRecord(record, 0);
    std::memcpy(record + 4, "Shifts                             ", 35);
    std::vector<CalendarDayItem> days(2);
    days[0].year = 2002, days[0].month = 12, days[0].day = 25, days[0].record[13] = 'N';
    days[1].year = 0, days[1].month = 1, days[1].day = 1, days[1].record[13] = 'N';
    ASSERT_EQ(StoreCalendar(record, true, days), 0);
    const int32_t id = bytes::load_i32(record, 0);
    EXPECT_GT(id, 0);
    EXPECT_EQ(CheckCalendarName("Shifts                             ", id), 0);
    EXPECT_EQ(CheckCalendarName("Shifts                             ", id + 1), 4);
    std::vector<CalendarDayItem> loaded;
    ASSERT_EQ(LoadCalendarDays(id, loaded), 0);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].year + loaded[1].year, 2002);
    EXPECT_STREQ(reinterpret_cast<const char*>(loaded[0].record + 4), loaded[0].year ? "20021225" : "00000101");
    // Saving again replaces the days rather than adding to them.
    days.pop_back();
    ASSERT_EQ(StoreCalendar(record, false, days), 0);
    ASSERT_EQ(LoadCalendarDays(id, loaded), 0);
    EXPECT_EQ(loaded.size(), 1u);
    EXPECT_EQ(ListCalendars().size(), before.size() + 1);
    EXPECT_EQ(CheckCalendarDeletion(id), 0);
    ASSERT_EQ(DeleteCalendar(id), 0);
    ASSERT_EQ(LoadCalendarDays(id, loaded), 0);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(ListCalendars().size(), before.size());
}

}  // namespace
