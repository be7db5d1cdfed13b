// Shape moves: port heights of a shape's connectors, moves with grid snapping and re-attachment,
// the placement and column rules, band moves and the zoom.
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/shape_moves.h"
#include "app/diagram/tests/diagram_fixture.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"

#include <gtest/gtest.h>

namespace {

namespace dem = diagram_element;

void SetMoveField(int32_t index, int32_t offset, int32_t value) {
    ElementArray array;
    ASSERT_TRUE(array.valid(index));
    SetElementInt(array.at(index), offset, value);
}

struct PortCase {
    const char* name;
    std::vector<int32_t> others;
    int32_t height;
    PortSide side;
    std::vector<int32_t> expected;
};

}  // namespace

TEST(AssignPortHeights, SpreadsOverThreeHeightsByLevelConnectors) {
    // Centre 200, grid 40 (level: within 19), height 40: U 36, S 12.
    const PortCase cases[] = {
        {"four, none level", {100, 150, 250, 300}, 40, PortSide::OutgoingRect, {188, 200, 212, 212}},
        {"four, last level", {100, 120, 150, 205}, 40, PortSide::OutgoingRect, {188, 188, 200, 200}},
        {"four, first level", {195, 250, 300, 350}, 40, PortSide::OutgoingRect, {200, 200, 212, 212}},
        {"four, middle level", {100, 198, 250, 300}, 40, PortSide::OutgoingRect, {188, 200, 212, 212}},
        {"five, none level", {1, 2, 3, 400, 500}, 40, PortSide::OutgoingRect, {188, 200, 212, 212, 212}},
        {"seven, none level", {1, 2, 3, 4, 5, 6, 7}, 40, PortSide::Incoming, {188, 188, 200, 200, 212, 212, 212}},
        {"eight, none level", {1, 2, 3, 4, 5, 6, 7, 8}, 40, PortSide::Incoming, {188, 188, 200, 200, 212, 212, 212, 212}},
        {"two, first level", {205, 300}, 40, PortSide::OutgoingRect, {200, 212}},
        {"three, middle level", {100, 201, 300}, 40, PortSide::OutgoingRect, {188, 200, 212}},
        {"two, none level", {100, 300}, 40, PortSide::OutgoingRect, {191, 209}},
        {"two, first half a grid step below: not level", {220, 300}, 40, PortSide::OutgoingRect, {191, 209}},
        {"two, first half a grid step above: not level", {180, 300}, 40, PortSide::OutgoingRect, {191, 209}},
        {"7 high out: centre", {100, 300}, 7, PortSide::OutgoingRect, {200, 200}},
        {"7 high in: spread", {100, 300}, 7, PortSide::Incoming, {199, 201}},
        {"6 high in: centre", {100, 300}, 6, PortSide::Incoming, {200, 200}},
    };
    for (const PortCase& c : cases)
        EXPECT_EQ(AssignPortHeights(c.others, 200, c.height, 40, c.side), c.expected) << c.name;
}

TEST_F(DiagramFixture, MoveShape_SnapsTakesDefaultSizeAndSpreadsOutgoingConnectors) {
    // Task 68 x 40 at (100,100)-(168,140); grid 136 (level: within 67 of the new centre 204).
    struct Case {
        const char* name;
        std::vector<int32_t> endY;  // connector i ends at (600, endY[i])
        std::vector<int32_t> startY;
    };
    const Case cases[] = {
        {"none level", {500, 400, 100, 20}, {216, 216, 204, 192}},
        {"last level", {250, 100, 60, 20}, {204, 204, 192, 192}},
        {"first level", {500, 400, 300, 180}, {216, 216, 204, 204}},
    };
    for (const Case& c : cases) {
        std::vector<Shape> connectors;
        for (int32_t y : c.endY) connectors.push_back({7, 168, 120, 600, y});
        const auto idx = draw(connectors, {{1, 100, 100, 168, 140}, {1, 300, 300, 400, 320}});
        for (int k = 0; k < 4; ++k) SetMoveField(idx[static_cast<size_t>(k)], dem::kElbowX, 400);
        const int32_t task = idx[4];
        EXPECT_EQ(MoveShape(200, 200, task, nullptr, nullptr, LevelState{}), 1) << c.name;
        EXPECT_EQ(field(task, dem::kLeft), 170) << c.name;
        EXPECT_EQ(field(task, dem::kTop), 184) << c.name;
        EXPECT_EQ(field(task, dem::kRight), 238) << c.name;
        EXPECT_EQ(field(task, dem::kBottom), 224) << c.name;
        EXPECT_EQ(field(idx[4 + 1], dem::kRight), 400) << "other shape untouched";
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(field(idx[static_cast<size_t>(k)], dem::kLeft), 238) << c.name;
            EXPECT_EQ(field(idx[static_cast<size_t>(k)], dem::kTop), c.startY[static_cast<size_t>(k)]) << c.name << k;
            EXPECT_EQ(field(idx[static_cast<size_t>(k)], dem::kElbowX), 470) << "elbow keeps its distance";
        }
        for (int32_t i : idx) MarkElementDeleted(i);
        CompactDiagramElements();
        ASSERT_EQ(elementCount(), 35);
    }
}

