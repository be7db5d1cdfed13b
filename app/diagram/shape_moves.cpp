// Moving shapes and connectors of the current diagram: grid snapping, the column rules of design
// flows, the placement check, and the re-attachment of every connector of a moved shape, which
// leave its right side and arrive at its left side spread over three port heights. The zoom
// rescales the diagram and re-places every shape with the same move.
#include "app/diagram/diagram_services.h"
#include "app/diagram/editor_state.h"
#include "app/diagram/model/design_rows.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/draw_options.h"
#include "app/diagram/shape_moves.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace de = diagram_element;
namespace dopt = draw_options;

namespace {

// Sent with a wParam of 0; the lParam packs the place of the shape or elbow, or is -1 when
// CheckElementPlacement refuses the move.
constexpr UINT kShapeMovedMessage = 1924;
// This byte goes up or down by one with each zoom call; being a single byte, it wraps at 0 and
// 255.
constexpr int32_t kProcessHeaderZoomByte = 243;
constexpr uint8_t kMoveDecisionKind = 8;
constexpr uint8_t kMoveGoToKind = 10;
constexpr uint8_t kMoveRoleKind = 14;
constexpr int32_t kDesignFlowDiagram = 4;
constexpr int16_t kMoveSegmentMargin = 5;

// Edges in diagram coordinates; the scroll position is taken off later, when AddRectToRegion turns
// them into a window region.
struct MoveRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// A connector runs from (x1, y1) to (x2, y2). With an elbow it goes level to x = elbow, upright to
// y2, then level to the end; an elbow of -1 marks a straight line, so code that shifts or scales
// elbows has to test for -1 first.
struct ConnectorEnds {
    int32_t x1, y1, x2, y2, elbow;
};

ConnectorEnds ReadEnds(const uint8_t* c) {
    return {ElementInt(c, de::kLeft), ElementInt(c, de::kTop), ElementInt(c, de::kRight), ElementInt(c, de::kBottom),
            ElementInt(c, de::kElbowX)};
}

void WriteEnds(uint8_t* c, const ConnectorEnds& e) {
    SetElementInt(c, de::kLeft, e.x1);
    SetElementInt(c, de::kTop, e.y1);
    SetElementInt(c, de::kRight, e.x2);
    SetElementInt(c, de::kBottom, e.y2);
    SetElementInt(c, de::kElbowX, e.elbow);
}

// A copy of two options from record 0, so that they can still be used after the ElementArray they
// came from is gone.
struct MoveHeader {
    int32_t gridStep = 0;
    bool grid = false;
};

MoveHeader ReadMoveHeader(const ElementArray& array) {
    MoveHeader h;
    h.gridStep = ElementInt(array.at(0), de::kGridStep);
    h.grid = array.at(0)[dopt::kShowGrid] != 0;
    return h;
}

// The default width and height of a kind (a phi is as high as it is wide); 0, 0 without a group.
void DefaultSize(const ElementArray& array, uint8_t kind, int32_t* w, int32_t* h) {
    *w = *h = 0;
    const int32_t group = dopt::GroupOfKind(kind);
    if (group < 0) return;
    const uint8_t* g = array.at(0) + dopt::GroupOffset(group);
    *w = static_cast<int32_t>(bytes::load_u32(g, dopt::kDefaultWidth));
    *h = kind == de::kPhiKind ? *w : static_cast<int32_t>(bytes::load_u32(g, dopt::kDefaultHeight));
}

HWND MoveView() { return CurrentDiagramWindow(); }

// Without a diagram window both offsets stay 0, and regions are then built in plain diagram
// coordinates.
void ScrollOffset(int32_t* dx, int32_t* dy) {
    *dx = *dy = 0;
    if (HWND view = MoveView()) {
        *dx = GetScrollPos(view, SB_HORZ);
        *dy = GetScrollPos(view, SB_VERT);
    }
}

// Grows *region by one rectangle. The caller owns the result and must set the handle to 0 before
// the first call, because any other value is taken for an existing region to merge into.
void AddRectToRegion(HRGN* region, const MoveRect& r) {
    if (!region) return;
    int32_t sx, sy;
    ScrollOffset(&sx, &sy);
    HRGN piece = CreateRectRgn(r.left - sx, r.top - sy, r.right - sx, r.bottom - sy);
    // The first piece becomes the region itself and must not be deleted here; later pieces are
    // merged in by CombineRgn, which copies them, so they are deleted.
    if (!*region) {
        *region = piece;
        return;
    }
    CombineRgn(*region, *region, piece, RGN_OR);
    DeleteObject(piece);
}

// Adds a strip along each stretch of the connector, under the same ownership rule as
// AddRectToRegion: one strip for a straight line, three for one with an elbow.
void AddPathToRegion(HRGN* region, const ConnectorEnds& e) {
    if (!region) return;
    int32_t sx, sy;
    ScrollOffset(&sx, &sy);
    auto segment = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
        HRGN piece = 0;
        SegmentRegion(&piece, ax - sx, ay - sy, bx - sx, by - sy, kMoveSegmentMargin);
        // A stretch for which no region came back adds nothing.
        if (!piece) return;
        if (!*region) {
            *region = piece;
            return;
        }
        CombineRgn(*region, *region, piece, RGN_OR);
        DeleteObject(piece);
    };
    if (e.elbow == -1) {
        segment(e.x1, e.y1, e.x2, e.y2);
    } else {
        segment(e.x1, e.y1, e.elbow, e.y1);
        segment(e.elbow, e.y1, e.elbow, e.y2);
        segment(e.elbow, e.y2, e.x2, e.y2);
    }
}

// Takes half sizes: x 100 with halfW 30 gives 70 to 130. Callers that pass a full width get a
// rectangle twice as wide as the shape.
MoveRect Around(int32_t x, int32_t y, int32_t halfW, int32_t halfH) { return {x - halfW, y - halfH, x + halfW, y + halfH}; }

