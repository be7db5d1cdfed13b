// Frames: update handlers set the state of menu items and bar buttons (items without any handler are
// disabled), bar clicks reach the command handlers, and docked bars take their sides of the frame
// with the pane filling the rest; a bar with a gripper floats in a window of its own and docks again.
#include "platform/mfc/ui/frames.h"
#include "platform/mfc/ui/winapp.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

// Checks frames from the outside: the tests send the messages a user would cause and read back
// menu states, button states and window rectangles. BarFrame creates its pane and two tool bars
// while its own window is being created, and its commands cover the useful mixes of update
// handler, command handler, both and neither. Most tests share that frame through the fixture, and
// some add bars or controls of their own. Rectangles are compared in the frame's client
// coordinates, and this printer makes failed comparisons readable; it stands outside the unnamed
// namespace so that GoogleTest finds it for CRect.
void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

class BarFrame : public CFrameWnd {
public:
    // Command 300 has only an update handler, 301 only a command handler, 303 both, and 302 none.
    // The tests depend on this split.
    BarFrame() {
        MapUpdateCommandUI(300, [](CCmdUI* ui) { ui->SetCheck(1); });
        // Reads the flag each time the state is refreshed, so a test changes the flag and then
        // triggers another update.
        MapUpdateCommandUI(303, [this](CCmdUI* ui) { ui->Enable(allowDelete); });
        MapCommand(301, [this] { ++runs; });
        MapCommand(303, [this] { ++runs; });
    }
    int OnCreate(CREATESTRUCT* cs) override {
        // The base call comes first, and -1 is passed on because it makes the creation of the
        // window fail.
        if (CFrameWnd::OnCreate(cs) == -1) return -1;
        // The frame's layout finds the pane by this id and gives it the room the bars leave, so
        // the empty size here does not matter.
        pane.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                      static_cast<HMENU>(AFX_IDW_PANE_FIRST));
        // The second bar needs an id of its own, since the frame tells its bars apart by id.
        if (!top.Create(this) || !bottom.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_TOOLBAR + 1)) return -1;
        // The separator takes an index as well: 301 is at 2, 302 at 3 and 303 at 4, and the tests
        // ask for states by these indexes.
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
    // Counts commands 301 and 303 together.
    int runs = 0;
};

class FramesTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Must come from new, because the frame deletes its own object when its window is
        // destroyed.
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
        // The same popup is refreshed in each round, so Delete has to go from grayed to enabled
        // and can't just keep its first state.
        frame->SendMessage(WM_INITMENUPOPUP, popup, 0);
        // The update handler only sets the check mark; having one is enough to keep the item
        // enabled.
        EXPECT_EQ(GetMenuState(popup, 300, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED), MF_CHECKED);
        EXPECT_EQ(GetMenuState(popup, 301, MF_BYCOMMAND) & MF_GRAYED, 0u) << "a command handler is enough";
        EXPECT_EQ(GetMenuState(popup, 302, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED) << "no handler at all";
        EXPECT_EQ(GetMenuState(popup, 303, MF_BYCOMMAND) & MF_GRAYED, c.deleteState);
    }
    // With automatic enabling off, an item without a handler is not touched, so 302 keeps the gray
    // of the last round.
    frame->m_bAutoMenuEnable = FALSE;
    frame->SendMessage(WM_INITMENUPOPUP, popup, 0);
    EXPECT_EQ(GetMenuState(popup, 302, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED) << "left as it was";
    DestroyMenu(popup);
}

TEST_F(FramesTest, ToolBarButtons_FollowTheUpdateHandlers_AndTheirClicksRunTheCommands) {
    // Called directly, as no message loop runs here to do it at idle time.
    frame->OnUpdateControlBars();
    CToolBar& bar = frame->top;
    ASSERT_EQ(bar.GetCount(), 5);
    EXPECT_EQ(bar.GetItemID(1), ID_SEPARATOR);
    EXPECT_EQ(bar.CommandToIndex(302), 3);
    EXPECT_EQ(bar.GetButtonState(0), static_cast<UINT>(TBSTATE_ENABLED | TBSTATE_CHECKED));
    EXPECT_EQ(bar.GetButtonState(2), static_cast<UINT>(TBSTATE_ENABLED));
    EXPECT_EQ(bar.GetButtonState(3), 0u) << "no handler: disabled";
    // Button 4 has a command handler too, but its update handler decides, and the flag is still
    // false.
    EXPECT_EQ(bar.GetButtonState(4), 0u);
    frame->allowDelete = true;
    frame->OnUpdateControlBars();
    EXPECT_EQ(bar.GetButtonState(4), static_cast<UINT>(TBSTATE_ENABLED));

    // This has the form of a bar click, with the bar's handle in the last argument; the next two
    // have the form of menu commands. 301 and 303 run and 302 finds no handler, which gives 2.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(301, BN_CLICKED), static_cast<LPARAM>(bar.m_hWnd));
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(303, 0), 0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(302, 0), 0);
    EXPECT_EQ(frame->runs, 2);
}

