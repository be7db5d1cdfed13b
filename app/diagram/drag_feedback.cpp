// Drag feedback on the diagram window: element outlines at their default size under the pointer,
// connector rubber lines, selection handles, band outlines, and the auto-scroll of a drag that
// leaves the window. Nothing is repainted while a drag runs: each piece is drawn with a raster
// operation that takes itself back when it is drawn again.
#include "app/diagram/drag_feedback.h"

#include "app/diagram/annotations.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/editor_state.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/element_display_texts.h"
#include "app/diagram/paint_support.h"
#include "app/diagram/shape_moves.h"
#include "app/diagram/shape_outlines.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/process.h"
#include "platform/win32/scroll.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <array>

namespace de = diagram_element;

namespace {

// Draws and removes the temporary marks of a drag straight on the window. The drawing functions
// take an old and a new position with a mode saying whether to erase, draw or both, and erasing
// means drawing the same figure again, so the caller must hand back exactly the position last
// drawn. Outlines of ordinary shapes and connectors follow client coordinates, while bands,
// Activity Group frames and elements are stored in diagram coordinates and are shifted by the
// scroll position. AutoScrollWhileDragging ties these together: it erases, scrolls, and draws
// again at the pointer's new place.
constexpr uint8_t kFeedbackTaskKind = 1;
constexpr uint8_t kFeedbackExternalProcessKind = 3;
constexpr uint8_t kFeedbackProcessKind = 4;
constexpr uint8_t kFeedbackEntityKind = 5;
constexpr uint8_t kFeedbackDecisionKind = 8;
constexpr uint8_t kFeedbackGoToKind = 10;
constexpr uint8_t kFeedbackStopKind = 11;
constexpr uint8_t kFeedbackChoiceKind = 12;
constexpr uint8_t kFeedbackAnnotationKind = 13;
constexpr uint8_t kFeedbackRoleKind = 14;
constexpr uint8_t kFeedbackInstanceKind = 16;
constexpr int32_t kHandleHalf = 3;            // handles are 6 x 6 around their point
constexpr int32_t kElbowPull = 7;             // rubber lines end this far inside an elbow's ends
constexpr uint32_t kScrollWait = 500;         // before and after each scrolled line
constexpr int32_t kProcessRecordBytes = 734;
constexpr int32_t kFrameHandlesByte = 132;    // process record: frame-style process handles

struct DragFeedbackState {
    FeedbackWaitHook wait = nullptr;
};

DragFeedbackState& DragFeedback() {
    static DragFeedbackState state;
    return state;
}

// Drops a wait hook installed by a test, so that later tests sleep for real unless they install
// their own.
const win32::ResetRegistration kResetDragFeedback([] { DragFeedback() = DragFeedbackState{}; });

// Without a window both positions are 0, so diagram and client coordinates then coincide.
void FeedbackScroll(HWND view, int32_t* sx, int32_t* sy) {
    *sx = view ? GetScrollPos(view, SB_HORZ) : 0;
    *sy = view ? GetScrollPos(view, SB_VERT) : 0;
}

// A context of the window set up for feedback: the raster operation, the null brush and a
// transparent background; for a band outline an opaque white background and the window origin at
// the scroll position, since bands are in diagram coordinates.
class FeedbackDc {
public:
    // When no context is available the constructor stops early, and the destructor then has
    // nothing to restore. Otherwise each setting that is changed is remembered, so that the
    // context goes back as it came.
    FeedbackDc(HWND view, int rop, bool band) : view_(view), dc_(GetDC(view)) {
        if (!dc_) return;
        rop_ = SetROP2(dc_, rop);
        brush_ = SelectObject(dc_, GetStockObject(NULL_BRUSH));
        // The band's black dots would vanish under XOR; its gaps, drawn in white, show it instead.
        bkMode_ = SetBkMode(dc_, band ? OPAQUE : TRANSPARENT);
        if (band) bkColour_ = SetBkColor(dc_, RGB(255, 255, 255));
        if (band) {
            int32_t sx, sy;
            FeedbackScroll(view, &sx, &sy);
            SetWindowOrgEx(dc_, sx, sy, nullptr);
        }
    }
    // The saved pen is put back only if pen() selected one, and the background colour only if a
    // band changed it; CLR_INVALID marks the colour as untouched.
    ~FeedbackDc() {
        if (!dc_) return;
        if (pen_) SelectObject(dc_, pen_);
        SelectObject(dc_, brush_);
        SetBkMode(dc_, bkMode_);
        if (bkColour_ != CLR_INVALID) SetBkColor(dc_, bkColour_);
        SetROP2(dc_, rop_);
        ReleaseDC(view_, dc_);
    }
    FeedbackDc(const FeedbackDc&) = delete;
    FeedbackDc& operator=(const FeedbackDc&) = delete;

