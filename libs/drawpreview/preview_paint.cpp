// The sample diagram: background, grid, tool bar, status bar, the samples filled in their kind's
// colour and pattern, and the straight connectors with their arrowheads.
#include "libs/drawpreview/preview_paint.h"

#include "platform/win32/gdi.h"

#include <cstring>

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

namespace {

// Bold "Arial" of the panel's row height and unit width.
HFONT CreatePanelFont(const PreviewLayout& l) {
    LOGFONTA lf{};
    lf.lfHeight = l.panelRowHeight;
    lf.lfWidth = l.panelUnit;
    lf.lfWeight = 700;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, "Arial");
    return CreateFontIndirectA(&lf);
}

void Line(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

const char* const kInstructions[] = {"*Place cursor at target", " and click when cursor", " text reflects desired",
                                     " object", "     ", "*After clicking,the options", " related to the selected",
                                     " object are displayed", " on this page.", " Simply click options ",
                                     " displayed in black", " and observe result on", " diagram"};

}  // namespace

void PaintHoverName(HDC dc, const PreviewLayout& l, const char* name) {
    const int32_t u = l.panelUnit, R = l.panelRowHeight, L = l.panelLeft;
    const auto Y = [&](int32_t row) { return R + row * R; };
    FillBox(dc, Box{L + u - 5, Y(0) - 3, 23 * u + L, Y(0) + 3 * R}, kPanelColour);
    HFONT font = CreatePanelFont(l);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kPanelColour);
    SetTextColor(dc, RGB(0, 0, 0));
    if (name && *name) {
        const int32_t a = L + u;
        SIZE extent{0, 0};
        GetTextExtentPoint32A(dc, name, static_cast<int>(std::strlen(name)), &extent);
        const int32_t t = extent.cx;
        TextOutA(dc, a, Y(0), name, static_cast<int>(std::strlen(name)));
        HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        HGDIOBJ oldPen = SelectObject(dc, white);
        Line(dc, a + t, Y(0) - 2, a + t, Y(0) + R + 2);
        LineTo(dc, a - 2, Y(0) + R + 2);
        Line(dc, a + t + 1, Y(0) - 3, a + t + 1, Y(0) + R + 3);
        LineTo(dc, a - 3, Y(0) + R + 3);
        HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
        SelectObject(dc, grey);
        Line(dc, a + t, Y(0) - 3, a - 3, Y(0) - 3);
        LineTo(dc, a - 3, Y(0) + R + 3);
        Line(dc, a + t - 1, Y(0) - 2, a - 2, Y(0) - 2);
        LineTo(dc, a - 2, Y(0) + R + 2);
        SelectObject(dc, oldPen);
        DeleteObject(white);
        DeleteObject(grey);
    }
    for (int32_t i = 0; i < 13; ++i)
        TextOutA(dc, L, Y(3 + i), kInstructions[i], static_cast<int>(std::strlen(kInstructions[i])));
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

}  // namespace drawpreview
