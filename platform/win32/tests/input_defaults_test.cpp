// Caret, cursors, shortcut menus and the mouse and menu-key defaults of DefWindowProc, without a
// display: caret hide counts and ownership, standard and module cursors, WM_SETCURSOR asking the
// parent first and showing the class cursor, hit-test codes, TrackPopupMenu's menu loop and choice,
// and the menu key falling back to WM_MENUCHAR.
#include "platform/win32/caret.h"
#include "platform/win32/cursor.h"
#include "platform/win32/menu.h"
#include "platform/win32/popup_menu.h"
#include "user/caret_internal.h"
#include "user/cursor_internal.h"
#include "window_recorder.h"

namespace {

class Caret : public RecorderTest {};
class Cursors : public RecorderTest {};
class PopupMenus : public RecorderTest {};

std::vector<UINT> Numbers(const std::vector<RecordedMessage>& list) {
    std::vector<UINT> out;
    for (const auto& m : list) out.push_back(m.message);
    return out;
}

TEST_F(Caret, StartsHidden_EachHideNeedsAShow_OnlyTheOwnerMayShowIt) {
    HWND h = rec().create("x");
    HWND other = rec().create("y");
    ASSERT_TRUE(CreateCaret(h, 0, 2, 14));
    EXPECT_FALSE(win32::CurrentCaret().shown);
    EXPECT_FALSE(ShowCaret(other));
    EXPECT_TRUE(ShowCaret(h));
    EXPECT_TRUE(win32::CurrentCaret().shown);
    EXPECT_TRUE(HideCaret(0));
    EXPECT_TRUE(HideCaret(h));
    EXPECT_TRUE(ShowCaret(h));
    EXPECT_FALSE(win32::CurrentCaret().shown) << "two hides, one show";
    EXPECT_TRUE(ShowCaret(0));
    EXPECT_TRUE(win32::CurrentCaret().shown);
    EXPECT_TRUE(SetCaretPos(30, 40));
    POINT p;
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);
    RECT area = win32::CurrentCaret().area;
    EXPECT_EQ(area.right - area.left, 2);
    EXPECT_EQ(area.bottom - area.top, 14);
}

TEST_F(Caret, GoesWithItsOwner_AndWithDestroyCaret) {
    HWND h = rec().create("x");
    CreateCaret(h, 1, 0, 0);
    EXPECT_TRUE(win32::CurrentCaret().grey);
    DestroyWindow(h);
    POINT p;
    EXPECT_FALSE(GetCaretPos(&p));
    EXPECT_FALSE(ShowCaret(0));
    HWND k = rec().create("k");
    CreateCaret(k, 0, 1, 10);
    EXPECT_TRUE(DestroyCaret());
    EXPECT_FALSE(DestroyCaret());
    EXPECT_FALSE(SetCaretPos(1, 1));
}

TEST_F(Caret, BlinkTime_KeptAndZeroRefused) {
    UINT before = GetCaretBlinkTime();
    EXPECT_TRUE(SetCaretBlinkTime(250));
    EXPECT_EQ(GetCaretBlinkTime(), 250u);
    EXPECT_FALSE(SetCaretBlinkTime(0));
    SetCaretBlinkTime(before);
}

