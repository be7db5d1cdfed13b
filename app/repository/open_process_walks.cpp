// The open-process walks of a setting change: the ids of the open processes are listed first, so a
// process closed meanwhile is simply skipped.
#include "app/repository/open_process_walks.h"

#include "app/diagram/diagram_services.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/process/process_element_pages.h"
#include "app/objectpages/process_services.h"
#include "app/repository/untitled_process_names.h"
#include "app/repository/process_windows.h"
#include "app/repository/record_writers.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <cstring>
#include <vector>

namespace {

// Each walk runs a small visitor with one open process current at a time, so the visitors can use
// calls that work on the current process, such as CurrentDiagramWindow, without passing an id.
// ForEachOpenProcess holds the shared part: listing the ids, selecting, and restoring the caller's
// process. The name check goes through the same ids but only reads records and leaves the
// selection alone. The constants of the unnamed namespace matter for their initialisers, which
// hook the walks and naming functions into other modules during static initialisation.
constexpr size_t kKindByte = 132;
constexpr size_t kDiagramKindByte = 628;
constexpr size_t kLockByte = 564;
constexpr uint8_t kDialogProcessKind = 10;
constexpr size_t kSecondNameOffset = 657;
constexpr size_t kSecondNameWidth = 33;

// The ids arrive in a global block of 32-bit numbers that has to be freed here. They are copied
// out first, and the result is empty when there is no block or it cannot be locked.
std::vector<int32_t> OpenIds() {
    std::vector<int32_t> ids;
    HGLOBAL block = 0;
    const int32_t count = ListOpenProcessIds(&block);
    if (!block) return ids;
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(block))) {
        for (int32_t i = 0; i < count; ++i) ids.push_back(bytes::load_i32(p, static_cast<size_t>(i) * 4));
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return ids;
}

// The walk is short: the wait cursor, no progress window.
template <typename Visit>
int32_t ForEachOpenProcess(Visit visit) {
    const std::vector<int32_t> ids = OpenIds();
    if (ids.empty()) return 0;
    SetCursor(LoadCursor(0, IDC_WAIT));
    const int32_t caller = CurrentProcessId();
    for (int32_t id : ids) {
        if (SelectCurrentProcess(id) == 0) visit(id);
    }
    // With no current process at the start (0) there is nothing to restore, and the last process
    // selected stays current.
    if (caller != 0) SelectCurrentProcess(caller);
    return 0;
}

// A sub-process renamed through its element reaches the open processes that show it.
[[maybe_unused]] const bool kOpenProcessesFollowProcessHeaders =
    (SetOpenProcessChangePropagator(PropagateObjectChangeToOpenProcesses), true);
// A renamed process's window and its window-list entry follow its name.
[[maybe_unused]] const bool kProcessWindowsFollowProcessNames = (SetProcessWindowRetitler([](int32_t id) {
                                                                     UpdateProcessWindowList(window_list::Rename, id);
                                                                     if (HWND window = GetProcessWindow(id))
                                                                         SetProcessWindowTitle(window, id);
                                                                 }),
                                                                 true);
// A new sub-process element's process is named "Untitled n" as every new process is.
[[maybe_unused]] const bool kNewElementProcessesAreUntitled = (SetUntitledProcessNamer(MakeUntitledProcessName), true);

}  // namespace

int32_t RepaintOpenProcessViews() {
    return ForEachOpenProcess([](int32_t) {
        // A process without a diagram window must be skipped, because InvalidateRect with a null
        // window invalidates every window on the screen.
        if (HWND view = CurrentDiagramWindow()) InvalidateRect(view, nullptr, TRUE);
    });
}

int32_t RefreshOpenProcessToolboxes() {
    return ForEachOpenProcess([](int32_t id) {
        uint8_t record[kProcessRecordSize] = {};
        if (ReadOpenProcessRecord(id, record) != 0) return;
        if (bytes::load_u8(record, kKindByte) == kDialogProcessKind) return;
        ShowToolboxButtons(bytes::load_u8(record, kDiagramKindByte));
    });
}

int32_t PropagateObjectChangeToOpenProcesses(int32_t kind, int32_t key) {
    return ForEachOpenProcess([&](int32_t id) {
        uint8_t record[kProcessRecordSize] = {};
        // A record that cannot be read counts as not locked, so the change is still applied; only
        // a lock byte of 1 keeps it out.
        const bool locked = ReadOpenProcessRecord(id, record) == 0 && bytes::load_u8(record, kLockByte) == 1;
        if (!locked) ApplyRepoObjectChange(kind, key);
    });
}

int32_t NotifyOpenProcessViews(int32_t kind, int32_t key) {
    return ForEachOpenProcess([&](int32_t id) {
        if (HWND window = GetProcessObjectRef(id)) NotifyProcessDialogOfChange(window, kind, key);
    });
}

int32_t IsNameUsedByOtherOpenProcess(const char* text) {
    const int32_t current = CurrentProcessId();
    for (int32_t id : OpenIds()) {
        if (id == current) continue;
        uint8_t record[kProcessRecordSize] = {};
        if (ReadOpenProcessRecord(id, record) != 0) continue;
        const char* second = reinterpret_cast<const char*>(record + kSecondNameOffset);
        // The comparison stops at 33 bytes because the field may be full and have no terminator.
        // The length test then rejects a longer text that merely begins with the name: a
        // 40-character text whose first 33 characters match is not a use of it.
        if (std::strncmp(second, text, kSecondNameWidth) == 0 && std::strlen(text) <= kSecondNameWidth) return 1;
    }
    return 0;
}
