// The process window ("PatWClass") and its creation, title and close handling, and the diagram
// frame and view made inside it.
//
// States of a process window: created (CreateProcessWindow: registered in its process's slot, in
// the window list, titled) -> with its view (CreateProcessView: the diagram view is the process's
// view window and the process has its undo log) -> destroyed (WM_MDIDESTROY; its WM_DESTROY closes
// the process and takes it out of the window list). Invariants: while the window lives its process
// is open and the process's slot names the window; the active process window and id follow
// WM_MDIACTIVATE and are cleared when that window goes. A close that the user cancels, or whose
// save did not complete, keeps the window and the process as they were.
#include "app/repository/process_windows.h"
#include "app/repository/element_deletion.h"

#include "app/base/code_page_support.h"
#include "app/base/file_texts.h"
#include "app/base/frame_messages.h"
#include "app/base/frame_state.h"
#include "app/base/menu_state_hook.h"
#include "app/base/message_boxes.h"
#include "app/base/padded_field.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/mouse_editing.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <cstring>
#include <string>
#include <vector>

namespace pr = records::process_record;
namespace pwl = process_window_long;

namespace {

constexpr int32_t kMenuProcessActivated = 102;

constexpr UINT kParentOfDrawString = 336;    // "can not create parent of DRAW"
constexpr UINT kDrawString = 337;            // "can not create DRAW"
constexpr UINT kCannotSaveString = 338;      // "Cannot Save "
constexpr UINT kDiagramTitleString = 780;    // " Process Flow Diagram"

constexpr char kCloseFailed[] = "The process could not be closed.";

constexpr uint8_t kDiagramFrameKind = 1;
// Lengths count bytes of the trimmed name: one of 132 bytes stays whole, while one of 133 is cut
// to its first 127, followed by "..." and the right-to-left mark.
constexpr size_t kRightToLeftLimit = 132;    // longer names are cut on right-to-left systems
constexpr size_t kRightToLeftKept = 127;

constexpr DWORD kViewStyle =
    WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;

// A function-local static is built on its first use, so the initialisers at namespace scope can
// reach it whatever order they run in.
ProcessWindowsState& ProcessWindowsInstance() {
    static ProcessWindowsState state;
    return state;
}

// Held apart from ProcessWindowsState, so ResetProcessWindowsForTests alone leaves the installed
// updater in place; the registered reset below clears both.
ProcessWindowListUpdater& ListUpdater() {
    static ProcessWindowListUpdater updater = nullptr;
    return updater;
}

const win32::ResetRegistration kResetProcessWindows([] {
    ResetProcessWindowsForTests();
    ListUpdater() = nullptr;
});

void UpdateWindowList(int32_t code, int32_t id) {
    if (ProcessWindowListUpdater updater = ListUpdater()) updater(code, id);
}

HWND InnerFrameOf(HWND window) { return static_cast<HWND>(GetWindowLongA(window, pwl::InnerFrame)); }
// The inner frame keeps its MDI client in its window long 0. The result is 0 while there is no
// inner frame, and callers test for that.
HWND InnerClientOf(HWND window) {
    HWND inner = InnerFrameOf(window);
    return inner ? static_cast<HWND>(GetWindowLongA(inner, 0)) : 0;
}
int32_t ProcessIdLongOf(HWND window) { return GetWindowLongA(window, pwl::ProcessId); }
// The frame: the process window's parent is the frame's MDI client.
HWND FrameOf(HWND window) { return GetParent(GetParent(window)); }

// The comparison is exact, so the inner frame's class "PatWClass2" does not match. Callers need
// this check before they read the process id long, because an MDI child of another class gives
// that long no such meaning.
bool IsProcessWindow(HWND window) {
    char name[32] = {};
    return window && GetClassNameA(window, name, sizeof name) > 0 && std::strcmp(name, kProcessWindowClass) == 0;
}

// Any other kind gives an empty prefix, so SetProcessWindowTitle then produces a title that starts
// with " : ".
std::string KindPrefixText(uint8_t kind) {
    switch (kind) {
    case 2: return LoadFileString(file_string::kGeneratedCase);
    case 3: return LoadFileString(file_string::kStandardProcess);
    case 4: return LoadFileString(file_string::kLineOfVisibility) + " " + LoadFileString(file_string::kProcess);
    case 5: return LoadFileString(file_string::kScenario) + " " + LoadFileString(file_string::kProcess);
    default: return std::string();
    }
}

// The slot of the process being opened takes the window; should that be another process's slot,
// the window goes to the slot of its own process instead, so no other process loses its window.
void RegisterProcessWindow(int32_t id, HWND window) {
    ProcessSlotsState& slots = ProcessSlots();
    const int32_t slot = FindProcessSlot(id);
    // A process without a slot has nowhere to record the window.
    if (slot < 0) return;
    if (slots.processBeingOpened == slot)
        SetProcessWindow(window);
    else
        slots.slots[static_cast<size_t>(slot)].window = window;
}

// The tool windows that follow the current process: the diagram editor's and the frame's Find
// window, which installs its refresher.
ToolWindowRefresher g_toolWindowRefresher = nullptr;
const win32::ResetRegistration kResetToolWindowRefresher([] { g_toolWindowRefresher = nullptr; });

void RefreshToolWindows() {
    if (g_toolWindowRefresher) g_toolWindowRefresher();
    ResetFindReplaceDialog();
    RefreshModelValidationWindow();
}

// A process without a live view counts as unchanged, so CloseWithQuestion closes it without
// asking. IsWindow guards against a handle whose window has already gone.
bool ViewChanged(int32_t id) {
    HWND view = GetProcessViewWindow(id);
    return view && IsWindow(view) && GetWindowLongA(view, kViewChangedLong) != 0;
}

// Only spaces are trimmed, and a title of nothing but spaces gives an empty string. A process
// without a kind prefix, titled " : Order", appears in the questions as ": Order".
std::string TrimmedTitle(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    std::string title = text;
    const size_t first = title.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return title.substr(first, title.find_last_not_of(' ') - first + 1);
}

// A question while autosave waits.
int Ask(HWND window, const std::string& text, bool error, UINT style) {
    HWND frame = FrameOf(window);
    // A message box runs its own message loop, so autosave could otherwise start while the
    // question is open. The hold and the release must stay paired on every path through here.
    SendMessageA(frame, frame_msg::HoldAutosave, 0, 0);
    const int answer = error ? ShowErrorBox(window, text.c_str(), 0, style | MB_ICONSTOP)
                             : ShowInfoBox(window, text.c_str(), 0, style);
    SendMessageA(frame, frame_msg::ReleaseAutosave, 0, 0);
    return answer;
}

// With withInnerViews the open views inside the inner MDI client are destroyed one by one before
// the process window. Without it they go as descendants of the window when that is destroyed.
void DestroyProcessWindow(HWND window, bool withInnerViews) {
    if (withInnerViews) {
        HWND client = InnerClientOf(window);
        // The views are collected first because destroying one can change the list that OpenViewAt
        // walks. IsWindow is asked again before each destruction, since an earlier one may have
        // taken a later view with it.
        std::vector<HWND> inside;
        for (int32_t i = 0; i < OpenViewCount(); ++i)
            if (HWND view = OpenViewAt(i); client && GetParent(view) == client) inside.push_back(view);
        for (HWND view : inside)
            if (IsWindow(view)) SendMessageA(client, WM_MDIDESTROY, view, 0);
    }
    // An MDI child has to be destroyed through its client, which keeps the client's own record of
    // children and activation right. WM_DESTROY then runs OnProcessWindowDestroy, which closes the
    // process.
    SendMessageA(GetParent(window), WM_MDIDESTROY, window, 0);
}

// The close of WM_CLOSE and of the organisation's close query. Returns 1 when the window stays
// because the user cancelled or its save did not complete, 0 when it was destroyed.
LRESULT CloseWithQuestion(HWND window, bool query) {
    const int32_t id = ProcessIdLongOf(window);
    // A process that cannot be written has nothing to save, so it closes without a question.
    if (!IsProcessWritable(id)) {
        DestroyProcessWindow(window, query);
        return 0;
    }
    const std::string title = TrimmedTitle(window);
    int answer;
    // This test comes before ViewChanged, so in a read-only organisation the box appears for
    // unchanged processes too. OK destroys the window without saving, and Cancel keeps it.
    if (Organisation().readOnly) {
        answer = Ask(window, LoadFileString(kCannotSaveString) + title + " !!", true, MB_OKCANCEL);
    } else if (!ViewChanged(id)) {
        DestroyProcessWindow(window, query);
        return 0;
    } else {
        answer = Ask(window, "Save " + title + " ?", false, MB_YESNOCANCEL);
    }
    // Cancel is the only answer that keeps the window by itself. No and OK both skip the save and
    // fall through to the destruction.
    if (answer == IDCANCEL) return 1;
    if (answer == IDYES) {
        SelectCurrentProcess(id);
        // The save reports its own failures; unsaved changes keep their window.
        if (SaveProcess(id, false) > 0) return 1;
    }
    DestroyProcessWindow(window, query);
    return 0;
}

// Runs inside the WM_MDICREATE send of CreateProcessWindow, so the window is already registered
// and titled when that send returns. The title passed by the caller is replaced here by one built
// from the process record.
LRESULT OnProcessWindowCreate(HWND window) {
    RECT area;
    GetClientRect(window, &area);
    HWND inner = CreateWindowA(kProcessInnerFrameClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, area.right, area.bottom,
                               window, 0, ProgramInstance(), nullptr);
    // Answering WM_CREATE with -1 makes the system abandon the window, so CreateProcessWindow
    // receives 0 and ShowProcessInWindow closes the process again.
    if (!inner) return -1;
    SetWindowLongA(window, pwl::InnerFrame, static_cast<LONG>(inner));
    // The create message does not carry the process id, so SetWindowProcessId must have been
    // called beforehand. From here on the window's own long holds the id, and windowProcessId may
    // move on to another process.
    const int32_t id = ProcessWindowsInstance().windowProcessId;
    SetWindowLongA(window, pwl::ProcessId, id);
    RegisterProcessWindow(id, window);
    SetProcessWindowTitle(window, id);
    RefreshToolWindows();
    return 0;
}

void OnProcessWindowDestroy(HWND window) {
    ProcessWindowsState& s = ProcessWindowsInstance();
    const int32_t id = ProcessIdLongOf(window);
    // Cleared before anything can return early, so the active id does not keep naming a window
    // that is going away.
    if (s.activeWindow == window) {
        s.activeWindow = 0;
        s.activeId = 0;
    }
    if (FindProcessSlot(id) < 0) return;   // the process was closed already
    // The clean-up calls below take no process id, so the process being closed is made current
    // first.
    SelectCurrentProcess(id);
    FreeDrawOptionObjects();
    FreeDrawOptionObjects2();
    SetSelectedElementIndex(-1);
    // A failed close returns before the window list is updated, so the process keeps its entry
    // there.
    if (CloseProcess(id) != 0) {
        ShowErrorBox(window, kCloseFailed, 0, MB_OK | MB_ICONSTOP);
        return;
    }
    UpdateWindowList(window_list::Remove, id);
    if (ProcessSlots().openCount == 0) {
        CloseModelValidationWindow();
        SetInnerMdiClient(0);
        return;
    }
    // The client may still report the window being destroyed, or a child of another class, as
    // active; neither can supply the next current process. Otherwise the process of the window now
    // active becomes current in place of the closed one.
    HWND active = static_cast<HWND>(SendMessageA(GetParent(window), WM_MDIGETACTIVE, 0, 0));
    if (active && active != window && IsProcessWindow(active)) SelectCurrentProcess(ProcessIdLongOf(active));
}

// Both windows of a switch get this message. Going from A to B, A sees gaining == B and clears the
// active window and id, and B sees itself gaining and sets them. The losing branch leaves the
// current process selected.
void OnMdiActivate(HWND window, HWND losing, HWND gaining) {
    ProcessWindowsState& s = ProcessWindowsInstance();
    const bool activated = gaining == window;
    if (activated) {
        s.activeWindow = window;
        s.activeId = ProcessIdLongOf(window);
        SelectCurrentProcess(s.activeId);
        SetInnerMdiClient(InnerClientOf(window));
        RequestMenuState(kMenuProcessActivated);
        // CreateProcessWindow sets the creating flag and CreateProcessView clears it, so
        // activation during that span does not refresh the tool windows for a process whose view
        // is unfinished.
        if (!s.creating) RefreshToolWindows();
    } else {
        s.activeWindow = 0;
        s.activeId = 0;
        RequestMenuState(menu_state::NoProcessOpen);
    }
    // A child window gets no activation message from the system by itself, so the state is passed
    // on to the inner frame here.
    if (HWND inner = InnerFrameOf(window)) SendMessageA(inner, WM_ACTIVATE, activated ? 1 : 0, 0);
    if (gaining) SendMessageA(gaining, WM_NCACTIVATE, 1, 0);
    if (losing) SendMessageA(losing, WM_NCACTIVATE, 0, 0);
}

// Handles Ctrl+F4 (close) and Ctrl+F6 (next window) by remembering Ctrl in a window long. Ctrl
// down stores 1, and F4 then finds 1 and sends SC_CLOSE. Any other key resets the long, and F4 or
// F6 without Ctrl is swallowed.
LRESULT OnKeyDown(HWND window, UINT message, WPARAM key, LPARAM lParam) {
    if (key == static_cast<WPARAM>(VK_CONTROL)) {
        SetWindowLongA(window, pwl::CtrlDown, 1);
        return 0;
    }
    if (key == static_cast<WPARAM>(VK_F4) || key == static_cast<WPARAM>(VK_F6)) {
        if (GetWindowLongA(window, pwl::CtrlDown) == 1) {
            // Reset before the command is sent, because SC_CLOSE can destroy the window before
            // SendMessageA returns.
            SetWindowLongA(window, pwl::CtrlDown, 0);
            SendMessageA(window, WM_SYSCOMMAND, key == static_cast<WPARAM>(VK_F4) ? SC_CLOSE : SC_NEXTWINDOW, 0);
        }
        return 0;
    }
    SetWindowLongA(window, pwl::CtrlDown, 0);
    return DefMDIChildProcA(window, message, key, lParam);
}

// A saved process's window loses its changed mark; the window list names the process by its id,
// so a copy takes the entry over under its new id.
void OnProcessSaved(int32_t before, int32_t after) {
    // Saving process 5 as a copy with id 9 removes entry 5 and adds entry 9. An id that stays the
    // same, or a previous id of 0, leaves the list alone.
    if (before != 0 && after != before) {
        UpdateProcessWindowList(window_list::Remove, before);
        UpdateProcessWindowList(window_list::Add, after);
    }
    ClearDialogChanged(GetProcessViewWindow(after));
}

// The comma expression installs the hook while the constant is being initialised, so no start-up
// code has to call it; the value itself is not used.
[[maybe_unused]] const bool kWindowsFollowEverySave = (SetProcessSavedHook(OnProcessSaved), true);
// The diagram deletes shapes' element records and phi uses through the repository's deletions.
[[maybe_unused]] const bool kDiagramDeletesThroughRepository =
    (SetElementRecordDeleter(DeleteProcessElementRecord), SetPhiUseReleaser(ReleaseTable16Record), true);
// The diagram edits only the process whose window is active.
int32_t ActiveProcessWindowId() { return ProcessWindowsInstance().activeId; }
[[maybe_unused]] const bool kDiagramFollowsTheActiveWindow = (SetActiveProcessReader(ActiveProcessWindowId), true);

}  // namespace

