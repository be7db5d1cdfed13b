// The sample diagram: the panel's raised frame, background, tool bar, grid, status bar, the samples in
// their kind's colour and pattern with their captions, the connectors with their arrowheads, the
// option panel and the selection handles.
#include "libs/drawpreview/preview_paint.h"

#include "libs/drawpreview/option_panel.h"
#include "libs/drawpreview/paint_tools.h"

#include "platform/win32/gdi.h"

#include <cctype>
#include <cstring>

namespace drawpreview {
namespace {

using namespace paint;

HBRUSH Brush(COLORREF colour, int32_t pattern) { return PatternBrush(colour, pattern); }

// Rectangle leaves out the right and bottom coordinates, so the outline's last column is right - 1
// and its last row bottom - 1. A pen width of 0 gives a line one pixel wide.
void FilledRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF pen, COLORREF fill) {
    Tools t(dc, CreatePen(PS_SOLID, 0, pen), CreateSolidBrush(fill));
    Rectangle(dc, left, top, right, bottom);
}

// The regular "Arial" of the status bar, or the tool bars' bold letters.
HFONT ArialFont(int32_t height, int32_t width, int32_t weight) {
    // The zeroed struct leaves the remaining LOGFONT fields at their defaults. The caller owns the
    // returned font and has to select it out of the DC before deleting it.
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = weight;
    std::strcpy(lf.lfFaceName, "Arial");
    return CreateFontIndirectA(&lf);
}

// ---- Tool bars -----------------------------------------------------------------------------------

void Letter(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, char letter) {
    DrawRaisedButton(dc, left, top, right, bottom, letter, kGrey, kWhite, kSilver, kBlack);
}

// Position 1 is a strip above the diagram, 2 a strip to its left, and any other value the pop-up
// form, which uses the left strip too but splits it into a title block and two columns of buttons.
// The loop bounds 14, 12 and 10 are the lengths of the three strings, spaces included, so text and
// bound must change together.
void PaintToolBar(HDC dc, const PreviewLayout& l, int32_t position) {
    const int32_t X0 = l.diagramLeft, Yb = l.diagramBottom, H = l.height;
    if (position == 1) {
        FilledRect(dc, X0, 0, X0 + 5 * l.cellWidth, 30, kBlack, kSilver);
        const char* letters = "HORIZONTAL BAR";
        // Integer division gives the buttons equal widths and leaves the remainder at the right
        // end: with cells 100 wide, 500 / 14 is 35, so the buttons cover 490 pixels of the 500.
        const int32_t bw = (5 * l.cellWidth) / 14;
        for (int32_t i = 0; i < 14; ++i) Letter(dc, X0 + 1 + i * bw, 1, X0 + 1 + (i + 1) * bw, 29, letters[i]);
        return;
    }
    FilledRect(dc, X0 - 40, 30, X0 - 1, Yb, kBlack, kSilver);
    if (position == 2) {
        const char* letters = "VERTICAL BAR";
        const int32_t bh = (Yb - 30) / 12;
        for (int32_t i = 0; i < 12; ++i) Letter(dc, X0 - 39, 31 + i * bh, X0, 31 + (i + 1) * bh, letters[i]);
        return;
    }
    FilledRect(dc, X0 - 25, 31, X0 - 1, 31 + H / 10, kBlack, kBlue);
    FilledRect(dc, X0 - 38, 30 + H / 30, X0 - 27, 34 + H / 30, kBlack, kWhite);
    const char* letters = "POP UP BAR";
    // The buttons share the height left under the blue title block, which ends at 31 + H / 10.
    // Each row has a lettered button on the left and a blank one on the right.
    const int32_t bh = (Yb - 31 - H / 10) / 10;
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t top = 32 + H / 10 + i * bh;
        Letter(dc, X0 - 40, top, X0 - 21, top + bh, letters[i]);
        Letter(dc, X0 - 20, top, X0 - 1, top + bh, ' ');
    }
}

// ---- Grid and status bar ---------------------------------------------------------------------------

HPEN GridPen(const LineAttributes& grid) { return CreatePen(grid.penStyle, grid.penWidth, grid.colour); }

// Five horizontal lines bound four rows, starting at the fixed top of 30. The vertical lines stop
// before the window's right edge, so their number follows from the width.
void PaintGrid(HDC dc, const PreviewLayout& l, const LineAttributes& grid) {
    Tools t(dc, GridPen(grid), 0);
    for (int32_t k = 0; k <= 4; ++k) Line(dc, l.diagramLeft, 30 + k * l.rowHeight, l.width, 30 + k * l.rowHeight);
    // With a cell width of 0, x would not advance and the loop would not end.
    if (l.cellWidth > 0)
        for (int32_t x = l.diagramLeft; x < l.width; x += l.cellWidth) Line(dc, x, 30, x, 30 + 4 * l.rowHeight);
}

// Draws an empty strip, 30 high, that continues the grid below the diagram, using the grid's pen
// and the diagram's background. PaintPreview calls this when no shape is selected; with a shape
// selected it writes just the text, in the system font.
void PaintHiddenStatusBar(HDC dc, const PreviewLayout& l, const PreviewSettings& s) {
    const int32_t X0 = l.diagramLeft, Yb = l.diagramBottom;
    {
        Tools t(dc, GridPen(s.lines[kGridLine]), CreateSolidBrush(s.background));
        Rectangle(dc, X0, Yb, l.width, Yb + 30);
        if (l.cellWidth > 0)
            for (int32_t x = X0; x < l.width; x += l.cellWidth) Line(dc, x, Yb, x, Yb + 30);
    }
    // The font is created here, so it is deleted here, after the old one has been selected back:
    // GDI does not delete an object that is still selected into a DC.
    HFONT font = CreatePanelFont(l);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, kBlack);
    Text(dc, X0 + 4, Yb + 4, "STATUS BAR OFF");
    SelectObject(dc, old);
    DeleteObject(font);
}

