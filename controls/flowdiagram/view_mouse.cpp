// The view's left mouse button as a state machine. A press with the pointer decides what the drag
// does (m_dragMode): move a shape (snapped to the centre of a grid cell), resize the selection by
// its edges and corners, drag a link's ends onto another shape, slide a segment of its route, drag
// one of its texts, draw a rubber band that becomes the multi-selection, or move everything inside
// that selection; clicks on grid lines insert a column or row. The release does the work; while the
// button is held near an edge a timer scrolls the view one grid cell per tick, so the event loop
// keeps running. Rubber outlines are painted by OnDraw from the members they live in.
#include "controls/flowdiagram/main_view.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/edit_box.h"
#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/flow_module.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kEdgeMargin = 11;  // the auto-scroll starts this close to an edge (within 10)
// Handles extend this far to each side of their centre. HoverTest uses the same number as its
// reach, but with a strict comparison.
constexpr int kHandleHalf = 3;
// Inclusive on both sides: a text placed at x = 100 can be grabbed from 95 to 105.
constexpr int kTextGrab = 5;

// Orders the corners, so a drag up or to the left also gives left <= right and top <= bottom.
// PtInRect and IsRectEmpty treat an unordered rectangle as empty.
RECT normalisedRect(POINT a, POINT b) {
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The extra one makes up for the exclusive right and bottom edges: a handle at x = 100 spans 97 to
// 104 and so covers 97 to 103, three on each side of its centre.
RECT handleAt(int x, int y) { return RECT{x - kHandleHalf, y - kHandleHalf, x + kHandleHalf + 1, y + kHandleHalf + 1}; }

bool hasResizeHandles(ShapeKindFlags kind) {
    return kind != shape_kind::kTextField && kind != shape_kind::kListA && kind != shape_kind::kListB &&
           kind != shape_kind::kSwimlane && kind != shape_kind::kListC && !IsLinkKind(kind);
}

bool isSide(uint16_t side, bool horizontal) {
    return horizontal ? side == node_side::kLeft || side == node_side::kRight : side == node_side::kTop || side == node_side::kBottom;
}

}  // namespace

// Takes diagram coordinates and turns them into client ones by subtracting the scroll position.
// With m_scrollX at 200 and a grow of 2, a left edge at 250 is invalidated from 48. The rectangle
// is a copy, so the caller's own is not changed.
void CMainView::InvalidateDiagramRect(RECT r, int grow) {
    if (!m_hWnd) return;
    InflateRect(&r, grow, grow);
    OffsetRect(&r, -m_scrollX, -m_scrollY);
    InvalidateRect(m_hWnd, &r, TRUE);
}

void CMainView::UpdateBirdsEye() {
    if (CFrame* frame = Frame(); frame && frame->m_birdsEye) frame->m_birdsEye->SyncWithView();
}

// Drops the single selection together with its handles; the multi-selection rectangle is left as
// it is. The object is invalidated first, since the pointer is needed to find what to repaint.
void CMainView::ClearSelection() {
    if (m_selectedNode) InvalidateNode(m_selectedNode);
    m_selectedId = 0;
    m_selectedNode = nullptr;
    m_handles.clear();
    m_handleCodes.clear();
    ShowSelectionStyle();
}

// Fills two parallel lists, a rectangle and the drag mode it starts. The order matters to
// OnLButtonDown: entry 0 is the start of the link, entry 1 its end, and the segments follow from
// entry 2. A route of four points gives three segments and so five handles.
void CMainView::BuildLinkHandles() {
    m_handles.clear();
    m_handleCodes.clear();
    const CNode* link = m_selectedNode;
    if (!link || !link->IsLink()) return;
    const int count = std::clamp(link->m_routeCount, 0, kRoutePointCount);
    if (count < 2) return;
    auto add = [this](int x, int y, int code) {
        m_handles.push_back(handleAt(x, y));
        m_handleCodes.push_back(code);
    };
    add(link->m_route[0].x, link->m_route[0].y, drag_mode::kLinkStart);
    add(link->m_route[count - 1].x, link->m_route[count - 1].y, drag_mode::kLinkEnd);
    if (!link->m_textAlongLink) {
        for (int j = 0; j + 1 < count; ++j) {
            const POINT a = link->m_route[j], b = link->m_route[j + 1];
            // Equal x means a vertical segment, which slides sideways; every other segment is
            // taken as horizontal and slides up or down.
            if (a.x == b.x) add(a.x, (a.y + b.y) / 2, drag_mode::kVerticalSegment);
            else add((a.x + b.x) / 2, a.y, drag_mode::kHorizontalSegment);
        }
        return;
    }
    // A straight link: one handle in the middle of its segment, which slides only when both ends sit
    // on facing sides.
    const CNode* source = FindNode(link->m_fromId);
    const CNode* target = FindNode(link->m_toId);
    const POINT a = link->m_route[0], b = link->m_route[1];
    const uint16_t from = source ? source->SideOfPoint(a.x, a.y) : 0;
    const uint16_t to = target ? target->SideOfPoint(link->m_route[count - 1].x, link->m_route[count - 1].y) : 0;
    int code = 0;
    // With both ends on left or right sides the line runs across and can slide up or down; with
    // both on top or bottom sides it can slide sideways. In any other case the handle is still
    // added, with code 0.
    if (isSide(from, true) && isSide(to, true)) code = drag_mode::kHorizontalSegment;
    else if (isSide(from, false) && isSide(to, false)) code = drag_mode::kVerticalSegment;
    add((a.x + b.x) / 2, (a.y + b.y) / 2, code);
}

// ---- Hover and cursor ------------------------------------------------------------------------------

