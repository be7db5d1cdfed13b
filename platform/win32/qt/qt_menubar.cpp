// A window's menu bar as a toolkit menu bar. Its top-level items follow the window's menu (titles,
// grey states, separators, a maximized MDI child's window menu at the front with that child's
// minimize, restore and close buttons in the corner); each popup fills itself as it opens. Opening
// the first popup starts the menu loop (WM_ENTERMENULOOP, WM_INITMENU), closing the last ends it
// (WM_MENUSELECT with 0xFFFF, WM_EXITMENULOOP); a chosen command is posted as WM_COMMAND.
// While a loop runs, a change of the bar's items is applied in place and a change of its shape
// waits for the loop's end, so no open popup is taken away under the user.
#include "qt/qt_internal.h"

#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "user/mdi_internal.h"
#include "user/menu_internal.h"
#include "user/window_internal.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <vector>

namespace {

// All but kPopup are dynamic properties of the bar itself. kPopup sits on each popup's QMenu and
// holds the menu handle it was made for, which sameShape compares later.
constexpr char kMenuBarOwnerProperty[] = "win32.owner";
constexpr char kLoop[] = "win32.loop";
constexpr char kPending[] = "win32.pending";
constexpr char kPopup[] = "win32.popup";
constexpr char kBuilt[] = "win32.built";

// The entries are weak: one turns null when the toolkit deletes its bar, and MenuChangedForBars
// sweeps the null ones out.
std::vector<QPointer<QMenuBar>>& bars() {
    static std::vector<QPointer<QMenuBar>> list;
    return list;
}

HWND menuBarOwner(const QMenuBar* bar) { return static_cast<HWND>(bar->property(kMenuBarOwnerProperty).toUInt()); }

bool anyPopupOpen(const QMenuBar* bar) {
    for (QAction* a : bar->actions())
        if (a->menu() && a->menu()->isVisible()) return true;
    return false;
}

// Connected to the aboutToShow of each popup, so moving along the bar calls it again; the flag,
// set before the first send, lets the two messages go out once per loop.
void enterLoop(QMenuBar* bar) {
    if (bar->property(kLoop).toBool()) return;
    bar->setProperty(kLoop, true);
    HWND owner = menuBarOwner(bar);
    SendMessageA(owner, WM_ENTERMENULOOP, FALSE, 0);
    // The owner may have been destroyed while handling WM_ENTERMENULOOP.
    if (IsWindow(owner)) SendMessageA(owner, WM_INITMENU, GetMenu(owner), 0);
}

// Runs from a zero timer after a popup hides. If a neighbouring popup is open by then, the user
// has moved along the bar and the loop goes on. The argument is a weak pointer because the
// handlers called here can delete the bar.
void checkLoopEnd(QPointer<QMenuBar> bar) {
    if (!bar || !bar->property(kLoop).toBool() || anyPopupOpen(bar)) return;
    // Cleared before the rebuild below, which would otherwise see a running loop and merely mark
    // itself pending again.
    bar->setProperty(kLoop, false);
    HWND owner = menuBarOwner(bar);
    if (IsWindow(owner)) SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    if (IsWindow(owner)) SendMessageA(owner, WM_EXITMENULOOP, FALSE, 0);
    if (bar && bar->property(kPending).toBool() && IsWindow(owner)) win32::RebuildMenuBar(owner, bar);
}

// Relies on the bar having one action per menu item, in the same order, so that an action's index
// is its item's position. An index beyond the current items sends nothing.
void announceTopHighlight(QMenuBar* bar, QAction* action) {
    HWND owner = menuBarOwner(bar);
    HMENU menu = GetMenu(owner);
    int position = static_cast<int>(bar->actions().indexOf(action));
    std::vector<win32::MenuItemView> items;
    if (position < 0 || !win32::GetMenuItems(menu, &items) || static_cast<size_t>(position) >= items.size()) return;
    const win32::MenuItemView& it = items[static_cast<size_t>(position)];
    UINT flags = (it.flags & (MF_GRAYED | MF_DISABLED | MF_POPUP | MF_BITMAP)) | MF_HILITE | MF_MOUSESELECT;
    // A popup is named by its position, a command by its id. An enabled popup at position 0 gives
    // a low word of 0 and the flags MF_POPUP, MF_HILITE and MF_MOUSESELECT, 0x8090 together.
    UINT item = (it.flags & MF_POPUP) ? static_cast<UINT>(position) : it.id;
    SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(item), static_cast<WORD>(flags)),
                 static_cast<LPARAM>(menu));
}

