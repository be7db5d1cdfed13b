// Small text services: complete paths, line breaks for measured drawing, and the UTC records.
#include "app/base/complete_path.h"
#include "app/base/drawing_text.h"
#include "app/base/utc_clock.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/strings.h"

#include <cstring>
#include <ctime>

namespace {

// Covers three unrelated helpers: the test for a complete path, the insertion of line breaks for
// drawing, and the UTC date and time records. Path and break cases run from tables, the measuring
// test needs a device context, and the clock test brackets the calls between two readings of the
// system time.
struct PathCase {
    const char* path;
    int expected;
};

TEST(IsCompletePath, Cases) {
    // Complete means a drive, a colon, a backslash and a file name after the last backslash. An
    // extension is not needed, but "C:\Orgs\" lacks the name, and forward slashes don't count.
    const PathCase cases[] = {
        {"C:\\Orgs\\Sales.org", 1},
        {"C:\\Sales.org", 1},
        {"C:\\Orgs\\README", 1},
        {"C:\\Orgs\\.org", 1},
        {"Sales.org", 0},
        {"\\Orgs\\Sales.org", 0},
        {"C:\\Orgs\\", 0},
        {"C:Sales.org", 0},
        {"C:/Orgs/Sales.org", 0},
        {"", 0},
    };
    for (const PathCase& c : cases) EXPECT_EQ(IsCompletePath(c.path), c.expected) << c.path;
    EXPECT_EQ(IsCompletePath(nullptr), 0);
}

struct BreakCase {
    std::string text;
    int n;
    std::string expected;
};

TEST(InsertDrawingLineBreaks, SingleByteCases) {
    // The first line takes n + 1 characters and the following ones n - 1: with n = 3, "abcdefgh"
    // splits into 4, 2 and 2. A line that is exactly full gets its break even at the end of the
    // text, so "abcd" gains one and "abc" does not.
    const BreakCase cases[] = {
        {"abcdefgh", 3, "abcd\nef\ngh\n"},
        {"abc", 3, "abc"},
        {"abcd", 3, "abcd\n"},
        {"abcdefghij", 5, "abcdef\nghij\n"},
        {"", 3, ""},
    };
    for (const BreakCase& c : cases) EXPECT_EQ(InsertDrawingLineBreaks(c.text, c.n), c.expected) << c.text;
}

using DrawingTextTest = PlatformTest;

TEST_F(DrawingTextTest, InsertDrawingLineBreaks_NeverSplitsADoubleByteCharacter) {
    SetActiveCodePage(932);
    // "ab", then two double-byte characters.
    const std::string text = "ab\x82\xA0\x82\xA1";
    // With n = 2 the first break would fall after three bytes, in the middle of the first
    // double-byte character, so it moves behind the fourth.
    EXPECT_EQ(InsertDrawingLineBreaks(text, 2), "ab\x82\xA0\n\x82\xA1\n");
}

TEST_F(DrawingTextTest, WrapTextForDrawing_PutsTheBrokenTextBackAndMeasuresIt) {
    HDC dc = GetDC(0);
    char text[32] = "abcdefgh";
    RECT one = WrapTextForDrawing(dc, text, sizeof text, 3);
    EXPECT_STREQ(text, "abcd\nef\ngh\n");
    char line[32] = "ab";
    RECT single = WrapTextForDrawing(dc, line, sizeof line, 3);
    // Three lines against one: the rectangle has to grow with the breaks that were inserted.
    EXPECT_GT(one.bottom - one.top, single.bottom - single.top);
    EXPECT_GT(single.right - single.left, 0);

    char tight[6] = "abcde";
    WrapTextForDrawing(dc, tight, sizeof tight, 3);
    // The broken text is longer than the buffer of 6 bytes, so it is cut to five characters and
    // the terminator.
    EXPECT_STREQ(tight, "abcd\n");
    ReleaseDC(0, dc);
}

TEST(UtcClock, Records_HoldTheCurrentUtcDateAndTime) {
    std::time_t before = std::time(nullptr);
    uint8_t date[kUtcDateRecordSize] = {};
    // Filled with 0xFF so that the zero expected in byte 2 must have been written by the call.
    uint8_t time[kUtcTimeRecordSize] = {0xFF, 0xFF, 0xFF, 0xFF};
    GetUtcDate(date);
    GetUtcTime(time);
    std::time_t after = std::time(nullptr);
    std::tm a{}, b{};
    gmtime_r(&before, &a);
    gmtime_r(&after, &b);
    auto dateMatches = [&](const std::tm& t) {
        // The year is a 32-bit number at offset 0, followed by the day and then the month, counted
        // from 1 where tm_mon counts from 0.
        return bytes::load_i32(date, 0) == t.tm_year + 1900 && date[4] == t.tm_mday && date[5] == t.tm_mon + 1;
    };
    auto timeMatches = [&](const std::tm& t) {
        return time[0] == t.tm_min && time[1] == t.tm_hour && time[3] == t.tm_sec;
    };
    // Midnight may pass between the two readings, so either date is accepted.
    EXPECT_TRUE(dateMatches(a) || dateMatches(b));
    // If more than a second went by, the record may lie between both readings and match neither,
    // which is no error.
    EXPECT_TRUE(timeMatches(a) || timeMatches(b) || after - before > 1);
    EXPECT_EQ(time[2], 0);
}

}  // namespace
