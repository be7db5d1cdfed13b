// The process data dialog, driven headless: the decision percentages complete each other, the
// task durations are checked and stored with their role, classification names are shortened, a
// missing grid or a failed write is told the user, and the tables the pages borrowed are given
// back as they were found.
#include "app/calc/process_calculation.h"
#include "app/calc/tests/calc_fixture.h"

#include "app/repository/record_writers.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/formgrid/formgrid.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Page positions in the dialog.
constexpr int kDurations = 0, kClassifications = 1, kBinary = 2, kMultiple = 3;

// Builds a 667-byte element record for table 15. The kind at 350 decides how the rest is read.
// With kind 8, offset 259 tells a binary decision (2) from a multiple one (3), and 263 and 360
// hold the yes and no percentages. With kind 12, a choice, 259 holds the key of its decision in
// table 39 instead, and only the percentage at 263 matters.
std::vector<uint8_t> DecisionElement(int32_t key, const char* name, uint8_t kind, int32_t decisionStyle,
                                     float firstPercent, float secondPercent) {
    std::vector<uint8_t> e(667, 0);
    bytes::store_i32(e.data(), 4, key);
    // The name field is padded with blanks, and the name is copied without its terminator, so it
    // must not exceed 235 characters.
    std::memset(e.data() + 12, ' ', 235);
    std::memcpy(e.data() + 12, name, std::strlen(name));
    std::memcpy(e.data() + 248, "00", 2);
    bytes::store_i32(e.data(), 259, decisionStyle);
    bytes::store_f32(e.data(), 263, firstPercent);
    e[350] = kind;
    bytes::store_f32(e.data(), 360, secondPercent);
    return e;
}

// Builds a role for table 3 with its key at 0 and a blank-padded name of up to 35 characters at 4.
// A task points to a role by storing this key at offset 255 of its element record.
std::vector<uint8_t> RoleRecord(int32_t key, const char* name) {
    std::vector<uint8_t> r(218, 0);
    bytes::store_i32(r.data(), 0, key);
    std::memset(r.data() + 4, ' ', 35);
    std::memcpy(r.data() + 4, name, std::strlen(name));
    r[40] = 2;
    return r;
}

// A failed element update, for the fault tests: every update of table 15 answers status 14.
void RefuseElementUpdates(const RepoRequest& request, RepoReply& reply) {
    // Only updates of table 15 fail. Adds, reads and writes to other tables go on to the real
    // dispatcher, so the dialog still loads its data and fails only when it stores.
    if (request.operation == repo_op::Update && request.table == 15) {
        // The reply is reset first so that nothing but the status reaches the caller.
        reply = RepoReply{};
        reply.status = repo_status::LockFailed;
        return;
    }
    DispatchRepoRequest(request, reply);
}

// Drives the real dialog through window messages, with a scripted presenter standing in for the
// user. A test files its records, calls run() with a script that clicks and types on the pages,
// then checks the cells, the message boxes and the stored records. Each script has to end the
// dialog, by OK, Cancel or the dialog's own command.
class ProcessDataPagesTest : public CalcFixture {
protected:
    void SetUp() override {
        CalcFixture::SetUp();
        presenter_ = std::make_unique<ScriptedPresenter>();
        // Registered for each test, because one test below unregisters the class and the tests
        // after it still need the grid.
        RegisterFormGridClass(GetModuleHandleA(nullptr));
        SetProcessDataRoleWriters({SetElementRole, UpdateElementRoleAssignments});
        openProcess();
    }
    void TearDown() override {
        // Restores the normal server entry even when a failed ASSERT left a test early, so that a
        // fault entry cannot reach the next test.
        SetRepoServerEntry(nullptr);
        SetProcessDataRoleWriters({});
        presenter_.reset();
        CalcFixture::TearDown();
    }

