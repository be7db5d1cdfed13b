// The toolbox: where its buttons stand by diagram type, placement, process kind and editing mode,
// the zoom buttons' limits, the tool buttons as the screen shows them; the status box's texts.
#include "app/base/org_values.h"
#include "app/diagram/editor_state.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/draw_options.h"
#include "app/diagram/tests/diagram_fixture.h"
#include "app/diagram/toolbox.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/testing/render_window.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace {

// Everything goes to the default handler, so the grouping, undo and command messages a toolbox
// sends to its parent have no effect here; the tests see only what the toolbox does itself.
LRESULT ToolboxTestParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Each test calls this for itself. A repeated registration of the same class name fails without
// harm, and the result is not looked at.
void RegisterToolboxTestClasses() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ToolboxTestParentProc;
    // The toolbox reads its process id from the window long at offset 0 of its parent. Without
    // extra bytes the SetWindowLongA calls on these views would have nowhere to store it.
    wc.cbWndExtra = 20;
    wc.lpszClassName = "ToolboxTestView";
    RegisterClassA(&wc);
    RegisterDiagramEditorClasses();
}

// Turns the layout's zero-based index into the button number and keeps only buttons with the
// action Show, so hidden and skipped ones are simply absent from the map that gets compared.
std::map<int32_t, int32_t> XOfShown(const std::vector<ToolboxButtonLayout>& layout) {
    std::map<int32_t, int32_t> out;
    for (size_t i = 0; i < layout.size(); ++i)
        if (layout[i].action == ToolboxButtonAction::Show) out[static_cast<int32_t>(i) + 1] = layout[i].x;
    return out;
}

// Writes into element 0 of the current process's element array, which serves as the header of the
// array. The assertion leaves only this helper, so a caller carries on after a failure.
void SetHeaderInt(int32_t offset, int32_t value) {
    ElementArray array;
    ASSERT_TRUE(array.valid(0));
    bytes::store_i32(array.at(0), static_cast<size_t>(offset), value);
}

// Gives -1 when there is no element array, a value that none of the expected grid steps can equal.
int32_t HeaderInt(int32_t offset) {
    ElementArray array;
    return array.valid(0) ? bytes::load_i32(array.at(0), static_cast<size_t>(offset)) : -1;
}

// Byte 243 lies in the process header, a different block from element 0 that HeaderInt reads. It
// is taken as signed because zooming out can count it below zero.
int8_t ZoomCounter() {
    uint8_t header[kProcessHeaderSize] = {};
    EXPECT_EQ(ReadCurrentProcessHeader(header), 0);
    return static_cast<int8_t>(header[243]);
}

}  // namespace

TEST(ToolboxLayout, DiagramType2DockedOnTop_CreatesItsButtonsWithGroupGaps) {
    std::map<int32_t, int32_t> created;
    for (const ToolboxButtonPlace& p : ToolboxCreationLayout(2, 1)) {
        created[p.button] = p.x;
        EXPECT_EQ(p.y, 1);
    }
    // The steps are 26 wide. Button 8 ends at 184; the group that starts at 17 adds 10 although 17
    // itself is left out, so 19 stands at 194. In the same way the gap of the absent 26 moves 29
    // from 370 to 380.
    const std::map<int32_t, int32_t> expected{{1, 2},    {2, 28},   {3, 54},   {4, 80},   {5, 106},
                                              {6, 132},  {8, 158},  {19, 194}, {20, 220}, {21, 256},
                                              {22, 282}, {23, 308}, {24, 344}, {29, 380}, {30, 406}};
    EXPECT_EQ(created, expected);
    // Laid out again in editing mode 6 nothing moves; in another mode 4 and 5 are hidden and
    // the others close up, their group gaps kept.
    EXPECT_EQ(XOfShown(LayOutToolboxButtons(1, 2, 1, 6)), expected);
    // Buttons 4 and 5 take no room here, so 6 moves from 132 to 80, and every later button moves
    // left by the same 52.
    const std::map<int32_t, int32_t> basic{{1, 2},    {2, 28},   {3, 54},   {6, 80},   {8, 106},
                                           {19, 142}, {20, 168}, {21, 204}, {22, 230}, {23, 256},
                                           {24, 292}, {29, 328}, {30, 354}};
    EXPECT_EQ(XOfShown(LayOutToolboxButtons(1, 2, 1, 0)), basic);
    const auto layout = LayOutToolboxButtons(1, 2, 1, 0);
    // Index 3 is button 4, which has a window that must be hidden. Index 6 is button 7, which
    // diagram type 2 never creates, so there is nothing to hide.
    EXPECT_EQ(layout[3].action, ToolboxButtonAction::Hide);
    EXPECT_EQ(layout[6].action, ToolboxButtonAction::Skip);
}