void CMainView::HoverTest(POINT at) {
    // Sets m_hoverCode, which both the cursor and the next press rely on. Without a selected
    // object only grid lines are tested, giving 0 to 3; with one, only its edges and corners are,
    // giving 0 or 11 to 18.
    const CQz_FlowCtrl* control = Control();
    if (!m_selectedNode) {
        m_hoverCode = 0;
        const int g = m_gridWidth;
        if (control && control->m_gridShown && g > 0) {
            // The second remainder brings negative positions into 0 to g - 1. With g = 100, x = -1
            // gives 99, which lies one away from the line at 0, just as x = 1 does.
            const int rx = ((at.x % g) + g) % g, ry = ((at.y % g) + g) % g;
            // A line can be hit from one unit on either side: with g = 100 the line at 300 answers
            // at 299, 300 and 301.
            const bool vertical = rx <= 1 || g - rx <= 1;
            const bool horizontal = ry <= 1 || g - ry <= 1;
            m_hoverCode = vertical && horizontal ? 1 : vertical ? 2 : horizontal ? 3 : 0;
        }
        return;
    }
    if (!hasResizeHandles(m_selectedNode->m_kind)) return;
    const RECT& r = m_selectedNode->m_rect;
    const int x = at.x, y = at.y;
    auto near = [](int a, int b) { return std::abs(a - b) < kHandleHalf; };
    m_hoverCode = 0;
    // The codes run from top to bottom and left to right: 11, 12, 13 along the top, 14 left, 15
    // bottom left, 16 bottom, 17 bottom right and 18 right. OnSetCursor and ResizeStep use the
    // same numbering, so the three must change together.
    if (near(x, r.left) && near(y, r.top)) m_hoverCode = 11;
    // An edge starts beyond its corners. With the left side at 100, the corner answers for x from
    // 98 to 102 and the top edge from 104 on.
    if (near(y, r.top) && r.left + 3 < x && x < r.right - 3) m_hoverCode = 12;
    if (near(x, r.right) && near(y, r.top)) m_hoverCode = 13;
    if (near(x, r.left) && r.top + 3 < y && y < r.bottom - 3) m_hoverCode = 14;
    if (near(x, r.left) && near(y, r.bottom)) m_hoverCode = 15;
    if (near(y, r.bottom) && r.left + 3 < x && x < r.right - 3) m_hoverCode = 16;
    if (near(x, r.right) && near(y, r.bottom)) m_hoverCode = 17;
    if (near(x, r.right) && r.top + 3 < y && y < r.bottom - 3) m_hoverCode = 18;
}

void CMainView::OnSetCursor() {
    const CQz_FlowApp& module = FlowModule();
    // A drawing tool takes precedence over any hover code, which may still be left from the
    // pointer.
    if (m_currentTool != static_cast<int32_t>(frame_command::kPointer)) {
        SetCursor(module.Cursor(flow_cursor::kCrosshair));
        return;
    }
    LPCSTR system = nullptr;
    switch (m_hoverCode) {
    case 1: SetCursor(module.Cursor(flow_cursor::kGridCrossing)); return;
    case 2: SetCursor(module.Cursor(flow_cursor::kVerticalLine)); return;
    case 3: SetCursor(module.Cursor(flow_cursor::kHorizontalLine)); return;
    case 11: case 17: system = IDC_SIZENWSE; break;
    case 13: case 15: system = IDC_SIZENESW; break;
    case 12: case 16: system = IDC_SIZENS; break;
    case 14: case 18: system = IDC_SIZEWE; break;
    default:
        m_hoverCode = 0;
        SetCursor(module.Cursor(flow_cursor::kArrow));
        return;
    }
    // System cursors loaded without an instance are shared, so nothing has to be destroyed
    // afterwards.
    SetCursor(LoadCursorA(0, system));
}

// ---- Press -----------------------------------------------------------------------------------------

