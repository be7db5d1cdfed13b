// The rows of a design-flow diagram: listed from its Role elements, found by height, drawn by the
// diagram's grid, named in the status box, and re-applied when a shape changes grid row.
#include "app/diagram/model/design_rows.h"

#include "app/diagram/diagram_services.h"
#include "app/diagram/mini_view.h"
#include "app/diagram/object_dialogs.h"
#include "app/diagram/shape_moves.h"
#include "app/diagram/toolbox.h"
#include "app/diagram/tests/diagram_fixture.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/object_dialogs.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int32_t, int32_t>>& AppliedRows() {
    static std::vector<std::pair<int32_t, int32_t>> applied;
    return applied;
}

// Records (element index, row's Role object id) and reports a change.
int32_t RecordingApplier(int32_t index, const uint8_t* row) {
    AppliedRows().push_back({index, bytes::load_i32(row, 0)});
    return 1;
}

}  // namespace

class DesignRowsTest : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        processId_ = newProcess("Design", 4);
        ASSERT_NE(processId_, 0);
        ASSERT_EQ(CurrentProcessId(), processId_);
        setInt(0, 16, 40);  // cell height
        AppliedRows().clear();
        previousApplier_ = SetRowAssignmentApplier(RecordingApplier);
    }
    void TearDown() override {
        SetRowAssignmentApplier(previousApplier_);
        DiagramFixture::TearDown();
    }
    // A Role element's record: its row type and owner.
    static void addRole(int32_t key, uint8_t type, int32_t owner) {
        namespace er = records::element_record;
        records::RecordBuffer r(er::size);
        r.set(er::key, key);
        r.set(er::kind, 14);
        r.set(er::owner_kind, type);
        r.set(er::owner, owner);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
    }
    // Roles 21 (Org.Unit "Sales") at grid row 7 and 22 (Role, owner 5) at grid row 3, added in that
    // order, and a task in the lower row reaching down to y 505 (grid row 12).
    std::vector<int32_t> drawTwoRows(const std::vector<Shape>& more = {}) {
        namespace unit = records::org_unit_table;
        records::RecordBuffer sales(unit::size);
        sales.set(unit::key, 1);
        sales.set(unit::name, "Sales");
        EXPECT_EQ(addOrgRecord(unit::table.number, std::vector<uint8_t>(sales.data(), sales.data() + unit::size.bytes)), 0);
        addRole(21, 2, 1);
        addRole(22, 1, 5);
        std::vector<Shape> shapes{{14, 0, 280, 40, 300, 21}, {14, 0, 120, 40, 140, 22}, {1, 100, 450, 180, 505, 30}};
        shapes.insert(shapes.end(), more.begin(), more.end());
        return draw({}, shapes);
    }
    RowAssignmentApplier previousApplier_ = nullptr;
};

TEST_F(DesignRowsTest, ListDesignRows_NoneWithoutRoles) {
    draw({}, {{1, 100, 100, 180, 140, 30}});
    HGLOBAL block = 1;
    EXPECT_EQ(ListDesignRows(&block), 0);
    EXPECT_EQ(block, 0u);
    uint8_t row[21];
    std::fill(std::begin(row), std::end(row), 0xAB);
    EXPECT_EQ(FindDesignRow(120, row), -1);
    for (uint8_t b : row) EXPECT_EQ(b, 0);
}

