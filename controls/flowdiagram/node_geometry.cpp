// Geometry of a diagram object: hit tests, the side a point lies on, re-fitting a shape to a new
// rectangle, where a link's ends attach and the orthogonal route between them, and the overlap and
// link count measures the arrangement of connection points uses. Rectangles hold left <= x < right
// and top <= y < bottom; divisions truncate toward zero.
#include "controls/flowdiagram/diagram_template.h"
#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/flowdiagram.h"
#include "controls/flowdiagram/main_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// How far a route runs straight out from a side, or passes clear of an end, before it turns.
constexpr int kStub = 30;

bool inRect(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

// Grows the rectangle on all sides but keeps the half-open edges: {10,10,50,30} grown by 3 takes x
// from 7 to 52.
bool inGrownRect(const RECT& r, int x, int y, int grow) {
    return inRect(x, y, r.left - grow, r.top - grow, r.right + grow, r.bottom + grow);
}

POINT rectCentre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

POINT leftMiddle(const RECT& r) { return POINT{r.left, (r.top + r.bottom) / 2}; }
POINT rightMiddle(const RECT& r) { return POINT{r.right, (r.top + r.bottom) / 2}; }
POINT topMiddle(const RECT& r) { return POINT{(r.left + r.right) / 2, r.top}; }
POINT bottomMiddle(const RECT& r) { return POINT{(r.left + r.right) / 2, r.bottom}; }

// Any value other than top, right or bottom gives the middle of the left side.
POINT middleOfSide(const RECT& r, uint16_t side) {
    switch (side) {
    case node_side::kTop: return topMiddle(r);
    case node_side::kRight: return rightMiddle(r);
    case node_side::kBottom: return bottomMiddle(r);
    default: return leftMiddle(r);
    }
}

bool isSequenceObject(const CNode* node) { return node && node->m_kind == shape_kind::kSequenceObject; }

}  // namespace

// Null for an object without a view, or whose view has no control; callers must check.
const CNodeMap* CNode::NodeMap() const {
    const CQz_FlowCtrl* control = m_pView ? m_pView->Control() : nullptr;
    return control ? &control->m_nodes : nullptr;
}

// Links are hit along their line and other objects anywhere in their rectangle. A bent route is
// tested segment by segment, a slanted line by sampling, and a level or upright line by its
// distance.
BOOL CNode::HitTest(int x, int y) const {
    if (IsLink()) {
        const int count = std::min(m_routeCount, kRoutePointCount);
        if (count > 2) {
            // Each segment becomes a box 4 wider on every side, which suits the level and upright
            // segments RouteLink produces and gives them an area to hit.
            for (int i = 0; i + 1 < count; ++i) {
                const POINT a = m_route[i], b = m_route[i + 1];
                if (inRect(x, y, std::min(a.x, b.x) - 4, std::min(a.y, b.y) - 4, std::max(a.x, b.x) + 4,
                           std::max(a.y, b.y) + 4))
                    return TRUE;
            }
            return FALSE;
        }
        if (count < 2) return FALSE;
        const POINT a = m_route[0], b = m_route[1];
        // A box round a slanted line would take in far too much, so it only rules out distant
        // points. The line is then sampled every 5 units: from (0,0) to (30,40) the length is 50,
        // the sample at t = 25 is (15,20), and a click at (18,23) hits. The length cannot be zero,
        // as both coordinates differ.
        if (a.x != b.x && a.y != b.y) {
            if (!inRect(x, y, std::min(a.x, b.x) - 4, std::min(a.y, b.y) - 4, std::max(a.x, b.x) + 4,
                        std::max(a.y, b.y) + 4))
                return FALSE;
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double length = std::sqrt(dx * dx + dy * dy);
            for (double t = 0; t <= length; t += 5) {
                const double sx = a.x + dx * t / length, sy = a.y + dy * t / length;
                if (std::fabs(x - sx) < 5 && std::fabs(y - sy) < 5) return TRUE;
            }
            return FALSE;
        }
        // For a level line this test does the work: between the ends and less than 4 away. The
        // other one then adds just the 3 units beyond the second point on the line itself. For an
        // upright line the roles are exchanged.
        const bool alongX = x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && std::abs(y - b.y) < 4;
        const bool alongY = y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y) && std::abs(x - b.x) < 4;
        return alongX || alongY;
    }
    if (inGrownRect(m_rect, x, y, 3)) return TRUE;
    // The bar of a sequence object reaches outside m_rect, so it is tested separately, with a
    // margin of 2.
    return isSequenceObject(this) && m_partCount > 1 && inGrownRect(m_parts[1].rect, x, y, 2);
}

