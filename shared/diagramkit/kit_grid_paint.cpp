// The grid's geometry (grid units to pixels and back, zoom), painting of cells, links and elements,
// printing by pages, the placing of link ends on the sides of their elements, link drawing as
// straight arrows or right-angled routes with rounded corners, redrawing of touched areas, and hit
// tests. Pixel coordinates are limited to +-32000 so that no sum overflows a drawing call.
#include "shared/diagramkit/kit_grid.h"

#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_element.h"
#include "shared/diagramkit/kit_labels.h"
#include "shared/diagramkit/slot_pool.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kLargestPixel = 32000.0;
// RouteCellLinks places link ends with these fractions of a row. Only the middle one survives as a
// position: 0.4 and 0.6 merely mark an end as above or below the middle until the second pass
// replaces them.
constexpr float kLevelEnd = 0.5f;
constexpr float kUpperEnd = 0.4f;
constexpr float kLowerEnd = 0.6f;
// Measured in cells, not pixels, so the catching distance of HitLink grows and shrinks with the
// zoom.
constexpr float kNearLine = 0.1f;
constexpr float kStraightRows = 0.2f;
constexpr int32_t kDecisionTypeId = 8;
constexpr int32_t kBendsAtSource = 2;
constexpr int kLinkHandleHalf = 3;

// Where the print block keeps the page geometry.
namespace print_block {
// Byte offsets of 32-bit integers. The last one starts at 22 and takes 4 bytes, hence the extent
// of 26 that PaintPage demands before it reads anything.
constexpr size_t page_width = 10;
constexpr size_t page_height = 14;
constexpr size_t page_rows = 18;
constexpr size_t page_columns = 22;
constexpr size_t extent = 26;
}  // namespace print_block

// The value is clamped while still a double, because converting one beyond the int32_t range would
// be undefined. The cast then drops the fraction towards zero: 12.9 gives 12 and -12.9 gives -12.
int32_t LimitPixel(double value) { return static_cast<int32_t>(std::clamp(value, -kLargestPixel, kLargestPixel)); }

// Copies the pointers out, so a caller can go on using the items after the list object itself is
// gone. A null list counts as an empty one, and the vector owns nothing.
template <class T>
std::vector<T*> ListItems(const CSlotList* list) {
    std::vector<T*> out;
    if (list == nullptr) return out;
    for (int32_t i = 0; i < list->count(); ++i) out.push_back(list->at<T>(i));
    return out;
}

// Both tests accept the limits in either order, which lets callers pass a link's ends without
// asking whether it runs up or down.
bool Between(float value, float a, float b) { return value >= std::min(a, b) && value <= std::max(a, b); }
bool StrictlyBetween(float value, float a, float b) { return value > std::min(a, b) && value < std::max(a, b); }

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// The visually shorter quarter of the circle about (cx, cy) from one point to the other (GDI arcs
// run counterclockwise as seen on the screen).
void QuarterArc(HDC dc, int cx, int cy, int radius, POINT a, POINT b) {
    // Screen y grows downwards while the angles grow counterclockwise, so y is negated.
    const double angleA = std::atan2(-(a.y - cy), a.x - cx);
    const double angleB = std::atan2(-(b.y - cy), b.x - cx);
    double sweep = angleB - angleA;
    while (sweep <= -std::numbers::pi) sweep += 2 * std::numbers::pi;
    while (sweep > std::numbers::pi) sweep -= 2 * std::numbers::pi;
    // With the sweep brought into -pi to pi, a negative one means that b to a is the short way
    // round. From the top of the circle (90 degrees) to its right side (0) the sweep is -90, so
    // the arc starts at the right side and ends at the top.
    const POINT start = sweep > 0 ? a : b, end = sweep > 0 ? b : a;
    Arc(dc, cx - radius, cy - radius, cx + radius, cy + radius, start.x, start.y, end.x, end.y);
}

