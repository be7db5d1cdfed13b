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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr COLORREF kPainted = RGB(0, 128, 255);
// Posted by a screen reader once it has seen what it waited for, or given up.
constexpr UINT kReaderDone = WM_APP + 77;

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
    case kReaderDone:
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// The pixels of a screen area as the server holds them, row by row, as 0x00RRGGBB; empty when unreadable.
std::vector<uint32_t> ScreenAreaSeenByAnotherClient(int x, int y, int width, int height) {
    std::vector<uint32_t> pixels;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(c, xcb_disconnect);
    if (xcb_connection_has_error(c)) return pixels;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem || it.data->root_depth != 24) return pixels;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, it.data->root, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
        nullptr);
    if (!reply) return pixels;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (xcb_get_image_data_length(reply) >= static_cast<int>(count * 4)) {
        pixels.resize(count);
        std::memcpy(pixels.data(), xcb_get_image_data(reply), count * 4);
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
    }
    std::free(reply);
    return pixels;
}

// The pixel at (x, y) of the screen as the server holds it, as 0x00RRGGBB; -1 when unreadable.
long ScreenPixelSeenByAnotherClient(int x, int y) {
    const std::vector<uint32_t> pixel = ScreenAreaSeenByAnotherClient(x, y, 1, 1);
    return pixel.empty() ? -1 : static_cast<long>(pixel.front());
}

// Reads the screen every 20 ms until `seen` holds or 5 s have passed; the idle loop is woken only
// afterwards, by `ended` posted to `window`. The answer says whether `seen` came to hold.
bool AwaitScreen(const std::function<bool()>& seen, HWND window) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool held = seen();
    while (!held && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        held = seen();
    }
    PostMessageA(window, kReaderDone, 0, 0);
    return held;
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
    POINT centre{100, 60};
    ClientToScreen(window, &centre);
    // The loop only waits from here: no input comes until the reader has seen the colour or given up.
    std::atomic<long> pixel{-2};
    std::thread reader([&] {
        AwaitScreen([&] { return (pixel = ScreenPixelSeenByAnotherClient(centre.x, centre.y)) == 0x0080FFL; }, window);
    });
    MSG msg;
    while (GetMessageA(&msg, 0, 0, 0)) DispatchMessageA(&msg);
    reader.join();
    EXPECT_EQ(pixel.load(), 0x0080FFL)
        << "waited 5 s for the window's colour, not the unpainted black of a never flushed window";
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

INT_PTR CALLBACK ChoiceProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        RECT r;
        GetClientRect(dialog, &r);
        // Just inside the bottom left corner: the dialog's face, away from every control.
        POINT corner{r.left + 3, r.bottom - 3};
        ClientToScreen(dialog, &corner);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        const long faceColour = static_cast<long>(GetRValue(face)) << 16 | GetGValue(face) << 8 | GetBValue(face);
        g_reader = std::thread([corner, dialog, faceColour] {
            AwaitScreen([&] { return (g_dialogPixel = ScreenPixelSeenByAnotherClient(corner.x, corner.y)) == faceColour; },
                        dialog);
        });
        return TRUE;
    }
    if (message == kReaderDone) {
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
        << "waited 5 s for the dialog's face colour, not the black of a dialog never flushed to the screen";
    DestroyWindow(main);
}

// A drop-down list greyed with a selection still shows the selected text, in grey, as an enabled one
// shows it in black: a disabled field is read, not blank.
const DialogItem kListItems[] = {
    {301, "ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP, 10, 10, 120, 100},
    {302, "ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP, 10, 40, 120, 100},
    {303, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_DISABLED, 10, 55, 120, 100},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON, 10, 70, 50, 14},
};

std::atomic<int> g_enabledTextPixels{-1};
std::atomic<int> g_disabledTextPixels{-1};
std::atomic<int> g_madeDisabledTextPixels{-1};

// Pixels of the control's left half that are clearly darker than its lightest pixel: the text's strokes.
int TextPixelsOf(HWND control) {
    RECT r;
    GetClientRect(control, &r);
    POINT origin{r.left + 2, r.top + 2};
    ClientToScreen(control, &origin);
    const int width = (r.right - r.left) / 2, height = r.bottom - r.top - 4;
    std::vector<uint32_t> area = ScreenAreaSeenByAnotherClient(origin.x, origin.y, width, height);
    if (area.empty()) return -1;
    auto luminance = [](uint32_t p) { return ((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF); };
    unsigned lightest = 0;
    for (uint32_t p : area) lightest = std::max(lightest, luminance(p));
    int dark = 0;
    for (uint32_t p : area)
        if (luminance(p) + 600 < lightest) ++dark;
    return dark;
}

INT_PTR CALLBACK ListsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        for (int id : {301, 302}) {
            HWND list = GetDlgItem(dialog, id);
            SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("INT"));
            SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("FLOAT"));
            SendMessageA(list, CB_SETCURSEL, 0, 0);
        }
        EnableWindow(GetDlgItem(dialog, 302), FALSE);
        HWND enabled = GetDlgItem(dialog, 301), disabled = GetDlgItem(dialog, 302), madeDisabled = GetDlgItem(dialog, 303);
        g_reader = std::thread([dialog, enabled, disabled, madeDisabled] {
            AwaitScreen(
                [&] {
                    g_enabledTextPixels = TextPixelsOf(enabled);
                    g_disabledTextPixels = TextPixelsOf(disabled);
                    g_madeDisabledTextPixels = TextPixelsOf(madeDisabled);
                    return g_enabledTextPixels > 10 && g_disabledTextPixels > 10 && g_madeDisabledTextPixels > 10;
                },
                dialog);
        });
        SetTimer(dialog, 9, 500, nullptr);
        return TRUE;
    }
    // The list made greyed gets its choice once the dialog is on the screen, as a check fills it in.
    if (message == WM_TIMER && wParam == 9) {
        KillTimer(dialog, 9);
        HWND list = GetDlgItem(dialog, 303);
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("INT"));
        SendMessageA(list, CB_SETCURSEL, 0, 0);
        return TRUE;
    }
    if (message == kReaderDone) {
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

TEST_F(RealDisplay, AGreyedDropDownListStillShowsItsSelection) {
    DialogTemplate lists;
    lists.caption = "Lists";
    lists.items = kListItems;
    lists.count = std::size(kListItems);
    lists.cx = 150;
    lists.cy = 90;
    EXPECT_EQ(DialogBoxIndirectParamA(0, &lists, 0, ListsProc, 0), IDOK);
    ASSERT_TRUE(g_reader.joinable());
    g_reader.join();
    EXPECT_GT(g_enabledTextPixels.load(), 10) << "the enabled list's \"INT\"";
    EXPECT_GT(g_disabledTextPixels.load(), 10) << "the greyed list's \"INT\", not a blank field";
    EXPECT_GT(g_madeDisabledTextPixels.load(), 10) << "a list made greyed shows the \"INT\" chosen while it is on the screen";
}

}  // namespace