// Always returns one of the four sides. Later tests override earlier ones, so at corners right
// wins over left, left over bottom and bottom over top. For {0,0,100,60}, (100,0) is on the right
// and (50,2) on the top; (40,30) is near no edge and goes to the nearer of left and right, here
// left. A tie goes to the left. Each test looks at one coordinate only, so the point is expected
// to lie on or near the outline.
uint16_t CNode::SideOfPoint(int x, int y) const {
    const RECT r = isSequenceObject(this) ? LifelineBar() : m_rect;
    uint16_t side = 0;
    if (std::abs(y - r.top) <= 4) side = node_side::kTop;
    if (std::abs(y - r.bottom) <= 4) side = node_side::kBottom;
    if (std::abs(x - r.left) <= 4) side = node_side::kLeft;
    if (std::abs(x - r.right) <= 4) return node_side::kRight;
    if (side) return side;
    return std::abs(x - r.right) < std::abs(x - r.left) ? node_side::kRight : node_side::kLeft;
}

// Starts from the definition's parts at their default size, centres them on the wanted rectangle,
// scales them about that centre and takes m_rect from the result. `wanted` is changed for sequence
// objects, so the caller gets back the rectangle with the old top and bottom.
void CNode::FitParts(RECT& wanted) {
    if (IsLink() || !m_resizable) return;
    // Kept because m_rect is overwritten below, while the fixed height of a sequence object and
    // the final placing of the ports need the old value.
    const RECT old = m_rect;
    const bool sequence = isSequenceObject(this);
    // Saved now because the parts are about to be replaced by those of the definition, which know
    // nothing of the bar's present length.
    const int keptBarBottom = sequence && m_partCount > 1 ? m_parts[1].rect.bottom : 0;
    // The definition's rectangle and parts centred on the wanted rectangle; an object without its
    // definition at hand re-fits the parts it has.
    const ShapeDefinition* d = m_pView ? m_pView->DefinitionOfSlot(m_shapeIndex) : nullptr;
    RECT base = d ? d->defaultRect : m_rect;
    const POINT to = rectCentre(wanted), from = rectCentre(base);
    const int mx = to.x - from.x, my = to.y - from.y;
    if (d) {
        // Reloading the parts lets each resize start from exact numbers, so repeated resizing does
        // not add up rounding errors.
        m_partCount = std::min<uint16_t>(d->primitiveCount, kShapePrimitiveCount);
        for (int i = 0; i < m_partCount; ++i) {
            const ShapePrimitive& p = d->primitives[i];
            m_parts[i] = NodePart{RECT{p.x1, p.y1, p.x2, p.y2}, p.memoryValue, p.partKind};
        }
    }
    OffsetRect(&base, mx, my);
    for (int i = 0; i < m_partCount && i < kNodePartCount; ++i) OffsetRect(&m_parts[i].rect, mx, my);
    m_rect = base;
    // A sequence object is resized in width only. Giving the wanted rectangle and the first part
    // the old top and bottom keeps the height as it was.
    if (sequence) {
        wanted.top = old.top;
        wanted.bottom = old.bottom;
        if (m_partCount > 0) {
            m_parts[0].rect.top = old.top;
            m_parts[0].rect.bottom = old.bottom;
        }
    }
    // Measured after m_rect has taken the size the parts now have, so the factors lead from that
    // size to the wanted one. An empty width or height gives factor 1 and avoids a division by
    // zero.
    const int width = m_rect.right - m_rect.left, height = m_rect.bottom - m_rect.top;
    const float sx = width ? static_cast<float>(static_cast<double>(wanted.right - wanted.left) / width) : 1.0f;
    const float sy = height ? static_cast<float>(static_cast<double>(wanted.bottom - wanted.top) / height) : 1.0f;
    const POINT c = rectCentre(wanted);
    // Multiplying alone would scale about the origin; the shift puts the centre back. With c.x =
    // 300 and sx = 2 the shift is -300, so edges at 250 and 350 become 200 and 400.
    const int shiftX = c.x - static_cast<int>(c.x * sx), shiftY = c.y - static_cast<int>(c.y * sy);
    for (int i = 0; i < m_partCount && i < kNodePartCount; ++i) {
        // The bar keeps its width; it has only been moved along with the rest, and its bottom is
        // restored further down.
        if (sequence && i == 1) continue;
        RECT& p = m_parts[i].rect;
        p.left = static_cast<int>(p.left * sx) + shiftX;
        p.right = static_cast<int>(p.right * sx) + shiftX;
        p.top = static_cast<int>(p.top * sy) + shiftY;
        p.bottom = static_cast<int>(p.bottom * sy) + shiftY;
    }
    if (m_kind == shape_kind::kGroup && m_partCount > 0) m_parts[0].rect = m_rect;
    if (m_partCount > 0) {
        RECT all = m_parts[0].rect;
        // A part may be a line stored from right to left or from bottom to top, so both of its
        // ends enter the minimum and the maximum.
        for (int i = 1; i < m_partCount && i < kNodePartCount; ++i) {
            const RECT& p = m_parts[i].rect;
            all.left = std::min({all.left, p.left, p.right});
            all.right = std::max({all.right, p.left, p.right});
            all.top = std::min({all.top, p.top, p.bottom});
            all.bottom = std::max({all.bottom, p.top, p.bottom});
        }
        m_rect = all;
    }
    // The outline is widened by half its height at each end: {100,100,200,140} has a half of 20
    // and becomes {80,100,220,140}. This comes before the ports are placed, so that they sit on
    // the widened outline.
    if (m_kind == shape_kind::kActivity && m_partCount == 4) {
        const int half = (m_rect.bottom - m_rect.top) / 2;
        m_rect.left -= half;
        m_rect.right += half;
    }
    if (sequence) {
        if (m_partCount > 0) {
            m_rect = RECT{m_parts[0].rect.left, old.top, m_parts[0].rect.right, old.bottom};
            m_parts[0].rect.top = old.top;
            m_parts[0].rect.bottom = old.bottom;
        }
        // Returns without moving the ports: RouteLink takes the x of a link's end from the bar for
        // sequence objects.
        if (m_partCount > 1) m_parts[1].rect.bottom = keptBarBottom;
        return;
    }
    KeepPortsOnSides(old, m_rect);
}