    // The task's working duration (hours), below its elapsed one so that the durations pass.
    static void setWorking(int32_t key, float hours) {
        // Reads the whole record, changes one field and writes it back, so the other fields
        // survive. Tasks from addTask have 8 working hours at 360. With 4 elapsed hours the OK
        // check would refuse that, so tests that need OK to pass lower it first. This is itself an
        // update of table 15 and must run before RefuseElementUpdates is installed.
        std::vector<uint8_t> e = element(key);
        bytes::store_f32(e.data(), 360, hours);
        ASSERT_EQ(RunRepoRequest(repo_op::Update, 15, 0, 1, e.data()).status, 0);
    }
    static void addRecord(int32_t table, const std::vector<uint8_t>& e) {
        ASSERT_EQ(RunRepoRequest(repo_op::Add, table, 1, table == 15 ? 1 : 0, e.data()).status, 0);
    }
    // Runs the dialog; `drive` gets the four pages in tab order.
    int32_t run(const std::function<void(HWND dialog, const std::vector<HWND>& pages)>& drive) {
        // The handler holds `drive` by reference, which works because ShowProcessEditDialog runs
        // it before run() returns. Each further dialog needs its own call of run().
        presenter_->onDialog("#131", [&](HWND dialog) {
            std::vector<HWND> pages;
            for (HWND w = FindWindowExA(dialog, 0, nullptr, nullptr); w; w = FindWindowExA(dialog, w, nullptr, nullptr))
                if (GetDlgItem(w, 1000)) pages.push_back(w);
            // A failed ASSERT leaves only this lambda, so the script is not run against a wrong
            // set of pages.
            ASSERT_EQ(pages.size(), 4u);
            drive(dialog, pages);
        });
        return ShowProcessEditDialog(0);
    }
    static std::string cell(HWND page, int32_t row, int32_t column) {
        // The buffer starts zeroed, so a cell without text reads as "", which the tests use to
        // show that a row is not filled.
        char text[256] = {};
        GridGetCellText(GetDlgItem(page, 1000), row, column, text, sizeof text);
        return text;
    }
    // Clicks two pixels inside the cell, as a user would. The click also leaves the cell that was
    // active before, and that is when the page tidies up an unusable entry there.
    static void select(HWND page, int32_t row, int32_t column) {
        HWND grid = GetDlgItem(page, 1000);
        RECT r{};
        ASSERT_EQ(GridCellRect(grid, row, column, &r), 0) << row << "," << column;
        SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 2, r.top + 2));
        SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(r.left + 2, r.top + 2));
    }
    // Puts text into the page's edit field, 610. The page copies it to the active cell at once, so
    // select() must come first, and the cell can be read without leaving it.
    static void type(HWND page, const char* text) { SetDlgItemTextA(page, 610, text); }
    static void pick(HWND page, int index) {
        SendDlgItemMessageA(page, 611, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand.
        // Without it the page would not learn of the choice.
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(611, CBN_SELCHANGE), 0);
    }
    static void press(HWND page, int id) { SendMessageA(page, WM_COMMAND, static_cast<WPARAM>(id), 0); }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : presenter_->boxes()) texts.push_back(b.caption + ": " + b.text);
        return texts;
    }

    std::unique_ptr<ScriptedPresenter> presenter_;
};

TEST_F(ProcessDataPagesTest, YesPercentTypedSetsNoPercentAndValuesAbove100AreIgnored) {
    addRecord(15, DecisionElement(7, "Credit ok?", 8, 2, 50.0f, 50.0f));
    // A typed 30 leaves the yes cell as typed and sets no to 100 - 30, shown as 70.00. 120 is over
    // the limit, so both cells keep their stored 50.00. 100 is still accepted and gives 0.00.
    const struct {
        const char* typed;
        const char* yes;
        const char* no;
    } cases[] = {{"30", "30", "70.00"}, {"120", "50.00", "50.00"}, {"100", "100", "0.00"}};
    for (const auto& c : cases) {
        std::string yes, no;
        run([&](HWND, const std::vector<HWND>& pages) {
            HWND page = pages[kBinary];
            EXPECT_EQ(cell(page, 1, 1), "Credit ok?");
            select(page, 1, 3);
            type(page, c.typed);
            yes = cell(page, 1, 3);
            no = cell(page, 1, 4);
            // Cancelling makes each case start again from the stored 50 and 50.
            press(page, IDCANCEL);
        });
        EXPECT_EQ(yes, c.yes) << c.typed;
        EXPECT_EQ(no, c.no) << c.typed;
    }
    EXPECT_FLOAT_EQ(bytes::load_f32(element(7).data(), 263), 50.0f);  // Cancel stored nothing
}

