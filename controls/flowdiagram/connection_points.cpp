// Arrangement of a shape's connection points: each link of the shape gets a side from where its
// other object lies and from the sides the shape allows; links to an object straight across run
// straight, the others spread along their side; loops take a free side or a corner; messages
// between a shape and a life line take the shape's centre height. Only the point on the shape's
// own side of each link moves; the other end moves when its object is arranged.
#include "controls/flowdiagram/connection_points.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "controls/flowdiagram/main_view.h"

#include "platform/win32/gdi.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Places the ends of links on the outline of a diagram shape and reroutes the links to match.
// ArrangeConnectionPoints first sorts the shape's links into one list per side, judged by
// direction, allowed sides and distance, then spreads each list along its side. Loops come last
// because they look for sides those lists left empty. The points live in the shape's m_ports,
// which a link addresses by port number, and a point is written before its link is rerouted. The
// lists are indexed in kSideOrder, which also settles ties between sides.
constexpr uint16_t kSideOrder[4] = {node_side::kLeft, node_side::kRight, node_side::kTop, node_side::kBottom};

struct SideEntry {
    uint16_t linkId = 0;
    int outgoing = 0;
    double angle = 0;
    double key = 0;
};

bool isLifelineObject(const CNode* node) { return node->m_kind == shape_kind::kSequenceObject; }

POINT centreOf(const CNode* node) { return node->Centre(); }

// The common stretch of two closed ranges; found only when it exists and is not (0, 0).
bool closedOverlap(int aLow, int aHigh, int bLow, int bHigh) {
    const int low = std::max(aLow, bLow), high = std::min(aHigh, bHigh);
    return low <= high && (low != 0 || high != 0);
}

// An unknown side also gives 0, the slot of the left side, so "no side" has to be ruled out before
// the call, as enlist does.
int sideIndex(uint16_t side) {
    for (int i = 0; i < 4; ++i)
        if (kSideOrder[i] == side) return i;
    return 0;
}

// Turns an angle into an order along the side. On left and right the key is the angular distance
// from straight up, so it grows downwards: 90 gives 0, 0 and 180 give 90, 300 gives 150. On top
// and bottom it is the distance from straight left, so it grows to the right: 180 gives 0, 90 and
// 270 give 90, 0 gives 180.
double sortKey(uint16_t side, double angle) {
    if (side == node_side::kLeft || side == node_side::kRight) {
        if (angle >= 90 && angle < 270) return angle - 90;
        return angle < 90 ? 90 - angle : 450 - angle;
    }
    return std::fabs(angle - 180);
}

}  // namespace

double LinkDirectionAngle(int dx, int dy) {
    // Must precede the division by dx below; two centres on the same spot give 270.
    if (dx == 0) return dy > 0 ? 90 : 270;
    if (dy == 0) return dx > 0 ? 0 : 180;
    // The factor lies slightly under 180 / pi, so an exact diagonal gives about 44.9999, not 45.
    // Its mirror images give about 135.0001, 224.9999 and 315.0001, so SideByAngle puts all four
    // diagonals on the left or right side where the mask allows it.
    const double t = std::atan(std::fabs(static_cast<double>(dy) / dx)) * 57.29564553093965;
    if (dx > 0 && dy > 0) return t;
    if (dx < 0 && dy > 0) return 180 - t;
    if (dx < 0 && dy < 0) return 180 + t;
    return 360 - t;
}

// Each quarter includes its lower bound: 45 is top, 135 left, 225 bottom, 315 right. A forbidden
// side gives 0 rather than a neighbouring side, which leaves the choice to the distance test in
// chooseSide.
uint16_t SideByAngle(double angle, uint16_t mask) {
    if ((angle < 45 || angle >= 315) && (mask & node_side::kRight)) return node_side::kRight;
    if (angle >= 45 && angle < 135 && (mask & node_side::kTop)) return node_side::kTop;
    if (angle >= 135 && angle < 225 && (mask & node_side::kLeft)) return node_side::kLeft;
    if (angle >= 225 && angle < 315 && (mask & node_side::kBottom)) return node_side::kBottom;
    return 0;
}

