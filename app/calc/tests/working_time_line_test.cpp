// The working-time lines give the stamps of the calendar walk: on the fixture's calendars and on
// generated ones (one to four shifts, touching shifts, shifts the walk does not count, day records
// that make holidays and working days with other shifts), over thousands of drawn steps.
#include "app/calc/calendar/working_time_line.h"
#include "app/calc/tests/calc_fixture.h"

#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFirstDrawnCalendar = 60;
constexpr int32_t kDrawnCalendars = 12;
constexpr int32_t kUnorderedCalendar = 59;  // shifts out of order: only the walk may answer

// Packs minutes of the day as hour and minute, so 615 is 10:15. 1440 gives hour 24, which serves
// as the end of a shift running to midnight.
constexpr int32_t PackedClock(int minutes) { return ((minutes / 60) << 16) | (minutes % 60); }

std::string StampText(Moment m) {
    char text[kStampBytes];
    StampOfMoment(m, text);
    return text;
}

Moment MomentOf(const char* stamp) {
    Moment m = 0;
    EXPECT_TRUE(MomentOfStamp(stamp, &m)) << stamp;
    return m;
}

// Up to four shifts on a quarter-hour grid of the day, in order, some touching; now and then a
// short first shift ending before 01:00, which counts only when a later shift ends at 01:00 or after.
void DrawShifts(std::mt19937& random, int32_t starts[4], int32_t ends[4]) {
    // 16 bytes are all four slots, so a slot that is not drawn stays 00:00-00:00 and means no
    // shift.
    std::memset(starts, 0, 16);
    std::memset(ends, 0, 16);
    const int count = 1 + static_cast<int>(random() % 4);
    int at = static_cast<int>(random() % 2 == 0 ? 0 : 15 * (random() % 40));
    for (int s = 0; s < count && at < 24 * 60; ++s) {
        const int start = at;
        // A shift lasts 15 minutes to 6 hours and is cut at 24:00. Once a start would reach 1440
        // the loop ends, so fewer shifts than count can come out.
        const int end = std::min(24 * 60, start + 15 * (1 + static_cast<int>(random() % 24)));
        starts[s] = PackedClock(start);
        ends[s] = PackedClock(end);
        at = end + (random() % 3 == 0 ? 0 : 15 * static_cast<int>(random() % 12));
    }
}

class WorkingTimeLineTest : public CalcFixture {
protected:
    void SetUp() override {
        CalcFixture::SetUp();
        // The fixed seed lets a failure be repeated. One generator feeds all calendars, so an
        // added or moved draw changes everything drawn after it.
        std::mt19937 random(20240108);
        for (int32_t c = 0; c < kDrawnCalendars; ++c) {
            std::vector<uint8_t> r(312, 0);
            bytes::store_i32(r.data(), 0, kFirstDrawnCalendar + c);
            for (uint32_t d = 0; d < 7; ++d) {
                r[40 + d] = random() % 10 < 7 ? 'W' : 'N';
                int32_t starts[4], ends[4];
                DrawShifts(random, starts, ends);
                for (uint32_t s = 0; s < 4; ++s) {
                    bytes::store_i32(r.data(), 48 + 16 * d + 4 * s, starts[s]);
                    bytes::store_i32(r.data(), 160 + 16 * d + 4 * s, ends[s]);
                }
            }
            // Without one certain working weekday a drawn calendar could be free all week, and the
            // later check that drawn calendars are served from their lines might fail.
            r[40 + random() % 7] = 'W';  // a week with work
            // The lengths of the day, 4 to 11 hours, and of the week, 20 to 49, are drawn apart
            // from the shifts. Converting days or weeks by the shift times would therefore show
            // up.
            bytes::store_i32(r.data(), 304, PackedClock(60 * static_cast<int>(4 + random() % 8)));
            bytes::store_i32(r.data(), 308, PackedClock(60 * static_cast<int>(20 + random() % 30)));
            ASSERT_EQ(addOrgRecord(8, r), 0);
            for (int k = 0; k < 40; ++k) {
                std::vector<uint8_t> day(46, 0);
                bytes::store_i32(day.data(), 0, kFirstDrawnCalendar + c);
                // The 8 digits start at byte 4 and the terminator lands on byte 12, just before
                // the letter at 13. Days stop at 28, so the date exists in whichever month is
                // drawn.
                std::snprintf(reinterpret_cast<char*>(day.data()) + 4, 9, "2024%02d%02d", 1 + static_cast<int>(random() % 12),
                              1 + static_cast<int>(random() % 28));
                day[13] = random() % 2 == 0 ? 'W' : 'N';
                int32_t starts[4], ends[4];
                DrawShifts(random, starts, ends);
                for (uint32_t s = 0; s < 4; ++s) {
                    // A day record has one set of slots, four starts from byte 14 and four ends
                    // from byte 30, with no stride per weekday.
                    bytes::store_i32(day.data(), 14 + 4 * s, starts[s]);
                    bytes::store_i32(day.data(), 30 + 4 * s, ends[s]);
                }
                ASSERT_EQ(addOrgRecord(9, day), 0);
            }
        }
        std::vector<uint8_t> r(312, 0);
        bytes::store_i32(r.data(), 0, kUnorderedCalendar);
        std::memcpy(r.data() + 40, "NWWWWWN", 7);
        for (uint32_t d = 0; d < 7; ++d) {
            // The afternoon takes the first slot and the morning the second, so counting work slot
            // by slot would run backwards in time.
            bytes::store_i32(r.data(), 48 + 16 * d, PackedClock(13 * 60));
            bytes::store_i32(r.data(), 160 + 16 * d, PackedClock(17 * 60));
            bytes::store_i32(r.data(), 48 + 16 * d + 4, PackedClock(8 * 60));
            bytes::store_i32(r.data(), 160 + 16 * d + 4, PackedClock(12 * 60));
        }
        bytes::store_i32(r.data(), 304, PackedClock(8 * 60));
        bytes::store_i32(r.data(), 308, PackedClock(40 * 60));
        ASSERT_EQ(addOrgRecord(8, r), 0);
    }
};

