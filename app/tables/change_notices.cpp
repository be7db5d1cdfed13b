// The changes-pending flag and the change notice to the open table and chart windows, and the
// free-space checks of the current drive.
#include "app/tables/view_services.h"

#include "app/base/disk_space.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstdint>
#include <limits>

namespace {

bool& Pending() {
    static bool pending = false;
    return pending;
}

const win32::ResetRegistration kResetChangeNotices([] { Pending() = false; });

}  // namespace

void SetViewChangesPending(bool pending) { Pending() = pending; }
bool ViewChangesPending() { return Pending(); }

int32_t BroadcastChangeNotice(char) {
    if (!Pending()) return 1;
    // Both scopes repaint every open view: a view reads its records again when it paints.
    for (int32_t i = 0; i < OpenViewCount(); ++i) InvalidateRect(OpenViewAt(i), nullptr, TRUE);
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
