// Where everything in the preview lies, from the window's width and height, and the hover hit
// test that names what lies under the mouse and picks its cursor.
#pragma once

#include <cstdint>

namespace drawpreview {

struct PreviewSettings;

struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

struct PreviewLayout {
    int32_t width = 0, height = 0;
    int32_t cellWidth = 0;     // Wc
    int32_t rowHeight = 0;     // Hr
    int32_t diagramLeft = 0;   // X0
    int32_t diagramTop = 30;
    int32_t diagramBottom = 0;  // Yb
    int32_t panelRowHeight = 0;
    int32_t panelTop = 0;
    int32_t panelUnit = 0;  // u
    int32_t panelLeft = 0;
    int32_t panelWidth = 0;
    static constexpr int32_t kPanelRows = 28;
};

PreviewLayout ComputePreviewLayout(int32_t width, int32_t height);

// The samples of the diagram, in the order the hit test tries them.
struct SamplePlace {
    int32_t kind;
    int32_t column, row;
};
constexpr int32_t kSampleCount = 16;
const SamplePlace& SampleAt(int32_t index);
Box SampleBox(const PreviewLayout& layout, int32_t index);

// The curved connectors: M5, marked, from the task to the phi in cell (3, 2), and U3, unmarked,
// from the task to the process. Each is a horizontal piece from the task's right edge, a quarter arc
// of the first box, a vertical piece, a quarter arc of the second box, and a horizontal piece to the
// target's left edge, where the arrowhead sits.
struct CurvedConnector {
    bool marked = true;
    Box firstArc, secondArc;
    int32_t firstY = 0, firstFromX = 0, firstToX = 0;
    int32_t uprightX = 0, uprightFromY = 0, uprightToY = 0;  // in the order the path runs
    int32_t lastY = 0, lastFromX = 0, lastToX = 0;
};
CurvedConnector MarkedCurve(const PreviewLayout& layout);    // M5
CurvedConnector UnmarkedCurve(const PreviewLayout& layout);  // U3

// What the hit test found.
enum class HitKind { nothing, panelOption, markedLine, unmarkedLine, markedArrow, unmarkedArrow, toolBar, statusBar, sample, gridLine, background };

struct HitResult {
    HitKind what = HitKind::nothing;
    int32_t kind = -1;          // the sample's element kind
    const char* name = nullptr;  // shown in the panel's name box; nullptr clears it
    const char* cursor = nullptr;  // cursor resource; nullptr is the system arrow
};

HitResult HitTestSample(const PreviewLayout& layout, const PreviewSettings& settings, int32_t x, int32_t y);

// The cursor resource of a shape kind (17 slots; slot 13 is empty).
const char* KindCursor(int32_t kind);
// The kind whose cursor is `cursor`, or -1.
int32_t KindOfCursor(const char* cursor);
// The name the panel shows for a kind; nullptr for kind 13.
const char* KindName(int32_t kind);

}  // namespace drawpreview
