// The task's general and execution pages, driven through the task dialog as the diagram opens it:
// binding to a task definition (picked, new, renamed after the question), the activity name and
// identifier checks, the stored element with its settings record, the expiration and the end
// condition that only a save stores. Numbers are stated as literals.
#include "app/objectpages/tests/collaboration_host.h"
#include "app/objectpages/tests/dialog_screenshots.h"
#include "app/objectpages/tests/grid_window_class.h"
#include "app/objectpages/element_services.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/task/general_fields.h"
#include "app/objectpages/task/object_notes_pages.h"
#include "app/objectpages/task/staff_page.h"
#include "app/objectpages/task/task_details.h"
#include "app/objectpages/task/task_pages.h"

#include "app/base/org_values.h"
#include "app/documents/long_texts.h"
#include "app/documents/named_record_checks.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "platform/testing/dialog_keys.h"
#include "platform/testing/render_window.h"
#include "platform/testing/started_programs.h"
#include "platform/testing/temp_folder.h"
#include "shared/notesxml/notes_xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::string Bytes(const uint8_t* record, size_t offset, size_t width) {
    return std::string(reinterpret_cast<const char*>(record + offset), width);
}
std::string PaddedTo(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

class TaskPagesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        RegisterGridWindowClasses();
        createSmallOrganisation();
        ResetObjectDialogHostForTest();
        process_ = newProcess("Task Pages");
        ASSERT_NE(process_, 0);
        ASSERT_EQ(SelectCurrentProcess(process_), 0);
        unit_ = addNamed(2, 85, "Claims Desk", 56, 0);
        function_ = addNamed(2, 85, "Auditing", 56, 2);
        role_ = addNamed(3, 218, "Clerk", 40, 2);
        checkOrder_ = addDefinition("Check Order", "CHK", 2.0f, 1, 1.0f, 1);
    }
    void TearDown() override {
        ResetObjectDialogHostForTest();
        OrgValues().editingMode = 0;
        OrganisationFixture::TearDown();
    }

    // A unit, function or role added under a typed name; its key.
    static int32_t addNamed(int32_t table, size_t size, const char* name, size_t kindAt, uint8_t kind) {
        std::vector<uint8_t> r(size, 0);
        bytes::store_padded(r.data(), 4, 36, name);
        r[kindAt] = kind;
        const int32_t code = table == 2 ? AddNamedRecordTable2(r.data()) : AddNamedRecordTable3(r.data());
        EXPECT_TRUE(code == 0 || code == 600) << name << " " << code;
        if (code == 0) {
            EXPECT_EQ(addOrgRecord(table, r), 0);
        }
        return bytes::load_i32(r.data(), 0);
    }
    int32_t addDefinition(const char* name, const char* abbreviation, float elapsed, uint8_t elapsedUnit, float working,
                          uint8_t workingUnit) {
        std::vector<uint8_t> d(384, 0);
        bytes::store_padded(d.data(), 5, 236, name);
        d[4] = 1;
        EXPECT_EQ(AddNamedRecordTable10(d.data()), 0);
        bytes::store_i32(d.data(), 241, unit_);
        bytes::store_i32(d.data(), 245, role_);
        bytes::store_i32(d.data(), 249, function_);
        bytes::store_f32(d.data(), 257, elapsed);
        d[261] = elapsedUnit;
        std::memcpy(d.data() + 262, abbreviation, std::strlen(abbreviation));
        bytes::store_f32(d.data(), 271, working);
        d[275] = workingUnit;
        EXPECT_EQ(addOrgRecord(10, d), 0);
        return bytes::load_i32(d.data(), 0);
    }

    static HWND pageOf(const char* name) {
        const std::vector<HWND> pages = ObjectDialogPages();
        const std::vector<std::string> names = ObjectDialogPageTemplates();
        for (size_t i = 0; i < pages.size(); ++i) {
            if (names[i] == name) return pages[i];
        }
        return 0;
    }
    static int positionOf(const char* name) {
        const std::vector<std::string> names = ObjectDialogPageTemplates();
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) return static_cast<int>(i);
        }
        return -1;
    }
    static void showTab(HWND host, const char* name) {
        SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(positionOf(name)), 0);
    }

    // Opens the task dialog on the element key as the diagram does; `drive` gets the host and the
    // general page; the dialog then ends with `command` (OK 1, Cancel 2) unless `drive` ended it.
    // The element key afterwards.
    int32_t run(int32_t key, const std::function<void(HWND host, HWND general)>& drive, int command = 1) {
        presenter_->onDialog("SAMPLES", [&](HWND host) {
            HWND general = pageOf("TASK");
            ASSERT_NE(general, 0u);
            drive(host, general);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, static_cast<WPARAM>(command), 0);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        int32_t state = 1, k = key, high = 0;
        OpenObjectPropertyDialog(0, 1, &state, &k, &high, -1);
        return k;
    }
    static void pick(HWND general, int32_t definition) {
        HWND combo = GetDlgItem(general, 1013);
        const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            if (static_cast<int32_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == definition) {
                SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                SendMessageA(general, WM_COMMAND, MAKEWPARAM(1013, CBN_SELCHANGE), static_cast<LPARAM>(combo));
                return;
            }
        }
        int walked = 0, walked0 = 0;
        WalkTableInIndexOrder(10, 1, [&](const uint8_t*) { ++walked; });
        WalkTableInIndexOrder(10, 0, [&](const uint8_t*) { ++walked0; });
        ADD_FAILURE() << "definition " << definition << " not listed " << count << " " << walked << " " << walked0 << " kind " << int(ObjectDialogWorkingData().element[350]);
    }
    static std::string text(HWND page, int id) {
        char buffer[400] = {};
        GetDlgItemTextA(page, id, buffer, sizeof buffer);
        return buffer;
    }
    static int32_t selectedKey(HWND page, int id) {
        const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
        return at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    }
    static std::vector<uint8_t> stored(int32_t table, int32_t key) {
        std::vector<std::vector<uint8_t>> found;
        FindRecordsLocked(table, table == 15 ? 1 : 0, key, found);
        return found.empty() ? std::vector<uint8_t>() : found[0];
    }
    static int definitionsNamed(const std::string& name) {
        int count = 0;
        WalkTableInIndexOrder(10, 0, [&](const uint8_t* r) {
            if (Bytes(r, 5, 235) == PaddedTo(name, 235)) ++count;
        });
        return count;
    }
    // A task element bound to "Check Order", stored through the dialog; its key.
    int32_t storedTask() {
        const int32_t key = run(0, [&](HWND, HWND general) { pick(general, checkOrder_); });
        EXPECT_NE(key, 0);
        return key;
    }

    int32_t process_ = 0;
    int32_t unit_ = 0, function_ = 0, role_ = 0, checkOrder_ = 0;
};

TEST_F(TaskPagesTest, APickedDefinitionFillsThePageAndIsStoredWithTheElement) {
    int32_t unit = -1, role = -1, function = -1;
    std::string abbreviation, elapsed;
    const int32_t key = run(0, [&](HWND, HWND general) {
        pick(general, checkOrder_);
        abbreviation = text(general, 451);
        elapsed = text(general, 1008);
        unit = selectedKey(general, 471);
        role = selectedKey(general, 239);
        function = selectedKey(general, 287);
    });
    EXPECT_EQ(abbreviation, "CHK");
    EXPECT_EQ(elapsed.substr(0, 1), "2");
    EXPECT_EQ(unit, unit_);
    EXPECT_EQ(role, role_);
    EXPECT_EQ(function, function_);
    ASSERT_NE(key, 0);
    const std::vector<uint8_t> e = stored(15, key);
    ASSERT_EQ(e.size(), 667u);
    EXPECT_EQ(bytes::load_i32(e.data(), 8), checkOrder_);
    EXPECT_EQ(Bytes(e.data(), 12, 235), PaddedTo("Check Order", 235));
    EXPECT_EQ(bytes::load_i32(e.data(), 251), unit_);
    EXPECT_EQ(bytes::load_i32(e.data(), 255), role_);
    EXPECT_EQ(bytes::load_i32(e.data(), 259), function_);
    EXPECT_EQ(bytes::load_f32(e.data(), 263), 2.0f);
    EXPECT_EQ(e[267], 1);
    EXPECT_EQ(bytes::load_f32(e.data(), 360), 1.0f);
    EXPECT_EQ(Bytes(e.data(), 277, 8), "CHK     ");
    // Its workflow settings record, every task option inherited, owned by the element.
    const int32_t settingsKey = bytes::load_i32(e.data(), 611);
    ASSERT_NE(settingsKey, 0);
    const std::vector<uint8_t> settings = stored(94, settingsKey);
    ASSERT_GE(settings.size(), 70u);
    EXPECT_EQ(bytes::load_i32(settings.data(), 4), key);
    EXPECT_EQ(settings[8], 1);
    EXPECT_EQ(settings[9 + 16], 10);
    EXPECT_EQ(definitionsNamed("Check Order"), 1);
}