    HDC dc() const { return dc_; }
    // Meant to be called once per object: a second call would replace the remembered original pen
    // with the first one selected. A null pen leaves the context's own pen in use.
    void pen(HPEN p) {
        if (p && dc_) pen_ = SelectObject(dc_, p);
    }

private:
    HWND view_;
    HDC dc_;
    int rop_ = 0;
    int bkMode_ = 0;
    COLORREF bkColour_ = CLR_INVALID;
    HGDIOBJ brush_ = 0;
    HGDIOBJ pen_ = 0;
};

struct FeedbackBox {
    int32_t left, top, right, bottom;
};

// The kind's default-size rectangle centred on the point (halves of the unsigned sizes).
FeedbackBox DefaultBoxAt(const ElementArray& array, uint8_t kind, int32_t cx, int32_t cy) {
    // Works from the kind alone, so a resized element is still dragged as its default size. A kind
    // of 40 by 20 at (100, 50) gives the box (80, 40) to (120, 60). Right and bottom are found by
    // adding the full size, which keeps the size exact when it is odd.
    int32_t w = 0, h = 0;
    KindDefaultSize(array, kind, &w, &h);
    const int32_t left = cx - paint::UHalf(w), top = cy - paint::UHalf(h);
    return {left, top, left + w, top + h};
}

void GoToOutlineAt(HDC dc, int32_t index, const FeedbackBox& b) {
    std::array<POINT, 17> points{};
    RECT letter{};
    int32_t flag = 0;
    // This first call computes the outline where the element stands now, only to learn its form
    // and direction. Four points mean the arrow. In both cases the points are then computed anew
    // for the box at the pointer.
    const int32_t count = ComputeGoToOutline(&letter, points.data(), index, &flag);
    if (count == 4) {
        // A flagged Go To is an arrow; it keeps its direction at the pointer.
        ElementArray array;
        const int32_t x1 = array.valid(index) ? ElementInt(array.at(index), de::kLeft) : 0;
        // The arrow's direction is read from its first point: if that lies on the element's left
        // edge the flag is 0, otherwise 1.
        ComputeGoToArrow(b.left, b.right, b.top, b.bottom, points.data(), points[0].x == x1 ? 0 : 1);
        Polyline(dc, points.data(), 4);
        return;
    }
    ComputeRoundOutline(b.left, b.right, b.top, b.bottom, points.data());
    Polyline(dc, points.data(), 17);
}

void ProcessOutlineAt(HDC dc, const ElementArray& array, const uint8_t* e, int32_t cx, int32_t cy) {
    // An object that GetSubprocessDialogProcess finds a process for is outlined with the partner
    // symbol. Any other, including one with object id 0, gets the process frame.
    const int32_t objectId = ElementObjectId(e);
    if (objectId != 0 && GetSubprocessDialogProcess(objectId) != 0) {
        const FeedbackBox b = DefaultBoxAt(array, de::kPipKind, cx, cy);
        DrawPartnerSymbol(dc, b.left, b.top, b.right, b.bottom);
        return;
    }
    const FeedbackBox b = DefaultBoxAt(array, kFeedbackProcessKind, cx, cy);
    const int32_t h = paint::UHalf(b.bottom - b.top);
    // The same frame margin as the painted process, so that the outline matches the shape.
    const int32_t m = SubprocessFrameMargin(paint::GridStep(array.at(0)), b.bottom - b.top);
    // The frame extends the box above and below by the margin, less a few pixels. For a box height
    // of 40 and a margin of 5 it runs from cy - 22 to cy + 23.
    const int32_t top = cy - (m + h - 3), bottom = cy + (m + h - 2);
    Rectangle(dc, b.left, top, b.right, bottom);
    const int32_t symbol = objectId != 0 ? GetSubprocessDiagramKind(objectId) : 0;
    // Rectangle leaves out its bottom coordinate, so the last row of the frame is bottom - 1, and
    // the slanted sides have to end there.
    if (symbol == 3) DrawSlantedSides(dc, b.left, top, b.right, bottom - 1);
    if (symbol == 4) DrawThreeBoxMark(dc, b.left, b.top, b.right, b.bottom);
}

// The same call must give the same pixels both times, since the second one erases the first.
// Nothing here may therefore depend on state that changes during a drag. Process elements branch
// off early because their frame is not the plain default box.
void ShapeOutlineAt(HDC dc, const ElementArray& array, int32_t index, int32_t cx, int32_t cy) {
    const uint8_t* e = array.at(index);
    const uint8_t kind = e[de::kKind];
    if (kind == kFeedbackProcessKind) {
        ProcessOutlineAt(dc, array, e, cx, cy);
        return;
    }
    const FeedbackBox b = DefaultBoxAt(array, kind, cx, cy);
    const int32_t w = b.right - b.left, h = b.bottom - b.top;
    // Sized for the longest outline below, the 19 points of the multi-instance shape.
    std::array<POINT, 19> points{};
    switch (kind) {
    case kFeedbackTaskKind: {
        const int32_t aux3 = ElementInt(e, de::kAux3);
        if (aux3 == 1) {
            // For a box 40 wide and 24 high the slanted sides start 10 in from the corners and
            // meet the edges halfway down, at 12. The two upright lines close the shape to a full
            // box. The octagon below cuts each corner by an eighth of the width, here 5.
            BuildHexagonPoints(points.data(), b.left, b.top, b.right, b.bottom, paint::UDiv(w, 4), paint::UHalf(h));
            DrawClosedPolyline(dc, points.data(), 6);
            paint::Line(dc, b.left, b.top, b.left, b.bottom);
            paint::Line(dc, b.right, b.top, b.right, b.bottom);
            break;
        }
        BuildOctagonPoints(points.data(), b.left, b.top, b.right, b.bottom, paint::UDiv(w, 8));
        DrawClosedPolyline(dc, points.data(), 8);
        if (aux3 == 2) DrawThreeBoxMark(dc, b.left, b.top, b.right, b.bottom);
        break;
    }
    case kFeedbackExternalProcessKind:
    case kFeedbackEntityKind:
    case de::kPhiKind:
        Ellipse(dc, b.left, b.top, b.right, b.bottom);
        break;
    case kFeedbackDecisionKind: {
        const int32_t hw = paint::UHalf(w), hh = paint::UHalf(h);
        const POINT diamond[4] = {{b.left + hw, b.top}, {b.left, b.top + hh}, {b.left + hw, b.bottom}, {b.right, b.top + hh}};
        DrawClosedPolyline(dc, diamond, 4);
        break;
    }
    case kFeedbackGoToKind:
        GoToOutlineAt(dc, index, b);
        break;
    case kFeedbackStopKind:
        ComputeStopOutline(b.left, b.right, b.top, b.bottom, points.data());
        Polyline(dc, points.data(), 7);
        break;
    case kFeedbackChoiceKind:
        ComputeChoiceOutline(b.left, b.right, b.top, b.bottom, points.data());
        Polyline(dc, points.data(), 9);
        break;
    case kFeedbackAnnotationKind:
        DrawAnnotationIcon(dc, b.left, b.top, b.right, b.bottom, 1);
        break;
    case kFeedbackRoleKind:
        Rectangle(dc, b.left, b.top, b.right, b.bottom);
        break;
    case kFeedbackInstanceKind:
        ComputeMultiInstanceOutline(ElementInt(e, de::kAux2) != 0 ? 1 : 0, b.left, b.right, b.top, b.bottom,
                                    points.data());
        Polyline(dc, points.data(), 19);
        break;
    case de::kPipKind:
        DrawPartnerSymbol(dc, b.left, b.top, b.right, b.bottom);
        break;
    case de::kBundleKind:
        DrawBundleOutline(dc, b.left, b.top, b.right, b.bottom);
        break;
    default:
        break;  // kinds that are never dragged as shapes
    }
}

// Two lines meeting at the pointer: from the connector's first point to it and on to the second.
void ConnectorRubberAt(HDC dc, const uint8_t* c, int32_t px, int32_t py, int32_t sx, int32_t sy) {
    const int32_t x1 = ElementInt(c, de::kLeft), y1 = ElementInt(c, de::kTop);
    const int32_t x2 = ElementInt(c, de::kRight), y2 = ElementInt(c, de::kBottom);
    const int32_t elbow = ElementInt(c, de::kElbowX);
    POINT a{x1, y1}, b{x2, y2};
    // An elbow of -1 means a straight connector, whose two ends are the fixed points. Otherwise
    // the rubber lines hang on the vertical middle part, each end pulled 7 towards the other. With
    // the elbow at 60 and y running from 100 to 200 they are (60, 107) and (60, 193); for a
    // connector running upwards the pull is reversed, and at equal heights it is 0.
    if (elbow != -1) {
        a = POINT{elbow, y1};
        b = POINT{elbow, y2};
        const int32_t pull = y1 < y2 ? kElbowPull : (y1 > y2 ? -kElbowPull : 0);
        a.y += pull;
        b.y -= pull;
    }
    MoveToEx(dc, a.x - sx, a.y - sy, nullptr);
    LineTo(dc, px, py);
    LineTo(dc, b.x - sx, b.y - sy);
}

void InvertHandleAt(HDC dc, int32_t x, int32_t y) {
    const RECT r{x - kHandleHalf, y - kHandleHalf, x + kHandleHalf, y + kHandleHalf};
    InvertRect(dc, &r);
}

// Process elements get their top and bottom handles outside the frame when the window's own
// process asks for it or its record cannot be read.
bool ProcessFrameHandles() {
    std::array<uint8_t, kProcessRecordBytes> record{};
    // The buffer must hold a complete process record, as the read fills it whole although one byte
    // is used. A nonzero answer is a failure and counts as yes.
    if (ReadOpenProcessRecord(ProcessSlots().currentId, record.data()) != 0) return true;
    return record[kFrameHandlesByte] != 0;
}

// Expects a context whose origin is at the scroll position, because all points are diagram
// coordinates. The set of handles depends only on the element's stored position and kind and on
// the process's frame setting, so calling it twice removes them as long as none of these has
// changed in between.
void InvertHandlesOf(HDC dc, const ElementArray& array, int32_t index) {
    const uint8_t* e = array.at(index);
    const int32_t x1 = ElementInt(e, de::kLeft), y1 = ElementInt(e, de::kTop);
    const int32_t x2 = ElementInt(e, de::kRight), y2 = ElementInt(e, de::kBottom);
    const uint8_t kind = e[de::kKind];
    if (kind == de::kConnectorKind) {
        const int32_t elbow = ElementInt(e, de::kElbowX);
        InvertHandleAt(dc, x1, y1);
        // A straight connector gets a handle at each end and one in the middle. One with an elbow
        // gets five: the two ends and the middle of each of its three parts.
        if (elbow == -1) {
            InvertHandleAt(dc, (x1 + x2) / 2, (y1 + y2) / 2);
        } else {
            InvertHandleAt(dc, (x1 + elbow) / 2, y1);
            InvertHandleAt(dc, elbow, (y1 + y2) / 2);
            InvertHandleAt(dc, (elbow + x2) / 2, y2);
        }
        InvertHandleAt(dc, x2, y2);
        return;
    }
    const int32_t xm = x1 + paint::UHalf(x2 - x1), ym = y1 + paint::UHalf(y2 - y1);
    // Handles sit clear of the shape. For a shape from 100 to 140 the left one covers 91 to 97 and
    // the right one 143 to 149, or 144 to 150 for a task.
    const int32_t d = kind == kFeedbackTaskKind ? 7 : 6;
    InvertHandleAt(dc, x1 - 6, ym);
    InvertHandleAt(dc, x2 + d, ym);
    if (kind == kFeedbackProcessKind && ProcessFrameHandles()) {
        // For a process taller than a grid cell the margin is 0, as its painted frame's.
        const int32_t k = SubprocessFrameMargin(paint::GridStep(array.at(0)), y2 - y1);
        // These two keep the 6 by 6 size but move out by the frame margin. With a margin of 5 and
        // a shape from 100 to 140 vertically, the top handle covers 89 to 95 and the bottom one
        // 146 to 152.
        const RECT top{xm - 3, y1 - k - 6, xm + 3, y1 - k};
        const RECT bottom{xm - 3, y2 + k + d - 5, xm + 3, y2 + k + d + 1};
        InvertRect(dc, &top);
        InvertRect(dc, &bottom);
        return;
    }
    InvertHandleAt(dc, xm, y1 - 6);
    InvertHandleAt(dc, xm, y2 + d);
}

// ---- Auto-scroll ----

POINT ClientPointer(HWND view) {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(view, &p);
    return p;
}

bool ReleaseWaiting(HWND view) {
    MSG msg{};
    // Only looks at the queue. The release stays there, so the window still receives it and can
    // finish the drag.
    return PeekMessageA(&msg, view, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE) != FALSE;
}

enum class DragFeedbackKind { None, Element, BandDrawn, BandDragged };

// Pairs a direction's test with the scroll message that answers it. The client rectangle's right
// and bottom lie just outside the window, while its left and top are its first column and row. A
// pointer at coordinate 0 therefore already scrolls, which matters when the window touches the
// edge of the screen and the pointer cannot go further.
struct ScrollEdge {
    UINT message;
    WPARAM code;
    bool (*beyond)(POINT p, const RECT& client);
};

const ScrollEdge kScrollEdges[4] = {
    {WM_HSCROLL, SB_LINERIGHT, [](POINT p, const RECT& c) { return p.x >= c.right; }},
    {WM_HSCROLL, SB_LINELEFT, [](POINT p, const RECT& c) { return p.x <= c.left; }},
    {WM_VSCROLL, SB_LINEDOWN, [](POINT p, const RECT& c) { return p.y >= c.bottom; }},
    {WM_VSCROLL, SB_LINEUP, [](POINT p, const RECT& c) { return p.y <= c.top; }},
};

}  // namespace

