// Drag feedback on a diagram window: outlines, handles and band outlines show where they should
// and leave the window as it was when drawn a second time; the auto-scroll scrolls while the
// pointer is outside, carries the feedback along and stops for a waiting release.
#include "app/diagram/diagram_services.h"
#include "app/diagram/editor_state.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/drag_feedback.h"
#include "app/diagram/tests/diagram_fixture.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace dfe = diagram_element;

// One entry for each scroll message the view receives. The band flag is copied at that moment,
// because its value during the scroll can't be seen from a test that only looks after the
// auto-scroll has returned.
struct ScrollSeen {
    UINT message;
    WPARAM code;
    bool bandShown;
};

struct FeedbackScript {
    std::vector<ScrollSeen> scrolls;
    std::vector<uint32_t> waits;
    // The pointer (client coordinates of the view) set at each wait, by wait number from 1; the
    // last one stays.
    std::vector<POINT> pointerAtWait;
    // Wait numbers count from 1, so 0 posts no release at all.
    int postReleaseAtWait = 0;
    HWND view = 0;
};

// The wait hook and the window procedure are plain functions with no test object at hand, so both
// reach the script through this one static. It outlives a test, which is why SetUp assigns a fresh
// one.
FeedbackScript& Script() {
    static FeedbackScript script;
    return script;
}

// SetCursorPos takes screen coordinates while the scripts are written in client coordinates. The
// point is passed by value, so the caller's copy keeps its client coordinates.
void MovePointerTo(HWND view, POINT client) {
    ClientToScreen(view, &client);
    SetCursorPos(client.x, client.y);
}

// Stands in for the real delay: nothing sleeps, the wait is only noted. The count is taken after
// the push, so the first wait uses pointerAtWait[0]; once the list has run out the pointer stays
// where it is. The release is posted rather than sent, so it lies in the queue for the auto-scroll
// to notice and for a test to fetch afterwards.
void ScriptedWait(uint32_t ms) {
    FeedbackScript& s = Script();
    s.waits.push_back(ms);
    const size_t n = s.waits.size();
    if (n <= s.pointerAtWait.size()) MovePointerTo(s.view, s.pointerAtWait[n - 1]);
    if (static_cast<int>(n) == s.postReleaseAtWait) PostMessageA(s.view, WM_LBUTTONUP, 0, 0);
}

// A view that paints itself plain white and scrolls by moving its scroll bars, without drawing any
// diagram. All dark pixels in it therefore come from the feedback functions under test.
LRESULT FeedbackViewProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT all{};
        GetClientRect(w, &all);
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(w, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        Script().scrolls.push_back({m, wp, DiagramEditor().bandShown});
        const int bar = m == WM_HSCROLL ? SB_HORZ : SB_VERT;
        // Line right has the same code as line down, and line left the same as line up, so one
        // comparison serves both bars. A step is 40 units: two steps right from 0 give 80, and one
        // step back from 20 gives -20, which is held at 0 below.
        const int step = LOWORD(wp) == SB_LINEDOWN ? 40 : -40;
        const int pos = GetScrollPos(w, bar) + step;
        SetScrollPos(w, bar, pos < 0 ? 0 : pos, FALSE);
        // The whole client area comes back blank, as a repaint would leave it.
        RECT all{};
        GetClientRect(w, &all);
        HDC dc = GetDC(w);
        // An outline inverted before the scroll is gone after this fill. Inverting once more at
        // its old place would then leave a mark instead of removing one, and the later checks for
        // a blank window would find it.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(w, dc);
        return 0;
    }
    default:
        return DefWindowProcA(w, m, wp, lp);
    }
}

}  // namespace

