// On a real X display (the test runs under its own virtual server): what a window paints reaches the
// screen while the message loop merely waits, with no input arriving to wake it. The screen is read
// through a second connection, as another program (or the user's eye) sees it; reading it through the
// program's own connection would push its queued requests out first and hide the fault.
#include "platform/win32/app.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>

namespace {

constexpr COLORREF kPainted = RGB(0, 128, 255);

LRESULT CALLBACK PaintedWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH brush = CreateSolidBrush(kPainted);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_TIMER:
        KillTimer(hwnd, wParam);
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// The pixel at (x, y) of the screen as the server holds it, as 0x00RRGGBB; -1 when unreadable.
long ScreenPixelSeenByAnotherClient(int x, int y) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(c, xcb_disconnect);
    if (xcb_connection_has_error(c)) return -1;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem || it.data->root_depth != 24) return -1;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, it.data->root, static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1, ~0u),
        nullptr);
    if (!reply) return -1;
    long pixel = -1;
    if (xcb_get_image_data_length(reply) >= 4) {
        uint32_t value;
        std::memcpy(&value, xcb_get_image_data(reply), 4);
        pixel = static_cast<long>(value & 0xFFFFFF);
    }
    std::free(reply);
    return pixel;
}

// Each case starts and ends the GUI: a start after an end must find nothing of the last one.
class RealDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under a virtual X server";
        static char name[] = "display_tests";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        ASSERT_TRUE(PlatformStartup(argc, argv));
    }
    void TearDown() override { PlatformShutdown(); }
};

TEST_F(RealDisplay, AShownWindowsPaintingReachesTheScreenWhileTheLoopWaits) {

    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintedWindowProc;
    wc.lpszClassName = "PaintedOnce";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND window = CreateWindowExA(0, "PaintedOnce", "painted", WS_POPUP | WS_VISIBLE, 100, 100, 200, 120, 0, 0, 0, nullptr);
    ASSERT_NE(window, HWND{});
    // The loop only waits from here: no input comes, only the timer that ends it.
    SetTimer(window, 1, 1500, nullptr);
    MSG msg;
    while (GetMessageA(&msg, 0, 0, 0)) DispatchMessageA(&msg);

    POINT centre{100, 60};
    ClientToScreen(window, &centre);
    EXPECT_EQ(ScreenPixelSeenByAnotherClient(centre.x, centre.y), 0x0080FFL)
        << "the window's colour, not the unpainted black of a never flushed window";
    DestroyWindow(window);
}

// A modal question over a shown main window, as at start-up: its face reaches the screen before
// the user does anything.
const DialogItem kChoiceItems[] = {
    {201, "Button", "Create", BS_AUTORADIOBUTTON},
    {202, "Button", "Open", BS_AUTORADIOBUTTON},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON},
};

// The screen is read from another thread while the dialog's loop sits waiting: a timer of the
// dialog's own would wake the loop and could hide the fault.
std::atomic<long> g_dialogPixel{-2};
std::thread g_reader;

INT_PTR CALLBACK ChoiceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        RECT r;
        GetClientRect(dialog, &r);
        // Just inside the bottom left corner: the dialog's face, away from every control.
        POINT corner{r.left + 3, r.bottom - 3};
        ClientToScreen(dialog, &corner);
        g_reader = std::thread([corner] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            g_dialogPixel = ScreenPixelSeenByAnotherClient(corner.x, corner.y);
        });
        SetTimer(dialog, 7, 2500, nullptr);
        return TRUE;
    }
    if (message == WM_TIMER && wParam == 7) {
        KillTimer(dialog, 7);
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

TEST_F(RealDisplay, AModalDialogOverTheMainWindowIsPaintedBeforeAnyInput) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintedWindowProc;
    wc.lpszClassName = "MainBehind";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND main = CreateWindowExA(0, "MainBehind", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, 0, 0, 0,
                                nullptr);
    ASSERT_NE(main, HWND{});
    DialogTemplate choice;
    choice.caption = " Choice";
    choice.items = kChoiceItems;
    choice.count = std::size(kChoiceItems);
    EXPECT_EQ(DialogBoxIndirectParamA(0, &choice, main, ChoiceProc, 0), IDOK);
    ASSERT_TRUE(g_reader.joinable());
    g_reader.join();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(g_dialogPixel.load(), static_cast<long>(GetRValue(face)) << 16 | GetGValue(face) << 8 | GetBValue(face))
        << "the dialog's face colour, not the black of a dialog never flushed to the screen";
    DestroyWindow(main);
}

}  // namespace
