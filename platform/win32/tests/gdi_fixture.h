// Fixture for drawing tests: the GUI started (fonts need it), a clean platform, memory DCs over
// white bitmaps freed at the end, and a window class whose painting each test supplies per window;
// also the colours the drawing tests share and .bmp files written for the tests that load them.
#pragma once

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class GdiTest : public PlatformTest {
protected:
    using Painter = std::function<void(HDC, const PAINTSTRUCT&)>;

    void SetUp() override;
    void TearDown() override;

    // A memory DC holding a width x height colour bitmap filled with white.
    HDC canvas(int width = 64, int height = 64);
    // A window of the test class ("GdiTestWindow", white background brush unless given); its
    // WM_PAINT runs `paint` between BeginPaint and EndPaint. Top-level windows are popups, so the
    // client area is the whole window.
    HWND window(Painter paint, int x, int y, int width, int height, HWND parent = 0, DWORD extraStyle = WS_VISIBLE);
    // The messages (number only) the test windows received, in order; cleared by clearLog().
    std::vector<std::pair<HWND, UINT>> log() const { return log_; }
    std::vector<UINT> messagesOf(HWND hwnd) const;
    void clearLog() { log_.clear(); }
    // Takes and dispatches every queued message; returns how many there were.
    int pump();

    // What WM_ERASEBKGND answers: -1 leaves it to DefWindowProc.
    LRESULT eraseAnswer_ = -1;
    PAINTSTRUCT lastPaint_;

private:
    static LRESULT CALLBACK proc(HWND, UINT, WPARAM, LPARAM);
    static GdiTest* current_;
    std::map<HWND, Painter> painters_;
    std::vector<std::pair<HWND, UINT>> log_;
    std::vector<HDC> dcs_;
    std::vector<HBITMAP> bitmaps_;
};

// Colours used across the drawing tests.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// A .bmp file of w x h pixels at 1, 8 or 24 bits (palettes: black/white, or grey levels), rows
// bottom-up unless topDown; `pixel(x, y)` gives each colour.
std::vector<uint8_t> BmpFile(int w, int h, int bpp, const std::function<COLORREF(int, int)>& pixel,
                             bool topDown = false);