TEST(ToolboxLayout, DockedLeftAndFloating) {
    // Docked left, x stays 1 and y runs from 2 in steps of the button height 20, which puts the
    // second button at 22.
    const auto left = ToolboxCreationLayout(1, 2);
    ASSERT_GE(left.size(), 3u);
    EXPECT_EQ(left[1].x, 1);
    EXPECT_EQ(left[1].y, 22);
    int32_t lastY = 0;
    const auto floating = ToolboxCreationLayout(4, 3, &lastY);
    // 1 (2,4), 2 (26,4), 3 (2,24) ...; 17 is left out in type 4, 18 follows 16 in its row.
    EXPECT_EQ(floating[0].x, 2);
    EXPECT_EQ(floating[1].x, 26);
    EXPECT_EQ(floating[1].y, 4);
    EXPECT_EQ(floating[2].x, 2);
    EXPECT_EQ(floating[2].y, 24);
    // The last row is at 316: 18 opens the row at 164, 20 the one at 184, and the groups at 21, 24
    // and 26 start at 208, 252 and 276. The window height is computed from this value when the
    // toolbox floats.
    EXPECT_EQ(floating.back().button, 30);
    EXPECT_EQ(floating.back().y, lastY);
    // A process-kind rule hides a button without a new row for it.
    const auto kind3 = LayOutToolboxButtons(3, 1, 3, 0);
    EXPECT_EQ(kind3[2].action, ToolboxButtonAction::Hide);
    EXPECT_EQ(kind3[1].x, 26);
}