TEST_F(ProcessDataPagesTest, LeavingAPercentCellThatIsNoNumberGivesZeroAndHundredAndOkStoresBoth) {
    addRecord(15, DecisionElement(7, "Credit ok?", 8, 2, 50.0f, 50.0f));
    addRecord(15, DecisionElement(8, "Which carrier", 8, 3, 0.0f, 0.0f));  // a multiple decision: not listed
    std::string yes, no;
    const int32_t result = run([&](HWND, const std::vector<HWND>& pages) {
        HWND page = pages[kBinary];
        EXPECT_EQ(cell(page, 2, 1), "");
        select(page, 1, 3);
        type(page, "abc");
        // Moving to another cell is what turns "abc" into 0, with 100 on the other side.
        select(page, 1, 1);
        yes = cell(page, 1, 3);
        no = cell(page, 1, 4);
        // The link works in both directions: 25 typed as no makes yes 100 - 25 = 75, and OK stores
        // both.
        select(page, 1, 4);
        type(page, "25");
        press(page, IDOK);
    });
    EXPECT_EQ(yes, "0");
    EXPECT_EQ(no, "100");
    EXPECT_EQ(result, IDOK);
    EXPECT_FLOAT_EQ(bytes::load_f32(element(7).data(), 263), 75.0f);
    EXPECT_FLOAT_EQ(bytes::load_f32(element(7).data(), 360), 25.0f);
}

TEST_F(ProcessDataPagesTest, ChoicesAreGroupedByDecisionAndTheirPercentIsStored) {
    auto decisionRecord = [](int32_t key, const char* name) {
        std::vector<uint8_t> d(56, 0);
        bytes::store_i32(d.data(), 0, key);
        std::memset(d.data() + 4, ' ', 35);
        std::memcpy(d.data() + 4, name, std::strlen(name));
        return d;
    };
    // The keys run against the alphabet, Zone 3 and Carrier 4, so the expected order shows that
    // rows are grouped by the decision's name and not by its key or the order of adding.
    ASSERT_EQ(addOrgRecord(39, decisionRecord(3, "Zone")), 0);
    ASSERT_EQ(addOrgRecord(39, decisionRecord(4, "Carrier")), 0);
    addRecord(15, DecisionElement(20, "North", 12, 3, 40.0f, 0));
    addRecord(15, DecisionElement(21, "Rail", 12, 4, 10.0f, 0));
    addRecord(15, DecisionElement(22, "South", 12, 3, 60.0f, 0));
    std::vector<std::string> order;
    run([&](HWND, const std::vector<HWND>& pages) {
        HWND page = pages[kMultiple];
        for (int32_t row = 1; row <= 3; ++row) order.push_back(cell(page, row, 1) + "/" + cell(page, row, 3));
        // Row 3 is Zone/South, element 22, and column 4 is its percentage.
        select(page, 3, 4);
        type(page, "150");  // ignored
        type(page, "55");
        press(page, IDOK);
    });
    EXPECT_EQ(order, (std::vector<std::string>{"Carrier/Rail", "Zone/North", "Zone/South"}));
    EXPECT_FLOAT_EQ(bytes::load_f32(element(22).data(), 263), 55.0f);
}

