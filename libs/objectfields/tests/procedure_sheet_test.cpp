// The procedure sheet (code 19) as a user meets it: the references grid and its checks, references
// stored by position, the primary process, the key the sheet hands back, a new procedure whose
// detail record cannot be written, its business rules stored under a new procedure's key, and delete.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kProcTab = 109, kProcName = 733, kProcNumber = 451, kProcPrimary = 737, kProcGrid = 9003,
              kProcGridButton = 900, kProcGridList = 111, kProcDeleteRow = 142, kProcOk = 407, kProcClose = 2,
              kProcNext = 402, kProcRulesAvailable = 401, kProcRulesMoveIn = 555;

using ProcHostHook = std::function<bool(UINT message, uint8_t* block)>;
struct ProcHookState {
    WNDPROC previous = nullptr;
    ProcHostHook hook;
};
ProcHookState& ProcHooks() {
    static ProcHookState state;
    return state;
}
LRESULT ProcHookedHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = ProcHooks();
    if (s.hook && lParam != 0 && message >= 2000 && message < 3000 && s.hook(message, reinterpret_cast<uint8_t*>(lParam)))
        return 0;
    return CallWindowProcA(s.previous, window, message, wParam, lParam);
}

// A stored reference: {owner, target, location}.
using StoredReference = std::tuple<int32_t, int32_t, int>;

class ProcedureSheetTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        namespace code = records::classification_record;
        records::RecordBuffer type(code::size);
        type.set(code::kind, uint8_t{13});
        type.set(code::key, 77);
        type.set(code::name, std::string("Manual"));
        addRecord(6, type);
        addProcedure(5, "Order Intake", "OI-1");
        addProcedure(6, "Billing", "B-2");
        addProcedure(7, "Shipping", "S-3");
        addProcedure(8, "Returns", "R-4");
    }
    void TearDown() override {
        if (ProcHooks().previous) {
            SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ProcHooks().previous));
            ProcHooks() = ProcHookState{};
        }
        FieldsFixture::TearDown();
    }
    void hookHost(ProcHostHook hook) {
        ProcHooks().hook = std::move(hook);
        ProcHooks().previous =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ProcHookedHostProc)));
    }

    // A procedure (kind 3) with its detail record: state and version as given.
    void addProcedure(int32_t key, const std::string& name, const std::string& number, int32_t process = 0,
                      uint8_t state = 0, const std::string& version = "", uint8_t kind = 3) {
        std::vector<uint8_t> r(102);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = kind;
        bytes::store_padded(r.data(), 41, 15, number);
        bytes::store_i32(r.data(), 56, 77);
        bytes::store_padded(r.data(), 80, 6, version);
        ASSERT_EQ(addOrgRecord(78, r), 0);
        if (kind != 3) return;
        std::vector<uint8_t> x(86);
        bytes::store_i32(x.data(), 0, key);
        bytes::store_text(x.data(), 4, 15, "20260102030405");
        x[38] = state;
        bytes::store_i32(x.data(), 39, process);
        bytes::store_padded(x.data(), 43, 6, version);
        ASSERT_EQ(addOrgRecord(80, x), 0);
    }
    void addReference(int32_t key, int32_t owner, int32_t target, uint8_t location) {
        std::vector<uint8_t> l(38);
        bytes::store_i32(l.data(), 0, key);
        bytes::store_i32(l.data(), 4, owner);
        bytes::store_i32(l.data(), 8, target);
        l[16] = 3;
        l[17] = location;
        ASSERT_EQ(addOrgRecord(81, l), 0);
    }

    // A standard process, saved and closed: it is listed among the processes.
    int32_t savedProcess(const std::string& name) {
        const int32_t id = newProcess(name);
        EXPECT_NE(id, 0);
        EXPECT_EQ(SaveProcess(id, true), 0);
        EXPECT_EQ(CloseProcess(id), 0);
        return id;
    }

    std::vector<std::vector<uint8_t>> records(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    std::vector<uint8_t> recordOf(int32_t table, int32_t key) {
        for (auto& r : records(table))
            if (bytes::load_i32(r.data(), 0) == key) return r;
        return {};
    }
    int32_t keyOfProcedure(const std::string& name) {
        for (auto& r : records(78))
            if (bytes::load_trimmed(r.data(), 4, 36) == name) return bytes::load_i32(r.data(), 0);
        return 0;
    }
    // The kind-3 links of table 81, by key: {key, {owner, target, location}}.
    std::vector<std::pair<int32_t, StoredReference>> references() {
        std::vector<std::pair<int32_t, StoredReference>> out;
        for (auto& r : records(81))
            if (r[16] == 3) out.push_back({bytes::load_i32(r.data(), 0), {bytes::load_i32(r.data(), 4), bytes::load_i32(r.data(), 8), r[17]}});
        return out;
    }

    // Runs the sheet with `given` in the in/out value; a sheet the driver left open is closed.
    // Returns what the sheet handed back.
    int32_t run(int32_t given, const std::function<void(HWND)>& drive) {
        presenter_->onDialog("PROCEDSAMPLE", [&](HWND sheet) {
            sheet_ = sheet;
            drive(sheet);
            if (IsWindow(sheet)) SendMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
            if (IsWindow(sheet)) EndDialog(sheet, 1);
        });
        inOut_ = given;
        result_ = -1;
        callFields(19, 0, 3);
        EXPECT_EQ(result_, 0);
        return inOut_;
    }
    HWND general() const {
        for (HWND w = GetWindow(sheet_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (GetDlgItem(w, kProcName)) return w;
        return 0;
    }
    HWND rulesPage() const {
        for (HWND w = GetWindow(sheet_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (GetDlgItem(w, kProcRulesMoveIn)) return w;
        return 0;
    }
    void selectTab(int index) { SendMessageA(GetDlgItem(sheet_, kProcTab), TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0); }
    void touch() { TypeInto(general(), kProcName, ItemTextOf(general(), kProcName)); }

    // Column 0 "Loc." (weight 10), 1 "Procedure" (25), 2 "#." (10).
    void goTo(int row, int column) {
        ClickGridCell(GetDlgItem(general(), kProcGrid), GetDlgItem(general(), kProcName), {10, 25, 10}, row, column);
    }
    void choose(int row, int column, const std::string& entry) {
        goTo(row, column);
        HWND grid = GetDlgItem(general(), kProcGrid);
        SendMessageA(grid, WM_COMMAND, MAKEWPARAM(kProcGridButton, 0), 0);
        HWND list = GetDlgItem(grid, kProcGridList);
        ASSERT_NE(list, 0u);
        const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry.c_str()));
        ASSERT_GE(at, 0) << entry << " among " << SendMessageA(list, LB_GETCOUNT, 0, 0);
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(grid, WM_COMMAND, MAKEWPARAM(kProcGridList, LBN_SELCHANGE), static_cast<LPARAM>(list));
    }
    void deleteRow(int row) {
        goTo(row, 1);
        SendMessageA(GetDlgItem(general(), kProcGrid), WM_COMMAND, static_cast<WPARAM>(kProcDeleteRow), 0);
    }
    void choosePrimary(const std::string& name) {
        const LRESULT at = SendDlgItemMessageA(general(), kProcPrimary, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_GE(at, 0) << name << " among " << SendDlgItemMessageA(general(), kProcPrimary, CB_GETCOUNT, 0, 0);
        ChooseComboEntry(general(), kProcPrimary, static_cast<int>(at));
    }

    HWND sheet_ = 0;
};

TEST_F(ProcedureSheetTest, References_RefusedRows_ShowTheirMessage_StoreNothing) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> rows;
        int32_t message;
    };
    const Case cases[] = {
        {"a reference to itself", {{0, "Billing"}, {1, "Order Intake"}}, 738},
        {"one reference twice", {{0, "Billing"}, {1, "Shipping"}, {2, "Billing"}}, 60},
        {"a gap", {{0, "Billing"}, {2, "Shipping"}}, 117},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        bool stillOpen = false;
        run(0, [&](HWND) {
            SelectListEntry(general(), "Order Intake");
            for (const auto& [row, name] : c.rows) choose(row, 1, name);
            ClickItem(general(), kProcNext);
            stillOpen = IsWindow(general()) != FALSE;
        });
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
        EXPECT_TRUE(references().empty());
    }
}

TEST_F(ProcedureSheetTest, References_StoredByPosition_LocationsKept) {
    addReference(11, 5, 6, 0);
    addReference(12, 5, 7, 1);
    addReference(13, 5, 8, 2);
    addReference(14, 6, 5, 0);  // another procedure's reference stays
    std::string number;
    run(0, [&](HWND) {
        SelectListEntry(general(), "Order Intake");
        deleteRow(1);
        touch();
        ClickItem(general(), kProcNext);
        SelectListEntry(general(), "Billing");
        choose(1, 1, "Shipping");
        choose(1, 0, "Exit");
        touch();
        ClickItem(general(), kProcNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    // The first two loaded keys hold the first and third references and the third key is gone;
    // a reference added to another procedure takes a new key.
    const auto stored = references();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0], (std::pair<int32_t, StoredReference>{11, {5, 6, 0}}));
    EXPECT_EQ(stored[1], (std::pair<int32_t, StoredReference>{12, {5, 8, 2}}));
    EXPECT_EQ(stored[2], (std::pair<int32_t, StoredReference>{14, {6, 5, 0}}));
    EXPECT_GT(stored[3].first, 14);
    EXPECT_EQ(stored[3].second, (StoredReference{6, 7, 2}));
}

// A reference write failing part way puts the stored references back and shows the status.
TEST_F(ProcedureSheetTest, References_WriteFailingPartWay_PutsTheStoredOnesBack) {
    addReference(11, 5, 6, 0);
    hookHost([&](UINT message, uint8_t* block) {
        if (message == 2077 && bytes::load_i32(block, 0) == 1 && bytes::load_i32(block, 4) == 81) {
            bytes::store_i32(block, 8, 13);
            return true;
        }
        return false;
    });
    run(0, [&](HWND) {
        SelectListEntry(general(), "Order Intake");
        choose(0, 1, "Shipping");
        choose(1, 1, "Returns");
        touch();
        ClickItem(general(), kProcNext);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(0, 13)}));
    EXPECT_EQ(references(), (std::vector<std::pair<int32_t, StoredReference>>{{11, {5, 6, 0}}}));
}

TEST_F(ProcedureSheetTest, References_MoreThan200_AllLoadedAndKept) {
    for (int32_t i = 0; i < 230; ++i) {
        addProcedure(100 + i, "Step " + std::to_string(i), "");
        addReference(1000 + i, 5, 100 + i, 1);
    }
    run(0, [&](HWND) {
        SelectListEntry(general(), "Order Intake");
        deleteRow(0);
        touch();
        ClickItem(general(), kProcNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    // Every row moved up one: the rows past 200 were loaded and are stored too.
    const auto stored = references();
    ASSERT_EQ(stored.size(), 229u);
    for (int32_t i = 0; i < 229; ++i)
        EXPECT_EQ(stored[i], (std::pair<int32_t, StoredReference>{1000 + i, {5, 101 + i, 1}})) << i;
}

TEST_F(ProcedureSheetTest, PrimaryProcess_HeldByAnotherProcedure_739NamesIt) {
    const int32_t held = savedProcess("Order To Cash"), free = savedProcess("Procure To Pay");
    addProcedure(9, "Dispatch", "D-1", held);
    run(0, [&](HWND) {
        SelectListEntry(general(), "Order Intake");
        choosePrimary("Order To Cash");
        ClickItem(general(), kProcNext);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(739, 9)}));
    EXPECT_NE(catalogueText(739, 9).find("Dispatch"), std::string::npos);
    EXPECT_EQ(bytes::load_i32(recordOf(80, 5).data(), 39), 0);

    presenter_->clear();
    run(0, [&](HWND) {
        SelectListEntry(general(), "Order Intake");
        choosePrimary("Procure To Pay");
        ClickItem(general(), kProcNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(bytes::load_i32(recordOf(80, 5).data(), 39), free);
}

TEST_F(ProcedureSheetTest, Result_CloseZero_OkTheKey_EscapeTheGivenKey) {
    struct Case {
        const char* name;
        int32_t given;
        std::function<void()> drive;
        std::function<int32_t()> expected;
    };
    const Case cases[] = {
        {"Close after a successful Next", 6,
         [&] {
             touch();
             ClickItem(general(), kProcNext);
             ClickItem(general(), kProcClose);
         },
         [] { return 0; }},
        {"OK on the given procedure", 6, [&] { ClickItem(general(), kProcOk); }, [] { return 6; }},
        {"OK on a new procedure", 6,
         [&] {
             ClickItem(general(), 1);  // New
             TypeInto(general(), kProcName, "Audit");
             ClickItem(general(), kProcOk);
         },
         [&] { return keyOfProcedure("Audit"); }},
        {"Escape", 7,
         [&] {
             SelectListEntry(general(), "Billing");
             SendMessageA(sheet_, WM_COMMAND, IDCANCEL, 0);
         },
         [] { return 7; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        std::string shownName;
        const int32_t result = run(c.given, [&](HWND) {
            shownName = ItemTextOf(general(), kProcName);
            c.drive();
        });
        EXPECT_TRUE(boxTexts().empty());
        EXPECT_EQ(shownName, bytes::pad_text(c.given == 6 ? "Billing" : "Shipping", 35));
        const int32_t expected = c.expected();
        EXPECT_EQ(result, expected);
        if (std::string(c.name) == "OK on a new procedure") { EXPECT_GT(expected, 8); }
    }
}

TEST_F(ProcedureSheetTest, NewProcedure_DetailWriteFails_ShownAndTheRecordTakenOut) {
    hookHost([&](UINT message, uint8_t* block) {
        if (message == 2077 && bytes::load_i32(block, 0) == 1 && bytes::load_i32(block, 4) == 80) {
            bytes::store_i32(block, 8, 13);
            return true;
        }
        return false;
    });
    bool stillOpen = false;
    const int32_t result = run(0, [&](HWND) {
        TypeInto(general(), kProcName, "Audit");
        ClickItem(general(), kProcOk);
        stillOpen = IsWindow(general()) != FALSE;
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(0, 13)}));
    EXPECT_EQ(keyOfProcedure("Audit"), 0);
    EXPECT_EQ(records(78).size(), 4u);
    EXPECT_EQ(records(80).size(), 4u);
    EXPECT_EQ(result, 0);
}

TEST_F(ProcedureSheetTest, Save_KeepsTheVersionAndStateThePageHasNoControlFor) {
    addProcedure(9, "Dispatch", "D-1", 0, 2, "1.1");
    run(0, [&](HWND) {
        SelectListEntry(general(), "Dispatch");
        TypeInto(general(), kProcNumber, "D-2");
        ClickItem(general(), kProcNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    const auto detail = recordOf(80, 9), record = recordOf(78, 9);
    ASSERT_FALSE(detail.empty());
    EXPECT_EQ(detail[38], 2);
    EXPECT_EQ(bytes::load_text(detail.data(), 43, 6), "1.1  ");
    EXPECT_EQ(bytes::load_text(record.data(), 80, 6), "1.1  ");
    EXPECT_EQ(bytes::load_trimmed(record.data(), 41, 15), "D-2");
    EXPECT_EQ(bytes::load_text(detail.data(), 4, 15), "20260102030405");
}

TEST_F(ProcedureSheetTest, NewProcedure_RulesStoredUnderItsNewKey) {
    addProcedure(50, "Four Eyes", "", 0, 0, "", 1);
    run(0, [&](HWND) {
        TypeInto(general(), kProcName, "Audit");
        selectTab(2);
        SendDlgItemMessageA(rulesPage(), kProcRulesAvailable, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>("Four Eyes"));
        ClickItem(rulesPage(), kProcRulesMoveIn);
        ClickItem(rulesPage(), kProcOk);
    });
    EXPECT_TRUE(boxTexts().empty());
    const int32_t key = keyOfProcedure("Audit");
    ASSERT_GT(key, 8);
    EXPECT_EQ(recordOf(80, key).size(), 86u);
    std::vector<std::pair<int32_t, int32_t>> rules;
    for (auto& r : records(81))
        if (r[16] == 1) rules.emplace_back(bytes::load_i32(r.data(), 4), bytes::load_i32(r.data(), 8));
    EXPECT_EQ(rules, (std::vector<std::pair<int32_t, int32_t>>{{key, 50}}));
}


// Without a procedure loaded Delete says so; the question comes before anything is deleted.
TEST_F(ProcedureSheetTest, Delete_AsksFirst_TakesTheProcedureWithItsDetailAndReferences) {
    struct Case {
        const char* name;
        bool select;
        int answer;
        std::vector<std::string> boxes;
        bool gone;
    };
    const Case cases[] = {
        {"nothing selected", false, IDOK, {catalogueText(20)}, false},
        {"cancelled", true, IDCANCEL, {catalogueText(173)}, false},
        {"confirmed", true, IDOK, {catalogueText(173)}, true},
    };
    addReference(11, 5, 6, 0);
    addReference(12, 6, 5, 0);  // a reference to the deleted procedure goes with it
    addReference(13, 6, 7, 0);  // another procedure's reference to another stays
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        presenter_->answer(c.answer);
        run(0, [&](HWND) {
            if (c.select) SelectListEntry(general(), "Order Intake");
            ClickItem(general(), 404);
        });
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(keyOfProcedure("Order Intake") == 0, c.gone);
        EXPECT_EQ(recordOf(80, 5).empty(), c.gone);
        EXPECT_EQ(references().size(), c.gone ? 1u : 3u);
    }
}

}  // namespace
