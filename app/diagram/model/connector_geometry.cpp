// Which shape a connector comes from and goes to, and which connectors a shape has, found again
// by geometry each time: a connector's start point lies on its source shape's rectangle and its end
// point on its target's, within small tolerances, on the same level. Coordinates are compared as
// unsigned 32-bit values, so a tolerance subtracted below zero wraps and the test fails. Also the
// limit of 60 connectors per shape side, the shape under a point, inner shapes, the shapes of an
// object, and the repaint of grid cells, connector segments and elements.
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"

#include "app/base/message_boxes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace de = diagram_element;

namespace {

constexpr uint32_t kEndTolerance = 3;        // an end just left of the target, a start just right of the source
// Tolerance of FindFirstConnectorTarget alone. For a target whose left edge is at 100, an end at
// 98 is accepted with a tolerance of 3, but with 1 the end must be at 100 or further right.
constexpr uint32_t kFirstTargetTolerance = 1;
// A repaint region that cannot be made is a shortage of drawing memory, and says so.
constexpr int32_t kRegionFailedMessage = 80;
constexpr int16_t kConnectorRepaintMargin = 6;
constexpr const char kLimitCaption[] = "BRVL";
constexpr const char kSourceLimitText[] = "Source Shape cannot have more than ";
constexpr const char kSourceLimitTail[] = " output lines";
constexpr const char kTargetLimitText[] = "Target Shape cannot have more than ";
constexpr const char kTargetLimitTail[] = " input lines";

// Reads a record field as unsigned: a coordinate of -1 becomes 4294967295 and so lies beyond an
// ordinary right or bottom edge instead of before the left one.
uint32_t U(const uint8_t* e, int32_t offset) { return static_cast<uint32_t>(ElementInt(e, offset)); }

bool SameLevel(const uint8_t* a, const uint8_t* b) { return ElementInt(a, de::kLevelId) == ElementInt(b, de::kLevelId); }

bool WithinHeight(const uint8_t* shape, uint32_t y) { return U(shape, de::kTop) <= y && y <= U(shape, de::kBottom); }

// The start point lies on the shape: strictly right of its left edge, at most on its right edge.
bool HoldsStart(const uint8_t* s, const uint8_t* c) {
    const uint32_t x = U(c, de::kLeft);
    return U(s, de::kLeft) < x && x <= U(s, de::kRight) && WithinHeight(s, U(c, de::kTop));
}

// The left edge is loosened by the tolerance and the right edge is excluded: with edges 100 and
// 200 and a tolerance of 3, x may run from 98 to 199.
bool HoldsEndWithin(const uint8_t* s, const uint8_t* c, uint32_t tolerance) {
    const uint32_t x = U(c, de::kRight);
    return U(s, de::kLeft) - tolerance < x && x < U(s, de::kRight) && WithinHeight(s, U(c, de::kBottom));
}

bool HoldsEnd(const uint8_t* s, const uint8_t* c) { return HoldsEndWithin(s, c, kEndTolerance); }
bool HoldsEndForFirst(const uint8_t* s, const uint8_t* c) { return HoldsEndWithin(s, c, kFirstTargetTolerance); }

// The shapes on the connector's level, not activity groups, that `holds` the connector's point:
// the first or the last of them; `none` when there is none.
template <typename Holds>
int32_t ShapeHoldingEnd(int32_t connector, Holds holds, bool last, int32_t none) {
    ElementArray array;
    if (!array.isElement(connector)) return none;
    const uint8_t* c = array.at(connector);
    int32_t found = none;
    for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
        const uint8_t* s = array.at(i);
        if (s[de::kKind] == de::kActivityGroupKind || !SameLevel(s, c) || !holds(s, c)) continue;
        found = i;
        // Where shapes overlap, going on to the end gives the one with the highest index and
        // stopping here the one with the lowest.
        if (!last) break;
    }
    return found;
}

