// The data mapping page over a small diagram: task "Order Entry" -> phi -> task "Ship Order". Order
// Entry's output structure OrderOut holds Customer (Char), Amount (Int) and Lines (Char, 3 of them);
// Ship Order's input structure ShipIn holds CustName (Char), Total (Int) and LinesIn (Char, 3). The
// page is driven as a user drives it: a cell clicked, a field double-clicked in the field tree, a
// combo changed, a value typed, OK.
#include "app/objectpages/tests/grid_window_class.h"
#include "app/objectpages/tests/dialog_test_steps.h"

#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/testing/field_tree_driver.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/phi/data_mapping_rows.h"
#include "app/objectpages/phi/phi_pages.h"
#include "app/objectpages/task/page_grid.h"

#include "app/base/form_control.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/named_record_checks.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The two lists run in parallel, so the index of a template name is also the index of its page. A
// name that is not among the open dialog's pages gives 0, which the callers assert against.
HWND DataMappingTestPage(const char* name) {
    const std::vector<HWND> pages = ObjectDialogPages();
    const std::vector<std::string> names = ObjectDialogPageTemplates();
    for (size_t i = 0; i < pages.size(); ++i)
        if (names[i] == name) return pages[i];
    return 0;
}

// The list is read entry by entry in the order the combo shows it. CB_GETLBTEXT takes no buffer
// size, so an entry must stay below 256 characters; a control id the page lacks gives an empty
// list.
std::vector<std::string> ComboTexts(HWND page, int id) {
    std::vector<std::string> out;
    for (LRESULT i = 0; i < SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0); ++i) {
        char text[256] = {};
        SendDlgItemMessageA(page, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

// A text longer than 255 characters comes back cut; a missing control gives an empty string.
std::string ItemTextOf(HWND page, int id) {
    char text[256] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
}

// A user on the page: grid clicks, the field tree's double clicks, the painted rows.
struct DataMappingUser {
    // The handles and the grid pointer belong to the open dialog, so a test copies what it wants
    // to check into its own variables before the dialog ends.
    HWND page = 0;
    HWND grid = 0;
    const PageGrid* g = nullptr;

    // Reads a 32-bit value of the grid's definition by byte offset. The helpers below use 0 as the
    // row count, 4 as the column count, 8 as the top of the first row, 12 as the row height, 32 as
    // the row shown first, 56 as the edit window and 64 as the text block. The value is read
    // afresh at each call, so a change of the column count is seen at once.
    int32_t value(size_t offset) const { return bytes::load_i32(g->definition, offset); }
    // Aims 4 pixels inside the column's left edge, taken from its 81-byte descriptor, and at the
    // middle of the row. With a top of 20, a row height of 16 and row 0 shown first, row 2 is hit
    // at y = 20 + 32 + 8 = 60. Nothing scrolls here, so the row must already be in view.
    void click(int32_t row, int32_t column) const {
        const int x = bytes::load_i32(g->columns, static_cast<size_t>(column) * 81 + 4) + 4;
        const int y = value(8) + (row - value(32)) * value(12) + value(12) / 2;
        SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // Clicks the tree's line of the field (its name after the depth's indent; a whole array is its
    // group line "Name []").
    void pickInTree(const std::string& line) const {
        // A failed assertion leaves this helper but not its caller, so the test goes on with the
        // cell unfilled and its later checks fail as well.
        ASSERT_NE(GetDlgItem(page, 8003), 0u);
        ASSERT_TRUE(field_tree_driver::ChooseLine(tree_kind::DataFields, line)) << line << " is not offered";
    }
    // Column 1 takes the source and column 2 the target. The click has to come first, as it
    // selects the cell that the choice in the tree then fills. An empty string leaves that side of
    // the row as it is, which is how half rows are made.
    void pick(int32_t row, const std::string& source, const std::string& target) const {
        if (!source.empty()) {
            click(row, 1);
            pickInTree(source);
        }
        if (!target.empty()) {
            click(row, 2);
            pickInTree(target);
        }
    }
    // Column 3 is there when the grid has four columns. The edit window's handle is read after the
    // click, and its whole text is replaced, so an empty string clears the initial value.
    void type(int32_t row, const char* text) const {
        click(row, 3);
        SetWindowTextA(static_cast<HWND>(value(56)), text);
    }
    // Each shown row's cells joined by "|".
    std::vector<std::string> shownRows(int32_t rows) const {
        // UpdateWindow paints before it returns, so the text block is read after the grid has
        // drawn its present rows.
        InvalidateRect(grid, nullptr, TRUE);
        UpdateWindow(grid);
        std::vector<std::string> out;
        const int32_t columns = value(4);
        HGLOBAL block = static_cast<HGLOBAL>(value(64));
        const auto* texts = static_cast<const char*>(GlobalLock(block));
        for (int32_t r = 0; texts && r < std::min(rows, value(0)); ++r) {
            std::string row;
            // A row takes one cell more in the block than the grid has columns, and each cell is
            // 250 bytes. With 3 columns, cell 2 of row 1 therefore starts at (1 * 4 + 2) * 250 =
            // 1500. Column 0 is the mark, so a refused row begins with "x" and a good one with an
            // empty cell.
            for (int32_t c = 0; c < columns; ++c)
                row += std::string(c ? "|" : "") + (texts + (static_cast<size_t>(r) * (columns + 1) + c) * 250);
            out.push_back(row);
        }
        if (texts) GlobalUnlock(block);
        return out;
    }
};

// Builds a field record for table 58. In this fixture type 0 is Char, 1 is Int and 4 a structure,
// and kind 3 is a system field. The dimension given here is the field's own; the size of an array
// inside a structure is kept in the member record instead.
std::vector<uint8_t> DataMappingField(int32_t key, const char* name, uint8_t type, uint8_t kind = 0, int32_t dimension = 0) {
    std::vector<uint8_t> r(348, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_padded(r.data(), 4, 36, name);
    r[40] = type;
    bytes::store_i32(r.data(), 113, dimension);
    r[121] = kind;
    return r;
}

// Gives each test the same small diagram and two ways into the mapping page: runPhi opens it from
// the phi, runTask from Ship Order. Both take a callback that acts as the user while the dialog is
// up. What was saved is then read back from the repository with storedMappings, independently of
// the page.
class DataMappingPageTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        RegisterGridWindowClasses();
        createSmallOrganisation();
        // Dialog host and form control keep state outside the fixture, so they are reset here and
        // again in TearDown.
        ResetObjectDialogHostForTest();
        ResetFormControlForTests();
        const int32_t process = newProcess("Data Flow", 3);
        ASSERT_NE(process, 0);
        ASSERT_EQ(SelectCurrentProcess(process), 0);
        // {key, name, type, kind, own dimension}
        for (const auto& [key, name, type, kind, dimension] : std::vector<std::tuple<int32_t, const char*, uint8_t, uint8_t, int32_t>>{
                 {801, "OrderOut", 4, 0, 0}, {802, "ShipIn", 4, 0, 0}, {803, "Defaults", 4, 2, 0},
                 {901, "Customer", 0, 0, 0}, {902, "Amount", 1, 0, 0}, {905, "Lines", 0, 0, 0},
                 {911, "CustName", 0, 0, 0}, {912, "Total", 1, 0, 0}, {915, "LinesIn", 0, 0, 0},
                 {920, "Clerk", 0, 3, 0}, {930, "Stamp", 0, 3, 4}})
            ASSERT_EQ(addOrgRecord(58, DataMappingField(key, name, type, kind, dimension)), 0);
        // Members {key, structure, field, position, dimension}.
        for (const auto& m : std::vector<std::vector<int32_t>>{{1, 801, 901, 1, 0}, {2, 801, 902, 2, 0}, {3, 801, 905, 3, 3},
                                                                {4, 802, 911, 1, 0}, {5, 802, 912, 2, 0}, {6, 802, 915, 3, 3}}) {
            // The array size of a member goes to byte 57. Lines and LinesIn get 3 there although
            // their field records say 0, so indexes 0 to 2 are valid for them.
            std::vector<uint8_t> r(222, 0);
            for (size_t i = 0; i < 4; ++i) bytes::store_i32(r.data(), i * 4, m[i]);
            bytes::store_i32(r.data(), 57, m[4]);
            ASSERT_EQ(addOrgRecord(59, r), 0);
        }
        // The tasks: Order Entry (40) puts out OrderOut; Ship Order (41) takes in ShipIn.
        for (const auto& [key, name, input, output] : std::vector<std::tuple<int32_t, const char*, int32_t, int32_t>>{
                 {40, "Order Entry", 0, 801}, {41, "Ship Order", 802, 801}}) {
            std::vector<uint8_t> task(667, 0);
            bytes::store_i32(task.data(), 4, key);
            bytes::store_padded(task.data(), 12, 235, name);
            bytes::store_text(task.data(), 248, 3, "00");
            task[350] = 1;
            // Byte 379 holds the input structure and byte 404 the output structure. Ship Order has
            // both, 802 and 801, which lets its own page map between them.
            bytes::store_i32(task.data(), 379, input);
            bytes::store_i32(task.data(), 404, output);
            // Application 900 has no structures of its own in table 60 until the task page test
            // adds them, so in the other tests Ship Order keeps the ones given here.
            if (key == 41) bytes::store_i32(task.data(), 412, 900);
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, task.data()).status, 0);
        }
        // The phi and its use 31.
        std::vector<uint8_t> phi(122, 0);
        bytes::store_padded(phi.data(), 4, 36, "Order");
        ASSERT_EQ(AddNamedRecordTable12(phi.data()), 0);
        ASSERT_EQ(addOrgRecord(12, phi), 0);
        std::vector<uint8_t> use(126, 0);
        bytes::store_i32(use.data(), 0, 31);
        // The phi record was made without a key, so byte 0 is read after the two add calls and the
        // use refers to the key found there.
        bytes::store_i32(use.data(), 4, bytes::load_i32(phi.data(), 0));
        bytes::store_padded(use.data(), 8, 36, "Order");
        bytes::store_text(use.data(), 44, 3, "00");
        use[47] = '0';
        bytes::store_i32(use.data(), 66, 1);
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 16, use.data()), 0);
        // Connectors first, each with its link record (mark 0), then Order Entry, the phi, Ship Order.
        const auto add = [](uint8_t kind, int32_t x1, int32_t x2, int32_t object) {
            // Connectors (kind 7) are level lines at y 120, the middle of the shapes, which reach
            // from 100 to 140. Their ends meet the shapes' edges: 168 is the right side of Order
            // Entry and 300 the left side of the phi.
            AddDiagramShape(kind, x1, kind == 7 ? 120 : 100, x2, kind == 7 ? 120 : 140, object);
        };
        const auto count = [] { return FindRepoTable(kDiagramTable)->liveCount; };
        add(7, 168, 300, 51);
        add(7, 368, 500, 52);
        // The connectors must form the front part of the table, since this index marks where they
        // end and the elements begin.
        ProcessSlots().currentDiagram.lastConnector = count() - 1;
        add(1, 100, 168, 40);
        // Taken before the phi is added, the count is the index the phi is about to get. Ship
        // Order follows directly, so it is found at phiIndex_ + 1, which runTask relies on.
        phiIndex_ = count();
        add(6, 300, 368, 31);
        add(1, 500, 568, 41);
        ProcessSlots().currentDiagram.elementCount = count();
        for (const auto& [key, source, target] : std::vector<std::tuple<int32_t, int32_t, int32_t>>{{51, 40, 31}, {52, 31, 41}}) {
            std::vector<uint8_t> link(137, 0);
            // The link keys 51 and 52 are the object keys of the two connectors drawn above, and
            // source and target are the objects those connectors join.
            bytes::store_i32(link.data(), 0, key);
            bytes::store_i32(link.data(), 12, source);
            bytes::store_i32(link.data(), 20, target);
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 1, link.data()).status, 0);
        }
    }
    void TearDown() override {
        ResetObjectDialogHostForTest();
        ResetFormControlForTests();
        // The integration mode test sets this to 6; without the reset a later test would open its
        // pages in that mode.
        OrgValues().editingMode = 0;
        OrganisationFixture::TearDown();
    }
    // The phi dialog on the phi shape with its Data Flow tab shown; `command` ends it (OK 1).
    void runPhi(const std::function<void(HWND host, const DataMappingUser& user)>& drive, int command = 1) {
        // The callback is registered first because the open call at the end of this method is what
        // brings the dialog up and runs it.
        presenter_->onDialog("SAMPLESPHI", [&](HWND host) {
            const std::vector<std::string> names = ObjectDialogPageTemplates();
            // If the template is missing, the position equals the number of names; the page lookup
            // that follows then gives 0 and the assertion stops the callback.
            const auto at = std::find(names.begin(), names.end(), "MAPPHNorvik") - names.begin();
            SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(at), 0);
            HWND page = DataMappingTestPage("MAPPHNorvik");
            ASSERT_NE(page, 0u);
            HWND grid = GetDlgItem(page, 9002);
            ASSERT_NE(FindPageGrid(grid), nullptr);
            drive(host, DataMappingUser{page, grid, FindPageGrid(grid)});
            // An accepted command destroys the host, a refused OK leaves it standing. The Cancel
            // after it ends the dialog in that second case, so a test with a refused page cannot
            // hang.
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, static_cast<WPARAM>(command), 0);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        // The dialog is told the shape by its index in the diagram and the object by the key of
        // the phi's use, 31; both must name the same phi.
        ObjectDialogWorkingData().elementIndex = phiIndex_;
        int32_t key = 31;
        OpenPhiObjectDialog(0, 1, &key, 6);
    }
    // The task dialog on Ship Order with its Data tab shown; the page's own save, then Cancel (the
    // bare element record here is not one the general page would store).
    void runTask(const std::function<void(const DataMappingUser& user)>& drive) {
        presenter_->onDialog("SAMPLES", [&](HWND host) {
            const std::vector<std::string> names = ObjectDialogPageTemplates();
            const auto at = std::find(names.begin(), names.end(), "MAPTSKNorvik") - names.begin();
            SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(at), 0);
            HWND page = DataMappingTestPage("MAPTSKNorvik");
            ASSERT_NE(page, 0u);
            if (!IsWindowVisible(page)) {
                // The bare task here does not pass the general page of every mode: the page is
                // shown as the host shows a tab.
                ShowWindow(page, SW_SHOW);
                SendMessageA(page, 1177, 0, 0);
            }
            HWND grid = GetDlgItem(page, 9002);
            ASSERT_NE(FindPageGrid(grid), nullptr);
            drive(DataMappingUser{page, grid, FindPageGrid(grid)});
            // The page is checked once more after the callback and saves when the check gives 0. A
            // test that wants nothing stored can leave a refused row behind. The reply starts at
            // -1, so a page that does not answer message 1175 fails the expectation.
            if (IsWindow(page) && validate(page) == 0) {
                int refused = -1;
                SendMessageA(page, 1175, 1, reinterpret_cast<LPARAM>(&refused));
                EXPECT_EQ(refused, 0);
            }
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        int32_t state = 1, key = 41, high = 0;
        OpenObjectPropertyDialog(0, 1, &state, &key, &high, phiIndex_ + 1);
    }
    // The page answers message 1174 through the pointer: 0 for accepted, 1 for refused. The start
    // value -1 remains when nobody answers, so a page without a handler is not mistaken for one
    // that accepted.
    static int validate(HWND page) {
        int refused = -1;
        SendMessageA(page, 1174, 0, reinterpret_cast<LPARAM>(&refused));
        return refused;
    }
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would cause is
    // sent by hand. Without it the combo would show the new entry while the page still worked with
    // the old one.
    static void choose(HWND page, int combo, const char* text) {
        const LRESULT at = SendDlgItemMessageA(page, combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
        ASSERT_GE(at, 0) << text;
        SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(page, combo)));
    }
    // The stored mappings {source, target, no-rows flag, mode, global flag} with their path records
    // {row, side, position, field, index}.
    struct StoredMapping {
        std::vector<int32_t> head;
        std::vector<std::vector<int32_t>> paths;
    };
    // Collects the mappings of table 70 that start from the given object and, through the key in
    // byte 0 of each, their path records in table 71. For a mapping on the task page the task is
    // source and target at once, so it is found under its own key.
    static std::vector<StoredMapping> storedMappings(int32_t source) {
        std::vector<std::vector<uint8_t>> found;
        std::vector<StoredMapping> out;
        FindRecordsLocked(70, 2, source, found);
        for (const auto& m : found) {
            StoredMapping s;
            s.head = {bytes::load_i32(m.data(), 8), bytes::load_i32(m.data(), 12), m[60], m[61], m[62]};
            std::vector<std::vector<uint8_t>> paths;
            FindRecordsLocked(71, 1, bytes::load_i32(m.data(), 0), paths);
            for (const auto& p : paths)
                s.paths.push_back({bytes::load_i32(p.data(), 8), p[12], bytes::load_i32(p.data(), 13), bytes::load_i32(p.data(), 17),
                                   bytes::load_i32(p.data(), 57)});
            // Paths and mappings are both sorted, so the tests do not depend on the order in which
            // records were stored. Paths come by row and then by side, the source (0) before the
            // target (1); mappings come by their head values, so the Sink (target 0) precedes Ship
            // Order (41).
            std::sort(s.paths.begin(), s.paths.end());
            out.push_back(s);
        }
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.head < b.head; });
        return out;
    }

    // The phi fed by `tasks` tasks, Order Entry last, and feeding as many, Ship Order last, drawn
    // anew `dy` pixels down; what was drawn before is no shape any more. The other tasks (3000 on
    // before, 4000 on after) have no element record.
    void redrawBetween(int tasks, int32_t dy) {
        {
            ElementArray array;
            for (int32_t i = 35; i < array.count(); ++i) array.at(i)[diagram_element::kKind] = 100;
        }
        const auto count = [] { return FindRepoTable(kDiagramTable)->liveCount; };
        // Each further task lies 30 pixels below the one before it and is 20 high, which leaves a
        // gap of 10. With dy 1000, task k = 2 starts at 200 + 1000 + 60 = 1260.
        const auto top = [&](int k) { return 200 + dy + 30 * k; };
        // The end at the phi is spread over its 40-pixel side by the remainder, so it stays on the
        // shape for a high k too: k = 45 ends 5 pixels below the top. The other end meets the
        // middle of its task, 10 pixels below that task's top.
        for (int k = 0; k < tasks - 1; ++k) AddDiagramShape(7, 168, top(k) + 10, 300, 100 + dy + k % 40, 5000 + k);
        // Connectors 51 and 52 are drawn last on their sides and keep their keys, so the link
        // records written in SetUp still fit them.
        AddDiagramShape(7, 168, 120 + dy, 300, 120 + dy, 51);
        for (int k = 0; k < tasks - 1; ++k) AddDiagramShape(7, 368, 100 + dy + k % 40, 500, top(k) + 10, 6000 + k);
        AddDiagramShape(7, 368, 120 + dy, 500, 120 + dy, 52);
        ProcessSlots().currentDiagram.lastConnector = count() - 1;
        for (int k = 0; k < tasks - 1; ++k) AddDiagramShape(1, 100, top(k), 168, top(k) + 20, 3000 + k);
        AddDiagramShape(1, 100, 100 + dy, 168, 140 + dy, 40);
        phiIndex_ = count();
        AddDiagramShape(6, 300, 100 + dy, 368, 140 + dy, 31);
        AddDiagramShape(1, 500, 100 + dy, 568, 140 + dy, 41);
        // Ship Order's shape stands before these tasks to keep its place right after the phi, yet
        // its connector is the last one. The expected list has it at the end, so the order offered
        // is that of the connectors, not of the shapes.
        for (int k = 0; k < tasks - 1; ++k) AddDiagramShape(1, 500, top(k), 568, top(k) + 20, 4000 + k);
        ProcessSlots().currentDiagram.elementCount = count();
    }

    int32_t phiIndex_ = 0;
};