void SleepMilliseconds(uint32_t milliseconds) {
    // With a hook installed the thread does not sleep at all, and the hook receives the requested
    // time.
    if (FeedbackWaitHook wait = DragFeedback().wait) {
        wait(milliseconds);
        return;
    }
    Sleep(milliseconds);
}

void SetFeedbackWaitHook(FeedbackWaitHook hook) { DragFeedback().wait = hook; }

// Fills eight points clockwise, starting on the top edge; the caller provides the room and closes
// the outline itself. For a box from (0, 0) to (40, 24) and a cut of 5 it starts (5, 0), (35, 0),
// (40, 5).
void BuildOctagonPoints(POINT* p, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cut) {
    if (!p) return;
    const POINT octagon[8] = {{left + cut, top},     {right - cut, top},   {right, top + cut},   {right, bottom - cut},
                              {right - cut, bottom}, {left + cut, bottom}, {left, bottom - cut}, {left, top + cut}};
    for (int i = 0; i < 8; ++i) p[i] = octagon[i];
}

void BuildHexagonPoints(POINT* p, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t sideCut,
                        int32_t sideHeight) {
    if (!p) return;
    const POINT hexagon[6] = {{left + sideCut, top},    {right - sideCut, top}, {right, top + sideHeight},
                              {right - sideCut, bottom}, {left + sideCut, bottom}, {left, top + sideHeight}};
    for (int i = 0; i < 6; ++i) p[i] = hexagon[i];
}