// ---- Captions --------------------------------------------------------------------------------------

void DrawFieldLabel(HDC dc, const PreviewLayout& l, int32_t code, int32_t kind, const LogicalFont& font,
                    COLORREF colour, int32_t cellLeft, int32_t y) {
    // Code 0 means the field shows nothing. A code without a word for this kind ends the same way
    // two lines further on, before a font is created.
    if (code == 0) return;
    const char* word = SampleCaption(code, kind);
    if (!word || !*word) return;
    LOGFONTA lf = LogFontFromBytes(font.data());
    HFONT handle = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, handle);
    // The caption may take up a tenth of the window width, and it is centred in that span from the
    // cell's left edge. In a window 800 wide the limit is 80, so a text of 50 starts 15 pixels
    // into the cell. FitCaption measures with the DC's current font, so the caption font must be
    // selected first.
    const int32_t limit = l.width / 10;
    const std::string text = FitCaption(dc, word, limit);
    SetTextColor(dc, colour);
    Text(dc, cellLeft + (limit - TextWidth(dc, text)) / 2, y, text);
    SelectObject(dc, old);
    DeleteObject(handle);
}

void PaintCaptions(HDC dc, const PreviewLayout& l, const PreviewSettings& s) {
    for (int32_t i = 0; i < kSampleCount; ++i) {
        const SamplePlace& place = SampleAt(i);
        if (place.kind == kAnnotation) continue;
        const PreviewKindRecord& r = s.Of(place.kind);
        // The two task variants take their caption words from the plain task, while the record
        // with fonts, colours and field codes is still looked up by the sample's own kind.
        const int32_t kind = place.kind == kJyTask || place.kind == kKroviTask ? kTask : place.kind;
        const int32_t cellLeft = l.diagramLeft + place.column * l.cellWidth;
        const Box box = SampleBox(l, i);
        // The upper caption hangs one pixel below the grid line at the top of the cell; the lower
        // one starts at the bottom of the sample's box and so moves with the box height.
        DrawFieldLabel(dc, l, r.upperField, kind, r.upperFont, r.upperFontColour, cellLeft, 30 + place.row * l.rowHeight + 1);
        DrawFieldLabel(dc, l, r.lowerField, kind, r.lowerFont, r.lowerFontColour, cellLeft, box.bottom);
    }
}

// ---- Connectors ------------------------------------------------------------------------------------

void Arrowhead(HDC dc, const PreviewLayout& l, int32_t x, int32_t y, COLORREF colour) {
    // The head points right with its tip exactly at (x, y), so callers pass the point on the
    // target's left edge. In an 800 by 600 window its base lies 10 pixels to the left and reaches
    // 8 pixels up and down.
    Tools t(dc, CreatePen(PS_SOLID, PreviewSettings::kArrowPenWidth, colour), CreateSolidBrush(colour));
    const POINT head[3] = {{x, y}, {x - l.width / 80, y - l.height / 75}, {x - l.width / 80, y + l.height / 75}};
    Polygon(dc, head, 3);
}

// The two ends are sample indexes as taken by SampleAt and SampleBox, not element kinds, so
// reordering the samples means renumbering this table. The line runs from the right edge of one
// box to the left edge of the other, so the source has to lie on the left.
struct Link {
    int32_t from, to;
    bool marked;
    bool upperRow;
};
// M1, M2, U1, U2, M3, M4 by sample index (the marked ones are M1 to M4 in this order).
constexpr Link kLinks[] = {{0, 1, true, true}, {1, 8, true, true}, {8, 3, false, true},
                           {3, 5, false, true}, {2, 6, true, false}, {6, 4, true, false}};