// The phi's lists of tasks before and after it hold every task joined to it, however many (an
// imported shape may carry more connectors than a drawn one): Order Entry and Ship Order, joined
// last, are offered with 60, 61 and 80 tasks on each side and map as with one.
TEST_F(DataMappingPageTest, APhiBetweenManyTasks_OffersTheTasksJoinedLast) {
    int32_t dy = 1000;
    for (const int tasks : {1, 60, 61, 80}) {
        SCOPED_TRACE(std::to_string(tasks) + " tasks on each side");
        redrawBetween(tasks, dy);
        // Moves the next drawing clear of this one. With 60 tasks the lowest shape ends at dy +
        // 1960, while the next drawing starts at dy + 2200 + 100.
        dy += 30 * tasks + 400;
        std::vector<std::string> sources, targets;
        std::string sourceName, targetName;
        runPhi([&](HWND, const DataMappingUser& user) {
            sources = ComboTexts(user.page, 92);
            targets = ComboTexts(user.page, 287);
            choose(user.page, 92, "Order Entry");
            choose(user.page, 287, "Ship Order");
            sourceName = ItemTextOf(user.page, 101);
            targetName = ItemTextOf(user.page, 102);
        }, 2);
        // A task without an element record is offered under its key as text, such as "3000". With
        // one task on each side the loops add nothing and the joined task comes first. The fixed
        // entries follow the joined tasks: Source on one side, Sink and Global Container on the
        // other.
        std::vector<std::string> wantSources, wantTargets;
        for (int k = 0; k < tasks - 1; ++k) wantSources.push_back(std::to_string(3000 + k));
        wantSources.insert(wantSources.end(), {"Order Entry", "Source"});
        for (int k = 0; k < tasks - 1; ++k) wantTargets.push_back(std::to_string(4000 + k));
        wantTargets.insert(wantTargets.end(), {"Ship Order", "Sink", "Global Container"});
        EXPECT_EQ(sources, wantSources);
        EXPECT_EQ(targets, wantTargets);
        EXPECT_EQ(sourceName, "OrderOut");
        EXPECT_EQ(targetName, "ShipIn");
    }
}