void DrawClosedPolyline(HDC dc, const POINT* points, int32_t n) {
    if (!points || n < 2) return;
    // LineTo leaves out its end point, and the next line starts on it. Each corner is so drawn
    // once, which matters under an inverting operation, where a pixel drawn twice would vanish.
    MoveToEx(dc, points[0].x, points[0].y, nullptr);
    for (int32_t i = 1; i < n; ++i) LineTo(dc, points[i].x, points[i].y);
    LineTo(dc, points[0].x, points[0].y);
}

void DrawSlantedSides(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Each side is a bracket whose tip touches the frame halfway down. For a box from 0 to 40 the
    // left one starts at 10 and reaches in to 1, and the right one goes from 30 to 38. The right
    // tip uses 2 because Rectangle draws its right border at right - 1.
    const int32_t q = (right - left) / 4, mid = top + (bottom - top) / 2;
    MoveToEx(dc, left + q, top, nullptr);
    LineTo(dc, left + 1, mid);
    LineTo(dc, left + q, bottom);
    MoveToEx(dc, right - q, top, nullptr);
    LineTo(dc, right - 2, mid);
    LineTo(dc, right - q, bottom);
}

void DrawThreeBoxMark(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    DrawDecompositionSymbol(dc, left, top, right, bottom, 0);
}