std::vector<int> SplitIntoGroups(int links, int groups) {
    std::vector<int> sizes;
    // Guards the division below. Otherwise the remainder goes to the first groups: 7 links in 3
    // groups give 3, 2, 2, and 2 links in 4 groups give 1, 1, 0, 0.
    if (groups <= 0) return sizes;
    for (int g = 0; g < groups; ++g) sizes.push_back(links / groups + (g < links - groups * (links / groups) ? 1 : 0));
    return sizes;
}

void CNode::ArrangeConnectionPoints(BOOL wantRegions, HRGN* before, HRGN* after) {
    const CNodeMap* nodes = NodeMap();
    // This exit leaves before and after unwritten, even when regions were asked for.
    if (!nodes || IsLink()) return;
    CNode* const S = this;
    std::vector<uint16_t> incoming, outgoing;
    m_pView->GetLinksOf(S, &incoming, &outgoing);
    auto regionNow = [&] {
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        m_pView->AddRegion(region, S);
        for (const auto* list : {&incoming, &outgoing})
            for (uint16_t id : *list) m_pView->AddRegion(region, nodes->Find(id));
        return region;
    };
    // Has to be taken before a point moves, because the old outlines are lost once the links are
    // rerouted.
    HRGN regionBefore = wantRegions ? regionNow() : 0;

    auto reroute = [&](CNode* link) {
        link->RouteLink(nodes->Find(link->m_fromId), nodes->Find(link->m_toId));
    };
    // Finds the point of S that a link is attached to: its from port when the link leaves S, its
    // to port when it enters. A port beyond the shape's last one gives null, and callers then skip
    // the write.
    auto pointOnS = [&](CNode* link, int isOutgoing) -> POINT* {
        const uint16_t port = isOutgoing ? link->m_fromPort : link->m_toPort;
        return port <= m_lastPort && port < kConnectionPointCount ? &m_ports[port] : nullptr;
    };
    std::vector<SideEntry> sides[4];
    std::vector<CNode*> loops;
    // Straight places still to hand out per other object; enlist fills an entry at the first link
    // and the alignment loop counts it down.
    std::map<uint16_t, int> pairCounters;
    // The links between S and each other object, either way (CountLinksWith), from S's own lists.
    std::map<uint16_t, int> linksWith;
    for (uint16_t id : incoming)
        if (const CNode* link = nodes->Find(id)) ++linksWith[link->m_fromId];
    // Loops are skipped here because the incoming pass counts them.
    for (uint16_t id : outgoing)
        if (const CNode* link = nodes->Find(id); link && link->m_toId != m_id) ++linksWith[link->m_toId];
    auto countLinksWith = [&](const CNode& other) {
        if (other.m_id == m_id) return CountLinksWith(other);
        const auto found = linksWith.find(other.m_id);
        return found == linksWith.end() ? 0 : found->second;
    };
    const POINT sc = centreOf(S);

    auto chooseSide = [&](CNode* link, CNode* other, int isOutgoing, double angle, int dx, int dy) -> uint16_t {
        const uint16_t mask = isOutgoing ? m_connectRule.outSides : m_connectRule.inSides;
        // A shared stretch of height or width decides before the angle does, since such a link can
        // run straight. For objects side by side, left is also the fallback when right is not
        // allowed, and bottom likewise for top. If neither is allowed, the angle and then the
        // distance decide.
        if (OverlapY(*other, nullptr, nullptr) > 0) {
            if (dx > 0 && (mask & node_side::kRight)) return node_side::kRight;
            if (mask & node_side::kLeft) return node_side::kLeft;
        } else if (OverlapX(*other, nullptr, nullptr) > 0) {
            if (dy > 0 && (mask & node_side::kTop)) return node_side::kTop;
            if (mask & node_side::kBottom) return node_side::kBottom;
        }
        if (uint16_t side = SideByAngle(angle, mask)) return side;
        // The allowed side nearest to the other object's centre.
        const POINT* at = pointOnS(link, isOutgoing);
        const POINT p = at ? *at : sc;
        const POINT oc = centreOf(other);
        // The current point projected onto the line of each side, in kSideOrder order, so that
        // index i means the same side in foot, distance and kSideOrder.
        const POINT foot[4] = {{m_rect.left, p.y}, {m_rect.right, p.y}, {p.x, m_rect.top}, {p.x, m_rect.bottom}};
        double distance[4];
        for (int i = 0; i < 4; ++i)
            distance[i] = (mask & kSideOrder[i]) ? std::hypot(static_cast<double>(oc.x - foot[i].x), static_cast<double>(oc.y - foot[i].y))
                                                 : 99999.0;
        for (int i = 0; i < 4; ++i) {
            bool best = true;
            // An outgoing link needs a side strictly nearer than the others, while an incoming
            // link accepts a tie and takes the first in kSideOrder.
            for (int j = 0; j < 4; ++j)
                if (j != i && (isOutgoing ? distance[i] >= distance[j] : distance[i] > distance[j])) best = false;
            if (best) return kSideOrder[i];
        }
        return 0;  // an outgoing link on a tie keeps its point
    };
    auto enlist = [&](CNode* link, CNode* other, int isOutgoing) {
        if (!pairCounters.count(other->m_id)) pairCounters[other->m_id] = countLinksWith(*other);
        const POINT oc = centreOf(other);
        // Screen y grows downwards, so dy is taken the other way round to make "higher" positive
        // as LinkDirectionAngle expects.
        const int dx = oc.x - sc.x, dy = sc.y - oc.y;
        const double angle = LinkDirectionAngle(dx, dy);
        // With side 0 the link joins no list, so it is neither moved nor rerouted in this pass.
        if (const uint16_t side = chooseSide(link, other, isOutgoing, angle, dx, dy))
            sides[sideIndex(side)].push_back(SideEntry{link->m_id, isOutgoing, angle, 0});
    };

    for (uint16_t id : incoming) {
        CNode* link = nodes->Find(id);
        CNode* other = link ? nodes->Find(link->m_fromId) : nullptr;
        if (!other) continue;
        if (isLifelineObject(S) && isLifelineObject(other)) {
            reroute(link);
        } else if (isLifelineObject(other) && !isLifelineObject(S)) {
            const RECT bar = other->LifelineBar();
            // The point goes on the edge facing the bar: with bar.right at 100 and the shape's
            // centre at 150, that is the left edge. Without a common height the point stays and
            // the link is just rerouted.
            if (closedOverlap(bar.top, bar.bottom, m_rect.top, m_rect.bottom))
                if (POINT* p = pointOnS(link, 0)) *p = POINT{sc.x > bar.right ? m_rect.left : m_rect.right, sc.y};
            reroute(link);
        } else if (isLifelineObject(S) && !isLifelineObject(other)) {
            const RECT bar = LifelineBar();
            if (closedOverlap(bar.top, bar.bottom, other->m_rect.top, other->m_rect.bottom)) {
                const POINT oc = centreOf(other);
                if (POINT* p = pointOnS(link, 0)) p->y = oc.y;
                // This branch also writes a point of the other object, so that both ends of the
                // message lie at the same height and it runs level.
                if (link->m_fromPort <= other->m_lastPort && link->m_fromPort < kConnectionPointCount)
                    other->m_ports[link->m_fromPort] =
                        POINT{oc.x > bar.right ? other->m_rect.left : other->m_rect.right, oc.y};
            }
            reroute(link);
        } else if (other == S) {
            loops.push_back(link);
        } else {
            enlist(link, other, 0);
        }
    }
    for (uint16_t id : outgoing) {
        CNode* link = nodes->Find(id);
        CNode* other = link ? nodes->Find(link->m_toId) : nullptr;
        // Messages and loops are dealt with in the incoming pass; taking them here too would
        // handle a loop twice.
        if (!other || isLifelineObject(S) || isLifelineObject(other) || other == S) continue;
        enlist(link, other, 1);
    }

    for (int s = 0; s < 4; ++s) {
        const uint16_t side = kSideOrder[s];
        std::vector<SideEntry>& list = sides[s];
        const int n = static_cast<int>(list.size());
        if (n == 0) continue;
        for (SideEntry& e : list) e.key = sortKey(side, e.angle);
        // Neighbours exchanged until in order: ascending key, then ascending link id.
        for (bool swapped = true; swapped;) {
            swapped = false;
            // Links to the same object on one side have equal angles and so equal keys; the link
            // id then keeps their order the same from one arrangement to the next.
            for (int i = 0; i + 1 < n; ++i)
                if (list[i + 1].key < list[i].key || (list[i + 1].key == list[i].key && list[i + 1].linkId < list[i].linkId)) {
                    std::swap(list[i], list[i + 1]);
                    swapped = true;
                }
        }
        const bool across = side == node_side::kTop || side == node_side::kBottom;
        const int lineAt = side == node_side::kLeft ? m_rect.left
                           : side == node_side::kRight ? m_rect.right
                           : side == node_side::kTop   ? m_rect.top
                                                       : m_rect.bottom;
        const int firstCorner = across ? m_rect.left : m_rect.top;
        const int farCorner = across ? m_rect.right : m_rect.bottom;
        auto place = [&](const SideEntry& e, int along) {
            CNode* link = nodes->Find(e.linkId);
            if (!link) return;
            if (POINT* p = pointOnS(link, e.outgoing)) *p = across ? POINT{along, lineAt} : POINT{lineAt, along};
            reroute(link);
        };
        // Spreads count links, starting at list[first], over slots - 1 evenly spaced points after
        // corner. Links of one group share a point. Callers pass at least 2 slots, so there is at
        // least one group and no link is dropped.
        auto placeGroups = [&](int first, int count, int corner, int slots, int step) {
            int at = first;
            const std::vector<int> groups = SplitIntoGroups(count, slots - 1);
            for (size_t g = 0; g < groups.size(); ++g)
                for (int k = 0; k < groups[g]; ++k) place(list[at++], corner + (static_cast<int>(g) + 1) * step);
        };
        int firstAligned = -1, alignedCount = 0, p1 = 0, p2 = 0;
        for (int i = 0; i < n; ++i) {
            CNode* link = nodes->Find(list[i].linkId);
            CNode* other = link ? nodes->Find(list[i].outgoing ? link->m_toId : link->m_fromId) : nullptr;
            if (!other) continue;
            int lo = 0, hi = 0;
            const int overlap = across ? OverlapX(*other, &lo, &hi) : OverlapY(*other, &lo, &hi);
            if (overlap <= 0) continue;
            // Links in both directions count, so the step leaves a place for each. For a stretch
            // from 100 to 160 and 2 links the step is 60 / 3 = 20; k runs 2, 1 and the points are
            // 140 and 120.
            const int links = countLinksWith(*other);
            const int step = (hi - lo) / (links + 1);
            const int k = pairCounters[other->m_id]--;
            const int along = lo + k * step;
            place(list[i], along);
            if (firstAligned < 0) firstAligned = i, p1 = along;
            p2 = along;
            ++alignedCount;
        }
        if (alignedCount > 0) {
            if (firstAligned > 0) {
                // The links sorted before the first straight one share the stretch up to it, with
                // a slot per full 12 units plus one, but at least 2. With d = 50 and 7 links,
                // slots is min(8, 5) = 5 and the step 10, so groups of 2, 2, 2, 1 sit 10, 20, 30
                // and 40 past the corner.
                const int d = p1 - firstCorner;
                int m = d / 12 + 1;
                if (m == 1) m = 2;
                const int slots = std::min(firstAligned + 1, m);
                placeGroups(0, firstAligned, firstCorner, slots, d / slots);
            }
            // The straight links are taken as one unbroken run in the sorted list, so what follows
            // the run shares the stretch from p2 to the far corner.
            const int rest = n - alignedCount - firstAligned;
            if (rest > 0) {
                const int d = farCorner - p2;
                int m = d / 12 + 1;
                if (m == 1) m = 2;
                const int slots = std::min(rest + 1, m);
                placeGroups(firstAligned + alignedCount, rest, p2, slots, d / slots);
            }
        } else {
            // At most four points are used however many links there are: 6 links on a side 100
            // long give a step of 20 and groups of 2, 2, 1, 1 at 20, 40, 60 and 80.
            const int slots = std::min(n + 1, 5);
            placeGroups(0, n, firstCorner, slots, (farCorner - firstCorner) / slots);
        }
    }

    const uint16_t in = m_connectRule.inSides, out = m_connectRule.outSides;
    const int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    for (CNode* loop : loops) {
        POINT* end = pointOnS(loop, 0);
        POINT* start = pointOnS(loop, 1);
        if (!end || !start) continue;
        bool placed = false;
        for (int s = 0; s < 4 && !placed; ++s) {
            const uint16_t side = kSideOrder[s];
            // A loop needs a side without links that allows both directions, as both of its ends
            // go there.
            if (!sides[s].empty() || !(in & side) || !(out & side)) continue;
            if (side == node_side::kLeft || side == node_side::kRight) {
                const int x = side == node_side::kLeft ? L : R;
                *end = POINT{x, T + h / 3};
                *start = POINT{x, T + 2 * (h / 3)};
            } else {
                const int y = side == node_side::kTop ? T : B;
                *end = POINT{L + w / 3, y};
                *start = POINT{L + 2 * (w / 3), y};
            }
            // Marks the side as taken, so the next loop looks for another one.
            sides[s].push_back(SideEntry{loop->m_id, 0, 0, 0});
            placed = true;
        }
        if (!placed) {
            using namespace node_side;
            const POINT c = Centre();
            struct Row {
                uint16_t in, out;
                POINT e, t;
            };
            // Each row gives the side for the end, the side for the start, then both points.
            // Corner pairs come first, then opposite sides, then a single side with the points a
            // quarter of its length either way from the centre.
            const Row rows[] = {
                {kBottom, kLeft, {L + 7, B}, {L, B - 7}},         {kBottom, kRight, {R - 7, B}, {R, B - 7}},
                {kTop, kLeft, {L + 7, T}, {L, T + 7}},            {kTop, kRight, {R - 7, T}, {R, T + 7}},
                {kLeft, kTop, {L, T + 7}, {L + 7, T}},            {kLeft, kBottom, {L, B - 7}, {L + 7, B}},
                {kRight, kTop, {R, T + 7}, {R - 7, T}},           {kRight, kBottom, {R, B - 7}, {R - 7, B}},
                {kRight, kLeft, {R, B - 7}, {L, B - 7}},          {kLeft, kRight, {L, B - 7}, {R, B - 7}},
                {kTop, kBottom, {R - 7, T}, {R - 7, B}},          {kBottom, kTop, {R - 7, B}, {R - 7, T}},
                {kTop, kTop, {c.x - w / 4, T}, {c.x + w / 4, T}}, {kBottom, kBottom, {c.x - w / 4, B}, {c.x + w / 4, B}},
                {kLeft, kLeft, {L, c.y - h / 4}, {L, c.y + h / 4}}, {kRight, kRight, {R, c.y - h / 4}, {R, c.y + h / 4}},
            };
            for (const Row& row : rows)
                if ((in & row.in) && (out & row.out)) {
                    *end = row.e;
                    *start = row.t;
                    // The first fitting row wins, so with all sides allowed the end goes to the
                    // bottom and the start to the left, each 7 from the corner. If no row fits,
                    // both points stay.
                    break;
                }
        }
        loop->RouteLink(S, S);
    }

    // Both regions pass to the caller, who has to delete them. If either pointer is null, the
    // first region is deleted below and the second is not made.
    if (wantRegions && before && after) {
        *before = regionBefore;
        *after = regionNow();
    } else if (regionBefore) {
        DeleteObject(regionBefore);
    }
}
