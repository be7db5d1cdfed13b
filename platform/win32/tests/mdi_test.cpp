// MDI frames without a display: children made, numbered, activated (with the WM_MDIACTIVATE
// parameters), listed in the Window menu, maximized into the frame's menu bar and title, arranged,
// and closed in order; the default frame and child procedures and the MDI keys.
#include "platform/testing/platform_test.h"
#include "platform/win32/mdi.h"
#include "platform/win32/menu.h"
#include "platform/win32/window.h"
#include "user/window_internal.h"

#include <string>
#include <vector>

namespace {

// Builds a frame window with an MDI client inside it, drives the client with MDI messages, and
// checks ids, styles, rectangles, menu text, titles and the messages the children got. The fixture
// fills client_, frame_ and windowMenu_, Doc makes children through WM_MDICREATE, and the helpers
// turn menus, titles and rectangles into values that can be compared. The window procedures pass
// messages on to the default frame and child procedures, sharing state with the tests through the
// globals. DocProc appends each message to one list in order of arrival, so a test clears that
// list right before the step it wants to observe.
struct DocMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<DocMessage> g_docMessages;
// Read by FrameProc on each message. It is still 0 while the frame itself is being created,
// because the client can only be made once its parent exists.
HWND g_client = 0;
// Written when a TestDoc window gets WM_CREATE and not reset by SetUp, so it is meaningful only
// after a child has been made in the same test. It becomes -1 if no MDICREATESTRUCT came with the
// creation.
LPARAM g_createParam = 0;
// While true, DocProc swallows WM_CLOSE. SetUp puts it back to false so that a refusal does not
// carry over into the next test.
bool g_refuseClose = false;

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefFrameProcA(hwnd, g_client, message, wParam, lParam);
}

LRESULT CALLBACK DocProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before the message is handled, so messages sent from within the default handling
    // land after the one that caused them, and a window's last messages are kept even though the
    // window goes.
    g_docMessages.push_back({hwnd, message, wParam, lParam});
    if (message == WM_CREATE) {
        // An MDI child gets its creation parameter in two steps: lParam points to the
        // CREATESTRUCT, whose lpCreateParams points to the MDICREATESTRUCT, and the caller's own
        // value sits in that structure's lParam.
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto* mcs = static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams);
        g_createParam = mcs ? mcs->lParam : -1;
    }
    // Returning without calling DefMDIChildProcA is the refusal: the default handling of WM_CLOSE
    // is what asks the client to destroy the child.
    if (message == WM_CLOSE && g_refuseClose) return 0;
    return DefMDIChildProcA(hwnd, message, wParam, lParam);
}

std::string TextOf(HWND hwnd) {
    // Room for 255 characters and the terminator; a longer title would be cut and compare unequal.
    char buffer[256];
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

// The Window menu as "text|-|*checked text".
std::string MenuLayout(HMENU menu) {
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (i) out += '|';
        // Asked by position because separators have no id of their own to ask by.
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            out += '-';
            continue;
        }
        char text[128];
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        // The check mark goes in front of the text, so the active second child B reads "*&2 B".
        out += (state & MF_CHECKED) ? "*" : "";
        out += text;
    }
    return out;
}

