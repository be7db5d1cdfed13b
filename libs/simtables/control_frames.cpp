#include "libs/simtables/control_frames.h"

#include "shared/drawing/frame_drawing.h"

#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

namespace {

// The control's rectangle in the dialog's client coordinates; false when it is absent or hidden.
bool ShownControlRect(HWND dialog, int32_t id, RECT* rect) {
    HWND control = id != 0 ? GetDlgItem(dialog, id) : 0;
    if (control == 0 || !IsWindowVisible(control)) return false;
    GetWindowRect(control, rect);
    MapScreenRectToClient(dialog, rect);
    return true;
}

}  // namespace

void PaintControlFrames(HDC dc, HWND dialog, const int32_t* ids, int32_t first, int32_t last, int32_t firstFilled,
                        int32_t endFilled) {
    HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
    HGDIOBJ old = SelectObject(dc, grey);
    RECT rect{};
    for (int32_t id = firstFilled; id < endFilled; ++id) {
        if (!ShownControlRect(dialog, id, &rect)) continue;
        Rectangle(dc, rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1);
        DrawBevelLines(dc, rect.left, rect.top, rect.right, rect.bottom);
    }
    RECT client{};
    GetClientRect(dialog, &client);
    DrawSunkenFrame(dc, client.left + 3, client.top + 3, client.right - 3, client.bottom - 3);
    for (int32_t i = first; ids != nullptr && i < last; ++i)
        if (ShownControlRect(dialog, ids[i], &rect)) DrawBevelLines(dc, rect.left, rect.top, rect.right, rect.bottom);
    SelectObject(dc, old);
    DeleteObject(grey);
}