// Carries each port from a side of the old rectangle to the same side of the new one. Sides are
// tried in the order left, top, right, bottom, and the first match within 2 wins, so a port at a
// corner follows just one side.
void CNode::KeepPortsOnSides(const RECT& old, const RECT& now) {
    for (int i = 0; i <= m_lastPort && i < kConnectionPointCount; ++i) {
        POINT& p = m_ports[i];
        if (std::abs(p.x - old.left) <= 2) p.x = now.left;
        else if (std::abs(p.y - old.top) <= 2) p.y = now.top;
        else if (std::abs(p.x - old.right) <= 2) p.x = now.right;
        else if (std::abs(p.y - old.bottom) <= 2) p.y = now.bottom;
        // The coordinate along the side is not scaled, so a smaller rectangle can leave a port
        // outside; it then goes to the middle in that direction. Shrinking {0,0,200,100} to
        // {0,0,100,40} moves a port from (200,80) to x = 100, and y = 80 is past the bottom, so it
        // becomes 20.
        if (!inGrownRect(now, p.x, p.y, 2)) {
            if (p.y < now.top || p.y > now.bottom) p.y = (now.top + now.bottom) / 2;
            if (p.x < now.left || p.x > now.right) p.x = (now.left + now.right) / 2;
        }
    }
}