// Gives a window's outer rectangle, borders and caption included, in the parent's client
// coordinates. Values can be negative when the window reaches past the parent's top or left edge,
// as a maximized child does.
RECT RectIn(HWND parent, HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(parent, &a);
    ScreenToClient(parent, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

class Mdi : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        g_docMessages.clear();
        g_refuseClose = false;
        WNDCLASSA fc;
        fc.lpfnWndProc = FrameProc;
        fc.lpszClassName = "TestFrame";
        RegisterClassA(&fc);
        WNDCLASSA dc;
        dc.lpfnWndProc = DocProc;
        dc.lpszClassName = "TestDoc";
        RegisterClassA(&dc);
        bar_ = CreateMenu();
        windowMenu_ = CreatePopupMenu();
        // The popup hangs in the bar, and the bar becomes the frame's menu below, so the list of
        // children that the client writes into windowMenu_ shows up in the frame's Window menu.
        AppendMenuA(bar_, MF_POPUP, windowMenu_, "&Window");
        AppendMenuA(windowMenu_, MF_STRING, 801, "&Tile");
        frame_ = CreateWindowA("TestFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, 0, bar_, 0, nullptr);
        // The client writes its list into windowMenu_ and numbers its children from 100. The first
        // child is therefore command 100, the second 101, and the Tile item's 801 stays well clear
        // of that range.
        CLIENTCREATESTRUCT ccs{windowMenu_, 100};
        // For a child window the menu argument is its id, here 1. The tile, cascade and icon tests
        // calculate with this 640 by 480 size, which is smaller than the frame and holds until the
        // frame is resized.
        client_ = CreateWindowA("MDIClient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 640, 480, frame_,
                                static_cast<HMENU>(1), 0, &ccs);
        // Must follow the creation of the client; from here on FrameProc can hand frame commands
        // and sizes to it.
        g_client = client_;
        ShowWindow(frame_, SW_SHOW);
    }
    void TearDown() override {
        PlatformTest::TearDown();
        // The next test's frame sends its first messages before its own client exists, and they
        // must not be passed on with the handle of this test's client.
        g_client = 0;
    }

    // Makes a child the way a program does and returns its handle. The four CW_USEDEFAULT values
    // leave place and size to the client, and a style of 0 still gives a visible child with a
    // caption.
    HWND Doc(const char* title, DWORD style = 0, LPARAM param = 0) {
        MDICREATESTRUCTA m;
        m.szClass = "TestDoc";
        m.szTitle = title;
        m.x = m.y = m.cx = m.cy = CW_USEDEFAULT;
        m.style = style;
        m.lParam = param;
        // The structure lives on this stack frame, which is enough because SendMessageA returns
        // only after the child has been created.
        return static_cast<HWND>(SendMessageA(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&m)));
    }
    // With a pointer given, the client also stores whether the active child is maximized. A result
    // of 0 means there is no active child.
    HWND Active(BOOL* maximized = nullptr) {
        return static_cast<HWND>(SendMessageA(client_, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
    }
    // Keeps the order of arrival across all children, so element 0 is the child that heard first,
    // whichever window it is.
    std::vector<DocMessage> Activations() const {
        std::vector<DocMessage> out;
        for (const DocMessage& s : g_docMessages)
            if (s.message == WM_MDIACTIVATE) out.push_back(s);
        return out;
    }

    HWND frame_ = 0, client_ = 0;
    HMENU bar_ = 0, windowMenu_ = 0;
};

TEST_F(Mdi, ThreeChildren_NumberedInOrder_LastMadeIsActive_VisibleChildrenWithCaptions) {
    HWND a = Doc("A"), b = Doc("B"), c = Doc("C");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(GetDlgCtrlID(a), 100);
    EXPECT_EQ(GetDlgCtrlID(b), 101);
    EXPECT_EQ(GetDlgCtrlID(c), 102);
    EXPECT_EQ(Active(), c);
    for (HWND h : {a, b, c}) {
        DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
        EXPECT_TRUE(IsWindowVisible(h));
        // Doc passed a style of 0, so the caption, the system menu and the child bit all have to
        // come from the client.
        EXPECT_EQ(style & (WS_CHILD | WS_CAPTION | WS_SYSMENU), WS_CHILD | WS_CAPTION | WS_SYSMENU);
        EXPECT_TRUE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_MDICHILD);
        EXPECT_EQ(GetParent(h), client_);
    }
}

TEST_F(Mdi, Activation_BothChildrenHearWhoLosesAndWhoGains) {
    HWND a = Doc("A");
    HWND b = Doc("B");
    // Drops the activations that came from making A and B, leaving only the switch from B to A to
    // be counted.
    g_docMessages.clear();
    SendMessageA(client_, WM_MDIACTIVATE, a, 0);
    auto acts = Activations();
    ASSERT_EQ(acts.size(), 2u);
    EXPECT_EQ(acts[0].hwnd, b);  // the one losing hears first
    EXPECT_EQ(acts[1].hwnd, a);
    for (const DocMessage& s : acts) {
        // Both messages carry the same pair: wParam is the child losing activation, lParam the one
        // gaining it. A child finds out its own role by comparing the two with its own handle.
        EXPECT_EQ(s.wParam, b);
        EXPECT_EQ(static_cast<HWND>(s.lParam), a);
    }
    EXPECT_EQ(Active(), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDFIRST), a) << "the active child comes to the top";
    // The first child made had nobody to take over from.
    DestroyWindow(a);
    // With both children gone there is no active one, so the next child made gets a single message
    // with 0 as the loser.
    DestroyWindow(b);
    g_docMessages.clear();
    HWND first = Doc("First");
    acts = Activations();
    ASSERT_EQ(acts.size(), 1u);
    EXPECT_EQ(acts[0].wParam, 0u);
    EXPECT_EQ(static_cast<HWND>(acts[0].lParam), first);
}