// SendMessageA returns after the window has handled the message. The callers in this file let
// their ElementArray go out of scope before they call this; keep to that order.
void NotifyMove(LPARAM lParam) {
    if (HWND view = MoveView()) SendMessageA(view, kShapeMovedMessage, 0, lParam);
}

// Each coordinate is cut to its low 16 bits. The refusal value -1 has the same bits as the point
// (-1, -1).
LPARAM PointParam(int32_t x, int32_t y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// The rectangle reported where a shape may not go: as wide and high as the larger Task or PIP.
MoveRect RefusedRect(const ElementArray& array, uint8_t kind, const uint8_t* e, int32_t x, int32_t y) {
    if (kind == de::kActivityGroupKind)
        return Around(x, y, ElementInt(e, de::kRight) - ElementInt(e, de::kLeft),
                      ElementInt(e, de::kBottom) - ElementInt(e, de::kTop));
    int32_t tw, th, pw, ph;
    DefaultSize(array, 1, &tw, &th);
    DefaultSize(array, de::kPipKind, &pw, &ph);
    // These are passed as half sizes, so with a larger width of 100 the rectangle at x 300 runs
    // from 200 to 400.
    return Around(x, y, std::max(tw, pw), std::max(th, ph));
}

// True when the other end is less than half a grid step above or below y: with a step of 60, a
// distance of 29 is level and 30 is not. A step of 0 or 1 makes nothing level.
bool LevelConnector(int32_t otherY, int32_t y, int32_t gridStep) { return std::abs(otherY - y) < gridStep / 2; }

// Sorts the connectors of one side by the y of their other end (an exchange sort, ties by x as the
// side and the shape ask).
void SortBySide(std::vector<int32_t>& list, const ElementArray& array, PortSide side, int32_t centreY) {
    // The far end, away from the shape being placed: the end point for an outgoing connector, the
    // start point for an incoming one.
    auto other = [&](int32_t c, int32_t* x, int32_t* y) {
        const uint8_t* e = array.at(c);
        const bool outgoing = side != PortSide::Incoming;
        *x = ElementInt(e, outgoing ? de::kRight : de::kLeft);
        *y = ElementInt(e, outgoing ? de::kBottom : de::kTop);
    };
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = i + 1; j < list.size(); ++j) {
            int32_t ax, ay, bx, by;
            other(list[i], &ax, &ay);
            other(list[j], &bx, &by);
            bool swap = ay > by;
            // At equal heights x decides. For OutgoingRect the larger x comes first at or below
            // the centre and the smaller x above it; Incoming puts the larger first above the
            // centre and the smaller first elsewhere.
            if (ay == by) {
                bool largerFirst = false;
                if (side == PortSide::OutgoingRect) {
                    largerFirst = ay >= centreY;
                } else if (side == PortSide::OutgoingPhi) {
                    // For a phi the direction of the later connector decides: if it runs
                    // downwards, the larger x comes first.
                    const uint8_t* later = array.at(list[j]);
                    largerFirst = ElementInt(later, de::kTop) < ElementInt(later, de::kBottom);
                } else {
                    largerFirst = ay < centreY;
                }
                swap = largerFirst ? ax < bx : ax > bx;
            }
            if (swap) std::swap(list[i], list[j]);
        }
    }
}

// The centre of a shape record, halves by unsigned shift.
void ShapeCentre(const uint8_t* e, int32_t* x, int32_t* y) {
    // An odd size rounds towards the left and top: edges 10 and 15 give 12. Right and bottom must
    // not be less than left and top, or the unsigned difference wraps.
    const uint32_t x1 = static_cast<uint32_t>(ElementInt(e, de::kLeft)), x2 = static_cast<uint32_t>(ElementInt(e, de::kRight));
    const uint32_t y1 = static_cast<uint32_t>(ElementInt(e, de::kTop)), y2 = static_cast<uint32_t>(ElementInt(e, de::kBottom));
    *x = static_cast<int32_t>(x1 + ((x2 - x1) >> 1));
    *y = static_cast<int32_t>(y1 + ((y2 - y1) >> 1));
}

// 2.5 gives 3 and 2.4 gives 2. A negative value is cut towards zero, since its remainder is never
// 0.5 or more: -2.7 gives -2.
int32_t RoundHalfUp(float value) {
    const auto truncated = static_cast<int64_t>(value);
    return static_cast<int32_t>(value - static_cast<float>(truncated) >= 0.5f ? truncated + 1 : truncated);
}

// Meant for values of zero or more, as a negative one would be read as a huge unsigned number. 48
// at 1.1 is 52.8 and becomes 53.
uint32_t ScaleUnsigned(uint32_t value, float factor) {
    return static_cast<uint32_t>(RoundHalfUp(static_cast<float>(value) * factor));
}

// A new start point: the elbow keeps its distance from the start while it stays left of the end.
void MoveStart(ConnectorEnds& e, int32_t x1, int32_t y1) {
    // With start 100, elbow 120 and end 200, a new start of 150 moves the elbow to 170. A new
    // start of 190 would put it at 210, past the end, so it stays at 120 for the caller to
    // correct.
    if (e.elbow != -1) {
        const int32_t elbow = x1 + (e.elbow - e.x1);
        if (elbow < e.x2) e.elbow = elbow;
    }
    e.x1 = x1;
    e.y1 = y1;
}

// A connector changed by a move, with the ends it had before, from which MoveShape builds the old
// region once the record has been overwritten.
struct MovedConnector {
    int32_t index;
    ConnectorEnds before;
};