TEST_F(DiagramFixture, MoveShape_IncomingEndsOnTheLeftAndConnectorElbowLimits) {
    const auto idx = draw({{7, 10, 70, 100, 120}, {7, 10, 120, 300, 170}}, {{1, 100, 100, 168, 140}});
    SetMoveField(idx[0], dem::kElbowX, 50);
    SetMoveField(idx[1], dem::kElbowX, -1);
    ASSERT_EQ(MoveShape(340, 200, idx[2], nullptr, nullptr, LevelState{}), 1);  // snaps to (340, 204)
    EXPECT_EQ(field(idx[0], dem::kRight), 306);
    EXPECT_EQ(field(idx[0], dem::kBottom), 204);
    EXPECT_EQ(field(idx[0], dem::kElbowX), 50);
    // Dragging a connector's middle segment: straight ones stay 5 right of the start and 15 before
    // the end, elbowed ones 8 right of the start and 18 before the end.
    struct Case {
        int32_t elbow, x, expected;
    };
    const Case cases[] = {{-1, 0, 15}, {-1, 900, 285}, {-1, 100, 100}, {60, 12, 18}, {60, 900, 282}, {60, 150, 150}};
    for (const Case& c : cases) {
        SetMoveField(idx[1], dem::kElbowX, c.elbow);
        EXPECT_EQ(MoveShape(c.x, 0, idx[1], nullptr, nullptr, LevelState{}), 1);
        EXPECT_EQ(field(idx[1], dem::kElbowX), c.expected) << c.elbow << " " << c.x;
    }
}

// A phi of an imported diagram with 75 incoming connectors, more than the editor lets one draw:
// moving it takes the ends of all of them along.
TEST_F(DiagramFixture, MoveShape_APhiOfMoreThanSixtyConnectors_TakesEveryEndAlong) {
    std::vector<Shape> connectors;
    for (int32_t k = 0; k < 75; ++k) connectors.push_back({7, 10 + k, 60, 300, 110 + k % 18});
    const auto idx = draw(connectors, {{6, 300, 100, 328, 128}});
    const int32_t phi = idx[75];
    ASSERT_EQ(MoveShape(500, 300, phi, nullptr, nullptr, LevelState{}), 1);
    const int32_t left = field(phi, dem::kLeft);
    ASSERT_NE(left, 300);
    for (int32_t k = 0; k < 75; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(field(idx[static_cast<size_t>(k)], dem::kRight), left);
        EXPECT_EQ(field(idx[static_cast<size_t>(k)], dem::kBottom), (field(phi, dem::kTop) + field(phi, dem::kBottom)) / 2);
    }
}

TEST_F(DiagramFixture, MoveShape_RefusesOverlapsAndColumnRulesWithoutChangingTheArray) {
    const auto idx = draw({}, {{1, 100, 100, 168, 140}, {1, 300, 100, 368, 140}, {14, 34, 300, 94, 330}});
    // Onto the other Task (snapped centre 340,68 is its own centre's cell).
    EXPECT_EQ(MoveShape(330, 110, idx[0], nullptr, nullptr, LevelState{}), 0);
    // Off the drawing's top edge is refused as well.
    EXPECT_EQ(CheckElementPlacement(34, 10, 1, -1, LevelState{}), 0);
    EXPECT_EQ(field(idx[0], dem::kLeft), 100);
    // A Role may not leave the first column while the grid is on.
    EXPECT_EQ(MoveShape(300, 500, idx[2], nullptr, nullptr, LevelState{}), 0);
    EXPECT_EQ(field(idx[2], dem::kLeft), 34);
    // With regions asked for, a refusal still reports where to repaint.
    HRGN oldRegion = 0, newRegion = 0;
    EXPECT_EQ(MoveShape(330, 110, idx[0], &oldRegion, &newRegion, LevelState{}), 0);
    EXPECT_NE(newRegion, 0u);
    for (HRGN r : {oldRegion, newRegion})
        if (r) DeleteObject(r);
}

