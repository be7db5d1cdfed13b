// Frames: update handlers set the state of menu items and bar buttons (items without any handler are
// disabled), bar clicks reach the command handlers, and docked bars take their sides of the frame
// with the pane filling the rest.
#include "platform/mfc/ui/frames.h"
#include "platform/mfc/ui/winapp.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/menu.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

class BarFrame : public CFrameWnd {
public:
    BarFrame() {
        MapUpdateCommandUI(300, [](CCmdUI* ui) { ui->SetCheck(1); });
        MapUpdateCommandUI(303, [this](CCmdUI* ui) { ui->Enable(allowDelete); });
        MapCommand(301, [this] { ++runs; });
        MapCommand(303, [this] { ++runs; });
    }
    int OnCreate(CREATESTRUCT* cs) override {
        if (CFrameWnd::OnCreate(cs) == -1) return -1;
        pane.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                      static_cast<HMENU>(AFX_IDW_PANE_FIRST));
        if (!top.Create(this) || !bottom.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_TOOLBAR + 1)) return -1;
        const UINT ids[] = {300, ID_SEPARATOR, 301, 302, 303};
        top.SetButtons(ids, 5);
        const UINT more[] = {301};
        bottom.SetButtons(more, 1);
        return 0;
    }
    CWnd pane;
    CToolBar top;
    CToolBar bottom;
    bool allowDelete = false;
    int runs = 0;
};

class FramesTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        frame = new BarFrame;
        ASSERT_TRUE(frame->Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    }
    void TearDown() override {
        if (frame) frame->DestroyWindow();  // the frame deletes itself
        PlatformTest::TearDown();
    }
    BarFrame* frame = nullptr;
};

TEST_F(FramesTest, MenuItems_TakeTheStateTheirHandlersGive) {
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 300, "Grid");
    AppendMenuA(popup, MF_STRING, 301, "Run");
    AppendMenuA(popup, MF_STRING, 302, "Orphan");
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(popup, MF_STRING, 303, "Delete");
    struct Case {
        bool allowDelete;
        UINT deleteState;
    } cases[] = {{false, MF_GRAYED}, {true, MF_ENABLED}};
    for (const Case& c : cases) {
        frame->allowDelete = c.allowDelete;
        frame->SendMessage(WM_INITMENUPOPUP, popup, 0);
        EXPECT_EQ(GetMenuState(popup, 300, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED), MF_CHECKED);
        EXPECT_EQ(GetMenuState(popup, 301, MF_BYCOMMAND) & MF_GRAYED, 0u) << "a command handler is enough";
        EXPECT_EQ(GetMenuState(popup, 302, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED) << "no handler at all";
        EXPECT_EQ(GetMenuState(popup, 303, MF_BYCOMMAND) & MF_GRAYED, c.deleteState);
    }
    frame->m_bAutoMenuEnable = FALSE;
    frame->SendMessage(WM_INITMENUPOPUP, popup, 0);
    EXPECT_EQ(GetMenuState(popup, 302, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED) << "left as it was";
    DestroyMenu(popup);
}

TEST_F(FramesTest, ToolBarButtons_FollowTheUpdateHandlers_AndTheirClicksRunTheCommands) {
    frame->OnUpdateControlBars();
    CToolBar& bar = frame->top;
    ASSERT_EQ(bar.GetCount(), 5);
    EXPECT_EQ(bar.GetItemID(1), ID_SEPARATOR);
    EXPECT_EQ(bar.CommandToIndex(302), 3);
    EXPECT_EQ(bar.GetButtonState(0), static_cast<UINT>(TBSTATE_ENABLED | TBSTATE_CHECKED));
    EXPECT_EQ(bar.GetButtonState(2), static_cast<UINT>(TBSTATE_ENABLED));
    EXPECT_EQ(bar.GetButtonState(3), 0u) << "no handler: disabled";
    EXPECT_EQ(bar.GetButtonState(4), 0u);
    frame->allowDelete = true;
    frame->OnUpdateControlBars();
    EXPECT_EQ(bar.GetButtonState(4), static_cast<UINT>(TBSTATE_ENABLED));

    frame->SendMessage(WM_COMMAND, MAKEWPARAM(301, BN_CLICKED), static_cast<LPARAM>(bar.m_hWnd));
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(303, 0), 0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(302, 0), 0);
    EXPECT_EQ(frame->runs, 2);
}

