// Menu bars on screen: built from the window's menu, popups announced with WM_INITMENUPOPUP before
// they open (and showing what the handler changed), the menu loop's messages, highlighting,
// commands posted on choice, the bar following menu changes, the menu key, and a maximized MDI
// child's window menu at the front.
#include "platform/win32/mdi.h"
#include "platform/win32/menu.h"
#include "present_fixture.h"

#include <QMenu>
#include <QMenuBar>

namespace {

enum : UINT { ID_NEW = 100, ID_OPEN, ID_SAVE, ID_EXIT, ID_CUT = 200, ID_ABOUT = 900 };

const MenuTemplateItem kBar[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, ID_NEW, "&New\tCtrl+N"},
    {MF_STRING, ID_OPEN, "&Open..."},
    {MF_STRING, ID_SAVE, "&Save"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_CHECKED, ID_EXIT, "E&xit"},
    {MENU_END},
    {MF_POPUP | MF_GRAYED, 0, "&Edit"},
    {MF_STRING, ID_CUT, "Cu&t"},
    {MENU_END},
    {MF_STRING, ID_ABOUT, "&About"},
};

class MenuBars : public PresentTest {
protected:
    HWND WithMenu() {
        HMENU menu = LoadMenuFromTable(kBar, std::size(kBar));
        HWND h = rec().create("menus");
        SetMenu(h, menu);
        ShowWindow(h, SW_SHOW);
        Pump();
        return h;
    }
    static QMenuBar* BarOf(HWND h) {
        return win32::WidgetOf(h)->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    }
    static std::vector<UINT> Numbers(const std::vector<RecordedMessage>& list) {
        std::vector<UINT> out;
        for (const auto& m : list) out.push_back(m.message);
        return out;
    }
};

TEST_F(MenuBars, BarShowsTheTopLevelItems_WithMnemonicsAndGreyStates) {
    HWND h = WithMenu();
    QMenuBar* bar = BarOf(h);
    ASSERT_NE(bar, nullptr);
    QList<QAction*> top = bar->actions();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0]->text(), "&File");
    EXPECT_NE(top[0]->menu(), nullptr);
    EXPECT_FALSE(top[1]->isEnabled());
    EXPECT_EQ(top[2]->text(), "&About");
    EXPECT_EQ(top[2]->menu(), nullptr);
    RECT client;
    GetClientRect(h, &client);
    EXPECT_EQ(win32::ClientWidgetOf(h)->geometry().top(), bar->geometry().bottom() + 1) << "client below the bar";
    EXPECT_EQ(win32::ClientWidgetOf(h)->height(), client.bottom);
}

TEST_F(MenuBars, OpeningAPopup_StartsTheLoop_InitMenuPopupBeforeItShows_HandlerChangesShow) {
    HWND h = WithMenu();
    HMENU file = GetSubMenu(GetMenu(h), 0);
    rec().handler = [&](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
        if (m == WM_INITMENUPOPUP && w == file) EnableMenuItem(file, ID_SAVE, MF_GRAYED);
        return -2;
    };
    QMenu* popup = BarOf(h)->actions()[0]->menu();
    rec().clear();
    popup->popup(QPoint(20, 20));
    rec().handler = nullptr;
    EXPECT_EQ(Numbers(rec().seen({WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP})),
              (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP}));
    auto init = rec().seen({WM_INITMENUPOPUP})[0];
    EXPECT_EQ(init.wParam, file);
    EXPECT_EQ(init.lParam, MAKELPARAM(0, 0));
    EXPECT_EQ(rec().seen({WM_INITMENU})[0].wParam, GetMenu(h));
    QList<QAction*> items = popup->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]->text(), "&New\tCtrl+N") << "the accelerator text shows after the tab";
    EXPECT_FALSE(items[2]->isEnabled()) << "grayed while the popup initialised";
    EXPECT_TRUE(items[3]->isSeparator());
    EXPECT_TRUE(items[4]->isChecked());

    rec().clear();
    popup->setActiveAction(items[1]);
    auto select = rec().seen({WM_MENUSELECT});
    ASSERT_FALSE(select.empty());
    EXPECT_EQ(LOWORD(select[0].wParam), ID_OPEN);
    EXPECT_TRUE(HIWORD(select[0].wParam) & MF_HILITE);
    EXPECT_EQ(static_cast<HMENU>(select[0].lParam), file);

    rec().clear();
    items[1]->trigger();
    popup->hide();
    EXPECT_TRUE(rec().seen({WM_COMMAND}).empty()) << "posted";
    Pump();
    EXPECT_EQ(Numbers(rec().seen({WM_MENUSELECT, WM_EXITMENULOOP, WM_COMMAND})),
              (std::vector<UINT>{WM_MENUSELECT, WM_EXITMENULOOP, WM_COMMAND}));
    EXPECT_EQ(rec().seen({WM_MENUSELECT})[0].wParam, MAKEWPARAM(0, 0xFFFF));
    EXPECT_EQ(rec().seen({WM_COMMAND})[0].wParam, MAKEWPARAM(ID_OPEN, 0));
    EXPECT_EQ(rec().seen({WM_COMMAND})[0].lParam, 0);
}

TEST_F(MenuBars, CommandOnTheBarItself_PostedOnChoice) {
    HWND h = WithMenu();
    rec().clear();
    BarOf(h)->actions()[2]->trigger();
    Pump();
    auto cmd = rec().seen({WM_COMMAND});
    ASSERT_EQ(cmd.size(), 1u);
    EXPECT_EQ(LOWORD(cmd[0].wParam), ID_ABOUT);
}

