// Windows rendered headless for tests (test_render.h): the window's surface with its shown
// children's surfaces composed over it, bottom of the z-order first, each clipped to its parent,
// and last each window's layer over its children XORed on.
#include "platform/win32/test_render.h"

#include "gdi/window_surface.h"
#include "platform/win32/window.h"

#include <QImage>
#include <QPainter>

namespace {

// Children in z-order, the bottom one first.
std::vector<HWND> childrenBottomFirst(HWND parent) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.insert(out.begin(), c);
    return out;
}

struct OverlayPlace {
    HWND hwnd;
    QPoint at;
    QRect clip;
};

// `overlays` collects the layers over the children, to be XORed on when the children are composed.
void composeChildren(QPainter& painter, HWND root, HWND parent, const QRect& parentClip, std::vector<OverlayPlace>* overlays) {
    for (HWND child : childrenBottomFirst(parent)) {
        if (!(static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)) & WS_VISIBLE)) continue;
        POINT origin{0, 0};
        MapWindowPoints(child, root, &origin, 1);
        RECT client;
        GetClientRect(child, &client);
        QRect area = QRect(origin.x, origin.y, client.right, client.bottom) & parentClip;
        if (area.isEmpty()) continue;
        if (QImage* surface = win32::WindowSurface(child)) {
            painter.save();
            painter.setClipRect(area);
            painter.drawImage(QPoint(origin.x, origin.y), *surface);
            painter.restore();
        }
        composeChildren(painter, root, child, area, overlays);
        overlays->push_back(OverlayPlace{child, QPoint(origin.x, origin.y), area});
    }
}

}  // namespace

BOOL RenderWindowForTests(HWND hwnd, int* width, int* height, std::vector<COLORREF>* pixels) {
    if (!IsWindow(hwnd)) return FALSE;
    win32::PaintPendingNow(hwnd);
    QImage* surface = win32::WindowSurface(hwnd);
    if (!surface || surface->isNull()) return FALSE;
    QImage out = surface->copy();
    std::vector<OverlayPlace> overlays;
    {
        QPainter painter(&out);
        composeChildren(painter, hwnd, hwnd, out.rect(), &overlays);
    }
    overlays.push_back(OverlayPlace{hwnd, QPoint(0, 0), out.rect()});
    for (const OverlayPlace& o : overlays) win32::ApplyOverlay(o.hwnd, out, o.at, o.clip);
    if (width) *width = out.width();
    if (height) *height = out.height();
    if (!pixels) return TRUE;
    pixels->clear();
    pixels->reserve(static_cast<size_t>(out.width()) * static_cast<size_t>(out.height()));
    for (int y = 0; y < out.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(out.constScanLine(y));
        for (int x = 0; x < out.width(); ++x) pixels->push_back(RGB(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
    }
    return TRUE;
}
