// Drawing of diagram objects on a logged memory context: link decorations sized by the zoom, routes
// with sharp and rounded corners, texts only at a zoom, and every primitive kind rendered at zooms
// 30, 100 and 450 with its outline where its geometry puts it.
#include "controls/flowdiagram/flowdiagram.h"
#include "controls/flowdiagram/shape_preview.h"
#include "controls/flowdiagram/shape_sets.h"
#include "fixed_metrics.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kCanvas = 260;

class Drawing : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(kCanvas, kCanvas, 1, 32, nullptr);
        old_ = SelectObject(dc_, bitmap_);
        clear();
    }
    void TearDown() override {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        PlatformTest::TearDown();
    }
    void clear() {
        RECT all{0, 0, kCanvas, kCanvas};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    std::vector<DrawCall> logOf(CNode& node, int zoom) {
        StartDrawingLog(dc_);
        node.Draw(dc_, FALSE, zoom);
        return StopDrawingLog(dc_);
    }
    static std::vector<DrawCall> named(const std::vector<DrawCall>& calls, const std::string& name) {
        std::vector<DrawCall> out;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [&](const DrawCall& c) { return c.name == name; });
        return out;
    }
    RenderedImage image() {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kCanvas;
        info.bmiHeader.biHeight = -kCanvas;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        std::vector<uint32_t> bits(kCanvas * kCanvas);
        GetDIBits(dc_, bitmap_, 0, kCanvas, bits.data(), &info, DIB_RGB_COLORS);
        std::vector<COLORREF> pixels;
        for (uint32_t p : bits) pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        return RenderedImage(kCanvas, kCanvas, pixels);
    }
    static void makeLink(CNode& l, std::vector<POINT> route) {
        l.m_kind = 0x0080000000000000ull;
        l.m_penWidth = 1;
        l.m_routeCount = static_cast<int32_t>(route.size());
        std::copy(route.begin(), route.end(), l.m_route);
    }
    static std::vector<LONG> flat(const POINT* points, int count) {
        std::vector<LONG> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(points[i].x);
            out.push_back(points[i].y);
        }
        return out;
    }

    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
    FixedMetricsScope metrics_;
};

TEST_F(Drawing, LinkHead_Is16DeepAnd7HalfWideAtZoom100_AndAtLeast6Deep) {
    CNode l;
    makeLink(l, {{0, 100}, {100, 100}});
    POINT p[4];
    ASSERT_EQ(l.BuildLinkHead(POINT{0, 100}, POINT{100, 100}, p, 1, 100), 3);
    EXPECT_EQ(flat(p, 3), (std::vector<LONG>{100, 100, 84, 107, 84, 93}));
    ASSERT_EQ(l.BuildLinkHead(POINT{0, 100}, POINT{100, 100}, p, 2, 100), 4);
    EXPECT_EQ(flat(p, 4), (std::vector<LONG>{100, 100, 84, 107, 68, 100, 84, 93}));
    ASSERT_EQ(l.BuildLinkHead(POINT{0, 100}, POINT{100, 100}, p, 1, 30), 3);
    EXPECT_EQ(flat(p, 3), (std::vector<LONG>{100, 100, 94, 102, 94, 98})) << "s = 6, w = 2";
    ASSERT_EQ(l.BuildLinkHead(POINT{0, 100}, POINT{100, 100}, p, 1, 900), 3);
    EXPECT_EQ(p[1].x, 78) << "s at most 22 on the screen";
    // Straight down: the tip's x taken 0.00001 larger; the two sides come out level.
    ASSERT_EQ(l.BuildLinkHead(POINT{50, 0}, POINT{50, 100}, p, 1, 100), 3);
    EXPECT_EQ(flat(p, 3), (std::vector<LONG>{50, 100, 43, 84, 57, 84}));
    // Straight up.
    ASSERT_EQ(l.BuildLinkHead(POINT{50, 100}, POINT{50, 0}, p, 3, 100), 3);
    EXPECT_EQ(p[2].y, 16) << "the half arrow's base lies 16 below the tip";
}

