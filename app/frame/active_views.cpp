// Which open view is the frame's active MDI child, read from the view records the view windows
// keep in window long 0.
#include "app/frame/active_views.h"

#include "app/base/frame_state.h"
#include "app/tables/view_services.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <cstring>

namespace {

constexpr int32_t kViewNumberOffset = 1;
constexpr int32_t kViewNumberBytes = 4;

// Copies `count` bytes from `offset` of the window's record; false when it has none.
bool ReadRecordBytes(HWND window, int32_t offset, uint8_t* out, int32_t count) {
    if (!window || !IsWindow(window)) return false;
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(window, 0));
    if (!record || GlobalSize(record) < static_cast<SIZE_T>(offset + count)) return false;
    const auto* r = static_cast<const uint8_t*>(GlobalLock(record));
    if (!r) return false;
    std::memcpy(out, r + offset, static_cast<size_t>(count));
    GlobalUnlock(record);
    return true;
}

// An open view that is the active child of its MDI client: a process window keeps its diagram and
// its other views in an inner client of its own.
BOOL CALLBACK FindActiveInnerOpenView(HWND window, LPARAM found) {
    if (!IsOpenView(window)) return TRUE;
    HWND client = GetParent(window);
    if (!client || static_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) != window) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

}  // namespace

HWND ActiveViewWindow() {
    HWND client = MdiClientWindow();
    if (!client || !IsWindow(client)) return 0;
    HWND active = static_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
    if (!active) return 0;
    if (IsOpenView(active)) return active;
    HWND inner = 0;
    EnumChildWindows(active, FindActiveInnerOpenView, reinterpret_cast<LPARAM>(&inner));
    return inner;
}

HWND ActiveTableWindow() {
    HWND active = ActiveViewWindow();
    const uint8_t kind = ViewWindowKind(active);
    return kind == 'T' || kind == 'B' ? active : 0;
}

uint8_t ViewWindowKind(HWND window) {
    uint8_t kind = 0;
    return ReadRecordBytes(window, view_window_record::kKind, &kind, 1) ? kind : 0;
}

std::string ViewWindowNumber(HWND window) {
    char text[kViewNumberBytes + 1] = {};
    if (!ReadRecordBytes(window, kViewNumberOffset, reinterpret_cast<uint8_t*>(text), kViewNumberBytes)) return {};
    return std::string(text);
}