// (x1, y1) -> (xb, y1) -> (xb, y2) -> (x2, y2) with quarter arcs of radius n at the two corners
// where the horizontals leave room for them.
void DrawRoundedRoute(HDC dc, int x1, int y1, int xb, int y2, int x2, int n) {
    // Without a height difference there are no corners to round, and xb plays no part.
    if (y1 == y2) {
        Line(dc, x1, y1, x2, y2);
        return;
    }
    const int down = y2 > y1 ? 1 : -1;
    // Each corner is decided by itself: with a radius of 6 and only 4 pixels before the bend, the
    // first corner stays square while the second may still be rounded.
    const bool roomBefore = xb - x1 >= n;
    const bool roomAfter = x2 - xb >= n;
    const int firstEnd = roomBefore ? xb - n : xb;
    // For (0,0) to (100,40) with the bend at 50 and radius 6, this line ends at x 44, the arc
    // about (44,6) leads to (50,6), the vertical runs down to 34, the arc about (56,34) leads to
    // (56,40), and the last line goes on from there.
    Line(dc, x1, y1, firstEnd, y1);
    const int verticalStart = roomBefore ? y1 + down * n : y1;
    if (roomBefore) QuarterArc(dc, xb - n, y1 + down * n, n, POINT{xb - n, y1}, POINT{xb, y1 + down * n});
    const int verticalEnd = roomAfter ? y2 - down * n : y2;
    Line(dc, xb, verticalStart, xb, verticalEnd);
    const int lastStart = roomAfter ? xb + n : xb;
    if (roomAfter) QuarterArc(dc, xb + n, y2 - down * n, n, POINT{xb, y2 - down * n}, POINT{xb + n, y2});
    Line(dc, lastStart, y2, x2, y2);
}

void DrawHandleSquares(HDC dc, const std::vector<POINT>& points) {
    // Stock objects belong to the system, so they are only selected and never deleted here.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    for (const POINT& p : points)
        Rectangle(dc, p.x - kLinkHandleHalf, p.y - kLinkHandleHalf, p.x + kLinkHandleHalf, p.y + kLinkHandleHalf);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void InvalidateGrown(HWND window, int x1, int y1, int x2, int y2, int grow) {
    RECT r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    // The extra pixel matters for level and upright lines, whose rectangle has no height or width:
    // an empty rectangle would invalidate nothing.
    InflateRect(&r, grow + 1, grow + 1);
    InvalidateRect(window, &r, TRUE);
}

}  // namespace

KitCellPositionF CKitGrid::PixelToCellF(int32_t x, int32_t y) const {
    return KitCellPositionF{static_cast<float>(y - originY) / static_cast<float>(cellHeight),
                            static_cast<float>(x - originX) / static_cast<float>(cellWidth)};
}

// Integer division rounds towards zero, so a pixel up to one cell left of or above the origin also
// yields index 0: with cells 20 high, -5 / 20 is 0. Where the side of the origin matters, take
// PixelToCellF and floor, as HitGridLine does.
KitCellPosition CKitGrid::PixelToCell(int32_t x, int32_t y) const {
    return KitCellPosition{(y - originY) / cellHeight, (x - originX) / cellWidth};
}

// The product is formed in double, so a distant cell reaches LimitPixel unbroken instead of
// overflowing first. Distant cells therefore collapse onto the limit.
POINT CKitGrid::CellToPixel(float row, float column) const {
    return POINT{LimitPixel(static_cast<double>(cellWidth) * column + originX),
                 LimitPixel(static_cast<double>(cellHeight) * row + originY)};
}

RECT CKitGrid::GetCellRect(int32_t row, int32_t column) const {
    const POINT topLeft = CellToPixel(static_cast<float>(row), static_cast<float>(column));
    // The size is added after the limiting, so the rectangle keeps its full width and height even
    // at the limit, where two limited corners could coincide.
    return RECT{topLeft.x, topLeft.y, topLeft.x + cellWidth, topLeft.y + cellHeight};
}

