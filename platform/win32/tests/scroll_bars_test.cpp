// Scroll bars of windows without a display: the clamping of range, page and position, the bars
// hiding and showing with the range (and the client area with them), the disabled arrows, and
// the SB_CTL calls reaching a control as its SBM_* messages.
#include "platform/win32/scroll.h"
#include "user/scroll_internal.h"
#include "window_recorder.h"

namespace {

class ScrollBars : public RecorderTest {};

TEST(ScrollInfoRules, PageAndPositionStayWithinTheRange) {
    struct Case {
        const char* name;
        int min, max;
        UINT page;
        int pos;
        UINT wantPage;
        int wantPos;
    };
    const Case cases[] = {
        {"inside", 0, 100, 10, 50, 10, 50},
        {"position past the last page", 0, 100, 10, 95, 10, 91},
        {"position below the minimum", 10, 100, 0, 3, 0, 10},
        {"page larger than the range", 0, 9, 50, 5, 10, 0},
        {"no page: up to max", 0, 100, 0, 100, 0, 100},
        {"max below min is min", 20, 10, 0, 15, 0, 20},
        {"negative range", -50, 50, 20, -60, 20, -50},
    };
    for (const Case& c : cases) {
        win32::ScrollBarState bar;
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = c.min;
        info.nMax = c.max;
        info.nPage = c.page;
        info.nPos = c.pos;
        EXPECT_EQ(win32::ApplyScrollInfo(bar, info), c.wantPos) << c.name;
        EXPECT_EQ(bar.page, c.wantPage) << c.name;
    }
}

TEST_F(ScrollBars, NewBarsRunFromZeroToHundred_PositionClampedAndOldOneReturned) {
    HWND h = rec().create("x", WS_OVERLAPPEDWINDOW | WS_VSCROLL);
    int min = -1, max = -1;
    EXPECT_TRUE(GetScrollRange(h, SB_VERT, &min, &max));
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 100);
    EXPECT_EQ(SetScrollPos(h, SB_VERT, 40, TRUE), 0);
    EXPECT_EQ(SetScrollPos(h, SB_VERT, 400, TRUE), 40);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 100);
}

TEST_F(ScrollBars, UselessRange_HidesTheBarAndWidensTheClient_UsefulRangeShowsIt) {
    HWND h = rec().create("x", WS_OVERLAPPEDWINDOW | WS_VSCROLL);
    RECT before;
    GetClientRect(h, &before);
    rec().clear();
    EXPECT_TRUE(SetScrollRange(h, SB_VERT, 0, 0, TRUE));
    EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
    RECT after;
    GetClientRect(h, &after);
    EXPECT_EQ(after.right, before.right + 16);
    auto sizes = rec().seen({WM_SIZE});
    ASSERT_EQ(sizes.size(), 1u) << "the window hears of its new client size";
    EXPECT_EQ(LOWORD(sizes[0].lParam), after.right);

    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMax = 199;
    info.nPage = 50;
    SetScrollInfo(h, SB_VERT, &info, TRUE);
    EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
    info.nPage = 200;  // the whole range in one page
    SetScrollInfo(h, SB_VERT, &info, TRUE);
    EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ScrollBars, DisableNoScroll_KeepsTheBarButDisablesIt) {
    HWND h = rec().create("x", WS_OVERLAPPEDWINDOW | WS_HSCROLL);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_DISABLENOSCROLL;
    info.nMin = info.nMax = 5;
    SetScrollInfo(h, SB_HORZ, &info, TRUE);
    EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_HSCROLL);
    win32::ScrollBarState bar;
    ASSERT_TRUE(win32::GetWindowScrollBar(h, SB_HORZ, &bar));
    EXPECT_EQ(bar.disabledArrows, ESB_DISABLE_BOTH);
    info.nMax = 50;
    SetScrollInfo(h, SB_HORZ, &info, TRUE);
    ASSERT_TRUE(win32::GetWindowScrollBar(h, SB_HORZ, &bar));
    EXPECT_EQ(bar.disabledArrows, ESB_ENABLE_BOTH);
}