TEST_F(FramesTest, DockedBars_TakeTheirSides_AndThePaneTheRest) {
    CRect client;
    frame->GetClientRect(&client);
    frame->RecalcLayout();
    // The second argument asks for the horizontal layout; the height of that is what a bar at the
    // top or bottom takes from the pane.
    const int topHeight = frame->top.CalcFixedLayout(FALSE, TRUE).cy;
    const int bottomHeight = frame->bottom.CalcFixedLayout(FALSE, TRUE).cy;
    ASSERT_GT(topHeight, 0);
    // GetWindowRect answers in screen coordinates, so the result is converted before it is
    // compared with the client area.
    auto placed = [&](CWnd& wnd) {
        CRect r;
        wnd.GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    };
    EXPECT_EQ(placed(frame->top), CRect(0, 0, client.right, topHeight));
    EXPECT_EQ(placed(frame->bottom), CRect(0, client.bottom - bottomHeight, client.right, client.bottom));
    EXPECT_EQ(placed(frame->pane), CRect(0, topHeight, client.right, client.bottom - bottomHeight));

    // The last argument is FALSE for no delay: the frame is laid out within the call, so the pane
    // can be checked at once.
    frame->ShowControlBar(&frame->top, FALSE, FALSE);
    EXPECT_EQ(placed(frame->pane), CRect(0, 0, client.right, client.bottom - bottomHeight));
    frame->ShowControlBar(&frame->top, TRUE, FALSE);

    // Docking needs both the frame and the bar to allow the side.
    EXPECT_FALSE(frame->DockControlBar(&frame->bottom, CBRS_ALIGN_LEFT));
    frame->EnableDocking(CBRS_ALIGN_ANY);
    // The frame now allows every side but the bar only left and right, so top is refused and left
    // accepted.
    frame->bottom.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    EXPECT_FALSE(frame->DockControlBar(&frame->bottom, CBRS_ALIGN_TOP));
    ASSERT_TRUE(frame->DockControlBar(&frame->bottom, CBRS_ALIGN_LEFT));
    const int leftWidth = frame->bottom.CalcFixedLayout(FALSE, FALSE).cx;
    // The column starts under the top bar and runs to the bottom edge, because the strip this bar
    // held there is free again.
    EXPECT_EQ(placed(frame->bottom), CRect(0, topHeight, leftWidth, client.bottom));
    EXPECT_EQ(placed(frame->pane), CRect(leftWidth, topHeight, client.right, client.bottom));
}

TEST_F(FramesTest, BarsDockedRightOfOthers_ShareTheirRow_AndAColumnStacksItsButtons) {
    frame->EnableDocking(CBRS_ALIGN_ANY);
    // A local object, so it is gone at the end of the test body, before TearDown destroys the
    // frame.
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
        // The bar docked just before gets its final place only in a layout, and without one the
        // rectangle read next would be out of date.
        frame->RecalcLayout();
        CRect r;
        reference.GetWindowRect(&r);
        const int width = r.Width();
        // Docking picks the row from where the rectangle lies. For the 110 wide top bar it starts
        // 108 from that bar's left edge, so it overlaps by 2 and counts as the same row.
        r.left += width - 2;
        r.right += width - 2;
        return frame->DockControlBar(&bar, CBRS_ALIGN_TOP, &r);
    };
    ASSERT_TRUE(frame->DockControlBar(&frame->top, CBRS_ALIGN_TOP, nullptr));
    ASSERT_TRUE(dockRightOf(frame->bottom, frame->top));
    ASSERT_TRUE(dockRightOf(third, frame->bottom));
    const CSize topSize = frame->top.CalcFixedLayout(FALSE, TRUE);
    const CSize bottomSize = frame->bottom.CalcFixedLayout(FALSE, TRUE);
    // That is 96 + 8 + 6 = 110.
    EXPECT_EQ(topSize.cx, 4 * 24 + 8 + 6) << "four buttons, a separator, the border";
    EXPECT_EQ(placed(frame->top), CRect(0, 0, topSize.cx, topSize.cy));
    // The bar starts exactly where the first one ends: the overlap of 2 used for docking is gone
    // after the layout.
    EXPECT_EQ(placed(frame->bottom), CRect(topSize.cx, 0, topSize.cx + bottomSize.cx, bottomSize.cy));
    EXPECT_EQ(placed(third).left, topSize.cx + bottomSize.cx);
    // One bar height above the pane shows that the three bars form a single row.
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
    // Bars at the top take the full width first, so the side column begins beneath them.
    EXPECT_EQ(column.top, topSize.cy);
    EXPECT_EQ(column.Width(), 24 + 6);
    EXPECT_EQ(placed(frame->pane).left, column.right);
}