TEST_F(DiagramFixture, ToolboxZoomButtons_StopAtTheirLimitsAndMoveTheCounter) {
    RegisterToolboxTestClasses();
    HWND view = CreateWindowExA(0, "ToolboxTestView", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    // Has to come before the toolbox is created, because its WM_CREATE already looks up the
    // diagram type through this process id.
    SetWindowLongA(view, 0, processId_);
    HWND toolbox = CreateWindowExA(0, "Toolbox", "", WS_CHILD, 0, 0, 500, 23, view, 0, 0, nullptr);
    ASSERT_NE(toolbox, 0u);
    CurrentDiagram().toolboxWindow = toolbox;
    HWND zoomOut = ToolboxButtonWindow(toolbox, 19), zoomIn = ToolboxButtonWindow(toolbox, 20);
    ASSERT_NE(zoomOut, 0u);
    ASSERT_NE(zoomIn, 0u);
    const int8_t counter = ZoomCounter();
    // One press each: the grid step before it, the button, the step and counter change expected
    // after it, and whether the pressed button is still enabled.
    struct Case {
        int32_t gridStep;
        int32_t button;
        int32_t expectedStep;
        int8_t counterStep;
        bool pressedStaysEnabled;
    };
    // The limit is tested before the step is taken, so 76 may still shrink to 69 and 199 may still
    // grow to 219, while 75 and 200 are refused, disable the pressed button and leave the counter
    // alone.
    const Case cases[] = {
        {76, 19, 69, -1, true}, {75, 19, 75, 0, false}, {199, 20, 219, 1, true}, {200, 20, 200, 0, false}};
    for (const Case& c : cases) {
        // A refused press leaves its button disabled, and only a successful step the other way
        // enables it again, so each case starts with both enabled.
        EnableWindow(zoomOut, TRUE);
        EnableWindow(zoomIn, TRUE);
        SetHeaderInt(16, c.gridStep);
        const int8_t before = ZoomCounter();
        SendMessageA(toolbox, 1524, static_cast<WPARAM>(c.button), 0);
        EXPECT_EQ(HeaderInt(16), c.expectedStep) << c.gridStep;
        EXPECT_EQ(ZoomCounter(), static_cast<int8_t>(before + c.counterStep)) << c.gridStep;
        EXPECT_EQ(IsWindowEnabled(c.button == 19 ? zoomOut : zoomIn) != FALSE, c.pressedStaysEnabled) << c.gridStep;
    }
    // In and then out brings the counter back.
    SetHeaderInt(16, 136);
    const int8_t start = ZoomCounter();
    SendMessageA(toolbox, 1524, 20, 0);
    SendMessageA(toolbox, 1524, 19, 0);
    EXPECT_EQ(ZoomCounter(), start);
    (void)counter;
    // ZoomButton raises this value to 2 while it works. If it stayed raised, later actions would
    // no longer be logged.
    EXPECT_EQ(DiagramEditor().suppressLogging, 0);
    // A tool button sets the tool; 1124 goes back to the pointer.
    SendMessageA(toolbox, 1524, 9, 0);
    // Button 9 carries tool byte 8: button numbers and tool bytes are two different numberings.
    EXPECT_EQ(CurrentDiagram().tool, 8);
    SendMessageA(toolbox, 1124, 0, 0);
    EXPECT_EQ(CurrentDiagram().tool, 0);
    // Destroying the view destroys the toolbox too, which frees its block of button handles and
    // clears toolboxWindow.
    DestroyWindow(view);
}

// Only the chosen tool's button shows pressed: choosing another draws the one before released
// again (Task, Decision and Stop had all stayed pressed, as nothing repainted the buttons).
TEST_F(DiagramFixture, ToolboxToolButtons_ShowOnlyTheChosenToolPressed) {
    EnsureGuiForTests();
    RegisterToolboxTestClasses();
    // Each button's pictures: white released, black pressed.
    auto& pictures = DiagramEditor().toolboxBitmaps;
    // The pictures belong to the shared editor state, so the former handles are kept and put back
    // at the end for the tests that follow.
    const auto saved = pictures;
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    for (size_t i = 0; i < pictures.size(); ++i) {
        pictures[i] = CreateCompatibleBitmap(screen, 26, 20);
        HGDIOBJ old = SelectObject(memory, pictures[i]);
        const RECT all{0, 0, 26, 20};
        // Even indexes become white and odd ones black. At 26 by 20 a picture covers its whole
        // button, so counting 520 pixels of one colour tells which picture was drawn.
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(i % 2 ? BLACK_BRUSH : WHITE_BRUSH)));
        // A bitmap can be selected into only one memory context at a time. Left selected here, it
        // could not be selected for drawing the button.
        SelectObject(memory, old);
    }
    DeleteDC(memory);
    ReleaseDC(0, screen);
    // Starts from the pointer, so that the Task button is released when its reference picture is
    // taken.
    CurrentDiagram().tool = 0;
    HWND view = CreateWindowExA(0, "ToolboxTestView", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 300, 0, 0, 0, nullptr);
    SetWindowLongA(view, 0, processId_);
    HWND toolbox = CreateWindowExA(0, "Toolbox", "", WS_CHILD | WS_VISIBLE, 0, 0, 500, 23, view, 0, 0, nullptr);
    ShowWindow(view, SW_SHOW);
    HWND task = ToolboxButtonWindow(toolbox, 3), decision = ToolboxButtonWindow(toolbox, 9);
    ASSERT_NE(task, 0u);
    ASSERT_NE(decision, 0u);
    const RECT whole{0, 0, 26, 20};
    const RenderedImage released = ShownWindowToImage(task);
    ASSERT_EQ(released.width(), 26);
    EXPECT_EQ(released.count(whole, RGB(255, 255, 255)), 26 * 20);

    // Clicked as the mouse does: the clicked button repaints itself as it goes down and up.
    auto click = [](HWND button) {
        SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    };
    click(task);
    EXPECT_EQ(ShownWindowToImage(task).count(whole, RGB(0, 0, 0)), 26 * 20) << "Task chosen";
    click(decision);
    const RenderedImage taskAfter = ShownWindowToImage(task), decisionAfter = ShownWindowToImage(decision);
    EXPECT_EQ(taskAfter.count(whole, RGB(255, 255, 255)), 26 * 20) << "Task released again";
    EXPECT_EQ(decisionAfter.count(whole, RGB(0, 0, 0)), 26 * 20) << "Decision chosen";
    // Compares against the picture taken before any click, and stops at the first differing pixel
    // instead of reporting up to 520 of them.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 26; ++x) ASSERT_EQ(taskAfter.pixel(x, y), released.pixel(x, y)) << x << "," << y;

    DestroyWindow(view);
    // The windows are gone by now, so no button can ask for one of these bitmaps while they are
    // deleted and the saved ones return.
    for (HBITMAP bitmap : pictures) DeleteObject(bitmap);
    pictures = saved;
    CurrentDiagram().tool = 0;
}