ProcessWindowsState& ProcessWindows() { return ProcessWindowsInstance(); }

void ResetProcessWindowsForTests() { ProcessWindowsInstance() = ProcessWindowsState{}; }

void SetWindowProcessId(int32_t id) { ProcessWindowsInstance().windowProcessId = id; }

// Returns the updater that was installed before, so a caller can put it back.
ProcessWindowListUpdater SetProcessWindowListUpdater(ProcessWindowListUpdater updater) {
    ProcessWindowListUpdater previous = ListUpdater();
    ListUpdater() = updater;
    return previous;
}

void UpdateProcessWindowList(int32_t code, int32_t processId) { UpdateWindowList(code, processId); }

// On success the creating flag stays set. CreateProcessView must follow, as it clears the flag on
// success and on failure alike; until then activation does not refresh the tool windows.
HWND CreateProcessWindow(const char* title) {
    ProcessWindowsState& s = ProcessWindowsInstance();
    HWND client = MdiClientWindow();
    if (!client) return 0;
    s.creating = true;
    RECT area;
    GetClientRect(client, &area);
    // Sent to the active child with itself as the loser and no gainer. A process window therefore
    // takes the losing branch of OnMdiActivate and clears the active id before the new window
    // exists.
    if (HWND active = static_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)))
        SendMessageA(active, WM_MDIACTIVATE, active, 0);
    MDICREATESTRUCTA create;
    create.szClass = kProcessWindowClass;
    create.szTitle = title ? title : "";
    create.hOwner = ProgramInstance();
    create.x = 0;
    create.y = 0;
    create.cx = area.right;
    create.cy = area.bottom;
    create.style = 0;
    HWND window = static_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    if (!window) {
        s.creating = false;
        return 0;
    }
    // Added only once the window exists, so a failed creation leaves no entry behind.
    UpdateWindowList(window_list::Add, s.windowProcessId);
    return window;
}