TEST_F(DiagramFixture, MoveShapesInBand_RetriesAShapeBlockedByOneThatMovesLater) {
    // A (first in the array) would land on B's place; B moves away in the same band.
    const auto idx = draw({}, {{1, 34, 48, 102, 88}, {1, 170, 48, 238, 88}});
    const RECT before{20, 20, 260, 120}, after{156, 20, 396, 120};
    HRGN region = 0;
    MoveShapesInBand(before, after, &region, LevelState{});
    ASSERT_NE(region, 0u);
    DeleteObject(region);
    EXPECT_EQ(field(idx[0], dem::kLeft), 170);
    EXPECT_EQ(field(idx[1], dem::kLeft), 306);
}

TEST_F(DiagramFixture, ZoomDiagram_RescalesReplacesAndRestoresTheCounter) {
    const auto idx = draw({{7, 168, 220, 500, 220}}, {{1, 100, 200, 168, 240}});
    SetMoveField(idx[0], dem::kElbowX, -1);
    uint8_t header[kProcessHeaderSize];
    ASSERT_EQ(ReadCurrentProcessHeader(header), 0);
    const uint8_t zoom = header[243];
    ZoomDiagram(1);
    EXPECT_EQ(field(0, 16), 150);                // grid 136 x 1.1 = 149.6
    EXPECT_EQ(field(idx[1], dem::kRight) - field(idx[1], dem::kLeft), 74);  // 75 wide, centre +- 37
    EXPECT_EQ(field(idx[0], dem::kElbowX), -1);  // straight stays straight
    ASSERT_EQ(ReadCurrentProcessHeader(header), 0);
    EXPECT_EQ(header[243], static_cast<uint8_t>(zoom + 1));
    ZoomDiagram(0);
    EXPECT_EQ(field(0, 16), 136);  // back to the cell it had, not 150 x 0.91 = 136.5 -> 137
    EXPECT_EQ(field(idx[0], dem::kElbowX), -1);
    ASSERT_EQ(ReadCurrentProcessHeader(header), 0);
    EXPECT_EQ(header[243], zoom);
}

// Zooming in and back out, by one step or several, gives the cells back their size, and the saved
// process keeps it; zooming out first and back in likewise.
TEST_F(DiagramFixture, ZoomDiagram_BackToTheStartingStepRestoresTheCellSizeAndSavesIt) {
    draw({}, {{1, 100, 200, 168, 240}});
    ASSERT_EQ(field(0, 16), 136);
    const std::vector<std::vector<int32_t>> rounds = {{1, 0}, {1, 1, 0, 0}, {0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
    for (const auto& steps : rounds) {
        for (int32_t direction : steps) ZoomDiagram(direction);
        EXPECT_EQ(field(0, 16), 136) << steps.size() << " steps from " << steps[0];
    }
    // A step back after the cell was set by hand scales that cell.
    ZoomDiagram(1);
    SetMoveField(0, 16, 140);
    ZoomDiagram(0);
    EXPECT_EQ(field(0, 16), 127);  // 140 x 0.91 = 127.4
    SetMoveField(0, 16, 136);
    ZoomDiagram(1);
    ZoomDiagram(0);
    ASSERT_EQ(SaveProcess(processId_, true), 0);
    ASSERT_EQ(CloseProcess(processId_), 0);
    ASSERT_EQ(OpenProcess(processId_, nullptr, true, false), 0);
    EXPECT_EQ(field(0, 16), 136);
}

TEST_F(DiagramFixture, FindShapeBottomQuarterAt_OnlyTheLowerQuarter) {
    const auto idx = draw({}, {{8, 100, 100, 150, 140}});
    EXPECT_EQ(FindShapeBottomQuarterAt(120, 135), idx[0]);
    EXPECT_EQ(FindShapeBottomQuarterAt(120, 141), idx[0]);
    EXPECT_EQ(FindShapeBottomQuarterAt(120, 130), -1);
    EXPECT_EQ(FindShapeBottomQuarterAt(120, 142), -1);
}
