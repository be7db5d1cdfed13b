// Window surfaces: one RGB32 image per window client area, kept with the window's update region
// and own DC. A new window is invalid as a whole; a window that grows is invalid where it grew
// (everywhere with CS_HREDRAW / CS_VREDRAW). Everything here dies with the window.
#include "gdi/gdi_internal.h"

#include "gdi/window_surface.h"
#include "platform/win32/test_reset.h"
#include "user/window_internal.h"

#include <QPainter>

#include <algorithm>

#include <unordered_map>

namespace win32 {
namespace {

// A map inside a function is built at its first use, whatever the order of static initialisation.
// Its nodes keep their address when the map grows, so pointers to a window's state or images last
// until its entry is erased.
std::unordered_map<HWND, WindowPaint>& paints() {
    static std::unordered_map<HWND, WindowPaint> map;
    return map;
}

void resetPaints() { paints().clear(); }
const ResetRegistration kResetQtSurface(resetPaints, ResetOrder::Resources);

// Brings the update region in line with the present client size. It compares with the size seen
// last, so it must run before the state is used.
void followClientSize(HWND hwnd, const Window& w, WindowPaint& p) {
    QSize now = ClientQRect(hwnd).size();
    if (p.client == now) return;
    QRegion whole(QRect(QPoint(0, 0), now));
    // A negative width, as in a default QSize, means that no size was recorded yet: the window is
    // new.
    if (p.client.width() < 0) {
        p.update = whole;
    } else {
        UINT cs = w.cls ? w.cls->style : 0;
        bool redraw = ((cs & CS_HREDRAW) && now.width() != p.client.width()) ||
                      ((cs & CS_VREDRAW) && now.height() != p.client.height());
        // From 100 x 80 to 120 x 80 this adds the strip of 20 x 80 at x = 100. The final cut to
        // `whole` drops pending parts that a smaller window no longer has.
        p.update = (redraw ? whole : p.update + (whole - QRegion(QRect(QPoint(0, 0), p.client)))) & whole;
    }
    if (!p.update.isEmpty()) p.erase = true;
    p.client = now;
}

}  // namespace

QRect ClientQRect(HWND hwnd) {
    RECT r;
    if (!GetClientRect(hwnd, &r)) return QRect();
    return QRect(0, 0, r.right - r.left, r.bottom - r.top);
}

// Creates the entry at the first request and follows the client size on each one, so callers get a
// state that fits the window.
WindowPaint* WindowPaintState(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w) return nullptr;
    WindowPaint& p = paints()[hwnd];
    followClientSize(hwnd, *w, p);
    return &p;
}

namespace {

// Brings `image` to `size`, keeping what it showed at its top left and filling the rest.
void ResizeKeeping(QImage& image, const QSize& size, const QColor& fill) {
    if (image.size() == size) return;
    // A new QImage has undefined pixels, hence the fill. An empty size gives a null image, on
    // which no painter can work.
    QImage resized(size, QImage::Format_RGB32);
    resized.fill(fill);
    if (!image.isNull() && !resized.isNull()) {
        // The inner scope ends the painter before the image is handed over.
        QPainter keep(&resized);
        keep.drawImage(0, 0, image);
    }
    image = resized;
}

}  // namespace

QImage* WindowSurface(HWND hwnd) {
    WindowPaint* p = WindowPaintState(hwnd);
    if (!p) return nullptr;
    ResizeKeeping(p->surface, p->client, Qt::white);
    return &p->surface;
}

QImage* FrameSurface(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w || !w->ownFrame) return nullptr;
    WindowPaint* p = WindowPaintState(hwnd);
    if (!p) return nullptr;
    const QSize size(std::max<LONG>(0, w->rect.right - w->rect.left), std::max<LONG>(0, w->rect.bottom - w->rect.top));
    // Unlike the client surface, the old picture is dropped on a new size, as the window paints
    // its frame anew.
    if (p->frame.size() != size) {
        // Until the window paints it, the frame shows the button face.
        p->frame = QImage(size, QImage::Format_RGB32);
        p->frame.fill(QColor(192, 192, 192));
    }
    return &p->frame;
}

QImage* OverlaySurface(HWND hwnd) {
    WindowPaint* p = WindowPaintState(hwnd);
    if (!p) return nullptr;
    // Black is the neutral value: XOR with 0 leaves a pixel as it is.
    ResizeKeeping(p->overlay, p->client, Qt::black);
    return &p->overlay;
}

const QImage* ShownOverlay(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    // Looks the entry up without creating or resizing it, so asking has no side effect.
    auto it = paints().find(hwnd);
    if (!w || it == paints().end() || it->second.overlay.isNull()) return nullptr;
    const QImage& overlay = it->second.overlay;
    for (int y = 0; y < overlay.height(); ++y) {
        // RGB32 pixels carry a filled top byte, so only the low 24 bits tell whether something is
        // drawn.
        const auto* line = reinterpret_cast<const QRgb*>(overlay.constScanLine(y));
        for (int x = 0; x < overlay.width(); ++x)
            if (line[x] & 0xFFFFFFu) return &overlay;
    }
    return nullptr;
}

void ApplyOverlay(HWND hwnd, QImage& image, QPoint at, const QRect& clip) {
    const QImage* overlay = ShownOverlay(hwnd);
    if (!overlay || image.format() != QImage::Format_RGB32) return;
    const QRect area = QRect(at, overlay->size()) & image.rect() & clip;
    // QRect's bottom and right are the last pixels inside, hence `<=`; an empty area has bottom
    // below top and skips the loop.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(overlay->constScanLine(y - at.y()));
        for (int x = area.left(); x <= area.right(); ++x) out[x] ^= in[x - at.x()] & 0xFFFFFFu;
    }
}

void RefreshOwnFrame(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w || !w->ownFrame || !IsWindowVisible(hwnd)) return;
    WindowPaint* p = WindowPaintState(hwnd);
    if (!p) return;
    const QSize size(std::max<LONG>(0, w->rect.right - w->rect.left), std::max<LONG>(0, w->rect.bottom - w->rect.top));
    if (p->frame.size() == size) return;
    // The new image must be in place before the message, so that the handler draws on it and a
    // nested call finds the sizes equal and returns. The wParam 1 stands for the whole frame.
    FrameSurface(hwnd);
    SendMessageA(hwnd, WM_NCPAINT, 1, 0);
}

void ForgetWindowPainting(HWND hwnd) {
    paints().erase(hwnd);
    // Handles are gathered first and removed after the walk, so the set of DCs does not change
    // under ForEachDc. Painter DCs are left to ReleasePainterDC.
    std::vector<HDC> dead;
    ForEachDc([&](HDC h, DeviceContext& dc) {
        if (dc.hwnd == hwnd && dc.kind == DcKind::Window) dead.push_back(h);
    });
    for (HDC h : dead) RemoveDc(h);
}

}  // namespace win32
