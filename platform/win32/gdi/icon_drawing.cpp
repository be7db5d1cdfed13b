// Drawing icons on a device context: the picture scaled to the rectangle, then put on the target
// as the flags ask (over the background, its colours alone, or its mask alone).
#include "gdi/gdi_internal.h"
#include "gdi/icons_internal.h"

using namespace win32;

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, 0, DI_NORMAL | DI_COMPAT | DI_DEFAULTSIZE);
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH flickerFreeBrush, UINT flags) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    QImage natural = IconImage(icon);
    if (natural.isNull()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(flags & DI_NORMAL) || cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : natural.width();
    if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : natural.height();
    if (flickerFreeBrush) {
        RECT r{x, y, x + cx, y + cy};
        FillRect(hdc, &r, flickerFreeBrush);
    }
    QRect target = DeviceRect(*dc, x, y, x + cx, y + cy);
    if (target.isEmpty()) return TRUE;
    QImage image = IconImage(icon, target.size());
    if ((flags & DI_NORMAL) != DI_NORMAL) {
        const bool maskOnly = (flags & DI_NORMAL) == DI_MASK;
        for (int row = 0; row < image.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
            for (int col = 0; col < image.width(); ++col) {
                bool shows = qAlpha(line[col]) >= 128;
                if (maskOnly) line[col] = shows ? 0xFF000000u : 0u;  // black ANDed where the icon shows
                else line[col] = shows ? (line[col] | 0xFF000000u) : 0xFF000000u;
            }
        }
    }
    Layer layer = MakeLayer(*dc, target, R2_COPYPEN);
    if (layer.empty()) return TRUE;
    {
        LayerPainter p(layer);
        p->drawImage(target, image);
    }
    CompositeLayer(*dc, layer, R2_COPYPEN);
    return TRUE;
}
