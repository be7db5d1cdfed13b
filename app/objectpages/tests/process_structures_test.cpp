// The rows of the process input and output structures page: the page check by catalogue number,
// the initial value records (table 97) and value texts (table 108) they are saved as and loaded from,
// the global container's records left in place, and the date settings switched while shown.
#include "app/objectpages/process/process_structures.h"
#include "app/objectpages/tests/grid_window_class.h"

#include "app/documents/process_files.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/orgdialogs/org_services.h"
#include "app/base/message_boxes.h"
#include "app/objectpages/process/process_pages.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include "app/base/org_values.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/text_records.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

MappingPathElement StructureElement(int32_t field, int32_t index = -1) { return {field, index, ""}; }

InitialValueRow ValueRow(std::vector<int32_t> input, const char* value, std::vector<int32_t> output) {
    InitialValueRow row;
    for (int32_t f : input) row.input.push_back(StructureElement(f));
    for (int32_t f : output) row.output.push_back(StructureElement(f));
    row.value = value;
    return row;
}

}  // namespace

TEST(ProcessStructureRowsCheck, RowsGiveTheCatalogueNumberOfTheirFirstFault) {
    InitialValueRow marked = ValueRow({1}, "5", {});
    marked.marked = true;
    struct Case {
        const char* what;
        std::vector<InitialValueRow> rows;
        int32_t expected;
    } cases[] = {
        {"one input row", {ValueRow({1, 2}, "5", {})}, 0},
        {"no rows", {ValueRow({}, "", {})}, 0},
        {"a value without path", {ValueRow({}, "5", {})}, 1196},
        {"a path without value", {ValueRow({1}, "", {})}, 1196},
        {"both paths", {ValueRow({1}, "5", {2})}, 1196},
        {"a filled row after the end", {ValueRow({1}, "5", {}), ValueRow({}, "", {}), ValueRow({}, "6", {})}, 117},
        {"two rows on one output field", {ValueRow({}, "1", {2, 3}), ValueRow({}, "2", {2, 3})}, 60},
        {"two input paths on one input field", {ValueRow({1, 4}, "1", {}), ValueRow({1, 4}, "2", {})}, 0},
        {"output paths of different length", {ValueRow({}, "1", {2, 3}), ValueRow({}, "2", {2})}, 0},
        {"a marked row", {marked}, 1189},
        {"a conflict is found before the later row's mark", {ValueRow({}, "1", {2}), ValueRow({}, "2", {2}), marked}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ValidateInitialValueRows(c.rows), c.expected);
    }
    // Array indexes tell output paths apart.
    std::vector<InitialValueRow> indexed = {ValueRow({}, "1", {}), ValueRow({}, "2", {})};
    indexed[0].output = {StructureElement(2, 0)};
    indexed[1].output = {StructureElement(2, 1)};
    EXPECT_EQ(ValidateInitialValueRows(indexed), 0);
}

class ProcessStructureRowsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        // Fields {key, name, kind}: two structures, their members and a system field.
        const struct {
            int32_t key;
            const char* name;
            uint8_t kind;
        } fields[] = {{801, "Order", 0}, {802, "Result", 0}, {901, "Amount", 0}, {902, "Customer", 0},
                      {903, "Loose", 0}, {904, "Today", 2}};
        for (const auto& f : fields) {
            std::vector<uint8_t> r(348, 0);
            bytes::store_i32(r.data(), 0, f.key);
            bytes::store_padded(r.data(), 4, 36, f.name);
            r[40] = f.key < 900 ? 4 : 1;
            r[121] = f.kind;
            ASSERT_EQ(addOrgRecord(58, r), 0);
        }
        // Members {key, structure, field}.
        for (const auto& m : std::vector<std::vector<int32_t>>{{1, 801, 901}, {2, 801, 902}, {3, 802, 901}}) {
            std::vector<uint8_t> r(222, 0);
            bytes::store_i32(r.data(), 0, m[0]);
            bytes::store_i32(r.data(), 4, m[1]);
            bytes::store_i32(r.data(), 8, m[2]);
            ASSERT_EQ(addOrgRecord(59, r), 0);
        }
        const int32_t process = newProcess("Structured");
        ASSERT_NE(process, 0);
        ASSERT_EQ(SelectCurrentProcess(process), 0);
    }
    void TearDown() override {
        RestoreStructuresPageDates();
        OrganisationFixture::TearDown();
    }
    static std::vector<std::vector<uint8_t>> records() {
        std::vector<std::vector<uint8_t>> all;
        WalkTableInIndexOrder(97, 0, [&](const uint8_t* r) { all.emplace_back(r, r + 80); });
        return all;
    }
    static void addGlobalRecord(int32_t key, int32_t row, int32_t field) {
        uint8_t r[80] = {};
        bytes::store_i32(r, 0, key);
        bytes::store_i32(r, 4, row);
        bytes::store_i32(r, 12, field);
        r[16] = 1;
        bytes::store_i32(r, 53, 0);
        r[57] = 2;
        bytes::store_i32(r, 58, StoreTextRecord("global", 0));
        ASSERT_EQ(WriteRepoRecordLocked(1, 97, r), 0);
    }
};

TEST_F(ProcessStructureRowsTest, SavedRowsAreOneRecordPerElementWithTheValueOnTheLast) {
    std::vector<InitialValueRow> rows(200);
    rows[0] = ValueRow({}, "12", {901});
    rows[1] = ValueRow({902}, "Smith", {});
    rows[1].input[0].index = 3;
    ASSERT_EQ(SaveInitialValueRows(rows), 0);
    const auto stored = records();
    ASSERT_EQ(stored.size(), 2u);
    struct Expected {
        int32_t row, position, field;
        uint8_t carries;
        int32_t index;
        uint8_t side;
        const char* value;
    } expected[] = {{1, 0, 901, 1, -1, 1, "12"}, {2, 0, 902, 1, 3, 0, "Smith"}};
    for (size_t i = 0; i < 2; ++i) {
        const uint8_t* r = stored[i].data();
        EXPECT_EQ(bytes::load_i32(r, 4), expected[i].row);
        EXPECT_EQ(bytes::load_i32(r, 8), expected[i].position);
        EXPECT_EQ(bytes::load_i32(r, 12), expected[i].field);
        EXPECT_EQ(r[16], expected[i].carries);
        EXPECT_EQ(bytes::load_i32(r, 53), expected[i].index);
        EXPECT_EQ(r[57], expected[i].side);
        std::string text;
        ASSERT_EQ(ReadTextRecord(bytes::load_i32(r, 58), text), 0);
        EXPECT_EQ(text, expected[i].value);
    }

    // Loaded back, with the names as the paths show them; the row in the input structure is kept
    // apart from the one outside the output structure's members.
    std::vector<InitialValueRow> loaded;
    ASSERT_EQ(LoadInitialValueRows(loaded, 801, 802), 0);
    ASSERT_EQ(loaded.size(), 200u);
    ASSERT_EQ(loaded[0].output.size(), 1u);
    EXPECT_EQ(loaded[0].output[0].name, "Amount");
    EXPECT_EQ(loaded[0].value, "12");
    EXPECT_FALSE(loaded[0].marked);
    ASSERT_EQ(loaded[1].input.size(), 1u);
    EXPECT_EQ(loaded[1].input[0].name, "Customer[3]");
    EXPECT_EQ(loaded[1].value, "Smith");
    EXPECT_FALSE(loaded[1].marked);
    EXPECT_TRUE(loaded[2].value.empty());
    EXPECT_EQ(ValidateInitialValueRows(loaded), 0);

    // Saving twice reuses the same keys for the same number of records.
    std::vector<int32_t> keys;
    for (const auto& r : stored) keys.push_back(bytes::load_i32(r.data(), 0));
    ASSERT_EQ(SaveInitialValueRows(loaded), 0);
    std::vector<int32_t> again;
    for (const auto& r : records()) again.push_back(bytes::load_i32(r.data(), 0));
    std::sort(keys.begin(), keys.end());
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, keys);
}