// Takes one dialog through a good row, a row of unlike types and a half row, and then to another
// target and back, before OK stores it. The callback gathers the results and the checks follow
// once the dialog has closed, since the controls are gone by then.
TEST_F(DataMappingPageTest, ThePhiPageMapsTheFieldsOfTheTaskBeforeToThoseOfTheTaskAfterAndStoresEveryPairShown) {
    std::vector<std::string> sources, targets, rows, rowsAfterReturn;
    std::string sourceName, targetName, cellText;
    int refusedTypes = -1, refusedHalfRow = -1, accepted = -1;
    std::vector<std::string> boxes;
    bool controlShown = false, controlChecked = false;
    runPhi([&](HWND, const DataMappingUser& user) {
        sources = ComboTexts(user.page, 92);
        targets = ComboTexts(user.page, 287);
        sourceName = ItemTextOf(user.page, 101);
        targetName = ItemTextOf(user.page, 102);
        // The link's mark is 0 in the fixture, which the page shows as a checked control connector
        // box.
        controlShown = IsWindowVisible(GetDlgItem(user.page, 123)) != 0;
        controlChecked = IsDlgButtonChecked(user.page, 123) == BST_CHECKED;
        user.pick(0, "    Customer", "    CustName");
        cellText = ItemTextOf(user.page, 111);
        // Int into Char: the row is marked.
        user.pick(1, "    Amount", "    LinesIn []");
        rows = user.shownRows(3);
        refusedTypes = validate(user.page);
        // Without the target the row is marked on a 3-column page too.
        user.click(1, 1);
        // Command 142 deletes the row clicked just before, so the next pick begins with an empty
        // row and does not inherit the refused target.
        SendMessageA(user.page, WM_COMMAND, 142, 0);
        user.pick(1, "    Amount", "");
        refusedHalfRow = validate(user.page);
        user.click(1, 1);
        SendMessageA(user.page, WM_COMMAND, 142, 0);
        // With the half row deleted, the good row and the spare empty one remain; an empty row is
        // no reason to refuse.
        accepted = validate(user.page);
        // To the Sink and back: the first pair comes back from the page's cache.
        choose(user.page, 287, "Sink");
        choose(user.page, 287, "Ship Order");
        rowsAfterReturn = user.shownRows(2);
        // Copied before OK is sent, so the count below covers the two refusals made on purpose and
        // nothing the closing dialog might add.
        for (const auto& box : presenter_->boxes()) boxes.push_back(box.text);
    });
    EXPECT_EQ(sources, (std::vector<std::string>{"Order Entry", "Source"}));
    EXPECT_EQ(targets, (std::vector<std::string>{"Ship Order", "Sink", "Global Container"}));
    EXPECT_EQ(sourceName, "OrderOut");
    EXPECT_EQ(targetName, "ShipIn");
    EXPECT_TRUE(controlShown);
    EXPECT_TRUE(controlChecked);
    EXPECT_EQ(cellText, "CustName");
    // The cells are mark, source and target, and "||" is the empty row kept below the filled ones.
    // A whole array appears by its bare name, without the brackets it has in the tree.
    EXPECT_EQ(rows, (std::vector<std::string>{"|Customer|CustName", "x|Amount|LinesIn", "||"}));
    EXPECT_EQ(refusedTypes, 1);
    EXPECT_EQ(refusedHalfRow, 1);
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(rowsAfterReturn, (std::vector<std::string>{"|Customer|CustName", "||"}));
    ASSERT_EQ(boxes.size(), 2u);
    // Both marked rows are refused with 1189.
    EXPECT_EQ(boxes[0], "A marked entry names a field that does not fit here. Please correct or delete it.");
    EXPECT_EQ(boxes[1], "A marked entry names a field that does not fit here. Please correct or delete it.");
    // Both pairs shown are stored: Order Entry to Ship Order with its row, to the Sink (0) with the
    // no-rows flag and no path records.
    const std::vector<StoredMapping> stored = storedMappings(40);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].head, (std::vector<int32_t>{40, 0, 1, 0, 0}));
    EXPECT_TRUE(stored[0].paths.empty());
    EXPECT_EQ(stored[1].head, (std::vector<int32_t>{40, 41, 0, 0, 0}));
    // Read as row 0, source side, position 0, Customer (901), then the same for the target with
    // CustName (911). The index -1 says that no single array element is meant. The structures
    // themselves are not part of the stored path.
    EXPECT_EQ(stored[1].paths, (std::vector<std::vector<int32_t>>{{0, 0, 0, 901, -1}, {0, 1, 0, 911, -1}}));
}

