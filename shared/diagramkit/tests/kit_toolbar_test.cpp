// Tool bars, tool buttons and the scrolling pane driven with mouse and key messages under the
// offscreen platform: what each press reports to the bar's parent, the hover tips, the pictures of
// each state, scrolling by pages, and a grid of nodes and links rendered in the pane.
#include "kit_test_support.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_shapes.h"
#include "shared/diagramkit/kit_toolbar.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives tool bars, their buttons and a scroll pane with window messages and checks what is
// reported, what state is kept and which pixels are drawn. Two receivers append to one shared
// list: the host window's procedure notes message 1125, by which buttons join and leave the hover
// tips, and the view notes the private messages a bar sends to its parent. Each button state has a
// picture of one plain colour, so a single pixel tells which state is shown. Making a bar already
// reports four tips, so tests clear the list before the action they measure.
struct Report {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The list is a static because the window procedure has no fixture to reach. It outlives each
// test, so the fixture empties it at both ends; otherwise the tips of one test would be counted in
// the next.
std::vector<Report>& Reports() {
    static std::vector<Report> reports;
    return reports;
}

// The view under the bar: it hears what the bar reports.
class View : public CKitWindow {
public:
    View() : CKitWindow(nullptr, 0) {
        style = WS_CHILD | WS_VISIBLE;
        width = 400;
        height = 300;
    }
    // Bars report presses as 1224 and 1124, inside the range that kit windows hand to this method.
    // It notes them unfiltered, so an unexpected extra report makes the exact comparisons in the
    // tests fail.
    LRESULT OnPrivateMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override {
        Reports().push_back({message, wParam, lParam});
        return 0;
    }
};

// The frame and the host share this procedure, and both also get ordinary window messages. Only
// 1125 is noted, because the tests compare exact counts.
LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == 1125) Reports().push_back({m, wp, lp});
    return DefWindowProcA(w, m, wp, lp);
}

// The caller gets the bitmap and has to see that it is deleted; in these tests the bar takes it
// over. It must be selected out of the context before the context goes, or it would still be in
// use when handed on. The size, 26 by 20, is the size the button windows are expected to have.
HBITMAP Picture(COLORREF colour) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(26, 20, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, 26, 20};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

constexpr COLORREF kNormal = RGB(0, 0, 255), kPressed = RGB(255, 0, 0), kDisabled = RGB(0, 128, 0);

class KitToolBarTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
        Reports().clear();
        SetKitDefaultClassName("OruKitTest");
        WNDCLASSA wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = "KitTestHost";
        RegisterClassA(&wc);
        host_ = CreateWindowExA(0, "KitTestHost", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        frame_ = CreateWindowExA(0, "KitTestHost", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 420, 340, 0, 0, 0, nullptr);
        // TearDown does not delete this object: its window is a child of the frame, and a kit
        // object ends with its window.
        view_ = new View();
        view_->parentWindow = frame_;
        view_->CreateKitWindow();
    }
    void TearDown() override {
        // The frame goes first, while the host still exists, because buttons still under the view
        // report to the host as they leave the tips. The list is cleared after both for the same
        // reason.
        DestroyWindow(frame_);
        DestroyWindow(host_);
        Reports().clear();
        PlatformTest::TearDown();
    }
    // Each call makes three new bitmaps, indexed by state: 0 normal, 1 pressed, 2 disabled. No
    // picture is shared between buttons, so a bar of four holds twelve.
    KitButtonDescriptor button(uint8_t kind, int32_t x, int32_t id, int32_t tip) {
        KitButtonDescriptor d;
        d.kind = kind;
        d.x = x;
        d.bitmaps[0] = Picture(kNormal);
        d.bitmaps[1] = Picture(kPressed);
        d.bitmaps[2] = Picture(kDisabled);
        d.commandId = id;
        d.helpTextId = tip;
        d.hostWindow = host_;
        return d;
    }
    CKitToolBar* makeBar() {
        // The x positions are 26 apart, the width of a picture, so the buttons stand edge to edge:
        // 1, 27, 53 and 79, the last ending at 105. Indexes 0 and 2 are mode buttons, 1 and 3
        // command buttons; the tests rely on this order.
        const KitButtonDescriptor buttons[] = {button(KitModeButton, 1, 1, 520), button(KitCommandButton, 27, 11, 524),
                                               button(KitModeButton, 53, 7, 530), button(KitCommandButton, 79, 21, 554)};
        auto* bar = new CKitToolBar(view_, buttons, 4);
        bar->CreateKitWindow();
        bar->Show();
        return bar;
    }
    // SendMessageA returns only after the button has handled the message, so the reports can be
    // read right after a click. The point (5, 5) is in the button's own coordinates, well inside
    // its 26 by 20 pixels.
    static void Click(CKitToolButton* button) {
        SendMessageA(button->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageA(button->window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    static std::vector<UINT> Messages() {
        std::vector<UINT> out;
        for (const Report& r : Reports()) out.push_back(r.message);
        return out;
    }
    static COLORREF Shown(CKitToolButton* button) { return RenderWindowToImage(button->window).pixel(12, 10); }

    HWND host_ = 0;
    HWND frame_ = 0;
    View* view_ = nullptr;
};

TEST_F(KitToolBarTest, ButtonsJoinTheHoverTipsWhenMadeAndLeaveWhenGone) {
    CKitToolBar* bar = makeBar();
    ASSERT_EQ(Reports().size(), 4u);
    EXPECT_EQ(Reports()[0].message, 1125u);
    // A joining report carries the button's window in wParam and its tip id in lParam, in the
    // order of the descriptors.
    EXPECT_EQ(Reports()[0].wParam, static_cast<WPARAM>(bar->buttons[0]->window));
    EXPECT_EQ(Reports()[0].lParam, 520);
    EXPECT_EQ(Reports()[3].lParam, 554);
    EXPECT_EQ(bar->buttons[4], nullptr);
    RECT r{};
    GetWindowRect(bar->buttons[1]->window, &r);
    // GetWindowRect answers in screen coordinates, so the corner is converted to the bar's before
    // it is compared with the descriptor's x of 27.
    POINT at{r.left, r.top};
    ScreenToClient(bar->window, &at);
    EXPECT_EQ(at.x, 27);
    EXPECT_EQ(at.y, 1);
    EXPECT_EQ(r.right - r.left, 26);
    EXPECT_EQ(r.bottom - r.top, 20);
    Reports().clear();
    // Counted while the bar still holds its pictures, so that the drop measures only what
    // destroying its window gives back.
    const long gdiBefore = CountLiveHandles().gdiObjects;
    DestroyWindow(bar->window);
    ASSERT_EQ(Reports().size(), 4u);
    for (const Report& report : Reports()) {
        EXPECT_EQ(report.message, 1125u);
        // A tip id of 0 is how a button leaves the tips.
        EXPECT_EQ(report.lParam, 0);
    }
    EXPECT_EQ(CountLiveHandles().gdiObjects, gdiBefore - 12);  // each button's three pictures
}

// A bar that another takes the place of: its buttons leave the tips (so the tip of the button
// under the mouse goes) and join them again, once, when the bar comes back.
TEST_F(KitToolBarTest, AHiddenBarsButtonsLeaveTheTipsUntilItIsShownAgain) {
    CKitToolBar* bar = makeBar();
    const std::vector<int32_t> tips = {520, 524, 530, 554};
    // Compares the whole sequence of 1125 reports with one entry for each button in bar order: its
    // tip id when joined, 0 when it left. A missing, repeated or reordered report therefore fails;
    // other messages are left out.
    auto told = [&](bool joined) {
        std::vector<std::pair<WPARAM, LPARAM>> got, expected;
        for (const Report& r : Reports())
            if (r.message == 1125u) got.emplace_back(r.wParam, r.lParam);
        for (int i = 0; i < 4; ++i)
            expected.emplace_back(static_cast<WPARAM>(bar->buttons[i]->window), joined ? tips[static_cast<size_t>(i)] : 0);
        return got == expected;
    };
    Reports().clear();
    bar->Hide();
    EXPECT_TRUE(told(false));
    Reports().clear();
    bar->Hide();
    EXPECT_TRUE(Reports().empty()) << "hidden twice, told once";
    bar->Show();
    EXPECT_TRUE(told(true));
    Reports().clear();
    bar->Show();
    EXPECT_TRUE(Reports().empty()) << "shown twice, told once";
    DestroyWindow(bar->window);
}

// A bar whose window was never made (a view shown nowhere) gives its buttons' pictures back when
// it is deleted, as a bar with windows does when they go.
TEST_F(KitToolBarTest, ABarNeverShownGivesBackItsPicturesWhenDeleted) {
    KitButtonDescriptor buttons[] = {button(KitModeButton, 1, 1, 520), button(KitCommandButton, 27, 11, 524)};
    DeleteObject(buttons[1].bitmaps[2]);
    buttons[1].bitmaps[2] = buttons[1].bitmaps[1];  // a picture shared by two faces goes once
    // Counted after the swap: two buttons made six pictures and one was deleted, so five different
    // bitmaps remain and the count has to fall by exactly five.
    const long withPictures = CountLiveHandles().gdiObjects;
    auto* bar = new CKitToolBar(view_, buttons, 2);
    delete bar;
    EXPECT_EQ(CountLiveHandles().gdiObjects, withPictures - 5);
}

TEST_F(KitToolBarTest, ACommandButton_Reports1224WithItsIdAndSpringsBack) {
    CKitToolBar* bar = makeBar();
    Reports().clear();
    CKitToolButton* print = bar->buttons[3];
    SendMessageA(print->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(print->state, KitButtonPressed);
    // The button captures the mouse while it is held, so it also hears a release outside its
    // window. The capture has to be gone after the release.
    EXPECT_EQ(GetCapture(), print->window);
    EXPECT_EQ(Shown(print), kPressed);
    SendMessageA(print->window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // The whole click gives one report, with the command id in wParam: 21 for the button at index
    // 3.
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].message, 1224u);
    EXPECT_EQ(Reports()[0].wParam, 21u);
    EXPECT_EQ(Reports()[0].lParam, 0);
    EXPECT_EQ(print->state, KitButtonNormal);
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(Shown(print), kNormal);
}

TEST_F(KitToolBarTest, ModeButtons_AreExclusiveAndReport1124OnlyOnAChange) {
    CKitToolBar* bar = makeBar();
    Reports().clear();
    CKitToolButton* hand = bar->buttons[0];
    CKitToolButton* other = bar->buttons[2];
    Click(hand);
    EXPECT_EQ(Messages(), (std::vector<UINT>{1124}));
    EXPECT_EQ(Reports()[0].wParam, 1u);
    EXPECT_EQ(bar->currentModeButton, hand);
    EXPECT_EQ(hand->state, KitButtonPressed);
    Reports().clear();
    // A second click on the current mode is silent and leaves the button down; unlike a command
    // button, it does not spring back.
    Click(hand);  // the current mode again
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(hand->state, KitButtonPressed);
    Click(other);
    // Changing the mode gives a single report, for the button that goes down. The one that comes
    // up (id 1) changes state and picture without a report of its own.
    EXPECT_EQ(Messages(), (std::vector<UINT>{1124}));
    EXPECT_EQ(Reports()[0].wParam, 7u);
    EXPECT_EQ(hand->state, KitButtonNormal);
    EXPECT_EQ(Shown(hand), kNormal);
    EXPECT_EQ(Shown(other), kPressed);
}

TEST_F(KitToolBarTest, ADisabledButton_IgnoresTheMouse) {
    CKitToolBar* bar = makeBar();
    Reports().clear();
    // The argument is the button's index in the bar, not its command id: index 1 is the button
    // with id 11.
    bar->SetButtonState(1, KitButtonDisabled);
    CKitToolButton* reduce = bar->buttons[1];
    EXPECT_EQ(Shown(reduce), kDisabled);
    Click(reduce);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(reduce->state, KitButtonDisabled);
    EXPECT_EQ(GetCapture(), 0u);
    // Called directly because a disabled button takes no capture. Even with the mouse button held
    // and the pointer inside, the state must stay disabled.
    reduce->TrackMouse(MK_LBUTTON, POINT{5, 5});
    EXPECT_EQ(reduce->state, KitButtonDisabled);
}

TEST_F(KitToolBarTest, PressingById_PressesTheFirstButtonWithThatId) {
    CKitToolBar* bar = makeBar();
    Reports().clear();
    // No button has id 99, so nothing is pressed and nothing reported. The two ids after it exist
    // and give the report of their kind: 1224 for the command button, 1124 for the mode button.
    PressToolButtonById(bar, 99);
    EXPECT_TRUE(Reports().empty());
    PressToolButtonById(bar, 11);
    PressToolButtonById(bar, 1);
    EXPECT_EQ(Messages(), (std::vector<UINT>{1224, 1124}));
    EXPECT_EQ(bar->currentModeButton, bar->buttons[0]);
}

TEST_F(KitToolBarTest, MouseTracking_FollowsThePointerWhileTheButtonIsDown) {
    CKitToolBar* bar = makeBar();
    CKitToolButton* button = bar->buttons[1];
    SendMessageA(button->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // x 40 lies beyond the button's 26 pixels, so it comes up but goes on tracking: moving back to
    // (4, 4) presses it again.
    button->TrackMouse(MK_LBUTTON, POINT{40, 5});
    EXPECT_EQ(button->state, KitButtonNormal);
    button->TrackMouse(MK_LBUTTON, POINT{4, 4});
    EXPECT_EQ(button->state, KitButtonPressed);
    // No mouse button is held any more, although no release message came. Tracking must end here
    // too and give up the capture, even with the pointer inside.
    button->TrackMouse(0, POINT{4, 4});
    EXPECT_EQ(button->state, KitButtonNormal);
    EXPECT_FALSE(button->tracking);
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(KitToolBarTest, TheBar_Is22PixelsOfLightGreyAndRemembersItsSixthButton) {
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    CKitToolBar* bar = makeBar();
    EXPECT_EQ(bar->width, screen);
    EXPECT_EQ(bar->height, 22);
    const RenderedImage image = RenderWindowToImage(bar->window);
    // x 200 is to the right of the last button, which ends at 105, so the bar's own background
    // shows there.
    EXPECT_EQ(image.pixel(200, 10), RGB(192, 192, 192));
    EXPECT_EQ(image.pixel(10, 10), kNormal);  // the first button's picture
    bar->SetButtonState(5, KitButtonDisabled);  // no such button: nothing remembered
    EXPECT_EQ(bar->rememberedState, 0);
    bar->HideButton(3);
    EXPECT_FALSE(IsWindowVisible(bar->buttons[3]->window));
    bar->Hide();
    EXPECT_FALSE(IsWindowVisible(bar->window));
}

TEST_F(KitToolBarTest, TheScrollPane_ScrollsAPageRightOnEndAndNotOnAThumbDrag) {
    auto* pane = new CKitScrollPane(view_, view_, 0, 22, 300, 200);
    pane->CreateKitWindow();
    pane->Show();
    ASSERT_NE(pane->window, 0u);
    EXPECT_EQ(pane->scroller->horizontalUnit, 80);
    EXPECT_EQ(pane->scroller->horizontalMaximum, 1000);
    int minimum = -1, maximum = -1;
    GetScrollRange(pane->window, SB_HORZ, &minimum, &maximum);
    EXPECT_EQ(maximum, 1000);
    SendMessageA(pane->window, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(pane->scroller->horizontalPosition, 5);
    // The high word, 40, is where the thumb was dragged to; the position must stay at the 5 that
    // End gave.
    SendMessageA(pane->window, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40), 0);
    EXPECT_EQ(pane->scroller->horizontalPosition, 5);
    SendMessageA(pane->window, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(pane->scroller->verticalPosition, 1);
    MoveKitWindow(pane, 10, 30, 250, 150);
    RECT client{};
    GetClientRect(pane->window, &client);
    // Only an upper bound, because the window's scroll bars may take part of the 250 pixels.
    EXPECT_LE(client.right, 250);
}

TEST_F(KitToolBarTest, AGridOfThreeNodesAndTwoLinks_RendersItsNodesAndArrows) {
    // The grid, shapes and elements live on the stack and point to each other, so each is declared
    // after what it uses. The pane's window is destroyed at the end of the test while they all
    // still exist.
    TestOwner owner;
    CRectShape box;
    CEllipseShape round;
    KitGridSettings settings;
    settings.cellSize = 60;
    HPEN gridPen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    settings.gridPen = gridPen;
    CKitGrid grid(&owner, settings);
    FilledElement start(&owner, &round, RGB(255, 255, 0)), task(&owner, &box, RGB(0, 255, 255)),
        end(&owner, &box, RGB(255, 0, 255));
    // Cells are given as row, column. With 60 pixels to a cell, row 0 and column 2 has its centre
    // at (150, 30), and row 2 and column 3 at (210, 150). A node fills the middle half, so the
    // first spans 15 to 45 in both directions.
    CKitCell* a = grid.AddCell(0, 0, &start);
    CKitCell* b = grid.AddCell(0, 2, &task);
    CKitCell* c = grid.AddCell(2, 3, &end);
    CKitLinkElement ab(&owner, &start, &task, RGB(0, 0, 255), 0), bc(&owner, &task, &end, RGB(255, 0, 0), 0);
    grid.AddLink(&ab, a, b);
    CKitLink* bent = grid.AddLink(&bc, b, c);
    grid.RouteAllLinks();
    // Set after the routing, in units of columns: 2.9 times 60 is x 174, between the right edge of
    // the second node at 165 and the left edge of the third at 195.
    bent->bendColumn = 2.9f;

    auto* pane = new CKitScrollPane(view_, view_, 0, 0, 320, 240);
    pane->CreateKitWindow();
    pane->SetContent(&grid);
    pane->Show();
    const RenderedImage image = RenderWindowToImage(pane->window);
    // Nodes: the middle half of their cells, in their own colours.
    EXPECT_EQ(image.pixel(30, 30), RGB(255, 255, 0));
    EXPECT_EQ(image.pixel(150, 30), RGB(0, 255, 255));
    EXPECT_EQ(image.pixel(210, 150), RGB(255, 0, 255));
    // The straight link from (45, 30) to (135, 30) and its head filled at the end.
    EXPECT_EQ(image.pixel(90, 30), RGB(0, 0, 255));
    EXPECT_EQ(image.pixel(133, 29), RGB(0, 0, 255));
    EXPECT_EQ(image.pixel(90, 40), RGB(255, 255, 255));
    // The bent link: down the bend column (x 174) to the target row, then its head.
    EXPECT_EQ(image.pixel(174, 90), RGB(255, 0, 0));
    EXPECT_EQ(image.pixel(193, 150), RGB(255, 0, 0));
    EXPECT_EQ(image.pixel(100, 60), RGB(192, 192, 192));  // a grid line
    EXPECT_GT(image.count(RECT{189, 140, 196, 160}, RGB(255, 0, 0)), 4);
    if (std::getenv("PROCYRA_SCREENSHOTS")) image.savePng("kit_grid.png");
    DestroyWindow(pane->window);
    // The grid's settings still refer to this pen, so it goes only after the pane that draws the
    // grid.
    DeleteObject(gridPen);
}

}  // namespace
