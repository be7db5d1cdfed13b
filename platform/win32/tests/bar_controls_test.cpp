// The progress bar, track bar and status bar without a display: ranges and positions kept inside
// them, the track bar's own moves and its reports, the status bar's parts, texts, simple mode and
// its place in the parent, and bad input.
#include "bars_test_support.h"
#include "comctl/commctrl_bars_internal.h"

#include <string>

namespace {

class Progress : public BarsTest {};

TEST_F(Progress, RangesAndPositionsStayConsistent) {
    HWND p = make(PROGRESS_CLASSA, "", 0, 5000);
    PBRANGE range;
    EXPECT_EQ(SendMessageA(p, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iHigh, 100) << "0 to 100 to start with";
    struct Case {
        int low, high;
        LRESULT previous;  // what PBM_SETRANGE32 returns
        int setPos;
        int pos;
    } cases[] = {
        {0, 100, MAKELRESULT(0, 100), 150, 100},
        {10, 20, MAKELRESULT(0, 100), 5, 10},
        {-50, 50, MAKELRESULT(10, 20), -60, -50},
        {7, 7, MAKELRESULT(static_cast<WORD>(-50), 50), 9, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessageA(p, PBM_SETRANGE32, static_cast<WPARAM>(c.low), c.high), c.previous) << c.low;
        SendMessageA(p, PBM_SETPOS, static_cast<WPARAM>(c.setPos), 0);
        EXPECT_EQ(SendMessageA(p, PBM_GETPOS, 0, 0), c.pos) << c.low << ".." << c.high;
    }
    EXPECT_EQ(SendMessageA(p, PBM_SETRANGE, 0, MAKELPARAM(50, 10)), 0) << "a low end above the high end is refused";
    EXPECT_EQ(SendMessageA(p, PBM_GETRANGE, FALSE, 0), 7) << "and changes nothing";
    EXPECT_NE(SendMessageA(p, PBM_SETRANGE, 0, MAKELPARAM(0, 200)), 0);
    EXPECT_EQ(SendMessageA(p, PBM_GETRANGE, FALSE, 0), 200);
    SendMessageA(p, PBM_SETPOS, 190, 0);
    EXPECT_EQ(SendMessageA(p, PBM_DELTAPOS, 30, 0), 190) << "returns the previous position";
    EXPECT_EQ(SendMessageA(p, PBM_GETPOS, 0, 0), 200);
    EXPECT_TRUE(rec().seen({WM_NOTIFY, WM_COMMAND}).empty()) << "a progress bar tells nobody";
    DestroyWindow(p);
    EXPECT_EQ(SendMessageA(p, PBM_STEPIT, 0, 0), 0);
}

TEST_F(Progress, StepItWrapsPastTheHighEnd) {
    HWND p = make(PROGRESS_CLASSA, "", 0, 5000);
    EXPECT_EQ(SendMessageA(p, PBM_SETSTEP, 30, 0), 10) << "the step starts at 10";
    std::vector<LRESULT> positions;
    for (int i = 0; i < 5; ++i) {
        SendMessageA(p, PBM_STEPIT, 0, 0);
        positions.push_back(SendMessageA(p, PBM_GETPOS, 0, 0));
    }
    EXPECT_EQ(positions, (std::vector<LRESULT>{30, 60, 90, 20, 50}));
    SendMessageA(p, PBM_SETSTEP, static_cast<WPARAM>(-30), 0);
    SendMessageA(p, PBM_STEPIT, 0, 0);
    SendMessageA(p, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageA(p, PBM_GETPOS, 0, 0), 90) << "downwards past the low end comes back from the top";
}

class TrackBar : public BarsTest {};

TEST_F(TrackBar, RangesClampThePositionAndNotifyNobody) {
    HWND t = make(TRACKBAR_CLASSA, "", TBS_AUTOTICKS, 1021, 5, 5, 200, 30);
    EXPECT_EQ(SendMessageA(t, TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_EQ(SendMessageA(t, TBM_GETPAGESIZE, 0, 0), 20) << "a fifth of the range";
    SendMessageA(t, TBM_SETRANGE, TRUE, MAKELPARAM(20, 150));
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 20) << "the position moved into the range";
    EXPECT_EQ(SendMessageA(t, TBM_GETPAGESIZE, 0, 0), 26);
    SendMessageA(t, TBM_SETPOS, TRUE, 130);
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 130);
    SendMessageA(t, TBM_SETPOS, TRUE, 500);
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 150);
    SendMessageA(t, TBM_SETRANGEMAX, TRUE, 120);
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 120);
    SendMessageA(t, TBM_SETRANGEMIN, TRUE, 200);
    EXPECT_EQ(SendMessageA(t, TBM_GETRANGEMAX, 0, 0), 200) << "a maximum below the minimum becomes the minimum";
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 200);
    SendMessageA(t, TBM_SETRANGE, TRUE, MAKELPARAM(20, 150));
    SendMessageA(t, TBM_SETTICFREQ, 10, 0);
    EXPECT_EQ(SendMessageA(t, TBM_GETNUMTICS, 0, 0), 14) << "both ends and one every 10 between";
    EXPECT_TRUE(scrolls(WM_HSCROLL).empty());
    DestroyWindow(t);
    EXPECT_EQ(SendMessageA(t, TBM_GETRANGEMAX, 0, 0), 0);
}

