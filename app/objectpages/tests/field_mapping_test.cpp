// The task's field mapping page over a small diagram: phi B -> task -> phi A, the task's operation
// with three parameters (two take a mapping), the phis carrying data fields. Driven as a user drives
// it: the tab shown, a row clicked, a data field chosen in the cell's list, Delete row, OK.
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/tests/grid_window_class.h"
#include "app/objectpages/tests/dialog_test_steps.h"
#include "app/objectpages/element_services.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/phi/phi_fields.h"
#include "app/objectpages/task/field_mapping_page.h"
#include "app/objectpages/task/page_grid.h"

#include "app/base/form_control.h"
#include "app/base/org_values.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

HWND MappingTestPage(const char* name) {
    const std::vector<HWND> pages = ObjectDialogPages();
    const std::vector<std::string> names = ObjectDialogPageTemplates();
    for (size_t i = 0; i < pages.size(); ++i)
        if (names[i] == name) return pages[i];
    return 0;
}

// A user on the page's grid: clicks, the list of a cell, the texts painted.
struct MappingGridUser {
    HWND grid = 0;
    const PageGrid* g = nullptr;

    int32_t value(size_t offset) const { return bytes::load_i32(g->definition, offset); }
    HWND editor() const { return static_cast<HWND>(value(56)); }
    void click(int32_t row, int32_t column) const {
        const int x = bytes::load_i32(g->columns, static_cast<size_t>(column) * 81 + 4) + 4;
        const int y = value(8) + (row - value(32)) * value(12) + value(12) / 2;
        SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    std::vector<std::string> openList() const {
        SendMessageA(editor(), WM_KEYUP, VK_RETURN, 0);
        std::vector<std::string> names;
        HWND list = static_cast<HWND>(value(60));
        for (LRESULT i = 0; list && i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
            char text[256] = {};
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            names.push_back(text);
        }
        return names;
    }
    void choose(int32_t row, const std::string& name) const {
        click(row, 2);
        openList();
        HWND list = static_cast<HWND>(value(60));
        ASSERT_NE(list, 0u) << name;
        const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_GE(at, 0) << name << " is not offered";
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(grid, WM_COMMAND, MAKEWPARAM(111, LBN_SELCHANGE), static_cast<LPARAM>(list));
    }
    // Each shown row's five cells joined by "|".
    std::vector<std::string> shownRows(int32_t rows) const {
        InvalidateRect(grid, nullptr, TRUE);
        UpdateWindow(grid);
        std::vector<std::string> out;
        HGLOBAL block = static_cast<HGLOBAL>(value(64));
        const auto* texts = static_cast<const char*>(GlobalLock(block));
        EXPECT_GE(value(0), rows) << "rows shown";
        for (int32_t r = 0; texts && r < std::min(rows, value(0)); ++r) {
            std::string row;
            for (int32_t c = 0; c < 5; ++c) row += std::string(c ? "|" : "") + (texts + (static_cast<size_t>(r) * 6 + c) * 250);
            out.push_back(row);
        }
        if (texts) GlobalUnlock(block);
        return out;
    }
};

std::vector<uint8_t> MappingDataField(int32_t key, const char* name, uint8_t type) {
    std::vector<uint8_t> r(348, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_padded(r.data(), 4, 36, name);
    r[40] = type;
    return r;
}

class FieldMappingTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        RegisterGridWindowClasses();
        createSmallOrganisation();
        ResetObjectDialogHostForTest();
        ResetFormControlForTests();
        ASSERT_NE(newProcess("Mapping", 3), 0);
        // Data fields: Customer Char, Amount Int, Due Date Date; parameters Cust In Char, Amt In
        // Int, Note In Char (no mapping).
        for (const auto& [key, name, type] : std::vector<std::tuple<int32_t, const char*, uint8_t>>{
                 {901, "Customer", 0}, {902, "Amount", 1}, {903, "Due Date", 9}, {911, "Cust In", 0}, {912, "Amt In", 1}, {913, "Note In", 0}})
            ASSERT_EQ(addOrgRecord(58, MappingDataField(key, name, type)), 0);
        std::vector<uint8_t> operation(218, 0);
        bytes::store_i32(operation.data(), 0, 900);
        bytes::store_padded(operation.data(), 4, 36, "Billing");
        ASSERT_EQ(addOrgRecord(3, operation), 0);
        // {key, parameter, direction, mark}: Cust In is an output, so Amt In comes first.
        for (const auto& p : std::vector<std::vector<int32_t>>{{1, 911, 2, 1}, {2, 912, 1, 1}, {3, 913, 1, 0}}) {
            std::vector<uint8_t> r(27, 0);
            bytes::store_i32(r.data(), 0, p[0]);
            bytes::store_i32(r.data(), 4, 900);
            bytes::store_i32(r.data(), 8, p[1]);
            bytes::store_i32(r.data(), 12, p[2]);
            r[18] = static_cast<uint8_t>(p[3]);
            ASSERT_EQ(addOrgRecord(60, r), 0);
        }
        // The task element, its operation at 563 and application at 412.
        std::vector<uint8_t> task(667, 0);
        bytes::store_i32(task.data(), 4, 40);
        bytes::store_padded(task.data(), 12, 235, "Send Bill");
        task[350] = 1;
        bytes::store_i32(task.data(), 412, 900);
        bytes::store_i32(task.data(), 563, 900);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, task.data()).status, 0);
        // Connectors first, then phi B (use 32), the task, phi A (use 31).
        const auto add = [](uint8_t kind, int32_t x1, int32_t x2, int32_t object) {
            AddDiagramShape(kind, x1, kind == 7 ? 120 : 100, x2, kind == 7 ? 120 : 140, object);
        };
        const auto count = [] { return FindRepoTable(kDiagramTable)->liveCount; };
        add(7, 168, 300, 51);
        add(7, 368, 500, 52);
        ProcessSlots().currentDiagram.lastConnector = count() - 1;
        add(6, 100, 168, 32);
        taskIndex_ = count();
        add(1, 300, 368, 40);
        add(6, 500, 568, 31);
        ProcessSlots().currentDiagram.elementCount = count();
        // Phi A carries Amount then Customer; phi B Amount and Due Date.
        for (const auto& f : std::vector<std::vector<int32_t>>{{1, 31, 901, 1}, {2, 31, 902, 0}, {3, 32, 902, 0}, {4, 32, 903, 1}}) {
            std::vector<uint8_t> r(44, 0);
            for (size_t i = 0; i < 4; ++i) bytes::store_i32(r.data(), i * 4, f[i]);
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 62, 1, 1, r.data()).status, 0);
        }
        OrgValues().editingMode = 2;
    }
    void TearDown() override {
        ResetObjectDialogHostForTest();
        ResetFormControlForTests();
        OrgValues().editingMode = 0;
        OrganisationFixture::TearDown();
    }
    // The task dialog on the task with its Mapping tab shown; `command` ends it. OK is the page's own
    // save, then Cancel, so that only what this page stores is stored.
    void runMapping(const std::function<void(HWND page, const MappingGridUser& user)>& drive, int command = 1) {
        presenter_->onDialog("SAMPLES", [&](HWND host) {
            const std::vector<std::string> names = ObjectDialogPageTemplates();
            const auto at = std::find(names.begin(), names.end(), "MAPFIELD") - names.begin();
            SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(at), 0);
            HWND page = MappingTestPage("MAPFIELD");
            ASSERT_NE(page, 0u);
            HWND grid = GetDlgItem(page, 9003);
            ASSERT_NE(FindPageGrid(grid), nullptr);
            drive(page, MappingGridUser{grid, FindPageGrid(grid)});
            if (command == 1 && IsWindow(page) && validate(page) == 0) {
                int refused = -1;
                SendMessageA(page, 1175, 1, reinterpret_cast<LPARAM>(&refused));
                EXPECT_EQ(refused, 0);
            }
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        int32_t state = 1, key = 40, high = 0;
        OpenObjectPropertyDialog(0, 1, &state, &key, &high, taskIndex_);
    }
    static int validate(HWND page) {
        int refused = -1;
        SendMessageA(page, 1174, 0, reinterpret_cast<LPARAM>(&refused));
        return refused;
    }
    // The stored mappings of the task: {key, parameter, data field, application}, by key.
    static std::vector<std::vector<int32_t>> stored() {
        std::vector<std::vector<uint8_t>> found;
        FindRecordsLocked(63, 1, 40, found);
        std::vector<std::vector<int32_t>> out;
        for (const auto& f : found)
            out.push_back({bytes::load_i32(f.data(), 0), bytes::load_i32(f.data(), 8), bytes::load_i32(f.data(), 12), bytes::load_i32(f.data(), 16)});
        std::sort(out.begin(), out.end());
        return out;
    }

    // The task fed by phi B and feeding phi A and then `fillers` phis without fields, drawn anew
    // `dy` pixels down; what was drawn before is no shape any more.
    void redraw(int fillers, int32_t dy) {
        {
            ElementArray array;
            for (int32_t i = 35; i < array.count(); ++i) array.at(i)[diagram_element::kKind] = 100;
        }
        const auto count = [] { return FindRepoTable(kDiagramTable)->liveCount; };
        AddDiagramShape(7, 168, 120 + dy, 300, 120 + dy, 51);
        AddDiagramShape(7, 368, 120 + dy, 500, 120 + dy, 52);
        for (int k = 0; k < fillers; ++k) AddDiagramShape(7, 368, 100 + dy + k % 40, 500, 210 + dy + 30 * k, 2000 + k);
        ProcessSlots().currentDiagram.lastConnector = count() - 1;
        AddDiagramShape(6, 100, 100 + dy, 168, 140 + dy, 32);
        taskIndex_ = count();
        AddDiagramShape(1, 300, 100 + dy, 368, 140 + dy, 40);
        AddDiagramShape(6, 500, 100 + dy, 568, 140 + dy, 31);
        for (int k = 0; k < fillers; ++k) AddDiagramShape(6, 500, 200 + dy + 30 * k, 568, 220 + dy + 30 * k, 1000 + k);
        ProcessSlots().currentDiagram.elementCount = count();
    }

    int32_t taskIndex_ = 0;
};

