// Connector geometry on the shape (100,100)-(168,140): which shape a connector's ends find, which
// connectors a shape lists and how many a list may hold, the shape under a point, the limit of 60
// connectors per side with its messages, inner shapes, the toolbox offset and the repaint regions.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/diagram_state.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

namespace {

constexpr Shape kShape{1, 100, 100, 168, 140, 0, 1};

// What the test window was last asked to paint.
struct PaintRecord {
    int paints = 0;
    RECT last{};
};
PaintRecord& Painted() {
    static PaintRecord record;
    return record;
}

LRESULT GeometryTestProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        ++Painted().paints;
        Painted().last = ps.rcPaint;
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

HWND GeometryTestWindow(int width, int height) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = GeometryTestProc;
    wc.cbWndExtra = 24;
    wc.lpszClassName = "ConnectorGeometryTestWindow";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "ConnectorGeometryTestWindow", "", WS_POPUP, 0, 0, width, height, 0, 0, 0, nullptr);
}

RECT BoxOf(HRGN region) {
    RECT box{-1, -1, -1, -1};
    GetRgnBox(region, &box);
    return box;
}

// Connectors from a column of sources into one target (incoming) or out of one source.
std::vector<Shape> Fan(int n, bool incoming) {
    std::vector<Shape> out;
    for (int i = 0; i < n; ++i) {
        if (incoming)
            out.push_back({7, 10, 120, 100, 120, 100 + i});
        else
            out.push_back({7, 168, 120, 400, 120, 100 + i});
    }
    return out;
}

}  // namespace