void CMainView::OnLButtonDown(int x, int y) {
    if (m_editor && m_editor->m_hWnd) {
        // The click only ends the edit (which commits it).
        m_editor->DestroyWindow();
        m_editor = nullptr;
        return;
    }
    const POINT at{x + m_scrollX, y + m_scrollY};
    m_buttonHeld = TRUE;
    // Kept in client coordinates, unlike the other drag points. AutoScrollTick adds the scroll
    // position of the moment to it, which is how the drag goes on while the mouse is still.
    m_heldAt = POINT{x, y};
    if (m_currentTool != static_cast<int32_t>(frame_command::kPointer)) {
        ::SetFocus(m_hWnd);
        if (CNode* made = CreateNode(m_currentTool, at.x, at.y, 0, 0); made) m_history.RecordCreate(*made, this);
        // The link is only made when the button comes up. The capture makes sure that this release
        // arrives even if the mouse has left the window by then.
        if (m_drawingMode) {
            m_dragMode = drag_mode::kPressed;
            m_pressPoint = at;
            SetCapture(m_hWnd);
        }
        return;
    }
    ::SetFocus(m_hWnd);
    SetCapture(m_hWnd);
    RECT screen;
    GetWindowRect(&screen);
    // Holds the pointer inside the window for the whole drag; OnLButtonUp lifts the limit.
    // ClipCursor wants screen coordinates, which is what GetWindowRect supplies.
    ClipCursor(&screen);

    // A press on a grid line does its work at once and leaves the drag mode alone. A crossing,
    // code 1, passes both tests and shifts columns as well as rows.
    if (m_hoverCode >= 1 && m_hoverCode <= 3) {
        if (m_hoverCode != 3) ShiftColumns(at.x, at.y, 1, TRUE);
        if (m_hoverCode != 2) ShiftRows(at.x, at.y, 1, TRUE);
        return;
    }
    if (m_hoverCode >= 11 && m_hoverCode <= 18 && m_selectedNode) {
        m_dragMode = drag_mode::kResizing;
        // The drag changes only this copy; the shape keeps its rectangle until ReleaseResize
        // accepts the new one.
        m_workRect = m_selectedNode->m_rect;
        m_pressPoint = m_lastPoint = at;
        return;
    }
    if (m_selectedNode && m_selectedNode->IsLink() && !m_handles.empty()) {
        CNode* link = m_selectedNode;
        const int count = std::clamp(link->m_routeCount, 2, kRoutePointCount);
        // The first handle that contains the point wins, so where handles overlap the two ends
        // come before the segments.
        for (size_t i = 0; i < m_handles.size(); ++i) {
            if (!PtInRect(&m_handles[i], at)) continue;
            m_dragMode = m_handleCodes[i];
            // -1 means that the segment has no limits; SegmentStep tests the lower one for it.
            m_segmentLow = m_segmentHigh = -1;
            if (i == 0) {
                m_lastPoint = link->m_route[0];
                m_dragIndex = 1;
            } else if (i == 1) {
                m_lastPoint = link->m_route[count - 1];
                m_dragIndex = count - 1;
            } else {
                const RECT& h = m_handles[i];
                m_lastPoint = POINT{(h.left + h.right) / 2, (h.top + h.bottom) / 2};
                // Turns the place in the list into a segment number counted from 1: entry 2 is
                // segment 1, between route points 0 and 1, and entry 4 is segment 3.
                m_dragIndex = static_cast<int>(i) - 1;
            }
            const CNode* source = FindNode(link->m_fromId);
            const CNode* target = FindNode(link->m_toId);
            const bool vertical = m_dragMode == drag_mode::kVerticalSegment;
            auto lowOf = [vertical](const RECT& r) { return vertical ? r.left : r.top; };
            auto highOf = [vertical](const RECT& r) { return vertical ? r.right : r.bottom; };
            if (m_dragMode == drag_mode::kVerticalSegment || m_dragMode == drag_mode::kHorizontalSegment) {
                const bool last = i + 1 == m_handles.size();
                if (!link->m_textAlongLink) {
                    // An end segment may slide only along the side of the shape it touches, so it
                    // takes its limits from that shape. A middle segment touches neither and stays
                    // unlimited.
                    const CNode* limiting = last ? target : m_dragIndex == 1 ? source : nullptr;
                    if (limiting) {
                        const RECT r = ReferenceRect(limiting);
                        m_segmentLow = lowOf(r);
                        m_segmentHigh = highOf(r);
                    }
                } else if (source && target) {
                    const RECT s = ReferenceRect(source), t = ReferenceRect(target);
                    const POINT first = link->m_route[0], end = link->m_route[count - 1];
                    const int centre = vertical ? m_lastPoint.x : m_lastPoint.y;
                    const int a = vertical ? first.x : first.y, b = vertical ? end.x : end.y;
                    // The line may slide only as far as both shapes allow. With the source
                    // spanning 100 to 200, the target 150 to 300 and the line at 180, the room is
                    // min(80, 30) to the left and min(20, 120) to the right, so the limits become
                    // 150 and 200, the stretch the two shapes share.
                    m_segmentLow = centre - std::min(a - lowOf(s), b - lowOf(t));
                    m_segmentHigh = centre + std::min(highOf(s) - a, highOf(t) - b);
                }
            }
            return;
        }
    }
    // Only the texts of a link that is already selected can be grabbed, so they are tested before
    // the selection is cleared.
    if (m_selectedNode) {
        CNode* link = m_selectedNode;
        if (link->IsLink()) {
            for (int i = 0; i < link->m_textCount && i < kNodeTextCount; ++i) {
                const NodeText& t = link->m_texts[i];
                if (std::abs(at.x - t.x) <= kTextGrab && std::abs(at.y - t.y) <= kTextGrab) {
                    m_dragMode = drag_mode::kLinkText;
                    m_selectedText = static_cast<uint16_t>(i);
                    return;
                }
            }
        }
        ClearSelection();
    }
    uint16_t id = 0;
    CNode* hit = nullptr;
    if (!HitTest(at.x, at.y, &id, &hit)) {
        // On empty ground the multi-selection decides: without one a new band starts, a press
        // inside it drags its contents, and a press outside drops it and starts a new band.
        if (CRect(m_selectionRect).IsRectEmpty()) {
            m_dragMode = drag_mode::kRubberBand;
        } else if (PtInRect(&m_selectionRect, at)) {
            InvalidateDiagramRect(m_selectionRect, 2);
            m_dragMode = drag_mode::kMovingSelection;
        } else {
            InvalidateDiagramRect(m_selectionRect, 2);
            SetRectEmpty(&m_selectionRect);
            m_dragMode = drag_mode::kRubberBand;
        }
        m_pressPoint = m_lastPoint = at;
        m_hoverCode = 0;
        return;
    }
    SelectNode(id);
    // The press that selects a link starts no drag; it only puts up the handles, which a later
    // press can then grab.
    if (hit->IsLink()) {
        BuildLinkHandles();
        InvalidateNode(hit);
        return;
    }
    InvalidateNode(hit);
    // Paints the new selection at once, before the drag adds its outline.
    UpdateWindow();
    m_pressPoint = m_lastPoint = at;
    // Becomes kMoving with the first mouse move. A plain click is released while still in this
    // mode, so it never reaches ReleaseMove and cannot snap the shape to another place.
    m_dragMode = drag_mode::kPressed;
    m_workRect = hit->m_rect;
}

// ---- Move ------------------------------------------------------------------------------------------