TEST_F(FieldMappingTest, ParametersAreMappedToTheConnectedPhisFieldsCheckedAndStored) {
    std::vector<std::string> offered, before;
    int refusedEmpty = -1;
    runMapping([&](HWND page, const MappingGridUser& user) {
        before = user.shownRows(3);
        user.click(0, 2);
        offered = user.openList();
        SendMessageA(user.grid, WM_COMMAND, MAKEWPARAM(111, LBN_KILLFOCUS), 0);
        refusedEmpty = validate(page);
    }, 2);
    // The parameters that take a mapping, by direction; unmapped rows are bad.
    EXPECT_EQ(before, (std::vector<std::string>{"Amt In|Int|||x", "Cust In|Char|||x", "||||"}));
    // Phi A's fields by position (downstream first), then phi B's, each field once.
    EXPECT_EQ(offered, (std::vector<std::string>{" ", "Amount", "Customer", "Due Date"}));
    EXPECT_EQ(refusedEmpty, 1);
    ASSERT_FALSE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->boxes().back().text, "A marked entry names a field that does not fit here. Please correct or delete it.");  // 1189

    struct Case {
        std::vector<std::pair<int32_t, std::string>> chosen;  // {row, data field}
        int refused;
        std::string row1;
    } cases[] = {
        {{{0, "Amount"}, {1, "Due Date"}}, 1, "Cust In|Char|Due Date|Date|x"},  // another type: 1189
        {{{0, "Amount"}, {1, "Customer"}, {3, "Amount"}}, 1, "Cust In|Char|Customer|Char|"},  // after the end: 117
    };
    for (const Case& c : cases) {
        presenter_->clear();
        int refused = -1;
        std::vector<std::string> rows;
        runMapping([&](HWND page, const MappingGridUser& user) {
            for (const auto& [row, name] : c.chosen) user.choose(row, name);
            rows = user.shownRows(2);
            refused = validate(page);
        }, 2);
        EXPECT_EQ(refused, c.refused);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], "Amt In|Int|Amount|Int|");
        EXPECT_EQ(rows[1], c.row1);
        ASSERT_FALSE(presenter_->boxes().empty());
    }
    EXPECT_EQ(presenter_->boxes().back().text,
              "The list has an empty row between its entries, or an entry that can no longer be chosen. Please correct it.");
    EXPECT_TRUE(stored().empty());  // Cancel stores nothing

    presenter_->clear();
    runMapping([&](HWND, const MappingGridUser& user) {
        user.choose(0, "Amount");
        user.choose(1, "Customer");
    });
    EXPECT_TRUE(presenter_->boxes().empty()) << presenter_->boxes().front().text;
    const auto first = stored();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0][1], 912);
    EXPECT_EQ(first[0][2], 902);
    EXPECT_EQ(first[0][3], 900);
    EXPECT_EQ(first[1][1], 911);
    EXPECT_EQ(first[1][2], 901);

    // Shown again: the mapped parameters are not added twice; Delete row on the first row takes
    // its mapping along and the change list notes the data field it mapped.
    std::vector<std::string> again;
    ProcessBlockOf(CurrentProcessId())->changes.entries.clear();
    runMapping([&](HWND page, const MappingGridUser& user) {
        again = user.shownRows(3);
        user.click(0, 0);
        SendMessageA(page, WM_COMMAND, 142, 0);
    });
    EXPECT_EQ(again, (std::vector<std::string>{"Amt In|Int|Amount|Int|", "Cust In|Char|Customer|Char|", "||||"}));
    // The deleted parameter is the operation's again when the page is next shown, unmapped.
    const auto second = stored();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], first[1]);  // kept under its key
    EXPECT_EQ(ProcessBlockOf(CurrentProcessId())->changes.entries, (std::vector<int32_t>{21, 902}));
}