TEST_F(WorkingTimeLineTest, MomentsAndStamps) {
    // A day past the month's end is carried, so 32 January reads as 1 February, and a date without
    // a time means midnight. Texts too short for a date and years before 1900 are refused.
    struct Case { const char* stamp; bool ok; const char* back; } cases[] = {
        {"20240108080000", true, "20240108080000"},
        {"19000101000000", true, "19000101000000"},
        {"99991231235959", true, "99991231235959"},
        {"20240229123456", true, "20240229123456"},
        {"20240132080000", true, "20240201080000"},  // carried as the calendar carries it
        {"20240108", true, "20240108000000"},
        {"", false, ""},
        {"9", false, ""},
        {"00000000000000", false, ""},
        {"18991231235959", false, ""},
    };
    for (const Case& c : cases) {
        Moment m = 0;
        EXPECT_EQ(MomentOfStamp(c.stamp, &m), c.ok) << c.stamp;
        if (c.ok) {
            EXPECT_EQ(StampText(m), c.back) << c.stamp;
        }
    }
    // The two special moments have short texts that work one way only: the table above shows that
    // neither an empty text nor 9 can be read back.
    EXPECT_EQ(StampText(kNoMoment), "");
    EXPECT_EQ(StampText(kLastMoment), "9");

    // One writer over many stamps, days far apart among them, gives each stamp's own text.
    StampWriter writer;
    const char* stamps[] = {"20240108080000", "20250603163000", "20240108235959", "19000101000000",
                            "20250603000001", "99991231235959", "20240108080000", "20260816120000"};
    // The second round begins right after the writer has written kLastMoment, so the short text
    // must not affect the full stamps that follow.
    for (int round = 0; round < 2; ++round) {
        for (const char* stamp : stamps) {
            char text[kStampBytes];
            std::memset(text, 'x', sizeof text);
            writer.write(MomentOf(stamp), text);
            // Compares the whole buffer, terminator included. A byte the writer skipped would
            // still hold the x.
            EXPECT_EQ(std::string(text, kStampBytes), std::string(stamp) + '\0') << stamp;
        }
        char text[kStampBytes];
        writer.write(kLastMoment, text);
        EXPECT_EQ(std::string(text), "9");
    }
}

