// Putting new elements into the current diagram with the tools: shapes at their default size on the
// grid, activity groups over the shown band, connectors snapped onto their shapes and linked; grid
// rows and columns inserted and removed; and the small rules that keep inner-level counterparts and
// twin connectors in step after an element's object changes. Points are diagram coordinates.
#include "app/diagram/element_creation.h"

#include "app/diagram/editor_state.h"
#include "app/diagram/model/connector_rules.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/draw_options.h"
#include "app/diagram/shape_moves.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/object_dialogs.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace de = diagram_element;
namespace dopt = draw_options;
namespace cl = records::connector_link_table;

namespace {

constexpr uint8_t kPointerTool = 0;
constexpr uint8_t kCreateTaskKind = 1;
constexpr uint8_t kCreateDecisionKind = 8;
constexpr uint8_t kCreateStopKind = 11;
constexpr uint8_t kCreateAnnotationKind = 13;
constexpr uint8_t kCreateRoleKind = 14;
// The start and end tools are not element kinds: both create a task, and its kAux3 byte (1 or 2)
// keeps which one it was.
constexpr uint8_t kStartTaskTool = 20;
constexpr uint8_t kEndTaskTool = 21;
constexpr int32_t kDesignFlowType = 4;
constexpr int32_t kMinConnectorSpan = 10;
constexpr int32_t kCreateRegionMargin = 25;
constexpr int16_t kNewConnectorMargin = 5;
constexpr int32_t kDrawingGridCells = 150;
constexpr int32_t kCreateArrayFullMessage = 360;
// A repaint region that cannot be made is a shortage of drawing memory, and says so.
constexpr int32_t kNoRegionMessage = 80;
constexpr int32_t kDefaultCreateGridStep = 136;

// Element 0 holds the diagram's settings, not a shape. The result is always positive, which the
// callers rely on because they divide by it.
int32_t CreateGridStep() {
    ElementArray array;
    const int32_t g = array.valid(0) ? ElementInt(array.at(0), de::kGridStep) : 0;
    return g > 0 ? g : kDefaultCreateGridStep;
}

bool GridShown() {
    ElementArray array;
    return array.valid(0) && array.at(0)[dopt::kShowGrid] != 0;
}

// The default width and height of a kind from its style group; a phi is a circle.
void CreateDefaultSize(uint8_t kind, int32_t* w, int32_t* h) {
    *w = *h = 0;
    // Without element 0, or for a kind with no style group, the size stays 0 by 0.
    ElementArray array;
    const int32_t group = dopt::GroupOfKind(kind);
    if (!array.valid(0) || group < 0) return;
    const uint8_t* g = array.at(0) + dopt::GroupOffset(group);
    *w = static_cast<int32_t>(bytes::load_u32(g, dopt::kDefaultWidth));
    *h = kind == de::kPhiKind ? *w : static_cast<int32_t>(bytes::load_u32(g, dopt::kDefaultHeight));
}

void ScrollOf(int32_t* sx, int32_t* sy) {
    *sx = *sy = 0;
    if (HWND view = CurrentDiagramWindow()) {
        *sx = GetScrollPos(view, SB_HORZ);
        *sy = GetScrollPos(view, SB_VERT);
    }
}

// The toolbox's size on its docked side (height when on top, width when on the left).
void ToolboxSize(int32_t* top, int32_t* left) {
    *top = *left = 0;
    GetToolboxOffset(top, left);
}

// Takes diagram coordinates and subtracts the scroll position, as InvalidateRgn expects window
// coordinates. The caller owns the region; RepaintRegion frees it.
HRGN RectRegionInView(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int32_t sx, sy;
    ScrollOf(&sx, &sy);
    return CreateRectRgn(left - sx, top - sy, right - sx, bottom - sy);
}

void AddSegment(HRGN* region, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t sx, sy;
    ScrollOf(&sx, &sy);
    HRGN piece = 0;
    SegmentRegion(&piece, x1 - sx, y1 - sy, x2 - sx, y2 - sy, kNewConnectorMargin);
    if (!piece) return;
    // CombineRgn needs an existing destination, so the first piece becomes the region itself;
    // later pieces are merged in and then deleted.
    if (!*region) {
        *region = piece;
        return;
    }
    CombineRgn(*region, *region, piece, RGN_OR);
    DeleteObject(piece);
}

// An elbow of -1 means one straight segment; otherwise the path runs across, down or up, and
// across again. From (100, 50) to (300, 150) with the elbow at 272 it turns at (272, 50) and (272,
// 150).
HRGN ConnectorPathRegion(const uint8_t* c) {
    HRGN region = 0;
    const int32_t x1 = ElementInt(c, de::kLeft), y1 = ElementInt(c, de::kTop);
    const int32_t x2 = ElementInt(c, de::kRight), y2 = ElementInt(c, de::kBottom);
    const int32_t elbow = ElementInt(c, de::kElbowX);
    if (elbow == -1) {
        AddSegment(&region, x1, y1, x2, y2);
    } else {
        AddSegment(&region, x1, y1, elbow, y1);
        AddSegment(&region, elbow, y1, elbow, y2);
        AddSegment(&region, elbow, y2, x2, y2);
    }
    return region;
}

// Takes over the region and deletes it, window or not, so a caller must not use the handle
// afterwards. UpdateWindow paints at once instead of waiting for the message queue.
void RepaintRegion(HRGN region) {
    if (!region) return;
    if (HWND view = CurrentDiagramWindow()) {
        InvalidateRgn(view, region, TRUE);
        UpdateWindow(view);
    }
    DeleteObject(region);
}

// Moves the low 16 bits of the container's reference to the high half and leaves the low half 0
// for the element's own object: 0x00050012 gives 0x00120000. The shift is done unsigned so that a
// value of 0x8000 or more does not overflow.
int32_t ContainerHighHalf(const LevelState& level) {
    return static_cast<int32_t>((static_cast<uint32_t>(level.containerObjectRef) & 0xFFFFu) << 16);
}

// A connector: refused (1) when short or drawn right to left, or when the rules or the limits
// refuse it; else appended as the last connector and linked.
int32_t CreateConnector(POINT start, POINT end, const LevelState& level, HRGN* region) {
    // Only a connector short in both directions is refused: 4 by 9 fails, 4 by 12 passes. A
    // vertical one passes too, since equal x values are not right to left.
    if ((std::abs(end.x - start.x) < kMinConnectorSpan && std::abs(end.y - start.y) < kMinConnectorSpan) ||
        start.x > end.x)
        return 1;
    // The points go in by address and may come back moved onto the shapes, so the limits, the
    // elbow and the stored ends must all use them after this call.
    if (AttachNewConnector(&start, &end, level) == 0) return 1;
    if (CheckConnectorLimits(start.x, start.y, end.x, end.y, 1) != 0) return 1;
    const int32_t g = CreateGridStep();
    uint8_t c[de::kBytes] = {};
    c[de::kKind] = de::kConnectorKind;
    SetElementInt(c, de::kLeft, start.x);
    SetElementInt(c, de::kTop, start.y);
    SetElementInt(c, de::kRight, end.x);
    SetElementInt(c, de::kBottom, end.y);
    if (start.y == end.y) {
        SetElementInt(c, de::kElbowX, -1);
    } else {
        // The elbow stands on the grid line at or left of the end: with a step of 136 and the end
        // at x 300, it is at 272.
        SetElementInt(c, de::kElbowX, (end.x / g) * g);
        const int32_t below = FindShapeBottomQuarterAt(start.x, start.y);
        ElementArray array;
        // From the bottom quarter of a decision the elbow takes the start's own x, so the first
        // segment has no length and the line leaves vertically.
        if (array.isElement(below) && array.at(below)[de::kKind] == kCreateDecisionKind) SetElementInt(c, de::kElbowX, start.x);
    }
    // On other levels the level id and object id keep the 0 of the cleared buffer, which is the
    // level ShownLevelExtent looks for there.
    if (level.levelDepth == 2) {
        SetElementInt(c, de::kLevelId, level.currentLevel);
        SetElementInt(c, de::kObjectId, ContainerHighHalf(level));
    }
    SetElementInt(c, de::kElementId, NextElementId());
    *region = ConnectorPathRegion(c);
    const int32_t index = AppendDiagramElement(c);
    // The region was made before the append, so it is freed here. Zeroing the handle keeps the
    // caller from using a deleted region.
    if (index < 0) {
        if (*region) DeleteObject(*region);
        *region = 0;
        ShowCatalogError(CurrentDiagramWindow(), kCreateArrayFullMessage, 0);
        return -1;
    }
    // Linking works on the stored connector by its index, so it can only follow the append.
    LinkNewConnector(index, level.levelDepth);
    // A connector out of a decision settles its mode, and with it the branch labels beside its
    // exits, which stand in its grid cell outside the connector's own path.
    const int32_t source = FindConnectorSource(index);
    bool fromDecision = false;
    {
        ElementArray array;
        fromDecision = array.isElement(source) && array.at(source)[de::kKind] == kCreateDecisionKind;
    }
    if (fromDecision) InvalidateGridCell(source);
    return 0;
}

// Removes the pointer tool's selection band.
void DropBand() {
    DiagramEditorState& editor = DiagramEditor();
    editor.bandShown = false;
    editor.band = RECT{-1, -1, 0, 0};
}

// The largest x2 and y2 of the elements on the shown level.
void ShownLevelExtent(const LevelState& level, int32_t* right, int32_t* bottom) {
    *right = *bottom = 0;
    const int32_t shown = level.levelDepth == 2 ? level.currentLevel : 0;
    ElementArray array;
    for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
        const uint8_t* e = array.at(i);
        // Deleted elements keep their place in the array and are only marked, so they must be
        // skipped or they would stretch the extent.
        if (IsElementDeleted(e) || ElementInt(e, de::kLevelId) != shown) continue;
        *right = std::max(*right, ElementInt(e, de::kRight));
        *bottom = std::max(*bottom, ElementInt(e, de::kBottom));
    }
}

