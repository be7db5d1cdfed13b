// The view's link operations: make a link between the objects under two points, place each end on
// the side of its node nearest to where it was drawn, route a node's links again, and place a
// link's labels. A link end owns one connection point of its node; a refused link takes back the
// points it had appended, so a node's 201 points are only ever used by links that exist.
#include "controls/flowdiagram/main_view.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/diagram_rules.h"
#include "controls/flowdiagram/flow_control.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Takes back a connection point that was appended last.
void dropAppendedPoint(CNode* node, int index) {
    // Only the count goes down. A point that is no longer the last one stays, because removing it
    // would shift the indexes that other links hold.
    if (node && index >= 0 && index == node->m_lastPort) --node->m_lastPort;
}

bool samePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

RECT CMainView::ReferenceRect(const CNode* node) const {
    // For a sequence object with more than one part, link ends are measured against part 1 and not
    // against the whole outline.
    if (node->m_kind == shape_kind::kSequenceObject && node->m_partCount > 1) return node->m_parts[1].rect;
    return node->m_rect;
}

// Checks come first, then the end points are placed, then the host is asked, and only then is the
// link made. It returns null on every refusal. With id 0 a free id is chosen; any other id must be
// unused.
CNode* CMainView::CreateLink(int x1, int y1, int x2, int y2, int command, BOOL erase, uint16_t id, int32_t oid) {
    CQz_FlowCtrl* control = Control();
    if (!control) return nullptr;
    const int slot = SlotOfCommand(command);
    if (slot < 0) return nullptr;
    const ShapeDefinition& d = control->m_template.shapes[slot];
    if (erase && m_hWnd) {
        // The rectangle is two units larger on each side to cover the rubber line, and the scroll
        // offset turns diagram coordinates into window coordinates.
        RECT rubber{std::min(x1, x2) - 2, std::min(y1, y2) - 2, std::max(x1, x2) + 2, std::max(y1, y2) + 2};
        OffsetRect(&rubber, -m_scrollX, -m_scrollY);
        InvalidateRect(m_hWnd, &rubber, TRUE);
    }
    m_drawingMode = 0;
    if (id ? control->m_nodes.Find(id) != nullptr : NewNodeId() == 0) return nullptr;  // no id for it: nobody asked
    CNode* target = nullptr;
    CNode* source = nullptr;
    if (!HitTest(x2, y2, nullptr, &target) || !target->IsPlainNode()) return nullptr;
    if (!HitTest(x1, y1, nullptr, &source)) return nullptr;
    if (!AllowConnection(*this, *source, *target)) return nullptr;

    // A copy of the shape's flags, which the host receives by pointer. The link is built with
    // whatever it holds afterwards, and the template stays unchanged.
    ShapeKindFlags kind = d.kindFlags;
    int sourceIndex = -1, targetIndex = -1;
    // The target goes first. When a node is linked to itself, the source point may be number 5 and
    // the target point number 6; dropping 5 first would fail, since it is not the last, and it
    // would remain.
    auto takeBack = [&] {
        dropAppendedPoint(target, targetIndex);
        dropAppendedPoint(source, sourceIndex);
    };
    if (!PlaceLinkEnds(x1, y1, x2, y2, source, target, &sourceIndex, &targetIndex)) {
        takeBack();
        return nullptr;
    }
    if (!control->FireConnect(source, target, &kind)) {
        takeBack();
        return nullptr;
    }
    // The host may have taken either object away while it was asked.
    if (control->m_nodes.Find(source->m_id) != source || control->m_nodes.Find(target->m_id) != target) return nullptr;
    // These are references into the nodes' point arrays, so the correction below moves the stored
    // connection points as well as the ends of the new link.
    POINT& from = source->m_ports[sourceIndex];
    POINT& to = target->m_ports[targetIndex];
    // For a node from (100, 50) to (200, 90) the link then leaves at (150, 50) and arrives at
    // (100, 70).
    if (samePoint(from, to)) {
        // A node linked to itself: from the middle of its top to the middle of its left side.
        const RECT& t = target->m_rect;
        const RECT& s = source->m_rect;
        to = POINT{t.left, t.top + (t.bottom - t.top) / 2};
        from = POINT{s.left + (s.right - s.left) / 2, s.top};
    }
    // The id is determined again because the host ran in between and may have used up the number
    // that was free before.
    const uint16_t newId = id ? id : NewNodeId();
    if (newId == 0 || control->m_nodes.Find(newId)) {
        takeBack();
        return nullptr;
    }
    auto* link = new CNode(from, to, kind, d, this);
    link->m_id = newId;
    link->m_fromId = source->m_id;
    link->m_toId = target->m_id;
    link->m_fromPort = static_cast<uint16_t>(sourceIndex);
    link->m_toPort = static_cast<uint16_t>(targetIndex);
    link->m_modelOid = oid;
    // The link is entered in the map before its ends are spread, so that lookups by id already
    // find it.
    control->m_nodes.SetAt(newId, link);
    link->RouteLink(source, target);
    // Spreading the ends moves this link and the ends' other links: repaint where each was and is,
    // so a link the host joins without a rubber line is painted too.
    for (CNode* end : {source, target}) {
        HRGN before = 0, after = 0;
        end->ArrangeConnectionPoints(TRUE, &before, &after);
        if (before) InvalidateRegion(before);
        if (after) InvalidateRegion(after);
    }
    if (m_hWnd) UpdateWindow();
    if (source->m_kind == shape_kind::kSequenceObject || target->m_kind == shape_kind::kSequenceObject) {
        control->EqualiseLifelines();
        Invalidate(TRUE);
    }
    // The name joins the shape's name and the id, for example "Flow:12", and is set before the
    // host hears of the new link.
    link->m_name = CString(d.name) + ":" + std::to_string(newId).c_str();
    control->FireCreateNode(link);
    // The host may delete the link during the notification, so the pointer is used again only if
    // the id still leads to it.
    if (FindNode(newId) != link) return nullptr;
    if (erase) InvalidateNode(link);
    return link;
}

