// Window text: set and read through WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH, so a window procedure
// (a control's, say) decides what its text is; DefWindowProc keeps it in the window record.
#include "user/window_internal.h"

using namespace win32;

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!FindWindowRecord(hwnd)) return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    if (!FindWindowRecord(hwnd)) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
    if (!FindWindowRecord(hwnd)) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
