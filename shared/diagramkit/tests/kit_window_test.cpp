// Kit windows driven with messages: creation under a parent and the library's class name, the
// object reached through window long 0, private messages, the eight scrolling keys and the scroll
// bar codes, and the object's end with its window.
#include "shared/diagramkit/kit_window.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Creates kit windows under a plain frame, sends them messages and checks how the window and its
// object answer, scroll and end together. Probe writes the handlers that were called into a
// ProbeLog, and CountingScroller counts changes of position in the same log. The log is kept apart
// from both because a window's end deletes its object, and the tests read the log after that. The
// fixture owns the logs and the frame; a probe with a window belongs to that window.
struct ProbeLog {
    std::vector<std::string> calls;
    int scrolls = 0;
    bool deleted = false;
};

class CountingScroller : public CKitScroller {
public:
    CountingScroller(CKitWindow* owner, ProbeLog* log) : CKitScroller(owner), log_(log) {}
    // The comparison has to come before the base call, which stores the new position and would
    // make both sides equal. It looks at the values asked for, so a step beyond the range must
    // arrive here already limited, or it would be counted as a scroll.
    void ScrollTo(int32_t h, int32_t v) override {
        if (h != horizontalPosition || v != verticalPosition) ++log_->scrolls;
        CKitScroller::ScrollTo(h, v);
    }

private:
    ProbeLog* log_;
};

class Probe : public CKitWindow {
public:
    Probe(CKitWindow* parent, ProbeLog* log) : CKitWindow(parent, 0), log_(log) { style = WS_CHILD | WS_VISIBLE; }
    ~Probe() override { log_->deleted = true; }
    LRESULT OnDestroy(HWND, UINT, WPARAM, LPARAM) override {
        log_->calls.push_back("destroy");
        return 0;
    }
    LRESULT OnAfterDestroy(HWND, UINT, WPARAM, LPARAM) override {
        // Asks the window for its object at this very moment: a null answer shows that window long
        // 0 was cleared between the two destroy handlers, while the object itself is still alive
        // to be called.
        log_->calls.push_back(KitWindowObject(window) == nullptr ? "after destroy, long 0 cleared" : "after destroy");
        return 0;
    }
    LRESULT OnPrivateMessage(HWND, UINT message, WPARAM, LPARAM) override {
        log_->calls.push_back("private " + std::to_string(message));
        // 77 here and 5 for the mouse button differ from the default answer 0, so the result of
        // SendMessageA tells who handled a message.
        return 77;
    }
    LRESULT OnKeyDown(HWND w, UINT m, WPARAM key, LPARAM lp) override {
        log_->calls.push_back("key " + std::to_string(key));
        // The base method does the scrolling; without this call the keys would be logged but move
        // nothing.
        return CKitWindow::OnKeyDown(w, m, key, lp);
    }
    LRESULT OnLButtonDown(HWND, UINT, WPARAM, LPARAM) override {
        log_->calls.push_back("button down");
        return 5;
    }

private:
    ProbeLog* log_;
};

class KitWindowTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SetKitDefaultClassName("OruKitTest");
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        // An arbitrary instance value, given to the frame so that a kit window showing the same
        // value must have taken it from its parent.
        wc.hInstance = 0x4242;
        wc.lpszClassName = "KitTestFrame";
        RegisterClassA(&wc);
        frame_ = CreateWindowExA(0, "KitTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0x4242, nullptr);
    }
    void TearDown() override {
        // Destroying the frame also destroys the probes still under it, and with them their
        // objects, so tests need not delete what they created.
        if (IsWindow(frame_)) DestroyWindow(frame_);
        PlatformTest::TearDown();
    }
    // Logs live as long as the fixture, so windows destroyed with the frame can still write to them.
    ProbeLog& newLog() {
        logs_.push_back(std::make_unique<ProbeLog>());
        return *logs_.back();
    }
    Probe* created(ProbeLog* log) {
        auto* probe = new Probe(nullptr, log);
        probe->parentWindow = frame_;
        probe->x = 5;
        probe->y = 6;
        // A result of 0 does not prove that there is a window: the call also answers 0 when it
        // creates none. Tests that depend on the window check its handle.
        EXPECT_EQ(probe->CreateKitWindow(), 0);
        return probe;
    }
    HWND frame_ = 0;
    std::vector<std::unique_ptr<ProbeLog>> logs_;
};