// True within one unit of a grid line. The second modulo brings negative values into 0..g-1: with
// a step of 136, 271 gives 135 and -1 also gives 135, both on a line, while 274 gives 2 and is
// not.
bool OnLine(int32_t value, int32_t g) {
    const int32_t m = ((value % g) + g) % g;
    return m == 0 || m == 1 || m >= g - 1;
}

// Shifts the shapes right of (below) the line by one grid step: d > 0 opens a column (row), d < 0
// closes the one after the line.
void ShiftAcross(bool rows, int32_t at, int32_t d, const LevelState& level) {
    const int32_t g = CreateGridStep();
    int32_t right, bottom;
    ShownLevelExtent(level, &right, &bottom);
    RECT area = rows ? RECT{0, at, right + 5, bottom + 5} : RECT{at, 0, right + 5, bottom + 5};
    // Nothing on the shown level reaches past the line, so there is nothing to shift.
    if (area.right <= area.left || area.bottom <= area.top) return;
    if (d > 0) {
        int32_t maxX, maxY, top, left;
        GetDiagramExtent(&maxX, &maxY);
        ToolboxSize(&top, &left);
        // Opening must not push the diagram beyond 150 cells plus the toolbox's side: with a step
        // of 136 that is 20400 plus the offset. Closing only moves shapes back and needs no such
        // test.
        const int32_t limit = kDrawingGridCells * g + (rows ? top : left);
        if ((rows ? maxY : maxX) + g > limit) return;
    } else {
        // When closing, the band starts one step after the line, so the shapes beyond the closed
        // column move onto it: for a line at 272 and a step of 136, the band from 408 goes to 272.
        OffsetRect(&area, rows ? 0 : g, rows ? g : 0);
    }
    RECT target = area;
    OffsetRect(&target, rows ? 0 : d * g, rows ? d * g : 0);
    HRGN region = 0;
    MoveShapesInBand(area, target, &region, level);
    RepaintRegion(region);
    // RepaintRegion has deleted the first region, so the handle is cleared before the second call,
    // which passes the target as both bands and so asks for no displacement.
    region = 0;
    MoveShapesInBand(target, target, &region, level);
    RepaintRegion(region);
}

}  // namespace

