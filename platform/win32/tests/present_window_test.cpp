// Shown windows as widgets: where top-level and child widgets go (one widget per window), the window
// system's resizing, closing and activation coming back as messages (the window may refuse to
// close; activation settles), scroll bars on screen and the messages of their use, the caret and
// the scrolling of a window's pixels.
#include "gdi/window_surface.h"
#include "platform/win32/caret.h"
#include "platform/win32/gdi.h"
#include "platform/win32/scroll.h"
#include "platform/win32/test_reset.h"
#include "present_fixture.h"
#include "user/caret_internal.h"

#include <QImage>
#include <QMenuBar>
#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <string>

namespace {

class Presentation : public PresentTest {};

QScrollBar* BarOf(HWND hwnd, Qt::Orientation o) {
    for (QScrollBar* sb : win32::WidgetOf(hwnd)->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (sb->orientation() == o && sb->isVisibleTo(win32::WidgetOf(hwnd))) return sb;
    return nullptr;
}

TEST_F(Presentation, TopLevelWidgetCoversTheClientArea_ChildWidgetsSitAtTheirPlaceInIt) {
    HWND top = Shown("top");
    HWND child = rec().create("child", WS_CHILD | WS_VISIBLE | WS_BORDER, top, 3);
    MoveWindow(child, 5, 6, 50, 40, TRUE);
    HWND hidden = rec().create("hidden", WS_CHILD, top, 4);
    Pump();
    QWidget* w = win32::WidgetOf(top);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "top");
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    EXPECT_EQ(w->geometry(), QRect(origin.x, origin.y, 292, 173)) << "300x200 less the frame and caption";
    QWidget* c = win32::WidgetOf(child);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->parentWidget(), win32::ClientWidgetOf(top));
    EXPECT_EQ(c->geometry(), QRect(5, 6, 50, 40));
    EXPECT_EQ(win32::ClientWidgetOf(child)->geometry(), QRect(1, 1, 48, 38)) << "inside its border";
    EXPECT_EQ(win32::WidgetOf(hidden), nullptr) << "a window never shown has no widget";
    ShowWindow(hidden, SW_SHOW);
    EXPECT_NE(win32::WidgetOf(hidden), nullptr);
    SetWindowTextA(top, "renamed");
    EXPECT_EQ(w->windowTitle(), "renamed");
    ShowWindow(child, SW_HIDE);
    EXPECT_FALSE(c->isVisible());
}

// A shown child moved to another window (SetParent) is shown there, at its place in the new
// parent's client area, with its own children; the old parent no longer holds its widget.
TEST_F(Presentation, AChildMovedToAnotherParent_IsShownInTheNewParentsClientArea) {
    HWND first = Shown("first");
    HWND second = Shown("second");
    HWND child = rec().create("child", WS_CHILD | WS_VISIBLE, first, 3);
    HWND inner = rec().create("inner", WS_CHILD | WS_VISIBLE, child, 4);
    MoveWindow(child, 5, 6, 50, 40, TRUE);
    Pump();
    ASSERT_NE(win32::WidgetOf(child), nullptr);
    ASSERT_EQ(win32::WidgetOf(child)->parentWidget(), win32::ClientWidgetOf(first));
    SetParent(child, second);
    MoveWindow(child, 7, 8, 50, 40, TRUE);
    Pump();
    QWidget* moved = win32::WidgetOf(child);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->parentWidget(), win32::ClientWidgetOf(second));
    EXPECT_TRUE(moved->isVisible());
    EXPECT_EQ(moved->geometry(), QRect(7, 8, 50, 40));
    ASSERT_NE(win32::WidgetOf(inner), nullptr);
    EXPECT_EQ(win32::WidgetOf(inner)->parentWidget(), win32::ClientWidgetOf(child));
    EXPECT_TRUE(win32::WidgetOf(inner)->isVisible());
}

