// The cursors are the arrow pointer with a small picture of what a click would select beside its
// tip; the logo is a small sample diagram on the panel's cyan.
#include "libs/drawpreview/preview_pictures.h"

#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_tool_pictures.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace drawpreview {
namespace {

// Draws the cursors as text, one character to a pixel, and the logo through a drawing callback,
// then registers them under the module that PreviewModule finds. Registration walks a table
// pairing each resource name with a drawing function; the function gets a fresh canvas that
// already holds the arrow and paints over it, so later shapes cover earlier ones. The window has
// to register the pictures before it loads the logo or a cursor by name. The logo is registered
// last, and finding it is what tells a later call that the work is done.
constexpr int kCursorSide = 32;

// A 32 x 32 cursor picture: 'X' black, 'O' white, '.' transparent.
class CursorCanvas {
public:
    CursorCanvas() : rows_(kCursorSide, std::string(kCursorSide, '.')) {
        // The arrow pointer, tip at (0, 0).
        static const char* const kArrow[] = {"X",          "XX",          "XOX",        "XOOX",       "XOOOX",
                                             "XOOOOX",     "XOOOOOX",     "XOOOOOOX",   "XOOOOOOOX",  "XOOOOOOOOX",
                                             "XOOOOOXXXXX", "XOOXOOX",    "XOX.XOOX",   "XX..XOOX",   "X....XOOX",
                                             ".....XOOX",  "......XX"};
        // Copied without the bounds test of set(), so the table has to stay within 32 x 32. It is
        // 17 rows of at most 11 characters, which keeps the arrow in columns 0 to 10, clear of the
        // pictures that start at column 14.
        for (size_t y = 0; y < std::size(kArrow); ++y)
            for (size_t x = 0; kArrow[y][x]; ++x) rows_[y][x] = kArrow[y][x];
    }
    // Points off the canvas are dropped, so the shapes below may run over the edge without checks
    // of their own.
    void set(int x, int y, char c) {
        if (x >= 0 && x < kCursorSide && y >= 0 && y < kCursorSide) rows_[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
    }
    // Bresenham's line, both ends included; equal ends give one pixel. dy is kept negative so that
    // one error term serves both axes and any direction. From (26, 20) to (20, 24), dx is 6, dy is
    // -4 and err starts at 2; seven pixels are set, one per column.
    void line(int x1, int y1, int x2, int y2, char c = 'X') {
        const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
        const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            set(x1, y1, c);
            if (x1 == x2 && y1 == y2) return;
            // Taken once before either step: both tests must see the same error, or diagonal steps
            // would be missed.
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x1 += sx;
            if (e2 <= dx) err += dx, y1 += sy;
        }
    }
    // The corners are inclusive and the edge is black whatever the fill, so fill 'X' gives a solid
    // block. The interior is overwritten too, which hides what was drawn there before.
    void box(int l, int t, int r, int b, char fill = 'O') {
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) set(x, y, y == t || y == b || x == l || x == r ? 'X' : fill);
    }
    void ellipse(int l, int t, int r, int b, char fill = 'O') {
        // The half pixel added to the radii keeps the outermost pixel centres inside. For columns
        // 19 to 26 the centre is 22.5 and rx is 4: on the middle row column 19 gives d = 0.77,
        // outline, and column 20 gives 0.39, fill.
        const double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0 + 0.5, ry = (b - t) / 2.0 + 0.5;
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) {
                const double dx = (x - cx) / rx, dy = (y - cy) / ry, d = dx * dx + dy * dy;
                if (d <= 1.0) set(x, y, d > 0.55 ? 'X' : fill);
            }
    }
    // The centre is rounded down and the distances are measured from the left and top, so the box
    // must span at least three pixels each way or the divisors become 0. For columns 14 to 31 the
    // centre is 22 and the divisor 8, so the shape ends at column 30.
    void diamond(int l, int t, int r, int b) {
        const int cx = (l + r) / 2, cy = (t + b) / 2;
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) {
                const double d = std::abs(x - cx) / double(cx - l) + std::abs(y - cy) / double(cy - t);
                if (d <= 1.0) set(x, y, d > 0.75 ? 'X' : 'O');
            }
    }
    void arrowhead(int x, int y, int size) {  // pointing right, tip at (x, y)
        // Each column back from the tip grows by i / 2 up and down. Size 10 at (31, 24) fills
        // columns 31 to 22 and is 9 pixels high at the back, where it meets a shaft ending at
        // column 22.
        for (int i = 0; i < size; ++i) line(x - i, y - i / 2, x - i, y + i / 2);
    }
    // The pointers lead into this canvas's own strings: they last no longer than the canvas, and a
    // further call refills the same array.
    const char* const* rows() {
        pointers_.clear();
        for (const std::string& r : rows_) pointers_.push_back(r.c_str());
        return pointers_.data();
    }