TEST_F(Mdi, WindowMenu_ListsChildrenNumberedWithTheActiveChecked) {
    EXPECT_EQ(MenuLayout(windowMenu_), "&Tile");
    HWND a = Doc("A");
    Doc("B");
    Doc("C");
    EXPECT_EQ(MenuLayout(windowMenu_), "&Tile|-|&1 A|&2 B|*&3 C");
    SendMessageA(client_, WM_MDIACTIVATE, a, 0);
    EXPECT_EQ(MenuLayout(windowMenu_), "&Tile|-|*&1 A|&2 B|&3 C");
    // The list follows a child's title straight away, with no refresh message sent by the test.
    SetWindowTextA(a, "Renamed");
    EXPECT_EQ(MenuLayout(windowMenu_), "&Tile|-|*&1 Renamed|&2 B|&3 C");
}

// Eleven children get ids 100 to 110, but the menu has only nine numbered places, commands 100 to
// 108. Command 109 is the "More Windows" entry, and D10, active because it was made last, is shown
// in the ninth place instead of D8.
TEST_F(Mdi, WindowMenu_BeyondNineChildren_MoreWindowsChoosesFromAll) {
    std::vector<HWND> docs;
    for (int i = 0; i < 11; ++i) docs.push_back(Doc(("D" + std::to_string(i)).c_str()));
    std::string layout = MenuLayout(windowMenu_);
    EXPECT_NE(layout.find("&9 D10"), std::string::npos) << "the active child takes the last place: " << layout;
    EXPECT_NE(layout.find("|&More Windows..."), std::string::npos) << layout;
    EXPECT_EQ(layout.find("&10"), std::string::npos) << layout;
    // The answer is set up before the command because the chooser opens and closes within the
    // SendMessageA call below. Command 103 is the first id 100 plus 3, hence docs[3].
    presenter_->choosePopupCommand(103);
    SendMessageA(frame_, WM_COMMAND, 109, 0);
    ASSERT_EQ(presenter_->popupMenus().size(), 1u);
    // An item count of -1 is what a dead menu handle gives, so it shows that the chooser is gone
    // although the presenter still has its number.
    EXPECT_EQ(GetMenuItemCount(presenter_->popupMenus()[0].menu), -1) << "the chooser menu is freed";
    EXPECT_EQ(Active(), docs[3]);
}

TEST_F(Mdi, WindowListCommand_ActivatesThatChild) {
    HWND a = Doc("A");
    Doc("B");
    // Picking a list entry reaches the frame as a plain WM_COMMAND. DefFrameProcA sees that 100
    // lies in the range of child ids and has the client activate that child.
    SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(100, 0), 0);
    EXPECT_EQ(Active(), a);
}

