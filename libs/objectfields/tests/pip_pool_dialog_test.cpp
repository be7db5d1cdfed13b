// The partner interface pool dialog (code 24 with an id) as a user meets it: partner interface
// processes with a name unique among all phis, an abbreviation and notes.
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

#include <functional>
#include <string>
#include <vector>

namespace pip_pool_dialog_test {

// Opens the "PIPPOOL" dialog with callFields(24, 1), works its controls and then compares the
// message boxes and the records of table 12 with what is expected. SetUp stores two phis, one of
// kind 0 and one of kind 17, and only the second belongs in the dialog's list. A test hands run()
// a driver, which works while the dialog is open. The records are read back through named() once
// run() has returned, so the expectations rest on stored bytes and not on what the controls show.
class PipPoolDialogTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        addPhi(31, "Invoice", 0);
        addPhi(32, "Order Exchange", 17);
    }
    void addPhi(int32_t key, const std::string& name, uint8_t kind) {
        namespace phi = records::phi_table;
        records::RecordBuffer r(phi::size);
        r.set(phi::key, key);
        r.set(phi::name, name);
        r.set(phi::left_out, kind);
        addRecord(12, r);
    }
    void run(const std::function<void(HWND)>& drive) {
        // The handler has to be registered before callFields, because the dialog opens inside that
        // call. Item 2 gives the dialog the chance to close in its own way, and EndDialog steps in
        // only if the window is still there.
        presenter_->onDialog("PIPPOOL", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, 2);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(24, 1);
    }
    std::vector<std::vector<uint8_t>> named(const std::string& name) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(12, 0);
        std::vector<std::vector<uint8_t>> all, out;
        CopyRecordsInIndexOrder(12, 0, all);
        host.RequestReleaseRepoTable(code, 12, 0);
        // The lock is already released here, as the filter works on copies. Every match is
        // returned, so a caller can tell one record from a duplicate.
        for (auto& r : all)
            if (bytes::load_trimmed(r.data(), 4, 36) == name) out.push_back(r);
        return out;
    }
};

TEST_F(PipPoolDialogTest, ChecksOfANewPip) {
    struct Case {
        const char* what;
        std::string name, abbreviation;
        int32_t message;  // 0: stored
        std::string stored;
    };
    // The cases share one store. "Shipment" is stored by the fifth case, so the sixth needs a new
    // name or it would be refused with message 4 as a duplicate.
    const Case cases[] = {
        {"name of a phi of another kind", "Invoice", "", 4, ""},
        {"name of a PIP", "Order Exchange", "", 4, ""},
        {"no name", "", "", 2, ""},
        {"abbreviation of 9", "Shipment", "ABCDEFGHI", 102, ""},
        {"empty abbreviation", "Shipment", "", 0, "        "},
        {"short abbreviation", "Payment", " PAY ", 0, "PAY     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        // Gives 1 for the two seeded names and 0 for "Shipment" in the abbreviation case. A
        // refused entry must leave the count as it was.
        const size_t before = c.name.empty() ? 0 : named(c.name).size();
        run([&](HWND d) {
            TypeInto(d, 450, c.name);
            TypeInto(d, 451, c.abbreviation);
            ClickItem(d, 402);
        });
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
            if (!c.name.empty()) {
                EXPECT_EQ(named(c.name).size(), before);
            }
            continue;
        }
        EXPECT_EQ(boxTexts(), std::vector<std::string>{});
        const auto stored = named(c.name);
        ASSERT_EQ(stored.size(), 1u);
        // 17 is the kind of the seeded "Order Exchange", so the new record is of the kind the
        // dialog lists.
        EXPECT_EQ(stored[0][106], 17);
        // The abbreviation is stored trimmed and filled with blanks to eight characters: " PAY "
        // becomes "PAY" and five blanks, an empty one eight blanks.
        EXPECT_EQ(bytes::load_text(stored[0].data(), 40, 9), c.stored);
    }
}

TEST_F(PipPoolDialogTest, ListShowsPipsOnly_TheShownEntryKeepsItsEdits) {
    run([&](HWND d) {
        EXPECT_EQ(SendDlgItemMessageA(d, 401, LB_GETCOUNT, 0, 0), 1);
        SelectListEntry(d, "Order Exchange");
        TypeInto(d, 451, "OX");
        // Choosing the entry that is already shown must not load the record again over the typed
        // "OX", which the click on 402 then stores.
        SelectListEntry(d, "Order Exchange");
        char typed[32] = {};
        GetDlgItemTextA(d, 451, typed, sizeof typed);
        EXPECT_STREQ(typed, "OX");
        ClickItem(d, 402);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    const auto stored = named("Order Exchange");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(bytes::load_text(stored[0].data(), 40, 9), "OX      ");
}

TEST_F(PipPoolDialogTest, DeleteAfterConfirming) {
    // Set before run(), because the question comes up while the driver is still inside its click
    // on 404.
    presenter_->answer(IDOK);
    run([&](HWND d) {
        SelectListEntry(d, "Order Exchange");
        ClickItem(d, 404);
        EXPECT_EQ(SendDlgItemMessageA(d, 401, LB_GETCOUNT, 0, 0), 0);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(173)}));
    EXPECT_TRUE(named("Order Exchange").empty());
    EXPECT_EQ(named("Invoice").size(), 1u);
}

}  // namespace pip_pool_dialog_test