TEST_F(ProcessStructureRowsTest, FieldsOutsideTheirStructureMarkTheRow) {
    struct Case {
        const char* what;
        std::vector<int32_t> output;  // under structure 802
        bool marked;
    } cases[] = {
        {"a member", {901}, false},
        {"no member", {903}, true},
        {"a system field", {904}, false},
        {"a member's child outside it", {901, 903}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<InitialValueRow> rows(200);
        rows[0] = ValueRow({}, "1", c.output);
        ASSERT_EQ(SaveInitialValueRows(rows), 0);
        std::vector<InitialValueRow> loaded;
        ASSERT_EQ(LoadInitialValueRows(loaded, 801, 802), 0);
        EXPECT_EQ(loaded[0].marked, c.marked);
        EXPECT_EQ(ValidateInitialValueRows(loaded), c.marked ? 1189 : 0);
    }
}

TEST_F(ProcessStructureRowsTest, TheGlobalContainersRecordsSurviveAndFollowThePageRows) {
    addGlobalRecord(50, 1, 901);
    addGlobalRecord(51, 2, 902);
    std::vector<InitialValueRow> rows(200);
    rows[0] = ValueRow({901}, "1", {});
    rows[1] = ValueRow({}, "2", {901});
    rows[2] = ValueRow({902}, "3", {});
    ASSERT_EQ(SaveInitialValueRows(rows), 0);
    std::vector<int32_t> globalRows;
    size_t own = 0;
    for (const auto& r : records()) {
        if (r[57] == 2) {
            globalRows.push_back(bytes::load_i32(r.data(), 4));
            std::string text;
            EXPECT_EQ(ReadTextRecord(bytes::load_i32(r.data(), 58), text), 0);
            EXPECT_EQ(text, "global");
        } else {
            ++own;
        }
    }
    EXPECT_EQ(own, 3u);
    EXPECT_EQ(globalRows, (std::vector<int32_t>{4, 5}));
    // The page does not show them.
    std::vector<InitialValueRow> loaded;
    ASSERT_EQ(LoadInitialValueRows(loaded, 801, 802), 0);
    EXPECT_EQ(loaded[2].value, "3");
    EXPECT_TRUE(loaded[3].input.empty() && loaded[3].output.empty() && loaded[3].value.empty());
}

TEST_F(ProcessStructureRowsTest, DatesAreSwitchedOncePerShowingAndRestored) {
    OrgValues().dateStyle = 3;
    OrgValues().dateOrder = 2;
    OrgValues().dateSeparator = '.';
    SwitchStructuresPageDates();
    SwitchStructuresPageDates();  // activated again before it was validated
    EXPECT_EQ(OrgValues().dateStyle, 0);
    EXPECT_EQ(OrgValues().dateOrder, 1);
    EXPECT_EQ(OrgValues().dateSeparator, '-');
    EXPECT_TRUE(StructuresPageDatesSwitched());
    RestoreStructuresPageDates();
    EXPECT_EQ(OrgValues().dateStyle, 3);
    EXPECT_EQ(OrgValues().dateOrder, 2);
    EXPECT_EQ(OrgValues().dateSeparator, '.');
    // A second restore (closing after validation) changes nothing.
    OrgValues().dateSeparator = '/';
    RestoreStructuresPageDates();
    EXPECT_EQ(OrgValues().dateSeparator, '/');
}

class ProcessStructuresPageTest : public ProcessStructureRowsTest {
protected:
    void SetUp() override {
        ProcessStructureRowsTest::SetUp();
        RegisterGridWindowClasses();
        RegisterFieldTreeHostClass(GetModuleHandle(nullptr), "FieldTree");
        ResetFormControlForTests();
        ResetObjectDialogHostForTest();
        RegisterProcessStructuresTemplate(GetModuleHandle(nullptr));
        uint8_t* record = ObjectDialogWorkingData().processRecord;
        ASSERT_EQ(ReadOpenProcessRecord(CurrentProcessId(), record), 0);
        bytes::store_i32(record, 448, 801);
        bytes::store_i32(record, 452, 802);
        host_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 500, 0, 0, 0, nullptr);
        OrgValues().dateStyle = 2;
        OrgValues().dateOrder = 0;
        OrgValues().dateSeparator = '/';
    }
    void TearDown() override {
        if (page_) {
            SendMessageA(page_, 1176, 0, 0);
            DestroyWindow(page_);
        }
        DestroyWindow(host_);
        ResetObjectDialogHostForTest();
        ProcessStructureRowsTest::TearDown();
    }
    HWND open() {
        EXPECT_EQ(PrepareProcessStructuresPage(host_), 0);
        page_ = CreateDialogParamA(GetModuleHandle(nullptr), "TABPATFIELDTREE", host_, ProcessStructuresPageDlgProc,
                                   static_cast<LPARAM>(host_));
        EXPECT_NE(page_, 0u);
        return page_;
    }
    static int32_t send(HWND page, UINT message) {
        int refused = -1;
        SendMessageA(page, message, 0, reinterpret_cast<LPARAM>(&refused));
        return refused;
    }
    // An application (table 3, kind 3) with its structures (table 60: role 1 input, 2 output).
    static void addApplication(int32_t key, const char* name, std::vector<std::pair<int32_t, int32_t>> structures) {
        std::vector<uint8_t> r(218, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = 3;
        r[84] = structures.empty() ? 0 : 1;
        ASSERT_EQ(addOrgRecord(3, r), 0);
        for (const auto& [field, role] : structures) {
            std::vector<uint8_t> link(27, 0);
            bytes::store_i32(link.data(), 0, key * 10 + role);
            bytes::store_i32(link.data(), 4, key);
            bytes::store_i32(link.data(), 8, field);
            bytes::store_i32(link.data(), 12, role);
            ASSERT_EQ(addOrgRecord(60, link), 0);
        }
    }
    HWND host_ = 0;
    HWND page_ = 0;
};

TEST_F(ProcessStructuresPageTest, ConflictingRowsAreRefusedAndTheDatesComeBackOnClosing) {
    std::vector<InitialValueRow> rows(200);
    rows[0] = ValueRow({}, "1", {901});
    rows[1] = ValueRow({}, "2", {901});
    ASSERT_EQ(SaveInitialValueRows(rows), 0);
    HWND page = open();
    EXPECT_EQ(ProcessStructuresPageRows()[1].value, "2");
    send(page, 1177);
    send(page, 1177);
    EXPECT_EQ(OrgValues().dateSeparator, '-');
    EXPECT_EQ(send(page, 1174), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "This entry is listed twice. Please remove one of them.");
    EXPECT_EQ(OrgValues().dateSeparator, '-');
    // Cancel: the page closes without a save and the date settings are those before it was shown.
    SendMessageA(page, 1176, 0, 0);
    DestroyWindow(page);
    page_ = 0;
    EXPECT_EQ(OrgValues().dateStyle, 2);
    EXPECT_EQ(OrgValues().dateOrder, 0);
    EXPECT_EQ(OrgValues().dateSeparator, '/');
}

TEST_F(ProcessStructuresPageTest, ASaveWritesOnlyAfterThePageWasShown) {
    std::vector<InitialValueRow> rows(200);
    rows[0] = ValueRow({901}, "1", {});
    rows[1] = ValueRow({901}, "2", {});  // one input field twice through input paths
    ASSERT_EQ(SaveInitialValueRows(rows), 0);
    HWND page = open();
    // Not shown: nothing is written, even with the rows gone.
    EXPECT_EQ(send(page, 1175), 0);
    EXPECT_EQ(records().size(), 2u);
    send(page, 1177);
    EXPECT_EQ(send(page, 1174), 0);
    EXPECT_EQ(OrgValues().dateSeparator, '/');
    EXPECT_EQ(send(page, 1175), 0);
    const auto stored = records();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 4) + bytes::load_i32(stored[1].data(), 4), 3);
    EXPECT_EQ(ObjectDialogWorkingData().processRecord[628], 0);
}

