// The import's choice of source processes (the kinds offered, their prefixes, the refusal of an empty
// choice without "Import All Repository ") and the list of processes kept instead of copied.
#include "app/repository/import_processes.h"
#include "app/repository/process_selection_dialog.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <gtest/gtest.h>

namespace {

namespace pr = records::process_record;

// Checks the import's process dialogs by registering a handler for "PATSELECT" that sends the
// commands a user would and reads the controls back. SetUp puts five source records in records_,
// which tests pass to the dialog functions whole, in part, or after replacing them. A handler has
// to be registered before the call under test, since that call returns only once the dialog has
// been answered. The outcome is then read from the return value, the output arguments and what the
// presenter recorded.
class ImportSelectionTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        // The ids have gaps and the kinds are out of order, so a list position cannot pass for an
        // id. Kind 1 is the one the dialog leaves out; kinds 3, 5, 2 and 4 appear as P, SP, GC and
        // DP.
        const struct {
            int32_t id;
            uint8_t kind;
            const char* name;
        } sources[] = {{3, 3, "Alpha"}, {5, 1, "Hidden"}, {7, 5, "Scenario one"}, {9, 2, "Case"}, {11, 4, "Line"}};
        for (const auto& s : sources) {
            records::RecordBuffer r(pr::size);
            r.set(pr::id, s.id);
            r.set(pr::process_kind, s.kind);
            r.set(pr::name, s.name);
            records_.push_back(r.bytes());
        }
    }
    static std::vector<std::string> lines(HWND dialog) {
        std::vector<std::string> out;
        const auto n = static_cast<int>(SendDlgItemMessage(dialog, 401, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // LB_GETTEXT is given no buffer size, so a list line must fit in 128 bytes including
            // its terminating zero.
            char text[128] = {};
            SendDlgItemMessage(dialog, 401, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
    std::vector<std::vector<uint8_t>> records_;
};

TEST_F(ImportSelectionTest, OffersProcessKindsWithPrefixesAndRefusesAnEmptyChoice) {
    std::vector<std::string> shown;
    int refusals = 0;
    presenter_->onDialog("PATSELECT", [&](HWND dialog) {
        shown = lines(dialog);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
        // SendMessage returns after the command was handled, so this count covers the first OK
        // alone. The dialog is still open then, and the second OK must add no box.
        refusals = static_cast<int>(boxTexts().size());
        CheckDlgButton(dialog, 1038, BST_CHECKED);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    // The 99 is a leftover that must be gone afterwards: importing everything is reported by the
    // flag together with an empty list.
    std::vector<int32_t> list{99};
    bool importAll = false;
    EXPECT_EQ(ChooseSourceProcesses(0, records_, list, importAll), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"P\tAlpha", "SP\tScenario one", "GC\tCase", "DP\tLine"}));
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(30)}));
    EXPECT_TRUE(importAll);
    EXPECT_TRUE(list.empty());

    // Command 123 selects every offered line, so OK yields 3, 7, 9 and 11 without the hidden 5.
    // importAll is still true from the run before and must be reset.
    presenter_->onDialog("PATSELECT", [](HWND dialog) {
        SendMessage(dialog, WM_COMMAND, 123, 0);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(ChooseSourceProcesses(0, records_, list, importAll), 1);
    EXPECT_EQ(list, (std::vector<int32_t>{3, 7, 9, 11}));
    EXPECT_FALSE(importAll);

    // The list still holds the four ids chosen above, so this also shows that cancelling empties
    // it.
    presenter_->onDialog("PATSELECT", [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(ChooseSourceProcesses(0, records_, list, importAll), 0);
    EXPECT_TRUE(list.empty());
}

TEST_F(ImportSelectionTest, IdsAbove16BitsAreChosenWhole) {
    records::RecordBuffer r(pr::size);
    r.set(pr::id, 70007);
    r.set(pr::process_kind, 3);
    r.set(pr::name, "Wide");
    // Replaces the fixture's five records, so selecting every line can yield this id only.
    records_ = {r.bytes()};
    presenter_->onDialog("PATSELECT", [](HWND dialog) {
        SendMessage(dialog, WM_COMMAND, 123, 0);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    std::vector<int32_t> list;
    bool importAll = false;
    EXPECT_EQ(ChooseSourceProcesses(0, records_, list, importAll), 1);
    EXPECT_EQ(list, (std::vector<int32_t>{70007}));
}

// 4471 is 70007's low 16 bits: another process, never a stand-in for it.
TEST_F(ImportSelectionTest, SourceProcessIsFoundByItsWholeId) {
    records::RecordBuffer r(pr::size);
    r.set(pr::id, 70007);
    r.set(pr::name, "Wide");
    const std::vector<std::vector<uint8_t>> source{r.bytes()};
    std::vector<uint8_t> found;
    EXPECT_FALSE(FindSourceProcessRecord(4471, source, found));
    ASSERT_TRUE(FindSourceProcessRecord(70007, source, found));
    EXPECT_EQ(found, r.bytes());
}

TEST_F(ImportSelectionTest, UncopiedProcessesAreListedUnderTheirHeading) {
    std::string title, heading;
    std::vector<std::string> shown;
    // Starts as true so that a dialog that never opened fails the visibility check instead of
    // passing it.
    bool cancelVisible = true;
    presenter_->onDialog("PATSELECT", [&](HWND dialog) {
        char text[128] = {};
        GetWindowTextA(dialog, text, sizeof text);
        title = text;
        GetDlgItemTextA(dialog, 286, text, sizeof text);
        heading = text;
        shown = lines(dialog);
        cancelVisible = IsWindowVisible(GetDlgItem(dialog, IDCANCEL));
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    ShowUncopiedProcessList(0, {records_[0], records_[3]});
    EXPECT_EQ(title, "Uncopied Processes");
    EXPECT_EQ(heading, "Processes with same name Already exists in the organization.");
    EXPECT_EQ(shown, (std::vector<std::string>{"P\tAlpha", "GC\tCase"}));
    EXPECT_FALSE(cancelVisible);

    // The call above is already recorded, so counts are compared: an empty list must open no
    // dialog.
    const size_t before = presenter_->dialogsShown().size();
    ShowUncopiedProcessList(0, {});
    EXPECT_EQ(presenter_->dialogsShown().size(), before);
}

}  // namespace