TEST_F(Cursors, StandardCursorsAreShared_ModuleCursorsNewEachTime_UnknownRefused) {
    HCURSOR arrow = LoadCursorA(0, IDC_ARROW);
    ASSERT_NE(arrow, 0u);
    EXPECT_EQ(LoadCursorA(0, IDC_ARROW), arrow);
    EXPECT_NE(LoadCursorA(0, IDC_SIZEWE), arrow);
    EXPECT_TRUE(DestroyCursor(arrow));
    EXPECT_EQ(LoadCursorA(0, IDC_ARROW), arrow) << "a shared cursor outlives DestroyCursor";

    static const char* const rows[] = {"XX..", "XO..", "....", "...*"};
    CursorTemplate picture;
    picture.width = picture.height = 4;
    picture.hotX = 1;
    picture.rows = rows;
    RegisterCursorResource(0, "TestCursor", picture);
    HCURSOR a = LoadCursorA(0, "testcursor");
    HCURSOR b = LoadCursorA(0, "TestCursor");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    win32::CursorPicture got;
    ASSERT_TRUE(win32::GetCursorPicture(a, &got));
    EXPECT_EQ(got.rows[1], "XO..");
    EXPECT_EQ(got.hotX, 1);
    EXPECT_TRUE(DestroyCursor(a));
    EXPECT_FALSE(DestroyCursor(a));
    EXPECT_EQ(LoadCursorA(0, "NoSuchCursor"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(Cursors, SetCursorGivesThePrevious_ShowCursorCounts_HiddenShowsNone) {
    HCURSOR arrow = LoadCursorA(0, IDC_ARROW);
    HCURSOR cross = LoadCursorA(0, IDC_CROSS);
    EXPECT_EQ(win32::VisibleCursor(), arrow) << "the arrow before any SetCursor";
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(cross), arrow);
    EXPECT_EQ(GetCursor(), cross);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(win32::VisibleCursor(), 0u);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(win32::VisibleCursor(), cross);
    EXPECT_EQ(SetCursor(0), cross);
    EXPECT_EQ(win32::VisibleCursor(), 0u);
    EXPECT_EQ(SetCursor(12345), 0u) << "a made-up handle changes nothing";
}

TEST_F(Cursors, CursorPosition_KeptWithoutADisplay) {
    SetCursorPos(120, 45);
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 120);
    EXPECT_EQ(p.y, 45);
    EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST_F(Cursors, ClipCursor_KeepsThePositionInsideUntilFreed) {
    const RECT box{100, 50, 200, 80};
    ASSERT_TRUE(ClipCursor(&box));
    RECT held;
    ASSERT_TRUE(GetClipCursor(&held));
    EXPECT_EQ(held.left, 100);
    EXPECT_EQ(held.bottom, 80);
    SetCursorPos(20, 300);
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 79) << "the bottom edge is outside";
    SetCursorPos(150, 60);
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 150);
    ASSERT_TRUE(ClipCursor(nullptr));
    SetCursorPos(20, 300);
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 300);
    ASSERT_TRUE(GetClipCursor(&held));
    EXPECT_LT(held.left, 0) << "free: the whole screen";
}

TEST_F(Cursors, DefaultSetCursor_ParentDecidesFirst_ThenTheClassCursor) {
    HCURSOR cross = LoadCursorA(0, IDC_CROSS);
    WNDCLASSA wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hCursor = cross;
    wc.lpszClassName = "WithCursor";
    RegisterClassA(&wc);
    HWND parent = rec().create("p");
    HWND child = CreateWindowA("WithCursor", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, 0, 0, nullptr);
    SetCursor(0);
    EXPECT_TRUE(SendMessageA(child, WM_SETCURSOR, child, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), cross);
    auto asked = rec().seen({WM_SETCURSOR});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].hwnd, parent);
    EXPECT_EQ(asked[0].wParam, child) << "the parent hears which window is under the mouse";
    // Further up, each ancestor still hears the window under the mouse, not the child below it.
    HWND grandchild = CreateWindowA("WithCursor", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, child, 0, 0, nullptr);
    rec().clear();
    EXPECT_TRUE(SendMessageA(grandchild, WM_SETCURSOR, grandchild, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    asked = rec().seen({WM_SETCURSOR});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].hwnd, parent);
    EXPECT_EQ(asked[0].wParam, grandchild);

    rec().handler = [](HWND, UINT m, WPARAM, LPARAM) -> LRESULT { return m == WM_SETCURSOR ? TRUE : -2; };
    SetCursor(0);
    EXPECT_TRUE(SendMessageA(child, WM_SETCURSOR, child, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), 0u) << "a parent that answers TRUE has set the cursor itself";
    rec().handler = nullptr;
    // The recorder class has no cursor: the window leaves the cursor as it is.
    EXPECT_FALSE(SendMessageA(parent, WM_SETCURSOR, parent, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_TRUE(SendMessageA(parent, WM_SETCURSOR, parent, MAKELPARAM(HTLEFT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_SIZEWE));
}

// A busy pointer left by a command goes as soon as the pointer moves over a dialog or a control:
// the built-in classes carry the arrow (the edit its text beam), as a modal dialog opened under
// the busy pointer (Print Preview) otherwise showed it for as long as it was open.
TEST_F(Cursors, BuiltInClasses_ShowTheirCursorOverABusyPointer) {
    const struct {
        const char* name;
        LPCSTR cursor;
    } classes[] = {
        {"#32770", IDC_ARROW},   {"Button", IDC_ARROW},  {"Static", IDC_ARROW}, {"ListBox", IDC_ARROW},
        {"ComboBox", IDC_ARROW}, {"ScrollBar", IDC_ARROW}, {"MDIClient", IDC_ARROW}, {"Edit", IDC_IBEAM},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        WNDCLASSA wc;
        ASSERT_TRUE(GetClassInfoA(0, c.name, &wc));
        EXPECT_EQ(wc.hCursor, LoadCursorA(0, c.cursor));
    }
    HWND dialog = CreateWindowA("#32770", "Print Preview", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, nullptr);
    HWND button = CreateWindowA("Button", "&Close", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, dialog, 0, 0, nullptr);
    ASSERT_TRUE(dialog && button);
    for (HWND under : {dialog, button}) {
        SetCursor(LoadCursorA(0, IDC_WAIT));
        EXPECT_TRUE(SendMessageA(under, WM_SETCURSOR, under, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
        EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_ARROW));
    }
    DestroyWindow(dialog);
}

TEST_F(Cursors, HitTest_NamesThePartOfTheWindow) {
    HWND h = rec().create("x", WS_OVERLAPPEDWINDOW | WS_VSCROLL);  // at 10,20 size 300x200
    struct Case {
        int x, y;
        LRESULT hit;
    };
    const Case cases[] = {
        {10 + 150, 20 + 100, HTCLIENT}, {10 + 150, 20 + 10, HTCAPTION},  {10 + 1, 20 + 100, HTLEFT},
        {10 + 298, 20 + 100, HTRIGHT},  {10 + 1, 20 + 1, HTTOPLEFT},    {10 + 150, 20 + 198, HTBOTTOM},
        {10 + 285, 20 + 100, HTVSCROLL}, {10 + 290, 20 + 12, HTCLOSE},  {10 + 400, 20 + 100, HTNOWHERE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x << "," << c.y;
}

TEST_F(PopupMenus, TrackPopupMenu_RunsTheMenuLoop_AndReturnsTheScriptedChoice) {
    HWND h = rec().create("x");
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 10, "&One");
    AppendMenuA(menu, MF_GRAYED, 11, "&Two");
    presenter_->choosePopupCommand(10);
    rec().clear();
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 200, 150, 0, h, nullptr), 10);
    EXPECT_EQ(Numbers(rec().seen({WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_EXITMENULOOP})),
              (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_EXITMENULOOP}));
    auto init = rec().seen({WM_INITMENUPOPUP})[0];
    EXPECT_EQ(init.wParam, menu);
    EXPECT_EQ(HIWORD(init.lParam), 0) << "not a window menu";
    EXPECT_EQ(rec().seen({WM_ENTERMENULOOP})[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(rec().seen({WM_MENUSELECT})[0].wParam, MAKEWPARAM(0, 0xFFFF));
    ASSERT_EQ(presenter_->popupMenus().size(), 1u);
    EXPECT_EQ(presenter_->popupMenus()[0].x, 200);
    EXPECT_EQ(presenter_->popupMenus()[0].y, 150);

    presenter_->choosePopupCommand(11);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, h, nullptr), 0) << "a grey item cannot be chosen";
    rec().clear();
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, h, nullptr), 0) << "dismissed";
    EXPECT_TRUE(rec().seen().empty()) << "TPM_NONOTIFY sends nothing";
    DestroyMenu(menu);
}

