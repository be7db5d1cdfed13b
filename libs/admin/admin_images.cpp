#include "libs/admin/admin_images.h"

#include "platform/win32/gdi.h"
#include "shared/drawing/drawn_image_list.h"

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 12;

void FillBox(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT box{left, top, right, bottom};
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

// Each picture: a coloured body in a shape of its own, so that neighbours in the tree differ.
void DrawAdminImage(HDC dc, int index) {
    static const COLORREF colours[kAdminImageCount] = {
        RGB(255, 215, 0),  RGB(230, 190, 40), RGB(0, 160, 60),  RGB(0, 200, 220),  RGB(0, 150, 200), RGB(0, 170, 90),
        RGB(220, 0, 0),    RGB(0, 70, 220),   RGB(200, 60, 160), RGB(120, 120, 0), RGB(90, 90, 180), RGB(160, 110, 40),
        RGB(60, 60, 60),   RGB(240, 160, 60), RGB(0, 110, 110), RGB(130, 130, 130), RGB(80, 160, 220), RGB(150, 0, 150),
        RGB(200, 170, 0),  RGB(0, 120, 40),   RGB(190, 80, 40)};
    const int x = index * kWidth;
    const COLORREF c = colours[index];
    switch (index % 3) {
    case 0: FillBox(dc, x + 1, 2, x + 15, 11, c); break;
    case 1: FillBox(dc, x + 3, 1, x + 13, 11, c); FillBox(dc, x + 6, 4, x + 10, 8, RGB(255, 255, 254)); break;
    default: FillBox(dc, x + 2, 4, x + 14, 8, c); FillBox(dc, x + 6, 1, x + 10, 11, c); break;
    }
}

}  // namespace

HIMAGELIST MakeAdminImageList() {
    return MakeDrawnImageList(kWidth, kHeight, kAdminImageCount, [](HDC dc, int index, int) { DrawAdminImage(dc, index); });
}