TEST_F(TrackBar, UserMovesTheThumbThenReportsEndingWithEndTrack) {
    struct Case {
        DWORD style;
        int key;
        int pos;
        int code;
        UINT message;
    } cases[] = {
        {0, VK_RIGHT, 51, TB_LINEDOWN, WM_HSCROLL},   {0, VK_LEFT, 49, TB_LINEUP, WM_HSCROLL},
        {0, VK_NEXT, 70, TB_PAGEDOWN, WM_HSCROLL},    {0, VK_PRIOR, 30, TB_PAGEUP, WM_HSCROLL},
        {0, VK_HOME, 0, TB_TOP, WM_HSCROLL},          {TBS_VERT, VK_END, 100, TB_BOTTOM, WM_VSCROLL},
        {TBS_VERT, VK_DOWN, 51, TB_LINEDOWN, WM_VSCROLL},
    };
    for (const Case& c : cases) {
        HWND t = make(TRACKBAR_CLASSA, "", c.style, 1022, 5, 5, 200, 30);
        SendMessageA(t, TBM_SETPOS, TRUE, 50);
        int seenInNotice = -1;
        rec().handler = [&](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
            if (m == c.message && LOWORD(w) != TB_ENDTRACK)
                seenInNotice = static_cast<int>(SendMessageA(t, TBM_GETPOS, 0, 0));
            return -2;
        };
        clear();
        SendMessageA(t, WM_KEYDOWN, static_cast<WPARAM>(c.key), 0);
        EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), c.pos) << "key " << c.key;
        EXPECT_EQ(seenInNotice, c.pos) << "the thumb moved before the report";
        EXPECT_EQ(scrolls(c.message), (std::vector<std::pair<int, int>>{{c.code, 0}, {TB_ENDTRACK, 0}}));
        rec().handler = nullptr;
        DestroyWindow(t);
    }
}

class StatusBar : public BarsTest {};