namespace {

void SelectInCombo(HWND page, int id, const char* name) {
    const LRESULT at = SendDlgItemMessageA(page, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    ASSERT_GE(at, 0) << name << " is not offered in " << id;
    SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(page, id)));
}

void ClickRadio(HWND page, int id) {
    for (int other = 1031; other <= 1035; ++other) CheckDlgButton(page, other, other == id ? BST_CHECKED : BST_UNCHECKED);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(page, id)));
}

bool ControlVisible(HWND page, int id) { return (GetWindowLongA(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0; }

}  // namespace

TEST_F(ProcessStructuresPageTest, AnApplicationGivesTheProcessItsStructuresOrIsRefusedWith1188) {
    addApplication(71, "Billing", {{802, 1}, {801, 2}});
    addApplication(72, "HalfDone", {{801, 1}});
    addApplication(73, "Bare", {});
    uint8_t* record = ObjectDialogWorkingData().processRecord;
    HWND page = open();
    // Only an "Activity" uses an application.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 239)));
    EXPECT_FALSE(ControlVisible(page, 8252));
    ClickRadio(page, 1033);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 239)));
    EXPECT_TRUE(ControlVisible(page, 8252));
    struct Case {
        const char* application;
        int32_t input, output;  // the process's structures afterwards
        size_t boxes;
    } cases[] = {
        {"Billing", 802, 801, 0},
        {"HalfDone", 802, 801, 1},  // refused: what was there stays
        {"Bare", 802, 801, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.application);
        SelectInCombo(page, 239, c.application);
        EXPECT_EQ(bytes::load_i32(record, 448), c.input);
        EXPECT_EQ(bytes::load_i32(record, 452), c.output);
        ASSERT_EQ(presenter_->boxes().size(), c.boxes);
        if (c.boxes > 0) {
            EXPECT_EQ(presenter_->boxes().back().text,
                      "This application lacks an input or output structure. Please give it both, or choose another application.");
        }
    }
    // The validation stores the application chosen for an "Activity", none for a "Process".
    SelectInCombo(page, 239, "Billing");
    send(page, 1177);
    ASSERT_EQ(send(page, 1174), 0);
    EXPECT_EQ(record[628], 2);
    EXPECT_EQ(bytes::load_i32(record, 580), 71);
    EXPECT_EQ(bytes::load_i32(record, 448), 802);
    ClickRadio(page, 1031);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 239)));
    ASSERT_EQ(send(page, 1174), 0);
    EXPECT_EQ(record[628], 0);
    EXPECT_EQ(bytes::load_i32(record, 580), 0);
}