// Returns 0 when the element is in and repainted, 1 when it is refused or its region cannot be
// made, -1 when the array is full. A connector goes to CreateConnector; any other element is
// snapped, checked and built in a local buffer, then appended, so a refusal on placement leaves
// the array as it was. The release point comes before the press point in the parameters.
int32_t CreateElementWithTool(uint8_t tool, POINT release, POINT press, LevelState level) {
    if (tool == kPointerTool) return 1;
    if (GrowElementArray(0) != 0) {
        ShowCatalogError(CurrentDiagramWindow(), kCreateArrayFullMessage, 0);
        return -1;
    }
    const int32_t diagramType = GetProcessDiagramType(CurrentProcessId());
    const int32_t g = CreateGridStep();
    // In a design flow the first column is closed to activity groups. DropBand leaves the band's
    // left at -1, so a group without a band is refused here as well.
    if (diagramType == kDesignFlowType && tool == de::kActivityGroupKind && DiagramEditor().band.left < g) return 1;
    HRGN region = 0;
    if (tool == de::kConnectorKind) {
        const int32_t result = CreateConnector(press, release, level, &region);
        // No region is left to free: the refusals come before it is made, and a failed append has
        // already deleted it.
        if (result != 0) return result;
    } else {
        int32_t x = release.x, y = release.y;
        if (tool != de::kActivityGroupKind && GridShown()) {
            int32_t top, left;
            ToolboxSize(&top, &left);
            // Snaps to the centre of the cell, counted from the toolbox's edge: with a step of 136
            // and a left offset of 40, x 300 becomes 136 + 68 + 40 = 244. An activity group keeps
            // the corners it was dragged to.
            x = ((x - left) / g) * g + g / 2 + left;
            y = ((y - top) / g) * g + g / 2 + top;
            // Roles belong in the first column, and in a design flow nothing else does. With the
            // figures above the first column's centre is 108 and the second's 244, so comparing
            // with the step of 136 tells them apart. Both rules hold only while the grid is shown.
            if (tool == kCreateRoleKind && x > g) return 1;
            if (diagramType == kDesignFlowType && tool != kCreateRoleKind && x < g) return 1;
        }
        const uint8_t kind = tool == kStartTaskTool || tool == kEndTaskTool ? kCreateTaskKind : tool;
        uint8_t e[de::kBytes] = {};
        e[de::kKind] = kind;
        SetElementInt(e, de::kLevelId, level.currentLevel);
        SetElementInt(e, de::kObjectId, ContainerHighHalf(level));
        if (tool == de::kActivityGroupKind) {
            int32_t taskWidth, unusedHeight;
            CreateDefaultSize(kCreateTaskKind, &taskWidth, &unusedHeight);
            // A task's default width is the least size of a group in both directions. A band
            // dragged left or upwards gives a negative difference and fails the same test.
            if (CheckElementPlacement(x, y, kind, -1, level) == 0 || release.x - press.x < taskWidth ||
                release.y - press.y < taskWidth)
                return 1;
            SetElementInt(e, de::kLeft, press.x);
            SetElementInt(e, de::kTop, press.y);
            SetElementInt(e, de::kRight, release.x);
            SetElementInt(e, de::kBottom, release.y);
            region = RectRegionInView(press.x - kCreateRegionMargin, press.y - kCreateRegionMargin,
                                      release.x + kCreateRegionMargin, release.y + kCreateRegionMargin);
        } else {
            if (CheckElementPlacement(x, y, kind, -1, level) == 0) return 1;
            int32_t w, h;
            CreateDefaultSize(kind, &w, &h);
            // The far edges are computed from x1 and y1, not from the centre, so an odd size keeps
            // its full length: a width of 81 runs from x - 40 to x + 41.
            const int32_t x1 = x - static_cast<int32_t>(static_cast<uint32_t>(w) / 2);
            const int32_t y1 = y - static_cast<int32_t>(static_cast<uint32_t>(h) / 2);
            SetElementInt(e, de::kLeft, x1);
            SetElementInt(e, de::kTop, y1);
            SetElementInt(e, de::kRight, x1 + w);
            SetElementInt(e, de::kBottom, y1 + h);
            if (tool == kStartTaskTool) e[de::kAux3] = 1;
            if (tool == kEndTaskTool) e[de::kAux3] = 2;
            if (kind == kCreateAnnotationKind) {
                // An annotation has no object, so the container half set above is cleared too.
                SetElementInt(e, de::kObjectId, 0);
                region = RectRegionInView(x - g / 2, y - g / 2, x + g / 2, y + g / 2);
            } else {
                region = RectRegionInView(x1 - kCreateRegionMargin, y1 - kCreateRegionMargin, x1 + w + kCreateRegionMargin,
                                          y1 + h + kCreateRegionMargin);
            }
        }
        SetElementInt(e, de::kElementId, NextElementId());
        const int32_t index = AppendDiagramElement(e);
        if (index < 0) {
            if (region) DeleteObject(region);
            ShowCatalogError(CurrentDiagramWindow(), kCreateArrayFullMessage, 0);
            return -1;
        }
        // The band goes only once the group is stored; a refused group leaves it shown for another
        // try.
        if (tool == de::kActivityGroupKind) DropBand();
        if (kind == kCreateStopKind) {
            int32_t state = -1, objectKey = 0, owner = 0;
            // The dialog is given the stop's index, so the stop is appended first. Afterwards the
            // index is checked again through a fresh array before the chosen key is stored.
            OpenObjectPropertyDialog(0, kCreateStopKind, &state, &objectKey, &owner, index);
            ElementArray array;
            if (array.isElement(index)) SetElementInt(array.at(index), de::kObjectId, objectKey);
        }
    }
    // The element is already in the array at this point and stays there; only its repaint is given
    // up.
    if (!region) {
        ShowCatalogError(CurrentDiagramWindow(), kNoRegionMessage, 0);
        return 1;
    }
    RepaintRegion(region);
    return 0;
}

