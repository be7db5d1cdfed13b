// The notes headers of Options: the dialog stores what the user typed in the settings folder, and
// Get_note_header answers the stored header or leaves the caller's default.
#include "outside/options/options.h"

#include "platform/testing/dialog_layout.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/dialog.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives the tests two views of a header: what a caller of the library receives, and what a field
// of the open dialog shows.
class NotesOptionsTest : public PlatformTest {
protected:
    // The header a caller with the default "Default" gets for the section.
    static std::string header(int32_t section) {
        // The preset text doubles as the marker for "nothing was written": it comes back unchanged
        // when the section has no usable header.
        char text[232] = "Default";
        Get_note_header(section, text, 0);
        return text;
    }
    // Works only while the dialog is open, so it is called from inside the presenter's handler.
    std::string field(HWND dialog, int id) {
        char text[64] = {};
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return text;
    }
};

// The keys are written straight to the settings file, past the trimming and cutting that storing
// does, so the reading side has to cope with them alone.
TEST_F(NotesOptionsTest, GetNoteHeader_StoredHeaderOrCallersDefault) {
    WritePrivateProfileStringA("Notes Headers", "Section1", "Roles at Work", "options.ini");
    WritePrivateProfileStringA("Notes Headers", "Section2", "  Design  ", "options.ini");
    // Blanks only: trimmed to nothing, this counts as not stored and the default stays.
    WritePrivateProfileStringA("Notes Headers", "Section3", "   ", "options.ini");
    // Percent signs must come through as plain characters, never as a format.
    WritePrivateProfileStringA("Notes Headers", "Section4", "%s%n%d headers", "options.ini");
    WritePrivateProfileStringA("Notes Headers", "Section5", std::string(40, 'w').c_str(), "options.ini");
    // This key exists, yet section 8 is out of range, so the expected answer is still the default.
    WritePrivateProfileStringA("Notes Headers", "Section8", "Beyond", "options.ini");
    struct Case {
        int32_t section;
        const char* expected;
    } const cases[] = {
        {0, "Default"},      {1, "Roles at Work"},  {2, "Design"}, {3, "Default"}, {4, "%s%n%d headers"},
        {6, "Default"},      {7, "Default"},        {8, "Default"}, {-1, "Default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(header(c.section), c.expected);
    }
    // Of the 40 characters stored, the 31 that fit beside the terminator remain.
    EXPECT_EQ(header(5), std::string(31, 'w'));
    // A null buffer is answered with 1 before the store is read, even though section 1 has a
    // header.
    EXPECT_EQ(Get_note_header(1, nullptr, 0), 1);
}

// A 32-byte buffer, the smallest a caller hands over, takes the longest header with its terminator.
TEST_F(NotesOptionsTest, GetNoteHeader_KeepsWithinA32ByteBuffer) {
    WritePrivateProfileStringA("Notes Headers", "Section0", std::string(300, 'x').c_str(), "options.ini");
    char text[40];
    // The buffer is larger than the 32 bytes promised, and the filler shows any write beyond them:
    // 31 characters fill indexes 0 to 30, the terminator takes 31, and 32 to 39 must still be '#'.
    std::memset(text, '#', sizeof text);
    std::strcpy(text, "Description");
    Get_note_header(0, text, 0);
    EXPECT_EQ(std::string(text), std::string(31, 'x'));
    for (size_t i = 32; i < sizeof text; ++i) EXPECT_EQ(text[i], '#') << i;
}

TEST_F(NotesOptionsTest, Dialog_ShowsStoredHeadersAndStoresOnOk) {
    WritePrivateProfileStringA("Notes Headers", "Section7", "Manual", "options.ini");
    std::string shownDocumentation, shownDescription;
    // The handler is set before the call, because the dialog runs and ends inside
    // CallNotesOptions. It captures by reference so that the texts seen there can be checked
    // afterwards.
    presenter_->onDialog("NOTESHEADERS", [&](HWND dialog) {
        shownDocumentation = field(dialog, 207);
        shownDescription = field(dialog, 200);
        SetDlgItemTextA(dialog, 201, "Who Does What");
        // The blanks on both sides are dropped on storing, so the header reads "Systems" below.
        SetDlgItemTextA(dialog, 202, " Systems ");
        SetDlgItemTextA(dialog, 207, "");
        // Ends the dialog as the OK button would, which lets CallNotesOptions return.
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(CallNotesOptions(0, 0), 0);
    EXPECT_EQ(shownDocumentation, "Manual");
    EXPECT_EQ(shownDescription, "");
    // Section 0 was shown empty and left so; OK must not turn that into a stored header.
    EXPECT_EQ(header(0), "Default");
    EXPECT_EQ(header(1), "Who Does What");
    EXPECT_EQ(header(2), "Systems");
    EXPECT_EQ(header(7), "Default");  // emptied: the section's own header again
    char stored[64] = {};
    // The fallback "none" tells a removed key from one kept with an empty value, which the header
    // check above cannot, as both give the default.
    GetPrivateProfileStringA("Notes Headers", "Section7", "none", stored, sizeof stored, "options.ini");
    EXPECT_STREQ(stored, "none");
    EXPECT_TRUE(presenter_->boxes().empty());
}

// Covers both cases a cancelled edit could spoil: section 1 has a stored header that must survive,
// section 3 has none and must not gain one.
TEST_F(NotesOptionsTest, Dialog_CancelStoresNothing) {
    WritePrivateProfileStringA("Notes Headers", "Section1", "Kept", "options.ini");
    presenter_->onDialog("NOTESHEADERS", [&](HWND dialog) {
        SetDlgItemTextA(dialog, 201, "Changed");
        SetDlgItemTextA(dialog, 203, "New");
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(CallNotesOptions(0, 0), 1);
    EXPECT_EQ(header(1), "Kept");
    EXPECT_EQ(header(3), "Default");
}

// A field takes no more than a header can keep.
TEST_F(NotesOptionsTest, Dialog_FieldsTakeAtMost31Characters) {
    presenter_->onDialog("NOTESHEADERS", [&](HWND dialog) {
        // Of 50 characters 31 are kept. The field limit, the read buffer and the store each cut at
        // that length, and the test sees only their joint result.
        SetDlgItemTextA(dialog, 204, std::string(50, 'e').c_str());
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(CallNotesOptions(0, 0), 0);
    EXPECT_EQ(header(4), std::string(31, 'e'));
}

TEST_F(NotesOptionsTest, Dialog_EveryTextFitsAndNothingOverlaps) {
    EnsureGuiForTests();  // the texts are measured in the fonts they are shown in
    // Starts with an entry so that the test fails if the dialog never opens; the handler replaces
    // it with the faults really found.
    std::vector<std::string> faults = {"not shown"};
    presenter_->onDialog("NOTESHEADERS", [&](HWND dialog) {
        faults = DialogLayoutFaults(dialog);
        // Cancel closes the dialog without storing, since only the layout matters here.
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    CallNotesOptions(0, 0);
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
}

}  // namespace
