// The frame registers the grid window classes the pages' templates use; the tests register them
// here the same way (a second registration is refused and harmless).
#pragma once

#include "app/base/form_control.h"
#include "app/objectpages/task/page_grid.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/window.h"

#include <string>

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

// Clicks and list picks on a page grid as the user makes them (the data fields pages).
struct FieldsGridUser {
    HWND grid = 0;
    const PageGrid* g = nullptr;

    int32_t value(size_t offset) const { return bytes::load_i32(g->definition, offset); }
    void click(int32_t row, int32_t column) const {
        const int x = bytes::load_i32(g->columns, static_cast<size_t>(column) * 81 + 4) + 4;
        const int y = value(8) + (row - value(32)) * value(12) + value(12) / 2;
        SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // False when the column's list does not offer the name.
    bool choose(int32_t row, int32_t column, const std::string& name) const {
        click(row, column);
        SendMessageA(static_cast<HWND>(value(56)), WM_KEYUP, VK_RETURN, 0);
        HWND list = static_cast<HWND>(value(60));
        if (!list) return false;
        const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        if (at < 0) return false;
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(grid, WM_COMMAND, MAKEWPARAM(111, LBN_SELCHANGE), static_cast<LPARAM>(list));
        return true;
    }
};

