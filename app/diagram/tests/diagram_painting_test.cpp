// Painting of a diagram level, the element under a point, shape outlines and marks, annotations and
// the display-field layout. Geometry is checked on the drawing log of a memory context, looks on the
// pixels it drew.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/annotations.h"
#include "app/diagram/diagram_painting.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/draw_options.h"
#include "app/diagram/shape_outlines.h"
#include "app/diagram/shape_text_layout.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/repository.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"
#include "shared/notesxml/notes_xml.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace de = diagram_element;
namespace dop = draw_options;

// A memory context over a white picture, in the anisotropic mode at 1:1.
class Canvas {
public:
    // The bitmap is made compatible with the screen, not with the new memory context, because a
    // fresh memory context holds a monochrome bitmap and would yield another one without colours.
    Canvas(int width, int height) : width_(width), height_(height) {
        HDC screen = GetDC(0);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(0, screen);
        // The old bitmap is kept because GDI does not delete a bitmap that is still selected; the
        // destructor puts it back before deleting ours.
        previous_ = SelectObject(dc_, bitmap_);
        // The mapping mode comes first: window and viewport extents can be set only in a scalable
        // mode, and tests later change the viewport extent to zoom.
        SetMapMode(dc_, MM_ANISOTROPIC);
        SetWindowExtEx(dc_, 1, 1, nullptr);
        SetViewportExtEx(dc_, 1, 1, nullptr);
        RECT all{0, 0, width, height};
        // White is the colour of everything unpainted, which the pixel tests rely on when they
        // count painted or untouched points.
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    // GetPixel takes logical coordinates, so under a 2:1 viewport the point (10, 10) reads device
    // pixel (20, 20).
    COLORREF pixel(int x, int y) const { return GetPixel(dc_, x, y); }
    // The right and bottom edges are excluded, as in GDI rectangles: a box from 40 to 108 covers
    // 68 columns.
    int count(const RECT& r, COLORREF colour) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += pixel(x, y) == colour ? 1 : 0;
        return n;
    }
    RenderedImage image() const {
        // Pixels are collected row by row from the top, in the logical coordinates of pixel.
        std::vector<COLORREF> pixels;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) pixels.push_back(pixel(x, y));
        return RenderedImage(width_, height_, pixels);
    }

private:
    int width_, height_;
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ previous_ = 0;
};

// Keeps the order of the log, so tests can tell which call came first by its place in the result.
std::vector<DrawCall> CallsNamed(const std::vector<DrawCall>& calls, const std::string& name) {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
        if (c.name == name) out.push_back(c);
    return out;
}

}  // namespace

class PaintingFixture : public DiagramFixture {
protected:
    void SetUp() override {
        // The base set-up goes first because the draw options are written for the process it
        // creates; the pens, brushes and fonts come last, after both the window system and the
        // option values are there.
        DiagramFixture::SetUp();
        EnsureGuiForTests();
        InitDrawOptionsForNewProcess();
        CreateDrawOptionObjects();
    }
    void TearDown() override {
        FreeDrawOptionObjects();
        FreeDrawOptionObjects2();
        // Clears the hook here as well as in the test that sets it, because a failed ASSERT leaves
        // the test body early and the hook would reach the next test.
        SetSensorMarksHook(nullptr);
        DiagramFixture::TearDown();
    }
    static void setField(int32_t index, int32_t offset, int32_t value) {
        ElementArray array;
        // A failed ASSERT returns from this helper only; the test is marked as failed but goes on
        // after the call.
        ASSERT_TRUE(array.valid(index));
        SetElementInt(array.at(index), offset, value);
    }
    static void setByte(int32_t index, int32_t offset, uint8_t value) {
        ElementArray array;
        ASSERT_TRUE(array.valid(index));
        array.at(index)[offset] = value;
    }
    // A Stop's element record (kind 11) naming the task it starts (byte 501).
    static void addStopRecord(int32_t key, int32_t startTask) {
        namespace er = records::element_record;
        records::RecordBuffer r(er::size);
        r.set(er::key, key);
        r.set(er::kind, uint8_t{11});
        // The start task is written by its raw offset, so the value must stay a 32-bit integer at
        // byte 501.
        bytes::store_i32(r.data(), 501, startTask);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
    }
    // Element 0 is not a drawn shape: its bytes hold the diagram's draw options. Writing at index
    // 0 therefore changes how all later paint calls look.
    static void setOption(int32_t offset, int32_t value) { setField(0, offset, value); }
    static void setOptionByte(int32_t offset, uint8_t value) { setByte(0, offset, value); }
    // A straight (-1) or elbow connector.
    int32_t connector(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t elbow) {
        // The elbow is written afterwards because Shape has no member for it. It is the x of the
        // upright middle part: 180 on a connector from 100 to 300 bends at x 180.
        const int32_t i = draw({{7, x1, y1, x2, y2}}, {})[0];
        setField(i, de::kElbowX, elbow);
        return i;
    }
    static std::vector<DrawCall> paintLogged(HDC dc, RECT clip = RECT{0, 0, 32000, 32000}) {
        // Logging starts just before painting, so the white fill of the canvas and other set-up
        // calls stay out of the result. The default clip of 32000 units takes in all the shapes
        // used here.
        StartDrawingLog(dc);
        paint(dc, clip);
        return StopDrawingLog(dc);
    }
    static void paint(HDC dc, RECT clip = RECT{0, 0, 32000, 32000}) {
        // The array object stays alive for the whole paint call, since the pointer to element 0
        // passed below comes from it.
        ElementArray array;
        PaintDiagramElements(dc, &clip, array.at(0), 0, 0);
    }
};

namespace {

int g_sensorCalls = 0;
// A plain function with a global counter, matching the hook's function pointer. The small
// rectangle leaves a call in the drawing log, so a test sees both that the hook ran and that it
// drew on the right context.
void SensorMarksForTest(HDC dc) {
    ++g_sensorCalls;
    Rectangle(dc, 1, 2, 3, 4);
}

}  // namespace

// ---- Painting pass ----

TEST_F(PaintingFixture, EmptyDiagram_PaintsOnlyTheSensorMarks) {
    Canvas canvas(100, 100);
    // The counter is global and must start from zero in this test, or an earlier run would be
    // added to it.
    g_sensorCalls = 0;
    SetSensorMarksHook(SensorMarksForTest);
    const std::vector<DrawCall> calls = paintLogged(canvas.dc());
    EXPECT_EQ(g_sensorCalls, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "Rectangle");
    SetSensorMarksHook(nullptr);
    // With the hook removed the log is empty, which shows that the single rectangle before came
    // from the hook and not from the painter.
    EXPECT_TRUE(paintLogged(canvas.dc()).empty());
}

// Three kind-14 shapes separate the two filters. With the clip ending at 150 only the first is
// drawn, as the second starts at x 200 and the third is on level 5. With the wide clip the second
// joins it and the count becomes 2, while the third stays out because the level still differs.
TEST_F(PaintingFixture, Elements_OnlyOfTheLevelAndInsideTheClipArePainted) {
    draw({}, {{14, 10, 10, 70, 40}, {14, 200, 10, 260, 40}, {14, 10, 100, 70, 130, 0, 0, 5}, {2, 10, 200, 70, 240},
              {9, 100, 200, 170, 240}, {19, 200, 200, 270, 240}, {3, 300, 200, 370, 240}});
    Canvas canvas(400, 300);
    const std::vector<DrawCall> rects = CallsNamed(paintLogged(canvas.dc(), RECT{0, 0, 150, 150}), "Rectangle");
    ASSERT_EQ(rects.size(), 1u) << "only the role on level 0 inside the clip";
    EXPECT_EQ(rects[0].args, (std::vector<int>{10, 10, 70, 40}));
    const std::vector<DrawCall> all = paintLogged(canvas.dc());
    EXPECT_EQ(CallsNamed(all, "Rectangle").size(), 2u);
    EXPECT_TRUE(CallsNamed(all, "Polygon").empty()) << "kinds 2, 3, 9 and 19 are not painted";
}

