// The task sheet (code 13): tabs by editing mode, the task checks, units, functions and roles typed
// in as new objects, broadcast's answer to the caller, the skills grid, delete, and the notes page's
// task document.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/base/org_values.h"
#include "app/documents/long_texts.h"
#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace task_sheet_test {

// Drives the task sheet by window messages and judges the outcome from the stored tables. The add
// helpers put records in, run() opens the sheet through callFields(13, key) and hands its window
// to the test's lambda, and taskNamed(), skillRecords() and documents() read back what the clicks
// left. The page finders go through sheet_, so they serve inside that lambda, and what a test
// needs from the screen is copied out there. Tests with several rounds keep one store throughout,
// so a round's expected records can depend on the rounds before it.
constexpr int kName = 450, kAbbreviation = 451, kElapsed = 1008, kElapsedUnit = 1009, kWorking = 1018,
              kWorkingUnit = 1019, kUnit = 470, kRole = 301, kFunction = 287, kTab = 109, kGrid = 9002, kEditor = 100,
              kInsertRow = 141, kDeleteRow = 142, kSkills = 610, kNext = 402, kDelete = 404, kCancel = 2,
              kBroadcast = 1111, kLeaveCell = 1124, kDocument = 993, kSelectDocument = 991, kSection = 92,
              kSectionLabel = 286;

using SkillRecord = std::tuple<int32_t, int32_t, int, int32_t, int32_t>;  // key, owner, owner kind, skill, level

class TaskSheetTest : public FieldsFixture {
protected:
    // The editing mode sits behind OrgValues(), outside the fixture object, and several tests
    // change it. Setting it to 0 keeps a mode such as 6, which has no Skills tab, from carrying
    // over into a later test.
    void TearDown() override {
        OrgValues().editingMode = 0;
        FieldsFixture::TearDown();
    }