TEST_F(StatusBar, CreateStatusWindowPlacesItAlongTheBottomWithItsText) {
    HWND s = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "Ready", parent_, 300);
    ASSERT_NE(s, 0u);
    RECT parent, bar;
    GetClientRect(parent_, &parent);
    GetWindowRect(s, &bar);
    POINT topLeft{bar.left, bar.top};
    ScreenToClient(parent_, &topLeft);
    EXPECT_EQ(topLeft.x, 0);
    EXPECT_EQ(topLeft.y + (bar.bottom - bar.top), parent.bottom);
    EXPECT_EQ(bar.right - bar.left, parent.right);
    char text[32];
    EXPECT_EQ(LOWORD(SendMessageA(s, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text))), 5);
    EXPECT_STREQ(text, "Ready");
    // The parent grows and forwards its WM_SIZE: the bar follows.
    SetWindowPos(parent_, 0, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageA(s, WM_SIZE, 0, 0);
    GetClientRect(parent_, &parent);
    GetWindowRect(s, &bar);
    EXPECT_EQ(bar.right - bar.left, parent.right);
    SetWindowTextA(s, "Busy");
    SendMessageA(s, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Busy") << "the window text is the first part's";
}

TEST_F(StatusBar, PartsTextsAndSimpleMode) {
    HWND s = make(STATUSCLASSNAMEA, "", 0, 300);
    int edges[] = {100, 250, -1};
    EXPECT_TRUE(SendMessageA(s, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
    int back[5] = {};
    EXPECT_EQ(SendMessageA(s, SB_GETPARTS, 5, reinterpret_cast<LPARAM>(back)), 3);
    EXPECT_EQ(back[1], 250);
    EXPECT_EQ(back[2], -1);
    RECT client, last, middle;
    GetClientRect(s, &client);
    EXPECT_TRUE(SendMessageA(s, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&middle)));
    EXPECT_EQ(middle.left, 100);
    EXPECT_EQ(middle.right, 250);
    EXPECT_TRUE(SendMessageA(s, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&last)));
    EXPECT_EQ(last.right, client.right) << "-1 reaches the right border";
    EXPECT_TRUE(SendMessageA(s, SB_SETTEXTA, 2 | SBT_NOBORDERS, reinterpret_cast<LPARAM>("\tCentred")));
    char text[32];
    LRESULT info = SendMessageA(s, SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "\tCentred");
    EXPECT_EQ(LOWORD(info), 8);
    EXPECT_EQ(HIWORD(info), SBT_NOBORDERS);
    EXPECT_EQ(SendMessageA(s, SB_GETTEXTLENGTHA, 2, 0), info);
    int alignment = -1;
    EXPECT_EQ(win32::StatusPartDisplayText("\t\tRight", &alignment), "Right");
    EXPECT_EQ(alignment, 2);

    SendMessageA(s, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>("Menu help"));
    SendMessageA(s, SB_SIMPLE, TRUE, 0);
    EXPECT_TRUE(SendMessageA(s, SB_ISSIMPLE, 0, 0));
    RECT whole;
    EXPECT_TRUE(SendMessageA(s, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&whole)));
    EXPECT_TRUE(EqualRect(&whole, &client)) << "one part across the bar";
    SendMessageA(s, SB_SIMPLE, FALSE, 0);
    SendMessageA(s, SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "\tCentred") << "the parts kept their texts";
}

TEST_F(StatusBar, BadPartsFailAndLoseNothing) {
    HWND s = make(STATUSCLASSNAMEA, "", 0, 300);
    int edges[] = {100, -1};
    SendMessageA(s, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    SendMessageA(s, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("kept"));
    RECT r;
    char text[16] = "untouched";
    std::vector<int> many(257, -1);
    EXPECT_FALSE(SendMessageA(s, SB_SETTEXTA, 2, reinterpret_cast<LPARAM>("x")));
    EXPECT_EQ(SendMessageA(s, SB_GETTEXTA, 7, reinterpret_cast<LPARAM>(text)), 0);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(SendMessageA(s, SB_GETTEXTLENGTHA, 7, 0), 0);
    EXPECT_FALSE(SendMessageA(s, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&r)));
    EXPECT_FALSE(SendMessageA(s, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(edges)));
    EXPECT_FALSE(SendMessageA(s, SB_SETPARTS, many.size(), reinterpret_cast<LPARAM>(many.data())));
    EXPECT_FALSE(SendMessageA(s, SB_SETPARTS, 2, 0));
    EXPECT_EQ(SendMessageA(s, SB_GETPARTS, 0, 0), 2);
    SendMessageA(s, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "kept");
    DestroyWindow(s);
    EXPECT_EQ(SendMessageA(s, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("x")), 0);
}

}  // namespace
