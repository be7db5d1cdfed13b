// Menus as handles: item lists with popups, the by-command and by-position calls, menu resources
// loaded from flat C++ tables, and the menu bar and window menu of each window.
// Menus belong to the GUI thread. A popup is owned by the menu it is inserted into (DestroyMenu and
// DeleteMenu take it along); inserting a menu into itself or into one of its own popups is refused,
// so the by-command searches always end. The changed callback runs after a change is complete, so
// it may read the menus again.
#include "kernel/handle_table.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "user/menu_internal.h"
#include "user/window_internal.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace {

constexpr DWORD kErrorChildWindowMenu = 1436;
constexpr DWORD kErrorMenuItemNotFound = 1456;

// The bits an item keeps; the rest of a flags argument says how to find the item.
constexpr UINT kItemFlags = MF_GRAYED | MF_DISABLED | MF_BITMAP | MF_CHECKED | MF_POPUP | MF_MENUBARBREAK |
                            MF_MENUBREAK | MF_HILITE | MF_OWNERDRAW | MF_SEPARATOR | MF_DEFAULT | MF_HELP;
constexpr UINT kEnableFlags = MF_GRAYED | MF_DISABLED;
// Returned where 0 is itself an answer: GetMenuState gives 0 for a plain, enabled, unchecked item.
constexpr UINT kAbsent = 0xFFFFFFFFu;
// Far deeper than any real menu; only guards against a cycle made through a recycled handle.
constexpr int kMaxDepth = 64;

// One entry of a menu. makeItem puts the handle of a popup into both popup and id; popup falls
// back to 0 when destroyTree destroys the menu it opened. For bitmap and owner-drawn items data
// holds the caller's value and text stays empty.
struct Item {
    UINT flags = 0;
    UINT id = 0;
    HMENU popup = 0;
    std::string text;
    bool radio = false;
    ULONG_PTR data = 0;
};

struct Menu {
    bool popup = false;
    std::vector<Item> items;
};

// An owned copy of one table entry, so the table given to RegisterMenuResource need not outlive
// that call. hasText keeps a null text apart from an empty one.
struct ResourceItem {
    UINT flags = 0;
    UINT id = 0;
    bool hasText = false;
    std::string text;
};

struct MenuResource {
    win32::ResourceKey key;
    std::vector<ResourceItem> items;
};

// bars holds what SetMenu attached, systemMenus the window menus that GetSystemMenu makes on
// demand. Several windows may map to the same bar.
struct MenuState {
    win32::HandleTable<Menu> menus{win32::HandleKind::Menu};
    std::map<HWND, HMENU> bars;
    std::map<HWND, HMENU> systemMenus;
    std::vector<MenuResource> resources;
    MenuChangedCallback changed = nullptr;  // kept across resets: the presentation installs it once
};

// Built on the first call, so it can be used from static initializers whatever order they run in.
MenuState& menuState() {
    static MenuState s;
    return s;
}

void resetMenus() {
    MenuState& s = menuState();
    s.menus.clear();
    s.bars.clear();
    s.systemMenus.clear();
    // Resources are registered once at start-up; they survive test resets.
}
const win32::ResetRegistration kResetMenu(resetMenus, win32::ResetOrder::Resources);

// The handle passed on may be 0, as when SetMenu takes a bar away, or one that destroyTree has
// just destroyed, so the callback must cope with a handle that no longer resolves.
void notifyMenuChanged(HMENU menu) {
    if (menuState().changed) menuState().changed(menu);
}

Menu* menuOf(HMENU h) { return menuState().menus.get(h); }

// For the public calls, which report a bad handle through the last error; menuOf is the silent
// form for internal probing.
Menu* validMenu(HMENU h) {
    Menu* m = menuOf(h);
    if (!m) SetLastError(ERROR_INVALID_MENU_HANDLE);
    return m;
}

// Where a search ended. menu and index point into live data, so they hold only until that menu is
// destroyed or its items are inserted or erased; take what is needed from item() before such a
// change.
struct Found {
    HMENU holder = 0;
    Menu* menu = nullptr;
    size_t index = 0;
    HMENU parent = 0;
    int parentPosition = -1;

