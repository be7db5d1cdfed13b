// The employee sheet (code 6) as a user meets it: tabs and buttons by mode, the General page's
// checks and the default password, the Details page's levels, role and skill rows, saves that keep
// every skill, deletes with their references, what a delete takes and puts back, the notes page's
// names, and the way in from the unit and roles sheets.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/base/org_values.h"
#include "app/documents/long_texts.h"
#include "app/store/record_walks.h"
#include "platform/testing/dialog_keys.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace employee_sheet_test {

// These numbers live at different levels. kTab is an item of the sheet itself and most others are
// items of its pages, while kEditor, kGridButton and kGridList are looked up inside a grid window.
// kLeaveCell is a message sent to a grid (WM_USER + 100), not a control.
constexpr int kTab = 109, kList = 401, kUserId = 451, kLastName = 453, kEmail = 457, kRole = 301, kOrgUnitButton = 824,
              kRoleButton = 825, kTreeButton = 827, kPassword = 222, kVerify = 459, kModify = 9998, kLevel = 260,
              kMainLevel = 123, kMainLevelLabel = 666, kRolesGrid = 9003, kSkillsGrid = 9002, kSkillsLabel = 85,
              kEditor = 100, kGridButton = 900, kGridList = 111, kNext = 402, kDelete = 404, kCancel = 2,
              kLeaveCell = 1124, kSection = 92, kNoteUserId = 1012, kNoteName = 1005;

// {key, owner, owner kind, skill, level} of a skill record.
using SkillRow = std::tuple<int32_t, int32_t, int, int32_t, int32_t>;

// A hook on the host window: sees every host message first; answering true keeps it from the host.
using EmplHostHook = std::function<bool(UINT message, uint8_t* block)>;
// State of the one hook that can be installed at a time. A non-null previous also serves as the
// sign that the host window is currently subclassed.
struct EmplHookState {
    WNDPROC previous = nullptr;
    EmplHostHook hook;
};
// A window procedure is a plain function without captures, so the hook it calls has to be
// reachable through static storage.
EmplHookState& EmplHooks() {
    static EmplHookState state;
    return state;
}
// Stands in front of the host's own window procedure. When the hook answers true the host never
// sees the message and the sender gets 0, so a hook that wants to report a failure must write the
// status into the block itself.
LRESULT EmplHookedHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = EmplHooks();
    // The block pointer travels in lParam. Messages outside 2000 to 2999, or with a zero lParam,
    // go straight to the host because their lParam can't be taken for a block.
    if (s.hook && lParam != 0 && message >= 2000 && message < 3000 && s.hook(message, reinterpret_cast<uint8_t*>(lParam)))
        return 0;
    return CallWindowProcA(s.previous, window, message, wParam, lParam);
}

class EmployeeSheetTest : public FieldsFixture {
protected:
    // Unhooks before the base class takes its fixture down, because a hook holds references to
    // locals of a test body that has already returned. A test that stopped early on a failed
    // ASSERT is cleaned up here too.
    void TearDown() override {
        unhookHost();
        // The editing mode is global state and would otherwise carry over into the next test.
        OrgValues().editingMode = 0;
        // A null key name removes the whole Employees section, and with it a DefaultPassword
        // written by a test.
        WritePrivateProfileStringA("Employees", nullptr, nullptr, "fields.ini");
        FieldsFixture::TearDown();
    }

