// The view manager's commands as the frame's menus send them: arranging the frame's and the process
// window's MDI clients, closing the process window's active child when it agrees, opening and
// loading view frames and applying layouts and filters through the frames' hooks, refreshing a
// listed view, selecting a table row's object, and the messages a general-purpose child hands on.
#include "app/tables/view_services.h"

#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <string>
#include <vector>

namespace {

// What the hooks and recording windows saw, as "<what> <numbers>" lines.
std::vector<std::string>& Seen() {
    static std::vector<std::string> seen;
    return seen;
}
std::string Hex(HWND window) { return std::to_string(static_cast<unsigned>(window)); }

WNDPROC g_clientProc = nullptr;
LRESULT RecordingClientProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_MDICASCADE) Seen().push_back("cascade " + Hex(w));
    if (m == WM_MDITILE) Seen().push_back("tile " + Hex(w) + " flag " + std::to_string(wp));
    return CallWindowProcA(g_clientProc, w, m, wp, lp);
}

LRESULT CommandsFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcA(w, 0, m, wp, lp); }

// An MDI child that answers the question whether it may close with its window long 0.
LRESULT AskedChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_QUERYENDSESSION) return GetWindowLongA(w, 0);
    if (m == WM_CLOSE) Seen().push_back("close " + Hex(w));
    return DefMDIChildProcA(w, m, wp, lp);
}

LRESULT RecordingContentOfChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == 1135) Seen().push_back("1135 " + std::to_string(wp));
    return DefWindowProcA(w, m, wp, lp);
}

HWND g_openedFrame = 0;
HWND g_activeFrame = 0;
HWND OpenFrameHook(int32_t view) {
    Seen().push_back("open " + std::to_string(view));
    return g_openedFrame;
}
int32_t FrameOperationHook(int32_t operation, HWND frame, intptr_t argument) {
    Seen().push_back("operation " + std::to_string(operation) + " " + Hex(frame) + " " + std::to_string(argument));
    return 0;
}
HWND ActiveFrameHook() { return g_activeFrame; }
void RowSelector(int32_t table, int32_t key) { Seen().push_back("select " + std::to_string(table) + " " + std::to_string(key)); }

class ViewCommandsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        Seen().clear();
        g_openedFrame = g_activeFrame = 0;
        WNDCLASSA frame{};
        frame.lpfnWndProc = CommandsFrameProc;
        frame.lpszClassName = "OruWClass";
        RegisterClassA(&frame);
        WNDCLASSA asked{};
        asked.lpfnWndProc = AskedChildProc;
        asked.cbWndExtra = 4;
        asked.lpszClassName = "ViewCommandsAskedChild";
        RegisterClassA(&asked);
        WNDCLASSA general{};
        general.lpfnWndProc = GeneralPurposeWndProc;
        general.cbWndExtra = 4;
        general.lpszClassName = kGeneralPurposeClassName;
        RegisterClassA(&general);
        WNDCLASSA content{};
        content.lpfnWndProc = RecordingContentOfChildProc;
        content.lpszClassName = "ViewCommandsContent";
        RegisterClassA(&content);
        frame_ = CreateWindowExA(0, "OruWClass", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        client_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, frame_, 0, 0, &ccs);
        inner_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, frame_, 0, 0, &ccs);
        g_clientProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(client_, GWLP_WNDPROC));
        for (HWND c : {client_, inner_}) SetWindowLongPtrA(c, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingClientProc));
    }
    void TearDown() override {
        SetViewFrameHooks(ViewFrameHooks{});
        SetTableRowSelector(nullptr);
        ResetViewServicesForTests();
        DestroyWindow(frame_);
        OrganisationFixture::TearDown();
    }
    HWND AskedChild(HWND client, LONG agrees) {
        MDICREATESTRUCTA create{};
        create.szClass = "ViewCommandsAskedChild";
        create.szTitle = "child";
        create.x = create.y = create.cx = create.cy = CW_USEDEFAULT;
        HWND child = static_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
        SetWindowLongA(child, 0, agrees);
        return child;
    }
    HWND frame_ = 0, client_ = 0, inner_ = 0;
};