// OK on the bare task in editing mode 2, where no page of the set holds the task definitions
// loaded: the new definition of its name is added and written back, and nothing is refused.
TEST_F(FieldMappingTest, OkStoresTheBareTaskWithANewDefinition) {
    bool closedByOk = false;
    presenter_->onDialog("SAMPLES", [&](HWND host) {
        SendMessageA(host, WM_COMMAND, 1, 0);
        closedByOk = ObjectDialogPages().empty() || !IsWindow(ObjectDialogPages().front());
        if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
    });
    int32_t state = 1, key = 40, high = 0;
    OpenObjectPropertyDialog(0, 1, &state, &key, &high, taskIndex_);
    std::vector<std::string> boxes;
    for (const auto& box : presenter_->boxes()) boxes.push_back(box.text);
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_TRUE(closedByOk);
    std::vector<std::vector<uint8_t>> element;
    ASSERT_TRUE(FindRecordsLocked(15, 1, 40, element));
    ASSERT_EQ(element.size(), 1u);
    const int32_t definition = bytes::load_i32(element[0].data(), 8);
    ASSERT_NE(definition, 0);
    std::vector<std::vector<uint8_t>> stored;
    ASSERT_TRUE(FindRecordsLocked(10, 0, definition, stored));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(bytes::load_trimmed(stored[0].data(), 5, 236), "Send Bill");
    EXPECT_EQ(stored[0][4], 1);
}

