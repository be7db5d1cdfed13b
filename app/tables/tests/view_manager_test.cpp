// The view manager: its command codes, the general-purpose child and the list of open views, and
// the change notice.
#include "app/tables/view_services.h"

#include "app/base/frame_state.h"
#include "app/base/menu_state_hook.h"
#include "app/documents/process_slots.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

LRESULT FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcA(w, 0, m, wp, lp); }

class ViewManagerTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        WNDCLASSA frame{};
        frame.lpfnWndProc = FrameProc;
        frame.lpszClassName = "ViewTestFrame";
        RegisterClassA(&frame);
        WNDCLASSA child{};
        child.lpfnWndProc = GeneralPurposeWndProc;
        child.cbWndExtra = 4;
        child.lpszClassName = kGeneralPurposeClassName;
        RegisterClassA(&child);
        frame_ = CreateWindowExA(0, "ViewTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        client_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, frame_, 0, 0, &ccs);
        SetViewMdiClient(client_);
    }
    void TearDown() override {
        ResetViewServicesForTests();
        DestroyWindow(frame_);
        OrganisationFixture::TearDown();
    }
    HWND frame_ = 0;
    HWND client_ = 0;
};

TEST_F(ViewManagerTest, DispatchViewCommand_AnswersByCode) {
    struct Case {
        int32_t code;
        int32_t result;
    } const cases[] = {{0, 0}, {2, 0}, {3, 0}, {12, 0}, {13, 0}, {4, 0}, {23001, 0}, {24999, 0}, {99, 0}, {7, 7}, {30000, 30000}};
    for (const Case& c : cases) EXPECT_EQ(DispatchViewCommand(c.code), c.result) << c.code;
}

TEST_F(ViewManagerTest, ViewCommandZero_CreatesDefaultsAndNinetyNineReleasesThem) {
    EXPECT_FALSE(CurrentViewDefaults().ready);
    DispatchViewCommand(view_command::SetDefaults);
    EXPECT_TRUE(CurrentViewDefaults().ready);
    EXPECT_NE(CurrentViewDefaults().gridPen, 0u);
    DispatchViewCommand(view_command::Release);
    EXPECT_FALSE(CurrentViewDefaults().ready);
    EXPECT_EQ(CurrentViewDefaults().gridPen, 0u);
}