// Cascade and tile go to the frame's client (2, 3) and to the process window's (12, 13); both tile
// with the horizontal flag (1), one window above another; the frame's client is found under the main
// frame when none was named; without a process client 12 and 13 do nothing.
TEST_F(ViewCommandsTest, ArrangeCommandsGoToTheirClients) {
    struct Case {
        int32_t code;
        bool innerKnown;
        const char* seen;  // "cascade" / "tile" of the client, or "" for nothing
        bool inner;
    };
    const Case cases[] = {
        {2, false, "cascade", false}, {3, false, "tile", false}, {12, true, "cascade", true},
        {13, true, "tile", true},     {12, false, "", false},   {13, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Seen().clear();
        SetInnerMdiClient(c.innerKnown ? inner_ : 0);
        EXPECT_EQ(0, DispatchViewCommand(c.code));
        const std::string tileFlag = std::string(c.seen) == "tile" ? " flag 1" : "";
        const std::vector<std::string> expected =
            std::string(c.seen).empty() ? std::vector<std::string>{}
                                        : std::vector<std::string>{std::string(c.seen) + " " + Hex(c.inner ? inner_ : client_) + tileFlag};
        EXPECT_EQ(expected, Seen());
    }
    SetInnerMdiClient(inner_);
    EXPECT_EQ(inner_, ViewInnerMdiClient());
    SetViewMdiClient(0);
    EXPECT_EQ(client_, ViewMdiClient()) << "the first MDI client under the main frame";
    SetViewMdiClient(inner_);
    EXPECT_EQ(inner_, ViewMdiClient());
}

// Close Window (4) asks the process window's active child whether it may close and destroys it
// only when it agrees; without a child or a process client nothing happens.
TEST_F(ViewCommandsTest, CloseInnerActiveClosesTheActiveChildOnlyWhenItAgrees) {
    SetInnerMdiClient(inner_);
    EXPECT_EQ(0, DispatchViewCommand(view_command::CloseInnerActive));
    HWND refusing = AskedChild(inner_, 0);
    ASSERT_NE(0u, refusing);
    EXPECT_EQ(0, DispatchViewCommand(view_command::CloseInnerActive));
    EXPECT_TRUE(IsWindow(refusing));
    HWND agreeing = AskedChild(inner_, 1);
    ASSERT_EQ(agreeing, static_cast<HWND>(SendMessageA(inner_, WM_MDIGETACTIVE, 0, 0)));
    EXPECT_EQ(0, DispatchViewCommand(view_command::CloseInnerActive));
    EXPECT_FALSE(IsWindow(agreeing));
    EXPECT_TRUE(IsWindow(refusing));
    SetInnerMdiClient(0);
    EXPECT_EQ(0, DispatchViewCommand(view_command::CloseInnerActive));
    EXPECT_TRUE(IsWindow(refusing));
}

// 21000 + n opens a view frame for view n and loads it (operation 1); without the frames' hooks it
// says the view is not available and answers 1, as it does when no frame was made. 23001-23999 and
// 24001-24999 apply layout or filter n to the active frame (operations 2 and 3), nothing without one.
TEST_F(ViewCommandsTest, ViewCommandsReachTheFramesThroughTheirHooks) {
    EXPECT_EQ(1, DispatchViewCommand(21005));
    EXPECT_EQ(1, DispatchViewCommand(21012));
    ASSERT_EQ(2u, presenter_->boxes().size());
    EXPECT_EQ("The Gantt chart is not available in this version.", presenter_->boxes()[0].text);
    EXPECT_EQ("This table or chart view is not available in this version.", presenter_->boxes()[1].text);
    EXPECT_EQ(0, DispatchViewCommand(23001)) << "no active frame";
    EXPECT_TRUE(Seen().empty());

    SetViewFrameHooks(ViewFrameHooks{OpenFrameHook, FrameOperationHook, ActiveFrameHook, nullptr});
    HWND frame = CreateWindowExA(0, "Static", "view", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    struct Case {
        int32_t code;
        HWND opened, active;
        int32_t result;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {21012, 0, 0, 1, {"open 12"}},
        {21000, frame, 0, 0, {"open 0", "operation 1 " + Hex(frame) + " 0"}},
        {21999, frame, 0, 0, {"open 999", "operation 1 " + Hex(frame) + " 0"}},
        {23001, 0, frame, 0, {"operation 2 " + Hex(frame) + " 1"}},
        {23999, 0, frame, 0, {"operation 2 " + Hex(frame) + " 999"}},
        {24001, 0, frame, 0, {"operation 3 " + Hex(frame) + " 1"}},
        {24999, 0, frame, 0, {"operation 3 " + Hex(frame) + " 999"}},
        {24005, 0, 0, 0, {}},
        {23000, 0, frame, 23000, {}},
        {25000, 0, frame, 25000, {}},
        {22000, 0, frame, 22000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Seen().clear();
        g_openedFrame = c.opened;
        g_activeFrame = c.active;
        EXPECT_EQ(c.result, DispatchViewCommand(c.code));
        EXPECT_EQ(c.seen, Seen());
    }
    EXPECT_EQ(2u, presenter_->boxes().size()) << "with the hooks nothing more is said";
    DestroyWindow(frame);
}

// A listed view is refreshed by the frames' refresh (operation 6) when they are installed, else it
// is sent 1135; a row click selects the row's object only once the diagram installed its selector.
TEST_F(ViewCommandsTest, RefreshAndRowSelectionGoWhereTheyAreInstalled) {
    HWND child = CreateGeneralPurposeChild(client_, 8);
    ASSERT_NE(0u, child);
    HWND content = CreateWindowExA(0, "ViewCommandsContent", "", WS_CHILD, 0, 0, 10, 10, child, 0, 0, nullptr);
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(child, 0));
    bytes::store_i32(static_cast<uint8_t*>(GlobalLock(record)), 5, static_cast<int32_t>(content));
    GlobalUnlock(record);
    RefreshListedView(child);
    EXPECT_EQ((std::vector<std::string>{"1135 0"}), Seen());
    Seen().clear();
    SetViewFrameHooks(ViewFrameHooks{OpenFrameHook, FrameOperationHook, ActiveFrameHook, nullptr});
    RefreshListedView(child);
    EXPECT_EQ((std::vector<std::string>{"operation 6 " + Hex(child) + " 0"}), Seen());
    Seen().clear();

    EXPECT_FALSE(IsTableRowSelectorInstalled());
    SelectTableRowObject(15, 7);
    EXPECT_TRUE(Seen().empty());
    SetTableRowSelector(RowSelector);
    EXPECT_TRUE(IsTableRowSelectorInstalled());
    SelectTableRowObject(15, 7);
    EXPECT_EQ((std::vector<std::string>{"select 15 7"}), Seen());
}

// A resource requirements chart's child (kind 8) hands 1135 on to its chart with its wParam, so that
// a change in the data recomputes the chart; other kinds keep it.
TEST_F(ViewCommandsTest, OnlyAResourceChartsChildHandsOnTheRedraw) {
    for (const uint8_t kind : {uint8_t{8}, uint8_t{11}, uint8_t{20}}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Seen().clear();
        HWND child = CreateGeneralPurposeChild(client_, kind);
        ASSERT_NE(0u, child);
        HWND content = CreateWindowExA(0, "ViewCommandsContent", "", WS_CHILD, 0, 0, 10, 10, child, 0, 0, nullptr);
        HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(child, 0));
        bytes::store_i32(static_cast<uint8_t*>(GlobalLock(record)), 5, static_cast<int32_t>(content));
        GlobalUnlock(record);
        EXPECT_EQ(0, SendMessageA(child, 1135, 42, 0));
        EXPECT_EQ(kind == 8 ? std::vector<std::string>{"1135 42"} : std::vector<std::string>{}, Seen());
        SendMessageA(child, WM_CLOSE, 0, 0);
    }
}

}  // namespace
