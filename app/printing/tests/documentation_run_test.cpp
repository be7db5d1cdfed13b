// The documentation command's callbacks: notes read one by one up to their end mark, and values
// formatted into the library's small buffer.
#include "app/printing/documentation_run.h"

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

}  // namespace
