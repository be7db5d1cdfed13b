// Tests of accelerator tables and TranslateAccelerator: which keys match with which modifiers, what
// reaches the window and in which order, and what a grayed item, a minimized or disabled window, the
// window menu or a bad argument gets.
#include "platform/testing/platform_test.h"
#include "platform/win32/menu.h"
#include "platform/win32/window.h"

#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <vector>

namespace {

enum : WORD {
    ID_SAVE_AS = 100,
    ID_PRINT,
    ID_CLOSE,
    ID_FIND = 200,
    ID_NOT_IN_MENU = 500,
    ID_QUESTION,
    ID_ALT_X,
    ID_HELP_INDEX = 900,
};

const MenuTemplateItem kFrameMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, ID_SAVE_AS, "Save &As...\tCtrl+Shift+S"},
    {MF_GRAYED, ID_PRINT, "&Print\tCtrl+P"},
    {MF_STRING, ID_CLOSE, "&Close\tCtrl+W"},
    {MENU_END},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING, ID_FIND, "&Find\tF3"},
    {MENU_END},
    {MF_STRING, ID_HELP_INDEX, "&Help"},
};

const ACCEL kKeys[] = {
    {FVIRTKEY | FCONTROL, 'W', ID_CLOSE},
    {FVIRTKEY | FCONTROL, 'P', ID_PRINT},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', ID_SAVE_AS},
    {FVIRTKEY, VK_F3, ID_FIND},
    {FVIRTKEY, VK_F1, ID_HELP_INDEX},
    {FVIRTKEY | FCONTROL, 'K', ID_NOT_IN_MENU},
    {0, '?', ID_QUESTION},
    {FALT, 'x', ID_ALT_X},
    {FVIRTKEY | FALT, VK_F4, SC_CLOSE},
};

struct FrameMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const FrameMessage&) const = default;
};
void PrintTo(const FrameMessage& s, std::ostream* os) {
    *os << "{0x" << std::hex << s.message << ", 0x" << s.wParam << ", 0x" << s.lParam << std::dec << "}";
}

std::vector<FrameMessage> g_frameMessages;
std::function<void(UINT message, WPARAM wParam)> g_onMessage;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_COMMAND:
    case WM_SYSCOMMAND:  // recorded only: the default would close the window
        g_frameMessages.push_back({message, wParam, lParam});
        if (g_onMessage) g_onMessage(message, wParam);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

std::vector<UINT> frameMessageNumbers() {
    std::vector<UINT> out;
    for (const FrameMessage& s : g_frameMessages) out.push_back(s.message);
    return out;
}

class AcceleratorTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        g_frameMessages.clear();
        g_onMessage = nullptr;
        WNDCLASSA wc;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "AcceleratorTestFrame";
        ASSERT_NE(RegisterClassA(&wc), 0);
        frame_ = CreateWindowA("AcceleratorTestFrame", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
        ASSERT_NE(frame_, 0u);
        bar_ = LoadMenuFromTable(kFrameMenu, std::size(kFrameMenu));
        ASSERT_TRUE(SetMenu(frame_, bar_));
        file_ = GetSubMenu(bar_, 0);
        edit_ = GetSubMenu(bar_, 1);
        accel_ = CreateAcceleratorTableA(kKeys, static_cast<int>(std::size(kKeys)));
        ASSERT_NE(accel_, 0u);
        g_frameMessages.clear();
    }

    void TearDown() override {
        ReleaseAll();
        g_onMessage = nullptr;
        PlatformTest::TearDown();
    }

    // Keys are held or let go the way the user's keyboard does it: a keyboard message taken from
    // the queue updates the key state that GetKeyState reports.
    void Feed(UINT message, int vk) {
        PostMessageA(frame_, message, static_cast<WPARAM>(vk), 0);
        MSG m;
        while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
        }
    }
    void Hold(int vk) {
        Feed(WM_KEYDOWN, vk);
        held_.insert(vk);
    }
    void ReleaseAll() {
        for (int vk : held_) Feed(WM_KEYUP, vk);
        held_.clear();
    }

    int Press(UINT message, WPARAM key) {
        MSG m;
        m.hwnd = frame_;
        m.message = message;
        m.wParam = key;
        return TranslateAcceleratorA(frame_, accel_, &m);
    }

    HWND frame_ = 0;
    HMENU bar_ = 0, file_ = 0, edit_ = 0;
    HACCEL accel_ = 0;
    std::set<int> held_;
};

