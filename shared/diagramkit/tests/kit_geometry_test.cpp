// The grid's geometry as tables: zoom limits, pixels of cells and their limits, pages of a print,
// grid-line hits, link ends placed on element sides, straight and bent links, link hits and the
// pages painted at their origin.
#include "kit_grid_fixture.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"

#include <string>

namespace {

class KitGeometryTest : public KitGridTestBase {};

TEST_F(KitGeometryTest, Zoom_StopsAtTheLimits) {
    struct Case {
        int32_t from, step, steps, to;
    };
    const Case cases[] = {{190, 20, 1, 200}, {40, 20, -1, 30}, {100, 10, 2, 120}, {100, 10, -3, 70}, {30, 5, -9, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.steps * c.step));
        grid().cellWidth = grid().cellHeight = c.from;
        grid().zoomStepX = grid().zoomStepY = c.step;
        grid().Zoom(c.steps);
        EXPECT_EQ(grid().cellWidth, c.to);
        EXPECT_EQ(grid().cellHeight, c.to);
    }
}

TEST_F(KitGeometryTest, CellToPixel_ScalesShiftsAndStaysWithin32000) {
    struct Case {
        int32_t width, originX, originY;
        float row, column;
        int32_t x, y;
    };
    const Case cases[] = {
        {40, 0, 0, 2.25f, 3.25f, 130, 90},     {40, 0, 0, 0, 1000, 32000, 0},     {40, 0, 0, 0, 900000, 32000, 0},
        {40, -80, 20, 1, 1, -40, 60},          {40, 0, 0, -2000, 0, 0, -32000},   {30, 10, 10, 0.5f, 0.5f, 25, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        grid().cellWidth = grid().cellHeight = c.width;
        grid().SetOrigin(c.originX, c.originY);
        const POINT p = grid().CellToPixel(c.row, c.column);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
    grid().cellWidth = grid().cellHeight = 40;
    grid().SetOrigin(10, 20);
    const RECT r = grid().GetCellRect(2, 3);
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right, 170);
    EXPECT_EQ(r.bottom, 140);
    const KitCellPosition whole = grid().PixelToCell(135, 139);
    EXPECT_EQ(whole.row, 2);
    EXPECT_EQ(whole.column, 3);
    const KitCellPositionF fraction = grid().PixelToCellF(30, 40);
    EXPECT_FLOAT_EQ(fraction.row, 0.5f);
    EXPECT_FLOAT_EQ(fraction.column, 0.5f);
}

TEST_F(KitGeometryTest, PagePosition_AcrossFirstOrDownFirst) {
    struct Case {
        int32_t page;
        bool acrossFirst;
        int32_t rows, columns, row, column;
    };
    const Case cases[] = {{5, true, 3, 2, 2, 0}, {4, true, 3, 2, 1, 1}, {1, true, 3, 2, 0, 0},
                          {5, false, 2, 3, 0, 2}, {4, false, 3, 2, 0, 1}, {3, true, 1, 0, 0, 0},
                          {3, false, 0, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + (c.acrossFirst ? " across" : " down"));
        const KitCellPosition p = KitPagePosition(c.page, c.acrossFirst, c.rows, c.columns);
        EXPECT_EQ(p.row, c.row);
        EXPECT_EQ(p.column, c.column);
    }
}

TEST_F(KitGeometryTest, HitGridLine_NearARowOrColumnLine) {
    struct Case {
        const char* what;
        int32_t x, y, flags, column, row;
    };
    // 40-pixel cells: 0.03 of a cell is 1.2 pixels.
    const Case cases[] = {
        {"just below the line above row 3", 60, 121, 1, 1, 3},
        {"just above the line below row 2", 60, 119, 1, 1, 3},
        {"mid-cell", 60, 100, 0, 1, 2},
        {"just right of column line 2", 81, 100, 2, 2, 2},
        {"on a crossing", 80, 80, 3, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KitGridLineHit hit = grid().HitGridLine(c.x, c.y);
        EXPECT_EQ(hit.flags, c.flags);
        EXPECT_EQ(hit.column, c.column);
        EXPECT_EQ(hit.row, c.row);
    }
}

TEST_F(KitGeometryTest, RouteCellLinks_SpreadsEndsOnlyWhenLinksLeaveBothWays) {
    CKitCell* node = fx().node(5, 2);
    CKitCell* lower = fx().node(8, 4);
    CKitCell* upper = fx().node(1, 4);
    CKitLink* down = fx().link(node, lower);
    CKitLink* up = fx().link(node, upper);
    grid().RouteCellLinks(node, 0, 0);
    // Extent height s = 0.5: ends at row + 0.5 -/+ s / 4.
    EXPECT_FLOAT_EQ(down->fromRow, 5.625f);
    EXPECT_FLOAT_EQ(up->fromRow, 5.375f);
    EXPECT_FLOAT_EQ(down->fromColumn, 2.75f);  // column + offset + width for a leaving end
    grid().RouteCellLinks(lower, 1, 0);
    EXPECT_FLOAT_EQ(down->toRow, 8.5f);
    EXPECT_FLOAT_EQ(down->toColumn, 4.25f);

    GridFixture only;
    CKitCell* start = only.node(2, 0);
    CKitLink* first = only.link(start, only.node(4, 1));
    CKitLink* second = only.link(start, only.node(6, 1));
    only.grid->RouteCellLinks(start, 0, 0);
    EXPECT_FLOAT_EQ(first->fromRow, 2.5f);
    EXPECT_FLOAT_EQ(second->fromRow, 2.5f);
}

TEST_F(KitGeometryTest, RouteCellLinks_PutsADecisionsFlatPortAtItsRowOffset) {
    CKitCell* decision = fx().node(3, 1, "decision", 8);
    static_cast<TestElement*>(decision->element)->extent = KitExtent{0.1f, 0.3f, 0.8f, 0};
    CKitLink* link = fx().link(decision, fx().node(6, 3));
    grid().RouteCellLinks(decision, 0, 0);
    EXPECT_FLOAT_EQ(link->fromRow, 3.3f);
    EXPECT_FLOAT_EQ(link->fromColumn, 1.9f);
}

TEST_F(KitGeometryTest, RouteAllLinks_BendsType2LinksAtTheirSource) {
    CKitCell* a = fx().node(0, 0);
    CKitLink* bending = fx().link(a, fx().node(3, 2), 2);
    CKitLink* plain = fx().link(a, fx().node(5, 4), 0);
    grid().RouteAllLinks();
    EXPECT_FLOAT_EQ(bending->bendColumn, 0);
    EXPECT_FLOAT_EQ(plain->bendColumn, -1);
}

TEST_F(KitGeometryTest, DrawLink_SettlesTheBendColumn) {
    struct Case {
        const char* what;
        float fromRow, toRow, bend, settled;
    };
    // From column 2.75 (node at 2), to column 6.25 (node at 6); side gap 0.18.
    const Case cases[] = {
        {"rows differing by 0.1: straight", 1.5f, 1.6f, 4.0f, -1},
        {"a bend between the ends stays", 1.5f, 4.5f, 4.0f, 4.0f},
        {"a bend left of the start goes just after the source shape", 1.5f, 4.5f, 0, 2.93f},
        {"a bend right of the end goes just before the target shape", 1.5f, 4.5f, 1000, 6.07f},
        {"no bend stays none", 1.5f, 4.5f, -1, -1},
    };
    HDC dc = CreateCompatibleDC(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridFixture g;
        CKitLink* link = g.link(g.node(1, 2), g.node(4, 6));
        link->fromRow = c.fromRow;
        link->toRow = c.toRow;
        link->fromColumn = 2.75f;
        link->toColumn = 6.25f;
        link->bendColumn = c.bend;
        g.grid->DrawLink(dc, link);
        EXPECT_NEAR(link->bendColumn, c.settled, 1e-5);
    }
    DeleteDC(dc);
}

TEST_F(KitGeometryTest, DrawLink_DrawsARoundedRouteWithAHeadAtTheEnd) {
    HDC dc = CreateCompatibleDC(0);
    CKitLink* link = fx().link(fx().node(1, 1), fx().node(3, 4), 0, RGB(0, 0, 255));
    link->fromRow = 1.5f;
    link->fromColumn = 1.75f;  // (70, 60)
    link->toRow = 3.5f;
    link->toColumn = 4.25f;    // (170, 140)
    link->bendColumn = 3;      // x 120
    link->selected = true;
    StartDrawingLog(dc);
    grid().DrawLink(dc, link);
    const std::vector<DrawCall> calls = StopDrawingLog(dc);
    std::vector<std::string> names;
    for (const DrawCall& c : calls) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"LineTo", "Arc", "LineTo", "Arc", "LineTo", "Polygon", "Rectangle",
                                               "Rectangle", "Rectangle", "Rectangle", "Rectangle"}));
    // Radius 40 / 10 = 4: the first horizontal stops 4 short of the bend, the last starts 4 after.
    EXPECT_EQ(calls[0].args, (std::vector<int>{70, 60, 116, 60}));
    EXPECT_EQ(calls[2].args, (std::vector<int>{120, 64, 120, 136}));
    EXPECT_EQ(calls[4].args, (std::vector<int>{124, 140, 170, 140}));
    EXPECT_EQ(calls[0].penWidth, 2);
    EXPECT_EQ(calls[0].penColor, RGB(0, 0, 255));
    // Head a = 40 / 15 = 2.
    EXPECT_EQ(calls[5].args, (std::vector<int>{168, 139, 170, 140, 168, 141}));
    EXPECT_EQ(calls[5].brushColor, RGB(0, 0, 255));
    EXPECT_EQ(calls[6].args, (std::vector<int>{67, 57, 73, 63}));
    DeleteDC(dc);
}