TEST_F(Mdi, ClosingInOrder_NextChildActivates_IdsStayContiguous_ListShrinks) {
    HWND a = Doc("A"), b = Doc("B"), c = Doc("C");
    g_docMessages.clear();
    // C is active, so closing it moves activation to B first: C hears as the loser, then B as the
    // gainer.
    SendMessageA(client_, WM_MDIDESTROY, c, 0);
    EXPECT_FALSE(IsWindow(c));
    EXPECT_EQ(Active(), b);
    auto acts = Activations();
    ASSERT_EQ(acts.size(), 2u);
    EXPECT_EQ(acts[0].hwnd, c) << "the closing child hears it loses activation before it goes";
    EXPECT_EQ(static_cast<HWND>(acts[1].lParam), b);
    EXPECT_EQ(MenuLayout(windowMenu_), "&Tile|-|&1 A|*&2 B");

    // A is not active, so B stays active, but B's id drops from 101 to 100 and its menu number
    // from 2 to 1. The ids must stay without gaps because they double as the commands of the list.
    SendMessageA(client_, WM_MDIDESTROY, a, 0);
    EXPECT_EQ(Active(), b);
    EXPECT_EQ(GetDlgCtrlID(b), 100) << "the later child moves down a number";
    EXPECT_EQ(MenuLayout(windowMenu_), "&Tile|-|*&1 B");

    g_docMessages.clear();
    // Nobody is left to take over, so only B hears, with itself as the loser and 0 as the gainer.
    SendMessageA(client_, WM_MDIDESTROY, b, 0);
    EXPECT_EQ(Active(), 0u);
    acts = Activations();
    ASSERT_EQ(acts.size(), 1u);
    EXPECT_EQ(acts[0].hwnd, b);
    EXPECT_EQ(acts[0].wParam, b);
    EXPECT_EQ(acts[0].lParam, 0);
    EXPECT_EQ(MenuLayout(windowMenu_), "&Tile") << "the separator goes with the last entry";
}

TEST_F(Mdi, ChildClosedByItsOwnCloseOrDestroyWindow_LeavesTheListToo) {
    HWND a = Doc("A"), b = Doc("B");
    SendMessageA(b, WM_SYSCOMMAND, SC_CLOSE, 0);  // DefMDIChildProc: WM_CLOSE -> WM_MDIDESTROY
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(Active(), a);
    g_refuseClose = true;
    // DocProc returns 0 for the WM_CLOSE that follows, so the client is not asked to destroy A.
    SendMessageA(a, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(a)) << "a child that refuses WM_CLOSE stays";
    // DestroyWindow does not ask through WM_CLOSE, so the refusal still in force makes no
    // difference, and the client must notice the loss by itself.
    DestroyWindow(a);
    EXPECT_EQ(Active(), 0u);
    EXPECT_EQ(MenuLayout(windowMenu_), "&Tile");
}

TEST_F(Mdi, Maximize_GetActiveReportsIt_FrameShowsTheChildsMenuAndTitle_RestoreUndoes) {
    Doc("A");
    HWND b = Doc("B");
    // Starts as TRUE so that the FALSE checked below must have been written by the client.
    BOOL maximized = TRUE;
    EXPECT_EQ(Active(&maximized), b);
    EXPECT_FALSE(maximized);
    int items = GetMenuItemCount(bar_);

    SendMessageA(client_, WM_MDIMAXIMIZE, b, 0);
    EXPECT_EQ(Active(&maximized), b);
    EXPECT_TRUE(maximized);
    EXPECT_TRUE(IsZoomed(b));
    // One item more than before: the child's system menu, put in as a popup at position 0, ahead
    // of "&Window".
    ASSERT_EQ(GetMenuItemCount(bar_), items + 1);
    EXPECT_EQ(GetSubMenu(bar_, 0), GetSystemMenu(b, FALSE));
    EXPECT_EQ(TextOf(frame_), "Frame - [B]");
    RECT inClient = RectIn(client_, b), area;
    GetClientRect(client_, &area);
    RECT childClient;
    GetClientRect(b, &childClient);
    // The child's client area, not its outer rectangle, is fitted to the MDI client; caption and
    // borders are pushed outside, which is why the outer top is negative.
    EXPECT_EQ(childClient.right, area.right) << "the child's client area fills the MDI client";
    EXPECT_EQ(childClient.bottom, area.bottom);
    EXPECT_LT(inClient.top, 0) << "its caption lies outside";

    // While a child is maximized, setting the frame's title changes only the part before " - [B]".
    // The restore below shows that the new part was kept and the suffix dropped.
    SetWindowTextA(frame_, "New frame title");
    EXPECT_EQ(TextOf(frame_), "New frame title - [B]");

    SendMessageA(client_, WM_MDIRESTORE, b, 0);
    EXPECT_EQ(Active(&maximized), b);
    EXPECT_FALSE(maximized);
    EXPECT_EQ(GetMenuItemCount(bar_), items);
    EXPECT_EQ(TextOf(frame_), "New frame title");
}

