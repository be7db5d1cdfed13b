// Helpers shared by the standard controls: the state object behind extra bytes 0, notifications to
// the parent, the answers every control gives, and owner-draw requests.
#include "user/control_internal.h"

#include "platform/win32/strings.h"

#include <algorithm>
#include <cstring>

namespace win32 {

// Null for a window that is gone or has no state attached. The last error is put back so that a
// lookup inside a control never changes what the program reads from GetLastError.
ControlState* ControlStateOf(HWND hwnd) {
    if (!IsWindow(hwnd)) return nullptr;
    DWORD saved = GetLastError();
    auto* s = reinterpret_cast<ControlState*>(GetWindowLongPtrA(hwnd, 0));
    SetLastError(saved);
    return s;
}

// The window owns the state from here until DeleteControlState. The pointer is stored as a
// ControlState*, the type ControlStateOf casts back to.
void AttachControlState(HWND hwnd, ControlState* state) {
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
}

void DeleteControlState(HWND hwnd) {
    ControlState* s = ControlStateOf(hwnd);
    // Cleared before the delete, so that a lookup made during destruction finds null and not a
    // dying object.
    SetWindowLongPtrA(hwnd, 0, 0);
    delete s;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

void NotifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    WORD id = static_cast<WORD>(GetDlgCtrlID(control));
    // Sent, not posted: the parent has finished with the code when this returns, and may have
    // destroyed the control. The id is the low word and the code the high one, so id 5 with code 1
    // gives 0x00010005.
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), static_cast<LPARAM>(control));
}

// False leaves the message to the caller, with result untouched; that is also the answer while no
// state is attached.
bool HandleCommonControlMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    ControlState* s = ControlStateOf(hwnd);
    if (!s) return false;
    switch (message) {
    case WM_SETFONT:
        s->font = static_cast<HFONT>(wParam);
        NativeControlChanged(hwnd);
        *result = 0;
        return true;
    case WM_GETFONT: *result = s->font; return true;
    case WM_ENABLE:
    case WM_STYLECHANGED:
        NativeControlChanged(hwnd);
        *result = 0;
        return true;
    default: return false;
    }
}

LRESULT CopyTextToBuffer(const std::string& text, WPARAM size, LPARAM buffer) {
    auto* out = reinterpret_cast<char*>(buffer);
    // A size of 0 must stop here, or size - 1 below would wrap to a huge count. With size 4,
    // "Hello" is copied as "Hel" and 3 is returned.
    if (!out || size == 0) return 0;
    size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

UINT ControlId(HWND control) { return static_cast<UINT>(GetDlgCtrlID(control)); }

bool ShiftKeyDown() { return GetKeyState(VK_SHIFT) < 0; }
bool ControlKeyDown() { return GetKeyState(VK_CONTROL) < 0; }

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    // The comparison reads as many characters of text as the prefix has, so a shorter text must be
    // turned away first.
    if (prefix.size() > text.size()) return false;
    if (prefix.empty()) return true;
    int n = static_cast<int>(prefix.size());
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.c_str(), n, prefix.c_str(), n) == CSTR_EQUAL;
}

LRESULT SendDrawItem(HWND control, UINT ctlType, int itemId, UINT action, UINT state, HDC dc, const RECT& rect,
                     ULONG_PTR data) {
    HWND parent = GetParent(control);
    if (!parent) return 0;
    DRAWITEMSTRUCT dis;
    dis.CtlType = ctlType;
    dis.CtlID = ControlId(control);
    dis.itemID = static_cast<UINT>(itemId);
    dis.itemAction = action;
    dis.itemState = state;
    dis.hwndItem = control;
    dis.hDC = dc;
    dis.rcItem = rect;
    dis.itemData = data;
    // The structure lives on this stack, so the parent may use its address only while handling the
    // message.
    return SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void SendDeleteItem(HWND control, UINT ctlType, int itemId, ULONG_PTR data) {
    HWND parent = GetParent(control);
    if (!parent) return;
    DELETEITEMSTRUCT dis;
    dis.CtlType = ctlType;
    dis.CtlID = ControlId(control);
    dis.itemID = static_cast<UINT>(itemId);
    dis.hwndItem = control;
    dis.itemData = data;
    SendMessageA(parent, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void ControlUserFocused(HWND hwnd) {
    // Setting focus only when it is elsewhere keeps a widget's report from repeating the focus
    // messages.
    if (IsWindow(hwnd) && GetFocus() != hwnd) SetFocus(hwnd);
}

}  // namespace win32
