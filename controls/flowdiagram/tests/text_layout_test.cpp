// Text layout of diagram objects with fixed text sizes (13 per character, 24 per line at zoom
// 100): notes grow round their text, free text fields fit it where they are, list objects keep
// their rows, link labels stand beside or along their route.
#include "controls/flowdiagram/diagram_template.h"
#include "controls/flowdiagram/flowdiagram.h"
#include "fixed_metrics.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<LONG> box(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

class TextLayout : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
    }
    // A resizable shape of the kind drawn as one part over its rectangle, with one text.
    static void makeShape(CNode& node, ShapeKindFlags kind, RECT r, const char* text) {
        node.m_kind = kind;
        node.m_rect = r;
        node.m_resizable = 1;
        node.m_shapeIndex = 0xFFFF;  // no definition: its own part is re-fitted
        node.m_partCount = 1;
        node.m_parts[0] = NodePart{r, 0, 19};
        node.m_textCount = 1;
        node.m_texts[0].text = text;
    }
    static void makeLink(CNode& link, std::vector<POINT> route, const char* text) {
        link.m_kind = 0x0080000000000000ull;
        link.m_routeCount = static_cast<int32_t>(route.size());
        std::copy(route.begin(), route.end(), link.m_route);
        link.m_textCount = 1;
        link.m_texts[0].text = text;
    }
    FixedMetricsScope metrics;
};

TEST_F(TextLayout, AOneLineNote_GrowsToItsTextPlus10OnEverySide_AboutItsCentre) {
    CNode note;
    makeShape(note, shape_kind::kNote, RECT{0, 0, 200, 100}, "Hello");  // 65 x 24
    note.LayoutText(0, 100, nullptr);
    EXPECT_EQ(box(note.m_texts[0].rect), (std::vector<LONG>{65, 35, 136, 65})) << "the text grown by 3";
    EXPECT_EQ(box(note.m_rect), (std::vector<LONG>{58, 28, 143, 72}));
}

TEST_F(TextLayout, AFreeTextField_LaidOutTwice_KeepsItsRectangle) {
    ShapeDefinition d;
    d.textCount = 1;
    d.texts[0].text = "Note it";  // 91 x 24
    CNode field(POINT{100, 100}, d, nullptr);
    EXPECT_EQ(box(field.m_texts[0].rect), (std::vector<LONG>{80, 90, 171, 114}));
    EXPECT_EQ(box(field.m_rect), (std::vector<LONG>{79, 89, 172, 115}));
    for (int i = 0; i < 3; ++i) field.LayoutText(0, 100, nullptr);
    EXPECT_EQ(box(field.m_texts[0].rect), (std::vector<LONG>{80, 90, 171, 114}));
    EXPECT_EQ(box(field.m_rect), (std::vector<LONG>{79, 89, 172, 115}));
}

TEST_F(TextLayout, PlacedTexts_BesideTheirObject) {
    struct Case {
        uint16_t placement;
        std::vector<LONG> rect;
    };
    // Object (100, 100, 200, 160); text "ab", 26 x 24.
    for (const Case& c : {Case{0, {137, 118, 163, 142}}, Case{1, {70, 118, 96, 142}}, Case{2, {137, 72, 163, 96}},
                          Case{3, {204, 118, 230, 142}}, Case{4, {137, 164, 163, 188}}, Case{6, {96, 72, 122, 96}},
                          Case{9, {178, 164, 204, 188}}, Case{10, {108, 118, 134, 142}},
                          Case{11, {166, 118, 192, 142}}, Case{13, {137, 118, 163, 142}}}) {
        CNode node;
        makeShape(node, 0x1, RECT{100, 100, 200, 160}, "ab");
        node.m_texts[0].placement = c.placement;
        node.LayoutText(0, 100, nullptr);
        EXPECT_EQ(box(node.m_texts[0].rect), c.rect) << "placement " << c.placement;
    }
}