class DragFeedbackFixture : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        EnsureGuiForTests();
        // Must come before the view handle is entered below, since the assignment also clears the
        // handle, the waits and the recorded scrolls of the previous test.
        Script() = FeedbackScript{};
        SetFeedbackWaitHook(ScriptedWait);
        {
            ElementArray array;
            ASSERT_TRUE(array.valid(0));
            bytes::store_i32(array.at(0), 16, 136);  // grid step
            // The sixteen groups lie 106 bytes apart from offset 159, so the last height is at 159
            // + 15 * 106 + 4 = 1753. With one size for all groups the expected boxes can be
            // written as plain numbers around the pointer.
            for (int32_t g = 0; g < 16; ++g) {
                bytes::store_i32(array.at(0), 159 + g * 106, 60);      // default width
                bytes::store_i32(array.at(0), 159 + g * 106 + 4, 40);  // default height
            }
        }
        DiagramEditor().dottedPen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
        WNDCLASSA wc{};
        wc.lpfnWndProc = FeedbackViewProc;
        wc.lpszClassName = "DragFeedbackTestView";
        RegisterClassA(&wc);
        view_ = CreateWindowExA(0, "DragFeedbackTestView", "", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, 0, 0,
                                520, 420, 0, 0, 0, nullptr);
        ASSERT_NE(view_, 0u);
        Script().view = view_;
        // A scroll position is held within the range of its bar, so the range has to be set before
        // a test scrolls to values such as 40 or 200.
        SetScrollRange(view_, SB_HORZ, 0, 2000, FALSE);
        SetScrollRange(view_, SB_VERT, 0, 2000, FALSE);
        // The outline functions are called without a window, so the current diagram's view window
        // is pointed at the test window before anything is drawn.
        ProcessSlots().currentDiagram.viewWindow = view_;
        GetClientRect(view_, &client_);
        image();  // the first paint, so that later renders find nothing pending
        // The tests take a dark count of 0 to mean that the feedback is gone. That holds only if
        // the window starts without a dark pixel.
        ASSERT_EQ(darkCount(), 0);
    }
    // Undoes SetUp with the base fixture last. It also runs when an assertion has ended SetUp
    // early; the pen may then not exist yet, hence the check before it is deleted. The slot is
    // cleared before the window is destroyed, so it never holds a dead handle.
    void TearDown() override {
        SetFeedbackWaitHook(nullptr);
        ProcessSlots().currentDiagram.viewWindow = 0;
        DestroyWindow(view_);
        if (DiagramEditor().dottedPen) DeleteObject(DiagramEditor().dottedPen);
        DiagramEditor().dottedPen = 0;
        DiagramFixture::TearDown();
    }

    RenderedImage image() const { return RenderWindowToImage(view_); }
    // Renders the window anew on each call, so the count reflects the drawing done up to that
    // point.
    int darkCount() const { return image().countDark(client_); }
    void scrollTo(int x, int y) {
        SetScrollPos(view_, SB_HORZ, x, FALSE);
        SetScrollPos(view_, SB_VERT, y, FALSE);
    }
    // Counts dark pixels of the whole image that lie outside the rectangle. Right and bottom are
    // exclusive: {60, 80, 160, 140} covers x 60 to 159 and y 80 to 139. A result of 0 shows that
    // nothing strayed and that no earlier outline was left behind.
    static int darkOutside(const RenderedImage& img, const RECT& inside) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const bool in = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
                if (!in && img.countDark(RECT{x, y, x + 1, y + 1}) > 0) ++n;
            }
        return n;
    }
    // Looks at the 3 x 3 pixels around the point, which allows a line to be one pixel off: (160,
    // 87) accepts x 159 to 161 and y 86 to 88.
    static bool darkNear(const RenderedImage& img, int x, int y) { return img.countDark(RECT{x - 1, y - 1, x + 2, y + 2}) > 0; }
    static void setByte(int32_t index, int32_t offset, uint8_t value) {
        ElementArray array;
        ASSERT_TRUE(array.valid(index));
        array.at(index)[offset] = value;
    }
    // A failed ASSERT_TRUE leaves only this helper; the failure is recorded and the calling test
    // goes on.
    static void setInt(int32_t index, int32_t offset, int32_t value) {
        ElementArray array;
        ASSERT_TRUE(array.valid(index));
        SetElementInt(array.at(index), offset, value);
    }

    HWND view_ = 0;
    RECT client_{};
};

// ---- Element outlines ----

