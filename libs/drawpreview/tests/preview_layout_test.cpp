// The preview's geometry on its width and height, and the hover hit test's order and names.
#include "libs/drawpreview/preview_layout.h"
#include "libs/drawpreview/preview_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace drawpreview;

std::string NameAt(const PreviewLayout& l, const PreviewSettings& s, int32_t x, int32_t y) {
    const HitResult hit = HitTestSample(l, s, x, y);
    return hit.name ? hit.name : "";
}

TEST(PreviewLayout, FormulasAt500By300) {
    const PreviewLayout l = ComputePreviewLayout(500, 300);
    EXPECT_EQ(50, l.cellWidth);
    EXPECT_EQ(60, l.rowHeight);
    EXPECT_EQ(200, l.diagramLeft);
    EXPECT_EQ(270, l.diagramBottom);
    EXPECT_EQ(10, l.panelRowHeight);
    EXPECT_EQ(10, l.panelTop);
    EXPECT_EQ(5, l.panelUnit);
    EXPECT_EQ(152, l.panelWidth);
    const Box task = SampleBox(l, 8);
    EXPECT_EQ(kTask, SampleAt(8).kind);
    EXPECT_EQ(312, task.left);
    EXPECT_EQ(337, task.right);
    EXPECT_EQ(112, task.top);
    EXPECT_EQ(127, task.bottom);
    // The process is square on the width; the go to square on the height.
    const Box process = SampleBox(l, 7);
    EXPECT_EQ(25, process.bottom - process.top);
    const Box go = SampleBox(l, 4);
    EXPECT_EQ(15, go.right - go.left);
}

TEST(PreviewLayout, TruncatingDivisions) {
    // 3 x (W/10), not 3W/10: with W 509 the cell is 50 and X0 is 209.
    const PreviewLayout l = ComputePreviewLayout(509, 143);
    EXPECT_EQ(50, l.cellWidth);
    EXPECT_EQ(209, l.diagramLeft);
    EXPECT_EQ(28 * 4 + 30, l.diagramBottom);
    EXPECT_EQ(5, l.panelRowHeight);
    EXPECT_EQ(6, l.panelUnit);
}

TEST(PreviewHitTest, BarsBeforeGridAndBackground) {
    const PreviewLayout l = ComputePreviewLayout(500, 300);
    PreviewSettings s;
    s.toolBarPosition = 1;
    EXPECT_EQ("Horizontal Bar", NameAt(l, s, 200, 10));
    EXPECT_EQ("Horizontal Bar", NameAt(l, s, 500, 10));  // drawn only to X0 + 5 Wc, hit up to W
    EXPECT_EQ("", NameAt(l, s, 501, 10));
    EXPECT_EQ("", NameAt(l, s, 170, 100));  // the vertical bar is not where position 1 looks
    s.toolBarPosition = 2;
    EXPECT_EQ("Vertical Bar", NameAt(l, s, 170, 100));
    EXPECT_EQ("Grid Line", NameAt(l, s, 230, 30));   // the diagram's top edge, off the vertical lines
    EXPECT_EQ("Grid Line", NameAt(l, s, 251, 200));  // within 1 pixel of x 250
    EXPECT_EQ("Background Color", NameAt(l, s, 230, 60));
    s.toolBarPosition = 3;
    const HitResult pop = HitTestSample(l, s, 160, 269);
    EXPECT_STREQ("Pop Up Bar", pop.name);
    EXPECT_STREQ("popcur", pop.cursor);
    EXPECT_EQ("Status Bar", NameAt(l, s, 400, 300));
    EXPECT_EQ("", NameAt(l, s, 400, 301));
    EXPECT_EQ("", NameAt(l, s, 50, 50));  // the panel side with nothing selected
}