TEST_F(ProcessDataPagesTest, DurationChecksRefuseWithTheirMessageOnTheOffendingCell) {
    addTask({1, 10.0f});
    // Columns 4 and 5 are the elapsed duration and its unit, 6 and 7 the working ones. A null
    // message means that OK succeeds, and the active column is then not checked. In "both below
    // zero" -5 is not above -3, so the comparison passes and the sign check stops at the elapsed
    // cell. In "units differ" 2 Days against 12 Hours is accepted, so the bare numbers are not
    // compared across units.
    const struct {
        const char* what;
        const char* elapsed;
        const char* elapsedUnit;
        const char* working;
        const char* workingUnit;
        const char* message;
        int32_t activeColumn;
    } cases[] = {
        {"working longer", "10", "Hours", "12", "Hours", "Elapsed Duration Is Less Than The Working Duration", 4},
        {"too long a text", "1234567890123456", "Hours", "1", "Hours", "Too large Elapsed Duration ", 4},
        {"a unit of no name", "10", "Fortnights", "1", "Hours", "Unknown Duration Unit", 5},
        {"both below zero", "-3", "Days", "-5", "Days", "Duration Below Zero", 4},
        {"working below zero", "2", "Days", "-1", "Days", "Duration Below Zero", 6},
        {"units differ", "2", "Days", "12", "Hours", nullptr, 0},
        {"an emptied unit reads as Weeks", "1", "", "12", "Hours", nullptr, 0},
    };
    for (const auto& c : cases) {
        // Drops the boxes of the case before, since each case expects exactly its own.
        presenter_->clear();
        int32_t row = 0, column = 0;
        const int32_t result = run([&](HWND, const std::vector<HWND>& pages) {
            HWND page = pages[kDurations];
            HWND grid = GetDlgItem(page, 1000);
            // Writes straight into the grid, past the edit field, which ignores values such as -3
            // as they are typed. Only so do they reach the check made on OK.
            GridSetCellText(grid, 1, 4, c.elapsed);
            GridSetCellText(grid, 1, 5, c.elapsedUnit);
            GridSetCellText(grid, 1, 6, c.working);
            GridSetCellText(grid, 1, 7, c.workingUnit);
            press(page, IDOK);
            GridGetActiveCell(grid, &row, &column);
            // A refused OK leaves the dialog open, and it must be cancelled for run() to return,
            // hence the IDCANCEL expected below. After an accepted OK the page is gone.
            if (IsWindow(page)) press(page, IDCANCEL);
        });
        if (c.message) {
            EXPECT_EQ(result, IDCANCEL) << c.what;
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{std::string("Brevalto Error: ") + c.message})) << c.what;
            EXPECT_EQ(row, 1) << c.what;
            EXPECT_EQ(column, c.activeColumn) << c.what;
        } else {
            EXPECT_EQ(result, IDOK) << c.what;
            EXPECT_TRUE(boxTexts().empty()) << c.what;
        }
    }
    // This relies on the emptied unit being the last case: the one before it stored Days, 1, in
    // the same byte.
    EXPECT_EQ(element(1)[267], 0);  // the emptied unit was stored as Weeks, never as 255
}

TEST_F(ProcessDataPagesTest, DurationsAndTheChosenRoleAreStored) {
    ASSERT_EQ(addOrgRecord(3, RoleRecord(5, "Clerk")), 0);
    ASSERT_EQ(addOrgRecord(3, RoleRecord(6, "Manager")), 0);
    addTask({1, 4.0f});
    std::vector<uint8_t> e = element(1);
    bytes::store_i32(e.data(), 255, 5);
    ASSERT_EQ(RunRepoRequest(repo_op::Update, 15, 0, 1, e.data()).status, 0);
    std::string typedBig, typedBelowZero, roleShown;
    run([&](HWND, const std::vector<HWND>& pages) {
        HWND page = pages[kDurations];
        EXPECT_EQ(cell(page, 1, 5), "Hours");
        roleShown = cell(page, 1, 8);
        // Raises the elapsed duration from 4 to 40 hours, above the 8 working hours the task
        // starts with.
        GridSetCellText(GetDlgItem(page, 1000), 1, 4, "40");
        select(page, 1, 6);
        type(page, "150");
        typedBig = cell(page, 1, 6);
        type(page, "-3");
        typedBelowZero = cell(page, 1, 6);
        type(page, "3");
        select(page, 1, 7);
        pick(page, 1);  // "Days"
        select(page, 1, 8);
        pick(page, 0);  // the empty entry: no role
        press(page, IDOK);
    });
    // The role was shown by name, although the element stores only its key, 5. The empty entry
    // then stores key 0.
    EXPECT_EQ(roleShown, "Clerk");
    EXPECT_EQ(typedBig, "8.00");
    EXPECT_EQ(typedBelowZero, "8.00") << "a duration below zero is not taken";
    e = element(1);
    EXPECT_FLOAT_EQ(bytes::load_f32(e.data(), 360), 3.0f);
    EXPECT_EQ(e[364], 1);
    EXPECT_EQ(bytes::load_i32(e.data(), 255), 0);
}

