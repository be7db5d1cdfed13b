// The view's editing operations on nodes: create one from a shape definition, delete it with its
// links, move it, give it a new rectangle, bring it up to date (re-shaped when the host changed its
// kind), find objects by id and by point, keep the selection, and compute what must be repainted.
//
// Invariants: an object is in the node map from its creation until DeleteNode; deleting a plain
// node deletes its links first, each announced once; an id is never given to a second object while
// the first exists.
#include "controls/flowdiagram/main_view.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/diagram_rules.h"
#include "controls/flowdiagram/edit_box.h"
#include "controls/flowdiagram/flow_control.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Accepts a rectangle whose edges are the wrong way round, as a part or route segment drawn from
// right to left gives: {50,10,20,40} becomes {20,10,50,40}. The GDI rectangle calls below treat an
// unordered rectangle as empty.
RECT normalised(const RECT& r) {
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

RECT spanned(POINT a, POINT b) { return normalised(RECT{a.x, a.y, b.x, b.y}); }

// The kinds DeleteNode drops without looking for links that end at them. A kind added here would
// leave its links in the map.
bool isRemovedAlone(ShapeKindFlags kind) {
    return kind == shape_kind::kTextField || kind == shape_kind::kPlainLine || kind == shape_kind::kGroup;
}

void offsetPoint(POINT& p, int dx, int dy) {
    p.x += dx;
    p.y += dy;
}

// Each link that ends at the node (incoming) and then each that leaves it, with the node at its
// other end (null when that node is missing).
template <class Visit>
void forEachLink(const CNodeMap& nodes, const std::vector<uint16_t>& incoming, const std::vector<uint16_t>& outgoing,
                 Visit visit) {
    // Ids are looked up one by one, so a link that has left the map since the lists were made is
    // skipped. A link from a node to itself stands in both lists and is visited twice.
    for (uint16_t id : incoming)
        if (CNode* link = nodes.Find(id)) visit(link, nodes.Find(link->m_fromId), true);
    for (uint16_t id : outgoing)
        if (CNode* link = nodes.Find(id)) visit(link, nodes.Find(link->m_toId), false);
}

// Routes a link of `node` again between it and the node at the link's other end.
void routeAgain(CNode* link, CNode* node, CNode* other, bool incoming) {
    // RouteLink takes the source first. For an incoming link the node is the target, so the two
    // change places; a null other end makes RouteLink return without touching the route.
    if (incoming) link->RouteLink(other, node);
    else link->RouteLink(node, other);
}

// Accepts null so that callers can pass on a missing far end unchecked. The order of first
// appearance is kept.
void addOnce(std::vector<CNode*>& list, CNode* node) {
    if (node && std::find(list.begin(), list.end(), node) == list.end()) list.push_back(node);
}

// Spreads the ends of an object's links again. With regions, what its links covered before and
// cover after goes into `before` and `after`: spreading moves links that the caller did not touch.
void spreadEnds(CNode* node, HRGN before, HRGN after) {
    // Both regions are needed for the recording variant; with either one missing the ends are
    // spread without collecting anything to repaint.
    if (!before || !after) {
        node->ArrangeConnectionPoints(FALSE, nullptr, nullptr);
        return;
    }
    HRGN was = 0, is = 0;
    node->ArrangeConnectionPoints(TRUE, &was, &is);
    // The two regions handed back are merged and then freed here, so they must not be used
    // afterwards. DeleteNode passes one region as both `before` and `after`, which simply gathers
    // old and new places together.
    for (auto [into, part] : {std::pair{before, was}, std::pair{after, is}}) {
        if (!part) continue;
        CombineRgn(into, into, part, RGN_OR);
        DeleteObject(part);
    }
}

}  // namespace

// ---- Finding ---------------------------------------------------------------------------------------

CNode* CMainView::FindNode(uint16_t id) const {
    const CQz_FlowCtrl* control = Control();
    return control ? control->m_nodes.Find(id) : nullptr;
}