// Compares the drawn line and the level but not the object reference, so the twins that
// AddTwinConnector makes, which differ from their original in that reference alone, count as the
// same.
bool SameEnds(const uint8_t* a, const uint8_t* b) {
    return U(a, de::kLeft) == U(b, de::kLeft) && U(a, de::kTop) == U(b, de::kTop) && U(a, de::kRight) == U(b, de::kRight) &&
           U(a, de::kBottom) == U(b, de::kBottom) && SameLevel(a, b);
}

// Fills the caller's list with connector indexes in array order and returns how many, stopping
// silently at the capacity. Mode 0 takes the connectors that carry an object id, mode 1 takes them
// with or without one, and mode 2 takes one of each set with the same ends. Bad arguments and
// activity groups give 0.
int32_t ListConnectorsOfShape(const uint8_t* shape, int32_t* list, int32_t capacity, int32_t mode, bool incoming) {
    if (!shape || !list || capacity <= 0 || mode < 0 || mode > 2) return 0;
    if (shape[de::kKind] == de::kActivityGroupKind) return 0;
    ElementArray array;
    if (!array.ok() || array.lastConnector() < de::kFirstElement) return 0;
    int32_t count = 0;
    for (int32_t i = de::kFirstElement; i <= array.lastConnector() && count < capacity; ++i) {
        const uint8_t* c = array.at(i);
        if (!SameLevel(c, shape)) continue;
        bool on;
        if (incoming) {
            const uint32_t x = U(c, de::kRight);
            // The tolerance is added to x rather than subtracted from the left edge, so a left
            // edge near 0 does not wrap. It also reaches one unit further than HoldsEnd: for a
            // left edge at 100, x = 97 passes here but not there.
            on = x + kEndTolerance >= U(shape, de::kLeft) && x < U(shape, de::kRight) && WithinHeight(shape, U(c, de::kBottom));
        } else {
            const uint32_t x = U(c, de::kLeft);
            // With a right edge at 200, a start at 203 is still listed, where HoldsStart stops at
            // 200.
            on = U(shape, de::kLeft) < x && x - kEndTolerance <= U(shape, de::kRight) && WithinHeight(shape, U(c, de::kTop));
        }
        if (!on) continue;
        if (mode == 0 && ElementObjectId(c) == 0) continue;
        if (mode == 2 && std::any_of(list, list + count, [&](int32_t k) { return SameEnds(array.at(k), c); })) continue;
        list[count++] = i;
    }
    return count;
}

// The connectors of the shape at the point on one side; 0 when no shape lies there.
int32_t ConnectorsAtPoint(int32_t x, int32_t y, bool incoming) {
    const int32_t shape = ShapeAtPoint(x, y);
    if (shape < 0) return 0;
    uint8_t record[de::kBytes];
    {
        ElementArray array;
        if (!array.valid(shape)) return 0;
        std::copy(array.at(shape), array.at(shape) + de::kBytes, record);
    }
    // Mode 1 counts each twin separately, so one drawn line with two twins on top of it uses three
    // places of the limit.
    return static_cast<int32_t>(ShapeConnectors(record, !incoming, 1).size());
}

void ShowLimit(uint8_t show, const char* text, const char* tail) {
    if (!show) return;
    char message[128];
    std::snprintf(message, sizeof message, "%s %d %s", text, kMaxShapeConnectors, tail);
    MessageBoxA(CurrentDiagramWindow(), message, kLimitCaption, MB_OK | MB_ICONERROR);
}

}  // namespace

// The last matching shape, or 0 for none. Index 0 cannot be a shape, since that record holds
// values of the whole diagram such as the grid step.
int32_t FindConnectorSource(int32_t connector) { return ShapeHoldingEnd(connector, HoldsStart, true, 0); }

int32_t FindConnectorTarget(int32_t connector) { return ShapeHoldingEnd(connector, HoldsEnd, true, 0); }