    // Must be paired with unhookHost before it is called again. A second call in a row would save
    // EmplHookedHostProc as its own predecessor, and forwarding a message would then recurse
    // without end.
    void hookHost(EmplHostHook hook) {
        EmplHooks().hook = std::move(hook);
        EmplHooks().previous =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EmplHookedHostProc)));
    }
    // Does nothing when no hook is installed, so TearDown can call it after a test has already
    // unhooked.
    void unhookHost() {
        if (!EmplHooks().previous) return;
        // The old procedure goes back before the state is cleared. The other way round, a message
        // arriving in between would be forwarded to a null procedure.
        SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EmplHooks().previous));
        EmplHooks() = EmplHookState{};
    }

    // Opens the sheet through code 6 and runs drive while it is up. The handler is registered
    // first because the dialog appears inside callFields. Windows are gone once run returns, so
    // drive has to copy whatever the test wants to check into locals.
    void run(const std::function<void(HWND)>& drive, int32_t openingMode = 0) {
        presenter_->onDialog("EMPLSAMPLE", [&](HWND sheet) {
            sheet_ = sheet;
            drive(sheet);
            // Drives leave the sheet in different states. If the General page still exists the
            // sheet is cancelled, and if it survives even that, for instance because a check keeps
            // it open, EndDialog closes it so that callFields can return.
            if (IsWindow(general())) ClickItem(sheet, kCancel);
            if (IsWindow(sheet)) EndDialog(sheet, 1);
        });
        callFields(6, openingMode);
    }
    // Finds a page by a control that marks it, walking the direct children of the sheet. Ids such
    // as kNext and kRoleButton occur on several pages, so tests first pick the page and then the
    // item. Answers 0 when no child has the control, also after the sheet has closed.
    HWND pageWith(int control) const {
        for (HWND w = GetWindow(sheet_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (GetDlgItem(w, control)) return w;
        return 0;
    }
    // The three page getters look the window up afresh on each call instead of caching it, so a
    // closed sheet yields 0 rather than a stale handle.
    HWND general() const { return pageWith(kUserId); }
    HWND details() const { return pageWith(kModify); }
    HWND notes() const { return pageWith(kSection); }
    HWND tab() const { return GetDlgItem(sheet_, kTab); }
    // TCM_SETCURFOCUS makes a tab control without button style change its selection and notify its
    // parent as a user's click would; TCM_SETCURSEL would switch the tab without any notification.
    // The index depends on the mode: 3 is Notes in mode 0 but PEA in mode 6.
    void selectTab(int index) { SendMessageA(tab(), TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0); }
    // Reads the captions in tab order. The buffer takes 39 characters and a terminator, so a
    // longer caption would be cut.
    std::vector<std::string> tabTexts() const {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendMessageA(tab(), TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[40] = {};
            TCITEMA item;
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(tab(), TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            out.push_back(text);
        }
        return out;
    }
    // Selects the employee and opens the Details page (a keystroke first opens the tabs).
    void openDetails(const std::string& userId) {
        SelectListEntry(general(), userId);
        TypeInto(general(), kUserId, userId);
        // Details has index 1 in each of the modes this test file lists.
        selectTab(1);
    }

    // A click on the cell (row, column) of a grid: columns weighted 25 and 10 over the width less
    // the scroll bar, rows at the height of control 450 below the title row.
    void goTo(int gridId, int row, int column) {
        ClickGridCell(GetDlgItem(details(), gridId), GetDlgItem(details(), 450), {25, 10}, row, column);
    }
    // Puts text into the level column of a row and asks the grid to leave the cell, which is when
    // the level is checked. The answer is nonzero when the grid refuses the text, and the caller
    // then has to correct the cell before it can save.
    LRESULT typeCell(int gridId, int row, const std::string& text) {
        // The click comes before the text so that the editor belongs to this row when it is
        // filled.
        goTo(gridId, row, 1);
        HWND grid = GetDlgItem(details(), gridId);
        SetWindowTextA(GetDlgItem(grid, kEditor), text.c_str());
        return SendMessageA(grid, kLeaveCell, 0, 0);
    }
    // Chooses the named entry in the drop list of column 0 of the row.
    void chooseInGrid(int gridId, int row, const std::string& name) {
        goTo(gridId, row, 0);
        HWND grid = GetDlgItem(details(), gridId);
        // The list is looked up only after the button command, since pressing the button is what
        // opens it.
        SendMessageA(grid, WM_COMMAND, MAKEWPARAM(kGridButton, 0), 0);
        HWND list = GetDlgItem(grid, kGridList);
        // A failed ASSERT leaves only this helper. The calling test goes on with the row
        // unchanged, so later failures in the same test may be consequences of this one.
        ASSERT_NE(list, 0u);
        const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_GE(at, 0) << name << " among " << SendMessageA(list, LB_GETCOUNT, 0, 0);
        // LB_SETCURSEL doesn't notify the parent, so the selection change is reported to the grid
        // by hand on the next line.
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(grid, WM_COMMAND, MAKEWPARAM(kGridList, LBN_SELCHANGE), static_cast<LPARAM>(list));
    }
    // Sends a row command to the grid. The commands used here are 141, which inserts an empty row
    // at the given one, and 142, which deletes it; both act on the current row, hence the click
    // first.
    void gridCommand(int gridId, int row, int command) {
        goTo(gridId, row, 0);
        SendMessageA(GetDlgItem(details(), gridId), WM_COMMAND, static_cast<WPARAM>(command), 0);
    }

    // Writes an employee straight into table 26, past the checks of the sheet. mainRole and
    // substitute are keys of other records, note is a key from storeNote, and 0 stands for none.
    void addEmployee(int32_t key, const std::string& userId, const std::string& lastName = "", int32_t mainRole = 0,
                     int32_t substitute = 0, int32_t note = 0) {
        namespace e = records::employee_table;
        records::RecordBuffer r(e::size);
        r.set(e::key, key);
        r.set(e::name, userId);
        r.set(e::last_name, lastName);
        r.set(e::main_role, mainRole);
        r.set(e::substitute, substitute);
        r.set(e::long_text, note);
        addRecord(26, r);
    }
    // Roles share table 3 with other resources; the kind 2 is what makes this one a role.
    void addRole(int32_t key, const std::string& name) {
        namespace res = records::resource_table;
        records::RecordBuffer r(res::size);
        r.set(res::key, key);
        r.set(res::name, name);
        r.set(res::kind, uint8_t{2});
        addRecord(3, r);
    }
    // Links an employee to a role in table 27. The level is that of the link, not of the role
    // itself.
    void addRoleOf(int32_t key, int32_t employee, int32_t role, int32_t level = 0) {
        namespace er = records::employee_role_table;
        records::RecordBuffer r(er::size);
        r.set(er::key, key);
        r.set(er::employee, employee);
        r.set(er::role, role);
        r.set(er::level, level);
        addRecord(27, r);
    }
    // Skills are classification records, and kind 10 sets them apart from the other
    // classifications in table 6.
    void addSkill(int32_t key, const std::string& name) {
        namespace c = records::classification_record;
        records::RecordBuffer r(c::size);
        r.set(c::kind, uint8_t{10});
        r.set(c::key, key);
        r.set(c::name, name);
        addRecord(6, r);
    }
    // ownerKind tells what the owner key refers to: 1 is an employee, 2 a task. The same number
    // can therefore own skills of both kinds, which the skill and delete tests rely on.
    void addSkillOf(int32_t key, int32_t owner, uint8_t ownerKind, int32_t skill, int32_t level) {
        namespace s = records::skill_assignment_table;
        records::RecordBuffer r(s::size);
        r.set(s::key, key);
        r.set(s::first_reference, owner);
        r.set(s::reference_type, ownerKind);
        r.set(s::second_reference, skill);
        r.set(s::level, level);
        addRecord(72, r);
    }
    // employee is the one who holds the authorization and authorized the one it names; a delete
    // treats the two sides differently. Byte 16 is 1 when an employee is named and 0 otherwise.
    void addAuthorization(int32_t key, int32_t employee, int32_t authorized) {
        namespace a = records::employee_authorization_table;
        records::RecordBuffer r(a::size);
        r.set(a::key, key);
        r.set(a::employee, employee);
        r.set(a::authorized_employee, authorized);
        r.set(records::ByteField{16}, static_cast<uint8_t>(authorized != 0 ? 1 : 0));
        addRecord(67, r);
    }
    // Level 3 marks the record as an agent. Table 90 also holds groups (level 1) and systems
    // (level 2), so readers of the table have to filter by level.
    void addAgent(int32_t key, int32_t employee, int32_t note) {
        namespace w = records::workflow_level_record;
        records::RecordBuffer r(w::size);
        r.set(w::key, key);
        r.set(w::name, "PEA");
        r.set(w::level, uint8_t{3});
        r.set(w::employee, employee);
        r.set(w::long_text, note);
        addRecord(90, r);
    }

    // Returns copies of the records in the order of index 0. The table is locked only while it is
    // copied, and the code from the lock is handed back with the release.
    std::vector<std::vector<uint8_t>> records(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    // The pointer goes into stored_, which the next call replaces, so it must not be kept across
    // calls. Copy the record when it is needed longer, as the failing delete test does.
    const std::vector<uint8_t>* employeeNamed(const std::string& userId) {
        stored_ = records(26);
        for (auto& r : stored_)
            if (bytes::load_text(r.data(), 52, 36) == userId) return &r;
        return nullptr;
    }
    // The owner kind takes a single byte at offset 8, so the skill starts at 9 and the level at
    // 13. These fields are unaligned and must be read through the byte helpers.
    std::vector<SkillRow> skillRecords() {
        std::vector<SkillRow> out;
        for (auto& r : records(72))
            out.emplace_back(bytes::load_i32(r.data(), 0), bytes::load_i32(r.data(), 4), r[8], bytes::load_i32(r.data(), 9),
                             bytes::load_i32(r.data(), 13));
        return out;
    }
    // {employee, role, level} of every role record, in key order.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> roleRecords() {
        std::vector<std::tuple<int32_t, int32_t, int32_t>> out;
        // The record key at offset 0 is left out, because the sheet picks the keys of the records
        // it adds.
        for (auto& r : records(27))
            out.emplace_back(bytes::load_i32(r.data(), 4), bytes::load_i32(r.data(), 8), bytes::load_i32(r.data(), 12));
        return out;
    }
    // Stores a note as the sheet would find it and returns its key for a long_text field. The
    // length passed leaves out the terminating null.
    static int32_t storeNote(const std::string& text) {
        HGLOBAL block = NewTextBlock(text);
        const int32_t key = StoreNewLongText(&block, static_cast<int32_t>(text.size()), 0);
        GlobalFree(block);
        return key;
    }
    // Reading is the existence check: a null handle means the note is gone. A text that was found
    // belongs to the caller and is freed here.
    static bool noteExists(int32_t key) {
        int32_t length = 0;
        HGLOBAL text = ReadLongText(key, &length, 0);
        if (!text) return false;
        GlobalFree(text);
        return true;
    }

    // Set by the dialog handler while the sheet is open; the page getters depend on it.
    HWND sheet_ = 0;
    // Backs the pointer that employeeNamed returns.
    std::vector<std::vector<uint8_t>> stored_;
};


// Tab from the user id goes on to the last name: the next keys are the last name's, and the user id
// stays as typed.
TEST_F(EmployeeSheetTest, TabAfterTheUserId_TypesIntoTheLastName) {
    std::string userId, lastName;
    run([&](HWND sheet) {
        SetFocus(GetDlgItem(general(), kUserId));
        // The keys go through the dialog's keyboard handling rather than into a fixed control, so
        // the tab character really moves the focus and "Dupont" lands wherever the focus went.
        TypeIntoDialog(sheet, "jdupont\tDupont");
        char text[40] = {};
        GetDlgItemTextA(general(), kUserId, text, sizeof text);
        userId = text;
        GetDlgItemTextA(general(), kLastName, text, sizeof text);
        lastName = text;
    });
    EXPECT_EQ(userId, "jdupont");
    EXPECT_EQ(lastName, "Dupont");
}

// Checks what the sheet shows for pairs of editing and opening mode. Editing mode 5 drops the
// Authorization tab, the skills grid and the main role's level; the two rows opened with mode 1
// lose the go-to buttons as well as skills and level; editing mode 6 adds the PEA tab before
// Notes.
TEST_F(EmployeeSheetTest, Open_TabsGridsAndGoToButtonsByMode_PasswordsMasked) {
    const struct {
        int32_t editingMode, openingMode;
        bool goTo, skills, mainLevel;
        std::vector<std::string> tabs;
    } cases[] = {{0, 0, true, true, true, {"General", "Details", "Authorization", "Notes"}},
                 {3, 0, true, true, true, {"General", "Details", "Authorization", "Notes"}},
                 {5, 0, true, false, false, {"General", "Details", "Notes"}},
                 {1, 1, false, false, false, {"General", "Details", "Authorization", "Notes"}},
                 {6, 1, false, false, false, {"General", "Details", "Authorization", "PEA", "Notes"}}};
    for (const auto& c : cases) {
        // The trace joins both modes into one number: 61 is editing mode 6 opened with mode 1.
        SCOPED_TRACE(c.editingMode * 10 + c.openingMode);
        OrgValues().editingMode = c.editingMode;
        std::vector<std::string> tabs;
        bool orgUnit = false, role = false, tree = false, detailRole = false, skills = false, skillsLabel = false,
             mainLevel = false, label = false;
        DWORD passwordStyle = 0, verifyStyle = 0;
        run(
            [&](HWND) {
                tabs = tabTexts();
                orgUnit = IsItemVisible(general(), kOrgUnitButton);
                role = IsItemVisible(general(), kRoleButton);
                tree = IsItemVisible(general(), kTreeButton);
                // The Details page is examined without choosing its tab, which works because its
                // window already exists when drive runs.
                detailRole = IsItemVisible(details(), kRoleButton);
                skills = IsItemVisible(details(), kSkillsGrid);
                skillsLabel = IsItemVisible(details(), kSkillsLabel);
                mainLevel = IsItemVisible(details(), kMainLevel);
                label = IsItemVisible(details(), kMainLevelLabel);
                passwordStyle = static_cast<DWORD>(GetWindowLongA(GetDlgItem(details(), kPassword), GWL_STYLE));
                verifyStyle = static_cast<DWORD>(GetWindowLongA(GetDlgItem(details(), kVerify), GWL_STYLE));
            },
            c.openingMode);
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(orgUnit, c.goTo);
        EXPECT_EQ(role, c.goTo);
        EXPECT_EQ(tree, c.goTo);
        EXPECT_EQ(detailRole, c.goTo);
        EXPECT_EQ(skills, c.skills);
        EXPECT_EQ(skillsLabel, c.skills);
        EXPECT_EQ(mainLevel, c.mainLevel);
        EXPECT_EQ(label, c.mainLevel);
        EXPECT_TRUE(passwordStyle & ES_PASSWORD);
        EXPECT_TRUE(verifyStyle & ES_PASSWORD);
        EXPECT_TRUE(boxTexts().empty());
    }
}

TEST_F(EmployeeSheetTest, GeneralChecks_UserIdNamesAndEmail) {
    const struct {
        std::string userId, lastName, email;
        int32_t message;
    } cases[] = {
        {"jdoe", "Doe", "", 180},                      // the fixture's employee has it
        {"kim", "Kim", "a.b@c", 2},                    // the last "@" after the last "."
        {"kim", "Kim", "kim@example", 2},              // no "."
        {"kim", std::string(33, 'k'), "", 2},          // 33 characters, though the field holds 35
        {"kim", std::string(32, 'k'), "a@b.c", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userId + "/" + c.lastName + "/" + c.email);
        // Drops the messages of the previous case, since boxTexts is compared as a whole.
        presenter_->clear();
        run([&](HWND) {
            TypeInto(general(), kUserId, c.userId);
            TypeInto(general(), kLastName, c.lastName);
            TypeInto(general(), kEmail, c.email);
            ClickItem(general(), kNext);
        });
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
            continue;
        }
        EXPECT_TRUE(boxTexts().empty());
        const auto* kim = employeeNamed("kim");
        ASSERT_NE(kim, nullptr);
        // Stored texts are padded with blanks up to one less than the field size: 32 letters and 3
        // blanks make 35 of 36 bytes here, and 5 characters and 94 blanks make 99 of 100 for the
        // e-mail.
        EXPECT_EQ(bytes::load_text(kim->data(), 196, 36), c.lastName + "   ");
        EXPECT_EQ(bytes::load_text(kim->data(), 268, 100), "a@b.c" + std::string(94, ' '));
    }
    // The user id of an employee typed again unchanged is his own.
    presenter_->clear();
    run([&](HWND) {
        // Choosing the entry first makes this an edit of jdoe. Without it the same input is a new
        // employee and is refused with message 180, as in the first case above.
        SelectListEntry(general(), "jdoe");
        TypeInto(general(), kUserId, "jdoe");
        TypeInto(general(), kLastName, "Doe");
        ClickItem(general(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    ASSERT_NE(employeeNamed("jdoe"), nullptr);
    EXPECT_EQ(bytes::load_trimmed(employeeNamed("jdoe")->data(), 196, 36), "Doe");
}

// After Next stored an employee the General page is empty again: OK, New and Next wait for the user to
// type, as when the sheet opens, and OK was taken as an employee without a user id.
TEST_F(EmployeeSheetTest, AfterNext_TheEmptiedPageWaitsForTyping) {
    constexpr int kOk = 407, kNew = 1, kOkKey = 80;
    // Pairs of control id and enabled state, taken in two rounds: three buttons after Next emptied
    // the page, then two once a new user id has been typed.
    std::vector<std::pair<int, bool>> states;
    run([&](HWND) {
        TypeInto(general(), kUserId, "kim");
        TypeInto(general(), kLastName, "Kim");
        ClickItem(general(), kNext);
        for (int id : {kOk, kNew, kNext}) states.emplace_back(id, IsWindowEnabled(GetDlgItem(general(), id)) != FALSE);
        ClickItem(sheet_, kOkKey);  // Enter, or Alt+O: the OK of the page, when it may be pressed
        // "lee" only wakes the buttons again. It is never saved, because run cancels the sheet
        // afterwards.
        TypeInto(general(), kUserId, "lee");
        for (int id : {kOk, kNext}) states.emplace_back(id, IsWindowEnabled(GetDlgItem(general(), id)) != FALSE);
    });
    EXPECT_EQ(states, (std::vector<std::pair<int, bool>>{{407, false}, {1, false}, {402, false}, {407, true}, {402, true}}));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    EXPECT_NE(employeeNamed("kim"), nullptr);
}

// Org. Tree asks "Save changes?" only after the sheet saved something: New, or an Apply that the
// checks refuse, changes nothing.
TEST_F(EmployeeSheetTest, OrgTree_AsksToSaveOnlyAfterASave) {
    const struct {
        const char* name;
        std::vector<std::pair<int, std::string>> typed;  // control and text, then Apply; none: New
        bool asked;
    } cases[] = {
        {"New", {}, false},
        {"Apply refused", {{kUserId, "jdoe"}, {kLastName, "Doe"}}, false},  // the fixture's employee has the id
        {"Apply saved", {{kUserId, "kim"}, {kLastName, "Kim"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        run([&](HWND) {
            for (const auto& [id, text] : c.typed) TypeInto(general(), id, text);
            // Id 1 is the New button; a case without typed fields presses that instead of Apply.
            ClickItem(general(), c.typed.empty() ? 1 : kNext);
            ClickItem(general(), kTreeButton);
        });
        const std::vector<std::string> texts = boxTexts();
        // The question is counted rather than comparing the whole list, because the refused Apply
        // leaves a message of its own.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Save changes?"), c.asked ? 1 : 0) << testing::PrintToString(texts);
    }
}

// An employee saved without a password gets the DefaultPassword setting, or the built-in default
// when the setting is missing, in both the password (offset 88) and its copy (offset 404).
TEST_F(EmployeeSheetTest, NoPassword_TheDefaultSettingBecomesPasswordAndCopy) {
    const struct {
        const char* setting;
        std::string stored;
    } cases[] = {{nullptr, "tembrick"}, {"Kx9-start", "Kx9-start"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // A null value deletes the key from the profile, which gives the case without a setting.
        WritePrivateProfileStringA("Employees", "DefaultPassword", c.setting, "fields.ini");
        // The first case's employee is still in the table during the second, so the two need
        // different user ids.
        const std::string userId = std::string("new") + (c.setting ? "1" : "0");
        run([&](HWND) {
            TypeInto(general(), kUserId, userId);
            ClickItem(general(), kNext);
        });
        EXPECT_TRUE(boxTexts().empty());
        const auto* e = employeeNamed(userId);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(bytes::load_text(e->data(), 88, 36), c.stored);
        EXPECT_EQ(bytes::load_text(e->data(), 404, 36), c.stored);
    }
}

TEST_F(EmployeeSheetTest, Details_PasswordsTyped_KeptPasswordStaysUntilModified) {
    namespace e = records::employee_table;
    // An employee whose password is marked as kept. The page must leave it alone until Modify is
    // ticked, whatever the edits contain.
    records::RecordBuffer kept(e::size);
    kept.set(e::key, 7);
    kept.set(e::name, "kept");
    kept.set(e::password, "old-secret");
    kept.set(e::verified_password, "old-secret");
    kept.set(e::password_kept, uint8_t{1});
    addRecord(26, kept);
    const struct {
        const char* userId;
        bool modify;
        std::string password, verify;
        int32_t message;
        std::string stored;
    } cases[] = {
        {"jdoe", false, "", "", 0, "tembrick"},        // both empty: the default for both
        {"jdoe", false, "abc", "abd", 168, ""},        // the copy differs
        {"jdoe", false, std::string(33, 'p'), std::string(33, 'p'), 168, ""},
        {"jdoe", false, "n3w", "n3w", 0, "n3w"},
        {"kept", false, "ignored", "ignored", 0, "old-secret"},  // the edits stay closed
        {"kept", true, "fresh", "fresh", 0, "fresh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.userId) + "/" + c.password);
        presenter_->clear();
        bool enabled = false;
        run([&](HWND) {
            openDetails(c.userId);
            if (c.modify) {
                // BM_SETCHECK changes the box without telling the page, so the click that follows
                // is what makes the page react to the new state.
                SendDlgItemMessageA(details(), kModify, BM_SETCHECK, BST_CHECKED, 0);
                ClickItem(details(), kModify);
            }
            enabled = IsItemEnabled(details(), kPassword);
            // SetDlgItemTextA also works on a disabled edit. The text "ignored" therefore does
            // reach the field, and the case shows that the save disregards it.
            SetDlgItemTextA(details(), kPassword, c.password.c_str());
            SetDlgItemTextA(details(), kVerify, c.verify.c_str());
            ClickItem(details(), kNext);
        });
        EXPECT_EQ(enabled, std::string(c.userId) == "jdoe" || c.modify);
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
            continue;
        }
        EXPECT_TRUE(boxTexts().empty());
        const auto* stored = employeeNamed(c.userId);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(bytes::load_text(stored->data(), 88, 36), c.stored);
        EXPECT_EQ(bytes::load_text(stored->data(), 404, 36), c.stored);
        // Byte 466 is the kept mark. It stays 1 only for the employee "kept" saved without Modify;
        // for jdoe, and after Modify, it is 0.
        EXPECT_EQ((*stored)[466], c.modify || std::string(c.userId) == "kept" ? (c.modify ? 0 : 1) : 0);
    }
}

// The level must be a number no greater than 9, and a fraction is cut rather than rounded: "3.7"
// is stored as 3, while "10" and "x" get message 183.
TEST_F(EmployeeSheetTest, Details_EmployeeLevelUpToNine_WholePartKept) {
    const struct {
        const char* typed;
        int32_t message, stored;
    } cases[] = {{"9", 0, 9}, {"10", 183, 0}, {"3.7", 0, 3}, {"x", 183, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        presenter_->clear();
        run([&](HWND) {
            openDetails("jdoe");
            SetDlgItemTextA(details(), kLevel, c.typed);
            ClickItem(details(), kNext);
        });
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
        } else {
            EXPECT_TRUE(boxTexts().empty());
            // Offset 48 is the employee's own level, distinct from the levels of the role and
            // skill rows.
            EXPECT_EQ(bytes::load_i32(employeeNamed("jdoe")->data(), 48), c.stored);
        }
    }
}

// The grid checks a level when the cell is left, not when the page is saved. 1000 is the highest
// accepted value and an empty cell counts as 0.
TEST_F(EmployeeSheetTest, Details_GridLevels_WholeNumbersUpToThousand) {
    addRole(5, "Auditor");
    addRoleOf(40, small_org::jdoe, 5, 1);
    const struct {
        const char* typed;
        bool refused;
        int32_t stored;
    } cases[] = {{"1000", false, 1000}, {"1001", true, 0}, {"1234567", true, 0}, {"", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        presenter_->clear();
        LRESULT answer = -1;
        run([&](HWND) {
            openDetails("jdoe");
            answer = typeCell(kRolesGrid, 0, c.typed);
            // The refused text would still be in the cell, so it is emptied first. The save then
            // stores level 0, and the message list shows that 701 came just once.
            if (c.refused) typeCell(kRolesGrid, 0, "");
            ClickItem(details(), kNext);
        });
        EXPECT_EQ(answer != 0, c.refused);
        EXPECT_EQ(boxTexts(), c.refused ? std::vector<std::string>{catalogueText(701)} : std::vector<std::string>{});
        // The main role is stored as a role record of its own.
        auto roles = roleRecords();
        // Sorted by employee, role and level, because the position of the main role's new record
        // in the table isn't what is being tested.
        std::sort(roles.begin(), roles.end());
        EXPECT_EQ(roles, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{small_org::jdoe, small_org::clerk, 0},
                                                                             {small_org::jdoe, 5, c.stored}}));
    }
}

// The grid starts with Auditor in row 0 and Buyer in row 1. Inserting at row 1 pushes Buyer to row
// 2 and leaves a gap (117), choosing Auditor in row 1 replaces Buyer and makes a duplicate (60),
// and the main role may not be repeated in any of the tried rows (721).
TEST_F(EmployeeSheetTest, Details_RoleRows_GapTwiceAndMainRoleRefused) {
    addRole(5, "Auditor");
    addRole(6, "Buyer");
    addRoleOf(40, small_org::jdoe, 5);
    addRoleOf(41, small_org::jdoe, 6);
    const struct {
        const char* name;
        int row;
        const char* chosen;  // null: an empty row inserted at the row
        int32_t message;
    } cases[] = {
        {"a row inserted between", 1, nullptr, 117},
        {"a role twice", 1, "Auditor", 60},
        {"the main role", 1, "Clerk", 721},
        {"the main role first", 0, "Clerk", 721},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        run([&](HWND) {
            openDetails("jdoe");
            if (c.chosen) {
                chooseInGrid(kRolesGrid, c.row, c.chosen);
            } else {
                gridCommand(kRolesGrid, c.row, 141);
            }
            ClickItem(details(), kNext);
        });
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
        // A successful save would have added a record for the main role, so a count of 2 shows
        // that the refusal came before anything was written.
        EXPECT_EQ(roleRecords().size(), 2u);
    }
}

TEST_F(EmployeeSheetTest, Details_MainRoleLevelAndFurtherRoles_Saved) {
    addRole(5, "Auditor");
    addRole(6, "Buyer");
    addRoleOf(40, small_org::jdoe, 5, 2);
    run([&](HWND) {
        openDetails("jdoe");
        SetDlgItemTextA(details(), kMainLevel, "4");
        // Auditor fills row 0, so row 1 is the first free row and the choice adds a role instead
        // of replacing one.
        chooseInGrid(kRolesGrid, 1, "Buyer");
        typeCell(kRolesGrid, 1, "3");
        ClickItem(details(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    auto roles = roleRecords();
    std::sort(roles.begin(), roles.end());
    EXPECT_EQ(roles, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{
                         {small_org::jdoe, small_org::clerk, 4}, {small_org::jdoe, 5, 2}, {small_org::jdoe, 6, 3}}));
}

// The three skills fill rows 0 to 2. Typing chosen again in row 3 is a duplicate and gets message
// 22. In the second run, deleting row 1 must remove Filing and leave Typing at level 1 and Driving
// at level 3.
TEST_F(EmployeeSheetTest, Details_Skills_TwiceRefused_MiddleRowDeletedLeavesTheRest) {
    addSkill(20, "Typing");
    addSkill(21, "Filing");
    addSkill(22, "Driving");
    addSkillOf(30, small_org::jdoe, 1, 20, 1);
    addSkillOf(31, small_org::jdoe, 1, 21, 2);
    addSkillOf(32, small_org::jdoe, 1, 22, 3);
    addSkillOf(33, small_org::jdoe, 2, 21, 9);  // a task's skill under the same key
    presenter_->clear();
    run([&](HWND) {
        openDetails("jdoe");
        chooseInGrid(kSkillsGrid, 3, "Typing");
        ClickItem(details(), kNext);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(22)}));
    presenter_->clear();
    run([&](HWND) {
        openDetails("jdoe");
        gridCommand(kSkillsGrid, 1, 142);
        ClickItem(details(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    std::vector<SkillRow> employees;
    // Only the employee's records are compared here, and without their keys, since a save may
    // store the remaining rows under other keys.
    for (const auto& s : skillRecords())
        if (std::get<2>(s) == 1) employees.push_back(s);
    ASSERT_EQ(employees.size(), 2u);
    EXPECT_EQ(std::make_tuple(std::get<3>(employees[0]), std::get<4>(employees[0])), std::make_tuple(20, 1));
    EXPECT_EQ(std::make_tuple(std::get<3>(employees[1]), std::get<4>(employees[1])), std::make_tuple(22, 3));
    const auto all = skillRecords();
    // The task's record has the same owner key 1 to 1 with jdoe's, so a save that looked at the
    // key without the owner kind would touch it. It must come through with its own key, skill and
    // level intact.
    EXPECT_EQ(std::count(all.begin(), all.end(), SkillRow{33, small_org::jdoe, 2, 21, 9}), 1);
}

// More skills than the 200 at which the role list stops. Changing row 0 must rewrite record 1000
// in place and leave the tail alone: the last one, i = 249, is still key 1249 with skill 349.
TEST_F(EmployeeSheetTest, ManySkills_LoadAndSaveWhole) {
    addSkill(20, "Typing");
    for (int32_t i = 0; i < 250; ++i) {
        addSkill(100 + i, "Skill " + std::to_string(i));
        addSkillOf(1000 + i, small_org::jdoe, 1, 100 + i, 1);
    }
    run([&](HWND) {
        openDetails("jdoe");
        chooseInGrid(kSkillsGrid, 0, "Typing");
        typeCell(kSkillsGrid, 0, "5");
        ClickItem(details(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    const auto skills = skillRecords();
    ASSERT_EQ(skills.size(), 250u);
    EXPECT_EQ(skills.front(), (SkillRow{1000, small_org::jdoe, 1, 20, 5}));
    EXPECT_EQ(skills.back(), (SkillRow{1249, small_org::jdoe, 1, 349, 1}));
}

// Beyond 200 role records the employee is told that 199 are shown; a save keeps the others.
TEST_F(EmployeeSheetTest, ManyRoles_199ShownTheRestKept) {
    // With 201 records and 199 shown, two stay out of sight. A save that took the grid for the
    // full list would delete them.
    for (int32_t i = 0; i < 201; ++i) {
        addRole(100 + i, "Role " + std::to_string(i));
        addRoleOf(1000 + i, small_org::jdoe, 100 + i, 1);
    }
    run([&](HWND) {
        openDetails("jdoe");
        ClickItem(details(), kNext);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(1062)}));
    const auto roles = roleRecords();
    EXPECT_EQ(roles.size(), 202u);  // the 201 and the main role's own record
    EXPECT_EQ(std::count(roles.begin(), roles.end(), std::make_tuple(small_org::jdoe, small_org::clerk, 0)), 1);
}

TEST_F(EmployeeSheetTest, Delete_RefusedWhileReferred) {
    // Gives jdoe and boss one reference each: jdoe is the substitute of boss, and boss is named in
    // an authorization that lead holds.
    addEmployee(7, "boss", "Boss", 0, small_org::jdoe);
    addEmployee(8, "lead", "Lead");
    addAuthorization(50, 8, 7);  // lead handles boss's work items
    const struct {
        const char* userId;
        int32_t message;
    } cases[] = {{"jdoe", 725}, {"boss", 726}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userId);
        presenter_->clear();
        run([&](HWND) {
            SelectListEntry(general(), c.userId);
            ClickItem(general(), kDelete);
        });
        // No answer is scripted and a single message is expected, so the references are checked
        // before the user is asked to confirm.
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
        EXPECT_NE(employeeNamed(c.userId), nullptr);
    }
}

// Deletes an employee who owns one record of each dependent sort. Next to them stand records that
// look alike but belong to others: the same role given to jdoe, and a task's skill under owner key
// 7.
TEST_F(EmployeeSheetTest, Delete_TakesRolesSkillsAuthorizationsAgentAndNotes) {
    addRole(5, "Auditor");
    addSkill(20, "Typing");
    const int32_t note = storeNote("<Notes><Note-1>worker</Note-1></Notes>");
    const int32_t agentNote = storeNote("<Notes><Note-1>agent</Note-1></Notes>");
    addEmployee(7, "kim", "Kim", 5, 0, note);
    addRoleOf(40, 7, 5);
    addRoleOf(41, small_org::jdoe, 5);
    addSkillOf(30, 7, 1, 20, 1);
    addSkillOf(31, 7, 2, 20, 1);  // a task's skill under the same key stays
    // Here kim holds the authorization instead of being named in it, so it is deleted with her and
    // doesn't block the delete.
    addAuthorization(50, 7, small_org::jdoe);
    addAgent(60, 7, agentNote);
    presenter_->answer(IDOK);
    run([&](HWND) {
        SelectListEntry(general(), "kim");
        ClickItem(general(), kDelete);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(173)}));
    EXPECT_EQ(employeeNamed("kim"), nullptr);
    EXPECT_EQ(roleRecords(), (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{small_org::jdoe, 5, 0}}));
    EXPECT_EQ(skillRecords(), (std::vector<SkillRow>{{31, 7, 2, 20, 1}}));
    EXPECT_TRUE(records(67).empty());
    // Table 90 may hold records besides the agent, so the check looks for key 60 instead of an
    // empty table.
    const auto agents = records(90);
    EXPECT_TRUE(std::none_of(agents.begin(), agents.end(),
                             [](const std::vector<uint8_t>& r) { return bytes::load_i32(r.data(), 0) == 60; }));
    EXPECT_FALSE(noteExists(note));
    EXPECT_FALSE(noteExists(agentNote));
}

// Breaks the delete at three points: at an authorization record, at the employee record itself,
// and when the employee has vanished before the re-read. Each time the roles, skills,
// authorization and note must be back, under their old keys where the key is compared.
TEST_F(EmployeeSheetTest, Delete_AFailingWritePutsEverythingBack) {
    addRole(5, "Auditor");
    addSkill(20, "Typing");
    const int32_t note = storeNote("<Notes><Note-1>worker</Note-1></Notes>");
    addEmployee(7, "kim", "Kim", 0, 0, note);
    addRoleOf(40, 7, 5);
    addSkillOf(30, 7, 1, 20, 1);
    addAuthorization(50, 7, small_org::jdoe);
    const struct {
        int32_t failingTable;
        bool employeeGone;  // the employee re-read finds nothing: status 23
    } cases[] = {{67, false}, {26, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failingTable);
        presenter_->clear();
        presenter_->answer(IDOK);
        HostServiceClient host;
        host.setHostWindow(host_);
        // A copy, not the pointer: the record is needed inside the hook and again to restore the
        // employee.
        std::vector<uint8_t> kim = *employeeNamed("kim");
        hookHost([&](UINT message, uint8_t* block) {
            // Deletes the employee (operation 3) just before the host handles the re-read. This
            // request passes through the hook again as message 2077, but failingTable is 0 in this
            // case, so it is forwarded and not failed.
            if (c.employeeGone && message == 2059) {
                EXPECT_EQ(host.RequestWriteRepoRecord(3, 26, kim.data()), 0);
            }
            // In the block of message 2077 the operation is at offset 0, the table at 4 and the
            // status at 8. Only deletes in the chosen table fail; the writes that put records back
            // get through.
            if (message == 2077 && bytes::load_i32(block, 0) == 3 && bytes::load_i32(block, 4) == c.failingTable) {
                bytes::store_i32(block, 8, 13);
                return true;
            }
            return false;
        });
        run([&](HWND) {
            SelectListEntry(general(), "kim");
            ClickItem(general(), kDelete);
        });
        // The hook refers to host, kim and c of this pass, so it has to go before they do, and the
        // checks below should reach the real host.
        unhookHost();
        // The first message is the confirmation, the second the status that stopped the delete.
        ASSERT_EQ(boxTexts().size(), 2u);
        EXPECT_EQ(boxTexts()[1], catalogueText(0, c.employeeGone ? 23 : 13));
        // In this case the hook removed the employee, not the sheet, so the test puts the record
        // back itself before it checks the rest.
        if (c.employeeGone) {
            EXPECT_EQ(addOrgRecord(26, kim), 0);
        }
        EXPECT_NE(employeeNamed("kim"), nullptr);
        EXPECT_EQ(roleRecords(), (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{7, 5, 0}}));
        EXPECT_EQ(skillRecords(), (std::vector<SkillRow>{{30, 7, 1, 20, 1}}));
        EXPECT_EQ(records(67).size(), 1u);
        EXPECT_TRUE(noteExists(note));
    }
}

// The notes page names the employee by user id and last name.
TEST_F(EmployeeSheetTest, NotesPage_ShowsUserIdAndLastName) {
    addEmployee(7, "kim", "Kimura");
    const struct {
        // The employee that isn't stored shows that the page takes the names from what was typed
        // on General, since no record of him was there to read.
        bool stored;
        const char *userId, *lastName;
    } cases[] = {{true, "kim", "Kimura"}, {false, "neu", "Neumann"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userId);
        std::string userId, lastName;
        run([&](HWND) {
            if (c.stored) SelectListEntry(general(), c.userId);
            TypeInto(general(), kUserId, c.userId);
            TypeInto(general(), kLastName, c.lastName);
            // Index 3 is Notes here because the mode is 0 and there is no PEA tab.
            selectTab(3);
            userId = ItemTextOf(notes(), kNoteUserId);
            lastName = ItemTextOf(notes(), kNoteName);
        });
        EXPECT_EQ(userId, c.userId);
        EXPECT_EQ(lastName, c.lastName);
    }
}

// Opening the sheet takes several locks on table 26. The hook refuses the fourth, and the three
// already granted must then be released in reverse order, so that no lock is left behind.
TEST_F(EmployeeSheetTest, StartCheck_ARefusedLockGivesBackTheOthers) {
    int lockCalls = 0;
    std::vector<std::pair<int32_t, int32_t>> locked, released;
    hookHost([&](UINT message, uint8_t* block) {
        if (message == 2061) {
            if (++lockCalls == 4) {
                // Offset 8 carries the answer of the lock request, and -1 reports it as refused.
                // The refused call isn't recorded as locked, because nothing needs to be released
                // for it.
                bytes::store_i32(block, 8, -1);
                return true;
            }
            locked.emplace_back(bytes::load_i32(block, 0), bytes::load_i32(block, 4));
        } else if (message == 2062) {
            released.emplace_back(bytes::load_i32(block, 0), bytes::load_i32(block, 4));
        }
        return false;
    });
    // Called directly instead of through run: the sheet is not expected to open, so there is
    // nothing to drive.
    callFields(6, 0);
    unhookHost();
    EXPECT_EQ(locked, (std::vector<std::pair<int32_t, int32_t>>{{26, 0}, {26, 1}, {26, 5}}));
    EXPECT_EQ(released, (std::vector<std::pair<int32_t, int32_t>>{{26, 5}, {26, 1}, {26, 0}}));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(0, 1)}));
}

// The unit sheet's Employees button and the roles sheet's Employee button open the sheet without
// its own ways back to them.
TEST_F(EmployeeSheetTest, OpenedFromUnitAndRolesSheets_WithoutTheirButtons) {
    const struct {
        int32_t code;
        const char* sheet;
        int button;
    } cases[] = {{21, "ORGUSAMPLE", 821}, {12, "HUMRESSAMPLE", 821}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        presenter_->clear();
        // Both button flags start as true, so a sheet that never opened can't pass as one with
        // hidden buttons.
        bool opened = false, roleButton = true, unitButton = true;
        presenter_->onDialog("EMPLSAMPLE", [&](HWND sheet) {
            sheet_ = sheet;
            opened = true;
            roleButton = IsItemVisible(general(), kRoleButton);
            unitButton = IsItemVisible(general(), kOrgUnitButton);
            ClickItem(general(), kCancel);
        });
        presenter_->onDialog(c.sheet, [&](HWND outer) {
            for (HWND w = GetWindow(outer, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
                // The page of the outer sheet is recognised by having both the button and list
                // 401.
                if (GetDlgItem(w, c.button) && GetDlgItem(w, 401)) {
                    ClickItem(w, c.button);
                    ClickItem(w, kCancel);
                    // The walk must stop here: the cancel may have destroyed w, and GetWindow
                    // can't continue from a dead window.
                    break;
                }
            }
            if (IsWindow(outer)) EndDialog(outer, 1);
        });
        callFields(c.code, 0);
        EXPECT_TRUE(opened);
        EXPECT_FALSE(roleButton);
        EXPECT_FALSE(unitButton);
        EXPECT_TRUE(boxTexts().empty());
    }
}

// ---- Authorization and PEA pages ----

constexpr int kAgentBox = 1019, kPeaGroup = 1057, kPeaSystem = 1058, kPeaNote = 2005, kLibNo = 2009, kLibLimited = 2010,
              kLibCount = 2012, kTaskNo = 2014, kLibInherited = 2008, kAllEmployees = 6431, kEmployeesGrid = 9003,
              kControlGrid = 9002, kAdminGrid = 9004, kDeleteRowCommand = 142;

// {key, employee, function, authorized employee, kind, byte 17} of an authorization record.
using AuthRow = std::tuple<int32_t, int32_t, int32_t, int32_t, int, int>;

// Fixture for the Authorization and PEA pages. It runs in editing mode 6, where Authorization has
// tab index 2 and PEA index 3, and adds employees, functions and a small tree of groups and
// systems. Tests for other modes change the editing mode themselves; the inherited TearDown sets
// it back to 0.
class EmployeePagesTest : public EmployeeSheetTest {
protected:
    void SetUp() override {
        EmployeeSheetTest::SetUp();
        OrgValues().editingMode = 6;
        addEmployee(7, "kim", "Kimura");
        addEmployee(8, "ann");
        addEmployee(9, "bob");
        addEmployee(10, "cy");
        addFunction(21, "Audit");
        addFunction(22, "Billing");
        addFunction(23, "Claims");
        // GRP1 has two systems, of which SYS1 is the marked one, while GRP2 has none. The PEA test
        // needs both the marked system and the group without a system.
        addDomainLevel(31, "GRP1", 1, 0, false);
        addDomainLevel(32, "SYS1", 2, 31, true);
        addDomainLevel(33, "SYS2", 2, 31, false);
        addDomainLevel(34, "GRP2", 1, 0, false);
    }
    // Functions are org unit records of kind 2 in table 2.
    void addFunction(int32_t key, const std::string& name) {
        namespace u = records::org_unit_table;
        records::RecordBuffer r(u::size);
        r.set(u::key, key);
        r.set(u::name, name);
        r.set(u::kind, uint8_t{2});
        addRecord(2, r);
    }
    // Level 1 is a group and level 2 a system, whose parent is the key of its group.
    void addDomainLevel(int32_t key, const std::string& name, uint8_t level, int32_t parent, bool marked) {
        namespace w = records::workflow_level_record;
        records::RecordBuffer r(w::size);
        r.set(w::key, key);
        r.set(w::name, name);
        r.set(w::level, level);
        r.set(w::parent, parent);
        r.set(w::primary, static_cast<uint8_t>(marked ? 1 : 0));
        addRecord(90, r);
    }
    // Builds the 25 bytes by offset. An entry with byte 16 = 1 names an authorized employee and
    // has function 0; with 0 it names a function and has no authorized employee.
    void addEntry(int32_t key, int32_t employee, int32_t function, int32_t authorized, uint8_t kind, uint8_t level) {
        std::vector<uint8_t> r(25);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, employee);
        bytes::store_i32(r.data(), 8, function);
        bytes::store_i32(r.data(), 12, authorized);
        r[16] = kind;
        r[17] = level;
        ASSERT_EQ(addOrgRecord(67, r), 0);
    }
    // Keeps the keys, because some tests check which keys a save reuses. Tests that let the sheet
    // choose the keys set them to 0 before comparing.
    std::vector<AuthRow> entriesOf(int32_t employee) {
        std::vector<AuthRow> out;
        for (auto& r : records(67))
            if (bytes::load_i32(r.data(), 4) == employee)
                out.emplace_back(bytes::load_i32(r.data(), 0), employee, bytes::load_i32(r.data(), 8), bytes::load_i32(r.data(), 12),
                                 r[16], r[17]);
        return out;
    }
    // Byte 14 is the level. Without this filter the groups and systems of SetUp would be counted
    // as agents.
    std::vector<std::vector<uint8_t>> agents() {
        std::vector<std::vector<uint8_t>> out;
        for (auto& r : records(90))
            if (r[14] == 3) out.push_back(r);
        return out;
    }

    HWND authorization() const { return pageWith(kAllEmployees); }
    HWND pea() const { return pageWith(kAgentBox); }
    void openTab(const std::string& userId, int tab) {
        SelectListEntry(general(), userId);
        TypeInto(general(), kUserId, userId);
        selectTab(tab);
    }
    // A click on a cell of a grid of the Authorization page (a second column weighted 10 to 25).
    void goToAuth(int gridId, int row, int column = 0) {
        ClickGridCell(GetDlgItem(authorization(), gridId), GetDlgItem(authorization(), 450), {25, 10}, row, column);
    }
    // Works like chooseInGrid but on the Authorization page. Column 1 reaches the level column
    // that the control list has outside mode 6.
    void chooseInAuthGrid(int gridId, int row, const std::string& name, int column = 0) {
        goToAuth(gridId, row, column);
        HWND grid = GetDlgItem(authorization(), gridId);
        SendMessageA(grid, WM_COMMAND, MAKEWPARAM(kGridButton, 0), 0);
        HWND list = GetDlgItem(grid, kGridList);
        ASSERT_NE(list, 0u);
        const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_GE(at, 0) << name << " among " << SendMessageA(list, LB_GETCOUNT, 0, 0);
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(grid, WM_COMMAND, MAKEWPARAM(kGridList, LBN_SELCHANGE), static_cast<LPARAM>(list));
    }
    void deleteAuthRow(int gridId, int row) {
        goToAuth(gridId, row);
        SendMessageA(GetDlgItem(authorization(), gridId), WM_COMMAND, static_cast<WPARAM>(kDeleteRowCommand), 0);
    }
    // Looks the entry up by name, so tests don't depend on the order of the combo box.
    void choosePeaCombo(int combo, const std::string& name) {
        const LRESULT at =
            SendDlgItemMessageA(pea(), combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_GE(at, 0) << name;
        ChooseComboEntry(pea(), combo, static_cast<int>(at));
    }
    // Sets the state first and then reports a click, since CheckDlgButton sends no notification.
    // It doesn't clear other buttons of a group; the caller has to do that.
    void tick(HWND page, int box, bool on) {
        CheckDlgButton(page, box, on ? BST_CHECKED : BST_UNCHECKED);
        ClickItem(page, box);
    }
};

// In mode 6 control entries are stored with byte 17 = 0 and administration entries with 1.
TEST_F(EmployeePagesTest, Authorization_Mode6_ControlAndAdminEntriesStored) {
    run([&](HWND) {
        openTab("kim", 2);
        ASSERT_NE(authorization(), HWND{0});
        chooseInAuthGrid(kEmployeesGrid, 0, "ann");
        chooseInAuthGrid(kControlGrid, 0, "Audit");
        chooseInAuthGrid(kControlGrid, 1, "Billing");
        chooseInAuthGrid(kAdminGrid, 0, "Claims");
        ClickItem(authorization(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    std::vector<AuthRow> stored = entriesOf(7);
    // The sheet chose these keys, so they are blanked before sorting. The expected rows are then
    // ann as authorized employee 8, Audit and Billing as control entries, and Claims with byte 17
    // set as an administration entry.
    for (auto& row : stored) std::get<0>(row) = 0;
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<AuthRow>{{0, 7, 0, 8, 1, 0}, {0, 7, 21, 0, 0, 0}, {0, 7, 22, 0, 0, 0}, {0, 7, 23, 0, 0, 1}}));
}

// Outside mode 6 the control list's "B/A" column keeps the level; "All Employees" stores no work-item
// entries; mode 1 hides the lower authorities and the administration list.
TEST_F(EmployeePagesTest, Authorization_OtherModes_LevelColumnAllBoxAndHiddenControls) {
    OrgValues().editingMode = 0;
    bool adminShown = true, gridEnabled = true;
    run([&](HWND) {
        openTab("kim", 2);
        adminShown = IsItemVisible(authorization(), kAdminGrid);
        chooseInAuthGrid(kEmployeesGrid, 0, "ann");
        chooseInAuthGrid(kControlGrid, 0, "Audit");
        // Sets the level of the Audit row to Admin, which is stored as byte 17 = 1. Billing is
        // left as chosen and gets 0.
        chooseInAuthGrid(kControlGrid, 0, "Admin", 1);
        chooseInAuthGrid(kControlGrid, 1, "Billing");
        // Ann was entered before the box is ticked, so the save also has to drop a row that is
        // already filled in.
        tick(authorization(), kAllEmployees, true);
        gridEnabled = IsItemEnabled(authorization(), kEmployeesGrid);
        ClickItem(authorization(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(adminShown);
    EXPECT_FALSE(gridEnabled);
    std::vector<AuthRow> stored = entriesOf(7);
    for (auto& row : stored) std::get<0>(row) = 0;
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<AuthRow>{{0, 7, 21, 0, 0, 1}, {0, 7, 22, 0, 0, 0}}));
    // Byte 448 of the employee record is where the "All Employees" choice is kept, as no entry in
    // table 67 expresses it.
    EXPECT_EQ((*employeeNamed("kim"))[448], 1);

    OrgValues().editingMode = 1;
    std::vector<bool> shown;
    run([&](HWND) {
        openTab("kim", 2);
        for (int id : {644, 645, 646, 647, 987, kAdminGrid, 642, 6421}) shown.push_back(IsItemVisible(authorization(), id));
    });
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, false, false, false, true, true}));
}

// A duplicate gets message 44 in the administration list and 22 in the other two. A gap gets 117,
// whether it lies between rows (0 and 2 filled) or before the first one (row 1 filled alone).
TEST_F(EmployeePagesTest, Authorization_RowsChecked_TwiceGapAndAdminTwice) {
    const struct {
        int grid;
        std::vector<std::pair<int, const char*>> rows;  // row, name
        int32_t message;
    } cases[] = {
        {kAdminGrid, {{0, "Audit"}, {1, "Audit"}}, 44},
        {kControlGrid, {{0, "Audit"}, {1, "Audit"}}, 22},
        {kEmployeesGrid, {{0, "ann"}, {1, "ann"}}, 22},
        {kControlGrid, {{0, "Audit"}, {2, "Billing"}}, 117},
        {kAdminGrid, {{1, "Audit"}}, 117},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.grid) + " -> " + std::to_string(c.message));
        presenter_->clear();
        run([&](HWND) {
            openTab("kim", 2);
            for (const auto& [row, name] : c.rows) chooseInAuthGrid(c.grid, row, name);
            ClickItem(authorization(), kNext);
        });
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
        // Nothing may be stored on a refusal, and the next case relies on starting with empty
        // lists.
        EXPECT_TRUE(entriesOf(7).empty());
    }
}

// Removing a middle row stores the rest under the keys of the first positions; the last key goes.
TEST_F(EmployeePagesTest, Authorization_MiddleRowRemoved_KeysReused) {
    addEntry(11, 7, 0, 8, 1, 0);
    addEntry(12, 7, 0, 9, 1, 0);
    addEntry(13, 7, 0, 10, 1, 0);
    addEntry(14, 8, 21, 0, 0, 0);  // another employee's
    run([&](HWND) {
        openTab("kim", 2);
        // Rows 0 to 2 name employees 8, 9 and 10. Without row 1, employee 8 stays under key 11,
        // employee 10 moves to key 12, and record 13 is deleted.
        deleteAuthRow(kEmployeesGrid, 1);
        ClickItem(authorization(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(entriesOf(7), (std::vector<AuthRow>{{11, 7, 0, 8, 1, 0}, {12, 7, 0, 10, 1, 0}}));
    EXPECT_EQ(entriesOf(8), (std::vector<AuthRow>{{14, 8, 21, 0, 0, 0}}));
}

// More entries than the lists' 200 rows: every one is shown and stored again.
TEST_F(EmployeePagesTest, Authorization_MoreThan200Entries_AllKept) {
    // 230 entries with different functions, so none of them trips the duplicate check.
    for (int32_t i = 0; i < 230; ++i) {
        addFunction(100 + i, "F" + std::to_string(1000 + i));
        addEntry(200 + i, 7, 100 + i, 0, 0, 0);
    }
    run([&](HWND) {
        openTab("kim", 2);
        ClickItem(authorization(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(entriesOf(7).size(), 230u);
}

// A rewrite that fails after a delete puts the deleted record back and shows the status.
TEST_F(EmployeePagesTest, Authorization_FailedSave_PutsBackDeleted) {
    addEntry(11, 7, 0, 8, 1, 0);
    addEntry(12, 7, 0, 9, 1, 0);
    addEntry(13, 7, 0, 10, 1, 0);
    const std::vector<AuthRow> before = entriesOf(7);
    hookHost([&](UINT message, uint8_t* block) {
        // Fails operation 2, the rewrite, in table 67 while deletes go through. With row 0
        // removed, keys 11 and 12 have to take employees 9 and 10 and key 13 goes, so the save has
        // a delete to undo when the rewrite fails.
        if (message == 2077 && bytes::load_i32(block, 0) == 2 && bytes::load_i32(block, 4) == 67) {
            bytes::store_i32(block, 8, 13);
            return true;
        }
        return false;
    });
    run([&](HWND) {
        openTab("kim", 2);
        deleteAuthRow(kEmployeesGrid, 0);
        ClickItem(authorization(), kNext);
    });
    unhookHost();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(0, 13)}));
    EXPECT_EQ(entriesOf(7), before);
}

// Three visits to the PEA page in a row: the first adds an agent with a note, the second finds it
// again and removes both, the third chooses a group without a system.
TEST_F(EmployeePagesTest, Pea_TickAddsAgent_UntickRemovesItAndItsNote_NoSystemIs20) {
    bool noteEnabledBefore = true, noteEnabled = false, libNo = false, taskNo = false;
    run([&](HWND) {
        openTab("kim", 3);
        ASSERT_NE(pea(), HWND{0});
        noteEnabledBefore = IsItemEnabled(pea(), kPeaNote);
        tick(pea(), kAgentBox, true);
        // Ticking the agent box opens the note and preselects No for both the library and the task
        // choice.
        noteEnabled = IsItemEnabled(pea(), kPeaNote);
        libNo = IsDlgButtonChecked(pea(), kLibNo) == BST_CHECKED;
        taskNo = IsDlgButtonChecked(pea(), kTaskNo) == BST_CHECKED;
        choosePeaCombo(kPeaSystem, "SYS2");
        TypeInto(pea(), kPeaNote, "Runs nightly");
        ClickItem(pea(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(noteEnabledBefore);
    EXPECT_TRUE(noteEnabled);
    EXPECT_TRUE(libNo);
    EXPECT_TRUE(taskNo);
    auto added = agents();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(bytes::load_text(added[0].data(), 4, 9), "PEA");
    EXPECT_EQ(bytes::load_i32(added[0].data(), 32), 7);
    EXPECT_EQ(bytes::load_i32(added[0].data(), 16), 32);  // the marked system, not the one chosen
    EXPECT_EQ(added[0][46], 0);
    EXPECT_EQ(added[0][51], 0);
    // Remembered so that the second visit can prove the note itself was deleted, not just the
    // agent record that points to it.
    const int32_t note = bytes::load_i32(added[0].data(), 28);
    EXPECT_TRUE(noteExists(note));
    // The system chosen in the combo box, SYS2 with key 33, goes into the employee record, whereas
    // the agent record above keeps 32 as its parent.
    EXPECT_EQ(bytes::load_i32(employeeNamed("kim")->data(), 457), 33);

    std::string shownNote;
    bool ticked = false;
    run([&](HWND) {
        openTab("kim", 3);
        ticked = IsDlgButtonChecked(pea(), kAgentBox) == BST_CHECKED;
        shownNote = ItemTextOf(pea(), kPeaNote);
        tick(pea(), kAgentBox, false);
        ClickItem(pea(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(ticked);
    EXPECT_EQ(shownNote, "Runs nightly");
    EXPECT_TRUE(agents().empty());
    EXPECT_FALSE(noteExists(note));

    run([&](HWND) {
        openTab("kim", 3);
        // GRP2 has no systems, so no system can be chosen and the save is refused with message 20.
        // The agent box is unticked by now, so the check doesn't depend on it.
        choosePeaCombo(kPeaGroup, "GRP2");
        ClickItem(pea(), kNext);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(20)}));
}

// The library mode and its count, the inherited choice, and counts the field cannot take.
TEST_F(EmployeePagesTest, Pea_LibraryModesAndCounts) {
    // Byte 46 of the agent holds the library mode (1 limited, 10 inherited) and offset 47 the
    // count. 9999 is accepted, while 10000 and the fraction 1.5 are refused; the inherited mode
    // stores count 0.
    const struct {
        bool inherited, limited;
        const char* count;
        uint8_t mode;
        int32_t stored;
        bool refused;
    } cases[] = {{false, true, "9999", 1, 9999, false}, {true, false, "", 10, 0, false},
                 {false, true, "10000", 0, 0, true},    {false, true, "1.5", 0, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        presenter_->clear();
        // Set by whichever branch runs: a limited choice must open the count, and an inherited one
        // must close both the No choice and the count.
        bool groupRule = false;
        run([&](HWND) {
            openTab("kim", 3);
            tick(pea(), kAgentBox, true);
            if (c.limited) {
                // tick doesn't clear the rest of the group, and No was preselected by the agent
                // box, so it is cleared by hand to avoid two choices being set at once.
                CheckDlgButton(pea(), kLibNo, BST_UNCHECKED);
                tick(pea(), kLibLimited, true);
                groupRule = IsItemEnabled(pea(), kLibCount);
                TypeInto(pea(), kLibCount, c.count);
            }
            if (c.inherited) {
                tick(pea(), kLibInherited, true);
                groupRule = !IsItemEnabled(pea(), kLibNo) && !IsItemEnabled(pea(), kLibCount);
            }
            ClickItem(pea(), kNext);
        });
        EXPECT_TRUE(groupRule);
        auto stored = agents();
        if (c.refused) {
            // Only the number of messages is checked for a refused count, not which one appears.
            EXPECT_EQ(boxTexts().size(), 1u);
            EXPECT_TRUE(stored.empty());
            continue;
        }
        EXPECT_TRUE(boxTexts().empty());
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0][46], c.mode);
        EXPECT_EQ(bytes::load_i32(stored[0].data(), 47), c.stored);
        // Removes the agent again, so that the next case adds a new one instead of editing this
        // one. Refused cases skip this, as they stored nothing.
        run([&](HWND) {
            openTab("kim", 3);
            tick(pea(), kAgentBox, false);
            ClickItem(pea(), kNext);
        });
    }
}

}  // namespace employee_sheet_test