void PaintConnectors(HDC dc, const PreviewLayout& l, const PreviewSettings& s) {
    const int32_t H = l.height, Hr = l.rowHeight;
    // The middle height of a box H / 20 high that is centred in the grid's second row; m2 is the
    // same for the third row. With H = 600 and Hr = 120, m1 is 150 + 45 + 15 = 210 and m2 is 330.
    const int32_t m1 = 30 + Hr + (Hr - H / 20) / 2 + H / 40;
    const int32_t m2 = 30 + 2 * Hr + (Hr - H / 20) / 2 + H / 40;
    // Makes a new pen per call, so each Tools scope gets its own. CreatePen honours dashed and
    // dotted styles only up to a width of 1; wider pens with such a style come out solid.
    const auto pen = [&](bool marked) {
        const LineAttributes& line = s.lines[marked ? kMarkedLine : kUnmarkedLine];
        return CreatePen(line.penStyle, line.penWidth, line.colour);
    };
    // Turning arrowheads off drops just the heads; the lines still reach the target. Heads are
    // drawn after the line's Tools scope has closed, so they cover the end of a wide line.
    const auto arrow = [&](bool marked, int32_t x, int32_t y) {
        if (s.arrowheads) Arrowhead(dc, l, x, y, marked ? s.markedArrowColour : s.unmarkedArrowColour);
    };
    const auto straight = [&](const Link& link) {
        const int32_t y = link.upperRow ? m1 : m2;
        const int32_t x1 = SampleBox(l, link.to).left;
        {
            Tools t(dc, pen(link.marked), 0);
            Line(dc, SampleBox(l, link.from).right, y, x1, y);
        }
        arrow(link.marked, x1, y);
    };
    const auto curved = [&](const CurvedConnector& c) {
        {
            Tools t(dc, pen(c.marked), 0);
            const Box& a = c.firstArc;
            const Box& b = c.secondArc;
            // The midpoints of the arc boxes' sides are the points where a quarter arc meets its
            // straight pieces, and they serve as the start and end points for Arc.
            const int32_t aMidX = (a.left + a.right) / 2, aMidY = (a.top + a.bottom) / 2;
            const int32_t bMidX = (b.left + b.right) / 2, bMidY = (b.top + b.bottom) / 2;
            Line(dc, c.firstFromX, c.firstY, c.firstToX, c.firstY);
            // Arcs run counter-clockwise from their first point to their second.
            if (c.marked)
                Arc(dc, a.left, a.top, a.right, a.bottom, a.right, aMidY, aMidX, a.top);
            else
                Arc(dc, a.left, a.top, a.right, a.bottom, aMidX, a.bottom, a.right, aMidY);
            // The marked path runs down and the unmarked one runs up, so swapping the unmarked
            // ends draws both uprights from top to bottom. The arcs follow the same split: the
            // marked curve uses the top right and then the bottom left quarter, the unmarked one
            // the bottom right and then the top left. Exchanging an arc's start and end would draw
            // the other three quarters of the ellipse.
            Line(dc, c.uprightX, c.marked ? c.uprightFromY : c.uprightToY, c.uprightX, c.marked ? c.uprightToY : c.uprightFromY);
            if (c.marked)
                Arc(dc, b.left, b.top, b.right, b.bottom, b.left, bMidY, bMidX, b.bottom);
            else
                Arc(dc, b.left, b.top, b.right, b.bottom, bMidX, b.top, b.left, bMidY);
            Line(dc, c.lastFromX, c.lastY, c.lastToX, c.lastY);
        }
        arrow(c.marked, c.lastToX, c.lastY);
    };
    // The marked connectors M1 to M5, then the unmarked U1 to U3: where wide pens meet, the
    // unmarked line lies on top.
    for (const Link& link : kLinks)
        if (link.marked) straight(link);
    curved(MarkedCurve(l));
    for (const Link& link : kLinks)
        if (!link.marked) straight(link);
    curved(UnmarkedCurve(l));
}

// ---- Samples ---------------------------------------------------------------------------------------

// The outline of a kind's shape over a box, with the pen and brush selected.
void Shape(HDC dc, int32_t kind, const Box& b) {
    // The corner sizes and cuts are fractions of the box, so the shapes scale with the window.
    // ColourSource reuses this function to lay shrunken copies of the same outline over a sample.
    const int32_t w = b.right - b.left, h = b.bottom - b.top;
    switch (kind) {
    case kExternalEntity:
    case kExternalProcess: Ellipse(dc, b.left, b.top, b.right, b.bottom); break;
    case kTask: RoundRect(dc, b.left, b.top, b.right, b.bottom, w / 4, h / 4); break;
    case kJyTask: {
        const POINT p[6] = {{b.left + w / 4, b.top},     {b.right - w / 4, b.top},    {b.right, b.top + h / 2},
                            {b.right - w / 4, b.bottom}, {b.left + w / 4, b.bottom}, {b.left, b.top + h / 2}};
        Polygon(dc, p, 6);
        // Two upright bars, as high as the box, touch the left and right points of the hexagon.
        Line(dc, b.left, b.top, b.left, b.bottom);
        Line(dc, b.right, b.top, b.right, b.bottom);
        break;
    }
    default: Rectangle(dc, b.left, b.top, b.right, b.bottom); break;
    }
}

// The organisation's or entity's colour stands in as a black-edged red copy with two white strokes.
void ColourSource(HDC dc, int32_t kind, const Box& b) {
    const int32_t w = b.right - b.left, h = b.bottom - b.top;
    {
        // The black copy goes first and the red one, two pixels smaller on the right and bottom,
        // goes over it, so black stays visible along those two sides. Both start two pixels below
        // the top, leaving a strip of the sample's own shape in view.
        Tools t(dc, CreatePen(PS_SOLID, 1, kBlack), CreateSolidBrush(kBlack));
        Shape(dc, kind, Box{b.left, b.top + 2, b.right, b.bottom});
    }
    {
        Tools t(dc, CreatePen(PS_SOLID, 1, kRed), CreateSolidBrush(kRed));
        Shape(dc, kind, Box{b.left, b.top + 2, b.right - 2, b.bottom - 2});
    }
    Tools t(dc, CreatePen(PS_SOLID, 1, kWhite), 0);
    // The strokes are centred and the lower one is shorter. For a box 80 by 40, the first runs
    // from left + 20 to right - 20 at top + 20, the second from left + 30 to right - 30 at top +
    // 30.
    Line(dc, b.left + w / 4, b.top + h / 2, b.right - w / 4, b.top + h / 2);
    Line(dc, b.left + w / 4 + w / 8, b.top + h / 2 + h / 4, b.right - w / 4 - w / 8, b.top + h / 2 + h / 4);
}

