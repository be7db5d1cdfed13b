// The sample diagram: background, grid, tool bar, status bar, the samples filled in their kind's
// colour and pattern, and the straight connectors with their arrowheads.
#include "libs/drawpreview/preview_paint.h"

#include "platform/win32/gdi.h"

namespace drawpreview {
namespace {

constexpr COLORREF kBarColour = RGB(192, 192, 192);

void FillBox(HDC dc, const Box& box, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, box.left, box.top, box.right + 1, box.bottom + 1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

void PaintGrid(HDC dc, const PreviewLayout& l, const LineAttributes& grid) {
    HPEN pen = CreatePen(grid.penStyle, grid.penWidth, grid.colour);
    HGDIOBJ old = SelectObject(dc, pen);
    for (int32_t k = 0; k <= 4; ++k) {
        const int32_t y = l.diagramTop + k * l.rowHeight;
        MoveToEx(dc, l.diagramLeft, y, nullptr);
        LineTo(dc, l.width, y);
    }
    if (l.cellWidth > 0)
        for (int32_t x = l.diagramLeft; x < l.width; x += l.cellWidth) {
            MoveToEx(dc, x, l.diagramTop, nullptr);
            LineTo(dc, x, l.diagramBottom);
        }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void PaintSample(HDC dc, const Box& box, int32_t kind, const PreviewKindRecord& record) {
    HBRUSH brush = record.pattern == kSolidPattern || record.pattern < 0 || record.pattern > 5
                       ? CreateSolidBrush(record.colour)
                       : CreateHatchBrush(record.pattern, record.colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    if (kind == kPhi || kind == kGoTo)
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
    else
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

struct Link {
    int32_t from, to;
    bool marked;
    bool upperRow;
};
constexpr Link kLinks[] = {{0, 1, true, true}, {1, 8, true, true}, {8, 3, false, true},
                           {3, 5, false, true}, {2, 6, true, false}, {6, 4, true, false}};

void PaintConnectors(HDC dc, const PreviewLayout& l, const PreviewSettings& s) {
    const int32_t W = l.width, H = l.height;
    const int32_t middle = (l.rowHeight - H / 20) / 2 + H / 40;
    for (const Link& link : kLinks) {
        const LineAttributes& line = s.lines[link.marked ? kMarkedLine : kUnmarkedLine];
        const int32_t y = l.diagramTop + (link.upperRow ? 1 : 2) * l.rowHeight + middle;
        const int32_t x0 = SampleBox(l, link.from).right;
        const int32_t x1 = SampleBox(l, link.to).left;
        HPEN pen = CreatePen(line.penStyle, line.penWidth, line.colour);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        MoveToEx(dc, x0, y, nullptr);
        LineTo(dc, x1, y);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        if (!s.arrowheads) continue;
        const COLORREF colour = link.marked ? s.markedArrowColour : s.unmarkedArrowColour;
        HPEN arrowPen = CreatePen(PS_SOLID, PreviewSettings::kArrowPenWidth, colour);
        HBRUSH arrowBrush = CreateSolidBrush(colour);
        oldPen = SelectObject(dc, arrowPen);
        HGDIOBJ oldBrush = SelectObject(dc, arrowBrush);
        const POINT head[3] = {{x1, y}, {x1 - W / 80, y - H / 75}, {x1 - W / 80, y + H / 75}};
        Polygon(dc, head, 3);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(arrowBrush);
        DeleteObject(arrowPen);
    }
}

}  // namespace

void PaintPreview(HDC dc, const PreviewLayout& l, const PreviewSettings& s) {
    FillBox(dc, Box{0, 0, l.width, l.height}, kBarColour);
    FillBox(dc, Box{l.diagramLeft, l.diagramTop, l.width, l.diagramBottom}, s.background);
    PaintGrid(dc, l, s.lines[kGridLine]);
    if (s.toolBarPosition == 1)
        FillBox(dc, Box{l.diagramLeft, 0, l.diagramLeft + 5 * l.cellWidth, l.diagramTop - 1}, RGB(128, 128, 128));
    else
        FillBox(dc, Box{l.diagramLeft - 40, l.diagramTop, l.diagramLeft - 1, l.diagramBottom},
                s.toolBarPosition == 2 ? RGB(128, 128, 128) : RGB(160, 160, 160));
    const int32_t statusBottom = l.diagramBottom + (s.statusBarHidden ? 30 : l.height / 5);
    if (!s.statusBarHidden) FillBox(dc, Box{l.diagramLeft, l.diagramBottom + 1, l.width, statusBottom}, RGB(255, 255, 255));
    for (int32_t i = 0; i < kSampleCount; ++i) {
        const int32_t kind = SampleAt(i).kind;
        PaintSample(dc, SampleBox(l, i), kind, s.Of(kind));
    }
    PaintConnectors(dc, l, s);
}

}  // namespace drawpreview
