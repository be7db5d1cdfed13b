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

#include <cstdint>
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

}  // namespace

int32_t BroadcastChangeNotice(char letter) {
    if (!Pending()) return 1;
    if (letter == 'P') {
        RefreshViewsIn(ViewInnerMdiClient());
    } else if (letter == 'O') {
        RefreshViewsIn(ViewMdiClient());
        const int32_t current = CurrentProcessId();
        HGLOBAL ids = 0;
        const int32_t count = ListOpenProcessIds(&ids);
        std::vector<int32_t> open;
        if (const auto* p = ids ? static_cast<const uint8_t*>(GlobalLock(ids)) : nullptr) {
            for (int32_t i = 0; i < count; ++i) open.push_back(bytes::load_i32(p, static_cast<size_t>(i) * 4));
            GlobalUnlock(ids);
        }
        if (ids) GlobalFree(ids);
        for (int32_t id : open) {
            if (GetProcessKind(id) == kNotRefreshedProcessKind) continue;
            SelectCurrentProcess(id);
            RefreshViewsIn(ViewInnerMdiClient());
        }
        if (current != 0 && CurrentProcessId() != current) SelectCurrentProcess(current);
    }
    return 0;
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