// Ties the route's ends to the ports again without choosing a new route; the bends stay where they
// are except for the ones next to the ends. Nothing happens if an end is missing, a port index is
// out of range or the route has fewer than two points.
void CNode::FollowEnds(const CNode* source, const CNode* target) {
    if (!source || !target || m_routeCount < 2 || m_routeCount > kRoutePointCount) return;
    if (m_fromPort > source->m_lastPort || m_toPort > target->m_lastPort) return;
    const int last = m_routeCount - 1;
    // Keeps the end segment level or upright by moving the next point along the coordinate it
    // shared with the end. With a route of (0,0), (50,0), (50,40), (90,40) and the start moved to
    // (0,10), the second point becomes (50,10).
    auto follow = [](POINT& next, POINT old, POINT moved) {
        if (next.x == old.x) next.x = moved.x;
        if (next.y == old.y) next.y = moved.y;
    };
    const POINT start = source->m_ports[m_fromPort], end = target->m_ports[m_toPort];
    // Must run before the end itself is overwritten, since it compares with the old end. With only
    // two points there is no bend to carry along.
    if (last > 1) follow(m_route[1], m_route[0], start);
    m_route[0] = start;
    if (last > 1) follow(m_route[last - 1], m_route[last], end);
    m_route[last] = end;
}