// The corners have a radius of 8 around the elbow at x 180. With the ends 13 apart, up or down,
// the arcs give way to one slant from 172 to 188, which is 8 to each side of the elbow. At 14
// apart the two arcs are back and the third line is the upright part at x 180. The cases stand on
// both sides of that limit, so a change of the threshold by one fails here.
TEST_F(PaintingFixture, ElbowConnector_CloseEndsAreJoinedByOneSlantWithoutArcs) {
    struct Case {
        int32_t y2;
        size_t arcs;
        std::vector<std::vector<int>> lines;
    } const cases[] = {
        {213, 0, {{100, 200, 173, 200}, {188, 213, 300, 213}, {172, 200, 188, 213}}},
        {187, 0, {{100, 200, 173, 200}, {188, 187, 300, 187}, {172, 200, 188, 187}}},
        {214, 2, {{100, 200, 173, 200}, {188, 214, 300, 214}, {180, 209, 180, 206}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y2);
        // Sets the counts back to the state before any drawing, so the connector of the previous
        // round is not painted again; otherwise the second round would log six lines instead of
        // three.
        ElementArray().setCounts(35, 34);
        connector(100, 200, 300, c.y2, 180);
        Canvas canvas(400, 300);
        const std::vector<DrawCall> calls = paintLogged(canvas.dc());
        const std::vector<DrawCall> lines = CallsNamed(calls, "LineTo");
        ASSERT_EQ(lines.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(lines[i].args, c.lines[i]) << i;
        EXPECT_EQ(CallsNamed(calls, "Arc").size(), c.arcs);
    }
}

// The arguments are the bounding box, then the start and end points. GDI draws arcs
// counter-clockwise by default, so the first runs from (180, 108) to (172, 100), the upper right
// quarter of a 16-unit circle, and the second from (180, 192) to (188, 200), the lower left
// quarter. Swapping start and end would draw the other three quarters.
TEST_F(PaintingFixture, ElbowConnector_GoingDownHasItsCornerArcs) {
    connector(100, 100, 300, 200, 180);
    Canvas canvas(400, 300);
    const std::vector<DrawCall> arcs = CallsNamed(paintLogged(canvas.dc()), "Arc");
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[0].args, (std::vector<int>{164, 100, 180, 116, 180, 108, 172, 100}));
    EXPECT_EQ(arcs[1].args, (std::vector<int>{180, 184, 196, 200, 180, 192, 188, 200}));
}

TEST_F(PaintingFixture, Arrowheads_FilledOnlyWhenTheOptionIsOn) {
    connector(100, 100, 300, 100, -1);
    Canvas canvas(400, 300);
    const std::vector<DrawCall> on = CallsNamed(paintLogged(canvas.dc()), "FillRgn");
    ASSERT_EQ(on.size(), 1u);
    // The first and third arguments are the left and right of the filled region: the tip is at the
    // connector's end, 300, and the base at 300 - 17 = 283.
    EXPECT_EQ(on[0].args[0], 283) << "17 long at grid step 136";
    EXPECT_EQ(on[0].args[2], 300);
    EXPECT_EQ(on[0].brushColor, RGB(0, 0, 255));
    // Only the option changes between the two paint calls, so the missing fill can come from
    // nothing else.
    setOptionByte(dop::kShowArrowheads, 0);
    EXPECT_TRUE(CallsNamed(paintLogged(canvas.dc()), "FillRgn").empty());
}

TEST_F(PaintingFixture, Connector_SelectedIsDrawnInTheMarkedPen) {
    const int32_t i = connector(100, 100, 300, 100, -1);
    // The highlight byte is what marks an element as selected; it turns both the line and the
    // filled arrowhead from blue to red.
    setByte(i, de::kHighlight, 1);
    Canvas canvas(400, 300);
    const std::vector<DrawCall> calls = paintLogged(canvas.dc());
    const std::vector<DrawCall> lines = CallsNamed(calls, "LineTo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].penColor, RGB(255, 0, 0));
    EXPECT_EQ(lines[0].penWidth, 2);
    EXPECT_EQ(CallsNamed(calls, "FillRgn")[0].brushColor, RGB(255, 0, 0));
}

// Each result lists the tip first and then the two base corners, the one with the smaller
// coordinate before the other. The length does not grow in proportion to the grid step: steps of
// 40, 136 and 400 give 8, 17 and 22. The second head is twice as long as the first, 16, 34 and 44,
// but only slightly wider. For step 136 and a tip at x 200 the bases are therefore at 183 and 166.
// The reversed and upright cases check that the head follows the direction of the line.
TEST_F(PaintingFixture, ComputeArrowHead_LengthsByGridStep) {
    struct Case {
        int32_t gridStep;
        int32_t from[2], to[2];
        std::vector<int> first, second;
    } const cases[] = {
        {136, {0, 100}, {200, 100}, {200, 100, 183, 95, 183, 105}, {200, 100, 166, 94, 166, 106}},
        {40, {0, 100}, {200, 100}, {200, 100, 192, 97, 192, 103}, {200, 100, 184, 95, 184, 105}},
        {136, {200, 100}, {0, 100}, {0, 100, 17, 95, 17, 105}, {0, 100, 34, 94, 34, 106}},
        {40, {50, 0}, {50, 100}, {50, 100, 47, 92, 53, 92}, {50, 100, 45, 84, 55, 84}},
        {40, {50, 100}, {50, 0}, {50, 0, 47, 8, 53, 8}, {50, 0, 45, 16, 55, 16}},
        {400, {0, 100}, {200, 100}, {200, 100, 178, 94, 178, 106}, {200, 100, 156, 94, 156, 106}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gridStep);
        // The grid step is read from the options when the head is computed, so it has to be
        // written before the two calls below.
        setOption(dop::kGridStep, c.gridStep);
        POINT p[3] = {};
        ASSERT_EQ(ComputeArrowHead(c.from[0], c.from[1], c.to[0], c.to[1], p), 3);
        EXPECT_EQ((std::vector<int>{p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y}), c.first);
        ASSERT_EQ(ComputeSecondArrowHead(c.from[0], c.from[1], c.to[0], c.to[1], p), 3);
        EXPECT_EQ((std::vector<int>{p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y}), c.second);
    }
}

TEST_F(PaintingFixture, ComputeArrowHead_SlantedAndDirectionlessConnectors) {
    POINT p[3] = {};
    // On the diagonal 17 units back are 17 / 1.414 = 12.02 on each axis, which puts the base
    // centre at 87.98. Half the width, 5 / 1.414 = 3.54, leads to 84.4 and 91.5, and the fractions
    // are cut off to give 84 and 91.
    ASSERT_EQ(ComputeArrowHead(0, 0, 100, 100, p), 3);
    // 45 degrees: the base centre 17 back along the line, 5 to each side across it.
    EXPECT_EQ(p[1].x, 84);
    EXPECT_EQ(p[1].y, 91);
    EXPECT_EQ(p[2].x, 91);
    EXPECT_EQ(p[2].y, 84);
    // None of these ends is more than 2 units away on either axis, too short to give a direction.
    // The function then returns 0 points instead of 3, and callers must test that before they use
    // the array.
    for (const auto& to : {POINT{1, 1}, POINT{2, 0}, POINT{0, 2}, POINT{0, 0}, POINT{-2, 1}})
        EXPECT_EQ(ComputeArrowHead(0, 0, to.x, to.y, p), 0) << to.x << "," << to.y;
    // Such a connector is drawn without an arrowhead.
    connector(100, 100, 102, 101, -1);
    Canvas canvas(200, 200);
    EXPECT_TRUE(CallsNamed(paintLogged(canvas.dc()), "FillRgn").empty());
}

// ---- Element under a point ----

TEST_F(PaintingFixture, FindElementAtPoint_TopmostElementOrActivityGroupBorder) {
    // The indexes follow the order of the lists: at[0] and at[1] are the connectors, at[2] the
    // task, at[3] the activity group and at[8] the task on level 7. The shapes are placed so that
    // each point below can hit one candidate or clearly none.
    const std::vector<int32_t> at =
        draw({{7, 50, 100, 400, 100}, {7, 50, 300, 400, 360}},
             {{1, 100, 80, 168, 120},        // task over the first connector
              {15, 500, 500, 700, 600},      // activity group
              {2, 50, 200, 100, 240},        // sub-task
              {9, 150, 200, 200, 240},
              {19, 250, 200, 300, 240},
              {3, 320, 200, 390, 240},       // external process: hit, though not painted
              {1, 100, 400, 168, 440, 0, 0, 7}});  // another level
    // draw leaves the elbow field at 0, which is a bend position; a straight line needs -1.
    setField(at[0], de::kElbowX, -1);
    setField(at[1], de::kElbowX, -1);
    LevelState top;
    // Connectors are hit by their distance from the line: 2 units off hits and 6 misses. The
    // slanted one passes x 232 at 300 + 182 * 60 / 350 = 331.2, so y 330 hits, while y 310 misses
    // although it lies within the connector's bounding box. At (168, 100) the point is just past
    // the task's last column, so the connector beneath it is found.
    struct Case {
        int32_t x, y, expected;
    } const cases[] = {
        {120, 100, at[2]},  // the shape over the connector
        {60, 102, at[0]},   // the connector beside the shape
        {60, 106, -1},
        {600, 503, at[3]},  // within 5 pixels of the group's top edge
        {504, 550, at[3]},  // of its left edge
        {600, 550, -1},     // inside the group, away from its border
        {60, 210, -1},      // kinds 2, 9 and 19 are passed over
        {160, 210, -1},
        {260, 210, -1},
        {330, 210, at[7]},
        {120, 420, -1},     // another level
        {168, 100, at[0]},  // right edge of the shape excluded
        {232, 330, at[1]},  // on the slanted connector
        {232, 310, -1},
        {900, 900, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(FindElementAtPoint(c.x, c.y, &top), c.expected) << c.x << "," << c.y;
    // The same point that gave -1 on the top level finds the task once the state names level 7, so
    // the search goes by the level passed in and not by the painted picture.
    LevelState inner;
    inner.currentLevel = 7;
    EXPECT_EQ(FindElementAtPoint(120, 420, &inner), at[8]);
}

TEST_F(PaintingFixture, FindElementAtPoint_EmptyCanvasAndElbowConnector) {
    LevelState top;
    EXPECT_EQ(FindElementAtPoint(10, 10, &top), -1);
    // A deleted record has all its coordinates at 0 and would look like a connector at the origin.
    // The point (0, 2) is close enough to hit such a line if deleted records were not passed over.
    MarkElementDeleted(connector(0, 0, 50, 0, 20));
    EXPECT_EQ(FindElementAtPoint(0, 2, &top), -1) << "a deleted connector (all zero) is not hit";
    // The three hits are each 3 units off one part of the path: the first run at y 100, the
    // upright part at x 180 and the last run at y 200. The fourth point lies inside the bounding
    // box but 50 units from each run.
    const int32_t i = connector(100, 100, 300, 200, 180);
    EXPECT_EQ(FindElementAtPoint(150, 103, &top), i);
    EXPECT_EQ(FindElementAtPoint(183, 150, &top), i);
    EXPECT_EQ(FindElementAtPoint(250, 197, &top), i);
    EXPECT_EQ(FindElementAtPoint(250, 150, &top), -1);
}

// ---- Outlines ----

TEST(ShapeOutlines, PointListsOfTheOutlines) {
    auto list = [](const POINT* p, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.insert(out.end(), {p[i].x, p[i].y});
        return out;
    };
    // The array has room for 19 points, the longest outline here, and is reused by all the calls;
    // each check reads only as many points as its outline has.
    POINT p[19] = {};
    // The arguments go left, right, top, bottom, not in the order of a RECT. The slanted corners
    // start a quarter of the height in, 10 of 40, and the last point repeats the first to close
    // the outline.
    ComputeStopOutline(0, 100, 0, 40, p);
    EXPECT_EQ(list(p, 7), (std::vector<int>{50, 0, 0, 10, 0, 30, 50, 40, 100, 30, 100, 10, 50, 0}));
    // Here the flat top and bottom run between a quarter and three quarters of the width, 25 and
    // 75 of 100, so the shape has eight corners and nine points.
    ComputeChoiceOutline(0, 100, 0, 40, p);
    EXPECT_EQ(list(p, 9), (std::vector<int>{25, 0, 0, 10, 0, 30, 25, 40, 75, 40, 100, 30, 100, 10, 75, 0, 25, 0}));
    ComputeRoundOutline(0, 100, 0, 100, p);
    EXPECT_EQ(list(p, 17), (std::vector<int>{50, 0,  34, 14, 12, 12, 14, 34, 0,  50, 14, 65, 12, 87, 34, 85, 50, 100,
                                             65, 85, 87, 87, 85, 65, 100, 50, 85, 34, 87, 12, 65, 14, 50, 0}));
    // The first argument chooses which way the stack of three cards steps. Each card is 40 wide in
    // a box of 60 and is moved by 10 from the one before, so the last one ends at 60.
    ComputeMultiInstanceOutline(1, 0, 60, 0, 60, p);
    EXPECT_EQ(list(p, 19), (std::vector<int>{10, 40, 0, 40, 0, 0, 40, 0, 40, 40, 10, 40, 10, 50, 20, 50, 20, 60, 60, 60,
                                             60, 20, 50, 20, 50, 50, 20, 50, 50, 50, 50, 10, 40, 10, 40, 40, 10, 40}));
    ComputeMultiInstanceOutline(0, 0, 60, 0, 60, p);
    EXPECT_EQ(list(p, 6), (std::vector<int>{10, 20, 0, 20, 0, 60, 40, 60, 40, 20, 10, 20})) << "cascading upwards";
    // Direction 0 puts the tip on the left, at (10, 20), and direction 1 on the right, at (50,
    // 20), in both cases at half the height of 40.
    EXPECT_EQ(ComputeGoToArrow(10, 50, 0, 40, p, 0), 4);
    EXPECT_EQ(list(p, 4), (std::vector<int>{10, 20, 50, 0, 50, 40, 10, 20}));
    EXPECT_EQ(ComputeGoToArrow(10, 50, 0, 40, p, 1), 4);
    EXPECT_EQ(list(p, 4), (std::vector<int>{50, 20, 10, 0, 10, 40, 50, 20}));
    // The return value is 4 even for an unknown direction, so it does not tell whether points were
    // written. The check works because the array still holds the points of the call before.
    EXPECT_EQ(ComputeGoToArrow(99, 99, 99, 99, p, 2), 4);
    EXPECT_EQ(list(p, 4), (std::vector<int>{50, 20, 10, 0, 10, 40, 50, 20})) << "another direction writes nothing";
}

// Each step moves one unit in x, and the height is the circle's, cut to a whole number: at x 2 it
// is the root of 64 - 36, 5.29, so 5, which gives y 10 + 5 = 15. The second call ends above its
// start, so the same heights are subtracted: 30 - 5 = 25.
TEST_F(PaintingFixture, DrawQuarterCircle_PixelCornerTowardsTheBottom) {
    Canvas canvas(50, 50);
    StartDrawingLog(canvas.dc());
    DrawQuarterCircle(canvas.dc(), 8, 10, 0, 18);
    DrawQuarterCircle(canvas.dc(), 8, 30, 0, 22);
    const std::vector<DrawCall> lines = CallsNamed(StopDrawingLog(canvas.dc()), "Polyline");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].args, (std::vector<int>{0, 10, 1, 13, 2, 15, 3, 16, 4, 16, 5, 17, 6, 17, 7, 17, 8, 18}));
    EXPECT_EQ(lines[1].args, (std::vector<int>{0, 30, 1, 27, 2, 25, 3, 24, 4, 24, 5, 23, 6, 23, 7, 23, 8, 22}));
}

TEST_F(PaintingFixture, GoTo_FlaggedWithIncomingConnectorBecomesTheLeftArrowWithR) {
    namespace er = records::element_record;
    records::RecordBuffer r(er::size);
    r.set(er::key, 5);
    r.set(er::kind, static_cast<uint8_t>(10));
    r.set(er::rework, static_cast<uint8_t>(1));
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
    // The first connector ends at (100, 117), the middle of the shape's left edge, and the second
    // starts at (134, 117), the middle of its right edge. The first GoTo thus has both an incoming
    // and an outgoing connector, and the result shows which of them decides. The second GoTo has
    // no object, hence no rework flag.
    const std::vector<int32_t> at = draw({{7, 20, 117, 100, 117}, {7, 134, 117, 300, 117}},
                                         {{10, 100, 100, 134, 134, 5}, {10, 200, 200, 234, 234, 0}});
    setField(at[0], de::kElbowX, -1);
    setField(at[1], de::kElbowX, -1);
    RECT letter{};
    POINT points[17] = {};
    int32_t flag = 0;
    // The return value is the number of points and so tells the outlines apart: 4 for the arrow,
    // 17 for the round shape. For the arrow the letter's box starts 10 units in from the left
    // edge, leaving the tip free.
    EXPECT_EQ(ComputeGoToOutline(&letter, points, at[2], &flag), 4) << "incoming is tested first";
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(letter.left, 110);
    EXPECT_EQ(points[0].x, 100);
    EXPECT_EQ(points[0].y, 117);
    EXPECT_EQ(ComputeGoToOutline(&letter, points, at[3], &flag), 17);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(letter.left, 200);
    Canvas canvas(400, 300);
    const std::vector<DrawCall> texts = CallsNamed(paintLogged(canvas.dc()), "DrawText");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, "R");
    EXPECT_EQ(texts.back().args[0], 110);
}

// The two sides differ at value 1: a join of 1 shows nothing, a split of 1 shows its number. The
// value 0x0000FF41 shows as the letter A, whose character code is the low byte 0x41, while small
// values show as digits. Each mark that is shown has one ellipse around it, so the ellipses must
// match the texts in number.
TEST_F(PaintingFixture, JoinAndSplitMarks_ShownByTheFormatter) {
    namespace er = records::element_record;
    struct Case {
        int32_t join, split;
        std::vector<std::string> texts;
    } const cases[] = {
        {1, 0, {}},
        {2, 0, {"2"}},
        {0, 1, {"1"}},
        {0x0000FF41, 0, {"A"}},
        {3, 2, {"3", "2"}},
    };
    int32_t key = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.join);
        records::RecordBuffer r(er::size);
        // Element records stay in the table between the rounds, so each case needs a key of its
        // own; a repeated one could find the record of an earlier case.
        r.set(er::key, ++key);
        r.set(er::kind, static_cast<uint8_t>(1));
        bytes::store_i32(r.data(), 371, c.join);
        bytes::store_i32(r.data(), 375, c.split);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
        // The previous task is taken out of the diagram again, as its marks would otherwise be
        // logged with those of this round.
        ElementArray().setCounts(35, 34);
        draw({}, {{1, 100, 100, 168, 140, key}});
        // Turns off both display fields of the task group so that each DrawText left in the log is
        // a join or split mark.
        setOptionByte(dop::GroupOffset(1) + dop::kUpperField, 0);
        setOptionByte(dop::GroupOffset(1) + dop::kLowerField, 0);
        Canvas canvas(300, 300);
        const std::vector<DrawCall> calls = paintLogged(canvas.dc());
        std::vector<std::string> texts;
        for (const DrawCall& t : CallsNamed(calls, "DrawText")) texts.push_back(t.text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(CallsNamed(calls, "Ellipse").size(), c.texts.size());
    }
}

