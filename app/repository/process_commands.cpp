// The process commands. New registers an untitled process and shows it; Open shows the chosen
// processes, bringing forward those already open; Delete runs the delete dialog; Save Process As
// saves the current process into a new file under a new name and lets its window follow. The
// exchange with other organisations and the memory status come with their parts of the
// repository, and until then tell the user so and answer that nothing ran.
//
// A process is shown by its window and view, made for the process just registered or opened; a
// process whose window cannot be made is closed again, so that no open process is left without
// a window.
#include "app/repository/process_commands.h"
#include "app/repository/import_processes.h"

#include "app/base/file_texts.h"
#include "app/base/frame_state.h"
#include "app/base/menu_state_hook.h"
#include "app/base/message_boxes.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_backups.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/editing_mode.h"
#include "app/repository/process_list_dialogs.h"
#include "app/repository/process_name_dialog.h"
#include "app/repository/process_windows.h"
#include "app/repository/startup_choice.h"
#include "app/repository/untitled_process_names.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <array>
#include <string>
#include <vector>

namespace ph = records::process_header;
namespace pr = records::process_record;
namespace el = records::element_record;

namespace {

constexpr int32_t kNewProcessMessage = 1069;
constexpr int32_t kFileNotWritten = 491;
constexpr int32_t kSaveAsRequest = 2;
constexpr int32_t kProcessShown = 102;      // menu state: a process is open
constexpr int32_t kWindowListCommand = 10000;
constexpr int32_t kAskKindPurpose = 1;
constexpr int32_t kSubProcessElement = 4;
constexpr int32_t kProcessElement = 1;

HWND FrameOr(HWND owner) { return MainFrameWindow() ? MainFrameWindow() : owner; }

std::string HeaderName(const uint8_t* header) { return bytes::load_trimmed(header, ph::name.offset, ph::name.width); }

// The window and view of the open process `id`, titled with its name.
bool ShowProcess(int32_t id, const std::string& name) { return ShowProcessInWindow(id, name.c_str()); }

// Brings the window of an open process forward through the window list's command.
void ActivateProcessWindow(HWND owner, int32_t id) {
    SendMessageA(FrameOr(owner), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(kWindowListCommand + id), 0), 0);
}

// The kind of a new process in the editing modes that ask for it; false when the user cancelled.
bool AskNewProcessKind(HWND owner, uint8_t& kind) {
    const int32_t mode = CurrentEditingMode();
    if (mode != editing_modes::LineOfVisibility && mode != editing_modes::ECommerce) return true;
    int32_t value = 0;
    switch (NewProcessWizard(owner, kAskKindPurpose, &value)) {
    case 0:
    case 2: kind = listed_kind::LineOfVisibility; return true;
    case 1: return true;
    default: return false;
    }
}

int32_t NewProcess(HWND owner) {
    std::array<uint8_t, kProcessHeaderSize> header{};
    records::RecordSpan h(header.data(), ph::size);
    uint8_t kind = listed_kind::Standard;
    {
        // The names of the organisation's processes, searched for the first free untitled name.
        const int32_t code = LockRepoTable(kProcessListTable, pr::name_index);
        if (code == repo_lock::Failed) return 0;
        const bool named = NameUntitledProcess(header.data());
        ReleaseRepoTable(code, kProcessListTable, pr::name_index);
        if (!named) return 0;
    }
    if (!AskNewProcessKind(owner, kind)) return 1;
    h.set(ph::process_kind, kind);
    if (AddProcessSlot(header.data()) != 0) return 1;
    const int32_t id = h.get(ph::id);
    if (ShowProcess(id, HeaderName(header.data()))) RequestMenuState(kProcessShown);
    return 1;
}

int32_t OpenProcesses(HWND owner) {
    ProcessListDialog() = ProcessListDialogState{};
    ProcessListDialog().request = process_request::Open;
    std::vector<int32_t> ids;
    if (RunOpenProcessDialog(owner, ids) != IDOK) return 1;
    for (int32_t id : ids) {
        std::array<uint8_t, kProcessHeaderSize> header{};
        switch (OpenProcess(id, header.data(), true, true)) {
        case 0: ShowProcess(id, HeaderName(header.data())); break;
        case 10: ActivateProcessWindow(owner, id); break;
        default: break;  // reported by the open
        }
    }
    return 1;
}

int32_t DeleteProcessFiles(HWND owner) {
    ProcessListDialog() = ProcessListDialogState{};
    ProcessListDialog().request = process_request::Delete;
    RunDeleteFilesDialog(owner);
    return 1;
}

// Makes the organisation folder current for the lifetime of the object and the previous one
// current again afterwards.
class OrganisationFolderScope {
public:
    OrganisationFolderScope() {
        char previous[512] = {};
        if (GetCurrentDirectoryA(sizeof previous, previous) > 0) previous_ = previous;
        SetCurrentDirectoryA(Organisation().folder.c_str());
    }
    ~OrganisationFolderScope() {
        if (!previous_.empty()) SetCurrentDirectoryA(previous_.c_str());
    }
    OrganisationFolderScope(const OrganisationFolderScope&) = delete;
    OrganisationFolderScope& operator=(const OrganisationFolderScope&) = delete;

private:
    std::string previous_;
};