// At each switch the child losing activation is restored and the new one maximized, and the
// frame's menu and title follow. This holds for activating, creating and closing alike.
TEST_F(Mdi, MaximizedState_PassesToTheNextActiveChild) {
    HWND a = Doc("A"), b = Doc("B");
    SendMessageA(client_, WM_MDIMAXIMIZE, b, 0);
    SendMessageA(client_, WM_MDIACTIVATE, a, 0);
    EXPECT_TRUE(IsZoomed(a));
    EXPECT_FALSE(IsZoomed(b));
    EXPECT_EQ(GetSubMenu(bar_, 0), GetSystemMenu(a, FALSE));
    EXPECT_EQ(TextOf(frame_), "Frame - [A]");
    HWND c = Doc("C");
    EXPECT_TRUE(IsZoomed(c)) << "a child made while one is maximized comes maximized";
    EXPECT_FALSE(IsZoomed(a)) << "and the one before is restored";
    SendMessageA(client_, WM_MDIDESTROY, c, 0);
    // Closing the maximized child hands the state on to whichever child becomes active next.
    EXPECT_TRUE(IsZoomed(Active()));
}

TEST_F(Mdi, Next_CyclesThroughEveryChild) {
    HWND a = Doc("A"), b = Doc("B"), c = Doc("C");
    std::vector<HWND> visited;
    // The order from the top is C, B, A at first. Each step sends the active child to the bottom:
    // B, A, C, then A, C, B, then C, B, A again, so the active ones are B, A and C.
    for (int i = 0; i < 3; ++i) {
        SendMessageA(client_, WM_MDINEXT, 0, 0);
        visited.push_back(Active());
    }
    EXPECT_EQ(visited, (std::vector<HWND>{b, a, c}));
    // A nonzero lParam goes the other way: from C, B, A the bottom child A comes up.
    SendMessageA(client_, WM_MDINEXT, 0, 1);
    EXPECT_EQ(Active(), a) << "previous brings up the bottom one";
}