// Positive steps enlarge, negative ones shrink. Width and height stop at their own limits, so
// their ratio can change there. The minimums must stay above zero, since the cell sizes are
// divisors in the pixel conversions and the increments of the grid line loops. Links need no new
// routing, as their ends are kept in cells.
void CKitGrid::Zoom(int32_t steps) {
    cellWidth = std::clamp(cellWidth + steps * zoomStepX, minimumCellWidth, maximumCellWidth);
    cellHeight = std::clamp(cellHeight + steps * zoomStepY, minimumCellHeight, maximumCellHeight);
}

void CKitGrid::SetOrigin(int32_t x, int32_t y) {
    originX = x;
    originY = y;
}

SIZE CKitGrid::GetGridExtent() const {
    // Starting from -1 tells an empty grid from one whose only node is in row 0, which already has
    // an extent of one cell. The extent ignores the origin.
    int32_t lastRow = -1, lastColumn = -1;
    for (CKitCell* node : ListItems<CKitCell>(nodes())) {
        lastRow = std::max(lastRow, node->row);
        lastColumn = std::max(lastColumn, node->column);
    }
    if (lastRow < 0) return SIZE{0, 0};
    return SIZE{LimitPixel(static_cast<double>(lastColumn + 1) * cellWidth),
                LimitPixel(static_cast<double>(lastRow + 1) * cellHeight)};
}

// Brings the bend into the span between the link's ends, or sets it to -1, which means a straight
// line. It writes to the link, so it has to run before the bend is drawn; HitLink, GetLinkSegment
// and InvalidateLink use the value it left. A link whose target column lies left of its source
// column always ends up straight, as no bend can satisfy both limits.
void CKitGrid::SettleBend(CKitLink* link) {
    CKitLinkElement* element = link->element;
    float& bend = link->bendColumn;
    if (bend < 0 || element == nullptr) return;
    // This is also how the 0 set by RouteAllLinks becomes a real position: for a link starting at
    // column 2.8, 0 is too small, and a side position of 0.9 in source column 2 gives 2.9.
    if (bend < link->fromColumn && link->from->element != nullptr)
        bend = link->from->element->SidePosition(element, true) + static_cast<float>(link->from->column);
    if (bend > link->toColumn && link->to->element != nullptr)
        bend = link->to->element->SidePosition(element, false) + static_cast<float>(link->to->column);
    if (bend < link->fromColumn || bend > link->toColumn) bend = -1;
    // Ends at rows 1.5 and 1.6 are too close for two corners, so such a link is drawn straight.
    if (std::fabs(link->fromRow - link->toRow) < kStraightRows) bend = -1;
}

