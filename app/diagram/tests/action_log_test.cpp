// The undo log: its ring of 99 actions, snapshot actions dropping older ones, and the gestures
// that undoing each kind of action replays on the diagram window.
#include "app/diagram/tests/diagram_fixture.h"
#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "platform/win32/bytes.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct ReplayedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const ReplayedMessage& o) const {
        return message == o.message && wParam == o.wParam && lParam == o.lParam;
    }
};

std::vector<ReplayedMessage>& Replayed() {
    static std::vector<ReplayedMessage> messages;
    return messages;
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_HSCROLL: case WM_VSCROLL: case WM_COMMAND:
        Replayed().push_back({message, wParam, lParam});
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND RecordingWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "UndoReplayRecorder";
    RegisterClassA(&wc);
    Replayed().clear();
    return CreateWindowExA(0, "UndoReplayRecorder", "view", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 0, nullptr);
}

std::array<uint8_t, 36> Entry(std::initializer_list<int32_t> fields) {
    std::array<uint8_t, 36> a{};
    size_t offset = 0;
    for (int32_t v : fields) {
        bytes::store_i32(a.data(), offset, v);
        offset += 4;
    }
    return a;
}

LPARAM ReplayPoint(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

}  // namespace

TEST_F(DiagramFixture, ActionLog_RingKeeps99AndASnapshotDropsTheOlderSnapshot) {
    ProcessActionLog* log = CreateActionLog(FindProcessSlot(processId_), 0);
    ASSERT_NE(log, nullptr);
    for (int i = 0; i < 100; ++i) {
        auto a = Entry({1, i});
        RecordAction(log, a.data());
    }
    EXPECT_EQ(ActionLogSpan(log), 99);
    // The newest is taken back first; the first one recorded was dropped.
    std::array<uint8_t, 36> taken{};
    bool snapshot = true;
    ASSERT_TRUE(log->takeLast(taken, snapshot));
    EXPECT_EQ(bytes::load_i32(taken.data(), 4), 99);
    EXPECT_FALSE(snapshot);
    ResetActionLog(log);

    // gesture, snapshot, gesture, gesture, snapshot: the first two are gone.
    for (int32_t type : {1, 101, 4, 5, 102}) {
        auto a = Entry({type});
        RecordAction(log, a.data());
    }
    EXPECT_EQ(ActionLogSpan(log), 3);
    std::vector<int32_t> order;
    while (log->takeLast(taken, snapshot)) order.push_back(bytes::load_i32(taken.data(), 0));
    EXPECT_EQ(order, (std::vector<int32_t>{102, 5, 4}));
    DestroyActionLog(log);
}

TEST_F(DiagramFixture, UndoLastAction_ReplaysEachGestureOnTheView) {
    HWND view = RecordingWindow();
    HWND toolbox = RecordingWindow();
    ProcessActionLog* log = CreateActionLog(FindProcessSlot(processId_), view);
    ASSERT_NE(log, nullptr);
    const ReplayedMessage v0{WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0};
    const ReplayedMessage h0{WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0};
    const ReplayedMessage m0{WM_MOUSEMOVE, 0, 0};
    struct Case {
        const char* name;
        std::array<uint8_t, 36> entry;
        std::vector<ReplayedMessage> expected;
    };
    const Case cases[] = {
        {"move: drag back",
         Entry({1, 30, 70, 0, 0, 200, 150}),
         {v0, h0, m0, {WM_MOUSEMOVE, 0, ReplayPoint(200, 150)}, {WM_LBUTTONDOWN, MK_LBUTTON, ReplayPoint(200, 150)},
          {WM_MOUSEMOVE, MK_LBUTTON, ReplayPoint(30, 70)}, {WM_LBUTTONUP, 0, ReplayPoint(30, 70)}}},
        {"zoom: command to the toolbox",
         Entry({2, 77, 5, static_cast<int32_t>(toolbox)}),
         {{WM_COMMAND, MAKEWPARAM(0, 5), 77}}},
        {"grid row: right click", Entry({4, 40, 60}),
         {v0, h0, m0, {WM_MOUSEMOVE, 0, ReplayPoint(40, 60)}, {WM_RBUTTONDOWN, MK_RBUTTON, ReplayPoint(40, 60)}, {WM_RBUTTONUP, 0, ReplayPoint(40, 60)}}},
        {"type 6 without clicks", Entry({6, 3, 9, static_cast<int32_t>(toolbox)}), {{WM_COMMAND, 0, ReplayPoint(3, 9)}}},
        {"type 7 is nothing", Entry({7, 1, 2}), {}},
    };
    for (const Case& c : cases) {
        RecordAction(log, c.entry.data());
        Replayed().clear();
        UndoLastAction(log, 0);
        EXPECT_EQ(Replayed().size(), c.expected.size()) << c.name;
        EXPECT_TRUE(Replayed() == c.expected) << c.name;
    }
    Replayed().clear();
    UndoLastAction(log, 0);  // empty: nothing
    EXPECT_TRUE(Replayed().empty());
    DestroyActionLog(log);
    DestroyWindow(view);
    DestroyWindow(toolbox);
}

TEST_F(DiagramFixture, UndoLastAction_SnapshotPutsTablesBackAndClearsTheView) {
    HWND view = RecordingWindow();
    ProcessActionLog* log = CreateActionLog(FindProcessSlot(processId_), view);
    AllocUndoSnapshot(FindProcessSlot(processId_));
    auto entry = Entry({102, static_cast<int32_t>(view)});
    RecordAction(log, entry.data());
    draw({}, {{1, 0, 0, 10, 10, 1}});
    ASSERT_EQ(elementCount(), 36);
    Replayed().clear();
    UndoLastAction(log, 0);
    EXPECT_EQ(elementCount(), 35);
    const std::vector<ReplayedMessage> expected{{WM_LBUTTONDOWN, MK_LBUTTON, ReplayPoint(20, 40)},
                                                {WM_LBUTTONUP, 0, ReplayPoint(20, 40)},
                                                {WM_LBUTTONDOWN, MK_LBUTTON, ReplayPoint(1000, 1000)},
                                                {WM_LBUTTONUP, 0, ReplayPoint(1000, 1000)}};
    EXPECT_TRUE(Replayed() == expected);
    DestroyActionLog(log);
    DestroyWindow(view);
}