TEST_F(ProcessStructuresPageTest, AnActivitysStoredApplicationIsSelectedAndItsStructuresTakenOnOpening) {
    addApplication(71, "Billing", {{802, 1}, {801, 2}});
    uint8_t* record = ObjectDialogWorkingData().processRecord;
    record[628] = 2;
    bytes::store_i32(record, 580, 71);
    HWND page = open();
    char shown[64] = {};
    GetDlgItemTextA(page, 239, shown, sizeof shown);
    EXPECT_STREQ(shown, "Billing");
    EXPECT_EQ(bytes::load_i32(record, 448), 802);
    EXPECT_EQ(bytes::load_i32(record, 452), 801);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 239)));
    EXPECT_TRUE(presenter_->boxes().empty());
}

namespace {

std::vector<UINT> g_treeMessages;
WNDPROC g_treeProcedure = nullptr;
bool g_fieldsListRan = false;
LRESULT CALLBACK RecordTreeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 1147) g_treeMessages.push_back(g_fieldsListRan ? 1147 : 0);
    return CallWindowProcA(g_treeProcedure, window, message, wParam, lParam);
}

}  // namespace

TEST_F(ProcessStructuresPageTest, TheFieldTreeIsToldToRefillAfterTheDataFieldsList) {
    HWND page = open();
    HWND tree = GetDlgItem(page, 8003);
    ASSERT_NE(tree, 0u);
    g_treeMessages.clear();
    g_fieldsListRan = false;
    g_treeProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordTreeMessage)));
    ProcessPageSheets sheets;
    sheets.showDataFieldsDialog = [](HWND, int32_t kind, int32_t) {
        g_fieldsListRan = kind == 1;
        return 0;
    };
    const ProcessPageSheets before = SetProcessPageSheets(sheets);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(10301, BN_CLICKED), 0);
    SetProcessPageSheets(before);
    SetWindowLongPtrA(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_treeProcedure));
    EXPECT_EQ(g_treeMessages, (std::vector<UINT>{1147}));  // once, after the list closed
}