TEST_F(ProcessDataPagesTest, FailedWritesAreReportedAndKeepTheDialogOpen) {
    addTask({1, 4.0f});
    setWorking(1, 2.0f);
    addRecord(15, DecisionElement(7, "Credit ok?", 8, 2, 50.0f, 50.0f));
    // Installed only after the records are in place, because setWorking needs a working update.
    // The durations are valid, so the failed write alone keeps the dialog open.
    SetRepoServerEntry(RefuseElementUpdates);
    int32_t openAfterOk = 0;
    const int32_t result = run([&](HWND dialog, const std::vector<HWND>& pages) {
        press(pages[kDurations], IDOK);
        openAfterOk = IsWindow(dialog) ? 1 : 0;
        press(pages[kDurations], IDCANCEL);
    });
    SetRepoServerEntry(nullptr);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(openAfterOk, 1);
    // One press of OK gives one box, although both a task and a decision are in the process.
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("14"), std::string::npos) << presenter_->boxes()[0].text;
    presenter_->clear();

    // The decision page's own Apply reports the same.
    SetRepoServerEntry(RefuseElementUpdates);
    run([&](HWND, const std::vector<HWND>& pages) {
        // Control 613 is Apply. It does not close the dialog, so the script still cancels.
        press(pages[kBinary], 613);
        press(pages[kBinary], IDCANCEL);
    });
    SetRepoServerEntry(nullptr);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("14"), std::string::npos);
}

TEST_F(ProcessDataPagesTest, ClassificationNamesAreShortenedByTheStandardNameTheyBeginWith) {
    // Only the beginning has to match, so "(core)" does no harm, and a name that begins with no
    // standard name, such as Packaging, is shown unchanged.
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"Real Value Added", "RVA"}, {"Business Value Added (core)", "BVA"}, {"No Value Added", "NVA"},
        {"Quality Control Check", "Q"}, {"Not Quality Control", "N"}, {"Potential Workflow", "PW"},
        {"Not Workflow", "NW"}, {"Current Workflow", "CW"}, {"Packaging", "Packaging"},
    };
    for (const auto& c : cases) EXPECT_EQ(AbbreviateClassificationName(c.name), c.shown) << c.name;
}

TEST_F(ProcessDataPagesTest, ClassificationPageShowsAndStoresTheCodesOfEachTaskRecord) {
    addTask({1, 4.0f});
    setWorking(1, 2.0f);
    auto code = [](int32_t key, const char* name, int32_t group) {
        std::vector<uint8_t> r(69, 0);
        r[0] = 2;
        bytes::store_i32(r.data(), 1, key);
        std::memcpy(r.data() + 5, name, std::strlen(name));
        bytes::store_i32(r.data(), 41, group);
        return r;
    };
    ASSERT_EQ(addOrgRecord(6, code(4, "Quality Control Check", 2)), 0);
    ASSERT_EQ(addOrgRecord(6, code(5, "Not Quality Control", 2)), 0);
    // Level 2 is added before level 1 to show that the page orders its rows by level. Row 1 is
    // then record 11 and row 2 is record 12. Both start with code 4, "Q".
    for (int32_t level : {2, 1}) {
        std::vector<uint8_t> w(58, 0);
        bytes::store_i32(w.data(), 0, 10 + level);
        bytes::store_i32(w.data(), 4, 1);
        bytes::store_i32(w.data(), 20, 4);
        bytes::store_i32(w.data(), 36, level);
        addRecord(18, w);
    }
    std::vector<std::string> shown;
    run([&](HWND, const std::vector<HWND>& pages) {
        HWND page = pages[kClassifications];
        shown = {cell(page, 1, 3), cell(page, 1, 8), cell(page, 2, 8)};
        select(page, 2, 3);
        // Just the two codes are offered. Unlike the role list there is no empty entry at index 0.
        EXPECT_EQ(SendDlgItemMessageA(page, 611, CB_GETCOUNT, 0, 0), 2);
        pick(page, 0);  // "N", sorted before "Q"
        press(page, IDOK);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"Q", "1 - ", "2 - "}));
    std::vector<uint8_t> record;
    const int32_t key = 12;
    {
        RepoTableLock lock(18, 0);
        ASSERT_EQ(FindFirstRecord(18, 0, &key, record), 0);
    }
    // Picking "N" in row 2 replaced code 4 by 5 in record 12.
    EXPECT_EQ(bytes::load_i32(record.data(), 20), 5);
}