void CMainView::OnMouseMove(int x, int y, WPARAM keys) {
    if (keys & MK_LBUTTON) {
        m_heldAt = POINT{x, y};
        CRect client;
        GetClientRect(&client);
        const bool nearEdge = client.right - x < kEdgeMargin || x - client.left < kEdgeMargin ||
                              client.bottom - y < kEdgeMargin || y - client.top < kEdgeMargin;
        // Setting a timer with the same id again replaces the running one, so repeated moves near
        // the edge do not pile up timers.
        if (nearEdge && m_buttonHeld) SetTimer(m_hWnd, kAutoScrollTimer, kAutoScrollMilliseconds, nullptr);
        else KillTimer(m_hWnd, kAutoScrollTimer);
    }
    const POINT at{x + m_scrollX, y + m_scrollY};
    if (m_currentTool != static_cast<int32_t>(frame_command::kPointer)) {
        if (m_selectedNode) ClearSelection();
        if (m_drawingMode) {
            // Called before and after the end point changes, so that the line's old place and its
            // new one are both dealt with.
            DrawRubberLine();
            m_rubberEnd = at;
            DrawRubberLine();
            m_lastPoint = at;
        }
        return;
    }
    PointerMove(at);
}

// Carries out one step of the current drag for a point in diagram coordinates. It is called for
// real mouse moves and also by AutoScrollTick, where the point changes because the view has
// scrolled under a resting mouse.
void CMainView::PointerMove(POINT at) {
    CNode* node = m_selectedNode;
    switch (m_dragMode) {
    case drag_mode::kNone: HoverTest(at); break;
    case drag_mode::kPressed:
    case drag_mode::kMoving: {
        if (!node) break;
        // Worked out afresh from the shape's own rectangle and the whole distance since the press,
        // so steps do not add up errors. Only the outline moves here; the shape follows on
        // release.
        RECT moved = node->m_rect;
        // A sequence object's outline slides sideways only, whatever the vertical movement of the
        // mouse.
        const int dy = node->m_kind == shape_kind::kSequenceObject ? 0 : at.y - m_pressPoint.y;
        OffsetRect(&moved, at.x - m_pressPoint.x, dy);
        InvalidateDiagramRect(m_rubberBand, 2);
        m_rubberBand = moved;
        InvalidateDiagramRect(moved, 2);
        m_lastPoint = at;
        m_dragMode = drag_mode::kMoving;
        break;
    }
    case drag_mode::kResizing: ResizeStep(at); break;
    case drag_mode::kRubberBand:
        // The old band is rebuilt from the press point and the last point to erase it, so
        // m_lastPoint may be updated only after both invalidations.
        InvalidateDiagramRect(normalisedRect(m_pressPoint, m_lastPoint), 2);
        m_rubberBand = normalisedRect(m_pressPoint, at);
        InvalidateDiagramRect(m_rubberBand, 2);
        m_lastPoint = at;
        break;
    case drag_mode::kMovingSelection: {
        InvalidateDiagramRect(m_rubberBand, 2);
        m_rubberBand = m_selectionRect;
        OffsetRect(&m_rubberBand, at.x - m_pressPoint.x, at.y - m_pressPoint.y);
        InvalidateDiagramRect(m_rubberBand, 2);
        m_lastPoint = at;
        break;
    }
    case drag_mode::kLinkStart:
    case drag_mode::kLinkEnd: {
        if (!node) break;
        const int count = std::clamp(node->m_routeCount, 2, kRoutePointCount);
        // The rubber line is anchored at the route point next to the end being dragged: point 1
        // for the start, the last but one for the end.
        m_rubberStart = m_dragMode == drag_mode::kLinkStart ? node->m_route[1] : node->m_route[count - 2];
        DrawRubberLine();
        m_rubberEnd = at;
        DrawRubberLine();
        m_lastPoint = at;
        break;
    }
    case drag_mode::kVerticalSegment:
    case drag_mode::kHorizontalSegment: SegmentStep(at); break;
    case drag_mode::kLinkText: {
        if (!node || !node->IsLink()) break;
        POINT placed = at;
        // May replace the mouse position with one on offer for the label; if it returns false, the
        // text stays where it was. Unlike a shape, the text itself moves during the drag.
        if (!SnapLinkLabel(node, m_selectedText, &placed)) break;
        InvalidateDiagramRect(node->m_texts[m_selectedText].rect, 5);
        PlaceTextEntry(node, m_selectedText, placed.x, placed.y);
        InvalidateDiagramRect(node->m_texts[m_selectedText].rect, 5);
        break;
    }
    default: break;
    }
    // Once the view has scrolled during a drag, what is on screen no longer matches the areas
    // invalidated above, so the whole window is repainted.
    if (m_autoScrolled && m_dragMode != drag_mode::kNone) Invalidate(TRUE);
}