TEST_F(WorkingTimeLineTest, StepsGiveTheWalksStamps) {
    // The lines are built on walk and may load calendars into it. The expected stamps come from a
    // separate object, so the two sides cannot disturb each other.
    WorkingCalendar walk(CalendarInstance::CriticalPath);
    WorkingCalendar reference(CalendarInstance::CriticalPath);
    WorkingTimeLines lines(walk);
    std::vector<int32_t> calendars = {kOfficeCalendar, kSplitCalendar, kShortDayCalendar, kIdleCalendar,
                                      kUnorderedCalendar, 1, 999};
    for (int32_t c = 0; c < kDrawnCalendars; ++c) calendars.push_back(kFirstDrawnCalendar + c);
    std::mt19937 random(7);
    // The 500 days drawn from here reach to 14 March 2025, so steps start before, within and after
    // 2024, the year of the drawn day records.
    const int64_t firstDay = DayNumberOfDate(2023, 11, 1);
    int32_t steps = 0;
    for (int32_t calendar : calendars) {
        reference.Load(calendar);
        // A calendar without work sends every step to the walk, which searches ten years each time.
        const int count = calendar == kIdleCalendar ? 10 : 1500;
        for (int i = 0; i < count; ++i, ++steps) {
            char from[kStampBytes] = {}, expected[kStampBytes] = {};
            int64_t year = 0, month = 0, day = 0;
            DateOfDayNumber(firstDay + static_cast<int64_t>(random() % 500), year, month, day);
            // Often on a quarter hour, where shifts begin and end.
            const int second = random() % 3 == 0 ? static_cast<int>(random() % 86400) : 900 * static_cast<int>(random() % 96);
            std::snprintf(from, sizeof from, "%04d%02d%02d%02d%02d%02d", static_cast<int>(year), static_cast<int>(month),
                          static_cast<int>(day), second / 3600, second / 60 % 60, second % 60);
            const Moment at = MomentOf(from);
            const int op = static_cast<int>(random() % 5);
            // Hours in the main, with one draw in six taking a unit from 0 to 4, and now and then
            // 9, an unknown unit that counts as no time.
            const uint8_t unit = static_cast<uint8_t>(random() % 6 == 0 ? random() % 5 : random() % 50 == 0 ? 9 : 2);
            // A fifth of the amounts are exactly 0, which only aligns the stamp. The rest run from
            // -10 to 30 in quarters, so adding and subtracting both meet negative amounts.
            const float value = random() % 5 == 0 ? 0.0f : static_cast<float>(static_cast<int>(random() % 161) - 40) / 4.0f;
            Moment got = 0;
            // ApplyScheduleRule rewrites its argument, so expected has to start out as the given
            // stamp.
            std::strcpy(expected, from);
            switch (op) {
            case 0:
                reference.AddWorkingTime(from, value, unit, expected);
                got = lines.add(calendar, at, value, unit);
                break;
            case 1:
                reference.SubtractWorkingTime(from, value, unit, expected);
                got = lines.subtract(calendar, at, value, unit);
                break;
            // Op 2 aligns forward, and ops 3 and 4 both align backward.
            default: {
                const int32_t direction = op == 2 ? 0 : 1;
                reference.ApplyScheduleRule(expected, 0, "", direction);
                got = lines.applyScheduleRule(calendar, at, 0, "", direction);
                break;
            }
            }
            ASSERT_EQ(StampText(got), std::string(expected))
                << "calendar " << calendar << " from " << from << " op " << op << " value " << value << " unit " << int(unit);
        }
    }
    // 18 calendars with 1500 steps and the idle one with 10 make 27010. The loop after this makes
    // sure that the lines really answered, since falling back to the walk each time would also
    // give matching stamps.
    EXPECT_EQ(steps, 1500 * static_cast<int>(calendars.size() - 1) + 10);
    // The lines answered, but where the walk had to.
    for (int32_t calendar : calendars)
        EXPECT_EQ(lines.servesFromLine(calendar), calendar != kUnorderedCalendar && calendar != kIdleCalendar) << calendar;
}

