// Accelerator tables as handles, the accelerator resources they are loaded from, and
// TranslateAccelerator: a key that matches an entry becomes a WM_COMMAND (WM_SYSCOMMAND for a command
// of the window menu) sent to the window, after the menu-opening messages that let the window bring
// the item's state up to date; a disabled or grayed item swallows the key without a command.
#include "kernel/handle_table.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "user/menu_internal.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr BYTE kModifiers = FSHIFT | FCONTROL | FALT;

struct AccelTable {
    std::vector<ACCEL> entries;
};

struct AccelResource {
    win32::ResourceKey key;
    std::vector<ACCEL> entries;
    HACCEL loaded = 0;  // a resource loads once; later loads give the same table while it lives
};

struct AccelState {
    win32::HandleTable<AccelTable> tables{win32::HandleKind::Accel};
    std::vector<AccelResource> resources;
};

AccelState& accelState() {
    static AccelState s;
    return s;
}

void resetAccelerators() {
    accelState().tables.clear();
    // Resources are registered once at start-up and survive test resets; their tables do not.
    for (auto& r : accelState().resources) r.loaded = 0;
}
const win32::ResetRegistration kResetAccelerators(resetAccelerators, win32::ResetOrder::Resources);

HACCEL newTable(const ACCEL* entries, size_t count) {
    auto t = std::make_unique<AccelTable>();
    t->entries.assign(entries, entries + count);
    HACCEL h = accelState().tables.add(std::move(t));
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

bool isDown(int virtualKey) { return (static_cast<uint16_t>(GetKeyState(virtualKey)) & 0x8000) != 0; }

// The entry a keyboard message selects: virtual keys with exactly the entry's modifiers, or
// characters (WM_SYSCHAR only for FALT entries, WM_CHAR only for the others).
const ACCEL* match(const AccelTable& table, const MSG& msg) {
    WORD key = LOWORD(msg.wParam);
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        BYTE held = static_cast<BYTE>((isDown(VK_SHIFT) ? FSHIFT : 0) | (isDown(VK_CONTROL) ? FCONTROL : 0) |
                                      (isDown(VK_MENU) ? FALT : 0));
        for (const ACCEL& e : table.entries)
            if ((e.fVirt & FVIRTKEY) && e.key == key && (e.fVirt & kModifiers) == held) return &e;
        return nullptr;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
        BYTE alt = msg.message == WM_SYSCHAR ? FALT : 0;
        for (const ACCEL& e : table.entries)
            if (!(e.fVirt & FVIRTKEY) && e.key == key && (e.fVirt & FALT) == alt) return &e;
        return nullptr;
    }
    default:
        return nullptr;
    }
}

// Sends the command as a menu choice would arrive. A command found in the window's menu or window
// (system) menu first gets WM_INITMENU / WM_INITMENUPOPUP (not while the window is disabled, a mouse
// capture is on, or, for the menu bar, the window is minimized), then its state is read again.
void sendCommand(HWND hwnd, UINT cmd) {
    const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(cmd), 1);
    win32::MenuCommandPlace place;
    HMENU top = GetMenu(hwnd);
    bool system = false;
    if (!top || !win32::FindMenuCommand(top, cmd, &place)) {
        top = 0;
        if (static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & WS_SYSMENU) {
            HMENU sys = GetSystemMenu(hwnd, FALSE);
            if (sys && win32::FindMenuCommand(sys, cmd, &place)) {
                top = sys;
                system = true;
            }
        }
    }
    if (!top) {
        // Not a menu command: sent even to a minimized window.
        SendMessageA(hwnd, WM_COMMAND, wParam, 0);
        return;
    }

    const bool iconic = IsIconic(hwnd) != FALSE;
    if (IsWindowEnabled(hwnd) && GetCapture() == 0 && (system || !iconic)) {
        SendMessageA(hwnd, WM_INITMENU, top, 0);
        if (place.holder != top) {
            SendMessageA(hwnd, WM_INITMENUPOPUP, place.holder,
                         MAKELPARAM(static_cast<WORD>(place.parentPosition), system ? 1 : 0));
        } else if (system) {
            SendMessageA(hwnd, WM_INITMENUPOPUP, top, MAKELPARAM(0, 1));
        }
    }
    // The handlers may have enabled, grayed or removed the item.
    win32::MenuCommandPlace now;
    UINT flags = win32::FindMenuCommand(top, cmd, &now) ? now.flags : 0;
    if (flags & (MF_GRAYED | MF_DISABLED)) return;
    if (iconic && !system) return;
    SendMessageA(hwnd, system ? WM_SYSCOMMAND : WM_COMMAND, wParam, 0);
}

}  // namespace

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return newTable(entries, static_cast<size_t>(count));
}

BOOL DestroyAcceleratorTable(HACCEL accel) {
    if (!accelState().tables.remove(accel)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int CopyAcceleratorTableA(HACCEL accel, ACCEL* out, int count) {
    const AccelTable* t = accelState().tables.get(accel);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!out) return static_cast<int>(t->entries.size());
    size_t n = std::min(t->entries.size(), static_cast<size_t>(std::max(count, 0)));
    std::copy_n(t->entries.begin(), n, out);
    return static_cast<int>(n);
}

void RegisterAcceleratorResource(HINSTANCE instance, LPCSTR name, const ACCEL* entries, size_t count) {
    win32::ResourceKey key;
    if (!win32::MakeResourceKey(instance, name, &key) || (!entries && count)) return;
    AccelResource res;
    res.key = key;
    res.entries.assign(entries, entries + count);
    for (AccelResource& r : accelState().resources)
        if (r.key.instance == key.instance && r.key.sameName(key)) {
            r = std::move(res);
            return;
        }
    accelState().resources.push_back(std::move(res));
}

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
    win32::ResourceKey key;
    AccelResource* res =
        win32::MakeResourceKey(instance, name, &key) ? win32::FindResource(accelState().resources, key) : nullptr;
    if (!res || res->entries.empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    if (!accelState().tables.get(res->loaded)) res->loaded = newTable(res->entries.data(), res->entries.size());
    return res->loaded;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL accel, MSG* msg) {
    const AccelTable* table = accelState().tables.get(accel);
    if (!table) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!msg || !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const ACCEL* entry = match(*table, *msg);
    if (!entry) return 0;
    // The handlers reached from here may destroy the table: keep only the command.
    const UINT cmd = entry->cmd;
    sendCommand(hwnd, cmd);
    return 1;
}