// ---- Shapes on screen ----

TEST_F(PaintingFixture, RenderedDiagram_ShapesInTheirFillsAndPens) {
    const std::vector<int32_t> at = draw({{7, 108, 60, 200, 60}},
                                         {{1, 40, 40, 108, 80},      // task
                                          {8, 200, 35, 250, 85},     // decision
                                          {11, 300, 40, 350, 80},    // stop
                                          {5, 40, 150, 108, 180},    // external entity
                                          {16, 200, 140, 260, 190},  // multiple instance
                                          {13, 300, 150, 360, 210}}); // annotation
    // Here at[0] is the connector and the shapes follow in list order, so at[5] is the multiple
    // instance and at[4] the external entity.
    setField(at[0], de::kElbowX, -1);
    setByte(at[5], de::kHighlight, 1);
    setField(at[4], de::kAux1, 1);
    Canvas canvas(420, 300);
    paint(canvas.dc());
    // The picture is only saved for looking at; the test itself rests on the pixels read below.
    canvas.image().savePng(::testing::TempDir() + "/painting_test.png");
    EXPECT_EQ(canvas.pixel(74, 70), RGB(0, 128, 128)) << "task fill";
    EXPECT_EQ(canvas.pixel(40, 60), RGB(0, 0, 255)) << "task outline in the unmarked pen";
    EXPECT_EQ(canvas.pixel(225, 75), RGB(0, 0, 255)) << "decision fill";
    // (205, 40) is inside the bounding box of the decision, 200 to 250 by 35 to 85, but beyond the
    // slanted side, which shows that the diamond and not its box is filled.
    EXPECT_EQ(canvas.pixel(205, 40), RGB(255, 255, 255)) << "outside the diamond";
    EXPECT_EQ(canvas.pixel(150, 60), RGB(0, 0, 255)) << "the connector";
    EXPECT_EQ(canvas.pixel(325, 45), RGB(255, 0, 0)) << "stop fill";
    // Letters and outlines are checked by a minimum number of pixels, since their exact shape
    // depends on the font and on how lines are rasterised.
    EXPECT_GT(canvas.count(RECT{300, 40, 350, 80}, RGB(255, 255, 255)), 10) << "the white STOP";
    EXPECT_GT(canvas.count(RECT{298, 38, 352, 82}, RGB(255, 0, 0)), 200);
    EXPECT_EQ(canvas.pixel(45, 165), RGB(170, 170, 170)) << "entity fill";
    EXPECT_EQ(canvas.pixel(74, 165), RGB(0, 128, 128)) << "inner rectangle in the task fill";
    EXPECT_GT(canvas.count(RECT{195, 135, 265, 195}, RGB(255, 255, 0)), 500) << "multiple instance";
    EXPECT_GT(canvas.count(RECT{195, 135, 265, 195}, RGB(255, 0, 0)), 50) << "selected: the marked pen";
    // The point lies outside the annotation's own rectangle, which starts at (300, 150). The
    // centre (330, 180) falls in the grid cell from 272 to 408 and from 136 to 272, and the whole
    // cell is coloured.
    EXPECT_EQ(canvas.pixel(280, 140), RGB(255, 255, 170)) << "the annotation's grid cell";
    EXPECT_EQ(canvas.pixel(10, 10), RGB(255, 255, 255));
}