// The five line-style bitmaps "LINESTY1" to "LINESTY5" and the row and column pens: the row pen is
// null until the grid options are confirmed; both follow the settings then; 99 lets them go.
TEST_F(ViewManagerTest, ViewCommandZero_MakesTheLineStyleBitmapsAndTheRowAndColumnPens) {
    DispatchViewCommand(view_command::SetDefaults);
    std::vector<HBITMAP> bitmaps;
    for (int32_t i = 0; i < 5; ++i) {
        HBITMAP b = TableLineStyleBitmap(i);
        ASSERT_NE(b, 0u) << i;
        BITMAP info{};
        ASSERT_NE(GetObjectA(b, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, 18);
        EXPECT_EQ(info.bmHeight, 18);
        EXPECT_EQ(info.bmBitsPixel, 1);
        EXPECT_EQ(std::count(bitmaps.begin(), bitmaps.end(), b), 0);
        bitmaps.push_back(b);
    }
    const auto penOf = [](HPEN pen) {
        LOGPEN l{};
        EXPECT_NE(GetObjectA(pen, sizeof l, &l), 0);
        return std::vector<uint32_t>{l.lopnStyle, static_cast<uint32_t>(l.lopnWidth.x), l.lopnColor};
    };
    EXPECT_EQ(penOf(TableRowPen())[0], 5u);  // PS_NULL
    EXPECT_EQ(penOf(TableColumnPen())[0], 5u);
    TableGridLines& g = TableGridLineSettings();
    g = TableGridLines{3, 5, 4, 3};
    RecreateTableGridPens();
    EXPECT_EQ(penOf(TableRowPen()), (std::vector<uint32_t>{2, 1, RGB(255, 0, 0)}));  // PS_DOT, red
    EXPECT_EQ(penOf(TableColumnPen()), (std::vector<uint32_t>{3, 2, RGB(0, 0, 255)}));  // PS_DASHDOT, blue
    DispatchViewCommand(view_command::Release);
    EXPECT_EQ(TableRowPen(), 0u);
    EXPECT_EQ(TableColumnPen(), 0u);
}

// A grid line is made of 16-pixel pieces of its style's bitmap in the chosen colour, the last piece
// cut at the line's end; between the dashes what lay under the line stays. A line of 35 pixels:
// two whole pieces and three pixels of the third.
TEST_F(ViewManagerTest, GridLines_ArePiecesOfTheStylesBitmapInTheColourOverWhatLiesUnder) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP surface = CreateCompatibleBitmap(screen, 48, 48);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, surface);
    const COLORREF yellow = RGB(255, 255, 0), red = RGB(255, 0, 0);
    struct Case {
        int32_t style;
        int lit;       // red pixels on the line's first pixel row (column when upright)
        int second;    // on the next one (the two-pixel dash-dot)
        int firstGap;  // the first pixel left as it was from the start, -1 none
    };
    const Case cases[] = {{0, 0, 0, 0}, {1, 35, 0, -1}, {2, 27, 0, 12}, {3, 18, 0, 1}, {4, 23, 23, 8}};
    const auto count = [&](bool upright, int line) {
        int n = 0;
        for (int i = 0; i < 48; ++i) n += GetPixel(dc, upright ? line : i, upright ? i : line) == red;
        return n;
    };
    for (const Case& c : cases) {
        for (const bool upright : {false, true}) {
            SCOPED_TRACE(std::to_string(c.style) + (upright ? " upright" : " across"));
            const RECT all{0, 0, 48, 48};
            HBRUSH fill = CreateSolidBrush(yellow);
            FillRect(dc, &all, fill);
            DeleteObject(fill);
            if (upright) DrawTableGridLine(dc, 20, 2, 20, 37, c.style, 5);
            else DrawTableGridLine(dc, 2, 20, 37, 20, c.style, 5);
            EXPECT_EQ(count(upright, 20), c.lit);
            EXPECT_EQ(count(upright, 21), c.second);
            EXPECT_EQ(count(upright, 19), 0);
            const auto at = [&](int along) { return upright ? GetPixel(dc, 20, along) : GetPixel(dc, along, 20); };
            EXPECT_EQ(at(1), yellow);
            EXPECT_EQ(at(37), yellow) << "the end is left out";
            if (c.firstGap >= 0) { EXPECT_EQ(at(2 + c.firstGap), yellow); }
            if (c.lit > 0) { EXPECT_EQ(at(2), red); }
        }
    }
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
}

TEST_F(ViewManagerTest, OpenTableView_NotAvailable_AnswersOneWithAMessage) {
    EXPECT_EQ(DispatchViewCommand(view_command::GanttChart), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("not available"), std::string::npos);
}

TEST_F(ViewManagerTest, GeneralPurposeChild_KeepsItsKindAndLeavesTheListWhenClosed) {
    HWND first = CreateGeneralPurposeChild(client_, 20);
    HWND second = CreateGeneralPurposeChild(client_, 13);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(OpenViewCount(), 2);
    EXPECT_EQ(OpenViewAt(0), first);
    EXPECT_EQ(IsViewKindOpen(20), 1);
    EXPECT_EQ(IsViewKindOpen(14), 0);
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(first, 0));
    EXPECT_EQ(GlobalSize(record), static_cast<SIZE_T>(view_window_record::kBytes));
    // Closing the first view as the organisation's close does, until the list is empty.
    int guard = 0;
    while (OpenViewCount() > 0 && guard++ < 5) SendMessageA(OpenViewAt(0), WM_CLOSE, 0, 0);
    EXPECT_EQ(OpenViewCount(), 0);
    EXPECT_EQ(IsViewKindOpen(20), 0);
}