void GlossyBall(HDC dc, const Box& b) {
    const int32_t w = b.right - b.left, h = b.bottom - b.top;
    {
        Tools t(dc, CreatePen(PS_SOLID, 1, kRed), CreateSolidBrush(kBallRed));
        Ellipse(dc, b.left, b.top, b.right, b.bottom);
        // The white highlight fills the upper left part of the ball, from a fifth of the box to
        // its middle, and keeps the red pen for its edge. Its brush is selected by hand and must
        // be swapped back before it is deleted.
        HBRUSH white = CreateSolidBrush(kWhite);
        HGDIOBJ old = SelectObject(dc, white);
        Ellipse(dc, b.left + w / 5, b.top + h / 5, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
        SelectObject(dc, old);
        DeleteObject(white);
    }
    // Draws the lower right quarter of an ellipse that shares its top left corner with the
    // highlight. This is outside the Tools scope above, so the line uses the pen the caller has
    // selected.
    const auto quarter = [&](int32_t right, int32_t bottom) {
        const int32_t left = b.left + w / 5, top = b.top + h / 5;
        Arc(dc, left, top, right, bottom, (left + right) / 2, bottom, right, (top + bottom) / 2);
    };
    quarter(b.right - w / 8, b.bottom - h / 8);
    quarter(b.right - w / 4, b.bottom - h / 4);
}

void Phi(HDC dc, const Box& b, const PreviewKindRecord& r) {
    // Only mode 2 draws the phi sign in the record's colour and pattern; any other mode shows the
    // ball and ignores both.
    if (r.colourMode != 2) {
        GlossyBall(dc, b);
        return;
    }
    const int32_t w = b.right - b.left;
    Tools t(dc, CreatePen(PS_SOLID, 2, kBlack), Brush(r.colour, r.pattern));
    Ellipse(dc, b.left, b.top, b.right, b.bottom);
    // The upright runs through the middle and sticks out three pixels above and below the ellipse,
    // where it is closed by bars a third of the width long. With w = 40, x is left + 20 and the
    // bars run from left + 14 to left + 27.
    const int32_t x = b.left + w / 2, bar = b.left + w / 2 - (w / 3) / 2;
    Line(dc, x, b.top - 3, x, b.bottom + 3);
    Line(dc, bar, b.top - 3, bar + w / 3, b.top - 3);
    Line(dc, bar, b.bottom + 3, bar + w / 3, b.bottom + 3);
}

void Krovi(HDC dc, const Box& b, COLORREF colour, int32_t pattern) {
    const int32_t w = b.right - b.left;
    // The horizontal sizes derive from the box width: d is the corner cut, f the side of a square,
    // s half of it, and g, m and l are the left edges of the three squares. For a box 80 by 60 at
    // the origin, d = 10, f = 14, s = 7, g = 24, l = 41, m = 48, o = 30 and t = 39, which puts the
    // squares at (24, 23), (48, 9) and (41, 39).
    const int32_t d = w / 8, e = b.left + d, f = (7 * d) / 5, g = e + f, s = f / 2, l = g + f + f / 4, m = s + l;
    const int32_t o = (b.top + b.bottom) / 2, t = f / 7 + s + o;
    const POINT outline[9] = {{e, b.top},         {b.right - d, b.top}, {b.right, b.top + d},
                              {b.right, b.bottom - d}, {b.right - d, b.bottom}, {e, b.bottom},
                              {b.left, b.bottom - d},  {b.left, b.top + d},    {e, b.top}};
    // Polyline draws the cut-cornered frame without filling it, so what was painted before shows
    // through between the squares.
    Polyline(dc, outline, 9);
    const auto square = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        // Rectangle stops one pixel short of x2 and y2, so the right and bottom edges are drawn
        // again at x2 and y2 themselves. The fill then runs from x1 + 1 up to those edges and
        // covers the first, inner pair, leaving a single clean border.
        HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, x1, y1, x2, y2);
        SelectObject(dc, old);
        Line(dc, x2, y1, x2, y2);
        LineTo(dc, x1, y2);
        HBRUSH fill = Brush(colour, pattern);
        RECT inside{x1 + 1, y1 + 1, x2, y2};
        FillRect(dc, &inside, fill);
        DeleteObject(fill);
    };
    square(g, o - s, g + f, o + s);
    square(m, o - s - f, m + f, o - s);
    square(l, t, l + f, t + f);
    Line(dc, b.left, o, g, o);
    // The lines leave the first square at its top and bottom middle and reach the other two at
    // half their height: o - 2 * s is the middle of the upper square and t + s that of the lower
    // one. Each LineTo goes on from the end point of the Line before it.
    Line(dc, g + s, o - s, g + s, o - 2 * s);
    LineTo(dc, m, o - 2 * s);
    Line(dc, g + s, o + s, g + s, t + s);
    LineTo(dc, l, t + s);
    Line(dc, l + f, t + s, m + f, t + s);
}

void Star(HDC dc, const Box& b) {
    // The star has eight tips, four on the middles of the sides and four near the corners at c,
    // with notches between them at a and bb. Sixteen points plus the repeated first one make
    // seventeen.
    const float a = 0.34965035f, bb = 0.14992504f, c = 0.12987013f;
    const int32_t w = b.right - b.left, h = b.bottom - b.top;
    const int32_t mx = (b.left + b.right) / 2, my = (b.top + b.bottom) / 2;
    // L and T measure from the left and top, R and B from the opposite sides, which mirrors one
    // set of fractions around the centre. Truncation can shift a mirrored point by a pixel: for a
    // box from 0 to 100, L(a) is 34 and R(a) is 65.
    const auto L = [&](float f) { return static_cast<int32_t>(b.left + f * w); };
    const auto R = [&](float f) { return static_cast<int32_t>(b.right - f * w); };
    const auto T = [&](float f) { return static_cast<int32_t>(b.top + f * h); };
    const auto B = [&](float f) { return static_cast<int32_t>(b.bottom - f * h); };
    const POINT p[17] = {{mx, b.top},   {L(a), T(bb)},  {L(c), T(c)},  {L(bb), T(a)}, {b.left, my}, {L(bb), B(a)},
                         {L(c), B(c)},  {L(a), B(bb)},  {mx, b.bottom}, {R(a), B(bb)}, {R(c), B(c)}, {R(bb), B(a)},
                         {b.right, my}, {R(bb), T(a)},  {R(c), T(c)},  {R(a), T(bb)}, {mx, b.top}};
    Polygon(dc, p, 17);
}