TEST_F(DesignRowsTest, ListDesignRows_SortedTopDownAndClosedByTheNextRow) {
    const std::vector<int32_t> at = drawTwoRows();
    HGLOBAL block = 0;
    ASSERT_EQ(ListDesignRows(&block), 2);
    ASSERT_NE(block, 0u);
    ASSERT_EQ(GlobalSize(block), 42u);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    struct Expected {
        int32_t objectId;
        uint8_t type;
        int32_t key, top, bottom, element;
    } const rows[] = {{22, 1, 5, 3, 6, at[1]}, {21, 2, 1, 7, 12, at[0]}};
    for (int i = 0; i < 2; ++i) {
        const uint8_t* r = p + i * 21;
        EXPECT_EQ(bytes::load_i32(r, 0), rows[i].objectId) << i;
        EXPECT_EQ(r[4], rows[i].type) << i;
        EXPECT_EQ(bytes::load_i32(r, 5), rows[i].key) << i;
        EXPECT_EQ(bytes::load_i32(r, 9), rows[i].top) << i;
        EXPECT_EQ(bytes::load_i32(r, 13), rows[i].bottom) << i;
        EXPECT_EQ(bytes::load_i32(r, 17), rows[i].element) << i;
    }
    GlobalUnlock(block);
    GlobalFree(block);

    struct Case {
        int32_t y, index, objectId;
    } const cases[] = {{119, -1, 0}, {120, 0, 22}, {279, 0, 22}, {280, 1, 21}, {519, 1, 21}, {520, -1, 0}};
    for (const Case& c : cases) {
        uint8_t row[21] = {};
        EXPECT_EQ(FindDesignRow(c.y, row), c.index) << c.y;
        EXPECT_EQ(bytes::load_i32(row, 0), c.objectId) << c.y;
    }
}

TEST_F(DesignRowsTest, StatusBoxLabel_TypeAndOwnerOfTheRowInADesignFlowOnly) {
    drawTwoRows();
    struct Case {
        int32_t y, variant;
        const char* text;
    } const cases[] = {{300, 0, "Org.Unit"}, {300, 1, "Sales"}, {130, 0, "Role"}, {100, 0, ""}, {100, 1, ""}};
    for (const Case& c : cases) {
        char text[301] = "";
        GetDesignElementLabel(c.y, c.variant, text);
        std::string label = text;  // owner names come padded as stored
        while (!label.empty() && label.back() == ' ') label.pop_back();
        EXPECT_EQ(label, c.text) << c.y << "/" << c.variant;
    }
    // In a process that is not a design flow no row is named.
    SelectCurrentProcess(newProcess("Plain", 3));
    char text[301] = "";
    GetDesignElementLabel(300, 0, text);
    EXPECT_STREQ(text, "");
}