uint16_t CMainView::NewNodeId() const {
    const CQz_FlowCtrl* control = Control();
    if (!control) return 0;
    // Ids grow past the largest, so a deleted object's id is not handed to a new one; only once the
    // last id is taken does a new object take the lowest free one (0: none left).
    const uint16_t largest = control->m_nodes.LargestId();
    return largest < 65535 ? static_cast<uint16_t>(largest + 1) : control->m_nodes.LowestFreeId();
}

int32_t CMainView::GetNodeOID(uint16_t id) const {
    const CNode* node = FindNode(id);
    return node ? node->m_modelOid : 0;
}

// Slots are searched in order and the first usable match wins. An inactive slot counts only for
// the actor and class kinds; for other kinds the search goes on to later slots with the same
// command.
int CMainView::SlotOfCommand(int command) const {
    const CQz_FlowCtrl* control = Control();
    if (!control) return -1;
    for (int slot = 0; slot < kShapeSlotCount; ++slot) {
        const ShapeDefinition& d = control->m_template.shapes[slot];
        if (d.commandId != command) continue;
        if (d.active || d.kindFlags == shape_kind::kActor || d.kindFlags == shape_kind::kClass) return slot;
    }
    return -1;
}

ShapeKindFlags CMainView::KindOfCommand(int command) const {
    const int slot = SlotOfCommand(command);
    // Control() needs no check here: SlotOfCommand gives -1 without a control, so a slot of 0 or
    // more means there is one.
    return slot < 0 ? 0 : Control()->m_template.shapes[slot].kindFlags;
}

// The result points into the control's template and is not a copy, so it follows later changes
// there. Any slot number may be passed; one out of range gives null.
const ShapeDefinition* CMainView::DefinitionOfSlot(int slot) const {
    const CQz_FlowCtrl* control = Control();
    return control && slot >= 0 && slot < kShapeSlotCount ? &control->m_template.shapes[slot] : nullptr;
}

// Works in two passes over the map. Plain nodes are tried first, so a node wins over a link or
// text field that crosses it; the second pass takes the other objects. Within a pass the first hit
// in map order wins. Either output may be null, and a miss writes id 0 and a null node.
BOOL CMainView::HitTest(int x, int y, uint16_t* id, CNode** node) const {
    const CQz_FlowCtrl* control = Control();
    CNode* hit = nullptr;
    if (control) {
        for (const auto& [key, object] : control->m_nodes) {
            if (object->IsPlainNode() && object->HitTest(x, y)) {
                hit = object;
                break;
            }
        }
        // Then anything but a group box, which answers only where nothing else lies.
        CNode* group = nullptr;
        for (const auto& [key, object] : control->m_nodes) {
            if (hit) break;
            if (!object->HitTest(x, y)) continue;
            // A group is only remembered and the search goes on, so anything lying inside the box
            // is found instead. Where groups overlap, the last one in map order is kept.
            if (object->m_kind == shape_kind::kGroup) group = object;
            else hit = object;
        }
        if (!hit) hit = group;
    }
    if (id) *id = hit ? hit->m_id : 0;
    if (node) *node = hit;
    return hit != nullptr;
}

// Only plain nodes block a place; links, text fields and other kinds do not. Rectangles that
// merely share an edge count as free, because IntersectRect reports an overlap only when it has an
// area. `ignore` lets a node be tested against a new place without meeting itself.
BOOL CMainView::IsRectFree(const RECT& rect, uint16_t ignore) const {
    const CQz_FlowCtrl* control = Control();
    if (!control) return TRUE;
    for (const auto& [id, node] : control->m_nodes) {
        if (id == ignore || !node->IsPlainNode()) continue;
        RECT overlap;
        const RECT placed = normalised(node->m_rect);
        if (IntersectRect(&overlap, &placed, &rect)) return FALSE;
    }
    return TRUE;
}

