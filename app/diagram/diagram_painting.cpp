// Painting of one diagram level: every shape kind with its outline, fill, texts and marks, every
// connector with its line style, rounded elbows and arrowheads; and the element under a point.
#include "app/diagram/diagram_painting.h"
#include "app/diagram/annotations.h"
#include "app/diagram/bitmap_library.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/drag_feedback.h"
#include "app/diagram/model/element_display_texts.h"
#include "app/diagram/model/shape_pictures.h"
#include "app/diagram/paint_support.h"
#include "app/diagram/shape_outlines.h"
#include "app/diagram/shape_text_layout.h"

#include "app/documents/process_slots.h"
#include "app/wfvalidation/wfvalidation_services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace de = diagram_element;
namespace dop = draw_options;
using paint::Field;
using paint::OptionHandle;
using paint::UHalf;

namespace {

// Holds the one optional callback of this unit. Null means no painter is installed, and
// CallSensorMarksHook then does nothing.
struct PaintingHooks {
    SensorMarksPainter sensorMarks = nullptr;
};

// The function-local static is built on first use, so a hook can be set during start-up of other
// units without depending on their initialisation order. Every caller shares this single instance.
PaintingHooks& Hooks() {
    static PaintingHooks hooks;
    return hooks;
}

// Group numbers of the shape kinds painting reads.
enum PaintGroup { kDecisionGroup = 0, kTaskGroup = 1, kPipGroup = 2, kPhiGroup = 3, kProcessGroup = 5,
                  kEntityGroup = 6, kBundleGroup = 8, kGoToGroup = 9, kStopGroup = 10, kChoiceGroup = 11,
                  kRoleGroup = 13, kInstanceGroup = 14, kActivityGroup = 15 };

// Coordinates are kept as stored, not sorted: a connector that runs upwards has y1 greater than
// y2, so height() can be negative for it.
struct PaintBox {
    int32_t x1, y1, x2, y2;
    int32_t width() const { return x2 - x1; }
    int32_t height() const { return y2 - y1; }
};

PaintBox BoxOf(const uint8_t* e) {
    return {Field(e, de::kLeft), Field(e, de::kTop), Field(e, de::kRight), Field(e, de::kBottom)};
}

// The bounds of the clip test: the top is the smaller y (unsigned), the bottom the larger but at
// least top + 2.
RECT PaintBounds(const uint8_t* e) {
    const uint32_t a = static_cast<uint32_t>(Field(e, de::kTop)), b = static_cast<uint32_t>(Field(e, de::kBottom));
    const int32_t top = static_cast<int32_t>(std::min(a, b));
    const int32_t bottom = std::max(static_cast<int32_t>(std::max(a, b)), top + 2);
    return RECT{Field(e, de::kLeft), top, Field(e, de::kRight), bottom};
}

// Right and bottom edges are exclusive, so rectangles that merely touch do not meet: for 0 to 10
// and 10 to 20 the test is 10 < 10, which fails. An empty or inverted rectangle meets nothing.
bool RectsMeet(const RECT& a, const RECT& b) {
    if (a.right <= a.left || a.bottom <= a.top || b.right <= b.left || b.bottom <= b.top) return false;
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Paints one element and is then thrown away. It borrows the device context and the element block,
// whose start holds the drawing options (o_), while e_ points at the element's own record. Both
// must outlive the painter. Box and object id are read once in the constructor, so the record
// should not change while painting.
class ShapePainter {
public:
    ShapePainter(HDC dc, uint8_t* elements, int32_t index, bool pixelCorners)
        : dc_(dc), o_(elements), e_(elements + static_cast<size_t>(index) * de::kBytes), index_(index),
          box_(BoxOf(e_)), objectId_(ElementObjectId(e_)), pixelCorners_(pixelCorners) {}

    void paint();

private:
    // The pen belongs to the options, so callers hand it to the keeper without the ownership flag.
    // A highlighted element differs from a plain one only by this choice of pen, except
    // connectors, which also change their arrow brush.
    HPEN outlinePen() const {
        return static_cast<HPEN>(OptionHandle(o_, e_[de::kHighlight] ? dop::kMarkedPen : dop::kUnmarkedPen));
    }
    const uint8_t* group(int32_t g) const { return paint::Group(o_, g); }
    void texts(int32_t g) const;
    void task();
    void process();
    void externalEntity();
    void phi();
    void decision();
    void goTo();
    void stop();
    void choice();
    void role();
    void activityGroup();
    void multipleInstance();
    void pip();
    void bundle();
    void connector();
    void arrowHeads(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, HBRUSH brush);
    void corner(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye,
                RECT quarter);

    // Members are initialised in this declaration order, not in the order of the constructor's
    // list. e_ must stay ahead of box_ and objectId_, since both are read through it.
    HDC dc_;
    uint8_t* o_;
    uint8_t* e_;
    int32_t index_;
    PaintBox box_;
    int32_t objectId_;
    bool pixelCorners_;
};

void ShapePainter::texts(int32_t g) const {
    // An element with no object behind it has no texts to show. Because the test is here, painters
    // can call texts() without checking the id themselves.
    if (objectId_ == 0) return;
    const uint8_t* grp = group(g);
    // The option byte names the display field, and 0 means that this place stays blank. Upper and
    // lower are independent, each with its own font and colour; the 1 or 2 passed on tells the
    // drawing routine which place is meant.
    if (const uint8_t upper = grp[dop::kUpperField])
        DrawShapeDisplayField(dc_, static_cast<HFONT>(OptionHandle(grp, dop::kUpperFont)),
                              OptionHandle(grp, dop::kUpperTextColour), e_, upper, 1, index_);
    if (const uint8_t lower = grp[dop::kLowerField])
        DrawShapeDisplayField(dc_, static_cast<HFONT>(OptionHandle(grp, dop::kLowerFont)),
                              OptionHandle(grp, dop::kLowerTextColour), e_, lower, 2, index_);
}

void ShapePainter::task() {
    const PaintBox& b = box_;
    {
        paint::DcKeeper keep(dc_);
        if (objectId_ != 0) {
            int32_t flags = 0, join = 0, split = 0;
            GetElementCellFlagsAndCounts(objectId_, &flags, &join, &split);
            // The cell borders go down before the shape, so that the shape's outline and fill lie
            // over them where they overlap.
            if (flags) DrawGridCellBorders(dc_, o_, index_, static_cast<uint8_t>(flags));
        }
        keep.pen(outlinePen());
        bool owned = false;
        // The fill may be a brush from the options or one made for this call. The owned flag tells
        // which, and it has to travel with the brush into keep.brush in every branch below.
        HBRUSH fill = paint::ShapeFillBrush(o_, e_, kTaskGroup, &owned);
        POINT octagon[8];
        // The corner cut is an eighth of the width: a task 80 wide gets cuts of 10. Both the
        // default form and case 2 use these points.
        BuildOctagonPoints(octagon, b.x1, b.y1, b.x2, b.y2, paint::UDiv(b.width(), 8));
        switch (Field(e_, de::kAux3)) {
        case 1: {
            keep.brush(fill, owned);
            POINT hexagon[6];
            BuildHexagonPoints(hexagon, b.x1, b.y1, b.x2, b.y2, paint::UDiv(b.width(), 4), UHalf(b.height()));
            Polygon(dc_, hexagon, 6);
            // The hexagon's points touch the box only at mid-height, so the two upright lines add
            // full-height sides at the left and right edges.
            paint::Line(dc_, b.x1, b.y1, b.x1, b.y2);
            paint::Line(dc_, b.x2, b.y1, b.x2, b.y2);
            break;
        }
        case 2:
            // The inner symbol is drawn before the task's fill brush is selected. The outline that
            // follows is a Polyline, which fills nothing and so leaves the symbol visible.
            DrawDecompositionSymbol(dc_, b.x1, b.y1, b.x2, b.y2, 0);
            keep.brush(fill, owned);
            Polyline(dc_, octagon, 8);
            // Polyline does not close its figure, so the side from the eighth point back to the
            // first is drawn separately.
            paint::Line(dc_, octagon[7].x, octagon[7].y, octagon[0].x, octagon[0].y);
            // The brush is used again here after being handed to the keeper, so this call must
            // stay inside the keeper's block.
            FillDecompositionBoxes(dc_, b.x1, b.y1, b.x2, b.y2, fill);
            break;
        default:
            keep.brush(fill, owned);
            Polygon(dc_, octagon, 8);
            break;
        }
    }
    if (e_[de::kState] == 1) {
        paint::DcKeeper keep(dc_);
        keep.brush(CreateSolidBrush(RGB(192, 192, 192)), true);
        const int32_t left = b.x1 + paint::UDiv(b.width(), 8);
        // The triangle's size follows the default task width, so it stays the same on a resized
        // task; only its left offset follows the actual width. With a default width of 60 and a
        // task 80 wide, q is 12: the top side runs from x1 + 10 to x1 + 23 at y1 + 3, and the tip
        // is at x1 + 16, y1 + 10.
        const int32_t q = paint::UDiv(paint::TaskDefaultWidth(o_), 5);
        const POINT triangle[3] = {{left, b.y1 + 3}, {left + q + 1, b.y1 + 3}, {left + (q + 1) / 2, b.y1 + 3 + (q + 1) / 2 + 1}};
        Polygon(dc_, triangle, 3);
    }
    // Texts and marks come after the fill, which would otherwise cover them. The marks here look
    // up the object, so they are left out without one, whereas the notes mark is attempted either
    // way.
    if (objectId_ != 0) {
        texts(kTaskGroup);
        DrawKindMark(dc_, e_);
        DrawJoinSplitMarks(dc_, o_, index_);
    }
    DrawNotesMark(dc_, e_);
}

void ShapePainter::process() {
    const PaintBox& b = box_;
    // A subprocess with a process behind it is drawn as a partner symbol, using the fill options
    // of the pip group instead of its own.
    const bool partner = objectId_ != 0 && GetSubprocessDialogProcess(objectId_) != 0;
    {
        paint::DcKeeper keep(dc_);
        keep.pen(outlinePen());
        if (partner) {
            const uint8_t* pipGroup = group(kPipGroup);
            const bool colourMode = paint::OptionInt(group(kProcessGroup), dop::kColourMode) != 0;
            const uint8_t state = e_[de::kState];
            // In colour mode a solid brush is created and must be owned by the keeper. Otherwise
            // an option brush is borrowed, with states 2 and 3 taking theirs from group 7.
            if (colourMode)
                keep.brush(CreateSolidBrush(OptionHandle(pipGroup, dop::kFillColour)), true);
            else
                keep.brush(static_cast<HBRUSH>(OptionHandle(state == 2 || state == 3 ? group(7) : pipGroup, dop::kFillBrush)));
            DrawPartnerSymbol(dc_, b.x1, b.y1, b.x2, b.y2);
        } else if (!DrawSubprocessIcon(dc_, e_)) {
            bool owned = false;
            keep.brush(paint::ShapeFillBrush(o_, e_, kProcessGroup, &owned), owned);
            const int32_t m = SubprocessFrameMargin(paint::GridStep(o_), b.height());
            // The frame reaches beyond the element's box: with a margin of 5 and a box from 100 to
            // 140, it runs from 98 to 143. The extra room lies outside the stored bounds used for
            // clipping and hit tests.
            Rectangle(dc_, b.x1, b.y1 - m + 3, b.x2, b.y2 + m - 2);
        }
    }
    if (objectId_ != 0) {
        texts(kProcessGroup);
        DrawKindMark(dc_, e_);
        DrawLoopMark(dc_, o_, index_);
        DrawJoinSplitMarks(dc_, o_, index_);
        DrawProcessGroupMark(dc_, o_, index_);
    }
    DrawNotesMark(dc_, e_);
}

void ShapePainter::externalEntity() {
    const PaintBox& b = box_;
    {
        paint::DcKeeper keep(dc_);
        keep.pen(outlinePen());
        bool owned = false;
        keep.brush(paint::ShapeFillBrush(o_, e_, kEntityGroup, &owned), owned);
        Ellipse(dc_, b.x1, b.y1, b.x2, b.y2);
        // This variant has a rounded task-like box in its middle third: an ellipse 90 wide gets a
        // box inset by 30 on each side. The box uses the unmarked pen, so highlighting shows on
        // the ellipse alone.
        if (Field(e_, de::kAux1) == 1) {
            keep.pen(static_cast<HGDIOBJ>((OptionHandle(o_, dop::kUnmarkedPen))));
            keep.brush(static_cast<HGDIOBJ>((OptionHandle(group(kTaskGroup), dop::kFillBrush))));
            const int32_t w3 = paint::UDiv(b.width(), 3), h3 = paint::UDiv(b.height(), 3);
            RoundRect(dc_, b.x1 + w3, b.y1 + h3, b.x2 - w3, b.y2 - h3, 10, 10);
        }
    }
    texts(kEntityGroup);
    DrawProcessGroupMark(dc_, o_, index_);
    DrawNotesMark(dc_, e_);
}

void ShapePainter::phi() {
    const PaintBox& b = box_;
    const uint8_t* grp = group(kPhiGroup);
    const int32_t mode = paint::OptionInt(grp, dop::kColourMode);
    bool ellipse = true;
    {
        paint::DcKeeper keep(dc_);
        keep.pen(outlinePen());
        const uint8_t state = e_[de::kState];
        HGDIOBJ descendant = static_cast<HGDIOBJ>((OptionHandle(state == 2 || state == 3 ? group(7) : grp, dop::kFillBrush)));
        HGDIOBJ fill = descendant;
        bool owned = false;
        if (objectId_ != 0 && mode != 0) {
            // The variable works in both directions: it goes in as the object id and comes back as
            // the picture id, so it must be set before the call.
            int32_t picture = objectId_;
            const int32_t colour = GetPhiTypeColour(&picture);
            if (colour < 0) picture = 0;  // the phi use or its type is missing: no picture either
            // Mode 2 asks for a picture. If the bitmap cannot be had, ellipse stays true and the
            // shape is drawn with the option brush chosen above, so a phi is never left blank.
            // With no picture id at all, the solid colour branch is taken instead.
            if (mode == 2 && picture > 0) {
                uint8_t pixels[600] = {};
                if (HBITMAP bitmap = GetShapeBitmap(dc_, picture, pixels)) {
                    // Drawing works from the pixel buffer, so the bitmap handle can be released at
                    // once.
                    DeleteObject(bitmap);
                    // The picture is enlarged by 3 pixels on each side, hence the 6 added to width
                    // and height.
                    DrawPhiPicture(dc_, pixels, picture, b.x1 - 3, b.y1 - 3, b.width() + 6, b.height() + 6);
                    ellipse = false;
                }
            } else {
                // A negative colour means that none was found, and the group's fill colour stands
                // in for it. The brush is created here, so owned must become true.
                fill = CreateSolidBrush(colour < 0 ? OptionHandle(grp, dop::kFillColour) : static_cast<COLORREF>(colour));
                owned = true;
            }
        }
        if (ellipse) {
            keep.brush(fill, owned);
            Ellipse(dc_, b.x1, b.y1, b.x2, b.y2);
            const int32_t step = paint::GridStep(o_);
            // The upright line overshoots the ellipse and ends in short crossbars, all scaled by
            // the grid step. With a step of 100, the bars lie 5 pixels above and below the box and
            // reach 4 pixels to each side of the centre.
            const int32_t d = step / 20, ex = step / 25, mx = b.x1 + b.width() / 2;
            paint::Line(dc_, mx - ex, b.y1 - d, mx + ex, b.y1 - d);
            paint::Line(dc_, mx, b.y1 - d, mx, b.y2 + d);
            paint::Line(dc_, mx - ex, b.y2 + d, mx + ex, b.y2 + d);
        } else if (owned) {
            DeleteObject(fill);
        }
    }
    texts(kPhiGroup);
    DrawNotesMark(dc_, e_);
}

void ShapePainter::decision() {
    const PaintBox& b = box_;
    {
        paint::DcKeeper keep(dc_);
        keep.pen(outlinePen());
        const uint8_t state = e_[de::kState];
        keep.brush(static_cast<HGDIOBJ>((OptionHandle(state == 2 || state == 3 ? group(7) : group(kDecisionGroup), dop::kFillBrush))));
        const int32_t hw = UHalf(b.width()), hh = UHalf(b.height());
        // The points run anticlockwise from the top and end where they began. A box 40 by 20 at
        // (100, 50) gives (120, 50), (100, 60), (120, 70), (140, 60) and (120, 50).
        const POINT diamond[5] = {{b.x1 + hw, b.y1}, {b.x1, b.y1 + hh}, {b.x1 + hw, b.y2}, {b.x2, b.y1 + hh}, {b.x1 + hw, b.y1}};
        Polygon(dc_, diamond, 5);
    }
    texts(kDecisionGroup);
}

void ShapePainter::goTo() {
    RECT letter{};
    int32_t flag = 0;
    {
        paint::DcKeeper keep(dc_);
        keep.pen(outlinePen());
        bool owned = false;
        keep.brush(paint::ShapeFillBrush(o_, e_, kGoToGroup, &owned), owned);
        POINT outline[17];
        // One call yields the outline, the rectangle for the letter and the flag saying whether
        // there is a letter. The rectangle and flag are declared outside the block because the
        // letter is drawn last, over fill and texts. A count of 0 or less draws no outline.
        const int32_t count = ComputeGoToOutline(&letter, outline, index_, &flag);
        if (count > 0) Polygon(dc_, outline, count);
    }
    texts(kGoToGroup);
    if (flag) DrawGoToLetter(dc_, letter);
}

void ShapePainter::stop() {
    const PaintBox& b = box_;
    {
        paint::DcKeeper keep(dc_);
        keep.pen(outlinePen());
        bool owned = false;
        keep.brush(paint::ShapeFillBrush(o_, e_, kStopGroup, &owned), owned);
        POINT hexagon[7];
        ComputeStopOutline(b.x1, b.x2, b.y1, b.y2, hexagon);
        Polygon(dc_, hexagon, 7);
    }
    {
        const int32_t step = paint::GridStep(o_);
        paint::DcKeeper keep(dc_);
        // The letter height is a tenth of the grid step, so a step of 100 gives 10. The font is
        // created for this call and handed over as owned.
        keep.font(CreateFontA(step / 2 / 5, 0, 0, 0, 900, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              PROOF_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Arial"),
                  true);
        // With a transparent background the letters sit directly on the hexagon's fill; opaque
        // mode would put a filled rectangle behind them. The mode is set back afterwards.
        SetBkMode(dc_, TRANSPARENT);
        SetTextColor(dc_, RGB(255, 255, 255));
        RECT r{b.x1, b.y1, b.x2, b.y2};
        DrawTextA(dc_, "STOP", -1, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        SetBkMode(dc_, OPAQUE);
    }
    // A stop linked to a start task gets a small arrow leaving its bottom centre. With a grid step
    // of 80 it goes 10 down, then 10 to the left, and its head is two strokes of 5 by 5.
    if (objectId_ != 0 && GetStopStartTask(objectId_) != 0) {
        const int32_t step = paint::GridStep(o_);
        const int32_t s8 = step / 8, s16 = step / 16, mx = b.x1 + b.width() / 2, bottom = b.y2 + s8;
        MoveToEx(dc_, mx, b.y2, nullptr);
        LineTo(dc_, mx, bottom);
        LineTo(dc_, mx - s8, bottom);
        LineTo(dc_, mx - s16, bottom - s16);
        paint::Line(dc_, mx - s8, bottom, mx - s16, bottom + s16);
    }
}

void ShapePainter::choice() {
    const PaintBox& b = box_;
    {
        paint::DcKeeper keep(dc_);
        keep.pen(outlinePen());
        bool owned = false;
        keep.brush(paint::ShapeFillBrush(o_, e_, kChoiceGroup, &owned), owned);
        POINT octagon[9];
        ComputeChoiceOutline(b.x1, b.x2, b.y1, b.y2, octagon);
        Polygon(dc_, octagon, 9);
    }
    texts(kChoiceGroup);
    DrawNotesMark(dc_, e_);
}

void ShapePainter::role() {
    {
        paint::DcKeeper keep(dc_);
        keep.pen(outlinePen());
        keep.brush(static_cast<HGDIOBJ>((OptionHandle(group(kRoleGroup), dop::kFillBrush))));
        Rectangle(dc_, box_.x1, box_.y1, box_.x2, box_.y2);
    }
    texts(kRoleGroup);
}

void ShapePainter::activityGroup() {
    {
        paint::DcKeeper keep(dc_);
        // GDI draws dashed pens only at width 1; a wider one would come out solid.
        keep.pen(CreatePen(PS_DASH, 1, OptionHandle(group(kActivityGroup), dop::kFillColour)), true);
        // The hollow brush leaves the inside untouched, so the shapes that the group surrounds are
        // not painted over.
        keep.brush(GetStockObject(NULL_BRUSH));
        RoundRect(dc_, box_.x1, box_.y1, box_.x2, box_.y2, 40, 40);
    }
    texts(kActivityGroup);
    DrawKindMark(dc_, e_);
}

void ShapePainter::multipleInstance() {
    {
        paint::DcKeeper keep(dc_);
        keep.pen(outlinePen());
        COLORREF colour = OptionHandle(group(kInstanceGroup), dop::kFillColour);
        // A stored colour of 0 counts as unset and becomes yellow, so black cannot be chosen as
        // the fill here.
        keep.brush(CreateSolidBrush(colour != 0 ? colour : RGB(255, 255, 0)), true);
        POINT boxes[19];
        ComputeMultiInstanceOutline(Field(e_, de::kAux2) != 0 ? 1 : 0, box_.x1, box_.x2, box_.y1, box_.y2, boxes);
        Polygon(dc_, boxes, 19);
    }
    texts(kInstanceGroup);
}

void ShapePainter::pip() {
    {
        paint::DcKeeper keep(dc_);
        keep.pen(outlinePen());
        keep.brush(CreateSolidBrush(OptionHandle(group(kPipGroup), dop::kFillColour)), true);
        DrawPartnerSymbol(dc_, box_.x1, box_.y1, box_.x2, box_.y2);
    }
    texts(kPipGroup);
}

void ShapePainter::bundle() {
    {
        paint::DcKeeper keep(dc_);
        // The hollow brush below keeps the contents visible, leaving this thicker line as the only
        // sign of the bundle.
        keep.pen(CreatePen(PS_SOLID, 2, OptionHandle(group(kBundleGroup), dop::kFillColour)), true);
        keep.brush(GetStockObject(NULL_BRUSH));
        DrawBundleOutline(dc_, box_.x1, box_.y1, box_.x2, box_.y2);
    }
    texts(kBundleGroup);
}

// One rounded elbow corner: pixel by pixel in pixel-corner mode, else an arc.
void ShapePainter::corner(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye,
                          RECT quarter) {
    if (pixelCorners_)
        DrawQuarterCircle(dc_, quarter.left, quarter.top, quarter.right, quarter.bottom);
    else
        Arc(dc_, l, t, r, b, xs, ys, xe, ye);
}

// Fills one or two triangles at the end of the line from (fromX, fromY) to (toX, toY). The brush
// is borrowed. Filling a region leaves out the border that Polygon would draw with the current
// pen, which may be dotted or dashed.
void ShapePainter::arrowHeads(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, HBRUSH brush) {
    if (!o_[dop::kShowArrowheads]) return;
    POINT first[3];
    if (ComputeArrowHead(fromX, fromY, toX, toY, first) != 3) return;
    auto fill = [&](const POINT* points) {
        if (HRGN region = CreatePolygonRgn(points, 3, ALTERNATE)) {
            FillRgn(dc_, region, brush);
            DeleteObject(region);
        }
    };
    fill(first);
    if (objectId_ == 0 || GetLinkCode(objectId_) <= 0) return;
    POINT second[3];
    if (ComputeSecondArrowHead(fromX, fromY, toX, toY, second) != 3) return;
    // Halving the difference instead of the sum avoids overflow with large coordinates. Odd gaps
    // round towards the smaller value: 3 and 8 give 5.
    auto middle = [](int32_t a, int32_t b) { return std::min(a, b) + (std::max(a, b) - std::min(a, b)) / 2; };
    // The second head's first point is moved to the middle of the first head's side between points
    // 1 and 2, so the two heads join without a gap.
    second[0] = POINT{middle(first[1].x, first[2].x), middle(first[1].y, first[2].y)};
    fill(second);
}

void ShapePainter::connector() {
    const PaintBox& b = box_;
    const bool marked = e_[de::kHighlight] != 0;
    HPEN base = static_cast<HPEN>(OptionHandle(o_, marked ? dop::kMarkedPen : dop::kUnmarkedPen));
    const int32_t lineType = GetLinkLineType(objectId_), markByte = GetLinkMarkByte(objectId_);
    paint::DcKeeper keep(dc_);
    // Line types 1 and 3, or a mark byte of 1, call for a broken line. The colour is copied from
    // the option pen so that highlighting still shows. Any nonzero mark byte gives dots and zero
    // gives dashes, but a mark byte of 2 with line type 0 never gets here and stays solid.
    if (lineType == 1 || lineType == 3 || markByte == 1) {
        LOGPEN description{};
        GetObjectA(base, sizeof(description), &description);
        keep.pen(CreatePen(markByte != 0 ? PS_DOT : PS_DASH, 1, description.lopnColor), true);
    } else {
        keep.pen(base);
    }
    HBRUSH arrowBrush = static_cast<HBRUSH>(OptionHandle(o_, marked ? dop::kMarkedBrush : dop::kUnmarkedBrush));
    const int32_t bx = Field(e_, de::kElbowX);
    // An elbow x of -1 marks a straight connector. Any other value is the x of the upright part
    // between the two level parts.
    if (bx == -1) {
        paint::Line(dc_, b.x1, b.y1, b.x2, b.y2);
        arrowHeads(b.x1, b.y1, b.x2, b.y2, arrowBrush);
        return;
    }
    const int32_t x1 = b.x1, y1 = b.y1, x2 = b.x2, y2 = b.y2;
    // The level parts stop about 8 pixels short of the elbow to leave room for the corners. When
    // the elbow sits at the start there is no first level part, and no first corner either.
    if (bx != x1) paint::Line(dc_, x1, y1, bx - 7, y1);
    paint::Line(dc_, bx + 8, y2, x2, y2);
    // Two corners of radius 8 need 16 pixels of height, so small differences get one slanted line
    // instead. With y1 at 100 and y2 at 110 it runs from (bx - 8, 100) to (bx + 8, 110). The
    // 64-bit subtraction cannot overflow.
    if (std::abs(static_cast<int64_t>(y1) - y2) <= 13) {
        paint::Line(dc_, bx - 8, y1, bx + 8, y2);
    } else if (static_cast<uint32_t>(y1) < static_cast<uint32_t>(y2)) {
        if (bx == x1) paint::Line(dc_, bx, y1, bx, y2 - 8);
        paint::Line(dc_, bx, y1 + 9, bx, y2 - 8);
        // Arc runs anticlockwise by default, so the order of start and end matters. Here it goes
        // from the circle's right side to its top, a single quarter; swapping the points would
        // draw the other three. The upward branch orders its points by the same rule.
        if (bx != x1) corner(bx - 16, y1, bx, y1 + 16, bx, y1 + 8, bx - 8, y1, RECT{bx - 8, y1 + 8, bx, y1});
        corner(bx, y2 - 16, bx + 16, y2, bx, y2 - 8, bx + 8, y2, RECT{bx + 8, y2 - 8, bx, y2});
    } else {
        if (bx == x1) paint::Line(dc_, bx, y1, bx, y2 + 8);
        paint::Line(dc_, bx, y1 - 8, bx, y2 + 7);
        if (bx != x1) corner(bx - 16, y1 - 16, bx, y1, bx - 8, y1, bx, y1 - 8, RECT{bx - 8, y1 - 8, bx, y1});
        corner(bx, y2, bx + 16, y2 + 16, bx + 8, y2, bx, y2 + 8, RECT{bx + 8, y2 + 8, bx, y2});
    }
    // The start is given at y2, not y1, so that the head points along the last level part and not
    // along the diagonal between the connector's ends.
    arrowHeads(x1, y2, x2, y2, arrowBrush);
}

void ShapePainter::paint() {
    // These are element kinds, which are not the PaintGroup numbers: a decision is kind 8 but
    // reads group 0, and a phi is kind 6 but reads group 3.
    switch (e_[de::kKind]) {
    case 1: task(); break;
    case 4: process(); break;
    case 5: externalEntity(); break;
    case 6: phi(); break;
    case 7: connector(); break;
    case 8: decision(); break;
    case 10: goTo(); break;
    case 11: stop(); break;
    case 12: choice(); break;
    case 13: PaintAnnotation(dc_, o_, index_); break;
    case 14: role(); break;
    case 15: activityGroup(); break;
    case 16: multipleInstance(); break;
    case 17: pip(); break;
    case 18: bundle(); break;
    default: break;  // 2, 3, 9, 19 and unknown kinds are not painted
    }
}

// The tolerance is 4 pixels to either side. The 64-bit parameters keep the subtraction from
// overflowing on 32-bit coordinates.
bool NearBy(int64_t a, int64_t b) { return std::llabs(a - b) < 5; }

bool ConnectorHit(const uint8_t* e, int32_t x, int32_t y) {
    const int32_t x1 = Field(e, de::kLeft), y1 = Field(e, de::kTop), x2 = Field(e, de::kRight), y2 = Field(e, de::kBottom);
    const int32_t bx = Field(e, de::kElbowX);
    if (bx != -1) {
        // Tests the three parts in turn. The upright part leaves out its end points, because the
        // level parts already cover them.
        return (x1 <= x && x <= bx && NearBy(y, y1)) || (bx <= x && x <= x2 && NearBy(y, y2)) ||
               (NearBy(x, bx) && y > std::min(y1, y2) && y < std::max(y1, y2));
    }
    // A vertical connector has no width: its bounds are taken with their edges.
    const RECT bounds = PaintBounds(e);
    if (x < bounds.left || x > bounds.right || y < bounds.top || y > bounds.bottom) return false;
    // This case must come before the slope is computed, which would divide by zero.
    if (x1 == x2) return NearBy(x, x1) && y >= std::min(y1, y2) && y <= std::max(y1, y2);
    const double theta = std::atan(static_cast<double>(y2 - y1) / static_cast<double>(x2 - x1));
    const double length = std::abs(static_cast<double>(x2 - x1)) / std::cos(theta);
    // Walks along the line in steps of 5 and compares each sample with the point. For a line from
    // (0, 0) to (30, 40) the length is 50 and the samples lie 3 across and 4 down from each other,
    // so the tolerance of just under 5 on both axes leaves no gaps.
    for (double t = 0; t <= length; t += 5) {
        const double px = x1 + t * std::cos(theta), py = y1 + t * std::sin(theta);
        if (std::fabs(px - x) < 5 && std::fabs(py - y) < 5) return true;
    }
    return false;
}

const LevelState& LevelOrCurrent(const LevelState* level) { return level ? *level : CurrentDiagram().level; }

}  // namespace

void PaintDiagramElements(HDC dc, const RECT* clip, uint8_t* elements, int32_t level, int32_t printing) {
    const bool pixelCorners = printing == 1 && IsWindows98OrMe() == 1;
    // Runs before the checks below, so the hook is called even when there are no elements or no
    // clip rectangle.
    CallSensorMarksHook(dc);
    if (!elements || !clip) return;
    int32_t count = 0;
    {
        ElementArray array;
        count = array.ok() ? array.count() : 0;
    }
    if (count <= de::kFirstElement) return;
    // Ascending order puts later elements on top of earlier ones. FindElementAtPoint searches in
    // the opposite direction so that it picks the one seen on top.
    for (int32_t j = de::kFirstElement; j < count; ++j) {
        const uint8_t* e = elements + static_cast<size_t>(j) * de::kBytes;
        if (Field(e, de::kLevelId) != level) continue;
        if (!RectsMeet(PaintBounds(e), *clip)) continue;
        ShapePainter(dc, elements, j, pixelCorners).paint();
    }
}

// Returns the index of the topmost element of the current level at the point, or -1. Activity
// group borders are tried only after everything else has missed, even if such a group has a higher
// index. A null state means the current diagram's level.
int32_t FindElementAtPoint(int32_t x, int32_t y, const LevelState* levelState) {
    const int32_t level = LevelOrCurrent(levelState).currentLevel;
    {
        ElementArray array;
        if (!array.ok()) return -1;
        for (int32_t j = array.count() - 1; j >= de::kFirstElement; --j) {
            const uint8_t* e = array.at(j);
            if (Field(e, de::kLevelId) != level || IsElementDeleted(e)) continue;
            const uint8_t kind = e[de::kKind];
            if (kind == 7) {
                if (ConnectorHit(e, x, y)) return j;
                continue;
            }
            // Kind 15 is skipped because an activity group surrounds other shapes: hitting its
            // inside would block those with lower indexes.
            if (kind == 0 || kind == 2 || kind == 9 || kind == 15 || kind > 18) continue;
            // Right and bottom are exclusive, so of two boxes sharing an edge only one claims it.
            if (x >= Field(e, de::kLeft) && x < Field(e, de::kRight) && y >= Field(e, de::kTop) && y < Field(e, de::kBottom))
                return j;
        }
    }
    // The inner block has ended the first array object by now, as this function opens one of its
    // own.
    return FindActivityGroupBorderAt(x, y, levelState);
}

int32_t FindActivityGroupBorderAt(int32_t x, int32_t y, const LevelState* levelState) {
    const int32_t level = LevelOrCurrent(levelState).currentLevel;
    ElementArray array;
    if (!array.ok()) return -1;
    for (int32_t j = array.count() - 1; j >= de::kFirstElement; --j) {
        const uint8_t* e = array.at(j);
        if (e[de::kKind] != 15 || Field(e, de::kLevelId) != level || IsElementDeleted(e)) continue;
        const int32_t x1 = Field(e, de::kLeft), y1 = Field(e, de::kTop), x2 = Field(e, de::kRight), y2 = Field(e, de::kBottom);
        // Only a band of 4 pixels around each side counts. For a group whose top is at 100, a
        // point well inside its width hits at y 104 and misses at y 105. Beyond a corner the point
        // must still lie within the box along one axis.
        if ((x1 <= x && x <= x2 && (NearBy(y1, y) || NearBy(y2, y))) || (y1 <= y && y <= y2 && (NearBy(x1, x) || NearBy(x2, x))))
            return j;
    }
    return -1;
}

int32_t IsWindows98OrMe() { return 0; }

SensorMarksPainter SetSensorMarksHook(SensorMarksPainter painter) {
    // Returns the former painter so that a caller can put it back later. Passing null removes the
    // hook.
    return std::exchange(Hooks().sensorMarks, painter);
}

bool IsSensorMarksPainterInstalled() { return Hooks().sensorMarks != nullptr; }

void CallSensorMarksHook(HDC dc) {
    if (Hooks().sensorMarks) Hooks().sensorMarks(dc);
}
