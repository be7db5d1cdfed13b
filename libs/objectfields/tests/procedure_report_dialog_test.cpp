// The procedure report dialog (code 41) as a user meets it: a procedure picked or given, its dates,
// version and state checked and stored, the report asked of the host only on Create, and a refused
// lock that ends the dialog.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/base/org_values.h"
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

namespace procedure_report_test {

// Opens the "PROCEDREP" dialog with callFields(41, procedure) and checks the detail record in
// table 80, the value handed back and the reports asked for. SetUp places ReportHookedHostProc in
// front of the host window for every test. Its hook keeps message 2170 from the host and notes the
// procedure's key in reports_, so a request can be checked without a report being made. A
// successful Create gives the key of the procedure, and cancelled or refused runs give 0.
constexpr int kReportVersion = 455, kReportCreated = 453, kReportRevised = 454, kReportState = 287, kReportName = 450,
              kReportCreate = 407, kReportCancel = 2;

// Sees the host's messages first; answering true keeps one from the host.
using ReportHostHook = std::function<bool(UINT message, uint8_t* block)>;
struct ReportHookState {
    WNDPROC previous = nullptr;
    ReportHostHook hook;
};
// Static because the window procedure has no other way to reach the test's hook. SetUp fills it
// and TearDown clears it, so nothing carries over to the next test.
ReportHookState& ReportHooks() {
    static ReportHookState state;
    return state;
}
LRESULT ReportHookedHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = ReportHooks();
    // Only messages 2000 to 2999 with a non-null lParam are taken to carry a block. The rest are
    // passed on without looking at lParam.
    if (s.hook && lParam != 0 && message >= 2000 && message < 3000 && s.hook(message, reinterpret_cast<uint8_t*>(lParam)))
        return 0;
    return CallWindowProcA(s.previous, window, message, wParam, lParam);
}

class ProcedureReportDialogTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        OrgValues().dateTimeDisplay = 0;  // dates typed and shown with the year in full
        addProcedure(5, "Order Intake", 3);
        addProcedure(6, "Billing", 3);
        // Kind 2, a function in the same table, there to show that the dialog leaves it out of its
        // list.
        addProcedure(7, "Head Office", 2);
        // Procedure 5 has every field filled and 6 has empty stamps. A stamp is 14 digits from
        // year to second: 20260315143000 is 15 March 2026, 14:30:00.
        addDetail(5, "20260315143000", "20260401090000", 1, "1.0");
        addDetail(6, "", "", 0, "");
        reports_.clear();
        ReportHooks().hook = [this](UINT message, uint8_t* block) {
            if (message != 2170) return false;
            // Offset 48 of the block holds the key of the procedure the report is for.
            reports_.push_back(bytes::load_i32(block, 48));
            return true;
        };
        ReportHooks().previous =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ReportHookedHostProc)));
    }
    void TearDown() override {
        // Undone before the base class tears down, and the hook is dropped with it, because it
        // captured this test object.
        SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ReportHooks().previous));
        ReportHooks() = ReportHookState{};
        // OrgValues() outlives the test, so the setting is put back for whatever runs next.
        OrgValues().dateTimeDisplay = 1;
        FieldsFixture::TearDown();
    }

    // Procedure: key 0, name 4 (padded to 35), kind 40. Details: key 0, created 4, revised 19, state 38, version 43.
    void addProcedure(int32_t key, const std::string& name, uint8_t kind) {
        std::vector<uint8_t> r(102);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = kind;
        ASSERT_EQ(addOrgRecord(78, r), 0);
    }
    void addDetail(int32_t key, const std::string& created, const std::string& revised, uint8_t state, const std::string& version) {
        std::vector<uint8_t> r(86);
        bytes::store_i32(r.data(), 0, key);
        // 15 bytes hold the 14 digits and the closing zero. An empty string stands for a date that
        // was never set.
        bytes::store_text(r.data(), 4, 15, created);
        bytes::store_text(r.data(), 19, 15, revised);
        r[38] = state;
        bytes::store_padded(r.data(), 43, 6, version);
        ASSERT_EQ(addOrgRecord(80, r), 0);
    }
    // Gives an empty vector when the procedure has no detail record, so callers check for 86 bytes
    // before they read at an offset.
    std::vector<uint8_t> detail(int32_t key) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(80, 0);
        std::vector<std::vector<uint8_t>> rows;
        CopyRecordsInIndexOrder(80, 0, rows);
        host.RequestReleaseRepoTable(code, 80, 0);
        for (auto& r : rows)
            if (bytes::load_i32(r.data(), 0) == key) return r;
        return {};
    }
    int32_t run(int32_t procedure, const std::function<void(HWND)>& drive) {
        presenter_->onDialog("PROCEDREP", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, kReportCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        // -1 shows up in the return value if the call never sets a result.
        result_ = -1;
        callFields(41, procedure);
        return result_;
    }

    std::vector<int32_t> reports_;
};

TEST_F(ProcedureReportDialogTest, Open_PreselectedProcedureShown_OnlyKindThreeListed) {
    std::string name, version, created, procedures;
    int state = -1;
    run(5, [&](HWND d) {
        name = ItemTextOf(d, kReportName);
        version = ItemTextOf(d, kReportVersion);
        created = ItemTextOf(d, kReportCreated);
        procedures = ItemTextOf(d, 401);
        state = static_cast<int>(SendDlgItemMessageA(d, kReportState, CB_GETCURSEL, 0, 0));
    });
    EXPECT_EQ(name, "Order Intake");
    EXPECT_EQ(version, "1.0");
    // Looks for the year alone, so the check does not depend on how the rest of the date is laid
    // out.
    EXPECT_NE(created.find("2026"), std::string::npos) << created;
    EXPECT_EQ(state, 1);
    EXPECT_EQ(procedures.find("Head Office"), std::string::npos) << procedures;
    EXPECT_TRUE(reports_.empty());
}

