// Mouse editing of the diagram. Messages carry client points; the gesture values keep diagram
// points (client point + scroll position), except the drag's track point, which the element
// outline feedback takes in client coordinates.
#include "app/diagram/mouse_editing.h"

#include "app/base/message_boxes.h"
#include "app/diagram/diagram_painting.h"
#include "app/diagram/annotations.h"
#include "app/diagram/editor_state.h"
#include "app/diagram/model/connector_rules.h"
#include "app/diagram/diagram_pictures.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/diagram_window.h"
#include "app/diagram/drag_feedback.h"
#include "app/diagram/element_creation.h"
#include "app/diagram/mini_view.h"
#include "app/diagram/shape_moves.h"
#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "app/objectpages/data_mappings.h"
#include "app/objectpages/decision/decision_dialogs.h"
#include "app/objectpages/object_dialogs.h"
#include "app/orgdialogs/org_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <utility>
#include <vector>

namespace de = diagram_element;

namespace {

// Turns mouse and command messages of the diagram window into selection, dragging, band work,
// element creation, grid shifts and object dialogs. HandleDiagramEditingMessage dispatches them; a
// gesture runs from MouseLeftPress, which decides what is being dragged, through MouseMove, which
// tracks it, to MouseLeftRelease, which carries it out. The steps share DiagramGesture,
// DiagramEditor and CurrentDiagram. An undo entry is recorded before the diagram changes, and
// suppressLogging keeps the steps of one action, or of a replay, from recording more. Element
// indexes are looked up again by element id wherever linking may reorder the array.
constexpr int32_t kMouseGridInsertType = 4;
constexpr int32_t kMouseToggleFormType = 5;
constexpr int32_t kMouseToolboxActionType = 6;
constexpr int32_t kMouseDeleteSnapshotType = 101;
constexpr int32_t kMouseCreateSnapshotType = 102;
constexpr int32_t kMouseGridRemoveSnapshotType = 103;
constexpr int32_t kMouseBandMoveSnapshotType = 104;
constexpr int32_t kMouseDialogSnapshotType = 105;
constexpr int32_t kMouseSnapshot106Type = 106;
constexpr int32_t kMouseCannotDeleteMessage = 302;
constexpr int32_t kMouseDeleteInnerLevelQuestion = 179;
constexpr uint8_t kMousePointerTool = 0;
constexpr uint8_t kMouseTaskKind = 1;
constexpr UINT kMouseStatusCell = 2025;
// The same number as kMouseShowHit: this one goes to the toolbox, the other to the status box and
// the mini view, and the receiving window decides its meaning.
constexpr UINT kMouseToolboxPointer = 1124;
constexpr UINT kMouseShowHit = 1124;
constexpr UINT kMouseAssignObject = 1274;
constexpr UINT kMouseCopyBand = 1524;
constexpr uint32_t kMouseScrollWait = 500;
constexpr WORD kMouseToolboxUndoButton = 21;
constexpr uint8_t kMouseExternalKind = 5;
constexpr uint8_t kMousePhiKind = 6;
constexpr uint8_t kMouseDecisionKind = 8;
constexpr uint8_t kMouseChoiceKind = 12;
constexpr uint8_t kMouseNoteKind = 13;
constexpr uint8_t kMouseMultipleInstanceKind = 16;
// A left edge of -1 is the mark for "no band", and the code tests that edge alone; the other
// values carry no meaning.
constexpr RECT kMouseNoBand{-1, -1, 0, 0};

int32_t MouseInt(const uint8_t* e, int32_t offset) { return bytes::load_i32(e, static_cast<size_t>(offset)); }

POINT MouseClientPoint(LPARAM lParam) {
    // The halves are read as signed 16-bit values. With the mouse captured, points left of or
    // above the window are negative: 0xFFFB has to become -5, not 65531.
    return {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

POINT MouseScroll(HWND window) { return {GetScrollPos(window, SB_HORZ), GetScrollPos(window, SB_VERT)}; }

// Repaints only what a gesture changed; the region is the caller's and is freed here.
void MouseRepaintRegion(HWND window, HRGN region, bool wholeWhenNone) {
    if (region) {
        // InvalidateRgn does not take over the region, so it can and must be deleted right
        // afterwards.
        InvalidateRgn(window, region, TRUE);
        DeleteObject(region);
    } else if (wholeWhenNone) {
        InvalidateRect(window, nullptr, TRUE);
    }
}

// Repaints an element that shows another object: an Activity Group its frame, any other element
// its rectangle widened by half a grid step on each side.
void MouseRepaintElement(HWND window, int32_t index) {
    RECT r{};
    {
        ElementArray array;
        if (!array.isElement(index)) return;
        const uint8_t* e = array.at(index);
        r = {MouseInt(e, de::kLeft), MouseInt(e, de::kTop), MouseInt(e, de::kRight), MouseInt(e, de::kBottom)};
        if (e[de::kKind] != de::kActivityGroupKind) {
            const int32_t g = std::max(0, MouseInt(array.at(0), de::kGridStep));
            // The rectangle is rebuilt around its centre. With left 100, right 160 and a grid step
            // of 20 the centre is 130 and the half width 30 + 10, giving 90 to 170.
            const int32_t cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
            const int32_t halfW = (r.right - r.left) / 2 + g / 2, halfH = (r.bottom - r.top) / 2 + g / 2;
            r = {cx - halfW, cy - halfH, cx + halfW, cy + halfH};
        }
    }
    const POINT scroll = MouseScroll(window);
    // The element's rectangle is in diagram points, InvalidateRect expects client points; the
    // scroll position is the difference.
    OffsetRect(&r, -scroll.x, -scroll.y);
    InvalidateRect(window, &r, TRUE);
}

// Adds one connector segment (diagram coordinates) to a client-coordinate repaint region.
void MouseAddSegmentToRegion(HRGN* region, POINT scroll, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t margin) {
    HRGN piece = 0;
    SegmentRegion(&piece, x1 - scroll.x, y1 - scroll.y, x2 - scroll.x, y2 - scroll.y, margin);
    if (!piece) return;
    // The first piece becomes the region itself and now belongs to the caller. Later pieces are
    // merged into it and deleted, so one region remains to be freed however many segments are
    // added.
    if (!*region) {
        *region = piece;
        return;
    }
    CombineRgn(*region, *region, piece, RGN_OR);
    DeleteObject(piece);
}

// The repaint region of a connector's path: a straight segment, or the elbow's three.
void MouseAddConnectorPath(HRGN* region, POINT scroll, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t elbow) {
    // An elbow of -1 means the straight form. Otherwise the path turns at that x: from (10,20) to
    // (90,60) with elbow 50 the segments are (10,20)-(50,20), (50,20)-(50,60) and (50,60)-(90,60).
    if (elbow == -1) {
        MouseAddSegmentToRegion(region, scroll, x1, y1, x2, y2, 6);
        return;
    }
    MouseAddSegmentToRegion(region, scroll, x1, y1, elbow, y1, 3);
    MouseAddSegmentToRegion(region, scroll, elbow, y1, elbow, y2, 6);
    MouseAddSegmentToRegion(region, scroll, elbow, y2, x2, y2, 3);
}

// suppressLogging is 0 for the user's own actions, 1 while an undo replays presses, and 2 while
// one action of this code runs steps that must not record entries of their own.
bool MouseLoggingOn() { return DiagramEditor().suppressLogging == 0; }

// A gesture entry: its type and the point whose replay takes it back.
void MouseLogGesture(HWND window, int32_t type, int32_t x, int32_t y) {
    // The entry starts as zeros and holds 32-bit values: the type at offset 0, then x at 4 and y
    // at 8.
    uint8_t entry[kActionBytes] = {};
    bytes::store_i32(entry, 0, type);
    bytes::store_i32(entry, 4, x);
    bytes::store_i32(entry, 8, y);
    RecordProcessAction(GetWindowLongA(window, diagram_window_long::ProcessId), entry);
    SetDialogChanged(window);
}

// A snapshot entry carries the window its undo repaints.
void MouseLogSnapshot(HWND window, int32_t type, bool setChanged = true) {
    uint8_t entry[kActionBytes] = {};
    bytes::store_i32(entry, 0, type);
    bytes::store_i32(entry, 4, static_cast<int32_t>(window));
    RecordProcessAction(GetWindowLongA(window, diagram_window_long::ProcessId), entry);
    if (setChanged) SetDialogChanged(window);
}

void MouseInvertHandles(int32_t index) {
    // Without a selection the index is -1 and nothing is drawn. Callers use the same call to
    // remove the handles of the old selection and to show those of the new one.
    if (index >= 0) InvertSelectionHandles(0, index);
}

// Kinds whose connectors take links when the element gets an object.
bool MouseLinksOnNewObject(uint8_t kind) {
    return kind == 1 || kind == 4 || kind == 5 || kind == 8 || (kind >= 10 && kind <= 14) || kind == 16 || kind == 17 ||
           kind == 18;
}

int32_t MouseGridStep() {
    ElementArray array;
    return array.valid(0) ? MouseInt(array.at(0), de::kGridStep) : 0;
}

// Covers the kinds of MouseLinksOnNewObject and in addition kind 3 and the phi (6), whose new
// object MouseFollowNewObject treats in a branch of its own.
bool MouseIsShapeKind(uint8_t kind) {
    return kind == 1 || (kind >= 3 && kind <= 6) || kind == 8 || (kind >= 10 && kind <= 14) || kind == 16 || kind == 17 ||
           kind == 18;
}

void MouseTellStatusCell(POINT press) {
    int32_t top = 0, left = 0;
    GetToolboxOffset(&top, &left);
    int32_t step = 0;
    {
        ElementArray array;
        if (array.valid(0)) step = MouseInt(array.at(0), de::kGridStep);
    }
    // Without a positive grid step there are no cells, and the division below would be by zero.
    if (step <= 0) return;
    // The cell counts from the toolbox offset: with left 10 and a step of 40, a press at x 130 is
    // in column 3.
    const int32_t column = (press.x - left) / step, row = (press.y - top) / step;
    if (HWND box = CurrentDiagram().statusBoxWindow; box && IsWindow(box))
        SendMessageA(box, kMouseStatusCell, 0, MAKELPARAM(static_cast<WORD>(column), static_cast<WORD>(row)));
}

// The status box shows the element under a press; the mini view the level it belongs to (a Task
// with an inner level: that level).
void MouseTellHit(int32_t hit) {
    if (HWND box = CurrentDiagram().statusBoxWindow; box && IsWindow(box)) {
        int32_t index = hit;
        // The address of a local is passed, which works only because SendMessageA returns after
        // the receiver has handled the message; a posted message would find the variable gone.
        SendMessageA(box, kMouseShowHit, 0, reinterpret_cast<LPARAM>(&index));
    }
    HWND mini = MiniViewWindow();
    if (!mini || !IsWindow(mini)) return;
    // A press on empty ground leaves the level at 0, and the mini view is told so.
    WPARAM level = 0;
    if (hit >= 0) {
        ElementArray array;
        if (array.isElement(hit)) {
            const uint8_t* e = array.at(hit);
            level = static_cast<WPARAM>(e[de::kKind] == kMouseTaskKind && e[de::kState] != 0 ? MouseInt(e, de::kElementId)
                                                                                           : CurrentDiagram().level.currentLevel);
        }
    }
    SendMessageA(mini, kMouseShowHit, level, 0);
}

// Also runs while an undo is replayed: the replay of an inserted row is a right press on it.
void MouseShiftGrid(HWND window, POINT point, int32_t direction, int32_t logType) {
    // Remembered at entry because the flag changes below. During a replay this is false, so the
    // replay's own value of 1 is neither raised nor reset to 0.
    const bool logging = MouseLoggingOn();
    // A press beside the grid lines records no entry. The entry is written before the shift, while
    // the diagram is still in the state an undo has to restore.
    if (logging && IsOnGridLine(point.x, point.y)) {
        if (logType == kMouseGridInsertType)
            MouseLogGesture(window, logType, point.x, point.y);
        else
            MouseLogSnapshot(window, logType);
    }
    if (logging) DiagramEditor().suppressLogging = 2;
    // The shift repaints the rows or columns it moved.
    ShiftGridRowOrColumn(point.x, point.y, direction, CurrentDiagram().level);
    if (logging) DiagramEditor().suppressLogging = 0;
}

void MouseLeftPress(HWND window, LPARAM lParam) {
    DiagramGestureState& g = DiagramGesture();
    DiagramEditorState& editor = DiagramEditor();
    DiagramState& diagram = CurrentDiagram();
    const POINT client = MouseClientPoint(lParam);
    if (client.x == 0 && client.y == 0) return;
    const POINT scroll = MouseScroll(window);
    const POINT press{client.x + scroll.x, client.y + scroll.y};
    g.pressPoint = press;
    g.dragStart = {-1, -1};
    // The presses an undo replays to drop the selection are not the user's: the status box keeps the
    // user's cell, and they insert no grid lines.
    const bool replayed = editor.suppressLogging == 1;
    if (!replayed) MouseTellStatusCell(press);
    SetFocus(window);
    // Capture brings the moves and the release to this window even when the pointer leaves it;
    // MouseLeftRelease gives it back.
    SetCapture(window);
    // With a creation tool the press only fixes the starting corner. The track point begins on the
    // press point, so the first removal of the rubber line finds zero length and draws nothing.
    if (diagram.tool != kMousePointerTool) {
        g.trackPoint = press;
        return;
    }
    MouseInvertHandles(diagram.selectedIndex);
    diagram.selectedIndex = -1;
    if (editor.bandShown) {
        const RECT& b = editor.band;
        // A press inside the shown band, edges included, starts moving it. The anchor keeps the
        // band's starting place while editor.band travels with the pointer, and the release
        // compares the two.
        if (press.x >= b.left && press.x <= b.right && press.y >= b.top && press.y <= b.bottom) {
            g.trackPoint = press;
            g.bandAnchor = editor.band;
            g.bandDrawing = false;
            return;
        }
        // One pixel is added on every side. The right and bottom of a RECT are exclusive, hence +
        // 2: a band ending at 100 is repainted up to and including 101.
        RECT shown{b.left - scroll.x - 1, b.top - scroll.y - 1, b.right - scroll.x + 2, b.bottom - scroll.y + 2};
        InvalidateRect(window, &shown, TRUE);
        editor.bandShown = false;
        g.bandAnchor = kMouseNoBand;
        editor.band = kMouseNoBand;
    }
    // The press may begin a new band. Only left and top of the anchor are used as its fixed
    // corner, and a hit on an element below cancels the drawing again.
    if (g.bandAnchor.left == -1) {
        g.bandAnchor = {press.x, press.y, 0, 0};
        editor.band = kMouseNoBand;
        g.trackPoint = press;
        g.bandDrawing = true;
    }
    g.releasePoint = press;
    const int32_t hit = FindElementAtPoint(press.x, press.y, &diagram.level);
    MouseTellHit(hit);
    if (hit >= 0) {
        ElementArray array;
        if (!array.isElement(hit)) return;
        const uint8_t* e = array.at(hit);
        g.bandAnchor = kMouseNoBand;
        g.bandDrawing = false;
        // The level state is pointed at the pressed element, so that later steps such as moves and
        // dialogs work on its level and index.
        diagram.level.hitElementId = MouseInt(e, de::kElementId);
        diagram.level.currentLevel = MouseInt(e, de::kLevelId);
        diagram.level.editIndex = hit;
        if (e[de::kState] < 2) diagram.level.editObjectRef = static_cast<uint32_t>(MouseInt(e, de::kObjectId));
        const int32_t x1 = MouseInt(e, de::kLeft), y1 = MouseInt(e, de::kTop);
        const int32_t x2 = MouseInt(e, de::kRight), y2 = MouseInt(e, de::kBottom);
        const uint8_t kind = e[de::kKind];
        POINT anchor = press;
        if (MouseIsShapeKind(kind)) {
            anchor = {x1 + static_cast<int32_t>(static_cast<uint32_t>(x2 - x1) / 2),
                      y1 + static_cast<int32_t>(static_cast<uint32_t>(y2 - y1) / 2)};
        } else if (kind == de::kConnectorKind) {
            const int32_t elbow = MouseInt(e, de::kElbowX);
            // A connector is held at the middle of its straight line, or at the middle of the
            // upright part of its elbow.
            anchor = elbow == -1 ? POINT{x1 == x2 ? x1 : (x1 + x2) / 2, (y1 + y2) / 2} : POINT{elbow, (y1 + y2) / 2};
        } else if (kind == de::kActivityGroupKind) {
            editor.dragFrame = {x1, y1, x2, y2};
        }
        // Kept in diagram points. MouseLogToolboxAction later records it as the start point unless
        // message 1926 has replaced it.
        g.dragStart = anchor;
        // The outline of an element follows the client pointer; an Activity Group's frame the diagram one.
        g.pressPoint = kind == de::kActivityGroupKind ? anchor : POINT{anchor.x - scroll.x, anchor.y - scroll.y};
        // In paste mode the press does not take hold of the element beneath; the release pastes
        // instead.
        if (!editor.pasteMode) g.draggedIndex = hit;
        g.trackPoint = g.pressPoint;
        return;
    }
    if (!replayed) MouseShiftGrid(window, press, +1, kMouseGridInsertType);
}

// Distance from the coordinate to its nearest grid line at or below it, or to the next one when the
// coordinate lies within a pixel of that.
int32_t MouseGridDistance(int32_t value, int32_t step) {
    // In C++ the remainder takes the sign of the value, so the step is added and the remainder
    // taken again: -3 with a step of 20 gives 17. With the same step, 19 gives 1 as it lies one
    // pixel before the next line, while 18 stays 18.
    const int32_t remainder = ((value % step) + step) % step;
    return remainder >= step - 1 ? step - remainder : remainder;
}

// The pointer shows where a press would insert a grid row, a column, or both.
void MouseSetCursor(POINT diagramPoint) {
    const uint8_t tool = CurrentDiagram().tool;
    if (tool != kMousePointerTool) {
        if (HCURSOR cursor = DiagramToolCursor(tool)) SetCursor(cursor);
        return;
    }
    int32_t step = 0;
    {
        ElementArray array;
        if (array.valid(0)) step = MouseInt(array.at(0), de::kGridStep);
    }
    const char* name = "DrawCursor";
    if (step > 0) {
        int32_t top = 0, left = 0;
        GetToolboxOffset(&top, &left);
        const int32_t dx = MouseGridDistance(diagramPoint.x - left, step);
        const int32_t dy = MouseGridDistance(diagramPoint.y - top, step);
        // A distance below 2 counts as on the line. dy belongs to a horizontal line and offers a
        // row, dx to a vertical one and offers a column; near a crossing both apply.
        name = dx < 2 && dy < 2 ? "INSVH" : dy < 2 ? "INSHORZ" : dx < 2 ? "INSVERT" : "DrawCursor";
    }
    if (HCURSOR cursor = LoadedDiagramCursor(name)) SetCursor(cursor);
}

// The connector tool's line from the press point to `to` (diagram points), inverted, so that drawing
// it again removes it.
void MouseInvertRubberLine(HWND window, POINT to) {
    const POINT from = DiagramGesture().pressPoint;
    // A line of no length is skipped, so drawing and removing both do nothing for it and the pair
    // still matches.
    if (from.x == to.x && from.y == to.y) return;
    HDC dc = GetDC(window);
    // R2_NOT inverts the pixels beneath, so the second drawing restores them only with the same
    // end point and the same scroll position as the first.
    const int before = SetROP2(dc, R2_NOT);
    const POINT scroll = MouseScroll(window);
    MoveToEx(dc, from.x - scroll.x, from.y - scroll.y, nullptr);
    LineTo(dc, to.x - scroll.x, to.y - scroll.y);
    SetROP2(dc, before);
    ReleaseDC(window, dc);
}

bool MouseReleaseWaiting(HWND window) {
    MSG waiting{};
    // PM_NOREMOVE leaves the release in the queue, so it still reaches MouseLeftRelease after the
    // scrolling loop has ended.
    return PeekMessageA(&waiting, window, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE) != FALSE;
}

// The rubber line follows the pointer; while the pointer is outside the window, the diagram scrolls
// a line at a time towards it.
void MouseDrawRubberLine(HWND window) {
    DiagramGestureState& g = DiagramGesture();
    for (;;) {
        // The old line is removed before scrolling and the new one drawn after it. Scrolling in
        // between would shift the picture under the line, and inverting at the new position would
        // leave traces.
        MouseInvertRubberLine(window, g.trackPoint);
        // The pointer is read afresh on each pass, since the loop can go on for many passes
        // without a further mouse move message.
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(window, &cursor);
        RECT client{};
        GetClientRect(window, &client);
        auto scrollLine = [window](UINT message, WPARAM code) {
            SendMessageA(window, message, code, 0);
            SleepMilliseconds(kMouseScrollWait);
        };
        // A pointer exactly on the left or top edge also scrolls, but counts as inside below, so
        // it scrolls one line per mouse move instead of continuously.
        if (cursor.x >= client.right) scrollLine(WM_HSCROLL, SB_LINEDOWN);
        if (cursor.x <= client.left) scrollLine(WM_HSCROLL, SB_LINEUP);
        if (cursor.y >= client.bottom) scrollLine(WM_VSCROLL, SB_LINEDOWN);
        if (cursor.y <= client.top) scrollLine(WM_VSCROLL, SB_LINEUP);
        const POINT scroll = MouseScroll(window);
        const POINT current{cursor.x + scroll.x, cursor.y + scroll.y};
        MouseInvertRubberLine(window, current);
        g.trackPoint = current;
        const bool outside = cursor.x < client.left || cursor.x >= client.right || cursor.y < client.top || cursor.y >= client.bottom;
        // The loop goes on only while the pointer is outside the window. It ends when the pointer
        // returns, when the button release is waiting, or when the diagram point becomes negative
        // beyond the origin.
        if (current.x < 0 || current.y < 0 || !outside || MouseReleaseWaiting(window)) break;
    }
}

// A release over the diagram itself: inside the client area and not over the toolbox or the
// status box that lie on it (with the mouse captured, a release anywhere comes to the window).
bool MouseReleasedOverDiagram(HWND window, POINT client) {
    RECT area{};
    GetClientRect(window, &area);
    if (!PtInRect(&area, client)) return false;
    const DiagramState& diagram = CurrentDiagram();
    for (HWND child : {diagram.toolboxWindow, diagram.statusBoxWindow}) {
        // A hidden toolbox or status box covers nothing, so its rectangle must not block the
        // release.
        if (!child || !IsWindow(child) || (GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) == 0) continue;
        RECT r{};
        GetWindowRect(child, &r);
        // A RECT is two points in memory, so mapping 2 points turns the screen rectangle into
        // client coordinates of the diagram window.
        MapWindowPoints(0, window, reinterpret_cast<POINT*>(&r), 2);
        if (PtInRect(&r, client)) return false;
    }
    return true;
}

ActiveProcessReader& ActiveProcessHook() {
    // Holds the installed reader between calls. While it is null, MouseMove makes no comparison
    // and treats the window's process as active.
    static ActiveProcessReader reader = nullptr;
    return reader;
}

void MouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
    // Moves over a window whose process is not the active one only set the arrow; the gesture
    // values stay untouched.
    if (ActiveProcessReader active = ActiveProcessHook(); active && active() != CurrentProcessId()) {
        SetCursor(LoadCursor(0, IDC_ARROW));
        return;
    }
    DiagramGestureState& g = DiagramGesture();
    DiagramEditorState& editor = DiagramEditor();
    const POINT client = MouseClientPoint(lParam);
    const POINT scroll = MouseScroll(window);
    const POINT diagramPoint{client.x + scroll.x, client.y + scroll.y};
    if (editor.pasteMode) {
        if (HCURSOR cursor = LoadedDiagramCursor("PasteCursor")) SetCursor(cursor);
        return;
    }
    MouseSetCursor(diagramPoint);
    if ((wParam & MK_LBUTTON) != 0 && CurrentDiagram().tool == de::kConnectorKind) {
        MouseDrawRubberLine(window);
        return;
    }
    // An exact comparison, not a bit test: with Shift, Ctrl or another mouse button held as well,
    // the drag is not followed.
    if (wParam != MK_LBUTTON) return;
    const bool pointer = CurrentDiagram().tool == kMousePointerTool;
    if (g.draggedIndex != -1) {
        bool group = false;
        {
            ElementArray array;
            group = array.isElement(g.draggedIndex) && array.at(g.draggedIndex)[de::kKind] == de::kActivityGroupKind;
        }
        // Has to match the coordinates in which MouseLeftPress set the track point: diagram points
        // for an Activity Group, client points for other elements.
        const POINT current = group ? diagramPoint : client;
        // At the first move there is no outline to remove yet, so it is only drawn. From then on
        // g.moved is set, which also tells the release that this was a drag and not a click.
        DrawDragOutline(current.x, current.y, g.trackPoint.x, g.trackPoint.y, g.draggedIndex,
                        g.moved ? kFeedbackEraseAndDraw : kFeedbackDrawOnly);
        g.moved = true;
        g.trackPoint = current;
    } else if (pointer && g.bandDrawing) {
        DrawBandOutline(g.bandAnchor, g.trackPoint, diagramPoint, kFeedbackEraseAndDraw);
        g.trackPoint = diagramPoint;
    } else if (pointer && editor.bandShown) {
        // The band moves by the difference to the last track point: from (50,50) to (58,47) it
        // shifts by 8 and -3. The track point then follows, otherwise the same distance would be
        // added again.
        MoveBandOutline(&editor.band, diagramPoint.x - g.trackPoint.x, diagramPoint.y - g.trackPoint.y,
                        kFeedbackEraseAndDraw);
        g.trackPoint = diagramPoint;
    }
    // At an edge of the window the drag goes on: the diagram scrolls under it.
    if (pointer && MouseLoggingOn()) {
        POINT current = g.trackPoint;
        AutoScrollWhileDragging(&g.trackPoint, &current, g.moved ? 1 : 0, g.draggedIndex, g.bandDrawing ? 1 : 0,
                                &editor.bandShown, g.bandAnchor, &editor.band);
    }
}

void MouseLeftRelease(HWND window, LPARAM lParam) {
    DiagramGestureState& g = DiagramGesture();
    DiagramEditorState& editor = DiagramEditor();
    DiagramState& diagram = CurrentDiagram();
    const POINT client = MouseClientPoint(lParam);
    const POINT scroll = MouseScroll(window);
    const POINT release{client.x + scroll.x, client.y + scroll.y};
    g.releasePoint = release;
    g.dragEnd = {-1, -1};
    ReleaseCapture();
    int32_t pasted = 0;
    if (editor.pasteMode && MouseReleasedOverDiagram(window, client)) {
        // Only the caller that found logging on may switch it off and on again. The snapshot comes
        // first, so one undo entry stands for the whole paste.
        const bool setSuppress = editor.suppressLogging == 0;
        if (setSuppress) {
            MouseLogSnapshot(window, kMouseDeleteSnapshotType);
            editor.suppressLogging = 2;
        }
        pasted = PasteDiagramSelection(window, release.x, release.y, diagram.level);
        if (setSuppress) editor.suppressLogging = 0;
    }
    if (g.bandDrawing) {
        g.bandDrawing = false;
        const POINT a = g.bandAnchor.left == -1 ? release : POINT{g.bandAnchor.left, g.bandAnchor.top};
        // A band without width or height encloses nothing and is dropped; a plain click on empty
        // ground ends here.
        if (a.x == release.x || a.y == release.y) {
            g.bandAnchor = kMouseNoBand;
            editor.bandShown = false;
        } else {
            // The corners are put in order, whatever direction was drawn: anchor (200,150) and
            // release (80,90) give the band 80, 90, 200, 150.
            editor.band = {std::min(a.x, release.x), std::min(a.y, release.y), std::max(a.x, release.x),
                           std::max(a.y, release.y)};
            g.bandAnchor = editor.band;
            editor.bandShown = true;
        }
        return;
    }
    // After a successful paste the release is used up and must not select or create as well.
    if (pasted != 0) return;
    if (editor.bandShown && diagram.tool == kMousePointerTool && g.bandAnchor.left != -1) {
        if (MouseLoggingOn()) MouseLogSnapshot(window, kMouseBandMoveSnapshotType);
        HRGN region = 0;
        // The anchor is the band's place at the press and editor.band its place now, so the shapes
        // inside the first are moved by the difference between the two.
        MoveShapesInBand(g.bandAnchor, editor.band, &region, diagram.level);
        MouseRepaintRegion(window, region, false);
        // Clearing the anchor ends the move, while the band itself stays shown around the shapes
        // and can be taken hold of again.
        g.bandAnchor = kMouseNoBand;
        return;
    }
    if (g.draggedIndex != -1 && g.moved) {
        const int32_t index = g.draggedIndex;
        POINT target = release;
        bool connector = false;
        {
            ElementArray array;
            if (array.isElement(index)) {
                const uint8_t kind = array.at(index)[de::kKind];
                connector = kind == de::kConnectorKind;
                if (kind == de::kActivityGroupKind) {
                    const RECT& f = editor.dragFrame;
                    // A group goes to the centre of its tracked frame and not to the pointer, as
                    // it need not have been pressed at its centre.
                    target = {(f.left + f.right) / 2, (f.top + f.bottom) / 2};
                }
            }
        }
        HRGN oldRegion = 0, newRegion = 0;
        MoveShape(target.x, target.y, index, &oldRegion, &newRegion, diagram.level);
        diagram.selectedIndex = index;
        if (connector) {
            // Connectors leading into a phi belong together, so the elbow this move has set is
            // carried over to the others as well.
            const int32_t first = FindFirstConnectorTarget(index);
            ElementArray array;
            if (array.isElement(first) && array.at(first)[de::kKind] == de::kPhiKind)
                CopyElbowToTwinConnectors(index, diagram.level);
        }
        // The drag ends before the repaint; a dragged index left behind would make the next mouse
        // move draw the outline again.
        g.draggedIndex = -1;
        g.moved = false;
        MouseRepaintRegion(window, oldRegion, false);
        MouseRepaintRegion(window, newRegion, false);
        return;
    }
    if (diagram.tool == kMousePointerTool) {
        MouseInvertHandles(diagram.selectedIndex);
        // Reached by a click without a drag. The press has already removed the old handles and set
        // the selection to -1, so normally only the new element's handles are drawn here.
        diagram.selectedIndex = FindElementAtPoint(release.x, release.y, &diagram.level);
        MouseInvertHandles(diagram.selectedIndex);
        g.draggedIndex = -1;
        g.moved = false;
        return;
    }
    if (diagram.tool == de::kConnectorKind) {
        // Connectors run left to right; a click or a line drawn leftwards makes none.
        const bool click = g.pressPoint.x == release.x && g.pressPoint.y == release.y;
        // Removes the last rubber line with the same end point it was drawn to. For a click no
        // line remains.
        if (!click) MouseInvertRubberLine(window, g.trackPoint);
        // Only a release strictly left of the press is refused. Equal x is allowed, so a vertical
        // connector can be drawn.
        if (click || release.x < g.pressPoint.x) {
            const POINT press = g.pressPoint;
            g.pressPoint = g.releasePoint = g.trackPoint = {0, 0};
            // A real stroke the wrong way is told; a slip of a few pixels is not.
            if (!click && (std::abs(release.x - press.x) >= 10 || std::abs(release.y - press.y) >= 10))
                ShowConnectorDirectionNotice();
            return;
        }
    }
    // While an undo is being replayed, a release creates no element.
    if (!MouseLoggingOn()) return;
    MouseLogSnapshot(window, kMouseCreateSnapshotType);
    // The creation repaints the new element's region itself.
    const int32_t created = CreateElementWithTool(diagram.tool, release, g.pressPoint, diagram.level);
    if (created == 0 && diagram.tool != de::kConnectorKind) {
        int32_t last = 0;
        {
            ElementArray array;
            // For tools other than the connector, a result of 0 is followed by a task record for
            // the last element of the array, which is index count - 1.
            last = array.ok() ? array.count() - 1 : 0;
        }
        AddNewTaskElementRecord(last);
    }
    // The start point is cleared, so that the next connector cannot begin at the end points of
    // this one.
    if (diagram.tool == de::kConnectorKind) g.pressPoint = g.releasePoint = g.trackPoint = {0, 0};
}

// Toggles a connector between the straight and the elbow form; the logged point is where a right
// press toggles it back.
void MouseToggleConnector(HWND window, int32_t index, POINT point) {
    DiagramState& diagram = CurrentDiagram();
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, elbow = -1;
    {
        ElementArray array;
        if (!array.isElement(index)) return;
        const uint8_t* e = array.at(index);
        x1 = MouseInt(e, de::kLeft);
        y1 = MouseInt(e, de::kTop);
        x2 = MouseInt(e, de::kRight);
        y2 = MouseInt(e, de::kBottom);
        elbow = MouseInt(e, de::kElbowX);
    }
    POINT back = point;
    // From straight to elbow the turn is placed at the pressed x. The pressed point itself is
    // logged, as the new upright part runs through that x.
    int32_t newElbow = point.x;
    // Back to the straight form, the logged point must lie on the straight line and have the old
    // elbow's x, so that pressing there restores the same elbow. From (0,0) to (100,50) with elbow
    // 40 it is (40,20).
    if (elbow != -1) {
        newElbow = -1;
        // A vertical connector's straight form is its own segment: no slope to follow.
        if (x2 == x1)
            back = {x1, y1 + (y2 - y1) / 2};
        else
            back = {elbow, static_cast<int32_t>(y1 - (static_cast<double>(y1 - y2) / (x2 - x1)) * (elbow - x1))};
    }
    if (MouseLoggingOn()) MouseLogGesture(window, kMouseToggleFormType, back.x, back.y);
    const POINT scroll = MouseScroll(window);
    HRGN region = 0;
    // Both the old and the new path go into the region: the first has to disappear and the second
    // to appear.
    MouseAddConnectorPath(&region, scroll, x1, y1, x2, y2, elbow);
    MouseAddConnectorPath(&region, scroll, x1, y1, x2, y2, newElbow);
    {
        ElementArray array;
        bytes::store_i32(array.at(index), static_cast<size_t>(de::kElbowX), newElbow);
    }
    const int32_t first = FindFirstConnectorTarget(index);
    bool phi = false;
    {
        ElementArray array;
        phi = array.isElement(first) && array.at(first)[de::kKind] == de::kPhiKind;
    }
    if (phi) CopyElbowToTwinConnectors(index, diagram.level);
    MouseRepaintRegion(window, region, false);
}

void MouseRightPress(HWND window, WPARAM wParam, LPARAM lParam) {
    DiagramEditorState& editor = DiagramEditor();
    DiagramState& diagram = CurrentDiagram();
    // Cancelling a paste shows the pointer tool's cursor at once.
    if (editor.pasteMode) EndPasteMode();
    const POINT client = MouseClientPoint(lParam);
    const POINT scroll = MouseScroll(window);
    const POINT point{client.x + scroll.x, client.y + scroll.y};
    if (diagram.tool != kMousePointerTool) {
        if (diagram.tool == de::kConnectorKind && (wParam & MK_LBUTTON) != 0) {
            // The button is still down on an unfinished connector, so its inverted line has to be
            // removed before the tool changes; afterwards no release would do it.
            MouseInvertRubberLine(window, DiagramGesture().trackPoint);
            DiagramGesture().pressPoint = DiagramGesture().trackPoint = {0, 0};
        }
        if (HWND toolbox = diagram.toolboxWindow; toolbox && IsWindow(toolbox))
            SendMessageA(toolbox, kMouseToolboxPointer, 0, 0);
        // With a tool chosen, a right press only returns to the pointer tool. Toggling connectors
        // and removing grid lines take a further press.
        diagram.tool = kMousePointerTool;
        ShowDrawCursor();
        return;
    }
    const int32_t hit = FindElementAtPoint(point.x, point.y, &diagram.level);
    if (hit >= 0) {
        bool connector = false;
        {
            ElementArray array;
            connector = array.isElement(hit) && array.at(hit)[de::kKind] == de::kConnectorKind;
        }
        if (connector) MouseToggleConnector(window, hit, point);
        return;
    }
    // The counterpart of the left press on empty ground: direction -1 removes the row or column,
    // which is logged as a snapshot because a point alone cannot bring back what was there.
    MouseShiftGrid(window, point, -1, kMouseGridRemoveSnapshotType);
}

void MouseDelete(HWND window) {
    DiagramState& diagram = CurrentDiagram();
    const int32_t selected = diagram.selectedIndex;
    if (selected >= de::kFirstElement) {
        uint8_t kind = 0, state = 0;
        {
            ElementArray array;
            if (!array.isElement(selected)) return;
            kind = array.at(selected)[de::kKind];
            state = array.at(selected)[de::kState];
        }
        // Elements with a state of 2 or more cannot be deleted; the deletion mark is left out of
        // this refusal although its value lies in the same range.
        if (state >= 2 && state != de::kDeletedMark) {
            ShowCatalogError(window, kMouseCannotDeleteMessage, 0);
            return;
        }
        if (kind == kMouseTaskKind && state == 1 &&
            AskCatalogOkCancel(window, kMouseDeleteInnerLevelQuestion, 0) != IDOK)
            return;
        // Logged after the refusal and the question, so that a cancelled deletion leaves no undo
        // entry.
        if (MouseLoggingOn()) MouseLogSnapshot(window, kMouseDeleteSnapshotType);
        HRGN region = 0;
        DeleteDiagramElement(selected, &region, 1, 0);
        // When the deletion hands back no region, the whole window is repainted.
        MouseRepaintRegion(window, region, true);
        diagram.selectedIndex = -1;
        return;
    }
    DiagramEditorState& editor = DiagramEditor();
    const bool setSuppress = MouseLoggingOn();
    // Deleting the shapes of a band is one action: one snapshot is recorded, and the single
    // deletions run with logging off.
    if (setSuppress) {
        MouseLogSnapshot(window, kMouseDeleteSnapshotType);
        editor.suppressLogging = 2;
    }
    const RECT band = editor.bandShown ? editor.band : kMouseNoBand;
    // On a result of 0 the band is taken away too, since the shapes it enclosed are gone. Any
    // other result leaves it shown.
    if (DeleteShapesInsideBand(window, band, diagram.level.levelDepth) == 0) {
        // The band goes as a press beside it would take it away, but without that press's grid-line
        // insertion.
        const POINT scroll = MouseScroll(window);
        RECT shown{band.left - scroll.x - 1, band.top - scroll.y - 1, band.right - scroll.x + 2, band.bottom - scroll.y + 2};
        InvalidateRect(window, &shown, TRUE);
        editor.bandShown = false;
        editor.band = kMouseNoBand;
        DiagramGesture().bandAnchor = kMouseNoBand;
    }
    if (setSuppress) editor.suppressLogging = 0;
}

// The centre of the selected Task when its element record carries no flags, else (-1, -1).
POINT MouseSelectedTaskCentre() {
    const int32_t selected = CurrentDiagram().selectedIndex;
    int32_t objectId = 0;
    POINT centre{-1, -1};
    {
        ElementArray array;
        if (!array.isElement(selected) || array.at(selected)[de::kKind] != kMouseTaskKind) return {-1, -1};
        const uint8_t* e = array.at(selected);
        objectId = MouseInt(e, de::kObjectId) & 0xFFFF;
        centre = {(MouseInt(e, de::kLeft) + MouseInt(e, de::kRight)) / 2, (MouseInt(e, de::kTop) + MouseInt(e, de::kBottom)) / 2};
    }
    // The record is looked up by the 16-bit object id, after the array view has ended with the
    // block above.
    return HasElementRecordFlags(objectId) == 0 ? centre : POINT{-1, -1};
}

void MouseLogToolboxAction(HWND window, LPARAM lParam) {
    DiagramGestureState& g = DiagramGesture();
    g.dragEnd = MouseSelectedTaskCentre();
    // The start point was set by message 1926 or by the last press. If neither start nor end is
    // known, there is nothing to record.
    if (g.dragStart.x == -1 && g.dragStart.y == -1 && g.dragEnd.x == -1 && g.dragEnd.y == -1) return;
    // The entry is zero-filled and offset 16 is not written. The toolbox message's two coordinates
    // are stored with their sign at 4 and 8, the toolbox window at 12, and the two points from
    // offset 20 on.
    uint8_t entry[kActionBytes] = {};
    bytes::store_i32(entry, 0, kMouseToolboxActionType);
    bytes::store_i32(entry, 4, static_cast<int16_t>(LOWORD(lParam)));
    bytes::store_i32(entry, 8, static_cast<int16_t>(HIWORD(lParam)));
    bytes::store_i32(entry, 12, static_cast<int32_t>(CurrentDiagram().toolboxWindow));
    bytes::store_i32(entry, 20, g.dragStart.x);
    bytes::store_i32(entry, 24, g.dragStart.y);
    bytes::store_i32(entry, 28, g.dragEnd.x);
    bytes::store_i32(entry, 32, g.dragEnd.y);
    RecordProcessAction(GetWindowLongA(window, diagram_window_long::ProcessId), entry);
}

// An Activity Group drawn over the shown band.
// ---- Double click into the element's dialog ----

// Links the connectors of a shape whose object changed (outgoing ones first); the shape is looked up
// again by its element id afterwards, since a link may reorder the array.
void MouseLinkConnectorsOf(int32_t elementId, bool relink, int32_t phiId) {
    std::vector<uint8_t> shape;
    {
        ElementArray array;
        const int32_t index = FindElementById(elementId);
        if (!array.isElement(index)) return;
        shape.assign(array.at(index), array.at(index) + de::kBytes);
    }
    std::vector<int32_t> connectors = ShapeConnectors(shape.data(), true, 1);
    const std::vector<int32_t> incoming = ShapeConnectors(shape.data(), false, 1);
    connectors.insert(connectors.end(), incoming.begin(), incoming.end());
    // Indexes are turned into element ids before the first link is made. Linking may reorder the
    // array, after which the collected indexes could name other connectors.
    std::vector<int32_t> ids;
    {
        ElementArray array;
        for (int32_t c : connectors)
            if (array.isElement(c)) ids.push_back(MouseInt(array.at(c), de::kElementId));
    }
    for (int32_t id : ids) {
        const int32_t c = FindElementById(id);
        if (c < 0) continue;
        // Without relink the connectors get new links. With relink the links exist already, and
        // only their passes_through field is set to the new phi.
        if (!relink) {
            LinkNewConnector(c, CurrentDiagram().level.levelDepth);
            continue;
        }
        int32_t key = 0;
        {
            ElementArray array;
            if (array.isElement(c)) key = ElementObjectId(array.at(c));
        }
        records::RecordBuffer link(records::connector_link_table::size);
        // A connector without a key, or whose link record cannot be read, is passed over and the
        // rest still get the new phi.
        if (key == 0 || !ReadLinkRecord(key, link)) continue;
        bytes::store_i32(link.data(), records::connector_link_table::passes_through.offset, phiId);
        UpdateConnectorLink(link.data());
    }
}

// What follows a new object of an element: its connectors take links, a phi's links carry it, and
// the inner elements of a top-level element show it.
void MouseFollowNewObject(int32_t elementId, uint8_t kind, int32_t oldRef, int32_t newRef) {
    const int32_t oldId = oldRef & 0xFFFF, newId = newRef & 0xFFFF;
    // Only the low 16 bits name the object. If just the high word differs, no link has to change.
    if (oldId == newId) return;
    int32_t level = 0, index = FindElementById(elementId);
    {
        ElementArray array;
        if (!array.isElement(index)) return;
        level = MouseInt(array.at(index), de::kLevelId);
    }
    if (kind == kMousePhiKind) {
        // The tasks the former phi joined may no longer be joined by any phi.
        if (oldId != 0) {
            DropStaleMappingsOfShape(index, 0);
            // Dropping mappings may have moved the element, so its index is looked up again before
            // it is used.
            index = FindElementById(elementId);
        }
        if (IsPhiAlreadyFedBySource(index) != 0) {
            // The same source already feeds that phi: the dialog's change is taken back.
            if (HWND toolbox = CurrentDiagram().toolboxWindow; toolbox && IsWindow(toolbox))
                SendMessageA(toolbox, WM_COMMAND, MAKEWPARAM(kMouseToolboxUndoButton, 0), 0);
            return;
        }
        // A phi that had an object before has links to update; one that had none needs new links.
        MouseLinkConnectorsOf(elementId, oldId != 0, newId);
        if (level == 0) PropagateObjectToInnerElements(elementId, newRef);
    } else if (MouseLinksOnNewObject(kind)) {
        // An element whose object was removed (id 0) gets no links, but its inner elements still
        // follow the change.
        if (newId != 0) MouseLinkConnectorsOf(elementId, false, 0);
        if (oldRef != newRef && level == 0) PropagateObjectToInnerElements(elementId, newRef);
    }
    // The element may have another index after linking, so the selection is set again by its id.
    CurrentDiagram().selectedIndex = FindElementById(elementId);
}

// Double click (or 1274 with the new object reference in lParam): the selected element's dialog,
// and the object it names afterwards.
void MouseOpenElement(HWND window, UINT message, LPARAM lParam) {
    DiagramState& diagram = CurrentDiagram();
    if (message == WM_LBUTTONDBLCLK) {
        const POINT client = MouseClientPoint(lParam);
        const POINT scroll = MouseScroll(window);
        // The double click determines the element afresh from its own point; kMouseAssignObject
        // works on the current selection.
        diagram.selectedIndex = FindElementAtPoint(client.x + scroll.x, client.y + scroll.y, &diagram.level);
    }
    const int32_t selected = diagram.selectedIndex;
    if (selected < de::kFirstElement || diagram.tool != kMousePointerTool) return;
    std::vector<uint8_t> e;
    {
        ElementArray array;
        if (!array.isElement(selected)) return;
        // A copy is used because dialogs run below, and a pointer into the array must not be held
        // while they do.
        e.assign(array.at(selected), array.at(selected) + de::kBytes);
    }
    const uint8_t kind = e[de::kKind];
    const int32_t oldRef = MouseInt(e.data(), de::kObjectId);
    const int32_t elementId = MouseInt(e.data(), de::kElementId);
    int32_t newRef = oldRef;
    int32_t flag = e[de::kState] < 2 ? 1 : 0;
    int32_t result = 0;
    if (message == kMouseAssignObject) {
        // The reference comes with the message, so no dialog opens and this branch records no undo
        // entry.
        newRef = static_cast<int32_t>(lParam);
    } else {
        diagram.level.editIndex = selected;
        diagram.level.editObjectRef = static_cast<uint32_t>(oldRef);
        if (kind == de::kConnectorKind) {
            if ((oldRef & 0xFFFF) != 0) ShowConnectorDialog(window);
            return;
        }
        // Recorded before the dialog can change anything, but without marking the process as
        // changed, since the dialog may still be cancelled.
        if (MouseLoggingOn()) MouseLogSnapshot(window, kMouseDialogSnapshotType, false);
        if (kind == kMouseChoiceKind || kind == kMouseDecisionKind) {
            // A Choice opens under the Decision it hangs on; without one it hears why instead.
            int32_t key = newRef & 0xFFFF;
            // The reference is split into a 16-bit key and a high word. For 0x00030007 the key is
            // 7 and the high word 3; if the dialog returns key 9, the two are joined to
            // 0x00030009.
            const int32_t high = static_cast<int32_t>(static_cast<uint32_t>(newRef) >> 16);
            if (kind == kMouseDecisionKind) {
                OpenDecisionDialog(window, kind, &key, GetDecisionMode(selected, 0), selected);
            } else {
                const int32_t decision = GetDecisionMode(selected, 0);
                int32_t decisionElement = 0;
                {
                    ElementArray array;
                    if (decision > 0 && array.isElement(decision)) decisionElement = MouseInt(array.at(decision), de::kObjectId) & 0xFFFF;
                }
                // Without a decision the result becomes -1, so the check after the dialogs leaves
                // the element as it was.
                if (decision > 0) OpenDecisionDialog(window, kind, &key, decisionElement, selected);
                else result = -1;
            }
            newRef = static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(key) & 0xFFFF));
        } else if (kind == kMouseNoteKind) {
            int32_t top = 0, left = 0;
            GetToolboxOffset(&top, &left);
            const POINT scroll = MouseScroll(window);
            // At least 1, because the position below is divided by it.
            const int32_t g = std::max(1, MouseGridStep());
            int32_t textKey = MouseInt(e.data(), de::kAux1);
            // The edit is placed on the grid cell of the note: a left edge of 130 with a step of
            // 40 becomes 120, then the offset is added and the scroll position taken off. It is
            // two grid steps wide and high.
            HWND edit = CreateAnnotationEditor(window, MouseInt(e.data(), de::kLeft) / g * g + left - scroll.x,
                                               MouseInt(e.data(), de::kTop) / g * g + top - scroll.y, 2 * g, 2 * g, &textKey);
            {
                ElementArray array;
                if (array.isElement(selected)) SetElementInt(array.at(selected), de::kAux1, textKey);
            }
            // The focus first, so that the window's own focus message does not close the new edit.
            if (edit) SetFocus(edit);
            DiagramGesture().annotationEdit = edit;
            DiagramGesture().annotationIndex = selected;
            DiagramGesture().annotationEditOpening = edit != 0 && message == WM_LBUTTONDBLCLK;
            // The edit field is still open at this point, so the steps for a changed object do not
            // apply.
            return;
        } else {
            int32_t key = newRef & 0xFFFF;
            int32_t high = static_cast<int32_t>(static_cast<uint32_t>(newRef) >> 16);
            // The dialog receives flag, key and high word by address and can change all three; the
            // reference is put together again from what it leaves there.
            result = OpenObjectPropertyDialog(window, kind, &flag, &key, &high, selected);
            newRef = static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(key) & 0xFFFF));
            if (kind == kMouseMultipleInstanceKind && flag >= 0) {
                ElementArray array;
                if (array.isElement(selected)) SetElementInt(array.at(selected), de::kAux2, flag);
            }
        }
        SetFocus(window);
    }
    // Any result other than 0 leaves the element's object, the status box and the links untouched.
    if (result != 0) return;
    {
        ElementArray array;
        // Checked again, since the array may have changed while the dialog was open.
        if (!array.isElement(selected)) return;
        uint8_t* element = array.at(selected);
        SetElementInt(element, de::kObjectId, newRef);
        // The external element stores the opposite of the flag: flag 0 is stored as 1, any other
        // flag as 0.
        if (kind == kMouseExternalKind) SetElementInt(element, de::kAux1, flag == 0 ? 1 : 0);
    }
    diagram.level.editObjectRef = static_cast<uint32_t>(newRef);
    diagram.level.editIndex = selected;
    MouseRepaintElement(window, selected);
    // The status box shows the element's name and fields, which the dialog may have changed.
    if (HWND box = diagram.statusBoxWindow; box && IsWindow(box)) InvalidateRect(box, nullptr, TRUE);
    // Comes last, because it may reorder the array and the index used above would then be out of
    // date.
    MouseFollowNewObject(elementId, kind, oldRef, newRef);
}