TEST_F(FramesTest, DockedBars_TakeTheirSides_AndThePaneTheRest) {
    CRect client;
    frame->GetClientRect(&client);
    frame->RecalcLayout();
    const int topHeight = frame->top.CalcFixedLayout(FALSE, TRUE).cy;
    const int bottomHeight = frame->bottom.CalcFixedLayout(FALSE, TRUE).cy;
    ASSERT_GT(topHeight, 0);
    auto placed = [&](CWnd& wnd) {
        CRect r;
        wnd.GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    };
    EXPECT_EQ(placed(frame->top), CRect(0, 0, client.right, topHeight));
    EXPECT_EQ(placed(frame->bottom), CRect(0, client.bottom - bottomHeight, client.right, client.bottom));
    EXPECT_EQ(placed(frame->pane), CRect(0, topHeight, client.right, client.bottom - bottomHeight));

    frame->ShowControlBar(&frame->top, FALSE, FALSE);
    EXPECT_EQ(placed(frame->pane), CRect(0, 0, client.right, client.bottom - bottomHeight));
    frame->ShowControlBar(&frame->top, TRUE, FALSE);

    // Docking needs both the frame and the bar to allow the side.
    EXPECT_FALSE(frame->DockControlBar(&frame->bottom, CBRS_ALIGN_LEFT));
    frame->EnableDocking(CBRS_ALIGN_ANY);
    frame->bottom.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    EXPECT_FALSE(frame->DockControlBar(&frame->bottom, CBRS_ALIGN_TOP));
    ASSERT_TRUE(frame->DockControlBar(&frame->bottom, CBRS_ALIGN_LEFT));
    const int leftWidth = frame->bottom.CalcFixedLayout(FALSE, FALSE).cx;
    EXPECT_EQ(placed(frame->bottom), CRect(0, topHeight, leftWidth, client.bottom));
    EXPECT_EQ(placed(frame->pane), CRect(leftWidth, topHeight, client.right, client.bottom));
}

TEST_F(FramesTest, BarsDockedRightOfOthers_ShareTheirRow_AndAColumnStacksItsButtons) {
    frame->EnableDocking(CBRS_ALIGN_ANY);
    CToolBar third;
    ASSERT_TRUE(third.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR + 2));
    const UINT ids[] = {304, 305};
    third.SetButtons(ids, 2);
    for (CToolBar* bar : {&frame->top, &frame->bottom, &third}) bar->EnableDocking(CBRS_ALIGN_ANY);
    auto placed = [&](CWnd& wnd) {
        CRect r;
        wnd.GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    };
    // Each next bar in the rectangle of the one before, moved right by that one's width less 2.
    auto dockRightOf = [&](CToolBar& bar, CToolBar& reference) {
        frame->RecalcLayout();
        CRect r;
        reference.GetWindowRect(&r);
        const int width = r.Width();
        r.left += width - 2;
        r.right += width - 2;
        return frame->DockControlBar(&bar, CBRS_ALIGN_TOP, &r);
    };
    ASSERT_TRUE(frame->DockControlBar(&frame->top, CBRS_ALIGN_TOP, nullptr));
    ASSERT_TRUE(dockRightOf(frame->bottom, frame->top));
    ASSERT_TRUE(dockRightOf(third, frame->bottom));
    const CSize topSize = frame->top.CalcFixedLayout(FALSE, TRUE);
    const CSize bottomSize = frame->bottom.CalcFixedLayout(FALSE, TRUE);
    EXPECT_EQ(topSize.cx, 4 * 24 + 8 + 6) << "four buttons, a separator, the border";
    EXPECT_EQ(placed(frame->top), CRect(0, 0, topSize.cx, topSize.cy));
    EXPECT_EQ(placed(frame->bottom), CRect(topSize.cx, 0, topSize.cx + bottomSize.cx, bottomSize.cy));
    EXPECT_EQ(placed(third).left, topSize.cx + bottomSize.cx);
    EXPECT_EQ(placed(frame->pane).top, topSize.cy);
    // A hidden bar gives its place in the row to the next.
    frame->ShowControlBar(&frame->bottom, FALSE, FALSE);
    EXPECT_EQ(placed(third).left, topSize.cx);

    // A bar docked on the left runs down the side below the row, its buttons one below the other.
    ASSERT_TRUE(frame->DockControlBar(&third, CBRS_ALIGN_LEFT));
    EXPECT_TRUE(third.GetStyle() & CCS_VERT);
    CRect first, second;
    third.GetItemRect(0, &first);
    third.GetItemRect(1, &second);
    EXPECT_EQ(second.top, first.bottom);
    const CRect column = placed(third);
    EXPECT_EQ(column.top, topSize.cy);
    EXPECT_EQ(column.Width(), 24 + 6);
    EXPECT_EQ(placed(frame->pane).left, column.right);
}

