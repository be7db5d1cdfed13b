// The diagram window driven by its messages: initialisation with the status box and toolbox,
// scrolling by grid cells with the selection handles, the keys, showing an element (also on an
// inner level, and into the window's own process when another one became current), scrolling to a
// grid cell, the grid toggle, the mini view, painting, and the logging of reported moves.
#include "app/diagram/editor_state.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/diagram_window.h"
#include "app/diagram/mini_view.h"
#include "app/diagram/tests/diagram_fixture.h"
#include "app/diagram/toolbox.h"
#include "app/documents/container_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "app/printing/window_printing.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"
#include "shared/recordfiles/container_io.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

void WindowSetHeaderInt(int32_t offset, int32_t value) {
    ElementArray array;
    ASSERT_TRUE(array.valid(0));
    bytes::store_i32(array.at(0), static_cast<size_t>(offset), value);
}

void WindowSetHeaderByte(int32_t offset, uint8_t value) {
    ElementArray array;
    ASSERT_TRUE(array.valid(0));
    array.at(0)[offset] = value;
}

uint8_t WindowHeaderByte(int32_t offset) {
    ElementArray array;
    return array.valid(0) ? array.at(0)[offset] : 0xFF;
}

uint32_t WindowHeaderU32(int32_t offset) {
    ElementArray array;
    return array.valid(0) ? bytes::load_u32(array.at(0), static_cast<size_t>(offset)) : 0;
}