// Whether the bar's actions still stand for these items one to one.
bool sameShape(const QMenuBar* bar, const std::vector<win32::MenuItemView>& items) {
    QList<QAction*> actions = bar->actions();
    if (static_cast<size_t>(actions.size()) != items.size()) return false;
    for (size_t i = 0; i < items.size(); ++i) {
        QAction* a = actions[static_cast<qsizetype>(i)];
        const win32::MenuItemView& it = items[i];
        if (it.flags & MF_SEPARATOR) {
            if (!a->isSeparator()) return false;
        } else if (it.flags & MF_POPUP) {
            // Compared by handle, not by title: another submenu under the same text needs a new
            // QMenu, since the old one fills itself from the old handle.
            if (!a->menu() || a->menu()->property(kPopup).toUInt() != it.popup) return false;
        } else if (a->menu() || a->isSeparator() || win32::CommandOfAction(a) != it.id) {
            return false;
        }
    }
    return true;
}

// Touches nothing but the text and the enabled state, which is why it may run while a popup of the
// bar is open.
void applyLook(QAction* a, const win32::MenuItemView& it) {
    if (it.flags & MF_SEPARATOR) return;
    if (it.flags & MF_BITMAP) {
        // A maximized child's window menu: a dash, which Alt+- opens as on the system.
        a->setText(QStringLiteral("&-"));
    } else {
        a->setText(win32::MenuTextToQt(it.text));
    }
    a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
}

// The click handler keeps the frame and looks up the maximized child at that moment, so it never
// holds on to a child that has since closed or been restored.
QToolButton* cornerButton(QWidget* box, QStyle::StandardPixmap glyph, HWND frame, WPARAM command) {
    auto* b = new QToolButton(box);
    b->setIcon(QApplication::style()->standardIcon(glyph));
    b->setFixedSize(16, 14);
    b->setFocusPolicy(Qt::NoFocus);
    QObject::connect(b, &QToolButton::clicked, b, [frame, command] {
        HWND child = win32::MaximizedMdiChildOfFrame(frame);
        if (child) SendMessageA(child, WM_SYSCOMMAND, command, 0);
    });
    return b;
}

void updateCorner(HWND hwnd, QMenuBar* bar) {
    HWND child = win32::MaximizedMdiChildOfFrame(hwnd);
    QWidget* old = bar->cornerWidget(Qt::TopRightCorner);
    if (!child) {
        if (old) {
            // This can run inside a click on one of the box's own buttons, because SC_RESTORE is
            // sent and not posted. Deleting the box at once would destroy the button whose signal
            // is still being handled.
            bar->setCornerWidget(nullptr, Qt::TopRightCorner);
            old->hide();
            old->deleteLater();
        }
        return;
    }
    if (old) return;
    auto* box = new QWidget(bar);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 2, 0);
    row->setSpacing(0);
    DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
    if (style & WS_MINIMIZEBOX) row->addWidget(cornerButton(box, QStyle::SP_TitleBarMinButton, hwnd, SC_MINIMIZE));
    row->addWidget(cornerButton(box, QStyle::SP_TitleBarNormalButton, hwnd, SC_RESTORE));
    row->addSpacing(2);
    row->addWidget(cornerButton(box, QStyle::SP_TitleBarCloseButton, hwnd, SC_CLOSE));
    bar->setCornerWidget(box, Qt::TopRightCorner);
    box->show();
}

}  // namespace

QMenuBar* win32::CreateMenuBar(HWND hwnd, QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    bar->setNativeMenuBar(false);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setProperty(kMenuBarOwnerProperty, QVariant::fromValue<uint>(hwnd));
    QObject::connect(bar, &QMenuBar::hovered, bar, [bar](QAction* a) { announceTopHighlight(bar, a); });
    bars().emplace_back(bar);
    RebuildMenuBar(hwnd, bar);
    return bar;
}