private:
    std::vector<std::string> rows_;
    std::vector<const char*> pointers_;
};

// The small pictures beside the tip, in the lower right quarter (x and y 14 to 31).
void CursorMarkedLine(CursorCanvas& c) {
    c.line(14, 24, 31, 24);
    c.line(14, 25, 31, 25);
    c.box(20, 22, 24, 27, 'X');
}
void CursorUnmarkedLine(CursorCanvas& c) {
    c.line(14, 24, 31, 24);
    c.line(14, 25, 31, 25);
}
void CursorMarkedArrow(CursorCanvas& c) {
    c.line(14, 24, 22, 24);
    c.box(15, 22, 18, 26, 'X');
    c.arrowhead(31, 24, 10);
}
void CursorUnmarkedArrow(CursorCanvas& c) {
    c.line(14, 24, 22, 24);
    c.arrowhead(31, 24, 10);
}
void CursorHorizontalBar(CursorCanvas& c) {
    c.box(14, 20, 31, 27);
    // Dividers at 18, 22, 26 and 30 run over rows 21 to 26 only, inside the frame.
    for (int x = 18; x < 31; x += 4) c.line(x, 21, x, 26);
}
void CursorVerticalBar(CursorCanvas& c) {
    c.box(20, 14, 27, 31);
    for (int y = 18; y < 31; y += 4) c.line(21, y, 26, y);
}
void CursorPopUpBar(CursorCanvas& c) {
    c.box(18, 14, 29, 31);
    c.box(18, 14, 29, 18, 'X');
}
void CursorStatusBar(CursorCanvas& c) {
    c.box(14, 26, 31, 31);
    c.box(16, 28, 22, 29, 'X');
}
void CursorEntity(CursorCanvas& c) { c.ellipse(14, 19, 31, 29); }
void CursorPhi(CursorCanvas& c) {
    c.box(19, 16, 26, 31);
    c.line(22, 16, 22, 31);
}
void CursorExternalProcess(CursorCanvas& c) {
    c.ellipse(14, 19, 31, 29);
    c.ellipse(19, 21, 26, 27, 'X');
}
void CursorProcess(CursorCanvas& c) {
    c.box(15, 15, 31, 31);
    c.box(19, 19, 27, 27);
}
void CursorTask(CursorCanvas& c) { c.box(14, 18, 31, 29); }
void CursorSubTask(CursorCanvas& c) {
    c.box(14, 18, 31, 29);
    c.line(16, 27, 29, 27);
}
void CursorJyTask(CursorCanvas& c) {
    c.box(14, 18, 31, 29);
    c.line(24, 20, 24, 26);
    c.line(19, 26, 24, 26);
}
void CursorKroviTask(CursorCanvas& c) {
    c.box(14, 18, 31, 29);
    c.line(19, 20, 19, 27);
    c.line(26, 20, 20, 24);
    c.line(20, 24, 26, 27);
}
void CursorParameter(CursorCanvas& c) { c.diamond(14, 16, 31, 31); }
void CursorGoTo(CursorCanvas& c) {
    c.ellipse(15, 15, 31, 31);
    c.line(18, 23, 28, 23);
    c.arrowhead(29, 23, 5);
}
void CursorChoice(CursorCanvas& c) {
    c.diamond(14, 18, 31, 29);
    c.line(17, 23, 28, 23);
}
void CursorAnnotation(CursorCanvas& c) {
    c.box(15, 15, 31, 31);
    c.line(26, 15, 31, 20);
    for (int y = 20; y < 30; y += 3) c.line(18, y, 26, y);
}
void CursorRole(CursorCanvas& c) {
    c.ellipse(19, 14, 26, 20);
    c.box(17, 21, 28, 31);
}
void CursorMultiInstance(CursorCanvas& c) {
    // Back to front: each box is opaque and covers part of the one before, so the order decides
    // which lies on top.
    c.box(20, 15, 31, 24);
    c.box(17, 18, 28, 27);
    c.box(14, 21, 25, 30);
}
void CursorActivityGroup(CursorCanvas& c) {
    // The steps of 3 end at column 29, so the right edge at 31 is dotted by the second loop; that
    // one runs from 16 to 31 exactly.
    for (int x = 14; x <= 31; x += 3) {
        c.set(x, 16, 'X');
        c.set(x, 31, 'X');
    }
    for (int y = 16; y <= 31; y += 3) {
        c.set(14, y, 'X');
        c.set(31, y, 'X');
    }
    c.box(19, 21, 26, 26);
}
void CursorPartnerInteraction(CursorCanvas& c) {
    c.ellipse(14, 19, 23, 28);
    c.ellipse(22, 19, 31, 28);
}
void CursorGrid(CursorCanvas& c) {
    // k takes 14, 20 and 26, giving three lines each way.
    for (int k = 14; k <= 31; k += 6) {
        c.line(k, 14, k, 31);
        c.line(14, k, 31, k);
    }
}
void CursorBackground(CursorCanvas& c) { c.box(14, 14, 31, 31, 'X'); }