TEST_F(KitWindowTest, Creation_UsesTheLibrarysClassNameAndTheParentsInstance) {
    ProbeLog& log = newLog();
    Probe* probe = created(&log);
    ASSERT_NE(probe->window, 0u);
    char name[64] = "";
    GetClassNameA(probe->window, name, sizeof name);
    EXPECT_STREQ(name, "OruKitTest");
    GetWindowTextA(probe->window, name, sizeof name);
    // The probe sets no text or size of its own, so this text and the 100 by 200 below are what
    // the kit supplies.
    EXPECT_STREQ(name, "aaaaaaaaaa");
    EXPECT_EQ(probe->instance, 0x4242u);
    EXPECT_EQ(KitWindowObject(probe->window), probe);
    EXPECT_EQ(GetParent(probe->window), frame_);
    EXPECT_EQ(probe->width, 100);
    EXPECT_EQ(probe->height, 200);
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(0x4242, "OruKitTest", &wc));
    EXPECT_EQ(wc.cbWndExtra, 16);
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
    // A second window registers again; the class stays.
    ProbeLog& other = newLog();
    Probe* second = created(&other);
    EXPECT_NE(second->window, 0u);
    // Resizing a created window leaves the object's size alone.
    MoveWindow(probe->window, 0, 0, 321, 123, TRUE);
    EXPECT_EQ(probe->width, 100);
    EXPECT_EQ(probe->height, 200);
}

TEST_F(KitWindowTest, WithoutAParentWindow_NothingIsCreated) {
    ProbeLog& log = newLog();
    // Probes on the stack are possible here only because no window is created: a window's end
    // would delete its object.
    Probe orphan(nullptr, &log);
    EXPECT_EQ(orphan.CreateKitWindow(), 0);
    EXPECT_EQ(orphan.window, 0u);
    Probe parentWithoutWindow(nullptr, &log);
    Probe child(&parentWithoutWindow, &log);
    child.parentWindow = frame_;  // the parent object's (missing) window wins
    EXPECT_EQ(child.CreateKitWindow(), 0);
    EXPECT_EQ(child.window, 0u);
}

TEST_F(KitWindowTest, PrivateMessages_ReachTheObjectOthersTheDefault) {
    ProbeLog& log = newLog();
    Probe* probe = created(&log);
    // The range that reaches the object is 1025 to 2022, both ends included. Its neighbours 1024
    // and 2023 get the default answer 0 and leave no entry in the log.
    EXPECT_EQ(SendMessageA(probe->window, 1025, 0, 0), 77);
    EXPECT_EQ(SendMessageA(probe->window, 2022, 0, 0), 77);
    EXPECT_EQ(SendMessageA(probe->window, 1024, 0, 0), 0);
    EXPECT_EQ(SendMessageA(probe->window, 2023, 0, 0), 0);
    EXPECT_EQ(SendMessageA(probe->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3)), 5);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"private 1025", "private 2022", "button down"}));
}

TEST_F(KitWindowTest, DestroyingTheWindow_EndsTheObjectAfterItsTwoHandlers) {
    const long tokensBefore = CountLiveHandles().addressTokens;
    ProbeLog& log = newLog();
    Probe* probe = created(&log);
    probe->scroller = new CKitScroller(probe);
    // Copied first, since the probe is deleted inside DestroyWindow and must not be read
    // afterwards.
    const HWND window = probe->window;
    // A living kit window holds one address token. It has to be given back with the window, or the
    // count would grow with each window made.
    EXPECT_EQ(CountLiveHandles().addressTokens, tokensBefore + 1);
    DestroyWindow(window);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"destroy", "after destroy, long 0 cleared"}));
    EXPECT_TRUE(log.deleted);
    EXPECT_EQ(CountLiveHandles().addressTokens, tokensBefore);
}