void Cards(HDC dc, const Box& b) {
    const int32_t w = b.right - b.left, h = b.bottom - b.top;
    const auto X = [&](float f) { return static_cast<int32_t>(b.left + f * w); };
    const auto Y = [&](float f) { return static_cast<int32_t>(b.top + f * h); };
    const float s = 0.16666667f, t = 0.33333334f, tt = 0.6666667f, f = 0.8333333f;
    // One closed path draws three overlapping cards, each two thirds of the box wide and high: the
    // front one at the bottom left, the next a sixth further right and up, the last at the top
    // right. The path retraces some edges instead of crossing a card, so the hidden parts of the
    // rear cards get no lines; the order of the points matters.
    const POINT p[19] = {{X(s), Y(t)},  {b.left, Y(t)}, {b.left, b.bottom}, {X(tt), b.bottom}, {X(tt), Y(t)},
                         {X(s), Y(t)},  {X(s), Y(s)},   {X(t), Y(s)},       {X(t), b.top},     {b.right, b.top},
                         {b.right, Y(tt)}, {X(f), Y(tt)}, {X(f), Y(s)},      {X(t), Y(s)},      {X(f), Y(s)},
                         {X(f), Y(f)},  {X(tt), Y(f)},  {X(tt), Y(t)},      {X(s), Y(t)}};
    Polygon(dc, p, 19);
}

void Note(HDC dc, const Box& b) {
    const int32_t h = b.bottom - b.top;
    // Wavy rows are set three pixels apart from the bottom up, stopping short of the top edge. The
    // lowest row, k = 3, starts further left to stay clear of the folded corner.
    for (int32_t k = 3; k < h - 3; k += 3) {
        const int32_t y = b.bottom - k - 1;
        int32_t x = k == 3 ? b.right - 6 : b.right - 1;
        // Pairs of pixels alternate between y and y + 1 to make the wave: from x = 99, pixels 99
        // and 98 lie on y, 97 and 96 on y + 1. The condition keeps the left border column free.
        for (int32_t step = 0; x - 1 > b.left; ++step, x -= 2) {
            const int32_t yy = y + (step % 2);
            SetPixel(dc, x, yy, kDarkRed);
            SetPixel(dc, x - 1, yy, kDarkRed);
        }
    }
    {
        Tools t(dc, CreatePen(PS_SOLID, 1, kBlack), 0);
        // The frame leaves out the bottom right corner, where a diagonal and two short lines five
        // pixels long form the fold.
        Line(dc, b.left, b.top, b.right, b.top);
        LineTo(dc, b.right, b.bottom - 4);
        Line(dc, b.left, b.top, b.left, b.bottom);
        LineTo(dc, b.right - 5, b.bottom);
        Line(dc, b.right - 5, b.bottom, b.right, b.bottom - 5);
        Line(dc, b.right - 5, b.bottom, b.right - 5, b.bottom - 5);
        LineTo(dc, b.right, b.bottom - 5);
    }
    {
        Tools t(dc, CreatePen(PS_SOLID, 1, kSilver), 0);
        Line(dc, b.right - 1, b.bottom - 6, b.right - 6, b.bottom - 6);
        LineTo(dc, b.right - 6, b.bottom);
        Line(dc, b.right - 1, b.bottom - 7, b.right - 7, b.bottom - 7);
        LineTo(dc, b.right - 7, b.bottom);
    }
    // The silver strokes beside the fold have crossed the two lowest wavy rows, which begin at
    // bottom - 4 and bottom - 7, so dark red is put back there. This has to stay after the silver
    // lines.
    SetPixel(dc, b.right - 6, b.bottom - 4, kDarkRed);
    SetPixel(dc, b.right - 7, b.bottom - 3, kDarkRed);
    for (int32_t x = b.right - 1; x >= b.right - 9; --x) SetPixel(dc, x, b.bottom - 7, kDarkRed);
}