// A bar that keeps its own size and records the layouts it is asked for.
class GripBar : public CControlBar {
public:
    // While floating, the bar accepts the length offered, as its height when LM_LENGTHY is set and
    // otherwise as its width. The test above 1 keeps special lengths such as -1 from being stored
    // as a size. Docked, it changes nothing.
    CSize CalcDynamicLayout(int length, DWORD mode) override {
        asked.push_back({length, mode});
        if (IsFloating() && length > 1) (mode & LM_LENGTHY ? size.cy : size.cx) = length;
        return size;
    }
    // The same size for either direction, so a docked bar takes whatever size it last had while
    // floating.
    CSize CalcFixedLayout(BOOL, BOOL) override { return size; }
    struct Ask {
        int length;
        DWORD mode;
    };
    // Kept in the order of the calls; the resize check relies on the last two entries.
    std::vector<Ask> asked;
    CSize size{60, 90};
};

TEST_F(FramesTest, AGripperBar_FloatsByDoubleClickOrDrag_InAnOwnedToolWindow_AndDocksAgain) {
    frame->EnableDocking(CBRS_ALIGN_ANY);
    GripBar bar;
    ASSERT_TRUE(bar.CreateEx(0, nullptr, "Tree", WS_CHILD | WS_VISIBLE, 0, 0, 60, 90, frame->m_hWnd, static_cast<HMENU>(500)));
    // The gripper is what allows floating by mouse, and the alignment names the side the bar
    // starts on.
    bar.SetBarStyle(CBRS_ALIGN_LEFT | CBRS_GRIPPER);
    // Left and bottom are both needed: the bar docks left at first and is dragged to the bottom at
    // the end.
    bar.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_BOTTOM);
    ASSERT_TRUE(frame->DockControlBar(&bar, CBRS_ALIGN_LEFT));
    auto placed = [&](CWnd& wnd) {
        CRect r;
        wnd.GetWindowRect(&r);
        frame->ScreenToClient(&r);
        return r;
    };
    const int paneLeft = placed(frame->pane).left;
    EXPECT_EQ(paneLeft, 60);

    // A double click floats it where it stood.
    CRect docked;
    // Kept in screen coordinates, because the floating window is top-level and its position is
    // compared directly.
    bar.GetWindowRect(&docked);
    bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
    ASSERT_TRUE(bar.IsFloating());
    CWnd* holder = bar.GetFloatingFrame();
    ASSERT_NE(holder, nullptr);
    CString caption;
    holder->GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "Tree");
    EXPECT_EQ(::GetParent(bar.m_hWnd), holder->m_hWnd);
    // The frame is the owner and not the parent: the window moves freely on the screen yet stays
    // above the frame.
    EXPECT_EQ(::GetWindow(holder->m_hWnd, GW_OWNER), frame->m_hWnd);
    EXPECT_TRUE(::GetWindowLongA(holder->m_hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(holder->GetStyle() & WS_VISIBLE);
    CRect outer, inner;
    holder->GetWindowRect(&outer);
    holder->GetClientRect(&inner);
    EXPECT_EQ(outer.left, docked.left);
    EXPECT_EQ(outer.top, docked.top);
    EXPECT_EQ(inner.Size(), CSize(60, 90)) << "the client area is the bar's size";
    // On floating, the bar is asked for its most recent width: the length is -1, and LM_MRUWIDTH
    // tells it to use its own.
    EXPECT_TRUE(std::any_of(bar.asked.begin(), bar.asked.end(),
                            [](const GripBar::Ask& a) { return a.length == -1 && a.mode == (LM_HORZ | LM_MRUWIDTH | LM_COMMIT); }));
    EXPECT_EQ(placed(frame->pane).left, 0) << "the side it left is the pane's again";

    // The floating window resized: the width, then the height, each committed.
    bar.asked.clear();
    holder->MoveWindow(outer.left, outer.top, outer.Width() + 40, outer.Height() + 30);
    // Guards the index size - 2 used below.
    ASSERT_GE(bar.asked.size(), 2u);
    // The border stays the same while the window grows by 40 and 30, so the client area goes from
    // 60 by 90 to 100 by 120.
    EXPECT_EQ(bar.asked[bar.asked.size() - 2].length, 100);
    EXPECT_EQ(bar.asked[bar.asked.size() - 2].mode, LM_HORZ | LM_COMMIT);
    EXPECT_EQ(bar.asked.back().length, 120);
    EXPECT_EQ(bar.asked.back().mode, LM_HORZ | LM_LENGTHY | LM_COMMIT);

    // Hidden and shown with its window.
    frame->ShowControlBar(&bar, FALSE, FALSE);
    EXPECT_FALSE(holder->GetStyle() & WS_VISIBLE);
    frame->ShowControlBar(&bar, TRUE, FALSE);
    EXPECT_TRUE(holder->GetStyle() & WS_VISIBLE);

    // A double click docks it again on the side it came from; the floating window goes.
    bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(::GetParent(bar.m_hWnd), frame->m_hWnd);
    EXPECT_EQ(placed(bar).left, 0);
    // The width is now 100 and no longer 60, since the bar kept the size it was given while
    // floating.
    EXPECT_EQ(placed(frame->pane).left, bar.size.cx);

    // Dragged: let go in the middle of the frame it floats, moved as far as the pointer; let go
    // near the frame's bottom edge it docks there.
    struct Drag {
        POINT to;  // the frame's client coordinates
        bool floats;
        // Read only in the case that docks, so the floating case leaves it 0.
        DWORD side;
    } drags[] = {{{200, 150}, true, 0}, {{200, 150}, false, CBRS_ALIGN_BOTTOM}};
    CRect client;
    frame->GetClientRect(&client);
    // The second target depends on the real client height, so the point written in the table is
    // replaced here, 10 above the bottom edge.
    drags[1].to = POINT{200, client.bottom - 10};
    for (const Drag& d : drags) {
        // The first drag leaves the bar floating; this docks it again so that the next drag starts
        // from a docked bar.
        if (bar.IsFloating()) bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
        CRect before;
        bar.GetWindowRect(&before);
        // The target is given in the frame's coordinates, but mouse messages carry the bar's own,
        // so it goes through screen coordinates.
        POINT to = d.to;
        ::ClientToScreen(frame->m_hWnd, &to);
        ::ScreenToClient(bar.m_hWnd, &to);
        // The press at (10, 10) is the point where the bar is held, and the pointer's distance
        // from there is how far the bar moves.
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
        ASSERT_EQ(bool(bar.IsFloating()), d.floats) << d.to.x << "," << d.to.y;
        if (d.floats) {
            CRect moved;
            bar.GetFloatingFrame()->GetWindowRect(&moved);
            // Letting go at x = 200 in the bar's coordinates, for example, moves the window 190 to
            // the right.
            EXPECT_EQ(moved.left, before.left + to.x - 10);
            EXPECT_EQ(moved.top, before.top + to.y - 10);
        } else {
            EXPECT_EQ(bar.GetBarStyle() & CBRS_ALIGN_ANY, d.side);
            // The newly docked bar gets the row nearer the pane, and the older one keeps the edge
            // of the frame.
            EXPECT_EQ(placed(bar).bottom, placed(frame->bottom).top) << "a row above the tool bar docked there before";
            EXPECT_EQ(placed(frame->pane).bottom, placed(bar).top);
        }
    }

    // Without a gripper a double click leaves a bar where it is.
    frame->top.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_FALSE(frame->top.IsFloating());
}

TEST_F(FramesTest, ToolBarSeparators_MakeRoomForLists_WhoseNotificationsReachTheFrame) {
    CToolBar& bar = frame->top;
    // For a separator the last argument is a width and not an image index, so it opens a gap 120
    // wide for the list box.
    ASSERT_TRUE(bar.SetButtonInfo(1, 310, TBBS_SEPARATOR, 120));
    CRect room;
    bar.GetItemRect(1, &room);
    EXPECT_EQ(room.Width(), 120);
    // The id 310 passed in is not reported back: a separator answers ID_SEPARATOR whatever it was
    // given.
    EXPECT_EQ(bar.GetItemID(1), ID_SEPARATOR);
    ASSERT_TRUE(bar.SetButtonInfo(1, 306, TBBS_BUTTON, 3));
    EXPECT_EQ(bar.GetItemID(1), 306u);
    EXPECT_EQ(bar.GetButtonState(1) & TBSTATE_ENABLED, static_cast<UINT>(TBSTATE_ENABLED));
    // Index 9 is past the five items, so the call reports failure, and the rectangle asked for
    // below comes back empty.
    EXPECT_FALSE(bar.SetButtonInfo(9, 306, TBBS_BUTTON, 0));
    CRect none;
    bar.GetItemRect(9, &none);
    EXPECT_TRUE(none.IsRectEmpty());

    int changes = 0;
    // Registered on the frame although the list is a child of the bar, so the bar has to pass the
    // notification up.
    frame->MapControlNotify(310, CBN_SELCHANGE, [&] { ++changes; });
    CComboBox list;
    ASSERT_TRUE(list.Create("ComboBox", nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 120, 200), &bar, 310));
    list.AddString("one");
    list.AddString("two");
    // Selecting by message does not raise CBN_SELCHANGE, which is why the notification is sent by
    // hand in the next step.
    list.SendMessage(CB_SETCURSEL, 1, 0);
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(310, CBN_SELCHANGE), static_cast<LPARAM>(list.m_hWnd));
    EXPECT_EQ(changes, 1);
}