BOOL CMainView::PlaceLinkEnds(int x1, int y1, int x2, int y2, CNode* source, CNode* target, int* sourceIndex,
                              int* targetIndex) {
    // The end goes to the nearest side if that side is allowed. Later tests overwrite earlier
    // ones, so on a tie bottom beats top, top beats right and right beats left: in a rectangle
    // from (0, 0) to (100, 40) the point (10, 10) is equally near left and top and becomes (10,
    // 0).
    auto placeEnd = [this](CNode* node, int x, int y, uint16_t sides, int* index) {
        const RECT r = ReferenceRect(node);
        const int dL = std::abs(x - r.left), dR = std::abs(x - r.right);
        const int dT = std::abs(y - r.top), dB = std::abs(y - r.bottom);
        const bool left = sides & node_side::kLeft, right = sides & node_side::kRight;
        const bool top = sides & node_side::kTop, bottom = sides & node_side::kBottom;
        POINT at{0, 0};
        bool found = false;
        if (dL <= dR && dL <= dT && dL <= dB && left) at = POINT{r.left, y}, found = true;
        if (dR <= dL && dR <= dT && dR <= dB && right) at = POINT{r.right, y}, found = true;
        if (dT <= dB && dT <= dL && dT <= dR && top) at = POINT{x, r.top}, found = true;
        if (dB <= dT && dB <= dL && dB <= dR && bottom) at = POINT{x, r.bottom}, found = true;
        // Distance no longer matters here. In the same rectangle, with only left and bottom
        // allowed, the point (50, 5) goes to (0, 5) although the bottom is nearer.
        if (!found) {
            // The first side allowed, in the order left, right, top, bottom.
            if (left) at = POINT{r.left, y}, found = true;
            else if (right) at = POINT{r.right, y}, found = true;
            else if (top) at = POINT{x, r.top}, found = true;
            else if (bottom) at = POINT{x, r.bottom}, found = true;
        }
        if (!found) return false;  // no side takes a link: no point is written
        // A negative index asks for a new point and receives its number; an index already set
        // moves that existing point instead.
        if (*index < 0) {
            *index = node->AddPort(at);
            return *index >= 0;
        }
        if (*index > node->m_lastPort || *index >= kConnectionPointCount) return false;
        node->m_ports[*index] = at;
        return true;
    };
    if (!source || !target || !sourceIndex || !targetIndex) return FALSE;
    // The source is held to the sides for outgoing links, the target to those for incoming ones.
    // If the target fails, the source point has already been written, and undoing it is left to
    // the caller.
    if (!placeEnd(source, x1, y1, source->m_connectRule.outSides, sourceIndex)) return FALSE;
    return placeEnd(target, x2, y2, target->m_connectRule.inSides, targetIndex) ? TRUE : FALSE;
}

