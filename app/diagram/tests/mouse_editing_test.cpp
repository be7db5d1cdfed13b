// Mouse scripts on the diagram window: the press at the window's corner, bands drawn both ways,
// connectors drawn leftwards, the straight/elbow toggle and its undo entries, deleting tasks that
// have an inner level or may not be deleted, deleting what a band holds, double clicks, the copy
// of a band, auto-scroll and the rubber line, and what a press tells the status box.
#include "app/base/org_values.h"
#include "app/diagram/diagram_pictures.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/editor_state.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/diagram_window.h"
#include "app/diagram/drag_feedback.h"
#include "app/diagram/mini_view.h"
#include "app/diagram/mouse_editing.h"
#include "app/diagram/tests/diagram_fixture.h"
#include "app/diagram/toolbox.h"
#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/cursor.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

void MouseTestNoHandles(HDC, int32_t) {}

int32_t g_mouseTestActiveId = 0;
int32_t MouseTestActiveProcess() { return g_mouseTestActiveId; }

std::vector<std::array<uint8_t, 36>> TakeAllActions(int32_t processId) {
    std::vector<std::array<uint8_t, 36>> all;
    std::array<uint8_t, 36> entry{};
    bool snapshot = false;
    while (ProcessBlockOf(processId)->actionLog->takeLast(entry, snapshot)) all.insert(all.begin(), entry);
    return all;
}

int32_t ActionInt(const std::array<uint8_t, 36>& a, int offset) { return bytes::load_i32(a.data(), static_cast<size_t>(offset)); }

// What the window repainted: the update region of every paint it got, kept while a test records.
WNDPROC g_mouseTestViewProc = nullptr;
HRGN g_mouseTestPainted = 0;
LRESULT CALLBACK MouseTestRecordPaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && g_mouseTestPainted) {
        HRGN now = CreateRectRgn(0, 0, 0, 0);
        if (GetUpdateRgn(window, now, FALSE) != ERROR) CombineRgn(g_mouseTestPainted, g_mouseTestPainted, now, RGN_OR);
        DeleteObject(now);
    }
    return CallWindowProcA(g_mouseTestViewProc, window, message, wParam, lParam);
}

// Ends the recording: what was repainted and what is still to be.
HRGN MouseTestTakeRepainted(HWND window) {
    HRGN repainted = g_mouseTestPainted;
    g_mouseTestPainted = 0;
    HRGN pending = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(window, pending, FALSE);
    CombineRgn(repainted, repainted, pending, RGN_OR);
    DeleteObject(pending);
    return repainted;
}

}  // namespace

class MouseEditingTest : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        RegisterDiagramEditorClasses();
        SetSelectionHandlesPainter(MouseTestNoHandles);
        {
            ElementArray array;
            ASSERT_TRUE(array.valid(0));
            bytes::store_i32(array.at(0), 16, 40);
        }
        view_ = CreateWindowExA(0, "draw_Class", "", WS_OVERLAPPED, 0, 0, 800, 600, 0, 0, 0, nullptr);
        ASSERT_NE(view_, 0u);
        // The pointer rests inside the window: no drag scrolls it.
        POINT middle{400, 300};
        ClientToScreen(view_, &middle);
        SetCursorPos(middle.x, middle.y);
        SetWindowLongA(view_, 0, processId_);
        CurrentDiagram().viewWindow = view_;
        SendMessageA(view_, 2024, 0, 0);
        CreateProcessActionLog(0, processId_);
        ProcessBlockOf(processId_)->viewWindow = view_;
        // The diagram editor's log installs the replay of gestures on the window.
        DestroyActionLog(CreateActionLog(FindProcessSlot(processId_), view_));
    }
    void TearDown() override {
        SetSelectionHandlesPainter(nullptr);
        if (view_ && IsWindow(view_)) DestroyWindow(view_);
        DiagramFixture::TearDown();
    }
    void left(int x, int y, int x2, int y2) {
        SendMessageA(view_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(view_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x2, y2));
        SendMessageA(view_, WM_LBUTTONUP, 0, MAKELPARAM(x2, y2));
    }
    HWND view_ = 0;
};

