// The tool bar and the tooltip control without a display: buttons and their states, clicks that
// end as WM_COMMAND to the parent, check buttons and groups, bitmaps, placement, the tool bar's
// tooltips asking the parent for texts, tooltips on their own, and bad input.
#include "bars_test_support.h"

#include "comctl/commctrl_bars_internal.h"
#include "platform/win32/gdi.h"

#include <cstring>
#include <string>

namespace {

constexpr int kNew = 201, kOpen = 202, kBold = 203, kLeft = 204, kRight = 205;

class Toolbar : public BarsTest {
protected:
    HWND bar(DWORD style = 0) {
        HWND t = make(TOOLBARCLASSNAMEA, "", style, 300, 0, 0, 0, 0);
        SendMessageA(t, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        TBBUTTON buttons[6];
        auto set = [](TBBUTTON& b, int image, int id, BYTE style) {
            b.iBitmap = image;
            b.idCommand = id;
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = style;
        };
        set(buttons[0], 0, kNew, TBSTYLE_BUTTON);
        set(buttons[1], 1, kOpen, TBSTYLE_BUTTON);
        set(buttons[2], 0, 0, TBSTYLE_SEP);
        set(buttons[3], 2, kBold, TBSTYLE_CHECK);
        set(buttons[4], 3, kLeft, TBSTYLE_CHECKGROUP);
        set(buttons[5], 4, kRight, TBSTYLE_CHECKGROUP);
        SendMessageA(t, TB_ADDBUTTONSA, 6, reinterpret_cast<LPARAM>(buttons));
        clear();
        return t;
    }
    static POINT centre(HWND t, int index) {
        RECT r;
        SendMessageA(t, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void click(HWND t, int index) {
        POINT p = centre(t, index);
        SendMessageA(t, WM_LBUTTONDOWN, MK_LBUTTON, At(p.x, p.y));
        SendMessageA(t, WM_LBUTTONUP, 0, At(p.x, p.y));
    }
    static bool checked(HWND t, int id) { return SendMessageA(t, TB_ISBUTTONCHECKED, static_cast<WPARAM>(id), 0) != 0; }
};

TEST_F(Toolbar, ClicksSendTheCommandToTheParent) {
    HWND t = bar();
    EXPECT_EQ(SendMessageA(t, TB_BUTTONCOUNT, 0, 0), 6);
    click(t, 1);
    click(t, 0);
    EXPECT_EQ(commands(), (std::vector<int>{kOpen, kNew}));
    EXPECT_EQ(static_cast<HWND>(rec().seen({WM_COMMAND})[0].lParam), t);
    clear();
    // Pressed on one button, released on another: nothing.
    POINT a = centre(t, 0), b = centre(t, 1);
    SendMessageA(t, WM_LBUTTONDOWN, MK_LBUTTON, At(a.x, a.y));
    EXPECT_EQ(SendMessageA(t, TB_GETSTATE, kNew, 0) & TBSTATE_PRESSED, TBSTATE_PRESSED);
    SendMessageA(t, WM_LBUTTONUP, 0, At(b.x, b.y));
    EXPECT_EQ(SendMessageA(t, TB_GETSTATE, kNew, 0) & TBSTATE_PRESSED, 0);
    // A disabled button and a separator do nothing.
    EXPECT_TRUE(SendMessageA(t, TB_ENABLEBUTTON, kOpen, MAKELPARAM(FALSE, 0)));
    EXPECT_FALSE(SendMessageA(t, TB_ISBUTTONENABLED, kOpen, 0));
    click(t, 1);
    click(t, 2);
    EXPECT_TRUE(commands().empty());
}

TEST_F(Toolbar, CheckButtonsToggleAndGroupsKeepOneChecked) {
    HWND t = bar();
    bool checkedInCommand = false;
    rec().handler = [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == WM_COMMAND) checkedInCommand = checked(t, kBold);
        return -2;
    };
    click(t, 3);
    EXPECT_TRUE(checked(t, kBold));
    EXPECT_TRUE(checkedInCommand) << "the state changes before the command";
    click(t, 3);
    EXPECT_FALSE(checked(t, kBold));
    click(t, 4);
    EXPECT_TRUE(checked(t, kLeft));
    click(t, 5);
    EXPECT_TRUE(checked(t, kRight));
    EXPECT_FALSE(checked(t, kLeft)) << "one button of a group at a time";
    click(t, 5);
    EXPECT_TRUE(checked(t, kRight)) << "a checked group button stays checked";
    EXPECT_TRUE(SendMessageA(t, TB_CHECKBUTTON, kLeft, MAKELPARAM(TRUE, 0)));
    EXPECT_FALSE(checked(t, kRight)) << "checking by program keeps the group's rule";
    EXPECT_EQ(commands(), (std::vector<int>{kBold, kBold, kLeft, kRight, kRight}));
}

TEST_F(Toolbar, LayoutPlacementAndSizes) {
    HWND t = bar();
    RECT parent, own;
    GetClientRect(parent_, &parent);
    GetWindowRect(t, &own);
    EXPECT_EQ(own.right - own.left, parent.right) << "across the top of the parent";
    EXPECT_EQ(SendMessageA(t, TB_GETBUTTONSIZE, 0, 0), MAKELRESULT(24, 22));
    RECT first, second, separator;
    SendMessageA(t, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageA(t, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    SendMessageA(t, TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&separator));
    EXPECT_EQ(second.left, first.right);
    EXPECT_EQ(separator.right - separator.left, 8);
    EXPECT_TRUE(SendMessageA(t, TB_SETBUTTONSIZE, 0, MAKELPARAM(30, 28)));
    SendMessageA(t, TB_AUTOSIZE, 0, 0);
    SendMessageA(t, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    EXPECT_EQ(second.left, 30);
    GetWindowRect(t, &own);
    EXPECT_GE(own.bottom - own.top, 28);
    TBBUTTON hidden;
    hidden.idCommand = 210;
    hidden.fsState = TBSTATE_ENABLED | TBSTATE_HIDDEN;
    EXPECT_TRUE(SendMessageA(t, TB_INSERTBUTTONA, 0, reinterpret_cast<LPARAM>(&hidden)));
    EXPECT_FALSE(SendMessageA(t, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    SendMessageA(t, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&first));
    EXPECT_EQ(first.left, 0) << "a hidden button takes no room";
    EXPECT_EQ(SendMessageA(t, TB_COMMANDTOINDEX, kNew, 0), 1);
    EXPECT_TRUE(SendMessageA(t, TB_DELETEBUTTON, 0, 0));
    EXPECT_EQ(SendMessageA(t, TB_COMMANDTOINDEX, kNew, 0), 0);
}

TEST_F(Toolbar, AColumnStacksItsButtons_AndItsSeparatorsRunAcross) {
    HWND t = bar(CCS_VERT | CCS_NORESIZE);
    RECT first, second, separator, third;
    SendMessageA(t, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageA(t, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    SendMessageA(t, TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&separator));
    SendMessageA(t, TB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&third));
    EXPECT_EQ(second.left, first.left);
    EXPECT_EQ(second.top, first.bottom);
    EXPECT_EQ(separator.bottom - separator.top, 8);
    EXPECT_EQ(separator.right - separator.left, 24);
    EXPECT_EQ(third.top, separator.bottom);
    // Clicks find the buttons where the column put them; made a row again, the buttons follow.
    click(t, 3);
    EXPECT_EQ(commands(), (std::vector<int>{kBold}));
    SetWindowLongA(t, GWL_STYLE, static_cast<LONG>(GetWindowLongA(t, GWL_STYLE) & ~CCS_VERT));
    SendMessageA(t, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageA(t, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    EXPECT_EQ(second.left, first.right);
    EXPECT_EQ(second.top, first.top);
}

TEST_F(Toolbar, BitmapsGiveConsecutiveImageIndexes) {
    HWND t = bar();
    HBITMAP strip = CreateBitmap(16 * 3, 15, 1, 32, nullptr);
    TBADDBITMAP add;
    add.nID = strip;
    EXPECT_EQ(SendMessageA(t, TB_ADDBITMAP, 3, reinterpret_cast<LPARAM>(&add)), 0);
    EXPECT_EQ(SendMessageA(t, TB_ADDBITMAP, 0, reinterpret_cast<LPARAM>(&add)), 3) << "a count of 0 is the width's";
    RECT source;
    EXPECT_EQ(win32::ToolbarImage(t, 4, &source), strip);
    EXPECT_EQ(source.left, 16);
    EXPECT_EQ(win32::ToolbarImage(t, 6, &source), 0u);
    TBADDBITMAP system;
    system.hInst = HINST_COMMCTRL;
    EXPECT_EQ(SendMessageA(t, TB_ADDBITMAP, 15, reinterpret_cast<LPARAM>(&system)), -1);
    TBADDBITMAP missing;
    missing.hInst = GetModuleHandleA(nullptr);
    missing.nID = 4711;
    EXPECT_EQ(SendMessageA(t, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&missing)), -1);
    EXPECT_EQ(SendMessageA(t, TB_ADDBITMAP, 1, 0), -1);
    DestroyWindow(t);
    BITMAP info;
    EXPECT_EQ(GetObjectA(strip, sizeof info, &info), static_cast<int>(sizeof info)) << "the caller's bitmap stays";
    DeleteObject(strip);
}

TEST_F(Toolbar, UnknownCommandsAndIndexesFail) {
    HWND t = bar();
    TBBUTTON out;
    RECT r;
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT expected;
    } cases[] = {
        {TB_ENABLEBUTTON, 999, TRUE, FALSE},  {TB_CHECKBUTTON, 999, TRUE, FALSE},
        {TB_ISBUTTONCHECKED, 999, 0, 0},      {TB_ISBUTTONENABLED, 999, 0, 0},
        {TB_GETSTATE, 999, 0, -1},            {TB_SETSTATE, 999, TBSTATE_ENABLED, FALSE},
        {TB_COMMANDTOINDEX, 999, 0, -1},      {TB_GETBUTTON, 6, reinterpret_cast<LPARAM>(&out), FALSE},
        {TB_DELETEBUTTON, 6, 0, FALSE},       {TB_GETITEMRECT, 6, reinterpret_cast<LPARAM>(&r), FALSE},
        {TB_ADDBUTTONSA, 2, 0, FALSE},        {TB_SETBUTTONSIZE, 0, MAKELPARAM(0, 20), FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(t, c.message, c.wParam, c.lParam), c.expected) << "message " << c.message;
    EXPECT_EQ(SendMessageA(t, TB_BUTTONCOUNT, 0, 0), 6);
    DestroyWindow(t);
    EXPECT_EQ(SendMessageA(t, TB_BUTTONCOUNT, 0, 0), 0);
}

TEST_F(Toolbar, TooltipsAskTheParentForEachButtonsText) {
    HWND t = bar(TBSTYLE_TOOLTIPS);
    auto tip = static_cast<HWND>(SendMessageA(t, TB_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(IsWindow(tip));
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 5) << "one tool per button";
    answer = [](NMHDR* n) -> LRESULT {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(n);
        if (n->idFrom == kNew) info->lpszText = const_cast<char*>("New organisation");
        if (n->idFrom == kOpen) std::strcpy(info->szText, "Open");
        return 0;
    };
    POINT p = centre(t, 0);
    SendMessageA(t, WM_MOUSEMOVE, 0, At(p.x, p.y));
    EXPECT_EQ(codes(), (std::vector<UINT>{TTN_GETDISPINFOA}));
    EXPECT_EQ(notes_[0].id, static_cast<UINT_PTR>(kNew));
    EXPECT_EQ(notes_[0].from, tip);
    char text[64];
    GetWindowTextA(tip, text, sizeof text);
    EXPECT_STREQ(text, "New organisation");
    SendMessageA(t, WM_MOUSEMOVE, 0, At(p.x + 1, p.y));
    EXPECT_EQ(notes_.size(), 1u) << "moving within the same button asks nothing";
    p = centre(t, 1);
    SendMessageA(t, WM_MOUSEMOVE, 0, At(p.x, p.y));
    GetWindowTextA(tip, text, sizeof text);
    EXPECT_STREQ(text, "Open");
    SendMessageA(t, WM_LBUTTONDOWN, MK_LBUTTON, At(p.x, p.y));
    EXPECT_FALSE(SendMessageA(tip, TTM_GETCURRENTTOOLA, 0, 0)) << "a button press hides the tip";
    SendMessageA(t, WM_LBUTTONUP, 0, At(p.x, p.y));
    DestroyWindow(t);
    EXPECT_FALSE(IsWindow(tip)) << "the tool bar's own tooltip goes with it";
    // A tooltip given to a tool bar holds its tools only while the tool bar lives.
    HWND shared = CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP, 0, 0, 0, 0, parent_, 0, 0, nullptr);
    HWND second = bar();
    SendMessageA(second, TB_SETTOOLTIPS, shared, 0);
    EXPECT_EQ(SendMessageA(shared, TTM_GETTOOLCOUNT, 0, 0), 5);
    DestroyWindow(second);
    EXPECT_TRUE(IsWindow(shared));
    EXPECT_EQ(SendMessageA(shared, TTM_GETTOOLCOUNT, 0, 0), 0);
}

class ToolTips : public BarsTest {
protected:
    HWND tip_ = 0;
    void SetUp() override {
        BarsTest::SetUp();
        tip_ = CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP, 0, 0, 0, 0, parent_, 0, 0, nullptr);
    }
    BOOL add(UINT flags, UINT_PTR id, RECT r, const char* text) {
        TOOLINFOA info;
        info.uFlags = flags;
        info.hwnd = parent_;
        info.uId = id;
        info.rect = r;
        info.lpszText = const_cast<char*>(text);
        return static_cast<BOOL>(SendMessageA(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
    }
    void relay(HWND over, UINT message, int x, int y) {
        MSG msg;
        msg.hwnd = over;
        msg.message = message;
        msg.lParam = At(x, y);
        SendMessageA(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    std::string shown() {
        char text[128];
        GetWindowTextA(tip_, text, sizeof text);
        return SendMessageA(tip_, TTM_GETCURRENTTOOLA, 0, 0) ? text : "<none>";
    }
};

TEST_F(ToolTips, RelayedMovesShowTheToolUnderTheMouse) {
    RECT left{0, 0, 50, 50}, right{50, 0, 100, 50};
    ASSERT_TRUE(add(0, 1, left, "Save && close"));
    ASSERT_TRUE(add(0, 2, right, "Print"));
    relay(parent_, WM_MOUSEMOVE, 10, 10);
    EXPECT_EQ(shown(), "Save & close") << "'&&' shows one ampersand";
    relay(parent_, WM_MOUSEMOVE, 60, 10);
    EXPECT_EQ(shown(), "Print");
    relay(parent_, WM_MOUSEMOVE, 200, 10);
    EXPECT_EQ(shown(), "<none>");
    TOOLINFOA update;
    update.hwnd = parent_;
    update.uId = 2;
    update.lpszText = const_cast<char*>("Print all");
    SendMessageA(tip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&update));
    relay(parent_, WM_MOUSEMOVE, 60, 10);
    EXPECT_EQ(shown(), "Print all");
    SendMessageA(tip_, TTM_ACTIVATE, FALSE, 0);
    EXPECT_EQ(shown(), "<none>");
    relay(parent_, WM_MOUSEMOVE, 10, 10);
    EXPECT_EQ(shown(), "<none>") << "an inactive tooltip shows nothing";
    SendMessageA(tip_, TTM_ACTIVATE, TRUE, 0);
    TOOLINFOA gone;
    gone.hwnd = parent_;
    gone.uId = 1;
    SendMessageA(tip_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&gone));
    relay(parent_, WM_MOUSEMOVE, 10, 10);
    EXPECT_EQ(shown(), "<none>");
    EXPECT_EQ(SendMessageA(tip_, TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST_F(ToolTips, CallbackTextsSubclassedWindowsAndWidths) {
    HWND child = rec().create("Child", WS_CHILD | WS_VISIBLE, parent_, 7);
    TOOLINFOA info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = parent_;
    info.uId = child;
    info.lpszText = LPSTR_TEXTCALLBACKA;
    ASSERT_TRUE(SendMessageA(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
    int asked = 0;
    answer = [&](NMHDR* n) -> LRESULT {
        ++asked;
        auto* d = reinterpret_cast<NMTTDISPINFOA*>(n);
        std::strcpy(d->szText, "Kept");
        d->uFlags |= TTF_DI_SETITEM;
        return 0;
    };
    clear();
    SendMessageA(child, WM_MOUSEMOVE, 0, At(3, 3));  // seen through the tap, no relay needed
    EXPECT_EQ(shown(), "Kept");
    EXPECT_EQ(notes_.size(), 1u);
    EXPECT_EQ(notes_[0].id, static_cast<UINT_PTR>(child));
    EXPECT_EQ(rec().seen({WM_MOUSEMOVE}).size(), 1u) << "the window still gets its own messages";
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
    SendMessageA(child, WM_MOUSEMOVE, 0, At(3, 3));
    EXPECT_EQ(shown(), "Kept");
    EXPECT_EQ(asked, 1) << "TTF_DI_SETITEM kept the answer";
    char text[80] = {};
    info.lpszText = text;
    EXPECT_TRUE(SendMessageA(tip_, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_STREQ(text, "Kept");
    EXPECT_EQ(SendMessageA(tip_, TTM_GETMAXTIPWIDTH, 0, 0), -1);
    EXPECT_EQ(SendMessageA(tip_, TTM_SETMAXTIPWIDTH, 0, 200), -1);
    EXPECT_EQ(SendMessageA(tip_, TTM_GETMAXTIPWIDTH, 0, 0), 200);
    DestroyWindow(tip_);
    SendMessageA(child, WM_MOUSEMOVE, 0, At(4, 4));  // the tap is gone with the tooltip
    EXPECT_TRUE(IsWindow(child));
}

TEST_F(ToolTips, BadToolsAndDestroyedTooltip) {
    TOOLINFOA nobody;
    EXPECT_FALSE(SendMessageA(tip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&nobody))) << "a tool needs a window";
    EXPECT_FALSE(SendMessageA(tip_, TTM_ADDTOOLA, 0, 0));
    nobody.hwnd = parent_;
    nobody.uId = 99;
    EXPECT_FALSE(SendMessageA(tip_, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&nobody)));
    SendMessageA(tip_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&nobody));
    SendMessageA(tip_, TTM_RELAYEVENT, 0, 0);
    EXPECT_EQ(SendMessageA(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
    DestroyWindow(tip_);
    EXPECT_EQ(SendMessageA(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
}

}  // namespace