// A window that is no MDI client, or one already gone, makes no child: the answer is 0, the list of
// open views stays as it was and the view record made for the child is freed (the leak checker does
// not see a block left in the handle table: its live count does).
TEST_F(ViewManagerTest, GeneralPurposeChild_NotMadeByTheClient_AnswersZeroAndLeavesNoRecord) {
    HWND plain = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 10, 10, frame_, 0, 0, nullptr);
    CLIENTCREATESTRUCT ccs{};
    HWND gone = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD, 0, 0, 600, 400, frame_, 0, 0, &ccs);
    DestroyWindow(gone);
    for (HWND client : {plain, gone}) {
        const size_t live = GlobalLiveCount();
        EXPECT_EQ(CreateGeneralPurposeChild(client, 20), 0u) << (client == plain ? "plain" : "gone");
        EXPECT_EQ(GlobalLiveCount(), live) << (client == plain ? "plain" : "gone");
        EXPECT_EQ(OpenViewCount(), 0);
    }
    // The client made, the record is the child's.
    const size_t live = GlobalLiveCount();
    HWND child = CreateGeneralPurposeChild(client_, 20);
    ASSERT_NE(child, 0u);
    EXPECT_EQ(GlobalLiveCount(), live + 1);
    SendMessageA(child, WM_CLOSE, 0, 0);
    EXPECT_EQ(GlobalLiveCount(), live);
}

// Views loaded from a library build their windows with the instance of the child they sit in.
TEST_F(ViewManagerTest, GeneralPurposeChild_BelongsToTheProgramInstance) {
    const HINSTANCE saved = Frame().instance;
    Frame().instance = static_cast<HINSTANCE>(0x4000);
    HWND child = CreateGeneralPurposeChild(client_, 20);
    Frame().instance = saved;
    ASSERT_NE(child, 0u);
    EXPECT_EQ(GetWindowLongPtrA(child, GWLP_HINSTANCE), 0x4000);
    SendMessageA(child, WM_CLOSE, 0, 0);
}

std::vector<UINT>& ContentMessages() {
    static std::vector<UINT> messages;
    return messages;
}
LRESULT RecordingContentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m >= WM_USER || m == WM_KEYDOWN || m == WM_KEYUP) ContentMessages().push_back(m);
    return DefWindowProcA(w, m, wp, lp);
}

TEST_F(ViewManagerTest, GeneralPurposeChild_PassesItsContentTheViewMessagesOnly) {
    WNDCLASSA content{};
    content.lpfnWndProc = RecordingContentProc;
    content.lpszClassName = "ViewTestContent";
    RegisterClassA(&content);
    HWND child = CreateGeneralPurposeChild(client_, 20);
    ASSERT_NE(child, 0u);
    HWND inside = CreateWindowExA(0, "ViewTestContent", "", WS_CHILD, 0, 0, 10, 10, child, 0, 0, nullptr);
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(child, 0));
    auto* r = static_cast<uint8_t*>(GlobalLock(record));
    bytes::store_i32(r, 5, static_cast<int32_t>(inside));
    GlobalUnlock(record);
    ContentMessages().clear();
    const UINT sent[] = {WM_KEYDOWN, WM_KEYUP, 1142, 1143, 1237, 1238, 1241, 1242, 1824, 1825, 1828, 1829, 1513};
    for (UINT m : sent) EXPECT_EQ(SendMessageA(child, m, 0, 0), 0) << m;
    EXPECT_EQ(ContentMessages(), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, 1142, 1143, 1238, 1241, 1825, 1828}));
}

// What a content window of a general-purpose child hears: the messages from WM_SIZING up, with
// their wParam. It is of the chart window's class, which only the chart's child (kind 2) singles out.
struct HeardMessage {
    UINT message;
    WPARAM wParam;
    bool operator==(const HeardMessage&) const = default;
};
void PrintTo(const HeardMessage& h, std::ostream* os) { *os << "{" << h.message << ", " << h.wParam << "}"; }
std::vector<HeardMessage>& HeardByContent() {
    static std::vector<HeardMessage> heard;
    return heard;
}
LRESULT HearingContentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == 0x0214 || m >= WM_USER) HeardByContent().push_back({m, m == 1513 ? WPARAM{1} : wp});
    // The new display settings belong to the window that receives them.
    if (m == 1513 && wp) {
        EXPECT_EQ(GlobalSize(static_cast<HGLOBAL>(wp)), 339u);
        GlobalFree(static_cast<HGLOBAL>(wp));
    }
    return DefWindowProcA(w, m, wp, lp);
}
HGLOBAL NewTestHeaderBlock() { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 339); }