// Applies the distance since the last accepted step to m_workRect, with m_hoverCode saying which
// edge or corner is held. The shape itself is not touched.
void CMainView::ResizeStep(POINT at) {
    if (!m_selectedNode) return;
    InvalidateDiagramRect(m_workRect, 2);
    const int dx = m_pressPoint.x - at.x, dy = m_pressPoint.y - at.y;
    RECT r = m_workRect;
    if (m_selectedNode->m_kind == shape_kind::kGroup) {
        // A group box follows the grabbed edges only.
        const int mx = -dx, my = -dy;
        switch (m_hoverCode) {
        case 11: r.left += mx, r.top += my; break;
        case 12: r.top += my; break;
        case 13: r.right += mx, r.top += my; break;
        case 14: r.left += mx; break;
        case 15: r.left += mx, r.bottom += my; break;
        case 16: r.bottom += my; break;
        case 17: r.right += mx, r.bottom += my; break;
        case 18: r.right += mx; break;
        default: break;
        }
    } else {
        // Every other shape grows or shrinks about its centre.
        int gx = 0, gy = 0;
        switch (m_hoverCode) {
        case 11: gx = dx, gy = dy; break;
        case 12: gy = dy; break;
        case 13: gx = -dx, gy = dy; break;
        case 14: gx = dx; break;
        case 15: gx = dx, gy = -dy; break;
        case 16: gy = -dy; break;
        case 17: gx = -dx, gy = -dy; break;
        case 18: gx = -dx; break;
        default: break;
        }
        // Adds the growth on both sides. Pulling the right edge 10 outwards, code 18, gives dx =
        // -10 and gx = 10, so a width of 100 becomes 120.
        InflateRect(&r, gx, gy);
    }
    // A step that would make either side shorter than 6 is dropped. The press point then stays
    // too, so the next step is measured from the last accepted one and the edge falls in with the
    // mouse again when it comes back.
    if (r.right - r.left >= 6 && r.bottom - r.top >= 6) {
        m_workRect = r;
        m_pressPoint = at;
    }
    m_rubberBand = m_workRect;
    InvalidateDiagramRect(m_workRect, 2);
}

// Slides one segment of the selected link, changing the route itself during the drag.
// ReleaseSegment then only tidies up the result.
void CMainView::SegmentStep(POINT at) {
    CNode* link = m_selectedNode;
    if (!link || !link->IsLink()) return;
    const bool vertical = m_dragMode == drag_mode::kVerticalSegment;
    const int value = vertical ? at.x : at.y;
    int step = value - (vertical ? m_lastPoint.x : m_lastPoint.y);
    // Outside the limits nothing moves and m_lastPoint keeps its value, so the segment catches up
    // later. With limits 150 to 200 and the last point at 190, a mouse at 210 gives no step, and
    // one at 195 then gives 5.
    if (m_segmentLow != -1 && (value < m_segmentLow || value > m_segmentHigh)) step = 0;
    const int j = m_dragIndex;  // 1-based: points j and j + 1
    // Both points of the segment must exist: a route of four points allows 1 to 3.
    if (j < 1 || j >= std::min(link->m_routeCount, kRoutePointCount)) return;
    InvalidateNode(link);
    // Both ends get the same step along one axis, so the segment keeps its direction while its
    // neighbours stretch or shrink.
    for (POINT* p : {&link->m_route[j - 1], &link->m_route[j]}) (vertical ? p->x : p->y) += step;
    InvalidateNode(link);
    if (step != 0) m_lastPoint = at;
}

// ---- Auto-scroll -----------------------------------------------------------------------------------

void CMainView::AutoScrollTick() {
    CRect client;
    GetClientRect(&client);
    const POINT p = m_heldAt;
    // A tick can still arrive after the button has come up; it then only stops the timer.
    if (!m_buttonHeld) {
        KillTimer(m_hWnd, kAutoScrollTimer);
        return;
    }
    const int beforeX = m_scrollX, beforeY = m_scrollY;
    if (client.right - p.x < kEdgeMargin) OnScroll(0, SB_LINEDOWN);
    else if (p.x - client.left < kEdgeMargin) OnScroll(0, SB_LINEUP);
    if (client.bottom - p.y < kEdgeMargin) OnScroll(1, SB_LINEDOWN);
    else if (p.y - client.top < kEdgeMargin) OnScroll(1, SB_LINEUP);
    const bool nearEdge = client.right - p.x < kEdgeMargin || p.x - client.left < kEdgeMargin ||
                          client.bottom - p.y < kEdgeMargin || p.y - client.top < kEdgeMargin;
    if (!nearEdge) KillTimer(m_hWnd, kAutoScrollTimer);
    // At the end of the scroll range nothing has moved, so neither the layout nor the drag has
    // anything to do.
    if (beforeX == m_scrollX && beforeY == m_scrollY) return;
    // Makes PointerMove and OnLButtonUp repaint the whole window; OnLButtonUp clears it again.
    m_autoScrolled = TRUE;
    if (CFrame* frame = Frame()) frame->RecalcLayout(TRUE);
    // The drag goes on at the same client point, now further into the diagram.
    if (m_currentTool == static_cast<int32_t>(frame_command::kPointer)) PointerMove(POINT{p.x + m_scrollX, p.y + m_scrollY});
}

// ---- Release ---------------------------------------------------------------------------------------