TEST_F(PopupMenus, WithoutReturnCmd_TheChoiceIsPostedAsCommand) {
    HWND h = rec().create("x");
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 42, "Go");
    presenter_->choosePopupCommand(42);
    EXPECT_TRUE(TrackPopupMenuEx(menu, 0, 5, 5, h, nullptr));
    EXPECT_TRUE(rec().seen({WM_COMMAND}).empty()) << "posted, not sent";
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, h, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, MAKEWPARAM(42, 0));
    EXPECT_FALSE(TrackPopupMenu(12345, 0, 0, 0, 0, h, nullptr));
    EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, 0, nullptr));
    DestroyMenu(menu);
}

TEST_F(PopupMenus, AltSpace_ShowsTheWindowMenu_ChoiceIsASystemCommand) {
    HWND h = rec().create("x");
    presenter_->choosePopupCommand(static_cast<int>(SC_MAXIMIZE));
    rec().clear();
    SendMessageA(h, WM_SYSCHAR, ' ', 1 << 29);
    auto init = rec().seen({WM_INITMENUPOPUP});
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].wParam, GetSystemMenu(h, FALSE));
    EXPECT_EQ(HIWORD(init[0].lParam), 1) << "the window menu says so";
    EXPECT_TRUE(IsZoomed(h));
}

TEST_F(PopupMenus, MenuKeyWithoutAMatchingItem_AsksTheWindowWithMenuChar) {
    HWND h = rec().create("x");
    rec().clear();
    SendMessageA(h, WM_SYSCHAR, 't', 1 << 29);
    auto asked = rec().seen({WM_MENUCHAR});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(LOWORD(asked[0].wParam), 't');
    EXPECT_EQ(HIWORD(asked[0].wParam), MF_SYSMENU) << "a window without a menu bar";
    HWND child = rec().create("c", WS_CHILD, h, 3);
    rec().clear();
    SendMessageA(child, WM_SYSCHAR, 'q', 1 << 29);
    asked = rec().seen({WM_MENUCHAR});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].hwnd, h) << "the top-level window answers for its children";
}

}  // namespace
