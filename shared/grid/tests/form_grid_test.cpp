// The result tables' spreadsheet grid API: the host window and its control, the font by points
// and flags in the system font's face, null controls answering 0, and the plain wait.
#include "shared/grid/form_grid.h"

#include "platform/formgrid/formgrid.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace {

class FormGridApiTest : public PlatformTest {};

TEST_F(FormGridApiTest, TheHostWindowHoldsTheControlAndMovesWithIt) {
    EnsureGuiForTests();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "FormGridApiTestParent";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, "FormGridApiTestParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    HWND control = 0;
    ASSERT_EQ(CreateFormGridWindow(parent, &control), 0);
    ASSERT_TRUE(IsFormGrid(control));
    HWND host = GetParent(control);
    char name[32] = {};
    GetClassNameA(host, name, sizeof name);
    EXPECT_STREQ(name, "Form1Class");
    EXPECT_EQ(GetDlgCtrlID(host), 9001);
    MoveFormGrid(control, 5, 6, 200, 100);
    RECT rect{};
    GetClientRect(control, &rect);
    EXPECT_EQ(rect.right, 200);
    EXPECT_EQ(rect.bottom, 100);

    // 12 points bold italic blue, in the system face whatever name is given.
    ASSERT_EQ(GridSelectRange(control, 1, 1, 1, 3), 0);
    EXPECT_EQ(GridSetFont(control, "Ignored", 12, 1, 1, 0, 0, RGB(0, 0, 255), 0, 0), 0);
    char face[32] = {};
    int32_t size = 0, bold = 0, italic = 0, underline = 0, strikeout = 9, outline = 9, shadow = 9;
    COLORREF colour = 0;
    ASSERT_EQ(GridGetFont(control, face, sizeof face, &size, &bold, &italic, &underline, &strikeout, &colour, &outline,
                          &shadow),
              0);
    LOGFONTA system{};
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
    EXPECT_STREQ(face, system.lfFaceName);
    EXPECT_EQ(size, 240);
    EXPECT_EQ(bold, 1);
    EXPECT_EQ(italic, 1);
    EXPECT_EQ(underline, 0);
    EXPECT_EQ(colour, RGB(0, 0, 255));
    EXPECT_EQ(strikeout + outline + shadow, 0);
    // Null controls do nothing and answer 0.
    EXPECT_EQ(GridSetFont(0, "x", 10, 1, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(GridGetFont(0, face, sizeof face, &size, &bold, &italic, &underline, &strikeout, &colour, &outline, &shadow),
              0);
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(control));
}

int32_t g_waited = 0;
void CountWait(int32_t milliseconds) { g_waited += milliseconds; }

TEST_F(FormGridApiTest, WaitsGoToTheReplacedClockAndNothingWaitsForZero) {
    SetWaitMillisecondsForTests(CountWait);
    WaitMilliseconds(0);
    WaitMilliseconds(-5);
    WaitMilliseconds(40);
    EXPECT_EQ(g_waited, 40);
    SetWaitMillisecondsForTests(nullptr);
    const auto start = std::chrono::steady_clock::now();
    WaitMilliseconds(15);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
}

}  // namespace