TEST_F(TaskPagesTest, ANewNameOverABoundTaskAsksWhetherToRenameOrAdd) {
    struct Case {
        int answer;        // to question 42: 6 Update, 7 Add, 2 Cancel
        int32_t refusal;   // what the validation answers: 400 for Cancel
        int renamedCount;  // definitions of the typed name afterwards
        bool sameDefinition;
    } cases[] = {{6, 0, 1, true}, {7, 0, 1, false}, {2, 400, 0, true}};
    int round = 0;
    static std::vector<std::pair<int32_t, int32_t>> carried;
    SetDefinitionChangeHook([](int32_t itemCode, int32_t key) { carried.push_back({itemCode, key}); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const int32_t key = storedTask();
        const int32_t boundBefore = checkOrder_;
        carried.clear();
        const std::string typed = "Review Order " + std::to_string(++round);
        int asked = 0;
        presenter_->onDialog("MESS1", [&](HWND dialog) {
            ++asked;
            char text[400] = "";
            GetDlgItemTextA(dialog, 286, text, sizeof text);
            EXPECT_EQ(std::string(text), "The name \"" + typed + "\" differs from the task \"Check Order\" chosen before. "
                                         "Update renames \"Check Order\"; Add makes or takes a task named \"" + typed + "\".");
            EndDialog(dialog, c.answer);
        });
        int32_t result = -1;
        run(key, [&](HWND, HWND general) {
            SetDlgItemTextA(general, 1013, typed.c_str());
            result = ValidateTaskGeneralPage(general);
        }, c.refusal == 0 ? 1 : 2);
        EXPECT_EQ(asked, 1);
        if (c.refusal != 0) EXPECT_EQ(result, c.refusal);
        else EXPECT_TRUE(result == 0 || result == 2000) << result;
        const std::vector<uint8_t> e = stored(15, key);
        ASSERT_EQ(e.size(), 667u);
        EXPECT_EQ(bytes::load_i32(e.data(), 8) == checkOrder_, c.sameDefinition);
        EXPECT_EQ(definitionsNamed(typed), c.renamedCount);
        // The renamed definition is carried into the open processes (item code 2); an added one is not.
        using Carried = std::vector<std::pair<int32_t, int32_t>>;
        const Carried expected = c.answer == 6 ? Carried{{2, boundBefore}} : Carried{};
        EXPECT_EQ(carried, expected);
        if (c.answer == 6) {
            // Renamed in place: the definition of the old key now bears the new name.
            const std::vector<uint8_t> d = stored(10, checkOrder_);
            ASSERT_EQ(d.size(), 384u);
            EXPECT_EQ(Bytes(d.data(), 5, 235), PaddedTo(typed, 235));
            EXPECT_EQ(Bytes(e.data(), 12, 235), PaddedTo(typed, 235));
            // Later rounds bind a fresh "Check Order".
            checkOrder_ = addDefinition("Check Order", "CHK", 2.0f, 1, 1.0f, 1);
        } else if (c.answer == 7) {
            EXPECT_EQ(definitionsNamed("Check Order"), 1);
            EXPECT_EQ(Bytes(e.data(), 12, 235), PaddedTo(typed, 235));
        } else {
            EXPECT_EQ(Bytes(e.data(), 12, 235), PaddedTo("Check Order", 235));
        }
    }
    SetDefinitionChangeHook(nullptr);
}

// A new task's role chosen on the general page is kept whichever page is shown when OK is pressed:
// the element names it, and its own role assignment (the record the calculation costs) holds it.
TEST_F(TaskPagesTest, ANewTasksRoleIsKeptWhicheverPageIsShownOnOk) {
    std::vector<std::string> templates;
    run(0, [&](HWND, HWND) { templates = ObjectDialogPageTemplates(); }, 2);
    ASSERT_GT(templates.size(), 1u);
    int named = 0;
    for (const std::string& shown : templates) {
        SCOPED_TRACE(shown);
        const std::string name = "Review " + std::to_string(++named);
        const int32_t key = run(0, [&](HWND host, HWND general) {
            SetDlgItemTextA(general, 1013, name.c_str());
            HWND roles = GetDlgItem(general, 239);
            for (LRESULT i = 0; i < SendMessageA(roles, CB_GETCOUNT, 0, 0); ++i)
                if (static_cast<int32_t>(SendMessageA(roles, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == role_) {
                    SendMessageA(roles, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                    SendMessageA(general, WM_COMMAND, MAKEWPARAM(239, CBN_SELCHANGE), static_cast<LPARAM>(roles));
                }
            showTab(host, shown.c_str());
        });
        ASSERT_NE(key, 0);
        const std::vector<uint8_t> e = stored(15, key);
        ASSERT_EQ(e.size(), 667u);
        EXPECT_EQ(bytes::load_i32(e.data(), 255), role_);
        std::vector<std::vector<uint8_t>> assignments;
        FindRecordsLocked(21, 1, key, assignments);
        int32_t own = 0;
        for (const auto& a : assignments)
            if (a.size() >= 28 && a[27] == 1) own = bytes::load_i32(a.data(), 12);
        EXPECT_EQ(own, role_);
    }
}

TEST_F(TaskPagesTest, ATypedUnitIsAddedOnSaveAndATypedExistingRoleIsTaken) {
    const int32_t key = run(0, [&](HWND, HWND general) {
        pick(general, checkOrder_);
        SendDlgItemMessageA(general, 471, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetDlgItemTextA(general, 471, "Night Shift");
        SendDlgItemMessageA(general, 239, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetDlgItemTextA(general, 239, "Clerk");
    });
    const std::vector<uint8_t> e = stored(15, key);
    ASSERT_EQ(e.size(), 667u);
    const std::vector<uint8_t> definition = stored(10, bytes::load_i32(e.data(), 8));
    ASSERT_EQ(definition.size(), 384u);
    // The picked definition keeps its own unit.
    EXPECT_EQ(bytes::load_i32(e.data(), 8), checkOrder_);
    EXPECT_EQ(bytes::load_i32(definition.data(), 241), unit_);
    EXPECT_NE(bytes::load_i32(e.data(), 251), unit_);
    const std::vector<uint8_t> unit = stored(2, bytes::load_i32(e.data(), 251));
    ASSERT_FALSE(unit.empty());
    EXPECT_EQ(Bytes(unit.data(), 4, 35), PaddedTo("Night Shift", 35));
    EXPECT_EQ(bytes::load_i32(e.data(), 255), role_);  // an existing role is taken, not added again
}

// A typed unit and a typed function are prepared under the same next key of table 2; the save
// adds each under a key of its own, and the element names each.
TEST_F(TaskPagesTest, ATypedUnitAndFunctionAreAddedUnderKeysOfTheirOwn) {
    const int32_t key = run(0, [&](HWND, HWND general) {
        pick(general, checkOrder_);
        for (const auto& [id, name] : {std::pair<int, const char*>{471, "Night Shift"}, {287, "Night Audit"}}) {
            SendDlgItemMessageA(general, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            SetDlgItemTextA(general, id, name);
        }
    });
    const std::vector<uint8_t> e = stored(15, key);
    ASSERT_EQ(e.size(), 667u);
    const int32_t unit = bytes::load_i32(e.data(), 251), function = bytes::load_i32(e.data(), 259);
    EXPECT_NE(unit, function);
    const std::vector<uint8_t> unitRecord = stored(2, unit), functionRecord = stored(2, function);
    ASSERT_FALSE(unitRecord.empty());
    ASSERT_FALSE(functionRecord.empty());
    EXPECT_EQ(Bytes(unitRecord.data(), 4, 35), PaddedTo("Night Shift", 35));
    EXPECT_EQ(unitRecord[56], 0);
    EXPECT_EQ(Bytes(functionRecord.data(), 4, 35), PaddedTo("Night Audit", 35));
    EXPECT_EQ(functionRecord[56], 2);
}

TEST_F(TaskPagesTest, ActivityNamesOfTheWorkflowExportAreChecked) {
    OrgValues().editingMode = 1;
    struct Case {
        std::string name;
        bool accepted;
        std::string box;
    } cases[] = {
        {"VALUE", false, "Incorrect Task Drenn Name: 'VALUE'."},
        {"1Check", false, "Leading digit in Task Drenn Name: '1Check'."},
        {"Check  Order", false, "Consecutive blanks in Task Drenn Name: 'Check  Order'."},
        {"Check ", true, ""},
        {"Value", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        int32_t result = -1;
        std::string storedActivityName;
        run(0, [&](HWND, HWND general) {
            pick(general, checkOrder_);
            SetDlgItemTextA(general, 458, c.name.c_str());
            result = ValidateTaskGeneralPage(general);
            storedActivityName = Bytes(ObjectDialogWorkingData().element, 515, c.name.size());
        }, 2);
        if (c.accepted) {
            EXPECT_TRUE(result == 0 || result == 2000) << result;
            EXPECT_EQ(storedActivityName, c.name);
            EXPECT_TRUE(presenter_->boxes().empty());
        } else {
            EXPECT_EQ(result, 25885);
            ASSERT_EQ(presenter_->boxes().size(), 1u);
            EXPECT_EQ(presenter_->boxes()[0].text, c.box);
        }
    }
}

// A duration below zero is refused where it is typed, with the duration's message, and no task is
// stored: with -3 and -5 days the wait (2 days) would pass, and the critical path would find no finish.
TEST_F(TaskPagesTest, ADurationBelowZeroIsRefusedWithTheDurationsMessage) {
    const struct {
        const char* elapsed;
        const char* working;
    } cases[] = {{"-3", "-5"}, {"2", "-1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.elapsed) + " " + c.working);
        presenter_->clear();
        const int32_t key = run(0, [&](HWND, HWND general) {
            pick(general, checkOrder_);
            SetDlgItemTextA(general, 1008, c.elapsed);
            SendDlgItemMessageA(general, 1009, CB_SETCURSEL, 1, 0);
            SetDlgItemTextA(general, 1018, c.working);
            SendDlgItemMessageA(general, 1019, CB_SETCURSEL, 1, 0);
        });
        EXPECT_EQ(key, 0);
        ASSERT_FALSE(presenter_->boxes().empty());
        EXPECT_EQ(presenter_->boxes()[0].text, "The duration must be from 0 to 1,000,000.");
    }
}

// Two task names alike in their first 28 characters give the same automatic activity name; the
// second task's is made unique instead of being refused as taken.
TEST_F(TaskPagesTest, AnAutomaticActivityNameAlreadyTakenIsMadeUnique) {
    OrgValues().editingMode = 1;
    const int32_t first = addDefinition("Check incoming customer order details A", "CKA", 1.0f, 1, 1.0f, 1);
    const int32_t second = addDefinition("Check incoming customer order details B", "CKB", 1.0f, 1, 1.0f, 1);
    std::vector<std::string> names;
    for (int32_t definition : {first, second, second}) {
        const int32_t key = run(0, [&](HWND, HWND general) {
            pick(general, definition);
            SetDlgItemTextA(general, 458, "");
        });
        ASSERT_NE(key, 0) << names.size();
        const std::vector<uint8_t> e = stored(15, key);
        ASSERT_EQ(e.size(), 667u);
        names.push_back(std::string(reinterpret_cast<const char*>(e.data() + 515), strnlen(reinterpret_cast<const char*>(e.data() + 515), 35)));
    }
    EXPECT_TRUE(presenter_->boxes().empty()) << presenter_->boxes()[0].text;
    EXPECT_FALSE(names[0].empty());
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2]);
    EXPECT_NE(names[0], names[2]);
}

TEST_F(TaskPagesTest, TheIdentifierHoldsTenCharactersPaddedWithBlanks) {
    struct Case {
        std::string typed;
        int32_t code;
        std::string stored;
    } cases[] = {{"ABCDEFGHIJK", 102, ""}, {"ABCD", 0, "ABCD      "}, {"ABCDEFGHIJ", 0, "ABCDEFGHIJ"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        int32_t result = -1;
        bool focused = false;
        run(0, [&](HWND, HWND general) {
            pick(general, checkOrder_);
            SetDlgItemTextA(general, 260, c.typed.c_str());
            result = ValidateTaskGeneralPage(general);
            focused = GetFocus() == GetDlgItem(general, 260);
        }, 2);
        if (c.code != 0) {
            EXPECT_EQ(result, c.code);
            EXPECT_TRUE(focused);
        } else {
            EXPECT_TRUE(result == 0 || result == 2000) << result;
            EXPECT_EQ(Bytes(ObjectDialogWorkingData().element, 459, 10), c.stored);
        }
    }
}

TEST_F(TaskPagesTest, TheTooLongMessagesNameTheFieldThatIsTooLong) {
    // Message 102 serves the abbreviation (8 characters) and the identifier (10): its text fits both.
    for (const auto& [field, typed] : {std::pair{260, "ABCDEFGHIJK"}, std::pair{451, "ABCDEFGHI"}}) {
        SCOPED_TRACE(field);
        presenter_->clear();
        int refused = -1;
        run(0, [&](HWND, HWND general) {
            pick(general, checkOrder_);
            SetDlgItemTextA(general, field, typed);
            SendMessageA(general, 1174, 0, reinterpret_cast<LPARAM>(&refused));
        }, 2);
        EXPECT_EQ(refused, 1);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, "Too long: an abbreviation has at most 8 bytes, an identifier at most 10.");
    }
}

TEST_F(TaskPagesTest, ExpirationIsReadOnlyWhenChecked) {
    struct Case {
        bool expires, fromField;
        std::string amount;
        int unit;
        int32_t code;
        uint8_t kind;  // byte 635
        float stored;  // float at 640
    } cases[] = {
        {false, false, "3", 1, 0, 0, 0.0f},  // unchecked: cleared, whatever the controls hold
        {true, false, "0", 1, 6, 0, 0.0f},
        {true, true, "", 1, 20, 0, 0.0f},
        {true, false, "3", 1, 0, 2, 3.0f},
        {true, false, "abc", 1, 7, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount + (c.fromField ? " field" : ""));
        int32_t result = -1;
        std::vector<uint8_t> e;
        run(0, [&](HWND host, HWND general) {
            pick(general, checkOrder_);
            uint8_t* w = ObjectDialogWorkingData().element;
            w[635] = 2;
            bytes::store_f32(w, 640, 9.0f);
            showTab(host, "AUTOMATE");
            HWND page = pageOf("AUTOMATE");
            CheckDlgButton(page, 6543, c.expires ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(page, 6555, c.fromField ? BST_CHECKED : BST_UNCHECKED);
            SetDlgItemTextA(page, 1018, c.amount.c_str());
            SendDlgItemMessageA(page, 1019, CB_SETCURSEL, static_cast<WPARAM>(c.unit), 0);
            result = ReadExpiration(page);
            e.assign(w, w + 667);
        }, 2);
        EXPECT_EQ(result, c.code);
        if (c.code == 0) {
            EXPECT_EQ(e[635], c.kind);
            EXPECT_EQ(bytes::load_f32(e.data(), 640), c.stored);
            EXPECT_EQ(e[644], c.kind == 2 ? 1 : 0);
        }
    }
}

TEST_F(TaskPagesTest, InModeOneTheExpirationIsHiddenAndThePageValidates) {
    OrgValues().editingMode = 1;
    int refused = -1;
    bool hidden = false;
    run(0, [&](HWND host, HWND general) {
        pick(general, checkOrder_);
        showTab(host, "AUTOMATE");
        HWND page = pageOf("AUTOMATE");
        ASSERT_NE(page, 0u);
        hidden = !IsWindowVisible(GetDlgItem(page, 6543));
        SendMessageA(page, 1174, 0, reinterpret_cast<LPARAM>(&refused));
    }, 2);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(refused, 0);
}

TEST_F(TaskPagesTest, AnEndConditionIsStoredOnlyByASave) {
    std::vector<uint8_t> amount(348, 0);
    bytes::store_i32(amount.data(), 0, 101);
    bytes::store_padded(amount.data(), 4, 36, "Amount");
    amount[40] = 1;
    ASSERT_EQ(addOrgRecord(58, amount), 0);
    const int32_t key = storedTask();
    const auto edit = [&](HWND host) {
        showTab(host, "AUTOMATE");
        HWND page = pageOf("AUTOMATE");
        presenter_->onDialog("EXPNET", [&](HWND editor) {
            SetDlgItemTextA(editor, 102, "Amount > 5");
            SendMessageA(editor, WM_COMMAND, IDOK, 0);
        });
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(630, BN_CLICKED), 0);
        return text(page, 102);
    };
    // Edited, then the dialog cancelled: nothing stored.
    std::string shown;
    run(key, [&](HWND host, HWND) { shown = edit(host); }, 2);
    EXPECT_EQ(shown, "Amount> 5 ");
    EXPECT_EQ(bytes::load_i32(stored(15, key).data(), 400), 0);
    EXPECT_FALSE(TaskPendingCondition().pending);
    // Edited, Apply, then OK: stored once, under one id.
    int32_t afterApply = 0;
    bool pendingAfterApply = true;
    run(key, [&](HWND host, HWND) {
        edit(host);
        SendMessageA(host, WM_COMMAND, 402, 0);
        afterApply = bytes::load_i32(stored(15, key).data(), 400);
        pendingAfterApply = TaskPendingCondition().pending;
    });
    EXPECT_NE(afterApply, 0);
    EXPECT_FALSE(pendingAfterApply);
    EXPECT_EQ(bytes::load_i32(stored(15, key).data(), 400), afterApply);
    std::string reopened;
    run(key, [&](HWND host, HWND) {
        showTab(host, "AUTOMATE");
        reopened = text(pageOf("AUTOMATE"), 102);
    }, 2);
    EXPECT_EQ(reopened, "Amount> 5 ");
}

TEST_F(TaskPagesTest, InputsTakeAWholeNumberOrOneCharacter) {
    struct Case {
        std::string typed;
        int32_t code;
        int32_t stored;  // int32 at 371
    } cases[] = {
        {"x", 0, 0xFF78}, {"12", 0, 12}, {"", 0, 0}, {" y ", 0, 0xFF79},
        {"ab", 727, 0},
        {"65400", 727, 0},  // 0xFF78: would read back as the letter x
        {"65280", 727, 0},  // 0xFF00
        {"65536", 0, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        int32_t result = -1;
        int32_t stored = -1;
        bool focused = false;
        std::string shownAgain;
        run(0, [&](HWND host, HWND general) {
            pick(general, checkOrder_);
            showTab(host, "TASKDET3_0");
            HWND page = pageOf("TASKDET3_0");
            ASSERT_NE(page, 0u);
            SetDlgItemTextA(page, 222, c.typed.c_str());
            result = StoreInputsAndInstanceCount(page);
            focused = GetFocus() == GetDlgItem(page, 222);
            stored = bytes::load_i32(ObjectDialogWorkingData().element, 371);
            SendMessageA(page, 1177, 0, 0);
            shownAgain = text(page, 222);
        }, 2);
        EXPECT_EQ(result, c.code);
        if (c.code == 0) {
            EXPECT_EQ(stored, c.stored);
            if (c.stored == 0xFF78) {
                EXPECT_EQ(shownAgain, "x");
            }
        } else {
            EXPECT_TRUE(focused);
        }
    }
}

TEST_F(TaskPagesTest, LinkRowsAreCheckedAndStoredWithTheirKeys) {
    const auto setRows = [](std::initializer_list<int32_t> targets) {
        uint8_t* rows = TaskDetailsRows();
        std::memset(rows, 0, 200 * 8);
        int row = 0;
        for (int32_t t : targets) bytes::store_i32(rows, 8 * row++ + 4, t);
    };
    struct Case {
        std::initializer_list<int32_t> targets;
        int32_t code;
    } cases[] = {{{501, 0, 503}, 117}, {{501, 502, 501}, 60}, {{501, 502}, 0}};
    for (const Case& c : cases) {
        int32_t code = -1;
        run(0, [&](HWND host, HWND general) {
            pick(general, checkOrder_);
            showTab(host, "TASKDET3_0");
            setRows(c.targets);
            code = CommitProcedureRows(1);
        }, 2);
        EXPECT_EQ(code, c.code);
    }
    const int32_t key = storedTask();
    const auto storedLinks = [&] {
        std::vector<std::vector<uint8_t>> found;
        FindRecordsLocked(83, 1, key, found);
        std::vector<std::pair<int32_t, int32_t>> links;  // {link key, linked record}
        for (const auto& f : found) links.push_back({bytes::load_i32(f.data(), 0), bytes::load_i32(f.data(), 8)});
        std::sort(links.begin(), links.end());
        return links;
    };
    // Twelve rules: more than the list holds at first. Apply, then OK: each stored once.
    std::vector<std::pair<int32_t, int32_t>> afterApply;
    run(key, [&](HWND host, HWND) {
        showTab(host, "TASKDET3_0");
        uint8_t* rows = TaskDetailsRows();
        for (int i = 0; i < 12; ++i) bytes::store_i32(rows, 8 * i + 4, 600 + i);
        SendMessageA(host, WM_COMMAND, 402, 0);
        afterApply = storedLinks();
    });
    const auto afterOk = storedLinks();
    ASSERT_EQ(afterApply.size(), 12u);
    EXPECT_EQ(afterOk, afterApply);  // the same keys: updated, not deleted and added again
    // Reopened with one row less: its record goes, and no stale entry stays beyond the count.
    run(key, [&](HWND host, HWND) {
        EXPECT_EQ(TaskProcedureLinkCount(), 12);
        showTab(host, "TASKDET3_0");
        uint8_t* rows = TaskDetailsRows();
        EXPECT_EQ(bytes::load_i32(rows, 8 * 11 + 4), 611);
        bytes::store_i32(rows, 8 * 11, 0);
        bytes::store_i32(rows, 8 * 11 + 4, 0);
        SendMessageA(host, WM_COMMAND, 402, 0);
        EXPECT_EQ(TaskProcedureLinkCount(), 11);
        auto* list = static_cast<uint8_t*>(GlobalLock(TaskProcedureLinkList()));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(bytes::load_i32(list, 11 * 26), 0);
        EXPECT_EQ(bytes::load_i32(list, 11 * 26 + 8), 0);
        GlobalUnlock(TaskProcedureLinkList());
    });
    const auto last = storedLinks();
    ASSERT_EQ(last.size(), 11u);
    EXPECT_TRUE(std::equal(last.begin(), last.end(), afterOk.begin()));
}

TEST_F(TaskPagesTest, APageWithoutTheCalendarComboKeepsTheCalendar) {
    int32_t result = -1, calendar = -1;
    run(0, [&](HWND, HWND general) {
        pick(general, checkOrder_);
        DestroyWindow(GetDlgItem(general, 1010));
        bytes::store_i32(ObjectDialogWorkingData().element, 268, 7);
        result = ValidateTaskGeneralPage(general);
        calendar = bytes::load_i32(ObjectDialogWorkingData().element, 268);
    }, 2);
    EXPECT_TRUE(result == 0 || result == 2000) << result;
    EXPECT_EQ(calendar, 7);
}

TEST_F(TaskPagesTest, ANewTaskFilledOnEveryTabIsShownAgainOnReopening) {
    if (std::getenv("PROCYRA_SCREENSHOTS")) EnsureGuiForTests();
    const int32_t key = run(0, [&](HWND host, HWND general) {
        SetDlgItemTextA(general, 1013, "Receive Claim");
        SetDlgItemTextA(general, 451, "RCV");
        SetDlgItemTextA(general, 260, "RC01");
        SaveDialogScreenshot(host, "c5_01_general");
        showTab(host, "TASKDET3_0");
        HWND details = pageOf("TASKDET3_0");
        SetDlgItemTextA(details, 222, "x");
        SetDlgItemTextA(details, 223, "2");
        bytes::store_i32(TaskDetailsRows(), 4, 701);
        SaveDialogScreenshot(host, "c5_02_details");
        showTab(host, "AUTOMATE");
        HWND automate = pageOf("AUTOMATE");
        CheckRadioButton(automate, 1031, 1032, 1032);
        CheckDlgButton(automate, 6543, BST_CHECKED);
        SendMessageA(automate, WM_COMMAND, MAKEWPARAM(6543, BN_CLICKED), 0);
        SetDlgItemTextA(automate, 1018, "3");
        SendDlgItemMessageA(automate, 1019, CB_SETCURSEL, 1, 0);
        SaveDialogScreenshot(host, "c5_03_automation");
        SendMessageA(host, WM_COMMAND, 402, 0);
    });
    ASSERT_NE(key, 0);
    const std::vector<uint8_t> e = stored(15, key);
    ASSERT_EQ(e.size(), 667u);
    EXPECT_EQ(Bytes(e.data(), 12, 13), "Receive Claim");
    EXPECT_EQ(Bytes(e.data(), 459, 10), "RC01      ");
    EXPECT_EQ(bytes::load_i32(e.data(), 371), 0xFF78);
    EXPECT_EQ(bytes::load_i32(e.data(), 375), 2);
    EXPECT_EQ(e[416], 1);
    EXPECT_EQ(e[635], 2);
    EXPECT_EQ(definitionsNamed("Receive Claim"), 1);
    std::string name, abbreviation, identifier, primary;
    bool automatic = false, expires = false;
    int32_t link = 0;
    run(key, [&](HWND host, HWND general) {
        name = text(general, 1013);
        abbreviation = text(general, 451);
        identifier = text(general, 260);
        showTab(host, "TASKDET3_0");
        primary = text(pageOf("TASKDET3_0"), 222);
        link = bytes::load_i32(TaskDetailsRows(), 4);
        showTab(host, "AUTOMATE");
        automatic = IsDlgButtonChecked(pageOf("AUTOMATE"), 1032) == BST_CHECKED;
        expires = IsDlgButtonChecked(pageOf("AUTOMATE"), 6543) == BST_CHECKED;
        SaveDialogScreenshot(host, "c5_04_reopened_automation");
    }, 2);
    EXPECT_EQ(name.substr(0, 13), "Receive Claim");
    EXPECT_EQ(abbreviation.substr(0, 3), "RCV");
    EXPECT_EQ(identifier.substr(0, 4), "RC01");
    EXPECT_EQ(primary, "x");
    EXPECT_EQ(link, 701);
    EXPECT_TRUE(automatic);
    EXPECT_TRUE(expires);
}

// Byte 365 of the element: left 1, top 2, right 4, bottom 8; 15 shows as All with the sides off.
TEST_F(TaskPagesTest, TheBorderBoxesShowTheStoredSidesAndAreStoredAgain) {
    const int32_t key = storedTask();
    const struct {
        uint8_t borders;
        UINT left, top, right, bottom, all;
    } cases[] = {
        {0, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED},
        {1, BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED},
        {2, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED},
        {4, BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED},
        {8, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED},
        {14, BST_UNCHECKED, BST_CHECKED, BST_CHECKED, BST_CHECKED, BST_UNCHECKED},
        {15, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.borders));
        std::vector<uint8_t> e = stored(15, key);
        ASSERT_EQ(e.size(), 667u);
        e[365] = c.borders;
        ASSERT_EQ(WriteRepoRecordLocked(2, 15, e.data()), 0);
        run(key, [&](HWND host, HWND) {
            showTab(host, "TASKDET3_0");
            HWND details = pageOf("TASKDET3_0");
            EXPECT_EQ(IsDlgButtonChecked(details, 11), c.left);
            EXPECT_EQ(IsDlgButtonChecked(details, 13), c.top);
            EXPECT_EQ(IsDlgButtonChecked(details, 12), c.right);
            EXPECT_EQ(IsDlgButtonChecked(details, 14), c.bottom);
            EXPECT_EQ(IsDlgButtonChecked(details, 15), c.all);
            for (int side : {11, 12, 13, 14}) EXPECT_EQ(IsWindowEnabled(GetDlgItem(details, side)) != FALSE, c.all == BST_UNCHECKED) << side;
        });
        EXPECT_EQ(stored(15, key)[365], c.borders);
    }
    // Unticking All gives the sides back to tick.
    run(key, [&](HWND host, HWND) {
        showTab(host, "TASKDET3_0");
        HWND details = pageOf("TASKDET3_0");
        CheckDlgButton(details, 15, BST_UNCHECKED);
        SendMessageA(details, WM_COMMAND, MAKEWPARAM(15, BN_CLICKED), 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(details, 13)));
        CheckDlgButton(details, 13, BST_CHECKED);
        CheckDlgButton(details, 14, BST_CHECKED);
    });
    EXPECT_EQ(stored(15, key)[365], 10);
}

TEST_F(TaskPagesTest, ASaveSetsTheRequirementAndTransactionFlagsFromTheLists) {
    // Byte 351: 1 with transactions; byte 352: 1 with worksteps, 3 when a requirement names a
    // resource. Flags stored before are replaced by what the lists hold now.
    const int32_t key = storedTask();
    std::vector<uint8_t> e = stored(15, key);
    ASSERT_EQ(e.size(), 667u);
    e[351] = 1;
    e[352] = 0;
    ASSERT_EQ(WriteRepoRecordLocked(2, 15, e.data()), 0);
    run(key, [&](HWND, HWND) {});
    std::vector<uint8_t> after = stored(15, key);
    ASSERT_EQ(after.size(), 667u);
    EXPECT_EQ(after[351], 0);  // no transaction
    EXPECT_EQ(after[352], 3);  // the role of Check Order is a requirement with a resource
    // A new task without role or application has its default workstep and no resource.
    const int32_t plain = run(0, [&](HWND, HWND general) { SetDlgItemTextA(general, 1013, "Plain Task"); });
    ASSERT_NE(plain, 0);
    after = stored(15, plain);
    ASSERT_EQ(after.size(), 667u);
    EXPECT_EQ(after[351], 0);
    EXPECT_EQ(after[352], 1);
}


// ---- The staff assignment page ----

TEST_F(TaskPagesTest, DynamicAssignmentLevelsAreCheckedAndAFractionKeepsItsWholePart) {
    struct Case {
        const char* start;
        const char* end;
        int32_t code;
        int32_t storedStart, storedEnd;
    } cases[] = {
        {"3", "2", 152, 0, 0},  {"0", "9.5", 0, 0, 9}, {"2", "2", 0, 2, 2},
        {"", "9", 152, 0, 0},   {"10", "9", 152, 0, 0}, {"x", "9", 152, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " to " + c.end);
        int32_t code = -1, start = -1, end = -1;
        run(0, [&](HWND host, HWND general) {
            pick(general, checkOrder_);
            showTab(host, "STAFF");
            HWND staff = pageOf("STAFF");
            ASSERT_NE(staff, 0u);
            SendDlgItemMessageA(staff, 92, CB_SETCURSEL, 0, 0);
            SetDlgItemTextA(staff, 733, c.start);
            SetDlgItemTextA(staff, 222, c.end);
            code = ValidateStaffPage(staff);
            start = bytes::load_i32(ObjectDialogWorkingData().element, 423);
            end = bytes::load_i32(ObjectDialogWorkingData().element, 427);
        }, 2);
        EXPECT_EQ(code, c.code);
        if (c.code == 0) {
            EXPECT_EQ(start, c.storedStart);
            EXPECT_EQ(end, c.storedEnd);
        }
    }
}

TEST_F(TaskPagesTest, StaffRowsAreStoredWithTheirKeysAndAnotherKindDeletesThem) {
    const int32_t second = addNamed(3, 218, "Approver", 40, 2);
    const auto setRoles = [](std::initializer_list<int32_t> roles) {
        uint8_t* rows = StaffGridRows(9003);
        std::memset(rows, 0, 200 * 18);
        int row = 0;
        for (int32_t r : roles) bytes::store_i32(rows, 18 * row++ + 8, r);
    };
    // Gaps and repeats are refused before anything is stored.
    struct Case {
        std::initializer_list<int32_t> roles;
        int32_t code;
    } cases[] = {{{role_, 0, second}, 117}, {{role_, second, role_}, 22}};
    for (const Case& c : cases) {
        int32_t code = -1;
        run(0, [&](HWND host, HWND general) {
            pick(general, checkOrder_);
            showTab(host, "STAFF");
            setRoles(c.roles);
            code = ValidateStaffPage(pageOf("STAFF"));
        }, 2);
        EXPECT_EQ(code, c.code);
    }
    const int32_t key = storedTask();
    const auto storedStaff = [&] {
        std::vector<std::vector<uint8_t>> found;
        FindRecordsLocked(66, 1, key, found);
        std::vector<std::pair<int32_t, int32_t>> staff;  // {record key, role}
        for (const auto& f : found) staff.push_back({bytes::load_i32(f.data(), 0), bytes::load_i32(f.data(), 8)});
        std::sort(staff.begin(), staff.end());
        return staff;
    };
    std::vector<std::pair<int32_t, int32_t>> afterApply;
    run(key, [&](HWND host, HWND) {
        showTab(host, "STAFF");
        HWND staff = pageOf("STAFF");
        SendDlgItemMessageA(staff, 92, CB_SETCURSEL, 0, 0);
        SetDlgItemTextA(staff, 733, "1");
        SetDlgItemTextA(staff, 222, "4");
        setRoles({role_, second});
        SendMessageA(host, WM_COMMAND, 402, 0);
        afterApply = storedStaff();
    });
    ASSERT_EQ(afterApply.size(), 2u);
    EXPECT_EQ(storedStaff(), afterApply);  // OK after Apply updates the same records
    const std::vector<uint8_t> element = stored(15, key);
    ASSERT_FALSE(element.empty());
    EXPECT_EQ(element[418], 0);
    EXPECT_EQ(bytes::load_i32(element.data(), 423), 1);
    EXPECT_EQ(bytes::load_i32(element.data(), 427), 4);
    // Reopened: the list is loaded once and shown in the rows; "Process Starter" deletes them all.
    run(key, [&](HWND host, HWND) {
        EXPECT_EQ(StaffAssignmentCount(), 2);
        showTab(host, "STAFF");
        HWND staff = pageOf("STAFF");
        const uint8_t* rows = StaffGridRows(9003);
        std::vector<int32_t> shown = {bytes::load_i32(rows, 8), bytes::load_i32(rows, 18 + 8)};
        std::sort(shown.begin(), shown.end());
        std::vector<int32_t> roles = {role_, second};
        std::sort(roles.begin(), roles.end());
        EXPECT_EQ(shown, roles);
        SendDlgItemMessageA(staff, 92, CB_SETCURSEL, 2, 0);
        SendMessageA(staff, WM_COMMAND, MAKEWPARAM(92, CBN_SELCHANGE), 0);
    });
    EXPECT_TRUE(storedStaff().empty());
    EXPECT_EQ(stored(15, key)[418], 2);
}

// ---- Sheets, priority, wait, flavours, containers, sub-tasks, typed names, focus ----

std::vector<std::string>& TaskSheetCalls() {
    static std::vector<std::string> log;
    return log;
}

// Sheets that log their calls; the roles sheet adds a role and the task sheet renames the
// abbreviation of the definition it was opened on, as a user working there would.
ProcessPageSheets TaskLoggingSheets() {
    ProcessPageSheets sheets;
    sheets.showTaskSheet = [](HWND, int32_t definition) {
        TaskSheetCalls().push_back("task " + std::to_string(definition));
        std::vector<std::vector<uint8_t>> found;
        FindRecordsLocked(10, 0, definition, found);
        if (found.empty()) return 0;
        std::memcpy(found[0].data() + 262, "NEW     ", 8);
        WriteRepoRecordLocked(2, 10, found[0].data());
        return 1;
    };
    sheets.showRolesSheet = [](uint8_t kind, HWND) {
        TaskSheetCalls().push_back("roles " + std::to_string(kind));
        std::vector<uint8_t> role(218, 0);
        bytes::store_i32(role.data(), 0, NextRepoKey(3));
        bytes::store_padded(role.data(), 4, 36, "Auditor");
        role[40] = 2;
        WriteRepoRecordLocked(1, 3, role.data());
        return 0;
    };
    sheets.showOrgObjectByType = [](int32_t kind, HWND) {
        TaskSheetCalls().push_back("org " + std::to_string(kind));
        return 0;
    };
    sheets.showEmployeeSheet = [](HWND, int32_t mode) {
        TaskSheetCalls().push_back("employees " + std::to_string(mode));
        return 0;
    };
    sheets.showDataFieldsDialog = [](HWND, int32_t kind, int32_t id) {
        TaskSheetCalls().push_back("fields " + std::to_string(kind) + " " + std::to_string(id));
        return 0;
    };
    sheets.showApplicationsSheet = [](HWND, int32_t) {
        TaskSheetCalls().push_back("applications");
        return 0;
    };
    sheets.showCodeListDialog = [](int32_t kind, HWND, int32_t) {
        TaskSheetCalls().push_back("codes " + std::to_string(kind));
        return 0;
    };
    sheets.showGoalSheet = [](HWND, int32_t kind, int32_t, int32_t*) {
        TaskSheetCalls().push_back("goals " + std::to_string(kind));
        return 0;
    };
    return sheets;
}

void PressTaskButton(HWND page, int id) { SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

bool ComboLists(HWND page, int id, const std::string& name) {
    return SendDlgItemMessageA(page, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())) >= 0;
}

TEST_F(TaskPagesTest, SheetButtonsOpenTheInstalledSheetsAndRefillThePage) {
    const ProcessPageSheets before = SetProcessPageSheets(TaskLoggingSheets());
    TaskSheetCalls().clear();
    bool auditorListed = false;
    std::string abbreviation;
    std::vector<std::string> boxes;
    run(0, [&](HWND host, HWND general) {
        pick(general, checkOrder_);
        for (int id : {1030, 825, 824, 1332, 8252, 610}) PressTaskButton(general, id);
        auditorListed = ComboLists(general, 239, "Auditor");
        abbreviation = text(general, 451);
        showTab(host, "TASKDET3_0");
        for (int id : {10302, 10303}) PressTaskButton(pageOf("TASKDET3_0"), id);
        SetProcessPageSheets({});
        PressTaskButton(general, 825);
        for (const auto& box : presenter_->boxes()) boxes.push_back(box.text);
    }, 2);
    EXPECT_EQ(TaskSheetCalls(), (std::vector<std::string>{"task " + std::to_string(checkOrder_), "roles 2", "org 0", "org 2",
                                                          "applications", "codes 5", "goals 1", "goals 3"}));
    EXPECT_TRUE(auditorListed) << "the role added in the sheet is offered at once";
    EXPECT_EQ(abbreviation, "NEW") << "a task sheet that changed the definition fills the page again";
    EXPECT_EQ(boxes, (std::vector<std::string>{"The roles sheet is not available in this version."}));
    SetProcessPageSheets(before);
}

TEST_F(TaskPagesTest, ThePriorityIsReadInModeOneAndHiddenElsewhere) {
    struct Case {
        int32_t mode;
        const char* typed;
        bool fromContainer;
        int32_t stored;     // byte 408; -1 refused
        uint8_t source;     // byte 442
        bool shown;
    } cases[] = {{1, "7", false, 7, 0, true}, {1, "", false, 0, 0, true}, {1, "x", false, -1, 0, true},
                 {1, "12", true, 0, 1, true}, {0, "7", false, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " mode " + std::to_string(c.mode));
        OrgValues().editingMode = c.mode;
        bool shown = false, editEnabled = true;
        std::vector<std::string> boxes;
        const int32_t key = run(0, [&](HWND, HWND general) {
            pick(general, checkOrder_);
            shown = (GetWindowLongA(GetDlgItem(general, 733), GWL_STYLE) & WS_VISIBLE) != 0;
            SetDlgItemTextA(general, 733, c.typed);
            CheckDlgButton(general, 1004, c.fromContainer ? BST_CHECKED : BST_UNCHECKED);
            PressTaskButton(general, 1004);
            editEnabled = IsWindowEnabled(GetDlgItem(general, 733)) != 0;
            if (c.mode == 1 && c.typed == std::string("7")) {
                SendMessageA(GetParent(general), WM_COMMAND, 402, 0);
                SaveDialogScreenshot(GetParent(general), "c5f_01_priority_applied");
            }
            SendMessageA(GetParent(general), WM_COMMAND, 1, 0);
            for (const auto& box : presenter_->boxes()) boxes.push_back(box.text);
        }, 2);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(editEnabled, !c.fromContainer) << "the number is not typed while it comes from the input container";
        if (c.stored < 0) {
            EXPECT_EQ(key, 0);
            EXPECT_EQ(boxes, (std::vector<std::string>{"The priority must be a whole number from 0 to 2147483647."}));
            continue;
        }
        ASSERT_NE(key, 0);
        const std::vector<uint8_t> e = stored(15, key);
        ASSERT_EQ(e.size(), 667u);
        EXPECT_EQ(bytes::load_i32(e.data(), 408), c.stored);
        EXPECT_EQ(e[442], c.source);
        if (c.mode != 1 || c.fromContainer) continue;
        // Reopened, the page shows the stored number.
        std::string reopened;
        run(key, [&](HWND host, HWND general) {
            reopened = text(general, 733);
            if (c.stored == 7) SaveDialogScreenshot(host, "c5f_02_priority_reopened");
        }, 2);
        EXPECT_EQ(reopened, std::to_string(c.stored));
    }
}

TEST_F(TaskPagesTest, TheWaitDurationFollowsTheTypedDurations) {
    struct Case {
        const char* elapsed;
        const char* working;
        std::string wait;  // its leading digits; empty when negative or unreadable
    } cases[] = {{"5", "1", "4"}, {"3", "2", "1"}, {"1", "2", ""}, {"x", "1", ""}};
    std::vector<std::string> waits;
    run(0, [&](HWND, HWND general) {
        pick(general, checkOrder_);
        for (const Case& c : cases) {
            SetDlgItemTextA(general, 1028, "");
            SetDlgItemTextA(general, 1008, c.elapsed);
            SendMessageA(general, WM_COMMAND, MAKEWPARAM(1008, EN_UPDATE), 0);
            SetDlgItemTextA(general, 1018, c.working);
            SendMessageA(general, WM_COMMAND, MAKEWPARAM(1018, EN_UPDATE), 0);
            waits.push_back(text(general, 1028));
        }
    }, 2);
    ASSERT_EQ(waits.size(), std::size(cases));
    for (size_t i = 0; i < waits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(waits[i].substr(0, cases[i].wait.size()), cases[i].wait);
        if (cases[i].wait.empty()) EXPECT_EQ(waits[i], "");
        else EXPECT_TRUE(waits[i].size() == 1 || !std::isdigit(static_cast<unsigned char>(waits[i][1]))) << waits[i];
    }
}

TEST_F(TaskPagesTest, TheCaptionAndLabelsFollowTheFlavour) {
    const int32_t key = storedTask();
    struct Case {
        uint8_t flavour;
        const char* caption;
        const char* nameLabel;
        bool applicationButton;
    } cases[] = {{0, " Task  Object", "Task", true},
                 {1, " Velmora Collaboration Task  Object", "Velmora Collaboration Task Name", false},
                 {2, "Krovi Task Object", "Krovi Task Name", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flavour));
        std::vector<uint8_t> e = stored(15, key);
        ASSERT_EQ(e.size(), 667u);
        e[650] = c.flavour;
        ASSERT_EQ(WriteRepoRecordLocked(2, 15, e.data()), 0);
        std::string caption, label;
        bool button = false;
        run(key, [&](HWND host, HWND general) {
            char buffer[200] = {};
            GetWindowTextA(host, buffer, sizeof buffer);
            caption = buffer;
            label = text(general, 217);
            button = (GetWindowLongA(GetDlgItem(general, 8252), GWL_STYLE) & WS_VISIBLE) != 0;
            if (c.flavour == 1) SaveDialogScreenshot(host, "c5f_04_collaboration_task");
        }, 2);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(label, c.nameLabel);
        EXPECT_EQ(button, c.applicationButton);
    }
}

// The general page of an integration-server task (its "Collab" and "Verb" statics beside the
// application combo) shows what the integration server keeps for the application.
TEST_F(TaskPagesTest, AnIntegrationServerApplicationShowsItsCollaborationAndVerb) {
    const CollaborationHost collaborationHost;
    static const DialogItem items[] = {
        {737, "ComboBox", "", CBS_DROPDOWNLIST, 7, 7, 100, 60},
        {1031, "Static", "", 0, 7, 30, 100, 10},
        {1029, "Static", "", 0, 7, 45, 100, 10},
    };
    DialogTemplate page;
    page.style = WS_POPUP;
    page.cx = 120;
    page.cy = 60;
    page.items = items;
    page.count = std::size(items);
    struct Case {
        int32_t application;
        const char* collaboration;
        const char* verb;
    } cases[] = {{5, "OrderCollab", "Submit"}, {6, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.application);
        HWND general = CreateDialogIndirectParamA(0, &page, 0, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        ASSERT_NE(general, 0u);
        ShowCollaborationAndVerb(general, c.application);
        EXPECT_EQ(text(general, 1031), c.collaboration);
        EXPECT_EQ(text(general, 1029), c.verb);
        DestroyWindow(general);
    }
}

TEST_F(TaskPagesTest, AnApplicationWithoutContainersIsReportedAndKeepsTheElementsOwn) {
    std::vector<uint8_t> application(218, 0);
    bytes::store_padded(application.data(), 4, 36, "Mailer");
    application[40] = 3;
    ASSERT_EQ(AddNamedRecordTable3(application.data()), 0);
    ASSERT_EQ(addOrgRecord(3, application), 0);
    const int32_t mailer = bytes::load_i32(application.data(), 0);
    std::vector<std::string> boxes;
    int32_t inputBefore = -1;
    const int32_t key = run(0, [&](HWND, HWND general) {
        pick(general, checkOrder_);
        inputBefore = bytes::load_i32(ObjectDialogWorkingData().element, 379);
        HWND combo = GetDlgItem(general, 737);
        SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Mailer"));
        SendMessageA(general, WM_COMMAND, MAKEWPARAM(737, CBN_SELCHANGE), static_cast<LPARAM>(combo));
        for (const auto& box : presenter_->boxes()) boxes.push_back(box.text);
    });
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "This application lacks an input or output structure. Please give it both, or choose another application."}));
    ASSERT_NE(key, 0);
    const std::vector<uint8_t> e = stored(15, key);
    ASSERT_EQ(e.size(), 667u);
    EXPECT_EQ(bytes::load_i32(e.data(), 412), mailer);
    EXPECT_EQ(bytes::load_i32(e.data(), 379), inputBefore);
}

TEST_F(TaskPagesTest, ANewUnitOfATaskReachesItsSubTasksOnly) {
    const int32_t key = storedTask();
    const int32_t sales = addNamed(2, 85, "Sales", 56, 0);
    // Two kind-2 elements: one owned by the task (bytes 0-3), one by another element.
    struct Sub {
        int32_t owner;
        int32_t key = 0;
    } subs[] = {{key}, {key + 1000}};
    for (Sub& sub : subs) {
        std::vector<uint8_t> element(667, 0);
        sub.key = NextRepoKey(15);
        bytes::store_i32(element.data(), 0, sub.owner);
        bytes::store_i32(element.data(), 4, sub.key);
        element[350] = 2;
        bytes::store_i32(element.data(), 251, unit_);
        ASSERT_EQ(WriteRepoRecordLocked(1, 15, element.data()), 0);
    }
    run(key, [&](HWND, HWND general) {
        HWND combo = GetDlgItem(general, 471);
        SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Sales"));
        SendMessageA(general, WM_COMMAND, MAKEWPARAM(471, CBN_SELCHANGE), static_cast<LPARAM>(combo));
    });
    EXPECT_EQ(bytes::load_i32(stored(15, key).data(), 251), sales);
    EXPECT_EQ(bytes::load_i32(stored(15, subs[0].key).data(), 251), sales);
    EXPECT_EQ(bytes::load_i32(stored(15, subs[1].key).data(), 251), unit_);
}

TEST_F(TaskPagesTest, ATypedNameOfADefinitionFillsThePageWhenTheComboIsLeft) {
    struct Case {
        const char* typed;
        const char* abbreviation;
    } cases[] = {{"Check Order", "CHK"}, {"No Such Task", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string abbreviation = "?";
        run(0, [&](HWND, HWND general) {
            SetDlgItemTextA(general, 1013, c.typed);
            SendMessageA(general, WM_COMMAND, MAKEWPARAM(1013, CBN_KILLFOCUS), 0);
            abbreviation = text(general, 451);
        }, 2);
        EXPECT_EQ(abbreviation, c.abbreviation);
    }
}

TEST_F(TaskPagesTest, AFlavouredTaskStoresItsServerAndCallStyle) {
    OrgValues().editingMode = 6;
    std::vector<uint8_t> system(200, 0);
    const int32_t systemKey = 501;
    bytes::store_i32(system.data(), 0, systemKey);
    bytes::store_padded(system.data(), 4, 10, "Main Sys");
    system[14] = 2;
    system[15] = 1;
    ASSERT_EQ(addOrgRecord(90, system), 0);
    std::vector<uint8_t> server(280, 0);
    const int32_t serverKey = 601;
    bytes::store_i32(server.data(), 0, serverKey);
    bytes::store_padded(server.data(), 4, 10, "PES1");
    server[14] = 3;
    bytes::store_i32(server.data(), 15, systemKey);
    bytes::store_padded(server.data(), 150, 20, "QUEUE1");
    ASSERT_EQ(addOrgRecord(91, server), 0);
    struct Case {
        bool agent;  // "User Program Execution Agent": no server needed (new tasks have it)
        bool chooseServer;
        int32_t refusal;  // 20 without a server
    } cases[] = {{false, true, 0}, {false, false, 20}, {true, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.agent) + " " + std::to_string(c.chooseServer));
        bool serversHidden = false;
        int32_t result = -1;
        int32_t key = 0;
        presenter_->onDialog("SAMPLES", [&](HWND host) {
            HWND general = pageOf("TASKNorvik3_1");
            ASSERT_NE(general, 0u);
            serversHidden = (GetWindowLongA(GetDlgItem(general, 1321), GWL_STYLE) & WS_VISIBLE) == 0;
            pick(general, checkOrder_);
            CheckDlgButton(general, 5566, c.agent ? BST_CHECKED : BST_UNCHECKED);
            PressTaskButton(general, 5566);
            CheckDlgButton(general, 643, BST_CHECKED);
            CheckDlgButton(general, 6431, BST_UNCHECKED);
            PressTaskButton(general, 643);
            HWND systems = GetDlgItem(general, 612);
            SendMessageA(systems, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Main Sys"));
            SendMessageA(general, WM_COMMAND, MAKEWPARAM(612, CBN_SELCHANGE), static_cast<LPARAM>(systems));
            if (c.chooseServer) SendDlgItemMessageA(general, 611, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("PES1"));
            CheckDlgButton(general, 6444, BST_UNCHECKED);
            CheckDlgButton(general, 6445, BST_CHECKED);
            result = ValidateTaskGeneralPage(general);
            if (c.chooseServer && c.refusal == 0) SaveDialogScreenshot(host, "c5f_03_integration_server");
            SendMessageA(host, WM_COMMAND, c.refusal == 0 ? 1 : 2, 0);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        int32_t state = 1, high = 0;
        OpenObjectPropertyDialog(0, 1, &state, &key, &high, -1);
        EXPECT_TRUE(serversHidden) << "mode 6 hides the Servers button";
        if (c.refusal != 0) {
            EXPECT_EQ(result, c.refusal);
            continue;
        }
        EXPECT_TRUE(result == 0 || result == 2000) << result;
        ASSERT_NE(key, 0);
        const std::vector<uint8_t> e = stored(15, key);
        ASSERT_EQ(e.size(), 667u);
        EXPECT_EQ(e[443], c.agent ? 0 : 1);
        EXPECT_EQ(bytes::load_i32(e.data(), 444), c.agent ? 0 : serverKey);
        EXPECT_EQ(e[625], c.agent ? 0 : 1) << "an agent's call is never asynchronous";
        EXPECT_EQ(e[624], c.agent ? 1 : 0);
    }
}

// Tab walks the controls of the shown page through the dialog manager, as the dialog's own loop
// takes the keys: it leaves each field, never reaches a hidden page and comes round to where it
// started; Shift+Tab goes back the way Tab came.
TEST_F(TaskPagesTest, TabAndShiftTabKeepTheFocusOnTheShownPage) {
    std::vector<HWND> visited;
    HWND secondBack = 0, first = 0;
    std::vector<HWND> otherPages;
    bool allInGeneral = true;
    run(0, [&](HWND host, HWND general) {
        for (HWND page : ObjectDialogPages()) {
            if (page != general) otherPages.push_back(page);
        }
        first = GetDlgItem(general, 451);
        SetFocus(first);
        for (int i = 0; i < 80; ++i) {
            TypeIntoDialog(host, "\t");
            visited.push_back(GetFocus());
            allInGeneral = allInGeneral && IsChild(general, GetFocus());
        }
        SetFocus(first);
        TypeIntoDialog(host, "\t\b");
        secondBack = GetFocus();
    }, 2);
    ASSERT_FALSE(visited.empty());
    bool returned = false;
    for (HWND focus : visited) {
        ASSERT_NE(focus, 0u);
        for (HWND other : otherPages) EXPECT_FALSE(IsChild(other, focus)) << "the focus reached a hidden page";
        returned = returned || focus == first;
    }
    EXPECT_TRUE(allInGeneral);
    EXPECT_NE(visited.front(), first) << "Tab leaves the abbreviation";
    EXPECT_GT(std::set<HWND>(visited.begin(), visited.end()).size(), 5u) << "Tab walks the page's controls";
    EXPECT_TRUE(returned) << "Tab cycles back to where it started";
    EXPECT_EQ(secondBack, first);
}

// "ABC", Tab, "Q": the abbreviation keeps "ABC" and the Q goes to the next field.
TEST_F(TaskPagesTest, TabAfterTheAbbreviation_KeepsIt) {
    std::string abbreviation;
    run(0, [&](HWND host, HWND general) {
        SetFocus(GetDlgItem(general, 451));
        TypeIntoDialog(host, "ABC\tQ");
        char text[20] = {};
        GetDlgItemTextA(general, 451, text, sizeof text);
        abbreviation = text;
    }, 2);
    EXPECT_EQ(abbreviation, "ABC");
}

// The notes text the Notes tab leaves in the set's notes block.
void TypeTaskNotes(const std::string& general) {
    HGLOBAL handle = ObjectDialogWorkingData().notesBlock;
    auto* block = static_cast<uint8_t*>(GlobalLock(handle));
    ASSERT_NE(block, nullptr);
    NoteSlots slots{};
    SetNoteSlotText(slots, 0, general);
    JoinNoteSlots(slots, block);
    FreeNoteSlots(slots);
    GlobalUnlock(handle);
}
std::string TaskNotesShown() {
    HGLOBAL handle = ObjectDialogWorkingData().notesBlock;
    const auto* block = static_cast<const uint8_t*>(GlobalLock(handle));
    std::string text;
    if (block && bytes::load_u32(block, 261) && bytes::load_i32(block, 265) > 0) text = BlockText(bytes::load_u32(block, 261));
    if (handle) GlobalUnlock(handle);
    return text;
}
std::string StoredNoteText(int32_t key) {
    char buffer[400] = {};
    ReadNoteTextInto(key, buffer, sizeof buffer);
    return buffer;
}

// Notes typed on the Notes tab are the definition's: Apply and OK store them once under one text;
// a dialog that leaves them unchanged keeps the text and its key; emptied, the text goes.
TEST_F(TaskPagesTest, TheDefinitionsNotesAreSavedWhenChangedAndKeptOtherwise) {
    const int32_t key = storedTask();
    const auto notesKey = [&] { return bytes::load_i32(stored(10, checkOrder_).data(), 284); };
    struct Case {
        const char* typed;  // null: the notes are left alone
        bool apply;         // Apply before OK
        bool keyKept;       // the definition keeps the key stored before
        const char* stored; // found in the stored text; null: no text stored
    } cases[] = {
        {"Urgent orders first", true, false, "Urgent orders first"},
        {nullptr, true, true, "Urgent orders first"},
        {nullptr, false, true, "Urgent orders first"},
        {"Urgent orders first, then the rest", false, true, "then the rest"},
        {"", true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(unchanged)");
        const int32_t before = notesKey();
        std::string shownAfterApply;
        int32_t keyAfterApply = -1;
        run(key, [&](HWND host, HWND) {
            if (c.typed) TypeTaskNotes(c.typed);
            if (c.apply) {
                SendMessageA(host, WM_COMMAND, 402, 0);
                shownAfterApply = TaskNotesShown();
                keyAfterApply = notesKey();
            }
        });
        const int32_t after = notesKey();
        if (c.keyKept) { EXPECT_EQ(after, before); }
        if (c.apply) { EXPECT_EQ(after, keyAfterApply); }  // OK after Apply stores nothing again
        if (c.stored) {
            ASSERT_GT(after, 0);
            EXPECT_NE(StoredNoteText(after).find(c.stored), std::string::npos) << StoredNoteText(after);
            if (c.apply) { EXPECT_NE(shownAfterApply.find(c.stored), std::string::npos); }  // still on the Notes tab
        } else {
            EXPECT_EQ(after, 0);
            EXPECT_EQ(StoredNoteText(before), "");
        }
    }
}

// Editing mode 2, the tables as the organisation's opening leaves them (the definitions in the file
// only, the texts loaded): notes typed for the task reach the file with OK, without a message.
TEST_F(TaskPagesTest, NotesTypedInEditingModeTwoReachTheFile) {
    const int32_t key = storedTask();
    OrgValues().editingMode = 2;
    ASSERT_EQ(RunRepoRequest(113, 10, 0, 0, nullptr).status, 0);
    ASSERT_TRUE(FindRepoTable(57)->loaded());
    presenter_->clear();
    run(key, [&](HWND, HWND) { TypeTaskNotes("Scan before filing"); });
    std::vector<std::string> boxes;
    for (const auto& box : presenter_->boxes()) boxes.push_back(box.text);
    EXPECT_EQ(boxes, std::vector<std::string>{});
    // The texts dropped unwritten and read again from the file.
    ASSERT_EQ(RunRepoRequest(112, 57, 0, 0, nullptr).status, 0);
    ASSERT_EQ(LoadOrgTextsTable(), 0);
    const int32_t notes = bytes::load_i32(stored(10, checkOrder_).data(), 284);
    ASSERT_GT(notes, 0);
    EXPECT_NE(StoredNoteText(notes).find("Scan before filing"), std::string::npos) << StoredNoteText(notes);
}

// A new task's notes go to the definition created for its typed name.
TEST_F(TaskPagesTest, ANewDefinitionTakesTheNotesTypedForIt) {
    run(0, [&](HWND, HWND general) {
        SetDlgItemTextA(general, 1013, "Ship Order");
        TypeTaskNotes("Pack with care");
    });
    int32_t notes = -1;
    WalkTableInIndexOrder(10, 0, [&](const uint8_t* r) {
        if (Bytes(r, 5, 10) == "Ship Order") notes = bytes::load_i32(r, 284);
    });
    ASSERT_GT(notes, 0);
    EXPECT_NE(StoredNoteText(notes).find("Pack with care"), std::string::npos);
}

// Mode 2: the work performer classes behind a blank entry; a chosen class offers only its operations
// as applications; class and operation are stored and shown again.
TEST_F(TaskPagesTest, AWorkPerformerClassOffersItsOperationsAndIsStored) {
    OrgValues().editingMode = 2;
    const auto addClass = [](int32_t key, const char* name) {
        std::vector<uint8_t> r(112, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        EXPECT_EQ(addOrgRecord(88, r), 0);
    };
    addClass(71, "Scanner");
    addClass(72, "Indexer");
    const int32_t capture = addNamed(3, 218, "Capture", 40, 3);
    const int32_t archive = addNamed(3, 218, "Archive", 40, 3);
    const auto link = [](int32_t key, int32_t application, int32_t target, uint8_t kind) {
        std::vector<uint8_t> r(26, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, application);
        bytes::store_i32(r.data(), 8, target);
        r[12] = kind;
        EXPECT_EQ(addOrgRecord(73, r), 0);
    };
    link(1, capture, 71, 1);
    link(2, archive, 71, 0);  // a database link, no operation
    link(3, archive, 72, 1);
    const auto entries = [](HWND page, int id) {
        std::vector<std::string> names;
        const LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char buffer[64] = {};
            SendDlgItemMessageA(page, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            names.push_back(buffer);
        }
        return names;
    };
    const auto choose = [&](HWND page, int id, int32_t key) {
        HWND combo = GetDlgItem(page, id);
        const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            if (static_cast<int32_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == key)
                SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), static_cast<LPARAM>(combo));
    };
    struct Case {
        int32_t workPerformerClass;
        std::vector<std::string> offered;  // 737 after the class is chosen
        int32_t operation;
    } cases[] = {
        {71, {"", "Capture"}, capture},
        {72, {"", "Archive"}, archive},
        {0, {"", "Archive", "Capture"}, capture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workPerformerClass);
        std::vector<std::string> classes, offered;
        const int32_t key = run(0, [&](HWND, HWND general) {
            pick(general, checkOrder_);
            classes = entries(general, 5555);
            choose(general, 5555, c.workPerformerClass);
            offered = entries(general, 737);
            choose(general, 737, c.operation);
        });
        EXPECT_EQ(classes, (std::vector<std::string>{"", "Indexer", "Scanner"}));
        EXPECT_EQ(offered, c.offered);
        const std::vector<uint8_t> element = stored(15, key);
        ASSERT_FALSE(element.empty());
        EXPECT_EQ(bytes::load_i32(element.data(), 559), c.workPerformerClass);
        EXPECT_EQ(bytes::load_i32(element.data(), 563), c.operation);
        int32_t shownClass = -1, shownOperation = -1;
        run(key, [&](HWND, HWND general) {
            shownClass = selectedKey(general, 5555);
            shownOperation = selectedKey(general, 737);
        }, 2);
        EXPECT_EQ(shownClass, c.workPerformerClass);
        EXPECT_EQ(shownOperation, c.operation);
    }
}

// The element's field mappings come into the first working block, past its ten first entries when
// needed, and the staff list in its own block stays as loaded.
TEST_F(TaskPagesTest, TheFieldMappingsAreLoadedBesideTheStaffList) {
    const int32_t key = storedTask();
    const int32_t other = storedTask();
    struct Case {
        int32_t owner;
        int count;
    } cases[] = {{key, 12}, {other, 1}};
    int32_t next = 500;
    for (const Case& c : cases) {
        for (int i = 0; i < c.count; ++i) {
            std::vector<uint8_t> m(28, 0);
            bytes::store_i32(m.data(), 0, ++next);
            bytes::store_i32(m.data(), 4, c.owner);
            bytes::store_i32(m.data(), 8, 900 + i);
            bytes::store_i32(m.data(), 12, 950 + i);
            ASSERT_EQ(WriteRepoRecordLocked(1, 63, m.data()), 0);
        }
    }
    std::vector<uint8_t> staff(28, 0);
    bytes::store_i32(staff.data(), 0, 77);
    bytes::store_i32(staff.data(), 4, key);
    bytes::store_i32(staff.data(), 8, role_);
    ASSERT_EQ(WriteRepoRecordLocked(1, 66, staff.data()), 0);
    int32_t count = -1, staffCount = -1, staffRole = 0;
    std::vector<std::pair<int32_t, int32_t>> mappings;  // {owner, parameter}
    run(key, [&](HWND, HWND) {
        count = TaskFieldMappingCount();
        const uint8_t* block = static_cast<const uint8_t*>(GlobalLock(TaskFieldMappingList()));
        ASSERT_NE(block, nullptr);
        for (int32_t i = 0; i < count; ++i) mappings.push_back({bytes::load_i32(block, 28 * i + 4), bytes::load_i32(block, 28 * i + 8)});
        GlobalUnlock(TaskFieldMappingList());
        staffCount = StaffAssignmentCount();
        const uint8_t* list = static_cast<const uint8_t*>(GlobalLock(StaffAssignmentList()));
        staffRole = list ? bytes::load_i32(list, 8) : 0;
        GlobalUnlock(StaffAssignmentList());
    }, 2);
    EXPECT_EQ(count, 12);
    ASSERT_EQ(mappings.size(), 12u);
    std::sort(mappings.begin(), mappings.end());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(mappings[i], std::make_pair(key, 900 + i));
    EXPECT_EQ(staffCount, 1);
    EXPECT_EQ(staffRole, role_);
    int32_t fresh = -1;
    run(0, [&](HWND, HWND) { fresh = TaskFieldMappingCount(); }, 2);
    EXPECT_EQ(fresh, 0);
}

// Stored twice (Apply, then OK) the list keeps its records; an entry left out goes, a changed
// data field is overwritten under the same key.
TEST_F(TaskPagesTest, FieldMappingsAreStoredUnderKeptKeys) {
    const int32_t key = storedTask();
    const auto storedMappings = [&] {
        std::vector<std::vector<uint8_t>> found;
        FindRecordsLocked(63, 1, key, found);
        std::vector<std::vector<int32_t>> rows;  // {key, owner, parameter, field, application}
        for (const auto& f : found) {
            rows.push_back({bytes::load_i32(f.data(), 0), bytes::load_i32(f.data(), 4), bytes::load_i32(f.data(), 8),
                            bytes::load_i32(f.data(), 12), bytes::load_i32(f.data(), 16)});
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    std::vector<uint8_t> list(3 * 28, 0);
    const int32_t parameters[][2] = {{901, 951}, {902, 952}, {903, 953}};
    for (int i = 0; i < 3; ++i) {
        bytes::store_i32(list.data(), 28 * i + 8, parameters[i][0]);
        bytes::store_i32(list.data(), 28 * i + 12, parameters[i][1]);
        bytes::store_i32(list.data(), 28 * i + 16, 61);  // the application, set by the caller
    }
    ASSERT_EQ(StoreFieldMappings(key, list.data(), 3), 0);
    const auto first = storedMappings();
    ASSERT_EQ(first.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(bytes::load_i32(list.data(), 28 * i), 0);
        EXPECT_EQ(first[i][1], key);
        EXPECT_EQ(first[i][4], 61);
    }
    ASSERT_EQ(StoreFieldMappings(key, list.data(), 3), 0);
    EXPECT_EQ(storedMappings(), first);
    // The second entry moves to the front with another field; the first and third are left out.
    std::memmove(list.data(), list.data() + 28, 28);
    bytes::store_i32(list.data(), 12, 959);
    const int32_t kept = bytes::load_i32(list.data(), 0);
    ASSERT_EQ(StoreFieldMappings(key, list.data(), 1), 0);
    const auto last = storedMappings();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0], (std::vector<int32_t>{kept, key, 902, 959, 61}));
}

std::vector<std::string>& IntegrationCalls() {
    static std::vector<std::string> log;
    return log;
}

// Run starts the program that the application's attachment names; the attachment's path is one
// program even with a blank in it. Without an attachment nothing starts and nothing is said.
TEST_F(TaskPagesTest, RunStartsTheProgramAttachedToTheApplication) {
    TempFolder scratch;
    scratch.write("run me", "#!/bin/sh\necho ran >> \"$(dirname \"$0\")/ran\"\n");
    ASSERT_EQ(chmod(scratch.file("run me").c_str(), 0755), 0);
    const auto addApplication = [](const char* name, int32_t attachmentKind) {
        std::vector<uint8_t> r(218, 0);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = 3;
        bytes::store_i32(r.data(), 76, attachmentKind);
        EXPECT_EQ(AddNamedRecordTable3(r.data()), 0);
        EXPECT_EQ(addOrgRecord(3, r), 0);
        return bytes::load_i32(r.data(), 0);
    };
    const int32_t mailer = addApplication("Mailer", 6);
    addApplication("Ledger", 6);
    std::vector<uint8_t> attachment(369, 0);
    bytes::store_i32(attachment.data(), 0, 71);
    bytes::store_padded(attachment.data(), 4, 256, scratch.file("run me").c_str());
    attachment[260] = 6;
    bytes::store_i32(attachment.data(), 356, mailer);
    ASSERT_EQ(addOrgRecord(44, attachment), 0);
    std::vector<std::string> boxes;
    const auto chooseAndRun = [](HWND general, const char* application) {
        HWND combo = GetDlgItem(general, 737);
        SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(application));
        PressTaskButton(general, 990);
    };
    run(0, [&](HWND, HWND general) {
        pick(general, checkOrder_);
        presenter_->clear();
        EXPECT_TRUE(ProgramsStartedByEnded(
            [&] {
                chooseAndRun(general, "Ledger");
                chooseAndRun(general, "Mailer");
            },
            30000))
            << "the mailer's program did not end within 30 s";
        PressTaskButton(general, 12345);  // the UML model: no link, nothing to open
        for (const auto& box : presenter_->boxes()) boxes.push_back(box.text);
    }, 2);
    EXPECT_EQ(scratch.read("ran"), "ran\n") << "the mailer's program runs once; the other application has none";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// An integration-server task (flavour 1) in Integration mode: Application opens the server's
// applications dialog and Run its process designer for the chosen application, each through what the
// frame installs; without them the user is told.
TEST_F(TaskPagesTest, AnIntegrationTaskOpensTheServersApplicationsAndProcessDesigner) {
    const int32_t key = storedTask();
    std::vector<uint8_t> e = stored(15, key);
    ASSERT_EQ(e.size(), 667u);
    e[650] = 1;
    ASSERT_EQ(WriteRepoRecordLocked(2, 15, e.data()), 0);
    std::vector<uint8_t> application(218, 0);
    bytes::store_padded(application.data(), 4, 36, "Collab App");
    application[40] = 3;
    ASSERT_EQ(AddNamedRecordTable3(application.data()), 0);
    ASSERT_EQ(addOrgRecord(3, application), 0);
    const int32_t collab = bytes::load_i32(application.data(), 0);
    OrgValues().editingMode = 6;
    ProcessPageSheets sheets;
    sheets.showIntegrationApplications = [](HWND) {
        IntegrationCalls().push_back("applications");
        return 1;
    };
    sheets.showIntegrationProcessDesigner = [](int32_t application) {
        IntegrationCalls().push_back("designer " + std::to_string(application));
    };
    const ProcessPageSheets before = SetProcessPageSheets(sheets);
    IntegrationCalls().clear();
    std::vector<std::string> boxes;
    presenter_->onDialog("SAMPLES", [&](HWND host) {
        // Opened without a diagram shape the set has the plain integration template; the page
        // still knows the element's flavour.
        HWND general = pageOf("TASKNorvik3_1");
        ASSERT_NE(general, 0u);
        HWND combo = GetDlgItem(general, 737);
        SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Collab App"));
        presenter_->clear();
        for (int id : {8252, 990}) PressTaskButton(general, id);
        SetProcessPageSheets({});
        for (int id : {8252, 990}) PressTaskButton(general, id);
        for (const auto& box : presenter_->boxes()) boxes.push_back(box.text);
        SendMessageA(host, WM_COMMAND, 2, 0);
    });
    int32_t state = 1, k = key, high = 0;
    OpenObjectPropertyDialog(0, 1, &state, &k, &high, -1);
    SetProcessPageSheets(before);
    EXPECT_EQ(IntegrationCalls(), (std::vector<std::string>{"applications", "designer " + std::to_string(collab)}));
    EXPECT_EQ(boxes, (std::vector<std::string>{"The applications dialog of the integration server is not available in this version.",
                                               "The process designer is not available in this version."}));
}

}  // namespace
