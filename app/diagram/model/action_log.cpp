// The undo log of a diagram window. Gesture actions are taken back by replaying a gesture on the
// window (a moved shape is dragged back); actions with codes above 100 by putting back the snapshot
// of the process's tables taken when they were recorded.
#include "app/diagram/model/diagram_model.h"

#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <array>

namespace {

// An action is a plain byte record whose first integer is its type; what the other offsets mean
// depends on that type.
int32_t ActionField(const uint8_t* action, int32_t offset) { return bytes::load_i32(action, static_cast<size_t>(offset)); }

LPARAM ActionPoint(const uint8_t* action, int32_t xOffset, int32_t yOffset) {
    return MAKELPARAM(static_cast<WORD>(ActionField(action, xOffset)), static_cast<WORD>(ActionField(action, yOffset)));
}

// After this, client coordinates of the window equal diagram coordinates.
void ScrollToOrigin(HWND view) {
    // The high word of wParam is the thumb position, here 0. The view's own scroll handlers do the
    // work.
    SendMessageA(view, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    SendMessageA(view, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    SendMessageA(view, WM_MOUSEMOVE, 0, 0);
}

// Moves the pointer to the point before pressing, as a real mouse would. The release carries no
// button flag, since the button is up by then.
void ClickAt(HWND view, UINT down, UINT up, WPARAM buttonFlag, LPARAM point) {
    SendMessageA(view, WM_MOUSEMOVE, 0, point);
    SendMessageA(view, down, buttonFlag, point);
    SendMessageA(view, up, 0, point);
}

// The log's own window comes first, then the window in the process block; 0 when the process has
// no block.
HWND LogView(int32_t processId) {
    ProcessControlBlock* block = ProcessBlockOf(processId);
    if (!block) return 0;
    if (block->actionLog && block->actionLog->view()) return block->actionLog->view();
    return block->viewWindow;
}

// Snapshot actions restore tables and can do so without a window. Gesture actions work entirely
// through messages, so they are dropped when there is no view.
void ReplayOnView(HWND view, int32_t processId, const uint8_t* action) {
    const int32_t type = ActionField(action, 0);
    if (type > kSnapshotActionCode) {
        // The pending flag stays off while the tables and the window are brought back, and is
        // raised once that is finished.
        SetViewChangesPending(false);
        RestoreProcessTables(FindProcessSlot(processId));
        if (view) {
            // The clicks come after the restore, so the window handles them with the restored
            // tables in place.
            for (LPARAM point : {MAKELPARAM(20, 40), MAKELPARAM(1000, 1000)}) {
                SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, point);
                SendMessageA(view, WM_LBUTTONUP, 0, point);
            }
        }
        // The record holds a window handle from the time of recording; that window may have closed
        // since, hence the IsWindow test.
        if (HWND repaint = static_cast<HWND>(ActionField(action, 4)); repaint && IsWindow(repaint))
            InvalidateRect(repaint, nullptr, TRUE);
        SetViewChangesPending(true);
        BroadcastChangeNotice('P');
        return;
    }
    if (!view) return;
    switch (type) {
    case 1: {
        ScrollToOrigin(view);
        // The drag begins at the point in bytes 20 and 24 and ends at the one in bytes 4 and 8.
        // The button flag on the second move marks it as a drag.
        const LPARAM from = ActionPoint(action, 20, 24), to = ActionPoint(action, 4, 8);
        SendMessageA(view, WM_MOUSEMOVE, 0, from);
        SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, from);
        SendMessageA(view, WM_MOUSEMOVE, MK_LBUTTON, to);
        SendMessageA(view, WM_LBUTTONUP, 0, to);
        break;
    }
    case 2:
    case 3:
        // The action brings its own target window in byte 12, the command in byte 8 and lParam in
        // byte 4, so the view is not the receiver here.
        SendMessageA(static_cast<HWND>(ActionField(action, 12)), WM_COMMAND,
                     MAKEWPARAM(0, static_cast<WORD>(ActionField(action, 8))), ActionField(action, 4));
        break;
    case 4:
    case 5:
        ScrollToOrigin(view);
        ClickAt(view, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, ActionPoint(action, 4, 8));
        break;
    case 6:
        // A click is optional: a point of (0, 0) means none, while (0, 15) is clicked. The order
        // is first click, command, second click.
        if (ActionField(action, 28) > 0 || ActionField(action, 32) > 0) {
            ScrollToOrigin(view);
            ClickAt(view, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, ActionPoint(action, 28, 32));
        }
        SendMessageA(static_cast<HWND>(ActionField(action, 12)), WM_COMMAND, 0, ActionPoint(action, 4, 8));
        if (ActionField(action, 20) > 0 || ActionField(action, 24) > 0) {
            // Scrolls back again, since the command just sent may have moved the view.
            ScrollToOrigin(view);
            ClickAt(view, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, ActionPoint(action, 20, 24));
        }
        break;
    default:
        break;  // other gesture types are replayed as nothing
    }
}

void ReplayDiagramAction(int32_t processId, const uint8_t* action, int32_t) {
    ReplayOnView(LogView(processId), processId, action);
}

// The open process whose log this is; the current one when none holds it.
int32_t ProcessOfLog(const ProcessActionLog* log) {
    // Matches by address, so a log not yet stored in a process block is not found and falls to the
    // current process.
    for (const ProcessSlot& slot : ProcessSlots().slots)
        if (slot.block && slot.block->actionLog.get() == log) return slot.id;
    return CurrentProcessId();
}

}  // namespace

// Returns null when the slots are not allocated or the slot is out of range. Each creation
// registers the same replay function, so repeating it changes nothing.
ProcessActionLog* CreateActionLog(int32_t slot, HWND view) {
    const ProcessSlotsState& s = ProcessSlots();
    if (!s.allocated || slot < 0 || slot >= static_cast<int32_t>(s.slots.size())) return nullptr;
    SetActionReplay(ReplayDiagramAction);
    return new ProcessActionLog(0, view);
}

void DestroyActionLog(ProcessActionLog* log) { delete log; }

void RecordAction(ProcessActionLog* log, const void* action) {
    if (!log || !action) return;
    const auto* bytes = static_cast<const uint8_t*>(action);
    if (bytes::load_i32(bytes, 0) > kSnapshotActionCode) {
        // The snapshot holds the tables as they are now, so a caller must record before it changes
        // them for undo to bring back the earlier state. Without a slot the action is still
        // recorded, but no snapshot is taken.
        const int32_t slot = FindProcessSlot(ProcessOfLog(log));
        if (slot >= 0) SnapshotProcessTables(slot);
    }
    log->record(bytes);
}

int32_t ActionLogSpan(const ProcessActionLog* log) { return log ? log->count() : 0; }

void ResetActionLog(ProcessActionLog* log) {
    if (log) log->reset();
}

void UndoLastAction(ProcessActionLog* log, int32_t) {
    if (!log) return;
    // The action is copied into a local buffer, so the replay does not read from the log's own
    // storage.
    std::array<uint8_t, kActionBytes> action{};
    bool tookSnapshot = false;
    if (!log->takeLast(action, tookSnapshot)) return;
    const int32_t id = ProcessOfLog(log);
    // The window stored in the log is used first; only without one is it looked up through the
    // process.
    ReplayOnView(log->view() ? log->view() : LogView(id), id, action.data());
}
