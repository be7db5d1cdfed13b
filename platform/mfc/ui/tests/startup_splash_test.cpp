// The splash window of a starting program: the look its program gives it, its time counted from the
// end of the start-up, and the first key or press (client area or frame) that takes it away.
#include "platform/mfc/ui/startup_splash.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/messages.h"

#include <gtest/gtest.h>

namespace {

void PaintGreen(HDC dc, int width, int height) {
    RECT all{0, 0, width, height};
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    FillRect(dc, &all, green);
    DeleteObject(green);
}

class StartupSplashTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        CStartupSplash::SetLook(SplashLook{120, 80, 300, PaintGreen});
        CStartupSplash::EnableSplashScreen(TRUE);
    }
    void TearDown() override {
        if (CStartupSplash* splash = CStartupSplash::Current()) splash->DestroyWindow();
        CStartupSplash::SetLook(SplashLook{});
        CStartupSplash::EnableSplashScreen(TRUE);
        PlatformTest::TearDown();
    }
    static HWND Shown() {
        CStartupSplash::ShowSplashScreen(nullptr);
        return CStartupSplash::Current() ? CStartupSplash::Current()->GetSafeHwnd() : HWND{};
    }
};

// Keys, system keys, and the left, right and middle buttons in the client area and on the frame.
TEST_F(StartupSplashTest, EveryKindOfPress_IsSwallowedAndTakesTheWindowAway) {
    const UINT presses[] = {0x0100, 0x0104, 0x0201, 0x0204, 0x0207, 0x00A1, 0x00A4, 0x00A7};
    for (UINT press : presses) {
        SCOPED_TRACE(press);
        const HWND window = Shown();
        ASSERT_NE(window, HWND{});
        MSG passing[] = {{window, 0x0200, 0, 0, 0, {0, 0}}, {window, 0x00A0, 0, 0, 0, {0, 0}},
                         {window, 0x0101, 0, 0, 0, {0, 0}}, {window, 0x0202, 0, 0, 0, {0, 0}}};
        for (MSG& msg : passing) EXPECT_FALSE(CStartupSplash::PreTranslateAppMessage(&msg)) << msg.message;
        MSG msg{window, press, 0, 0, 0, {0, 0}};
        EXPECT_TRUE(CStartupSplash::PreTranslateAppMessage(&msg)) << "the press is swallowed";
        EXPECT_EQ(CStartupSplash::Current(), nullptr);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_FALSE(CStartupSplash::PreTranslateAppMessage(&msg)) << "the next press goes through";
    }
}

// The program's look: its size, centred and captionless, painted by its function; the time runs
// from StartCountdown alone, on timer 1, and takes the window away.
TEST_F(StartupSplashTest, TakesItsProgramsLook_AndGoesWhenItsTimeIsUp) {
    EnsureGuiForTests();
    const HWND window = Shown();
    ASSERT_NE(window, HWND{});
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION, 0);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 120);
    EXPECT_EQ(r.bottom - r.top, 80);
    EXPECT_EQ((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2);
    EXPECT_EQ((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
    const RenderedImage image = RenderWindowToImage(window);
    EXPECT_EQ(image.count(RECT{0, 0, 120, 80}, RGB(0, 160, 0)), 120 * 80);
    CStartupSplash::ShowSplashScreen(nullptr);
    EXPECT_EQ(CStartupSplash::Current()->GetSafeHwnd(), window) << "one window at a time";

    EXPECT_FALSE(KillTimer(window, 1)) << "no time runs before the start-up ends";
    CStartupSplash::StartCountdown();
    EXPECT_TRUE(KillTimer(window, 1));
    SendMessageA(window, WM_TIMER, 2, 0);
    EXPECT_TRUE(IsWindow(window)) << "another timer leaves it";
    SendMessageA(window, WM_TIMER, 1, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(CStartupSplash::Current(), nullptr);
}

TEST_F(StartupSplashTest, Disabled_ShowsNone) {
    CStartupSplash::EnableSplashScreen(FALSE);
    EXPECT_EQ(Shown(), HWND{});
    CStartupSplash::StartCountdown();
    MSG click{0, 0x0201, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(CStartupSplash::PreTranslateAppMessage(&click));
}

}  // namespace