// Chooses the side each end attaches to from the position of the two centres and the sides the
// objects allow, moves the two ports to the middle of those sides and routes the link. With a
// sequence object at either end the ports keep their places, apart from the levelling below.
void CNode::PlaceLinkEnds(CNode* source, CNode* target) {
    if (!source || !target || !IsLink()) return;
    if (m_fromPort > source->m_lastPort || m_toPort > target->m_lastPort) return;
    POINT start = source->m_ports[m_fromPort], end = target->m_ports[m_toPort];
    const bool sequenceEnd = isSequenceObject(source) || isSequenceObject(target);
    if (!sequenceEnd) {
        const RECT& s = source->m_rect;
        const RECT& t = target->m_rect;
        const POINT sc = rectCentre(s), tc = rectCentre(t);
        const int dx = tc.x - sc.x, dy = tc.y - sc.y;
        const uint16_t out = source->m_connectRule.outSides, in = target->m_connectRule.inSides;
        auto allows = [](uint16_t mask, uint16_t side) { return (mask & side) != 0; };
        uint16_t from = 0, to = 0;
        // The larger distance decides the main direction, and a tie counts as horizontal. From
        // centre (100,100) to (140,300), dx is 40 and dy 200, so the link prefers to leave at the
        // bottom and arrive at the top.
        const bool vertical = std::abs(dx) < std::abs(dy);
        if (vertical) {
            if (dy < 0 && allows(out, node_side::kTop)) from = node_side::kTop;
            else if (dy >= 0 && allows(out, node_side::kBottom)) from = node_side::kBottom;
            else {
                // The preferred side is not allowed, so the sides across the main direction are
                // tried, the one nearer the other object first.
                const uint16_t toward = dx < 0 ? node_side::kLeft : node_side::kRight;
                const uint16_t away = dx < 0 ? node_side::kRight : node_side::kLeft;
                from = allows(out, toward) ? toward : allows(out, away) ? away : 0;
            }
            if (dy < 0 && allows(in, node_side::kBottom)) to = node_side::kBottom;
            else if (dy >= 0 && allows(in, node_side::kTop)) to = node_side::kTop;
            else {
                // The target looks back at the source, so the sides are reversed: a target lying
                // to the right has its left side facing the source.
                const uint16_t facing = dx >= 0 ? node_side::kLeft : node_side::kRight;
                const uint16_t other = dx >= 0 ? node_side::kRight : node_side::kLeft;
                to = allows(in, facing) ? facing : allows(in, other) ? other : 0;
            }
        } else {
            if (dx < 0 && allows(out, node_side::kLeft)) from = node_side::kLeft;
            else if (dx >= 0 && allows(out, node_side::kRight)) from = node_side::kRight;
            else {
                const uint16_t toward = dy < 0 ? node_side::kTop : node_side::kBottom;
                const uint16_t away = dy < 0 ? node_side::kBottom : node_side::kTop;
                from = allows(out, toward) ? toward : allows(out, away) ? away : 0;
            }
            if (dx < 0 && allows(in, node_side::kRight)) to = node_side::kRight;
            else if (dx >= 0 && allows(in, node_side::kLeft)) to = node_side::kLeft;
            else {
                const uint16_t facing = dy >= 0 ? node_side::kTop : node_side::kBottom;
                const uint16_t other = dy >= 0 ? node_side::kBottom : node_side::kTop;
                to = allows(in, facing) ? facing : allows(in, other) ? other : 0;
            }
        }
        // Still unchosen: the first side the object allows; with none allowed, the middle of the
        // side that faces the other object, so the end is always a defined point.
        const uint16_t order[4] = {node_side::kLeft, node_side::kRight, node_side::kTop, node_side::kBottom};
        // By this time only the side turned away from the other object is still untried, so this
        // finds that side or nothing.
        auto firstAllowed = [&](uint16_t mask) -> uint16_t {
            for (uint16_t side : order)
                if (allows(mask, side)) return side;
            return 0;
        };
        if (!from) from = firstAllowed(out);
        if (!from) from = vertical ? (dy < 0 ? node_side::kTop : node_side::kBottom) : (dx < 0 ? node_side::kLeft : node_side::kRight);
        if (!to) to = firstAllowed(in);
        if (!to) to = vertical ? (dy < 0 ? node_side::kBottom : node_side::kTop) : (dx < 0 ? node_side::kRight : node_side::kLeft);
        start = middleOfSide(s, from);
        end = middleOfSide(t, to);
    }
    // A link between two different sequence objects runs level, so the target's end takes the
    // height of the source's.
    if (isSequenceObject(source) && isSequenceObject(target) && source != target) end.y = start.y;
    // The ports must be stored before the call below, because RouteLink reads its ends from the
    // objects and not from this method.
    source->m_ports[m_fromPort] = start;
    target->m_ports[m_toPort] = end;
    RouteLink(source, target);
}

