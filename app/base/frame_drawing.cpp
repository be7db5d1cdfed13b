// Small drawing helpers that many dialogs use: a rectangle from screen to client coordinates, and
// the raised bevel and sunken 3-D frames around controls.
#include "app/base/frame_drawing.h"

#include "app/store/padded_texts.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <cstring>
#include <string>

namespace {

void Line(HDC dc, HPEN pen, int x1, int y1, int x2, int y2) {
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
}

}  // namespace

void MapScreenRectToClient(HWND window, RECT* rect) {
    if (!rect) return;
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    ScreenToClient(window, &corners[0]);
    ScreenToClient(window, &corners[1]);
    rect->left = corners[0].x;
    rect->top = corners[0].y;
    rect->right = corners[1].x;
    rect->bottom = corners[1].y;
}

void DrawBevelLines(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!dc) return;
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    Line(dc, grey, left - 1, bottom + 1, left - 1, top - 1);
    Line(dc, grey, left - 1, top - 1, right + 1, top - 1);
    Line(dc, white, right + 1, top - 1, right + 1, bottom + 1);
    Line(dc, white, right + 1, bottom + 1, left - 2, bottom + 1);
    DeleteObject(white);
    DeleteObject(grey);
}

void DrawSunkenFrame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!dc) return;
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    Line(dc, black, left, top, right, top);
    Line(dc, black, right, top, right, bottom);
    Line(dc, black, right, bottom, left, bottom);
    Line(dc, black, left, bottom, left, top);
    Line(dc, grey, left + 1, bottom - 1, left + 1, top + 1);
    Line(dc, grey, left + 1, top + 1, right - 1, top + 1);
    Line(dc, white, right - 1, top + 1, right - 1, bottom - 1);
    Line(dc, white, right - 1, bottom - 1, left + 1, bottom - 1);
    DeleteObject(black);
    DeleteObject(grey);
    DeleteObject(white);
}

void DrawRaisedFrame(HDC dc, const RECT* rect) {
    if (!dc || !rect) return;
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN dark = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HPEN light = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    HGDIOBJ old = SelectObject(dc, white);
    MoveToEx(dc, rect->left, rect->bottom - 1, nullptr);
    LineTo(dc, rect->left, rect->top);
    LineTo(dc, rect->right - 1, rect->top);
    SelectObject(dc, dark);
    LineTo(dc, rect->right - 1, rect->bottom - 1);
    LineTo(dc, rect->left, rect->bottom - 1);
    SelectObject(dc, light);
    MoveToEx(dc, rect->left + 1, rect->bottom - 2, nullptr);
    LineTo(dc, rect->left + 1, rect->top + 1);
    LineTo(dc, rect->right - 2, rect->top + 1);
    SelectObject(dc, old);
    DeleteObject(white);
    DeleteObject(dark);
    DeleteObject(light);
}

namespace {

struct ItemListMessages {
    UINT count, length, text;
    size_t bufferBytes;  // items as long as this or longer are not measured
};

// The width, in the control's font, of the widest item as `measured` gives it; -1 without a device
// context (then nothing is set).
int WidestItemExtent(HWND dialog, HWND control, const ItemListMessages& messages, std::string (*measured)(char* text)) {
    HDC dc = GetDC(dialog);
    if (!dc) return -1;
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    const LRESULT count = SendMessageA(control, messages.count, 0, 0);
    int widest = 0;
    std::string text(messages.bufferBytes, '\0');
    for (LRESULT i = 0; i < count; ++i) {
        if (SendMessageA(control, messages.length, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(messages.bufferBytes)) continue;
        SendMessageA(control, messages.text, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        const std::string line = measured(text.data());
        SIZE extent{};
        GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &extent);
        if (extent.cx > widest) widest = extent.cx;
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    return widest;
}

std::string WithoutOuterBlanks(char* text) {
    const std::string line = text;
    const size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first, line.find_last_not_of(' ') - first + 1);
}

std::string AsTrimmedName(char* text) {
    const int length = TrimName(text, static_cast<int>(std::strlen(text)));
    return std::string(text, static_cast<size_t>(length));
}

}  // namespace

void SetListBoxExtent(HWND dialog, int32_t listBoxId) {
    HWND list = GetDlgItem(dialog, listBoxId);
    if (!list) return;
    const int widest = WidestItemExtent(dialog, list, {LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, 512}, WithoutOuterBlanks);
    if (widest >= 0) SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);
}

void SetComboDropWidth(HWND dialog, int32_t comboId) {
    HWND combo = GetDlgItem(dialog, comboId);
    if (!combo) return;
    const int widest = WidestItemExtent(dialog, combo, {CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, 800}, AsTrimmedName);
    if (widest >= 0) SendMessageA(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest), 0);
}