// The window of the saved process follows its (possibly new) id and name.
void FollowSavedProcess(int32_t id) {
    HWND window = GetProcessWindow(id);
    if (!window || !IsWindow(window)) return;
    if (HWND view = GetProcessViewWindow(id); view && IsWindow(view)) SetWindowLongA(view, 0, id);
    SetWindowLongA(window, process_window_long::ProcessId, id);
    ProcessWindowsState& windows = ProcessWindows();
    if (windows.activeWindow == window) windows.activeId = id;
    std::array<uint8_t, kProcessHeaderSize> header{};
    if (ReadProcessHeader(id, header.data()) == 0) SetWindowTextA(window, HeaderName(header.data()).c_str());
    UpdateProcessWindowList(window_list::Rename, id);
    SetProcessWindowTitle(window, id);
}

int32_t SaveProcessUnderNewName() {
    const OrganisationState& org = Organisation();
    const int32_t id = CurrentProcessId();
    if (!org.open || id == 0) return 0;
    if (org.readOnly) {
        ShowErrorBox(0, file_text::kCannotSaveProcess, 0, MB_OK | MB_ICONSTOP);
        return 0;
    }
    OrganisationFolderScope folder;
    std::array<uint8_t, kProcessHeaderSize> header{};
    if (ReadProcessHeader(id, header.data()) != 0) return 0;
    char name[ph::name.width] = {};
    int32_t result = 0;
    EditProcessDescription(MainFrameWindow(), name, &result, id);
    if (bytes::load_trimmed(name, 0, sizeof name).empty()) return 0;
    std::string fileName;
    if (MakeTempProcessFileName(fileName, header[ph::process_kind.offset]) != 0) {
        ShowCatalogError(0, kFileNotWritten, 0);
        return 0;
    }
    if (SaveProcessAsFile(fileName, name) != 0) return 0;  // reported by the save
    FollowSavedProcess(CurrentProcessId());
    return 1;
}

}  // namespace

int32_t ProcessFileCommand(HWND owner, int32_t request, int32_t) {
    if (!Organisation().open) return 0;
    switch (request) {
    case process_request::New: return NewProcess(owner);
    case process_request::Open: return OpenProcesses(owner);
    case process_request::Delete: return DeleteProcessFiles(owner);
    default: return 0;
    }
}

int32_t ProcessFileManagerCommand(int32_t request) {
    return request == kSaveAsRequest ? SaveProcessUnderNewName() : 0;
}

void OpenSubProcessOfElement() {
    int32_t objectId = 0, kind = 0;
    GetSelectedElementRef(&objectId, &kind);
    const bool eCommerce = CurrentEditingMode() == editing_modes::ECommerce;
    if (kind != kSubProcessElement && kind != kProcessElement && !(eCommerce && (kind == 3 || kind == 5))) return;
    int32_t elementId = SetCurrentElementObjectId(0);
    if (elementId == 0) return;
    std::vector<uint8_t> element;
    if (FindFirstRecord(el::table.number, el::key_index, &elementId, element) != repo_status::Ok) return;
    const int32_t processId = records::RecordView(element.data(), el::size).get(el::process);
    if (processId == 0) return;
    std::array<uint8_t, kProcessHeaderSize> header{};
    if (OpenProcess(processId, header.data(), true, true) != 0) {
        ActivateProcessWindow(0, processId);
        return;
    }
    ShowProcess(processId, HeaderName(header.data()));
}

int32_t ImportProcessesCommand(HWND owner) { return RunImportProcesses(owner); }

int32_t IsNewProcessOpen(int32_t id) {
    const ProcessSlotsState& s = ProcessSlots();
    if (!s.allocated || id == 0) return 0;
    for (const ProcessSlot& slot : s.slots) {
        if (slot.state == slot_state::New && slot.id == id) {
            ShowCatalogError(MainFrameWindow(), kNewProcessMessage, 0);
            return 1;
        }
    }
    return 0;
}

namespace {

constexpr SIZE_T kMemoryProbeBytes = 64000000;
constexpr char kMemoryCaption[] = "Display Memory";

std::string MemoryStatusLines() {
    MEMORYSTATUS status;
    GlobalMemoryStatus(&status);
    auto number = [](uint64_t n) { return std::to_string(static_cast<long long>(n)); };
    return "Percent of memory in use= " + number(status.dwMemoryLoad) + "      " + "Free Physical mem = " +
           number(status.dwAvailPhys) + "      \n" + "Free Paging mem = " + number(status.dwAvailPageFile) + "      " +
           "Free Virtual mem = " + number(status.dwAvailVirtual);
}

}  // namespace

int32_t ShowMemoryStatus() {
    HGLOBAL probe = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kMemoryProbeBytes);
    if (probe) {
        const std::string text = "Memory 64M  allocated\n" + MemoryStatusLines();
        MessageBox(GetFocus(), text.c_str(), kMemoryCaption, MB_OK | MB_ICONERROR);
        GlobalFree(probe);
    }
    const std::string text =
        std::string(probe ? "Memory 64M is allocated & freed \n" : "Cannot allocate 64M \n") + MemoryStatusLines();
    MessageBox(GetFocus(), text.c_str(), kMemoryCaption, MB_OK | MB_ICONERROR);
    return 0;
}