// Takes one of three ways: same shape, refresh the items in place; other shape during a loop, mark
// the bar pending for checkLoopEnd; otherwise throw the actions away and build new ones.
void win32::RebuildMenuBar(HWND hwnd, QMenuBar* bar) {
    HMENU menu = GetMenu(hwnd);
    // Remembered so that MenuChangedForBars still finds this bar by its former menu after the
    // window has been given another one.
    bar->setProperty(kBuilt, QVariant::fromValue<uint>(menu));
    std::vector<MenuItemView> items;
    GetMenuItems(menu, &items);
    if (sameShape(bar, items)) {
        QList<QAction*> actions = bar->actions();
        for (size_t i = 0; i < items.size(); ++i) applyLook(actions[static_cast<qsizetype>(i)], items[i]);
        updateCorner(hwnd, bar);
        return;
    }
    if (bar->property(kLoop).toBool()) {
        bar->setProperty(kPending, true);
        return;
    }
    bar->setProperty(kPending, false);
    // actions() returns a copy of the list, so removing from the bar inside the loop is sound.
    for (QAction* a : bar->actions()) {
        bar->removeAction(a);
        // A popup's action belongs to its QMenu and goes with it; a plain action or separator has
        // to be deleted itself.
        if (QMenu* m = a->menu()) {
            m->hide();
            m->deleteLater();
        } else {
            a->deleteLater();
        }
    }
    QPointer<QMenuBar> guarded(bar);
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItemView& it = items[i];
        if (it.flags & MF_SEPARATOR) {
            bar->addSeparator();
            continue;
        }
        if (it.flags & MF_POPUP) {
            auto* popup = new QMenu(bar);
            popup->setProperty(kPopup, QVariant::fromValue<uint>(it.popup));
            // The loop starts before the popup's own WM_INITMENUPOPUP.
            QObject::connect(popup, &QMenu::aboutToShow, bar, [bar] { enterLoop(bar); });
            // Slots run in the order they were connected, so this call must stay below the
            // aboutToShow connection for the loop messages to come first.
            MakeSelfFillingMenu(popup, it.popup, hwnd, static_cast<int>(i), false, true, true);
            // In a move along the bar one popup hides before the next shows. Checking at once
            // would end the loop between the two, so the check waits for the next turn of the
            // event loop.
            QObject::connect(popup, &QMenu::aboutToHide, bar,
                             [guarded] { QTimer::singleShot(0, guarded, [guarded] { checkLoopEnd(guarded); }); });
            applyLook(bar->addMenu(popup), it);
            continue;
        }
        QAction* a = bar->addAction(QString());
        a->setData(QVariant::fromValue<uint>(it.id));
        applyLook(a, it);
        const UINT id = it.id;
        // Posted, so the command runs from the message queue and not inside the toolkit's signal.
        // The zero high word marks it as coming from a menu.
        QObject::connect(a, &QAction::triggered, a, [hwnd, id] {
            if (IsWindow(hwnd)) PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
        });
    }
    updateCorner(hwnd, bar);
}

// A negative character picks an item by position, zero the first enabled popup, and a positive one
// is matched against the underlined letters. False means nothing was opened or triggered.
bool win32::OpenMenuBarByKey(QMenuBar* bar, int character) {
    QList<QAction*> actions = bar->actions();
    QAction* found = nullptr;
    if (character < 0) {
        // Position 0 is passed as -1 and position 2 as -3; a position past the end finds nothing.
        qsizetype at = -1 - character;
        if (at < actions.size()) found = actions[at];
    } else if (character == 0) {
        for (QAction* a : actions)
            if (a->menu() && a->isEnabled()) {
                found = a;
                break;
            }
    } else {
        QString key = QString::fromStdString(CodePageToUtf8(std::string(1, static_cast<char>(character)))).toLower();
        for (QAction* a : actions) {
            QString t = a->text();
            // Looks for the first single ampersand; a doubled one is a literal character and is
            // skipped. In "R&&D &Tools" the pair at index 1 is passed over and the key is "t". A
            // trailing ampersand has no letter after it and is not looked at.
            for (qsizetype i = 0; i + 1 < t.size(); ++i) {
                if (t[i] != QLatin1Char('&')) continue;
                if (t[i + 1] == QLatin1Char('&')) {
                    ++i;
                    continue;
                }
                if (QString(t[i + 1]).toLower() == key) found = a;
                break;
            }
            if (found) break;
        }
    }
    if (!found || !found->isEnabled() || found->isSeparator()) return false;
    if (found->menu())
        bar->setActiveAction(found);
    else
        found->trigger();
    return true;
}

// A menu of 0 updates the bars of all living owners.
void win32::MenuChangedForBars(HMENU menu) {
    auto& list = bars();
    std::erase_if(list, [](const QPointer<QMenuBar>& b) { return b.isNull(); });
    // Updating a bar may create or delete others and so change the list; the loop walks a copy and
    // tests each weak pointer again.
    std::vector<QPointer<QMenuBar>> copy = list;
    for (QPointer<QMenuBar>& bar : copy) {
        if (!bar) continue;
        HWND owner = menuBarOwner(bar);
        if (!IsWindow(owner)) continue;
        HMENU shown = GetMenu(owner);
        HMENU built = static_cast<HMENU>(bar->property(kBuilt).toUInt());
        if (menu != 0 && menu != shown && menu != built) continue;
        // The bar may come or go with the menu: the window lays itself out again.
        if (auto* p = win32::CurrentPresentation())
            p->menuBarChanged(owner);
        else
            RebuildMenuBar(owner, bar);
    }
}
