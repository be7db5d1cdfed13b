// The editor services the frame uses: cursors, the autosave timer, paste mode, menu toggles, the
// undo log, and the bitmap library window.
#include "app/diagram/editor_state.h"
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <array>

namespace {

LRESULT PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

HWND PlainWindow(int extra) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.cbWndExtra = extra;
    wc.lpszClassName = "DiagramTestWindow";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "DiagramTestWindow", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
}

std::array<uint8_t, 36> Action(int32_t code) {
    std::array<uint8_t, 36> a{};
    bytes::store_i32(a.data(), 0, code);
    return a;
}

}  // namespace

TEST_F(DiagramFixture, DiagramCursors_LoadedOnceAndFreed) {
    LoadDiagramCursors();
    const HPEN pen = DiagramEditor().dottedPen;
    EXPECT_NE(pen, 0u);
    LoadDiagramCursors();
    EXPECT_EQ(DiagramEditor().dottedPen, pen);
    FreeDiagramCursors();
    EXPECT_EQ(DiagramEditor().dottedPen, 0u);
}

TEST_F(DiagramFixture, StartAutosaveTimer_ClearsTheCounterAndStartsTimerOne) {
    HWND window = PlainWindow(8);
    SetWindowLongA(window, 4, 17);
    EXPECT_EQ(StartAutosaveTimer(window, 4), 1);
    EXPECT_EQ(GetWindowLongA(window, 4), 0);
    EXPECT_TRUE(KillTimer(window, 1));
    DestroyWindow(window);
}

TEST_F(DiagramFixture, PasteMode_EmptyClipboard_AnswersOneAndStaysOff) {
    EXPECT_EQ(BeginPasteMode(0), 1);
    EXPECT_FALSE(DiagramEditor().pasteMode);
    EXPECT_FALSE(IsDiagramCommandAvailable(1));
    DiagramEditor().clipboardLoaded = true;
    EXPECT_EQ(BeginPasteMode(1), 0);
    EXPECT_TRUE(DiagramEditor().pasteMode);
    EndPasteMode();
    EXPECT_FALSE(DiagramEditor().pasteMode);
    ReleaseClipboardProcess();
    EXPECT_FALSE(IsDiagramCommandAvailable(1));
}

TEST_F(DiagramFixture, IsDiagramCommandAvailable_FollowsSelectionAndUndo) {
    draw({}, {{1, 0, 0, 10, 10, 1}});
    EXPECT_FALSE(IsDiagramCommandAvailable(0));
    SetSelectedElementIndex(35);
    EXPECT_TRUE(IsDiagramCommandAvailable(0));
    EXPECT_TRUE(IsDiagramCommandAvailable(3));
    EXPECT_FALSE(IsDiagramCommandAvailable(2));
    CreateProcessActionLog(0, processId_);
    auto a = Action(5);
    RecordProcessAction(processId_, a.data());
    EXPECT_TRUE(IsDiagramCommandAvailable(2));
}

TEST_F(DiagramFixture, GridOptions_KeepTheMenuCheckState) {
    SetVerticalGridOption(8);
    SetPrinterGridOption(8);
    SetShowSensorsOption(0);
    EXPECT_EQ(VerticalGridOption(), 8);
    EXPECT_EQ(PrinterGridOption(), 8);
    EXPECT_EQ(ShowSensorsOption(), 0);
}

TEST_F(DiagramFixture, ActionLog_CountsCapsAndUndoesSnapshots) {
    ProcessActionLog* log = CreateActionLog(FindProcessSlot(processId_), 0);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(ActionLogSpan(log), 0);
    for (int i = 0; i < 105; ++i) {
        auto a = Action(1);
        RecordAction(log, a.data());
    }
    EXPECT_EQ(ActionLogSpan(log), 99);  // one slot of the 100 always stays empty
    ResetActionLog(log);
    EXPECT_EQ(ActionLogSpan(log), 0);

    AllocUndoSnapshot(FindProcessSlot(processId_));
    auto big = Action(101);
    RecordAction(log, big.data());  // snapshots the tables before the change
    draw({}, {{1, 0, 0, 10, 10, 1}});
    EXPECT_EQ(elementCount(), 36);
    UndoLastAction(log, 0);
    EXPECT_EQ(elementCount(), 35);
    EXPECT_EQ(ActionLogSpan(log), 0);
    UndoLastAction(log, 0);  // an empty log does nothing
    DestroyActionLog(log);
}

TEST_F(DiagramFixture, BitmapLibrary_OpensOnceDisablesOwnerAndClosesOnCancel) {
    HWND owner = PlainWindow(0);
    OpenBitmapLibrary(owner, 1);
    HWND library = BitmapLibraryWindow();
    ASSERT_NE(library, 0u);
    char title[32] = "";
    GetWindowTextA(library, title, sizeof title);
    EXPECT_STREQ(title, "BitMap Library");
    EXPECT_FALSE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(library, 5)));  // a non-zero flag hides Select
    OpenBitmapLibrary(owner, 0);
    EXPECT_EQ(BitmapLibraryWindow(), library);
    SendMessageA(library, WM_COMMAND, 100, 0);
    EXPECT_EQ(BitmapLibraryWindow(), 0u);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}