// The shape has object id 0, so the mark must come from the state byte of the diagram element and
// not from a stored record. The first polygon is the task itself; the second is the triangle
// pointing down, starting 10 units in from the left edge and 3 below the top.
TEST_F(PaintingFixture, TaskStateMark_SilverTriangleAlsoWithoutObject) {
    const int32_t i = draw({}, {{1, 40, 40, 120, 80}})[0];
    setByte(i, de::kState, 1);
    Canvas canvas(200, 200);
    const std::vector<DrawCall> polygons = CallsNamed(paintLogged(canvas.dc()), "Polygon");
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[1].args, (std::vector<int>{50, 43, 64, 43, 57, 51}));
    EXPECT_EQ(polygons[1].brushColor, RGB(192, 192, 192));
    EXPECT_EQ(polygons[0].penColor, RGB(0, 0, 255));
}

// Without an element record there is no start task to read, and the hook, the only part of a Stop
// drawn with LineTo, is missing; the word is drawn regardless.
TEST_F(PaintingFixture, Stop_WithoutObjectStillShowsStopAndNoHook) {
    draw({}, {{11, 100, 100, 150, 140}});
    Canvas canvas(300, 300);
    const std::vector<DrawCall> calls = paintLogged(canvas.dc());
    const std::vector<DrawCall> texts = CallsNamed(calls, "DrawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "STOP");
    EXPECT_EQ(texts[0].textColor, RGB(255, 255, 255));
    EXPECT_EQ(texts[0].fontWeight, 900);
    EXPECT_EQ(texts[0].fontHeight, 13);
    EXPECT_TRUE(CallsNamed(calls, "LineTo").empty());
}

TEST_F(PaintingFixture, Stop_WithStartTaskShowsTheHook) {
    // Key 4 ties the drawn shape to its record through the object id; a start task other than 0 in
    // that record brings the hook.
    addStopRecord(4, 12);
    draw({}, {{11, 100, 100, 150, 140, 4}});
    Canvas canvas(300, 300);
    const std::vector<DrawCall> lines = CallsNamed(paintLogged(canvas.dc()), "LineTo");
    ASSERT_EQ(lines.size(), 4u);
    // The hook leaves the middle of the bottom edge, (125, 140), and goes down 17 units, then left
    // to x 108. The last two lines are the barbs of an open arrowhead there, each 9 units back and
    // 8 to one side.
    EXPECT_EQ(lines[0].args, (std::vector<int>{125, 140, 125, 157}));
    EXPECT_EQ(lines[2].args, (std::vector<int>{108, 157, 117, 149}));
    EXPECT_EQ(lines[3].args, (std::vector<int>{108, 157, 117, 165}));
}

// ---- Annotations ----

TEST_F(PaintingFixture, Annotation_TextKeyThatCannotBeReadShowsTheIconAndStays) {
    const int32_t i = draw({}, {{13, 150, 150, 170, 175}})[0];
    // No text is stored under 999, so the lookup fails during painting. The key must survive that,
    // as painting is a read-only pass and a temporary failure would otherwise cut the annotation
    // off from its text.
    setField(i, de::kAux1, 999);
    Canvas canvas(300, 300);
    const std::vector<DrawCall> calls = paintLogged(canvas.dc());
    EXPECT_EQ(field(i, de::kAux1), 999) << "painting writes nothing back";
    const std::vector<DrawCall> pixels = CallsNamed(calls, "SetPixel");
    ASSERT_FALSE(pixels.empty()) << "scribbles of an icon without text";
    EXPECT_EQ(pixels[0].args, (std::vector<int>{164, 171}));
    EXPECT_EQ(pixels[0].color, RGB(128, 0, 0));
    EXPECT_TRUE(CallsNamed(calls, "DrawText").empty());
}

TEST_F(PaintingFixture, Annotation_TextShownInItsCellOrTheIconWhenTextIsOff) {
    HGLOBAL text = NewTextBlock("Call the customer back");
    // The length counts the closing zero: 22 characters and one more make 23. The block is freed
    // afterwards by the test that made it.
    const int32_t key = StoreNewLongText(&text, 23, 1);
    GlobalFree(text);
    ASSERT_GT(key, 0);
    const int32_t i = draw({}, {{13, 150, 150, 170, 175}})[0];
    setField(i, de::kAux1, key);
    // Each of the low four bits stands for one border of the cell; 0x01 and 0x08 are those of the
    // left and the bottom line.
    setField(i, de::kAux2, 0x01 | 0x08);
    Canvas canvas(300, 300);
    std::vector<DrawCall> calls = paintLogged(canvas.dc());
    const std::vector<DrawCall> texts = CallsNamed(calls, "DrawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Call the customer back");
    // The annotation's centre (160, 162) lies in the cell from 136 to 272 on both axes. The text
    // box is 5 units inside it, 141 to 267, and the dashed borders 4 units inside, 140 to 268.
    EXPECT_EQ(texts[0].args, (std::vector<int>{141, 141, 267, 267})) << "the grid cell less 5";
    EXPECT_TRUE(CallsNamed(calls, "SetPixel").empty());
    std::vector<std::vector<int>> dashed;
    for (const DrawCall& c : CallsNamed(calls, "LineTo"))
        if (c.penStyle == PS_DASH) dashed.push_back(c.args);
    EXPECT_EQ(dashed, (std::vector<std::vector<int>>{{140, 140, 140, 268}, {140, 268, 268, 268}})) << "left and bottom";

    // Group 12 holds the options of the annotations. With its upper field off the painter falls
    // back to the icon, and the absence of pixels tells this icon from that of an annotation with
    // no readable text.
    setOptionByte(dop::GroupOffset(12) + dop::kUpperField, 0);
    calls = paintLogged(canvas.dc());
    EXPECT_TRUE(CallsNamed(calls, "DrawText").empty());
    EXPECT_TRUE(CallsNamed(calls, "SetPixel").empty()) << "an icon with text has no scribbles";
    for (const DrawCall& c : CallsNamed(calls, "LineTo")) {
        if (c.args[0] == 169 && c.args[1] == 169) {
            EXPECT_EQ(c.penStyle, PS_NULL) << "fold shading in the null pen";
        }
    }
}

// The button order is not the bit order: 100 is bit 1, 101 is bit 4, 102 is bit 2 and 103 is bit
// 8. From 0x05, toggling 100 clears bit 1 and toggling 102 sets bit 2, which gives 0x06. Cancel
// drops the toggles and returns the value passed in, so a caller can store the result without
// asking how the dialog ended.
TEST_F(PaintingFixture, AnnotationDialog_ReturnsTheFlagsOfOkOrTheGivenOnes) {
    struct Case {
        uint8_t given;
        std::vector<int> toggles;
        int ending;
        int32_t expected;
    } const cases[] = {
        {0x05, {}, IDOK, 0x05},
        {0x05, {100, 103}, IDCANCEL, 0x05},
        {0x05, {100, 102}, IDOK, 0x06},
        {0x00, {100, 101, 102, 103}, IDOK, 0x0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The handler must end the dialog itself with OK or Cancel, because ShowAnnotationDialog
        // returns only after that.
        presenter_->onDialog("ANOTDLG", [&](HWND dialog) {
            EXPECT_EQ(IsDlgButtonChecked(dialog, 100), (c.given & 1) ? BST_CHECKED : BST_UNCHECKED);
            EXPECT_EQ(IsDlgButtonChecked(dialog, 101), (c.given & 4) ? BST_CHECKED : BST_UNCHECKED);
            for (int id : c.toggles) SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0);
            SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(c.ending), 0);
        });
        EXPECT_EQ(ShowAnnotationDialog(0, c.given), c.expected);
    }
    // The title is read inside the handler, while the dialog window still exists.
    char caption[32] = {};
    presenter_->onDialog("ANOTDLG", [&](HWND dialog) {
        GetWindowTextA(dialog, caption, sizeof(caption));
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    ShowAnnotationDialog(0, 0);
    EXPECT_STREQ(caption, "Annottion");
}

namespace {

// The editor's texts when Enter ended the edit; the edit is then closed, as the diagram window does.
std::vector<std::string> g_textsAtEnter;
LRESULT CALLBACK AnnotationParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kAnnotationEditDoneMessage) {
        char text[256] = {};
        // The text is fetched before the editor is destroyed, since the window and its content are
        // gone afterwards. The message carries no text of its own; the editor is found by its
        // control id.
        GetWindowTextA(GetDlgItem(hwnd, kAnnotationEditorId), text, sizeof(text));
        g_textsAtEnter.push_back(text);
        DestroyWindow(GetDlgItem(hwnd, kAnnotationEditorId));
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND AnnotationParent() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = AnnotationParentProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "AnnotationTestParent";
    // The result is not looked at: a second test in the same process finds the class already
    // registered, and creating the window works all the same.
    RegisterClassA(&wc);
    return CreateWindowExA(0, "AnnotationTestParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 400, 0, 0,
                           GetModuleHandle(nullptr), nullptr);
}

std::string EditorText(HWND editor) {
    char text[256] = {};
    GetWindowTextA(editor, text, sizeof(text));
    return text;
}

// The keys go down in the given order and come up in reverse, so in Ctrl+Enter the control key is
// down before Enter and released after it.
void PressKeys(HWND editor, std::initializer_list<int> keys) {
    // The messages are posted and not sent because typing depends on the message loop:
    // TranslateMessage turns a key-down into the character message that an edit control acts on.
    for (int key : keys) PostMessageA(editor, WM_KEYDOWN, static_cast<WPARAM>(key), 0);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) PostMessageA(editor, WM_KEYUP, static_cast<WPARAM>(*it), 0);
    MSG msg;
    // Empties the queue before returning, so the effect of the keys is complete when the caller
    // looks at the editor.
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

TEST_F(PaintingFixture, AnnotationEditor_EnterEndsTheEditCtrlEnterBreaksTheLine) {
    HWND parent = AnnotationParent();
    int32_t key = 0;
    HWND editor = CreateAnnotationEditor(parent, 10, 10, 272, 272, &key);
    ASSERT_NE(editor, 0u);
    EXPECT_EQ(GetDlgCtrlID(editor), 9999);
    SetWindowTextA(editor, "Line");
    // Setting the text leaves the caret at the start; moving it behind the fourth character makes
    // the line breaks go to the end of the word.
    SendMessageA(editor, EM_SETSEL, 4, 4);
    g_textsAtEnter.clear();
    // Neither combination may send the done message, so the list of texts stays empty until the
    // plain Enter. The editor must still exist for that third call, as the parent destroys it as
    // soon as the edit is done.
    PressKeys(editor, {VK_CONTROL, VK_RETURN});
    PressKeys(editor, {VK_SHIFT, VK_RETURN});
    EXPECT_TRUE(g_textsAtEnter.empty());
    PressKeys(editor, {VK_RETURN});
    ASSERT_EQ(g_textsAtEnter.size(), 1u);
    EXPECT_EQ(g_textsAtEnter[0], "Line\r\n\r\n") << "Ctrl+Enter and Shift+Enter broke the line";
    EXPECT_FALSE(IsWindow(editor));
    DestroyWindow(parent);
}

TEST_F(PaintingFixture, StoreAnnotationText_EmptyTextGetsAKeyAndARecord) {
    namespace er = records::element_record;
    HWND parent = AnnotationParent();
    const int32_t i = draw({}, {{13, 150, 150, 170, 175}})[0];
    int32_t key = 0;
    HWND editor = CreateAnnotationEditor(parent, 10, 10, 272, 272, &key);
    // The editor was never typed into. Storing still creates a text and an element record and
    // writes both keys into the drawn element, which had 0 in each before.
    EXPECT_EQ(StoreAnnotationText(editor, i), 1);
    const int32_t textKey = field(i, de::kAux1);
    EXPECT_GT(textKey, 0) << "an empty text is still a text";
    const int32_t objectId = field(i, de::kObjectId);
    ASSERT_GT(objectId, 0);
    RepoReply found = RunRepoRequest(repo_op::FindAll, 15, 0, 1, &objectId);
    ASSERT_EQ(found.status, 0);
    {
        const auto* r = static_cast<const uint8_t*>(GlobalLock(found.block));
        // The view reads straight from the locked block, so it must not be used after the unlock;
        // the braces keep it within that span.
        records::RecordView view(r, er::size.bytes);
        EXPECT_EQ(view.get(er::name), "Annotation");
        EXPECT_EQ(view.get(er::kind), 13);
        EXPECT_EQ(view.get(er::long_text), textKey);
        GlobalUnlock(found.block);
    }
    GlobalFree(found.block);
    int32_t length = 0;
    HGLOBAL stored = ReadLongText(textKey, &length, 1);
    ASSERT_NE(stored, 0u);
    GlobalFree(stored);

    // A second store replaces the text under the same key; the editor reads it back.
    SetWindowTextA(editor, "Two\r\nlines");
    EXPECT_EQ(StoreAnnotationText(editor, i), 1);
    EXPECT_EQ(field(i, de::kAux1), textKey);
    EXPECT_EQ(field(i, de::kObjectId), objectId);
    // The key is passed by address because the editor may change it: a key whose text is found
    // stays as it is, and one without a text is set to 0, as the 777 below shows.
    int32_t reread = textKey;
    HWND second = CreateAnnotationEditor(parent, 10, 10, 272, 272, &reread);
    EXPECT_EQ(EditorText(second), "Two\r\nlines");
    int32_t missing = 777;
    CreateAnnotationEditor(parent, 10, 10, 272, 272, &missing);
    EXPECT_EQ(missing, 0) << "a key without text";
    // Destroying the parent also destroys the editors still open in it, which are its child
    // windows.
    DestroyWindow(parent);
}

// ---- Display fields and marks ----

TEST_F(PaintingFixture, ComputeFieldTextRect_BoxesByKindAndPosition) {
    auto element = [](uint8_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        std::vector<uint8_t> e(de::kBytes, 0);
        bytes::store_i32(e.data(), de::kLeft, x1);
        bytes::store_i32(e.data(), de::kTop, y1);
        bytes::store_i32(e.data(), de::kRight, x2);
        bytes::store_i32(e.data(), de::kBottom, y2);
        e[de::kKind] = kind;
        return e;
    };
    // On a grid step of 136 the box is 68 units to each side of the shape's centre. For the task
    // at 100 to 168 by 100 to 140 the centre is (134, 120), so the columns run from 66 to 202; the
    // upper box goes from 52 to the shape's top at 100, and the lower one from its bottom at 140
    // to 188. The decision with code 3 and result 2 gets only the left half, up to its centre at
    // 125. For kind 15 the box lies inside the shape and is cut to 136 in width: 182 to 318.
    struct Case {
        uint8_t kind;
        int32_t rect[4], position, code, result;
        int32_t box[4];
    } const cases[] = {
        {1, {100, 100, 168, 140}, 1, 1, 10, {66, 52, 202, 100}},
        {1, {100, 100, 168, 140}, 2, 5, 10, {66, 140, 202, 188}},
        {4, {100, 100, 168, 140}, 1, 1, 10, {66, 52, 202, 91}},
        {4, {100, 100, 168, 140}, 2, 4, 10, {66, 150, 202, 188}},
        {4, {100, 100, 168, 300}, 1, 1, 10, {66, 132, 202, 103}},  // taller than a grid step: margin 0
        {8, {100, 100, 150, 150}, 2, 3, 2, {57, 150, 125, 193}},
        {8, {100, 100, 150, 150}, 2, 3, 10, {57, 150, 193, 193}},
        {15, {100, 100, 400, 200}, 1, 1, 10, {182, 100, 318, 200}},
        {15, {100, 100, 200, 150}, 2, 1, 10, {100, 100, 200, 150}},
        {1, {100, 100, 168, 140}, 3, 1, 10, {100, 100, 168, 140}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> e = element(c.kind, c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
        const RECT box = ComputeFieldTextRect(e.data(), c.position, c.code, c.result);
        EXPECT_EQ((std::vector<int>{box.left, box.top, box.right, box.bottom}),
                  (std::vector<int>{c.box[0], c.box[1], c.box[2], c.box[3]}))
            << int(c.kind) << " at " << c.position;
    }
}

TEST_F(PaintingFixture, DrawShapeDisplayField_BoxIs144UnitsWideAtEveryZoom) {
    ASSERT_EQ(addElementRecord(3, 1, 0, "Check the incoming order"), 0);
    const int32_t i = draw({}, {{1, 100, 100, 168, 140, 3}})[0];
    const std::vector<uint8_t> e = element(i);
    for (int zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        Canvas canvas(800, 800);
        // The zoom is set through the viewport extent, as the text width is expected to stay the
        // same in units while the device pixels double.
        SetViewportExtEx(canvas.dc(), zoom, zoom, nullptr);
        StartDrawingLog(canvas.dc());
        DrawShapeDisplayField(canvas.dc(), 0, RGB(1, 2, 3), e.data(), 1, 1, i);
        const std::vector<DrawCall> texts = CallsNamed(StopDrawingLog(canvas.dc()), "DrawText");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "Check the incoming order");
        // One unit of tolerance allows for the rounding when pixels are converted into text units.
        EXPECT_NEAR(texts[0].args[2] - texts[0].args[0], 144, 1);
        EXPECT_EQ(texts[0].format & (DT_WORDBREAK | DT_CENTER | DT_NOPREFIX), DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
        EXPECT_EQ(texts[0].textColor, RGB(1, 2, 3));
        EXPECT_EQ(texts[0].bkMode, TRANSPARENT);
        SIZE window{}, viewport{};
        GetWindowExtEx(canvas.dc(), &window);
        GetViewportExtEx(canvas.dc(), &viewport);
        EXPECT_EQ(window.cx, 1);
        // The function changes the extents while it draws the text. If they were not put back,
        // everything painted after the first label would be at the wrong scale.
        EXPECT_EQ(viewport.cx, zoom) << "extents put back";
        EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);
    }
}

TEST_F(PaintingFixture, KindMarks_AutoOnTasksAndSubprocessLetters) {
    namespace er = records::element_record;
    // An instance kind of 1 gives CB and 2 gives MT. The count is added after a hyphen only when
    // it is not 0, so 3 gives CB-3 and 0 just CB.
    struct Case {
        uint8_t automatic, instanceKind;
        int32_t chooseCount;
        const char* letters;
    } const cases[] = {
        {0, 1, 3, "CB-3"},
        {0, 1, 0, "CB"},
        {1, 2, 0, "MT"},
        {0, 0, 0, ""},  // no referenced process: no letters at all
    };
    int32_t key = 20;
    for (const Case& c : cases) {
        records::RecordBuffer r(er::size);
        r.set(er::key, ++key);
        r.set(er::kind, static_cast<uint8_t>(4));
        r.data()[509] = c.automatic;
        r.data()[496] = c.instanceKind;
        bytes::store_i32(r.data(), 497, c.chooseCount);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
        // The buffer is not initialised, so the function has to write the closing zero itself even
        // when there are no letters.
        char letters[32];
        SubprocessLettersText(key, letters, sizeof(letters));
        EXPECT_STREQ(letters, c.letters);
        // The element is built by hand and never added to the diagram, since the mark depends only
        // on the bytes passed in and on the record its object id names. The Auto text follows byte
        // 509 of that record.
        std::vector<uint8_t> task(de::kBytes, 0);
        task[de::kKind] = 1;
        bytes::store_i32(task.data(), de::kObjectId, key);
        bytes::store_i32(task.data(), de::kRight, 68);
        bytes::store_i32(task.data(), de::kBottom, 40);
        Canvas canvas(100, 100);
        StartDrawingLog(canvas.dc());
        DrawKindMark(canvas.dc(), task.data());
        const std::vector<DrawCall> texts = CallsNamed(StopDrawingLog(canvas.dc()), "DrawText");
        EXPECT_EQ(texts.size(), c.automatic ? 1u : 0u);
        if (!texts.empty()) {
            EXPECT_EQ(texts[0].text, "Auto");
        }
    }
    char none[8];
    SubprocessLettersText(0, none, sizeof(none));
    EXPECT_STREQ(none, "");
}

// The mark byte goes before the line type: types 2 and 3 both turn dotted once it is set, while
// without it type 3 is dashed and type 2 solid. The broken styles come with width 1 because a
// plain GDI pen wider than one unit is drawn solid. The highlight changes the colour only, as the
// dashed red case shows.
TEST_F(PaintingFixture, Connector_LineTypeAndMarkByteChooseADashedOrDottedThinPen) {
    struct Case {
        uint8_t lineType, markByte, highlight;
        int penStyle, penWidth;
        COLORREF colour;
    } const cases[] = {
        {0, 0, 0, PS_SOLID, 2, RGB(0, 0, 255)},
        {3, 0, 1, PS_DASH, 1, RGB(255, 0, 0)},
        {1, 0, 0, PS_DASH, 1, RGB(0, 0, 255)},
        {2, 1, 0, PS_DOT, 1, RGB(0, 0, 255)},
        {3, 1, 0, PS_DOT, 1, RGB(0, 0, 255)},
        {2, 0, 0, PS_SOLID, 2, RGB(0, 0, 255)},
    };
    int32_t key = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(key);
        records::RecordBuffer link(records::connector_link_table::size);
        link.set(records::connector_link_table::key, ++key);
        // Line type and mark byte belong to the link record, not to the drawn element; the
        // connector finds them through the key in its object id.
        link.data()[40] = c.lineType;
        link.data()[120] = c.markByte;
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, link.data()).status, 0);
        // Drops the connector of the round before, so that exactly one line is logged.
        ElementArray().setCounts(35, 34);
        const int32_t i = draw({{7, 100, 100, 300, 100, key}}, {})[0];
        setField(i, de::kElbowX, -1);
        setByte(i, de::kHighlight, c.highlight);
        Canvas canvas(400, 200);
        const std::vector<DrawCall> lines = CallsNamed(paintLogged(canvas.dc()), "LineTo");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].penStyle, c.penStyle);
        EXPECT_EQ(lines[0].penWidth, c.penWidth);
        EXPECT_EQ(lines[0].penColor, c.colour);
    }
}