// A run asks for the same steps again and again: asked again, out of order and among thousands of
// others, a step gives the walk's stamp each time, as does a stamp written again.
TEST_F(WorkingTimeLineTest, StepsAskedAgainGiveTheWalksStamps) {
    WorkingCalendar walk(CalendarInstance::CriticalPath);
    WorkingCalendar reference(CalendarInstance::CriticalPath);
    // One set of lines serves both calendars, so an answer kept for the office calendar would be
    // noticed if it came back for the split one.
    WorkingTimeLines lines(walk);
    StampWriter writer;
    std::mt19937 random(11);
    const int64_t firstDay = DayNumberOfDate(2024, 1, 1);
    for (int32_t calendar : {kOfficeCalendar, kSplitCalendar}) {
        reference.Load(calendar);
        // The expected stamps are all drawn from the walk before the rounds begin, so the rounds
        // ask nothing but the lines.
        struct Step { Moment at; int op; float hours; std::string expected; };
        std::vector<Step> drawn;
        // Half hours of forty days and whole or half hours of work: few distinct steps, met often.
        for (int i = 0; i < 3000; ++i) {
            // A moment counts seconds: day number * 86400 plus the time of day. 40 days of 48 half
            // hours are 1920 moments, so 3000 draws are bound to repeat some of them.
            const Moment at = (firstDay + static_cast<int64_t>(random() % 40)) * 86400 + 1800 * static_cast<int64_t>(random() % 48);
            const int op = static_cast<int>(random() % 4);
            const float hours = static_cast<float>(static_cast<int>(random() % 41) - 8) / 2.0f;
            char from[kStampBytes], expected[kStampBytes] = {};
            StampOfMoment(at, from);
            std::strcpy(expected, from);
            if (op == 0) reference.AddWorkingTime(from, hours, duration_unit::Hours, expected);
            if (op == 1) reference.SubtractWorkingTime(from, hours, duration_unit::Hours, expected);
            if (op >= 2) reference.ApplyScheduleRule(expected, 0, "", op - 2);
            drawn.push_back({at, op, hours, expected});
        }
        for (int round = 0; round < 3; ++round) {
            for (size_t k = 0; k < drawn.size(); ++k) {
                // The middle round runs backwards, so steps are asked after other neighbours than
                // in the first round.
                const Step& s = drawn[round == 1 ? drawn.size() - 1 - k : k];
                const Moment got = s.op == 0   ? lines.add(calendar, s.at, s.hours, duration_unit::Hours)
                                   : s.op == 1 ? lines.subtract(calendar, s.at, s.hours, duration_unit::Hours)
                                               : lines.applyScheduleRule(calendar, s.at, 0, "", s.op - 2);
                char text[kStampBytes];
                writer.write(got, text);
                ASSERT_EQ(std::string(text), s.expected)
                    << "calendar " << calendar << " round " << round << " from " << StampText(s.at) << " op " << s.op << " hours " << s.hours;
            }
        }
    }
}

// A run carries each time's offset from the step that gave it into the next step from it: chains
// of steps, each from the last one's result with its offset, give the walk's stamps and offsets that
// say the same as the moments (two moments of one offset are one working moment).
TEST_F(WorkingTimeLineTest, StepsFromCarriedOffsetsGiveTheWalksStamps) {
    WorkingCalendar walk(CalendarInstance::CriticalPath);
    WorkingCalendar reference(CalendarInstance::CriticalPath);
    WorkingTimeLines lines(walk);
    std::mt19937 random(13);
    std::vector<int32_t> calendars = {kOfficeCalendar, kSplitCalendar, kShortDayCalendar, kUnorderedCalendar, 999};
    for (int32_t c = 0; c < kDrawnCalendars; ++c) calendars.push_back(kFirstDrawnCalendar + c);
    const int64_t firstDay = DayNumberOfDate(2024, 1, 1);
    int32_t known = 0;
    for (int32_t calendar : calendars) {
        reference.Load(calendar);
        WorkingTimeLines::Line* line = lines.line(calendar);
        for (int chain = 0; chain < 40; ++chain) {
            Moment at = (firstDay + static_cast<int64_t>(random() % 60)) * 86400 + 900 * static_cast<int64_t>(random() % 96);
            // The first step of a chain has no offset to start from and must work from the moment
            // alone. Each later step is handed what the step before it left here.
            int64_t offset = WorkingTimeLines::kUnknownOffset;
            std::vector<std::pair<Moment, int64_t>> met;
            for (int step = 0; step < 25; ++step) {
                const int op = static_cast<int>(random() % 4);
                const float hours = static_cast<float>(static_cast<int>(random() % 33) - 8) / 4.0f;
                const int64_t seconds = WorkingTimeLines::secondsOf(line, hours, duration_unit::Hours);
                char from[kStampBytes], expected[kStampBytes] = {};
                StampOfMoment(at, from);
                std::strcpy(expected, from);
                if (op == 0) {
                    reference.AddWorkingTime(from, hours, duration_unit::Hours, expected);
                    // The new moment and its offset have to move together. An offset left over
                    // from an earlier moment would start the next step from the wrong place.
                    at = lines.add(line, at, &offset, seconds, hours, duration_unit::Hours);
                } else if (op == 1) {
                    reference.SubtractWorkingTime(from, hours, duration_unit::Hours, expected);
                    at = lines.subtract(line, at, &offset, seconds, hours, duration_unit::Hours);
                } else {
                    reference.ApplyScheduleRule(expected, 0, "", op - 2);
                    at = lines.applyScheduleRule(line, at, &offset, 0, "", op - 2);
                }
                ASSERT_EQ(StampText(at), std::string(expected))
                    << "calendar " << calendar << " from " << from << " op " << op << " hours " << hours;
                // No offset came back, so there is nothing to compare. The chain still goes on
                // from this moment, which also tests a step that starts without an offset in
                // mid-chain.
                if (offset == WorkingTimeLines::kUnknownOffset) continue;
                ++known;
                // This checks both directions: equal offsets must mean one working moment, and
                // different offsets must mean that work lies between. In the office calendar 16:00
                // and 08:00 the next morning have to share an offset.
                for (const auto& [moment, momentOffset] : met)
                    ASSERT_EQ(momentOffset == offset, lines.sameWorkingMoment(line, moment, at))
                        << "calendar " << calendar << " " << StampText(moment) << " " << StampText(at);
                met.emplace_back(at, offset);
            }
        }
    }
    // The line answered with offsets but where the walk had to.
    EXPECT_GT(known, 40 * 25 * 12);
}