TEST_F(DesignRowsTest, DesignFlowGrid_RowLinesAndFirstColumnInBlackEvenWithTheGridOff) {
    drawTwoRows();
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 600);
    ReleaseDC(0, screen);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const RECT all{0, 0, 200, 600};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HPEN silver = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    HGDIOBJ oldPen = SelectObject(dc, silver);
    const COLORREF black = RGB(0, 0, 0), silverColour = RGB(192, 192, 192), whiteColour = RGB(255, 255, 255);
    struct Case {
        const char* name;
        int32_t gridOn;
        int x, y;
        COLORREF colour;
    } const cases[] = {
        {"under the first row (grid row 7)", 0, 120, 280, black},
        {"under the last row (grid row 13)", 0, 120, 520, black},
        {"first column's right edge", 0, 40, 10, black},
        {"plain line, grid off", 0, 120, 200, whiteColour},
        {"plain line, grid on", 1, 120, 200, silverColour},
        {"row line, grid on", 1, 120, 280, black},
        {"above the rows", 1, 120, 120, silverColour},
    };
    for (const Case& c : cases) {
        FillRect(dc, &all, white);
        DrawDiagramGrid(dc, 0, 0, 200, 600, 0, 0, c.gridOn);
        EXPECT_EQ(GetPixel(dc, c.x, c.y), c.colour) << c.name;
    }
    // Without the design flow the grid switched off draws nothing.
    SelectCurrentProcess(newProcess("Plain", 3));
    setInt(0, 16, 40);
    FillRect(dc, &all, white);
    DrawDiagramGrid(dc, 0, 0, 200, 600, 0, 0, 0);
    EXPECT_EQ(GetPixel(dc, 120, 280), whiteColour);
    EXPECT_EQ(GetPixel(dc, 40, 10), whiteColour);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBitmap);
    DeleteObject(silver);
    DeleteObject(white);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(DesignRowsTest, MovedElement_TakesItsNewRowOnlyAcrossGridRows) {
    const std::vector<int32_t> at = drawTwoRows();
    const int32_t task = at[2];
    struct Case {
        const char* name;
        int32_t oldTop, newTop, result;
        std::vector<std::pair<int32_t, int32_t>> applied;
    } const cases[] = {
        {"same grid row", 455, 450, 0, {}},
        {"into the lower row", 130, 450, 1, {{task, 21}}},
    };
    for (const Case& c : cases) {
        AppliedRows().clear();
        EXPECT_EQ(RecheckMovedElementRow(c.oldTop, c.newTop, task), c.result) << c.name;
        EXPECT_EQ(AppliedRows(), c.applied) << c.name;
    }
    // A moved Role re-applies the rows at both heights: the task lies in the lower one.
    AppliedRows().clear();
    EXPECT_EQ(RecheckMovedElementRow(200, 280, at[0]), 0);
    EXPECT_EQ(AppliedRows(), (std::vector<std::pair<int32_t, int32_t>>{{task, 21}}));
    // Without an applier nothing is applied and the row is still found.
    SetRowAssignmentApplier(nullptr);
    EXPECT_EQ(RecheckMovedElementRow(130, 450, task), 1);
    SetRowAssignmentApplier(RecordingApplier);
    // Not a design flow: nothing.
    SelectCurrentProcess(newProcess("Plain", 3));
    AppliedRows().clear();
    EXPECT_EQ(RecheckMovedElementRow(130, 450, task), 0);
    EXPECT_TRUE(AppliedRows().empty());
}

TEST_F(DesignRowsTest, RoleDialog_ANewOrChangedRowIsReappliedToItsElements) {
    // A third Role shape without an element at y 600 (grid row 15) heads a row holding a task.
    const std::vector<int32_t> at = drawTwoRows({{14, 0, 600, 40, 620, 0}, {1, 100, 650, 180, 690, 31}});
    const int32_t newRole = at[3], lowerTask = at[4], task = at[2];
    const auto chooseAny = [](HWND dialog) {
        HWND types = GetDlgItem(dialog, 1011);
        SendMessageA(types, CB_SETCURSEL, 0, 0);  // "Any"
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1011, CBN_SELCHANGE), static_cast<LPARAM>(types));
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    };
    struct Case {
        const char* name;
        int32_t index, key;
        std::function<void(HWND)> drive;
        std::vector<std::pair<int32_t, int32_t>> applied;
    };
    const Case cases[] = {
        {"cancelled", newRole, 0, [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); }, {}},
        {"type and owner changed", at[0], 21, chooseAny, {{task, 21}}},
        {"stored again unchanged", at[0], 21, [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDOK, 0); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppliedRows().clear();
        presenter_->onDialog("ROLE", c.drive);
        int32_t state = 0, key = c.key, high = 0;
        EXPECT_EQ(OpenObjectPropertyDialog(0, 14, &state, &key, &high, c.index), 0);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(AppliedRows(), c.applied);
    }
    // A new Role: its shape takes the new element's key as object id, and its row is applied.
    AppliedRows().clear();
    presenter_->onDialog("ROLE", chooseAny);
    int32_t state = 0, key = 0, high = 0;
    EXPECT_EQ(OpenObjectPropertyDialog(0, 14, &state, &key, &high, newRole), 0);
    ASSERT_NE(key, 0);
    EXPECT_EQ(field(newRole, 31), key);
    EXPECT_EQ(AppliedRows(), (std::vector<std::pair<int32_t, int32_t>>{{lowerTask, key}}));
}