TEST_F(DiagramFixture, ConnectorEnds_TolerancesOnTheShape) {
    struct Case {
        const char* what;
        Shape connector;
        Shape shape;
        bool source, firstSource, outgoing;  // by the start point
        bool target, firstTarget, incoming;  // by the end point
    } const cases[] = {
        {"start inside", {7, 150, 120, 400, 120}, kShape, true, true, true, false, false, false},
        {"start at x1 is not outgoing", {7, 100, 120, 400, 120}, kShape, false, false, false, false, false, false},
        {"start at x2 is outgoing", {7, 168, 120, 400, 120}, kShape, true, true, true, false, false, false},
        {"start 3 right of x2: only listed", {7, 171, 120, 400, 120}, kShape, false, false, true, false, false, false},
        {"start 4 right of x2", {7, 172, 120, 400, 120}, kShape, false, false, false, false, false, false},
        {"start on the bottom edge", {7, 150, 140, 400, 140}, kShape, true, true, true, false, false, false},
        {"start below the shape", {7, 150, 141, 400, 141}, kShape, false, false, false, false, false, false},
        {"end at x1", {7, 10, 120, 100, 120}, kShape, false, false, false, true, true, true},
        {"end at x=98 is incoming but no first target", {7, 10, 120, 98, 120}, kShape, false, false, false, true, false, true},
        {"end at x=99", {7, 10, 120, 99, 120}, kShape, false, false, false, true, false, true},
        {"end at x=97: listed only", {7, 10, 120, 97, 120}, kShape, false, false, false, false, false, true},
        {"end at x2 is not incoming", {7, 10, 120, 168, 120}, kShape, false, false, false, false, false, false},
        {"end above the shape", {7, 10, 99, 120, 99}, kShape, false, false, false, false, false, false},
        {"another level never answers", {7, 150, 120, 400, 120, 0, 0, 5}, kShape, false, false, false, false, false, false},
        {"an activity group never answers", {7, 150, 120, 400, 120}, {15, 100, 100, 168, 140}, false, false, false, false,
         false, false},
        // Below zero the tolerance wraps round unsigned: x1 - 3 is huge, so the target test fails.
        {"end at 0 before a shape at x1=1", {7, 0, 120, 0, 120}, {1, 1, 100, 69, 140}, false, false, false, false, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(newProcess(c.what), 0);
        auto at = draw({c.connector}, {c.shape});
        const int32_t s = at[1];
        EXPECT_EQ(FindConnectorSource(at[0]), c.source ? s : 0);
        EXPECT_EQ(FindFirstConnectorSource(at[0]), c.firstSource ? s : -1);
        EXPECT_EQ(FindConnectorTarget(at[0]), c.target ? s : 0);
        EXPECT_EQ(FindFirstConnectorTarget(at[0]), c.firstTarget ? s : -1);
        const std::vector<uint8_t> shape = element(s);
        int32_t list[60];
        EXPECT_EQ(ListOutgoingConnectors(shape.data(), list, 60, 1), c.outgoing ? 1 : 0);
        EXPECT_EQ(ListIncomingConnectors(shape.data(), list, 60, 1), c.incoming ? 1 : 0);
    }
}

TEST_F(DiagramFixture, ConnectorEnds_OverlappingShapes_LastAndFirst) {
    auto at = draw({{7, 150, 120, 400, 120}, {7, 10, 120, 130, 120}},
                   {{1, 100, 100, 168, 140}, {1, 120, 100, 200, 140}, {1, 100, 100, 168, 140, 0, 0, 3}});
    EXPECT_EQ(FindConnectorSource(at[0]), at[3]);
    EXPECT_EQ(FindFirstConnectorSource(at[0]), at[2]);
    EXPECT_EQ(FindConnectorTarget(at[1]), at[3]);
    EXPECT_EQ(FindFirstConnectorTarget(at[1]), at[2]);
}

TEST_F(DiagramFixture, ConnectorLists_ModesAndCapacity) {
    // Two identical connectors, one more without an object, and one on another level.
    auto at = draw({{7, 168, 120, 400, 120, 5}, {7, 168, 120, 400, 120, 6}, {7, 168, 110, 400, 110, 0},
                    {7, 168, 120, 400, 120, 7, 0, 4}},
                   {kShape});
    const std::vector<uint8_t> shape = element(at[4]);
    int32_t list[61];
    EXPECT_EQ(ListOutgoingConnectors(shape.data(), list, 60, 0), 2);
    EXPECT_EQ(ListOutgoingConnectors(shape.data(), list, 60, 1), 3);
    EXPECT_EQ(ListOutgoingConnectors(shape.data(), list, 60, 2), 2);
    EXPECT_EQ(list[0], at[0]);
    EXPECT_EQ(list[1], at[2]);
    EXPECT_EQ(ListOutgoingConnectors(shape.data(), list, 60, 3), 0);  // no such mode

    ASSERT_NE(newProcess("Crowded"), 0);
    auto crowded = draw(Fan(65, true), {kShape});
    const std::vector<uint8_t> target = element(crowded[65]);
    list[60] = -7;
    EXPECT_EQ(ListIncomingConnectors(target.data(), list, 60, 1), 60);
    EXPECT_EQ(list[60], -7);  // the caller's room is never passed
    EXPECT_EQ(list[59], crowded[59]);
    int32_t small[3] = {-1, -1, -1};
    EXPECT_EQ(ListIncomingConnectors(target.data(), small, 2, 1), 2);
    EXPECT_EQ(small[2], -1);
    EXPECT_EQ(ListIncomingConnectors(target.data(), small, 0, 1), 0);
}

TEST_F(DiagramFixture, ShapeAtPoint_WidenedByOne) {
    auto at = draw({}, {{15, 100, 100, 168, 140, 0, 0, 9}, {1, 150, 100, 300, 140}});
    struct Case {
        int32_t x, y, expected;
    } const cases[] = {
        {99, 120, at[0]},   // x1 - 1 is inside (level and kind are not tested)
        {168, 120, at[0]},  // x2
        {169, 120, at[1]},  // x2 + 1 is not: the next shape holds it
        {98, 120, -1},
        {120, 99, at[0]},
        {120, 141, -1},     // y2 + 1
        {301, 120, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ShapeAtPoint(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(DiagramFixture, CheckConnectorLimits_SixtyPerSide) {
    struct Case {
        const char* what;
        int outgoing, incoming;
        uint8_t show;
        int32_t expected;
        const char* text;
    } const cases[] = {
        {"59 out", 59, 0, 1, 0, nullptr},
        {"60 out", 60, 0, 1, 1, "Source Shape cannot have more than  60  output lines"},
        {"60 in", 0, 60, 1, 2, "Target Shape cannot have more than  60  input lines"},
        {"both full: the source only", 60, 60, 1, 1, "Source Shape cannot have more than  60  output lines"},
        {"60 out, quietly", 60, 0, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(newProcess(c.what), 0);
        std::vector<Shape> connectors = Fan(c.outgoing, false);
        for (const Shape& in : Fan(c.incoming, true)) connectors.push_back(in);
        draw(connectors, {kShape});
        presenter_->clear();
        EXPECT_EQ(CheckConnectorLimits(150, 120, 120, 130, c.show), c.expected);
        if (!c.text) {
            EXPECT_TRUE(presenter_->boxes().empty());
            continue;
        }
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, c.text);
        EXPECT_EQ(presenter_->boxes()[0].caption, "BRVL");
        EXPECT_EQ(presenter_->boxes()[0].style & 0xF0, 0x10u);  // the error icon
    }
    EXPECT_EQ(CheckConnectorLimits(5, 5, 6, 6, 1), 0);  // no shape at either point
}

TEST_F(DiagramFixture, InnerAndTopLevelShapes) {
    // Shape 5 on level 9 stands for element 2 (elbowX); element 2 is on the top level.
    std::vector<Shape> shapes = {{1, 0, 0, 10, 10, 0, 2}, {1, 0, 0, 10, 10, 0, 2, 9}, {1, 0, 0, 10, 10, 0, 5, 9}};
    auto at = draw({}, shapes);
    {
        ElementArray array;
        bytes::store_i32(array.at(at[2]), 16, 2);
        bytes::store_i32(array.at(at[0]), 16, -1);
    }
    EXPECT_EQ(FindInnerShape(2, 9), at[2]);
    EXPECT_EQ(FindInnerShape(2, 0), -1);
    EXPECT_EQ(FindTopLevelShapeByElementId(2), at[0]);
    EXPECT_EQ(FindTopLevelShapeByElementId(5), -1);  // only on an inner level
}

TEST_F(DiagramFixture, GetToolboxOffset_ByPlacement) {
    HWND toolbox = GeometryTestWindow(40, 25);
    CurrentDiagram().toolboxWindow = toolbox;
    struct Case {
        uint8_t placement;
        int32_t top, left;
    } const cases[] = {{1, 25, -9}, {2, -9, 40}, {3, -9, -9}};
    for (const Case& c : cases) {
        {
            ElementArray array;
            array.at(0)[22] = c.placement;
        }
        int32_t top = -9, left = -9;
        GetToolboxOffset(&top, &left);
        EXPECT_EQ(top, c.top) << int(c.placement);
        EXPECT_EQ(left, c.left) << int(c.placement);
    }
    {
        ElementArray array;
        array.at(0)[22] = 2;
        bytes::store_i32(array.at(0), 16, 50);
    }
    int32_t x = 140, y = 99;
    PointToGridCell(&x, &y);
    EXPECT_EQ(x, 3);  // (140 - 40) / 50 + 1
    EXPECT_EQ(y, 2);
    DestroyWindow(toolbox);
}

TEST_F(DiagramFixture, SegmentRegion_ClipsToTheView) {
    HWND view = GeometryTestWindow(200, 100);
    CurrentDiagram().viewWindow = view;
    struct Case {
        int32_t x1, y1, x2, y2;
        int16_t margin;
        RECT box;
    } const cases[] = {
        {50, 40, 20, 30, 4, {16, 26, 54, 44}},   // either order of the ends
        {-50, -60, -20, -30, 6, {0, 0, 1, 1}},   // wholly above and left of the view
        {150, 90, 400, 95, 6, {144, 84, 200, 100}},
    };
    for (const Case& c : cases) {
        HRGN region = 0;
        SegmentRegion(&region, c.x1, c.y1, c.x2, c.y2, c.margin);
        ASSERT_NE(region, 0u);
        const RECT box = BoxOf(region);
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.top, c.box.top);
        EXPECT_EQ(box.right, c.box.right);
        EXPECT_EQ(box.bottom, c.box.bottom);
        DeleteObject(region);
    }
    EXPECT_TRUE(presenter_->boxes().empty());
    DestroyWindow(view);
}

TEST_F(DiagramFixture, RepaintOfConnectorAndGridCell) {
    HWND view = GeometryTestWindow(400, 300);
    CurrentDiagram().viewWindow = view;
    {
        ElementArray array;
        bytes::store_i32(array.at(0), 16, 50);
        array.at(0)[22] = 3;  // a floating toolbox takes no space
    }
    auto at = draw({{7, 20, 30, 120, 30}}, {{1, 160, 110, 200, 140}});
    {
        ElementArray array;
        bytes::store_i32(array.at(at[0]), 16, -1);
    }
    ShowWindow(view, SW_SHOW);
    UpdateWindow(view);
    RECT pending{};
    ASSERT_FALSE(GetUpdateRect(view, &pending, FALSE));
    Painted() = PaintRecord{};
    InvalidateConnector(at[0]);  // straight: its segment, 6 pixels round, repainted at once
    EXPECT_FALSE(GetUpdateRect(view, &pending, FALSE));
    EXPECT_EQ(Painted().paints, 1);
    EXPECT_EQ(Painted().last.left, 14);
    EXPECT_EQ(Painted().last.top, 24);
    EXPECT_EQ(Painted().last.right, 126);
    EXPECT_EQ(Painted().last.bottom, 36);
    {
        ElementArray array;
        bytes::store_i32(array.at(at[0]), 16, 60);  // an elbow at x 60, from y 30 down to y 90
        bytes::store_i32(array.at(at[0]), 12, 90);
    }
    InvalidateConnector(at[0]);
    EXPECT_EQ(Painted().paints, 2);
    EXPECT_EQ(Painted().last.left, 14);
    EXPECT_EQ(Painted().last.top, 24);
    EXPECT_EQ(Painted().last.right, 126);
    EXPECT_EQ(Painted().last.bottom, 96);
    InvalidateConnector(at[1]);  // not a connector
    EXPECT_EQ(Painted().paints, 2);
    InvalidateGridCell(at[1]);
    ASSERT_TRUE(GetUpdateRect(view, &pending, FALSE));
    EXPECT_EQ(pending.left, 151);  // 50 x (160 div 50) + 1
    EXPECT_EQ(pending.top, 101);
    EXPECT_EQ(pending.right, 201);
    EXPECT_EQ(pending.bottom, 151);
    DestroyWindow(view);
}

TEST_F(DiagramFixture, ElementsOfAnObject_FoundAndRepainted) {
    // Connectors of object 9 and 4; shapes: task 9, external process 12 drawn as kind 3 and as 5,
    // task 9 again (the last one wins), and a decision 9.
    auto at = draw({{7, 20, 30, 120, 30, 9}, {7, 300, 200, 200, 100, 4}},
                   {{1, 10, 10, 50, 40, 9}, {3, 60, 10, 90, 40, 12}, {5, 100, 10, 130, 40, 12},
                    {1, 140, 10, 180, 40, 9}, {8, 200, 10, 240, 40, 9}, {1, 250, 10, 290, 40, 0x10009}});
    struct Case {
        int32_t objectId, kind, index;
    };
    const Case cases[] = {
        {9, 7, at[0]},   // the connector, not the shapes of the same object
        {4, 7, at[1]},
        {9, 1, at[7]},   // the last task of object 9 (its reference's high bits do not count)
        {12, 3, at[4]},  // 3 and 5 match each other: the last of either
        {12, 5, at[4]},
        {9, 8, at[6]},
        {9, 2, -1},
        {5, 1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(FindElementOfObject(c.objectId, c.kind), c.index) << c.objectId << "/" << c.kind;

    HWND view = GeometryTestWindow(400, 300);
    CurrentDiagram().viewWindow = view;
    {
        ElementArray array;
        bytes::store_i32(array.at(0), 16, 20);  // grid step
    }
    ShowWindow(view, SW_SHOW);
    UpdateWindow(view);
    RECT pending{};
    struct Area {
        int32_t index, flag;
        RECT rect;
    };
    const Area areas[] = {
        {at[2], 0, {10, 10, 50, 40}},     // the shape's rectangle
        {at[2], 1, {20, 15, 40, 35}},     // a grid step square round its centre (30, 25)
        {at[1], 0, {200, 100, 300, 200}}, // a connector drawn right to left and upwards
    };
    for (const Area& a : areas) {
        ValidateRect(view, nullptr);
        InvalidateElementArea(a.index, a.flag);
        ASSERT_TRUE(GetUpdateRect(view, &pending, FALSE)) << a.index;
        EXPECT_EQ(pending.left, a.rect.left) << a.index << "/" << a.flag;
        EXPECT_EQ(pending.top, a.rect.top);
        EXPECT_EQ(pending.right, a.rect.right);
        EXPECT_EQ(pending.bottom, a.rect.bottom);
    }
    // Scrolled by (5, 7): the area moves up and left with the drawing.
    SetScrollRange(view, SB_HORZ, 0, 500, FALSE);
    SetScrollRange(view, SB_VERT, 0, 500, FALSE);
    SetScrollPos(view, SB_HORZ, 5, FALSE);
    SetScrollPos(view, SB_VERT, 7, FALSE);
    ValidateRect(view, nullptr);
    InvalidateElementArea(at[2], 0);
    ASSERT_TRUE(GetUpdateRect(view, &pending, FALSE));
    EXPECT_EQ(pending.left, 5);
    EXPECT_EQ(pending.top, 3);
    SetScrollPos(view, SB_HORZ, 0, FALSE);
    SetScrollPos(view, SB_VERT, 0, FALSE);
    ValidateRect(view, nullptr);
    InvalidateElementArea(-1, 0);
    EXPECT_FALSE(GetUpdateRect(view, &pending, FALSE));

    // Every shape of task 9 (exactly kind 1): the union of their areas.
    ForEachElementOfObject(9, 1, 0);
    ASSERT_TRUE(GetUpdateRect(view, &pending, FALSE));
    EXPECT_EQ(pending.left, 10);
    EXPECT_EQ(pending.right, 290);
    // Kind 5 does not take in the kind-3 shape here.
    ValidateRect(view, nullptr);
    ForEachElementOfObject(12, 5, 0);
    ASSERT_TRUE(GetUpdateRect(view, &pending, FALSE));
    EXPECT_EQ(pending.left, 100);
    EXPECT_EQ(pending.right, 130);
    DestroyWindow(view);
}