// Builds the route in three steps: find the two ends and their sides, add bends according to that
// pair of sides, then store the points and lay the texts out along them. The objects are only
// read; an end shifted to a lifeline bar goes into the route but not back into the port.
void CNode::RouteLink(const CNode* source, const CNode* target) {
    if (!source || !target || !IsLink()) return;
    if (m_fromPort > source->m_lastPort || m_toPort > target->m_lastPort) return;
    int sx = source->m_ports[m_fromPort].x, sy = source->m_ports[m_fromPort].y;
    int ex = target->m_ports[m_toPort].x, ey = target->m_ports[m_toPort].y;
    uint16_t s = source->SideOfPoint(sx, sy), e = target->SideOfPoint(ex, ey);
    if (isSequenceObject(source)) {
        const RECT bar = source->LifelineBar();
        // The end attaches to the side of the bar that faces the other object. Equal left edges
        // count as facing right, so a link from an object to itself leaves and arrives on the
        // right.
        if (source->m_rect.left <= target->m_rect.left) sx = bar.right, s = node_side::kRight;
        else sx = bar.left, s = node_side::kLeft;
    }
    if (isSequenceObject(target)) {
        const RECT bar = target->LifelineBar();
        if (target->m_rect.left <= source->m_rect.left) ex = bar.right, e = node_side::kRight;
        else ex = bar.left, e = node_side::kLeft;
    }
    // Repeated from PlaceLinkEnds because MoveNode and others call this method directly, when the
    // ports may no longer be level.
    if (isSequenceObject(source) && isSequenceObject(target) && source != target) ey = sy;
    const POINT S{sx, sy}, E{ex, ey};
    const int srcW = source->m_rect.right - source->m_rect.left, srcH = source->m_rect.bottom - source->m_rect.top;
    const int tgtW = target->m_rect.right - target->m_rect.left;
    std::vector<POINT> route{S};
    bool direct = m_textAlongLink != 0;
    bool listed = true;
    // Adds just the bends; the start is already in the list and the end is appended after the
    // switch.
    auto via = [&](std::initializer_list<POINT> points) { route.insert(route.end(), points); };
    using namespace node_side;
    if (!direct) {
        const int ady = std::abs(sy - ey), adx = std::abs(sx - ex);
        // The height at which a route crosses between ends that face away from each other:
        // halfway, or one source height below the start when they are nearly level. From 100 to
        // 200 it is 150; from 100 to 104 with a source 60 high it is 160.
        const int levelY = std::abs(ey - sy) >= 10 ? sy + (ey - sy) / 2 : sy + srcH;
        // Packs both sides into one value, the source's first, so each of the sixteen pairs has
        // its own case. The cases share a pattern: one or two bends when the target lies where the
        // side points, and otherwise a detour that leaves each end by the stub distance.
        switch (s * 16 + e) {
        case kLeft * 16 + kLeft:
            // Nearly level ends would make the line run back over itself, so the route goes round
            // below by the source's height.
            if (ady < 10) via({{sx - kStub, sy}, {sx - kStub, sy + srcH}, {ex - kStub, sy + srcH}, {ex - kStub, ey}});
            else {
                // One upright line left of both ends serves them both: (100,50) to (160,200) takes
                // x = 70 and bends at (70,50) and (70,200).
                const int x = std::min(sx, ex) - kStub;
                via({{x, sy}, {x, ey}});
            }
            break;
        case kLeft * 16 + kTop:
            if (ey > sy && ex < sx) via({{ex, sy}});
            else via({{sx - kStub, sy}, {sx - kStub, ey - kStub}, {ex, ey - kStub}});
            break;
        case kLeft * 16 + kRight:
            // Ends less than 3 apart in height are joined by one straight line, as bends would
            // show only as a tiny step.
            if (ady < 3 && sx > ex) direct = true;
            else if (sx >= ex) via({{ex + kStub, sy}, {ex + kStub, ey}});
            else via({{sx - kStub, sy}, {sx - kStub, levelY}, {ex + kStub, levelY}, {ex + kStub, ey}});
            break;
        case kLeft * 16 + kBottom:
            if (sx > ex && sy > ey) via({{ex, sy}});
            else via({{sx - kStub, sy}, {sx - kStub, ey + kStub}, {ex, ey + kStub}});
            break;
        case kTop * 16 + kLeft:
            if (sx < ex && sy > ey) via({{sx, ey}});
            else via({{sx, sy - kStub}, {ex - kStub, sy - kStub}, {ex - kStub, ey}});
            break;
        case kTop * 16 + kTop:
            if (adx < 10) {
                // Ends almost above each other need a way round one object, so the route steps
                // aside by the width of the target or the source.
                const int x = sx < ex ? ex - tgtW : sx - srcW;
                via({{sx, sy - kStub}, {x, sy - kStub}, {x, ey - kStub}, {ex, ey - kStub}});
            } else {
                const int y = sy > ey ? ey - kStub : sy - kStub;
                via({{sx, y}, {ex, y}});
            }
            break;
        case kTop * 16 + kRight:
            if (sx > ex && sy > ey) via({{sx, ey}});
            else via({{sx, sy - kStub}, {ex + kStub, sy - kStub}, {ex + kStub, ey}});
            break;
        case kTop * 16 + kBottom:
            if (adx < 3 && sy > ey) direct = true;
            else if (sy > ey) via({{sx, sy - kStub}, {ex, sy - kStub}});
            else {
                // The target is not above the start, so the route has to turn back. It passes
                // midway between the two ends, or, when they are less than 10 apart, one source
                // width to the right, where it does not run over itself.
                const int x = adx >= 10 ? sx + (ex - sx) / 2 : sx + srcW;
                via({{sx, sy - kStub}, {x, sy - kStub}, {x, ey + kStub}, {ex, ey + kStub}});
            }
            break;
        case kRight * 16 + kLeft:
            if (ady < 3 && sx < ex) direct = true;
            else if (sx < ex) via({{ex - kStub, sy}, {ex - kStub, ey}});
            else via({{sx + kStub, sy}, {sx + kStub, levelY}, {ex - kStub, levelY}, {ex - kStub, ey}});
            break;
        case kRight * 16 + kTop:
            if (sx < ex && sy < ey) via({{ex, sy}});
            else via({{sx + kStub, sy}, {sx + kStub, ey - kStub}, {ex, ey - kStub}});
            break;
        case kRight * 16 + kRight:
            if (ady < 10) via({{sx + kStub, sy}, {sx + kStub, sy + srcH}, {ex + kStub, sy + srcH}, {ex + kStub, ey}});
            else {
                const int x = sx <= ex ? ex + kStub : sx + kStub;
                via({{x, sy}, {x, ey}});
            }
            break;
        case kRight * 16 + kBottom:
            if (sx < ex && sy > ey) via({{ex, sy}});
            else via({{sx + kStub, sy}, {sx + kStub, ey + kStub}, {ex, ey + kStub}});
            break;
        case kBottom * 16 + kLeft:
            if (sy < ey && sx < ex) via({{sx, ey}});
            else via({{sx, sy + kStub}, {ex - kStub, sy + kStub}, {ex - kStub, ey}});
            break;
        case kBottom * 16 + kTop:
            if (adx < 3 && sy < ey) direct = true;
            else if (sy < ey) via({{sx, sy + kStub}, {ex, sy + kStub}});
            else {
                const int x = adx >= 10 ? sx + (ex - sx) / 2 : sx - srcW;
                via({{sx, sy + kStub}, {x, sy + kStub}, {x, ey - kStub}, {ex, ey - kStub}});
            }
            break;
        case kBottom * 16 + kRight:
            if (sx > ex && sy < ey) via({{sx, ey}});
            else via({{sx, sy + kStub}, {ex + kStub, sy + kStub}, {ex + kStub, ey}});
            break;
        case kBottom * 16 + kBottom:
            if (adx >= 10) {
                const int y = sy > ey ? sy + kStub : ey + kStub;
                via({{sx, y}, {ex, y}});
            } else {
                via({{sx, sy + kStub}, {sx + srcW, sy + kStub}, {sx + srcW, ey + kStub}, {ex, ey + kStub}});
            }
            break;
        default: listed = false; break;
        }
    }
    if (direct) {
        // Leaves just the start, so that the end appended below makes a line of two points.
        route.resize(1);
        m_textAlongLink = 1;
    } else if (!listed) {
        // A side the point lies on none of: the route stays as it was, its start where it is now.
        m_route[0] = S;
        for (int i = 0; i < m_textCount && i < kNodeTextCount; ++i) LayoutText(i, 100, nullptr);
        return;
    }
    route.push_back(E);
    // The longest cases add four bends, which makes six points with the two ends. m_route has to
    // hold that many, since the copy below does not check its size.
    m_routeCount = static_cast<int32_t>(route.size());
    std::copy(route.begin(), route.end(), m_route);
    // Texts are placed last because their positions depend on the route just stored.
    for (int i = 0; i < m_textCount && i < kNodeTextCount; ++i) LayoutText(i, 100, nullptr);
}