    Item& item() const { return menu->items[index]; }
};

// Depth-first through the popups, in item order, as the by-command calls search.
bool findByCommand(HMENU h, UINT id, Found* out, int depth) {
    Menu* m = menuOf(h);
    if (!m || depth > kMaxDepth) return false;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Item& it = m->items[i];
        // The popup is searched before the item's own id is compared, so a command inside the
        // popup wins over the popup item itself.
        if ((it.flags & MF_POPUP) && it.popup) {
            if (findByCommand(it.popup, id, out, depth + 1)) {
                // Set on the first step back up, so it names the direct opener of the holder. With
                // a bar opening File, whose item 2 opens Recent, a command in Recent gives holder
                // Recent, parent File and parentPosition 2; the bar's own frame then finds parent
                // set and leaves it. A command in the searched menu itself keeps parent 0 and
                // position -1.
                if (!out->parent) {
                    out->parent = h;
                    out->parentPosition = static_cast<int>(i);
                }
                return true;
            }
        }
        if (it.id == id) {
            *out = Found{h, m, i, 0, -1};
            return true;
        }
    }
    return false;
}

// Resolves the item argument of the public calls and sets the last error on failure. By position
// it looks at this menu alone; by command the holder may be a popup further down, so callers must
// edit and announce out->holder rather than h.
bool findItem(HMENU h, UINT item, UINT flags, Found* out) {
    Menu* m = validMenu(h);
    if (!m) return false;
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) {
            SetLastError(kErrorMenuItemNotFound);
            return false;
        }
        *out = Found{h, m, item, 0, -1};
        return true;
    }
    if (!findByCommand(h, item, out, 0)) {
        SetLastError(kErrorMenuItemNotFound);
        return false;
    }
    return true;
}

// True when target is from itself or lies somewhere below it; makeItem uses this to keep cycles
// out.
bool reaches(HMENU from, HMENU target, int depth) {
    if (from == target) return true;
    const Menu* m = menuOf(from);
    if (!m || depth > kMaxDepth) return false;
    for (const Item& it : m->items)
        if (it.popup && reaches(it.popup, target, depth + 1)) return true;
    return false;
}

// Builds the item that flags/idOrPopup/text describe, for insertion into `into`.
bool makeItem(HMENU into, UINT flags, UINT_PTR idOrPopup, LPCSTR text, Item* out) {
    Item item;
    // Drops lookup bits such as MF_BYPOSITION, which say where the item goes and must not end up
    // in its stored state.
    item.flags = flags & kItemFlags;
    if (flags & MF_POPUP) {
        // A value wider than HMENU would be cut by the cast below and could name some other menu.
        if (idOrPopup > std::numeric_limits<HMENU>::max()) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return false;
        }
        HMENU popup = static_cast<HMENU>(idOrPopup);
        // The popup must not lead back to the menu receiving it. If File already opens Recent,
        // inserting File into Recent is refused, because reaches walks from File and meets Recent
        // one level down.
        if (!menuOf(popup) || reaches(popup, into, 0)) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return false;
        }
        item.popup = popup;
        // Lets the by-command calls find a popup item by the handle of its popup.
        item.id = popup;
    } else {
        item.id = static_cast<UINT>(idOrPopup);
    }
    // For these kinds the text argument is a value to keep as it is, not a string to read; the
    // pointer itself is stored and nothing behind it is copied.
    if (flags & (MF_BITMAP | MF_OWNERDRAW))
        item.data = reinterpret_cast<ULONG_PTR>(text);
    else if (!(flags & MF_SEPARATOR) && text)
        item.text = text;
    *out = std::move(item);
    return true;
}

// Collects a menu and every popup below it.
void collectTree(HMENU h, std::set<HMENU>* out, int depth) {
    const Menu* m = menuOf(h);
    // The failed insert stops the walk at a menu already collected, so a popup opened from two
    // items is visited once.
    if (!m || depth > kMaxDepth || !out->insert(h).second) return;
    for (const Item& it : m->items)
        if (it.popup) collectTree(it.popup, out, depth + 1);
}