// The index is checked against the current array, so an element that has gone draws nothing.
// R2_NOT needs no colour: a second drawing at the same point restores the background.
void DrawDragOutline(int32_t x, int32_t y, int32_t ox, int32_t oy, int32_t index, int32_t mode) {
    if (mode < kFeedbackEraseAndDraw || mode > kFeedbackDrawOnly) return;
    HWND view = CurrentDiagramWindow();
    if (!view) return;
    ElementArray array;
    if (!array.isElement(index)) return;
    const uint8_t kind = array.at(index)[de::kKind];
    int32_t sx, sy;
    FeedbackScroll(view, &sx, &sy);
    FeedbackDc f(view, R2_NOT, false);
    if (!f.dc()) return;
    if (kind == de::kActivityGroupKind) {
        // The frame is shared state and records where it was last drawn. Erasing therefore ignores
        // the points passed in, and only their difference moves it: from (200, 100) to (220, 110)
        // shifts the frame by 20 and 10. An erase leaves the frame unmoved, so that a later draw
        // can continue from it.
        RECT& frame = DiagramEditor().dragFrame;
        auto drawFrame = [&] { Rectangle(f.dc(), frame.left - sx, frame.top - sy, frame.right - sx, frame.bottom - sy); };
        if (mode != kFeedbackDrawOnly) drawFrame();
        if (mode == kFeedbackEraseOnly) return;
        OffsetRect(&frame, x - ox, y - oy);
        drawFrame();
        return;
    }
    // The erase goes first and uses the old point, the draw follows with the new one. Drawing and
    // erasing share this function so that both give the same pixels.
    auto outlineAt = [&](int32_t px, int32_t py) {
        if (kind == de::kConnectorKind)
            ConnectorRubberAt(f.dc(), array.at(index), px, py, sx, sy);
        else
            ShapeOutlineAt(f.dc(), array, index, px, py);
    };
    if (mode != kFeedbackDrawOnly) outlineAt(ox, oy);
    if (mode != kFeedbackEraseOnly) outlineAt(x, y);
}