// Cell positions come from dividing by the grid step, and an integer division by 0 would end the
// program, so it is already a result that the paint call returns. With no cell to show its text
// in, the annotation appears as an icon. The entity with equal left and right edges adds a shape
// of zero width.
TEST_F(PaintingFixture, GridStepZero_PaintsWithoutCellsOrDivisions) {
    draw({{7, 100, 100, 300, 100}}, {{13, 150, 150, 170, 175}, {1, 40, 40, 108, 80, 0}, {4, 200, 40, 268, 80},
                                     {5, 300, 40, 300, 80}});
    setOption(dop::kGridStep, 0);
    Canvas canvas(400, 300);
    const std::vector<DrawCall> calls = paintLogged(canvas.dc());
    EXPECT_TRUE(CallsNamed(calls, "Rectangle").size() >= 1u) << "the process frame";
    for (const DrawCall& c : CallsNamed(calls, "LineTo")) EXPECT_NE(c.penStyle, PS_DASH) << "no cell borders";
    EXPECT_FALSE(CallsNamed(calls, "SetPixel").empty()) << "the annotation's icon";
}

TEST_F(PaintingFixture, AllShapeKinds_EachLeavesItsMarkKinds2_3_9_19None) {
    namespace er = records::element_record;
    // The upper and lower font of each display group is replaced by one 20 units high so that the
    // labels are easy to read in the saved picture; groups 4, 7 and 10 are left out.
    for (int32_t g = 0; g < dop::kGroupCount; ++g) {
        if (g == 4 || g == 7 || g == 10) continue;
        for (int32_t offset : {dop::kUpperFont, dop::kLowerFont})
            setField(0, dop::GroupOffset(g) + offset,
                     static_cast<int32_t>(CreateFontA(-20, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                                      CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "Arial")));
    }
    struct Named {
        int32_t key;
        uint8_t kind;
        const char* name;
    } const named[] = {{1, 1, "Check order"}, {2, 4, "Ship goods"}, {3, 5, "Customer"}, {4, 8, "Stock?"},
                       {5, 10, "Back"},        {6, 11, "Done"},       {7, 12, "Yes"},      {8, 14, "Clerk"},
                       {9, 15, "Billing"},    {10, 16, "Parcels"}};
    for (const Named& n : named) ASSERT_EQ(addElementRecord(n.key, n.kind, 0, n.name), 0);
    // Kinds 6, 17 and 18 take their names from table 16 instead of the element table, so keys 11
    // to 13 are stored there.
    for (int32_t key : {11, 12, 13}) {
        records::RecordBuffer phi(records::phi_use_record::size);
        phi.set(records::phi_use_record::key, key);
        phi.set(records::phi_use_record::name, key == 11 ? "Order" : key == 12 ? "Partner" : "Goods");
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 0, phi.data()).status, 0);
    }
    HGLOBAL note = NewTextBlock("Ask for the delivery date");
    // The text has 25 characters, and the closing zero makes 26.
    const int32_t textKey = StoreNewLongText(&note, 26, 1);
    GlobalFree(note);
    // One shape of each kind in a cell of its own (grid step 136), connectors between some.
    auto cell = [](int col, int row, uint8_t kind, int32_t w, int32_t h, int32_t key) {
        // The centre of a cell is half a grid step in: column 4 and row 1 give (612, 204), and a
        // shape of 120 by 110 there covers 552 to 672 and 149 to 259. All shapes are smaller than
        // a cell, so their rectangles do not overlap.
        const int32_t cx = 68 + 136 * col, cy = 68 + 136 * row;
        return Shape{kind, cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, key};
    };
    const std::vector<Shape> shapes = {
        cell(0, 0, 1, 68, 40, 1),  cell(1, 0, 4, 68, 40, 2),  cell(2, 0, 5, 68, 30, 3),  cell(3, 0, 6, 28, 28, 11),
        cell(4, 0, 8, 50, 50, 4),  cell(5, 0, 10, 34, 34, 5), cell(0, 1, 11, 50, 40, 6), cell(1, 1, 12, 25, 25, 7),
        cell(2, 1, 13, 20, 25, 0), cell(3, 1, 14, 60, 30, 8), cell(4, 1, 15, 120, 110, 9), cell(5, 1, 16, 60, 50, 10),
        cell(0, 2, 17, 68, 40, 12), cell(1, 2, 18, 68, 25, 13), cell(2, 2, 2, 68, 40, 0),  cell(3, 2, 3, 68, 40, 0),
        cell(4, 2, 9, 68, 40, 0),  cell(5, 2, 19, 68, 40, 0),
    };
    const std::vector<int32_t> at = draw({{7, 102, 68, 170, 68}, {7, 374, 68, 430, 200}}, shapes);
    setField(at[0], de::kElbowX, -1);
    setField(at[1], de::kElbowX, 400);
    // The two connectors come first in the result, so the shape at position 8 of the list, the
    // annotation, is at 2 + 8. The flags 0x0F turn on all four borders.
    setField(at[2 + 8], de::kAux1, textKey);
    setField(at[2 + 8], de::kAux2, 0x0F);
    Canvas canvas(6 * 136, 3 * 136);
    paint(canvas.dc());
    const std::string png = ::testing::TempDir() + "diagram_all_shape_kinds.png";
    EXPECT_TRUE(canvas.image().savePng(png)) << png;
    for (size_t k = 0; k < shapes.size(); ++k) {
        const Shape& s = shapes[k];
        // The painted area is the whole rectangle less its white pixels. For the four kinds that
        // are not drawn it must be exactly 0, which also shows that no neighbour reaches into
        // their cells; the others need more than 30 points, enough to rule out a stray line.
        const int32_t painted = (s.x2 - s.x1) * (s.y2 - s.y1) - canvas.count(RECT{s.x1, s.y1, s.x2, s.y2}, RGB(255, 255, 255));
        if (s.kind == 2 || s.kind == 3 || s.kind == 9 || s.kind == 19) {
            EXPECT_EQ(painted, 0) << int(s.kind);
        } else {
            EXPECT_GT(painted, 30) << int(s.kind);
        }
    }
}