TEST_F(KitGeometryTest, DrawLink_AStraightLinkPointsItsHeadAlongTheLine) {
    struct Case {
        const char* what;
        POINT from, to;
        std::vector<int> head;
    };
    // 60-pixel cells: a = 4; the head's two other points lie 4 x 1.12 behind the end, either side of
    // the line, each coordinate truncated.
    const Case cases[] = {
        {"to the right", {30, 30}, {150, 30}, {145, 27, 150, 30, 145, 32}},
        {"to the left", {150, 30}, {30, 30}, {34, 32, 30, 30, 34, 27}},
        {"straight down", {30, 30}, {30, 150}, {32, 145, 30, 150, 27, 145}},
        {"straight up", {30, 150}, {30, 30}, {27, 34, 30, 30, 32, 34}},
    };
    HDC dc = CreateCompatibleDC(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridFixture g(60);
        CKitLink* link = g.link(g.node(0, 0), g.node(2, 2));
        link->fromColumn = c.from.x / 60.0f;
        link->fromRow = c.from.y / 60.0f;
        link->toColumn = c.to.x / 60.0f;
        link->toRow = c.to.y / 60.0f;
        StartDrawingLog(dc);
        g.grid->DrawLink(dc, link);
        const std::vector<DrawCall> calls = StopDrawingLog(dc);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].name, "Polygon");
        EXPECT_EQ(calls[1].args, c.head);
    }
    DeleteDC(dc);
}