// Appends to the lists without clearing them, and either list may be null. A link from the node to
// itself goes into both, which callers that must handle each link once have to allow for.
void CMainView::GetLinksOf(const CNode* node, std::vector<uint16_t>* incoming, std::vector<uint16_t>* outgoing) const {
    const CQz_FlowCtrl* control = Control();
    if (!control || !node) return;
    for (const auto& [id, link] : control->m_nodes) {
        if (!link->IsLink()) continue;
        if (incoming && link->m_toId == node->m_id) incoming->push_back(id);
        if (outgoing && link->m_fromId == node->m_id) outgoing->push_back(id);
    }
}

// ---- Regions ---------------------------------------------------------------------------------------

void CMainView::AddRegion(HRGN target, const CNode* node) const {
    // Adds to a region that must already exist, since CombineRgn writes into an existing handle. A
    // null node adds nothing.
    if (!node) return;
    auto add = [&](RECT r) {
        // Objects are stored in diagram coordinates, while the window is invalidated in client
        // coordinates. With a scroll of 120, an edge at 300 lands at 180. The scroll position must
        // therefore not change between building a region and invalidating it.
        OffsetRect(&r, -m_scrollX, -m_scrollY);
        HRGN part = CreateRectRgnIndirect(&r);
        CombineRgn(target, target, part, RGN_OR);
        DeleteObject(part);
    };
    if (node->IsLink()) {
        const int count = std::min(node->m_routeCount, kRoutePointCount);
        // A link with its text along it is one straight line, so just the first segment counts.
        // With no points the number is -1 and the loop does not run.
        const int segments = node->m_textAlongLink ? std::min(count - 1, 1) : count - 1;
        for (int i = 0; i < segments; ++i) {
            RECT box = spanned(node->m_route[i], node->m_route[i + 1]);
            // Without the margin a level segment would have no height and so an empty region:
            // (10,50) to (90,50) becomes {6,46,94,54}.
            InflateRect(&box, 4, 4);
            add(box);
        }
        if (count > 0) {
            for (POINT end : {node->m_route[0], node->m_route[count - 1]}) add(RECT{end.x - 20, end.y - 20, end.x + 20, end.y + 20});
        }
        for (int i = 0; i < node->m_textCount && i < kNodeTextCount; ++i) {
            RECT text = node->m_texts[i].rect;
            InflateRect(&text, 10, 10);
            add(text);
        }
        return;
    }
    RECT outline = normalised(node->m_rect);
    InflateRect(&outline, 5, 5);
    if (node->m_shadow) {
        outline.right += 12;
        outline.bottom += 12;
    }
    add(outline);
    for (int i = 0; i < node->m_textCount && i < kNodeTextCount; ++i) {
        RECT text = node->m_texts[i].rect;
        InflateRect(&text, 3, 3);
        add(text);
    }
    // Part 1 of these kinds can reach outside m_rect, so its area is added separately; the outline
    // alone would leave parts of it unpainted.
    if (node->m_kind >= shape_kind::kSequenceObject && node->m_partCount > 1) {
        RECT lifeline = normalised(node->m_parts[1].rect);
        InflateRect(&lifeline, 5, 5);
        add(lifeline);
    }
}

// The caller owns the region and must either free it or hand it to InvalidateRegion. A null node
// yields an empty region, not a null handle.
HRGN CMainView::NodeRegion(const CNode* node) const {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    AddRegion(region, node);
    return region;
}

// Takes over the region and frees it even when there is no window, so the caller must not use the
// handle again. Windows does not keep the handle after InvalidateRgn.
void CMainView::InvalidateRegion(HRGN region) {
    if (m_hWnd) InvalidateRgn(m_hWnd, region, TRUE);
    DeleteObject(region);
}

void CMainView::InvalidateNode(const CNode* node) { InvalidateRegion(NodeRegion(node)); }

