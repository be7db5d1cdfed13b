/*
 * Puts the grid control inside a host window and offers font access and a plain wait beside it.
 * CreateFormGridWindow registers the classes and creates the host; the host's WM_CREATE makes the
 * control and stores its handle in the window's extra bytes at offset 0, from where resizing,
 * destruction and CreateFormGridWindow read it. Callers hold the control's handle, not the host's,
 * so MoveFormGrid finds the host as the control's parent.
 */
#include "shared/grid/form_grid.h"

#include "platform/formgrid/formgrid.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Returned by reference, so that the setter and WaitMilliseconds work on the same hook.
WaitHook& WaitReplacement() {
    static WaitHook hook = nullptr;
    return hook;
}

}  // namespace

void RegisterFormGridHostClass(HINSTANCE instance) {
    // The control's class must exist before a host is created, because the host makes its control
    // while handling WM_CREATE.
    RegisterFormGridClass(instance);
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = FormGridWndProc;
    // Room for the control's handle at offset 0. Windows clears these bytes, so the slot reads 0
    // until WM_CREATE fills it.
    wc.cbWndExtra = 16;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kFormGridHostClass;
    RegisterClassA(&wc);
}

LRESULT CALLBACK FormGridWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        RECT client{};
        GetClientRect(window, &client);
        const HINSTANCE instance = static_cast<HINSTANCE>(GetWindowLongA(window, GWL_HINSTANCE));
        HWND control = CreateWindowExA(0, kFormGridClass, "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                                       window, 0, instance, nullptr);
        SetWindowLongA(window, 0, static_cast<LONG>(control));
        // Answering -1 makes Windows destroy the host and CreateWindowExA return null, so no host
        // remains without a control.
        return control != 0 ? 0 : -1;
    }
    case WM_SIZE:
        if (HWND control = static_cast<HWND>(GetWindowLongA(window, 0)))
            MoveWindow(control, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_DESTROY:
        // WM_DESTROY reaches a parent before its children are destroyed; IsWindow covers a control
        // that was destroyed earlier on its own.
        if (HWND control = static_cast<HWND>(GetWindowLongA(window, 0)); control != 0 && IsWindow(control))
            DestroyWindow(control);
        SetWindowLongA(window, 0, 0);
        return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

int32_t CreateFormGridWindow(HWND parent, HWND* control) {
    if (control == nullptr) return 1;
    *control = 0;
    const HINSTANCE instance = static_cast<HINSTANCE>(GetWindowLongA(parent, GWL_HINSTANCE));
    RegisterFormGridHostClass(instance);
    RECT client{};
    GetClientRect(parent, &client);
    HWND host = CreateWindowExA(0, kFormGridHostClass, "", WS_CHILD | WS_VISIBLE | WS_MAXIMIZE | WS_BORDER, 0, 0,
                                client.right, client.bottom, parent, static_cast<HMENU>(kFormGridControlId),
                                instance, nullptr);
    if (host == 0) return 1;
    *control = static_cast<HWND>(GetWindowLongA(host, 0));
    return *control != 0 ? 0 : 1;
}

void MoveFormGrid(HWND control, int x, int y, int width, int height) {
    if (control == 0) return;
    if (HWND host = GetParent(control)) MoveWindow(host, x, y, width, height, TRUE);
    MoveWindow(control, 0, 0, width, height, TRUE);
}

int32_t GridDestroyStub() { return 0; }
void GridDestroyHook() {}

int32_t GridGetFont(HWND control, char* name, int32_t nameSize, int32_t* size, int32_t* bold, int32_t* italic,
                    int32_t* underline, int32_t* strikeout, COLORREF* colour, int32_t* outline, int32_t* shadow) {
    // Clearing comes before the checks, so a null control or a failed query still leaves defined
    // values. Both answer 0, as success does.
    if (name != nullptr && nameSize > 0) name[0] = '\0';
    for (int32_t* out : {size, bold, italic, underline, strikeout, outline, shadow})
        if (out) *out = 0;
    if (colour) *colour = 0;
    if (control == 0) return 0;
    char face[32] = {};
    int32_t twentieths = 0, style = 0;
    COLORREF c = 0;
    if (FormGridGetFont(control, face, &twentieths, &style, &c) != 0) return 0;
    if (name != nullptr && nameSize > 0) std::snprintf(name, static_cast<size_t>(nameSize), "%s", face);
    if (size) *size = twentieths;
    // The style is a set of bits: 1 bold, 2 italic, 4 underline. A style of 5 gives bold and
    // underline.
    if (bold) *bold = (style & 1) != 0 ? 1 : 0;
    if (italic) *italic = (style & 2) != 0 ? 1 : 0;
    if (underline) *underline = (style & 4) != 0 ? 1 : 0;
    if (colour) *colour = c;
    return 0;
}

int32_t GridSetFont(HWND control, const char*, int32_t points, int32_t bold, int32_t italic, int32_t underline,
                    int32_t, COLORREF colour, int32_t, int32_t) {
    if (control == 0) return 0;
    LOGFONTA system{};
    GetObjectA(GetStockObject(SYSTEM_FONT), static_cast<int>(sizeof system), &system);
    const int32_t style = (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0);
    // The control takes twentieths of a point, so 10 points become 200. GridGetFont hands back
    // that 200 undivided.
    FormGridSetFont(control, system.lfFaceName, points * 20, style, colour);
    return 0;
}

void WaitMilliseconds(int32_t milliseconds) {
    // Tested before the hook, so a replacement never sees zero or a negative time.
    if (milliseconds <= 0) return;
    if (WaitReplacement()) {
        WaitReplacement()(milliseconds);
        return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_until(until);
}

void SetWaitMillisecondsForTests(WaitHook hook) { WaitReplacement() = hook; }
