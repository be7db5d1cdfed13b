// The mini view: its cell, scroll ranges and the grid cell a double click asks the diagram window
// for; the printer grid's page-break lines.
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/mini_view.h"
#include "app/diagram/tests/diagram_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<LPARAM>& CellRequests() {
    static std::vector<LPARAM> requests;
    return requests;
}

LRESULT CellRecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == 2025) {
        CellRequests().push_back(lp);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

void SetMiniGridStep(int32_t step) {
    ElementArray array;
    ASSERT_TRUE(array.valid(0));
    bytes::store_i32(array.at(0), 16, step);
}

}  // namespace

TEST(MiniViewCell, IsAThirdOfTheGridStepRoundedUp) {
    const int32_t cases[][2] = {{40, 14}, {39, 13}, {136, 46}, {3, 1}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(MiniViewCell(c[0]), c[1]) << c[0];
}

TEST_F(DiagramFixture, MiniView_DoubleClickAsksForTheCellAndRangesFollowTheWidth) {
    SetMiniGridStep(40);
    WNDCLASSA wc{};
    wc.lpfnWndProc = CellRecordingProc;
    wc.lpszClassName = "MiniViewTestDiagram";
    RegisterClassA(&wc);
    wc.lpfnWndProc = MiniViewWndProc;
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "Zoomclass";
    RegisterClassA(&wc);
    HWND diagram = CreateWindowExA(0, "MiniViewTestDiagram", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 0, nullptr);
    ProcessBlockOf(processId_)->viewWindow = diagram;
    HWND mini = CreateWindowExA(0, "Zoomclass", "", WS_POPUP | WS_HSCROLL | WS_VSCROLL, 0, 0, 420, 300, 0, 0, 0, nullptr);
    ASSERT_NE(mini, 0u);
    EXPECT_EQ(MiniViewWindow(), mini);
    char title[32] = "";
    GetWindowTextA(mini, title, sizeof title);
    EXPECT_STREQ(title, "Mini View");
    // Give the client area exactly 420 pixels of width.
    RECT client{}, outer{};
    GetClientRect(mini, &client);
    GetWindowRect(mini, &outer);
    MoveWindow(mini, 0, 0, 420 + (outer.right - outer.left) - client.right, 300, TRUE);
    SendMessageA(mini, 1224, 0, 0);
    int low = -1, high = -1;
    GetScrollRange(mini, SB_HORZ, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 1680);  // (150 - 420 / 14) x 14

    CellRequests().clear();
    SendMessageA(mini, WM_LBUTTONDBLCLK, 0, MAKELPARAM(20, 30));
    ASSERT_EQ(CellRequests().size(), 1u);
    EXPECT_EQ(LOWORD(CellRequests()[0]), 1);
    EXPECT_EQ(HIWORD(CellRequests()[0]), 2);
    // Scrolled by a line (10) to the right: (20 + 10) x 3 / 40 = 2.
    SendMessageA(mini, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(GetScrollPos(mini, SB_HORZ), 10);
    SendMessageA(mini, WM_LBUTTONDBLCLK, 0, MAKELPARAM(20, 30));
    ASSERT_EQ(CellRequests().size(), 2u);
    EXPECT_EQ(LOWORD(CellRequests()[1]), 2);
    SendMessageA(mini, WM_HSCROLL, SB_LINEUP, 0);
    SendMessageA(mini, WM_HSCROLL, SB_LINEUP, 0);  // stays at the range's start
    EXPECT_EQ(GetScrollPos(mini, SB_HORZ), 0);
    UpdateWindow(mini);
    DestroyWindow(mini);
    EXPECT_EQ(MiniViewWindow(), 0u);
    ProcessBlockOf(processId_)->viewWindow = 0;
    DestroyWindow(diagram);
}

TEST(PrinterGrid, LinesPerPage_AndNoEndlessLoopWithoutAPositiveStep) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 50, 50);
    HGDIOBJ old = SelectObject(dc, bitmap);
    struct Case {
        const char* name;
        PrinterGridGeometry g;
        int32_t lines;
    };
    // Page 1000 x 500 at scale 2: every 500 across and 250 down over 0..1000 x 0..600.
    const Case cases[] = {
        {"pages", {1000, 500, 2, 0, 0, 0, 0, 1000, 600}, 3 + 3},
        {"toolbox on top", {1000, 500, 2, 50, 0, 0, 0, 1000, 600}, 3 + 3},
        {"no page height", {1000, 0, 2, 0, 0, 0, 0, 1000, 600}, 3},
        {"offset eats the step", {1000, 100, 2, 50, 0, 0, 0, 1000, 600}, 3},
        {"scale 0", {1000, 500, 0, 0, 0, 0, 0, 1000, 600}, 0},
        {"negative page", {-10, -10, 1, 0, 0, 0, 0, 1000, 600}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DrawPrinterGridLines(dc, c.g), c.lines) << c.name;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(DiagramFixture, PrinterGrid_LinesOnlyWithTheOption) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 50, 50);
    HGDIOBJ old = SelectObject(dc, bitmap);
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT { return DefWindowProcA(w, m, wp, lp); };
    wc.lpszClassName = "PrinterGridTestView";
    RegisterClassA(&wc);
    HWND view = CreateWindowExA(0, "PrinterGridTestView", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 0, nullptr);
    SetPrinterGridOption(0);
    EXPECT_EQ(DrawPrinterGrid(view, dc), 0);
    SetPrinterGridOption(8);
    // The built-in PDF printer is the default: its page is larger than the view, so its first page
    // edges are drawn.
    EXPECT_GT(DrawPrinterGrid(view, dc), 0);
    SetPrinterGridOption(0);
    DestroyWindow(view);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
