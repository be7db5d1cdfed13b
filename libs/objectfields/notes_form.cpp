// The window procedure of the notes form control. The form's own messages come with the notes tab
// pages; until then it is a plain child window, so that templates naming the class can be created.
#include "libs/objectfields/notes_form.h"

#include "platform/win32/window.h"

LRESULT NFormWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}
