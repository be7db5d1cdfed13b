// The choices dialog (code 27) as a user meets it: a decision picked or typed, its choices listed,
// binary decisions keeping their two outcomes at 100 % together.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"

#include <functional>
#include <string>
#include <vector>

namespace choices_dialog_test {

// Fills a store with three decisions and their choices, drives the real dialog through window
// messages, then reads the stored records back to compare them. The fixture's run() hands a test's
// steps to the presenter and opens the dialog, so the steps execute inside that call and the
// checks follow it. Steps inside the dialog pass what they see out through captured locals. The
// add helpers and choices() use the same byte offsets, so a change to a record layout has to be
// made in both.
constexpr int kDecision = 1013, kName = 450, kPercent = 223, kGoTo = 1031, kNext = 402, kDelete = 404, kCancel = 2;

class ChoicesDialogTest : public FieldsFixture {
protected:
    // The base SetUp comes first because the add helpers need the store it prepares. Kinds 2, 0
    // and 1 give a binary decision, an ordinary one and a phi's states. Later tests count on keys
    // 1 to 3 being taken in both tables, so that added records get 4.
    void SetUp() override {
        FieldsFixture::SetUp();
        addDecision(1, "Approved?", 2);
        addDecision(2, "Route", 0);
        addDecision(3, "Paper states", 1);
        addChoice(1, "Yes", 1, 50, 1);
        addChoice(2, "No", 1, 50, 0);
        addChoice(3, "Left", 2, 40, 2);
    }
    // The handler is registered before callFields because the dialog opens during that call. It
    // holds drive by reference, so it may not be used after run() returns. Cancel is clicked if
    // the steps left the window open, and EndDialog is the fallback when Cancel is refused;
    // without it the call might not come back.
    void run(const std::function<void(HWND)>& drive) {
        presenter_->onDialog("ANSWER", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, kCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(27);
    }
    // Takes the table lock for the copy and gives it back with the code the lock returned. The
    // result is a separate copy, so callers can read it after the release. Field 0 selects the
    // index, which yields key order.
    std::vector<std::vector<uint8_t>> records(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    // The vector starts zeroed, so bytes not set here are stored as 0. ASSERT_EQ needs a void
    // function and leaves just this helper: a failed add marks the test as failed, but its next
    // lines still run.
    void addDecision(int32_t key, const std::string& name, uint8_t kind) {
        std::vector<uint8_t> r(56);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[48] = kind;
        ASSERT_EQ(addOrgRecord(39, r), 0);
    }
    // A choice: key 0, name 4, decision 40, percentage 45, outcome 49.
    void addChoice(int32_t key, const std::string& name, int32_t decision, float percent, uint8_t outcome) {
        std::vector<uint8_t> r(78);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        bytes::store_i32(r.data(), 40, decision);
        // The float fills bytes 45 to 48, directly before the outcome at 49. It is not aligned,
        // hence the byte helper instead of a pointer cast.
        bytes::store_f32(r.data(), 45, percent);
        r[49] = outcome;
        ASSERT_EQ(addOrgRecord(47, r), 0);
    }
    // "name decision percent" of each stored choice, in key order.
    std::vector<std::string> choices() {
        // The cast to int cuts the fraction, so a stored 12.5 reads as 12 in the expected strings.
        std::vector<std::string> out;
        for (auto& c : records(47))
            out.push_back(bytes::load_trimmed(c.data(), 4, 36) + " " + std::to_string(bytes::load_i32(c.data(), 40)) + " " +
                          std::to_string(static_cast<int>(bytes::load_f32(c.data(), 45))));
        return out;
    }
    static void chooseDecision(HWND d, const std::string& name) {
        // Starting at -1 searches the whole list. CB_FINDSTRING compares beginnings and ignores
        // case, so padding after the name does no harm, but a name that begins another one could
        // find the wrong entry. No match gives CB_ERR, which is -1 and fails the check below.
        const LRESULT at = SendDlgItemMessageA(d, kDecision, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_GE(at, 0) << name;
        ChooseComboEntry(d, kDecision, static_cast<int>(at));
    }
    // The trimmed entries of a list box or combo box, each followed by ";".
    static std::string entries(HWND d, int id) {
        // Combo and list boxes take different messages, and kDecision is the one id treated as a
        // combo box. Any other id is read as a list box. An error count of -1 skips the loop and
        // gives an empty string.
        const bool combo = id == kDecision;
        std::string out;
        const LRESULT n = SendDlgItemMessageA(d, id, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            // The get-text messages take no buffer size, so an entry has to fit in 128 bytes with
            // its terminating zero.
            char text[128] = {};
            SendDlgItemMessageA(d, id, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out += bytes::load_trimmed(text, 0, sizeof text) + ";";
        }
        return out;
    }
    static void typeDecision(HWND d, const std::string& name) {
        // Clearing the selection first also empties the edit field, so the dialog finds typed text
        // with no list entry behind it, even when the text equals a stored name.
        SendDlgItemMessageA(d, kDecision, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetDlgItemTextA(d, kDecision, name.c_str());
    }
};

// Approved? starts at 50 and 50. Setting Yes to 30 has to move No to 70 without No being touched.
// No is then the last choice of outcome 0, so its delete is refused, and a third choice is refused
// as well.
TEST_F(ChoicesDialogTest, BinaryDecision_PercentagesAddUp_NoNewChoice_LastOfOutcomeKept) {
    std::string decisions, listed;
    run([&](HWND d) {
        decisions = entries(d, kDecision);
        chooseDecision(d, "Approved?");
        listed = entries(d, 401);
        SelectListEntry(d, "Yes");
        TypeInto(d, kPercent, "30");
        ClickItem(d, kNext);
        SelectListEntry(d, "No");
        ClickItem(d, kDelete);
        ClickItem(d, 1);
        // The decision is picked again so that Maybe is tried against the binary decision.
        chooseDecision(d, "Approved?");
        TypeInto(d, kName, "Maybe");
        ClickItem(d, kNext);
    });
    // The phi's states are no decision of this dialog.
    EXPECT_EQ(decisions, "Approved?;Route;");
    // The list shows No before Yes although Yes has the lower key, so this order differs from the
    // stored order checked below.
    EXPECT_EQ(listed, "No;Yes;");
    // The boxes are compared in the order they appeared: 608 for the delete, then 607 for the new
    // choice.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(608), catalogueText(607)}));
    EXPECT_EQ(choices(), (std::vector<std::string>{"Yes 1 30", "No 1 70", "Left 2 40"}));
}

TEST_F(ChoicesDialogTest, DeletingAChoice_AllowedWhileItsOutcomeHasAnother) {
    // Sure shares outcome 1 with Yes, so deleting Yes still leaves one choice for that outcome.
    addChoice(4, "Sure", 1, 0, 1);
    // The answer is scripted before the dialog runs because the question 173 comes up while Delete
    // is being handled.
    presenter_->answer(IDOK);
    run([&](HWND d) {
        chooseDecision(d, "Approved?");
        SelectListEntry(d, "Yes");
        ClickItem(d, kDelete);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(173)}));
    // The delete is expected to leave the other percentages as they were: No stays at 50 and Sure
    // at 0.
    EXPECT_EQ(choices(), (std::vector<std::string>{"No 1 50", "Left 2 40", "Sure 1 0"}));
}

TEST_F(ChoicesDialogTest, NamesAndDecisions_TableOfEntries) {
    struct Case {
        const char* what;
        bool typed;
        std::string decision, name, percent;
        int32_t message;
        std::string stored;  // the choice stored last ("" for none)
    };
    // The rows share one store, so their order counts. Right is refused in the third and fourth
    // rows and accepted in the fifth; had a refused row stored it, the fifth could meet the
    // duplicate check. An empty percentage is stored as 0, and message 0 means the choice is
    // accepted.
    const Case cases[] = {
        {"same name, same decision", false, "Route", "Left", "", 4, ""},
        {"a name of another decision", false, "Route", "Yes", "12.5", 0, "Yes 2 12"},
        {"no decision", true, "", "Right", "", 19, ""},
        {"percentage above 100", false, "Route", "Right", "101", 148, ""},
        {"a typed stored decision", true, "Route", "Right", "", 0, "Right 2 0"},
        {"a typed new decision", true, "Shipping", "Air", "60", 0, "Air 4 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        run([&](HWND d) {
            if (c.typed)
                typeDecision(d, c.decision);
            else
                chooseDecision(d, c.decision);
            TypeInto(d, kName, c.name);
            TypeInto(d, kPercent, c.percent);
            ClickItem(d, kNext);
        });
        const std::vector<std::string> texts = boxTexts();
        if (c.message == 0) {
            EXPECT_TRUE(texts.empty());
            // A new choice gets the highest key, so it is the last one in key order.
            EXPECT_EQ(choices().back(), c.stored);
        } else {
            ASSERT_FALSE(texts.empty());
            // The last box is compared, so a refusal may show other boxes before it.
            EXPECT_EQ(texts.back(), catalogueText(c.message));
        }
    }
    // The last row typed an unknown decision, which has to be created along with its choice. It
    // gets key 4, after the three from SetUp, and kind 0, the ordinary one.
    bool found = false;
    for (auto& d : records(39))
        if (bytes::load_trimmed(d.data(), 4, 36) == "Shipping") {
            found = true;
            EXPECT_EQ(bytes::load_i32(d.data(), 0), 4);
            EXPECT_EQ(d[48], 0);
        }
    EXPECT_TRUE(found);
}

TEST_F(ChoicesDialogTest, TheConditionsChoiceButton_OpensItWithoutItsDecisionButton) {
    // Each flag starts as the opposite of what is expected, so a handler that never runs fails the
    // test.
    bool goToFromMenu = false, goToFromConditions = true, opened = false;
    run([&](HWND d) { goToFromMenu = IsItemVisible(d, kGoTo); });
    // ANSWER gets its handler before callFields(28), because button 1032 opens that dialog from
    // inside the QUESTION handler. The inner dialog is cancelled first, then the outer one.
    presenter_->onDialog("ANSWER", [&](HWND d) {
        opened = true;
        goToFromConditions = IsItemVisible(d, kGoTo);
        ClickItem(d, kCancel);
    });
    presenter_->onDialog("QUESTION", [&](HWND d) {
        ClickItem(d, 1032);
        if (IsWindow(d)) ClickItem(d, kCancel);
    });
    callFields(28);
    EXPECT_TRUE(goToFromMenu);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(goToFromConditions);
    EXPECT_TRUE(boxTexts().empty());
}

}  // namespace choices_dialog_test
