// The window procedure of "PendroClass", the preview control of the drawing options dialog. This
// version paints a fixed sample (grid, a task, a phi and the connector between them) in the
// default diagram colours; the option panel and the live link to the dialog's settings come with
// the preview itself.
#include "libs/drawpreview/drawpreview.h"

#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

namespace {

constexpr COLORREF kGridColour = RGB(192, 192, 192);
constexpr COLORREF kLineColour = RGB(0, 0, 255);
constexpr COLORREF kTaskFill = RGB(0, 128, 128);
constexpr COLORREF kPhiFill = RGB(0, 128, 192);
constexpr int kGridStep = 34;

void PaintSample(HDC dc, const RECT& client) {
    HPEN grid = CreatePen(PS_SOLID, 1, kGridColour);
    HGDIOBJ oldPen = SelectObject(dc, grid);
    for (int x = client.left; x < client.right; x += kGridStep) {
        MoveToEx(dc, x, client.top, nullptr);
        LineTo(dc, x, client.bottom);
    }
    for (int y = client.top; y < client.bottom; y += kGridStep) {
        MoveToEx(dc, client.left, y, nullptr);
        LineTo(dc, client.right, y);
    }
    HPEN line = CreatePen(PS_SOLID, 2, kLineColour);
    SelectObject(dc, line);
    HBRUSH task = CreateSolidBrush(kTaskFill);
    HBRUSH phi = CreateSolidBrush(kPhiFill);
    HGDIOBJ oldBrush = SelectObject(dc, task);
    const int left = client.left + kGridStep;
    const int top = client.top + kGridStep;
    Rectangle(dc, left, top, left + 68, top + 40);
    MoveToEx(dc, left + 68, top + 20, nullptr);
    LineTo(dc, left + 68 + 2 * kGridStep, top + 20);
    SelectObject(dc, phi);
    Ellipse(dc, left + 68 + 2 * kGridStep, top + 6, left + 96 + 2 * kGridStep, top + 34);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(task);
    DeleteObject(phi);
    DeleteObject(line);
    DeleteObject(grid);
}

}  // namespace

extern "C" LRESULT _Wnd_Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        PaintSample(dc, client);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