TEST_F(PaintingFixture, NotesMark_RightAlignedNOnlyWhenTheObjectHasNotes) {
    namespace er = records::element_record;
    // Table 10 is loaded before the first record is added to it, as the definition below has to be
    // stored there.
    RunRepoRequest(repo_op::LoadAndIndex, 10, 0, 0, nullptr);
    std::vector<uint8_t> definition(384, 0);
    // The notes are reached in steps: the object id names the element record, its definition field
    // names record 50 of table 10, and that holds the text key 23 at byte 284. Object 61 points to
    // definition 51, which was not added, so the chain breaks there.
    bytes::store_i32(definition.data(), 0, 50);
    bytes::store_i32(definition.data(), 284, 23);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 10, 0, 0, definition.data()).status, 0);
    const char* notesText = "<Notes><Note-1>Stock is checked daily.</Note-1></Notes>";
    HGLOBAL notes = NewTextBlock(notesText);
    ASSERT_EQ(StoreLongText(&notes, static_cast<int32_t>(std::strlen(notesText)) + 1, 23, 0), 23);
    GlobalFree(notes);
    for (int32_t key : {60, 61}) {
        records::RecordBuffer r(er::size);
        r.set(er::key, key);
        r.set(er::kind, static_cast<uint8_t>(1));
        r.set(er::definition, key == 60 ? 50 : 51);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
    }
    struct Case {
        uint8_t kind;
        int32_t objectId;
        size_t marks;
    } const cases[] = {{1, 60, 1}, {1, 61, 0}, {1, 0, 0}, {14, 60, 0}};
    // Besides the broken chain, two cases give no mark: a task without an object, and a kind 14
    // shape whose object does have notes, which shows that the kind is tested too.
    for (const Case& c : cases) {
        std::vector<uint8_t> e(de::kBytes, 0);
        e[de::kKind] = c.kind;
        bytes::store_i32(e.data(), de::kObjectId, c.objectId);
        bytes::store_i32(e.data(), de::kRight, 68);
        bytes::store_i32(e.data(), de::kBottom, 40);
        Canvas canvas(100, 100);
        StartDrawingLog(canvas.dc());
        DrawNotesMark(canvas.dc(), e.data());
        const std::vector<DrawCall> texts = CallsNamed(StopDrawingLog(canvas.dc()), "DrawText");
        ASSERT_EQ(texts.size(), c.marks) << c.objectId;
        if (c.marks) {
            EXPECT_EQ(texts[0].text, "N");
            EXPECT_EQ(texts[0].format & (DT_RIGHT | DT_SINGLELINE | DT_VCENTER), DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
            EXPECT_EQ(texts[0].fontFace, "Arial");
            EXPECT_EQ(texts[0].fontHeight, 11);
            EXPECT_EQ(texts[0].bkMode, TRANSPARENT);
        }
    }
}