// ---- Selection -------------------------------------------------------------------------------------

void CMainView::SelectNode(uint16_t id) {
    CNode* node = FindNode(id);
    // An unknown id leaves the present selection as it is.
    if (!node) return;
    // The object losing the selection is repainted as well as the new one, so that its selection
    // marks go away.
    if (m_selectedNode) InvalidateNode(m_selectedNode);
    m_selectedId = id;
    m_selectedText = 0;
    m_selectedNode = node;
    m_handles.clear();
    InvalidateNode(node);
    ShowSelectionStyle();
}

// ---- Creating ----------------------------------------------------------------------------------------

CNode* CMainView::CreateNode(int command, int x, int y, uint16_t id, int32_t oid) {
    // Three outcomes share this method: a text field is made at the raw press point, a link kind
    // only starts a rubber band, and other kinds become a node at the snapped point. Null
    // therefore does not always mean refusal, as starting a link also returns it.
    CQz_FlowCtrl* control = Control();
    if (!control) return nullptr;
    // Kept before snapping, because text fields and the start of a link must use the place
    // actually pressed, not the middle of its grid cell.
    const POINT pressed{x, y};
    const int g = m_gridWidth;
    if (m_snap && g > 0) {
        // Moves the point to the middle of its grid cell. With g = 20, x = 137 gives 6 * 20 + 10 =
        // 130.
        x = (x / g) * g + g / 2;
        y = (y / g) * g + g / 2;
    }
    uint16_t hitId = 0;
    CNode* hit = nullptr;
    HitTest(x, y, &hitId, &hit);
    const int slot = SlotOfCommand(command);
    if (slot < 0) return nullptr;
    const ShapeDefinition& d = control->m_template.shapes[slot];
    const ShapeKindFlags kind = d.kindFlags;

    if (kind == shape_kind::kTextField) {
        // One editor at a time: while one is open, a request for another text field just returns
        // the focus to it.
        if (m_editor && m_editor->m_hWnd) {
            m_editor->SetFocus();
            return nullptr;
        }
        for (const auto& [key, object] : control->m_nodes)
            if (object->m_kind == shape_kind::kTextField && object->HitTest(pressed.x, pressed.y)) return nullptr;
        const uint16_t newId = id ? id : NewNodeId();
        if (newId == 0 || control->m_nodes.Find(newId)) return nullptr;
        auto* field = new CNode(pressed, d, this);
        field->m_id = newId;
        field->m_name = CString(d.name) + ":" + std::to_string(newId).c_str();
        LOGFONTA system;
        GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
        field->m_texts[0].font.lfCharSet = system.lfCharSet;
        field->m_texts[0].font.lfFaceName[0] = '\0';
        field->m_modelOid = oid;
        // The object enters the map before the host is told, so the host can find it by id, or
        // even delete it, from within the event.
        control->m_nodes.SetAt(newId, field);
        control->FireCreateNode(field);
        // Only the pointer is compared, never read through, because the host may have deleted the
        // object during the event. The same check follows the creation of an ordinary node.
        if (FindNode(newId) != field) return nullptr;  // the host took it away again
        m_selectedId = newId;
        m_selectedText = 0;
        m_selectedNode = field;
        // The editor opens at once over the field's text, a little inside its left edge.
        RECT where = field->m_texts[0].rect;
        where.left += 4;
        where.right += 1;
        OpenEditorOn(field, 0, where);
        return field;
    }
    if (IsLinkKind(kind) || kind == shape_kind::kToSelf) {
        // A link is drawn from the object under the press to where the button is released.
        uint16_t fromId = 0;
        CNode* from = nullptr;
        // Drawing starts only from an object that has a kind and allows outgoing links on at least
        // one side and to at least one kind. The link itself is not created here; just the drawing
        // mode and the rubber band's two ends are set.
        if (HitTest(pressed.x, pressed.y, &fromId, &from) && from->m_kind != 0 && from->m_connectRule.outSides != 0 &&
            from->m_connectRule.outKinds != 0) {
            m_drawingMode = 1;
            m_rubberStart = m_rubberEnd = pressed;
        }
        return nullptr;
    }

    // Refused before anything moves: every id taken, or the one asked for in use.
    const uint16_t newId = id ? id : NewNodeId();
    if (newId == 0 || control->m_nodes.Find(newId)) return nullptr;
    // From here on the node is placed by this point, the one given to the rule check, and no
    // longer by x and y.
    POINT at{x, y};
    if (!AllowCreation(*this, kind, at)) return nullptr;
    // Dropping onto an existing node of a plain kind makes room first. The shift starts at the top
    // of the grid cell, half a cell above its middle: at.y = 130 with g = 20 gives 120. It runs
    // before the new node is in the map.
    if (hit && hit->m_kind < shape_kind::kPlainNodeLimit) ShiftRows(at.x, at.y - g / 2, 1, TRUE);
    auto* node = new CNode(at.x, at.y, kind, d, this, g);
    node->m_id = newId;
    control->m_nodes.SetAt(newId, node);
    if (kind == shape_kind::kClass) {
        node->m_name = CString("Class ") + ":" + std::to_string(newId).c_str();
        node->m_texts[0].text = node->m_name;
        node->m_texts[1].text = " ";
        node->m_texts[2].text = " ";
    } else {
        node->m_name = CString(d.name) + ":" + std::to_string(newId).c_str();
    }
    // The constructor laid the texts out at 100; the view shows them at its zoom.
    for (int i = 0; i < node->m_textCount; ++i) node->LayoutText(i, g, nullptr);
    // Set before the event so that the host sees it there and may replace it; the value is read
    // again below.
    node->m_modelOid = oid;
    control->FireCreateNode(node);
    if (FindNode(newId) != node) return nullptr;  // the host took it away again

    if (m_selectedNode && m_selectedNode != node) InvalidateNode(m_selectedNode);
    m_selectedId = newId;
    m_selectedText = 0;
    m_selectedNode = node;
    m_handles.clear();
    InvalidateNode(node);
    ShowSelectionStyle();
    // Tested only after the node has been selected. DeleteNode then clears that selection too, and
    // because it is told not to record, undo does not bring the refused object back.
    if (node->m_modelOid == -1) {
        // The host refused the object.
        DeleteNode(newId, FALSE);
        return nullptr;
    }
    if ((kind == shape_kind::kSequenceObject || kind == shape_kind::kSwimlane) && Frame()) Frame()->RecalcLayout(TRUE);
    return node;
}