// The border style of the selected annotation (right double click, 1912 without an open edit).
void MouseAnnotationStyle(HWND window) {
    const int32_t selected = CurrentDiagram().selectedIndex;
    uint8_t style = 0;
    {
        ElementArray array;
        if (selected <= 0 || !array.isElement(selected) || array.at(selected)[de::kKind] != kMouseNoteKind) return;
        // Only the low byte of the field is the border style.
        style = static_cast<uint8_t>(MouseInt(array.at(selected), de::kAux2) & 0xFF);
    }
    const auto chosen = static_cast<uint8_t>(ShowAnnotationDialog(window, style) & 0xFF);
    ElementArray array;
    // The array is opened again after the dialog and the index checked again, as the first view
    // ended before the dialog was shown.
    if (!array.isElement(selected)) return;
    uint8_t* e = array.at(selected);
    // The upper 24 bits are kept: 0x00010203 with chosen style 5 becomes 0x00010205.
    SetElementInt(e, de::kAux2, static_cast<int32_t>((static_cast<uint32_t>(MouseInt(e, de::kAux2)) & ~0xFFu) | chosen));
    InvalidateGridCell(selected);
}

// The band just round the selected top-level shape, which holds it strictly inside; no band when
// no such shape is selected.
RECT SelectedShapeBand() {
    const int32_t selected = CurrentDiagram().selectedIndex;
    ElementArray array;
    // Connectors come before the shapes in the array, so an index up to the last connector is not
    // a shape.
    if (!array.isElement(selected) || selected <= array.lastConnector()) return kMouseNoBand;
    const uint8_t* e = array.at(selected);
    if (MouseInt(e, de::kLevelId) != 0) return kMouseNoBand;
    return {MouseInt(e, de::kLeft) - 1, MouseInt(e, de::kTop) - 1, MouseInt(e, de::kRight) + 1, MouseInt(e, de::kBottom) + 1};
}