TEST_F(AcceleratorTest, CtrlW_SendsInitMenuThenInitMenuPopupThenCommandWithCodeOne) {
    Hold(VK_CONTROL);
    ASSERT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
    EXPECT_NE(Press(WM_KEYDOWN, 'W'), 0);
    EXPECT_EQ(g_frameMessages, (std::vector<FrameMessage>{
                          {WM_INITMENU, bar_, 0},
                          {WM_INITMENUPOPUP, file_, MAKELPARAM(0, 0)},
                          {WM_COMMAND, MAKEWPARAM(ID_CLOSE, 1), 0},
                      }));
}

TEST_F(AcceleratorTest, CommandInALaterPopup_InitMenuPopupNamesThatPopupAndItsPosition) {
    EXPECT_NE(Press(WM_KEYDOWN, VK_F3), 0);
    EXPECT_EQ(g_frameMessages, (std::vector<FrameMessage>{
                          {WM_INITMENU, bar_, 0},
                          {WM_INITMENUPOPUP, edit_, MAKELPARAM(1, 0)},
                          {WM_COMMAND, MAKEWPARAM(ID_FIND, 1), 0},
                      }));
}

TEST_F(AcceleratorTest, CommandOnTheBarItself_NoInitMenuPopup) {
    EXPECT_NE(Press(WM_KEYDOWN, VK_F1), 0);
    EXPECT_EQ(frameMessageNumbers(), (std::vector<UINT>{WM_INITMENU, WM_COMMAND}));
}

TEST_F(AcceleratorTest, VirtualKeys_MatchOnlyWithExactlyTheEntrysModifiers) {
    struct Case {
        const char* name;
        std::vector<int> held;
        UINT message;
        WPARAM key;
        WORD command;  // 0: no match
    } cases[] = {
        {"Ctrl+W", {VK_CONTROL}, WM_KEYDOWN, 'W', ID_CLOSE},
        {"Ctrl+W as a system key", {VK_CONTROL}, WM_SYSKEYDOWN, 'W', ID_CLOSE},
        {"W alone", {}, WM_KEYDOWN, 'W', 0},
        {"Ctrl+Shift+W", {VK_CONTROL, VK_SHIFT}, WM_KEYDOWN, 'W', 0},
        {"Ctrl+Alt+W", {VK_CONTROL, VK_MENU}, WM_KEYDOWN, 'W', 0},
        {"Shift+W", {VK_SHIFT}, WM_KEYDOWN, 'W', 0},
        {"Ctrl+S without Shift", {VK_CONTROL}, WM_KEYDOWN, 'S', 0},
        {"Ctrl+Shift+S", {VK_CONTROL, VK_SHIFT}, WM_KEYDOWN, 'S', ID_SAVE_AS},
        {"F3", {}, WM_KEYDOWN, VK_F3, ID_FIND},
        {"Shift+F3", {VK_SHIFT}, WM_KEYDOWN, VK_F3, 0},
        {"Ctrl+W let go", {VK_CONTROL}, WM_KEYUP, 'W', 0},
        {"a character with a virtual key's code", {}, WM_CHAR, VK_F3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseAll();
        for (int vk : c.held) Hold(vk);
        g_frameMessages.clear();
        int result = Press(c.message, c.key);
        if (c.command) {
            EXPECT_NE(result, 0);
            ASSERT_FALSE(g_frameMessages.empty());
            EXPECT_EQ(g_frameMessages.back(), (FrameMessage{WM_COMMAND, MAKEWPARAM(c.command, 1), 0}));
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(g_frameMessages.empty());
        }
    }
}

TEST_F(AcceleratorTest, Characters_MatchNonVirtualEntries_AltOnlyAsSystemCharacters) {
    EXPECT_NE(Press(WM_CHAR, '?'), 0);
    EXPECT_EQ(g_frameMessages.back(), (FrameMessage{WM_COMMAND, MAKEWPARAM(ID_QUESTION, 1), 0}));
    g_frameMessages.clear();
    EXPECT_EQ(Press(WM_SYSCHAR, '?'), 0);
    EXPECT_EQ(Press(WM_CHAR, 'x'), 0);
    EXPECT_EQ(Press(WM_CHAR, 'X'), 0);  // characters match with their case
    EXPECT_EQ(Press(WM_KEYDOWN, '?'), 0);
    EXPECT_TRUE(g_frameMessages.empty());
    EXPECT_NE(Press(WM_SYSCHAR, 'x'), 0);
    EXPECT_EQ(g_frameMessages.back(), (FrameMessage{WM_COMMAND, MAKEWPARAM(ID_ALT_X, 1), 0}));
}

TEST_F(AcceleratorTest, GrayedItem_NoCommandButTheKeyIsEaten) {
    Hold(VK_CONTROL);
    EXPECT_NE(Press(WM_KEYDOWN, 'P'), 0);
    // The menu is initialised as if opened, so the window could still enable the item; it did not.
    EXPECT_EQ(frameMessageNumbers(), (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP}));
}