// Each diagram window keeps its own tool: a toolbox repainted while another process is current (a
// second diagram window side by side, uncovered) shows the tool of its own diagram pressed.
TEST_F(DiagramFixture, ToolboxOfAnotherProcess_ShowsItsOwnToolPressed) {
    EnsureGuiForTests();
    RegisterToolboxTestClasses();
    auto& pictures = DiagramEditor().toolboxBitmaps;
    const auto saved = pictures;
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    for (size_t i = 0; i < pictures.size(); ++i) {
        pictures[i] = CreateCompatibleBitmap(screen, 26, 20);
        HGDIOBJ old = SelectObject(memory, pictures[i]);
        const RECT all{0, 0, 26, 20};
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(i % 2 ? BLACK_BRUSH : WHITE_BRUSH)));
        SelectObject(memory, old);
    }
    DeleteDC(memory);
    ReleaseDC(0, screen);
    // Builds a view and toolbox for one process and hands the view back through the pointer, since
    // the caller destroys the view and not the toolbox.
    auto toolboxOf = [](int32_t process, HWND* view) {
        *view = CreateWindowExA(0, "ToolboxTestView", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 300, 0, 0, 0, nullptr);
        SetWindowLongA(*view, 0, process);
        HWND toolbox = CreateWindowExA(0, "Toolbox", "", WS_CHILD | WS_VISIBLE, 0, 0, 500, 23, *view, 0, 0, nullptr);
        ShowWindow(*view, SW_SHOW);
        return toolbox;
    };
    const int32_t first = processId_;
    // CurrentDiagram follows the current process, so the tool set next belongs to the first
    // diagram only while that one is selected.
    ASSERT_EQ(SelectCurrentProcess(first), 0);
    CurrentDiagram().tool = 0;
    HWND firstView = 0;
    HWND firstToolbox = toolboxOf(first, &firstView);
    const int32_t second = newProcess("Second");
    ASSERT_NE(second, 0);
    ASSERT_EQ(SelectCurrentProcess(second), 0);
    CurrentDiagram().tool = 1;  // the task tool
    HWND secondView = 0;
    HWND secondToolbox = toolboxOf(second, &secondView);
    const RECT whole{0, 0, 26, 20};
    EXPECT_EQ(ShownWindowToImage(ToolboxButtonWindow(secondToolbox, 3)).count(whole, RGB(0, 0, 0)), 26 * 20);

    // The second process stays current while the first one's toolbox repaints.
    EXPECT_EQ(ShownWindowToImage(ToolboxButtonWindow(firstToolbox, 3)).count(whole, RGB(255, 255, 255)), 26 * 20)
        << "the first diagram's task button is not pressed";
    EXPECT_EQ(ShownWindowToImage(ToolboxButtonWindow(firstToolbox, 1)).count(whole, RGB(0, 0, 0)), 26 * 20)
        << "the first diagram's pointer button is pressed";
    // Repainting must read the other process's tool without selecting that process; otherwise a
    // mere paint would change which diagram later commands act on.
    EXPECT_EQ(CurrentProcessId(), second);
    EXPECT_EQ(CurrentDiagram().tool, 1);

    DestroyWindow(firstView);
    DestroyWindow(secondView);
    for (HBITMAP bitmap : pictures) DeleteObject(bitmap);
    pictures = saved;
    CurrentDiagram().tool = 0;
}