TEST_F(DragFeedbackFixture, DrawDragOutline_DefaultSizeOutlineOfEachKindFollowsThePointerAndErasesItself) {
    // Every group 60 x 40 (a phi 60 x 60), grid step 136: a process frame reaches 29 above and 30 below.
    struct Case {
        const char* name;
        uint8_t kind;
        int32_t aux;            // aux3 of a task, aux2 of a multiple-instance element
        RECT box;               // relative to the pointer: where the outline lies
        RECT probe;             // relative to the pointer
        int probeDark;          // 1 dark there, 0 blank, -1 not looked at
    };
    // Boxes are half-open, so a 60 x 40 shape reaches from -30 to 30 and from -20 to 20. Most
    // probes sit in the top left corner, which is dark for shapes that fill their corner and blank
    // for those that cut or round it. The two probes left of the middle tell a task with three
    // boxes from one without.
    const Case cases[] = {
        {"task octagon", 1, 0, {-30, -20, 31, 21}, {-30, -20, -27, -17}, 0},
        {"task octagon: no three boxes", 1, 0, {-30, -20, 31, 21}, {-28, -1, -16, 2}, 0},
        {"task hexagon with sides", 1, 1, {-30, -20, 31, 21}, {-30, -20, -27, -17}, 1},
        {"task with three boxes", 1, 2, {-30, -20, 31, 21}, {-28, -1, -16, 2}, 1},
        {"external process ellipse", 3, 0, {-30, -20, 31, 21}, {-30, -20, -26, -16}, 0},
        {"process frame", 4, 0, {-30, -29, 31, 31}, {-30, -29, -28, -27}, 1},
        {"external entity ellipse", 5, 0, {-30, -20, 31, 21}, {-30, -20, -26, -16}, 0},
        {"phi circle", 6, 0, {-30, -30, 31, 31}, {-1, -30, 2, -28}, 1},
        {"decision diamond", 8, 0, {-30, -20, 31, 21}, {-30, -20, -20, -15}, 0},
        {"go to star", 10, 0, {-30, -20, 31, 21}, {-1, -20, 2, -18}, 1},
        {"stop hexagon", 11, 0, {-30, -20, 31, 21}, {-1, -20, 2, -18}, 1},
        {"choice octagon", 12, 0, {-30, -20, 31, 21}, {-30, -20, -27, -17}, 0},
        {"annotation page", 13, 0, {-30, -20, 31, 21}, {-25, -20, -20, -19}, 1},
        {"role rectangle", 14, 0, {-30, -20, 31, 21}, {-30, -20, -28, -18}, 1},
        {"multiple instance", 16, 1, {-30, -20, 31, 21}, {0, 0, 0, 0}, -1},
        {"pip partner symbol", 17, 0, {-30, -20, 31, 21}, {-30, -20, -28, -18}, 1},
        {"bundle ellipses", 18, 0, {-30, -20, 31, 21}, {-30, -20, -27, -17}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The element lies at (500,500), far from both pointer positions, so an outline drawn at
        // the element's own place instead of at the pointer would leave the expected box empty.
        const int32_t index = draw({}, {{c.kind, 500, 500, 560, 540}})[0];
        setInt(index, c.kind == 16 ? dfe::kAux2 : dfe::kAux3, c.aux);
        scrollTo(40, 20);  // shapes follow the client pointer, whatever the scroll
        DrawDragOutline(200, 150, 0, 0, index, kFeedbackDrawOnly);
        // The old outline spans x 170 to 230 and the new one starts at x 270. They don't overlap,
        // so any part of the old one that is not erased counts as dark outside the box.
        DrawDragOutline(300, 230, 200, 150, index, kFeedbackEraseAndDraw);
        const RenderedImage img = image();
        const RECT box{300 + c.box.left, 230 + c.box.top, 300 + c.box.right, 230 + c.box.bottom};
        EXPECT_GT(img.countDark(box), 0);
        EXPECT_EQ(darkOutside(img, box), 0);
        if (c.probeDark >= 0) {
            const RECT probe{300 + c.probe.left, 230 + c.probe.top, 300 + c.probe.right, 230 + c.probe.bottom};
            EXPECT_EQ(img.countDark(probe) > 0, c.probeDark == 1);
        }
        // Erasing goes by the old point, here (300,230); the new point is given as zeros and has
        // no effect.
        DrawDragOutline(0, 0, 300, 230, index, kFeedbackEraseOnly);
        EXPECT_EQ(darkCount(), 0);
        DrawDragOutline(300, 230, 200, 150, index, 3);  // no such mode: nothing drawn
        EXPECT_EQ(darkCount(), 0);
    }
}

TEST_F(DragFeedbackFixture, DrawDragOutline_ConnectorRubberLinesMeetAtThePointer) {
    scrollTo(40, 20);
    // Elbow at 200 from (100,100) to (300,300): the lines end 7 pixels inside the vertical segment,
    // in client coordinates (160, 87) and (160, 273).
    const int32_t elbow = draw({{7, 100, 100, 300, 300}}, {})[0];
    // The value is the x of the vertical segment in diagram coordinates; -1, used further down,
    // makes the connector straight.
    setInt(elbow, dfe::kElbowX, 200);
    DrawDragOutline(60, 180, 0, 0, elbow, kFeedbackDrawOnly);
    RenderedImage img = image();
    EXPECT_TRUE(darkNear(img, 160, 87));
    EXPECT_TRUE(darkNear(img, 60, 180));
    EXPECT_TRUE(darkNear(img, 110, 226));  // halfway to the lower end
    EXPECT_FALSE(darkNear(img, 160, 81));  // the elbow's own corner stays clear
    // The lines run from x 60 to 160 and from y 87 to 273; the box leaves one pixel around them.
    EXPECT_EQ(darkOutside(img, RECT{59, 86, 162, 275}), 0);
    DrawDragOutline(0, 0, 60, 180, elbow, kFeedbackEraseOnly);
    EXPECT_EQ(darkCount(), 0);

    // Straight from (100,100) to (300,100): from (60, 80) and to (260, 80) through the pointer.
    const int32_t straight = draw({{7, 100, 100, 300, 100}}, {})[0];
    setInt(straight, dfe::kElbowX, -1);
    DrawDragOutline(160, 200, 0, 0, straight, kFeedbackDrawOnly);
    img = image();
    EXPECT_TRUE(darkNear(img, 60, 80));
    // Midway between the end (60, 80) and the pointer (160, 200), that is (110, 140). The other
    // half is probed in the same way at (210, 140).
    EXPECT_TRUE(darkNear(img, 110, 140));
    EXPECT_TRUE(darkNear(img, 210, 140));
    DrawDragOutline(0, 0, 160, 200, straight, kFeedbackEraseOnly);
    EXPECT_EQ(darkCount(), 0);
}

TEST_F(DragFeedbackFixture, DrawDragOutline_ActivityGroupFrameMovesWithThePointerInDiagramCoordinates) {
    scrollTo(40, 20);
    const int32_t group = draw({}, {{15, 100, 100, 200, 160}})[0];
    // For an activity group the outline is taken from this rectangle, which DrawDragOutline moves
    // along with the pointer. It has to be set before the first call.
    DiagramEditor().dragFrame = RECT{100, 100, 200, 160};
    // Erasing is the same inversion as drawing. On a blank window it therefore makes the frame
    // appear, without moving it first.
    DrawDragOutline(100, 100, 100, 100, group, kFeedbackEraseOnly);  // drawn at its place: (60,80)-(160,140)
    RenderedImage img = image();
    EXPECT_TRUE(darkNear(img, 60, 80));
    EXPECT_TRUE(darkNear(img, 159, 139));
    EXPECT_EQ(darkOutside(img, RECT{60, 80, 160, 140}), 0);
    // Pointer from (130,140) to (150,150): the frame moves by (20,10) and the old one goes.
    DrawDragOutline(150, 150, 130, 140, group, kFeedbackEraseAndDraw);
    const RECT moved = DiagramEditor().dragFrame;
    EXPECT_EQ(moved.left, 120);
    EXPECT_EQ(moved.top, 110);
    EXPECT_EQ(moved.right, 220);
    EXPECT_EQ(moved.bottom, 170);
    img = image();
    EXPECT_EQ(darkOutside(img, RECT{80, 90, 180, 150}), 0);
    EXPECT_TRUE(darkNear(img, 80, 90));
    // All pointer values are zero, yet the frame goes away: its place comes from the stored
    // rectangle and not from the pointer.
    DrawDragOutline(0, 0, 0, 0, group, kFeedbackEraseOnly);
    EXPECT_EQ(darkCount(), 0);
    // Mode 2 only moves and draws.
    DrawDragOutline(10, 0, 0, 0, group, kFeedbackDrawOnly);
    EXPECT_EQ(DiagramEditor().dragFrame.left, 130);
    // The frame's corner has moved to (130,110), less the scroll (90,90). Of these four pixels two
    // belong to the top edge and one more to the left edge, while the inner one at (91,91) stays
    // blank.
    EXPECT_EQ(image().countDark(RECT{90, 90, 92, 92}), 3);
}

// ---- Selection handles ----

TEST_F(DragFeedbackFixture, InvertSelectionHandles_SquaresAroundTheElementAndTwiceLeavesItAsItWas) {
    struct Case {
        const char* name;
        Shape element;
        int32_t elbow;
        uint8_t frameHandles;          // byte 132 of the process record
        std::vector<RECT> handles;     // diagram coordinates
    };
    // Each handle is a 6 x 6 square. For the task its middle lies 6 left of and 6 above the
    // element but 7 right and below: 160 + 7 = 167 gives x 164 to 170. With the frame byte set
    // only the top and bottom handles move outwards. An elbow connector has its ends, the middle
    // of both horizontal runs and the middle of the vertical one.
    const Case cases[] = {
        {"task: right and bottom 7 out", {1, 100, 100, 160, 140}, 0, 0,
         {{91, 117, 97, 123}, {127, 91, 133, 97}, {164, 117, 170, 123}, {127, 144, 133, 150}}},
        {"role: 6 out", {14, 100, 100, 160, 140}, 0, 0,
         {{91, 117, 97, 123}, {127, 91, 133, 97}, {163, 117, 169, 123}, {127, 143, 133, 149}}},
        {"process, plain handles", {4, 100, 100, 160, 140}, 0, 0,
         {{91, 117, 97, 123}, {127, 91, 133, 97}, {163, 117, 169, 123}, {127, 143, 133, 149}}},
        {"process, handles outside the frame (k 12)", {4, 100, 100, 160, 140}, 0, 1,
         {{91, 117, 97, 123}, {127, 82, 133, 88}, {163, 117, 169, 123}, {127, 153, 133, 159}}},
        {"straight connector: ends and middle", {7, 100, 200, 300, 200}, -1, 0,
         {{97, 197, 103, 203}, {197, 197, 203, 203}, {297, 197, 303, 203}}},
        {"elbow connector: five", {7, 100, 100, 300, 300}, 200, 0,
         {{97, 97, 103, 103}, {147, 97, 153, 103}, {197, 197, 203, 203}, {247, 297, 253, 303}, {297, 297, 303, 303}}},
    };
    scrollTo(40, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> record(734, 0);
        // The record is read first so that only byte 132 changes. It is written in every round, so
        // a case with the byte set does not affect the cases after it.
        ASSERT_EQ(ReadOpenProcessRecord(processId_, record.data()), 0);
        record[132] = c.frameHandles;
        ASSERT_EQ(WriteOpenProcessRecord(processId_, record.data()), 0);
        const bool connector = c.element.kind == 7;
        const int32_t index = connector ? draw({c.element}, {})[0] : draw({}, {c.element})[0];
        if (connector) setInt(index, dfe::kElbowX, c.elbow);
        InvertSelectionHandles(0, index);
        const RenderedImage img = image();
        int total = 0;
        for (const RECT& h : c.handles) {
            const RECT onClient{h.left - 40, h.top - 20, h.right - 40, h.bottom - 20};
            // 36 is the full square of 6 x 6 pixels, so the handle must be solid and in exactly
            // this place. The first task handle at (91,117) is expected at (51,97) with the scroll
            // of (40,20).
            EXPECT_EQ(img.countDark(onClient), 36) << h.left << "," << h.top;
            total += 36;
        }
        // An equal total means that there is nothing dark besides the handles and that no two of
        // them overlap, as an overlap would invert back to blank.
        EXPECT_EQ(img.countDark(client_), total);
        InvertSelectionHandles(0, index);
        EXPECT_EQ(darkCount(), 0);
    }
    // An index of -1 stands for no element, and nothing is drawn.
    InvertSelectionHandles(0, -1);
    EXPECT_EQ(darkCount(), 0);
}

TEST_F(DragFeedbackFixture, InvertSelectionHandles_OnAGivenContextKeepsItsOrigin) {
    const int32_t index = draw({}, {{14, 100, 100, 160, 140}})[0];
    scrollTo(40, 20);
    HDC dc = GetDC(view_);
    // Any origin other than zero will do to show two things: the caller's origin is back
    // afterwards, and it does not shift the handles. Had it been added, the left handle would lie
    // at (46,92) instead of (51,97).
    SetWindowOrgEx(dc, 5, 5, nullptr);
    InvertSelectionHandles(dc, index);
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 5);
    EXPECT_EQ(origin.y, 5);
    ReleaseDC(view_, dc);
    EXPECT_EQ(image().countDark(RECT{51, 97, 57, 103}), 36);  // the left handle at (94,120) less the scroll
}