TEST_F(Drawing, ATwoPointLink_IsOneLine) {
    CNode l;
    makeLink(l, {{10, 10}, {200, 150}});
    const std::vector<DrawCall> calls = logOf(l, 100);
    const std::vector<DrawCall> lines = named(calls, "LineTo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args, (std::vector<int>{10, 10, 200, 150}));
    EXPECT_TRUE(named(calls, "Arc").empty());
}

TEST_F(Drawing, Corners_RoundedBeyond10_SharpAtAMiddleSegmentOf10OrLess) {
    CNode shortMiddle;
    makeLink(shortMiddle, {{0, 0}, {100, 0}, {100, 8}, {200, 8}});
    std::vector<DrawCall> calls = logOf(shortMiddle, 100);
    EXPECT_TRUE(named(calls, "Arc").empty());
    std::vector<std::vector<int>> lines;
    for (const DrawCall& c : named(calls, "LineTo")) lines.push_back(c.args);
    EXPECT_EQ(lines, (std::vector<std::vector<int>>{{0, 0, 100, 0}, {100, 0, 100, 8}, {100, 8, 200, 8}}));

    CNode longMiddle;
    makeLink(longMiddle, {{0, 0}, {100, 0}, {100, 100}, {200, 100}});
    calls = logOf(longMiddle, 100);
    const std::vector<DrawCall> arcs = named(calls, "Arc");
    ASSERT_EQ(arcs.size(), 2u);
    // Rightward into a downward turn: stop 6 short, box (85, 0, 101, 16) from (101, 8) to (93, 0).
    EXPECT_EQ(arcs[0].args, (std::vector<int>{85, 0, 101, 16, 101, 8, 93, 0}));
    // Downward into a rightward turn: box (100, 84, 116, 100) from (100, 92) to (108, 100).
    EXPECT_EQ(arcs[1].args, (std::vector<int>{100, 84, 116, 100, 100, 92, 108, 100}));
    lines.clear();
    for (const DrawCall& c : named(calls, "LineTo")) lines.push_back(c.args);
    EXPECT_EQ(lines, (std::vector<std::vector<int>>{{0, 0, 94, 0}, {100, 8, 100, 94}, {108, 100, 200, 100}}));
}

TEST_F(Drawing, Decorations_EndFilledWithTheFillColour_StartWithTheBackColour) {
    CNode l;
    makeLink(l, {{0, 50}, {150, 50}});
    l.m_endHead = 1;
    l.m_startHead = 3;
    l.m_fillColor = 0x0000FF;
    l.m_fillBackColor = 0x00FF00;
    const std::vector<DrawCall> polygons = named(logOf(l, 100), "Polygon");
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0].args, (std::vector<int>{150, 50, 134, 57, 134, 43}));
    EXPECT_EQ(polygons[0].brushColor, 0x0000FFu);
    EXPECT_EQ(polygons[1].args, (std::vector<int>{0, 50, 16, 43, 32, 50, 16, 57}));
    EXPECT_EQ(polygons[1].brushColor, 0x00FF00u);
}

TEST_F(Drawing, ATextField_DrawsItsTextOnlyAtAZoom) {
    CNode field;
    field.m_kind = shape_kind::kTextField;
    field.m_rect = RECT{10, 10, 100, 40};
    field.m_textCount = 1;
    field.m_texts[0].text = "Free";
    field.m_texts[0].rect = RECT{11, 11, 99, 39};
    EXPECT_TRUE(named(logOf(field, 0), "DrawText").empty());
    const std::vector<DrawCall> texts = named(logOf(field, 100), "DrawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Free");
    EXPECT_EQ(texts[0].args, (std::vector<int>{11, 11, 99, 39})) << "not widened: a text field";
    EXPECT_EQ(texts[0].format & DT_EXPANDTABS, static_cast<UINT>(DT_EXPANDTABS));
}

