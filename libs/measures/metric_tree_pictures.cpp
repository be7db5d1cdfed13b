// The three pictures of the metrics dialog's tree.
#include "libs/measures/metric_tree_pictures.h"

#include "platform/win32/gdi.h"
#include "shared/drawing/drawn_image_list.h"

namespace measures {
namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 12;
constexpr int kCount = 3;

void Box(HDC dc, int left, int top, int right, int bottom, COLORREF fill, COLORREF edge) {
    HBRUSH brush = CreateSolidBrush(fill);
    RECT inside{left, top, right, bottom};
    FillRect(dc, &inside, brush);
    DeleteObject(brush);
    HBRUSH frame = CreateSolidBrush(edge);
    FrameRect(dc, &inside, frame);
    DeleteObject(frame);
}

// A structure: a card with its members as lines; opened, the card stands out with a second one
// behind it. A field: one small green bar.
void DrawPicture(HDC dc, int index) {
    const int x = index * kWidth;
    const COLORREF blue = RGB(0, 70, 200), pale = RGB(200, 220, 255), green = RGB(0, 150, 60), grey = RGB(90, 90, 90);
    switch (index) {
    case kStructureImage:
        Box(dc, x + 2, 1, x + 14, 11, pale, blue);
        for (int y = 3; y < 10; y += 3) Box(dc, x + 4, y, x + 12, y + 1, blue, blue);
        break;
    case kOpenStructureImage:
        Box(dc, x + 1, 1, x + 11, 9, pale, grey);
        Box(dc, x + 4, 3, x + 15, 11, pale, blue);
        for (int y = 5; y < 10; y += 3) Box(dc, x + 6, y, x + 13, y + 1, blue, blue);
        break;
    default: Box(dc, x + 3, 4, x + 13, 8, green, green); break;
    }
}

}  // namespace

HIMAGELIST MakeMetricTreeImages() {
    return MakeDrawnImageList(kWidth, kHeight, kCount, [](HDC dc, int index, int) { DrawPicture(dc, index); });
}

}  // namespace measures