TEST_F(DataMappingPageTest, TheStoredMappingIsShownAgainAndAnUncheckedControlConnectorMarksTheLink) {
    runPhi([&](HWND, const DataMappingUser& user) {
        user.pick(0, "    Lines []", "    LinesIn []");
        // This sets the box without a notification, so the change reaches the link only because
        // the page reads the box when it saves.
        CheckDlgButton(user.page, 123, BST_UNCHECKED);
    });
    std::vector<std::string> rows;
    bool checked = true;
    // The second run ends with Cancel, so what it shows comes from the first run's save and it
    // stores nothing itself.
    runPhi([&](HWND, const DataMappingUser& user) {
        rows = user.shownRows(2);
        checked = IsDlgButtonChecked(user.page, 123) == BST_CHECKED;
    }, 2);
    EXPECT_EQ(rows, (std::vector<std::string>{"|Lines|LinesIn", "||"}));
    EXPECT_FALSE(checked);
    std::vector<std::vector<uint8_t>> link;
    ASSERT_TRUE(FindRecordsLocked(17, 0, 52, link));
    ASSERT_EQ(link.size(), 1u);
    // Link 52 joins the phi to Ship Order. It is still a single record, so unchecking the box
    // changed the mark of the existing link from 0 to 1 and added no second one.
    EXPECT_EQ(GetConnectionMark(phiIndex_, 41), 1);
}

