// Sent and posted messages: direct calls and re-entrancy, queue order, filters, WM_QUIT, keyboard
// translation and key state.
#include "platform/win32/process.h"
#include "window_recorder.h"

#include <thread>

namespace {

class Messages : public RecorderTest {};

TEST_F(Messages, SendMessageIsADirectCallAndMayReenter) {
    HWND h = rec().create("x");
    std::vector<int> trace;
    rec().handler = [&](HWND hwnd, UINT m, WPARAM w, LPARAM) -> LRESULT {
        if (m == WM_USER) {
            trace.push_back(static_cast<int>(w));
            if (w < 3) SendMessageA(hwnd, WM_USER, w + 1, 0);
            trace.push_back(-static_cast<int>(w));
            return static_cast<LRESULT>(w * 10);
        }
        return -2;
    };
    EXPECT_EQ(SendMessageA(h, WM_USER, 1, 0), 10);
    EXPECT_EQ(trace, (std::vector<int>{1, 2, 3, -3, -2, -1}));
}

TEST_F(Messages, PostedMessagesArriveInOrderAfterSentOnes) {
    // What an earlier case or the window's own creation left queued is not this case's: taken out
    // first, and only this window's messages are read.
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    HWND h = rec().create("x");
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    rec().clear();
    PostMessageA(h, WM_USER + 1, 0, 0);
    PostMessageA(h, WM_USER + 2, 0, 0);
    SendMessageA(h, WM_USER + 3, 0, 0);
    EXPECT_EQ(rec().seen().size(), 1u);  // only the sent one so far
    std::vector<UINT> got;
    while (PeekMessageA(&msg, h, 0, 0, PM_REMOVE)) {
        got.push_back(msg.message);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    auto log = rec().seen();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].message, WM_USER + 3);
    EXPECT_EQ(log[1].message, WM_USER + 1);
}

TEST_F(Messages, PeekFiltersByWindowAndRange) {
    HWND a = rec().create("a");
    HWND b = rec().create("b");
    HWND child = rec().create("c", WS_CHILD, a, 1);
    PostMessageA(b, WM_USER + 1, 0, 0);
    PostMessageA(child, WM_USER + 2, 0, 0);
    PostMessageA(a, WM_COMMAND, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, a, WM_USER, WM_USER + 10, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, child);  // children of the filter window count
    EXPECT_FALSE(PeekMessageA(&msg, a, WM_USER, WM_USER + 10, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_COMMAND);
}

TEST_F(Messages, QuitComesAfterPostedMessagesAndEndsGetMessage) {
    HWND h = rec().create("x");
    PostQuitMessage(7);
    PostMessageA(h, WM_USER, 0, 0);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, 0, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(GetMessageA(&msg, 0, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE));
}

TEST_F(Messages, DestroyingAWindowDropsItsPostedMessages) {
    HWND a = rec().create("a");
    HWND b = rec().create("b");
    PostMessageA(a, WM_USER, 0, 0);
    PostMessageA(b, WM_USER, 0, 0);
    DestroyWindow(a);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, b);
    EXPECT_FALSE(PeekMessageA(&msg, 0, 0, 0, PM_REMOVE));
}

TEST_F(Messages, GetMessageWakesForAPostFromAnotherThread) {
    HWND h = rec().create("x");
    std::thread poster([h] {
        Sleep(20);
        PostMessageA(h, WM_USER + 9, 0, 0);
    });
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, 0, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER + 9);
    poster.join();
}

TEST_F(Messages, BadArgumentsGiveFailureValues) {
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, 0x12345, 0, 0), -1);
    EXPECT_EQ(DispatchMessageA(nullptr), 0);
    msg = MSG{};
    msg.hwnd = 0x2000123;
    msg.message = WM_USER;
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    // A forged WM_TIMER with a procedure address that no timer registered is not called.
    msg.hwnd = 0;
    msg.message = WM_TIMER;
    msg.lParam = reinterpret_cast<LPARAM>(+[](HWND, UINT, UINT_PTR, DWORD) { FAIL(); });
    EXPECT_EQ(DispatchMessageA(&msg), 0);
}

TEST_F(Messages, TranslateMessageMakesCharactersFromKeys) {
    HWND h = rec().create("x");
    struct Case {
        std::vector<std::pair<UINT, int>> keys;  // message, virtual key
        std::vector<int> chars;
    } cases[] = {
        {{{WM_KEYDOWN, 'A'}}, {'a'}},
        {{{WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'A'}, {WM_KEYUP, VK_SHIFT}}, {'A'}},
        {{{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'W'}, {WM_KEYUP, VK_CONTROL}}, {23}},
        {{{WM_KEYDOWN, '7'}, {WM_KEYDOWN, VK_RETURN}}, {'7', '\r'}},
        {{{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, VK_RETURN}, {WM_KEYUP, VK_CONTROL}}, {'\n'}},
        {{{WM_KEYDOWN, VK_F4}}, {}},
    };
    for (const Case& c : cases) {
        for (auto [m, vk] : c.keys) PostMessageA(h, m, static_cast<WPARAM>(vk), 1);
        std::vector<int> chars;
        MSG msg;
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_CHAR) chars.push_back(static_cast<int>(msg.wParam));
            TranslateMessage(&msg);
        }
        EXPECT_EQ(chars, c.chars);
    }
}

TEST_F(Messages, KeyStateFollowsKeyboardMessagesTaken) {
    HWND h = rec().create("x");
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    PostMessageA(h, WM_KEYDOWN, VK_CONTROL, 1);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);  // not yet taken
    MSG msg;
    PeekMessageA(&msg, 0, 0, 0, PM_REMOVE);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    PostMessageA(h, WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC0000001u));
    PeekMessageA(&msg, 0, 0, 0, PM_REMOVE);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 1, 1);  // toggled once
}

}  // namespace