// ---- Band outlines and the selection frame ----

TEST_F(DragFeedbackFixture, BandOutlines_DrawnInDiagramCoordinatesAndTakenBackByTheSecondDraw) {
    scrollTo(40, 20);
    // Only left and top count here, as the fixed corner of the band. The opposite corner comes
    // from the points passed with each call.
    const RECT anchor{100, 100, 0, 0};
    DrawBandOutline(anchor, POINT{0, 0}, POINT{200, 180}, kFeedbackDrawOnly);
    RenderedImage img = image();
    // The pen is dotted, so the 100 pixels of the edge are not all dark; more than 20 is enough to
    // show that the line is there.
    EXPECT_GT(img.countDark(RECT{60, 80, 160, 81}), 20);  // the top edge, dotted
    EXPECT_EQ(darkOutside(img, RECT{60, 80, 160, 160}), 0);
    DrawBandOutline(anchor, POINT{200, 180}, POINT{250, 200}, kFeedbackEraseAndDraw);
    img = image();
    EXPECT_EQ(darkOutside(img, RECT{60, 80, 210, 180}), 0);
    // The new corner 250 less the scroll of 40 is 210, which is exclusive, so the right edge lies
    // in column 209.
    EXPECT_GT(img.countDark(RECT{209, 80, 210, 180}), 20);  // the right edge at the new corner
    DrawBandOutline(anchor, POINT{250, 200}, POINT{0, 0}, kFeedbackEraseOnly);
    EXPECT_EQ(darkCount(), 0);

    RECT band{100, 100, 200, 160};
    MoveBandOutline(&band, 0, 0, kFeedbackDrawOnly);
    // The band is erased at its old place, moved by (10,5) and drawn again. The caller's rectangle
    // takes the new position, so the next call erases in the right place.
    MoveBandOutline(&band, 10, 5, kFeedbackEraseAndDraw);
    EXPECT_EQ(band.left, 110);
    EXPECT_EQ(band.top, 105);
    EXPECT_EQ(band.right, 210);
    EXPECT_EQ(band.bottom, 165);
    img = image();
    EXPECT_GT(img.countDark(RECT{70, 85, 170, 86}), 20);
    EXPECT_EQ(darkOutside(img, RECT{70, 85, 170, 145}), 0);
    MoveBandOutline(&band, 99, 99, kFeedbackEraseOnly);  // erasing does not move it
    EXPECT_EQ(band.left, 110);
    EXPECT_EQ(darkCount(), 0);
}

