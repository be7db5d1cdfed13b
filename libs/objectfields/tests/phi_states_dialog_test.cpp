// The phi states dialog (code 29): a phi picked or typed, its states kept as the choices of its
// "Phi States" decision, which is created with the first state.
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

namespace phi_states_dialog_test {

// Opens the states dialog through the scripted presenter, works it as a user would and then reads
// the stored tables back. SetUp fills table 12 with phis, table 39 with a decision and table 47
// with a state; a state names its decision's key, and the decision names its phi's key. Each test
// hands run a lambda that drives the open dialog and copies what it shows into locals. When run
// has returned, the tests compare those locals, the message boxes and the stored records.
constexpr int kPhi = 1013, kName = 450, kNext = 402, kDelete = 404, kCancel = 2;

class PhiStatesDialogTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        addPhi(1, "Order form", 0);
        // Kind 18 marks a partner interaction, so this one must stay out of the dialog's phi
        // combo.
        addPhi(2, "Purchase order", 18);
        // "Invoice" has a decision with the state "Paid".
        addPhi(3, "Invoice", 0);
        // A decision record holds its key at 0, its name at 4, the key of its phi at 44 and a flag
        // at 48. Here decision 1 belongs to phi 3, "Invoice".
        std::vector<uint8_t> d(56);
        bytes::store_i32(d.data(), 0, 1);
        bytes::store_padded(d.data(), 4, 36, "Phi States");
        bytes::store_i32(d.data(), 44, 3);
        d[48] = 1;
        ASSERT_EQ(addOrgRecord(39, d), 0);
        // A state record holds the key of its decision at 40, not that of the phi. "Paid"
        // therefore reaches "Invoice" in two steps: state 1 to decision 1 to phi 3.
        std::vector<uint8_t> c(78);
        bytes::store_i32(c.data(), 0, 1);
        bytes::store_padded(c.data(), 4, 36, "Paid");
        bytes::store_i32(c.data(), 40, 1);
        c[49] = 2;
        ASSERT_EQ(addOrgRecord(47, c), 0);
    }
    // Stores a phi with its kind in byte 106. A failing assert leaves only this helper and SetUp
    // goes on, but gtest then skips the test body because of the fatal failure.
    void addPhi(int32_t key, const std::string& name, uint8_t kind) {
        std::vector<uint8_t> r(122);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[106] = kind;
        ASSERT_EQ(addOrgRecord(12, r), 0);
    }
    // The handler must be registered before callFields opens the dialog. It refers to drive by
    // reference, so it is good only until run returns. Each closing step first asks IsWindow,
    // since the lambda or the Cancel click may already have closed the dialog; EndDialog is the
    // last resort that keeps a test from hanging.
    void run(const std::function<void(HWND)>& drive) {
        presenter_->onDialog("PHISTATE", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, kCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(29);
    }
    // Reads the store rather than the dialog. The copy is made between lock and release, and the
    // release needs the code that the lock returned.
    std::vector<std::vector<uint8_t>> records(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    // "name phi flag" of each decision; "name decision" of each state.
    std::vector<std::string> decisions() {
        std::vector<std::string> out;
        for (auto& d : records(39))
            out.push_back(bytes::load_trimmed(d.data(), 4, 36) + " " + std::to_string(bytes::load_i32(d.data(), 44)) + " " +
                          std::to_string(d[48]));
        return out;
    }
    // The number after the name is the decision's key, so "Paid 1" is a state of decision 1,
    // whichever phi that decision belongs to.
    std::vector<std::string> states() {
        std::vector<std::string> out;
        for (auto& c : records(47)) out.push_back(bytes::load_trimmed(c.data(), 4, 36) + " " + std::to_string(bytes::load_i32(c.data(), 40)));
        return out;
    }
    static std::string entries(HWND d, int id) {
        // Combo boxes and list boxes answer to different messages. Here kPhi is read as a combo
        // and any other id as a list box.
        const bool combo = id == kPhi;
        std::string out;
        const LRESULT n = SendDlgItemMessageA(d, id, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[128] = {};
            SendDlgItemMessageA(d, id, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            // Each entry ends in a semicolon, so an empty list gives an empty string and two
            // entries give "Invoice;Order form;".
            out += bytes::load_trimmed(text, 0, sizeof text) + ";";
        }
        return out;
    }
    static void choosePhi(HWND d, const std::string& name) {
        // CB_FINDSTRING matches the beginning of an entry, without regard to case, and -1 starts
        // the search at the top. A new test phi whose name begins like another one could be picked
        // in its place.
        const LRESULT at = SendDlgItemMessageA(d, kPhi, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_GE(at, 0) << name;
        ChooseComboEntry(d, kPhi, static_cast<int>(at));
    }
    static void typePhi(HWND d, const std::string& name) {
        // The selection is dropped before the text is set, so that the dialog meets a typed name
        // and not a chosen entry. The other order would wipe the text, because clearing the
        // selection also clears the edit field.
        SendDlgItemMessageA(d, kPhi, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetDlgItemTextA(d, kPhi, name.c_str());
    }
};

TEST_F(PhiStatesDialogTest, ANewPhiNameWithAState_StoresThePhiItsDecisionAndTheState) {
    std::string listed;
    run([&](HWND d) {
        typePhi(d, "Delivery note");
        TypeInto(d, kName, "Signed");
        // One click has to store three linked records here: the phi, its decision and the state.
        ClickItem(d, kNext);
        // The list is read while the dialog is open; after run there is no window left to ask.
        listed = entries(d, 401);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(listed, "Signed;");
    // The new phi's key is given when it is stored, so it is looked up by name and then used in
    // the expected decision text. Zero means that the name was not found.
    int32_t phiKey = 0;
    for (auto& p : records(12))
        if (bytes::load_trimmed(p.data(), 4, 36) == "Delivery note") {
            phiKey = bytes::load_i32(p.data(), 0);
            EXPECT_EQ(p[106], 0);
        }
    ASSERT_NE(phiKey, 0);
    EXPECT_EQ(decisions(), (std::vector<std::string>{"Phi States 3 1", "Phi States " + std::to_string(phiKey) + " 1"}));
    // The seeded decision has key 1 and the new one gets 2, hence "Signed 2".
    EXPECT_EQ(states(), (std::vector<std::string>{"Paid 1", "Signed 2"}));
}

TEST_F(PhiStatesDialogTest, ChosenPhis_ListTheirStates_AFirstStateCreatesTheDecision_NamesPerPhi) {
    std::string phis, invoiceStates, orderStates;
    presenter_->answer(IDOK);
    run([&](HWND d) {
        phis = entries(d, kPhi);
        choosePhi(d, "Invoice");
        invoiceStates = entries(d, 401);
        TypeInto(d, kName, "Paid");
        // "Invoice" already has "Paid", so this gives box 4 and stores nothing.
        ClickItem(d, kNext);
        choosePhi(d, "Order form");
        orderStates = entries(d, 401);
        TypeInto(d, kName, "Draft");
        // "Order form" has no decision yet; saving "Draft" creates decision 2 for it.
        ClickItem(d, kNext);
        choosePhi(d, "Invoice");
        TypeInto(d, kName, "Draft");
        // The same name is accepted again, because names are compared within one phi and this
        // "Draft" goes to decision 1.
        ClickItem(d, kNext);
        SelectListEntry(d, "Paid");
        ClickItem(d, kDelete);
        typePhi(d, "");
        TypeInto(d, kName, "Lost");
        // With the phi left empty there is nothing to attach "Lost" to: box 91 appears, and
        // neither a state nor a decision is added.
        ClickItem(d, kNext);
    });
    // Partner interactions have no states.
    EXPECT_EQ(phis, "Invoice;Order form;");
    EXPECT_EQ(invoiceStates, "Paid;");
    EXPECT_EQ(orderStates, "");
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(4), catalogueText(173), catalogueText(91)}));
    EXPECT_EQ(decisions(), (std::vector<std::string>{"Phi States 3 1", "Phi States 1 1"}));
    // "Paid" is gone after the confirmed delete. "Draft 2" comes first because it was stored
    // before "Draft 1".
    EXPECT_EQ(states(), (std::vector<std::string>{"Draft 2", "Draft 1"}));
}

}  // namespace phi_states_dialog_test