// A visible child created in a parent that has no widgets yet: the parent's are made first, with
// the child's among them, and the child must not get a second widget besides.
TEST_F(Presentation, VisibleChildOfAParentWithoutWidgets_GetsOneWidget_WhichHidesWithTheChild) {
    HWND top = rec().create("not shown yet");
    HWND child = rec().create("child", WS_CHILD | WS_VISIBLE, top, 3);
    Pump();
    QWidget* client = win32::ClientWidgetOf(top);
    ASSERT_NE(client, nullptr);
    QList<QWidget*> widgets = client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(widgets.size(), 1);
    EXPECT_EQ(widgets[0], win32::WidgetOf(child));
    ShowWindow(child, SW_HIDE);
    EXPECT_FALSE(widgets[0]->isVisibleTo(client)) << "no second widget stays behind on screen";
}

TEST_F(Presentation, WindowSystemResize_GivesWmSizeWithTheNewClientSize) {
    HWND top = Shown("sized");
    rec().clear();
    win32::WidgetOf(top)->resize(400, 300);
    Pump();
    auto sizes = rec().seen({WM_SIZE});
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(LOWORD(sizes.back().lParam), 400);
    EXPECT_EQ(HIWORD(sizes.back().lParam), 300);
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.right - r.left, 408);
    EXPECT_EQ(r.bottom - r.top, 327);
    rec().clear();
    QWidget* w = win32::WidgetOf(top);
    w->move(100, 120);
    Pump();
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, w->geometry().left() - 4) << "the frame lies outside the widget";
    EXPECT_EQ(r.top, w->geometry().top() - 23);
    EXPECT_FALSE(rec().seen({WM_MOVE}).empty());
}

// A top-level window whose procedure answers WM_NCPAINT itself paints its frame: it is shown as one
// surface of the whole window, which its window DC draws on, painted when shown and when resized; a
// window that leaves WM_NCPAINT to the default procedure keeps the window system's frame.
TEST_F(Presentation, AWindowPaintingItsOwnFrame_IsOneSurfaceWithTheFrameItDrew_AndPaintsItAgainWhenResized) {
    const COLORREF frame = RGB(200, 0, 0);
    int framePaints = 0;
    rec().handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m != WM_NCPAINT) return -2;
        char title[16] = "";
        GetWindowTextA(h, title, sizeof title);
        if (std::string(title) != "own") return -2;
        ++framePaints;
        RECT r{};
        GetWindowRect(h, &r);
        HDC dc = GetWindowDC(h);
        HBRUSH brush = CreateSolidBrush(frame);
        RECT all{0, 0, r.right - r.left, r.bottom - r.top};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(h, dc);
        return 0;
    };
    HWND own = Shown("own", WS_POPUP | WS_CAPTION | WS_SYSMENU);
    HWND plain = Shown("plain", WS_POPUP | WS_CAPTION | WS_SYSMENU);
    RECT r{};
    GetWindowRect(own, &r);
    QWidget* w = win32::WidgetOf(own);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)) << "the whole window";
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_GE(framePaints, 1);
    RenderedImage shown = GrabWindowToImage(own);
    ASSERT_EQ(shown.width(), 300);
    ASSERT_EQ(shown.height(), 200);
    const POINT corners[] = {{0, 0}, {299, 0}, {0, 199}, {299, 199}};
    for (const POINT& p : corners) EXPECT_EQ(shown.pixel(p.x, p.y), frame) << p.x << "," << p.y;

    framePaints = 0;
    MoveWindow(own, r.left, r.top, 340, 230, TRUE);
    Pump();
    EXPECT_EQ(framePaints, 1) << "resized, the frame is painted again";
    shown = GrabWindowToImage(own);
    ASSERT_EQ(shown.width(), 340);
    EXPECT_EQ(shown.pixel(339, 229), frame) << "the new corner";

    QWidget* p = win32::WidgetOf(plain);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->windowFlags() & Qt::FramelessWindowHint) << "the window system's frame";
    POINT origin{0, 0};
    ClientToScreen(plain, &origin);
    EXPECT_EQ(p->geometry().topLeft(), QPoint(origin.x, origin.y)) << "the widget covers the client area only";
    rec().handler = nullptr;
}

