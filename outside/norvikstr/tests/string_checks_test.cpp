// The checks of typed-in texts: what each kind accepts, the answer for an empty path, and the box that
// tells the user why a text was refused (only when asked to report).
#include "outside/norvikstr/norvikstr.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <string>

namespace {

// Gives each test a parent window with one edit control, the least that a check reading its text
// through a dialog and a control number needs. The inherited presenter records the boxes, so tests
// can count them.
class StringChecksTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        parent_ = CreateWindowExA(0, "Static", "checks", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 0, nullptr);
        // For a child window the menu argument carries the control number, by which
        // GetDlgItemTextA finds the edit.
        edit_ = CreateWindowExA(0, "Edit", "", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 200, 20, parent_,
                                static_cast<HMENU>(kControl), 0, nullptr);
    }
    void TearDown() override {
        // Destroys the edit along with its parent, while the platform set up by the base class
        // still stands.
        DestroyWindow(parent_);
        PlatformTest::TearDown();
    }
    // Goes through the control as a real dialog would, so the reading and trimming of the text are
    // tested along with the rules.
    int32_t validate(const std::string& text, int32_t platform, int32_t kind, int32_t report) {
        SetWindowTextA(edit_, text.c_str());
        return _Validate_Platform_Attributes(parent_, kControl, platform, kind, report);
    }
    static constexpr int kControl = 451;
    HWND parent_ = 0;
    HWND edit_ = 0;
};

// The cases come in pairs around a rule: "sales_db" has the 8 characters a database name may have
// and "sales_db9" one too many, while "?" in a path is refused on platform 1 and accepted on
// platform 3. Kind 9 stands for one the check does not know.
TEST_F(StringChecksTest, ValidatePlatformAttributes_ByKind) {
    struct Case {
        const char* text;
        int32_t platform;
        int32_t kind;
        bool accepted;
    } const cases[] = {
        {"QM_Main", 0, 1, true},          {"1Queue", 0, 1, false},      {"Queue Main", 0, 1, false},
        {"", 0, 1, false},                {"sales_db", 0, 0, true},     {"jdoe", 0, 2, true},
        {"j doe", 0, 2, false},           {"", 0, 2, false},            {"PATH=C:\\bin", 1, 3, true},
        {"C:\\bin\\run.exe", 1, 4, true}, {"C:\\bin\\r?n.exe", 1, 4, false}, {"/usr/bin/r?n", 3, 4, true},
        {"", 1, 5, true},                 {"C:\\w<ork", 5, 5, false},   {"x", 0, 9, false},
        {"", 0, 0, true},                 {"sales_db9", 0, 0, false},   {"1sales", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " kind " + std::to_string(c.kind));
        // Boxes of the case before must go, or the count of one below would not belong to this
        // case.
        presenter_->clear();
        const int32_t result = validate(c.text, c.platform, c.kind, 1);
        if (c.accepted) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(presenter_->boxes().empty());
        } else {
            // Greater than 0 and not merely unequal, since -99 is an answer of its own and no
            // refusal.
            EXPECT_GT(result, 0);
            EXPECT_EQ(presenter_->boxes().size(), 1u);
        }
    }
}

// Three blanks are trimmed to an empty path. Asking for a report makes no difference, because a
// box needs a positive result.
TEST_F(StringChecksTest, EmptyPath_Minus99WithoutBox) {
    for (int32_t report : {0, 1}) {
        presenter_->clear();
        EXPECT_EQ(validate("   ", 1, 4, report), -99);
        EXPECT_TRUE(presenter_->boxes().empty());
    }
}

TEST_F(StringChecksTest, ReportFlag0_RefusesWithoutBox) {
    EXPECT_GT(validate("C:\\a|b", 1, 4, 0), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
}

// Covers a byte above 126 and a control character, the two sides of the printable range.
TEST_F(StringChecksTest, CheckEng_PrintableAsciiOnly) {
    char work[256] = "unchanged";
    EXPECT_EQ(CheckEng("tembrick", 26, work), 0);
    EXPECT_STREQ(work, "tembrick");
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_NE(CheckEng("caf\xe9", 26, work), 0);
    // Passes no buffer for the copy, which the check must accept.
    EXPECT_NE(CheckEng("tab\there", 26, nullptr), 0);
    // One box for each of the two refusals above; the accepted text added none.
    EXPECT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_EQ(CheckEng("", 26, nullptr), 0);
}

// The accepted names carry the blank padding of their 8-character field, which must not count as
// bad characters. "D23456789" has 9 characters, and a field of blanks alone is an empty name.
TEST_F(StringChecksTest, CheckShortObjectName_EightIdentifierChars) {
    struct Case {
        const char* text;
        bool accepted;
    } const cases[] = {{"DOMAIN1 ", true}, {"Dom_A   ", true}, {"D23456789", false}, {"1DOMAIN ", false},
                       {"        ", false}, {"DOM-A   ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CheckShortObjectName(c.text) == 0, c.accepted);
    }
}

}  // namespace

// Needs no window or presenter, since this check shows no box. With a room of 10, the 9 letters of
// "ABCDEFGHI" still fit and a tenth does not.
TEST(NorvikString, Check_Norvik_String_EngineNamesOfTheRoom) {
    struct Case {
        const char* text;
        int32_t room;
        bool refused;
    } const cases[] = {
        {"PRX1", 10, false}, {"ABCDEFGHI", 10, false}, {"ABCDEFGHIJ", 10, true}, {"", 10, true},
        {"1PRX", 10, true},  {"PR X", 10, true},        {"PR_X  ", 10, false},   {nullptr, 10, true},
    };
    for (const Case& c : cases) {
        // Starts with a text so that the test sees the buffer being cleared for an accepted name,
        // not just left empty.
        char error[100] = "unchanged";
        EXPECT_EQ(Check_Norvik_String(c.text, c.room, error) != 0, c.refused) << (c.text ? c.text : "null");
        EXPECT_EQ(error[0] != 0, c.refused) << (c.text ? c.text : "null");
    }
}