void CMainView::OnLButtonUp(int x, int y) {
    const POINT at{x + m_scrollX, y + m_scrollY};
    // The timer, the capture and the cursor limit are ended before anything else, since the
    // drawing branch below returns early and none of them may outlive the button.
    m_buttonHeld = FALSE;
    KillTimer(m_hWnd, kAutoScrollTimer);
    if (GetCapture() == m_hWnd) ReleaseCapture();
    ClipCursor(nullptr);
    if (m_drawingMode) {
        m_drawingMode = 0;
        m_dragMode = drag_mode::kNone;
        // Kept apart from m_currentTool, so that CreateLink still gets the command the line was
        // drawn with after SetTool has been called.
        int command = m_currentTool;
        if (KindOfCommand(command) == shape_kind::kToSelf) SetTool(554);
        if (CNode* link = CreateLink(m_rubberStart.x, m_rubberStart.y, at.x, at.y, command, TRUE, 0, 0))
            m_history.RecordCreate(*link, this);
        Invalidate(TRUE);
        return;
    }
    InvalidateDiagramRect(m_rubberBand, 2);
    SetRectEmpty(&m_rubberBand);
    // m_dragMode itself keeps its value until the work is done, because ReleaseLinkEnd and
    // ReleaseSegment read it to tell which end or direction is meant.
    const int mode = m_dragMode;
    switch (mode) {
    case drag_mode::kLinkText:
        if (CNode* link = m_selectedNode; link && link->IsLink()) {
            POINT placed = at;
            if (SnapLinkLabel(link, m_selectedText, &placed)) {
                InvalidateNode(link);
                PlaceTextEntry(link, m_selectedText, placed.x, placed.y);
                InvalidateNode(link);
            }
        }
        break;
    case drag_mode::kMoving: ReleaseMove(at); break;
    case drag_mode::kResizing: ReleaseResize(); break;
    case drag_mode::kLinkStart:
    case drag_mode::kLinkEnd: ReleaseLinkEnd(at); break;
    case drag_mode::kVerticalSegment:
    case drag_mode::kHorizontalSegment: ReleaseSegment(); break;
    case drag_mode::kRubberBand:
        // A click without movement leaves an empty rectangle, which counts as no multi-selection:
        // the next press on empty ground starts a new band.
        m_selectionRect = normalisedRect(m_pressPoint, at);
        InvalidateDiagramRect(m_selectionRect, 2);
        break;
    case drag_mode::kMovingSelection: ReleaseSelectionMove(at); break;
    default: break;
    }
    // The range covers the two link ends and the two segment directions, so it depends on these
    // modes standing together in drag_mode.
    if (mode >= drag_mode::kLinkStart && mode <= drag_mode::kHorizontalSegment) {
        if (CNode* link = m_selectedNode; link && link->IsLink()) {
            CNode* source = FindNode(link->m_fromId);
            CNode* target = FindNode(link->m_toId);
            const int count = std::clamp(link->m_routeCount, 2, kRoutePointCount);
            // The connection point of the shape follows the end of the link, so both stay at the
            // same place. The test against kConnectionPointCount keeps a port number outside the
            // array from being used as an index.
            if (source && link->m_fromPort < kConnectionPointCount) source->m_ports[link->m_fromPort] = link->m_route[0];
            if (target && link->m_toPort < kConnectionPointCount) target->m_ports[link->m_toPort] = link->m_route[count - 1];
            const bool sequence = (source && source->m_kind == shape_kind::kSequenceObject) ||
                                  (target && target->m_kind == shape_kind::kSequenceObject);
            if (sequence) {
                if (CQz_FlowCtrl* control = Control()) control->EqualiseLifelines();
                Invalidate(TRUE);
            }
        }
    }
    m_dragMode = drag_mode::kNone;
    if (m_autoScrolled) {
        Invalidate(TRUE);
        m_autoScrolled = FALSE;
    }
    UpdateBirdsEye();
}

void CMainView::ReleaseMove(POINT at) {
    CNode* node = m_selectedNode;
    CQz_FlowCtrl* control = Control();
    if (!node || !control) return;
    // Kept because the host is told of the move below and may delete the object; after the event
    // it is found by id again, not through the old pointer.
    const uint16_t id = node->m_id;
    if (node->m_kind == shape_kind::kTextField || node->m_kind == shape_kind::kPlainLine) {
        // Placed where it is dropped, without snapping, an event or an undo step.
        InvalidateNode(node);
        OffsetRect(&node->m_rect, at.x - m_pressPoint.x, at.y - m_pressPoint.y);
        if (node->m_textCount > 0) node->m_texts[0].rect = node->m_rect;
        InvalidateNode(node);
        return;
    }
    LONG oldX, oldY, newX, newY;
    const int g = m_gridWidth;
    if (node->m_kind != shape_kind::kGroup && m_snap && g > 0) {
        const POINT centre = node->Centre();
        // The cell is the one under the mouse, not the one under the moved centre. With g = 100, a
        // release at x = 330 gives 3 * 100 + 50 = 350, and a shape centred on 150 moves by 200.
        const POINT cell{(at.x / g) * g + g / 2, (at.y / g) * g + g / 2};
        RECT target = node->m_rect;
        OffsetRect(&target, cell.x - centre.x, cell.y - centre.y);
        if (!IsRectFree(target, id)) return;  // another shape holds that place: the move is refused
        oldX = centre.x, oldY = centre.y, newX = cell.x, newY = cell.y;
    } else {
        // Without snapping the pair holds mouse positions instead of shape centres. That is
        // enough, since MoveNode below uses only their difference.
        oldX = m_pressPoint.x, oldY = m_pressPoint.y, newX = at.x, newY = at.y;
    }
    // The four positions are passed by address, so the host can alter them; the move and the undo
    // step use the values as they stand after the event.
    control->FireMoveNode(node, &oldX, &oldY, &newX, &newY);
    CNode* still = FindNode(id);
    if (!still) return;
    MoveNode(still, newX - oldX, newY - oldY, TRUE);
    // A swimlane dropped elsewhere empties the history instead of becoming a step of it.
    if (still->m_kind == shape_kind::kSwimlane) m_history.DiscardFrom(0);
    else m_history.RecordMove(id, oldX, oldY, newX, newY, this);
}

