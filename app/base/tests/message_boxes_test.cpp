// The box routines: message 1000 shows nothing, captions and styles by routine, the text of the
// catalogue or of a string resource, the chosen button passed back, and the data-server report.
#include "app/base/message_boxes.h"
#include "app/base/string_resources.h"
#include "app/base/tests/catalogue_messages.h"
#include "app/testing/repository_fixture.h"

#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <functional>

namespace {

// Runs the message box routines against a presenter that records each request instead of waiting
// for a user. A test seeds or removes catalogue messages, calls a routine, and then reads text,
// caption and style from presenter_->boxes(); presenter_->answer() decides beforehand which button
// a question returns. The recorded boxes pile up within a test, so a loop over cases has to clear
// them. The last test needs no presenter and checks the string table that holds the captions.
constexpr char kErrorCaption[] = "Norvik Velmora Kestrelle Error ";
// The error and warning captions end in a blank and the information caption does not. The
// comparisons are exact, so the blank matters.
constexpr char kWarningCaption[] = "Norvik Velmora Kestrelle Warning ";
constexpr char kInfoCaption[] = "Norvik Velmora Kestrelle";
constexpr HWND kOwner = 0;

class MessageBoxesTest : public RepositoryFixture {
protected:
    void SetUp() override {
        RepositoryFixture::SetUp();
        // Message 44 is the known text of the tests below. A failed ASSERT in SetUp keeps the test
        // body from running on a wrong catalogue.
        ASSERT_EQ(SetCatalogueMessage(44, "Delete the record?"), 0);
        ASSERT_EQ(RemoveCatalogueMessages(45), 0);  // the missing message
    }
};

// Gives routines with different parameters one call shape, so that a single loop can run them all.
struct Routine {
    const char* name;
    std::function<int(int32_t n)> show;
};

// The catalogue routines get argument 0. ShowResourceError takes the number of a string resource
// instead, hence the cast.
const Routine kCatalogueRoutines[] = {
    {"ShowCatalogError", [](int32_t n) { return ShowCatalogError(kOwner, n, 0); }},
    {"ShowResourceError", [](int32_t n) { return ShowResourceError(kOwner, static_cast<UINT>(n)); }},
    {"ShowCatalogWarning", [](int32_t n) { return ShowCatalogWarning(kOwner, n, 0); }},
    {"AskCatalogOkCancel", [](int32_t n) { return AskCatalogOkCancel(kOwner, n, 0); }},
    {"AskCatalogYesNoCancel", [](int32_t n) { return AskCatalogYesNoCancel(kOwner, n, 0); }},
    {"ShowCatalogMessageDialog", [](int32_t n) { return ShowCatalogMessageDialog(kOwner, n, 0); }},
};

TEST_F(MessageBoxesTest, EveryRoutine_Message1000_ShowsNothingAndReturns0) {
    for (const Routine& r : kCatalogueRoutines) {
        SCOPED_TRACE(r.name);
        // 0 is no button's id (IDOK is 1), so a caller can tell that no box was shown.
        EXPECT_EQ(r.show(kNoMessage), 0);
    }
    // Looked at once after the loop: a box from any of the routines would still be in the list.
    EXPECT_TRUE(presenter_->boxes().empty());
}

// The function takes no parameters because each case binds its own owner, message and style.
struct BoxCase {
    const char* name;
    std::function<int()> show;
    const char* text;
    const char* caption;
    UINT style;
};

TEST_F(MessageBoxesTest, EveryBox_HasItsCaptionStyleAndText) {
    // Message 45 was removed in SetUp, so its box names the number. Resource 11895 is the
    // information caption itself, which therefore appears as the text of an error box. The
    // data-server lambda adds a return of 0 to fit the common signature.
    const BoxCase cases[] = {
        {"error", [] { return ShowCatalogError(kOwner, 44, 0); }, "Delete the record?", kErrorCaption, MB_ICONSTOP},
        {"warning", [] { return ShowCatalogWarning(kOwner, 44, 0); }, "Delete the record?", kWarningCaption,
         MB_ICONWARNING},
        {"ok/cancel", [] { return AskCatalogOkCancel(kOwner, 44, 0); }, "Delete the record?", kWarningCaption,
         MB_ICONQUESTION | MB_OKCANCEL},
        {"yes/no/cancel", [] { return AskCatalogYesNoCancel(kOwner, 44, 0); }, "Delete the record?", kWarningCaption,
         MB_ICONQUESTION | MB_YESNOCANCEL},
        {"missing message", [] { return ShowCatalogError(kOwner, 45, 0); }, "Message #  45 ", kErrorCaption,
         MB_ICONSTOP},
        {"resource", [] { return ShowResourceError(kOwner, 11895); }, kInfoCaption, kErrorCaption, MB_ICONSTOP},
        {"plain error", [] { return ShowErrorBox(kOwner, "Disk full", 99, MB_RETRYCANCEL); }, "Disk full",
         kErrorCaption, MB_RETRYCANCEL},
        {"error at focus", [] { return ShowErrorBoxAtFocus("No room", 99, MB_OK | MB_ICONSTOP); }, "No room",
         kErrorCaption, MB_OK | MB_ICONSTOP},
        {"information", [] { return ShowInfoBox(kOwner, "Saved", 99, MB_OK | MB_ICONINFORMATION); }, "Saved",
         kInfoCaption, MB_OK | MB_ICONINFORMATION},
        {"data server", [] { ShowDataServerError(23); return 0; }, "Data Server Error No: 23", kErrorCaption,
         MB_OK | MB_ICONWARNING},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the boxes of earlier cases would remain and the count of 1 below would fail
        // from the second case on.
        presenter_->clear();
        c.show();
        // Has to be an ASSERT, since the next line takes element 0 and an empty list has none.
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        const MessageBoxRequest& box = presenter_->boxes()[0];
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.style, c.style);
    }
}