TEST(PreviewHitTest, SamplesAndConnectors) {
    const PreviewLayout l = ComputePreviewLayout(500, 300);
    PreviewSettings s;
    s.toolBarPosition = 2;
    const HitResult task = HitTestSample(l, s, 312, 127);
    EXPECT_EQ(kTask, task.kind);
    EXPECT_STREQ("Task,SM Task,Krovi Task", task.name);
    EXPECT_STREQ("taskcur", task.cursor);
    EXPECT_STREQ("jytaskcur", HitTestSample(l, s, 225, 180).cursor);  // Jy task, cell (0, 2)
    EXPECT_STREQ("Phi", HitTestSample(l, s, 375, 180).name);          // the lower phi
    EXPECT_STREQ("bundcur", HitTestSample(l, s, 475, 240).cursor);
    // m1 = 30 + 60 + 22 + 7 = 119. M1 runs from the entity's right edge (237) to the phi's left (269).
    EXPECT_STREQ("Marked Line", HitTestSample(l, s, 245, 120).name);
    EXPECT_STREQ("markcur", HitTestSample(l, s, 245, 118).cursor);
    const HitResult arrow = HitTestSample(l, s, 267, 116);
    EXPECT_STREQ("Arrow Head", arrow.name);
    EXPECT_STREQ("markarrowcur", arrow.cursor);
    // U1 from the task (337) to the decision parameter (362).
    EXPECT_STREQ("Unmarked Line", HitTestSample(l, s, 345, 119).name);
    EXPECT_STREQ("unmarkarrowcur", HitTestSample(l, s, 360, 120).cursor);
}

TEST(PreviewHitTest, CursorTable) {
    EXPECT_EQ(5, KindOfCursor("subtaskcur"));
    EXPECT_EQ(16, KindOfCursor("krovitaskcur"));
    EXPECT_EQ(-1, KindOfCursor(""));
    EXPECT_EQ(-1, KindOfCursor("gridcur"));
    EXPECT_STREQ("", KindCursor(13));
}

TEST(PreviewHitTest, TinyWindowsStayInBounds) {
    for (int32_t w : {0, 1, 40, 120})
        for (int32_t h : {0, 1, 20, 40}) {
            const PreviewLayout l = ComputePreviewLayout(w, h);
            PreviewSettings s;
            for (int32_t x = -2; x <= w + 2; ++x) HitTestSample(l, s, x, h / 2);
        }
}

}  // namespace

namespace {

// The curved connectors at 500 x 300. M5: from the task (right 337) along y 123 to x 353, up and
// down x 355 from 126 to 177, along m2 179 from 357 to the lower phi's left edge 369 (arrowhead from
// 363). U3: from the task along y 115 to 353, x 355 from 112 up to 64, along y 59 to the process's
// left edge 362 (the arrowhead's W/80 covers the whole last piece).
TEST(PreviewHitTest, CurvedConnectorsAndTheirArrowheads) {
    const PreviewLayout l = ComputePreviewLayout(500, 300);
    PreviewSettings s;
    s.toolBarPosition = 2;
    struct Case {
        int32_t x, y;
        const char* name;
        const char* cursor;
    };
    const Case cases[] = {
        {345, 123, "Marked Line", "markcur"},       // M5 from the task: its height
        {345, 124, "Marked Line", "markcur"},       // and a pixel below
        {345, 122, "Background Color", "backcur"},  // not above it
        {354, 150, "Marked Line", "markcur"},       // M5's vertical piece, a pixel either side
        {356, 126, "Marked Line", "markcur"},
        {360, 180, "Marked Line", "markcur"},       // M5 to the phi
        {366, 175, "Arrow Head", "markarrowcur"},   // H/75 above
        {366, 183, "Arrow Head", "markarrowcur"},   // and below
        {345, 116, "Unmarked Line", "unmarkcur"},   // U3 from the task
        {356, 80, "Unmarked Line", "unmarkcur"},    // U3's vertical piece
        {358, 56, "Arrow Head", "unmarkarrowcur"},  // 3 pixels above the line
        {358, 63, "Arrow Head", "unmarkarrowcur"},  // H/75 below
        {356, 64, "Unmarked Line", "unmarkcur"},    // the vertical piece's top end
        {353, 55, "Background Color", "backcur"},   // the arcs are not hit
    };
    for (const Case& c : cases) {
        const HitResult hit = HitTestSample(l, s, c.x, c.y);
        EXPECT_STREQ(c.name, hit.name) << c.x << ", " << c.y;
        EXPECT_STREQ(c.cursor, hit.cursor) << c.x << ", " << c.y;
    }
}

}  // namespace