// Everything of the whole grid that labels keep clear of (the links as they are drawn, with their
// heads and rounded corners, and every element's shape), and the labels and marks of every element.
void CKitGrid::CollectLabelLayer(CKitLabelLayer& layer) {
    // Labels are weighed heavily against leaving the grid to the left or above this point.
    layer.SetTopLeft(CellToPixel(0, 0));
    // Head and radius follow the formulas of DrawLink and must change together with them, or
    // labels would keep clear of the wrong area. With cells 60 high the head is 4 pixels, plus one
    // to spare.
    const int head = std::max(cellHeight / 15, 2) + 1;
    const int radius = std::max(cellHeight / 10, 2);
    for (CKitLink* link : ListItems<CKitLink>(links())) {
        CKitLinkElement* element = link->element;
        if (element == nullptr || element->DrawsItself() || element->KitDrawsIt(link) != 1) continue;
        SettleBend(link);
        const HPEN ownPen = element->Pen();
        LOGPEN pen{};
        // GetObjectA returns exactly the size of a LOGPEN only for a plain pen; for anything else
        // a half width of 1 is assumed, which also fits the 2-pixel pen DrawLink makes. Odd widths
        // round up: 3 gives 2.
        const int halfWidth = ownPen != 0 && GetObjectA(ownPen, sizeof pen, &pen) == sizeof pen
                                  ? std::max<int>(1, (pen.lopnWidth.x + 1) / 2)
                                  : 1;
        const POINT p1 = CellToPixel(link->fromRow, link->fromColumn);
        const POINT p2 = CellToPixel(link->toRow, link->toColumn);
        // The second condition matches DrawRoundedRoute, which draws one plain line when both ends
        // fall on the same pixel row.
        if (link->bendColumn >= 0 && p1.y != p2.y) {
            const int xb = CellToPixel(0, link->bendColumn).x;
            layer.AddSegment(p1, POINT{xb, p1.y}, halfWidth);
            layer.AddSegment(POINT{xb, p1.y}, POINT{xb, p2.y}, halfWidth);
            layer.AddSegment(POINT{xb, p2.y}, p2, halfWidth);
            const int down = p2.y > p1.y ? radius : -radius;
            // The first corner lies left of the bend and the second right of it. The added 1 is
            // there because a RECT excludes its right and bottom edges.
            layer.AddArea(RECT{xb - radius, std::min(p1.y, p1.y + down), xb + 1, std::max(p1.y, p1.y + down) + 1});
            layer.AddArea(RECT{xb, std::min(p2.y, p2.y - down), xb + radius + 1, std::max(p2.y, p2.y - down) + 1});
        } else {
            layer.AddSegment(p1, p2, halfWidth);
        }
        // A square about the tip holds the head whichever way the link arrives.
        if (arrows && element->ArrowWanted(link)) layer.AddArea(RECT{p2.x - head, p2.y - head, p2.x + head + 1, p2.y + head + 1});
    }
    for (CKitGridHeader* header : ListItems<CKitGridHeader>(rowHeaders()))
        for (CKitCell* c = header->firstCell; c != nullptr; c = c->nextInRow) {
            if (c->element == nullptr) continue;
            const float row = static_cast<float>(c->row), column = static_cast<float>(c->column);
            const KitExtent e = c->element->Extent();
            const POINT a = CellToPixel(row + e.row, column + e.column);
            const POINT z = CellToPixel(row + e.row + e.height, column + e.column + e.width);
            if (z.x > a.x && z.y > a.y) layer.AddArea(RECT{a.x - 1, a.y - 1, z.x + 1, z.y + 1});
            c->element->CollectLabels(this, row, column, layer);
        }
}

void CKitGrid::Paint(HDC dc, const PAINTSTRUCT& paint) {
    // The labels of the whole grid are placed at every paint, whatever part it repaints, so that
    // each keeps its place; they are drawn last, over the cells.
    auto layer = std::make_unique<CKitLabelLayer>();
    // Has to come before the painting and the placing: it fills the layer with the obstacles and
    // labels that PlaceAndDraw works on.
    CollectLabelLayer(*layer);
    // Lent out only while the cells are painted, and cleared before the layer passes to
    // lastLabels_, which frees the layer of the previous paint.
    labels_ = layer.get();
    paintNodesAndLinks(dc, paint);
    // Cells 60 high give steps of 3 pixels and a reach of 36, so placing scales with the zoom.
    layer->PlaceAndDraw(dc, std::max(cellHeight / 20, 2), cellHeight * 3 / 5);
    labels_ = nullptr;
    lastLabels_ = std::move(layer);
}

