// The authorizations dialog (code 26) as a user meets it: the authorizations of a phi in an activity,
// each for a unit and a role within a value range.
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
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <functional>
#include <string>
#include <vector>

namespace authorizations_dialog_test {

// Drives the dialog through window messages and checks what it shows and stores. SetUp adds a phi,
// two activities and a currency to the store; the unit and role come from small_org. Each test
// hands run() a driver, which is called with the dialog's window once callFields(26) has opened
// it. Afterwards the test looks at the message boxes through boxTexts() and at table 28 through
// authorizations(). Records can also be placed in that table beforehand with addAuthorization(),
// without the dialog.
constexpr int32_t kInvoice = 31, kApprove = 41, kReview = 42, kEuro = 71;

// Chooses the combo entry whose text (without trailing blanks) is `text`.
void ChooseByText(HWND d, int combo, const std::string& text) {
    // A missing control or an empty combo gives -1 or 0 here, so the loop is skipped and the
    // failure below is reported.
    const LRESULT n = SendDlgItemMessageA(d, combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char entry[256] = {};
        SendDlgItemMessageA(d, combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
        // Entries may be padded with blanks, so the text is compared trimmed; the first match
        // wins.
        if (bytes::load_trimmed(entry, 0, sizeof entry) == text) {
            ChooseComboEntry(d, combo, static_cast<int>(i));
            return;
        }
    }
    // A non-fatal failure: the test goes on with the combo unchanged, and later checks may fail as
    // well.
    ADD_FAILURE() << "no entry " << text << " in combo " << combo;
}

int ListCount(HWND d) { return static_cast<int>(SendDlgItemMessageA(d, 401, LB_GETCOUNT, 0, 0)); }

class AuthorizationsDialogTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        namespace phi = records::phi_table;
        namespace task = records::task_table;
        namespace cur = records::currency_record;
        records::RecordBuffer invoice(phi::size), approve(task::size), review(task::size), euro(cur::size);
        invoice.set(phi::key, kInvoice);
        invoice.set(phi::name, "Invoice");
        approve.set(task::key, kApprove);
        approve.set(task::name, "Approve");
        approve.set(task::kind, uint8_t{0});
        review.set(task::key, kReview);
        review.set(task::name, "Review");
        euro.set(cur::key, kEuro);
        euro.set(cur::name, "Euro");
        addRecord(12, invoice);
        addRecord(10, approve);
        addRecord(10, review);
        addRecord(5, euro);
    }
    // The driver is registered before the call, because the dialog runs inside callFields(). A
    // driver may close the dialog itself, so IsWindow is asked before each step: first item 2 is
    // clicked, and EndDialog ends a dialog that is still there.
    void run(const std::function<void(HWND)>& drive) {
        presenter_->onDialog("AUTHDLG", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, 2);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(26);
    }
    // Reads the table with a client of its own, holding the lock only while copying. The records
    // returned are copies, so they stay usable after the release.
    std::vector<std::vector<uint8_t>> authorizations() {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(28, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(28, 0, out);
        host.RequestReleaseRepoTable(code, 28, 0);
        return out;
    }
    // Only key and values vary. Phi, activity, unit, role and currency are fixed, so every record
    // added here holds the combination that chooseInvoiceClerk() picks by default.
    void addAuthorization(int32_t key, float from, float to) {
        namespace auth = records::authorization_table;
        records::RecordBuffer r(auth::size);
        r.set(auth::key, key);
        r.set(auth::phi, kInvoice);
        r.set(auth::activity, kApprove);
        r.set(auth::unit, small_org::head_office);
        r.set(auth::role, small_org::clerk);
        r.set(auth::from_value, from);
        r.set(auth::to_value, to);
        r.set(auth::currency, kEuro);
        addRecord(28, r);
    }
    // The invoice in the approval, for the head office's clerks.
    // Choosing the phi or the activity clears the detail: they come first.
    static void chooseInvoiceClerk(HWND d, const char* activity = "Approve") {
        ChooseByText(d, 285, "Invoice");
        ChooseByText(d, 1013, activity);
        ChooseByText(d, 470, "Head Office");
        ChooseByText(d, 301, "Clerk");
    }
};

TEST_F(AuthorizationsDialogTest, ChecksOfANewAuthorization) {
    struct Case {
        const char* what;
        std::string from, to;
        bool currency, role;
        int32_t message;  // 0: stored
        const char* activity = "Approve";
    };
    // 10000.5 in both fields keeps the range in order, so only the limit can cause message 134.
    // The zero case uses "Review" because the case before it has already stored the "Approve"
    // combination.
    const Case cases[] = {
        {"From 10 To 5", "10", "5", true, true, 157},
        {"10000.5 is too much", "1", "10000.5", true, true, 134},
        {"From too much", "10000.5", "10000.5", true, true, 134},
        {"twelve characters", "1", "100000000000", true, true, 134},
        {"not a number", "ab", "5", true, true, 134},
        {"values without currency", "1", "5", false, true, 30},
        {"10000 is the most", "1", "10000", true, true, 0},
        {"zero needs no currency", "0", "0", false, true, 0, "Review"},
        {"no role", "1", "5", true, false, 30},
    };
    // The stored ones come last: a combination once stored is taken.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the boxes of earlier cases, so boxTexts() below holds this case's only.
        presenter_->clear();
        // Stored cases pile up in the table, so each case compares with its own starting count.
        const size_t before = authorizations().size();
        run([&](HWND d) {
            chooseInvoiceClerk(d, c.activity);
            // Index -1 clears the selection chooseInvoiceClerk() has just made.
            if (!c.role) SendDlgItemMessageA(d, 301, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            if (c.currency) ChooseByText(d, 631, "Euro");
            TypeInto(d, 733, c.from);
            TypeInto(d, 222, c.to);
            ClickItem(d, 402);
        });
        const auto stored = authorizations();
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
            EXPECT_EQ(stored.size(), before);
            continue;
        }
        EXPECT_EQ(boxTexts(), std::vector<std::string>{});
        // Fatal, because back() below needs at least one record.
        ASSERT_EQ(stored.size(), before + 1);
        // Index 0 is expected to put the new record last. The pointer refers into `stored`, which
        // must outlive the reads below.
        const uint8_t* r = stored.back().data();
        EXPECT_EQ(bytes::load_i32(r, 4), kInvoice);
        EXPECT_EQ(bytes::load_i32(r, 8), std::string(c.activity) == "Approve" ? kApprove : kReview);
        EXPECT_EQ(bytes::load_i32(r, 12), small_org::head_office);
        EXPECT_EQ(bytes::load_i32(r, 16), small_org::clerk);
        // Compared exactly: the stored cases type 10000 and 0, which a float holds without
        // rounding.
        EXPECT_EQ(bytes::load_f32(r, 24), std::stof(c.to));
        EXPECT_EQ(bytes::load_i32(r, 28), c.currency ? kEuro : 0);
    }
}