TEST_F(Drawing, ShapeTexts_WidenedBy5_AnAlignmentAbove2KeepsThePreviousOne) {
    CNode box;
    box.m_kind = 0x1;
    box.m_rect = RECT{20, 20, 200, 100};
    box.m_textCount = 2;
    box.m_texts[0].text = "a";
    box.m_texts[0].rect = RECT{30, 30, 60, 50};
    box.m_texts[0].align = 2;
    box.m_texts[1].text = "b";
    box.m_texts[1].rect = RECT{30, 60, 60, 80};
    box.m_texts[1].align = 7;
    const std::vector<DrawCall> texts = named(logOf(box, 100), "DrawText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].args, (std::vector<int>{25, 30, 65, 50}));
    EXPECT_EQ(texts[0].format & 3u, static_cast<UINT>(DT_RIGHT));
    EXPECT_EQ(texts[1].format & 3u, static_cast<UINT>(DT_RIGHT));
}

TEST_F(Drawing, EveryPrimitiveKind_AtZooms30_100_450_HasItsOutlineWhereItsGeometryPutsIt) {
    const char* shots = std::getenv("PROCYRA_SHOTS_DIR");
    for (uint16_t kind : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22}) {
        for (int zoom : {30, 100, 450}) {
            clear();
            CNode shape;
            shape.m_kind = 0x1;
            shape.m_penWidth = 1;
            shape.m_fillColor = 0xFFFFFF;
            shape.m_fillBackColor = 0xFFFFFF;
            const int size = 40 * zoom / 100;
            const int at = (kCanvas - size) / 2;
            shape.m_rect = RECT{at, at, at + size, at + size * 3 / 4};
            shape.m_partCount = 1;
            shape.m_parts[0] = NodePart{shape.m_rect, 0, kind};
            shape.Draw(dc_, FALSE, zoom);
            const RenderedImage drawn = image();
            // The box of the dark pixels against the box of the geometry.
            RECT dark{kCanvas, kCanvas, -1, -1};
            for (int y = 0; y < kCanvas; ++y)
                for (int x = 0; x < kCanvas; ++x)
                    if (drawn.pixel(x, y) == 0x000000) {
                        dark.left = std::min<LONG>(dark.left, x);
                        dark.top = std::min<LONG>(dark.top, y);
                        dark.right = std::max<LONG>(dark.right, x);
                        dark.bottom = std::max<LONG>(dark.bottom, y);
                    }
            const std::string what = "kind " + std::to_string(kind) + " at zoom " + std::to_string(zoom);
            if (shots) drawn.savePng(std::string(shots) + "/102_kind" + std::to_string(kind) + "_zoom" + std::to_string(zoom) + ".png");
            ASSERT_GE(dark.right, 0) << what << ": nothing drawn";
            if (kind == 17 || kind == 18) continue;  // arcs: their box is their own
            RECT expected = shape.m_rect;
            POINT points[16];
            if (const int n = shape.BuildPartPolygon(shape.m_parts[0], points)) {
                expected = RECT{points[0].x, points[0].y, points[0].x, points[0].y};
                for (int i = 1; i < n; ++i) {
                    expected.left = std::min(expected.left, points[i].x);
                    expected.top = std::min(expected.top, points[i].y);
                    expected.right = std::max(expected.right, points[i].x);
                    expected.bottom = std::max(expected.bottom, points[i].y);
                }
            } else {
                --expected.right;  // ellipses and rounded boxes leave out their right and bottom edges
                --expected.bottom;
            }
            EXPECT_NEAR(dark.left, expected.left, 1) << what;
            EXPECT_NEAR(dark.top, expected.top, 1) << what;
            EXPECT_NEAR(dark.right, expected.right, 1) << what;
            EXPECT_NEAR(dark.bottom, expected.bottom, 1) << what;
        }
    }
}