// Moves the starts of the shape's outgoing connectors to its new place at (x, y), w wide. It works
// from a copy of the old shape record, places the starts by kind, then corrects the elbows and
// lastly the twins. What it changes is appended to `moved`.
void ReattachOutgoing(ElementArray& array, const uint8_t* shapeBefore, uint8_t kind, int32_t x, int32_t y, int32_t w,
                      const MoveHeader& header, std::vector<MovedConnector>& moved) {
    std::vector<int32_t> list = ShapeConnectors(shapeBefore, true, 1);
    const int32_t n = static_cast<int32_t>(list.size());
    if (n <= 0) return;
    // The old ends are saved before the first write, while they can still be read from the
    // records.
    for (int32_t c : list) moved.push_back({c, ReadEnds(array.at(c))});
    const int32_t curH = ElementInt(shapeBefore, de::kBottom) - ElementInt(shapeBefore, de::kTop);
    const int32_t oldX1 = ElementInt(shapeBefore, de::kLeft), oldY1 = ElementInt(shapeBefore, de::kTop);
    const int32_t oldX2 = ElementInt(shapeBefore, de::kRight);
    int32_t oldCx, oldCy;
    ShapeCentre(shapeBefore, &oldCx, &oldCy);
    // The new start heights, one per connector of `list`, which is sorted along the side first;
    // a single connector starts at y.
    const auto portHeights = [&](PortSide side) {
        // This call reorders `list` itself, so that heights[i] belongs to list[i]. It has to run
        // before the loops below index the two together.
        std::vector<int32_t> heights(list.size(), y);
        if (n > 1) {
            SortBySide(list, array, side, y);
            std::vector<int32_t> others;
            for (int32_t c : list) others.push_back(ElementInt(array.at(c), de::kBottom));
            heights = AssignPortHeights(others, y, curH, header.gridStep, side);
        }
        return heights;
    };
    if (kind == de::kPhiKind) {
        const int32_t r = w / 2;
        const std::vector<int32_t> heights = portHeights(PortSide::OutgoingPhi);
        for (size_t i = 0; i < list.size(); ++i) {
            ConnectorEnds e = ReadEnds(array.at(list[i]));
            const int32_t dx = e.x1 - oldCx;
            // The old start gives the angle and the new radius the distance: a start 30 right of
            // and 30 below the old centre has a cosine of 0.707, so with r 20 the new start lies
            // 14 right of x. The cosine is not negative, which keeps starts off the left half, and
            // a dx of 0 is caught before the division.
            const double cosine = dx == 0 ? 0.0 : std::cos(std::atan(static_cast<double>(e.y1 - oldCy) / dx));
            MoveStart(e, x + static_cast<int32_t>(r * cosine), heights[i]);
            WriteEnds(array.at(list[i]), e);
        }
    } else if (kind == kMoveDecisionKind) {
        // The largest even number below the height, so that its halves are equal: 41 gives 40 and
        // 40 gives 38. A start left of the old right edge leaves from the top or the bottom,
        // whichever half it was in, at y minus or plus v / 2.
        int32_t v = curH - 1;
        if (v % 2 != 0) v -= 1;
        for (int32_t c : list) {
            ConnectorEnds e = ReadEnds(array.at(c));
            if (e.x1 < oldX2) {
                // Must be read before MoveStart changes x1. An elbow directly over the start makes
                // the line leave upright, and it is put back on x even where MoveStart would not
                // move it because the end is too near.
                const bool elbowAtStart = e.elbow == e.x1;
                MoveStart(e, x, e.y1 > oldY1 + v / 2 ? y + v / 2 : y - v / 2);
                if (elbowAtStart) e.elbow = x;
            } else {
                // A start on the old right edge goes to the new right edge, at centre height.
                MoveStart(e, x + w / 2, y);
            }
            WriteEnds(array.at(c), e);
        }
    } else {
        const std::vector<int32_t> heights = portHeights(PortSide::OutgoingRect);
        for (size_t i = 0; i < list.size(); ++i) {
            ConnectorEnds e = ReadEnds(array.at(list[i]));
            MoveStart(e, x + w / 2, heights[i]);
            WriteEnds(array.at(list[i]), e);
        }
    }
    // Elbows squeezed against the shape move clear of it; a Decision's downward elbow stays.
    for (int32_t c : list) {
        // With the right edge at 200, an elbow of 205 is less than 10 clear of it and goes to 220,
        // which is 20 past a start on that edge. This also catches elbows that MoveStart left
        // behind.
        ConnectorEnds e = ReadEnds(array.at(c));
        if (e.elbow == -1) continue;
        if (kind == kMoveDecisionKind && std::abs(e.elbow - e.x1) <= 2)
            e.elbow = e.x1;
        else if (e.elbow <= x + w / 2 + 10)
            e.elbow = e.x1 + 20;
        WriteEnds(array.at(c), e);
    }
    if (kind == de::kPhiKind) return;
    // Twins of parallel flows lie on top of the connector they double.
    const int32_t shapeLevel = ElementInt(shapeBefore, de::kLevelId);
    const int32_t oldY2 = ElementInt(shapeBefore, de::kBottom);
    // A twin is found by having the same end point as a placed connector. Ends are not touched in
    // this function, so the comparison still holds after the starts have moved.
    for (int32_t placed : list) {
        const ConnectorEnds p = ReadEnds(array.at(placed));
        for (int32_t i = de::kFirstElement; i <= array.lastConnector(); ++i) {
            if (i == placed || std::find(list.begin(), list.end(), i) != list.end()) continue;
            uint8_t* c = array.at(i);
            if (IsElementDeleted(c) || ElementInt(c, de::kLevelId) != shapeLevel) continue;
            ConnectorEnds e = ReadEnds(c);
            if (e.x2 != p.x2 || e.y2 != p.y2) continue;
            // The twin's start must lie in the old box, with x shifted by 3 so that a start on the
            // right edge counts: for a box from 100 to 200, x from 104 to 202 is accepted.
            if (!(oldX1 < e.x1 - 3 && e.x1 - 3 < oldX2 && oldY1 <= e.y1 && e.y1 <= oldY2)) continue;
            moved.push_back({i, e});
            e.x1 = p.x1;
            e.y1 = p.y1;
            e.elbow = p.elbow;
            WriteEnds(c, e);
        }
    }
}