void PaintSample(HDC dc, const Box& b, int32_t kind, const PreviewKindRecord& r, COLORREF background) {
    const int32_t w = b.right - b.left, h = b.bottom - b.top;
    // Mode 2 means the record's own colour and pattern. For the process and task kinds mode 0 adds
    // the ColourSource mark, for the external kinds mode 3 does; other modes leave these shapes
    // white. The kinds further down, from the decision parameter on, do not look at the mode.
    const bool ownColours = r.colourMode == 2;
    switch (kind) {
    case kPhi: Phi(dc, b, r); return;
    case kExternalEntity:
    case kExternalProcess: {
        {
            Tools t(dc, 0, ownColours ? Brush(r.colour, r.pattern) : CreateSolidBrush(kWhite));
            Ellipse(dc, b.left, b.top, b.right, b.bottom);
        }
        if (r.colourMode == 3) ColourSource(dc, kExternalEntity, b);
        // The inner white ellipse comes last so that it also cuts through a ColourSource mark and
        // leaves a ring. With w = 90 it spans left + 30 to left + 59.
        if (kind == kExternalProcess) {
            Tools t(dc, 0, CreateSolidBrush(kWhite));
            Ellipse(dc, b.left + w / 3, b.top + h / 3, b.left + static_cast<int32_t>(0.66 * w),
                    b.top + static_cast<int32_t>(0.66 * h));
        }
        return;
    }
    case kProcess:
    case kTask:
    case kJyTask: {
        {
            Tools t(dc, 0, ownColours ? Brush(r.colour, r.pattern) : CreateSolidBrush(kWhite));
            Shape(dc, kind, b);
        }
        if (r.colourMode == 0) ColourSource(dc, kind, b);
        return;
    }
    case kKroviTask:
        Krovi(dc, b, ownColours ? r.colour : kWhite, ownColours ? r.pattern : kSolidPattern);
        // The mark is drawn as a plain rectangle over the finished squares and hides nearly the
        // whole drawing.
        if (r.colourMode == 0) ColourSource(dc, kProcess, b);
        return;
    case kDecisionParameter: {
        Tools t(dc, 0, Brush(r.colour, r.pattern));
        // A diamond through the middles of the four sides, measured from the right and bottom,
        // which decides where an odd width or height rounds.
        const POINT p[4] = {{b.right - w / 2, b.top}, {b.left, b.bottom - h / 2}, {b.right - w / 2, b.bottom}, {b.right, b.bottom - h / 2}};
        Polygon(dc, p, 4);
        return;
    }
    case kGoTo: {
        Tools t(dc, 0, Brush(r.colour, r.pattern));
        Star(dc, b);
        return;
    }
    case kChoice: {
        Tools t(dc, 0, Brush(r.colour, r.pattern));
        const POINT p[9] = {{b.left + w / 4, b.top},      {b.left, b.top + h / 4},     {b.left, b.bottom - h / 4},
                            {b.left + w / 4, b.bottom},   {b.right - w / 4, b.bottom}, {b.right, b.bottom - h / 4},
                            {b.right, b.top + h / 4},     {b.right - w / 4, b.top},    {b.left + w / 4, b.top}};
        Polygon(dc, p, 9);
        return;
    }
    case kAnnotation: Note(dc, b); return;
    case kRole: {
        Tools t(dc, 0, Brush(r.colour, r.pattern));
        Rectangle(dc, b.left, b.top, b.right, b.bottom);
        return;
    }
    case kMultiInstance: {
        // Uses the colour alone, with no pattern; PaintPreview sets this kind's pattern to solid,
        // as it does for the activity group and the partner interaction.
        Tools t(dc, 0, CreateSolidBrush(r.colour));
        Cards(dc, b);
        return;
    }
    case kActivityGroup: {
        // The record's colour goes to the dotted outline, while the inside is filled with the
        // diagram's background and so covers the grid lines beneath.
        Tools t(dc, CreatePen(PS_DOT, 1, r.colour), CreateSolidBrush(background));
        RoundRect(dc, b.left, b.top, b.right, b.bottom, w / 4, w / 4);
        return;
    }
    case kPartnerInteraction: {
        Tools t(dc, CreatePen(PS_SOLID, 2, r.colour), CreateSolidBrush(background));
        // Each ellipse is two thirds of the box wide and they share the middle third. With a width
        // of 90, a is 30, so they span 0 to 60 and 30 to 90; the second is filled as well and
        // covers part of the first.
        const int32_t a = static_cast<int32_t>((b.right - b.left) * 0.33333334f);
        Ellipse(dc, b.left, b.top, b.right - a, b.bottom);
        Ellipse(dc, b.left + a, b.top, b.right, b.bottom);
        return;
    }
    default: return;
    }
}

// The order the samples are painted in after the connectors, by sample index: external process, task,
// Jy task, Krovi task, external entity, process, decision parameter, go to, role, choice, annotation,
// multi-instance, activity group, partner interaction. The phis come before the connectors, whose
// arrowheads lie over them.
constexpr int32_t kPhiSamples[] = {1, 2};
// Together with kPhiSamples this names each index from 0 to 15 exactly once. A new sample has to
// be added to one of the two lists, or it will not be painted.
constexpr int32_t kPaintOrder[] = {6, 8, 9, 10, 0, 7, 3, 4, 12, 5, 11, 13, 14, 15};

// Marks the samples of the selected kind with four small black squares each, two pixels off the
// box. The three task kinds count as one, so selecting one of them puts handles on the others too.
void PaintSelectionHandles(HDC dc, const PreviewLayout& l, int32_t kind) {
    const auto same = [&](int32_t k) {
        const auto task = [](int32_t x) { return x == kTask || x == kJyTask || x == kKroviTask; };
        return k == kind || (task(k) && task(kind));
    };
    Tools t(dc, CreatePen(PS_SOLID, 1, kBlack), CreateSolidBrush(kBlack));
    for (int32_t i = 0; i < kSampleCount; ++i) {
        const SamplePlace& place = SampleAt(i);
        if (!same(place.kind)) continue;
        const Box b = SampleBox(l, i);
        // The handles are centred on the cell's content area rather than on the box: half of a
        // tenth of the width and half of a fifth of the height. In an 800 by 600 window that is 40
        // pixels right of and 60 below the cell's corner.
        const int32_t cx = l.diagramLeft + place.column * l.cellWidth + l.width / 20;
        const int32_t cy = 30 + place.row * l.rowHeight + l.height / 10;
        Rectangle(dc, b.left - 8, cy - 3, b.left - 2, cy + 3);
        Rectangle(dc, b.right + 2, cy - 3, b.right + 8, cy + 3);
        Rectangle(dc, cx - 3, b.top - 8, cx + 3, b.top - 2);
        Rectangle(dc, cx - 3, b.bottom + 2, cx + 3, b.bottom + 8);
    }
}