TEST_F(ProcedureReportDialogTest, Create_ChecksDatesAndVersion_StoresAndAsksForTheReport) {
    std::string shown;
    // A first run reads how the dialog itself writes the date. The cases then replace only the
    // year, so the typed text keeps a form the dialog knows: inYear("2036") ends up stored as
    // 20360315143000.
    run(5, [&](HWND d) { shown = ItemTextOf(d, kReportCreated); });
    const size_t year = shown.find("2026");
    ASSERT_NE(year, std::string::npos) << shown;
    const auto inYear = [&](const char* y) { return std::string(shown).replace(year, 4, y); };
    const struct {
        std::string version, created, revised;
        int32_t message;      // 0: the report is asked for
        // Refused cases come first and must leave the seeded stamp alone. The two accepted ones
        // each overwrite it, the last with 2040. In the "123456" case both dates are empty and
        // only the version is reported, so an empty date is no error.
        const char* stamp;    // the stored created stamp afterwards
    } cases[] = {
        {"1.0", inYear("1970"), "", 702, "20260315143000"},
        {"1.0", "", inYear("1970"), 702, "20260315143000"},
        {"1.0", "not a date", "", 702, "20260315143000"},
        {"1.0", std::string(41, '1'), "", 702, "20260315143000"},
        {"123456", "", "", 1144, "20260315143000"},
        {"12345", inYear("2036"), "", 0, "20360315143000"},
        {"2", inYear("2040"), "", 0, "20400315143000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + " / " + c.created + " / " + c.revised);
        presenter_->clear();
        reports_.clear();
        const int32_t result = run(5, [&](HWND d) {
            TypeInto(d, kReportVersion, c.version);
            TypeInto(d, kReportCreated, c.created);
            TypeInto(d, kReportRevised, c.revised);
            ChooseComboEntry(d, kReportState, 3);
            ClickItem(d, kReportCreate);
        });
        const std::vector<uint8_t> r = detail(5);
        ASSERT_EQ(r.size(), 86u);
        EXPECT_EQ(bytes::load_text(r.data(), 4, 15), c.stamp);
        EXPECT_EQ(bytes::load_text(r.data(), 19, 15), "20260401090000");  // an empty revised date keeps the stored one
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(reports_.empty());
        } else {
            EXPECT_TRUE(boxTexts().empty());
            EXPECT_EQ(result, 5);
            EXPECT_EQ(reports_, (std::vector<int32_t>{5}));
            std::string padded = c.version;
            // Versions are stored filled with blanks to five characters: "2" gets four blanks and
            // "12345" none.
            padded.resize(5, ' ');
            EXPECT_EQ(bytes::load_text(r.data(), 43, 6), padded);
            EXPECT_EQ(r[38], 3);  // "Published"
        }
    }
}

TEST_F(ProcedureReportDialogTest, CancelAndNoChoice_NoReport) {
    EXPECT_EQ(run(5, [](HWND) {}), 0);
    EXPECT_TRUE(reports_.empty());
    // With procedure 0 and nothing selected, Create brings up message 20 and no report. run() then
    // cancels whatever is still open.
    EXPECT_EQ(run(0, [](HWND d) { ClickItem(d, kReportCreate); }), 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(20)}));
    EXPECT_TRUE(reports_.empty());
}

// A procedure without a creation stamp shows the current time, which Create then stores.
TEST_F(ProcedureReportDialogTest, NoCreatedStamp_TheCurrentTimeIsShownAndStored) {
    std::string created;
    const int32_t result = run(0, [&](HWND d) {
        SelectListEntry(d, "Billing");
        created = ItemTextOf(d, kReportCreated);
        ClickItem(d, kReportCreate);
    });
    EXPECT_FALSE(created.empty());
    EXPECT_EQ(result, 6);
    EXPECT_EQ(reports_, (std::vector<int32_t>{6}));
    const std::vector<uint8_t> r = detail(6);
    ASSERT_EQ(r.size(), 86u);
    // The time itself varies, so only the length is checked. The seeded stamp was empty, so 14
    // characters prove that one was written.
    EXPECT_EQ(bytes::load_text(r.data(), 4, 15).size(), 14u);
}

TEST_F(ProcedureReportDialogTest, RefusedLock_EndsTheDialogWithoutReport) {
    // Keeps a copy of the hook from SetUp and passes everything else to it, so a request for a
    // report would still be noted in reports_.
    const auto previous = ReportHooks().hook;
    ReportHooks().hook = [&](UINT message, uint8_t* block) {
        // Refuses only the lock of table 80 that has 1 at offset 4, by answering -1 at offset 8.
        // Other locks are granted as usual.
        if (message == 2061 && bytes::load_i32(block, 0) == 80 && bytes::load_i32(block, 4) == 1) {
            bytes::store_i32(block, 8, -1);
            return true;
        }
        return previous(message, block);
    };
    // Nothing here cancels or calls EndDialog, so the call returns only if the dialog ends by
    // itself. Create is clicked only while the window still exists.
    presenter_->onDialog("PROCEDREP", [&](HWND dialog) {
        if (IsWindow(dialog)) ClickItem(dialog, kReportCreate);
    });
    result_ = -1;
    callFields(41, 5);
    EXPECT_EQ(result_, 0);
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(0, 1)}));
}

}  // namespace procedure_report_test