// Differs from FindConnectorSource in two ways: the lowest matching index wins, and a miss gives
// -1 instead of 0, so the two results must be tested differently.
int32_t FindFirstConnectorSource(int32_t connector) { return ShapeHoldingEnd(connector, HoldsStart, false, -1); }

int32_t FindFirstConnectorTarget(int32_t connector) { return ShapeHoldingEnd(connector, HoldsEndForFirst, false, -1); }

int32_t ListIncomingConnectors(const uint8_t* shape, int32_t* list, int32_t capacity, int32_t mode) {
    return ListConnectorsOfShape(shape, list, capacity, mode, true);
}

int32_t ListOutgoingConnectors(const uint8_t* shape, int32_t* list, int32_t capacity, int32_t mode) {
    return ListConnectorsOfShape(shape, list, capacity, mode, false);
}

std::vector<int32_t> ShapeConnectors(const uint8_t* shape, bool outgoing, int32_t mode) {
    int32_t room;
    {
        ElementArray array;
        if (!array.ok()) return {};
        // Room for each connector in the array, so the result is never cut short; at least 1,
        // because ListConnectorsOfShape treats a capacity of 0 as a bad argument.
        room = std::max(array.lastConnector() - de::kFirstElement + 1, 1);
    }
    std::vector<int32_t> list(static_cast<size_t>(room));
    list.resize(static_cast<size_t>(ListConnectorsOfShape(shape, list.data(), room, mode, !outgoing)));
    return list;
}

// Hit test in signed 64-bit values, so widening an edge by 1 cannot overflow. A shape from 100 to
// 200 is hit from 99 to 200. Neither level nor kind is looked at: the first shape in array order
// wins.
int32_t ShapeAtPoint(int32_t x, int32_t y) {
    ElementArray array;
    const int64_t px = x, py = y;
    for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
        const uint8_t* s = array.at(i);
        const int64_t left = ElementInt(s, de::kLeft), top = ElementInt(s, de::kTop);
        const int64_t right = ElementInt(s, de::kRight), bottom = ElementInt(s, de::kBottom);
        if (left - 1 <= px && px < right + 1 && top - 1 <= py && py < bottom + 1) return i;
    }
    return -1;
}

// Tests whether one more connector still fits: a side that already has kMaxShapeConnectors
// refuses. The source is tested first, so 1 is also the answer when both sides are full; 2 means
// the target, 0 that there is room. A point on no shape counts as 0 connectors and passes.
int32_t CheckConnectorLimits(int32_t startX, int32_t startY, int32_t endX, int32_t endY, uint8_t show) {
    if (ConnectorsAtPoint(startX, startY, false) >= kMaxShapeConnectors) {
        ShowLimit(show, kSourceLimitText, kSourceLimitTail);
        return 1;
    }
    if (ConnectorsAtPoint(endX, endY, true) >= kMaxShapeConnectors) {
        ShowLimit(show, kTargetLimitText, kTargetLimitTail);
        return 2;
    }
    return 0;
}

// Matches the elbow field because a proxy on an inner level keeps the element id of its outer
// element there. Callers pass as level the element id of the shape whose inside is searched.
int32_t FindInnerShape(int32_t outerElementId, int32_t level) {
    ElementArray array;
    for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
        const uint8_t* s = array.at(i);
        if (ElementInt(s, de::kElbowX) == outerElementId && ElementInt(s, de::kLevelId) == level) return i;
    }
    return -1;
}

int32_t FindTopLevelShapeByElementId(int32_t elementId) {
    ElementArray array;
    for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
        const uint8_t* s = array.at(i);
        if (ElementInt(s, de::kLevelId) == 0 && ElementInt(s, de::kElementId) == elementId) return i;
    }
    return -1;
}

