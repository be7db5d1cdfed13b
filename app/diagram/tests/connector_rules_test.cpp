// The rules of a new connector: attachment points, silent refusals and the rule groups' messages.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/connector_rules.h"
#include "app/diagram/model/diagram_state.h"
#include "app/orgdialogs/org_services.h"
#include "platform/win32/bytes.h"

#include <string>
#include <vector>

namespace {

void SetShapeState(int32_t index, uint8_t state) {
    ElementArray array;
    if (array.valid(index)) array.at(index)[diagram_element::kState] = state;
}

int32_t IndexOfKind(uint8_t kind) {
    ElementArray array;
    for (int32_t i = 35; i < array.count(); ++i)
        if (array.at(i)[diagram_element::kKind] == kind) return i;
    return -1;
}

void AppendConnector(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    std::vector<uint8_t> e(53, 0);
    bytes::store_i32(e.data(), diagram_element::kLeft, x1);
    bytes::store_i32(e.data(), diagram_element::kTop, y1);
    bytes::store_i32(e.data(), diagram_element::kRight, x2);
    bytes::store_i32(e.data(), diagram_element::kBottom, y2);
    e[diagram_element::kKind] = 7;
    ASSERT_GE(AppendDiagramElement(e.data()), 35);
}

}  // namespace

TEST_F(DiagramFixture, AttachNewConnector_RuleCases) {
    std::vector<Shape> fan;  // 30 connectors out of the task at (100,100)-(168,140)
    for (int k = 0; k < 30; ++k) fan.push_back({7, 168, 101 + k, 400, 101 + k});
    struct Case {
        const char* what;
        std::vector<Shape> connectors, shapes;
        POINT start, end;
        int32_t startState;  // state byte of the first shape
        int32_t expected;
        const char* message;  // nullptr: refused or accepted without a message
    } const cases[] = {
        {"stop source", {}, {{11, 100, 100, 150, 140}, {1, 200, 100, 268, 140}}, {120, 120}, {220, 120}, 0, 0,
         "A Stop cannot send a connector."},
        {"edges 20 apart", {}, {{1, 100, 100, 168, 140}, {1, 188, 100, 256, 140}}, {120, 120}, {200, 120}, 0, 0,
         "A connector runs from left to right: draw it from a shape to a shape that lies further to the right."},
        {"target below the source", {}, {{1, 100, 100, 168, 140}, {1, 100, 250, 168, 290}}, {120, 120}, {120, 270}, 0,
         0, "A connector runs from left to right: draw it from a shape to a shape that lies further to the right."},
        {"edges 21 apart", {}, {{1, 100, 100, 168, 140}, {1, 189, 100, 257, 140}}, {120, 120}, {200, 120}, 0, 1,
         nullptr},
        {"31st out of a task", fan, {{1, 100, 100, 168, 140}, {1, 600, 300, 668, 340}}, {120, 120}, {620, 320}, 0, 0,
         "A task can send at most 30 connectors."},
        {"phi to phi", {}, {{6, 100, 100, 128, 128}, {6, 200, 100, 228, 128}}, {110, 110}, {210, 110}, 0, 0,
         "A phi cannot be connected to another phi."},
        {"second into a stop", {{7, 168, 120, 300, 120}},
         {{1, 100, 300, 168, 340}, {1, 100, 100, 168, 140}, {11, 300, 100, 350, 140}}, {120, 320}, {320, 110}, 0, 0,
         "A Stop can receive only one connector."},
        {"duplicate ends", {{7, 168, 120, 300, 120}}, {{1, 100, 100, 168, 140}, {1, 300, 100, 368, 140}}, {120, 110},
         {320, 130}, 0, 0, "These two elements are already connected."},
        {"start task to phi", {}, {{1, 100, 100, 168, 140}, {6, 300, 100, 328, 128}}, {120, 120}, {310, 110}, 2, 0,
         "A start or end element cannot be connected to a phi."},
        {"end task sends", {}, {{1, 100, 100, 168, 140}, {1, 300, 100, 368, 140}}, {120, 120}, {320, 120}, 3, 0,
         "An end element cannot send a connector."},
        {"no target", {}, {{1, 100, 100, 168, 140}}, {120, 120}, {500, 120}, 0, 0, nullptr},
        {"task to choice", {}, {{1, 100, 100, 168, 140}, {12, 300, 100, 325, 125}}, {120, 120}, {310, 110}, 0, 0,
         "A choice can only be connected from a decision."},
        {"role sends", {}, {{14, 100, 100, 160, 130}, {1, 300, 100, 368, 140}}, {120, 115}, {320, 120}, 0, 0,
         "A role cannot send a connector."},
        {"task to annotation", {}, {{1, 100, 100, 168, 140}, {13, 300, 100, 360, 160}}, {120, 120}, {320, 120}, 0, 0,
         "An annotation cannot receive a connector."},
        {"PIP to task", {}, {{17, 100, 100, 168, 140}, {1, 300, 100, 368, 140}}, {120, 120}, {320, 120}, 0, 0,
         "A partner interaction can only be connected with a process."},
        {"bundle to phi", {}, {{18, 100, 100, 168, 125}, {6, 300, 100, 328, 128}}, {120, 110}, {310, 110}, 0, 0,
         "A bundle cannot be connected to a bundle or a phi."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(newProcess(c.what), 0);
        InitDrawOptionsForNewProcess();
        const std::vector<int32_t> at = draw(c.connectors, c.shapes);
        SetShapeState(at[c.connectors.size()], static_cast<uint8_t>(c.startState));
        presenter_->clear();
        POINT start = c.start, end = c.end;
        EXPECT_EQ(AttachNewConnector(&start, &end, LevelState{}), c.expected);
        if (!c.message) {
            EXPECT_TRUE(presenter_->boxes().empty());
            continue;
        }
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, c.message);
    }
}

