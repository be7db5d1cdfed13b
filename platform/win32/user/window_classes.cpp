// Window classes: registered under a name (case-insensitive; a number as "#<n>"), each with an atom,
// its class longs and extra bytes; and the numbers of registered window messages. A class can be
// unregistered once no window of it is left; a test reset drops them all (window_destroy.cpp).
#include "user/window_internal.h"

#include "platform/win32/memory.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace win32 {

// Registers, finds, changes and removes window classes, which live in two tables of the shared
// window state. The first class registered under a name goes into classes; one of the same name
// from another module goes into moduleClasses, keyed by lower-case name and instance. Lookups try
// the module's own class first and then the shared name. The class-long functions reach the class
// through a window, so a change applies to the class as a whole and not to that window alone.
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string ResourceName(LPCSTR name) {
    if (!name) return {};
    // A numeric name becomes text, so 32770 and the string "#32770" find the same class.
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return name;
}

// Folds the name because moduleClasses is keyed by a pair of name and instance: "MyClass" and
// "MYCLASS" both give "myclass".
std::string ClassKey(const std::string& name) {
    std::string key = name;
    for (char& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return key;
}

WindowClass* FindWindowClass(LPCSTR className, HINSTANCE instance) {
    auto& s = WindowState();
    const std::string name = ResourceName(className);
    // An instance of 0 skips the module's own classes and sees just the shared table.
    if (instance != 0) {
        auto own = s.moduleClasses.find({ClassKey(name), instance});
        if (own != s.moduleClasses.end()) return own->second.get();
    }
    auto it = s.classes.find(name);
    return it != s.classes.end() ? it->second.get() : nullptr;
}

}  // namespace win32