TEST_F(DragFeedbackFixture, DrawSelectionFrame_TwoPixelsOutsideAndInvertedTwiceIsGone) {
    DrawSelectionFrame(100, 100, 150, 130, view_, 1);
    const RenderedImage img = image();
    EXPECT_TRUE(darkNear(img, 98, 98));
    // The frame covers x 98 to 151 and y 98 to 131, two pixels beyond the given corner on the near
    // side. There is no scroll here, so diagram and client coordinates are the same.
    EXPECT_TRUE(darkNear(img, 151, 131));
    EXPECT_EQ(darkOutside(img, RECT{98, 98, 152, 132}), 0);
    DrawSelectionFrame(100, 100, 150, 130, view_, 1);
    EXPECT_EQ(darkCount(), 0);
}

// ---- Auto-scroll ----

TEST_F(DragFeedbackFixture, AutoScroll_ElementOutlineFollowsWhileThePointerStaysBeyondTheRightEdge) {
    const int32_t index = draw({}, {{14, 500, 500, 560, 540}})[0];
    const int right = client_.right;
    // For an element outline the track point is in client coordinates, unlike the band tests
    // below, where it includes the scroll.
    POINT track{right - 40, 100};
    DrawDragOutline(track.x, track.y, 0, 0, index, kFeedbackDrawOnly);
    // Beyond the edge for two passes, back inside at the end of the second.
    Script().pointerAtWait = {{right + 5, 100}, {right + 5, 110}, {right + 5, 110}, {right - 50, 120}};
    MovePointerTo(view_, POINT{right + 5, 100});
    POINT current{};
    AutoScrollWhileDragging(&track, &current, 1, index, 0, nullptr, RECT{-1, -1, 0, 0}, nullptr);
    ASSERT_EQ(Script().scrolls.size(), 2u);
    for (const ScrollSeen& s : Script().scrolls) {
        EXPECT_EQ(s.message, static_cast<UINT>(WM_HSCROLL));
        EXPECT_EQ(s.code, static_cast<WPARAM>(SB_LINERIGHT));
    }
    // Two scrolls and four waits: each pass waits twice. This is why the pointer script needs two
    // entries for a pass.
    EXPECT_EQ(Script().waits, (std::vector<uint32_t>{500, 500, 500, 500}));
    EXPECT_EQ(GetScrollPos(view_, SB_HORZ), 80);
    EXPECT_EQ(track.x, right - 50);
    EXPECT_EQ(track.y, 120);
    EXPECT_EQ(current.x, track.x);
    // Only the outline at the new track point is left: erasing it there clears the window.
    EXPECT_GT(darkCount(), 0);
    // Since erasing inverts, this leaves a blank window only if the outline was exactly at the
    // track point. A wrong point would leave two outlines, and one forgotten before a scroll would
    // stay as well.
    DrawDragOutline(0, 0, track.x, track.y, index, kFeedbackEraseOnly);
    EXPECT_EQ(darkCount(), 0);
}