TEST_F(MenuBars, BarFollowsTheMenu_ItemsChangeInPlace_RemovingTheMenuRemovesTheBar) {
    HWND h = WithMenu();
    HMENU menu = GetMenu(h);
    QMenuBar* bar = BarOf(h);
    EnableMenuItem(menu, 1, MF_BYPOSITION | MF_ENABLED);
    ModifyMenuA(menu, ID_ABOUT, MF_BYCOMMAND | MF_STRING, ID_ABOUT, "&Help");
    DrawMenuBar(h);
    EXPECT_TRUE(bar->actions()[1]->isEnabled());
    EXPECT_EQ(bar->actions()[2]->text(), "&Help");
    AppendMenuA(menu, MF_STRING, 950, "&Extra");
    EXPECT_EQ(BarOf(h)->actions().size(), 4);
    int heightBefore = win32::ClientWidgetOf(h)->height();
    SetMenu(h, 0);
    Pump();
    QMenuBar* gone = BarOf(h);
    EXPECT_TRUE(!gone || !gone->isVisible());
    EXPECT_GT(win32::ClientWidgetOf(h)->height(), heightBefore);
    DestroyMenu(menu);
}

TEST_F(MenuBars, MenuKey_OpensThePopupWithThatMnemonic) {
    HWND h = WithMenu();
    SetFocus(h);
    QMenu* popup = BarOf(h)->actions()[0]->menu();
    rec().clear();
    SendMessageA(h, WM_SYSCHAR, 'f', 1 << 29);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FALSE(rec().seen({WM_INITMENUPOPUP}).empty());
    EXPECT_TRUE(rec().seen({WM_MENUCHAR}).empty());
    popup->hide();
    Pump();
    rec().clear();
    SendMessageA(h, WM_SYSCHAR, 'e', 1 << 29);  // Edit is grey
    EXPECT_EQ(rec().seen({WM_MENUCHAR}).size(), 1u);
}

// A letter two items of an open popup share moves the highlight from one to the other and runs
// neither; a letter one item has runs it.
TEST_F(MenuBars, PopupLetter_SharedByTwoItemsMovesBetweenThem_AnOwnLetterRunsItsItem) {
    const MenuTemplateItem items[] = {
        {MF_POPUP, 0, "&Process"},
        {MF_STRING, 1316, "Calc&ulate"},
        {MF_STRING, 131, "&Edit..."},
        {MF_STRING, 1412, "B&usiness Measures"},
        {MENU_END},
    };
    HWND h = rec().create("letters");
    SetMenu(h, LoadMenuFromTable(items, std::size(items)));
    ShowWindow(h, SW_SHOW);
    Pump();
    QMenu* popup = BarOf(h)->actions()[0]->menu();
    popup->popup(QPoint(20, 20));
    Pump();
    ASSERT_TRUE(popup->isVisible());
    const auto press = [&](Qt::Key key, const char* text) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(popup, &down);
        Pump();
    };
    rec().clear();
    press(Qt::Key_U, "u");
    ASSERT_NE(popup->activeAction(), nullptr);
    EXPECT_EQ(popup->activeAction()->text(), "Calc&ulate");
    press(Qt::Key_U, "u");
    ASSERT_NE(popup->activeAction(), nullptr);
    EXPECT_EQ(popup->activeAction()->text(), "B&usiness Measures");
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(rec().seen({WM_COMMAND}).empty());
    press(Qt::Key_E, "e");
    auto command = rec().seen({WM_COMMAND});
    ASSERT_EQ(command.size(), 1u);
    EXPECT_EQ(LOWORD(command[0].wParam), 131);
}

TEST_F(MenuBars, MaximizedMdiChild_ItsWindowMenuLeadsTheBar_WithItsButtons) {
    HWND frame = WithMenu();
    CLIENTCREATESTRUCT ccs{0, 1};
    HWND client = CreateWindowA("MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 280, 150, frame, 0, 0, &ccs);
    MDICREATESTRUCTA m;
    m.szClass = "Recorder";
    m.szTitle = "doc";
    m.x = m.y = m.cx = m.cy = CW_USEDEFAULT;
    HWND doc = static_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&m)));
    SendMessageA(client, WM_MDIMAXIMIZE, doc, 0);
    Pump();
    QMenuBar* bar = BarOf(frame);
    ASSERT_EQ(bar->actions().size(), 4);
    EXPECT_EQ(bar->actions()[0]->text(), "&-") << "Alt+- opens it";
    EXPECT_NE(bar->cornerWidget(Qt::TopRightCorner), nullptr);
    rec().clear();
    bar->actions()[0]->menu()->popup(QPoint(0, 0));
    auto init = rec().seen({WM_INITMENUPOPUP});
    ASSERT_FALSE(init.empty());
    EXPECT_EQ(init[0].hwnd, frame);
    EXPECT_EQ(init[0].wParam, GetSystemMenu(doc, FALSE));
    EXPECT_EQ(LOWORD(init[0].lParam), 0);
    bar->actions()[0]->menu()->hide();
    SendMessageA(client, WM_MDIRESTORE, doc, 0);
    Pump();
    EXPECT_EQ(BarOf(frame)->actions().size(), 3);
    EXPECT_EQ(BarOf(frame)->cornerWidget(Qt::TopRightCorner), nullptr);
}

}  // namespace