using namespace win32;

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    // Negative sizes must be refused: cbClsExtra is converted to size_t below, where -1 would
    // become a huge allocation.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbWndExtra < 0 || wc->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& s = WindowState();
    std::string name = ResourceName(wc->lpszClassName);
    auto first = s.classes.find(name);
    // Another module's class of the same name leaves this module free to register its own.
    const bool ofAnotherModule = first != s.classes.end() && wc->hInstance != 0 && first->second->instance != 0 &&
                                 first->second->instance != wc->hInstance;
    // The name is taken if the shared class belongs to the same module, if either side has
    // instance 0, or if this module already has its own entry. So when module A registers "Panel",
    // B can register it once more, but a second try by A or B fails.
    if ((first != s.classes.end() && !ofAnotherModule) || s.moduleClasses.count({ClassKey(name), wc->hInstance})) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_unique<WindowClass>();
    c->name = name;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    if (wc->lpszMenuName) {
        // A menu is given either as a number packed into the pointer or as a string. Testing first
        // matters, because a number must not be read as a text address.
        if (IS_INTRESOURCE(wc->lpszMenuName))
            c->menuId = static_cast<WORD>(reinterpret_cast<uintptr_t>(wc->lpszMenuName));
        else
            c->menuName = wc->lpszMenuName;
    }
    // Class extra bytes start as zeros, and this size is the bound that the class-long functions
    // check against.
    c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
    c->atom = s.nextAtom++;
    // Copied out now, because c is empty once it has been moved into a table.
    ATOM atom = c->atom;
    if (ofAnotherModule)
        s.moduleClasses[{ClassKey(name), wc->hInstance}] = std::move(c);
    else
        s.classes[name] = std::move(c);
    return atom;
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
    // Only the pointer itself needs a check here; the fields are checked by RegisterClassExA,
    // which also sets the errors.
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXA ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassExA(&ex);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    auto& s = WindowState();
    // The module's own class goes first, in the same order as FindWindowClass, so a module that
    // registered its own version does not remove the shared one.
    auto own = s.moduleClasses.find({ClassKey(ResourceName(className)), instance});
    if (own != s.moduleClasses.end()) {
        // Windows go on using their class through cls, so it must stay until its window count is
        // back to 0.
        if (own->second->windows > 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        s.moduleClasses.erase(own);
        return TRUE;
    }
    auto it = s.classes.find(ResourceName(className));
    if (it == s.classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (it->second->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    s.classes.erase(it);
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wc) {
    const WindowClass* found = FindWindowClass(className, instance);
    if (found == nullptr || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    const WindowClass& c = *found;
    wc->style = c.style;
    wc->lpfnWndProc = c.proc;
    wc->cbClsExtra = c.clsExtra;
    wc->cbWndExtra = c.wndExtra;
    wc->hInstance = c.instance;
    wc->hIcon = c.icon;
    wc->hCursor = c.cursor;
    wc->hbrBackground = c.background;
    // A menu string wins over a number, and a class with neither gives null. This string and the
    // class name point into the class record, so they are valid only while the class stays
    // registered.
    wc->lpszMenuName = c.menuName.empty() ? (c.menuId ? MAKEINTRESOURCE(c.menuId) : nullptr) : c.menuName.c_str();
    wc->lpszClassName = c.name.c_str();
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    // Leaves room for the terminator: a buffer of 4 receives "But" from "Button", and the result
    // is 3.
    int n = std::min<int>(static_cast<int>(w->cls->name.size()), size - 1);
    std::memcpy(buffer, w->cls->name.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    const WindowClass& c = *w->cls;
    if (index >= 0) {
        // The whole value must fit in the extra bytes, not just its first byte. With 12 extra
        // bytes and 8-byte values, indexes 0 to 4 are valid.
        if (static_cast<size_t>(index) + sizeof(ULONG_PTR) > c.extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        ULONG_PTR v;
        // Copied bytewise because the index need not be aligned for a ULONG_PTR.
        std::memcpy(&v, c.extra.data() + index, sizeof v);
        return v;
    }
    switch (index) {
    case GCL_STYLE: return c.style;
    case GCL_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.clsExtra);
    case GCL_HBRBACKGROUND: return c.background;
    case GCL_HCURSOR: return c.cursor;
    case GCL_HICON: return c.icon;
    case GCL_HMODULE: return c.instance;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    WindowClass& c = *w->cls;
    // Reads the old value before it is overwritten. For an index beyond the extra bytes this call
    // also sets ERROR_INVALID_INDEX, so the return below need not.
    ULONG_PTR old = GetClassLongPtrA(hwnd, index);
    if (index >= 0) {
        if (static_cast<size_t>(index) + sizeof(LONG_PTR) > c.extra.size()) return 0;
        std::memcpy(c.extra.data() + index, &value, sizeof value);
        return old;
    }
    switch (index) {
    case GCL_STYLE: c.style = static_cast<UINT>(value); break;
    case GCL_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_HBRBACKGROUND: c.background = static_cast<HBRUSH>(value); break;
    case GCL_HCURSOR: c.cursor = static_cast<HCURSOR>(value); break;
    case GCL_HICON: c.icon = static_cast<HICON>(value); break;
    // The extra sizes and the module can be read but not set, so they end here. The byte counts
    // thus keep describing the class as it was registered.
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
    return old;
}

DWORD GetClassLongA(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        // The 32-bit form reads 4 bytes, so it accepts indexes that are too near the end for the
        // pointer-sized form: with 8 extra bytes, index 4 works here.
        if (static_cast<size_t>(index) + 4 > w->cls->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        DWORD v;
        std::memcpy(&v, w->cls->extra.data() + index, 4);
        return v;
    }
    // A procedure address may not fit in a DWORD, so it is handed out as a token. SetClassLongA
    // takes tokens back through ResolveAddressToken.
    if (index == GCL_WNDPROC) return MakeAddressToken(reinterpret_cast<const void*>(w->cls->proc));
    return static_cast<DWORD>(GetClassLongPtrA(hwnd, index));
}

DWORD SetClassLongA(HWND hwnd, int index, LONG value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (static_cast<size_t>(index) + 4 > w->cls->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        DWORD old;
        // The old bytes must be saved before the next copy overwrites them in place.
        std::memcpy(&old, w->cls->extra.data() + index, 4);
        std::memcpy(w->cls->extra.data() + index, &value, 4);
        return old;
    }
    if (index == GCL_WNDPROC) {
        void* proc = ResolveAddressToken(static_cast<DWORD>(value));
        // A value that resolves to no address is refused, and the class keeps its present
        // procedure.
        if (!proc) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The previous procedure goes back as a token too, so the caller can later restore it with
        // this same function.
        DWORD old = MakeAddressToken(reinterpret_cast<const void*>(w->cls->proc));
        w->cls->proc = reinterpret_cast<WNDPROC>(proc);
        return old;
    }
    return static_cast<DWORD>(SetClassLongPtrA(hwnd, index, value));
}

UINT RegisterWindowMessageA(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& s = WindowState();
    auto it = s.registeredMessages.find(name);
    // A name that is already known gets its earlier number, so independent callers who agree on a
    // name also agree on the message.
    if (it != s.registeredMessages.end()) return it->second;
    UINT id = s.nextRegisteredMessage++;
    s.registeredMessages[name] = id;
    return id;
}