TEST_F(FramesTest, ToolBarSeparators_MakeRoomForLists_WhoseNotificationsReachTheFrame) {
    CToolBar& bar = frame->top;
    ASSERT_TRUE(bar.SetButtonInfo(1, 310, TBBS_SEPARATOR, 120));
    CRect room;
    bar.GetItemRect(1, &room);
    EXPECT_EQ(room.Width(), 120);
    EXPECT_EQ(bar.GetItemID(1), ID_SEPARATOR);
    ASSERT_TRUE(bar.SetButtonInfo(1, 306, TBBS_BUTTON, 3));
    EXPECT_EQ(bar.GetItemID(1), 306u);
    EXPECT_EQ(bar.GetButtonState(1) & TBSTATE_ENABLED, static_cast<UINT>(TBSTATE_ENABLED));
    EXPECT_FALSE(bar.SetButtonInfo(9, 306, TBBS_BUTTON, 0));
    CRect none;
    bar.GetItemRect(9, &none);
    EXPECT_TRUE(none.IsRectEmpty());

    int changes = 0;
    frame->MapControlNotify(310, CBN_SELCHANGE, [&] { ++changes; });
    CComboBox list;
    ASSERT_TRUE(list.Create("ComboBox", nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 120, 200), &bar, 310));
    list.AddString("one");
    list.AddString("two");
    list.SendMessage(CB_SETCURSEL, 1, 0);
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(310, CBN_SELCHANGE), static_cast<LPARAM>(list.m_hWnd));
    EXPECT_EQ(changes, 1);
}

TEST_F(FramesTest, ControlsWithCommandIds_FollowTheHandlersOfTheTargetGiven) {
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "tools", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0));
    HWND grid = CreateWindowExA(0, "Button", "Grid", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 50, 20, host.m_hWnd,
                                static_cast<HMENU>(300), 0, nullptr);
    HWND run = CreateWindowExA(0, "Button", "Run", WS_CHILD, 0, 20, 50, 20, host.m_hWnd, static_cast<HMENU>(301), 0, nullptr);
    HWND orphan = CreateWindowExA(0, "Button", "?", WS_CHILD, 0, 40, 50, 20, host.m_hWnd, static_cast<HMENU>(302), 0, nullptr);
    host.UpdateDialogControls(frame, TRUE);
    EXPECT_EQ(SendMessageA(grid, BM_GETCHECK, 0, 0), 1);
    EXPECT_TRUE(IsWindowEnabled(run));
    EXPECT_FALSE(IsWindowEnabled(orphan));
    host.UpdateDialogControls(frame, FALSE);
    EXPECT_FALSE(IsWindowEnabled(orphan)) << "left as it was";
}

// An application that stops once its first idle time has run.
class OneIdleApp : public CWinApp {
public:
    BOOL OnIdle(LONG count) override {
        CWinApp::OnIdle(count);
        ++idles;
        PostQuitMessage(5);
        return FALSE;
    }
    int idles = 0;
};

TEST_F(FramesTest, MessageLoop_DispatchesThenUpdatesTheBarsWhenIdle) {
    OneIdleApp app;
    app.m_pMainWnd = frame;
    frame->allowDelete = true;
    frame->PostMessage(WM_COMMAND, 301, 0);
    EXPECT_EQ(AfxWinMain(&app), 5);
    EXPECT_EQ(frame->runs, 1);
    EXPECT_EQ(app.idles, 1);
    EXPECT_EQ(frame->top.GetButtonState(4), static_cast<UINT>(TBSTATE_ENABLED));
    EXPECT_EQ(frame->top.GetButtonState(3), 0u);
    app.m_pMainWnd = nullptr;
}

}  // namespace