TEST_F(ScrollBars, GetScrollInfo_GivesWhatTheMaskAsks_TrackPositionIsThePositionUnlessDragging) {
    HWND h = rec().create("x", WS_OVERLAPPEDWINDOW | WS_VSCROLL);
    SCROLLINFO set;
    set.fMask = SIF_ALL;
    set.nMin = 0;
    set.nMax = 999;
    set.nPage = 100;
    set.nPos = 300;
    EXPECT_EQ(SetScrollInfo(h, SB_VERT, &set, TRUE), 300);
    SCROLLINFO got;
    got.fMask = SIF_POS | SIF_TRACKPOS;
    got.nMax = -7;
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &got));
    EXPECT_EQ(got.nPos, 300);
    EXPECT_EQ(got.nTrackPos, 300);
    EXPECT_EQ(got.nMax, -7) << "fields the mask leaves out stay untouched";
    win32::SetScrollTracking(h, SB_VERT, true, 555);
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &got));
    EXPECT_EQ(got.nTrackPos, 555);
    EXPECT_EQ(got.nPos, 300);
}

TEST_F(ScrollBars, WindowWithoutBars_GetCallsFail_ShowScrollBarAddsThem) {
    HWND h = rec().create("x");
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    EXPECT_FALSE(GetScrollInfo(h, SB_VERT, &info));
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);
    EXPECT_TRUE(ShowScrollBar(h, SB_BOTH, TRUE));
    DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
    EXPECT_EQ(style & (WS_HSCROLL | WS_VSCROLL), WS_HSCROLL | WS_VSCROLL);
    EXPECT_TRUE(GetScrollInfo(h, SB_VERT, &info));
    EXPECT_TRUE(ShowScrollBar(h, SB_HORZ, FALSE));
    EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & WS_HSCROLL);
    EXPECT_FALSE(ShowScrollBar(h, 7, TRUE));
}

TEST_F(ScrollBars, EnableScrollBar_ReportsWhetherAnythingChanged) {
    HWND h = rec().create("x", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL);
    EXPECT_TRUE(EnableScrollBar(h, SB_BOTH, ESB_DISABLE_BOTH));
    EXPECT_FALSE(EnableScrollBar(h, SB_VERT, ESB_DISABLE_BOTH));
    EXPECT_TRUE(EnableScrollBar(h, SB_VERT, ESB_DISABLE_UP));
    win32::ScrollBarState bar;
    win32::GetWindowScrollBar(h, SB_VERT, &bar);
    EXPECT_EQ(bar.disabledArrows, ESB_DISABLE_UP);
}

TEST_F(ScrollBars, ControlForm_SendsTheControlItsMessages) {
    HWND parent = rec().create("p");
    HWND control = rec().create("bar", WS_CHILD, parent, 5);
    rec().handler = [](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        switch (m) {
        case SBM_SETSCROLLINFO: return reinterpret_cast<const SCROLLINFO*>(l)->nPos + 1000;
        case SBM_GETSCROLLINFO: reinterpret_cast<SCROLLINFO*>(l)->nPos = 33; return TRUE;
        case SBM_SETPOS: return 12;
        case SBM_GETPOS: return 21;
        case SBM_GETRANGE:
            *reinterpret_cast<int*>(w) = 3;
            *reinterpret_cast<int*>(l) = 9;
            return 0;
        default: return -2;
        }
    };
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = 7;
    EXPECT_EQ(SetScrollInfo(control, SB_CTL, &info, TRUE), 1007);
    SCROLLINFO got;
    got.fMask = SIF_POS;
    EXPECT_TRUE(GetScrollInfo(control, SB_CTL, &got));
    EXPECT_EQ(got.nPos, 33);
    EXPECT_EQ(SetScrollPos(control, SB_CTL, 5, TRUE), 12);
    EXPECT_EQ(GetScrollPos(control, SB_CTL), 21);
    int min = 0, max = 0;
    EXPECT_TRUE(GetScrollRange(control, SB_CTL, &min, &max));
    EXPECT_EQ(min, 3);
    EXPECT_EQ(max, 9);
    rec().handler = nullptr;
}

TEST_F(ScrollBars, DestroyedWindow_Refused) {
    HWND h = rec().create("x", WS_OVERLAPPEDWINDOW | WS_VSCROLL);
    DestroyWindow(h);
    SCROLLINFO info;
    info.fMask = SIF_POS;
    EXPECT_EQ(SetScrollInfo(h, SB_VERT, &info, TRUE), 0);
    EXPECT_FALSE(GetScrollInfo(h, SB_VERT, &info));
    EXPECT_EQ(SetScrollPos(h, SB_VERT, 3, TRUE), 0);
    EXPECT_FALSE(ShowScrollBar(h, SB_VERT, TRUE));
}

}  // namespace