TEST_F(DataMappingPageTest, TheTaskPageMapsItsOutputToItsInputWithInitialValuesOfTheTargetsType) {
    // The task's application declares ShipIn as input and Defaults as output.
    for (const auto& p : std::vector<std::vector<int32_t>>{{1, 900, 802, 1}, {2, 900, 803, 2}}) {
        std::vector<uint8_t> r(27, 0);
        // The last of the four values tells the use of the structure: 1 for the input, 2 for the
        // output.
        for (size_t i = 0; i < 4; ++i) bytes::store_i32(r.data(), i * 4, p[i]);
        ASSERT_EQ(addOrgRecord(60, r), 0);
    }
    // Emptied here so that the entries compared at the end come from this dialog and not from the
    // fixture's own additions.
    ProcessBlockOf(CurrentProcessId())->changes.entries.clear();
    std::string sourceName, targetName, output, longText;
    std::vector<std::string> inputs, rows;
    int refusedTriple = -1, refusedText = -1;
    std::vector<std::string> boxes;
    bool loopShown = true;
    runTask([&](const DataMappingUser& user) {
        sourceName = ItemTextOf(user.page, 101);
        targetName = ItemTextOf(user.page, 102);
        inputs = ComboTexts(user.page, 737);
        loopShown = IsWindowVisible(GetDlgItem(user.page, 12)) != 0;
        // Row 0 has a source, so the "Bob" typed next gives it two origins for one value. Clearing
        // the text makes the row good again, and the next refusal can then only come from row 1.
        user.pick(0, "    Customer", "    CustName");
        user.type(0, "Bob");
        refusedTriple = validate(user.page);
        user.type(0, "");
        user.pick(1, "", "    Total");
        // Total is an Int, so "abc" is refused as its initial value and "12" is taken.
        user.type(1, "abc");
        refusedText = validate(user.page);
        user.type(1, "12");
        // A long text is shown cut in its cell and whole in the page's text line.
        user.pick(2, "", "    CustName");
        user.type(2, "Customers of the northern sales region 7");
        EXPECT_EQ(validate(user.page), 0);
        rows = user.shownRows(4);
        // Leaving the edit cell and coming back makes the page fill its text line from the row, so
        // the check covers the kept text and not just the edit window.
        user.click(2, 2);
        user.click(2, 3);
        longText = ItemTextOf(user.page, 111);
        // Copied inside the callback because runTask checks the page again afterwards, and boxes
        // from that check are not to be counted.
        for (const auto& box : presenter_->boxes()) boxes.push_back(box.text);
        output = ItemTextOf(user.page, 738);
    });
    // Loop mode: the output structure is the source, the input structure the target.
    EXPECT_EQ(sourceName, "OrderOut");
    EXPECT_EQ(targetName, "ShipIn");
    // The blank entry stands for no structure. The others come in the order of their names, though
    // the fixture adds Defaults last.
    EXPECT_EQ(inputs, (std::vector<std::string>{" ", "Defaults", "OrderOut", "ShipIn"}));
    EXPECT_FALSE(loopShown);
    EXPECT_EQ(refusedTriple, 1);
    EXPECT_EQ(refusedText, 1);
    // The typed text has 40 characters and its cell shows the first 35. The fourth cell is the
    // initial value, so an empty row here is "|||", one separator more than on the phi page.
    EXPECT_EQ(rows, (std::vector<std::string>{"|Customer|CustName|", "||Total|12", "||CustName|Customers of the northern sales reg",
                                              "|||"}));
    EXPECT_EQ(longText, "Customers of the northern sales region 7");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "A row takes its value from a source or from an initial value, not both. Please clear one of them.");  // 1190
    EXPECT_EQ(boxes[1], FormatCatalogMessage(59, 0));
    // The application's structures replace the chosen ones, with warning 1197.
    EXPECT_EQ(boxes[2], "The application declares its own input and output structures. They replace the ones chosen here.");
    EXPECT_EQ(output, "Defaults");
    // The replacement reaches the working element record as well as the combo: Ship Order came in
    // with output 801 and now has 803.
    EXPECT_EQ(bytes::load_i32(ObjectDialogWorkingData().element, 404), 803);
    // The change list names 801, the output structure that was replaced, and not its successor
    // 803.
    EXPECT_EQ(ProcessBlockOf(CurrentProcessId())->changes.entries, (std::vector<int32_t>{21, 801}));
    const std::vector<StoredMapping> stored = storedMappings(41);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].head, (std::vector<int32_t>{41, 41, 0, 0, 0}));
    // Rows 1 and 2 have a target path alone, because their value is an initial text and not a
    // source field. That is allowed with four columns and refused with three.
    EXPECT_EQ(stored[0].paths, (std::vector<std::vector<int32_t>>{{0, 0, 0, 901, -1}, {0, 1, 0, 911, -1}, {1, 1, 0, 912, -1}, {2, 1, 0, 911, -1}}));
}