TEST_F(MessageBoxesTest, Questions_ReturnTheChosenButton) {
    // The answer is set before the call, as the routine returns at once. Three different buttons
    // are used so that a routine with a fixed result could not pass.
    presenter_->answer(IDCANCEL);
    EXPECT_EQ(AskCatalogOkCancel(kOwner, 44, 0), IDCANCEL);
    presenter_->answer(IDNO);
    EXPECT_EQ(AskCatalogYesNoCancel(kOwner, 44, 0), IDNO);
    presenter_->answer(IDYES);
    EXPECT_EQ(ShowErrorBox(kOwner, "Retry?", 0, MB_YESNO), IDYES);
}

TEST_F(MessageBoxesTest, Boxes_CompleteTheTextWithTheArgument) {
    ASSERT_EQ(SetCatalogueMessage(0, "Repository error"), 0);
    // No organisation file is attached here: status 13 is an organisation table missing, which
    // message 81 reports (with a file attached it is message 80, see the organisation's tests).
    ASSERT_EQ(RemoveCatalogueMessages(81), 0);
    // Message 0 takes its argument as a number to append: 17 gives "Repository error 17 ".
    // Argument 13 in the next call switches to message 81 instead, whose text is missing at that
    // point.
    ShowCatalogError(kOwner, 0, 17);
    ShowCatalogWarning(kOwner, 0, 13);
    ASSERT_EQ(SetCatalogueMessage(81, "No organization is open"), 0);
    // The same call again, now with a text for message 81: it appears alone, without the 13.
    ShowCatalogWarning(kOwner, 0, 13);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Repository error 17 ", "Message #  81 ", "No organization is open"}));
}

TEST_F(MessageBoxesTest, ShowResourceError_UnknownString_ShowsAnEmptyText) {
    // No string has this number. The box is still shown, only without a text.
    ShowResourceError(kOwner, 4321);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "");
}

TEST(MainStrings, Table_IsSortedAndHoldsTheCaptionsExactly) {
    RegisterMainStrings();
    // Registering a second time must do no harm; the order and the captions are checked after both
    // calls.
    RegisterMainStrings();
    size_t count = 0;
    const StringTableEntry* table = MainStringTable(&count);
    // Strictly ascending, so a duplicate id fails as well. Starting at 1 keeps the loop from
    // comparing anything in a table of fewer than two entries.
    for (size_t i = 1; i < count; ++i) EXPECT_LT(table[i - 1].id, table[i].id);
    char text[50];
    const std::pair<UINT, const char*> captions[] = {{11893, kErrorCaption}, {11894, kWarningCaption}, {11895, kInfoCaption}};
    for (const auto& [id, caption] : captions) {
        // LoadString returns the number of characters copied, and 0 when the string is not found.
        EXPECT_GT(LoadString(GetModuleHandle(nullptr), id, text, sizeof text), 0);
        EXPECT_STREQ(text, caption);
    }
}

}  // namespace