void CMainView::ReleaseResize() {
    CNode* node = m_selectedNode;
    CQz_FlowCtrl* control = Control();
    if (!node || !control) return;
    RECT wanted = m_workRect;
    if (node->m_kind <= shape_kind::kPlainNodeLimit) {
        RECT grown = wanted;
        // Demands a gap of 5 to each neighbour. With the new right edge at 200, a shape starting
        // at 204 blocks the resize, while one starting at 205 does not, as rectangles that only
        // touch have no intersection.
        InflateRect(&grown, 5, 5);
        for (const auto& [id, other] : control->m_nodes) {
            if (other == node || other->m_kind > shape_kind::kPlainNodeLimit) continue;
            RECT overlap;
            if (IntersectRect(&overlap, &grown, &other->m_rect)) {
                InvalidateDiagramRect(m_workRect, 8);
                return;  // it would touch another shape: it keeps its size
            }
        }
    }
    RECT old = node->m_rect;
    // Gathers the old outline of the shape and its links while they are still in place; the new
    // one is gathered after the change and both are repainted.
    HRGN before = NodeRegion(node);
    std::vector<uint16_t> incoming, outgoing;
    GetLinksOf(node, &incoming, &outgoing);
    for (uint16_t linkId : incoming) AddRegion(before, FindNode(linkId));
    for (uint16_t linkId : outgoing) AddRegion(before, FindNode(linkId));
    // Called from both branches below, because the note kinds need their first text placed before
    // the fit.
    auto fit = [&] {
        if (node->m_resizable) node->FitParts(wanted);
        else SetNodeRect(node, wanted);
    };
    if (node->m_kind == shape_kind::kNoteLike || node->m_kind == shape_kind::kNote) {
        if (node->m_textCount > 0) {
            node->m_texts[0].rect = wanted;
            // The first text of a note fills the new rectangle less 4 on each side, so a width of
            // 100 leaves 92. The loop after the fit therefore starts at text 1.
            InflateRect(&node->m_texts[0].rect, -4, -4);
        }
        fit();
        for (int i = 1; i < node->m_textCount && i < kNodeTextCount; ++i) node->LayoutText(i, m_gridWidth, &wanted);
    } else {
        fit();
        for (int i = 0; i < node->m_textCount && i < kNodeTextCount; ++i) node->LayoutText(i, m_gridWidth, &wanted);
    }
    // Done only after the shape has its new size, since the link ends are placed against it. Here
    // the shape is the target; in the loop after it, the source.
    for (uint16_t linkId : incoming)
        if (CNode* link = FindNode(linkId)) link->PlaceLinkEnds(FindNode(link->m_fromId), node);
    for (uint16_t linkId : outgoing)
        if (CNode* link = FindNode(linkId)) link->PlaceLinkEnds(node, FindNode(link->m_toId));
    HRGN after = NodeRegion(node);
    for (uint16_t linkId : incoming) AddRegion(after, FindNode(linkId));
    for (uint16_t linkId : outgoing) AddRegion(after, FindNode(linkId));
    InvalidateDiagramRect(old, 8);
    InvalidateRegion(before);
    InvalidateRegion(after);
}

// Settles a dragged link end in one of three ways: dropped on no suitable shape the link stays as
// it was, on the shape it already joins only the connection point changes, and on another shape a
// new link takes its place.
void CMainView::ReleaseLinkEnd(POINT at) {
    CNode* link = m_selectedNode;
    CQz_FlowCtrl* control = Control();
    DrawRubberLine();
    if (!link || !link->IsLink() || !control) return;
    const bool start = m_dragMode == drag_mode::kLinkStart;
    CNode* hit = nullptr;
    const bool onShape = HitTest(at.x, at.y, nullptr, &hit) && hit->m_kind < shape_kind::kPlainNodeLimit;
    m_handles.clear();
    m_handleCodes.clear();
    if (!onShape) {
        InvalidateNode(link);
        return;  // released on empty space or on no shape: the link stays
    }
    CNode* source = FindNode(link->m_fromId);
    CNode* target = FindNode(link->m_toId);
    const int count = std::clamp(link->m_routeCount, 2, kRoutePointCount);
    if (hit == (start ? source : target)) {
        InvalidateNode(link);
        int from = link->m_fromPort, to = link->m_toPort;
        const POINT first = start ? at : link->m_route[0];
        const POINT end = start ? link->m_route[count - 1] : at;
        // The port numbers go in through local variables and are written back only on success, so
        // a refused place leaves the link with its old ports and route.
        if (source && target && PlaceLinkEnds(first.x, first.y, end.x, end.y, source, target, &from, &to)) {
            link->m_fromPort = static_cast<uint16_t>(from);
            link->m_toPort = static_cast<uint16_t>(to);
            link->RouteLink(source, target);
        }
        InvalidateNode(link);
        return;
    }
    // Another shape: a new link of the same shape replaces the old one.
    int command = 0;
    // Finds the command that draws this kind of link through the diagram's template. If no slot
    // has the kind, the command stays 0, no link is made and the old one remains.
    for (int slot = 0; slot < kShapeSlotCount; ++slot)
        if (control->m_template.shapes[slot].kindFlags == link->m_kind) command = control->m_template.shapes[slot].commandId;
    const POINT first = start ? at : link->m_route[0];
    const POINT end = start ? link->m_route[count - 1] : at;
    CNode* made = command ? CreateLink(first.x, first.y, end.x, end.y, command, FALSE, 0, 0) : nullptr;
    // The old link is removed only once the new one exists, so a refusal by CreateLink loses
    // nothing.
    if (!made) {
        InvalidateNode(link);
        return;
    }
    made->m_lineColor = link->m_lineColor;
    made->m_penStyle = link->m_penStyle;
    made->m_penWidth = link->m_penWidth;
    if (start) made->m_textAlongLink = link->m_textAlongLink;
    InvalidateNode(link);
    // The order matters: the link leaves the map first, the host is then told while the object is
    // still alive, and only after that is it deleted.
    control->m_nodes.RemoveKey(link->m_id);
    control->FireDeleteNode(link);
    delete link;
    // The old pointer is dead by now, and OnLButtonUp goes on to read m_selectedNode for the
    // connection points, so it has to name the new link before this returns.
    m_selectedNode = made;
    m_selectedId = made->m_id;
    InvalidateNode(made);
    ShowSelectionStyle();
}