// Destroys a menu with its popups. Items elsewhere that opened one of them lose their popup, and
// windows that showed one of them lose their menu, so no stale handle is kept anywhere.
void destroyTree(HMENU h, bool announce) {
    MenuState& s = menuState();
    std::set<HMENU> gone;
    collectTree(h, &gone, 0);
    // Removed before the scan below, so forEach meets only surviving menus and touched never names
    // a destroyed one.
    for (HMENU g : gone) s.menus.remove(g);

    std::vector<HMENU> touched;
    s.menus.forEach([&](HMENU owner, Menu& m) {
        bool changed = false;
        for (Item& it : m.items)
            if (it.popup && gone.count(it.popup)) {
                // The item stays in place with its MF_POPUP flag but opens nothing: GetSubMenu
                // then gives 0 and GetMenuState counts 0 entries.
                it.popup = 0;
                changed = true;
            }
        if (changed) touched.push_back(owner);
    });
    bool shown = false;
    for (auto* map : {&s.bars, &s.systemMenus})
        for (auto it = map->begin(); it != map->end();) {
            if (gone.count(it->second)) {
                shown = true;
                it = map->erase(it);
            } else {
                ++it;
            }
        }
    // Callers passing false either announce the change themselves once their own edit is done, or
    // are discarding a menu that was still being built.
    if (!announce) return;
    for (HMENU t : touched) notifyMenuChanged(t);
    if (shown) notifyMenuChanged(h);
}

HMENU newMenu(bool popup) {
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    HMENU h = menuState().menus.add(std::move(m));
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

// Puts a new item before index; anything past the end, such as SIZE_MAX, appends. The menu must be
// live, since it is not checked here. The item is made first, so a refusal leaves the list as it
// was. Nothing is announced: that is left to the caller, which lets whole menus be built silently.
bool insertAt(HMENU menu, size_t index, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    Item item;
    if (!makeItem(menu, flags, idOrPopup, text, &item)) return false;
    Menu* m = menuOf(menu);
    index = std::min(index, m->items.size());
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    return true;
}

bool removeItem(HMENU menu, UINT position, UINT flags, bool destroyPopup) {
    Found f;
    if (!findItem(menu, position, flags, &f)) return false;
    // Read before the erase, after which f.item() no longer refers to this item.
    HMENU popup = f.item().popup;
    f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index));
    // Without destroyPopup the popup lives on detached and can be inserted again.
    // MdiDropChildSysMenu depends on this to take a child's window menu out of the frame's bar
    // without destroying it.
    if (destroyPopup && popup) destroyTree(popup, false);
    notifyMenuChanged(f.holder);
    return true;
}

// Builds a menu from a flat table in which a popup entry opens a level and MENU_END closes it. The
// entries File (popup), Open, MENU_END take the stack from 1 to 2 and back to 1, which is a
// complete table. A surplus MENU_END or a popup left open destroys all that was built and returns
// 0.
HMENU buildFromTable(const MenuTemplateItem* items, size_t count) {
    if (!items && count) return 0;
    HMENU root = newMenu(false);
    if (!root) return 0;
    // The menus still being filled, outermost first; new items go to the last one.
    std::vector<HMENU> open{root};
    bool ok = true;
    for (size_t i = 0; i < count && ok; ++i) {
        const MenuTemplateItem& t = items[i];
        if (t.flags & MENU_END) {
            if (open.size() == 1) ok = false;
            else open.pop_back();
        } else if (t.flags & MF_POPUP) {
            HMENU popup = newMenu(true);
            ok = popup && insertAt(open.back(), SIZE_MAX, t.flags, popup, t.text);
            if (ok) open.push_back(popup);
            else if (popup) destroyTree(popup, false);
        } else {
            ok = insertAt(open.back(), SIZE_MAX, t.flags & ~MF_POPUP, t.id, t.text);
        }
    }
    if (ok && open.size() == 1) return root;
    destroyTree(root, false);
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

// Fills a new window menu. The entry without text becomes the separator in front of Close.
void addSystemItems(HMENU menu) {
    struct Entry {
        WPARAM id;
        const char* text;
    };
    static const Entry entries[] = {
        {SC_RESTORE, "&Restore"}, {SC_MOVE, "&Move"},         {SC_SIZE, "&Size"},
        {SC_MINIMIZE, "Mi&nimize"}, {SC_MAXIMIZE, "Ma&ximize"}, {0, nullptr},
        {SC_CLOSE, "&Close\tAlt+F4"},
    };
    for (const Entry& e : entries)
        insertAt(menu, SIZE_MAX, e.text ? MF_STRING : MF_SEPARATOR, e.id, e.text);
}

}  // namespace