// "O&peration" runs the application sheet on the task's application (900) and keeps the rows.
TEST_F(FieldMappingTest, TheOperationButtonRunsTheApplicationSheetOfTheTasksApplication) {
    static std::vector<int32_t> applications;
    applications.clear();
    ProcessPageSheets sheets;
    sheets.showApplicationsSheet = [](HWND, int32_t application) {
        applications.push_back(application);
        return 0;
    };
    const ProcessPageSheets before = SetProcessPageSheets(sheets);
    std::vector<std::string> rows;
    runMapping([&](HWND page, const MappingGridUser& user) {
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(8252, BN_CLICKED), 0);
        rows = user.shownRows(3);
    }, 2);
    SetProcessPageSheets(before);
    EXPECT_EQ(applications, std::vector<int32_t>{900});
    EXPECT_EQ(rows, (std::vector<std::string>{"Amt In|Int|||x", "Cust In|Char|||x", "||||"}));
}

TEST_F(FieldMappingTest, StoringMappingsKeepsListedKeysAndNotesChangedDataFields) {
    struct Entry {
        int32_t key, parameter, field;
    };
    const auto store = [](std::vector<Entry> entries) {
        std::vector<uint8_t> list(entries.size() * 28 + 28, 0);
        for (size_t i = 0; i < entries.size(); ++i) {
            bytes::store_i32(list.data(), i * 28, entries[i].key);
            bytes::store_i32(list.data(), i * 28 + 8, entries[i].parameter);
            bytes::store_i32(list.data(), i * 28 + 12, entries[i].field);
        }
        ProcessBlockOf(CurrentProcessId())->changes.entries.clear();
        EXPECT_EQ(StoreFieldMappings(40, list.data(), static_cast<int32_t>(entries.size())), 0);
        return bytes::load_i32(list.data(), 0);
    };
    const int32_t key = store({{0, 911, 901}, {0, 912, 902}});
    ASSERT_NE(key, 0);
    EXPECT_EQ(stored().size(), 2u);
    // The first kept with another data field (its former one noted), the second dropped (noted),
    // a key of no mapping of this task stored as a new mapping.
    store({{key, 911, 903}, {7777, 913, 901}});
    const auto after = stored();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], (std::vector<int32_t>{key, 911, 903, 0}));
    EXPECT_NE(after[1][0], 7777);
    EXPECT_EQ(after[1][1], 913);
    const std::vector<int32_t> changes = ProcessBlockOf(CurrentProcessId())->changes.entries;
    EXPECT_EQ(changes, (std::vector<int32_t>{21, 902, 21, 901}));
}