TEST_F(DesignRowsTest, InsertedShape_TakesTheRowItLiesIn) {
    const std::vector<int32_t> at = drawTwoRows({{1, 300, 130, 380, 170, 31}, {1, 300, 20, 380, 60, 32}});
    struct Case {
        const char* name;
        int32_t index;
        std::vector<std::pair<int32_t, int32_t>> applied;
    } const cases[] = {
        {"task in the upper row", at[3], {{at[3], 22}}},
        {"task in the lower row", at[2], {{at[2], 21}}},
        {"task above every row", at[4], {}},
        {"a header record", 0, {}},
    };
    for (const Case& c : cases) {
        AppliedRows().clear();
        ApplyDesignRowToElement(c.index);
        EXPECT_EQ(AppliedRows(), c.applied) << c.name;
    }
    // Not a design flow: nothing.
    SelectCurrentProcess(newProcess("Plain", 3));
    AppliedRows().clear();
    ApplyDesignRowToElement(at[2]);
    EXPECT_TRUE(AppliedRows().empty());
}

TEST(DesignRowHooks, TheOrganisationDialogsReachTheRowsThroughInstalledHooks) {
    const DesignRowFinder finder = SetDesignRowFinder(nullptr);
    EXPECT_NE(finder, nullptr);
    SetDesignRowFinder(finder);
}

TEST_F(DesignRowsTest, DeletingARole_GivesItsElementsTheRowAbove) {
    // A third Role without object opens a row at grid row 9 over the task (grid row 11).
    const std::vector<int32_t> at = drawTwoRows({{14, 0, 360, 40, 380}});
    ASSERT_EQ(DeleteDiagramElement(at[3], nullptr, 0, 1), 0);
    EXPECT_EQ(AppliedRows(), (std::vector<std::pair<int32_t, int32_t>>{{at[2], 21}}));
}