// A link passed as the node is ignored. The same walk over both lists serves to collect regions
// and to route, depending on the flag.
void CMainView::RerouteLinks(CNode* node, BOOL redraw) {
    CQz_FlowCtrl* control = Control();
    if (!control || !node || node->IsLink()) return;
    std::vector<uint16_t> incoming, outgoing;
    GetLinksOf(node, &incoming, &outgoing);
    HRGN before = redraw ? NodeRegion(node) : 0;
    auto route = [&](bool collect, HRGN region) {
        for (uint16_t id : incoming) {
            CNode* link = control->m_nodes.Find(id);
            if (collect) AddRegion(region, link);
            else if (CNode* source = control->m_nodes.Find(link->m_fromId)) link->RouteLink(source, node);
        }
        for (uint16_t id : outgoing) {
            CNode* link = control->m_nodes.Find(id);
            if (collect) AddRegion(region, link);
            else if (CNode* target = control->m_nodes.Find(link->m_toId)) link->RouteLink(node, target);
        }
    };
    // The old outlines must be collected before routing, because RouteLink replaces the route they
    // are computed from.
    if (redraw) route(true, before);
    route(false, 0);
    if (!redraw) return;
    HRGN after = NodeRegion(node);
    route(true, after);
    InvalidateRegion(before);
    InvalidateRegion(after);
    UpdateWindow();
}

void CMainView::RerouteAllLinks() {
    CQz_FlowCtrl* control = Control();
    if (!control) return;
    // The ids are copied and each is looked up again, so a change to the map during repainting or
    // layout cannot break the loop.
    std::vector<uint16_t> ids;
    for (const auto& [id, node] : control->m_nodes) ids.push_back(id);
    for (uint16_t id : ids) {
        CNode* node = FindNode(id);
        if (!node) continue;
        std::vector<uint16_t> incoming, outgoing;
        GetLinksOf(node, &incoming, &outgoing);
        HRGN area = NodeRegion(node);
        // Passes each existing link with the node at its other end, null if there is none, and
        // whether it comes in. A link between two nodes is routed once from each of them.
        auto each = [&](auto visit) {
            for (uint16_t linkId : incoming)
                if (CNode* link = FindNode(linkId)) visit(link, FindNode(link->m_fromId), true);
            for (uint16_t linkId : outgoing)
                if (CNode* link = FindNode(linkId)) visit(link, FindNode(link->m_toId), false);
        };
        // One region gathers the links' shapes before and after routing, so a single repaint
        // clears the old lines and draws the new ones.
        each([&](CNode* link, CNode*, bool) { AddRegion(area, link); });
        each([&](CNode* link, CNode* other, bool in) {
            if (!other) return;
            if (in) link->RouteLink(other, node);
            else link->RouteLink(node, other);
        });
        AddRegion(area, node);
        each([&](CNode* link, CNode*, bool) { AddRegion(area, link); });
        InvalidateRegion(area);
        if (m_hWnd) UpdateWindow();
        if ((node->m_kind == shape_kind::kSequenceObject || node->m_kind == shape_kind::kSwimlane) && Frame())
            Frame()->RecalcLayout(TRUE);
    }
}

// Measures the text and sets the entry's rectangle around the new position. The entry's font
// decides the direction of the box, so its angles must be set before the call.
void CMainView::PlaceTextEntry(CNode* node, int index, int x, int y) {
    if (!node || index < 0 || index >= kNodeTextCount) return;
    NodeText& entry = node->m_texts[index];
    // Measured as drawn: the font mapped for the system's character set, at the grid width's scale.
    LOGFONTA font = entry.font;
    LOGFONTA system;
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
    font.lfCharSet = system.lfCharSet;
    // With an empty face name the system chooses a font from the character set and the other
    // attributes.
    font.lfFaceName[0] = '\0';
    HDC dc = GetDC(m_hWnd);
    HFONT made = CreateFontIndirectA(&font);
    HGDIOBJ old = SelectObject(dc, made);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1440, 1440, nullptr);
    // The division is done in whole numbers, so grid widths from 10 to 19 share one scale: 1440
    // logical units become 144 pixels, and a text 500 units wide measures 50.
    const int z = (m_gridWidth / 10) * 144;
    SetViewportExtEx(dc, z, z, nullptr);
    RECT box{0, 0, 0, 0};
    // DT_CALCRECT only computes the size and draws nothing. The rectangle is then converted to
    // pixels as two points, its top left and bottom right corners.
    DrawTextA(dc, entry.text, entry.text.GetLength(), &box, DT_CALCRECT | DT_EXPANDTABS);
    LPtoDP(dc, reinterpret_cast<POINT*>(&box), 2);
    // The old font goes back first, because a font must not be deleted while it is selected in a
    // device context.
    SelectObject(dc, old);
    DeleteObject(made);
    ReleaseDC(m_hWnd, dc);
    const int w = box.right - box.left, h = box.bottom - box.top;
    if (node->IsLink() && node->m_textAlongLink) {
        // The rectangle keeps its size and moves by the difference to the old position, which is
        // why entry.x and entry.y are updated only at the end.
        OffsetRect(&entry.rect, x - entry.x, y - entry.y);
    } else if (entry.font.lfEscapement == 0 && entry.font.lfOrientation == 0) {
        entry.rect = RECT{x, y, x + w, y + h};
    } else {
        // Width and height change places and the text runs upwards from y: 60 wide and 12 high at
        // (100, 200) gives the rectangle from (100, 140) to (112, 200).
        entry.rect = RECT{x, y - w, x + h, y};  // turned by 90 degrees
    }
    entry.x = x;
    entry.y = y;
}

