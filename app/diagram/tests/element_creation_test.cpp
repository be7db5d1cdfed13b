// Creating elements with the tools: shapes at their default size on or off the grid, refusals by
// column, connectors refused when short or backwards, straight and elbow connectors, the full array;
// grid lines and shifted columns; inner counterparts and twins kept in step.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/diagram_state.h"
#include "app/diagram/element_creation.h"
#include "platform/win32/bytes.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "platform/win32/gdi.h"

#include <vector>

namespace {

namespace de = diagram_element;

// Grid step 40 and a task 68 wide and 40 high, whatever the defaults are.
void UseGrid(DiagramFixture*, uint8_t shown) {
    ElementArray array;
    bytes::store_i32(array.at(0), 16, 40);
    array.at(0)[21] = shown;
    bytes::store_i32(array.at(5), 0, 68);
    bytes::store_i32(array.at(5), 4, 40);
}

POINT Pt(int32_t x, int32_t y) { return POINT{x, y}; }

std::vector<int32_t> Box(const std::vector<uint8_t>& e) {
    return {bytes::load_i32(e.data(), 0), bytes::load_i32(e.data(), 4), bytes::load_i32(e.data(), 8),
            bytes::load_i32(e.data(), 12)};
}

LRESULT CALLBACK CreationTestViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// A task drawn with the tool gets its record after the creation has repainted the shape: the
// labels of the record (its durations under the shape) are painted then too, not left for a later
// repaint of a neighbour to show in part ("ys" of "Days").
TEST_F(DiagramFixture, ANewTasksRecord_RepaintsTheLabelsOfItsCell) {
    UseGrid(this, 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = CreationTestViewProc;
    wc.lpszClassName = "ElementCreationTestView";
    RegisterClassA(&wc);
    HWND view = CreateWindowExA(0, "ElementCreationTestView", "", WS_POPUP, 0, 0, 800, 600, 0, 0, 0, nullptr);
    CurrentDiagram().viewWindow = view;
    ShowWindow(view, SW_SHOW);
    UpdateWindow(view);
    ASSERT_EQ(CreateElementWithTool(1, Pt(310, 215), Pt(310, 215), LevelState{}), 0);
    RECT pending{};
    ASSERT_FALSE(GetUpdateRect(view, &pending, FALSE)) << "the creation repaints at once";
    ASSERT_NE(AddNewTaskElementRecord(35), 0);
    ASSERT_TRUE(GetUpdateRect(view, &pending, FALSE)) << "nothing to repaint after the record came";
    // The cell of the shape's centre (310, 215) with grid step 40, where its labels are drawn.
    EXPECT_LE(pending.left, 290);
    EXPECT_LE(pending.top, 195);
    EXPECT_GE(pending.right, 330);
    EXPECT_GE(pending.bottom, 235);
    CurrentDiagram().viewWindow = 0;
    DestroyWindow(view);
}

TEST_F(DiagramFixture, CreateElementWithTool_TaskAtReleasePointOrGridCellCentre) {
    UseGrid(this, 0);
    EXPECT_EQ(CreateElementWithTool(1, Pt(310, 215), Pt(310, 215), LevelState{}), 0);
    ASSERT_EQ(elementCount(), 36);
    EXPECT_EQ(Box(element(35)), std::vector<int32_t>({276, 195, 344, 235}));
    EXPECT_EQ(element(35)[20], 1);
    EXPECT_EQ(field(35, de::kElementId), 1);
    UseGrid(this, 1);
    EXPECT_EQ(CreateElementWithTool(21, Pt(710, 215), Pt(710, 215), LevelState{}), 0);
    ASSERT_EQ(elementCount(), 37);
    EXPECT_EQ(Box(element(36)), std::vector<int32_t>({666, 200, 734, 240}));  // centred in cell (680..720)
    EXPECT_EQ(element(36)[47], 2);  // an end task
    EXPECT_EQ(field(36, de::kElementId), 2);
}

TEST_F(DiagramFixture, CreateElementWithTool_RefusedPlacesAddNothing) {
    UseGrid(this, 1);
    struct Case {
        const char* what;
        uint8_t tool;
        POINT release, press;
    } const cases[] = {
        {"role right of the first column", 14, {310, 215}, {310, 215}},
        {"connector 9 right and 9 down", 7, {129, 129}, {120, 120}},
        {"connector drawn right to left", 7, {100, 300}, {400, 120}},
        {"activity group without a band", 15, {600, 600}, {100, 100}},
        {"connector starting on no shape", 7, {400, 120}, {120, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CreateElementWithTool(c.tool, c.release, c.press, LevelState{}), 1);
        EXPECT_EQ(elementCount(), 35);
    }
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(DiagramFixture, CreateElementWithTool_ConnectorsStraightElbowAndFromADecisionsFoot) {
    UseGrid(this, 0);
    draw({}, {{1, 100, 100, 168, 140, 0, 1}, {1, 300, 100, 368, 140, 0, 2}, {1, 300, 300, 368, 340, 0, 3},
              {8, 100, 500, 168, 540, 0, 4}, {1, 300, 700, 368, 740, 0, 5}});
    EXPECT_EQ(CreateElementWithTool(7, Pt(320, 120), Pt(120, 120), LevelState{}), 0);
    ASSERT_EQ(lastConnector(), 35);
    EXPECT_EQ(Box(element(35)), std::vector<int32_t>({168, 120, 300, 120}));
    EXPECT_EQ(field(35, de::kElbowX), -1);
    EXPECT_EQ(element(35)[20], 7);
    EXPECT_EQ(field(35, de::kElementId), 6);
    EXPECT_EQ(CreateElementWithTool(7, Pt(320, 320), Pt(120, 110), LevelState{}), 0);
    ASSERT_EQ(lastConnector(), 36);
    EXPECT_NE(field(36, de::kTop), field(36, de::kBottom));
    EXPECT_EQ(field(36, de::kElbowX), 280);  // the grid line at or left of the end
    EXPECT_EQ(CreateElementWithTool(7, Pt(320, 720), Pt(134, 538), LevelState{}), 0);
    ASSERT_EQ(lastConnector(), 37);
    EXPECT_EQ(field(37, de::kLeft), 134);
    EXPECT_EQ(field(37, de::kElbowX), 134);  // leaves the decision downwards
    EXPECT_EQ(elementCount(), 43);
}

TEST_F(DiagramFixture, CreateElementWithTool_FullArray_Message360) {
    UseGrid(this, 0);
    std::vector<uint8_t> filler(53, 0);
    filler[20] = 1;
    bytes::store_i32(filler.data(), 23, 99);
    while (elementCount() < 1236) ASSERT_GE(AppendDiagramElement(filler.data()), 0);
    EXPECT_EQ(CreateElementWithTool(1, Pt(310, 215), Pt(310, 215), LevelState{}), -1);
    EXPECT_EQ(elementCount(), 1236);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The diagram is full: no more elements can be added to it.");
}

TEST_F(DiagramFixture, GridLines_OnLineTestAndColumnShift) {
    UseGrid(this, 0);
    struct Case {
        int32_t x, y, on;
    } const cases[] = {{80, 95, 1}, {81, 95, 1}, {79, 95, 1}, {82, 95, 0}, {95, 121, 1}, {95, 118, 0}};
    for (const Case& c : cases) EXPECT_EQ(IsOnGridLine(c.x, c.y), c.on) << c.x << "," << c.y;
    auto at = draw({}, {{1, 100, 100, 168, 140, 0, 1}, {1, 300, 100, 368, 140, 0, 2}});
    ShiftGridRowOrColumn(240, 95, 1, LevelState{});
    EXPECT_EQ(field(at[0], de::kLeft), 100);
    EXPECT_EQ(field(at[1], de::kLeft), 340);
    ShiftGridRowOrColumn(240, 95, -1, LevelState{});
    EXPECT_EQ(field(at[1], de::kLeft), 300);
}

TEST_F(DiagramFixture, PropagateAndTwins_InnerCounterpartsAndElbows) {
    auto at = draw({{7, 168, 120, 300, 120, 0, 9}, {7, 168, 120, 300, 120, 4, 9}, {7, 168, 120, 300, 120, 0, 9, 3}},
                   {{1, 100, 100, 168, 140, 0, 1, 3}, {1, 500, 100, 568, 140, 0, 2, 0}});
    setInt(at[3], de::kElbowX, 7);  // stands for outer element 7 on level 3
    setInt(at[4], de::kElbowX, 7);  // on the top level: not an inner counterpart
    PropagateObjectToInnerElements(7, 0x00050000 | 0);
    EXPECT_EQ(field(at[3], de::kObjectId), 0x00050000);
    EXPECT_EQ(field(at[4], de::kObjectId), 0);
    setInt(at[0], de::kElbowX, 240);
    CopyElbowToTwinConnectors(at[0], LevelState{});
    EXPECT_EQ(field(at[1], de::kElbowX), 240);
    EXPECT_EQ(field(at[2], de::kElbowX), 0);  // on another level
}

TEST_F(DiagramFixture, HasElementRecordFlags_MissingOrFlagged) {
    ASSERT_EQ(addElementRecord(1, 1), 0);
    EXPECT_EQ(HasElementRecordFlags(1), 0);
    EXPECT_EQ(HasElementRecordFlags(2), 1);
}