TEST_F(AcceleratorTest, ItemStateSetWhileTheMenuInitialises_DecidesTheCommand) {
    Hold(VK_CONTROL);
    g_onMessage = [this](UINT message, WPARAM) {
        if (message != WM_INITMENUPOPUP) return;
        EnableMenuItem(bar_, ID_PRINT, MF_BYCOMMAND | MF_ENABLED);
        EnableMenuItem(bar_, ID_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    };
    EXPECT_NE(Press(WM_KEYDOWN, 'P'), 0);
    EXPECT_EQ(g_frameMessages.back(), (FrameMessage{WM_COMMAND, MAKEWPARAM(ID_PRINT, 1), 0}));
    g_frameMessages.clear();
    EXPECT_NE(Press(WM_KEYDOWN, 'W'), 0);
    EXPECT_EQ(frameMessageNumbers(), (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP}));
}

TEST_F(AcceleratorTest, CommandInNoMenu_OnlyTheCommandIsSent) {
    Hold(VK_CONTROL);
    EXPECT_NE(Press(WM_KEYDOWN, 'K'), 0);
    EXPECT_EQ(g_frameMessages, (std::vector<FrameMessage>{{WM_COMMAND, MAKEWPARAM(ID_NOT_IN_MENU, 1), 0}}));
}

TEST_F(AcceleratorTest, MinimizedWindow_MenuCommandsSwallowed_OtherCommandsStillSent) {
    ShowWindow(frame_, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(frame_));
    Hold(VK_CONTROL);
    g_frameMessages.clear();
    EXPECT_NE(Press(WM_KEYDOWN, 'W'), 0);
    EXPECT_TRUE(g_frameMessages.empty());
    EXPECT_NE(Press(WM_KEYDOWN, 'K'), 0);
    EXPECT_EQ(g_frameMessages, (std::vector<FrameMessage>{{WM_COMMAND, MAKEWPARAM(ID_NOT_IN_MENU, 1), 0}}));
}

TEST_F(AcceleratorTest, DisabledWindowOrMouseCapture_CommandWithoutMenuInitialisation) {
    struct Case {
        const char* name;
        std::function<void(HWND)> set, undo;
    } cases[] = {
        {"disabled window", [](HWND h) { EnableWindow(h, FALSE); }, [](HWND h) { EnableWindow(h, TRUE); }},
        {"mouse capture", [](HWND h) { SetCapture(h); }, [](HWND) { ReleaseCapture(); }},
    };
    Hold(VK_CONTROL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(frame_);
        g_frameMessages.clear();
        EXPECT_NE(Press(WM_KEYDOWN, 'W'), 0);
        EXPECT_EQ(g_frameMessages, (std::vector<FrameMessage>{{WM_COMMAND, MAKEWPARAM(ID_CLOSE, 1), 0}}));
        c.undo(frame_);
    }
}

TEST_F(AcceleratorTest, WindowMenuCommand_BecomesSysCommand) {
    Hold(VK_MENU);
    EXPECT_NE(Press(WM_SYSKEYDOWN, VK_F4), 0);
    HMENU system = GetSystemMenu(frame_, FALSE);
    EXPECT_EQ(g_frameMessages, (std::vector<FrameMessage>{
                          {WM_INITMENU, system, 0},
                          {WM_INITMENUPOPUP, system, MAKELPARAM(0, 1)},
                          {WM_SYSCOMMAND, MAKEWPARAM(static_cast<WORD>(SC_CLOSE), 1), 0},
                      }));
    // Grayed in the window's own copy of the window menu, Close is swallowed.
    EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    g_frameMessages.clear();
    EXPECT_NE(Press(WM_SYSKEYDOWN, VK_F4), 0);
    EXPECT_EQ(frameMessageNumbers(), (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP}));
}