TEST_F(MouseEditingTest, PressAtTheCorner_IsIgnored) {
    auto at = draw({}, {{1, 100, 100, 180, 140, 0, 1}});
    CurrentDiagram().selectedIndex = at[0];
    SendMessageA(view_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
    EXPECT_EQ(CurrentDiagram().selectedIndex, at[0]);
    EXPECT_EQ(DiagramGesture().draggedIndex, -1);
    SendMessageA(view_, WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    EXPECT_EQ(CountProcessActions(processId_), 0);
    // A click on the shape selects it; a click in an empty place drops the selection.
    left(140, 120, 140, 120);
    EXPECT_EQ(CurrentDiagram().selectedIndex, at[0]);
    left(305, 305, 305, 305);
    EXPECT_EQ(CurrentDiagram().selectedIndex, -1);
}

TEST_F(MouseEditingTest, Bands_DrawnEitherWayAreEqual_AndEmptyOnesAreNotShown) {
    struct Case {
        POINT from, to;
        bool shown;
    };
    const Case cases[] = {
        {{105, 105}, {205, 185}, true},
        {{205, 185}, {105, 105}, true},
        {{205, 105}, {105, 185}, true},
        {{105, 105}, {105, 185}, false},  // no width
        {{105, 105}, {205, 105}, false},  // no height
    };
    for (const Case& c : cases) {
        DiagramEditor().bandShown = false;
        DiagramGesture().bandAnchor = {-1, -1, 0, 0};
        left(c.from.x, c.from.y, c.to.x, c.to.y);
        EXPECT_EQ(DiagramEditor().bandShown, c.shown) << c.from.x << "," << c.from.y;
        if (!c.shown) continue;
        const RECT b = DiagramEditor().band;
        EXPECT_EQ(b.left, 105);
        EXPECT_EQ(b.top, 105);
        EXPECT_EQ(b.right, 205);
        EXPECT_EQ(b.bottom, 185);
    }
    EXPECT_EQ(CountProcessActions(processId_), 0);
}

TEST_F(MouseEditingTest, Connectors_DrawnLeftwardsOrAsAClickAreNeitherLoggedNorCreated) {
    CurrentDiagram().tool = 7;
    const int32_t before = elementCount();
    left(300, 105, 150, 105);
    left(150, 105, 150, 105);
    EXPECT_EQ(CountProcessActions(processId_), 0);
    EXPECT_EQ(elementCount(), before);
    // Rightwards it is logged as a type 102 snapshot before creation is tried.
    left(150, 105, 300, 105);
    auto actions = TakeAllActions(processId_);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(ActionInt(actions[0], 0), 102);
    // With logging suppressed a tool creates nothing and logs nothing.
    SendMessageA(view_, 1925, 1, 0);
    left(150, 105, 300, 105);
    SendMessageA(view_, 1925, 0, 0);
    EXPECT_EQ(CountProcessActions(processId_), 0);
}

// A connector stroke that cannot make a connector because of its direction says why: one drawn
// leftwards, and one drawn straight down from a shape to the shape below it (the connector would
// run from the upper shape's right edge back to the lower one's left edge). A click says nothing.
TEST_F(MouseEditingTest, Connectors_DrawnLeftwardsOrDownwards_SayThatConnectorsRunLeftToRight) {
    draw({}, {{1, 100, 100, 180, 140, 0, 1}, {1, 100, 250, 180, 290, 0, 2}, {1, 300, 100, 380, 140, 0, 3}});
    const int32_t before = elementCount();
    struct Case {
        const char* label;
        POINT from, to;
        bool told;
    };
    const Case cases[] = {
        {"leftwards", {340, 120}, {140, 120}, true},
        {"downwards", {140, 120}, {140, 270}, true},
        {"a click", {140, 120}, {140, 120}, false},
        {"a slip leftwards", {140, 120}, {136, 121}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CurrentDiagram().tool = 7;
        presenter_->clear();
        left(c.from.x, c.from.y, c.to.x, c.to.y);
        EXPECT_EQ(elementCount(), before);
        if (c.told) {
            ASSERT_EQ(presenter_->boxes().size(), 1u);
            EXPECT_EQ(presenter_->boxes()[0].text,
                      "A connector runs from left to right: draw it from a shape to a shape that lies further to the right.");
        } else {
            EXPECT_TRUE(presenter_->boxes().empty());
        }
    }
    // Rightwards between the two upper shapes it is made, and nothing is said.
    CurrentDiagram().tool = 7;
    presenter_->clear();
    left(140, 120, 340, 120);
    EXPECT_EQ(elementCount(), before + 1);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(MouseEditingTest, TwoRightPresses_ToggleTheForm_AndEachLogsType5WithThePointOfTheWayBack) {
    struct Case {
        Shape connector;
        POINT press;
        POINT back;  // logged by the second press
    };
    const Case cases[] = {
        {{7, 100, 105, 300, 105}, {200, 105}, {200, 105}},
        {{7, 100, 100, 300, 180}, {200, 140}, {200, 140}},
        {{7, 100, 100, 100, 300}, {100, 200}, {100, 200}},  // vertical: no slope
    };
    for (const Case& c : cases) {
        auto at = draw({c.connector}, {});
        setInt(at[0], 16, -1);
        ResetProcessActionLog(processId_);
        SendMessageA(view_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(c.press.x, c.press.y));
        EXPECT_EQ(field(at[0], 16), c.press.x);
        SendMessageA(view_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(c.press.x, c.press.y));
        EXPECT_EQ(field(at[0], 16), -1);
        auto actions = TakeAllActions(processId_);
        ASSERT_EQ(actions.size(), 2u);
        for (const auto& a : actions) EXPECT_EQ(ActionInt(a, 0), 5);
        EXPECT_EQ(ActionInt(actions[0], 4), c.press.x);
        EXPECT_EQ(ActionInt(actions[0], 8), c.press.y);
        EXPECT_EQ(ActionInt(actions[1], 4), c.back.x);
        EXPECT_EQ(ActionInt(actions[1], 8), c.back.y);
        setByte(at[0], 21, 100);
        setInt(at[0], 0, 2000);
        setInt(at[0], 8, 2000);
    }
}

TEST_F(MouseEditingTest, Delete_AsksBeforeATaskWithAnInnerLevel_AndRefusesUndeletableOnes) {
    struct Case {
        uint8_t state;
        int answer;
        const char* text;
        bool deleted;
    };
    const Case cases[] = {
        {2, IDOK, "This element cannot be deleted.", false},
        {1, IDCANCEL, "This task has an inner level", false},
        {1, IDOK, "This task has an inner level", true},
        {0, IDOK, nullptr, true},
    };
    for (const Case& c : cases) {
        auto at = draw({}, {{1, 100, 100, 180, 140, 0, 9}});
        setByte(at[0], 21, c.state);
        CurrentDiagram().selectedIndex = at[0];
        presenter_->clear();
        presenter_->answer(c.answer);
        SendMessageA(view_, 1525, 0, 0);
        if (c.text) {
            ASSERT_EQ(presenter_->boxes().size(), 1u);
            EXPECT_NE(presenter_->boxes()[0].text.find(c.text), std::string::npos) << presenter_->boxes()[0].text;
        } else {
            EXPECT_TRUE(presenter_->boxes().empty());
        }
        const bool gone = !(at[0] < elementCount() && field(at[0], 27) == 9 && field(at[0], 21) != 100);
        EXPECT_EQ(gone, c.deleted) << int(c.state);
        if (!c.deleted) setByte(at[0], 21, 100);
        ProcessSlots().currentDiagram.selectedIndex = -1;
    }
}

TEST_F(MouseEditingTest, DeleteWithABand_TakesTheUnprotectedShapesStrictlyInsideOnTheShownLevel) {
    const BandShapeDeleter before =
        SetBandShapeDeleter([](int32_t slot, HRGN* region) { return DeleteDiagramElement(slot, region, 1, 0); });
    auto ids = [] {
        std::vector<int32_t> found;
        for (int32_t i = 35; i < elementCount(); ++i)
            if (field(i, 21) != 100) found.push_back(field(i, 27));
        return found;
    };
    draw({}, {{1, 100, 100, 180, 140, 0, 1},
              {1, 200, 100, 280, 140, 0, 2},
              {1, 90, 200, 170, 240, 0, 3},   // on the band's left edge
              {1, 200, 200, 280, 240, 0, 4, 7},  // on an inner level
              {1, 300, 100, 380, 140, 0, 5}});
    setByte(36, 21, 2);  // may not be deleted
    setByte(39, 21, 1);  // has an inner level
    CurrentDiagram().level.levelDepth = 1;
    // Without a band only the snapshot is taken.
    SendMessageA(view_, 1525, 0, 0);
    EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(CountProcessActions(processId_), 1);
    left(90, 90, 400, 300);
    ASSERT_TRUE(DiagramEditor().bandShown);
    const int32_t rows = field(0, 16);
    SendMessageA(view_, 1525, 0, 0);
    EXPECT_EQ(ids(), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_FALSE(DiagramEditor().bandShown);
    EXPECT_EQ(DiagramEditor().band.left, -1);
    EXPECT_EQ(field(0, 16), rows);
    // The log keeps one snapshot: the delete's.
    const auto actions = TakeAllActions(processId_);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(ActionInt(actions[0], 0), 101);
    SetBandShapeDeleter(before);
}

// Select All and Select Row drag a band over what they select, as the user would, so that Copy and
// Delete apply to it; no shape is marked, so nothing stays marked once the band is gone.
TEST_F(MouseEditingTest, SelectAllAndSelectRow_DragABandThatCopyAndDeleteTake) {
    EXPECT_EQ(CurrentDiagramWindow(), view_);
    SelectAllDiagramElements();
    EXPECT_FALSE(DiagramEditor().bandShown) << "an empty diagram: nothing is sent";
    SelectDiagramRow();
    EXPECT_FALSE(DiagramEditor().bandShown) << "nothing selected: nothing is sent";

    // Grid step 40 below the toolbox strip (23 high): the shapes sit 12 inside their cells.
    auto at = draw({}, {{1, 100, 115, 180, 135, 0, 1}, {1, 300, 235, 380, 255, 0, 2}});
    SelectAllDiagramElements();
    ASSERT_TRUE(DiagramEditor().bandShown);
    // The origin (100, 115) snaps to (80, 80); the band starts 10 inside it, below the strip. It ends
    // at the extent (380, 255) plus a step, less 20.
    const RECT all = DiagramEditor().band;
    EXPECT_EQ(all.left, 90);
    EXPECT_EQ(all.top, 113);
    EXPECT_EQ(all.right, 400);
    EXPECT_EQ(all.bottom, 298);
    EXPECT_TRUE(IsDiagramCommandAvailable(0)) << "Delete";
    EXPECT_TRUE(IsDiagramCommandAvailable(3)) << "Copy";
    for (int32_t i : at) EXPECT_EQ(element(i)[22], 0) << "no shape is marked";
    EXPECT_EQ(field(0, 16), 40);
    EXPECT_EQ(field(at[1], 4), 235) << "the right press beside the grid lines shifts no row";

    // A press beside the band takes it away; Select Row bands the selected shape's row only.
    left(600, 500, 600, 500);
    ASSERT_FALSE(DiagramEditor().bandShown);
    CurrentDiagram().selectedIndex = at[1];
    SelectDiagramRow();
    ASSERT_TRUE(DiagramEditor().bandShown);
    const RECT row = DiagramEditor().band;
    EXPECT_EQ(row.left, 90);
    EXPECT_EQ(row.top, 233) << "233 snapped down to 200, below the strip, 10 inside";
    EXPECT_EQ(row.right, 400);
    EXPECT_EQ(row.bottom, 278) << "255 + 20, below the strip, less 20";
}

TEST_F(MouseEditingTest, AssignedObject_IsTakenByTheSelectedElementOnlyWithThePointer) {
    struct Case {
        const char* what;
        uint8_t kind, state;
        uint8_t tool;
        int32_t objectRef, aux1;
    };
    const Case cases[] = {
        {"task", 1, 0, 0, 0x00030007, 0},
        {"external entity", 5, 0, 0, 0x00030007, 0},
        {"external entity that may not be deleted", 5, 2, 0, 0x00030007, 1},
        {"a tool is chosen", 1, 0, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto at = draw({}, {{c.kind, 100, 100, 180, 140, 0, 30}});
        setByte(at[0], 21, c.state);
        CurrentDiagram().selectedIndex = at[0];
        CurrentDiagram().tool = c.tool;
        SendMessageA(view_, 1274, 0, 0x00030007);
        EXPECT_EQ(field(at[0], 31), c.objectRef);
        EXPECT_EQ(field(at[0], 35), c.aux1);
        if (c.objectRef != 0) { EXPECT_EQ(static_cast<int32_t>(CurrentDiagram().level.editObjectRef), c.objectRef); }
        CurrentDiagram().tool = 0;
        setByte(at[0], 21, 100);
    }
}

TEST_F(MouseEditingTest, DoubleClickOnADecision_OpensTheDecisionDialog) {
    auto at = draw({}, {{8, 85, 85, 115, 115, 0, 31}});
    presenter_->clear();
    std::string caption;
    presenter_->onDialog("DECISION", [&](HWND dialog) {
        char text[64] = {};
        GetWindowTextA(dialog, text, sizeof text);
        caption = text;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageA(view_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 100));
    EXPECT_EQ(CurrentDiagram().selectedIndex, at[0]);
    EXPECT_EQ(presenter_->dialogsShown(), std::vector<std::string>{"DECISION"});
    EXPECT_EQ(caption, "Decision Object");
    EXPECT_EQ(field(at[0], 31), 0);  // cancelled: the shape still names no object
}

// An external shape's dialog decides its mark: stored as an external process the shape gets its
// inner mark (aux1 1), stored as an entity it has none.
TEST_F(MouseEditingTest, DoubleClickOnAnExternalShape_MarksItAsTheDialogStoredIt) {
    struct Case {
        const char* what;
        int radio, control;
        const char* typed;
        int32_t aux1;
    };
    const Case cases[] = {
        {"an external process", 6421, 1013, "Customs clearance", 1},
        {"an external entity", 642, 470, "Harbour", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto at = draw({}, {{5, 70, 85, 130, 115, 0, 32}});
        presenter_->onDialog("EXTERNNEW", [&](HWND dialog) {
            SendDlgItemMessageA(dialog, c.radio, BM_CLICK, 0, 0);
            SetDlgItemTextA(dialog, c.control, c.typed);
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        SendMessageA(view_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 100));
        EXPECT_EQ(presenter_->dialogsShown().back(), "EXTERNNEW");
        EXPECT_NE(field(at[0], 31) & 0xFFFF, 0) << "the shape names its element";
        EXPECT_EQ(field(at[0], 35), c.aux1);
    }
}

TEST_F(MouseEditingTest, DoubleClickOnAnAnnotation_OpensItsEditAndEnterClosesItWithoutTheStyleDialog) {
    auto at = draw({}, {{13, 85, 85, 115, 115, 0, 31}});
    SendMessageA(view_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 100));
    EXPECT_EQ(CurrentDiagram().selectedIndex, at[0]);
    HWND edit = DiagramGesture().annotationEdit;
    ASSERT_NE(edit, 0u);
    RECT r{};
    GetWindowRect(edit, &r);
    EXPECT_EQ(r.right - r.left, 80);  // two grid cells
    EXPECT_EQ(DiagramGesture().annotationIndex, at[0]);
    presenter_->clear();
    SendMessageA(view_, 1912, 0, 0);
    EXPECT_EQ(DiagramGesture().annotationEdit, 0u);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_TRUE(presenter_->dialogsShown().empty());
    // Without an open edit, the selected annotation's border style is asked for.
    presenter_->onDialog("ANOTDLG", [](HWND dialog) {
        SendMessageA(dialog, WM_COMMAND, 100, 0);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    setInt(at[0], 39, 0x1200);
    SendMessageA(view_, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(100, 100));
    ASSERT_EQ(presenter_->dialogsShown().size(), 1u);
    EXPECT_EQ(field(at[0], 39), 0x1201);
}

// A double click arrives as press, release, double click, release: the last release ends the
// double click that opened the edit and belongs to it, so the edit stays open for typing. A click
// elsewhere still ends it. Enter stores the text and repaints the annotation's cell with it.
TEST_F(MouseEditingTest, DoubleClickOnAnAnnotation_TheClicksLastReleaseKeepsTheEditOpenForTyping) {
    auto at = draw({}, {{13, 85, 85, 115, 115, 0, 31}});
    SendMessageA(view_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    SendMessageA(view_, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    SendMessageA(view_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 100));
    SendMessageA(view_, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    HWND edit = DiagramGesture().annotationEdit;
    ASSERT_NE(edit, 0u);
    ASSERT_TRUE(IsWindow(edit)) << "the double click's own release closed the edit";
    for (char c : std::string("Call the customer")) SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(c), 0);
    char typed[64] = {};
    GetWindowTextA(edit, typed, sizeof typed);
    EXPECT_STREQ(typed, "Call the customer");

    int32_t t = 0, l = 0;
    GetToolboxOffset(&t, &l);
    ValidateRect(view_, nullptr);
    SendMessageA(view_, 1912, 0, 0);  // Enter in the edit
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_NE(field(at[0], 35), 0) << "the text has a key";
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(view_, update, FALSE);
    EXPECT_TRUE(PtInRegion(update, 86 + l, 86 + t)) << "the cell shows the stored text at once";
    DeleteObject(update);

    // Opened again, even a release moved off the edit ends the double click only; the next click
    // elsewhere ends the edit as it always did.
    SendMessageA(view_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 100));
    edit = DiagramGesture().annotationEdit;
    ASSERT_TRUE(IsWindow(edit));
    SendMessageA(view_, WM_LBUTTONUP, 0, MAKELPARAM(300, 300));
    EXPECT_TRUE(IsWindow(edit));
    SendMessageA(view_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 400));
    EXPECT_FALSE(IsWindow(edit));
    SendMessageA(view_, WM_LBUTTONUP, 0, MAKELPARAM(400, 400));
}

TEST_F(MouseEditingTest, Copy_PutsAPictureOfTheBandOnTheClipboardAndItsElementsIntoTheHiddenProcess) {
    draw({}, {{1, 100, 100, 180, 140, 0, 1}});
    // Without a band the clipboard keeps what it held.
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    CloseClipboard();
    SendMessageA(view_, 1524, 0, 0);
    EXPECT_FALSE(IsClipboardFormatAvailable(2));
    EXPECT_EQ(ClipboardProcessId(), 0);
    left(90, 90, 250, 170);
    ASSERT_TRUE(DiagramEditor().bandShown);
    SendMessageA(view_, 1524, 0, 0);
    EXPECT_NE(ClipboardProcessId(), 0);
    ASSERT_TRUE(OpenClipboard(0));
    HBITMAP picture = static_cast<HBITMAP>(GetClipboardData(2));
    ASSERT_NE(picture, 0u);
    BITMAP size{};
    ASSERT_NE(GetObjectA(picture, sizeof(size), &size), 0);
    EXPECT_EQ(size.bmWidth, 160);
    EXPECT_EQ(size.bmHeight, 80);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, picture);
    EXPECT_EQ(GetPixel(dc, 5, 5) & 0xFFFFFF, 0xFFFFFFu);    // white around the task
    EXPECT_NE(GetPixel(dc, 10, 30) & 0xFFFFFF, 0xFFFFFFu);  // the task's left edge at x 100
    SelectObject(dc, old);
    DeleteDC(dc);
    CloseClipboard();
    ReleaseClipboardProcess();
}

// Copy is offered for one selected shape (a click on it, no band), and copies that shape: Paste is
// offered then. Paste and Paste Special each place the copy at an empty cell of the diagram.
TEST_F(MouseEditingTest, Copy_OneSelectedShapeWithoutABand_PasteAndPasteSpecialPlaceItAtAnEmptyCell) {
    const auto tasks = [] {
        std::vector<RECT> found;
        ElementArray array;
        for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i)
            if (array.at(i)[20] == 1)
                found.push_back({bytes::load_i32(array.at(i), 0), bytes::load_i32(array.at(i), 4),
                                 bytes::load_i32(array.at(i), 8), bytes::load_i32(array.at(i), 12)});
        return found;
    };
    const auto at = draw({}, {{1, 100, 100, 180, 140, 0, 1}});
    const struct {
        int32_t mode;
        const char* name;
        POINT click;
    } cases[] = {{0, "Paste", {400, 320}}, {1, "Paste Special", {400, 480}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        left(140, 120, 140, 120);
        ASSERT_EQ(CurrentDiagram().selectedIndex, at[0]);
        ASSERT_FALSE(DiagramEditor().bandShown);
        EXPECT_TRUE(IsDiagramCommandAvailable(3)) << "Copy is offered";
        SendMessageA(view_, 1524, 0, 0);
        EXPECT_NE(ClipboardProcessId(), 0);
        EXPECT_TRUE(IsDiagramCommandAvailable(1)) << "Paste is offered";
        const size_t before = tasks().size();
        ASSERT_EQ(BeginPasteMode(c.mode), 0);
        left(c.click.x, c.click.y, c.click.x, c.click.y);
        EXPECT_FALSE(DiagramEditor().pasteMode);
        const std::vector<RECT> after = tasks();
        ASSERT_EQ(after.size(), before + 1);
        // The copy starts in the grid cell clicked, as the shape did in its own.
        const RECT pasted = after.back();
        EXPECT_GE(pasted.left, c.click.x);
        EXPECT_LT(pasted.left, c.click.x + 40);
        EXPECT_GE(pasted.top, c.click.y);
        EXPECT_LT(pasted.top, c.click.y + 40);
    }
    ReleaseClipboardProcess();
}

// A paste goes where the user lets go over the diagram: a release outside the window's client area
// or over its toolbox pastes nothing, and the paste still waits.
TEST_F(MouseEditingTest, PasteReleasedOutsideTheDiagramOrOverItsToolbox_PastesNothing) {
    const auto taskCount = [] {
        int32_t n = 0;
        ElementArray array;
        for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) n += array.at(i)[20] == 1;
        return n;
    };
    draw({}, {{1, 100, 100, 180, 140, 0, 1}});
    left(140, 120, 140, 120);
    SendMessageA(view_, 1524, 0, 0);
    ASSERT_NE(ClipboardProcessId(), 0);
    ASSERT_EQ(BeginPasteMode(0), 0);
    RECT client{};
    GetClientRect(view_, &client);
    HWND toolbox = CurrentDiagram().toolboxWindow;
    ASSERT_NE(toolbox, 0u);
    RECT bar{};
    GetWindowRect(toolbox, &bar);
    MapWindowPoints(0, view_, reinterpret_cast<POINT*>(&bar), 2);
    const struct {
        const char* where;
        POINT release;
    } cases[] = {{"right of the window", {client.right + 20, 300}},
                 {"below the window", {400, client.bottom + 20}},
                 {"over the toolbox", {(bar.left + bar.right) / 2 + 100, (bar.top + bar.bottom) / 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        left(400, 320, c.release.x, c.release.y);
        EXPECT_EQ(taskCount(), 1);
        EXPECT_TRUE(DiagramEditor().pasteMode);
    }
    left(400, 320, 400, 320);
    EXPECT_EQ(taskCount(), 2);
    ReleaseClipboardProcess();
}

// After a paste the diagram shows its pointer cursor again, the paste cursor gone.
TEST_F(MouseEditingTest, PasteDone_ShowsTheDrawCursor) {
    FreeDiagramCursors();
    RegisterDiagramResources(GetModuleHandleA(nullptr));
    LoadDiagramCursors();
    draw({}, {{1, 100, 100, 180, 140, 0, 1}});
    left(140, 120, 140, 120);
    SendMessageA(view_, 1524, 0, 0);
    ASSERT_EQ(BeginPasteMode(0), 0);
    EXPECT_EQ(GetCursor(), LoadedDiagramCursor("PasteCursor"));
    left(400, 320, 400, 320);
    EXPECT_FALSE(DiagramEditor().pasteMode);
    EXPECT_EQ(GetCursor(), LoadedDiagramCursor("DrawCursor"));
    ReleaseClipboardProcess();
    FreeDiagramCursors();
}

namespace {

HWND g_mouseScrollView = 0;
int g_mouseScrollWaits = 0;

// Each scroll line waits twice; after the first line the pointer comes back inside.
void MouseTestScrollWait(uint32_t) {
    if (++g_mouseScrollWaits != 2) return;
    POINT inside{400, 300};
    ClientToScreen(g_mouseScrollView, &inside);
    SetCursorPos(inside.x, inside.y);
}

}  // namespace

TEST_F(MouseEditingTest, BandDraggedPastTheRightEdge_ScrollsTheDiagramALine) {
    g_mouseScrollView = view_;
    g_mouseScrollWaits = 0;
    SetFeedbackWaitHook(MouseTestScrollWait);
    const int before = GetScrollPos(view_, SB_HORZ);
    SendMessageA(view_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(105, 105));
    POINT outside{805, 150};
    ClientToScreen(view_, &outside);
    SetCursorPos(outside.x, outside.y);
    SendMessageA(view_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(805, 150));
    EXPECT_EQ(g_mouseScrollWaits, 2);
    EXPECT_GT(GetScrollPos(view_, SB_HORZ), before);
    SendMessageA(view_, WM_LBUTTONUP, 0, MAKELPARAM(400, 150));
    SetFeedbackWaitHook(nullptr);
}

TEST_F(MouseEditingTest, ConnectorTool_RubberLineFollowsThePointerAndScrollsPastTheEdge) {
    g_mouseScrollView = view_;
    g_mouseScrollWaits = 0;
    SetFeedbackWaitHook(MouseTestScrollWait);
    CurrentDiagram().tool = 7;
    SendMessageA(view_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    POINT at{300, 150};
    ClientToScreen(view_, &at);
    SetCursorPos(at.x, at.y);
    SendMessageA(view_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 150));
    EXPECT_EQ(DiagramGesture().trackPoint.x, 300);
    EXPECT_EQ(DiagramGesture().trackPoint.y, 150);
    EXPECT_EQ(g_mouseScrollWaits, 0);
    POINT outside{805, 150};
    ClientToScreen(view_, &outside);
    SetCursorPos(outside.x, outside.y);
    SendMessageA(view_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(805, 150));
    const int scrolled = GetScrollPos(view_, SB_HORZ);
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(DiagramGesture().trackPoint.x, 400 + scrolled);  // the pointer came back to (400, 300)
    // A right press with the left button down cancels the line and the tool.
    SendMessageA(view_, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(400, 300));
    EXPECT_EQ(CurrentDiagram().tool, 0);
    SetFeedbackWaitHook(nullptr);
}

// The status box shows the selected element's name: once the element's object is set again (the
// object dialog's OK after a rename, or an object assigned), the box paints anew.
TEST_F(MouseEditingTest, ObjectOfTheSelectedElementSet_RepaintsTheStatusBox) {
    auto at = draw({}, {{1, 100, 100, 180, 140, 0, 1}});
    HWND box = CreateWindowExA(0, "Statusbox", "", WS_CHILD | WS_VISIBLE, 0, 560, 800, 40, view_, 0, 0, nullptr);
    ASSERT_NE(box, 0u);
    CurrentDiagram().statusBoxWindow = box;
    CurrentDiagram().selectedIndex = at[0];
    ValidateRect(box, nullptr);
    RECT pending{};
    ASSERT_FALSE(GetUpdateRect(box, &pending, FALSE));
    SendMessageA(view_, 1274, 0, 5);
    EXPECT_EQ(field(at[0], 31) & 0xFFFF, 5);
    EXPECT_TRUE(GetUpdateRect(box, &pending, FALSE));
    CurrentDiagram().statusBoxWindow = 0;
    DestroyWindow(box);
}

TEST_F(MouseEditingTest, Press_TellsTheStatusBoxItsCellAndTheElementHit) {
    auto at = draw({}, {{1, 100, 100, 180, 140, 0, 1}});
    HWND box = CreateWindowExA(0, "Statusbox", "", WS_CHILD, 0, 560, 800, 40, view_, 0, 0, nullptr);
    ASSERT_NE(box, 0u);
    CurrentDiagram().statusBoxWindow = box;
    struct Case {
        POINT press;
        int32_t index;
    };
    const Case cases[] = {{{140, 120}, at[0]}, {{305, 305}, -1}};
    for (const Case& c : cases) {
        SendMessageA(view_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.press.x, c.press.y));
        SendMessageA(view_, WM_LBUTTONUP, 0, MAKELPARAM(c.press.x, c.press.y));
        EXPECT_EQ(static_cast<int32_t>(GetWindowLongA(box, 4)), c.index) << c.press.x;
    }
    // A drag shows the cell of its own press.
    left(140, 120, 345, 225);
    left(345, 225, 505, 225);
    const auto texts = StatusBoxTexts(box);
    bool found = false;
    for (const auto& t : texts) found = found || t == "Position = 8,5";
    EXPECT_TRUE(found);
    // A new status box (another window, a reopened process) shows no position of earlier presses.
    HWND second = CreateWindowExA(0, "Statusbox", "", WS_CHILD, 0, 560, 800, 40, view_, 0, 0, nullptr);
    ASSERT_NE(second, 0u);
    for (const auto& t : StatusBoxTexts(second)) EXPECT_EQ(t.find("Position"), std::string::npos) << t;
    DestroyWindow(second);
    CurrentDiagram().statusBoxWindow = 0;
    DestroyWindow(box);
}

TEST_F(MouseEditingTest, GridLines_APressInsertsAndLogsType4_WhoseReplayRemovesTheRowAgain) {
    // Grid 40 below the toolbox: a left press on the horizontal line 160 in an empty place opens a
    // row there and the shape below moves down one cell.
    int32_t top = 0, leftSide = 0;
    GetToolboxOffset(&top, &leftSide);
    auto at = draw({}, {{1, 100, top + 200, 180, top + 240, 0, 1}});
    const int y = 160 + top;
    left(305, y, 305, y);
    EXPECT_EQ(field(at[0], 4), top + 240);
    auto actions = TakeAllActions(processId_);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(ActionInt(actions[0], 0), 4);
    EXPECT_EQ(ActionInt(actions[0], 4), 305);
    EXPECT_EQ(ActionInt(actions[0], 8), y);
    // The undo replays a right press there with logging suppressed: the row closes again.
    left(305, y, 305, y);
    EXPECT_EQ(field(at[0], 4), top + 280);
    ASSERT_EQ(CountProcessActions(processId_), 1);
    SendMessageA(view_, 1324, 0, 0);
    EXPECT_EQ(field(at[0], 4), top + 240);
    EXPECT_EQ(CountProcessActions(processId_), 0);
}

TEST_F(MouseEditingTest, UndoOfAToggle_TogglesBack_AndTheGroupButtonLogsItsSnapshotOnlyWithABand) {
    auto at = draw({{7, 100, 105, 300, 105}}, {});
    setInt(at[0], 16, -1);
    SendMessageA(view_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(200, 105));
    ASSERT_EQ(field(at[0], 16), 200);
    SendMessageA(view_, 1324, 0, 0);
    EXPECT_EQ(field(at[0], 16), -1);
    EXPECT_EQ(CountProcessActions(processId_), 0);

    SendMessageA(view_, 3024, 0, 0);
    EXPECT_EQ(CountProcessActions(processId_), 0);
    DiagramEditor().bandShown = true;
    DiagramEditor().band = {410, 410, 530, 490};
    SendMessageA(view_, 3024, 0, 0);
    auto actions = TakeAllActions(processId_);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(ActionInt(actions[0], 0), 102);
}

TEST_F(MouseEditingTest, UndoOfASnapshot_InsertsNoGridLinesAndLeavesThePositionShown) {
    // The undo drops the selection with presses at (20, 40) and (1000, 1000); with a grid of 40 both
    // lie on grid lines.
    auto at = draw({}, {{1, 1100, 1100, 1180, 1140, 0, 1}});
    HWND box = CreateWindowExA(0, "Statusbox", "", WS_CHILD, 0, 560, 800, 40, view_, 0, 0, nullptr);
    ASSERT_NE(box, 0u);
    CurrentDiagram().statusBoxWindow = box;
    SendMessageA(view_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(305, 305));
    SendMessageA(view_, WM_LBUTTONUP, 0, MAKELPARAM(305, 305));
    SendMessageA(view_, 1525, 0, 0);  // a snapshot
    ASSERT_EQ(CountProcessActions(processId_), 1);
    SendMessageA(view_, 1324, 0, 0);
    EXPECT_EQ(field(at[0], 0), 1100);
    EXPECT_EQ(field(at[0], 4), 1100);
    bool shown = false;
    for (const auto& t : StatusBoxTexts(box)) shown = shown || t == "Position = 7,7";
    EXPECT_TRUE(shown);
    CurrentDiagram().statusBoxWindow = 0;
    DestroyWindow(box);
}

// Redo (1424) puts back what Undo (1324) took away, an Undo takes the Redo back, and a new edit
// leaves nothing to redo.
TEST_F(MouseEditingTest, Redo_PutsBackWhatUndoTookAway_UntilTheNextEdit) {
    auto present = [](int32_t index) { return index < elementCount() && field(index, 27) == 9 && field(index, 21) != 100; };
    auto at = draw({}, {{1, 100, 100, 180, 140, 0, 9}});
    EXPECT_EQ(SendMessageA(view_, 1424, 0, 0), 0) << "nothing undone yet";
    CurrentDiagram().selectedIndex = at[0];
    SendMessageA(view_, 1525, 0, 0);
    ASSERT_FALSE(present(at[0]));
    SendMessageA(view_, 1324, 0, 0);
    ASSERT_TRUE(present(at[0]));
    EXPECT_TRUE(IsDiagramCommandAvailable(4));
    EXPECT_EQ(SendMessageA(view_, 1424, 0, 0), 1);
    EXPECT_FALSE(present(at[0])) << "the delete is done again";
    EXPECT_FALSE(IsDiagramCommandAvailable(4));
    EXPECT_EQ(SendMessageA(view_, 1424, 0, 0), 0);
    SendMessageA(view_, 1324, 0, 0);
    EXPECT_TRUE(present(at[0])) << "an undo takes the redo back";
    EXPECT_TRUE(IsDiagramCommandAvailable(4));

    CurrentDiagram().selectedIndex = -1;
    const int32_t x = field(at[0], 0);
    left(140, 120, 300, 200);
    const int32_t moved = field(at[0], 0);
    ASSERT_NE(moved, x);
    EXPECT_FALSE(IsDiagramCommandAvailable(4)) << "the move leaves nothing to redo";
    EXPECT_EQ(SendMessageA(view_, 1424, 0, 0), 0);
    SendMessageA(view_, 1324, 0, 0);
    EXPECT_LT(field(at[0], 0), moved) << "the undo drags the shape back";
    EXPECT_EQ(SendMessageA(view_, 1424, 0, 0), 1);
    EXPECT_EQ(field(at[0], 0), moved) << "the move is done again";
    EXPECT_TRUE(present(at[0]));
}

// An undo that takes a redo back shows the shape it brings back: the redo's entry names the window
// to repaint, as every other snapshot entry does.
TEST_F(MouseEditingTest, UndoOfARedo_RepaintsTheDiagram) {
    auto at = draw({}, {{1, 100, 100, 180, 140, 0, 9}});
    CurrentDiagram().selectedIndex = at[0];
    SendMessageA(view_, 1525, 0, 0);
    SendMessageA(view_, 1324, 0, 0);
    ASSERT_EQ(SendMessageA(view_, 1424, 0, 0), 1);
    ValidateRect(view_, nullptr);
    SendMessageA(view_, 1324, 0, 0);
    ASSERT_NE(field(at[0], 21), 100) << "the shape is back";
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(view_, &update, FALSE)) << "and the window is to be painted again";
}

TEST_F(MouseEditingTest, Moves_ShowWhereAPressWouldInsertGridLines) {
    int32_t top = 0, leftSide = 0;
    GetToolboxOffset(&top, &leftSide);
    struct Case {
        int x, y;  // from the toolbox's corner; grid 40
        const char* cursor;
    };
    const Case cases[] = {
        {120, 160, "INSVH"}, {121, 159, "INSVH"}, {105, 161, "INSHORZ"}, {119, 105, "INSVERT"}, {105, 105, "DrawCursor"},
        {118, 105, "DrawCursor"},
    };
    FreeDiagramCursors();
    RegisterDiagramResources(GetModuleHandleA(nullptr));
    LoadDiagramCursors();
    for (const Case& c : cases) {
        ASSERT_NE(LoadedDiagramCursor(c.cursor), 0u);
        SendMessageA(view_, WM_MOUSEMOVE, 0, MAKELPARAM(c.x + leftSide, c.y + top));
        EXPECT_EQ(GetCursor(), LoadedDiagramCursor(c.cursor)) << c.x << "," << c.y;
    }
    FreeDiagramCursors();
}

// A right press that cancels a waiting paste or drops the chosen tool shows the pointer tool's
// cursor at once, not the system arrow.
TEST_F(MouseEditingTest, RightPress_CancellingAPasteOrATool_ShowsTheDrawCursor) {
    FreeDiagramCursors();
    RegisterDiagramResources(GetModuleHandleA(nullptr));
    LoadDiagramCursors();
    ASSERT_NE(LoadedDiagramCursor("DrawCursor"), 0u);
    struct Case {
        const char* what;
        bool paste;
        uint8_t tool;
    } const cases[] = {{"paste waiting", true, 0}, {"task tool", false, 1}, {"connector tool", false, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiagramEditor().pasteMode = c.paste;
        CurrentDiagram().tool = c.tool;
        SetCursor(LoadCursor(0, IDC_WAIT));
        SendMessageA(view_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 300));
        EXPECT_FALSE(DiagramEditor().pasteMode);
        EXPECT_EQ(CurrentDiagram().tool, 0);
        EXPECT_EQ(GetCursor(), LoadedDiagramCursor("DrawCursor"));
    }
    // Without the editor's own cursors the pointer falls back to the system arrow, never to none.
    FreeDiagramCursors();
    CurrentDiagram().tool = 1;
    SetCursor(LoadCursor(0, IDC_WAIT));
    SendMessageA(view_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 300));
    EXPECT_EQ(CurrentDiagram().tool, 0);
    EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_ARROW));
}

TEST_F(MouseEditingTest, MovesOverTheDiagramOfAnInactiveProcess_OnlyShowTheArrow) {
    struct Case {
        const char* what;
        int32_t active;  // 0 none, -1 this window's process, else another process
        bool arrow;
    };
    const Case cases[] = {{"this process active", -1, false}, {"another one active", 9999, true}, {"none active", 0, true}};
    FreeDiagramCursors();
    RegisterDiagramResources(GetModuleHandleA(nullptr));
    LoadDiagramCursors();
    const ActiveProcessReader before = SetActiveProcessReader(MouseTestActiveProcess);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_mouseTestActiveId = c.active == -1 ? processId_ : c.active;
        SetCursor(0);
        SendMessageA(view_, WM_MOUSEMOVE, 0, MAKELPARAM(105, 105));
        EXPECT_EQ(GetCursor(), c.arrow ? LoadCursor(0, IDC_ARROW) : LoadedDiagramCursor("DrawCursor"));
    }
    SetActiveProcessReader(before);
    g_mouseTestActiveId = 0;
    FreeDiagramCursors();
}

// After a gesture only what it changed waits to be painted, never the whole client area.
TEST_F(MouseEditingTest, Gestures_RepaintOnlyTheRegionsTheirEditingReturns) {
    struct Case {
        const char* gesture;
        POINT changed;  // client point the gesture's region must cover
    };
    const Case cases[] = {
        {"delete", {140, 120}},
        {"toggle", {200, 105}},
        {"untoggle", {200, 105}},
        {"move", {300, 200}},
        {"band", {300, 300}},
    };
    for (const Case& c : cases) {
        const std::string name = c.gesture;
        auto at = draw({{7, 100, 105, 300, 105}}, {{1, 100, 100, 180, 140, 0, 9}});
        setInt(at[0], 16, name == "untoggle" ? 200 : -1);
        CurrentDiagram().selectedIndex = name == "delete" ? at[1] : -1;
        ValidateRect(view_, nullptr);
        if (name == "delete") SendMessageA(view_, 1525, 0, 0);
        if (name == "toggle" || name == "untoggle") SendMessageA(view_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(200, 105));
        if (name == "move") left(140, 120, 300, 200);
        if (name == "band") {
            left(60, 60, 260, 180);
            ValidateRect(view_, nullptr);
            left(70, 70, 270, 270);
        }
        HRGN update = CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(GetUpdateRgn(view_, update, FALSE), NULLREGION) << name;
        EXPECT_TRUE(PtInRegion(update, c.changed.x, c.changed.y)) << name;
        RECT client{};
        GetClientRect(view_, &client);
        EXPECT_FALSE(PtInRegion(update, client.right - 5, client.bottom - 5)) << name;
        EXPECT_FALSE(PtInRegion(update, 5, client.bottom - 5)) << name;
        DeleteObject(update);
        for (int32_t index : at)
            if (index < elementCount()) setByte(index, 21, 100);
        CurrentDiagram().selectedIndex = -1;
    }
}

TEST_F(MouseEditingTest, AssignmentStyleGridShiftsAndGroups_RepaintOnlyWhatTheyChanged) {
    // Diagram points lie below (beside) the docked toolbox: every point here is offset by it.
    int32_t t = 0, l = 0;
    GetToolboxOffset(&t, &l);
    struct Case {
        const char* gesture;
        uint8_t kind;
        RECT shape;
        POINT changed;  // client point the repaint must cover
        POINT centre;   // where the shape's centre ends (-1: not checked)
    };
    const Case cases[] = {
        {"assign", 1, {100, 100, 180, 140}, {175, 150}, {-1, -1}},  // half a grid step beyond the corner
        {"style", 13, {85, 85, 115, 115}, {86, 86}, {-1, -1}},      // the grid cell of the upper-left corner
        {"insert row", 1, {100, 160, 180, 200}, {140, 210}, {140, 220}},
        {"remove row", 1, {100, 160, 180, 200}, {140, 140}, {140, 140}},
        {"insert column", 1, {420, 480, 500, 520}, {500, 500}, {500, 500}},
        {"group", 1, {600, 400, 680, 440}, {160, 120}, {-1, -1}},
    };
    presenter_->onDialog("ANOTDLG", [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDOK, 0); });
    g_mouseTestViewProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(view_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MouseTestRecordPaint)));
    for (const Case& c : cases) {
        const std::string name = c.gesture;
        auto at = draw({}, {{c.kind, c.shape.left + l, c.shape.top + t, c.shape.right + l, c.shape.bottom + t, 0, 9}});
        CurrentDiagram().selectedIndex = name == "assign" || name == "style" ? at[0] : -1;
        ValidateRect(view_, nullptr);
        g_mouseTestPainted = CreateRectRgn(0, 0, 0, 0);
        if (name == "assign") SendMessageA(view_, 1274, 0, 0x00030007);
        if (name == "style") SendMessageA(view_, 1912, 0, 0);
        if (name == "insert row") left(300 + l, 120 + t, 300 + l, 120 + t);
        if (name == "remove row") SendMessageA(view_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300 + l, 80 + t));
        if (name == "insert column") left(400 + l, 300 + t, 400 + l, 300 + t);
        if (name == "group") {
            left(60 + l, 60 + t, 260 + l, 180 + t);
            ValidateRect(view_, nullptr);
            SendMessageA(view_, 3024, 0, 0);
        }
        if (c.centre.x >= 0) {
            EXPECT_EQ((field(at[0], 0) + field(at[0], 8)) / 2, c.centre.x + l) << name;
            EXPECT_EQ((field(at[0], 4) + field(at[0], 12)) / 2, c.centre.y + t) << name;
        }
        HRGN repainted = MouseTestTakeRepainted(view_);
        EXPECT_TRUE(PtInRegion(repainted, c.changed.x + l, c.changed.y + t)) << name;
        RECT client{};
        GetClientRect(view_, &client);
        EXPECT_FALSE(PtInRegion(repainted, client.right - 5, client.bottom - 5)) << name;
        EXPECT_FALSE(PtInRegion(repainted, 5, client.bottom - 5)) << name;
        DeleteObject(repainted);
        for (int32_t index = 35; index < elementCount(); ++index) setByte(index, 21, 100);
        CurrentDiagram().selectedIndex = -1;
        DiagramEditor().bandShown = false;
    }
    SetWindowLongPtrA(view_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_mouseTestViewProc));
}