// The counterpart for arriving connectors: their ends go to the left edge at x - w / 2 while their
// starts stay. It too needs the shape record from before the move.
void ReattachIncoming(ElementArray& array, const uint8_t* shapeBefore, uint8_t kind, int32_t x, int32_t y, int32_t w,
                      const MoveHeader& header, std::vector<MovedConnector>& moved) {
    std::vector<int32_t> list = ShapeConnectors(shapeBefore, false, 1);
    const int32_t n = static_cast<int32_t>(list.size());
    if (n <= 0) return;
    for (int32_t c : list) moved.push_back({c, ReadEnds(array.at(c))});
    const int32_t curH = ElementInt(shapeBefore, de::kBottom) - ElementInt(shapeBefore, de::kTop);
    const int32_t g = header.gridStep;
    // Puts the elbow on the last grid multiple not past the end: step 60 and end 200 give 180,
    // while an end of 180 gives 180 itself. A step of 0 leaves the elbow alone and avoids a
    // division by zero.
    auto elbowBeforeEnd = [g](ConnectorEnds& e) {
        if (g > 0) e.elbow = g * (e.x2 / g);
    };
    // All connectors into a phi meet at one point on its left, so they need neither sorting nor
    // port heights, and twins are not looked for.
    if (kind == de::kPhiKind) {
        for (int32_t c : list) {
            ConnectorEnds e = ReadEnds(array.at(c));
            e.x2 = x - w / 2;
            e.y2 = y;
            if (e.elbow != -1 && e.elbow >= e.x2 - 15) elbowBeforeEnd(e);
            WriteEnds(array.at(c), e);
        }
        return;
    }
    // A single connector, and those into a Decision, keep this value and arrive at centre height.
    std::vector<int32_t> heights(list.size(), y);
    if (n > 1 && kind != kMoveDecisionKind) {
        SortBySide(list, array, PortSide::Incoming, y);
        std::vector<int32_t> others;
        bool anyLevel = false;
        for (int32_t c : list) {
            others.push_back(ElementInt(array.at(c), de::kTop));
            anyLevel = anyLevel || LevelConnector(others.back(), y, g);
        }
        heights = AssignPortHeights(others, y, curH, g, PortSide::Incoming);
        // For this kind, with two or three connectors of which at least one is level, a nonzero
        // value from the flags lookup drops the spread, and all arrive at y.
        if (kind == kMoveGoToKind && anyLevel && n <= 3) {
            int32_t value = 0, flagA = 0, flagB = 0;
            GetElementAssignmentFlags(ElementObjectId(shapeBefore), &value, &flagA, &flagB);
            if (value != 0) std::fill(heights.begin(), heights.end(), y);
        }
    }
    for (size_t i = 0; i < list.size(); ++i) {
        ConnectorEnds e = ReadEnds(array.at(list[i]));
        e.x2 = x - w / 2;
        e.y2 = heights[i];
        if (e.elbow != -1) {
            if (kind == kMoveDecisionKind && std::abs(e.elbow - e.x1) <= 2)
                e.elbow = e.x1;
            else if (e.elbow > e.x2 - 15)
                elbowBeforeEnd(e);
        }
        WriteEnds(array.at(list[i]), e);
    }
    const int32_t shapeLevel = ElementInt(shapeBefore, de::kLevelId);
    const int32_t oldX1 = ElementInt(shapeBefore, de::kLeft), oldX2 = ElementInt(shapeBefore, de::kRight);
    const int32_t oldY1 = ElementInt(shapeBefore, de::kTop), oldY2 = ElementInt(shapeBefore, de::kBottom);
    // Twins mirror those of the outgoing side: they share the start of a placed connector, and
    // their old end lies in the old box.
    for (int32_t placed : list) {
        const ConnectorEnds p = ReadEnds(array.at(placed));
        for (int32_t i = de::kFirstElement; i <= array.lastConnector(); ++i) {
            if (i == placed || std::find(list.begin(), list.end(), i) != list.end()) continue;
            uint8_t* c = array.at(i);
            if (IsElementDeleted(c) || ElementInt(c, de::kLevelId) != shapeLevel) continue;
            ConnectorEnds e = ReadEnds(c);
            if (e.x1 != p.x1 || e.y1 != p.y1) continue;
            // Here x is shifted the other way, to let in ends on or just before the left edge: for
            // a box from 100 to 200, x from 98 to 196 is accepted.
            if (!(oldX1 < e.x2 + 3 && e.x2 + 3 < oldX2 && oldY1 <= e.y2 && e.y2 <= oldY2)) continue;
            moved.push_back({i, e});
            e.x2 = p.x2;
            e.y2 = p.y2;
            e.elbow = p.elbow;
            WriteEnds(c, e);
        }
    }
}

// Dragging a connector changes its elbow and leaves both ends attached where they are. Returns 0
// when the index is not an element, else 1.
int32_t MoveConnector(int32_t x, int32_t y, int32_t index, HRGN* oldRegion, HRGN* newRegion) {
    ConnectorEnds before{}, after{};
    {
        ElementArray array;
        if (!array.isElement(index)) return 0;
        before = ReadEnds(array.at(index));
    }
    after = before;
    if (before.elbow == -1) {
        // A straight connector gains an elbow here. From 100 to 300, a drag to 350 puts it at 285
        // and a drag to 50 at 105. The upper limit is applied last, so on a very short connector
        // it wins over the lower one.
        after.elbow = x < before.x1 ? before.x1 + 5 : x;
        after.elbow = std::min(after.elbow, before.x2 - 15);
    } else {
        if (x > before.x1 + 8) {
            after.elbow = x;
        } else {
            // Too near the start, the elbow is held 8 past it. The exception is a connector that
            // leaves a Decision elsewhere than at its right edge: its elbow goes straight above or
            // below the start.
            after.elbow = before.x1 + 8;
            const int32_t source = FindConnectorSource(index);
            ElementArray array;
            if (source > 0 && array.isElement(source) && array.at(source)[de::kKind] == kMoveDecisionKind &&
                before.x1 != ElementInt(array.at(source), de::kRight))
                after.elbow = before.x1;
        }
        after.elbow = std::min(after.elbow, before.x2 - 18);
    }
    {
        ElementArray array;
        // The array was released in between, so the index is checked again before the write.
        if (!array.isElement(index)) return 0;
        WriteEnds(array.at(index), after);
    }
    const bool regions = oldRegion && newRegion;
    if (regions) {
        *oldRegion = *newRegion = 0;
        AddPathToRegion(oldRegion, before);
        AddPathToRegion(newRegion, after);
    }
    // When regions are asked for, the reported height is the middle of the connector, otherwise
    // the y that was passed in.
    NotifyMove(PointParam(after.elbow, regions ? (after.y1 + after.y2) / 2 : y));
    return 1;
}