TEST_F(DataMappingPageTest, InIntegrationModeDefaultMapsTheInputToTheOutputOnThreeColumnsBesideTheLoopMapping) {
    // The mode must be set before the dialog opens, as the page decides by it whether the Default
    // box is offered.
    OrgValues().editingMode = 6;
    bool defaultShown = false, combosEnabledInDefault = true;
    int32_t loopColumns = 0, defaultColumns = 0, columnsBack = 0;
    std::string defaultSource, defaultTarget;
    std::vector<std::string> defaultRows, loopRows, defaultRowsAgain;
    runTask([&](const DataMappingUser& user) {
        defaultShown = IsWindowVisible(GetDlgItem(user.page, 11)) != 0;
        loopColumns = user.value(4);
        user.pick(0, "    Customer", "    CustName");
        // CheckDlgButton changes a box without telling the page, so both boxes are set to the
        // state a click would leave and then BN_CLICKED is sent for the one now checked. The page
        // switches its mode on that message.
        CheckDlgButton(user.page, 12, BST_UNCHECKED);
        CheckDlgButton(user.page, 11, BST_CHECKED);
        SendMessageA(user.page, WM_COMMAND, MAKEWPARAM(11, BN_CLICKED), 0);
        defaultColumns = user.value(4);
        defaultSource = ItemTextOf(user.page, 101);
        defaultTarget = ItemTextOf(user.page, 102);
        combosEnabledInDefault = IsWindowEnabled(GetDlgItem(user.page, 737)) != 0;
        // Read before anything is picked in this mode: the empty row shows that the loop mapping
        // was not carried over into the default one.
        defaultRows = user.shownRows(1);
        user.pick(0, "    Total", "    Amount");
        CheckDlgButton(user.page, 11, BST_UNCHECKED);
        CheckDlgButton(user.page, 12, BST_CHECKED);
        SendMessageA(user.page, WM_COMMAND, MAKEWPARAM(12, BN_CLICKED), 0);
        // The default mode has no column for initial values, so the count goes from 4 to 3 and
        // must return to 4 with the loop mode.
        columnsBack = user.value(4);
        loopRows = user.shownRows(2);
        CheckDlgButton(user.page, 12, BST_UNCHECKED);
        CheckDlgButton(user.page, 11, BST_CHECKED);
        SendMessageA(user.page, WM_COMMAND, MAKEWPARAM(11, BN_CLICKED), 0);
        // Neither mode has been saved at this point, so both rows come from what the page itself
        // keeps while the user switches.
        defaultRowsAgain = user.shownRows(2);
    });
    EXPECT_TRUE(defaultShown);
    EXPECT_EQ(loopColumns, 4);
    EXPECT_EQ(defaultColumns, 3);
    EXPECT_EQ(defaultSource, "ShipIn");
    EXPECT_EQ(defaultTarget, "OrderOut");
    EXPECT_FALSE(combosEnabledInDefault);
    EXPECT_EQ(defaultRows, (std::vector<std::string>{"||"}));
    EXPECT_EQ(columnsBack, 4);
    EXPECT_EQ(loopRows, (std::vector<std::string>{"|Customer|CustName|", "|||"}));
    EXPECT_EQ(defaultRowsAgain, (std::vector<std::string>{"|Total|Amount", "||"}));
    // Both modes are stored, each with its own row.
    const std::vector<StoredMapping> stored = storedMappings(41);
    ASSERT_EQ(stored.size(), 2u);
    // The two records agree in source, target and flags and differ in the fourth value, the mode:
    // 0 for loop and 1 for default. The default row runs the other way, from Total (912) of the
    // input to Amount (902) of the output.
    EXPECT_EQ(stored[0].head, (std::vector<int32_t>{41, 41, 0, 0, 0}));
    EXPECT_EQ(stored[0].paths, (std::vector<std::vector<int32_t>>{{0, 0, 0, 901, -1}, {0, 1, 0, 911, -1}}));
    EXPECT_EQ(stored[1].head, (std::vector<int32_t>{41, 41, 0, 1, 0}));
    EXPECT_EQ(stored[1].paths, (std::vector<std::vector<int32_t>>{{0, 0, 0, 912, -1}, {0, 1, 0, 902, -1}}));
}

