// The changes-pending flag and the change notice to the open table and chart windows, and the
// free-space checks of the current drive.
#include "app/tables/view_services.h"

#include "app/base/disk_space.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <limits>
#include <vector>

namespace {

bool& Pending() {
    static bool pending = false;
    return pending;
}

const win32::ResetRegistration kResetChangeNotices([] { Pending() = false; });

}  // namespace

void SetViewChangesPending(bool pending) { Pending() = pending; }
bool ViewChangesPending() { return Pending(); }

namespace {

// Refreshes the listed windows that live in the MDI client.
void RefreshViewsIn(HWND client) {
    if (!client) return;
    std::vector<HWND> inClient;
    for (int32_t i = 0; i < OpenViewCount(); ++i)
        if (GetParent(OpenViewAt(i)) == client) inClient.push_back(OpenViewAt(i));
    for (HWND w : inClient)
        if (IsWindow(w)) RefreshListedView(w);
}

constexpr int32_t kNotRefreshedProcessKind = 10;

// The ids of the open processes, in the order the documents list them.
std::vector<int32_t> OpenProcessIds() {
    HGLOBAL ids = 0;
    const int32_t count = ListOpenProcessIds(&ids);
    std::vector<int32_t> open;
    if (const auto* p = ids ? static_cast<const uint8_t*>(GlobalLock(ids)) : nullptr) {
        for (int32_t i = 0; i < count; ++i) open.push_back(bytes::load_i32(p, static_cast<size_t>(i) * 4));
        GlobalUnlock(ids);
    }
    if (ids) GlobalFree(ids);
    return open;
}

}  // namespace

int32_t BroadcastChangeNotice(char letter) {
    if (!Pending()) return 1;
    if (letter == 'P') {
        RefreshViewsIn(ViewInnerMdiClient());
    } else if (letter == 'O') {
        RefreshViewsIn(ViewMdiClient());
        const int32_t current = CurrentProcessId();
        for (int32_t id : OpenProcessIds()) {
            if (GetProcessKind(id) == kNotRefreshedProcessKind) continue;
            SelectCurrentProcess(id);
            RefreshViewsIn(ViewInnerMdiClient());
        }
        if (current != 0 && CurrentProcessId() != current) SelectCurrentProcess(current);
    }
    return 0;
}

namespace {

constexpr intptr_t kLayoutPacking = 65536;

// The first three characters of a number text, as the view record and the catalogue keep them.
std::string NumberText(const char* text) { return text ? std::string(text, strnlen(text, 3)) : std::string(); }

// Whether the listed window is a view frame of the view, of one of the kinds (any when empty), whose
// table shows the layout.
bool ShowsLayout(HWND window, const std::string& view, int32_t layout, const char* kinds) {
    HGLOBAL record = IsWindow(window) ? static_cast<HGLOBAL>(GetWindowLongA(window, 0)) : 0;
    const auto* r = record ? static_cast<const uint8_t*>(GlobalLock(record)) : nullptr;
    if (!r) return false;
    const uint8_t kind = r[view_window_record::kKind];
    const std::string number = bytes::load_text(r, view_window_record::kViewNumber, 4);
    GlobalUnlock(record);
    if (kinds[0] && (kind == 0 || !std::strchr(kinds, kind))) return false;
    const ViewFrameHooks& hooks = CurrentViewFrameHooks();
    return number == view && hooks.shownLayout && hooks.shownLayout(window) == layout;
}

int32_t LayoutNumberOf(const std::string& text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) return -1;
    return std::atoi(text.c_str());
}

void ReapplyLayoutIn(HWND client, const std::string& view, int32_t layout, intptr_t packed) {
    std::vector<HWND> matching;
    for (int32_t i = 0; i < OpenViewCount(); ++i) {
        HWND w = OpenViewAt(i);
        if ((!client || GetParent(w) == client) && ShowsLayout(w, view, layout, "")) matching.push_back(w);
    }
    const ViewFrameHooks& hooks = CurrentViewFrameHooks();
    for (HWND w : matching)
        if (IsWindow(w) && hooks.operation) hooks.operation(2, w, packed);
}

}  // namespace

void RefreshLayoutViews(const char* viewNumber, const char* layoutNumber) {
    const std::string view = NumberText(viewNumber);
    const int32_t layout = LayoutNumberOf(NumberText(layoutNumber));
    const int32_t viewValue = LayoutNumberOf(view);
    if (layout < 0 || viewValue < 0) return;
    const intptr_t packed = static_cast<intptr_t>(viewValue) * kLayoutPacking + layout;
    const ViewFrameHooks& hooks = CurrentViewFrameHooks();
    HWND active = hooks.active ? hooks.active() : 0;
    if (active && ViewMdiClient() && GetParent(active) == ViewMdiClient()) {
        ReapplyLayoutIn(0, view, layout, packed);
        return;
    }
    const int32_t current = CurrentProcessId();
    for (int32_t id : OpenProcessIds()) {
        SelectCurrentProcess(id);
        ReapplyLayoutIn(ViewInnerMdiClient(), view, layout, packed);
    }
    if (current != 0 && CurrentProcessId() != current) SelectCurrentProcess(current);
}

void CloseLayoutViews(const char* viewNumber, const char* layoutNumber) {
    const std::string view = NumberText(viewNumber);
    const int32_t layout = LayoutNumberOf(NumberText(layoutNumber));
    if (layout < 0) return;
    std::vector<HWND> closing;
    for (int32_t i = 0; i < OpenViewCount(); ++i)
        if (ShowsLayout(OpenViewAt(i), view, layout, "TB")) closing.push_back(OpenViewAt(i));
    for (HWND w : closing)
        if (IsWindow(w)) SendMessageA(GetParent(w), WM_MDIDESTROY, static_cast<WPARAM>(w), 0);
}

int32_t GetFreeDiskBytes() {
    char folder[MAX_PATH] = "";
    if (GetCurrentDirectoryA(sizeof folder, folder) == 0) return -1;
    const int64_t free = FreeDiskBytes(folder);
    if (free < 0) return -1;
    // More than a signed 32-bit figure holds is room enough for every check; capping keeps it from
    // wrapping to a negative count.
    return free > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(free);
}

int32_t IsDiskSpaceShort(int32_t, int32_t bytesNeeded) {
    const int32_t free = GetFreeDiskBytes();
    return free < bytesNeeded ? free + 1 : 0;
}
