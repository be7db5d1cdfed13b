// The sixteen pictures of the tree dialogs.
#include "libs/trees/tree_images.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/gdi.h"
#include "shared/drawing/drawn_image_list.h"

namespace {

// Paints the dialogs' pictures with plain GDI rectangles and ellipses. MakeTreeImageList hands the
// cell size, the count and a callback to MakeDrawnImageList, and the callback has DrawImage paint
// one picture by its index. The pictures lie side by side in one strip, so each drawing is shifted
// right by its index times the width and has to stay inside its own cell.
constexpr int kImageWidth = 16;
constexpr int kImageHeight = 12;

// FillRect leaves out the right and bottom edges, so 1 to 15 covers columns 1 to 14.
void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT box{left, top, right, bottom};
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

void Disc(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ previous = SelectObject(dc, brush);
    Ellipse(dc, left, top, right, bottom);
    // The old brush goes back first, as a brush must not be deleted while it is selected into a
    // device context.
    SelectObject(dc, previous);
    DeleteObject(brush);
}

// Four one-pixel fills leave the inside untouched, so a frame can go over a filled area.
void Frame(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    Fill(dc, left, top, right, top + 1, colour);
    Fill(dc, left, bottom - 1, right, bottom, colour);
    Fill(dc, left, top, left + 1, bottom, colour);
    Fill(dc, right - 1, top, right, bottom, colour);
}

void DrawImage(HDC dc, int index) {
    // Picture 3 starts at 48 and owns columns 48 to 63.
    const int x = index * kImageWidth;
    const COLORREF yellow = RGB(255, 215, 0), cyan = RGB(0, 200, 220), red = RGB(220, 0, 0), blue = RGB(0, 70, 220),
                   green = RGB(0, 160, 60), grey = RGB(100, 100, 100), brown = RGB(160, 110, 40);
    switch (index) {
    // Later shapes cover earlier ones, so the brown frame comes after the yellow fills.
    case 0: Fill(dc, x + 1, 2, x + 7, 4, yellow); Fill(dc, x + 1, 3, x + 15, 11, yellow); Frame(dc, x + 1, 3, x + 15, 11, brown); break;
    case 1: Fill(dc, x + 1, 2, x + 7, 4, yellow); Fill(dc, x + 3, 5, x + 15, 11, yellow); Frame(dc, x + 1, 3, x + 13, 11, brown); break;
    case 2: Disc(dc, x + 1, 3, x + 8, 10, red); Disc(dc, x + 7, 3, x + 14, 10, green); break;
    case 3: Fill(dc, x + 3, 2, x + 13, 11, cyan); break;
    case 4: Fill(dc, x + 3, 2, x + 13, 11, cyan); Fill(dc, x + 6, 5, x + 10, 9, grey); break;
    case 5: Fill(dc, x + 1, 2, x + 15, 10, green); break;
    case 6: Fill(dc, x + 7, 1, x + 9, 12, grey); Disc(dc, x + 4, 1, x + 12, 8, red); break;
    case 7: Fill(dc, x + 6, 2, x + 10, 10, blue); Fill(dc, x + 4, 4, x + 12, 8, blue); break;
    case 8: Disc(dc, x + 3, 1, x + 13, 11, red); break;
    // The square stays two pixels clear of the frame: the frame's left edge is column 1 and the
    // fill starts at column 4.
    case 9: Frame(dc, x + 1, 0, x + 15, 12, red); Fill(dc, x + 4, 3, x + 12, 9, cyan); break;
    case 10: Frame(dc, x + 1, 0, x + 15, 12, red); Fill(dc, x + 4, 3, x + 12, 9, cyan); Fill(dc, x + 6, 5, x + 10, 8, grey); break;
    case 11: Disc(dc, x + 1, 1, x + 6, 6, brown); Fill(dc, x + 1, 6, x + 7, 11, blue); Disc(dc, x + 9, 1, x + 14, 6, brown); Fill(dc, x + 8, 6, x + 15, 11, green); break;
    case 12: Frame(dc, x + 2, 1, x + 14, 8, grey); Fill(dc, x + 3, 2, x + 13, 7, blue); Fill(dc, x + 4, 9, x + 12, 11, grey); break;
    case 13: Fill(dc, x + 3, 1, x + 13, 11, RGB(240, 220, 160)); Frame(dc, x + 3, 1, x + 13, 11, brown); Fill(dc, x + 5, 4, x + 11, 5, grey); Fill(dc, x + 5, 7, x + 11, 8, grey); break;
    case 14: Disc(dc, x + 1, 1, x + 6, 6, blue); Disc(dc, x + 10, 1, x + 15, 6, blue); Disc(dc, x + 5, 6, x + 11, 12, blue); Fill(dc, x + 5, 3, x + 11, 4, grey); break;
    case 15: Frame(dc, x + 2, 0, x + 14, 12, grey); Fill(dc, x + 4, 5, x + 12, 7, red); Fill(dc, x + 7, 2, x + 9, 10, red); break;
    default: break;
    }
}

}  // namespace

HIMAGELIST MakeTreeImageList() {
    // The count must match the cases of DrawImage, where an index without a case paints nothing.
    return MakeDrawnImageList(kImageWidth, kImageHeight, kTreeImageCount, [](HDC dc, int index, int) { DrawImage(dc, index); });
}