// The Fields button runs the data fields list (all fields) and the page goes on with the structures
// and tree it had.
TEST_F(DataMappingPageTest, TheFieldsButtonRunsTheDataFieldsList) {
    // The callback captures nothing, so it can reach this list only because the list is static. A
    // static keeps its content when the test is repeated in one process, hence the clear that
    // follows.
    static std::vector<int32_t> kinds;
    kinds.clear();
    ProcessPageSheets sheets;
    sheets.showDataFieldsDialog = [](HWND, int32_t kind, int32_t) {
        kinds.push_back(kind);
        return 0;
    };
    // The call returns the sheets that were installed before, and these are put back after the
    // dialog, so later tests do not run into this callback.
    const ProcessPageSheets before = SetProcessPageSheets(sheets);
    std::vector<std::string> inputs;
    runTask([&](const DataMappingUser& user) {
        SendMessageA(user.page, WM_COMMAND, MAKEWPARAM(824, BN_CLICKED), 0);
        // Read after the button was handled: a filled combo shows that the page kept its
        // structures when the list closed.
        inputs = ComboTexts(user.page, 737);
    });
    SetProcessPageSheets(before);
    EXPECT_EQ(kinds, std::vector<int32_t>{1});
    EXPECT_FALSE(inputs.empty());
    for (const auto& box : presenter_->boxes()) EXPECT_EQ(box.text.find("not available"), std::string::npos) << box.text;
}