// A general-purpose child of the kind whose record names a content window of class "pieWClass".
HWND ChildWithContent(HWND client, uint8_t kind, HWND* content = nullptr) {
    WNDCLASSA wc{};
    if (!GetClassInfoA(0, "pieWClass", &wc)) {
        wc.lpfnWndProc = HearingContentProc;
        wc.lpszClassName = "pieWClass";
        RegisterClassA(&wc);
    }
    HWND child = CreateGeneralPurposeChild(client, kind);
    if (!child) return 0;
    HWND inside = CreateWindowExA(0, "pieWClass", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, child, 0, 0, nullptr);
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(child, 0));
    auto* r = static_cast<uint8_t*>(GlobalLock(record));
    bytes::store_i32(r, 5, static_cast<int32_t>(inside));
    GlobalUnlock(record);
    if (content) *content = inside;
    return child;
}

// The steps a child takes for its kind alone: minimising the process diagram (1) tells the diagram
// (1625); the chart's child (2) passes WM_SIZING to its chart window; the communication diagram's
// (5) tells it 1239 as it goes; the resource chart's (8) passes the refresh 1135 with its wParam;
// the simulation's (13) answers 1513 with a new display-settings block. Other kinds do none.
TEST_F(ViewManagerTest, GeneralPurposeChild_TakesTheStepsOfItsKindOnly) {
    SetProcessHeaderMaker(NewTestHeaderBlock);
    enum class Action { Minimise, Sizing, Close, Refresh, DisplaySettings };
    struct Case {
        uint8_t kind;
        Action action;
        std::vector<HeardMessage> heard;
    } const cases[] = {
        {1, Action::Minimise, {{1625, 0}}},
        {11, Action::Minimise, {}},
        {2, Action::Sizing, {{0x0214, 8}}},
        {11, Action::Sizing, {}},
        {5, Action::Close, {{1239, 0}}},
        {13, Action::Close, {}},
        {8, Action::Refresh, {{1135, 7}}},
        {2, Action::Refresh, {}},
        {13, Action::DisplaySettings, {{1513, 1}}},
        {5, Action::DisplaySettings, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " action " + std::to_string(static_cast<int>(c.action)));
        HWND child = ChildWithContent(client_, c.kind);
        ASSERT_NE(child, 0u);
        HeardByContent().clear();
        RECT sizing{0, 0, 300, 200};
        switch (c.action) {
        case Action::Minimise: SendMessageA(child, WM_SYSCOMMAND, SC_MINIMIZE, 0); break;
        case Action::Sizing: SendMessageA(child, 0x0214, 8, reinterpret_cast<LPARAM>(&sizing)); break;
        case Action::Close: SendMessageA(child, WM_CLOSE, 0, 0); break;
        case Action::Refresh: EXPECT_EQ(SendMessageA(child, 1135, 7, 0), 0); break;
        case Action::DisplaySettings: SendMessageA(child, 1513, 0, 0); break;
        }
        EXPECT_EQ(HeardByContent(), c.heard);
        if (IsWindow(child)) SendMessageA(child, WM_CLOSE, 0, 0);
    }
    // Without a content window or a maker no block is made for nobody.
    HWND bare = CreateGeneralPurposeChild(client_, 13);
    EXPECT_EQ(SendMessageA(bare, 1513, 0, 0), 0);
    SetProcessHeaderMaker(nullptr);
    HeardByContent().clear();
    HWND simulation = ChildWithContent(client_, 13);
    SendMessageA(simulation, 1513, 0, 0);
    EXPECT_TRUE(HeardByContent().empty());
}

