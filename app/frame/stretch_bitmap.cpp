// StretchBitmap: a memory context like the target, in the target's mapping mode, so that the
// bitmap's size (device units) and origin are converted into the logical units of each side.
#include "app/frame/frame_services.h"

#include "platform/win32/gdi.h"

void StretchBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height) {
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetMapMode(memory, GetMapMode(dc));
    BITMAP info;
    GetObject(bitmap, sizeof info, &info);
    POINT size{info.bmWidth, info.bmHeight};
    DPtoLP(dc, &size, 1);
    POINT origin{0, 0};
    DPtoLP(memory, &origin, 1);
    StretchBlt(dc, x, y, width, height, memory, origin.x, origin.y, size.x, size.y, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}