// A picture part (kind 21) shows its picture of the module's six, stretched over its rectangle moved
// up by 2: each picture leaves dark pixels there and nowhere else, different pictures differ, and a
// picture number past the six draws nothing.
// A preview paints any slot of the table, 0 and 63 included: a shape from its definition on the
// centre, a link as a level line of 100 units through it; a slot outside the table gets the
// background alone.
TEST_F(Drawing, ShapePreview_EverySlotOfTheTable_ALinkAsALevelLineOf100) {
    auto diagram = std::make_unique<DiagramTemplate>();
    BuildGenericTemplate(*diagram);
    diagram->backgroundColour = 0xFFFFFF;
    const RECT item{0, 0, 200, 200};
    auto paint = [&](int slot) {
        clear();
        DrawShapePreview(dc_, item, *diagram, slot, nullptr, ShapePreview{100, false, kNoPreviewTexts});
        return image();
    };
    const RenderedImage task = paint(0);  // 60 x 40 about (100, 100)
    EXPECT_GT(task.countDark(RECT{65, 75, 135, 125}), 20) << "slot 0";
    EXPECT_EQ(task.countDark(RECT{2, 2, 60, 60}), 0);
    const RenderedImage arrow = paint(63);  // "Arrow 10", a link
    EXPECT_GT(arrow.countDark(RECT{50, 99, 51, 102}), 0) << "the line starts 50 left of the centre";
    EXPECT_EQ(arrow.countDark(RECT{45, 95, 50, 105}), 0) << "and no further";
    EXPECT_GT(arrow.countDark(RECT{148, 95, 150, 105}), 0) << "it ends 50 right of it";
    const RenderedImage none = paint(64);
    EXPECT_EQ(none.countDark(RECT{2, 2, 198, 198}), 0) << "the background alone";
    EXPECT_EQ(none.pixel(1, 100), 0x000000u) << "inside its frame";
}