TEST_F(AuthorizationsDialogTest, ATakenCombinationWhateverItsValues) {
    addAuthorization(5, 1, 2);
    run([&](HWND d) {
        chooseInvoiceClerk(d);
        ChooseByText(d, 631, "Euro");
        TypeInto(d, 733, "100");
        TypeInto(d, 222, "200");
        ClickItem(d, 402);
    });
    // The stored range is 1 to 2 and the typed one 100 to 200. They do not overlap, yet the save
    // is refused: phi, activity, unit and role alone decide.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(124)}));
    EXPECT_EQ(authorizations().size(), 1u);
}

TEST_F(AuthorizationsDialogTest, ListByPhiAndActivity) {
    addAuthorization(5, 1, 2);
    run([&](HWND d) {
        // Opened on "ALL": every authorization, unit and role apart by a tab.
        EXPECT_EQ(ListCount(d), 1);
        char text[128] = {};
        SendDlgItemMessageA(d, 401, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
        EXPECT_NE(std::string(text).find('\t'), std::string::npos);
        ChooseByText(d, 285, "Invoice");
        EXPECT_EQ(ListCount(d), 0) << "a phi without an activity lists nothing";
        ChooseByText(d, 1013, "Approve");
        // A fatal check in a lambda leaves only the lambda; run() still closes the dialog.
        ASSERT_EQ(ListCount(d), 1);
        // Selecting it shows it; an update keeps one record.
        SendDlgItemMessageA(d, 401, LB_SETCURSEL, 0, 0);
        // LB_SETCURSEL sends no notification to the dialog, so the selection change is sent
        // separately.
        ClickItem(d, 401, LBN_SELCHANGE);
        char to[32] = {};
        GetDlgItemTextA(d, 222, to, sizeof to);
        EXPECT_EQ(std::stof(to), 2.0f);
        for (int combo : {285, 1013, 470, 301})
            EXPECT_GE(SendDlgItemMessageA(d, combo, CB_GETCURSEL, 0, 0), 0) << "combo " << combo;
        // Only the upper value changes. The combination is the record's own, so the update must
        // not count it as taken and must not add a second record.
        TypeInto(d, 222, "7");
        ClickItem(d, 402);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    const auto stored = authorizations();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(bytes::load_f32(stored[0].data(), 24), 7.0f);
}

// After an editor of a referenced object the combos are filled again and keep what was chosen.
TEST_F(AuthorizationsDialogTest, GoToButtonsKeepTheChoices) {
    std::vector<std::string> opened;
    // Four sheets are replaced by handlers that note their name and cancel at once. The name is
    // captured by value because the loop variable changes.
    for (const char* sheet : {"HUMRESSAMPLE", "ORGUSAMPLE", "TASKALLSAMPLE", "PHIPOOL"})
        presenter_->onDialog(sheet, [&opened, sheet](HWND dialog) {
            opened.push_back(sheet);
            EndDialog(dialog, IDCANCEL);
        });
    run([&](HWND d) {
        chooseInvoiceClerk(d);
        ChooseByText(d, 631, "Euro");
        // The order matters: the first four buttons must open the sheets in the order checked
        // below. After every return each combo must still have a selection.
        for (int button : {825, 824, 610, 630, 1030}) {
            SCOPED_TRACE(button);
            ClickItem(d, button);
            for (int combo : {285, 1013, 470, 301, 631})
                EXPECT_GE(SendDlgItemMessageA(d, combo, CB_GETCURSEL, 0, 0), 0) << "combo " << combo;
        }
        // A selection alone could be a different entry after refilling, so the role's text is
        // checked too.
        char role[64] = {};
        GetDlgItemTextA(d, 301, role, sizeof role);
        EXPECT_EQ(bytes::load_trimmed(role, 0, sizeof role), "Clerk");
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"HUMRESSAMPLE", "ORGUSAMPLE", "TASKALLSAMPLE", "PHIPOOL"}));
    // The host's currencies dialog opened (and was closed) without a message.
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(AuthorizationsDialogTest, DeleteAfterConfirming) {
    addAuthorization(5, 1, 2);
    // The answer is set beforehand, since the confirmation appears while the delete click is being
    // handled.
    presenter_->answer(IDOK);
    run([&](HWND d) {
        SendDlgItemMessageA(d, 401, LB_SETCURSEL, 0, 0);
        ClickItem(d, 401, LBN_SELCHANGE);
        ClickItem(d, 404);
        // Checked while the dialog is open: the list itself must drop the entry, not just the
        // table.
        EXPECT_EQ(ListCount(d), 0);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(173)}));
    EXPECT_TRUE(authorizations().empty());
}

}  // namespace authorizations_dialog_test