// ---- Deleting --------------------------------------------------------------------------------------

void CMainView::DeleteNode(uint16_t id, BOOL record) {
    CQz_FlowCtrl* control = Control();
    if (!control) return;
    if (m_editor && m_editor->m_hWnd) {
        // The editor has the text: the key deletes in it.
        m_editor->SendMessage(WM_KEYDOWN, VK_DELETE, 0);
        return;
    }
    // From here the object's kind picks one of three ways: kinds removed alone, links, and nodes
    // that take their links with them. They share one repaint region, invalidated at the end.
    CNode* node = control->m_nodes.Find(id);
    m_selectedId = 0;
    if (m_selectedNode == node) m_selectedNode = nullptr;
    if (!node) return;
    // A swimlane's deletion and what the host deletes with it while it goes are one step; one
    // deleted unrecorded (not by the replay of such a step) leaves nothing that could come back.
    const bool lane = node->m_kind == shape_kind::kSwimlane;
    // Opens a group that is closed near the end under the same condition. Nothing between the two
    // may return early, or the group would stay open.
    if (lane && record) m_history.BeginGroup();
    // Must come before any removal: at this point the object and its links are all still in the
    // map and can be read.
    if (record) m_history.RecordDelete(*node, this);
    else if (lane && !m_history.ReplayingGroup()) m_history.DiscardFrom(0);
    // Taken while the object still exists, since its geometry is gone once it has been deleted.
    // Links and rearranged neighbours are added to it later.
    HRGN region = NodeRegion(node);
    // The order matters: the selection is dropped so that no dangling pointer stays, the object
    // leaves the map, the host is told while the object can still be read, and only then is it
    // freed.
    auto discard = [&](CNode* object) {
        if (m_selectedNode == object) m_selectedNode = nullptr;
        control->m_nodes.RemoveKey(object->m_id);
        control->FireDeleteNode(object);
        delete object;
    };
    if (isRemovedAlone(node->m_kind)) {
        discard(node);
    } else if (node->IsLink()) {
        const CNode* source = control->m_nodes.Find(node->m_fromId);
        const CNode* target = control->m_nodes.Find(node->m_toId);
        // Worked out before the discard, because the link's end ids cannot be read once it has
        // been freed.
        const bool lifelines = (source && source->m_kind == shape_kind::kSequenceObject) ||
                               (target && target->m_kind == shape_kind::kSequenceObject);
        discard(node);
        // Levelling the lifelines can change objects the region does not cover, so the whole view
        // is repainted.
        if (lifelines) {
            control->EqualiseLifelines();
            Invalidate(TRUE);
        }
    } else {
        std::vector<uint16_t> incoming, outgoing, handled;
        GetLinksOf(node, &incoming, &outgoing);
        // Neighbours are kept as ids and not as pointers, because the host may delete objects
        // during the events below; each id is looked up again when it is needed. The node itself
        // is left out, as a link to itself would otherwise list it.
        std::vector<uint16_t> neighbours;
        auto addNeighbour = [&](uint16_t neighbour) {
            if (neighbour != id && std::find(neighbours.begin(), neighbours.end(), neighbour) == neighbours.end())
                neighbours.push_back(neighbour);
        };
        // The lookups cannot fail here: the ids were collected from the map just above and no
        // event has been fired since.
        for (uint16_t linkId : incoming) addNeighbour(control->m_nodes.Find(linkId)->m_fromId);
        for (uint16_t linkId : outgoing) addNeighbour(control->m_nodes.Find(linkId)->m_toId);
        // Merges both lists without repeats, so a link from the node to itself is deleted and
        // announced once.
        std::vector<uint16_t> links = incoming;
        for (uint16_t linkId : outgoing)
            if (std::find(links.begin(), links.end(), linkId) == links.end()) links.push_back(linkId);
        for (uint16_t linkId : links) {
            CNode* link = control->m_nodes.Find(linkId);
            // The host may have deleted this link itself while an earlier one was being announced.
            if (!link) continue;
            AddRegion(region, link);
            discard(link);
        }
        const bool relayout = node->m_kind == shape_kind::kSequenceObject || node->m_kind == shape_kind::kSwimlane;
        control->m_nodes.RemoveKey(id);
        control->FireDeleteNode(node);
        // The layout is worked out with the node already out of the map, so it no longer counts.
        if (relayout && Frame()) Frame()->RecalcLayout(TRUE);
        delete node;
        // Losing links leaves the remaining ends on each neighbour unevenly placed, so they are
        // spread again. The links moved by this add both their old and new places to the same
        // region.
        for (uint16_t neighbourId : neighbours)
            if (CNode* neighbour = control->m_nodes.Find(neighbourId)) spreadEnds(neighbour, region, region);
    }
    if (lane && record) m_history.EndGroup();
    InvalidateRegion(region);
}