// With side arrows a preview puts a grey arrow of 36 beside each side a shape takes links at, 7 off
// the side and level with it: the in-arrow 8 before the side's middle pointing in, the out-arrow 8
// after it pointing out, for a shape off the centre too (a text field is laid out from its corner).
// Without side arrows, and for a link, there are none.
TEST_F(Drawing, ShapePreview_SideArrows_LevelBesideTheMiddleOfEachAllowedSide) {
    constexpr COLORREF kGrey = RGB(100, 100, 100);
    const RECT item{0, 0, kCanvas, kCanvas};
    const int cx = kCanvas / 2, cy = kCanvas / 2;
    struct Case {
        const char* what;
        int slot;
        bool sideArrows;
        uint16_t in, out;  // left 1, top 2, right 4, bottom 8
        bool arrows;
    };
    const Case cases[] = {
        {"left in, right out", 0, true, 1, 4, true},
        {"top both ways, bottom out", 0, true, 2, 2 | 8, true},
        {"every side both ways, off the centre", 52, true, 15, 15, true},
        {"not asked for", 0, false, 15, 15, false},
        {"a link", 63, true, 15, 15, false},
    };
    for (const Case& c : cases) {
        auto diagram = std::make_unique<DiagramTemplate>();
        BuildGenericTemplate(*diagram);
        diagram->backgroundColour = 0xFFFFFF;
        ShapeDefinition& shape = diagram->shapes[c.slot];
        shape.inSides = c.in;
        shape.outSides = c.out;
        clear();
        DrawShapePreview(dc_, item, *diagram, c.slot, nullptr, ShapePreview{100, c.sideArrows, kNoPreviewTexts});
        const RenderedImage drawn = image();
        const int grey = drawn.count(item, kGrey);
        if (!c.arrows) {
            EXPECT_EQ(grey, 0) << c.what;
            continue;
        }
        // The object as the preview makes it, its centre on the item's.
        const CNode node(0, 0, shape.kindFlags, shape, nullptr, 100);
        RECT r = node.m_rect;
        OffsetRect(&r, cx, cy);
        const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
        std::vector<RECT> boxes;
        for (uint16_t side : {1, 2, 4, 8})
            for (bool in : {true, false}) {
                if (!((in ? c.in : c.out) & side)) continue;
                const int shift = in ? -8 : 8;
                // `near` 7 off the side, `far` 36 further out; `across` turns along the side.
                POINT near{}, out{};
                switch (side) {
                case 1: near = {r.left - 7, my + shift}, out = {-1, 0}; break;
                case 2: near = {mx + shift, r.top - 7}, out = {0, -1}; break;
                case 4: near = {r.right + 7, my + shift}, out = {1, 0}; break;
                default: near = {mx + shift, r.bottom + 7}, out = {0, 1}; break;
                }
                const POINT far{near.x + 36 * out.x, near.y + 36 * out.y};
                const POINT tip = in ? near : far, tail = in ? far : near;
                const std::string what = std::string(c.what) + ", side " + std::to_string(side) + (in ? " in" : " out");
                // The shaft near its tail, on the arrow's line.
                const POINT shaft{tail.x + 4 * (tip.x > tail.x) - 4 * (tip.x < tail.x),
                                  tail.y + 4 * (tip.y > tail.y) - 4 * (tip.y < tail.y)};
                EXPECT_GT(drawn.count(RECT{shaft.x - 1, shaft.y - 1, shaft.x + 2, shaft.y + 2}, kGrey), 0) << what << ": shaft";
                EXPECT_GT(drawn.count(RECT{tip.x - 2, tip.y - 2, tip.x + 3, tip.y + 3}, kGrey), 0) << what << ": tip";
                // The head is 8 long and 16 wide: the arrow stays within 9 of its line.
                const RECT box{std::min(near.x, far.x) - 9 * (out.x == 0) - 1, std::min(near.y, far.y) - 9 * (out.y == 0) - 1,
                               std::max(near.x, far.x) + 9 * (out.x == 0) + 2, std::max(near.y, far.y) + 9 * (out.y == 0) + 2};
                boxes.push_back(box);
            }
        EXPECT_GT(grey, 0) << c.what;
        int stray = 0;
        for (int y = 0; y < kCanvas; ++y)
            for (int x = 0; x < kCanvas; ++x) {
                const POINT p{x, y};
                stray += drawn.pixel(x, y) == kGrey &&
                         std::none_of(boxes.begin(), boxes.end(), [p](const RECT& b) { return PtInRect(&b, p); });
            }
        EXPECT_EQ(stray, 0) << c.what << ": grey away from the arrows' lines";
    }
}

TEST_F(Drawing, PicturePart_StretchesItsPictureOverItsRectangle) {
    std::vector<std::vector<COLORREF>> pictures;
    for (uint16_t number : {0, 1, 2, 3, 4, 5, 6}) {
        clear();
        CNode shape;
        shape.m_kind = 0x1;
        shape.m_penWidth = 1;
        shape.m_rect = RECT{100, 100, 164, 160};
        shape.m_partCount = 1;
        shape.m_parts[0] = NodePart{shape.m_rect, number, 21};
        shape.Draw(dc_, FALSE, 100);
        const RenderedImage drawn = image();
        const RECT inside{100, 98, 164, 158};
        const RECT all{0, 0, kCanvas, kCanvas};
        const int dark = drawn.countDark(inside);
        EXPECT_EQ(drawn.countDark(all), dark) << "picture " << number << ": only over its rectangle";
        if (number == 6) {
            EXPECT_EQ(dark, 0) << "no seventh picture";
            continue;
        }
        EXPECT_GT(dark, 0) << "picture " << number;
        std::vector<COLORREF> pixels;
        for (int y = inside.top; y < inside.bottom; ++y)
            for (int x = inside.left; x < inside.right; ++x) pixels.push_back(drawn.pixel(x, y));
        for (size_t k = 0; k < pictures.size(); ++k) EXPECT_NE(pictures[k], pixels) << "pictures " << k << " and " << number;
        pictures.push_back(pixels);
    }
}

}  // namespace