void CKitGrid::paintNodesAndLinks(HDC dc, const PAINTSTRUCT& paint) {
    const HGDIOBJ oldPen = gridPen != 0 ? SelectObject(dc, gridPen) : 0;
    const KitCellPositionF far = PixelToCellF(paint.rcPaint.right, paint.rcPaint.bottom);
    const KitCellPositionF near = PixelToCellF(paint.rcPaint.left, paint.rcPaint.top);
    // One cell more than the touched area on each side, for drawing that reaches out of its cell.
    // With cells 100 wide and an area from x 130 to 250, near is 1.3 and far 2.5, so columns 0 to
    // 3 are visited.
    const int32_t lastRow = static_cast<int32_t>(far.row) + 1, lastColumn = static_cast<int32_t>(far.column) + 1;
    const int32_t firstRow = std::max(static_cast<int32_t>(near.row) - 1, 0);
    const int32_t firstColumn = std::max(static_cast<int32_t>(near.column) - 1, 0);
    if (gridLines) {
        const POINT first = CellToPixel(static_cast<float>(firstRow), static_cast<float>(firstColumn));
        const POINT last = CellToPixel(static_cast<float>(lastRow), static_cast<float>(lastColumn));
        for (int32_t x = first.x; x < last.x; x += cellWidth) Line(dc, x, first.y, x, last.y);
        for (int32_t y = first.y; y < last.y; y += cellHeight) Line(dc, first.x, y, last.x, y);
    }
    if (oldPen != 0) SelectObject(dc, oldPen);
    // Only columns are compared; a link in other rows is drawn too and left to the clipping.
    for (CKitLink* link : ListItems<CKitLink>(links()))
        if (link->fromColumn <= lastColumn && link->toColumn >= firstColumn) DrawLink(dc, link);
    // Nodes after links, so that elements cover the ends of their links; what they show over their
    // neighbours after every node.
    for (const bool over : {false, true})
        for (CKitGridHeader* header : ListItems<CKitGridHeader>(rowHeaders())) {
            if (header->index < firstRow) continue;
            // Stopping here relies on row headers being sorted by index, just as the inner loop
            // relies on cells being chained by rising column.
            if (header->index > lastRow) break;
            for (CKitCell* c = header->firstCell; c != nullptr && c->column <= lastColumn; c = c->nextInRow) {
                if (c->element == nullptr) continue;
                const float row = static_cast<float>(c->row), column = static_cast<float>(c->column);
                if (over) c->element->DrawOverCells(dc, this, row, column);
                else c->element->DrawInCell(dc, this, row, column);
            }
        }
}

void CKitGrid::PaintPage(HDC dc, int32_t page, bool acrossFirst) {
    // The size is checked first because the four values are read at fixed offsets. They are copied
    // out, so the block is unlocked before any painting starts.
    if (printBlock == 0 || GlobalSize(printBlock) < print_block::extent) return;
    const auto* block = static_cast<const uint8_t*>(GlobalLock(printBlock));
    if (block == nullptr) return;
    const int32_t pageWidth = bytes::load_i32(block, print_block::page_width);
    const int32_t pageHeight = bytes::load_i32(block, print_block::page_height);
    const int32_t pageRows = bytes::load_i32(block, print_block::page_rows);
    const int32_t pageColumns = bytes::load_i32(block, print_block::page_columns);
    GlobalUnlock(printBlock);
    const KitCellPosition at = KitPagePosition(page, acrossFirst, pageRows, pageColumns);
    // Printing borrows the grid's own origin and line setting; both must be put back, or the next
    // screen paint would be shifted and without lines.
    const int32_t keptX = originX, keptY = originY;
    const uint8_t keptLines = gridLines;
    // Moves the wanted page to the top left: the page in column 1 with a width of 800 puts the
    // origin at x -800.
    SetOrigin(LimitPixel(-static_cast<double>(at.column) * pageWidth), LimitPixel(-static_cast<double>(at.row) * pageHeight));
    gridLines = 0;
    PAINTSTRUCT paint{};
    paint.rcPaint = RECT{0, 0, pageWidth, pageHeight};
    Paint(dc, paint);
    SetOrigin(keptX, keptY);
    gridLines = keptLines;
}

