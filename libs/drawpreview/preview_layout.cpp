// The sample's geometry and the hover hit test.
#include "libs/drawpreview/preview_layout.h"

#include "libs/drawpreview/preview_settings.h"

#include <cstring>

namespace drawpreview {
namespace {

// Places sixteen samples on a grid of six columns and four rows sized from the window, and tells
// what the mouse is over. ComputePreviewLayout comes first; every box, connector and hit is then
// worked out afresh from that layout, with nothing cached. The connectors take their ends from
// SampleBox through fixed indices into this table, so moving a sample to another cell carries
// those ends along, while reordering the rows means changing the indices too. HitTestSample tries
// the parts in a fixed order and the first match wins.
constexpr SamplePlace kSamples[kSampleCount] = {
    {kExternalEntity, 0, 1},   {kPhi, 1, 1},           {kPhi, 3, 2},           {kDecisionParameter, 3, 1},
    {kGoTo, 5, 2},             {kChoice, 4, 1},        {kExternalProcess, 4, 2}, {kProcess, 3, 0},
    {kTask, 2, 1},             {kJyTask, 0, 2},        {kKroviTask, 1, 2},     {kAnnotation, 0, 3},
    {kRole, 1, 3},             {kMultiInstance, 2, 3}, {kActivityGroup, 3, 3}, {kPartnerInteraction, 5, 3},
};
// Indices into kSamples of the connectors' ends.
constexpr int32_t kEntitySample = 0, kPhiSample = 1, kLowerPhiSample = 2, kDecisionSample = 3, kGoToSample = 4,
                  kChoiceSample = 5, kExtProcessSample = 6, kProcessSample = 7, kTaskSample = 8;

// Indexed by kind number, so the order must follow the kinds' values. KindOfCursor searches the
// same table backwards from name to kind.
constexpr const char* kKindCursors[kKindCount] = {
    "entitycur", "phicur",  "processcur", "subprocesscur", "taskcur", "subtaskcur", "paramcur", "nodecur", "condcur",
    "annotcur",  "rolecur", "multicur",   "acgrpcur",      "",        "bundcur",    "jytaskcur", "krovitaskcur"};

// Most samples are W/20 by H/20; a process is as high as it is wide and a go-to as wide as it is
// high. At 800 x 600 that gives 40 x 30 in general, 40 x 40 for a process, 20 x 30 for a phi, 26 x
// 30 for a choice and 30 x 30 for a go-to.
void SampleSize(const PreviewLayout& l, int32_t kind, int32_t& w, int32_t& h) {
    const int32_t W = l.width, H = l.height;
    w = W / 20;
    h = H / 20;
    if (kind == kProcess) h = W / 20;
    if (kind == kPhi) w = W / 40;
    if (kind == kChoice) w = W / 30;
    if (kind == kGoTo) w = H / 20;
}

// `from` and `to` index kSamples. `from` must stand left of `to` in the row upperRow picks,
// because the hit test runs from the right edge of one to the left edge of the other.
struct Straight {
    int32_t from, to;
    bool marked;
    bool upperRow;  // at m1, else m2
};
// In the order the hit test tries them.
constexpr Straight kStraight[] = {
    {kEntitySample, kPhiSample, true, true},           {kPhiSample, kTaskSample, true, true},
    {kTaskSample, kDecisionSample, false, true},       {kDecisionSample, kChoiceSample, false, true},
    {kLowerPhiSample, kExtProcessSample, true, false}, {kExtProcessSample, kGoToSample, true, false},
};

HitResult LineHit(bool marked) {
    return marked ? HitResult{HitKind::markedLine, -1, "Marked Line", "markcur"}
                  : HitResult{HitKind::unmarkedLine, -1, "Unmarked Line", "unmarkcur"};
}

HitResult ArrowHit(bool marked) {
    return marked ? HitResult{HitKind::markedArrow, -1, "Arrow Head", "markarrowcur"}
                  : HitResult{HitKind::unmarkedArrow, -1, "Arrow Head", "unmarkarrowcur"};
}

// Takes the ends in either order: the upright of U3 runs upwards, that of M5 downwards.
bool Between(int32_t v, int32_t a, int32_t b) { return a <= b ? v >= a && v <= b : v >= b && v <= a; }

// A horizontal piece ending in an arrowhead: the last W/80 pixels are the arrowhead's.
bool HitPieceToTarget(const PreviewLayout& l, bool marked, int32_t y, int32_t fromX, int32_t toX, int32_t px,
                      int32_t py, HitResult& hit) {
    // The line part stops one pixel short of arrowStart, where HitArrowhead begins. With W = 800
    // and toX = 590 the line is hit up to 579 and the arrowhead from 580 to 590. A piece starting
    // beyond arrowStart has no line part, as with U3 at that width: it starts at 574, its
    // arrowhead at 570.
    const int32_t arrowStart = toX - l.width / 80;
    if (px >= fromX && px < arrowStart && py >= y - 1 && py <= y + 1) {
        hit = LineHit(marked);
        return true;
    }
    return false;
}

// The arrowhead's part of a piece, hit from `above` pixels above the line to H/75 below it.
bool HitArrowhead(const PreviewLayout& l, bool marked, int32_t y, int32_t toX, int32_t above, int32_t px, int32_t py,
                  HitResult& hit) {
    if (px >= toX - l.width / 80 && px <= toX && py >= y - above && py <= y + l.height / 75) {
        hit = ArrowHit(marked);
        return true;
    }
    return false;
}

bool HitStraight(const PreviewLayout& l, const Straight& c, int32_t x, int32_t y, HitResult& hit) {
    const int32_t H = l.height;
    // Half the height of a cell, reached through the centre of an H/20 high sample so that
    // rounding agrees with SampleBox. For H = 600: (120 - 30) / 2 + 15 = 60.
    const int32_t middle = (l.rowHeight - H / 20) / 2 + H / 40;
    const int32_t at = l.diagramTop + (c.upperRow ? 1 : 2) * l.rowHeight + middle;
    const int32_t end = SampleBox(l, c.to).left;
    return HitPieceToTarget(l, c.marked, at, SampleBox(l, c.from).right, end, x, y, hit) ||
           HitArrowhead(l, c.marked, at, end, 3, x, y, hit);
}

// U3: to the process, its arrowhead, from the task, the vertical piece; then M5: from the task (from
// its height to a pixel below), to the phi, its arrowhead (H/75 above and below), the vertical piece.
// The arcs are not hit.
bool HitCurved(const PreviewLayout& l, int32_t x, int32_t y, HitResult& hit) {
    const CurvedConnector u = UnmarkedCurve(l);
    if (HitPieceToTarget(l, false, u.lastY, u.lastFromX, u.lastToX, x, y, hit)) return true;
    if (HitArrowhead(l, false, u.lastY, u.lastToX, 3, x, y, hit)) return true;
    if (Between(x, u.firstFromX, u.firstToX) && y >= u.firstY - 1 && y <= u.firstY + 1) {
        hit = LineHit(false);
        return true;
    }
    if (x >= u.uprightX - 1 && x <= u.uprightX + 1 && Between(y, u.uprightFromY, u.uprightToY)) {
        hit = LineHit(false);
        return true;
    }
    const CurvedConnector m = MarkedCurve(l);
    if (Between(x, m.firstFromX, m.firstToX) && y >= m.firstY && y <= m.firstY + 1) {
        hit = LineHit(true);
        return true;
    }
    if (HitPieceToTarget(l, true, m.lastY, m.lastFromX, m.lastToX, x, y, hit)) return true;
    if (HitArrowhead(l, true, m.lastY, m.lastToX, l.height / 75, x, y, hit)) return true;
    if (x >= m.uprightX - 1 && x <= m.uprightX + 1 && Between(y, m.uprightFromY, m.uprightToY)) {
        hit = LineHit(true);
        return true;
    }
    return false;
}

// A horizontal bar fills the strip above the diagram; any other position, the pop-up included,
// uses the 40 pixels to its left.
Box ToolBarHitBox(const PreviewLayout& l, int32_t position) {
    if (position == 1) return Box{l.diagramLeft, 0, l.width, l.diagramTop};
    return Box{l.diagramLeft - 40, l.diagramTop, l.diagramLeft, l.diagramBottom};
}

HitResult ToolBarHit(int32_t position) {
    switch (position) {
    case 1: return HitResult{HitKind::toolBar, -1, "Horizontal Bar", "toolcur"};
    case 2: return HitResult{HitKind::toolBar, -1, "Vertical Bar", "vercur"};
    default: return HitResult{HitKind::toolBar, -1, "Pop Up Bar", "popcur"};
    }
}

}  // namespace

// The top of the diagram isn't set here. The 30 in diagramBottom and in both curve functions
// stands for it, so these must change together with diagramTop.
PreviewLayout ComputePreviewLayout(int32_t width, int32_t height) {
    PreviewLayout l;
    l.width = width;
    l.height = height;
    l.cellWidth = width / 10;
    l.rowHeight = height / 5;
    // Measured back from the right edge, so the remainder of width / 10 falls to the left side and
    // the sixth column ends exactly at `width`. A width of 805 gives cells of 80 and a left edge
    // of 325.
    l.diagramLeft = width - 6 * l.cellWidth;
    l.diagramBottom = 4 * l.rowHeight + 30;
    l.panelRowHeight = height / 28;
    l.panelTop = height / 28;
    l.panelUnit = (l.diagramLeft - 40) / 28;
    l.panelLeft = l.panelUnit;
    l.panelWidth = 28 * l.panelUnit + 12;
    return l;
}

// An index out of range gives the first sample instead of reading past the table.
const SamplePlace& SampleAt(int32_t index) { return kSamples[index < 0 || index >= kSampleCount ? 0 : index]; }

Box SampleBox(const PreviewLayout& l, int32_t index) {
    const SamplePlace& s = SampleAt(index);
    int32_t w = 0, h = 0;
    SampleSize(l, s.kind, w, h);
    Box b;
    // Centres the sample in its cell. At 800 wide the task in column 2 starts at 320 + 160 + (80 -
    // 40) / 2 = 500 and ends at 540.
    b.left = l.diagramLeft + s.column * l.cellWidth + (l.cellWidth - w) / 2;
    b.top = l.diagramTop + s.row * l.rowHeight + (l.rowHeight - h) / 2;
    b.right = b.left + w;
    b.bottom = b.top + h;
    return b;
}

CurvedConnector MarkedCurve(const PreviewLayout& l) {
    const int32_t W = l.width, H = l.height, X0 = l.diagramLeft, Wc = l.cellWidth, Hr = l.rowHeight;
    // The height of the lower row's straight connectors, by the same sum as in HitStraight; 330
    // for H = 600. M5 ends on it.
    const int32_t m2 = 30 + 2 * Hr + (Hr - H / 20) / 2 + H / 40;
    const int32_t xa = X0 + 3 * Wc + W / 200;
    // M5 leaves the task three quarters down its side, clear of the straight connector at half
    // height. At 800 x 600 ya is 195 + 22 = 217, against 210 for the straight one.
    const int32_t ya = 30 + Hr + (Hr - H / 20) / 2 + (H / 20) * 3 / 4;
    CurvedConnector c;
    c.marked = true;
    // W / 200 is added in xa and taken off again here, so the right edge is exactly the left edge
    // of secondArc and the upright joins both arcs without a rounding gap: 568 at 800 wide.
    c.firstArc = Box{xa, ya, xa + W / 100 - W / 200, ya + H / 50};
    c.secondArc = Box{X0 + 3 * Wc + W / 100, m2 - H / 80, X0 + 3 * Wc + W / 100 + W / 100, m2};
    c.firstY = ya;
    c.firstFromX = SampleBox(l, kTaskSample).right;
    c.firstToX = (c.firstArc.left + c.firstArc.right) / 2;
    c.uprightX = c.firstArc.right;
    c.uprightFromY = (c.firstArc.top + c.firstArc.bottom) / 2;
    // The middle of secondArc's height, where the upright meets it: (660 - 7) / 2 = 326 for H =
    // 600.
    c.uprightToY = (2 * m2 - H / 80) / 2;
    c.lastY = m2;
    c.lastFromX = (c.secondArc.left + c.secondArc.right) / 2;
    c.lastToX = SampleBox(l, kLowerPhiSample).left;
    return c;
}

CurvedConnector UnmarkedCurve(const PreviewLayout& l) {
    const int32_t W = l.width, H = l.height, X0 = l.diagramLeft, Wc = l.cellWidth, Hr = l.rowHeight;
    // Uses W for a height because the process is W / 20 high; this is its centre line in the top
    // row, 90 at 800 x 600.
    const int32_t yp = 30 + (Hr - W / 20) / 2 + W / 40;
    // Set H / 50 above the exit point, so that the arc's lower edge, firstY, lies a quarter down
    // the task's side: 190 + 12 = 202 for H = 600, where the task starts at 195.
    const int32_t yq = 30 + Hr + (Hr - H / 20) / 2 + H / 80 - H / 50;
    CurvedConnector c;
    c.marked = false;
    // Drawn from the task: the lower box first.
    c.firstArc = Box{X0 + 3 * Wc + W / 100 - W / 120, yq, X0 + 3 * Wc + W / 100, yq + H / 50};
    // Its left edge equals firstArc's right edge, which keeps the upright on one x.
    c.secondArc = Box{X0 + 3 * Wc + W / 100, yp, X0 + 3 * Wc + W / 100 + W / 60, yp + H / 30};
    c.firstY = yq + H / 50;
    c.firstFromX = SampleBox(l, kTaskSample).right;
    c.firstToX = (c.firstArc.left + c.firstArc.right) / 2;
    c.uprightX = c.secondArc.left;
    c.uprightFromY = 30 + Hr + (Hr - H / 20) / 2 + H / 80 - H / 100;
    c.uprightToY = (c.secondArc.top + c.secondArc.bottom) / 2;
    c.lastY = yp;
    c.lastFromX = (c.secondArc.left + c.secondArc.right) / 2;
    c.lastToX = SampleBox(l, kProcessSample).left;
    return c;
}

// A kind outside the table gives nullptr.
const char* KindCursor(int32_t kind) { return kind >= 0 && kind < kKindCount ? kKindCursors[kind] : nullptr; }

// The inverse of KindCursor, by exact, case-sensitive match. Null and empty names give -1, and
// empty table entries are passed over.
int32_t KindOfCursor(const char* cursor) {
    if (!cursor || !*cursor) return -1;
    for (int32_t k = 0; k < kKindCount; ++k)
        if (*kKindCursors[k] && std::strcmp(kKindCursors[k], cursor) == 0) return k;
    return -1;
}

// Some kinds share a caption, so a name can't be turned back into one kind. Kinds without a case
// give nullptr.
const char* KindName(int32_t kind) {
    switch (kind) {
    case kExternalEntity:
    case kExternalProcess: return "Ext.Process & Entity";
    case kPhi: return "Phi";
    case kProcess: return "Process";
    case kSubTask: return "Sub Task";
    case kTask:
    case kJyTask:
    case kKroviTask: return "Task,SM Task,Krovi Task";
    case kDecisionParameter: return "Decision Parameter";
    case kGoTo: return "Go To";
    case kChoice: return "Choice";
    case kAnnotation: return "Annotation";
    case kRole: return "Role";
    case kMultiInstance: return "Multi-Instance";
    case kActivityGroup: return "Activity Group";
    case kPartnerInteraction: return "Partner Interaction";
    default: return nullptr;
    }
}

// Connectors go first because an arrowhead reaches onto the left edge of its target, which the
// sample would otherwise claim. The bars precede the grid since the grid lines' one-pixel margins
// reach into them.
HitResult HitTestSample(const PreviewLayout& l, const PreviewSettings& settings, int32_t x, int32_t y) {
    HitResult hit;
    for (const Straight& c : kStraight)
        if (HitStraight(l, c, x, y, hit)) return hit;
    if (HitCurved(l, x, y, hit)) return hit;
    if (ToolBarHitBox(l, settings.toolBarPosition).Contains(x, y)) return ToolBarHit(settings.toolBarPosition);
    // The status bar is hit in its 30-pixel box whether shown or hidden.
    if (Box{l.diagramLeft, l.diagramBottom, l.width, l.diagramBottom + 30}.Contains(x, y))
        return HitResult{HitKind::statusBar, -1, "Status Bar", "statuscur"};
    for (int32_t i = 0; i < kSampleCount; ++i) {
        if (!SampleBox(l, i).Contains(x, y)) continue;
        // The hit carries the kind, not the table index, so both phis give the same result.
        const int32_t kind = kSamples[i].kind;
        return HitResult{HitKind::sample, kind, KindName(kind), KindCursor(kind)};
    }
    const HitResult grid{HitKind::gridLine, -1, "Grid Line", "gridcur"};
    // The cellWidth check keeps the loop from running forever when the width is under 10 and the
    // step would be 0. The right edge of the diagram isn't a line here.
    if (y >= l.diagramTop && y < l.diagramBottom && l.cellWidth > 0)
        for (int32_t lineX = l.diagramLeft; lineX < l.width; lineX += l.cellWidth)
            if (x >= lineX - 1 && x <= lineX + 1) return grid;
    if (x > l.diagramLeft && x <= l.width)
        for (int32_t k = 0; k <= 4; ++k) {
            // Five lines, the top and bottom edges included. The status bar, tested earlier, has
            // already taken the pixel row below the last one.
            const int32_t lineY = l.diagramTop + k * l.rowHeight;
            if (y >= lineY - 1 && y <= lineY + 1) return grid;
        }
    if (x > l.diagramLeft && x < l.width && y > l.diagramTop && y < l.diagramBottom)
        return HitResult{HitKind::background, -1, "Background Color", "backcur"};
    // Nothing matched: the helpers write to `hit` only on success, so it is still as constructed.
    return hit;
}

}  // namespace drawpreview
