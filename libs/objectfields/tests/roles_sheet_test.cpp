// The roles sheet (code 12): the grid by editing mode, the role checks, the cost units, the skill
// levels and rows, and a delete that takes the role's skills and note.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/base/org_values.h"
#include "app/documents/long_texts.h"
#include "app/store/record_walks.h"
#include "platform/testing/dialog_keys.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_structure_records.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace roles_sheet_test {

constexpr int kName = 450, kList = 401, kStandard = 225, kStandardUnit = 227, kCurrency = 631, kCalendar = 1010,
              kGrid = 9002, kEditor = 100, kEmployee = 821, kInsertRow = 141, kSkills = 610, kNext = 402, kDelete = 404,
              kCancel = 2, kLeaveCell = 1124;

class RolesSheetTest : public FieldsFixture {
protected:
    void TearDown() override {
        OrgValues().editingMode = 0;
        FieldsFixture::TearDown();
    }

    void run(const std::function<void(HWND)>& drive, int32_t openingMode = 0) {
        presenter_->onDialog("HUMRESSAMPLE", [&](HWND sheet) {
            sheet_ = sheet;
            drive(sheet);
            if (IsWindow(general())) ClickItem(sheet, kCancel);
            if (IsWindow(sheet)) EndDialog(sheet, 1);
        });
        callFields(12, openingMode);
    }
    HWND general() const {
        for (HWND w = GetWindow(sheet_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (GetDlgItem(w, kStandard)) return w;
        return 0;
    }
    // The currency and calendar of a new role: the first of each.
    void chooseCurrencyAndCalendar() {
        ChooseComboEntry(general(), kCurrency, 0);
        ChooseComboEntry(general(), kCalendar, 0);
    }
    HWND grid() const { return GetDlgItem(general(), kGrid); }
    // A click on the cell (row, column): columns weighted 25 and 10 over the width less the scroll
    // bar, rows at the height of control 450 below the title row.
    void goTo(int row, int column) { ClickGridCell(grid(), GetDlgItem(general(), kName), {25, 10}, row, column); }
    LRESULT typeCell(const std::string& text) {
        SetWindowTextA(GetDlgItem(grid(), kEditor), text.c_str());
        return SendMessageA(grid(), kLeaveCell, 0, 0);
    }

    void addSkill(int32_t key, const std::string& name) {
        namespace c = records::classification_record;
        records::RecordBuffer r(c::size);
        r.set(c::kind, uint8_t{10});
        r.set(c::key, key);
        r.set(c::name, name);
        addRecord(6, r);
    }
    void addRole(int32_t key, const std::string& name, int32_t currency = 1, int32_t note = 0) {
        namespace res = records::resource_table;
        records::RecordBuffer r(res::size);
        r.set(res::key, key);
        r.set(res::name, name);
        r.set(res::kind, uint8_t{2});
        r.set(res::currency, currency);
        r.set(res::long_text, note);
        addRecord(3, r);
    }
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
    std::vector<std::vector<uint8_t>> records(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    const std::vector<uint8_t>* roleNamed(const std::string& name) {
        stored_ = records(3);
        for (auto& r : stored_)
            if (r[40] == 2 && bytes::load_trimmed(r.data(), 4, 36) == name) return &r;
        return nullptr;
    }
    // {key, owner, owner kind, skill, level} of every skill record, in key order.
    std::vector<std::tuple<int32_t, int32_t, int, int32_t, int32_t>> skillRecords() {
        std::vector<std::tuple<int32_t, int32_t, int, int32_t, int32_t>> out;
        for (auto& r : records(72))
            out.emplace_back(bytes::load_i32(r.data(), 0), bytes::load_i32(r.data(), 4), r[8], bytes::load_i32(r.data(), 9),
                             bytes::load_i32(r.data(), 13));
        return out;
    }
    static int32_t storeNote(const std::string& text) {
        HGLOBAL block = NewTextBlock(text);
        const int32_t key = StoreNewLongText(&block, static_cast<int32_t>(text.size()), 0);
        GlobalFree(block);
        return key;
    }
    static bool noteExists(int32_t key) {
        int32_t length = 0;
        HGLOBAL text = ReadLongText(key, &length, 0);
        if (!text) return false;
        GlobalFree(text);
        return true;
    }

    HWND sheet_ = 0;
    std::vector<std::vector<uint8_t>> stored_;
};

TEST_F(RolesSheetTest, Open_GridByEditingMode_EmployeeButtonByOpeningMode) {
    const struct {
        int32_t editingMode, openingMode;
        bool grid, employee;
    } cases[] = {{0, 0, true, true}, {3, 2, true, true}, {1, 0, false, true}, {6, 1, false, false}, {0, 1, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editingMode * 10 + c.openingMode);
        OrgValues().editingMode = c.editingMode;
        bool grid = false, insert = false, skills = false, employee = false;
        run(
            [&](HWND) {
                grid = IsItemVisible(general(), kGrid);
                insert = IsItemVisible(general(), kInsertRow);
                skills = IsItemVisible(general(), kSkills);
                employee = IsItemVisible(general(), kEmployee);
            },
            c.openingMode);
        EXPECT_EQ(grid, c.grid);
        EXPECT_EQ(insert, c.grid);
        EXPECT_EQ(skills, c.grid);
        EXPECT_EQ(employee, c.employee);
        EXPECT_TRUE(boxTexts().empty());
    }
}

// Tab leaves the name for the next control of the page, so what comes next is typed there; Shift+Tab
// comes back to the name.
TEST_F(RolesSheetTest, TabAfterTheName_MovesOnAndKeepsWhatWasTyped) {
    std::string name;
    bool movedOn = false, inPage = false, back = false;
    run([&](HWND sheet) {
        HWND edit = GetDlgItem(general(), kName);
        SetFocus(edit);
        TypeIntoDialog(sheet, "Livreur\t");
        movedOn = GetFocus() != edit;
        inPage = IsChild(general(), GetFocus());
        TypeIntoDialog(sheet, "Q\b");
        back = GetFocus() == edit;
        char text[40] = {};
        GetWindowTextA(edit, text, sizeof text);
        name = text;
    });
    EXPECT_TRUE(movedOn);
    EXPECT_TRUE(inPage);
    EXPECT_TRUE(back);
    EXPECT_EQ(name, "Livreur");
}

// Alt+letter from a field of the page, as the sheet's loop hands it to the dialog manager: Alt+A
// adds the role typed (the page's "&Add"), Alt+C closes the sheet (its "&Cancel").
TEST_F(RolesSheetTest, AltLetters_ReachThePagesButtons) {
    const auto alt = [](HWND sheet, char letter) {
        MSG m{};
        m.hwnd = GetFocus();
        m.message = WM_SYSCHAR;
        m.wParam = static_cast<WPARAM>(letter);
        m.lParam = 1 << 29;
        return IsDialogMessageA(sheet, &m);
    };
    bool closed = false;
    run([&](HWND sheet) {
        TypeInto(general(), kName, "Courier");
        chooseCurrencyAndCalendar();
        SetFocus(GetDlgItem(general(), kName));
        alt(sheet, 'a');
        SetFocus(GetDlgItem(general(), kName));
        HWND page = general();
        alt(sheet, 'c');
        closed = !IsWindow(page) || !IsWindowVisible(sheet);
    });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    EXPECT_NE(roleNamed("Courier"), nullptr);
    EXPECT_TRUE(closed);
}

TEST_F(RolesSheetTest, RoleChecks_NameAndCosts) {
    const struct {
        std::string name;
        std::string standard;
        int32_t message;
    } cases[] = {
        {"", "", 2},
        {std::string(36, 'r'), "", 3},
        {"Clerk", "", 4},
        {"Auditor", "5", 72},  // a standard cost with no time unit
        {"Buyer", "0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + "/" + c.standard);
        presenter_->clear();
        run([&](HWND) {
            TypeInto(general(), kName, c.name);
            TypeInto(general(), kStandard, c.standard);
            chooseCurrencyAndCalendar();
            ClickItem(general(), kNext);
        });
        if (c.message == 0) {
            EXPECT_TRUE(boxTexts().empty());
            ASSERT_NE(roleNamed(c.name), nullptr);
            EXPECT_EQ((*roleNamed(c.name))[45], 32);  // a zero cost keeps the blank unit
        } else {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
        }
    }
    EXPECT_EQ(roleNamed("Auditor"), nullptr);
}

TEST_F(RolesSheetTest, StandardCost_StoredWithItsUnitCode) {
    run([&](HWND) {
        TypeInto(general(), kName, "Auditor");
        TypeInto(general(), kStandard, "12");
        chooseCurrencyAndCalendar();
        // The units are listed Year, Month, Week, Day, Hour, Minute: Hour has code 2.
        ChooseComboEntry(general(), kStandardUnit, 4);
        ClickItem(general(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    const auto* role = roleNamed("Auditor");
    ASSERT_NE(role, nullptr);
    EXPECT_FLOAT_EQ(bytes::load_f32(role->data(), 41), 12.0f);
    EXPECT_EQ((*role)[45], 2);
}

TEST_F(RolesSheetTest, SkillLevels_ThousandAtMost_WholePartKept) {
    addSkill(20, "Typing");
    addRole(5, "Writer");
    addSkillOf(30, 5, 0, 20, 1);
    const struct {
        const char* typed;
        bool refused;
        int32_t stored;
    } cases[] = {{"1000", false, 1000}, {"3.7", false, 3}, {"1001", true, 1}, {"1234567", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        presenter_->clear();
        LRESULT answer = -1;
        run([&](HWND) {
            SelectListEntry(general(), "Writer");
            ChooseComboEntry(general(), kCalendar, 0);
            goTo(0, 1);
            answer = typeCell(c.typed);
            if (c.refused) typeCell("1");
            ClickItem(general(), kNext);
        });
        EXPECT_EQ(answer != 0, c.refused);
        EXPECT_EQ(boxTexts(), c.refused ? std::vector<std::string>{catalogueText(701)} : std::vector<std::string>{});
        EXPECT_EQ(std::get<4>(skillRecords().at(0)), c.refused ? 1 : c.stored);
        // Put the level back for the next case.
        run([&](HWND) {
            SelectListEntry(general(), "Writer");
            ChooseComboEntry(general(), kCalendar, 0);
            goTo(0, 1);
            typeCell("1");
            ClickItem(general(), kNext);
        });
    }
}

TEST_F(RolesSheetTest, SkillRows_ASkillTwiceIsRefused) {
    addSkill(20, "Typing");
    addSkill(21, "Filing");
    addRole(5, "Writer");
    addSkillOf(30, 5, 0, 20, 1);
    addSkillOf(31, 5, 0, 20, 2);
    addRole(6, "Filer");
    addSkillOf(32, 6, 0, 21, 1);
    const struct {
        const char* role;
        int levelRow;
        int32_t message;
    } cases[] = {{"Writer", -1, 60}, {"Filer", 1, 0}};  // a level on the row after the last skill is no gap
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        presenter_->clear();
        run([&](HWND) {
            SelectListEntry(general(), c.role);
            ChooseComboEntry(general(), kCalendar, 0);
            if (c.levelRow >= 0) {
                goTo(c.levelRow, 1);
                typeCell("4");
            }
            ClickItem(general(), kNext);
        });
        EXPECT_EQ(boxTexts(), c.message ? std::vector<std::string>{catalogueText(c.message)} : std::vector<std::string>{});
    }
}

// A role of the same key as an employee with skills shows and keeps only its own skills.
TEST_F(RolesSheetTest, Delete_TakesTheRolesSkillsAndNote_OthersStay) {
    addSkill(20, "Typing");
    const int32_t note = storeNote("Writes letters");
    addRole(5, "Writer", 1, note);
    addSkillOf(30, 5, 0, 20, 1);
    addSkillOf(31, 5, 1, 20, 2);  // an employee's skill under the same key
    addSkillOf(32, 5, 0, 20, 3);
    presenter_->answer(IDOK);
    run([&](HWND) {
        SelectListEntry(general(), "Writer");
        ClickItem(general(), kDelete);
    });
    EXPECT_EQ(roleNamed("Writer"), nullptr);
    EXPECT_EQ(skillRecords(), (std::vector<std::tuple<int32_t, int32_t, int, int32_t, int32_t>>{{31, 5, 1, 20, 2}}));
    EXPECT_FALSE(noteExists(note));
}

TEST_F(RolesSheetTest, Save_UpdatesRowsAndAddsNewOnes_CurrencyZeroBecomesOne) {
    addSkill(20, "Typing");
    addRole(5, "Writer", 0);
    addSkillOf(30, 5, 0, 20, 1);
    addSkillOf(31, 5, 1, 20, 9);
    run([&](HWND) {
        SelectListEntry(general(), "Writer");
        goTo(0, 1);
        typeCell("7");
        ChooseComboEntry(general(), kCalendar, 0);
        ClickItem(general(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(skillRecords(),
              (std::vector<std::tuple<int32_t, int32_t, int, int32_t, int32_t>>{{30, 5, 0, 20, 7}, {31, 5, 1, 20, 9}}));
    ASSERT_NE(roleNamed("Writer"), nullptr);
    EXPECT_EQ(bytes::load_i32(roleNamed("Writer")->data(), 55), 1);
}

}  // namespace roles_sheet_test
