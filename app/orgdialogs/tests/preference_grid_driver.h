// Drives the preference dialog's item grid as a user does: where the grid lies and how high its rows
// are, scrolling it, clicking and double-clicking its rows, and reading the values it draws.
#pragma once

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <string>
#include <vector>

// The item grid as the user meets it: static 140 that it is drawn over and header static 141 (in the
// dialog's client coordinates), scroll bar 150, the row height (its range is 18 rows) and the label
// column, as wide as the widest label (" 2.Display Date Format") in the default GUI font.
struct PrefGrid {
    RECT area{};
    RECT header{};
    RECT bar{};
    int rowHeight = 0;
    int labelWidth = 0;
    int textHeight = 0;
    int rangeMin = -1, rangeMax = -1;
};

inline RECT PrefControlRect(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(0, dialog, corners, 2);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// A text's size in the default GUI font.
inline SIZE PrefGuiTextSize(HWND dialog, const std::string& text) {
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    return size;
}

inline PrefGrid PrefGridOf(HWND dialog) {
    PrefGrid g;
    g.area = PrefControlRect(dialog, 140);
    g.header = PrefControlRect(dialog, 141);
    g.bar = PrefControlRect(dialog, 150);
    GetScrollRange(GetDlgItem(dialog, 150), SB_CTL, &g.rangeMin, &g.rangeMax);
    g.rowHeight = g.rangeMax / 18;
    const SIZE widest = PrefGuiTextSize(dialog, " 2.Display Date Format");
    g.labelWidth = widest.cx;
    g.textHeight = widest.cy;
    return g;
}

inline void PrefScroll(HWND dialog, int code, int thumb = 0) {
    SendMessageA(dialog, WM_VSCROLL, MAKEWPARAM(code, thumb), static_cast<LPARAM>(GetDlgItem(dialog, 150)));
}

// Drags the thumb so that the row is the grid's first.
inline void PrefShowRow(HWND dialog, int row) { PrefScroll(dialog, SB_THUMBPOSITION, row * PrefGridOf(dialog).rowHeight); }

// A point in the value column (or the label column) of the n-th row shown.
inline POINT PrefCellPoint(HWND dialog, int shownRow, bool value = true) {
    const PrefGrid g = PrefGridOf(dialog);
    return POINT{g.area.left + (value ? g.labelWidth + 20 : g.labelWidth / 2), g.area.top + shownRow * g.rowHeight + g.rowHeight / 2};
}

inline void PrefClickAt(HWND dialog, POINT at) {
    SendMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

// A double click as the system delivers it: a click, then the second press as a double click.
inline void PrefDoubleClickAt(HWND dialog, POINT at) {
    PrefClickAt(dialog, at);
    SendMessageA(dialog, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

inline void PrefOpenRow(HWND dialog, int row) {
    PrefShowRow(dialog, row);
    PrefDoubleClickAt(dialog, PrefCellPoint(dialog, 0));
}

// The texts the dialog draws, with where: its client area painted into a context of ours.
inline std::vector<DrawCall> PrefDrawnTexts(HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    StartDrawingLog(dc);
    SendMessageA(dialog, WM_PRINTCLIENT, static_cast<WPARAM>(dc), PRF_CLIENT);
    std::vector<DrawCall> texts;
    for (const DrawCall& c : StopDrawingLog(dc))
        if (!c.text.empty() && c.args.size() >= 2) texts.push_back(c);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return texts;
}

// The value a row shows, read from the grid scrolled to it: the text drawn in the value column of
// its band.
inline std::string PrefRowValue(HWND dialog, int row) {
    PrefShowRow(dialog, row);
    const PrefGrid g = PrefGridOf(dialog);
    for (const DrawCall& c : PrefDrawnTexts(dialog))
        if (c.args[0] > g.area.left + g.labelWidth && c.args[1] >= g.area.top && c.args[1] < g.area.top + g.rowHeight) return c.text;
    return "";
}