// ---- internal interface ----

namespace win32 {

// Hands out copies, so the caller may change the menu while walking them. MdiRemoveWindowList does
// so from the end, which keeps the remaining positions valid. For a dead handle the output is left
// untouched.
bool GetMenuItems(HMENU menu, std::vector<MenuItemView>* items) {
    const Menu* m = menuOf(menu);
    if (!m || !items) return false;
    items->clear();
    for (const Item& it : m->items)
        items->push_back(MenuItemView{it.flags, it.id, it.popup, it.text, it.radio, it.data});
    return true;
}

// place may be null when only the presence of the command matters.
bool FindMenuCommand(HMENU menu, UINT id, MenuCommandPlace* place) {
    Found f;
    if (!findByCommand(menu, id, &f, 0)) return false;
    if (place) *place = MenuCommandPlace{f.holder, static_cast<int>(f.index), f.parent, f.parentPosition, f.item().flags};
    return true;
}

HMENU FindPopupHoldingCommand(HMENU menu, UINT id) {
    Found f;
    return findByCommand(menu, id, &f, 0) ? f.holder : 0;
}

size_t LiveMenuCount() { return menuState().menus.live(); }

// Destroys both the bar and the window menu of a window, together with their popups. A child's
// window menu that still sits in a frame's bar would go with that bar, so it has to be removed
// from there first if it is to survive.
void ForgetWindowMenu(HWND hwnd) {
    MenuState& s = menuState();
    for (auto* map : {&s.bars, &s.systemMenus}) {
        auto it = map->find(hwnd);
        if (it == map->end()) continue;
        HMENU menu = it->second;
        // Erased before destroyTree, which walks and erases from the same maps and would otherwise
        // invalidate the iterator.
        map->erase(it);
        if (menuOf(menu)) destroyTree(menu, true);
    }
}

bool MakeResourceKey(HINSTANCE instance, LPCSTR name, ResourceKey* key) {
    if (!name || !key) return false;
    ResourceKey k;
    k.instance = instance;
    // Tested first, because a numeric resource name is no real pointer and must not be read as a
    // string.
    if (IS_INTRESOURCE(name)) {
        k.numbered = true;
        k.id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    } else if (name[0] == '#' && name[1] && std::strspn(name + 1, "0123456789") == std::strlen(name + 1)) {
        k.numbered = true;
        k.id = static_cast<UINT>(std::strtoul(name + 1, nullptr, 10));
    } else {
        // Stored in upper case so that names match whatever their case; the cast to unsigned char
        // is needed because toupper is undefined for negative values.
        for (const char* p = name; *p; ++p)
            k.name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*p))));
    }
    *key = std::move(k);
    return true;
}

}  // namespace win32

// ---- menus ----

HMENU CreateMenu() { return newMenu(false); }
HMENU CreatePopupMenu() { return newMenu(true); }

BOOL DestroyMenu(HMENU menu) {
    if (!validMenu(menu)) return FALSE;
    destroyTree(menu, true);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return menuOf(menu) ? TRUE : FALSE; }

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    if (!validMenu(menu)) return FALSE;
    if (!insertAt(menu, SIZE_MAX, flags, idOrPopup, text)) return FALSE;
    notifyMenuChanged(menu);
    return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    Menu* m = validMenu(menu);
    if (!m) return FALSE;
    HMENU holder = menu;
    size_t index = SIZE_MAX;  // a position past the end (-1 included) appends
    // By position the item goes into this menu; by command it goes in front of the item found, in
    // whichever popup holds that item.
    if (flags & MF_BYPOSITION) {
        index = position;
    } else {
        Found f;
        if (!findByCommand(menu, position, &f, 0)) {
            SetLastError(kErrorMenuItemNotFound);
            return FALSE;
        }
        holder = f.holder;
        index = f.index;
    }
    if (!insertAt(holder, index, flags, idOrPopup, text)) return FALSE;
    notifyMenuChanged(holder);
    return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    Found f;
    if (!findItem(menu, position, flags, &f)) return FALSE;
    Item replacement;
    // Built before the old item is touched, so a refused popup leaves the item unchanged. The
    // replacement is complete: a check mark, radio mark or text not given again is lost.
    if (!makeItem(f.holder, flags, idOrPopup, text, &replacement)) return FALSE;
    HMENU oldPopup = f.item().popup;
    f.item() = std::move(replacement);
    // The item no longer opens its old popup: that popup goes with it.
    if (oldPopup && oldPopup != f.item().popup) destroyTree(oldPopup, false);
    notifyMenuChanged(f.holder);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, false); }