// The cell and default shape sizes of the header: the grid step, then each group's width and height.
std::vector<uint32_t> HeaderSizes() {
    // The order is fixed: entry 0 is the grid step, 1 + 2 * group a width and 2 + 2 * group a
    // height. SetHeaderSizes reads it back by the same positions. The list is empty when the array
    // cannot be opened.
    std::vector<uint32_t> sizes;
    ElementArray array;
    if (!array.ok()) return sizes;
    const uint8_t* h = array.at(0);
    sizes.push_back(bytes::load_u32(h, dopt::kGridStep));
    for (int32_t group = 0; group < dopt::kGroupCount; ++group) {
        sizes.push_back(bytes::load_u32(h + dopt::GroupOffset(group), dopt::kDefaultWidth));
        sizes.push_back(bytes::load_u32(h + dopt::GroupOffset(group), dopt::kDefaultHeight));
    }
    return sizes;
}

void SetHeaderSizes(const std::vector<uint32_t>& sizes) {
    ElementArray array;
    // An empty or incomplete list is refused as a whole, so the header is not left with a mixture
    // of sizes.
    if (!array.ok() || sizes.size() != 1 + 2 * static_cast<size_t>(dopt::kGroupCount)) return;
    uint8_t* h = array.at(0);
    bytes::store_u32(h, dopt::kGridStep, sizes[0]);
    for (int32_t group = 0; group < dopt::kGroupCount; ++group) {
        bytes::store_u32(h + dopt::GroupOffset(group), dopt::kDefaultWidth, sizes[1 + 2 * static_cast<size_t>(group)]);
        bytes::store_u32(h + dopt::GroupOffset(group), dopt::kDefaultHeight, sizes[2 + 2 * static_cast<size_t>(group)]);
    }
}

// The zoom steps of each process not yet taken back: 1.1 x 0.91 is not 1 and each step rounds, so
// a step back puts the sizes from before the step where nothing has changed them since.
struct ZoomStep {
    // 1 for a step in, 0 for a step out.
    int32_t direction = 0;
    // Header sizes, as listed by HeaderSizes, on either side of the step.
    std::vector<uint32_t> before, after;
};
std::vector<std::pair<int32_t, std::vector<ZoomStep>>>& ZoomSteps() {
    static std::vector<std::pair<int32_t, std::vector<ZoomStep>>> steps;
    return steps;
}
// The returned reference holds until a further process is added, as push_back may then move the
// entries.
std::vector<ZoomStep>& ZoomStepsOf(int32_t process) {
    auto& all = ZoomSteps();
    for (auto& entry : all)
        if (entry.first == process) return entry.second;
    all.push_back({process, {}});
    return all.back().second;
}

}  // namespace

// Writes nothing if either pointer is null. Otherwise both sizes are set, to 0 when record 0 or a
// group for the kind does not exist.
void KindDefaultSize(const ElementArray& array, uint8_t kind, int32_t* w, int32_t* h) {
    if (!w || !h) return;
    *w = *h = 0;
    if (array.valid(0)) DefaultSize(array, kind, w, h);
}

// Returns one height per entry of otherY, in the same order. Except where nothing is level, the
// result depends on otherY being sorted from top to bottom, as SortBySide leaves it. Levels are y
// - s, y and y + s, where s is a third of the usable height.
std::vector<int32_t> AssignPortHeights(const std::vector<int32_t>& otherY, int32_t y, int32_t shapeHeight,
                                       int32_t gridStep, PortSide side) {
    const auto n = static_cast<int32_t>(otherY.size());
    std::vector<int32_t> heights(otherY.size(), y);
    int32_t u = shapeHeight - 4;
    // The usable height is made even: a shape 41 high leaves 37, which becomes 38 for incoming and
    // 36 for outgoing connectors; 36 gives s = 12. If too little is left, or there are no
    // connectors, all heights stay at y.
    if (u % 2 != 0) u += side == PortSide::Incoming ? 1 : -1;
    if (u <= 3 || n == 0) return heights;
    const int32_t s = u / 3;
    int32_t firstLevel = -1;
    for (int32_t i = 0; i < n && firstLevel < 0; ++i)
        if (LevelConnector(otherY[static_cast<size_t>(i)], y, gridStep)) firstLevel = i;
    auto at = [&heights](int32_t i) -> int32_t& { return heights[static_cast<size_t>(i)]; };
    if (firstLevel >= 0 && n > 3) {
        // Only the last one is level, so the others lie above. With n = 5, the first two go to y -
        // s and the other three to y.
        if (firstLevel == n - 1) {
            for (int32_t i = 0; i < n; ++i) at(i) = i < (n - 2) / 2 + 1 ? y - s : y;
        } else if (firstLevel == 0) {
            // The first is level, so nothing lies above the band around y. With n = 5, the first
            // three go to y and the last two to y + s.
            for (int32_t i = 0; i < n; ++i) at(i) = i < (n - 1) / 2 + 1 ? y : y + s;
        } else {
            for (int32_t i = 0; i < n; ++i) {
                const int32_t other = otherY[static_cast<size_t>(i)];
                at(i) = LevelConnector(other, y, gridStep) ? y : (other < y ? y - s : y + s);
            }
        }
    } else if (firstLevel >= 0) {
        // Up to three connectors, at least one of them level. A level one in the middle of three
        // gives y - s, y, y + s.
        int32_t running = y - s;
        for (int32_t i = 0; i < n; ++i) {
            if (LevelConnector(otherY[static_cast<size_t>(i)], y, gridStep)) {
                at(i) = y;
                // Of two connectors with the first level, the second would otherwise share y; the
                // extra step sends it to y + s.
                if (i == 0 && n == 2) running += s;
            } else {
                at(i) = running;
            }
            running += s;
        }
    } else if (n > 3) {
        // None is level: three even groups, with the remainder joining the last. With n = 7 and u
        // = 36, two go to y - 12, two to y and three to y + 12.
        const int32_t group = n / 3, rest = n % 3;
        int32_t height = y - u / 2 + (u - 2 * s) / 2;
        int32_t placed = 0;
        while (placed < n) {
            for (int32_t k = 0; k < group && placed < n; ++k) at(placed++) = height;
            if (n - placed > rest) height += s;
            else
                while (placed < n) at(placed++) = height;
        }
    } else {
        // Two or three connectors are spread evenly about y: with u = 36 and n = 2 the step is 18
        // and the heights are y - 9 and y + 9.
        const int32_t step = u / n;
        int32_t height = y - u / 2 + (u - step * (n - 1)) / 2;
        for (int32_t i = 0; i < n; ++i, height += step) at(i) = height;
    }
    return heights;
}