ToolWindowRefresher SetToolWindowRefresher(ToolWindowRefresher refresher) {
    ToolWindowRefresher previous = g_toolWindowRefresher;
    g_toolWindowRefresher = refresher;
    return previous;
}

// The result speaks for the process window alone. CreateProcessView reports its own failure in a
// box, and the process then stays open with its window.
bool ShowProcessInWindow(int32_t id, const char* title) {
    SetWindowProcessId(id);
    if (!CreateProcessWindow(title)) {
        CloseProcess(id);
        return false;
    }
    CreateProcessView();
    return true;
}

int32_t CreateProcessView() {
    ProcessWindowsState& s = ProcessWindowsInstance();
    const int32_t id = s.windowProcessId;
    // The window is found through the process's slot, which OnProcessWindowCreate filled in.
    // Without it client is 0, no diagram frame is made, and the first failure text is shown.
    HWND process = GetProcessWindow(id);
    HWND client = process ? InnerClientOf(process) : 0;
    // Each failure exit goes through here, so the creating flag cannot stay set and keep holding
    // back the tool-window refreshes.
    auto fail = [&](UINT text) {
        s.creating = false;
        ShowErrorBox(process, LoadFileString(text).c_str(), 0, MB_YESNO | MB_SYSTEMMODAL | MB_ICONSTOP);
        return 0;
    };
    HWND diagramFrame = client ? CreateGeneralPurposeChild(client, kDiagramFrameKind) : 0;
    if (!diagramFrame) return fail(kParentOfDrawString);
    RECT area;
    GetClientRect(client, &area);
    MoveWindow(diagramFrame, 0, 0, area.right, area.bottom, TRUE);
    SetWindowTextA(diagramFrame, LoadFileString(kDiagramTitleString).c_str());
    // Measured again after the move: the view fills the diagram frame's client area, which is
    // smaller than the area of the inner client by the frame's borders and caption.
    GetClientRect(diagramFrame, &area);
    HWND view = CreateWindowA(kDiagramViewClass, nullptr, kViewStyle, 0, 0, area.right, area.bottom, diagramFrame, 0,
                              ProgramInstance(), nullptr);
    if (!view) return fail(kDrawString);
    SetWindowLongA(view, 0, id);
    // The diagram frame's window long 0 holds a global memory record. The view's handle is stored
    // in it so that the frame can find its child; a frame without a record is left as it is.
    if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(diagramFrame, 0))) {
        if (auto* r = static_cast<uint8_t*>(GlobalLock(record))) {
            bytes::store_i32(r, view_window_record::kFirstChild, static_cast<int32_t>(view));
            GlobalUnlock(record);
        }
    }
    // The new process becomes current before its window and view are entered in currentDiagram.
    SelectCurrentProcess(id);
    ProcessSlotsState& slots = ProcessSlots();
    slots.currentDiagram.processWindow = process;
    slots.currentDiagram.viewWindow = view;

    // Cleared before the view is initialised and shown, so activations from here on refresh the
    // tool windows again.
    s.creating = false;
    SendMessageA(view, process_window_msg::ViewInitialise, 0, 0);
    std::vector<uint8_t> record(pr::size.bytes, 0);
    ReadOpenProcessRecord(id, record.data());
    ShowToolboxButtons(records::RecordView(record.data(), pr::size).get(pr::diagram_kind));

    ShowWindow(view, SW_SHOW);
    UpdateWindow(view);
    const int32_t slot = FindProcessSlot(id);
    // The undo log is bound to both the slot and the view, so it can be made only now that the
    // view exists. Without a control block the process gets no undo log.
    if (ProcessControlBlock* block = ProcessBlock(slot)) {
        AllocUndoSnapshot(slot);
        block->actionLog.reset(CreateActionLog(slot, view));
    }
    SetFocus(view);
    return 1;
}