// Edit > Copy: a picture of the band on the clipboard, and its elements into the hidden process. A
// shape selected without a band is copied as within a band drawn round it, as Copy is offered then.
void MouseCopyBand() {
    const DiagramEditorState& editor = DiagramEditor();
    // The shown band takes precedence over the selection. With neither, the result is the "no
    // band" mark and no picture is made.
    const RECT band = editor.bandShown ? editor.band : SelectedShapeBand();
    if (band.left != -1) CopyDiagramToClipboard(band.left, band.top, band.right, band.bottom);
    CopyDiagramSelection(band);
}

void MouseGroupBand(HWND window) {
    DiagramEditorState& editor = DiagramEditor();
    // Grouping needs a shown band and is refused while an undo is being replayed.
    if (!editor.bandShown || !MouseLoggingOn()) return;
    MouseLogSnapshot(window, kMouseCreateSnapshotType);
    const RECT b = editor.band;
    // The creation repaints the group's frame, which covers the band it replaces.
    CreateElementWithTool(de::kActivityGroupKind, POINT{b.right, b.bottom}, POINT{b.left, b.top}, CurrentDiagram().level);
}

}  // namespace

// Returns the former reader, so that a caller can put it back later. Passing null ends the
// comparison with the active process.
ActiveProcessReader SetActiveProcessReader(ActiveProcessReader reader) { return std::exchange(ActiveProcessHook(), reader); }