// Grid lines start at the toolbox's edge, hence the subtraction: with a left offset of 40 and a
// step of 136, the lines stand at 40, 176 and 312, and x from 175 to 177 counts as on the second.
int32_t IsOnGridLine(int32_t x, int32_t y) {
    const int32_t g = CreateGridStep();
    int32_t top, left;
    ToolboxSize(&top, &left);
    return OnLine(y - top, g) || OnLine(x - left, g) ? 1 : 0;
}

// A direction of 1 opens and -1 closes. A point on a crossing shifts both, the row first; a point
// on no line shifts nothing.
void ShiftGridRowOrColumn(int32_t x, int32_t y, int32_t direction, LevelState level) {
    const int32_t g = CreateGridStep();
    int32_t top, left;
    ToolboxSize(&top, &left);
    if (OnLine(y - top, g)) ShiftAcross(true, y, direction, level);
    if (OnLine(x - left, g)) ShiftAcross(false, x, direction, level);
}

// An inner counterpart is a shape on a level other than 0 whose kElbowX holds the outer element's
// id; only connectors use that field for an elbow. Each one gets the new reference, and its
// connectors' links are brought in step when the object itself changed.
void PropagateObjectToInnerElements(int32_t elementId, int32_t objectRef) {
    for (int32_t i = de::kFirstElement;; ++i) {
        int32_t before, innerId;
        uint8_t shape[de::kBytes];
        {
            ElementArray array;
            if (i >= array.count()) return;
            // Connectors come before the shapes in the array, so shapes start after lastConnector.
            // The count and this bound are read anew each round because linking below can add
            // connectors.
            if (i <= array.lastConnector()) continue;
            uint8_t* e = array.at(i);
            if (e[de::kKind] == de::kConnectorKind || ElementInt(e, de::kLevelId) == 0 || ElementInt(e, de::kElbowX) != elementId)
                continue;
            before = ElementObjectId(e);
            SetElementInt(e, de::kObjectId, objectRef);
            innerId = ElementInt(e, de::kElementId);
            std::memcpy(shape, e, de::kBytes);
        }
        // Only the low half names the object; a change in the high half alone is stored but
        // touches no link.
        const int32_t after = objectRef & 0xFFFF;
        if (after == before) continue;
        // The shape's connectors, both sides, incoming first.
        const auto bothSides = [&shape](int32_t mode) {
            std::vector<int32_t> list = ShapeConnectors(shape, false, mode);
            const std::vector<int32_t> outgoing = ShapeConnectors(shape, true, mode);
            list.insert(list.end(), outgoing.begin(), outgoing.end());
            return list;
        };
        if (before == 0) {
            for (int32_t c : bothSides(1)) LinkNewConnector(c, CurrentDiagram().level.levelDepth);
            // Linking may have added twin connectors before the shape.
            const int32_t again = FindElementById(innerId);
            // Twins inserted before the shape push it up, say from 12 to 14. Going on from 14
            // makes 15 the next index; going on from 12 would visit shapes already done.
            if (again >= 0) i = again;
        } else if (shape[de::kKind] == de::kPhiKind) {
            // A phi that already had an object keeps its links; only the object they pass through
            // is replaced in each record.
            for (int32_t c : bothSides(0)) {
                int32_t key;
                {
                    ElementArray array;
                    key = ElementObjectId(array.at(c));
                }
                HGLOBAL found = ReadConnectorLink(key);
                if (!found) continue;
                records::RecordBuffer link(cl::size);
                if (auto* p = static_cast<const uint8_t*>(GlobalLock(found))) {
                    std::memcpy(link.data(), p, cl::size.bytes);
                    GlobalUnlock(found);
                }
                GlobalFree(found);
                link.set(cl::passes_through, after);
                UpdateConnectorLink(link.data());
            }
        }
    }
}