void CKitGrid::RouteCellLinks(CKitCell* node, int32_t direction, HWND window) {
    if (node == nullptr || node->element == nullptr) return;
    // The collected list is a temporary that ends with this statement; the link pointers have been
    // copied by then.
    const std::vector<CKitLink*> cellLinks = ListItems<CKitLink>(CollectCellLinks(node, direction).get());
    if (cellLinks.empty()) return;
    // Direction 0 handles the links leaving the node and writes their from ends; another value
    // handles arriving links and writes their to ends.
    const bool outgoing = direction == 0;
    const float middle = static_cast<float>(node->row) + kLevelEnd;
    // A first pass over all links is needed, since the distance between the ends depends on which
    // kinds of link meet at this side.
    bool anyLevel = false, anyUp = false, anyDown = false;
    for (CKitLink* link : cellLinks) {
        float end = middle;
        if (link->from->row == link->to->row) {
            anyLevel = true;
        } else {
            const bool targetAbove = link->to->row < link->from->row;
            // Leaving upwards or arriving from below takes the upper end, the others the lower.
            const bool upper = outgoing ? targetAbove : !targetAbove;
            end = static_cast<float>(node->row) + (upper ? kUpperEnd : kLowerEnd);
            (upper ? anyUp : anyDown) = true;
        }
        (outgoing ? link->fromRow : link->toRow) = end;
    }
    const float spread = node->element->PortExtent(cellLinks.front()->element, direction).height;
    // Ends are spread only if different kinds meet. In row 2 with a port height of 0.4, level and
    // upward links together end at 2.5 and 2.4; upward links alone all end at 2.5.
    const float e = anyLevel || (anyUp && anyDown) ? spread * 0.25f : 0.0f;
    const float upperRow = middle - e, lowerRow = middle + e;
    const bool decision = node->element->TypeId() == kDecisionTypeId;
    for (CKitLink* link : cellLinks) {
        const KitExtent port = node->element->PortExtent(link->element, direction);
        float& endRow = outgoing ? link->fromRow : link->toRow;
        float& endColumn = outgoing ? link->fromColumn : link->toColumn;
        // Links leave at the right edge of the port and arrive at its left edge.
        endColumn = static_cast<float>(node->column) + port.column + (outgoing ? port.width : 0.0f);
        // A port without height on this element type is a single point, so its own row wins over
        // the spread.
        if (port.height == 0 && decision) endRow = static_cast<float>(node->row) + port.row;
        else if (endRow != middle) endRow = endRow > middle ? lowerRow : upperRow;
    }
    // InvalidateLink works from the ends just written, so the area the links covered before is
    // left to the caller.
    if (window != 0)
        for (CKitLink* link : cellLinks) InvalidateLink(link, window);
}

// Each node sets only its own end of a link, so both directions are run for every node. Passing no
// window keeps this from invalidating anything.
void CKitGrid::RouteAllLinks() {
    for (CKitCell* node : ListItems<CKitCell>(nodes())) {
        RouteCellLinks(node, 0, 0);
        RouteCellLinks(node, 1, 0);
    }
    // 0 is a request for a bend, not its place: SettleBend turns it into a column beside the
    // source at the next paint, or into a straight line.
    for (CKitLink* link : ListItems<CKitLink>(links()))
        if (link->element != nullptr && link->element->LinkType() == kBendsAtSource) link->bendColumn = 0;
}

