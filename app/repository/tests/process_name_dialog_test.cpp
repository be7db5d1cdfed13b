// The process name question PATDESC: names are required, at most 235 bytes as typed, and not the
// name of another process, open or saved; OK hands back the name blank-padded, Cancel an empty text.
#include "app/frame/tests/organisation_command_fixture.h"

#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/repository/process_name_dialog.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "shared/records/org_model_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace pr = records::process_record;

// Gives the form in which an accepted name comes back: "Shipping" is 8 bytes followed by 227
// blanks. The name may be at most 235 bytes, since the subtraction is unsigned and would wrap
// round for a longer one.
std::string Padded(const std::string& name) { return name + std::string(235 - name.size(), ' '); }

// Sets up the three situations a typed name can meet: a process that is saved and closed, another
// that is open, and the open one being named. The dialog is scripted first with typeAndOk or a
// handler, and then run with ask.
class ProcessNameDialogTest : public OrganisationCommandFixture {
protected:
    void SetUp() override {
        OrganisationCommandFixture::SetUp();
        createOrganisation();
        const int32_t saved = newProcess("Invoice Run");
        ASSERT_EQ(SaveProcess(saved, true), 0);
        // Once closed, this process can be found only among the saved ones, so refusing its name
        // shows that the check looks beyond the open processes.
        ASSERT_EQ(CloseProcess(saved), 0);
        open_ = newProcess("Order Handling");
        named_ = newProcess("Being Named");
        // Drops what the setup itself may have shown, so the tests count their own boxes.
        presenter_->clear();
    }
    // Types each text in turn and presses OK until one is taken (no box refuses it); Cancel when
    // every text was refused.
    void typeAndOk(std::vector<std::string> texts) {
        // The texts are captured by value because the handler runs later, when ask opens the
        // dialog and this function has already returned.
        presenter_->onDialog(kProcessNameTemplate, [texts, this](HWND dialog) {
            // Read before anything is typed, so it holds what the dialog opened with.
            shownText_ = editText(dialog);
            for (const std::string& t : texts) {
                const size_t boxes = presenter_->boxes().size();
                SetDlgItemText(dialog, kProcessNameEdit, t.c_str());
                SendMessage(dialog, WM_COMMAND, IDOK, 0);
                // An unchanged box count means the name was taken and the dialog has ended, so the
                // handler must not send it anything more.
                if (presenter_->boxes().size() == boxes) return;
            }
            // Without this the dialog would stay open after its last refusal and the question
            // would not return.
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
    }
    static std::string editText(HWND dialog) {
        // Large enough for the longest text typed here, 300 bytes, so an overlong text is not cut
        // when read back.
        char text[400] = {};
        GetDlgItemText(dialog, kProcessNameEdit, text, sizeof text);
        return text;
    }
    // Runs the question for the process starting from `given`; the text handed back.
    std::string ask(const std::string& given, int32_t id, int32_t* result = nullptr) {
        // Room for 235 bytes and the closing zero. The copy below stops at 235, so the last byte
        // stays zero even for a full-length name.
        char name[236] = {};
        std::strncpy(name, given.c_str(), 235);
        // The question answers 0 or 1, so -1 would show that it left the result unset.
        int32_t r = -1;
        EditProcessDescription(frame_, name, &r, id);
        if (result) *result = r;
        return name;
    }
    int32_t open_ = 0;
    int32_t named_ = 0;
    std::string shownText_;
};

// One typed text with the outcome expected for it; the label names the case in a failure message.
struct NameCase {
    const char* label;
    std::string typed;
    std::string refusal;  // the box's text; empty when accepted
};

TEST_F(ProcessNameDialogTest, Ok_NameCheckedAndKeptPaddedOrRefused) {
    const std::string tooLong = "Name should not exceed 235 bytes.";
    // The length is counted on the text as typed: 235 letters and a trailing blank make 236 bytes
    // and are refused, although the name would fit once trimmed. The process's own name passes,
    // because only other processes count as taken.
    const NameCase cases[] = {
        {"a new name", "Shipping", ""},
        {"blanks around it, kept as typed", "  Shipping  ", ""},
        {"235 bytes", std::string(235, 'n'), ""},
        {"235 bytes with a leading blank", " " + std::string(234, 'n'), ""},
        {"236 bytes", std::string(236, 'n'), tooLong},
        {"236 bytes with a trailing blank", std::string(235, 'n') + " ", tooLong},
        {"300 bytes", std::string(300, 'n'), tooLong},
        {"empty", "", catalogueText(2)},
        {"blanks only", "     ", catalogueText(2)},
        {"another open process's", "Order Handling", catalogueText(4)},
        {"a saved process's", "Invoice Run", catalogueText(4)},
        {"its own", "Being Named", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        presenter_->clear();
        typeAndOk({c.typed});
        int32_t result = -1;
        const std::string answer = ask("", named_, &result);
        // An empty refusal text marks the cases where no box may appear.
        if (c.refusal.empty()) {
            EXPECT_TRUE(boxTexts().empty());
            // Typed blanks survive: "  Shipping  " is 12 bytes and comes back with 223 more blanks
            // behind it.
            EXPECT_EQ(answer, Padded(c.typed));
            EXPECT_EQ(result, 0);
        } else {
            EXPECT_THAT(boxTexts(), testing::ElementsAre(c.refusal));
            EXPECT_EQ(answer, "") << "the dialog stayed until it was cancelled";
            EXPECT_EQ(result, 1);
        }
    }
}

TEST_F(ProcessNameDialogTest, TooLong_FixedTextUnderItsOwnCaptionWithTheErrorIcon) {
    typeAndOk({std::string(236, 'x')});
    ask("", named_);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Velmora Kestrelle Error");
    // The style also carries other bits, such as the buttons, so only the icon bits are compared.
    EXPECT_EQ(presenter_->boxes()[0].style & MB_ICONSTOP, MB_ICONSTOP);
}

TEST_F(ProcessNameDialogTest, RefusedThenCorrected_TheDialogStaysAndTakesTheSecondName) {
    // The first name belongs to another open process; the second only begins with it, which does
    // not count as taken.
    typeAndOk({"Order Handling", "Order Handling 2"});
    EXPECT_EQ(ask("", named_), Padded("Order Handling 2"));
    EXPECT_THAT(boxTexts(), testing::ElementsAre(catalogueText(4)));
}

TEST_F(ProcessNameDialogTest, Opening_ShowsTheGivenNameTrimmedAndTitlesTheDialog) {
    std::string title;
    presenter_->onDialog(kProcessNameTemplate, [&](HWND dialog) {
        shownText_ = editText(dialog);
        char text[100] = {};
        GetWindowText(dialog, text, sizeof text);
        title = text;
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    // The given name is trimmed on both sides before it is shown, and OK returns what the edit
    // holds. The leading blanks are therefore gone from the answer, whereas blanks typed by the
    // user would be kept.
    EXPECT_EQ(ask(Padded("  Draft"), named_), Padded("Draft"));
    EXPECT_EQ(shownText_, "Draft");
    EXPECT_EQ(title, "Process Name");
}

// The given name is selected in the focused edit, so a name typed at once replaces it instead of
// being put in front of it ("Order HandlingUntitled"); a refused name is selected again as well.
TEST_F(ProcessNameDialogTest, Opening_TheGivenNameIsSelectedSoTypingReplacesIt) {
    std::vector<std::string> texts;
    presenter_->onDialog(kProcessNameTemplate, [&](HWND dialog) {
        // Characters go one by one to the focused window, as from a keyboard. SetDlgItemText would
        // replace the whole text whatever was selected and so could not show the selection.
        auto typeIntoFocus = [&](const std::string& typed) {
            HWND focus = GetFocus();
            EXPECT_EQ(focus, GetDlgItem(dialog, kProcessNameEdit));
            // The cast through unsigned char keeps bytes above 127 from being sign-extended into a
            // wrong character code.
            for (char ch : typed) SendMessage(focus, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch)), 0);
            texts.push_back(editText(dialog));
        };
        typeIntoFocus("Order Handling");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);  // refused: another open process carries it
        // Typed right after the refusal without touching the edit, so this works only if the focus
        // and the selection are back on the refused name.
        typeIntoFocus("Shipping");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(ask("Untitled", named_), Padded("Shipping"));
    EXPECT_THAT(texts, testing::ElementsAre("Order Handling", "Shipping"));
}

TEST_F(ProcessNameDialogTest, Cancel_EmptiesTheNameAndDropsTheNameIndex_OkKeepsIt) {
    presenter_->onDialog(kProcessNameTemplate, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    // Starts at 0, the value for OK, so the 1 checked below must come from the question.
    int32_t result = 0;
    EXPECT_EQ(ask("Draft", named_, &result), "");
    EXPECT_EQ(result, 1);
    // After Cancel the process list can no longer be accessed by its name index; code that needs
    // that order must set the index up again.
    EXPECT_EQ(call(repo_op::Access, kProcessListTable, pr::name_index).status, repo_status::NoIndex);

    // The same question ended with OK leaves the index in place.
    typeAndOk({"Shipping"});
    ask("", named_);
    EXPECT_EQ(call(repo_op::Access, kProcessListTable, pr::name_index).status, repo_status::Ok);
}

// The first save of a new process asks this question once the frame has installed it.
TEST_F(ProcessNameDialogTest, FirstSave_AsksForTheNameThroughTheInstalledDialog) {
    SetProcessNameEditor(EditProcessDescription);
    typeAndOk({"Shipping"});
    // With false, a first save asks for the name through the installed function; the setup passes
    // true and saves without asking.
    ASSERT_EQ(SaveProcess(named_, false), 0);
    std::vector<uint8_t> record(pr::size.bytes);
    ASSERT_EQ(ReadOpenProcessRecord(named_, record.data()), 0);
    // The typed name has replaced "Being Named" in the open process's record, and it reads back
    // here without its padding.
    EXPECT_EQ(records::RecordView(record.data(), pr::size).get(pr::name), "Shipping");

    const int32_t other = newProcess("Other");
    // Cancel hands back an empty text, which the save takes as a reason to stop.
    presenter_->onDialog(kProcessNameTemplate, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(SaveProcess(other, false), 1) << "a name left empty saves nothing";
}

}  // namespace
