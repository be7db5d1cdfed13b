// The up-down control without a display: the default range, steps that ask the parent first, the
// buddy edit that shows and feeds the position, wrapping, alignment with the buddy, and bad input.
#include "bars_test_support.h"

#include <string>

namespace {

class UpDown : public BarsTest {
protected:
    HWND edit_ = 0;
    HWND spin(DWORD style) {
        edit_ = make("Edit", "", 0, 401, 10, 10, 100, 24);
        return make(UPDOWN_CLASSA, "", style, 402, 0, 0, 16, 24);
    }
    std::string buddyText() {
        char text[32];
        GetWindowTextA(edit_, text, sizeof text);
        return text;
    }
    static int pos(HWND u) { return static_cast<int>(SendMessageA(u, UDM_GETPOS32, 0, 0)); }
    static void press(HWND u, bool up) {
        RECT r;
        GetClientRect(u, &r);
        LPARAM at = At(r.right / 2, up ? 1 : r.bottom - 1);
        SendMessageA(u, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(u, WM_LBUTTONUP, 0, at);
    }
};

TEST_F(UpDown, DefaultRangeRunsDownSoUpDecreases) {
    HWND u = spin(0);
    EXPECT_EQ(SendMessageA(u, UDM_GETRANGE, 0, 0), MAKELRESULT(0, 100)) << "maximum 0, minimum 100";
    SendMessageA(u, UDM_SETPOS32, 0, 50);
    press(u, true);
    EXPECT_EQ(pos(u), 49) << "up moves towards the maximum";
    press(u, false);
    press(u, false);
    EXPECT_EQ(pos(u), 51);
}

TEST_F(UpDown, StepAsksTheParentThenMovesWritesTheBuddyAndScrolls) {
    struct Case {
        LRESULT answer;
        int pos;
        std::vector<std::pair<int, int>> scrolls;
    } cases[] = {
        {FALSE, 1001, {{SB_THUMBPOSITION, 1001}, {SB_ENDSCROLL, 1001}}},
        {TRUE, 1000, {{SB_ENDSCROLL, 1000}}},
    };
    for (const Case& c : cases) {
        HWND u = spin(UDS_SETBUDDYINT | UDS_ALIGNRIGHT);
        SendMessageA(u, UDM_SETBUDDY, edit_, 0);
        SendMessageA(u, UDM_SETRANGE32, 0, 5000);
        SendMessageA(u, UDM_SETPOS32, 0, 1000);
        EXPECT_EQ(buddyText(), "1,000");
        clear();
        int iPos = -1, iDelta = 0;
        look = [&](NMHDR* n) {
            auto* change = reinterpret_cast<NMUPDOWN*>(n);
            iPos = change->iPos;
            iDelta = change->iDelta;
            return 0;
        };
        answer = [&](NMHDR*) { return c.answer; };
        press(u, true);
        EXPECT_EQ(codes(), (std::vector<UINT>{UDN_DELTAPOS}));
        EXPECT_EQ(notes_[0].id, 402u);
        EXPECT_EQ(iPos, 1000);
        EXPECT_EQ(iDelta, 1);
        EXPECT_EQ(pos(u), c.pos);
        EXPECT_EQ(buddyText(), c.pos == 1000 ? "1,000" : "1,001");
        EXPECT_EQ(scrolls(WM_VSCROLL), c.scrolls);
        answer = nullptr;
        look = nullptr;
        DestroyWindow(u);
        DestroyWindow(edit_);
    }
}

TEST_F(UpDown, BuddyTextIsReadBackAndBadTextIsReported) {
    HWND u = spin(UDS_SETBUDDYINT | UDS_NOTHOUSANDS);
    SendMessageA(u, UDM_SETBUDDY, edit_, 0);
    SendMessageA(u, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
    EXPECT_EQ(buddyText(), "0");
    SetWindowTextA(edit_, " 42 ");
    EXPECT_EQ(SendMessageA(u, UDM_GETPOS, 0, 0), MAKELRESULT(42, 0)) << "the user typed a position";
    press(u, true);
    EXPECT_EQ(buddyText(), "43") << "steps go on from the typed position";
    struct Case {
        const char* text;
    } bad[] = {{"abc"}, {"4x"}, {"101"}, {""}, {"-"}};
    for (const Case& c : bad) {
        SetWindowTextA(edit_, c.text);
        LRESULT r = SendMessageA(u, UDM_GETPOS, 0, 0);
        EXPECT_NE(HIWORD(r), 0) << "'" << c.text << "'";
        EXPECT_EQ(LOWORD(r), 43) << "the position is kept";
        BOOL error = FALSE;
        EXPECT_EQ(SendMessageA(u, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 43);
        EXPECT_TRUE(error);
    }
}

TEST_F(UpDown, LimitsClampOrWrap) {
    struct Case {
        DWORD style;
        bool up;
        int from;
        int to;
    } cases[] = {
        {0, true, 10, 10}, {0, false, 1, 1}, {UDS_WRAP, true, 10, 1}, {UDS_WRAP, false, 1, 10},
    };
    for (const Case& c : cases) {
        HWND u = spin(c.style);
        SendMessageA(u, UDM_SETRANGE32, 1, 10);
        SendMessageA(u, UDM_SETPOS32, 0, c.from);
        press(u, c.up);
        EXPECT_EQ(pos(u), c.to) << "style " << c.style << (c.up ? " up" : " down") << " from " << c.from;
        DestroyWindow(u);
        DestroyWindow(edit_);
    }
}

TEST_F(UpDown, AutoBuddyAlignsAndTakesArrowKeys) {
    edit_ = make("Edit", "", 0, 401, 10, 10, 100, 24);
    HWND u = make(UPDOWN_CLASSA, "", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 402, 0, 0,
                  16, 30);
    EXPECT_EQ(static_cast<HWND>(SendMessageA(u, UDM_GETBUDDY, 0, 0)), edit_) << "the window made just before";
    RECT e, s;
    GetWindowRect(edit_, &e);
    GetWindowRect(u, &s);
    EXPECT_EQ(e.right - e.left, 84) << "the buddy gave up the control's width";
    EXPECT_EQ(s.left, e.right);
    EXPECT_EQ(s.top, e.top);
    EXPECT_EQ(s.bottom - s.top, 24) << "as tall as its buddy";
    SendMessageA(u, UDM_SETRANGE32, 0, 10);
    EXPECT_EQ(SendMessageA(edit_, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
    SendMessageA(edit_, WM_KEYDOWN, VK_UP, 0);
    SendMessageA(edit_, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(buddyText(), "2");
    EXPECT_EQ(codes(), (std::vector<UINT>{UDN_DELTAPOS, UDN_DELTAPOS}));
    SendMessageA(edit_, WM_CHAR, '7', 0);
    EXPECT_NE(buddyText(), "2") << "other keys still reach the edit";
    // Once the control is gone the buddy is itself again.
    DestroyWindow(u);
    SetWindowTextA(edit_, "5");
    SendMessageA(edit_, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(buddyText(), "5");
}

TEST_F(UpDown, DestroyedBuddyOrControlIsHarmless) {
    HWND u = spin(UDS_SETBUDDYINT);
    SendMessageA(u, UDM_SETBUDDY, edit_, 0);
    DestroyWindow(edit_);
    SendMessageA(u, UDM_SETPOS32, 0, 7);
    press(u, false);
    EXPECT_EQ(pos(u), 8);
    EXPECT_EQ(SendMessageA(u, UDM_SETBUDDY, 12345, 0), static_cast<LRESULT>(edit_));
    EXPECT_EQ(SendMessageA(u, UDM_GETBUDDY, 0, 0), 0) << "a handle that is no window is no buddy";
    DestroyWindow(u);
    EXPECT_EQ(SendMessageA(u, UDM_GETPOS32, 0, 0), 0);
}

}  // namespace