// Rectangles are listed from the active child down, filling each column from top to bottom. With 3
// children, 640 / 3 gives columns of 213 and the last takes the rest, 426 to 640. With 5 there are
// two columns, and the right one holds the extra child: 2 rows of 240, then 3 rows of 160.
TEST_F(Mdi, Tile_SharesTheClientAreaInZOrder) {
    struct Case {
        int children;
        UINT how;
        std::vector<RECT> expected;  // active child first
    };
    const Case cases[] = {
        {3, MDITILE_VERTICAL, {{0, 0, 213, 480}, {213, 0, 426, 480}, {426, 0, 640, 480}}},
        {3, MDITILE_HORIZONTAL, {{0, 0, 640, 160}, {0, 160, 640, 320}, {0, 320, 640, 480}}},
        {4, MDITILE_VERTICAL, {{0, 0, 320, 240}, {0, 240, 320, 480}, {320, 0, 640, 240}, {320, 240, 640, 480}}},
        {5, MDITILE_VERTICAL,
         {{0, 0, 320, 240}, {0, 240, 320, 480}, {320, 0, 640, 160}, {320, 160, 640, 320}, {320, 320, 640, 480}}},
    };
    for (const Case& c : cases) {
        std::vector<HWND> docs;
        for (int i = 0; i < c.children; ++i) docs.push_back(Doc("D"));
        EXPECT_TRUE(SendMessageA(client_, WM_MDITILE, c.how, 0));
        for (int i = 0; i < c.children; ++i) {
            // The z-order is the reverse of creation: with 5 children, i = 0 picks docs[4], the
            // newest.
            RECT r = RectIn(client_, docs[static_cast<size_t>(c.children - 1 - i)]);  // newest is on top
            const RECT& e = c.expected[static_cast<size_t>(i)];
            EXPECT_TRUE(EqualRect(&r, &e)) << c.children << " children, how " << c.how << ", #" << i << ": " << r.left
                                           << "," << r.top << "," << r.right << "," << r.bottom;
        }
        // The next case must start from an empty client, or leftover children would take a share
        // of the area.
        for (HWND h : docs) DestroyWindow(h);
    }
}

TEST_F(Mdi, Cascade_BottomChildAtTheCorner_EachOneCaptionFurther_SameSize) {
    HWND a = Doc("A"), b = Doc("B"), c = Doc("C");
    // Maximizing first shows that cascading brings the child back to normal size before placing
    // it.
    SendMessageA(client_, WM_MDIMAXIMIZE, c, 0);
    EXPECT_TRUE(SendMessageA(client_, WM_MDICASCADE, 0, 0));
    EXPECT_FALSE(IsZoomed(c)) << "cascading restores a maximized child";
    const int step = 23;  // caption and sizing border
    HWND order[] = {a, b, c};
    // The corners are at 0, 23 and 46, and each child is 594 by 434. The third therefore ends at
    // 46 + 594 = 640 and 46 + 434 = 480, exactly filling the client area.
    for (int i = 0; i < 3; ++i) {
        RECT r = RectIn(client_, order[i]);
        EXPECT_EQ(r.left, i * step);
        EXPECT_EQ(r.top, i * step);
        EXPECT_EQ(r.right - r.left, 640 - 2 * step);
        EXPECT_EQ(r.bottom - r.top, 480 - 2 * step);
    }
}

TEST_F(Mdi, Minimized_IconSizedAlongTheBottom_TilingLeavesTheirRowFree) {
    HWND a = Doc("A"), b = Doc("B");
    // A is not the active child here; B was made later. The system command is sent to A directly.
    SendMessageA(a, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(a));
    RECT icon = RectIn(client_, a);
    EXPECT_EQ(icon.left, 0);
    EXPECT_EQ(icon.bottom, 480);
    SendMessageA(client_, WM_MDITILE, MDITILE_VERTICAL, 0);
    RECT r = RectIn(client_, b);
    // Only B is tiled, and its height stops where the icon row begins instead of reaching 480.
    EXPECT_EQ(r.bottom, icon.top);
    SendMessageA(client_, WM_MDIRESTORE, a, 0);
    EXPECT_FALSE(IsIconic(a));
}

TEST_F(Mdi, CreateWindowExWithMdiChildStyle_GoesThroughTheClient) {
    HWND a = Doc("A");
    // With WS_EX_MDICHILD and the client as parent, creation takes the same road as WM_MDICREATE:
    // the child gets the next id, is activated and listed. The 77 passes through DocProc's
    // WM_CREATE branch into g_createParam.
    HWND made = CreateWindowExA(WS_EX_MDICHILD, "TestDoc", "Made", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, client_, 0, 0, reinterpret_cast<LPVOID>(77));
    ASSERT_NE(made, 0u);
    EXPECT_EQ(g_createParam, 77) << "lpParam arrives as the MDICREATESTRUCT's lParam";
    EXPECT_EQ(GetDlgCtrlID(made), 101);
    EXPECT_EQ(Active(), made);
    EXPECT_EQ(MenuLayout(windowMenu_), "&Tile|-|&1 A|*&2 Made");
    (void)a;
}