// ---- Moving and re-shaping -----------------------------------------------------------------------

void CMainView::MoveNode(CNode* node, int dx, int dy, BOOL redraw) {
    CQz_FlowCtrl* control = Control();
    if (!control || !node) return;
    // Sequence objects move only sideways; the vertical part of the move is dropped for the
    // rectangle, parts, ports and texts alike.
    if (node->m_kind == shape_kind::kSequenceObject) dy = 0;
    std::vector<uint16_t> incoming, outgoing;
    GetLinksOf(node, &incoming, &outgoing);
    const CNodeMap& nodes = control->m_nodes;
    // Old places must be gathered before the first offset below, or the old picture would stay on
    // screen.
    HRGN before = redraw ? NodeRegion(node) : 0;
    if (redraw) forEachLink(nodes, incoming, outgoing, [&](CNode* link, CNode*, bool) { AddRegion(before, link); });
    OffsetRect(&node->m_rect, dx, dy);
    for (int i = 0; i < node->m_partCount && i < kNodePartCount; ++i) OffsetRect(&node->m_parts[i].rect, dx, dy);
    // m_lastPort is the index of the last port and not a count, hence the inclusive comparison.
    for (int i = 0; i <= node->m_lastPort && i < kConnectionPointCount; ++i) offsetPoint(node->m_ports[i], dx, dy);
    for (NodeText& text : node->m_texts) OffsetRect(&text.rect, dx, dy);
    std::vector<CNode*> neighbours;
    // Links are routed only after the ports have moved, since RouteLink reads them. A move by (0,
    // 0) skips the routing but still spreads the ends, on the node as well as on its neighbours.
    forEachLink(nodes, incoming, outgoing, [&](CNode* link, CNode* other, bool in) {
        if (other != node) addOnce(neighbours, other);
        if (dx != 0 || dy != 0) routeAgain(link, node, other, in);
    });
    neighbours.push_back(node);
    HRGN after = redraw ? NodeRegion(node) : 0;
    for (CNode* each : neighbours) spreadEnds(each, before, after);
    if (redraw) {
        // Spreading may have moved ports and routes since `after` was made, so the node and its
        // links are added in their final places.
        AddRegion(after, node);
        forEachLink(nodes, incoming, outgoing, [&](CNode* link, CNode*, bool) { AddRegion(after, link); });
        InvalidateRegion(before);
        InvalidateRegion(after);
        UpdateWindow();
    }
    if ((node->m_kind == shape_kind::kSequenceObject || node->m_kind == shape_kind::kSwimlane) && Frame())
        Frame()->RecalcLayout(TRUE);
}