void InvertSelectionHandles(HDC dc, int32_t index) {
    if (index == -1) return;
    ElementArray array;
    if (!array.isElement(index)) return;
    HWND view = CurrentDiagramWindow();
    // A caller that is painting passes its own context, which is left unreleased. With 0 the
    // window's context is borrowed for this call and released at the end.
    const bool own = dc == 0;
    if (own) {
        if (!view) return;
        dc = GetDC(view);
        if (!dc) return;
    }
    int32_t sx, sy;
    FeedbackScroll(view, &sx, &sy);
    POINT origin{};
    // The origin is set outright and not shifted, so the result is the same whether or not the
    // caller had already scrolled its context. The former origin is put back for the drawing that
    // follows.
    SetWindowOrgEx(dc, sx, sy, &origin);
    InvertHandlesOf(dc, array, index);
    SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
    if (own) ReleaseDC(view, dc);
}

// Only the left and top of the anchor are used, as the fixed corner; the moving corner comes from
// the points. The old corner must be the one last drawn, or its outline stays on the window.
void DrawBandOutline(const RECT& anchor, POINT oldCorner, POINT newCorner, int32_t mode) {
    if (mode < kFeedbackEraseAndDraw || mode > kFeedbackDrawOnly) return;
    HWND view = CurrentDiagramWindow();
    if (!view) return;
    FeedbackDc f(view, R2_XORPEN, true);
    f.pen(DiagramEditor().dottedPen);
    if (mode != kFeedbackDrawOnly) Rectangle(f.dc(), anchor.left, anchor.top, oldCorner.x, oldCorner.y);
    if (mode != kFeedbackEraseOnly) Rectangle(f.dc(), anchor.left, anchor.top, newCorner.x, newCorner.y);
}