TEST_F(ProcessStructuresPageTest, TheRowsAreCountedAgainWhenAStructureChanges) {
    std::vector<InitialValueRow> rows(200);
    rows[0] = ValueRow({901}, "1", {});
    rows[1] = ValueRow({902}, "2", {});
    rows[2] = ValueRow({}, "3", {901});
    rows[3] = ValueRow({901}, "4", {});
    ASSERT_EQ(SaveInitialValueRows(rows), 0);
    HWND page = open();
    EXPECT_EQ(ProcessStructuresPageRowCount(), 2);  // the rows before the first without an input path
    ShowWindow(page, SW_SHOW);
    send(page, 1177);
    // Deleting the output row moves the input row up; the cleared last row takes one off the count.
    const PageGrid* grid = FindPageGrid(GetDlgItem(page, 9002));
    ASSERT_NE(grid, nullptr);
    FieldsGridUser user{GetDlgItem(page, 9002), grid};
    user.click(2, 3);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(142, BN_CLICKED), 0);
    EXPECT_EQ(ProcessStructuresPageRows()[1].value, "2");
    EXPECT_EQ(ProcessStructuresPageRows()[2].value, "4");
    EXPECT_EQ(ProcessStructuresPageRowCount(), 1);
    SelectInCombo(page, 737, "Result");
    EXPECT_EQ(bytes::load_i32(ObjectDialogWorkingData().processRecord, 448), 802);
    EXPECT_EQ(ProcessStructuresPageRowCount(), 3);
}

TEST_F(ProcessStructuresPageTest, ATypedValueMustSuitTheFieldItGoesTo) {
    std::vector<InitialValueRow> rows(200);
    rows[0] = ValueRow({}, "1", {901});       // Amount: Int
    rows[1] = ValueRow({802}, "x", {});       // Result: a structure
    ASSERT_EQ(SaveInitialValueRows(rows), 0);
    HWND page = open();
    ShowWindow(page, SW_SHOW);
    send(page, 1177);
    const PageGrid* grid = FindPageGrid(GetDlgItem(page, 9002));
    ASSERT_NE(grid, nullptr);
    FieldsGridUser user{GetDlgItem(page, 9002), grid};
    struct Case {
        int32_t row;
        const char* typed;
        bool accepted;
        const char* stored;
    } cases[] = {
        {0, "abc", false, "1"},
        {0, "12", true, "12"},
        {0, "1.5", false, "12"},
        {2, "abc", true, "abc"},  // a row without path takes any text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in row " + std::to_string(c.row));
        const size_t boxesBefore = presenter_->boxes().size();
        user.click(c.row, 3);
        SetWindowTextA(static_cast<HWND>(user.value(56)), c.typed);
        const bool accepted = SendMessageA(user.grid, 1124, 0, 0) == 0;
        EXPECT_EQ(accepted, c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(presenter_->boxes().size(), boxesBefore + 1);
            EXPECT_EQ(presenter_->boxes().back().text, FormatCatalogMessage(59, 0));
            SetWindowTextA(static_cast<HWND>(user.value(56)), c.stored);
            SendMessageA(user.grid, 1124, 0, 0);
        }
        EXPECT_EQ(ProcessStructuresPageRows()[static_cast<size_t>(c.row)].value, c.stored);
    }
}