TEST_F(KitGeometryTest, DrawLink_WithoutArrowsDrawsNoHead) {
    HDC dc = CreateCompatibleDC(0);
    CKitLink* link = fx().link(fx().node(0, 0), fx().node(0, 3));
    grid().arrows = 0;
    StartDrawingLog(dc);
    grid().DrawLink(dc, link);
    const std::vector<DrawCall> calls = StopDrawingLog(dc);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "LineTo");
    DeleteDC(dc);
}

TEST_F(KitGeometryTest, HitLink_FindsStraightAndBentLinksNearTheirLines) {
    CKitLink* level = fx().link(fx().node(1, 1), fx().node(1, 5));
    level->fromRow = level->toRow = 1.5f;
    level->fromColumn = 1.75f;
    level->toColumn = 5.25f;
    CKitLink* bent = fx().link(fx().node(4, 1), fx().node(8, 5));
    bent->fromRow = 4.5f;
    bent->fromColumn = 1.75f;
    bent->toRow = 8.5f;
    bent->toColumn = 5.25f;
    bent->bendColumn = 3;
    CKitLink* slanted = fx().link(fx().node(10, 1), fx().node(12, 3));
    slanted->fromRow = 10.5f;
    slanted->fromColumn = 1.5f;
    slanted->toRow = 12.5f;
    slanted->toColumn = 3.5f;
    struct Case {
        const char* what;
        float row, column;
        CKitLink* hit;
    };
    const Case cases[] = {
        {"on the level link", 1.55f, 3.0f, level},     {"beside the level link", 1.7f, 3.0f, nullptr},
        {"past the level link's end", 1.5f, 5.5f, nullptr},
        {"on the first horizontal", 4.52f, 2.5f, bent}, {"on the vertical", 6.0f, 3.05f, bent},
        {"on the last horizontal", 8.45f, 4.0f, bent},  {"right of the vertical", 6.0f, 3.3f, nullptr},
        {"on the slanted line", 11.5f, 2.55f, slanted}, {"off the slanted line", 11.5f, 2.8f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(grid().HitLink(static_cast<int>(c.column * 40), static_cast<int>(c.row * 40)), c.hit);
    }
    level->element->visible = 0;
    EXPECT_EQ(grid().HitLink(120, 62), nullptr);
}

TEST_F(KitGeometryTest, GetLinkSegment_IsTheBendsVerticalOrTheWholeLine) {
    CKitLink* link = fx().link(fx().node(0, 0), fx().node(3, 3));
    link->fromRow = 0.5f;
    link->fromColumn = 0.75f;
    link->toRow = 3.5f;
    link->toColumn = 3.25f;
    KitSegment s = grid().GetLinkSegment(link);
    EXPECT_EQ(s.start.x, 30);
    EXPECT_EQ(s.start.y, 20);
    EXPECT_EQ(s.end.x, 130);
    EXPECT_EQ(s.end.y, 140);
    link->bendColumn = 2;
    s = grid().GetLinkSegment(link);
    EXPECT_EQ(s.start.x, 80);
    EXPECT_EQ(s.start.y, 26);
    EXPECT_EQ(s.end.y, 133);
}

TEST_F(KitGeometryTest, PaintPage_PaintsThePagesPartOfTheDiagramAtTheOrigin) {
    CKitCell* node = fx().node(5, 0);
    auto* element = static_cast<TestElement*>(node->element);
    grid().SetOrigin(7, 9);
    grid().printBlock = GlobalAlloc(GHND, 30);
    auto* block = static_cast<uint8_t*>(GlobalLock(grid().printBlock));
    bytes::store_i32(block, 10, 100);  // page width
    bytes::store_i32(block, 14, 80);   // page height
    bytes::store_i32(block, 18, 3);    // page rows
    bytes::store_i32(block, 22, 2);    // page columns
    GlobalUnlock(grid().printBlock);
    HDC dc = CreateCompatibleDC(0);
    grid().PaintPage(dc, 5, true);  // page row 2, column 0: rows from 160 pixels down
    ASSERT_EQ(element->drawnAt.size(), 1u);
    EXPECT_EQ(element->drawnAt[0].originX, 0);
    EXPECT_EQ(element->drawnAt[0].originY, -160);
    EXPECT_EQ(grid().originX, 7);
    EXPECT_EQ(grid().originY, 9);
    EXPECT_EQ(grid().gridLines, 1);
    GlobalFree(grid().printBlock);
    grid().printBlock = GlobalAlloc(GHND, 20);  // too small to hold the page geometry
    grid().PaintPage(dc, 1, true);
    EXPECT_EQ(element->drawnAt.size(), 1u);
    GlobalFree(grid().printBlock);
    grid().printBlock = 0;
    DeleteDC(dc);
}

TEST_F(KitGeometryTest, GridExtent_CoversTheLastRowAndColumn) {
    EXPECT_EQ(grid().GetGridExtent().cx, 0);
    fx().node(2, 7);
    fx().node(4, 1);
    EXPECT_EQ(grid().GetGridExtent().cx, 320);
    EXPECT_EQ(grid().GetGridExtent().cy, 200);
}

}  // namespace