void InvalidateGridCell(int32_t index) {
    HWND view = CurrentDiagramWindow();
    if (!view) return;
    int32_t g, x1, y1;
    {
        ElementArray array;
        if (!array.isElement(index)) return;
        g = ElementInt(array.at(0), de::kGridStep);
        x1 = ElementInt(array.at(index), de::kLeft);
        y1 = ElementInt(array.at(index), de::kTop);
    }
    if (g <= 0) return;
    int32_t top = 0, left = 0;
    GetToolboxOffset(&top, &left);
    // Rounds the left edge down to its grid cell, then turns it into a window position. With a
    // step of 20, a left edge at 47, a toolbox offset of 60 and a scroll position of 10, this
    // gives 40 + 60 - 10 + 1 = 91.
    const int32_t cellLeft = g * static_cast<int32_t>(static_cast<uint32_t>(x1) / static_cast<uint32_t>(g)) + left -
                             GetScrollPos(view, SB_HORZ) + 1;
    const int32_t cellTop = g * static_cast<int32_t>(static_cast<uint32_t>(y1) / static_cast<uint32_t>(g)) + top -
                            GetScrollPos(view, SB_VERT) + 1;
    const RECT cell{cellLeft, cellTop, cellLeft + g, cellTop + g};
    InvalidateRect(view, &cell, TRUE);
}

// Builds the box around one segment. The margin gives a horizontal or vertical line an area: (100,
// 50) to (200, 50) with margin 6 becomes 94, 44, 206, 56. The caller owns the region and must
// delete it; 0 means it could not be made.
void SegmentRegion(HRGN* region, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t margin) {
    if (!region) return;
    *region = 0;
    int32_t left = std::min(x1, x2) - margin, top = std::min(y1, y2) - margin;
    int32_t right = std::max(x1, x2) + margin, bottom = std::max(y1, y2) + margin;
    HWND view = CurrentDiagramWindow();
    RECT client{};
    if (view) GetClientRect(view, &client);
    left = std::max(left, 0);
    top = std::max(top, 0);
    // A segment wholly left of the view would end before it begins once left is raised to 0, so it
    // gets a strip one pixel wide at the edge. The same holds for one above the view.
    if (right < 0) right = 1;
    if (bottom < 0) bottom = 1;
    if (view) {
        right = std::min<int32_t>(right, client.right);
        bottom = std::min<int32_t>(bottom, client.bottom);
    }
    *region = CreateRectRgn(left, top, right, bottom);
    if (!*region) ShowCatalogError(view, kRegionFailedMessage, 0);
}

void InvalidateConnector(int32_t index) {
    HWND view = CurrentDiagramWindow();
    if (!view) return;
    int32_t x1, y1, x2, y2, elbow;
    {
        ElementArray array;
        if (!array.isElement(index) || array.at(index)[de::kKind] != de::kConnectorKind) return;
        const uint8_t* c = array.at(index);
        x1 = ElementInt(c, de::kLeft);
        y1 = ElementInt(c, de::kTop);
        x2 = ElementInt(c, de::kRight);
        y2 = ElementInt(c, de::kBottom);
        elbow = ElementInt(c, de::kElbowX);
    }
    const int32_t sx = GetScrollPos(view, SB_HORZ), sy = GetScrollPos(view, SB_VERT);
    x1 -= sx;
    x2 -= sx;
    y1 -= sy;
    y2 -= sy;
    HRGN whole = 0;
    // The first piece becomes the whole; later ones are merged into it and deleted, so one region
    // is left to free at the end.
    auto add = [&whole](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
        HRGN piece = 0;
        SegmentRegion(&piece, ax, ay, bx, by, kConnectorRepaintMargin);
        if (!piece) return;
        if (!whole) {
            whole = piece;
            return;
        }
        CombineRgn(whole, whole, piece, RGN_OR);
        DeleteObject(piece);
    };
    // An elbow of -1 marks a straight line; otherwise the line runs across to the elbow's x, up or
    // down, and across again. The test must come before the scroll position is taken off, which
    // would turn -1 into another number.
    if (elbow == -1) {
        add(x1, y1, x2, y2);
    } else {
        const int32_t ex = elbow - sx;
        add(x1, y1, ex, y1);
        add(ex, y1, ex, y2);
        add(ex, y2, x2, y2);
    }
    if (!whole) return;
    InvalidateRgn(view, whole, TRUE);
    UpdateWindow(view);
    DeleteObject(whole);
}

