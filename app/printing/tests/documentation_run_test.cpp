// The documentation command's callbacks: notes read one by one up to their end mark, and values
// formatted into the library's small buffer.
#include "app/printing/documentation_run.h"

#include "app/base/org_values.h"
#include "platform/win32/bytes.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class DocumentationRunTest : public PlatformTest {
protected:
    TempFolder folder_;
};

TEST_F(DocumentationRunTest, NotesAreReadUpToEachEndMark) {
    folder_.write("notes", std::string("first\r\nsecond\r\nthird\xF5\xF5last without mark"));
    const HFILE notes = _lopen(folder_.file("notes").c_str(), OF_READ);
    ASSERT_NE(notes, HFILE_ERROR);
    struct Expected {
        const char* text;  // null: no block
        int32_t lines;
    };
    const Expected expected[] = {{"first\r\nsecond\r\nthird", 3}, {nullptr, 1}, {"last without mark", 1}, {nullptr, 1}};
    for (const Expected& e : expected) {
        int32_t lines = 0;
        HGLOBAL block = ReadNextNoteEntry(notes, &lines);
        EXPECT_EQ(lines, e.lines);
        if (e.text == nullptr) {
            EXPECT_EQ(block, 0u);
            continue;
        }
        ASSERT_NE(block, 0u);
        EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), e.text);
        GlobalUnlock(block);
        GlobalFree(block);
    }
    _lclose(notes);
}

TEST_F(DocumentationRunTest, AFormattedValueIsCutToTheBuffer) {
    const std::string longText(80, 'x');
    char text[36];
    std::memset(text, '#', sizeof text);
    char guard[8] = "guard";
    FormatReportValueCallback(0, longText.c_str(), text, sizeof text, 0);
    EXPECT_EQ(std::string(text), std::string(35, 'x'));
    EXPECT_STREQ(guard, "guard");
}

// Amounts and durations take the decimals the program has when the sheet is filled, whatever the
// value handed to the library when the document was made, and the setting is as it was afterwards.
TEST_F(DocumentationRunTest, ValuesTakeTheCurrentDecimalsAndLeaveTheSetting) {
    unsigned char amount[4] = {}, duration[9] = {};
    bytes::store_f32(amount, 0, 1234.5f);
    bytes::store_f32(duration, 0, 2.25f);
    bytes::store_u8(duration, 4, 1);
    struct Case {
        int32_t digits;
        int32_t user;
        int32_t kind;
        const unsigned char* value;
        const char* text;
    };
    const Case cases[] = {
        {0, 3, 2, amount, "1,235"}, {3, 0, 2, amount, "1,234.500"},
        {1, 4, 7, duration, "2.3d"}, {3, 1, 7, duration, "2.250d"},
    };
    const int32_t kept = OrgValues().digits;
    for (const Case& c : cases) {
        OrgValues().digits = c.digits;
        char text[36] = {};
        FormatReportValueCallback(c.kind, c.value, text, sizeof text, c.user);
        EXPECT_STREQ(text, c.text) << c.digits << " decimals, kind " << c.kind;
        EXPECT_EQ(OrgValues().digits, c.digits);
    }
    OrgValues().digits = kept;
}

}  // namespace