TEST_F(Mdi, SetMenu_MovesTheWindowListToTheNewWindowMenu) {
    Doc("A");
    HMENU bar2 = CreateMenu();
    HMENU window2 = CreatePopupMenu();
    AppendMenuA(bar2, MF_POPUP, window2, "&Windows");
    // Takes the new bar and the popup inside it that is to hold the list, and returns the bar it
    // replaced.
    HMENU old = static_cast<HMENU>(SendMessageA(client_, WM_MDISETMENU, bar2, window2));
    EXPECT_EQ(old, bar_);
    EXPECT_EQ(GetMenu(frame_), bar2);
    EXPECT_EQ(MenuLayout(windowMenu_), "&Tile");
    // No separator is put in front, because window2 has no items of its own to set apart from the
    // list.
    EXPECT_EQ(MenuLayout(window2), "*&1 A");
    EXPECT_EQ(static_cast<HMENU>(SendMessageA(client_, WM_MDIREFRESHMENU, 0, 0)), bar2);
    // The replaced bar no longer belongs to the frame, so destroying it, and windowMenu_ with it,
    // falls to the test.
    DestroyMenu(bar_);
}

TEST_F(Mdi, SysAccel_CtrlF4ClosesAndCtrlF6MovesOn) {
    HWND a = Doc("A"), b = Doc("B");
    // Whether Ctrl is held is read from the key state, not from the message, so the state has to
    // be set apart from the MSG.
    win32::SetKeyDown(VK_CONTROL, true);
    // B is active and moves to the bottom, which brings up A. The Ctrl+F4 below then closes A, the
    // child that is active at that moment.
    MSG f6{b, WM_KEYDOWN, VK_F6, 0, 0, {}};
    EXPECT_TRUE(TranslateMDISysAccel(client_, &f6));
    EXPECT_EQ(Active(), a);
    MSG f4{a, WM_KEYDOWN, VK_F4, 0, 0, {}};
    EXPECT_TRUE(TranslateMDISysAccel(client_, &f4));
    EXPECT_FALSE(IsWindow(a));
    // Needed for the plain F4 check, and so that Ctrl does not stay held after this test.
    win32::SetKeyDown(VK_CONTROL, false);
    MSG plain{b, WM_KEYDOWN, VK_F4, 0, 0, {}};
    EXPECT_FALSE(TranslateMDISysAccel(client_, &plain)) << "F4 without Ctrl is no MDI key";
    EXPECT_FALSE(TranslateMDISysAccel(frame_, &plain)) << "not an MDI client";
}

TEST_F(Mdi, FrameSizeFillsTheClient_AndRequestsToOtherWindowsAreRefused) {
    // Resizing the frame makes DefFrameProcA fit the client to the frame's client area, replacing
    // the 640 by 480 it was created with.
    MoveWindow(frame_, 0, 0, 500, 400, TRUE);
    RECT frameClient, clientRect;
    GetClientRect(frame_, &frameClient);
    GetWindowRect(client_, &clientRect);
    EXPECT_EQ(clientRect.right - clientRect.left, frameClient.right);
    HWND a = Doc("A");
    // The frame is a valid window but not a child of this client, so the client must neither
    // activate nor destroy it and answers 0.
    EXPECT_EQ(SendMessageA(client_, WM_MDIACTIVATE, frame_, 0), 0);
    EXPECT_EQ(Active(), a);
    EXPECT_EQ(SendMessageA(client_, WM_MDIDESTROY, frame_, 0), 0);
    EXPECT_TRUE(IsWindow(frame_));
    // The Window menu belongs to the frame and outlives the client, so the client has to take its
    // entries and separator out as it goes.
    DestroyWindow(client_);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(MenuLayout(windowMenu_), "&Tile") << "a client that goes takes its list along";
}

}  // namespace