TEST_F(FramesTest, ControlsWithCommandIds_FollowTheHandlersOfTheTargetGiven) {
    CWnd host;
    // A separate window without handlers of its own; the buttons in it use the ids BarFrame
    // handles.
    ASSERT_TRUE(host.CreateEx(0, nullptr, "tools", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0));
    HWND grid = CreateWindowExA(0, "Button", "Grid", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 50, 20, host.m_hWnd,
                                static_cast<HMENU>(300), 0, nullptr);
    HWND run = CreateWindowExA(0, "Button", "Run", WS_CHILD, 0, 20, 50, 20, host.m_hWnd, static_cast<HMENU>(301), 0, nullptr);
    HWND orphan = CreateWindowExA(0, "Button", "?", WS_CHILD, 0, 40, 50, 20, host.m_hWnd, static_cast<HMENU>(302), 0, nullptr);
    // The frame is the target asked for handlers, and TRUE also disables controls for which it has
    // none.
    host.UpdateDialogControls(frame, TRUE);
    EXPECT_EQ(SendMessageA(grid, BM_GETCHECK, 0, 0), 1);
    EXPECT_TRUE(IsWindowEnabled(run));
    EXPECT_FALSE(IsWindowEnabled(orphan));
    // FALSE leaves controls without a handler alone, so the disabled button stays disabled.
    host.UpdateDialogControls(frame, FALSE);
    EXPECT_FALSE(IsWindowEnabled(orphan)) << "left as it was";
}