bool IsDiagramEditingMessage(UINT message) {
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case kMouseCopyBand:
    case kMouseAssignObject:
    case kAnnotationEditDoneMessage:
    case diagram_window_msg::DeleteSelection:
    case 1926:
    case 1927:
    case 1929:
    case 1930:
    case 1931:
    case 3024: return true;
    default: return false;
    }
}

// The result is 0 for every message, whether or not a gesture did anything with it.
LRESULT HandleDiagramEditingMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE: MouseMove(window, wParam, lParam); break;
    case WM_LBUTTONDOWN: MouseLeftPress(window, lParam); break;
    case WM_LBUTTONUP: MouseLeftRelease(window, lParam); break;
    case WM_RBUTTONDOWN: MouseRightPress(window, wParam, lParam); break;
    case WM_LBUTTONDBLCLK:
    case kMouseAssignObject: MouseOpenElement(window, message, lParam); break;
    case WM_RBUTTONDBLCLK: MouseAnnotationStyle(window); break;
    case kMouseCopyBand: MouseCopyBand(); break;
    case kAnnotationEditDoneMessage:
        // The close-edit prologue has stored and closed an open edit; that was all when one was open.
        if (!DiagramGesture().annotationEditClosed) MouseAnnotationStyle(window);
        break;
    case diagram_window_msg::DeleteSelection: MouseDelete(window); break;
    case 1926:
        // Message 1926 notes the selected Task's centre before a toolbox action; 1927 notes it
        // again afterwards and records both, so the entry holds the place before and after.
        if (MouseLoggingOn()) DiagramGesture().dragStart = MouseSelectedTaskCentre();
        break;
    case 1927:
        if (MouseLoggingOn()) MouseLogToolboxAction(window, lParam);
        break;
    case 3024: MouseGroupBand(window); break;
    case 1929:
        // Takes a snapshot without marking the process as changed, unlike message 1931.
        if (MouseLoggingOn()) MouseLogSnapshot(window, kMouseSnapshot106Type, false);
        break;
    case 1931:
        if (MouseLoggingOn()) MouseLogSnapshot(window, kMouseDialogSnapshotType);
        break;
    default: break;
    }
    return 0;
}