// A DC of GetDCEx without DCX_CLIPCHILDREN reaches over the children, as a tracking line must: an
// inverting block or line crosses a painted child and a standard control alike, shows where the
// window's own DCs cannot reach, stays while the children paint, and the same drawing again
// takes it away. With DCX_CLIPCHILDREN the window's own surface is all it reaches.
TEST_F(Presentation, ADcOverTheChildren_InvertsAcrossThem_AndTheSecondInversionRestores) {
    HWND top = Shown("top");
    HWND child = rec().create("child", WS_CHILD | WS_VISIBLE, top, 3);
    MoveWindow(child, 20, 20, 100, 80, TRUE);
    HWND button = CreateWindowExA(0, "Button", "Push", WS_CHILD | WS_VISIBLE, 150, 20, 80, 60, top,
                                  static_cast<HMENU>(4), 0, nullptr);
    Pump();
    auto fill = [](HWND h, COLORREF colour) {
        RECT r{};
        GetClientRect(h, &r);
        HDC dc = GetDC(h);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(h, dc);
    };
    fill(top, RGB(255, 255, 255));
    fill(child, RGB(255, 0, 0));
    const RenderedImage before = GrabWindowToImage(top);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.pixel(60, 60), RGB(255, 0, 0)) << "the child";
    auto invert = [](COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); };
    auto differing = [](const RenderedImage& a, const RenderedImage& b) {
        int n = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    const int across = before.height();
    struct Case {
        const char* what;
        std::function<void(HDC)> draw;
        int x;  // the inverted column
    } cases[] = {
        {"PatBlt DSTINVERT", [&](HDC dc) { PatBlt(dc, 60, 0, 2, across, DSTINVERT); }, 60},
        {"R2_NOT line",
         [&](HDC dc) {
             SetROP2(dc, R2_NOT);
             MoveToEx(dc, 190, 0, nullptr);
             LineTo(dc, 190, across);
         },
         190},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        HDC dc = GetDCEx(top, 0, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
        ASSERT_NE(dc, 0u);
        k.draw(dc);
        ReleaseDC(top, dc);
        Pump();
        RenderedImage shown = GrabWindowToImage(top);
        const int rows[] = {5, 60, across - 3};  // over the window, over a child, below the children
        for (int y : rows) EXPECT_EQ(shown.pixel(k.x, y), invert(before.pixel(k.x, y))) << "inverted at " << k.x << "," << y;
        EXPECT_EQ(shown.pixel(k.x - 3, 60), before.pixel(k.x - 3, 60)) << "beside the line";
        EXPECT_EQ(differing(before, shown), (k.x == 60 ? 2 : 1) * across) << "the line and nothing else";
        EXPECT_EQ(RenderWindowToImage(top).pixel(k.x, 5), RGB(0, 0, 0)) << "composed headless too";
        fill(child, RGB(255, 0, 0));
        fill(top, RGB(255, 255, 255));
        EXPECT_EQ(GrabWindowToImage(top).pixel(k.x, 60), invert(before.pixel(k.x, 60))) << "what paints below stays under it";
        dc = GetDCEx(top, 0, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
        k.draw(dc);
        ReleaseDC(top, dc);
        Pump();
        EXPECT_EQ(differing(before, GrabWindowToImage(top)), 0) << "the second inversion restores";
    }
    HDC own = GetDCEx(top, 0, DCX_CACHE | DCX_CLIPCHILDREN);
    PatBlt(own, 60, 0, 2, across, DSTINVERT);
    ReleaseDC(top, own);
    Pump();
    const RenderedImage clipped = GrabWindowToImage(top);
    EXPECT_EQ(clipped.pixel(60, 5), RGB(0, 0, 0)) << "the window's own pixels";
    EXPECT_EQ(clipped.pixel(60, 60), RGB(255, 0, 0)) << "not over the child";
    HRGN region = CreateRectRgn(0, 0, 5, 5);
    EXPECT_EQ(GetDCEx(top, region, DCX_INTERSECTRGN), 0u) << "no clip region taken";
    DeleteObject(region);
    DestroyWindow(button);
}

TEST_F(Presentation, CloseButton_AsksTheWindow_WhichMayRefuse) {
    HWND top = Shown("closing");
    bool refuse = true;
    rec().handler = [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT { return m == WM_CLOSE && refuse ? 0 : -2; };
    QPointer<QWidget> w = win32::WidgetOf(top);
    rec().clear();
    w->close();
    auto sys = rec().seen({WM_SYSCOMMAND, WM_CLOSE});
    ASSERT_EQ(sys.size(), 2u);
    EXPECT_EQ(sys[0].wParam, SC_CLOSE);
    EXPECT_EQ(sys[1].message, static_cast<UINT>(WM_CLOSE));
    EXPECT_TRUE(IsWindow(top));
    EXPECT_TRUE(w->isVisible()) << "refused: the window stays on screen";
    refuse = false;
    w->close();
    EXPECT_FALSE(IsWindow(top));
    Pump();
    EXPECT_FALSE(w);
    rec().handler = nullptr;
}

TEST_F(Presentation, ScrollBars_ShowTheStateAndTurnUseIntoScrollMessages) {
    HWND top = Shown("scrolled", WS_OVERLAPPEDWINDOW | WS_VSCROLL);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = 99;
    info.nPage = 10;
    info.nPos = 20;
    SetScrollInfo(top, SB_VERT, &info, TRUE);
    QScrollBar* sb = BarOf(top, Qt::Vertical);
    ASSERT_NE(sb, nullptr);
    EXPECT_EQ(sb->minimum(), 0);
    EXPECT_EQ(sb->maximum(), 90);
    EXPECT_EQ(sb->pageStep(), 10);
    EXPECT_EQ(sb->value(), 20);
    EXPECT_EQ(BarOf(top, Qt::Horizontal), nullptr);

    rec().clear();
    sb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    sb->triggerAction(QAbstractSlider::SliderPageStepSub);
    auto msgs = rec().seen({WM_VSCROLL});
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(LOWORD(msgs[0].wParam), SB_LINEDOWN);
    EXPECT_EQ(LOWORD(msgs[1].wParam), SB_PAGEUP);
    EXPECT_EQ(msgs[0].lParam, 0);
    EXPECT_EQ(sb->value(), 20) << "the thumb waits for the window to move it";

    rec().clear();
    sb->setSliderDown(true);
    sb->setSliderPosition(57);
    SCROLLINFO track;
    track.fMask = SIF_TRACKPOS | SIF_POS;
    GetScrollInfo(top, SB_VERT, &track);
    EXPECT_EQ(track.nTrackPos, 57);
    EXPECT_EQ(track.nPos, 20);
    rec().handler = [&](HWND h, UINT m, WPARAM w, LPARAM) -> LRESULT {
        if (m == WM_VSCROLL && LOWORD(w) == SB_THUMBPOSITION) SetScrollPos(h, SB_VERT, HIWORD(w), TRUE);
        return -2;
    };
    sb->setSliderDown(false);
    rec().handler = nullptr;
    msgs = rec().seen({WM_VSCROLL});
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].wParam, MAKEWPARAM(SB_THUMBTRACK, 57));
    EXPECT_EQ(msgs[1].wParam, MAKEWPARAM(SB_THUMBPOSITION, 57));
    EXPECT_EQ(msgs[2].wParam, MAKEWPARAM(SB_ENDSCROLL, 0));
    EXPECT_EQ(sb->value(), 57);

    SetScrollRange(top, SB_VERT, 0, 0, TRUE);
    EXPECT_EQ(BarOf(top, Qt::Vertical), nullptr) << "a range with nothing to scroll hides the bar";
    RECT client;
    GetClientRect(top, &client);
    EXPECT_EQ(win32::ClientWidgetOf(top)->width(), client.right);
}

TEST_F(Presentation, ScrollWindowEx_MovesThePixelsAndReportsWhatWasUncovered) {
    HWND top = Shown("pixels");
    QImage* surface = win32::WindowSurface(top);
    if (!surface) GTEST_SKIP() << "no window surfaces in this build";
    surface->fill(Qt::white);
    for (int x = 0; x < surface->width(); ++x) surface->setPixel(x, 30, qRgb(255, 0, 0));
    RECT uncovered;
    int kind = ScrollWindowEx(top, 0, -10, nullptr, nullptr, 0, &uncovered, 0);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(QColor(surface->pixel(5, 20)), QColor(255, 0, 0));
    RECT client;
    GetClientRect(top, &client);
    EXPECT_EQ(uncovered.top, client.bottom - 10);
    EXPECT_EQ(uncovered.bottom, client.bottom);
    EXPECT_EQ(ScrollWindowEx(top, 5, 5, nullptr, nullptr, 0, &uncovered, 0), 3) << "two strips uncovered";
}

TEST_F(Presentation, Caret_DrawnOverTheClientWithoutTouchingTheSurface) {
    HWND top = Shown("caret");
    SetFocus(top);
    CreateCaret(top, 0, 3, 12);
    SetCaretPos(10, 10);
    ShowCaret(top);
    QWidget* client = win32::ClientWidgetOf(top);
    QImage shot = client->grab().toImage();
    QImage* surface = win32::WindowSurface(top);
    if (surface) {
        EXPECT_NE(QColor(shot.pixel(11, 15)), QColor(surface->pixel(11, 15))) << "inverted on screen";
        EXPECT_EQ(surface->pixel(11, 15), surface->pixel(40, 40)) << "the surface keeps its pixels";
    }
    HideCaret(top);
    QImage after = client->grab().toImage();
    EXPECT_EQ(after.pixel(11, 15), after.pixel(40, 40));
    DestroyCaret();
}

// Two windows shown in turn before the window system has answered the first activation: its late
// answer must not start the two taking the activation from each other for ever.
TEST_F(Presentation, WindowsActivatedInTurn_ActivationSettlesOnTheLastOne) {
    struct Case {
        const char* name;
        bool owned;
    } cases[] = {{"owned window", true}, {"unowned window", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND frame = rec().create("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        // Should the activation run away, disabling the frame stops it so that the test fails
        // instead of hanging.
        int activations = 0;
        bool runaway = false;
        rec().handler = [&](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
            if (m == WM_ACTIVATE && LOWORD(w) != WA_INACTIVE && ++activations > 100 && !runaway) {
                runaway = true;
                EnableWindow(frame, FALSE);
            }
            return -2;
        };
        HWND second = CreateWindowExA(0, "Recorder", "second", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 50, 200, 100,
                                      c.owned ? frame : 0, 0, 0, nullptr);
        for (int round = 0; round < 20; ++round) Pump();
        EXPECT_FALSE(runaway) << "the two windows kept taking the activation from each other";
        EnableWindow(frame, TRUE);
        rec().clear();
        Pump();
        Pump();
        EXPECT_TRUE(rec().seen({WM_ACTIVATE, WM_NCACTIVATE}).empty()) << "the activation no longer changes hands";
        EXPECT_EQ(GetActiveWindow(), second);
        EXPECT_EQ(QApplication::activeWindow(), win32::WidgetOf(second));
        rec().handler = nullptr;
        DestroyWindow(second);
        DestroyWindow(frame);
        Pump();
    }
}

// A dialog ended before the window system answered its activation (a double click in a chooser that
// the first click ends): the late answer does not activate the hidden window again, which would take
// the keyboard into it from the window the program gave it to.
TEST_F(Presentation, AWindowHiddenBeforeTheWindowSystemActivatedIt_StaysInactive) {
    HWND frame = rec().create("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    for (int round = 0; round < 3; ++round) Pump();
    HWND dialog = CreateWindowExA(0, "Recorder", "dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 50, 200, 100, frame,
                                  0, 0, nullptr);
    ASSERT_EQ(GetActiveWindow(), dialog);
    ShowWindow(dialog, SW_HIDE);
    SetActiveWindow(frame);
    SetFocus(frame);
    rec().clear();
    for (int round = 0; round < 5; ++round) Pump();
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_EQ(GetFocus(), frame);
    EXPECT_TRUE(rec().seen({WM_ACTIVATE}).empty());
    DestroyWindow(dialog);
    DestroyWindow(frame);
    Pump();
}

// The window system brings forward a dialog greyed by the question it owns (a click on it, or its
// own activation answered late): the question takes the activation and stays in front of it.
TEST_F(Presentation, AGreyedDialogTheWindowSystemActivates_HandsTheActivationToItsQuestion) {
    HWND dialog = rec().create("choice", WS_POPUP | WS_CAPTION | WS_VISIBLE);
    for (int round = 0; round < 3; ++round) Pump();
    HWND question = CreateWindowExA(0, "Recorder", "question", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 50, 200, 100,
                                    dialog, 0, 0, nullptr);
    EnableWindow(dialog, FALSE);
    for (int round = 0; round < 3; ++round) Pump();
    ASSERT_EQ(GetActiveWindow(), question);
    win32::WidgetOf(dialog)->activateWindow();
    for (int round = 0; round < 5; ++round) Pump();
    EXPECT_EQ(GetActiveWindow(), question);
    EXPECT_EQ(QApplication::activeWindow(), win32::WidgetOf(question));
    DestroyWindow(question);
    EnableWindow(dialog, TRUE);
    DestroyWindow(dialog);
    Pump();
}

// The program's active window behind another program's window (the window system activated that one):
// SetForegroundWindow brings it back to the front and activates it at the window system too.
TEST_F(Presentation, SetForegroundWindow_OfTheActiveWindowBehindAnother_ActivatesItAgain) {
    HWND frame = rec().create("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    for (int round = 0; round < 3; ++round) Pump();
    ASSERT_EQ(QApplication::activeWindow(), win32::WidgetOf(frame));
    QWidget other;  // another program's window, as the window system sees it
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    for (int round = 0; round < 3; ++round) Pump();
    ASSERT_EQ(QApplication::activeWindow(), &other);
    EXPECT_TRUE(SetForegroundWindow(frame));
    for (int round = 0; round < 3; ++round) Pump();
    EXPECT_EQ(QApplication::activeWindow(), win32::WidgetOf(frame));
    EXPECT_EQ(GetActiveWindow(), frame);
    other.hide();
    DestroyWindow(frame);
    Pump();
}

// A case ends with a shown window whose activation the window system has not answered yet; the reset
// between cases destroys it and the next case's first window takes its handle again. Nothing of
// the old window may reach the new one: a hidden window is never activated by the window system.
TEST_F(Presentation, ResetBetweenCases_LeavesNothingOfTheShownWindowsForTheNextCasesWindows) {
    HWND shown = rec().create("shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    PlatformResetForTests();
    WindowRecorder next;
    HWND hidden = next.create("hidden");
    ASSERT_EQ(hidden, shown) << "the next case's first window takes the same handle";
    next.clear();
    Pump();
    EXPECT_TRUE(next.seen({WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}).empty());
    EXPECT_EQ(GetActiveWindow(), 0u);
    EXPECT_EQ(GetFocus(), 0u);
}

TEST_F(Presentation, SessionEnd_EveryWindowAsked_OneRefusalKeepsTheSessionForAll) {
    HWND a = Shown("a");
    HWND b = Shown("b");
    HWND refuser = 0;
    rec().handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
        return m == WM_QUERYENDSESSION && h == refuser ? FALSE : -2;
    };
    rec().clear();
    EXPECT_TRUE(win32::QueryEndSession());
    auto ends = rec().seen({WM_ENDSESSION});
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(rec().seen({WM_QUERYENDSESSION}).size(), 2u);

    refuser = b;
    rec().clear();
    EXPECT_FALSE(win32::QueryEndSession());
    ends = rec().seen({WM_ENDSESSION});
    ASSERT_FALSE(ends.empty());
    for (const auto& e : ends) EXPECT_EQ(e.wParam, static_cast<WPARAM>(FALSE));
    EXPECT_TRUE(IsWindow(a) && IsWindow(b));
    rec().handler = nullptr;
}

}  // namespace