// Moves p to the label's distance from the link. Although the method is const, it also sets the
// angles of the label's font in the case of axis-parallel segments. FALSE leaves both p and the
// font untouched.
BOOL CMainView::SnapLinkLabel(CNode* link, int index, POINT* p) const {
    if (!link || !p || index < 0 || index >= kNodeTextCount || link->m_routeCount < 2) return FALSE;
    NodeText& entry = link->m_texts[index];
    const double d = entry.height;  // the label's distance from its link
    if (link->m_textAlongLink) {
        const POINT a = link->m_route[0], b = link->m_route[1];
        if (a.x == b.x) {
            // A vertical line has no slope: the label keeps its distance beside it.
            p->x = static_cast<LONG>(a.x - d);
            return TRUE;
        }
        double m = static_cast<double>(b.y - a.y) / (b.x - a.x);
        // The perpendicular has slope -1 / m, so a horizontal line is treated as very slightly
        // inclined to avoid dividing by zero.
        if (m == 0) m = 0.001;
        const double k = -1 / m;
        const double angle = std::atan(k);
        const double c = a.y - m * a.x;
        // The foot of the perpendicular from p, from which the label is set off by d. For a line
        // from (0, 0) to (100, 100), p at (60, 20) and d 10, the foot is (40, 40) and the label
        // goes to (32, 47). The cosine is positive here, so a positive d leads towards smaller x.
        const double footX = ((p->y - k * p->x) - c) / (m - k);
        const double footY = m * footX + c;
        p->x = static_cast<LONG>(footX - d * std::cos(angle));
        p->y = static_cast<LONG>(footY - d * std::sin(angle));
        return TRUE;
    }
    const int count = std::min(link->m_routeCount, kRoutePointCount);
    int chosen = -1;
    bool vertical = false;
    long nearest = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const POINT a = link->m_route[i], b = link->m_route[i + 1];
        long distance;
        bool isVertical;
        // Only vertical and horizontal segments count, and only if p lies within their extent;
        // slanted ones are skipped. At equal distance the earlier segment wins.
        if (a.x == b.x && p->y >= std::min(a.y, b.y) && p->y <= std::max(a.y, b.y)) {
            distance = std::labs(static_cast<long>(p->x) - a.x);
            isVertical = true;
        } else if (a.y == b.y && p->x >= std::min(a.x, b.x) && p->x <= std::max(a.x, b.x)) {
            distance = std::labs(static_cast<long>(p->y) - a.y);
            isVertical = false;
        } else {
            continue;
        }
        if (chosen < 0 || distance < nearest) {
            chosen = i;
            nearest = distance;
            vertical = isVertical;
        }
    }
    if (chosen < 0) return FALSE;
    const POINT a = link->m_route[chosen];
    if (vertical) {
        const std::string& text = entry.text.str();
        // Text of several lines stays upright and is centred on the line, using the width of its
        // current rectangle. A single line is turned by 90 degrees, given in tenths as 900, and
        // stands d to the left.
        if (text.find_first_of("\r\n") != std::string::npos) {
            entry.font.lfEscapement = entry.font.lfOrientation = 0;
            p->x = a.x - (entry.rect.right - entry.rect.left) / 2;
        } else {
            entry.font.lfEscapement = entry.font.lfOrientation = 900;
            p->x = static_cast<LONG>(a.x - d);
        }
    } else {
        entry.font.lfEscapement = entry.font.lfOrientation = 0;
        p->y = static_cast<LONG>(a.y - d);
    }
    return TRUE;
}