struct PreviewCursor {
    const char* name;
    void (*draw)(CursorCanvas&);
};
// The names are the keys the window loads cursors by, so they must match its list and the hit
// test's names. They don't follow the function names: "processcur" is drawn by
// CursorExternalProcess and "subprocesscur" by CursorProcess. A name that fails to load shows as
// the plain arrow.
constexpr PreviewCursor kCursors[] = {
    {"markcur", CursorMarkedLine},     {"unmarkcur", CursorUnmarkedLine},       {"markarrowcur", CursorMarkedArrow},
    {"unmarkarrowcur", CursorUnmarkedArrow}, {"toolcur", CursorHorizontalBar}, {"vercur", CursorVerticalBar},
    {"popcur", CursorPopUpBar},        {"statuscur", CursorStatusBar},          {"entitycur", CursorEntity},
    {"phicur", CursorPhi},             {"processcur", CursorExternalProcess},   {"subprocesscur", CursorProcess},
    {"taskcur", CursorTask},           {"subtaskcur", CursorSubTask},           {"jytaskcur", CursorJyTask},
    {"krovitaskcur", CursorKroviTask}, {"paramcur", CursorParameter},           {"nodecur", CursorGoTo},
    {"condcur", CursorChoice},         {"annotcur", CursorAnnotation},          {"rolecur", CursorRole},
    {"multicur", CursorMultiInstance}, {"acgrpcur", CursorActivityGroup},       {"bundcur", CursorPartnerInteraction},
    {"gridcur", CursorGrid},           {"backcur", CursorBackground},
};

// The logo: a grid of cells on panel cyan with a task, a phi, a decision and a process joined by
// red and blue connectors, framed in teal.
void LogoGlyph(const KitInk& k) {
    using namespace kit_ink;
    constexpr COLORREF kTeal = RGB(0, 128, 128);
    k.fill(0, 0, kLogoWidth, kLogoHeight, RGB(0, 255, 255));
    k.box(20, 20, kLogoWidth - 20, kLogoHeight - 20, kWhite, kTeal);
    for (int x = 20; x < kLogoWidth - 20; x += 80) k.line(x, 20, x, kLogoHeight - 20, kSilver);
    for (int y = 20; y < kLogoHeight - 20; y += 65) k.line(20, y, kLogoWidth - 20, y, kSilver);
    k.box(70, 120, 170, 170, RGB(0, 128, 128), kBlack);
    k.box(230, 110, 260, 180, kYellow, kBlack);
    k.polygon(std::array<POINT, 4>{POINT{380, 100}, POINT{430, 145}, POINT{380, 190}, POINT{330, 145}}, kBlue, kBlack);
    k.ellipse(480, 115, 550, 175, kRed, kBlack);
    // All four shapes are centred on y = 145, so the connectors run level from the right edge of
    // one to the left edge of the next, 170 to 230 for the first. Moving a shape means moving its
    // connector and arrowhead too.
    k.line(170, 145, 230, 145, kRed, 4);
    k.line(260, 145, 330, 145, kRed, 4);
    k.line(430, 145, 480, 145, kBlue, 4);
    // Each x is the left edge of a target shape and the arrowhead's tip; drawn last, the heads
    // cover the connector ends.
    for (int x : {230, 330, 480})
        k.polygon(std::array<POINT, 3>{POINT{x, 145}, POINT{x - 14, 137}, POINT{x - 14, 153}}, kBlack, kBlack);
}

}  // namespace

HINSTANCE PreviewModule() { return GetModuleHandleA("Sketchel"); }

void RegisterPreviewPictures() {
    // Loading is only a probe for an earlier registration; the bitmap it returns is a new handle
    // and has to be deleted here.
    if (HBITMAP known = LoadBitmapA(PreviewModule(), "logo1")) {
        DeleteObject(known);
        return;
    }
    for (const PreviewCursor& c : kCursors) {
        CursorCanvas canvas;
        c.draw(canvas);
        CursorTemplate picture;
        // The rows point into canvas, so it has to be alive while RegisterCursorResource reads
        // them.
        picture.rows = canvas.rows();
        RegisterCursorResource(PreviewModule(), c.name, picture);
    }
    const std::vector<uint8_t> logo = DrawKitPicture(kLogoWidth, kLogoHeight, kit_ink::kWhite, LogoGlyph);
    // With no logo data nothing is registered under "logo1", and the next call goes through the
    // cursors again.
    if (!logo.empty()) RegisterBitmapResource(PreviewModule(), "logo1", logo.data(), logo.size());
}

}  // namespace drawpreview
