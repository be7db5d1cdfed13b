// Keys posted to the focused window and taken as the modal loop takes them.
#include "platform/testing/dialog_keys.h"

#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

namespace {

void TakePostedMessages(HWND dialog) {
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
        if (IsWindow(dialog) && IsDialogMessageA(dialog, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

}  // namespace

void TypeIntoDialog(HWND dialog, const std::string& keys) {
    for (char c : keys) {
        HWND focus = GetFocus();
        if (c == '\t' || c == '\b') {
            const bool shift = c == '\b';
            if (shift) PostMessageA(focus, WM_KEYDOWN, VK_SHIFT, 0);
            PostMessageA(focus, WM_KEYDOWN, VK_TAB, 0);
            if (shift) PostMessageA(focus, WM_KEYUP, VK_SHIFT, 0);
        } else {
            PostMessageA(focus, WM_CHAR, static_cast<unsigned char>(c), 0);
        }
        TakePostedMessages(dialog);
    }
}