std::string WindowClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string WindowTitleOf(HWND window) {
    char text[64] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

struct WindowHandleCall {
    bool ownContext;
    int32_t index;
};
std::vector<WindowHandleCall>& WindowHandleCalls() {
    static std::vector<WindowHandleCall> calls;
    return calls;
}
void WindowRecordHandles(HDC dc, int32_t index) { WindowHandleCalls().push_back({dc != 0, index}); }

int& WindowOpenProcessPresses() {
    static int presses = 0;
    return presses;
}
int32_t& WindowProcessToSwitchTo() {
    static int32_t id = 0;
    return id;
}
// The Open Process button as the repository runs it: it may make another process current.
void WindowCountOpenProcess() {
    ++WindowOpenProcessPresses();
    if (WindowProcessToSwitchTo() != 0) SelectCurrentProcess(WindowProcessToSwitchTo());
}

// Sends a key through the queue, so that the key state follows it.
void WindowPressKey(HWND window, int key, bool down) {
    PostMessageA(window, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(key), 0);
    MSG msg{};
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace

class DiagramWindowTest : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        RegisterDiagramEditorClasses();
        WindowHandleCalls().clear();
        WindowOpenProcessPresses() = 0;
        WindowProcessToSwitchTo() = 0;
        SetOpenSubProcessService(WindowCountOpenProcess);
        SetSelectionHandlesPainter(WindowRecordHandles);
        WindowSetHeaderInt(16, 40);
    }
    void TearDown() override {
        SetOpenSubProcessService(nullptr);
        SetSelectionHandlesPainter(nullptr);
        if (view_ && IsWindow(view_)) DestroyWindow(view_);
        DiagramFixture::TearDown();
    }
    // A diagram window of the fixture's process, 400 x 300 client pixels, initialised.
    HWND open(bool initialise = true) {
        view_ = CreateWindowExA(0, "draw_Class", "", WS_OVERLAPPED | WS_HSCROLL | WS_VSCROLL, 0, 0, 400, 300, 0, 0, 0,
                                nullptr);
        EXPECT_NE(view_, 0u);
        RECT client{};
        GetClientRect(view_, &client);
        SetWindowPos(view_, 0, 0, 0, 800 - client.right, 600 - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
        SetWindowLongA(view_, 0, processId_);
        CurrentDiagram().viewWindow = view_;
        if (initialise) SendMessageA(view_, 2024, 0, 0);
        return view_;
    }
    HWND view_ = 0;
};

TEST_F(DiagramWindowTest, Initialise_CreatesStatusBoxAndToolboxAndResetsTheState) {
    CurrentDiagram().tool = 8;
    CurrentDiagram().selectedIndex = 40;
    CurrentDiagram().level.levelDepth = 2;
    WindowSetHeaderByte(21, 0);
    SetPageSetupViewFlag(0);
    HWND view = open();
    EXPECT_EQ(CurrentDiagram().tool, 0);
    EXPECT_EQ(CurrentDiagram().selectedIndex, -1);
    EXPECT_EQ(CurrentDiagram().level.levelDepth, 1);
    EXPECT_EQ(WindowHeaderByte(21), 1);  // the grid is on
    EXPECT_EQ(PageSetupViewFlag(), 1);
    EXPECT_EQ(DiagramGesture().draggedIndex, -1);
    EXPECT_EQ(DiagramGesture().dragStart.x, -1);

    HWND box = CurrentDiagram().statusBoxWindow;
    ASSERT_NE(box, 0u);
    EXPECT_EQ(WindowClassOf(box), "Statusbox");
    EXPECT_EQ(WindowTitleOf(box), "STATUS");
    EXPECT_EQ(GetParent(box), view);
    EXPECT_EQ(GetWindowLongA(box, 0), processId_);
    EXPECT_EQ(WindowHeaderU32(53 * 2 + 35), 0u) << "the handle stays out of the saved options";
    RECT client{}, boxRect{};
    GetClientRect(view, &client);
    GetWindowRect(box, &boxRect);
    POINT topLeft{boxRect.left, boxRect.top};
    ScreenToClient(view, &topLeft);
    const int height = boxRect.bottom - boxRect.top;
    EXPECT_EQ(topLeft.x, 0);
    EXPECT_EQ(topLeft.y, client.bottom - height + 1);
    EXPECT_EQ(boxRect.right - boxRect.left, client.right);

    HWND toolbox = CurrentDiagram().toolboxWindow;
    ASSERT_NE(toolbox, 0u);
    EXPECT_EQ(WindowClassOf(toolbox), "Toolbox");
    EXPECT_EQ(GetParent(toolbox), view);

    // A resize keeps the box at the bottom with its height.
    SetWindowPos(view, 0, 0, 0, 500, 420, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(view, &client);
    GetWindowRect(box, &boxRect);
    topLeft = {boxRect.left, boxRect.top};
    ScreenToClient(view, &topLeft);
    EXPECT_EQ(topLeft.y, client.bottom - height + 1);
    EXPECT_EQ(boxRect.bottom - boxRect.top, height);
    EXPECT_EQ(boxRect.right - boxRect.left, client.right);

    // New drawing options rebuild the box and the toolbox.
    SendMessageA(view, 1124, 0, 0);
    EXPECT_NE(CurrentDiagram().statusBoxWindow, 0u);
    EXPECT_TRUE(IsWindow(CurrentDiagram().statusBoxWindow));
    EXPECT_FALSE(IsWindow(box));
    EXPECT_TRUE(IsWindow(CurrentDiagram().toolboxWindow));
}

// The status box's window handle lives for a session only: the process file keeps 0 where the
// drawing options have its slot (record 2, byte 35 of table 14).
TEST_F(DiagramWindowTest, SavedProcess_CarriesNoStatusBoxHandle) {
    open();
    ASSERT_NE(CurrentDiagram().statusBoxWindow, 0u);
    ASSERT_EQ(SaveProcess(processId_, true), 0);
    std::string fileName;
    ASSERT_EQ(GetProcessFileName(fileName, processId_), 0);
    ContainerReader reader;
    ASSERT_TRUE(reader.open(orgFile(fileName)));
    std::vector<ContainerDirEntry> directory;
    ASSERT_TRUE(ReadProcessDirectory(reader, directory));
    bool found = false;
    for (const ContainerDirEntry& entry : directory) {
        if (entry.table != 14) continue;
        found = true;
        ASSERT_GE(entry.count, 35);
        uint8_t slot[4] = {1, 1, 1, 1};
        ASSERT_TRUE(reader.read(entry.offset + 2 * 53 + 35, slot, 4));
        EXPECT_EQ(bytes::load_u32(slot, 0), 0u);
    }
    EXPECT_TRUE(found);
}

TEST_F(DiagramWindowTest, Initialise_WithoutTheStatusBoxOption_MakesNoStatusBox) {
    WindowSetHeaderByte(53 + 22, 0);
    open();
    EXPECT_EQ(CurrentDiagram().statusBoxWindow, 0u);
    EXPECT_EQ(WindowHeaderU32(53 * 2 + 35), 0u);
    EXPECT_NE(CurrentDiagram().toolboxWindow, 0u);
}

TEST_F(DiagramWindowTest, Scrolling_MovesByGridCellsAndRedrawsTheHandlesOfTheSelection) {
    HWND view = open();
    const auto idx = draw({}, {{1, 80, 80, 148, 120, 0, 1}});
    CurrentDiagram().selectedIndex = idx[0];
    UpdateWindow(view);
    struct Case {
        UINT message;
        WPARAM wParam;
        int expected;
    };
    // 400 x 300 client pixels, grid step 40: the vertical page is 7 cells, the horizontal 10;
    // the ranges are (150 - 10) x 40 = 5600 and (150 - 7) x 40 = 5720.
    const Case cases[] = {
        {WM_VSCROLL, SB_LINEDOWN, 40},
        {WM_VSCROLL, SB_PAGEDOWN, 320},
        {WM_VSCROLL, SB_LINEUP, 280},
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1000), 1000},
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30000), 5720},
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0},
        {WM_HSCROLL, SB_PAGEDOWN, 400},
        {WM_HSCROLL, SB_LINEDOWN, 440},
        {WM_HSCROLL, SB_PAGEUP, 40},
        {WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 6000), 5600},
        {WM_HSCROLL, SB_ENDSCROLL, 5600},
    };
    RECT toolboxAt{}, boxAt{};
    GetWindowRect(CurrentDiagram().toolboxWindow, &toolboxAt);
    GetWindowRect(CurrentDiagram().statusBoxWindow, &boxAt);
    for (const Case& c : cases) {
        const int bar = c.message == WM_HSCROLL ? SB_HORZ : SB_VERT;
        const int before = GetScrollPos(view, bar);
        WindowHandleCalls().clear();
        SendMessageA(view, c.message, c.wParam, 0);
        EXPECT_EQ(GetScrollPos(view, bar), c.expected) << c.message << " " << c.wParam;
        EXPECT_EQ(CurrentDiagram().selectedIndex, idx[0]);
        if (before == c.expected) {
            EXPECT_TRUE(WindowHandleCalls().empty());
            continue;
        }
        // Erased before the scroll and drawn again after it, each on a context of their own.
        ASSERT_EQ(WindowHandleCalls().size(), 2u) << c.message << " " << c.wParam;
        EXPECT_FALSE(WindowHandleCalls()[0].ownContext);
        EXPECT_EQ(WindowHandleCalls()[0].index, idx[0]);
        EXPECT_EQ(WindowHandleCalls()[1].index, idx[0]);
    }
    // The toolbox and the status box do not scroll with the diagram.
    RECT toolboxNow{}, boxNow{};
    GetWindowRect(CurrentDiagram().toolboxWindow, &toolboxNow);
    GetWindowRect(CurrentDiagram().statusBoxWindow, &boxNow);
    EXPECT_EQ(toolboxNow.top, toolboxAt.top);
    EXPECT_EQ(toolboxNow.left, toolboxAt.left);
    EXPECT_EQ(boxNow.top, boxAt.top);
    EXPECT_EQ(boxNow.left, boxAt.left);
}

