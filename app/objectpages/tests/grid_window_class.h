// The frame registers the grid window classes the pages' templates use; the tests register them
// here the same way (a second registration is refused and harmless).
#pragma once

#include "app/base/form_control.h"
#include "platform/win32/window.h"

inline void RegisterGridWindowClasses() {
    WNDCLASSA grid{};
    grid.lpfnWndProc = FormWndProc;
    grid.cbWndExtra = 4;
    grid.lpszClassName = "FormClass";
    RegisterClassA(&grid);
    WNDCLASSA button{};  // the frame's drop-down button; any window does here
    button.lpfnWndProc = DefWindowProcA;
    button.lpszClassName = "BitMapPuttonClass";
    RegisterClassA(&button);
}