    // The lambda runs while callFields is still inside the sheet, so the two exits after it are
    // what let that call return. A test may leave the sheet closed, open, or standing after a
    // refused save. Cancel is tried first, as a user would, and EndDialog ends a sheet that is
    // still there afterwards.
    void run(const std::function<void(HWND)>& drive, int32_t taskKey = 0) {
        presenter_->onDialog("TASKALLSAMPLE", [&](HWND sheet) {
            sheet_ = sheet;
            drive(sheet);
            // The sheet is checked before general() is called, because general() walks the
            // children of sheet_, which may be closed by now.
            if (IsWindow(sheet) && IsWindow(general())) ClickItem(sheet, kCancel);
            if (IsWindow(sheet)) EndDialog(sheet, 1);
        });
        callFields(13, taskKey);
    }
    // Gives the first direct child of the sheet that itself holds the control, or 0 when there is
    // none. A control nested deeper, such as the grid's editor, is not found this way.
    HWND pageWith(int control) const {
        for (HWND w = GetWindow(sheet_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (GetDlgItem(w, control)) return w;
        return 0;
    }
    // A page is recognised by a control that tells it from the others. The name field 450 would
    // not do: the Skills page has a control 450 as well, the one goTo() takes its row height from.
    HWND general() const { return pageWith(kElapsed); }
    HWND skills() const { return pageWith(kSkills); }
    HWND notes() const { return pageWith(kDocument); }
    HWND tab() const { return GetDlgItem(sheet_, kTab); }
    // On an ordinary tab control, moving the focus also selects the tab and notifies the parent,
    // whereas TCM_SETCURSEL changes the tab without a notification, so the sheet would not learn
    // of it. The index counts the tabs present: Notes is 2 beside Skills and 1 without it.
    void selectTab(int index) { SendMessageA(tab(), TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0); }
    std::vector<std::string> tabTexts() const {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendMessageA(tab(), TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[40] = {};
            TCITEMA item;
            // Only the text is asked for, so the members of item left unset play no part. The
            // buffer of 40 bytes takes a label of up to 39 characters.
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(tab(), TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            out.push_back(text);
        }
        return out;
    }
    // A keystroke in the name edit opens the tabs.
    void touch() { TypeInto(general(), kName, ItemTextOf(general(), kName)); }
    // Types a name into an editable combo box, as a user does: the list loses its selection.
    void typeInCombo(int id, const std::string& text) {
        // The selection has to go before the text is set: CB_SETCURSEL with -1 also clears the
        // edit field and would wipe a name already typed.
        SendDlgItemMessageA(general(), id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetDlgItemTextA(general(), id, text.c_str());
    }

    HWND grid() const { return GetDlgItem(skills(), kGrid); }
    // A click on the cell (row, column): columns weighted 25 and 10 over the width less the scroll
    // bar, rows at the height of control 450 below the title row.
    void goTo(int row, int column) { ClickGridCell(grid(), GetDlgItem(skills(), kName), {25, 10}, row, column); }
    // Leaving the cell is what makes the grid judge the text. The answer is 0 when the text is
    // accepted and nonzero when it is refused, which the level test relies on. A goTo() must have
    // chosen the cell beforehand.
    LRESULT typeCell(const std::string& text) {
        SetWindowTextA(GetDlgItem(grid(), kEditor), text.c_str());
        return SendMessageA(grid(), kLeaveCell, 0, 0);
    }
    // The selected task's Skills tab.
    void openSkillsOf(const std::string& task) {
        // touch() retypes whatever name the edit shows, so the task must be selected before it.
        // Tab 1 is Skills in editing modes 0 and 3 only; in the other modes tested it is Notes.
        SelectListEntry(general(), task);
        touch();
        selectTab(1);
    }

    // Adds a task whose elapsed time (257) and working time (271) are both 1 in unit 1, so it
    // satisfies the rule that work may not outlast the elapsed time. document and note are keys of
    // records kept elsewhere, 0 for none. The 1, 4 and 6 from byte 289 on are the values a task
    // saved by the sheet is expected to hold too. A failing ASSERT_EQ leaves this helper, not the
    // test that called it.
    static void addTask(int32_t key, const std::string& name, int32_t note = 0, int32_t document = 0) {
        std::vector<uint8_t> r(384, 0);
        bytes::store_i32(r.data(), 0, key);
        r[4] = 1;
        bytes::store_padded(r.data(), 5, 236, name);
        bytes::store_f32(r.data(), 257, 1.0f);
        r[261] = 1;
        bytes::store_f32(r.data(), 271, 1.0f);
        r[275] = 1;
        bytes::store_i32(r.data(), 280, document);
        bytes::store_i32(r.data(), 284, note);
        bytes::store_i32(r.data(), 289, 1);
        bytes::store_i32(r.data(), 293, 4);
        bytes::store_i32(r.data(), 297, 6);
        ASSERT_EQ(addOrgRecord(10, r), 0);
    }
    // The key starts at byte 1 here, after a leading byte, unlike the task, owned skill and
    // document records, whose key starts at 0.
    static void addSkill(int32_t key, const std::string& name) {
        std::vector<uint8_t> r(69, 0);
        r[0] = 10;
        bytes::store_i32(r.data(), 1, key);
        bytes::store_padded(r.data(), 5, 36, name);
        ASSERT_EQ(addOrgRecord(6, r), 0);
    }
    // The owner's key alone does not say whose skill this is, since a role and a task can have the
    // same key. ownerKind settles it: 2 for a task, 0 for a role.
    static void addSkillOf(int32_t key, int32_t owner, uint8_t ownerKind, int32_t skill, int32_t level) {
        std::vector<uint8_t> r(33, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, owner);
        r[8] = ownerKind;
        bytes::store_i32(r.data(), 9, skill);
        bytes::store_i32(r.data(), 13, level);
        ASSERT_EQ(addOrgRecord(72, r), 0);
    }
    // A task refers to this record by the key at its byte 280; the path itself is kept here alone.
    static void addDocument(int32_t key, const std::string& path) {
        std::vector<uint8_t> r(369, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 256, path);
        ASSERT_EQ(addOrgRecord(44, r), 0);
    }
    // Copies the whole table while it is locked, then releases it with the code the lock returned.
    // The result is therefore unaffected by later writes. The copy follows the table's index, and
    // the tests compare whole lists, so their expected records must be written in that order.
    std::vector<std::vector<uint8_t>> records(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    // The pointer leads into stored_, which the next call replaces, so it holds only until then; a
    // test that needs the record for longer copies it. Null means that no task has the name once
    // its padding is trimmed.
    const std::vector<uint8_t>* taskNamed(const std::string& name) {
        stored_ = records(10);
        for (auto& r : stored_)
            if (bytes::load_trimmed(r.data(), 5, 236) == name) return &r;
        return nullptr;
    }
    // {key, kind} of the table-2 records of the name.
    std::vector<std::pair<int32_t, int>> unitsNamed(const std::string& name) {
        // Units and functions share this table and differ in the kind at byte 56, so one name can
        // give several pairs. After a function "Head Office" is added there is one pair of kind 0
        // and one of kind 2.
        std::vector<std::pair<int32_t, int>> out;
        for (auto& r : records(2))
            if (bytes::load_trimmed(r.data(), 4, 36) == name) out.emplace_back(bytes::load_i32(r.data(), 0), r[56]);
        return out;
    }
    std::vector<SkillRecord> skillRecords() {
        std::vector<SkillRecord> out;
        for (auto& r : records(72))
            out.emplace_back(bytes::load_i32(r.data(), 0), bytes::load_i32(r.data(), 4), r[8], bytes::load_i32(r.data(), 9),
                             bytes::load_i32(r.data(), 13));
        return out;
    }
    // {key, trimmed path} of every attachment record.
    std::vector<std::pair<int32_t, std::string>> documents() {
        std::vector<std::pair<int32_t, std::string>> out;
        for (auto& r : records(44)) out.emplace_back(bytes::load_i32(r.data(), 0), bytes::load_trimmed(r.data(), 4, 256));
        return out;
    }
    // The block is still this helper's after the text is stored and is freed here. The returned
    // key is what a task holds at byte 284.
    static int32_t storeNote(const std::string& text) {
        HGLOBAL block = NewTextBlock(text);
        const int32_t key = StoreNewLongText(&block, static_cast<int32_t>(text.size()), 0);
        GlobalFree(block);
        return key;
    }
    // A missing note shows as a null block. A block that does come back belongs to the caller of
    // ReadLongText, so it is freed even though just its existence matters.
    static bool noteExists(int32_t key) {
        int32_t length = 0;
        HGLOBAL text = ReadLongText(key, &length, 0);
        if (!text) return false;
        GlobalFree(text);
        return true;
    }

    // Set by run() before the lambda starts and not reset afterwards, so once run() has returned
    // it names a window that is closed.
    HWND sheet_ = 0;
    // Keeps alive the records that taskNamed() returns pointers into.
    std::vector<std::vector<uint8_t>> stored_;
};

TEST_F(TaskSheetTest, Open_TabsByEditingMode) {
    const struct {
        int32_t mode;
        std::vector<std::string> tabs;
    } cases[] = {{0, {"General", "Skills", "Notes"}}, {3, {"General", "Skills", "Notes"}}, {1, {"General", "Notes"}},
                 {2, {"General", "Notes"}},           {6, {"General", "Notes"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        OrgValues().editingMode = c.mode;
        std::vector<std::string> tabs;
        // The labels are read inside the lambda because the tab control no longer exists when
        // run() returns.
        run([&](HWND) { tabs = tabTexts(); });
        EXPECT_EQ(tabs, c.tabs);
        // Nothing was typed, so Cancel must close the sheet without a question.
        EXPECT_TRUE(boxTexts().empty());
    }
}

// The order of the rows matters. Both refused "Packing" rows stand before the one that stores it;
// after it they could meet the message for a name already taken instead of their own. The name's
// limit is tried from both sides: 236 bytes are refused and 235 are stored, which leaves one byte
// of the 236-byte field for the terminator.
TEST_F(TaskSheetTest, TaskChecks_AsTable) {
    addTask(5, "Existing");
    const struct {
        std::string name, abbreviation, elapsed, working;
        std::vector<std::string> boxes;
    } cases[] = {
        {"", "", "1", "1", {catalogueText(2)}},
        {std::string(236, 'n'), "", "1", "1", {"Name should not exceed 235 bytes."}},
        {"Existing", "", "1", "1", {catalogueText(4)}},
        {"Packing", "ABCDEFGHI", "1", "1", {catalogueText(102)}},
        {"Packing", "", "1", "2", {catalogueText(171)}},  // working 2 days, elapsed 1 day
        {"Packing", "PCK", "2", "1", {}},
        {std::string(235, 'n'), "", "1", "1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 10) + "/" + c.abbreviation + "/" + c.working);
        presenter_->clear();
        run([&](HWND) {
            TypeInto(general(), kName, c.name);
            TypeInto(general(), kAbbreviation, c.abbreviation);
            TypeInto(general(), kElapsed, c.elapsed);
            // Both times get the same unit, so the numbers compare directly: working 2 against
            // elapsed 1 is refused, working 1 against elapsed 2 is stored.
            ChooseComboEntry(general(), kElapsedUnit, 1);
            TypeInto(general(), kWorking, c.working);
            ChooseComboEntry(general(), kWorkingUnit, 1);
            ClickItem(general(), kNext);
        });
        EXPECT_EQ(boxTexts(), c.boxes);
        if (c.boxes.empty()) {
            ASSERT_NE(taskNamed(c.name), nullptr);
            const auto& r = *taskNamed(c.name);
            EXPECT_EQ(r[4], 1);
            EXPECT_FLOAT_EQ(bytes::load_f32(r.data(), 257), std::stof(c.elapsed));
            EXPECT_EQ(r[261], 1);
            EXPECT_FLOAT_EQ(bytes::load_f32(r.data(), 271), std::stof(c.working));
            // A given abbreviation is stored padded to eight characters, so "PCK" comes back with
            // five blanks, while an empty one stays empty. Nine characters, as in "ABCDEFGHI", are
            // one too many.
            EXPECT_EQ(bytes::load_text(r.data(), 262, 9), c.abbreviation.empty() ? "" : bytes::pad_text(c.abbreviation, 8));
            EXPECT_EQ(r[288], 1);
            EXPECT_EQ(bytes::load_i32(r.data(), 289), 1);
            EXPECT_EQ(bytes::load_i32(r.data(), 293), 4);
            EXPECT_EQ(bytes::load_i32(r.data(), 297), 6);
        }
    }
    EXPECT_EQ(records(10).size(), 3u);  // "Existing", "Packing" and the 235-character name
}

// Names typed into the combos become objects of their own when the task is saved, each under its own
// key; a name of an object of the same kind is that object, of another kind a new one.
TEST_F(TaskSheetTest, TypedUnitFunctionAndRole_AddedUnderTheirOwnKeys) {
    const struct {
        const char *unit, *function, *role;
        bool newUnit, newRole;
    } cases[] = {{"Sales", "Billing", "Auditor", true, true}, {"Head Office", "Head Office", "Clerk", false, false}};
    int n = 0;
    // The first round types names that are all new. In the second, "Head Office" is already a unit
    // and "Clerk" already a role, each with key 1, but there is no function called "Head Office",
    // so that one must still be added beside the unit of the same name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const std::string task = "Task " + std::to_string(++n);
        run([&](HWND) {
            TypeInto(general(), kName, task);
            typeInCombo(kUnit, c.unit);
            typeInCombo(kFunction, c.function);
            typeInCombo(kRole, c.role);
            ClickItem(general(), kNext);
        });
        EXPECT_EQ(boxTexts(), std::vector<std::string>{});
        ASSERT_NE(taskNamed(task), nullptr);
        const std::vector<uint8_t> r = *taskNamed(task);
        int32_t unit = 0, function = 0;
        // The lookup goes by name and kind together: by name alone the second round could take the
        // unit for the function. Both keys start at 0, so an object that was not stored fails the
        // assertions that follow.
        for (const auto& [key, kind] : unitsNamed(c.unit)) if (kind == 0) unit = key;
        for (const auto& [key, kind] : unitsNamed(c.function)) if (kind == 2) function = key;
        ASSERT_NE(unit, 0);
        ASSERT_NE(function, 0);
        EXPECT_NE(unit, function);
        EXPECT_EQ(unit == 1, !c.newUnit);
        // The task holds the three keys side by side: unit at 241, role at 245, function at 249.
        EXPECT_EQ(bytes::load_i32(r.data(), 241), unit);
        EXPECT_EQ(bytes::load_i32(r.data(), 249), function);
        int32_t role = 0;
        for (auto& res : records(3))
            if (bytes::load_trimmed(res.data(), 4, 36) == c.role && res[40] == 2) role = bytes::load_i32(res.data(), 0);
        ASSERT_NE(role, 0);
        EXPECT_EQ(role == 1, !c.newRole);
        EXPECT_EQ(bytes::load_i32(r.data(), 245), role);
        // The new function has its procedure record: its name, kind 2 at byte 40, its key at 72.
        int procedures = 0;
        for (auto& p : records(78))
            if (bytes::load_i32(p.data(), 72) == function && p[40] == 2) ++procedures;
        EXPECT_EQ(procedures, 1);
    }
}

// 4471 is 70007's low 16 bits: a caller's task of key 70007 is answered for by its own broadcast only.
TEST_F(TaskSheetTest, Broadcast_AnswersOneOnlyForTheCallersTask) {
    addTask(5, "Packing");
    addTask(6, "Sorting");
    addTask(70007, "Wide");
    addTask(4471, "Narrow");
    // The caller's task key and the selected task vary separately: 1 is expected only where they
    // are the same task. A new task gets 0 as well, since the caller did not ask for it. For the
    // last two rows, 70007 - 65536 = 4471, so a comparison of 16 bits would wrongly give 1 for
    // "Narrow".
    const struct {
        const char* selected;  // nullptr: a new task in Add mode
        int32_t caller, result;
    } cases[] = {{"Packing", 5, 1}, {"Sorting", 5, 0}, {nullptr, 5, 0}, {"Wide", 70007, 1}, {"Narrow", 70007, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected ? c.selected : "new");
        presenter_->clear();
        presenter_->answer(IDOK);
        // 7 is neither of the expected answers, so a result that the sheet fails to write cannot
        // pass for 0 or 1.
        result_ = 7;
        run(
            [&](HWND) {
                if (c.selected) SelectListEntry(general(), c.selected);
                else TypeInto(general(), kName, "Fresh");
                ClickItem(general(), kBroadcast);
            },
            c.caller);
        EXPECT_EQ(result_, c.result);
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(599)}));
    }
    // No round clicks Next, so the broadcast itself has to store the new task.
    EXPECT_NE(taskNamed("Fresh"), nullptr);
}

TEST_F(TaskSheetTest, SkillLevels_ThousandAtMost_EmptyIsZero) {
    addSkill(20, "Typing");
    addTask(5, "Packing");
    addSkillOf(30, 5, 2, 20, 1);
    // A refused text must leave the stored level alone, so its row expects the 1 the record
    // started with. The limit is met exactly: 1000 is stored, 1001 is not.
    const struct {
        const char* typed;
        bool refused;
        int32_t stored;
    } cases[] = {{"1000", false, 1000}, {"", false, 0}, {"1001", true, 1}, {"1234567", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        presenter_->clear();
        LRESULT answer = -1;
        run([&](HWND) {
            openSkillsOf("Packing");
            goTo(0, 1);
            answer = typeCell(c.typed);
            // The refused text would still stand in the cell, so a valid level replaces it before
            // Next. It raises no second message, as exactly one is expected.
            if (c.refused) typeCell("1");
            ClickItem(skills(), kNext);
        });
        EXPECT_EQ(answer != 0, c.refused);
        EXPECT_EQ(boxTexts(), c.refused ? std::vector<std::string>{catalogueText(701)} : std::vector<std::string>{});
        EXPECT_EQ(skillRecords(), (std::vector<SkillRecord>{{30, 5, 2, 20, c.stored}}));
        // Puts the level back to 1, because the refused rows expect to find that value untouched.
        run([&](HWND) {
            openSkillsOf("Packing");
            goTo(0, 1);
            typeCell("1");
            ClickItem(skills(), kNext);
        });
    }
}

TEST_F(TaskSheetTest, SkillRows_GapTwiceAndDeletedRow) {
    addSkill(20, "Typing");
    addSkill(21, "Filing");
    addSkill(22, "Lifting");
    addTask(5, "Packing");
    addSkillOf(30, 5, 2, 20, 1);
    addSkillOf(31, 5, 2, 21, 2);
    addSkillOf(32, 5, 2, 22, 3);
    addSkillOf(33, 5, 0, 22, 9);  // a role's skill under the same key
    addTask(6, "Sorting");
    addSkillOf(40, 6, 2, 20, 1);
    addSkillOf(41, 6, 2, 20, 2);
    // The two refused saves come first, as they expect the store unchanged. Inserting at row 1
    // leaves an empty row between skills, and "Sorting" lists skill 20 twice as it stands, so its
    // row -1 presses no button. Deleting row 1 of "Packing" leaves skills 20 and 22 for records
    // 30, 31 and 32: 30 keeps 20, 31 takes over 22 with level 3, and 32 is removed. Record 33 has
    // owner 5 too but kind 0, so it stays.
    const struct {
        const char* task;
        int row;
        int button;
        std::vector<std::string> boxes;
        std::vector<SkillRecord> stored;
    } cases[] = {
        {"Packing", 1, kInsertRow, {catalogueText(117)},
         {{30, 5, 2, 20, 1}, {31, 5, 2, 21, 2}, {32, 5, 2, 22, 3}, {33, 5, 0, 22, 9}, {40, 6, 2, 20, 1}, {41, 6, 2, 20, 2}}},
        {"Sorting", -1, 0, {catalogueText(22)},
         {{30, 5, 2, 20, 1}, {31, 5, 2, 21, 2}, {32, 5, 2, 22, 3}, {33, 5, 0, 22, 9}, {40, 6, 2, 20, 1}, {41, 6, 2, 20, 2}}},
        // The rows left take the stored records by position; the surplus record goes.
        {"Packing", 1, kDeleteRow, {}, {{30, 5, 2, 20, 1}, {31, 5, 2, 22, 3}, {33, 5, 0, 22, 9}, {40, 6, 2, 20, 1}, {41, 6, 2, 20, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.task) + std::to_string(c.button));
        presenter_->clear();
        run([&](HWND) {
            openSkillsOf(c.task);
            if (c.row >= 0) {
                // The row buttons act on the current row, so the cell is chosen first.
                goTo(c.row, 0);
                ClickItem(skills(), c.button);
            }
            ClickItem(skills(), kNext);
        });
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(skillRecords(), c.stored);
    }
}

// 4471 is 70007's low 16 bits: the skill chosen in the grid is stored by its whole key.
TEST_F(TaskSheetTest, SkillKeyAbove16Bits_ChosenAndStoredWhole) {
    addSkill(70007, "Wide");
    addSkill(4471, "Narrow");
    addTask(5, "Packing");
    run([&](HWND) {
        openSkillsOf("Packing");
        goTo(0, 0);
        // This click on the grid's button has to come first; the list with id 111 is looked up
        // after it.
        SendMessageA(grid(), WM_COMMAND, MAKEWPARAM(900, BN_CLICKED), 0);
        HWND list = GetDlgItem(grid(), 111);
        ASSERT_NE(list, HWND{0});
        // The search matches the beginning of an entry and, with -1, starts at the top of the
        // list.
        const LRESULT at = SendMessageA(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Wide"));
        ASSERT_GE(at, 0);
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        // LB_SETCURSEL does not notify the parent, so the grid is told of the choice by hand, as a
        // user's click would do.
        SendMessageA(grid(), WM_COMMAND, MAKEWPARAM(111, LBN_SELCHANGE), static_cast<LPARAM>(list));
        ClickItem(skills(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
    const std::vector<SkillRecord> stored = skillRecords();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(std::get<1>(stored[0]), 5);
    EXPECT_EQ(std::get<3>(stored[0]), 70007);
}

// The grid shows 200 rows; the skills past them are kept by a save.
TEST_F(TaskSheetTest, SkillsPastTheGridsRows_KeptBySave) {
    addTask(5, "Packing");
    // Skill i has key 100 + i and its record key 1000 + i. The records from 1200 to 1204 lie past
    // the grid's last row.
    for (int32_t i = 0; i < 205; ++i) {
        addSkill(100 + i, "Skill " + std::to_string(i));
        addSkillOf(1000 + i, 5, 2, 100 + i, 1);
    }
    run([&](HWND) {
        openSkillsOf("Packing");
        goTo(0, 1);
        typeCell("7");
        ClickItem(skills(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    const std::vector<SkillRecord> stored = skillRecords();
    ASSERT_EQ(stored.size(), 205u);
    EXPECT_EQ(stored.front(), (SkillRecord{1000, 5, 2, 100, 7}));
    // The last record, i = 204, must keep its level 1 while the first takes the typed 7. A save
    // that dropped what the grid does not show would leave 200 records.
    EXPECT_EQ(stored.back(), (SkillRecord{1204, 5, 2, 304, 1}));
}

// Without the Skills page (editing mode 1) the task's skills go with it all the same.
TEST_F(TaskSheetTest, Delete_TakesSkillsDocumentAndNote_OthersStay) {
    // Each round has a neighbour for what must go: record 31 has the same owner key but kind 0,
    // and document 10 belongs to no task. Records 30 and 32 lie on either side of 31, so the
    // deletion has to pass over it and go on.
    for (int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        OrgValues().editingMode = mode;
        presenter_->clear();
        addSkill(20, "Typing");
        const int32_t note = storeNote("Pack the parcels");
        addDocument(9, "/docs/packing.doc");
        addDocument(10, "/docs/other.doc");
        addTask(5, "Packing", note, 9);
        addSkillOf(30, 5, 2, 20, 1);
        addSkillOf(31, 5, 0, 20, 2);
        addSkillOf(32, 5, 2, 20, 3);
        presenter_->answer(IDOK);
        run([&](HWND) {
            SelectListEntry(general(), "Packing");
            ClickItem(general(), kDelete);
        });
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(173)}));
        EXPECT_EQ(taskNamed("Packing"), nullptr);
        EXPECT_EQ(skillRecords(), (std::vector<SkillRecord>{{31, 5, 0, 20, 2}}));
        EXPECT_EQ(documents(), (std::vector<std::pair<int32_t, std::string>>{{10, "/docs/other.doc"}}));
        EXPECT_FALSE(noteExists(note));
        // Clear what is left for the next mode.
        HostServiceClient host;
        host.setHostWindow(host_);
        for (int32_t table : {72, 44, 6}) {
            // records() returns a copy and has already released the table, so the loop can lock it
            // again for each record and change it while going through the copy. Without the
            // clearing, the next round would add the same keys a second time.
            for (auto& r : records(table)) {
                const int32_t code = host.RequestLockRepoTable(table, 0);
                host.RequestWriteRepoRecord(3, table, r.data());
                host.RequestReleaseRepoTable(code, table, 0);
            }
        }
    }
}

// The notes page keeps the task's document: a chosen file becomes its attachment record, a changed
// path a new record in place of the old one, an emptied path none.
TEST_F(TaskSheetTest, Document_ChosenChangedAndEmptied) {
    addTask(5, "Packing");
    // Each round starts from the document the one before it left. A chosen file is stored with
    // backslashes, a typed path just as typed. The third round enters the path already stored and
    // must not end with two records; the fourth empties it, which removes the record and sets the
    // task's key to 0.
    const struct {
        const char* typed;  // nullptr: chosen with "Select Doc."
        std::vector<std::string> paths;
    } cases[] = {{nullptr, {"\\docs\\first.doc"}}, {"/docs/second.doc", {"/docs/second.doc"}}, {"/docs/second.doc", {"/docs/second.doc"}}, {"", {}}};
    std::string shownBefore;
    int step = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(step++);
        presenter_->clear();
        if (!c.typed) presenter_->answerFile("/docs/first.doc");
        run([&](HWND) {
            SelectListEntry(general(), "Packing");
            touch();
            selectTab(2);
            // Read before the field is changed, so it shows what the previous round stored;
            // trailing blanks from the padded path are cut off next.
            shownBefore = ItemTextOf(notes(), kDocument);
            while (!shownBefore.empty() && shownBefore.back() == ' ') shownBefore.pop_back();
            if (c.typed) SetDlgItemTextA(notes(), kDocument, c.typed);
            else ClickItem(notes(), kSelectDocument);
            ClickItem(notes(), kNext);
        });
        EXPECT_TRUE(boxTexts().empty());
        std::vector<std::string> paths;
        for (const auto& [key, path] : documents()) paths.push_back(path);
        EXPECT_EQ(paths, c.paths);
        ASSERT_NE(taskNamed("Packing"), nullptr);
        const int32_t document = bytes::load_i32(taskNamed("Packing")->data(), 280);
        EXPECT_EQ(document, c.paths.empty() ? 0 : documents().at(0).first);
    }
    EXPECT_EQ(shownBefore, "/docs/second.doc");  // the last round found the stored path in 993
}

TEST_F(TaskSheetTest, Notes_SectionsByEditingMode) {
    const struct {
        int32_t mode;
        std::string sections;
        bool comboShown;
    } cases[] = {
        {0, "Description\nDocumentation\nProcess Participant view\nSystem Design view\nInput Conditions\nExit Conditions", true},
        {3, "Description\nProcess Participant view\nSystem Design view\nInput Conditions\nExit Conditions", true},
        {2, "Description", false},
        {6, "Drenn Workflow Description\nDocumentation", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        OrgValues().editingMode = c.mode;
        std::string sections, selected;
        bool shown = false, labelShown = false;
        run([&](HWND) {
            TypeInto(general(), kName, "Packing");
            // The name typed just before opens the tabs. Notes is the third tab where Skills is
            // present and the second elsewhere.
            selectTab(c.mode == 0 || c.mode == 3 ? 2 : 1);
            const int n = static_cast<int>(SendDlgItemMessageA(notes(), kSection, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                // CB_GETLBTEXT is given no size, so the buffer must hold the longest entry; "Drenn
                // Workflow Description" needs 27 bytes with its terminator.
                char text[64] = {};
                SendDlgItemMessageA(notes(), kSection, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                sections += (i ? "\n" : "") + std::string(text);
            }
            shown = IsItemVisible(notes(), kSection);
            labelShown = IsItemVisible(notes(), kSectionLabel);
            selected = ItemTextOf(notes(), kSection);
        });
        EXPECT_EQ(sections, c.sections);
        EXPECT_EQ(shown, c.comboShown);
        EXPECT_EQ(labelShown, c.comboShown);
        // The first section is the one selected at the start. With a single section there is no
        // line break, find gives npos and substr returns the whole text, "Description", which the
        // combo holds even while hidden.
        EXPECT_EQ(selected, c.sections.substr(0, c.sections.find('\n')));
    }
}

}  // namespace task_sheet_test