void CMainView::ReleaseSegment() {
    CNode* link = m_selectedNode;
    if (!link || !link->IsLink()) return;
    InvalidateNode(link);
    if (link->m_routeCount == 4 && (m_dragIndex == 1 || m_dragIndex == 3)) {
        // The two end segments nearly in line: the link becomes one straight line.
        POINT* p = link->m_route;
        auto along = [this](POINT& q) -> LONG& { return m_dragMode == drag_mode::kVerticalSegment ? q.x : q.y; };
        // The dragged end segment jumps onto the line of the other one. In a vertical drag of
        // segment 1 with p[0] at x = 100 and p[3] at 106, the difference of 6 is under 7, so p[0]
        // and p[1] move to 106; a difference of 7 would leave the bend.
        if (std::abs(along(p[0]) - along(p[3])) < 7) {
            if (m_dragIndex == 1) along(p[0]) = along(p[1]) = along(p[3]);
            else along(p[2]) = along(p[3]) = along(p[0]);
        }
    }
    m_handles.clear();
    m_handleCodes.clear();
    for (int i = 0; i < link->m_textCount && i < kNodeTextCount; ++i) link->LayoutText(i, m_gridWidth, nullptr);
    InvalidateNode(link);
}

void CMainView::ReleaseSelectionMove(POINT at) {
    CQz_FlowCtrl* control = Control();
    if (!control) return;
    // At least 1, so that a missing grid width does not lead to a division by zero.
    const int g = std::max(1, m_gridWidth);
    // Rounds towards zero to whole cells: with g = 100 a drag of 250 moves by 200, one of -250 by
    // -200, and one of 60 not at all.
    const int dx = ((at.x - m_pressPoint.x) / g) * g, dy = ((at.y - m_pressPoint.y) / g) * g;
    std::vector<uint16_t> waiting;
    for (const auto& [id, node] : control->m_nodes)
        if (!node->IsLink() && PtInRect(&m_selectionRect, node->Centre())) waiting.push_back(id);
    // Whatever finds its place free moves; the rest wait for the next pass, until a pass moves nothing.
    while (!waiting.empty()) {
        // Handles shapes that stand in each other's way. If A is to move onto B's place and is
        // tried first, it waits; B moves on, and A follows in the next pass. The list shrinks with
        // each pass that goes on, so the loop ends.
        std::vector<uint16_t> still;
        for (uint16_t id : waiting) {
            CNode* node = FindNode(id);
            if (!node) continue;
            RECT moved = node->m_rect;
            OffsetRect(&moved, dx, dy);
            if (IsRectFree(moved, id)) MoveNode(node, dx, dy, TRUE);
            else still.push_back(id);
        }
        if (still.size() == waiting.size()) break;
        waiting.swap(still);
    }
    InvalidateDiagramRect(m_selectionRect, 2);
    OffsetRect(&m_selectionRect, at.x - m_pressPoint.x, at.y - m_pressPoint.y);
    InvalidateDiagramRect(m_selectionRect, 2);
}

// ---- Double click ----------------------------------------------------------------------------------

void CMainView::OnLButtonDblClk(int x, int y) {
    // With the editor open the double click changes nothing: its first click was elsewhere (the
    // class chooser, whose choice opened the editor), and the editor keeps the keys typed next.
    if (m_editor && m_editor->m_hWnd) return;
    ::SetFocus(m_hWnd);
    CQz_FlowCtrl* control = Control();
    if (!control) return;
    const POINT at{x + m_scrollX, y + m_scrollY};
    if (m_selectedNode && m_selectedNode->IsLink()) {
        CNode* hit = nullptr;
        if (HitTest(at.x, at.y, nullptr, &hit) && hit == m_selectedNode) {
            CNode* link = hit;
            // Noted before the event, because the host may delete the link. The check afterwards
            // compares the pointer without reading through it.
            const uint16_t id = link->m_id;
            InvalidateNode(link);
            m_handles.clear();
            m_handleCodes.clear();
            link->m_textAlongLink = link->m_textAlongLink ? 0 : 1;
            control->FireNodeDblClick(link);
            if (FindNode(id) != link) return;
            // A link from a shape to itself cannot keep the setting, so the switch made above is
            // taken back.
            if (link->m_fromId == link->m_toId) link->m_textAlongLink = 0;
            CNode* source = FindNode(link->m_fromId);
            CNode* target = FindNode(link->m_toId);
            if (source && target) link->PlaceLinkEnds(source, target);
            InvalidateNode(link);
            InvalidateNode(source);
            InvalidateNode(target);
            return;
        }
    }
    // Every object under the point: an editable text there opens the editor, else the host hears of
    // the double click. Ids first, since a host may change the map while it is told.
    std::vector<uint16_t> ids;
    for (const auto& [id, node] : control->m_nodes) ids.push_back(id);
    for (uint16_t id : ids) {
        // Looked up again for each id, as an earlier event may have removed the object.
        CNode* node = FindNode(id);
        if (!node) continue;
        bool editing = false;
        for (int i = 0; i < node->m_textCount && i < kNodeTextCount && !editing; ++i) {
            const NodeText& t = node->m_texts[i];
            // The test for an open editor spans all objects, so at most one edit starts even where
            // several editable texts lie under the point.
            if (t.editable && PtInRect(&t.rect, at) && !(m_editor && m_editor->m_hWnd)) {
                StartTextEdit(node, static_cast<uint16_t>(i));
                editing = true;
            }
        }
        // Skipped only for the object whose text was opened; others lying under the same point are
        // still reported to the host.
        if (!editing && PtInRect(&node->m_rect, at)) control->FireNodeDblClick(node);
    }
}