// The mouse wheel scrolls a grid cell a notch (up for a push away), Page Down and Page Up a page.
TEST_F(DiagramWindowTest, WheelAndPageKeys_ScrollTheDiagram) {
    HWND view = open();
    draw({}, {{1, 80, 80, 148, 120, 0, 1}});
    UpdateWindow(view);
    const auto wheel = [](int delta) { return MAKEWPARAM(0, static_cast<WORD>(static_cast<int16_t>(delta))); };
    struct Case {
        UINT message;
        WPARAM wParam;
        int expected;
    };
    // Grid step 40, a vertical page of 7 cells, a range of 5720.
    const Case cases[] = {
        {WM_MOUSEWHEEL, wheel(-120), 40},  {WM_MOUSEWHEEL, wheel(-240), 120}, {WM_KEYDOWN, VK_NEXT, 400},
        {WM_KEYDOWN, VK_PRIOR, 120},       {WM_MOUSEWHEEL, wheel(120), 80},   {WM_MOUSEWHEEL, wheel(-30), 120},
        {WM_MOUSEWHEEL, wheel(600), 0},
    };
    for (const Case& c : cases) {
        SendMessageA(view, c.message, c.wParam, 0);
        EXPECT_EQ(GetScrollPos(view, SB_VERT), c.expected) << c.message << " " << static_cast<int16_t>(HIWORD(c.wParam)) << " " << c.wParam;
        EXPECT_EQ(GetScrollPos(view, SB_HORZ), 0);
    }
}