TEST_F(FieldMappingTest, DataFieldReadersGiveLengthsRecordsAndThePickList) {
    std::vector<uint8_t> text = MappingDataField(920, "Remark", 0);
    bytes::store_i32(text.data(), 122, 80);
    text[121] = 0;
    std::vector<uint8_t> hidden = MappingDataField(921, "Hidden", 0);
    hidden[121] = 1;
    ASSERT_EQ(addOrgRecord(58, text), 0);
    ASSERT_EQ(addOrgRecord(58, hidden), 0);
    struct Case {
        int32_t key, length;
    } cases[] = {{920, 80}, {902, 0}, {999, 0}};
    for (const Case& c : cases) EXPECT_EQ(GetDataFieldTextLength(c.key), c.length) << c.key;
    uint8_t record[348];
    std::fill(std::begin(record), std::end(record), 0xEE);
    ReadDataFieldRecord(record, 920);
    EXPECT_EQ(std::vector<uint8_t>(record, record + 348), text);
    ReadDataFieldRecord(record, 999);
    EXPECT_TRUE(std::all_of(std::begin(record), std::end(record), [](uint8_t b) { return b == 0; }));
    PageGrid grid;
    EXPECT_EQ(FillDataFieldPickList(grid, 4), 8);  // blank, the six fields, Remark; not Hidden
    ASSERT_EQ(grid.lists[4].size(), 8u);
    EXPECT_EQ(grid.lists[4][0].key, 0);
    EXPECT_EQ(grid.lists[4][1].name, "Customer");
    EXPECT_EQ(grid.lists[4][7].key, 920);
    EXPECT_TRUE(std::none_of(grid.lists[4].begin(), grid.lists[4].end(), [](const PageGridEntry& e) { return e.key == 921; }));
    ReleasePageGrid(grid);
}

// The data fields of every phi connected to the task are offered, however many phis there are (an
// imported shape may carry more connectors than a drawn one): phi B, fed last, comes 60th, 61st,
// 80th, and a mapping to its Due Date is offered and not marked.
TEST_F(FieldMappingTest, ManyConnectedPhis_TheLastPhisFieldsAreOffered) {
    int32_t dy = 1000;
    for (const int phis : {3, 60, 61, 80}) {
        SCOPED_TRACE(std::to_string(phis) + " phis");
        redraw(phis - 2, dy);
        dy += 30 * phis + 400;
        std::vector<std::string> offered, rows;
        runMapping([&](HWND, const MappingGridUser& user) {
            user.click(0, 2);
            offered = user.openList();
            SendMessageA(user.grid, WM_COMMAND, MAKEWPARAM(111, LBN_KILLFOCUS), 0);
            user.choose(1, "Customer");
            user.choose(0, "Amount");
            rows = user.shownRows(2);
        }, 2);
        EXPECT_EQ(offered, (std::vector<std::string>{" ", "Amount", "Customer", "Due Date"}));
        EXPECT_EQ(rows, (std::vector<std::string>{"Amt In|Int|Amount|Int|", "Cust In|Char|Customer|Char|"}));
    }
}

}  // namespace