void CopyElbowToTwinConnectors(int32_t connector, LevelState level) {
    ElementArray array;
    if (!array.isElement(connector) || connector > array.lastConnector()) return;
    uint8_t c[de::kBytes];
    std::memcpy(c, array.at(connector), de::kBytes);
    for (int32_t i = de::kFirstElement; i <= array.lastConnector(); ++i) {
        uint8_t* other = array.at(i);
        if (ElementInt(other, de::kLevelId) != level.currentLevel) continue;
        // Twins have the same 16 bytes of end coordinates, so a difference of one unit is enough
        // to part them. The connector may match itself, which changes nothing.
        if (std::memcmp(other + de::kLeft, c + de::kLeft, 16) == 0) SetElementInt(other, de::kElbowX, ElementInt(c, de::kElbowX));
    }
}

// Returns the new record's key, or 0 when the element is not a task without an object, no usable
// key is left or the write fails.
int32_t AddNewTaskElementRecord(int32_t index) {
    namespace er = records::element_record;
    uint8_t form = 0;
    {
        ElementArray array;
        if (!array.isElement(index)) return 0;
        const uint8_t* e = array.at(index);
        if (e[de::kKind] != kCreateTaskKind || (ElementInt(e, de::kObjectId) & 0xFFFF) != 0) return 0;
        form = e[de::kAux3];
    }
    std::vector<uint8_t> record(er::size.bytes, 0);
    records::RecordSpan r(record.data(), er::size);
    const int32_t key = NextRepoKey(er::table.number);
    // The key has to fit the low 16 bits of the element's object id, so 65535 is the last usable
    // one.
    if (key == 0 || key > 0xFFFF) return 0;
    // What the task dialog gives a new task before anything is typed: no name yet, durations of
    // one default unit on the first calendar, the organisation's default structure in and out
    // (which the save's check would otherwise repair and report).
    const auto unit = static_cast<uint8_t>(OrgValues().durationUnit);
    r.set(er::key, key);
    r.set(er::kind, kCreateTaskKind);
    r.set(er::calendar, 1);
    r.set(er::elapsed_duration, 1.0f);
    r.set(er::elapsed_unit, unit);
    r.set(er::working_duration, 1.0f);
    r.set(er::working_unit, unit);
    r.set(er::integration_application, form);
    er::SetNewTaskDefaults(r);
    const int32_t structure = FindDefaultStructureKey();
    r.set(er::input_field, structure);
    r.set(er::output_field, structure);
    // The record is written before the element refers to it, so a failed write leaves no element
    // pointing at a missing record.
    if (WriteRepoRecordLocked(repo_write::Add, er::table.number, record.data()) != 0) return 0;
    {
        ElementArray array;
        if (!array.isElement(index)) return 0;
        uint8_t* e = array.at(index);
        // Keeps the container in the high half and fills the low half: 0x00120000 with key 7
        // becomes 0x00120007.
        SetElementInt(e, de::kObjectId,
                      static_cast<int32_t>((static_cast<uint32_t>(ElementInt(e, de::kObjectId)) & 0xFFFF0000u) |
                                           static_cast<uint32_t>(key)));
    }
    // The creation painted the shape before it had a record: the labels the record gives it (its
    // durations) are painted now, in the cell round the shape where they stand.
    InvalidateElementArea(index, 1);
    // The open tables over the process's elements show the new row.
    SetViewChangesPending(true);
    BroadcastChangeNotice('O');
    return key;
}

// Gives 0 only when the record was read and both fields are 0. A record that is missing or cannot
// be read counts as flagged, because the answer starts at 1.
int32_t HasElementRecordFlags(int32_t objectId) {
    namespace er = records::element_record;
    RepoReply found = RunRepoRequest(repo_op::FindAll, er::table.number, 0, er::key_index, &objectId);
    int32_t flagged = 1;
    if (found.status == 0 && found.block) {
        if (auto* p = static_cast<const uint8_t*>(GlobalLock(found.block))) {
            records::RecordView e(p, er::size);
            flagged = e.get(er::rework) != 0 || e.get(er::resource_requirements) != 0 ? 1 : 0;
            GlobalUnlock(found.block);
        }
    }
    // The block is freed whatever the status, since a failed request may still have returned one.
    if (found.block) GlobalFree(found.block);
    return flagged;
}