// The process diagram's child cannot be closed from its window menu; it alone leaves the session's
// question to the default procedure, every other kind may close.
TEST_F(ViewManagerTest, GeneralPurposeChild_OnlyTheProcessDiagramsCloseIsDisabled) {
    for (const uint8_t kind : {uint8_t{1}, uint8_t{11}, uint8_t{13}}) {
        SCOPED_TRACE(kind);
        HWND child = CreateGeneralPurposeChild(client_, kind);
        ASSERT_NE(child, 0u);
        const UINT state = GetMenuState(GetSystemMenu(child, FALSE), static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND);
        EXPECT_EQ((state & MF_GRAYED) != 0, kind == 1);
        EXPECT_EQ(SendMessageA(child, WM_QUERYENDSESSION, 0, 0), 1);
        DestroyWindow(child);
    }
}

// Maximising fills the parent's client area, restoring a minimised child first, without the MDI
// maximised state (the child keeps its caption).
TEST_F(ViewManagerTest, GeneralPurposeChild_MaximiseFillsTheClientArea) {
    HWND child = CreateGeneralPurposeChild(client_, 11);
    ASSERT_NE(child, 0u);
    ShowWindow(child, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(child));
    EXPECT_EQ(SendMessageA(child, WM_SYSCOMMAND, SC_MAXIMIZE, 0), 0);
    EXPECT_FALSE(IsIconic(child));
    EXPECT_FALSE(IsZoomed(child));
    RECT area{}, rect{};
    GetClientRect(client_, &area);
    GetWindowRect(child, &rect);
    EXPECT_EQ(rect.right - rect.left, area.right);
    EXPECT_EQ(rect.bottom - rect.top, area.bottom);
}

std::vector<std::string>& ActivationSteps() {
    static std::vector<std::string> steps;
    return steps;
}

// Activation: the child ends the turn of an active table view, becomes the active general-purpose
// child, gives its content the focus and tells the menus 104; leaving tells them 204.
TEST_F(ViewManagerTest, GeneralPurposeChild_ActivationFocusesTheContentAndTellsTheMenus) {
    ViewFrameHooks hooks;
    hooks.endActive = [] { ActivationSteps().push_back("end view"); };
    SetViewFrameHooks(hooks);
    const MenuStateUpdater previous = SetMenuStateUpdater([](int32_t state) { ActivationSteps().push_back(std::to_string(state)); });
    ShowWindow(frame_, SW_SHOW);
    HWND firstContent = 0, secondContent = 0;
    HWND first = ChildWithContent(client_, 11, &firstContent);
    HWND second = ChildWithContent(client_, 20, &secondContent);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);

    ActivationSteps().clear();
    SendMessageA(client_, WM_MDIACTIVATE, static_cast<WPARAM>(first), 0);
    EXPECT_EQ(ActivationSteps(), (std::vector<std::string>{"204", "end view", "104"}));
    EXPECT_EQ(GetFocus(), firstContent);
    EXPECT_EQ(ActiveGeneralPurposeChild(), first);

    ActivationSteps().clear();
    SendMessageA(client_, WM_MDIACTIVATE, static_cast<WPARAM>(second), 0);
    EXPECT_EQ(ActivationSteps(), (std::vector<std::string>{"204", "end view", "104"}));
    EXPECT_EQ(GetFocus(), secondContent);
    EXPECT_EQ(ActiveGeneralPurposeChild(), second);

    // Closing the active child forgets it; the other one is activated in its place.
    SendMessageA(second, WM_CLOSE, 0, 0);
    EXPECT_EQ(ActiveGeneralPurposeChild(), first);
    SendMessageA(first, WM_CLOSE, 0, 0);
    EXPECT_EQ(ActiveGeneralPurposeChild(), 0u);
    SetMenuStateUpdater(previous);
    SetViewFrameHooks(ViewFrameHooks{});
}