TEST_F(ProcessDataPagesTest, CodeListsLoadedByAnotherAreLeftOpen) {
    // Loads the code table before the dialog opens, so the dialog finds it in use. The second lock
    // must still answer AlreadyReady, which shows that closing the dialog did not release a table
    // it had not loaded itself. Both results are then handed back, the later one first.
    const int32_t held = LockRepoTable(6, 1);
    ASSERT_NE(held, repo_lock::Failed);
    run([&](HWND, const std::vector<HWND>& pages) { press(pages[kDurations], IDCANCEL); });
    const int32_t again = LockRepoTable(6, 1);
    EXPECT_EQ(again, repo_lock::AlreadyReady);
    ReleaseRepoTable(again, 6, 1);
    ReleaseRepoTable(held, 6, 1);
}

TEST_F(ProcessDataPagesTest, WithoutTheGridControlTheDialogSaysSoAndEnds) {
    UnregisterFormGridClass(GetModuleHandleA(nullptr));
    bool driven = false;
    // The script must not run: the dialog ends with 0 after its message, and 0 is neither IDOK nor
    // IDCANCEL.
    const int32_t result = run([&](HWND, const std::vector<HWND>&) { driven = true; });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(driven);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"BRVL.Error: Formula One Is Not Installed"}));
}

TEST_F(ProcessDataPagesTest, ShapesAreFoundByTheirElementKeyOfSixteenBits) {
    addTask({1, 4.0f});
    drawDiagram({1, 2}, {});
    EXPECT_GT(FindDiagramShapeIndex(1), 0);
    // Zero means that no shape was found, so a real index is above zero.
    EXPECT_EQ(FindDiagramShapeIndex(3), 0);
    EXPECT_EQ(FindDiagramShapeIndex(65536 + 1), 0);  // would match shape 1 by its low 16 bits
}

TEST_F(ProcessDataPagesTest, UnitNamesAreReadByTheirBeginningIgnoringCase) {
    // Any beginning of a unit name is enough, so "s" gives 4. The empty text begins every name and
    // gives the first unit, Weeks. "Hoursx" runs past the end of Hours and gives -1, as an unknown
    // word does.
    const struct {
        const char* text;
        int32_t unit;
    } cases[] = {{"Weeks", 0}, {"days", 1}, {"HOURS", 2}, {"Min", 3}, {"s", 4}, {"", 0}, {"Hoursx", -1}, {"Fortnights", -1}};
    for (const auto& c : cases) EXPECT_EQ(UnitFromName(c.text), c.unit) << c.text;
}

}  // namespace

namespace {

TEST_F(ProcessDataPagesTest, LeavingATabIsRefusedWhileItsPageDoesNotValidate) {
    addTask({1, 4.0f});
    int32_t refusedAt = -1, movedTo = -1;
    bool classificationShown = false;
    run([&](HWND dialog, const std::vector<HWND>& pages) {
        HWND tab = GetDlgItem(dialog, 101);
        HWND grid = GetDlgItem(pages[kDurations], 1000);
        GridSetCellText(grid, 1, 4, "10");
        GridSetCellText(grid, 1, 6, "12");
        // The arrow key asks the tab control for the next page. With 12 working hours against 10
        // elapsed the durations page refuses, and the selection stays at 0. Once working is 1, the
        // same key moves it to 1.
        SendMessageA(tab, WM_KEYDOWN, VK_RIGHT, 0);
        refusedAt = static_cast<int32_t>(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
        GridSetCellText(grid, 1, 6, "1");
        SendMessageA(tab, WM_KEYDOWN, VK_RIGHT, 0);
        movedTo = static_cast<int32_t>(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
        // Reads each page's own style bit, because IsWindowVisible would also depend on its
        // parents being visible.
        classificationShown = (GetWindowLongA(pages[kClassifications], GWL_STYLE) & WS_VISIBLE) != 0 &&
                              (GetWindowLongA(pages[kDurations], GWL_STYLE) & WS_VISIBLE) == 0;
        SendMessageA(dialog, WM_COMMAND, 81, 0);  // the hidden "&C": the page's Cancel
    });
    EXPECT_EQ(refusedAt, 0);
    EXPECT_EQ(movedTo, 1);
    EXPECT_TRUE(classificationShown);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Brevalto Error: Elapsed Duration Is Less Than The Working Duration"}));
    // The edits were made only in the grid, so after Cancel the record still has its 8 working
    // hours.
    EXPECT_FLOAT_EQ(bytes::load_f32(element(1).data(), 360), 8.0f);
}

}  // namespace