TEST_F(KitWindowTest, DeletingTheObjectFirst_TakesItsWindowWithoutCallingBack) {
    ProbeLog& log = newLog();
    Probe* probe = created(&log);
    const HWND window = probe->window;
    delete probe;
    EXPECT_FALSE(IsWindow(window));
    // Neither destroy handler may run here: the derived part of the object is already gone when
    // its window is taken down.
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(KitWindowTest, ScrollingKeysAndCodes_MoveWithinTheRange) {
    ProbeLog& log = newLog();
    // Built by hand rather than with created(), because the scroll bar styles and the scroller
    // have to be in place before the window is made.
    auto* probe = new Probe(nullptr, &log);
    probe->parentWindow = frame_;
    probe->style |= WS_HSCROLL | WS_VSCROLL;
    auto* scroller = new CountingScroller(probe, &log);
    // A page moves 5 units in this test, so a maximum of 12 is not a whole number of pages: paging
    // from 0 gives 5, 10 and then 12 instead of 15.
    scroller->horizontalMaximum = 12;
    scroller->verticalMaximum = 12;
    scroller->SetUnitSizes(8, 8);
    probe->scroller = scroller;
    probe->CreateKitWindow();
    // The two numbers are the positions after the step, not the distance moved. Each step starts
    // where the previous one ended, so a step put in or moved changes what the later ones must
    // expect.
    struct Step {
        const char* what;
        UINT message;
        WPARAM wParam;
        int32_t horizontal, vertical;
    };
    const Step steps[] = {
        {"End: a page right", WM_KEYDOWN, VK_END, 5, 0},
        {"Right: a unit right", WM_KEYDOWN, VK_RIGHT, 6, 0},
        {"Home: a page left", WM_KEYDOWN, VK_HOME, 1, 0},
        {"Left", WM_KEYDOWN, VK_LEFT, 0, 0},
        {"Left at 0 stays", WM_KEYDOWN, VK_LEFT, 0, 0},
        {"Page Down", WM_KEYDOWN, VK_NEXT, 0, 5},
        {"Down", WM_KEYDOWN, VK_DOWN, 0, 6},
        {"Up", WM_KEYDOWN, VK_UP, 0, 5},
        {"Page Up", WM_KEYDOWN, VK_PRIOR, 0, 0},
        {"a thumb drag does not scroll", WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 9), 0, 0},
        {"nor does its release", WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 9), 0, 0},
        {"paging right", WM_HSCROLL, SB_PAGERIGHT, 5, 0},
        {"to the end", WM_VSCROLL, SB_BOTTOM, 5, 12},
        {"beyond the end stops there", WM_VSCROLL, SB_PAGEDOWN, 5, 12},
        {"to the top", WM_VSCROLL, SB_TOP, 5, 0},
        {"another page and a half right stops at the maximum", WM_HSCROLL, SB_PAGERIGHT, 10, 0},
        {"", WM_HSCROLL, SB_PAGERIGHT, 12, 0},
    };
    int scrollsExpected = 0;
    int32_t h = 0, v = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        SendMessageA(probe->window, s.message, s.wParam, 0);
        EXPECT_EQ(scroller->horizontalPosition, s.horizontal);
        EXPECT_EQ(scroller->verticalPosition, s.vertical);
        EXPECT_EQ(GetScrollPos(probe->window, SB_HORZ), s.horizontal);
        EXPECT_EQ(GetScrollPos(probe->window, SB_VERT), s.vertical);
        // Only a step that changes a position may count as a scroll: Left at 0 or a page down at
        // 12 has to leave the count alone.
        if (s.horizontal != h || s.vertical != v) ++scrollsExpected;
        h = s.horizontal;
        v = s.vertical;
        EXPECT_EQ(log.scrolls, scrollsExpected);
    }
    // A key that is no scrolling key still reaches the object's handler; 'A' is 65.
    SendMessageA(probe->window, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(log.calls.back(), "key 65");
}

}  // namespace