// The right-exit label of a two-branch decision ("Yes 100.00") lies right of the diamond, whole: no
// letter of it on the shape, where it is lost in the fill. A decision 50 wide at 100..150 on a 136
// grid: the label's quarter cell runs from the diamond's centre (125) to 193. At zoom 1 and 2.
TEST_F(PaintingFixture, DrawShapeDisplayField_TheRightExitLabelStartsRightOfTheDecision) {
    namespace er = records::element_record;
    records::RecordBuffer decision(er::size);
    decision.set(er::key, 70);
    decision.set(er::kind, uint8_t{8});
    decision.set(er::name, "Stock?");
    // The value 900 at byte 8 ties the decision to its choices, which carry the same number at
    // byte 40. The flag at byte 49 picks the choice for the right exit, here Yes, and the 100.0 at
    // byte 263 is its share, printed with two decimals.
    bytes::store_i32(decision.data(), 8, 900);
    bytes::store_f32(decision.data(), 263, 100.0f);
    bytes::store_f32(decision.data(), 360, 0.0f);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, decision.data()).status, 0);
    const struct {
        int32_t key;
        const char* name;
        uint8_t right;
    } choices[] = {{901, "Yes", 1}, {902, "No", 0}};
    for (const auto& c : choices) {
        std::vector<uint8_t> r(78, 0);
        bytes::store_i32(r.data(), 0, c.key);
        bytes::store_padded(r.data(), 4, 36, c.name);
        bytes::store_i32(r.data(), 40, 900);
        r[49] = c.right;
        ASSERT_EQ(addOrgRecord(47, r), 0);
    }
    // The straight connector leaves the right corner of the diamond at (150, 125), which makes
    // this a right exit.
    const std::vector<int32_t> at =
        draw({{7, 150, 125, 250, 125}}, {{8, 100, 100, 150, 150, 70}, {1, 250, 105, 318, 145}});
    setField(at[0], de::kElbowX, -1);
    const std::vector<uint8_t> e = element(at[1]);
    for (int zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        // The bitmap grows with the zoom, so the logical area of 400 by 300 units fits at both
        // scales.
        Canvas canvas(400 * zoom, 300 * zoom);
        SetViewportExtEx(canvas.dc(), zoom, zoom, nullptr);
        StartDrawingLog(canvas.dc());
        // Only the labels are drawn, in black and without the diamond. Each dark pixel is
        // therefore part of a letter, and counting dark pixels where the shape would be tells
        // whether a label runs into it.
        DrawShapeDisplayField(canvas.dc(), 0, RGB(0, 0, 0), e.data(), 3, 2, at[1]);
        const std::vector<DrawCall> texts = CallsNamed(StopDrawingLog(canvas.dc()), "DrawText");
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1].text, "Yes 100.00");
        // The pictures are written only when the environment variable names a folder; the checks
        // do not depend on it.
        if (const char* folder = std::getenv("PROCYRA_SCREENSHOTS"))
            canvas.image().savePng(std::string(folder) + "/x4g_branch_label_" + std::to_string(zoom) + ".png");
        // The right-exit label's pixels (the picture is read in logical units): right of the
        // centre, in the rows from the centre down.
        const RECT underTheShape{125, 125, 151, 193};
        // The two areas meet at x 151, one past the diamond's right edge at 150. The second count
        // makes sure the label was drawn at all, since the first would also be 0 if it were
        // missing.
        const RECT rightOfTheShape{151, 125, 194, 193};
        EXPECT_EQ(canvas.image().countDark(underTheShape), 0) << "no letter on the diamond";
        EXPECT_GT(canvas.image().countDark(rightOfTheShape), 0);
    }
}

