// The autosave walk over the open processes. It runs on the user-interface thread between two
// timer ticks: the frame is disabled so that no command starts meanwhile, pending messages are
// dispatched after every process, and a command that reaches the progress window stops the walk
// at the next process. Every exit enables the frame again, closes the progress window and makes
// the caller's current process current again.
#include "app/repository/autosave.h"

#include "app/base/frame_state.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/repository/process_windows.h"
#include "app/repository/progress_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <vector>

namespace pr = records::process_record;

namespace {

std::vector<int32_t> OpenProcessIds() {
    std::vector<int32_t> ids;
    HGLOBAL block = 0;
    const int32_t count = ListOpenProcessIds(&block);
    if (!block) return ids;
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(block))) {
        const size_t room = GlobalSize(block) / 4;
        for (int32_t i = 0; i < count && static_cast<size_t>(i) < room; ++i)
            ids.push_back(bytes::load_i32(p, static_cast<size_t>(i) * 4));
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return ids;
}

void ShowProcessName(HWND progress, int32_t id) {
    std::vector<uint8_t> record(pr::size.bytes, 0);
    if (ReadOpenProcessRecord(id, record.data()) != 0) return;
    const std::string name = records::RecordView(record.data(), pr::size).get(pr::name);
    ShowProgressText(progress, name.c_str());
}

// A process the simulation generated that was never saved: the user decides whether to keep it,
// and a save would register it in the process list, where it would stay after "No" at its close.
bool IsUnsavedGeneratedProcess(int32_t id) {
    std::vector<uint8_t> record(pr::size.bytes, 0);
    return GetProcessSlotState(id) == 'N' && ReadOpenProcessRecord(id, record.data()) == 0 &&
           records::RecordView(record.data(), pr::size).get(pr::generated_from) != 0;
}

// Saves the current process when its diagram is marked changed; the mark goes only with a save
// that succeeded, so a failed one still counts as unsaved when the process is closed.
void SaveWhenChanged(int32_t id) {
    HWND view = CurrentDiagramWindow();
    if (!view || GetWindowLongA(view, kViewChangedLong) == 0 || IsUnsavedGeneratedProcess(id)) return;
    if (SaveProcess(id, true) == 0) ClearDialogChanged(view);
}

}  // namespace

void AutosaveOpenProcesses() {
    const OrganisationState& org = Organisation();
    if (!org.open || !org.writable || org.readOnly) return;
    const std::vector<int32_t> ids = OpenProcessIds();
    if (ids.empty()) return;

    HWND frame = MainFrameWindow();
    SetCursor(LoadCursor(0, IDC_WAIT));
    if (frame) EnableWindow(frame, FALSE);
    HWND progress = OpenProgressWindow(frame, kAutosaveTemplate);
    CancelFlag() = 0;
    const int32_t caller = CurrentProcessId();

    for (int32_t id : ids) {
        ShowProcessName(progress, id);
        if (SelectCurrentProcess(id) == 0) SaveWhenChanged(id);
        PumpPendingMessages();
        if (CancelFlag() != 0) break;
    }

    if (frame) EnableWindow(frame, TRUE);
    CloseProgressWindow(progress);
    if (caller != 0) SelectCurrentProcess(caller);
}