// Returns 1 if a shape of this kind may stand with its centre at (x, y), else 0, without changing
// anything. An index of -1 stands for a shape that has no record yet; otherwise the shape's own
// record is left out of the overlap test.
int32_t CheckElementPlacement(int32_t x, int32_t y, uint8_t kind, int32_t index, const LevelState& level) {
    if (kind == 2 || kind == de::kConnectorKind || kind == 9 || kind == 19) return 1;
    ElementArray array;
    if (!array.ok()) return 0;
    const MoveHeader header = ReadMoveHeader(array);
    const int32_t margin = header.gridStep / 6;
    MoveRect inner;
    if (kind == de::kActivityGroupKind) {
        // A new activity group takes its rectangle from the selection band on screen, so x and y
        // are not used; without a band it is refused.
        if (index == -1) {
            const DiagramEditorState& editor = DiagramEditor();
            if (!editor.bandShown) return 0;
            inner = {editor.band.left, editor.band.top, editor.band.right, editor.band.bottom};
        } else {
            if (!array.isElement(index)) return 0;
            const uint8_t* e = array.at(index);
            const int32_t w = ElementInt(e, de::kRight) - ElementInt(e, de::kLeft);
            const int32_t h = ElementInt(e, de::kBottom) - ElementInt(e, de::kTop);
            // Adding the full width to the left edge keeps odd sizes: 41 wide at x 100 gives 80 to
            // 121.
            inner = {x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h};
        }
    } else {
        int32_t w, h;
        DefaultSize(array, kind, &w, &h);
        inner = {x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h};
    }
    if (inner.left < 1 || inner.top < 1) return 0;
    const MoveRect outer{inner.left - margin, inner.top - margin, inner.right + margin, inner.bottom + margin};
    if (index != -1 && array.isElement(index)) {
        std::vector<uint8_t> self(array.at(index), array.at(index) + de::kBytes);
        // When the right edge moves right, each outgoing connector must still end at least the
        // margin beyond it: with a new edge at 200 and a margin of 10, an end at 210 passes and
        // one at 209 refuses.
        if (inner.right > ElementInt(self.data(), de::kRight)) {
            for (int32_t c : ShapeConnectors(self.data(), true, 2))
                if (ElementInt(array.at(c), de::kRight) - inner.right < margin) return 0;
        }
        // The same rule on the left, for the starts of the incoming connectors.
        if (inner.left < ElementInt(self.data(), de::kLeft)) {
            for (int32_t c : ShapeConnectors(self.data(), false, 2))
                if (inner.left - ElementInt(array.at(c), de::kLeft) < margin) return 0;
        }
    }
    // Shapes are stored after the last connector, so the loop starts there.
    for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
        if (i == index) continue;
        const uint8_t* e = array.at(i);
        if (IsElementDeleted(e) || ElementInt(e, de::kLevelId) != level.currentLevel) continue;
        // The comparisons are strict, so a neighbour exactly one margin away does not count as
        // met.
        const bool meets = ElementInt(e, de::kLeft) < outer.right && outer.left < ElementInt(e, de::kRight) &&
                           ElementInt(e, de::kTop) < outer.bottom && outer.top < ElementInt(e, de::kBottom);
        // Activity groups may overlap other shapes and each other, whichever of the two is being
        // placed.
        if (meets && kind != de::kActivityGroupKind && e[de::kKind] != de::kActivityGroupKind) return 0;
    }
    return 1;
}

