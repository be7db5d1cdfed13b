#include "libs/simtables/sim_table_toolbar.h"

#include "shared/drawing/stretch_bitmap.h"

#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <map>
#include <string>

namespace {

constexpr char kToolBarClass[] = "ToolBarClass";
constexpr int kBarHeight = 30;

struct ToolBarState {
    int charWidth = 8;
    int reduceLeft = 0;
    int blowLeft = 0;
    bool blowArmed = false;
    bool reduceArmed = false;
    // Our own zoom images: up and pressed.
    HBITMAP blowUp = 0, blowDown = 0, reduceUp = 0, reduceDown = 0;
};

std::map<HWND, ToolBarState>& Bars() {
    static std::map<HWND, ToolBarState> bars;
    return bars;
}

// A magnifier with a plus (blow) or a minus (reduce), raised or pressed.
HBITMAP MakeZoomImage(HWND window, bool plus, bool pressed) {
    HDC screen = GetDC(window);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 24, 24);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const RECT all{0, 0, 24, 24};
    HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &all, face);
    DeleteObject(face);
    RECT edge = all;
    DrawEdge(dc, &edge, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const int shift = pressed ? 1 : 0;
    HPEN lens = CreatePen(PS_SOLID, 2, RGB(0, 0, 128));
    HGDIOBJ oldPen = SelectObject(dc, lens);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Ellipse(dc, 4 + shift, 4 + shift, 15 + shift, 15 + shift);
    MoveToEx(dc, 14 + shift, 14 + shift, nullptr);
    LineTo(dc, 20 + shift, 20 + shift);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(lens);
    HPEN mark = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    oldPen = SelectObject(dc, mark);
    MoveToEx(dc, 7 + shift, 9 + shift, nullptr);
    LineTo(dc, 12 + shift, 9 + shift);
    if (plus) {
        MoveToEx(dc, 9 + shift, 7 + shift, nullptr);
        LineTo(dc, 9 + shift, 12 + shift);
    }
    SelectObject(dc, oldPen);
    DeleteObject(mark);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    ReleaseDC(window, screen);
    return bitmap;
}

void DrawZoom(HWND window, const ToolBarState& bar, bool blowPressed, bool reducePressed) {
    HDC dc = GetDC(window);
    StretchBitmapToDC(dc, reducePressed ? bar.reduceDown : bar.reduceUp, bar.reduceLeft, 2, 3 * bar.charWidth, 26);
    StretchBitmapToDC(dc, blowPressed ? bar.blowDown : bar.blowUp, bar.blowLeft, 2, 3 * bar.charWidth, 26);
    ReleaseDC(window, dc);
}

void LayOut(HWND window, ToolBarState& bar) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    bar.charWidth = metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 8;
    const int c = bar.charWidth;
    const HINSTANCE instance = static_cast<HINSTANCE>(GetWindowLongA(window, GWL_HINSTANCE));
    int x = 2;
    auto button = [&](const char* label, int id) {
        const int width = (static_cast<int>(std::string(label).size()) + 2) * c;
        CreateWindowExA(0, "Button", label, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 2, width, 26, window,
                        static_cast<HMENU>(id), instance, nullptr);
        x += width;
    };
    button("Job", 1);
    button("Res.", 2);
    button("Act.", 3);
    button("Queues", 4);
    x += 10 * c + 11 * c;
    bar.reduceLeft = x;
    x += 3 * c;
    bar.blowLeft = x;
    x += 3 * c;
    button("Export", 16);
    button("Preference", 17);
    bar.blowUp = MakeZoomImage(window, true, false);
    bar.blowDown = MakeZoomImage(window, true, true);
    bar.reduceUp = MakeZoomImage(window, false, false);
    bar.reduceDown = MakeZoomImage(window, false, true);
}

LRESULT CALLBACK SimToolBarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: LayOut(window, Bars()[window]); return 0;
    case WM_PAINT: {
        auto it = Bars().find(window);
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        RECT client{};
        GetClientRect(window, &client);
        HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        HGDIOBJ old = SelectObject(dc, white);
        MoveToEx(dc, 0, 0, nullptr);
        LineTo(dc, client.right, 0);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, 0, client.bottom - 1, nullptr);
        LineTo(dc, client.right, client.bottom - 1);
        SelectObject(dc, old);
        DeleteObject(white);
        if (it != Bars().end()) {
            const ToolBarState& bar = it->second;
            StretchBitmapToDC(dc, bar.reduceUp, bar.reduceLeft, 2, 3 * bar.charWidth, 26);
            StretchBitmapToDC(dc, bar.blowUp, bar.blowLeft, 2, 3 * bar.charWidth, 26);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        ToolBarState& bar = Bars()[window];
        const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        if (PointInToolButton(x, y, bar.blowLeft, 2)) {
            DrawZoom(window, bar, true, false);
            bar.blowArmed = true;
        } else if (PointInToolButton(x, y, bar.reduceLeft, 2)) {
            DrawZoom(window, bar, false, true);
            bar.reduceArmed = true;
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        ToolBarState& bar = Bars()[window];
        DrawZoom(window, bar, false, false);
        if (bar.blowArmed) {
            bar.blowArmed = false;
            SendMessageA(GetParent(window), sim_toolbar_message::enlarge, 0, 0);
        } else if (bar.reduceArmed) {
            bar.reduceArmed = false;
            SendMessageA(GetParent(window), sim_toolbar_message::shrink, 0, 0);
        }
        return 0;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const UINT tables[] = {sim_toolbar_message::jobs, sim_toolbar_message::resources, sim_toolbar_message::tasks,
                               sim_toolbar_message::queues};
        if (id >= 1 && id <= 4) {
            SetFocus(window);
            for (int other = 1; other <= 4; ++other)
                SendMessageA(GetDlgItem(window, other), BM_SETSTATE, other == id ? TRUE : FALSE, 0);
            SendMessageA(GetParent(window), tables[id - 1], 0, 0);
        } else if (id == 16) {
            SendMessageA(GetParent(window), sim_toolbar_message::exportTable, 0, 0);
        } else if (id == 17) {
            SendMessageA(GetParent(window), sim_toolbar_message::preferences, 0, 0);
        }
        return 0;
    }
    case WM_DESTROY: {
        auto it = Bars().find(window);
        if (it != Bars().end()) {
            for (HBITMAP b : {it->second.blowUp, it->second.blowDown, it->second.reduceUp, it->second.reduceDown})
                if (b) DeleteObject(b);
            Bars().erase(it);
        }
        return 1;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

bool PointInToolButton(int x, int y, int left, int top) {
    return left <= x && x <= left + 24 && top <= y && y <= top + 18;
}

int ReduceButtonLeft(HWND toolBar) {
    auto it = Bars().find(toolBar);
    return it != Bars().end() ? it->second.reduceLeft : 0;
}

int BlowButtonLeft(HWND toolBar) {
    auto it = Bars().find(toolBar);
    return it != Bars().end() ? it->second.blowLeft : 0;
}

void RegisterSimToolBarClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = SimToolBarWndProc;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = kToolBarClass;
    RegisterClassA(&wc);
}

HWND CreateSimToolBar(HWND tablesWindow, const RECT& client) {
    return CreateWindowExA(0, kToolBarClass, "Tool", WS_CHILD | WS_VISIBLE, client.left, client.top,
                           client.right - client.left, kBarHeight + client.top, tablesWindow, 0,
                           static_cast<HINSTANCE>(GetWindowLongA(tablesWindow, GWL_HINSTANCE)), nullptr);
}