// Swaps just the grayed and disabled bits and returns their former value, or kAbsent when there is
// no such item. Setting the state it already has announces nothing.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    Found f;
    if (!findItem(menu, item, flags, &f)) return kAbsent;
    Item& it = f.item();
    UINT previous = it.flags & kEnableFlags;
    it.flags = (it.flags & ~kEnableFlags) | (flags & kEnableFlags);
    if (previous != (flags & kEnableFlags)) notifyMenuChanged(f.holder);
    return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    Found f;
    if (!findItem(menu, item, flags, &f)) return kAbsent;
    Item& it = f.item();
    UINT previous = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    if (previous != (flags & MF_CHECKED)) notifyMenuChanged(f.holder);
    return previous;
}

// Checks one item of a range and clears the others. With ids 10, 11 and 12 in a row and check 11,
// the middle item gets the check and the radio mark and its neighbours lose theirs. Both ends must
// lie in the same menu but may come in either order.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    Found a, b;
    if (!findItem(menu, first, flags, &a) || !findItem(menu, last, flags, &b)) return FALSE;
    if (a.holder != b.holder) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t from = std::min(a.index, b.index), to = std::max(a.index, b.index);
    std::vector<Item>& items = a.menu->items;
    size_t target = SIZE_MAX;
    for (size_t i = from; i <= to; ++i)
        if ((flags & MF_BYPOSITION) ? i == check : items[i].id == check) target = i;
    // The target is looked up before any item changes, so a failed call leaves the old marks
    // standing.
    if (target == SIZE_MAX) {
        SetLastError(kErrorMenuItemNotFound);
        return FALSE;
    }
    for (size_t i = from; i <= to; ++i) {
        Item& it = items[i];
        if (it.flags & (MF_SEPARATOR | MF_POPUP)) continue;
        bool on = i == target;
        it.flags = on ? (it.flags | MF_CHECKED) : (it.flags & ~MF_CHECKED);
        it.radio = on;
    }
    notifyMenuChanged(a.holder);
    return TRUE;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Found f;
    if (!findItem(menu, item, flags, &f)) return kAbsent;
    const Item& it = f.item();
    // A popup item reports the number of its entries above the low byte and its flags within it:
    // three entries and bare MF_POPUP (0x10) give 0x310.
    if (it.flags & MF_POPUP) {
        const Menu* popup = menuOf(it.popup);
        UINT count = popup ? static_cast<UINT>(popup->items.size()) : 0;
        return (count << 8) | (it.flags & 0xFF);
    }
    return it.flags;
}

