// The window procedure of the notes form control: it only owns the block of its page's context.
#include "libs/objectfields/notes_form.h"

#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

LRESULT NFormWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        SetWindowLongA(window, 0, static_cast<LONG>(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8)));
        return 1;
    case WM_DESTROY:
        if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowLongA(window, 0))) GlobalFree(block);
        SetWindowLongA(window, 0, 0);
        return 1;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}