// Reads the name from the process record each time, so calling it again after a change of name or
// kind brings the title up to date.
void SetProcessWindowTitle(HWND window, int32_t processId) {
    std::vector<uint8_t> record(pr::size.bytes, 0);
    ReadOpenProcessRecord(processId, record.data());
    // The name field has a fixed width and need not end in a zero byte. The extra zeroed byte
    // terminates a name that fills the field completely.
    char name[pr::name.width + 1] = {};
    std::memcpy(name, record.data() + pr::name.offset, pr::name.width);
    TrimPaddedField(name, static_cast<int>(pr::name.width));
    std::string text = name;
    if (IsRightToLeftSystem() && text.size() > kRightToLeftLimit)
        text = text.substr(0, kRightToLeftKept) + "..." + kRightToLeftMark;
    const uint8_t kind = records::RecordView(record.data(), pr::size).get(pr::process_kind);
    SetWindowTextA(window, (KindPrefixText(kind) + " : " + text).c_str());
}

// Cases that break go on to DefMDIChildProcA, and those that return keep the message from it.
// WM_SIZE and WM_SYSCOMMAND must reach it, because MDI maximising, restoring and closing depend on
// its handling.
LRESULT ProcessWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnProcessWindowCreate(window);
    // The answer of CloseWithQuestion is dropped here, but CloseQuery returns it, so the
    // organisation's close learns that the user refused.
    case WM_CLOSE: CloseWithQuestion(window, false); return 0;
    case process_window_msg::CloseQuery: return CloseWithQuestion(window, true);
    case WM_DESTROY: OnProcessWindowDestroy(window); return 0;
    case WM_SIZE:
        if (HWND inner = InnerFrameOf(window)) MoveWindow(inner, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        break;
    case WM_SYSCOMMAND: {
        // The system uses the low four bits of the command for itself, so they are masked off
        // before comparing. SC_SIZE with a border code of 2 arrives as 0xF002 and compares as
        // 0xF000.
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_SIZE || command == SC_RESTORE) {
            if (HWND inner = InnerFrameOf(window)) {
                RECT area;
                GetClientRect(window, &area);
                MoveWindow(inner, 0, 0, area.right, area.bottom, TRUE);
            }
            const int32_t id = ProcessIdLongOf(window);
            // The resized window need not be the active one. Its process is made current for the
            // view's message, and the active process, if there is one, is selected again
            // afterwards.
            SelectCurrentProcess(id);
            if (HWND view = GetProcessViewWindow(id)) SendMessageA(view, process_window_msg::ViewResized, 0, 0);
            if (ProcessWindowsInstance().activeId != 0) SelectCurrentProcess(ProcessWindowsInstance().activeId);
        }
        break;
    }
    case WM_MDIACTIVATE:
        OnMdiActivate(window, static_cast<HWND>(wParam), static_cast<HWND>(lParam));
        break;
    case WM_KEYDOWN: return OnKeyDown(window, message, wParam, lParam);
    case WM_KEYUP:
        // Releasing F4 or F6 also forgets Ctrl, so the next shortcut needs a new Ctrl key-down
        // message.
        if (wParam == static_cast<WPARAM>(VK_CONTROL) || wParam == static_cast<WPARAM>(VK_F4) ||
            wParam == static_cast<WPARAM>(VK_F6)) {
            SetWindowLongA(window, pwl::CtrlDown, 0);
            return 0;
        }
        break;
    case WM_QUERYENDSESSION: return 0;
    default: break;
    }
    return DefMDIChildProcA(window, message, wParam, lParam);
}
