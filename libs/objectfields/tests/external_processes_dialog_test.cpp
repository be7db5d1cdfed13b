// The external processes dialog (code 15) as a user meets it: external processes with their
// abbreviation, the external entity that performs them (typed in or chosen) and their duration.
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

namespace external_processes_dialog_test {

// Seeds an organisation unit in table 2 and a stored process in table 10, lets a driver lambda
// work the open dialog, then checks the message boxes and the raw record bytes. run() registers
// the driver, opens the dialog and returns once it has closed, so whatever a test wants from a
// control must be taken inside the lambda. named() then reads the repository afresh. In the task
// records the tests read the kind at offset 4, the name at 5, the entity key at 241, the duration
// at 257 and the abbreviation at 262.
constexpr int32_t kBank = 21, kPayment = 61;

class ExternalProcessesDialogTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        namespace unit = records::org_unit_table;
        records::RecordBuffer bank(unit::size);
        bank.set(unit::key, kBank);
        bank.set(unit::name, "Bank");
        // An entity that the dialog creates from typed text is expected to carry this same kind,
        // at offset 56 of its record.
        bank.set(unit::kind, uint8_t{1});
        addRecord(2, bank);
        // A stored external process with bytes that the dialog does not show.
        namespace task = records::task_table;
        records::RecordBuffer payment(task::size);
        payment.set(task::key, kPayment);
        payment.set(task::kind, uint8_t{3});
        // Seven letters and 28 blanks make a name of 35 characters, padded as stored names are.
        // Lookups must therefore trim before they compare.
        payment.set(task::name, std::string("Payment") + std::string(28, ' '));
        payment.set(task::abbreviation, "PAY     ");
        payment.set(task::unit, kBank);
        payment.set(task::elapsed_duration, 2.0f);
        payment.set(task::elapsed_unit, uint8_t{1});
        // A marker for the bytes the dialog does not show: NewAfterASelectionKeepsItsUnlistedBytes
        // looks for this 77 at offset 276.
        payment.set(task::cleared_value, 77);
        addRecord(10, payment);
    }
    // An ASSERT that fails in the driver leaves just that lambda, so the closing steps below still
    // run and the modal call can return.
    void run(const std::function<void(HWND)>& drive) {
        presenter_->onDialog("EXTPOOLNEW", [&](HWND dialog) {
            drive(dialog);
            // The window is tested again before each step, because the driver or this click may
            // already have closed the dialog.
            if (IsWindow(dialog)) ClickItem(dialog, 2);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(15, 3);
    }
    // The records are copied while the table is locked, so the result stays valid after the
    // release. The code from the lock request has to be handed back in the release.
    std::vector<std::vector<uint8_t>> records(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    // Returns copies of all records whose trimmed text at `at` equals the name, so a size of 1
    // also proves that no duplicate was stored.
    std::vector<std::vector<uint8_t>> named(int32_t table, size_t at, const std::string& name) {
        std::vector<std::vector<uint8_t>> out;
        for (auto& r : records(table))
            if (bytes::load_trimmed(r.data(), at, 36) == name) out.push_back(r);
        return out;
    }
    static void typeEntity(HWND d, const std::string& name) {
        // The selection is removed first because CB_SETCURSEL with -1 also clears the edit field;
        // in the other order it would wipe the typed name.
        SendDlgItemMessageA(d, 470, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetDlgItemTextA(d, 470, name.c_str());
    }
};

TEST_F(ExternalProcessesDialogTest, ChecksOfANewExternalProcess) {
    struct Case {
        const char* what;
        std::string name, abbreviation, entity, duration;
        int32_t message;  // 0: stored
        bool entityAdded;
    };
    // The cases share one repository and run in order, so a record saved by one case is still
    // there for the next.
    const Case cases[] = {
        {"typed entity is created", "Shipping", "SHIP", "Carrier", "3", 0, true},
        {"typed existing entity reused", "Billing", "", "Bank", "1", 0, false},
        {"no entity", "Archive", "", "", "1", 0, false},
        {"abbreviation of 9", "Audit", "ABCDEFGHI", "", "1", 102, false},
        {"bad duration creates no entity", "Refund", "", "Insurer", "abc", 7, false},
        {"same name, same kind", "Payment", "", "", "1", 4, false},
        {"no name", "", "", "", "1", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        // Counted anew for each case, since the first one leaves the unit "Carrier" behind.
        const size_t units = records(2).size();
        run([&](HWND d) {
            TypeInto(d, 450, c.name);
            TypeInto(d, 451, c.abbreviation);
            typeEntity(d, c.entity);
            TypeInto(d, 1008, c.duration);
            ClickItem(d, 402);
        });
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
            // A refused process must not leave its entity behind: "Insurer" comes with the bad
            // duration "abc", and no unit may be added for it.
            EXPECT_EQ(records(2).size(), units);
            // "Payment" is there from SetUp and an empty name identifies no record, so absence
            // proves nothing in these two cases.
            if (c.name != "Payment" && !c.name.empty()) {
                EXPECT_TRUE(named(10, 5, c.name).empty());
            }
            continue;
        }
        EXPECT_EQ(boxTexts(), std::vector<std::string>{});
        const auto stored = named(10, 5, c.name);
        ASSERT_EQ(stored.size(), 1u);
        const uint8_t* r = stored[0].data();
        EXPECT_EQ(r[4], 3);
        // A given abbreviation is stored padded to 8 characters, "SHIP" as "SHIP" and four blanks.
        // One left empty stays an empty text and is not filled with blanks.
        EXPECT_EQ(bytes::load_text(r, 262, 9), c.abbreviation.empty() ? std::string() : (c.abbreviation + "    ").substr(0, 8));
        EXPECT_EQ(bytes::load_f32(r, 257), std::stof(c.duration));
        EXPECT_EQ(bytes::load_f32(r, 271), 0.0f);
        EXPECT_EQ(records(2).size(), units + (c.entityAdded ? 1 : 0));
        const int32_t entity = bytes::load_i32(r, 241);
        if (c.entity.empty()) {
            EXPECT_EQ(entity, 0);
        } else if (c.entity == "Bank") {
            EXPECT_EQ(entity, kBank);
        } else {
            // The new unit is found by its name at offset 4, and its key at offset 0 must be the
            // one the process refers to.
            const auto unit = named(2, 4, c.entity);
            ASSERT_EQ(unit.size(), 1u);
            EXPECT_EQ(bytes::load_i32(unit[0].data(), 0), entity);
            EXPECT_EQ(unit[0][56], 1);
        }
    }
}

// 4471 is 70007's low 16 bits: the entity picked in the combo that the host's organisation-unit filler
// fills is stored by its whole key, and shown again when the process is selected.
TEST_F(ExternalProcessesDialogTest, EntityKeyAbove16Bits_PickedStoredAndShownWhole) {
    namespace unit = records::org_unit_table;
    // Both entities exist, so a key cut to 16 bits would not fail as unknown but would quietly
    // name "Narrow partner".
    for (const auto& [key, name] : {std::pair<int32_t, const char*>{70007, "Wide partner"}, {4471, "Narrow partner"}}) {
        records::RecordBuffer entity(unit::size);
        entity.set(unit::key, key);
        entity.set(unit::name, name);
        entity.set(unit::kind, uint8_t{1});
        addRecord(2, entity);
    }
    std::string shown;
    run([&](HWND d) {
        TypeInto(d, 450, "Shipping");
        // CB_FINDSTRING compares the beginning of an entry, so the name is found even when the
        // entry has blanks after it.
        const LRESULT at = SendDlgItemMessageA(d, 470, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Wide partner"));
        ASSERT_GE(at, 0);
        ChooseComboEntry(d, 470, static_cast<int>(at));
        TypeInto(d, 1008, "1");
        ClickItem(d, 402);
        // Selecting the saved process makes the dialog fill its controls from the record, which
        // tests the way back as well as the save.
        SelectListEntry(d, "Shipping");
        shown = bytes::load_trimmed(reinterpret_cast<const uint8_t*>(ItemTextOf(d, 470).c_str()), 0, ItemTextOf(d, 470).size());
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    const auto stored = named(10, 5, "Shipping");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 241), 70007);
    EXPECT_EQ(shown, "Wide partner");
}

// Saving "Payment" under its own name while it is selected counts as an update, so the message
// about a name in use (4) does not appear here.
TEST_F(ExternalProcessesDialogTest, UpdateKeepsAnAbbreviationLeftEmpty) {
    run([&](HWND d) {
        SelectListEntry(d, "Payment");
        char entity[64] = {};
        GetDlgItemTextA(d, 470, entity, sizeof entity);
        EXPECT_EQ(bytes::load_trimmed(entity, 0, sizeof entity), "Bank");
        TypeInto(d, 451, "");
        TypeInto(d, 1008, "5");
        ClickItem(d, 402);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    const auto stored = named(10, 5, "Payment");
    ASSERT_EQ(stored.size(), 1u);
    // The emptied abbreviation field leaves the stored "PAY" alone, while the duration typed in
    // the same save replaces 2 with 5.
    EXPECT_EQ(bytes::load_trimmed(stored[0].data(), 262, 9), "PAY");
    EXPECT_EQ(bytes::load_f32(stored[0].data(), 257), 5.0f);
}

// A new process saved right after another was shown carries the bytes the dialog does not own.
TEST_F(ExternalProcessesDialogTest, NewAfterASelectionKeepsItsUnlistedBytes) {
    run([&](HWND d) {
        SelectListEntry(d, "Payment");
        // Button 1 starts a new process while "Payment" is still the record last shown.
        ClickItem(d, 1);
        TypeInto(d, 450, "Customs");
        ClickItem(d, 402);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    const auto stored = named(10, 5, "Customs");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 276), 77);
    // "Payment" had the bank as its entity. The new process must not inherit it, although it does
    // inherit the 77 above.
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 241), 0) << "the entity is the dialog's own field";
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 289), 1);
}

TEST_F(ExternalProcessesDialogTest, DeleteOfARecordGoneMeanwhileShowsItsStatus) {
    presenter_->answer(IDOK);
    run([&](HWND d) {
        SelectListEntry(d, "Payment");
        HostServiceClient host;
        host.setHostWindow(host_);
        const auto stored = named(10, 5, "Payment");
        ASSERT_EQ(stored.size(), 1u);
        // Operation 3 takes the record out of table 10 behind the dialog's back, so the delete
        // that follows finds nothing.
        ASSERT_EQ(host.RequestWriteRepoRecord(3, 10, stored[0].data()), 0);
        ClickItem(d, 404);
        char name[64] = {};
        GetDlgItemTextA(d, 450, name, sizeof name);
        EXPECT_EQ(bytes::load_trimmed(name, 0, sizeof name), "Payment") << "nothing counts as deleted";
    });
    // This has to be fatal, since the two lines below index the texts. The confirmation comes
    // first and the status of the failed delete second.
    ASSERT_EQ(boxTexts().size(), 2u);
    EXPECT_EQ(boxTexts()[0], catalogueText(173));
    EXPECT_EQ(boxTexts()[1], catalogueText(0, 23));
}

TEST_F(ExternalProcessesDialogTest, DeleteAfterConfirming) {
    presenter_->answer(IDOK);
    run([&](HWND d) {
        SelectListEntry(d, "Payment");
        ClickItem(d, 404);
        // "Payment" is the one process SetUp stores, so the list must be empty once it is deleted.
        EXPECT_EQ(SendDlgItemMessageA(d, 401, LB_GETCOUNT, 0, 0), 0);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(173)}));
    EXPECT_TRUE(named(10, 5, "Payment").empty());
}

}  // namespace external_processes_dialog_test