void CMainView::MoveNodeById(uint16_t id, int dx, int dy, BOOL redraw) {
    if (CNode* node = FindNode(id)) MoveNode(node, dx, dy, redraw);
}

// Rebuilds the parts from the shape definition, not from the present parts, so rounding does not
// build up over repeated calls. For a default rectangle {0,0,100,50} and a new one
// {200,100,400,200}, both factors are 2, dx is 300 - 100 = 200 and dy is 150 - 50 = 100, so a part
// edge at x = 10 lands at 220. Ports are not moved; without a definition nothing changes, not even
// the rectangle.
void CMainView::SetNodeRect(CNode* node, const RECT& rect) {
    const ShapeDefinition* d = node ? DefinitionOfSlot(node->m_shapeIndex) : nullptr;
    if (!d) return;
    const int width = d->defaultRect.right - d->defaultRect.left, height = d->defaultRect.bottom - d->defaultRect.top;
    // A default rectangle without width or height would divide by zero; that direction then keeps
    // its size.
    const double sx = width ? static_cast<double>(rect.right - rect.left) / width : 1.0;
    const double sy = height ? static_cast<double>(rect.bottom - rect.top) / height : 1.0;
    auto scale = [](int value, double factor) { return static_cast<int>(value * factor); };
    const RECT scaled{scale(d->defaultRect.left, sx), scale(d->defaultRect.top, sy), scale(d->defaultRect.right, sx),
                      scale(d->defaultRect.bottom, sy)};
    // The scaled parts, moved so that the scaled default rectangle is centred on the new one.
    const int dx = (rect.left + rect.right) / 2 - (scaled.left + scaled.right) / 2;
    const int dy = (rect.top + rect.bottom) / 2 - (scaled.top + scaled.bottom) / 2;
    node->m_partCount = std::min<uint16_t>(d->primitiveCount, kShapePrimitiveCount);
    for (int i = 0; i < node->m_partCount; ++i) {
        const ShapePrimitive& p = d->primitives[i];
        node->m_parts[i] = NodePart{RECT{scale(p.x1, sx) + dx, scale(p.y1, sy) + dy, scale(p.x2, sx) + dx, scale(p.y2, sy) + dy},
                                    p.memoryValue, p.partKind};
    }
    node->m_rect = rect;
    if (node->m_kind == shape_kind::kSequenceObject)
        if (CQz_FlowCtrl* control = Control()) control->EqualiseLifelines();
}

