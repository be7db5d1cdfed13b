// Window longs and properties: the extra bytes a class asks for, the GWL_ values (a style change
// sent to the window as WM_STYLECHANGING / WM_STYLECHANGED), 32-bit window longs whose procedure is
// an address token, and the named properties of a window.
#include "user/window_internal.h"

#include "platform/win32/memory.h"

#include <cstring>

using namespace win32;

namespace {

void setStyle(Window& w, int index, DWORD value) {
    HWND hwnd = w.handle;
    struct {
        DWORD oldStyle, newStyle;
    } change{index == GWL_STYLE ? w.style : w.exStyle, value};
    SendMessageA(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
    Window* again = WindowState().windows.get(hwnd);
    if (!again) return;
    if (index == GWL_STYLE)
        again->style = change.newStyle;
    else
        again->exStyle = change.newStyle;
    SendMessageA(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
}

}  // namespace

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return w->instance;
    case GWL_HWNDPARENT: return (w->style & WS_CHILD) ? w->parent : w->owner;
    case GWL_ID: return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_USERDATA: return w->userData;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG_PTR old;
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        SetLastError(ERROR_SUCCESS);
        return old;
    }
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    switch (index) {
    case GWL_WNDPROC:
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_HINSTANCE: w->instance = static_cast<HINSTANCE>(value); break;
    case GWL_HWNDPARENT:
        if (w->style & WS_CHILD) return SetParent(hwnd, static_cast<HWND>(value));
        w->owner = static_cast<HWND>(value);
        break;
    case GWL_ID: w->id = static_cast<UINT_PTR>(value); break;
    case GWL_STYLE:
    case GWL_EXSTYLE: setStyle(*w, index, static_cast<DWORD>(value)); break;
    case GWL_USERDATA: w->userData = value; break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return old;
}

LONG GetWindowLongA(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (static_cast<size_t>(index) + 4 > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG v;
        std::memcpy(&v, w->extra.data() + index, 4);
        return v;
    }
    if (index == GWL_WNDPROC) return static_cast<LONG>(MakeAddressToken(reinterpret_cast<const void*>(w->proc)));
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index >= 0) {
        if (static_cast<size_t>(index) + 4 > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG old;
        std::memcpy(&old, w->extra.data() + index, 4);
        std::memcpy(w->extra.data() + index, &value, 4);
        SetLastError(ERROR_SUCCESS);
        return old;
    }
    if (index == GWL_WNDPROC) {
        void* proc = ResolveAddressToken(static_cast<DWORD>(value));
        if (!proc) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        LONG old = static_cast<LONG>(MakeAddressToken(reinterpret_cast<const void*>(w->proc)));
        w->proc = reinterpret_cast<WNDPROC>(proc);
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    WORD v;
    std::memcpy(&v, w->extra.data() + index, 2);
    return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = FindWindowRecord(hwnd);
    if (!w) return 0;
    if (index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    WORD old;
    std::memcpy(&old, w->extra.data() + index, 2);
    std::memcpy(w->extra.data() + index, &value, 2);
    return old;
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !name) return FALSE;
    w->props[ResourceName(name)] = data;
    return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !name) return 0;
    auto it = w->props.find(ResourceName(name));
    return it == w->props.end() ? 0 : it->second;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || !name) return 0;
    auto it = w->props.find(ResourceName(name));
    if (it == w->props.end()) return 0;
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}