// A decision's branch labels stand beside its exits once a connector leaves it: the connector drawn
// from it repaints the decision's grid cell, where the lower label starts left of the diamond (the
// labels showed only at the next whole repaint).
TEST_F(MouseEditingTest, AConnectorDrawnOutOfADecision_RepaintsTheCellWhereItsBranchLabelsStand) {
    int32_t t = 0, l = 0;
    GetToolboxOffset(&t, &l);
    draw({}, {{8, 85 + l, 85 + t, 115 + l, 115 + t, 0, 9}, {1, 200 + l, 80 + t, 268 + l, 120 + t, 0, 10}});
    g_mouseTestViewProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(view_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MouseTestRecordPaint)));
    ValidateRect(view_, nullptr);
    g_mouseTestPainted = CreateRectRgn(0, 0, 0, 0);
    CurrentDiagram().tool = 7;
    left(100 + l, 98 + t, 210 + l, 100 + t);
    CurrentDiagram().tool = 0;
    HRGN repainted = MouseTestTakeRepainted(view_);
    SetWindowLongPtrA(view_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_mouseTestViewProc));
    int connectors = 0;
    for (int32_t index = 35; index < elementCount(); ++index) connectors += (field(index, 20) & 0xFF) == 7;
    ASSERT_EQ(connectors, 1);
    EXPECT_TRUE(PtInRegion(repainted, 84 + l, 117 + t)) << "the lower label's place, left below the diamond";
    EXPECT_FALSE(PtInRegion(repainted, 5 + l, 300 + t)) << "nothing far away";
    DeleteObject(repainted);
}

