/*
 * Gives GDI tests memory canvases, windows painted by callbacks, and BMP images built in memory.
 * SetUp publishes the running fixture through a static pointer, which the window procedure uses to
 * log messages and find the painter for a window. Tests create windows, call pump to dispatch
 * queued messages, then inspect the log. BmpFile is independent of the fixture.
 */
#include "gdi_fixture.h"

#include "platform/win32/bytes.h"

GdiTest* GdiTest::current_ = nullptr;

void GdiTest::SetUp() {
    EnsureGuiForTests();
    PlatformTest::SetUp();
    current_ = this;
    WNDCLASSA wc;
    wc.lpfnWndProc = proc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "GdiTestWindow";
    RegisterClassA(&wc);
}

void GdiTest::TearDown() {
    // DCs go first because GDI will not delete a bitmap that is still selected into one.
    for (HDC dc : dcs_) DeleteDC(dc);
    for (HBITMAP b : bitmaps_) DeleteObject(b);
    PlatformTest::TearDown();
    current_ = nullptr;
}

HDC GdiTest::canvas(int width, int height) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen, not the new memory DC, whose initial 1x1 monochrome bitmap
    // would yield a monochrome canvas.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(0, screen);
    SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    dcs_.push_back(dc);
    bitmaps_.push_back(bitmap);
    return dc;
}

HWND GdiTest::window(Painter paint, int x, int y, int width, int height, HWND parent, DWORD extraStyle) {
    DWORD style = (parent ? WS_CHILD : WS_POPUP) | extraStyle;
    // Created hidden so that the painter is registered before showing the window can trigger
    // painting.
    HWND h = CreateWindowExA(0, "GdiTestWindow", "", style & ~WS_VISIBLE, x, y, width, height, parent,
                             0, 0, nullptr);
    painters_[h] = std::move(paint);
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOWNA);
    return h;
}

std::vector<UINT> GdiTest::messagesOf(HWND hwnd) const {
    std::vector<UINT> out;
    for (const auto& [h, m] : log_)
        if (h == hwnd) out.push_back(m);
    return out;
}

int GdiTest::pump() {
    MSG msg;
    int n = 0;
    // The cap ends the loop even if a painter keeps invalidating its window, since WM_PAINT
    // returns while an update region remains.
    while (n < 1000 && PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&msg);
        ++n;
    }
    return n;
}

LRESULT CALLBACK GdiTest::proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    GdiTest* t = current_;
    if (!t) return DefWindowProcA(hwnd, message, wParam, lParam);
    t->log_.emplace_back(hwnd, message);
    // A negative eraseAnswer_ leaves erasing to the default handling; zero reports the background
    // as not erased.
    if (message == WM_ERASEBKGND && t->eraseAnswer_ >= 0) return t->eraseAnswer_;
    if (message == WM_PAINT) {
        auto it = t->painters_.find(hwnd);
        if (it != t->painters_.end() && it->second) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            t->lastPaint_ = ps;
            it->second(dc, ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::vector<uint8_t> BmpFile(int w, int h, int bpp, const std::function<COLORREF(int, int)>& pixel, bool topDown) {
    int colors = bpp == 1 ? 2 : bpp == 8 ? 256 : 0;
    // Rows are padded to 4 bytes: 5 pixels at 24 bpp need 15 bytes, and (120 + 31) / 32 * 4 gives
    // 16.
    size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    size_t offBits = 14 + 40 + static_cast<size_t>(colors) * 4;
    std::vector<uint8_t> f(offBits + stride * static_cast<size_t>(h), 0);
    f[0] = 'B';
    f[1] = 'M';
    bytes::store_u32(f.data(), 2, static_cast<uint32_t>(f.size()));
    bytes::store_u32(f.data(), 10, static_cast<uint32_t>(offBits));
    bytes::store_u32(f.data(), 14, 40);
    bytes::store_i32(f.data(), 18, w);
    // A negative height marks rows stored top to bottom.
    bytes::store_i32(f.data(), 22, topDown ? -h : h);
    bytes::store_u16(f.data(), 26, 1);
    bytes::store_u16(f.data(), 28, static_cast<uint16_t>(bpp));
    for (int i = 0; i < colors; ++i) {
        // The palette is black and white for 1 bpp, a grey ramp for 8 bpp.
        uint8_t v = static_cast<uint8_t>(bpp == 1 ? i * 255 : i);
        for (int k = 0; k < 3; ++k) f[54 + static_cast<size_t>(i) * 4 + k] = v;
    }
    for (int y = 0; y < h; ++y) {
        int row = topDown ? y : h - 1 - y;
        uint8_t* line = f.data() + offBits + stride * static_cast<size_t>(row);
        for (int x = 0; x < w; ++x) {
            COLORREF c = pixel(x, y);
            if (bpp == 24) {
                line[x * 3] = GetBValue(c);
                line[x * 3 + 1] = GetGValue(c);
                line[x * 3 + 2] = GetRValue(c);
            } else if (bpp == 8) {
                line[x] = GetRValue(c);
            } else if (GetRValue(c)) {
                // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1.
                line[x / 8] = static_cast<uint8_t>(line[x / 8] | (0x80 >> (x % 8)));
            }
        }
    }
    return f;
}