// Returns 1 when the move is accepted and 0 when it is refused. Both region pointers must be given
// for regions to be built, and the caller must delete the handles it gets back, also after a
// refusal. All tests come before the first write, so a refused shape and its connectors keep their
// place.
int32_t MoveShape(int32_t x, int32_t y, int32_t index, HRGN* oldRegion, HRGN* newRegion, const LevelState& level) {
    const bool regions = oldRegion && newRegion;
    if (regions) *oldRegion = *newRegion = 0;
    // A copy of the record from before the move: the connector functions, the regions and the row
    // check need the old box after the record has changed.
    std::vector<uint8_t> before(static_cast<size_t>(de::kBytes));
    MoveHeader header;
    {
        ElementArray array;
        if (!array.isElement(index)) return 0;
        std::copy(array.at(index), array.at(index) + de::kBytes, before.begin());
        header = ReadMoveHeader(array);
    }
    const uint8_t kind = before[de::kKind];
    if (kind == de::kConnectorKind) return MoveConnector(x, y, index, oldRegion, newRegion);
    const int32_t g = header.gridStep;
    if (header.grid && kind != de::kActivityGroupKind && g > 0) {
        int32_t top = 0, left = 0;
        GetToolboxOffset(&top, &left);
        // Snaps to the centre of a grid cell, with cells counted from the toolbox offset: step 60,
        // offset 0 and x 130 give 60 * 2 + 30 = 150.
        x = g * ((x - left) / g) + g / 2 + left;
        y = g * ((y - top) / g) + g / 2 + top;
    }
    const int32_t curW = ElementInt(before.data(), de::kRight) - ElementInt(before.data(), de::kLeft);
    const int32_t curH = ElementInt(before.data(), de::kBottom) - ElementInt(before.data(), de::kTop);
    if (header.grid) {
        // Column rules: the role kind may not go beyond x = g, and in a design flow diagram other
        // shapes may not reach left of g. A refusal here returns without a message, unlike one
        // from the placement check.
        const bool refused = kind == kMoveRoleKind
                                 ? x > g
                                 : GetProcessDiagramType(CurrentProcessId()) == kDesignFlowDiagram && x - curW / 2 < g;
        if (refused) {
            if (regions) {
                ElementArray array;
                AddRectToRegion(newRegion, RefusedRect(array, kind, before.data(), x, y));
            }
            return 0;
        }
    }
    int32_t oldCx, oldCy;
    ShapeCentre(before.data(), &oldCx, &oldCy);
    if (regions) {
        // A group's old area is widened by its own size on each side; for other shapes it is one
        // grid cell about the old centre.
        if (kind == de::kActivityGroupKind)
            AddRectToRegion(oldRegion, {ElementInt(before.data(), de::kLeft) - curW, ElementInt(before.data(), de::kTop) - curH,
                                        ElementInt(before.data(), de::kRight) + curW,
                                        ElementInt(before.data(), de::kBottom) + curH});
        else
            AddRectToRegion(oldRegion, Around(oldCx, oldCy, g / 2, g / 2));
    }
    if (CheckElementPlacement(x, y, kind, index, level) == 0) {
        if (regions) {
            ElementArray array;
            AddRectToRegion(newRegion, RefusedRect(array, kind, before.data(), x, y));
        }
        NotifyMove(-1);
        return 0;
    }
    // For these kinds the new place is reported to the window, but the record itself is not
    // changed.
    if (kind == 2 || kind == 9 || kind == 19) {
        NotifyMove(PointParam(x, y));
        return 1;
    }
    std::vector<MovedConnector> moved;
    int32_t newTop = 0;
    {
        ElementArray array;
        if (!array.isElement(index)) return 0;
        int32_t w = curW, h = curH;
        // Other shapes take the default size of their kind at each move, not the size they had.
        // This is how new header sizes reach the shapes after a zoom.
        if (kind != de::kActivityGroupKind) DefaultSize(array, kind, &w, &h);
        if (regions) {
            AddRectToRegion(newRegion, Around(x, y, w, h));
            if (header.grid) AddRectToRegion(newRegion, Around(x, y, g / 2, g / 2));
        }
        // The connectors come first, while the shape's own record still holds its old box; the
        // record is rewritten after both calls.
        ReattachOutgoing(array, before.data(), kind, x, y, w, header, moved);
        ReattachIncoming(array, before.data(), kind, x, y, w, header, moved);
        uint8_t* e = array.at(index);
        if (kind == de::kActivityGroupKind) {
            // A group keeps its size from move to move, so an odd width must survive: 41 stays 41.
            // The other branch uses w / 2 on both sides, which turns 41 into 40.
            SetElementInt(e, de::kLeft, x - w / 2);
            SetElementInt(e, de::kTop, y - h / 2);
            SetElementInt(e, de::kRight, x - w / 2 + w);
            SetElementInt(e, de::kBottom, y - h / 2 + h);
        } else {
            SetElementInt(e, de::kLeft, x - w / 2);
            SetElementInt(e, de::kTop, y - h / 2);
            SetElementInt(e, de::kRight, x + w / 2);
            SetElementInt(e, de::kBottom, y + h / 2);
        }
        if (regions) {
            for (const MovedConnector& m : moved) {
                AddPathToRegion(oldRegion, m.before);
                AddPathToRegion(newRegion, ReadEnds(array.at(m.index)));
            }
        }
        newTop = ElementInt(e, de::kTop);
    }
    NotifyMove(PointParam(x, y));
    // Runs last, with the old and the new top, once the array is released and the window has been
    // told.
    RecheckMovedElementRow(ElementInt(before.data(), de::kTop), newTop, index);
    return 1;
}

// Moves the shapes that lie wholly inside `before` by the distance between the two bands' top left
// corners. The caller owns *unionRegion, which covers the new band and the old and new areas of
// the shapes.
void MoveShapesInBand(const RECT& before, const RECT& after, HRGN* unionRegion, const LevelState& level) {
    if (!unionRegion) return;
    *unionRegion = 0;
    AddRectToRegion(unionRegion, {after.left, after.top, after.right, after.bottom});
    const int32_t dx = after.left - before.left, dy = after.top - before.top;
    std::vector<int32_t> pending;
    {
        ElementArray array;
        if (!array.ok()) return;
        for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            if (IsElementDeleted(e) || e[de::kKind] == de::kConnectorKind) continue;
            const int32_t elementLevel = ElementInt(e, de::kLevelId);
            // At depth 1 shapes with level id 0 take part, at depth 2 those of the current level.
            if (level.levelDepth == 1 && elementLevel != 0) continue;
            if (level.levelDepth == 2 && elementLevel != level.currentLevel) continue;
            if (before.left < ElementInt(e, de::kLeft) && ElementInt(e, de::kRight) < before.right &&
                before.top < ElementInt(e, de::kTop) && ElementInt(e, de::kBottom) < before.bottom)
                pending.push_back(i);
        }
    }
    // Shapes moved together can block one another: if A moves right into the place of B, A is
    // refused until B has gone, and the next pass moves it. Only refused shapes are tried again,
    // as the distance is added to the current centre and a second move would shift a shape twice.
    bool first = true;
    for (;;) {
        std::vector<int32_t> refused;
        for (int32_t i : pending) {
            int32_t cx = 0, cy = 0;
            {
                ElementArray array;
                // An index that is no longer an element counts as neither moved nor refused, and
                // so drops out of later passes.
                if (!array.isElement(i)) continue;
                ShapeCentre(array.at(i), &cx, &cy);
            }
            HRGN oldRegion = 0, newRegion = 0;
            if (MoveShape(cx + dx, cy + dy, i, &oldRegion, &newRegion, level) == 0) refused.push_back(i);
            for (HRGN r : {oldRegion, newRegion}) {
                if (!r) continue;
                // CombineRgn copies the piece into the union, so the handles from MoveShape are
                // deleted here.
                if (*unionRegion) CombineRgn(*unionRegion, *unionRegion, r, RGN_OR);
                DeleteObject(r);
            }
        }
        // Ends when nothing is refused, or when a pass after the first moves nothing more. Each
        // further pass has fewer shapes, so the loop cannot run for ever.
        if (refused.empty() || (!first && refused.size() == pending.size())) break;
        pending.swap(refused);
        first = false;
    }
}