TEST_F(AcceleratorTest, BadArguments_ReturnZeroAndSendNothing) {
    Hold(VK_CONTROL);
    MSG m;
    m.hwnd = frame_;
    m.message = WM_KEYDOWN;
    m.wParam = 'W';
    HACCEL dead = CreateAcceleratorTableA(kKeys, 1);
    ASSERT_TRUE(DestroyAcceleratorTable(dead));
    EXPECT_EQ(TranslateAcceleratorA(frame_, dead, &m), 0);
    EXPECT_EQ(TranslateAcceleratorA(frame_, 0, &m), 0);
    EXPECT_EQ(TranslateAcceleratorA(frame_, bar_, &m), 0);  // a handle of another kind
    EXPECT_EQ(TranslateAcceleratorA(0x20000FFFu, accel_, &m), 0);
    EXPECT_EQ(TranslateAcceleratorA(frame_, accel_, nullptr), 0);
    EXPECT_TRUE(g_frameMessages.empty());
}

bool SameEntries(const ACCEL* a, const ACCEL* b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i].fVirt != b[i].fVirt || a[i].key != b[i].key || a[i].cmd != b[i].cmd) return false;
    return true;
}

TEST_F(AcceleratorTest, Tables_CreateCopyDestroy) {
    EXPECT_EQ(CreateAcceleratorTableA(nullptr, 3), 0u);
    EXPECT_EQ(CreateAcceleratorTableA(kKeys, 0), 0u);
    const int total = static_cast<int>(std::size(kKeys));
    EXPECT_EQ(CopyAcceleratorTableA(accel_, nullptr, 0), total);
    ACCEL copy[std::size(kKeys) + 2];
    EXPECT_EQ(CopyAcceleratorTableA(accel_, copy, 2), 2);
    EXPECT_TRUE(SameEntries(copy, kKeys, 2));
    EXPECT_EQ(CopyAcceleratorTableA(accel_, copy, total + 2), total);
    EXPECT_TRUE(SameEntries(copy, kKeys, total));

    EXPECT_TRUE(DestroyAcceleratorTable(accel_));
    EXPECT_FALSE(DestroyAcceleratorTable(accel_));
    EXPECT_EQ(CopyAcceleratorTableA(accel_, nullptr, 0), 0);
    EXPECT_EQ(CopyAcceleratorTableA(accel_, copy, 2), 0);
}

TEST_F(AcceleratorTest, Resources_LoadByNameOrNumber_SameTableWhileItLives) {
    const HINSTANCE instance = 0x70000001u;
    ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'W', ID_CLOSE}, {FVIRTKEY, VK_F3, ID_FIND}};
    RegisterAcceleratorResource(instance, "MainKeys", keys, std::size(keys));
    RegisterAcceleratorResource(instance, MAKEINTRESOURCE(5), keys, std::size(keys));
    keys[0].cmd = 1;  // the registration keeps its own copy

    HACCEL named = LoadAcceleratorsA(instance, "mainkeys");
    ASSERT_NE(named, 0u);
    EXPECT_EQ(LoadAcceleratorsA(instance, "MAINKEYS"), named);
    EXPECT_EQ(LoadAcceleratorsA(0, "MainKeys"), named);
    HACCEL numbered = LoadAcceleratorsA(instance, MAKEINTRESOURCE(5));
    ASSERT_NE(numbered, 0u);
    EXPECT_EQ(LoadAcceleratorsA(instance, "#5"), numbered);
    ACCEL copy[2];
    ASSERT_EQ(CopyAcceleratorTableA(named, copy, 2), 2);
    EXPECT_EQ(copy[0].cmd, ID_CLOSE);

    ASSERT_TRUE(DestroyAcceleratorTable(named));
    HACCEL again = LoadAcceleratorsA(instance, "MainKeys");
    ASSERT_NE(again, 0u);
    EXPECT_EQ(CopyAcceleratorTableA(again, nullptr, 0), 2);

    SetLastError(0);
    EXPECT_EQ(LoadAcceleratorsA(instance, "Other"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(LoadAcceleratorsA(instance, nullptr), 0u);
}

}  // namespace