// The rectangle is both input and result: it is drawn where it stands to erase it, then moved by
// the distance and drawn again. Erasing alone does not change it, so the caller may erase, scroll
// and then draw with the distance covered meanwhile.
void MoveBandOutline(RECT* band, int32_t dx, int32_t dy, int32_t mode) {
    if (!band || mode < kFeedbackEraseAndDraw || mode > kFeedbackDrawOnly) return;
    HWND view = CurrentDiagramWindow();
    if (!view) return;
    FeedbackDc f(view, R2_XORPEN, true);
    f.pen(DiagramEditor().dottedPen);
    if (mode != kFeedbackDrawOnly) Rectangle(f.dc(), band->left, band->top, band->right, band->bottom);
    if (mode == kFeedbackEraseOnly) return;
    OffsetRect(band, dx, dy);
    Rectangle(f.dc(), band->left, band->top, band->right, band->bottom);
}

// Scrolls a line at a time for as long as the pointer stays beyond an edge and the button's
// release has not arrived. On entry, track must hold the point at which the feedback was last
// drawn, in that feedback's own coordinates; on return, track and current hold the point where it
// was drawn last. If no drag is running the window still scrolls, only without feedback.
void AutoScrollWhileDragging(POINT* track, POINT* current, int32_t moved, int32_t draggedIndex, int32_t bandDrawing,
                             bool* bandShown, const RECT& bandAnchor, RECT* band) {
    HWND view = CurrentDiagramWindow();
    if (!view || !track) return;
    DragFeedbackKind feedback = DragFeedbackKind::None;
    bool groupDrag = false;
    // The order decides when several apply: a moved element comes before a band being drawn, and
    // that before a band already shown and being dragged.
    if (moved != 0 && draggedIndex != -1) {
        feedback = DragFeedbackKind::Element;
        ElementArray array;
        groupDrag = array.isElement(draggedIndex) && array.at(draggedIndex)[de::kKind] == de::kActivityGroupKind;
    } else if (bandDrawing != 0) {
        feedback = DragFeedbackKind::BandDrawn;
    } else if (bandShown && *bandShown && band) {
        feedback = DragFeedbackKind::BandDragged;
    }
    // The feedback's own coordinates: an element outline follows the client pointer, an Activity
    // Group's frame and the band outlines are in diagram coordinates.
    const bool diagramPoints = groupDrag || feedback == DragFeedbackKind::BandDrawn ||
                               feedback == DragFeedbackKind::BandDragged;
    // Reads the scroll position anew at each call. A pointer resting at client column 500 becomes
    // 600 at scroll position 100, and 620 after a line of 20 has been scrolled, which is how a
    // band grows while the mouse stands still.
    auto feedbackPoint = [&] {
        POINT p = ClientPointer(view);
        if (diagramPoints) {
            int32_t sx, sy;
            FeedbackScroll(view, &sx, &sy);
            p.x += sx;
            p.y += sy;
        }
        return p;
    };
    auto erase = [&] {
        switch (feedback) {
        case DragFeedbackKind::Element:
            DrawDragOutline(track->x, track->y, track->x, track->y, draggedIndex, kFeedbackEraseOnly);
            break;
        case DragFeedbackKind::BandDrawn:
            DrawBandOutline(bandAnchor, *track, *track, kFeedbackEraseOnly);
            break;
        case DragFeedbackKind::BandDragged:
            MoveBandOutline(band, 0, 0, kFeedbackEraseOnly);
            break;
        case DragFeedbackKind::None:
            break;
        }
    };
    auto draw = [&](POINT p) {
        switch (feedback) {
        case DragFeedbackKind::Element:
            // The old point is passed although nothing is erased, because an Activity Group's
            // frame is moved by the difference between the two points.
            DrawDragOutline(p.x, p.y, track->x, track->y, draggedIndex, kFeedbackDrawOnly);
            break;
        case DragFeedbackKind::BandDrawn:
            DrawBandOutline(bandAnchor, *track, p, kFeedbackDrawOnly);
            break;
        case DragFeedbackKind::BandDragged:
            MoveBandOutline(band, p.x - track->x, p.y - track->y, kFeedbackDrawOnly);
            break;
        case DragFeedbackKind::None:
            break;
        }
    };
    for (const ScrollEdge& edge : kScrollEdges) {
        // The edges are tested on the client pointer whatever the feedback's coordinates.
        RECT client{};
        GetClientRect(view, &client);
        if (!edge.beyond(ClientPointer(view), client)) continue;
        do {
            SleepMilliseconds(kScrollWait);
            // Has to happen before the scroll, which moves the window's pixels: an outline still
            // on screen would travel with them and could no longer be removed by drawing it at its
            // old point.
            erase();
            // The window must not draw the band itself into the area the scroll uncovers.
            const bool shown = bandShown ? *bandShown : false;
            if (bandShown) *bandShown = false;
            SendMessageA(view, edge.message, edge.code, 0);
            // Restored at once, since the drag goes on and its next steps depend on the band still
            // counting as shown.
            if (bandShown) *bandShown = shown;
            SleepMilliseconds(kScrollWait);
            // Taken after the scroll and the second wait, so that the feedback appears where the
            // pointer is now and, for diagram coordinates, includes the new scroll position.
            const POINT p = feedbackPoint();
            draw(p);
            *track = p;
            if (current) *current = p;
            if (!IsWindow(view) || ReleaseWaiting(view)) break;
            // Fetched again because the size of the client area may have changed while the
            // messages and waits ran.
            GetClientRect(view, &client);
        } while (edge.beyond(ClientPointer(view), client));
    }
}