// Returns the first shape, in record order, whose lower quarter holds the point, or -1. The box is
// widened by 1 on each side: for a shape from 100 to 140 high, y from 131 to 141 matches. A hit in
// the upper part does not end the search.
int32_t FindShapeBottomQuarterAt(int32_t x, int32_t y) {
    ElementArray array;
    if (!array.ok()) return -1;
    for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
        const uint8_t* e = array.at(i);
        const int32_t x1 = ElementInt(e, de::kLeft), y1 = ElementInt(e, de::kTop);
        const int32_t x2 = ElementInt(e, de::kRight), y2 = ElementInt(e, de::kBottom);
        if (x < x1 - 1 || x > x2 + 1 || y < y1 - 1 || y > y2 + 1) continue;
        if (y > y2 - (y2 - y1) / 4) return i;
    }
    return -1;
}

// Any direction other than 0 zooms in. Coordinates are scaled first, then the header sizes, and
// then each shape is placed afresh with those sizes.
void ZoomDiagram(int32_t direction) {
    const float factor = direction != 0 ? 1.1f : 0.91f;
    {
        ElementArray array;
        if (!array.ok()) return;
    }
    uint8_t header[kProcessHeaderSize] = {};
    // 0 is the result on success; otherwise the header is not written back.
    if (ReadCurrentProcessHeader(header) == 0) {
        header[kProcessHeaderZoomByte] = static_cast<uint8_t>(header[kProcessHeaderZoomByte] + (direction != 0 ? 1 : -1));
        WriteCurrentProcessHeader(header);
    }
    if (HWND status = CurrentDiagram().statusBoxWindow; status && IsWindow(status)) InvalidateRect(status, nullptr, TRUE);
    {
        ElementArray array;
        if (!array.ok()) return;
        for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
            uint8_t* e = array.at(i);
            for (int32_t offset : {de::kLeft, de::kTop, de::kRight, de::kBottom})
                SetElementInt(e, offset, static_cast<int32_t>(ScaleUnsigned(static_cast<uint32_t>(ElementInt(e, offset)), factor)));
            // The marker -1 must be left out: at 0.91 it would round to 0 and give a straight
            // connector an elbow.
            if (e[de::kKind] == de::kConnectorKind && ElementInt(e, de::kElbowX) != -1)
                SetElementInt(e, de::kElbowX, RoundHalfUp(static_cast<float>(ElementInt(e, de::kElbowX)) * factor));
        }
    }
    std::vector<ZoomStep>& steps = ZoomStepsOf(CurrentProcessId());
    const std::vector<uint32_t> sizes = HeaderSizes();
    const int32_t in = direction != 0 ? 1 : 0;
    // Taken when the last step went the other way and the header still holds the sizes that step
    // left. Otherwise a width of 600 would go to 660 and come back as 601.
    if (!steps.empty() && steps.back().direction != in && steps.back().after == sizes) {
        SetHeaderSizes(steps.back().before);
        steps.pop_back();
    } else {
        ScaleDiagramHeaderSizes(factor);
        steps.push_back({in, sizes, HeaderSizes()});
    }
    // Must follow the change of header sizes, because MoveShape reads the grid step and the
    // default sizes from there.
    ReplaceDiagramShapes(CurrentDiagram().level);
    RepaintCurrentDiagram();
}

void ScaleDiagramHeaderSizes(float factor) {
    ElementArray array;
    if (!array.ok()) return;
    uint8_t* h = array.at(0);
    for (int32_t group = 0; group < dopt::kGroupCount; ++group) {
        uint8_t* gp = h + dopt::GroupOffset(group);
        bytes::store_u32(gp, dopt::kDefaultWidth, ScaleUnsigned(bytes::load_u32(gp, dopt::kDefaultWidth), factor));
        bytes::store_u32(gp, dopt::kDefaultHeight, ScaleUnsigned(bytes::load_u32(gp, dopt::kDefaultHeight), factor));
    }
    bytes::store_u32(h, dopt::kGridStep, ScaleUnsigned(bytes::load_u32(h, dopt::kGridStep), factor));
}

void ReplaceDiagramShapes(const LevelState& level) {
    // Twice: a shape refused in the first pass, its place still taken by a neighbour not yet moved,
    // fits in the second.
    for (int pass = 0; pass < 2; ++pass) {
        // The range is read once per pass and the array released again, since MoveShape opens its
        // own; each index is therefore checked before use.
        int32_t first = 0, count = 0;
        {
            ElementArray array;
            if (!array.ok()) return;
            first = array.lastConnector() + 1;
            count = array.count();
        }
        for (int32_t i = first; i < count; ++i) {
            int32_t cx = 0, cy = 0;
            {
                ElementArray array;
                if (!array.isElement(i) || IsElementDeleted(array.at(i))) continue;
                ShapeCentre(array.at(i), &cx, &cy);
            }
            // The target is the shape's own centre, yet the move still snaps it to the rescaled
            // grid, gives it the new default size and re-attaches its connectors. Null regions
            // mean there is nothing to delete.
            MoveShape(cx, cy, i, nullptr, nullptr, level);
        }
    }
}