// Returns -1 for no overlap or for the object itself, leaving `from` and `to` unwritten, and 0
// when the edges just touch. Otherwise `from` and `to` receive the shared span; either may be
// null. The result is measured from the later left edge to the right edge of the object that
// starts first: spans 10 to 30 and 0 to 100 give 10 and 30, but return 90.
int CNode::OverlapX(const CNode& other, int* from, int* to) const {
    if (&other == this) return -1;
    const RECT &a = m_rect, &b = other.m_rect;
    if (a.left >= b.left && b.right >= a.left) {
        if (from) *from = a.left;
        if (to) *to = std::min(a.right, b.right);
        return b.right - a.left;
    }
    if (a.left > b.left || a.right < b.left) return -1;
    if (from) *from = b.left;
    if (to) *to = std::min(a.right, b.right);
    return a.right - b.left;
}

// The same measure as OverlapX taken from top to bottom, with the same meaning of -1 and 0.
int CNode::OverlapY(const CNode& other, int* from, int* to) const {
    if (&other == this) return -1;
    const RECT &a = m_rect, &b = other.m_rect;
    if (a.top >= b.top && b.bottom >= a.top) {
        if (from) *from = a.top;
        if (to) *to = std::min(a.bottom, b.bottom);
        return b.bottom - a.top;
    }
    if (a.top > b.top || a.bottom < b.top) return -1;
    if (from) *from = b.top;
    if (to) *to = std::min(a.bottom, b.bottom);
    return a.bottom - b.top;
}