TEST_F(DragFeedbackFixture, AutoScroll_WaitingReleaseEndsALoopButALaterEdgeStillMakesOnePass) {
    const int right = client_.right, bottom = client_.bottom;
    const RECT anchor{50, 50, 0, 0};
    POINT track{right - 10, bottom - 10};  // diagram coordinates, no scroll yet
    DrawBandOutline(anchor, track, track, kFeedbackDrawOnly);
    Script().pointerAtWait = {{right + 5, bottom + 5}};
    // The release arrives during the first wait, while the pointer is still beyond both edges. The
    // scroll to the right therefore ends after one pass, and the bottom edge gets its single pass
    // with the release already waiting.
    Script().postReleaseAtWait = 1;
    MovePointerTo(view_, POINT{right + 5, bottom + 5});
    POINT current{};
    AutoScrollWhileDragging(&track, &current, 0, -1, 1, nullptr, anchor, nullptr);
    ASSERT_EQ(Script().scrolls.size(), 2u);
    EXPECT_EQ(Script().scrolls[0].message, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(Script().scrolls[0].code, static_cast<WPARAM>(SB_LINERIGHT));
    EXPECT_EQ(Script().scrolls[1].message, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(Script().scrolls[1].code, static_cast<WPARAM>(SB_LINEDOWN));
    EXPECT_EQ(Script().waits.size(), 4u);
    // The band's corner is the pointer in diagram coordinates.
    EXPECT_EQ(track.x, right + 5 + 40);
    EXPECT_EQ(track.y, bottom + 5 + 40);
    EXPECT_GT(darkCount(), 0);
    DrawBandOutline(anchor, track, track, kFeedbackEraseOnly);
    EXPECT_EQ(darkCount(), 0);
    // The release is still there for the window.
    MSG msg{};
    // The auto-scroll may only look at the release, because the window still needs it to end the
    // drag. Removing it here keeps it out of the queue for later tests.
    EXPECT_TRUE(PeekMessageA(&msg, view_, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
}

TEST_F(DragFeedbackFixture, AutoScroll_ShownBandIsDraggedUpLeftAndReadsNotShownDuringTheScroll) {
    scrollTo(200, 200);
    DiagramEditor().bandShown = true;
    DiagramEditor().band = RECT{300, 300, 400, 360};
    MoveBandOutline(&DiagramEditor().band, 0, 0, kFeedbackDrawOnly);
    POINT track{310, 310};
    // Left of the window for one pass, then above it for one pass.
    Script().pointerAtWait = {{-5, 100}, {100, -5}, {100, -5}, {100, -5}, {100, -5}, {100, 50}};
    MovePointerTo(view_, POINT{-5, 100});
    AutoScrollWhileDragging(&track, nullptr, 0, -1, 0, &DiagramEditor().bandShown, RECT{300, 300, 400, 360},
                            &DiagramEditor().band);
    ASSERT_EQ(Script().scrolls.size(), 3u);
    EXPECT_EQ(Script().scrolls[0].code, static_cast<WPARAM>(SB_LINELEFT));
    EXPECT_EQ(Script().scrolls[1].message, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(Script().scrolls[1].code, static_cast<WPARAM>(SB_LINEUP));
    EXPECT_EQ(Script().scrolls[2].code, static_cast<WPARAM>(SB_LINEUP));
    // The flag was noted by the window procedure during each scroll message. It has to be false
    // there and true again once the call has returned.
    for (const ScrollSeen& s : Script().scrolls) EXPECT_FALSE(s.bandShown);
    EXPECT_TRUE(DiagramEditor().bandShown);
    // One step left gives 200 - 40 = 160, two steps up give 200 - 80 = 120.
    EXPECT_EQ(GetScrollPos(view_, SB_HORZ), 160);
    EXPECT_EQ(GetScrollPos(view_, SB_VERT), 120);
    // The band moved with the pointer: from (310,310) to (100,50) + scroll (160,120) = (260,170).
    EXPECT_EQ(track.x, 260);
    EXPECT_EQ(track.y, 170);
    // The track point went from (310,310) to (260,170), a move of (-50,-140). The band moves by
    // the same amount, from (300,300) to (250,160), and so stays 10 units from the pointer.
    EXPECT_EQ(DiagramEditor().band.left, 250);
    EXPECT_EQ(DiagramEditor().band.top, 160);
    EXPECT_GT(darkCount(), 0);
    MoveBandOutline(&DiagramEditor().band, 0, 0, kFeedbackEraseOnly);
    EXPECT_EQ(darkCount(), 0);
}

TEST_F(DragFeedbackFixture, AutoScroll_PointerInsideDoesNothing) {
    POINT track{100, 100};
    MovePointerTo(view_, POINT{100, 100});
    AutoScrollWhileDragging(&track, nullptr, 1, -1, 0, nullptr, RECT{-1, -1, 0, 0}, nullptr);
    EXPECT_TRUE(Script().scrolls.empty());
    // Not even one wait takes place, so a drag inside the window is not slowed down by the call.
    EXPECT_TRUE(Script().waits.empty());
    EXPECT_EQ(track.x, 100);
}