TEST_F(DiagramFixture, StatusBox_ShowsScalePositionAndShortenedElementTexts) {
    RegisterToolboxTestClasses();
    HWND view = CreateWindowExA(0, "ToolboxTestView", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    HWND box = CreateWindowExA(0, "Statusbox", "STATUS", WS_CHILD, 0, 280, 400, 20, view, 0, 0, nullptr);
    ASSERT_NE(box, 0u);
    // The box keeps its process id at offset 0, the index of the shown element at 4 and the hint
    // kind at 8.
    SetWindowLongA(box, 0, processId_);
    uint8_t header[kProcessHeaderSize] = {};
    ASSERT_EQ(ReadCurrentProcessHeader(header), 0);
    struct Case {
        int8_t zoom;
        std::vector<std::string> expected;
    };
    SendMessageA(box, 2025, 0, MAKELPARAM(3, 7));
    // The scale shows only from 1 to 12, so 0 and 13 test just outside the range and 1 and 12 its
    // ends.
    const Case cases[] = {{0, {"Position = 3,7"}}, {13, {"Position = 3,7"}}, {1, {"Scale = 1", "Position = 3,7"}},
                          {12, {"Scale = 12", "Position = 3,7"}}};
    for (const Case& c : cases) {
        header[243] = static_cast<uint8_t>(c.zoom);
        // The texts are built from a freshly read header each time, so the change has to be
        // written back before asking for them.
        ASSERT_EQ(WriteCurrentProcessHeader(header), 0);
        EXPECT_EQ(StatusBoxTexts(box), c.expected) << int(c.zoom);
    }
    header[243] = 0;
    ASSERT_EQ(WriteCurrentProcessHeader(header), 0);
    // Each half is read as a signed 16-bit number, so 0xFFFF becomes -1, and with both negative
    // the position text disappears.
    SendMessageA(box, 2025, 0, MAKELPARAM(0xFFFF, 0xFFFF));  // no cell
    const std::string sixty(60, 'N');
    ASSERT_EQ(addElementRecord(5, 1, 0, sixty.c_str()), 0);
    const auto idx = draw({}, {{1, 100, 100, 168, 140, 5}});
    const int32_t group1 = draw_options::GroupOffset(1);
    // Only the first of the group's four status fields gets a code. The other three are zeroed, so
    // that exactly one element text is expected.
    SetHeaderInt(group1 + 53, 1);
    for (int32_t offset : {57, 61, 65}) SetHeaderInt(group1 + offset, 0);
    int32_t index = idx[0];
    // The message carries a pointer to the index. The box copies the number during the call, so a
    // local variable is enough.
    SendMessageA(box, 1124, 0, reinterpret_cast<LPARAM>(&index));
    EXPECT_EQ(StatusBoxTexts(box), (std::vector<std::string>{std::string(50, 'N') + "..."}));
    // A hint shows only with a nonzero kind in wParam, and it comes after all other texts.
    SendMessageA(box, 1724, 1, reinterpret_cast<LPARAM>("Critical Path"));
    EXPECT_EQ(StatusBoxTexts(box).back(), "Critical Path");
    UpdateWindow(box);  // paints without fault
    DestroyWindow(view);
}

namespace {

int& ToolboxServiceCalls() {
    static int calls = 0;
    return calls;
}
HWND& ToolboxFormOwner() {
    static HWND owner = 0;
    return owner;
}
int32_t& ToolboxRefreshKind() {
    // Starts at -1 because the refresh service is called with 0, which would otherwise look the
    // same as no call at all.
    static int32_t kind = -1;
    return kind;
}

// A table-15 element record with its byte 272 set.
void AddTaskRecordWithActionBlocked(int32_t key, uint8_t value) {
    namespace er = records::element_record;
    records::RecordBuffer r(er::size);
    r.set(er::key, key);
    r.set(er::kind, 1);
    r.set(records::ByteField{272}, value);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
}

}  // namespace

TEST_F(DiagramFixture, TaskActionSuppressed_ByKindObjectLevelAndElementRecord) {
    AddTaskRecordWithActionBlocked(5, 0);
    AddTaskRecordWithActionBlocked(6, 1);
    const auto idx = draw({}, {{1, 100, 100, 168, 140, 5, 1}, {5, 300, 100, 368, 140, 5, 2}, {2, 100, 300, 168, 340, 6, 3}});
    // The low 16 bits of editObjectRef are the element record's key and the high 16 bits a second
    // key: 0x10005 means key 5 with second key 1.
    struct Case {
        int32_t selected;
        uint32_t editObjectRef;
        int16_t levelDepth;
        int32_t expected;
    };
    const Case cases[] = {
        {idx[0], 5, 1, 0},            // a task whose record allows logging
        {idx[2], 6, 1, 1},            // byte 272 set
        {idx[0], 7, 1, 0},            // no element record
        {idx[1], 5, 1, 1},            // not a task
        {-1, 5, 1, 1},                // nothing selected
        {idx[0], 0, 1, 1},            // no current object
        {idx[0], 5, 2, 1},            // an inner level without a second key
        {idx[0], 0x10005, 2, 0},      // with a second key
        {idx[0], 0x10006, 2, 1},
    };
    for (const Case& c : cases) {
        CurrentDiagram().selectedIndex = c.selected;
        CurrentDiagram().level.editObjectRef = c.editObjectRef;
        CurrentDiagram().level.levelDepth = c.levelDepth;
        EXPECT_EQ(IsTaskActionSuppressed(), c.expected) << c.selected << " " << c.editObjectRef << " " << c.levelDepth;
    }

    // Message 2348 logs snapshot entry 105 with the diagram window, unless suppressed.
    RegisterToolboxTestClasses();
    HWND view = CreateWindowExA(0, "ToolboxTestView", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    SetWindowLongA(view, 0, processId_);
    HWND toolbox = CreateWindowExA(0, "Toolbox", "", WS_CHILD, 0, 0, 500, 23, view, 0, 0, nullptr);
    CreateProcessActionLog(0, processId_);
    // The last case above leaves the depth at 2. With reference 5, which has no second key, that
    // would suppress every entry below.
    CurrentDiagram().level.levelDepth = 1;
    struct LogCase {
        int32_t selected;
        int32_t suppress;
        int entries;
    };
    // A task logs one entry; the same task logs none while logging is suppressed; an element that
    // is not a task logs none.
    const LogCase logCases[] = {{idx[0], 0, 1}, {idx[0], 2, 0}, {idx[1], 0, 0}};
    for (const LogCase& c : logCases) {
        ResetProcessActionLog(processId_);
        CurrentDiagram().selectedIndex = c.selected;
        CurrentDiagram().level.editObjectRef = 5;
        DiagramEditor().suppressLogging = c.suppress;
        SendMessageA(toolbox, 2348, 0, 0);
        DiagramEditor().suppressLogging = 0;
        EXPECT_EQ(CountProcessActions(processId_), c.entries) << c.selected << " " << c.suppress;
    }
    ResetProcessActionLog(processId_);
    CurrentDiagram().selectedIndex = idx[0];
    SendMessageA(toolbox, 2348, 0, 0);
    std::array<uint8_t, 36> entry{};
    bool snapshot = false;
    ASSERT_TRUE(ProcessBlockOf(processId_)->actionLog->takeLast(entry, snapshot));
    EXPECT_TRUE(snapshot);
    EXPECT_EQ(bytes::load_i32(entry.data(), 0), 105);
    // The entry names the toolbox's parent, not the toolbox that received the message.
    EXPECT_EQ(bytes::load_u32(entry.data(), 4), static_cast<uint32_t>(view));
    DestroyWindow(view);
}

TEST_F(DiagramFixture, ToolboxButtons_OpenProcessFormAndUndoRunTheInstalledServices) {
    RegisterToolboxTestClasses();
    OrgValues().editingMode = 7;  // button 26 is there in this mode
    HWND view = CreateWindowExA(0, "ToolboxTestView", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    SetWindowLongA(view, 0, processId_);
    HWND toolbox = CreateWindowExA(0, "Toolbox", "", WS_CHILD, 0, 0, 900, 23, view, 0, 0, nullptr);
    ToolboxServiceCalls() = 0;
    ToolboxFormOwner() = 0;
    ToolboxRefreshKind() = -1;
    // Without services the buttons do nothing.
    SendMessageA(toolbox, 1524, 25, 0);
    SendMessageA(toolbox, 1524, 26, 0);
    // Each setter returns the service that was installed before, so the test can restore all three
    // at the end.
    const auto previousOpen = SetOpenSubProcessService([] { ++ToolboxServiceCalls(); });
    const auto previousForm = SetOpenElementFormService([](HWND owner) { ToolboxFormOwner() = owner; });
    const auto previousRefresh = SetRefreshElementsService([](int32_t kind) { ToolboxRefreshKind() = kind; });
    SendMessageA(toolbox, 1524, 25, 0);
    EXPECT_EQ(ToolboxServiceCalls(), 1);
    SendMessageA(toolbox, 1524, 26, 0);
    EXPECT_EQ(ToolboxFormOwner(), view);
    // Undo refreshes the element records after the diagram window took the action back.
    CreateProcessActionLog(0, processId_);
    uint8_t entry[36] = {};
    bytes::store_i32(entry, 0, 7);
    // One entry is enough to pass the check for an empty log; without it the button would show a
    // message and never reach the refresh.
    RecordProcessAction(processId_, entry);
    SendMessageA(toolbox, 1524, 21, 0);
    EXPECT_EQ(ToolboxRefreshKind(), 0);
    SetOpenSubProcessService(previousOpen);
    SetOpenElementFormService(previousForm);
    SetRefreshElementsService(previousRefresh);
    OrgValues().editingMode = 0;
    DestroyWindow(view);
}