namespace {

// The section of the array that holds elements of the kind: connectors for kind 7, else shapes.
void ElementRangeOfKind(const ElementArray& array, int32_t kind, int32_t* first, int32_t* end) {
    if (kind == de::kConnectorKind) {
        *first = de::kFirstElement;
        *end = array.lastConnector() + 1;
    } else {
        *first = array.lastConnector() + 1;
        *end = array.count();
    }
}

// An external process is drawn as kind 3 or 5; either finds the other.
bool SameShapeKind(int32_t elementKind, int32_t kind) {
    if (elementKind == kind) return true;
    return (elementKind == 3 && kind == 5) || (elementKind == 5 && kind == 3);
}

}  // namespace

// The last match is returned, and kinds 3 and 5 stand for each other; ForEachElementOfObject wants
// the exact kind.
int32_t FindElementOfObject(int32_t objectId, int32_t kind) {
    ElementArray array;
    if (!array.ok()) return -1;
    int32_t first = 0, end = 0;
    ElementRangeOfKind(array, kind, &first, &end);
    int32_t found = -1;
    for (int32_t i = first; i < end; ++i) {
        const uint8_t* e = array.at(i);
        if (ElementObjectId(e) == objectId && SameShapeKind(e[de::kKind], kind)) found = i;
    }
    return found;
}

void ForEachElementOfObject(int32_t objectId, int32_t kind, int32_t flag) {
    // Indexes are gathered first so that the array object is gone before InvalidateElementArea
    // makes its own for each of them.
    std::vector<int32_t> matches;
    {
        ElementArray array;
        if (!array.ok()) return;
        int32_t first = 0, end = 0;
        ElementRangeOfKind(array, kind, &first, &end);
        for (int32_t i = first; i < end; ++i) {
            const uint8_t* e = array.at(i);
            if (e[de::kKind] == kind && ElementObjectId(e) == objectId) matches.push_back(i);
        }
    }
    for (int32_t index : matches) InvalidateElementArea(index, flag);
}

void InvalidateElementArea(int32_t index, int32_t flag) {
    // -1 is what FindElementOfObject returns for a miss, so its result can be passed on untested.
    if (index == -1) return;
    HWND view = CurrentDiagramWindow();
    if (!view) return;
    RECT area{};
    {
        ElementArray array;
        if (!array.isElement(index)) return;
        const uint8_t* e = array.at(index);
        // A connector drawn right to left or upwards still repaints its box.
        area.left = std::min(ElementInt(e, de::kLeft), ElementInt(e, de::kRight));
        area.right = std::max(ElementInt(e, de::kLeft), ElementInt(e, de::kRight));
        area.top = std::min(ElementInt(e, de::kTop), ElementInt(e, de::kBottom));
        area.bottom = std::max(ElementInt(e, de::kTop), ElementInt(e, de::kBottom));
        // A flag other than 0 narrows the repaint to one grid square around the centre: a box from
        // 100 to 180 has its centre at 140, so with a step of 20 the square runs from 130 to 150.
        if (flag != 0) {
            const int32_t g = ElementInt(array.at(0), de::kGridStep);
            const int32_t cx = area.left + (area.right - area.left) / 2;
            const int32_t cy = area.top + (area.bottom - area.top) / 2;
            area = RECT{cx - g / 2, cy - g / 2, cx - g / 2 + g, cy - g / 2 + g};
        }
    }
    OffsetRect(&area, -GetScrollPos(view, SB_HORZ), -GetScrollPos(view, SB_VERT));
    InvalidateRect(view, &area, TRUE);
}