// A task drawn with the tool has its element record at once, so the tables over the process's
// elements (the Activity Schedule among them) list it before its dialog is ever opened; the
// record's key is the shape's object. Shapes whose records come from their own dialogs get none.
TEST_F(MouseEditingTest, ATaskDrawnWithTheTool_HasItsElementRecordAtOnce) {
    struct Case {
        const char* what;
        uint8_t tool;
        bool record;
        uint8_t startOrEnd;  // the record's byte 650, the shape's task form
    } const cases[] = {
        {"task", 1, true, 0},
        {"start task", 20, true, 1},
        {"end task", 21, true, 2},
        {"decision", 8, false, 0},
        {"annotation", 13, false, 0},
    };
    int x = 150;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t before = elementCount();
        CurrentDiagram().tool = c.tool;
        left(x, 305, x, 305);
        x += 120;
        ASSERT_EQ(elementCount(), before + 1);
        const int32_t ref = field(before, diagram_element::kObjectId) & 0xFFFF;
        if (!c.record) {
            EXPECT_EQ(ref, 0);
            continue;
        }
        ASSERT_NE(ref, 0);
        std::vector<std::vector<uint8_t>> found;
        ASSERT_TRUE(FindRecordsLocked(15, 1, ref, found));
        ASSERT_EQ(found.size(), 1u);
        const uint8_t* r = found[0].data();
        EXPECT_EQ(bytes::load_i32(r, 4), ref);
        EXPECT_EQ(r[350], 1);
        EXPECT_EQ(bytes::load_i32(r, 268), 1);  // the calendar of a new element
        EXPECT_EQ(r[650], c.startOrEnd);
        EXPECT_EQ(r[12], 0) << "unnamed until its dialog names it";
        EXPECT_EQ(bytes::load_f32(r, 263), 1.0f);
        EXPECT_EQ(bytes::load_f32(r, 360), 1.0f);
        EXPECT_EQ(r[267], OrgValues().durationUnit);
        EXPECT_EQ(r[364], OrgValues().durationUnit);
        // What the task dialog gives a task it makes: an automatic end, staff levels 0 to 9, the
        // performers' organisation option 1.
        EXPECT_EQ(r[417], 1);
        EXPECT_EQ(bytes::load_i32(r, 423), 0);
        EXPECT_EQ(bytes::load_i32(r, 427), 9);
        EXPECT_EQ(r[431], 1);
    }
    CurrentDiagram().tool = 0;
}