TEST_F(DesignRowsTest, StatusBox_ShowsTheRowAsTypeEqualsOwner) {
    const std::vector<int32_t> at = drawTwoRows();
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT { return DefWindowProcA(w, m, wp, lp); };
    wc.lpszClassName = "DesignRowsTestView";
    RegisterClassA(&wc);
    wc.lpfnWndProc = StatusBoxWndProc;
    wc.cbWndExtra = 8;
    wc.lpszClassName = "Statusbox";
    RegisterClassA(&wc);
    HWND view = CreateWindowExA(0, "DesignRowsTestView", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    HWND box = CreateWindowExA(0, "Statusbox", "STATUS", WS_CHILD, 0, 280, 400, 20, view, 0, 0, nullptr);
    ASSERT_NE(box, 0u);
    SetWindowLongA(box, 0, processId_);
    int32_t index = at[2];
    SendMessageA(box, 1124, 0, reinterpret_cast<LPARAM>(&index));
    // Row 4 is the Role row, whose owner 5 has no resource record: only its type is certain.
    struct Case {
        int row;
        const char* text;
        bool exact;
    } const cases[] = {{7, "Org.Unit=Sales", true}, {4, "Role=", false}, {1, nullptr, false}};
    for (const Case& c : cases) {
        SendMessageA(box, 2025, 0, MAKELPARAM(3, c.row));
        const std::vector<std::string> texts = StatusBoxTexts(box);
        const std::string position = "Position = 3," + std::to_string(c.row);
        const auto after = std::find(texts.begin(), texts.end(), position);
        ASSERT_NE(after, texts.end()) << c.row;
        if (c.text) {
            ASSERT_NE(after + 1, texts.end()) << c.row;
            const std::string shown = c.exact ? *(after + 1) : (after + 1)->substr(0, std::strlen(c.text));
            EXPECT_EQ(shown, c.text) << c.row;
        } else {
            EXPECT_TRUE(after + 1 == texts.end() || (after + 1)->find('=') == std::string::npos) << c.row;
        }
    }
    DestroyWindow(view);
}

namespace {

std::vector<std::vector<uint8_t>>& WrittenValueSets() {
    static std::vector<std::vector<uint8_t>> sets;
    return sets;
}

int32_t RecordingUpdater(const uint8_t* valueSet) {
    WrittenValueSets().emplace_back(valueSet, valueSet + 667);
    return 0;
}

}  // namespace

TEST_F(DesignRowsTest, ApplyRowAssignment_WritesOnlyTheFieldTheRowSetsWhenItDiffers) {
    namespace er = records::element_record;
    auto addShapeRecord = [](int32_t key, uint8_t kind, int32_t unit, int32_t application) {
        records::RecordBuffer r(er::size);
        r.set(er::key, key);
        r.set(er::kind, kind);
        bytes::store_i32(r.data(), 251, unit);
        bytes::store_i32(r.data(), 412, application);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
    };
    addShapeRecord(30, 1, 7, 0);
    addShapeRecord(31, 5, 7, 0);
    addShapeRecord(32, 1, 1, 9);
    const std::vector<int32_t> at = drawTwoRows({{5, 300, 450, 380, 500, 31}, {1, 100, 300, 180, 340, 32}});
    const std::vector<int32_t> more{at[3], at[4]};
    auto rowOf = [](uint8_t type, int32_t key) {
        std::vector<uint8_t> row(21, 0);
        row[4] = type;
        bytes::store_i32(row.data(), 5, key);
        return row;
    };
    const ElementRecordUpdater previous = SetElementRecordUpdater(RecordingUpdater);
    struct Case {
        const char* name;
        int32_t index;
        std::vector<uint8_t> row;
        int32_t result;
        int32_t field, value;  // field 0: nothing written
    } const cases[] = {
        {"task takes the row's unit", at[2], rowOf(2, 1), 1, 251, 1},
        {"task already in the unit", more[1], rowOf(2, 1), 0, 0, 0},
        {"task takes the row's role", at[2], rowOf(1, 5), 1, 255, 5},
        {"application alone answers 0", more[1], rowOf(3, 4), 0, 412, 4},
        {"external entity in an Org.Unit row", more[0], rowOf(2, 1), 0, 0, 0},
        {"external entity in an Ext.Entity row", more[0], rowOf(5, 3), 1, 251, 3},
        {"Any row", at[2], rowOf(0, 3), 0, 0, 0},
        {"a Role is no such shape", at[0], rowOf(2, 1), 0, 0, 0},
        {"header record", 0, rowOf(2, 1), -1, 0, 0},
    };
    for (const Case& c : cases) {
        WrittenValueSets().clear();
        EXPECT_EQ(ApplyRowAssignment(c.index, c.row.data()), c.result) << c.name;
        if (c.field == 0) {
            EXPECT_TRUE(WrittenValueSets().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(WrittenValueSets().size(), 1u) << c.name;
        const std::vector<uint8_t>& v = WrittenValueSets()[0];
        EXPECT_EQ(bytes::load_i32(v.data(), c.field), c.value) << c.name;
        for (int32_t kept : {251, 255, 259, 268, 412, 492})
            if (kept != c.field) { EXPECT_EQ(bytes::load_i32(v.data(), kept), -1) << c.name << " " << kept; }
        EXPECT_EQ(bytes::load_f32(v.data(), 263), -1.0f) << c.name;
        EXPECT_EQ(bytes::load_f32(v.data(), 360), -1.0f) << c.name;
    }
    // Without a writer the application is not done.
    SetElementRecordUpdater(nullptr);
    EXPECT_EQ(ApplyRowAssignment(at[2], rowOf(2, 1).data()), -1);
    SetElementRecordUpdater(previous);
}

namespace {

std::vector<std::pair<std::string, int32_t>>& ShownOwners() {
    static std::vector<std::pair<std::string, int32_t>> shown;
    return shown;
}

std::vector<uint8_t> ElementValues(uint8_t kind, int32_t unit, int32_t role, int32_t function, int32_t application) {
    std::vector<uint8_t> r(667, 0);
    r[350] = kind;
    bytes::store_i32(r.data(), 251, unit);
    bytes::store_i32(r.data(), 255, role);
    bytes::store_i32(r.data(), 259, function);
    bytes::store_i32(r.data(), 412, application);
    return r;
}

}  // namespace

// The rules the element pages apply while they validate and fill: what the row under a shape
// assigns, whether a record agrees with it, message 720 naming the row, and the owner shown.
TEST_F(DesignRowsTest, RowRules_AssignmentConsistencyMessageAndOwner) {
    // Upper row (grid rows 3-6): Role 5; lower row (7-12): Org.Unit 1 "Sales".
    const std::vector<int32_t> at = drawTwoRows({{1, 300, 130, 380, 170, 31}, {5, 300, 450, 380, 500, 32}, {1, 300, 20, 380, 60, 33}});
    const int32_t lowerTask = at[2], upperTask = at[3], entity = at[4], above = at[5];
    struct AssignmentCase {
        const char* name;
        int32_t index, result;
        std::vector<int32_t> assigned;  // role, unit, application, function
    } const assignments[] = {
        {"task in the Org.Unit row", lowerTask, 0, {0, 1, 0, 0}},
        {"task in the Role row", upperTask, 0, {5, 0, 0, 0}},
        {"external entity in an Org.Unit row", entity, -1, {0, 0, 0, 0}},
        {"task above every row", above, -1, {0, 0, 0, 0}},
        {"a Role shape", at[0], -1, {0, 0, 0, 0}},
        {"a header record", 0, -1, {0, 0, 0, 0}},
    };
    for (const AssignmentCase& c : assignments) {
        std::vector<int32_t> got(4, 99);
        EXPECT_EQ(GetRowAssignment(c.index, got.data()), c.result) << c.name;
        EXPECT_EQ(got, c.assigned) << c.name;
    }
    struct RuleCase {
        const char* name;
        int32_t index;
        std::vector<uint8_t> record;
        int32_t consistency, rule;
    } const rules[] = {
        {"the row's unit", lowerTask, ElementValues(1, 1, 9, 9, 9), 0, 0},
        {"another unit", lowerTask, ElementValues(1, 2, 0, 0, 0), -1, 720},
        {"no unit yet (0 counts)", lowerTask, ElementValues(1, 0, 0, 0, 0), -1, 720},
        {"unit not compared (-1)", lowerTask, ElementValues(1, -1, 0, 0, 0), 0, 0},
        {"the row's role", upperTask, ElementValues(4, 3, 5, 0, 0), 0, 0},
        {"another role", upperTask, ElementValues(4, 0, 6, 0, 0), -1, 720},
        {"no row", above, ElementValues(1, 2, 6, 0, 0), 0, 0},
    };
    for (const RuleCase& c : rules) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        EXPECT_EQ(CheckRowConsistency(c.index, c.record.data()), c.consistency);
        EXPECT_EQ(CheckDesignElementRules(0, c.index, c.record.data()), c.rule);
        if (c.rule == 0) {
            EXPECT_TRUE(presenter_->boxes().empty());
            continue;
        }
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        const std::string text = presenter_->boxes()[0].text;
        const std::string row = c.index == lowerTask ? "Org.Unit Should be Sales" : "Role Should be";
        EXPECT_NE(text.find("The element does not agree with the row it is drawn in.\r\n" + row), std::string::npos) << text;
    }
    char label[301] = "";
    GetDesignShapeLabel(lowerTask, 0, label);
    EXPECT_STREQ(label, "Org.Unit");

    DesignOwnerSelectors selectors;
    selectors.role = [](HWND, int32_t key) { ShownOwners().push_back({"role", key}); };
    selectors.orgUnit = [](HWND, int32_t key, int32_t mode) { ShownOwners().push_back({"unit mode " + std::to_string(mode), key}); };
    selectors.function = [](HWND, int32_t key) { ShownOwners().push_back({"function", key}); };
    ShownOwners().clear();
    EXPECT_EQ(ShowDesignOwnerInPage(0, 4, upperTask, selectors), 5);
    EXPECT_EQ(ShowDesignOwnerInPage(0, 4, lowerTask, selectors), 1);
    EXPECT_EQ(ShowDesignOwnerInPage(0, 4, above, selectors), 0);
    EXPECT_EQ(ShownOwners(), (std::vector<std::pair<std::string, int32_t>>{{"role", 5}, {"unit mode 4", 1}}));

    // Outside a design flow no rule holds and no owner is shown.
    SelectCurrentProcess(newProcess("Plain", 3));
    presenter_->clear();
    ShownOwners().clear();
    EXPECT_EQ(CheckDesignElementRules(0, lowerTask, ElementValues(1, 2, 0, 0, 0).data()), 0);
    EXPECT_EQ(ShowDesignOwnerInPage(0, 4, lowerTask, selectors), 0);
    GetDesignShapeLabel(lowerTask, 1, label);
    EXPECT_STREQ(label, "");
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_TRUE(ShownOwners().empty());
}

// An element dialog opened in a row starts with what the row assigns; an application row clears a
// different application of the record.
TEST_F(DesignRowsTest, FillDialogFromRow_TakesTheRowsKeysIntoTheDialogRecord) {
    // Upper row (grid rows 3-6): Role 5; lower row (7-12): Org.Unit 1; from grid row 13: Application 4.
    addRole(23, 3, 4);
    const std::vector<int32_t> at = drawTwoRows({{14, 0, 520, 40, 540, 23}, {1, 300, 130, 380, 170, 31},
                                                 {1, 300, 20, 380, 60, 33}, {1, 300, 560, 380, 600, 34}});
    const int32_t lowerTask = at[2], upperTask = at[4], above = at[5], applicationTask = at[6];
    struct Case {
        const char* name;
        int32_t index;
        std::vector<uint8_t> record, filled;
    } const cases[] = {
        {"unit row", lowerTask, ElementValues(1, 2, 6, 7, 8), ElementValues(1, 1, 6, 7, 8)},
        {"role row", upperTask, ElementValues(1, 2, 6, 7, 8), ElementValues(1, 2, 5, 7, 8)},
        {"above every row", above, ElementValues(1, 2, 6, 7, 8), ElementValues(1, 2, 6, 7, 8)},
        {"another application", applicationTask, ElementValues(1, 2, 6, 7, 8), ElementValues(1, 2, 6, 7, -1)},
        {"the row's application", applicationTask, ElementValues(1, 2, 6, 7, 4), ElementValues(1, 2, 6, 7, 4)},
        {"no application yet", applicationTask, ElementValues(1, 2, 6, 7, 0), ElementValues(1, 2, 6, 7, 0)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> record = c.record;
        FillDialogFromRow(c.index, record.data());
        EXPECT_EQ(record, c.filled) << c.name;
    }
    SelectCurrentProcess(newProcess("Plain", 3));
    std::vector<uint8_t> record = ElementValues(1, 2, 6, 7, 8);
    FillDialogFromRow(lowerTask, record.data());
    EXPECT_EQ(record, ElementValues(1, 2, 6, 7, 8)) << "outside a design flow";
}

// A replacement value set keeps no key other than the one the row assigns; what the row leaves
// alone, and values left unchanged (-1), stay.
TEST_F(DesignRowsTest, ApplyDesignRecordLimits_CancelsKeysOtherThanTheRows) {
    addRole(23, 3, 4);
    addRole(24, 4, 3);
    const std::vector<int32_t> at = drawTwoRows({{14, 0, 520, 40, 540, 23}, {1, 300, 130, 380, 170, 31},
                                                 {1, 300, 20, 380, 60, 33}, {1, 300, 560, 380, 600, 34},
                                                 {14, 0, 640, 40, 660, 24}, {1, 300, 680, 380, 720, 35}});
    const int32_t unitTask = at[2], roleTask = at[4], above = at[5], applicationTask = at[6], functionTask = at[8];
    const struct {
        const char* name;
        int32_t index;
        std::vector<uint8_t> values, limited;
    } cases[] = {
        {"another unit", unitTask, ElementValues(1, 2, 6, 7, 8), ElementValues(1, -1, 6, 7, 8)},
        {"the row's unit", unitTask, ElementValues(1, 1, 6, 7, 8), ElementValues(1, 1, 6, 7, 8)},
        {"unit unchanged", unitTask, ElementValues(1, -1, 6, 7, 8), ElementValues(1, -1, 6, 7, 8)},
        {"another role", roleTask, ElementValues(1, 2, 6, 7, 8), ElementValues(1, 2, -1, 7, 8)},
        {"another application", applicationTask, ElementValues(1, 2, 6, 7, 8), ElementValues(1, 2, 6, 7, -1)},
        {"another function", functionTask, ElementValues(1, 2, 6, 7, 8), ElementValues(1, 2, 6, -1, 8)},
        {"above every row", above, ElementValues(1, 2, 6, 7, 8), ElementValues(1, 2, 6, 7, 8)},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> values = c.values;
        ApplyDesignRecordLimits(c.index, values.data());
        EXPECT_EQ(values, c.limited) << c.name;
    }
    SelectCurrentProcess(newProcess("Plain", 3));
    std::vector<uint8_t> values = ElementValues(1, 2, 6, 7, 8);
    ApplyDesignRecordLimits(unitTask, values.data());
    EXPECT_EQ(values, ElementValues(1, 2, 6, 7, 8)) << "outside a design flow";
}

// The refresh of element records asks whether new owners would break the row of the record's own
// shape, found by its kind and key; outside a design flow nothing breaks a row.
TEST_F(DesignRowsTest, BreaksDesignRow_JudgesTheRecordAtItsOwnShape) {
    drawTwoRows({{1, 300, 130, 380, 170, 31}, {1, 300, 20, 380, 60, 33}});
    auto keyed = [](std::vector<uint8_t> r, int32_t key) {
        bytes::store_i32(r.data(), 4, key);
        return r;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> record;
        int32_t breaks;
    } cases[] = {
        {"the row's unit", keyed(ElementValues(1, 1, 0, 0, 0), 30), 0},
        {"another unit", keyed(ElementValues(1, 2, 0, 0, 0), 30), 1},
        {"the row's role", keyed(ElementValues(1, 0, 5, 0, 0), 31), 0},
        {"another role", keyed(ElementValues(1, 0, 6, 0, 0), 31), 1},
        {"above every row", keyed(ElementValues(1, 2, 6, 0, 0), 33), 0},
        {"no shape of that key", keyed(ElementValues(1, 2, 6, 0, 0), 99), 0},
        {"no shape of that kind", keyed(ElementValues(4, 2, 6, 0, 0), 30), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BreaksDesignRow(c.record.data()), c.breaks) << c.name;
        EXPECT_EQ(IsDesignElementAllowed(c.record.data()), c.breaks) << c.name;
    }
    EXPECT_TRUE(presenter_->boxes().empty());
    SelectCurrentProcess(newProcess("Plain", 3));
    for (const auto& c : cases) EXPECT_EQ(BreaksDesignRow(c.record.data()), 0) << c.name;
}

TEST(DesignRowHooks, TheOrganisationDialogsReachTheRowRulesThroughInstalledHooks) {
    const DesignRuleChecks installed = SetDesignRuleChecks({});
    EXPECT_EQ(installed.getRowAssignment, &GetRowAssignment);
    EXPECT_EQ(installed.checkRowConsistency, &CheckRowConsistency);
    EXPECT_EQ(installed.findShape, &FindShapeOfObject);
    SetDesignRuleChecks(installed);
}