// Counts links in both directions by going through the whole map, so its cost grows with the
// diagram. Without a map the count is 0.
int CNode::CountLinksWith(const CNode& other) const {
    const CNodeMap* nodes = NodeMap();
    if (!nodes) return 0;
    int count = 0;
    for (const auto& [id, node] : *nodes) {
        if (!node->IsLink()) continue;
        if ((node->m_fromId == m_id && node->m_toId == other.m_id) || (node->m_fromId == other.m_id && node->m_toId == m_id))
            ++count;
    }
    return count;
}

// The size of the smallest box centred on the object that holds its rectangle and its texts, so
// each direction is twice the largest distance from the centre. For {100,100,200,140} with centre
// (150,120) and a text at {80,145,220,165}, the distances are 70 and 45 and the result is 140 by
// 90.
SIZE CNode::Reach() const {
    const POINT c = Centre();
    long long x = std::max<long long>(c.x - m_rect.left, m_rect.right - c.x);
    long long y = std::max<long long>(c.y - m_rect.top, m_rect.bottom - c.y);
    for (int i = 0; i < m_textCount && i < kNodeTextCount; ++i) {
        const RECT& t = m_texts[i].rect;
        // A text without an area has no place of its own; counting its rectangle, perhaps at the
        // origin, would stretch the result for no reason.
        if (IsRectEmpty(&t)) continue;
        x = std::max({x, static_cast<long long>(c.x) - t.left, static_cast<long long>(t.right) - c.x});
        y = std::max({y, static_cast<long long>(c.y) - t.top, static_cast<long long>(t.bottom) - c.y});
    }
    // Doubled in 64 bits and capped at 1 << 30, so that the result fits a LONG even for extreme
    // coordinates.
    return SIZE{static_cast<LONG>(std::min<long long>(2 * x, 1 << 30)), static_cast<LONG>(std::min<long long>(2 * y, 1 << 30))};
}