// An application that stops once its first idle time has run.
class OneIdleApp : public CWinApp {
public:
    BOOL OnIdle(LONG count) override {
        // The base call has to run, because it brings the bars up to date, which is what the test
        // checks afterwards.
        CWinApp::OnIdle(count);
        ++idles;
        // Ends the message loop, and 5 comes back as the result of AfxWinMain. Without it the test
        // would wait for messages forever.
        PostQuitMessage(5);
        return FALSE;
    }
    int idles = 0;
};

TEST_F(FramesTest, MessageLoop_DispatchesThenUpdatesTheBarsWhenIdle) {
    OneIdleApp app;
    app.m_pMainWnd = frame;
    frame->allowDelete = true;
    // Posted and not sent, so the command waits in the queue until the loop takes it out.
    frame->PostMessage(WM_COMMAND, 301, 0);
    EXPECT_EQ(AfxWinMain(&app), 5);
    EXPECT_EQ(frame->runs, 1);
    EXPECT_EQ(app.idles, 1);
    // The test never updates the bars itself, so this state can only come from the idle pass.
    EXPECT_EQ(frame->top.GetButtonState(4), static_cast<UINT>(TBSTATE_ENABLED));
    EXPECT_EQ(frame->top.GetButtonState(3), 0u);
    // The fixture still has to destroy the frame in TearDown, so this local application lets go of
    // it before it ends.
    app.m_pMainWnd = nullptr;
}

}  // namespace

namespace {

// A window of the library's own class (the views of the simulation and the workflow among them)
// shows the arrow as the pointer moves over it: a busy pointer that a command before had left stayed
// on it while the program was idle.
TEST_F(FramesTest, OwnClassWindows_ShowTheArrowOverABusyPointer) {
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0));
    // Sets up the busy pointer an earlier command would have left behind.
    SetCursor(LoadCursorA(0, IDC_WAIT));
    // The last argument says the pointer is over the client area and that a mouse move caused the
    // message. A nonzero answer means the window has set the pointer itself.
    EXPECT_TRUE(SendMessageA(host.m_hWnd, WM_SETCURSOR, host.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    // Handles can be compared because loading a system pointer again returns the same shared
    // handle.
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_ARROW));
    host.DestroyWindow();
}

}  // namespace
