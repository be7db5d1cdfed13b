// The sample's geometry and the hover hit test.
#include "libs/drawpreview/preview_layout.h"

#include "libs/drawpreview/preview_settings.h"

#include <cstring>

namespace drawpreview {
namespace {

constexpr SamplePlace kSamples[kSampleCount] = {
    {kExternalEntity, 0, 1},   {kPhi, 1, 1},           {kPhi, 3, 2},           {kDecisionParameter, 3, 1},
    {kGoTo, 5, 2},             {kChoice, 4, 1},        {kExternalProcess, 4, 2}, {kProcess, 3, 0},
    {kTask, 2, 1},             {kJyTask, 0, 2},        {kKroviTask, 1, 2},     {kAnnotation, 0, 3},
    {kRole, 1, 3},             {kMultiInstance, 2, 3}, {kActivityGroup, 3, 3}, {kPartnerInteraction, 5, 3},
};
// Indices into kSamples of the connectors' ends.
constexpr int32_t kEntitySample = 0, kPhiSample = 1, kLowerPhiSample = 2, kDecisionSample = 3, kGoToSample = 4,
                  kChoiceSample = 5, kExtProcessSample = 6, kTaskSample = 8;

constexpr const char* kKindCursors[kKindCount] = {
    "entitycur", "phicur",  "processcur", "subprocesscur", "taskcur", "subtaskcur", "paramcur", "nodecur", "condcur",
    "annotcur",  "rolecur", "multicur",   "acgrpcur",      "",        "bundcur",    "jytaskcur", "krovitaskcur"};

void SampleSize(const PreviewLayout& l, int32_t kind, int32_t& w, int32_t& h) {
    const int32_t W = l.width, H = l.height;
    w = W / 20;
    h = H / 20;
    if (kind == kProcess) h = W / 20;
    if (kind == kPhi) w = W / 40;
    if (kind == kChoice) w = W / 30;
    if (kind == kGoTo) w = H / 20;
}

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

bool HitStraight(const PreviewLayout& l, const Straight& c, int32_t x, int32_t y, HitResult& hit) {
    const int32_t H = l.height;
    const int32_t middle = (l.rowHeight - H / 20) / 2 + H / 40;
    const int32_t at = l.diagramTop + (c.upperRow ? 1 : 2) * l.rowHeight + middle;
    const int32_t start = SampleBox(l, c.from).right;
    const int32_t end = SampleBox(l, c.to).left;
    const int32_t arrowStart = end - l.width / 80;
    if (x >= start && x < arrowStart && y >= at - 1 && y <= at + 1) {
        hit = LineHit(c.marked);
        return true;
    }
    if (x >= arrowStart && x <= end && y >= at - 3 && y <= at + H / 75) {
        hit = ArrowHit(c.marked);
        return true;
    }
    return false;
}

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

PreviewLayout ComputePreviewLayout(int32_t width, int32_t height) {
    PreviewLayout l;
    l.width = width;
    l.height = height;
    l.cellWidth = width / 10;
    l.rowHeight = height / 5;
    l.diagramLeft = width - 6 * l.cellWidth;
    l.diagramBottom = 4 * l.rowHeight + 30;
    l.panelRowHeight = height / 28;
    l.panelTop = height / 28;
    l.panelUnit = (l.diagramLeft - 40) / 28;
    l.panelLeft = l.panelUnit;
    l.panelWidth = 28 * l.panelUnit + 12;
    return l;
}

const SamplePlace& SampleAt(int32_t index) { return kSamples[index < 0 || index >= kSampleCount ? 0 : index]; }

Box SampleBox(const PreviewLayout& l, int32_t index) {
    const SamplePlace& s = SampleAt(index);
    int32_t w = 0, h = 0;
    SampleSize(l, s.kind, w, h);
    Box b;
    b.left = l.diagramLeft + s.column * l.cellWidth + (l.cellWidth - w) / 2;
    b.top = l.diagramTop + s.row * l.rowHeight + (l.rowHeight - h) / 2;
    b.right = b.left + w;
    b.bottom = b.top + h;
    return b;
}

const char* KindCursor(int32_t kind) { return kind >= 0 && kind < kKindCount ? kKindCursors[kind] : nullptr; }

int32_t KindOfCursor(const char* cursor) {
    if (!cursor || !*cursor) return -1;
    for (int32_t k = 0; k < kKindCount; ++k)
        if (*kKindCursors[k] && std::strcmp(kKindCursors[k], cursor) == 0) return k;
    return -1;
}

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

HitResult HitTestSample(const PreviewLayout& l, const PreviewSettings& settings, int32_t x, int32_t y) {
    HitResult hit;
    for (const Straight& c : kStraight)
        if (HitStraight(l, c, x, y, hit)) return hit;
    if (ToolBarHitBox(l, settings.toolBarPosition).Contains(x, y)) return ToolBarHit(settings.toolBarPosition);
    // The status bar is hit in its 30-pixel box whether shown or hidden.
    if (Box{l.diagramLeft, l.diagramBottom, l.width, l.diagramBottom + 30}.Contains(x, y))
        return HitResult{HitKind::statusBar, -1, "Status Bar", "statuscur"};
    for (int32_t i = 0; i < kSampleCount; ++i) {
        if (!SampleBox(l, i).Contains(x, y)) continue;
        const int32_t kind = kSamples[i].kind;
        return HitResult{HitKind::sample, kind, KindName(kind), KindCursor(kind)};
    }
    const HitResult grid{HitKind::gridLine, -1, "Grid Line", "gridcur"};
    if (y >= l.diagramTop && y < l.diagramBottom && l.cellWidth > 0)
        for (int32_t lineX = l.diagramLeft; lineX < l.width; lineX += l.cellWidth)
            if (x >= lineX - 1 && x <= lineX + 1) return grid;
    if (x > l.diagramLeft && x <= l.width)
        for (int32_t k = 0; k <= 4; ++k) {
            const int32_t lineY = l.diagramTop + k * l.rowHeight;
            if (y >= lineY - 1 && y <= lineY + 1) return grid;
        }
    if (x > l.diagramLeft && x < l.width && y > l.diagramTop && y < l.diagramBottom)
        return HitResult{HitKind::background, -1, "Background Color", "backcur"};
    return hit;
}

}  // namespace drawpreview