TEST_F(DiagramFixture, AttachNewConnector_SnapsEndsOntoTheShapes) {
    InitDrawOptionsForNewProcess();
    draw({}, {{1, 100, 100, 168, 140}, {6, 300, 100, 328, 128}});
    POINT start{120, 110}, end{310, 105};
    ASSERT_EQ(AttachNewConnector(&start, &end, LevelState{}), 1);
    EXPECT_EQ(start.x, 168);  // the source's right edge at its centre height
    EXPECT_EQ(start.y, 120);
    EXPECT_EQ(end.x, 300);  // a phi's left point at its centre height
    EXPECT_EQ(end.y, 114);
}

TEST_F(DiagramFixture, SnapConnectorEnd_PhiPortsTakenInTurn) {
    InitDrawOptionsForNewProcess();
    ASSERT_EQ(field(9, 0), 28);  // the phi diameter of a new diagram
    draw({}, {{6, 100, 100, 128, 128}});
    // Below the centre with the towards-lower flag, mirrored above without it; the fifth and later
    // connectors all start at 1.2 radians.
    struct Case {
        POINT lower, upper;
    } const cases[] = {
        {{128, 114}, {128, 114}}, {{127, 117}, {127, 110}}, {{126, 120}, {126, 107}},
        {{124, 123}, {124, 104}}, {{119, 127}, {119, 100}}, {{119, 127}, {119, 100}},
    };
    for (const Case& c : cases) {
        const int32_t phi = IndexOfKind(6);
        POINT lower{0, 0}, upper{0, 0};
        SnapConnectorEnd(&lower, phi, true, 0);
        SnapConnectorEnd(&upper, phi, false, 0);
        EXPECT_EQ(lower.x, c.lower.x);
        EXPECT_EQ(lower.y, c.lower.y);
        EXPECT_EQ(upper.x, c.upper.x);
        EXPECT_EQ(upper.y, c.upper.y);
        AppendConnector(lower.x, lower.y, lower.x + 100, lower.y);
        if (upper.y != lower.y) AppendConnector(upper.x, upper.y, upper.x + 100, upper.y);
    }
}

// A two-branch decision's second connector takes the exit the first left free, wherever the press
// falls; a third, or one drawn from the free exit, leaves where it was drawn. One that would take
// the bottom corner towards a shape above it is refused.
TEST_F(DiagramFixture, AttachNewConnector_ASecondConnectorOutOfATwoBranchDecision_TakesTheFreeExit) {
    // The decision (100,100)-(130,130): right exit (130,115), bottom vertex (115,130).
    const Shape right{7, 130, 115, 300, 60}, lower{7, 115, 130, 300, 220};
    struct Case {
        const char* what;
        std::vector<Shape> connectors;
        POINT press, release, expected;
    } const cases[] = {
        {"right taken, pressed in the middle", {right}, {115, 112}, {330, 330}, {115, 130}},
        {"right taken, pressed in the lower quarter", {right}, {115, 126}, {330, 330}, {115, 130}},
        {"bottom taken, pressed in the lower quarter", {lower}, {115, 126}, {330, 330}, {130, 115}},
        {"bottom taken, pressed in the middle", {lower}, {115, 112}, {330, 330}, {130, 115}},
        {"none taken, pressed in the lower quarter", {}, {115, 126}, {330, 330}, {115, 130}},
        {"none taken, pressed in the middle", {}, {115, 112}, {330, 330}, {130, 115}},
        {"both taken, pressed in the middle", {right, lower}, {115, 112}, {330, 330}, {130, 115}},
        {"right taken, the target level with the decision", {right}, {115, 112}, {420, 115}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(newProcess(c.what), 0);
        InitDrawOptionsForNewProcess();
        draw(c.connectors, {{8, 100, 100, 130, 130}, {1, 300, 40, 368, 80}, {1, 300, 200, 368, 240},
                            {1, 300, 310, 368, 350}, {1, 400, 95, 468, 135}});
        presenter_->clear();
        POINT start = c.press, end = c.release;
        if (c.expected.x == 0) {
            // Its line would rise through the diamond from the bottom corner: refused, saying why.
            EXPECT_EQ(AttachNewConnector(&start, &end, LevelState{}), 0);
            ASSERT_EQ(presenter_->boxes().size(), 1u);
            EXPECT_EQ(presenter_->boxes()[0].text,
                      "This decision's right exit already has a connector, and its other branch leaves from its "
                      "bottom corner: draw that connector to a shape lower than the decision.");
            continue;
        }
        ASSERT_EQ(AttachNewConnector(&start, &end, LevelState{}), 1);
        EXPECT_TRUE(presenter_->boxes().empty());
        EXPECT_EQ(start.x, c.expected.x);
        EXPECT_EQ(start.y, c.expected.y);
    }
}