TEST_F(DiagramWindowTest, ScrollToCell_AndTheGridToggle) {
    HWND view = open();
    SendMessageA(view, 2025, 0, MAKELPARAM(3, 5));
    EXPECT_EQ(GetScrollPos(view, SB_HORZ), 120);
    EXPECT_EQ(GetScrollPos(view, SB_VERT), 200);
    SendMessageA(view, 1034, 0, 0);
    EXPECT_EQ(WindowHeaderByte(21), 0);
    SendMessageA(view, 1034, 0, 0);
    EXPECT_EQ(WindowHeaderByte(21), 1);
}

TEST_F(DiagramWindowTest, Keys_CtrlFlagEscapeAndTheOpenProcessButton) {
    HWND view = open();
    const auto idx = draw({}, {{1, 80, 80, 148, 120, 0, 1}, {5, 240, 80, 308, 120, 0, 2}});
    SendMessageA(view, WM_KEYDOWN, VK_CONTROL, 0);
    EXPECT_EQ(GetWindowLongA(view, 16), 1);
    SendMessageA(view, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(GetWindowLongA(view, 16), 0);
    SendMessageA(view, WM_KEYDOWN, VK_CONTROL, 0);
    SendMessageA(view, WM_KEYUP, VK_CONTROL, 0);
    EXPECT_EQ(GetWindowLongA(view, 16), 0);

    CurrentDiagram().tool = 8;
    SendMessageA(view, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(CurrentDiagram().tool, 0);

    struct Case {
        bool shift;
        int key;
        int16_t levelDepth;
        int32_t selected;
        int presses;
    };
    const Case cases[] = {
        {true, VK_UP, 2, -1, 1},      {true, VK_UP, 1, -1, 0},      {false, VK_UP, 2, -1, 0},
        {true, VK_DOWN, 1, idx[0], 1}, {true, VK_DOWN, 1, idx[1], 0}, {false, VK_DOWN, 1, idx[0], 0},
    };
    for (const Case& c : cases) {
        WindowOpenProcessPresses() = 0;
        CurrentDiagram().level.levelDepth = c.levelDepth;
        CurrentDiagram().selectedIndex = c.selected;
        if (c.shift) WindowPressKey(view, VK_SHIFT, true);
        SendMessageA(view, WM_KEYDOWN, static_cast<WPARAM>(c.key), 0);
        if (c.shift) WindowPressKey(view, VK_SHIFT, false);
        EXPECT_EQ(WindowOpenProcessPresses(), c.presses) << c.key << " shift " << c.shift << " depth " << c.levelDepth;
    }
}

TEST_F(DiagramWindowTest, ShowElement_CentresItAndEntersItsLevel) {
    HWND view = open();
    // A Task 7 with an inner level holding element 9; a top-level External Entity 8.
    const auto idx = draw({}, {{1, 120, 80, 188, 120, 0x10005, 7},
                               {5, 800, 600, 868, 640, 6, 8},
                               {1, 200, 400, 268, 440, 11, 9, 7}});
    const int32_t task = idx[0], entity = idx[1], inner = idx[2];

    // An id that no element has changes nothing.
    CurrentDiagram().selectedIndex = task;
    SendMessageA(view, 1224, 99, 0);
    EXPECT_EQ(CurrentDiagram().selectedIndex, task);
    EXPECT_EQ(GetScrollPos(view, SB_HORZ), 0);

    // Centred: (800 / 40 - (400 / 40) / 2) x 40 = 600 and (600 / 40 - (300 / 40) / 2) x 40 = 480.
    SendMessageA(view, 1224, 8, 0);
    EXPECT_EQ(CurrentDiagram().selectedIndex, entity);
    EXPECT_EQ(GetScrollPos(view, SB_HORZ), 600);
    EXPECT_EQ(GetScrollPos(view, SB_VERT), 480);
    EXPECT_EQ(CurrentDiagram().level.levelDepth, 1);
    EXPECT_EQ(CurrentDiagram().level.hitElementId, 8);
    EXPECT_EQ(CurrentDiagram().level.editObjectRef, 6u);
    EXPECT_EQ(WindowOpenProcessPresses(), 0);

    // The inner element: its container's Open Process button is pressed once from the top level.
    SendMessageA(view, 1224, 9, 0);
    EXPECT_EQ(WindowOpenProcessPresses(), 1);
    EXPECT_EQ(CurrentDiagram().selectedIndex, inner);
    EXPECT_EQ(CurrentDiagram().level.levelDepth, 2);
    EXPECT_EQ(CurrentDiagram().level.currentLevel, 7);
    EXPECT_EQ(CurrentDiagram().level.containerObjectRef, 0x10005);
    EXPECT_EQ(CurrentDiagram().level.editObjectRef, 11u);
    EXPECT_EQ(GetScrollPos(view, SB_HORZ), 0);  // (5 - 5) x 40
    EXPECT_EQ(GetScrollPos(view, SB_VERT), 280);  // (10 - 3) x 40

    // Back to a top-level element from the inner level presses the button again.
    SendMessageA(view, 1224, 7, 0);
    EXPECT_EQ(WindowOpenProcessPresses(), 2);
    EXPECT_EQ(CurrentDiagram().level.levelDepth, 1);
    EXPECT_EQ(CurrentDiagram().level.currentLevel, 0);
}

TEST_F(DiagramWindowTest, ShowElement_WritesTheLevelIntoItsOwnProcessWhenTheButtonOpenedAnother) {
    HWND view = open();
    draw({}, {{1, 120, 80, 188, 120, 5, 7}, {1, 200, 400, 268, 440, 11, 9, 7}});
    const int32_t own = processId_;
    const int32_t other = newProcess("Other");
    ASSERT_NE(other, 0);
    ASSERT_EQ(SelectCurrentProcess(own), 0);
    WindowProcessToSwitchTo() = other;
    SendMessageA(view, 1224, 9, 0);
    EXPECT_EQ(WindowOpenProcessPresses(), 1);
    ASSERT_EQ(SelectCurrentProcess(other), 0);
    EXPECT_EQ(CurrentDiagram().level.levelDepth, 1);
    EXPECT_EQ(CurrentDiagram().level.currentLevel, 0);
    ASSERT_EQ(SelectCurrentProcess(own), 0);
    EXPECT_EQ(CurrentDiagram().level.levelDepth, 2);
    EXPECT_EQ(CurrentDiagram().level.currentLevel, 7);
    EXPECT_GE(CurrentDiagram().selectedIndex, 35);
}

TEST_F(DiagramWindowTest, ReportedMoves_AreLoggedOnlyWhenTheyMovedSomething) {
    HWND view = open();
    CreateProcessActionLog(0, processId_);
    struct Case {
        POINT dragStart;
        int32_t suppress;
        LPARAM report;
        int entries;
    };
    const Case cases[] = {
        {{100, 60}, 0, MAKELPARAM(200, 120), 1},
        {{100, 60}, 0, static_cast<LPARAM>(-1), 0},  // refused: nothing moved
        {{-1, -1}, 0, MAKELPARAM(200, 120), 0},      // no drag started on an element
        {{100, 60}, 1, MAKELPARAM(200, 120), 0},     // an undo is being replayed
    };
    for (const Case& c : cases) {
        ResetProcessActionLog(processId_);
        ClearDialogChanged(view);
        DiagramGesture().dragStart = c.dragStart;
        SendMessageA(view, 1925, static_cast<WPARAM>(c.suppress), 0);
        EXPECT_EQ(DiagramEditor().suppressLogging, c.suppress);
        SendMessageA(view, 1924, 0, c.report);
        SendMessageA(view, 1925, 0, 0);
        EXPECT_EQ(CountProcessActions(processId_), c.entries) << c.report;
        EXPECT_EQ(IsDialogChanged(view), c.entries) << c.report;
    }
    // The entry drags the element from where it is now back to where the drag started.
    ResetProcessActionLog(processId_);
    DiagramGesture().dragStart = {100, 60};
    SendMessageA(view, 1924, 0, MAKELPARAM(200, 120));
    std::array<uint8_t, 36> entry{};
    bool snapshot = true;
    ASSERT_TRUE(ProcessBlockOf(processId_)->actionLog->takeLast(entry, snapshot));
    EXPECT_FALSE(snapshot);
    const int32_t expected[9] = {1, 100, 60, 0, 0, 200, 120, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(bytes::load_i32(entry.data(), static_cast<size_t>(4 * i)), expected[i]) << i;

    // 1324 takes the last action back with logging suppressed meanwhile.
    SendMessageA(view, 1924, 0, MAKELPARAM(200, 120));
    ASSERT_EQ(CountProcessActions(processId_), 1);
    SendMessageA(view, 1324, 0, 0);
    EXPECT_EQ(CountProcessActions(processId_), 0);
    EXPECT_EQ(DiagramEditor().suppressLogging, 0);
}

TEST_F(DiagramWindowTest, MiniView_IsCreatedOnceAndTitled) {
    HWND view = open();
    SendMessageA(view, 1624, 0, 0);
    HWND mini = MiniViewWindow();
    ASSERT_NE(mini, 0u);
    EXPECT_EQ(WindowClassOf(mini), "Zoomclass");
    EXPECT_EQ(WindowTitleOf(mini), "Mini View");
    RECT r{};
    GetWindowRect(mini, &r);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 200);
    SendMessageA(view, 1624, 0, 0);
    EXPECT_EQ(MiniViewWindow(), mini);
    DestroyWindow(mini);
    EXPECT_EQ(MiniViewWindow(), 0u);
}

TEST_F(DiagramWindowTest, Paint_DrawsBackgroundGridAndShapes_AndDropsABandWhenSomethingIsSelected) {
    EnsureGuiForTests();
    WindowSetHeaderByte(53 + 22, 0);  // no status box over the bottom rows
    HWND view = open();
    const auto idx = draw({}, {{1, 120, 120, 188, 160, 0, 1}});
    DiagramEditorState& e = DiagramEditor();
    e.bandShown = true;
    e.band = {40, 40, 100, 100};
    CurrentDiagram().selectedIndex = idx[0];
    WindowHandleCalls().clear();
    InvalidateRect(view, nullptr, TRUE);
    const RenderedImage image = RenderWindowToImage(view);
    ASSERT_FALSE(image.empty());
    EXPECT_FALSE(e.bandShown);
    EXPECT_EQ(e.band.left, -1);
    EXPECT_EQ(DiagramGesture().bandAnchor.left, -1);
    ASSERT_FALSE(WindowHandleCalls().empty());
    EXPECT_TRUE(WindowHandleCalls().back().ownContext);
    EXPECT_EQ(WindowHandleCalls().back().index, idx[0]);
    // The shape's outline is drawn where it stands, on the default set's white background, with the
    // silver grid lines every 40 pixels below the 23-pixel toolbox.
    EXPECT_GT(image.countDark({118, 118, 191, 163}), 20);
    EXPECT_EQ(image.count({250, 230, 270, 260}, RGB(255, 255, 255)), 20 * 30);
    EXPECT_EQ(image.count({250, 223, 270, 224}, RGB(192, 192, 192)), 20);
}

TEST_F(DiagramWindowTest, Paint_InvertsTheHandlesOfTheSelectedShape) {
    EnsureGuiForTests();
    SetSelectionHandlesPainter(nullptr);  // the drag feedback's handles
    WindowSetHeaderByte(53 + 22, 0);
    HWND view = open();
    const auto idx = draw({}, {{1, 120, 120, 188, 160, 0, 1}});
    // The left handle spans (x1 - 9, ym - 3) to (x1 - 3, ym + 3): white there until it is selected.
    const RECT leftHandle{112, 138, 116, 142};
    InvalidateRect(view, nullptr, TRUE);
    EXPECT_EQ(RenderWindowToImage(view).countDark(leftHandle), 0);
    CurrentDiagram().selectedIndex = idx[0];
    InvalidateRect(view, nullptr, TRUE);
    EXPECT_EQ(RenderWindowToImage(view).countDark(leftHandle), 16);
}