// The decision has no choice records here, yet both boxes are still laid out, so the test is about
// their size and alignment and not about the words.
TEST_F(PaintingFixture, DrawShapeDisplayField_TwoBranchDecisionLabelsInTwoNarrowBoxes) {
    ASSERT_EQ(addElementRecord(70, 8, 0, "Stock?"), 0);
    const std::vector<int32_t> at =
        draw({{7, 150, 125, 250, 125}}, {{8, 100, 100, 150, 150, 70}, {1, 250, 105, 318, 145}});
    setField(at[0], de::kElbowX, -1);
    const std::vector<uint8_t> decision = element(at[1]);
    Canvas canvas(400, 300);
    StartDrawingLog(canvas.dc());
    DrawShapeDisplayField(canvas.dc(), 0, RGB(128, 0, 64), decision.data(), 3, 2, at[1]);
    const std::vector<DrawCall> texts = CallsNamed(StopDrawingLog(canvas.dc()), "DrawText");
    ASSERT_EQ(texts.size(), 2u) << "the lower-exit label, then the right-exit label";
    // The lower-exit label takes the left half of the cell, from 57 to the centre at 125, which is
    // 68 pixels or 96 text units.
    EXPECT_NEAR(texts[0].args[2] - texts[0].args[0], 96, 1);
    // The right-exit label's quarter cell is 96 units wide too; its box starts past the diamond's
    // right edge, 26 of the cell's 68 pixels: 59 units are left.
    EXPECT_NEAR(texts[1].args[2] - texts[1].args[0], 59, 1);
    // Only the right-exit label is aligned to the right, which moves its text away from the
    // diamond; the lower one must not carry the flag.
    EXPECT_EQ(texts[1].format & DT_RIGHT, DT_RIGHT);
    EXPECT_EQ(texts[0].format & DT_RIGHT, 0u);
    SIZE window{};
    GetWindowExtEx(canvas.dc(), &window);
    EXPECT_EQ(window.cx, 1);
}