// Brings the object into line with its definition, then its links, then the link ends of its
// neighbours. Each step reads what the one before it wrote: the parts and ports must be settled
// before links are routed, and routes before their ends are spread.
void CMainView::UpdateNode(uint16_t id, BOOL redraw) {
    CQz_FlowCtrl* control = Control();
    CNode* node = FindNode(id);
    if (!control || !node) return;
    HRGN before = CreateRectRgn(0, 0, 0, 0);
    // A slot of 0 or more means the object's kind no longer matches its shape and it must take
    // that slot's definition; a negative one leaves the shape alone.
    const int newSlot = ReshapedSlot(node->m_kind, node->m_shapeIndex);
    if (const ShapeDefinition* d = newSlot >= 0 ? DefinitionOfSlot(newSlot) : nullptr) {
        RECT old = normalised(node->m_rect);
        InflateRect(&old, 2, 2);
        OffsetRect(&old, -m_scrollX, -m_scrollY);
        // The old outline is invalidated at once, because the size may change before `before` is
        // filled. This happens even when `redraw` is false.
        if (m_hWnd) InvalidateRect(m_hWnd, &old, TRUE);
        // Saved because KeepPortsOnSides needs the rectangle from before the change to tell which
        // side each port was on.
        const RECT oldRect = node->m_rect;
        node->m_shapeIndex = static_cast<uint16_t>(newSlot);
        node->TakeShapeStyle(*d);
        node->TakeTextLayouts(*d);
        node->CentreDefaultSize(*d);
        for (int i = 0; i < node->m_textCount; ++i) node->LayoutText(i, 100, nullptr);
        node->KeepPortsOnSides(oldRect, node->m_rect);
    }
    SetNodeRect(node, node->m_rect);
    AddRegion(before, node);
    for (int i = 0; i < node->m_textCount; ++i) node->LayoutText(i, m_gridWidth, nullptr);
    HRGN after = NodeRegion(node);
    if (!node->IsLink()) {
        std::vector<uint16_t> incoming, outgoing;
        GetLinksOf(node, &incoming, &outgoing);
        const CNodeMap& nodes = control->m_nodes;
        std::vector<CNode*> neighbours;
        forEachLink(nodes, incoming, outgoing, [&](CNode* link, CNode* other, bool in) {
            // The link's old course is added before it is routed again; afterwards it could no
            // longer be known.
            AddRegion(before, link);
            routeAgain(link, node, other, in);
        });
        forEachLink(nodes, incoming, outgoing, [&](CNode* link, CNode* other, bool in) {
            routeAgain(link, node, other, in);
            addOnce(neighbours, other);
            AddRegion(after, link);
        });
        neighbours.push_back(node);
        for (CNode* each : neighbours) spreadEnds(each, before, after);
    }
    if (redraw) {
        InvalidateRegion(before);
        InvalidateRegion(after);
    } else {
        // InvalidateRegion would have freed both regions; without a repaint they have to be freed
        // here.
        DeleteObject(before);
        DeleteObject(after);
    }
}
