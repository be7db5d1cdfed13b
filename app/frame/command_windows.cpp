// Look-ups of the windows the frame's commands act on. View records are movable blocks in window
// long 0 of views; they are locked only around each read.
#include "app/frame/command_windows.h"

#include "app/base/frame_state.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/process_slots.h"
#include "app/frame/active_views.h"
#include "app/frame/window_classes.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

namespace {

constexpr const char* kInnerFrameClass = "PatWClass2";
constexpr const char* kToolboxClass = "Toolbox";

HWND ActiveChildOf(HWND client) {
    return client && IsWindow(client) ? static_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) : 0;
}

}  // namespace

HWND ActiveCommandView() {
    if (HWND view = ActiveViewWindow()) return view;
    HWND active = ActiveChildOf(MdiClientWindow());
    if (ProcessIdOfWindow(active) == 0) return 0;
    HWND inner = ActiveChildOf(InnerMdiClientOf(active));
    return inner && IsOpenView(inner) ? inner : 0;
}

int32_t ViewRecordValue(HWND view, size_t offset) {
    if (!view || !IsWindow(view)) return 0;
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(view, 0));
    if (!record || GlobalSize(record) < offset + 4) return 0;
    const auto* r = static_cast<const uint8_t*>(GlobalLock(record));
    if (!r) return 0;
    const int32_t value = bytes::load_i32(r, offset);
    GlobalUnlock(record);
    return value;
}

int32_t ProcessIdOfWindow(HWND window) {
    if (!window) return 0;
    const ProcessSlotsState& s = ProcessSlots();
    if (!s.allocated) return 0;
    for (const ProcessSlot& slot : s.slots)
        if (slot.state != slot_state::Free && slot.window == window) return slot.id;
    return 0;
}

HWND ViewContentWindow(HWND view) {
    return static_cast<HWND>(static_cast<uint32_t>(ViewRecordValue(view, view_record::kContent)));
}

HWND InnerMdiClientOf(HWND processWindow) {
    if (!processWindow || !IsWindow(processWindow)) return 0;
    HWND inner = static_cast<HWND>(GetWindowLongA(processWindow, 0));
    if (HasWindowClass(inner, kInnerFrameClass)) {
        HWND client = static_cast<HWND>(GetWindowLongA(inner, 0));
        if (HasWindowClass(client, kMdiClientClass)) return client;
    }
    // A process window made otherwise: its first MDI client below it.
    return FirstMdiClientBelow(processWindow);
}

HWND DiagramToolbox() {
    HWND view = CurrentDiagramWindow();
    return view ? FindWindowExA(view, 0, kToolboxClass, nullptr) : 0;
}

void FillMdiClient(HWND window, HWND mdiClient) {
    if (!window || !IsWindow(window) || !mdiClient) return;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    RECT area{};
    GetClientRect(mdiClient, &area);
    SetWindowPos(window, 0, 0, 0, area.right - area.left, area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
}