// Gives 0 for a position out of range, for an item without a popup and for one whose popup has
// been destroyed.
HMENU GetSubMenu(HMENU menu, int position) {
    const Menu* m = validMenu(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0;
    const Item& it = m->items[static_cast<size_t>(position)];
    return (it.flags & MF_POPUP) && menuOf(it.popup) ? it.popup : 0;
}

int GetMenuItemCount(HMENU menu) {
    const Menu* m = validMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    const Menu* m = validMenu(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return kAbsent;
    const Item& it = m->items[static_cast<size_t>(position)];
    return (it.flags & MF_POPUP) ? kAbsent : it.id;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int max, UINT flags) {
    Found f;
    if (!findItem(menu, item, flags, &f)) {
        // Leaves an empty string for callers that do not look at the result.
        if (buffer && max > 0) buffer[0] = '\0';
        return 0;
    }
    const std::string& text = f.item().text;
    // Without a buffer the result is the full length, not counting the terminator, so the caller
    // can size one.
    if (!buffer || max <= 0) return static_cast<int>(text.size());
    // One place is kept for the terminator: "&Open" with max 4 is cut to "&Op" and returns 3.
    size_t n = std::min(text.size(), static_cast<size_t>(max - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

void SetMenuChangedCallback(MenuChangedCallback callback) { menuState().changed = callback; }

// ---- menus of windows ----

BOOL SetMenu(HWND hwnd, HMENU menu) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & WS_CHILD) {
        SetLastError(kErrorChildWindowMenu);
        return FALSE;
    }
    if (menu && !validMenu(menu)) return FALSE;
    // The previous menu stays alive: the caller still owns it.
    if (menu) menuState().bars[hwnd] = menu;
    else menuState().bars.erase(hwnd);
    // Comes after the map is updated, so a callback that asks GetMenu already sees the new bar.
    notifyMenuChanged(menu);
    if (auto* p = win32::CurrentPresentation()) p->menuBarChanged(hwnd);
    return TRUE;
}

HMENU GetMenu(HWND hwnd) {
    if (!IsWindow(hwnd)) return 0;
    auto it = menuState().bars.find(hwnd);
    return it == menuState().bars.end() ? 0 : it->second;
}

BOOL DrawMenuBar(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    notifyMenuChanged(GetMenu(hwnd));
    if (auto* p = win32::CurrentPresentation()) p->menuBarChanged(hwnd);
    return TRUE;
}

// The window menu is made on first request and kept, so repeated calls return the same handle
// until a revert or the menu's destruction. MdiSyncMaximized compares that handle with the first
// popup in the frame's bar.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    MenuState& s = menuState();
    auto it = s.systemMenus.find(hwnd);
    if (revert) {
        // Back to the standard window menu: the window's own copy goes; the next request makes a
        // fresh one.
        if (it != s.systemMenus.end()) {
            HMENU old = it->second;
            // Erased first for the same reason as in ForgetWindowMenu; destroyTree then also
            // detaches the menu from any bar it was inserted into.
            s.systemMenus.erase(it);
            if (menuOf(old)) destroyTree(old, true);
        }
        return 0;
    }
    if (it != s.systemMenus.end() && menuOf(it->second)) return it->second;
    HMENU menu = newMenu(true);
    if (!menu) return 0;
    addSystemItems(menu);
    s.systemMenus[hwnd] = menu;
    return menu;
}

// ---- menu resources ----

void RegisterMenuResource(HINSTANCE instance, LPCSTR name, const MenuTemplateItem* items, size_t count) {
    win32::ResourceKey key;
    if (!win32::MakeResourceKey(instance, name, &key) || (!items && count)) return;
    MenuResource res;
    res.key = key;
    for (size_t i = 0; i < count; ++i)
        res.items.push_back(ResourceItem{items[i].flags, items[i].id, items[i].text != nullptr,
                                         items[i].text ? items[i].text : ""});
    auto& all = menuState().resources;
    for (MenuResource& r : all)
        if (r.key.instance == key.instance && r.key.sameName(key)) {
            r = std::move(res);
            return;
        }
    all.push_back(std::move(res));
}

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
    win32::ResourceKey key;
    // A name that yields no key, such as null, ends in the same error as an unknown one.
    const MenuResource* res =
        win32::MakeResourceKey(instance, name, &key) ? win32::FindResource(menuState().resources, key) : nullptr;
    if (!res) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // Borrows the strings of the registered resource, which stay in place while buildFromTable
    // runs.
    std::vector<MenuTemplateItem> table;
    table.reserve(res->items.size());
    for (const ResourceItem& r : res->items)
        table.push_back(MenuTemplateItem{r.flags, r.id, r.hasText ? r.text.c_str() : nullptr});
    return buildFromTable(table.data(), table.size());
}

// Goes straight to the builder, with no registration or name lookup; the caller owns the new menu,
// as with LoadMenuA.
HMENU LoadMenuFromTable(const MenuTemplateItem* items, size_t count) { return buildFromTable(items, count); }