TEST_F(WorkingTimeLineTest, SameWorkingMomentAcrossEndsAndStarts) {
    WorkingCalendar walk(CalendarInstance::CriticalPath);
    WorkingTimeLines lines(walk);
    // Two moments are the same when no working time lies between them. Nothing is worked from
    // 16:00 to 08:00 the next morning, but from 15:59:59 one second is, and at 13:00:01 one second
    // of the afternoon is already done. The last row asks about two equal moments in a calendar
    // that has no usable line.
    struct Case { int32_t calendar; const char *a, *b; bool same; } cases[] = {
        {kOfficeCalendar, "20240108160000", "20240109080000", true},   // evening and next morning
        {kOfficeCalendar, "20240109160000", "20240111080000", true},   // over Wednesday's holiday
        {kOfficeCalendar, "20240112170000", "20240114100000", true},   // to the working Sunday
        {kSplitCalendar, "20240108120000", "20240108130000", true},    // the lunch gap
        {kSplitCalendar, "20240108120000", "20240108130001", false},
        {kOfficeCalendar, "20240108155959", "20240109080000", false},
        {kUnorderedCalendar, "20240108120000", "20240108120000", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lines.sameWorkingMoment(c.calendar, MomentOf(c.a), MomentOf(c.b)), c.same) << c.a << " " << c.b;
}

TEST_F(WorkingTimeLineTest, ScheduleRulesAreTheWalks) {
    WorkingCalendar walk(CalendarInstance::CriticalPath);
    WorkingTimeLines lines(walk);
    // The inputs and stamps are rows of the ScheduleRules test of the calendar itself, so a change
    // to the rules there has to be carried over here.
    EXPECT_EQ(StampText(lines.applyScheduleRule(kOfficeCalendar, MomentOf("20240116090000"), 4, "1", 0)), "20240122080000");
    EXPECT_EQ(StampText(lines.applyScheduleRule(kOfficeCalendar, MomentOf("20240108120000"), 3, "1000", 0)), "20240109100000");
    EXPECT_EQ(StampText(lines.applyScheduleRule(kOfficeCalendar, MomentOf("20240106120000"), 1, "0101", 1)), "20240105160000");
}

TEST_F(WorkingTimeLineTest, EndsOfTheYearsGiveTheWalksAnswer) {
    WorkingCalendar walk(CalendarInstance::CriticalPath);
    WorkingCalendar reference(CalendarInstance::CriticalPath);
    WorkingTimeLines lines(walk);
    reference.Load(kOfficeCalendar);
    // Two rows leave the valid years and two just stay inside. On 30 December 9999, 15:00 + 2
    // hours takes 1 hour that day and 1 on the 31st, ending at 09:00, while 8 hours from 15:00 on
    // the 31st would need the year 10000. There the lines must give the walk's answer, the
    // unchanged starting stamp.
    struct Case { const char* from; float hours; } cases[] = {
        {"99991231150000", 8}, {"99991230150000", 2}, {"19000101090000", -8}, {"19000102090000", -2},
    };
    for (const Case& c : cases) {
        char expected[kStampBytes] = {};
        reference.AddWorkingTime(c.from, c.hours, duration_unit::Hours, expected);
        EXPECT_EQ(StampText(lines.add(kOfficeCalendar, MomentOf(c.from), c.hours, duration_unit::Hours)), expected) << c.from;
    }
}

}  // namespace