// PaintHoverName prints exactly 13 lines from this array, so its loop bound must change with the
// number of entries.
const char* const kInstructions[] = {"*Place cursor at target", " and click when cursor", " text reflects desired",
                                     " object", "     ", "*After clicking,the options", " related to the selected",
                                     " object are displayed", " on this page.", " Simply click options ",
                                     " displayed in black", " and observe result on", " diagram"};

}  // namespace

// The raised look comes from three layers: the outer fill stays visible as a light edge at the top
// and left, the inset face covers the middle, and the bevel polygon is laid along the right and
// bottom. With a letter given, the text and background colours of the DC stay changed on return,
// so callers set their own before drawing text.
void DrawRaisedButton(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, char letter, COLORREF bevel,
                      COLORREF outerFill, COLORREF face, COLORREF outline) {
    FilledRect(dc, left, top, right, bottom, outline, outerFill);
    FilledRect(dc, left + 4, top + 5, right - 4, bottom - 4, face, face);
    {
        Tools t(dc, CreatePen(PS_SOLID, 1, bevel), CreateSolidBrush(bevel));
        const POINT p[6] = {{right - 1, top + 1},   {right - 4, top + 4},   {right - 4, bottom - 4},
                            {left + 4, bottom - 4}, {left + 1, bottom - 1}, {right - 1, bottom - 1}};
        Polygon(dc, p, 6);
    }
    // Only a zero character skips the text; a space still goes through the font code and changes
    // the DC's colours.
    if (!letter) return;
    const int32_t h = bottom - top;
    LOGFONTA lf{};
    // The letter is sized from the button: one 40 wide and 28 high gets a font height of 14 and an
    // average character width of 15. The text starts at top + 14 - 7, which centres those 14
    // pixels vertically.
    lf.lfHeight = h / 2;
    lf.lfWidth = (right - left - 10) / 2;
    lf.lfWeight = 700;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, outline);
    SetBkColor(dc, face);
    const char text[2] = {letter, 0};
    TextOutA(dc, left + 6, top + h / 2 - h / 4, text, 1);
    SelectObject(dc, old);
    DeleteObject(font);
}

void DrawPanelFrame(HDC dc, const PreviewLayout& l) {
    DrawRaisedButton(dc, 0, 0, l.panelWidth, l.height, ' ', kTeal, kWhite, kPanelColour, kTeal);
}

// Drops characters from the end until the text fits, and returns an empty string for a null word
// or when not even one character fits. The font the caption will be drawn in must already be
// selected into the DC, since the width is measured with it.
std::string FitCaption(HDC dc, const char* word, int32_t limit) {
    std::string text = word ? word : "";
    while (!text.empty() && TextWidth(dc, text) > limit) text.pop_back();
    return text;
}

// Clears the bar and lays out up to four boxed fields from left to right, each starting where the
// previous one ended. A negative kind has no fields, so the call then just clears the bar.
void DrawStatusBarFields(HDC dc, const PreviewLayout& l, const PreviewSettings& s, int32_t kind) {
    const int32_t X0 = l.diagramLeft, Yb = l.diagramBottom, H = l.height, u = l.panelUnit;
    FilledRect(dc, X0, Yb, l.width, Yb + H / 5, kSilver, kSilver);
    HFONT font = ArialFont(H / 28, u, 400);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, kBlack);
    SetBkColor(dc, kSilver);
    int32_t x = X0;
    for (int32_t n = 0; n < 4; ++n) {
        const int32_t code = kind >= 0 ? s.Of(kind).statusFields[n] : 0;
        if (code == 0) {
            // An unused field still takes up a fixed width, so the fields after it do not slide to
            // the left edge.
            x += 8 * u + 10;
            continue;
        }
        const char* word = StatusCaption(code, kind == kJyTask || kind == kKroviTask ? kTask : kind);
        // A code without a word becomes 15 spaces, so an empty box is still drawn and text[0]
        // exists for the capitalisation below. The cast to unsigned char is needed because toupper
        // is undefined for negative char values.
        std::string text = word && *word ? word : std::string(15, ' ');
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        const int32_t t = TextWidth(dc, text);
        Text(dc, x + 5, Yb + 6, text);
        const int32_t bottom = Yb + 3 + H / 28 + 4;
        // The two frames are drawn after the text, so they need the hollow brush; a filled
        // Rectangle would wipe it out. The white frame and the grey one, shifted by one pixel,
        // together look like an etched border.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        {
            Tools white(dc, CreatePen(PS_SOLID, 1, kWhite), 0);
            Rectangle(dc, x, Yb + 3, x + t + 5, bottom);
        }
        {
            Tools grey(dc, CreatePen(PS_SOLID, 1, kGrey), 0);
            Rectangle(dc, x + 1, Yb + 4, x + t + 6, bottom + 1);
        }
        SelectObject(dc, oldBrush);
        x += t + 10;
    }
    SelectObject(dc, old);
    DeleteObject(font);
}