TEST_F(DataMappingPageTest, AStoredLineIsReadBackWithItsNamesAndMarkedWhenAPathIsNoChainOfMembers) {
    DataMappingImage stored;
    stored.sourceObject = 40;
    stored.targetObject = 41;
    std::vector<MappingGridRow> rows(2);
    // A path is a chain from the structure down to the member, each element given as field, index
    // and name. Here it is OrderOut and then its third Lines element, index 2; -1 marks an element
    // without an index.
    rows[0].source = {{801, -1, "OrderOut"}, {905, 2, "Lines[2]"}};
    rows[0].target = {{802, -1, "ShipIn"}, {901, -1, "Customer"}};  // Customer is no member of ShipIn
    // The paths of this row name the member alone, without the structure above it. It is still
    // read back as valid, so leading with the structure is not required.
    rows[1].source = {{902, -1, "Amount"}};
    rows[1].target = {{912, -1, "Total"}};
    ASSERT_EQ(StoreDataMapping(stored, rows), 0);
    // The image for reading is given just the two objects, so the stored mapping has to be found
    // by that pair and not by a key left over from the store call.
    DataMappingImage image;
    image.sourceObject = 40;
    image.targetObject = 41;
    std::vector<MappingGridRow> read;
    ASSERT_EQ(LoadDataMapping(image, read), 0);
    ASSERT_EQ(read.size(), 2u);
    // Writes each element as name/field/index, so "Lines[2]/905/2" checks all three at once.
    const auto names = [](const std::vector<MappingPathElement>& path) {
        std::vector<std::string> out;
        for (const auto& e : path) out.push_back(e.name + "/" + std::to_string(e.field) + "/" + std::to_string(e.index));
        return out;
    };
    EXPECT_EQ(names(read[0].source), (std::vector<std::string>{"OrderOut/801/-1", "Lines[2]/905/2"}));
    EXPECT_EQ(names(read[0].target), (std::vector<std::string>{"ShipIn/802/-1", "Customer/901/-1"}));
    // A broken chain does not stop the store or the load: both names come back, and the mark is
    // how the user learns that Customer does not belong to ShipIn.
    EXPECT_TRUE(read[0].invalid);
    EXPECT_EQ(names(read[1].source), (std::vector<std::string>{"Amount/902/-1"}));
    EXPECT_EQ(names(read[1].target), (std::vector<std::string>{"Total/912/-1"}));
    EXPECT_FALSE(read[1].invalid);
}

// Adds nothing to the fixture; it gives the row rules a test suite name of their own over the same
// fields and structures.
class DataMappingRowRulesTest : public DataMappingPageTest {};

TEST_F(DataMappingRowRulesTest, ARowIsMarkedWhenItsPathsBreakTheStructureRules) {
    // Each side is a list of field and index pairs, and an empty list means that the side is not
    // filled. The flags describe the page around the row: whether the target is the global
    // container, and whether the process has one.
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> source, target;
        int32_t columns;
        bool global, processGlobal;
        bool invalid;
    };
    // The index cases follow from the sizes in the fixture. Lines has 3 elements, so index 2 is
    // the last and 3 is refused, while the system field Stamp has its own dimension of 4 and
    // accepts 3. An index of -1 on an array means all of it, which fits an array of the same size
    // but no plain field. The last case repeats the fields of the first, so the missing container
    // alone makes it invalid.
    const Case cases[] = {
        {"member to member of one type", {{901, -1}}, {{911, -1}}, 3, false, true, false},
        {"Int to Char", {{902, -1}}, {{911, -1}}, 3, false, true, true},
        {"the target structure itself as target", {{901, -1}}, {{802, -1}}, 3, false, true, true},
        {"the source structure itself as source", {{801, -1}}, {{911, -1}}, 3, false, true, true},
        {"a source field of another structure", {{911, -1}}, {{911, -1}}, 3, false, true, true},
        {"a system field as source", {{920, -1}}, {{911, -1}}, 3, false, true, false},
        {"an element of an array to a plain field", {{905, 2}}, {{911, -1}}, 3, false, true, false},
        {"an index beyond the array", {{905, 3}}, {{911, -1}}, 3, false, true, true},
        {"a system field's own dimension", {{930, 3}}, {{911, -1}}, 3, false, true, false},
        {"a whole array to a plain field", {{905, -1}}, {{911, -1}}, 3, false, true, true},
        {"a whole array to an array of the same size", {{905, -1}}, {{915, -1}}, 3, false, true, false},
        {"a target without a source on 3 columns", {}, {{911, -1}}, 3, false, true, true},
        {"a target without a source on 4 columns", {}, {{911, -1}}, 4, false, true, false},
        {"to the global container of a process without one", {{901, -1}}, {{911, -1}}, 3, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MappingGridRow row;
        // The names stay empty because the rules go by field keys and indexes.
        for (const auto& [field, index] : c.source) row.source.push_back({field, index, ""});
        for (const auto& [field, index] : c.target) row.target.push_back({field, index, ""});
        MappingRowContext context;
        context.sourceStructure = 801;
        context.targetStructure = 802;
        context.columns = c.columns;
        context.globalTarget = c.global;
        context.processHasGlobalContainer = c.processGlobal;
        // The verdict is given twice, as the return value and in the row itself, where the grid
        // finds it for its mark; both must agree.
        EXPECT_EQ(ValidateMappingRow(row, context), c.invalid);
        EXPECT_EQ(row.invalid, c.invalid);
    }
}

}  // namespace
