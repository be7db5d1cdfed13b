// Pictures drawn into one strip and cut into an image list.
#include "shared/drawing/drawn_image_list.h"

#include "platform/win32/gdi.h"

HIMAGELIST MakeDrawnImageList(int width, int height, int count, const std::function<void(HDC dc, int index, int left)>& draw) {
    HIMAGELIST images = ImageList_Create(width, height, ILC_MASK | ILC_COLOR4, count, 0);
    if (!images) return 0;
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    // The strip is made from the screen's context because a new memory context holds a monochrome
    // bitmap, and a strip compatible with that would lose its colours.
    HBITMAP strip = CreateCompatibleBitmap(screen, width * count, height);
    HGDIOBJ previous = SelectObject(dc, strip);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT all{0, 0, width * count, height};
    FillRect(dc, &all, white);
    DeleteObject(white);
    for (int i = 0; i < count; ++i) draw(dc, i, i * width);
    // The strip must leave the context before the image list reads it. White pixels that `draw`
    // painted become transparent as well.
    SelectObject(dc, previous);
    ImageList_AddMasked(images, strip, RGB(255, 255, 255));
    DeleteObject(strip);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    return images;
}