void CKitGrid::DrawLink(HDC dc, CKitLink* link) {
    CKitLinkElement* element = link->element;
    if (element == nullptr) return;
    if (element->DrawsItself()) {
        element->Draw(this, dc, link->from, link->to);
        return;
    }
    if (element->KitDrawsIt(link) != 1) return;
    HBRUSH brush = CreateSolidBrush(element->colour);
    HPEN ownPen = element->Pen();
    // The element's own pen is only borrowed; just the pen made here is deleted at the end.
    HPEN madePen = ownPen == 0 ? CreatePen(PS_SOLID, 2, element->colour) : 0;
    HGDIOBJ oldPen = SelectObject(dc, ownPen != 0 ? ownPen : madePen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);

    SettleBend(link);
    const float bend = link->bendColumn;
    const POINT p1 = CellToPixel(link->fromRow, link->fromColumn);
    const POINT p2 = CellToPixel(link->toRow, link->toColumn);
    const bool arrow = arrows && element->ArrowWanted(link);
    std::vector<POINT> handles;
    if (bend >= 0) {
        const int xb = CellToPixel(0, bend).x;
        DrawRoundedRoute(dc, p1.x, p1.y, xb, p2.y, p2.x, std::max(cellHeight / 10, 2));
        const int a = std::max(cellHeight / 15, 2);
        if (arrow) {
            // After SettleBend the last stretch runs to the right, so this head needs no angle.
            const POINT head[] = {{p2.x - a, p2.y - a / 2}, {p2.x, p2.y}, {p2.x - a, p2.y + a / 2}};
            Polygon(dc, head, 3);
        }
        // Both ends and the middle of each of the three stretches.
        handles = {p1, POINT{(p1.x + xb) / 2, p1.y}, POINT{xb, (p1.y + p2.y) / 2}, POINT{(xb + p2.x) / 2, p2.y}, p2};
    } else {
        Line(dc, p1.x, p1.y, p2.x, p2.y);
        // Straight up or down: the head points the way the line runs.
        const double t = p1.x == p2.x ? (p2.y >= p1.y ? 1.57 : -1.57)
                                      : std::atan(static_cast<double>(p2.y - p1.y) / static_cast<double>(p2.x - p1.x));
        double a = std::max(cellHeight / 15, 2);
        // The arctangent covers only directions to the right, so a link running left gets a
        // negative length, which turns the head round.
        if (p2.x < p1.x) a = -a;
        // The corners lie a back from the tip and a / 2 to either side, the same shape as on a
        // bent link: their distance is a times the root of 1.25, about 1.12, at an angle whose
        // tangent is 0.5.
        const double w = std::atan(0.5);
        if (arrow) {
            const POINT head[] = {{static_cast<int>(p2.x - a * std::cos(t + w) * 1.12),
                                   static_cast<int>(p2.y - a * std::sin(t + w) * 1.12)},
                                  {p2.x, p2.y},
                                  {static_cast<int>(p2.x - a * std::cos(t - w) * 1.12),
                                   static_cast<int>(p2.y - a * std::sin(t - w) * 1.12)}};
            Polygon(dc, head, 3);
        }
        for (int quarter = 0; quarter <= 4; ++quarter)
            handles.push_back(POINT{p1.x + (p2.x - p1.x) * quarter / 4, p1.y + (p2.y - p1.y) * quarter / 4});
    }
    if (link->selected) DrawHandleSquares(dc, handles);
    // The old objects go back first, because a pen or brush must not be deleted while selected
    // into a device context.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    if (madePen != 0) DeleteObject(madePen);
}

KitSegment CKitGrid::GetLinkSegment(const CKitLink* link) const {
    if (link->bendColumn < 0)
        return KitSegment{CellToPixel(link->fromRow, link->fromColumn), CellToPixel(link->toRow, link->toColumn)};
    // A bent link is represented by its upright stretch, shortened by a sixth of a row at both
    // ends: rows 1.5 to 3.5 give about 1.67 to 3.33. The sign keeps it shortening for links that
    // run upwards.
    const float d = link->fromRow <= link->toRow ? 0.16666f : -0.16666f;
    return KitSegment{CellToPixel(link->fromRow + d, link->bendColumn), CellToPixel(link->toRow - d, link->bendColumn)};
}

void CKitGrid::InvalidateCell(const CKitCell* node, HWND window) const {
    if (window == 0 || node == nullptr) return;
    const RECT r = GetCellRect(node->row, node->column);
    InvalidateRect(window, &r, TRUE);
}