TEST_F(TextLayout, AListObject_KeepsItsRowCountAndHeightInRoutePoint1) {
    CNode list;
    makeShape(list, shape_kind::kListA, RECT{100, 100, 300, 200}, "a\r\nbb\r\nccc");
    list.m_penWidth = 1;
    list.LayoutText(0, 100, nullptr);
    EXPECT_EQ(list.m_route[0].x, 3);
    EXPECT_EQ(list.m_route[0].y, 24);
    // Widest line 39 plus two letters H (26) plus 10, rows of 25.
    EXPECT_EQ(list.m_texts[0].rect.right - list.m_texts[0].rect.left, 75);
    EXPECT_EQ(list.m_texts[0].rect.bottom - list.m_texts[0].rect.top, 75);
}

TEST_F(TextLayout, LinkLabel_Placement2OnAFourPointRoute_StandsUprightBySegment2) {
    CNode link;
    makeLink(link, {{0, 0}, {100, 0}, {100, 200}, {300, 200}}, "ab");  // 26 x 24
    link.m_texts[0].placement = 2;
    link.m_texts[0].x = 1000;  // beside no segment
    link.m_texts[0].y = 1000;
    link.LayoutText(0, 100, nullptr);
    const NodeText& t = link.m_texts[0];
    // Segment 2 runs at x 100 from y 0 to 200: anchor (100 - 24 - 6, 100 + 13).
    EXPECT_EQ(t.x, 70);
    EXPECT_EQ(t.y, 113);
    EXPECT_EQ(t.font.lfEscapement, 900);
    EXPECT_EQ(box(t.rect), (std::vector<LONG>{70, 81, 96, 113}));
    EXPECT_EQ(t.height, 25);
    // Dragged beside the level segment 1 it reads level; back beside segment 2 upright again.
    link.m_texts[0].x = 40;
    link.m_texts[0].y = -20;
    link.LayoutText(0, 100, nullptr);
    EXPECT_EQ(link.m_texts[0].font.lfEscapement, 0);
    EXPECT_EQ(box(link.m_texts[0].rect), (std::vector<LONG>{40, -20, 68, 6}));
    link.m_texts[0].x = 90;
    link.m_texts[0].y = 150;
    link.LayoutText(0, 100, nullptr);
    EXPECT_EQ(link.m_texts[0].font.lfEscapement, 900);
}

TEST_F(TextLayout, LinkLabel_AlongAZeroLengthFirstSegment_TakesSlope0001) {
    CNode link;
    makeLink(link, {{50, 50}, {50, 50}}, "ab");
    link.m_textAlongLink = 1;
    link.LayoutText(0, 100, nullptr);
    const NodeText& t = link.m_texts[0];
    EXPECT_EQ(t.font.lfEscapement, 1) << "the angle is at least 1";
    // P (50, 50) less 13 along the slope 0.001 and 24 across it.
    EXPECT_EQ(t.x, 36);
    EXPECT_EQ(t.y, 73);
    EXPECT_EQ(box(t.rect), (std::vector<LONG>{36 - 27, 73 - 27, 36 + 27, 73 + 27}));
}

TEST_F(TextLayout, LinkLabel_AlongALevelRoute_ReadsAlongIt) {
    CNode link;
    makeLink(link, {{0, 100}, {200, 100}}, "ab");
    link.m_textAlongLink = 1;
    link.LayoutText(0, 100, nullptr);
    EXPECT_EQ(link.m_texts[0].font.lfEscapement, 1);
    // Right to left: pi x 572.727 = 1799.3, 3600 less it 1800.7, less 1800 0.7: still 1.
    CNode back;
    makeLink(back, {{200, 100}, {0, 100}}, "ab");
    back.m_textAlongLink = 1;
    back.LayoutText(0, 100, nullptr);
    EXPECT_EQ(back.m_texts[0].font.lfEscapement, 1);
    // Up to the right at 45 degrees: 449.8 tenths, reading upward.
    CNode rising;
    makeLink(rising, {{0, 100}, {100, 0}}, "ab");
    rising.m_textAlongLink = 1;
    rising.LayoutText(0, 100, nullptr);
    EXPECT_EQ(rising.m_texts[0].font.lfEscapement, 449);
    EXPECT_EQ(rising.m_texts[0].font.lfOrientation, 449);
}

}  // namespace
