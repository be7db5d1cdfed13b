// Toolkit menus built from menu handles, for menu bars and shortcut menus alike. Each popup fills
// itself from its handle when it opens, after WM_INITMENUPOPUP has let the owner bring the items
// up to date; separators, grey and checked items, radio marks, '&' mnemonics and the accelerator
// text after a tab show as the system shows them. Highlighting an item sends WM_MENUSELECT (the
// command, or the position of a popup item, with its state flags and MF_HILITE) and WM_ENTERIDLE.
#include "qt/qt_internal.h"

#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "user/menu_internal.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

// Keeps what a QMenu needs to know about its menu handle in dynamic properties and builds its
// actions from them. FillQtMenu fills a menu once, while MakeSelfFillingMenu also refills it each
// time it is about to show. Both store the properties first, since rebuild and announceHighlight
// read the handle and owner from there. rebuild makes submenus through MakeSelfFillingMenu, so the
// whole tree of popups is built by recursion.
constexpr char kSource[] = "win32.menu";
constexpr char kMenuOwnerProperty[] = "win32.owner";
constexpr char kPost[] = "win32.post";
constexpr char kNotify[] = "win32.notify";
constexpr char kConnected[] = "win32.connected";

// Of an item's flags, only these are passed on with WM_MENUSELECT.
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_BITMAP | MF_OWNERDRAW | MF_POPUP;

HMENU sourceOf(const QMenu* m) { return static_cast<HMENU>(m->property(kSource).toUInt()); }
HWND menuOwner(const QMenu* m) { return static_cast<HWND>(m->property(kMenuOwnerProperty).toUInt()); }

void setProps(QMenu* m, HMENU source, HWND owner, bool post, bool notify) {
    m->setProperty(kSource, QVariant::fromValue<uint>(source));
    m->setProperty(kMenuOwnerProperty, QVariant::fromValue<uint>(owner));
    m->setProperty(kPost, post);
    m->setProperty(kNotify, notify);
}

void announceHighlight(QMenu* m, QAction* action) {
    HWND owner = menuOwner(m);
    HMENU holder = sourceOf(m);
    if (!IsWindow(owner) || !m->property(kNotify).toBool()) return;
    // The action's index serves as the item's position, which works because rebuild adds exactly
    // one action per item, separators included. An action that is not directly in this menu gives
    // -1 and is ignored.
    int position = static_cast<int>(m->actions().indexOf(action));
    std::vector<win32::MenuItemView> items;
    if (position < 0 || !win32::GetMenuItems(holder, &items) || static_cast<size_t>(position) >= items.size()) return;
    const win32::MenuItemView& it = items[static_cast<size_t>(position)];
    UINT flags = (it.flags & kStateFlags) | MF_HILITE | MF_MOUSESELECT;
    // For a popup in third place the owner gets 2; for a command it gets the command's id.
    UINT item = (it.flags & MF_POPUP) ? static_cast<UINT>(position) : it.id;
    SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(item), static_cast<WORD>(flags)),
                 static_cast<LPARAM>(holder));
    // The owner may have destroyed itself while handling WM_MENUSELECT, so it is checked again.
    if (IsWindow(owner)) SendMessageA(owner, WM_ENTERIDLE, MSGF_MENU, 0);
}

// FillQtMenu can run repeatedly on one menu; without the mark, a second connection would announce
// each highlight twice.
void connectOnce(QMenu* m) {
    if (m->property(kConnected).toBool()) return;
    m->setProperty(kConnected, true);
    QObject::connect(m, &QMenu::hovered, m, [m](QAction* a) { announceHighlight(m, a); });
}

void rebuild(QMenu* menu) {
    const HMENU source = sourceOf(menu);
    const HWND owner = menuOwner(menu);
    const bool post = menu->property(kPost).toBool();
    const bool notify = menu->property(kNotify).toBool();
    // Submenus are children of the menu and outlive clear, so they are deleted separately, and
    // before it, while their actions can still be reached. Deletion waits for the event loop, in
    // case one is still in use.
    for (QAction* a : menu->actions())
        if (QMenu* sub = a->menu()) sub->deleteLater();
    menu->clear();
    std::vector<win32::MenuItemView> items;
    if (!win32::GetMenuItems(source, &items)) return;
    QActionGroup* radios = nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        const win32::MenuItemView& it = items[i];
        if (it.flags & MF_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        const bool enabled = !(it.flags & (MF_GRAYED | MF_DISABLED));
        QString text = win32::MenuTextToQt(it.text);
        if (it.flags & MF_POPUP) {
            auto* sub = new QMenu(text, menu);
            // The index in the handle is passed along, because WM_INITMENUPOPUP has to name the
            // popup's position in its parent.
            win32::MakeSelfFillingMenu(sub, it.popup, owner, static_cast<int>(i), false, post, notify);
            QAction* a = menu->addMenu(sub);
            a->setEnabled(enabled && it.popup != 0);
            continue;
        }
        QAction* a = menu->addAction(text);
        a->setData(QVariant::fromValue<uint>(it.id));
        a->setEnabled(enabled);
        if (it.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
            if (it.radioCheck) {
                // One group, made at the first checked radio item, serves the whole menu;
                // membership in it makes Qt draw a radio mark instead of a tick.
                if (!radios) radios = new QActionGroup(menu);
                radios->addAction(a);
            }
        }
        // Without posting, nothing happens here on a choice; the id stored in the action can be
        // read with CommandOfAction.
        if (post) {
            const UINT id = it.id;
            QObject::connect(a, &QAction::triggered, a, [owner, id] {
                // The owner is checked when the item is chosen, since it may have gone after the
                // menu was built.
                if (IsWindow(owner)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
            });
        }
    }
}

}  // namespace

QString win32::MenuTextToQt(const std::string& text) { return QString::fromStdString(CodePageToUtf8(text)); }

// No action, as when a menu is dismissed, gives 0.
UINT win32::CommandOfAction(const QAction* action) { return action ? action->data().toUInt() : 0; }

void win32::FillQtMenu(QMenu* menu, HMENU source, HWND owner, bool postCommands, bool notify) {
    setProps(menu, source, owner, postCommands, notify);
    connectOnce(menu);
    rebuild(menu);
}

void win32::MakeSelfFillingMenu(QMenu* menu, HMENU source, HWND owner, int position, bool systemMenu,
                                bool postCommands, bool notify) {
    setProps(menu, source, owner, postCommands, notify);
    connectOnce(menu);
    // Connects a new handler on every call, so it is meant to be called once per menu.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, position, systemMenu] {
        HWND owner = menuOwner(menu);
        if (menu->property(kNotify).toBool() && IsWindow(owner))
            SendMessageA(owner, WM_INITMENUPOPUP, sourceOf(menu),
                         MAKELPARAM(static_cast<WORD>(position), systemMenu ? 1 : 0));
        // SendMessageA returns after the owner has handled the message, so the rebuild picks up
        // the changes it made to the items.
        rebuild(menu);
    });
    // Filled now too: the toolkit opens only menus that have items.
    rebuild(menu);
}
