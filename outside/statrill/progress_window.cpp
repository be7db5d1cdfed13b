// Statrill's progress window: a captioned popup showing the current item's name over a bar of the
// part done. The texts are copied out of the data block when the caller says so (message 1224), so
// the window never reads the block while the caller writes it.
#include "outside/statrill/statrill.h"

#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <map>
#include <string>

namespace {

constexpr char kStatrillClass[] = "StatrillClass";
constexpr COLORREF kBarColour = RGB(0, 0, 128);

struct StatrillWindow {
    HWND owner = 0;
    HGLOBAL data = 0;
    HFONT font = 0;
    std::string title;
    std::string item;
    float done = 0;
};

std::map<HWND, StatrillWindow>& StatrillWindows() {
    static std::map<HWND, StatrillWindow> windows;
    return windows;
}

StatrillWindow* FindStatrill(HWND window) {
    auto it = StatrillWindows().find(window);
    return it == StatrillWindows().end() ? nullptr : &it->second;
}

std::string BlockText(HGLOBAL data, int32_t offset, int32_t limit) {
    std::string text;
    if (const auto* p = data ? static_cast<const uint8_t*>(GlobalLock(data)) : nullptr) {
        if (GlobalSize(data) >= static_cast<SIZE_T>(offset + limit)) text = bytes::load_text(p, offset, limit);
        GlobalUnlock(data);
    }
    return text;
}

void TakeTexts(HWND hwnd, StatrillWindow& w, WPARAM which) {
    if (which == 0) {
        w.title = BlockText(w.data, statrill::kTitle, statrill::kTitleBytes);
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(w.data))) {
            w.font = static_cast<HFONT>(bytes::load_u32(p, statrill::kFont));
            GlobalUnlock(w.data);
        }
        SetWindowTextA(hwnd, w.title.c_str());
    } else {
        w.item = BlockText(w.data, statrill::kDetail, statrill::kDetailBytes);
        if (w.item.empty()) w.item = BlockText(w.data, statrill::kItemName, statrill::kItemNameBytes);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

void PaintStatrill(HWND hwnd, const StatrillWindow& w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT area;
    GetClientRect(hwnd, &area);
    HGDIOBJ oldFont = w.font ? SelectObject(dc, w.font) : 0;
    RECT text = area;
    text.bottom = area.bottom / 2;
    DrawText(dc, w.item.c_str(), static_cast<int>(w.item.size()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT bar{area.left + 10, area.bottom / 2 + 4, area.left + 10, area.bottom / 2 + 20};
    bar.right = bar.left + static_cast<LONG>(static_cast<float>(area.right - 20) * (w.done < 0 ? 0 : w.done > 1 ? 1 : w.done));
    HBRUSH brush = CreateSolidBrush(kBarColour);
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
    if (oldFont) SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK StatrillWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    StatrillWindow* w = FindStatrill(hwnd);
    switch (message) {
    case statrill::kTakeTexts:
        if (w) TakeTexts(hwnd, *w, wParam);
        return 0;
    case statrill::kProgress:
        if (w && lParam) {
            w->done = *reinterpret_cast<const float*>(lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_PAINT:
        if (w) {
            PaintStatrill(hwnd, *w);
            return 0;
        }
        break;
    case WM_DESTROY:
        if (w) {
            // The owner was disabled while the progress showed; it takes input again.
            if (w->owner != 0 && IsWindow(w->owner)) EnableWindow(w->owner, TRUE);
            if (w->data) GlobalFree(w->data);
            StatrillWindows().erase(hwnd);
        }
        return 0;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

extern "C" HWND Start_Statrill(HWND owner, HGLOBAL* data, StatrillPlace place, int32_t visible) {
    if (data) *data = 0;
    HINSTANCE instance = GetModuleHandle("statrill");
    WNDCLASSA wc;
    if (!GetClassInfoA(instance, kStatrillClass, &wc)) {
        wc = WNDCLASSA{};
        wc.lpfnWndProc = StatrillWndProc;
        wc.hInstance = instance;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        wc.lpszClassName = kStatrillClass;
        if (!RegisterClassA(&wc)) return 0;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, statrill::kDataBytes);
    if (!block) return 0;
    const DWORD style = WS_POPUP | WS_CAPTION | (visible ? WS_VISIBLE : 0);
    HWND window = CreateWindowA(kStatrillClass, "", style, place.left, place.top, place.right - place.left,
                                place.bottom - place.top, owner, 0, instance, nullptr);
    if (!window) {
        GlobalFree(block);
        return 0;
    }
    StatrillWindows()[window] = StatrillWindow{owner, block, 0, {}, {}, 0};
    if (owner) EnableWindow(owner, FALSE);
    if (data) *data = block;
    return window;
}

extern "C" const char* StatrillTitle(HWND window) {
    const StatrillWindow* w = FindStatrill(window);
    return w ? w->title.c_str() : "";
}

extern "C" const char* StatrillItemName(HWND window) {
    const StatrillWindow* w = FindStatrill(window);
    return w ? w->item.c_str() : "";
}

extern "C" float StatrillDone(HWND window) {
    const StatrillWindow* w = FindStatrill(window);
    return w ? w->done : 0;
}