// Paints from back to front, so the order of the calls decides what covers what. The settings are
// taken by non-const reference because the patterns of three kinds are reset to solid in the
// caller's object.
void PaintPreview(HDC dc, const PreviewLayout& l, PreviewSettings& s, const PanelSelection& selection) {
    for (int32_t k : {kMultiInstance, kActivityGroup, kPartnerInteraction}) s.kinds[k].pattern = kSolidPattern;
    FilledRect(dc, 0, 0, l.width, l.height, kSilver, kSilver);
    DrawPanelFrame(dc, l);
    // Text from here on is drawn without a background box, so tool bar letters and captions do not
    // blot out what lies behind them.
    SetBkMode(dc, TRANSPARENT);
    {
        Tools t(dc, 0, CreateSolidBrush(s.background));
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        Rectangle(dc, l.diagramLeft, 30, l.width, l.diagramBottom);
        SelectObject(dc, oldPen);
    }
    PaintToolBar(dc, l, s.toolBarPosition);
    PaintGrid(dc, l, s.lines[kGridLine]);
    // Without a selected shape the status bar is finished here; with one, it is drawn near the
    // end, after the option panel.
    if (selection.kind < 0) {
        if (s.statusBarHidden)
            PaintHiddenStatusBar(dc, l, s);
        else
            DrawStatusBarFields(dc, l, s, -1);
    }
    SetBkMode(dc, TRANSPARENT);
    PaintCaptions(dc, l, s);
    const auto paintSamples = [&](const auto& order) {
        // PaintSample passes no pen for many shapes, so the black stock pen selected here draws
        // their outlines.
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        for (int32_t i : order) {
            const int32_t kind = SampleAt(i).kind;
            PaintSample(dc, SampleBox(l, i), kind, s.Of(kind), s.background);
        }
        SelectObject(dc, oldPen);
    };
    paintSamples(kPhiSamples);
    PaintConnectors(dc, l, s);
    paintSamples(kPaintOrder);
    // A selected shape takes precedence over a selected line, and the hover name with the
    // instructions appears only when neither is selected.
    if (selection.kind >= 0)
        DrawShapeOptionPanel(dc, l, s.Of(selection.kind), selection.kind);
    else if (selection.line >= 0)
        DrawLineOptionPanel(dc, l, s, selection.line);
    else
        PaintHoverName(dc, l, selection.hoverName);
    // PaintHoverName leaves the DC in opaque mode, so transparent text has to be switched on again
    // before the status bar is written.
    SetBkMode(dc, TRANSPARENT);
    if (selection.kind >= 0) {
        if (s.statusBarHidden) {
            HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
            SetTextColor(dc, kBlack);
            Text(dc, l.diagramLeft + 4, l.diagramBottom + 4, "STATUS BAR OFF");
            SelectObject(dc, oldFont);
        } else {
            DrawStatusBarFields(dc, l, s, selection.kind);
        }
        // The handles come last so that no sample or connector covers them.
        PaintSelectionHandles(dc, l, selection.kind);
    }
}

void DrawNameBox(HDC dc, const PreviewLayout& l, const char* name) {
    const int32_t u = l.panelUnit, R = l.panelRowHeight, L = l.panelLeft;
    // Row 0 starts one row height below the top of the panel: with R = 20, Y(0) is 20 and Y(3) is
    // 80.
    const auto Y = [&](int32_t row) { return R + row * R; };
    // Erases the old name and its frame before anything else, so a null or empty name leaves the
    // box blank. The erased area ends at Y(0) + 3 * R, exactly where PaintHoverName puts its first
    // instruction: with R = 20 it covers 17 up to 80.
    FilledRect(dc, L + u - 5, Y(0) - 3, 23 * u + L, Y(0) + 3 * R, kPanelColour, kPanelColour);
    if (!name || !*name) return;
    HFONT font = CreatePanelFont(l);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kPanelColour);
    SetTextColor(dc, kBlack);
    const int32_t a = L + u;
    const int32_t t = TextWidth(dc, name);
    Text(dc, a, Y(0), name);
    {
        // Two nested lines, two and three pixels outside the text, are drawn white on the right
        // and bottom and then grey on the top and left, which makes the box look sunken. Its width
        // follows the measured name, so the font must be selected before t is computed.
        Tools white(dc, CreatePen(PS_SOLID, 1, kWhite), 0);
        Line(dc, a + t, Y(0) - 2, a + t, Y(0) + R + 2);
        LineTo(dc, a - 2, Y(0) + R + 2);
        Line(dc, a + t + 1, Y(0) - 3, a + t + 1, Y(0) + R + 3);
        LineTo(dc, a - 3, Y(0) + R + 3);
    }
    {
        Tools grey(dc, CreatePen(PS_SOLID, 1, kGrey), 0);
        Line(dc, a + t, Y(0) - 3, a - 3, Y(0) - 3);
        LineTo(dc, a - 3, Y(0) + R + 3);
        Line(dc, a + t - 1, Y(0) - 2, a - 2, Y(0) - 2);
        LineTo(dc, a - 2, Y(0) + R + 2);
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

void PaintHoverName(HDC dc, const PreviewLayout& l, const char* name) {
    DrawNameBox(dc, l, name);
    const int32_t R = l.panelRowHeight;
    HFONT font = CreatePanelFont(l);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kPanelColour);
    SetTextColor(dc, kBlack);
    // The instructions start at row 3, below the area DrawNameBox clears, and take one row each
    // down to row 15.
    for (int32_t i = 0; i < 13; ++i) Text(dc, l.panelLeft, R + (3 + i) * R, kInstructions[i]);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

}  // namespace drawpreview