void CKitGrid::InvalidateLink(const CKitLink* link, HWND window) const {
    if (window == 0 || link == nullptr) return;
    // More than the head (a fifteenth of the cell height) and the corner radius (a tenth) need.
    const int grow = cellHeight / 6;
    const POINT from = CellToPixel(link->fromRow, link->fromColumn);
    const POINT to = CellToPixel(link->toRow, link->toColumn);
    if (link->bendColumn >= 0) {
        const POINT bendFrom = CellToPixel(link->fromRow, link->bendColumn);
        const POINT bendTo = CellToPixel(link->toRow, link->bendColumn);
        // Three narrow rectangles instead of one around the whole route spare the cells between
        // the stretches from being repainted.
        InvalidateGrown(window, from.x, from.y, bendFrom.x, bendFrom.y, grow);
        InvalidateGrown(window, bendFrom.x, bendFrom.y, bendTo.x, bendTo.y, grow);
        InvalidateGrown(window, bendTo.x, bendTo.y, to.x, to.y, grow);
        return;
    }
    // A level link has a flat box and needs the margin for its head; a slanted one gets a single
    // pixel around its box.
    InvalidateGrown(window, from.x, from.y, to.x, to.y, link->fromRow == link->toRow ? grow : 0);
}

void CKitGrid::DrawCellHandles(CKitCell* node, HWND window, bool on) {
    if (window == 0 || node == nullptr || node->element == nullptr) return;
    // Draws at once, outside a paint cycle, so the device context must be released here.
    HDC dc = GetDC(window);
    node->element->DrawHandles(dc, this, static_cast<float>(node->row), static_cast<float>(node->column), on);
    ReleaseDC(window, dc);
}

KitGridLineHit CKitGrid::HitGridLine(int32_t x, int32_t y) const {
    const KitCellPositionF at = PixelToCellF(x, y);
    KitGridLineHit hit;
    hit.row = static_cast<int32_t>(std::floor(at.row));
    hit.column = static_cast<int32_t>(std::floor(at.column));
    const float rowFraction = at.row - std::floor(at.row);
    const float columnFraction = at.column - std::floor(at.column);
    if (rowFraction < 0.05f) {
        hit.flags |= 1;
    } else if (rowFraction > 0.95f) {
        hit.flags |= 1;
        ++hit.row;
    }
    if (columnFraction < 0.05f) {
        hit.flags |= 2;
    } else if (columnFraction > 0.95f) {
        hit.flags |= 2;
        ++hit.column;
    }
    return hit;
}

// Works in cell units and returns the first match in list order, or null.
CKitLink* CKitGrid::HitLink(int32_t x, int32_t y) const {
    const KitCellPositionF at = PixelToCellF(x, y);
    const float p = at.row, q = at.column;
    for (CKitLink* link : ListItems<CKitLink>(links())) {
        if (link->element == nullptr || link->element->visible != 1) continue;
        if (link->bendColumn < 0) {
            // Level links are handled apart because the interpolation below divides by the row
            // difference.
            if (link->fromRow == link->toRow) {
                if (std::fabs(link->fromRow - p) < kNearLine && q > link->fromColumn && q < link->toColumn)
                    return link;
                continue;
            }
            if (!Between(p, link->fromRow, link->toRow)) continue;
            // The column of the line at the row of the point: from row 1, column 1 to row 3,
            // column 5, a point in row 2 is compared with column 3. The distance is taken along
            // the row, not at right angles to the line.
            const float lineColumn = link->fromColumn + (link->toColumn - link->fromColumn) * (p - link->fromRow) /
                                                            (link->toRow - link->fromRow);
            if (std::fabs(q - lineColumn) < kNearLine) return link;
            continue;
        }
        if (!Between(p, link->fromRow, link->toRow)) continue;
        const float b = link->bendColumn;
        if (std::fabs(link->fromRow - p) < kNearLine && q > link->fromColumn && q < b) return link;
        if (std::fabs(link->toRow - p) < kNearLine && q > b && q < link->toColumn) return link;
        if (std::fabs(b - q) < kNearLine && StrictlyBetween(p, link->fromRow, link->toRow)) return link;
    }
    return nullptr;
}
