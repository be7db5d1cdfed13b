// The employee file as read before anything is written: the code-page line, the header, the last
// line without a line break, repeated fields split at tabs, and the line a control byte stops at.
#include "libs/employeeimport/staff_file.h"

#include <gtest/gtest.h>

namespace {

TEST(StaffFileTest, LinesFieldsAndTheirEnds) {
    struct Case {
        const char* what;
        std::string content;
        int32_t orgCodePage;
        // As the cases show, 0 means the file was read, 1 another code page, 2 no header and 3 a
        // control byte.
        int32_t status;
        // Counts the lines of the file from 1, with the code-page line and the header included; it
        // is 0 when no control byte stopped the reading.
        int32_t stoppedAt;
        std::vector<std::string> userIds;  // field 1 of every line read
    };
    // The "x" fills field 0, so that the user id lands in field 1. In the control byte case ann's
    // line precedes the bad one, yet no lines are expected: what was read before the stop is
    // dropped.
    const Case cases[] = {
        {"header only", "head\r\n", 1252, 0, 0, {}},
        {"last line without a break", "head\r\nx\tann\r\nx\tbob", 1252, 0, 0, {"ann", "bob"}},
        {"blank lines skipped", "head\n\n\nx\t ann \n\r\n", 1252, 0, 0, {"ann"}},
        {"code page of the organisation", "CODEPAGE 850 \r\nhead\nx\tann\n", 850, 0, 0, {"ann"}},
        {"code page 1252 everywhere", "CODEPAGE 1252\nhead\nx\tann\n", 437, 0, 0, {"ann"}},
        {"another code page", "CODEPAGE 850 \r\nhead\nx\tann\n", 1252, 1, 0, {}},
        {"no header", "\r\n\n", 1252, 2, 0, {}},
        {"empty file", "", 1252, 2, 0, {}},
        {"control byte", "head\nx\tann\nx\tb\x01ob\nx\tcid\n", 1252, 3, 3, {}},
        {"control byte after the code page", "CODEPAGE 1252\nhead\nx\x07\n", 1252, 3, 3, {}},
        {"a lone carriage return keeps the next line whole", "head\rx\tann\ry\tbob\n", 1252, 0, 0, {"ann", "bob"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StaffFile file = ReadStaffFile(c.content, c.orgCodePage);
        EXPECT_EQ(file.status, c.status);
        EXPECT_EQ(file.stoppedAtLine, c.stoppedAt);
        std::vector<std::string> ids;
        for (const auto& line : file.lines) ids.push_back(StaffField(line, 1));
        EXPECT_EQ(ids, c.userIds);
    }
}

TEST(StaffFileTest, TwoTabsMakeAnEmptyFieldAndPhonePartsJoin) {
    const StaffFile file = ReadStaffFile("h\nx\tann\t\t mail \n", 1252);
    ASSERT_EQ(file.lines.size(), 1u);
    EXPECT_EQ(StaffField(file.lines[0], 2), "");
    EXPECT_EQ(StaffField(file.lines[0], 3), "mail");
    // Asking for a field beyond the end of the line gives an empty text, so short lines need no
    // check by the caller.
    EXPECT_EQ(StaffField(file.lines[0], 40), "");
    // Empty parts are left out together with their dash.
    EXPECT_EQ(JoinedPhone("0711", "", "123"), "0711-123");
    EXPECT_EQ(JoinedPhone("", "", "123"), "123");
    EXPECT_EQ(JoinedPhone("0711", "55", "123"), "0711-55-123");
}

}  // namespace