// Closing a communication diagram lets its process forget the window (object reference); closing a
// simulation, the process's dialog reference. Neither touches the other reference.
TEST_F(ViewManagerTest, ClosingAChild_ClearsTheProcessReferenceOfItsKind) {
    createOrganisation();
    const int32_t id = newProcess("Orders");
    struct Case {
        uint8_t kind;
        bool objectCleared, dialogCleared;
    } const cases[] = {{5, true, false}, {13, false, true}, {11, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HWND child = CreateGeneralPurposeChild(client_, c.kind);
        ASSERT_NE(child, 0u);
        ProcessBlockOf(id)->viewWindow = child;
        SetProcessDialogRef(id, child);
        SendMessageA(child, WM_CLOSE, 0, 0);
        EXPECT_EQ(GetProcessObjectRef(id) == 0, c.objectCleared);
        EXPECT_EQ(GetProcessDialogRef(id) == 0, c.dialogCleared);
        ProcessBlockOf(id)->viewWindow = 0;
        SetProcessDialogRef(id, 0);
    }
}

TEST_F(ViewManagerTest, ClosingASimulationChild_ClearsItsProcessReference) {
    createOrganisation();
    const int32_t id = newProcess("Orders");
    HWND child = CreateGeneralPurposeChild(client_, 13);
    SetProcessDialogRef(id, child);
    SendMessageA(child, WM_CLOSE, 0, 0);
    EXPECT_EQ(GetProcessDialogRef(id), 0u);
}

// The plain general-purpose window: the child's record and class, but no MDI child, no size, not
// shown and not listed; it passes the view messages on and, as kind 13, lets the process go when it
// is destroyed.
TEST_F(ViewManagerTest, GeneralPurposeWindow_IsAPlainHiddenChildOutsideTheList) {
    createOrganisation();
    const int32_t id = newProcess("Orders");
    EXPECT_EQ(CreateGeneralPurposeWindow(0, 13), 0u);
    HWND window = CreateGeneralPurposeWindow(client_, 13);
    ASSERT_NE(window, 0u);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    EXPECT_STREQ(name, "GeneralPurposeClass");
    EXPECT_EQ(GetParent(window), client_);
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_CHILD, 0);
    EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_MDICHILD, 0);
    EXPECT_FALSE(IsWindowVisible(window));
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, 0);
    EXPECT_EQ(rect.bottom - rect.top, 0);
    EXPECT_EQ(SendMessageA(client_, WM_MDIGETACTIVE, 0, 0), 0);
    EXPECT_EQ(OpenViewCount(), 0);
    EXPECT_EQ(IsViewKindOpen(13), 0);
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(window, 0));
    ASSERT_EQ(GlobalSize(record), 74u);
    const auto* r = static_cast<const uint8_t*>(GlobalLock(record));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[0], 13);
    EXPECT_EQ(bytes::load_i32(r, 5), 0);
    GlobalUnlock(record);

    WNDCLASSA content{};
    content.lpfnWndProc = RecordingContentProc;
    content.lpszClassName = "ViewTestPlainContent";
    RegisterClassA(&content);
    HWND inside = CreateWindowExA(0, "ViewTestPlainContent", "", WS_CHILD, 0, 0, 10, 10, window, 0, 0, nullptr);
    auto* w = static_cast<uint8_t*>(GlobalLock(record));
    bytes::store_i32(w, 5, static_cast<int32_t>(inside));
    GlobalUnlock(record);
    ContentMessages().clear();
    for (UINT m : {UINT{WM_KEYDOWN}, UINT{1142}, UINT{1240}, UINT{1826}, UINT{1357}}) EXPECT_EQ(SendMessageA(window, m, 0, 0), 0) << m;
    EXPECT_EQ(ContentMessages(), (std::vector<UINT>{WM_KEYDOWN, 1142, 1240, 1826}));

    SetProcessDialogRef(id, window);
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetProcessDialogRef(id), 0u);
}

TEST_F(ViewManagerTest, CreateGeneralPurposeChild_NoClient_GivesNone) {
    EXPECT_EQ(CreateGeneralPurposeChild(0, 20), 0u);
    EXPECT_EQ(OpenViewCount(), 0);
}

TEST_F(ViewManagerTest, BroadcastChangeNotice_OnlyWhilePending) {
    CreateGeneralPurposeChild(client_, 20);
    EXPECT_EQ(BroadcastChangeNotice('O'), 1);
    SetViewChangesPending(true);
    EXPECT_EQ(BroadcastChangeNotice('P'), 0);
    EXPECT_TRUE(ViewChangesPending());  // the caller clears the flag
}

}  // namespace
