// The export of processes. The preparation pass grows the list while it walks it, so sub-processes
// of sub-processes follow; every process it opens is closed again before the next one, and one that
// was already open stays open and unsaved. The target folder is new: an export never writes into a
// folder that existed, and the organisation file is written there only after every process file.
#include "app/repository/process_export.h"

#include "app/base/file_texts.h"
#include "app/base/message_boxes.h"
#include "app/documents/file_copies.h"
#include "app/documents/open_process_notice.h"
#include "app/documents/organisation_files.h"
#include "app/documents/other_org_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/documents/stored_names.h"
#include "app/repository/organisation_dialogs.h"
#include "app/repository/process_commands.h"
#include "app/repository/process_selection_dialog.h"
#include "app/repository/progress_window.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <array>

namespace {

namespace exported = records::process_record;
namespace exported_element = records::element_record;

// Exports in two phases that share one vector of process ids. PrepareExportList extends the ids
// the user chose, and WriteExportedOrganization uses the same vector to decide which files are
// copied and which records the copied organisation file keeps; an id of 0 in it stands for no
// process. The element table is read for the current process, so helpers that open or create
// another process note the current one first and select it again before they return.
constexpr int32_t kCancelledExport = 9999;
constexpr uint8_t kPlainProcessKind = 3;
constexpr size_t kPlaceholderNameChars = 35;
constexpr uint8_t kReferringElementKinds[] = {4, 1, 19};
constexpr UINT kExportingString = 1711;
constexpr char kCannotCancel[] = "Cannot Cancel Now";
constexpr char kAdjustingRepository[] = "Adjusting Repository";
constexpr char kExportNamesRefused[] =
    "The processes were not exported; this file name of the organization is not a plain file name in its folder:";
constexpr char kExportFailed[] = "The processes could not be exported; nothing of the export was left in the folder ";

// Searches just the first `before` entries, which must not exceed the list's size. With {7, 9, 7}
// and `before` 2, id 7 is found, so the third entry is a repeat; with `before` 0 nothing is found.
bool IsListed(const std::vector<int32_t>& list, size_t before, int32_t id) {
    return std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(before), id) !=
           list.begin() + static_cast<std::ptrdiff_t>(before);
}

// 0 means no process was current, so there is nothing to select again.
void MakeCurrentAgain(int32_t id) {
    if (id != 0) SelectCurrentProcess(id);
}

// The text says that nothing was left behind, so call it before anything is made or after the
// clean-up. It returns 1 so that a caller can report and return in one statement.
int32_t ReportFailedExport(const std::string& target) {
    const std::string text = kExportFailed + NativePathText(target) + ".";
    ShowErrorBox(0, text.c_str(), 0, MB_OK | MB_ICONSTOP);
    return 1;
}

}  // namespace

int32_t FindOrCreatePlaceholderProcess(std::string& name) {
    // The prefix counts towards the limit: "Order" becomes the 7 characters "~~Order", while a
    // name of 40 characters keeps its first 33 after the "~~".
    name = ("~~" + name).substr(0, std::min(name.size() + 2, kPlaceholderNameChars));
    // The name index is searched with a key of the field's full width, so the name is padded
    // first.
    std::vector<uint8_t> padded(exported::name.width, 0);
    bytes::store_padded(padded.data(), 0, exported::name.width, name);
    {
        // Looks for an existing placeholder first, so processes whose cut names are equal share
        // one. The block ends the lock before a slot is added.
        RepoTableLock byName(exported::table.number, exported::name_index);
        std::vector<std::vector<uint8_t>> found;
        if (!byName.failed() && FindRecords(exported::table.number, exported::name_index, padded.data(), found) == 0 &&
            !found.empty())
            return bytes::load_i32(found.front().data(), exported::id.offset);
    }
    const int32_t previous = CurrentProcessId();
    records::RecordBuffer header(records::process_header::size);
    header.set(records::process_header::name, name);
    header.set(records::process_header::process_kind, kPlainProcessKind);
    if (AddProcessSlot(header.data()) != 0) {
        MakeCurrentAgain(previous);
        return 0;
    }
    // The added slot is now the current process, and that is how its id is learnt. This must be
    // read before CloseProcess and before the earlier process is selected again.
    const int32_t id = CurrentProcessId();
    const int32_t saved = SaveProcess(id, true);
    CloseProcess(id);
    MakeCurrentAgain(previous);
    return saved == 0 ? id : 0;
}

bool IsProcessUnopenable(int32_t id) {
    const int32_t previous = CurrentProcessId();
    const int32_t opened = OpenProcess(id, nullptr, false, false);
    if (opened == 0) CloseProcess(id);
    MakeCurrentAgain(previous);
    // 10 is the result for a process that was already open. It counts as openable but is not
    // closed above, because this function did not open it.
    return opened != 0 && opened != 10;
}

bool CollectReferencedProcesses(uint8_t kind, std::vector<int32_t>& list) {
    const int32_t table = exported_element::table.number;
    std::vector<std::vector<uint8_t>> elements;
    {
        // The matching elements are copied out and the lock ends with the block, since the loop
        // below opens, closes and may create other processes.
        RepoTableLock byKind(table, exported_element::kind_index);
        if (byKind.failed() || FindRecords(table, exported_element::kind_index, &kind, elements) != 0) return false;
    }
    bool changed = false;
    for (std::vector<uint8_t>& element : elements) {
        records::RecordSpan e(element.data(), exported_element::size);
        int32_t id = e.get(exported_element::process);
        if (id == 0) continue;
        if (IsProcessUnopenable(id)) {
            std::string name = e.get(exported_element::name);
            // When no placeholder can be made the id is 0: the element is then written with no
            // process, and nothing is added to the list.
            id = FindOrCreatePlaceholderProcess(name);
            e.set(exported_element::process, id);
            e.set(exported_element::name, name);
            // IsProcessUnopenable and FindOrCreatePlaceholderProcess have both selected the
            // examined process again, so the update reaches the table the element came from.
            RepoTableLock byKey(table, exported_element::key_index);
            if (WriteRepoRecord(repo_write::Update, table, element.data()) == 0) changed = true;
        }
        // This test also ends the pass when processes refer to each other: if 4 names 6 and 6
        // names 4, the list {4} grows to {4, 6} and stops there.
        if (id != 0 && !IsListed(list, list.size(), id)) list.push_back(id);
    }
    return changed;
}

int32_t PrepareExportList(HWND progress, std::vector<int32_t>& list) {
    // Walks by index and reads the size again each time, because CollectReferencedProcesses
    // appends to this vector and may move its storage; an iterator would not survive that.
    for (size_t i = 0; i < list.size(); ++i) {
        const int32_t id = list[i];
        if (id == 0) continue;
        const int32_t opened = OpenProcess(id, nullptr, true, false);
        if (opened != 0 && opened != 10) {
            char name[300] = {};
            ReadProcessName(id, name);
            std::string placeholder(name);
            while (!placeholder.empty() && placeholder.back() == ' ') placeholder.pop_back();
            // The placeholder may already be in the list. The repeated id is turned into 0 later,
            // in WriteExportedOrganization.
            list[i] = FindOrCreatePlaceholderProcess(placeholder);
        } else {
            char name[300] = {};
            ReadProcessName(id, name);
            ShowProgressText(progress, name);
            SelectCurrentProcess(id);
            bool changed = false;
            // The call stands before `changed` on purpose: the other way round, || would skip the
            // remaining kinds after the first change, and their processes would be missing from
            // the export.
            for (uint8_t kind : kReferringElementKinds) changed = CollectReferencedProcesses(kind, list) || changed;
            if (opened == 0) {
                if (changed) SaveProcess(id, true);
                CloseProcess(id);
            }
        }
        // Lets a click in the progress window be handled. The flag is tested once the process has
        // been closed, so a cancel leaves none open that this pass opened; what was saved until
        // then stays.
        PumpPendingMessages();
        if (CancelFlag() != 0) return kCancelledExport;
    }
    return 0;
}

int32_t WriteExportedOrganization(std::vector<int32_t>& list, const std::string& folder, const std::string& fileName) {
    // For "north.abc" the stem is "north", so the file ends up as north\north.abc under the chosen
    // folder. A name without a dot is its own stem.
    const std::string stem = fileName.substr(0, fileName.find_last_of('.'));
    const std::string target = StoredNamePath(folder, stem, kMadeFileNameChars);
    if (!IsPlainStoredName(fileName, kMadeFileNameChars) || target.empty() || FileExists(target))
        return ReportFailedExport(JoinFolder(folder, stem));

    // Every file to copy, decided before the folder is made: a refused name leaves nothing behind.
    std::vector<FileCopyPaths> copies;
    std::vector<std::string> refused;
    for (size_t i = 0; i < list.size(); ++i) {
        // Only the first occurrence is copied: {5, 8, 5} becomes {5, 8, 0}.
        if (IsListed(list, i, list[i])) {
            list[i] = 0;
            continue;
        }
        std::array<uint8_t, kProcessRecordSize> record{};
        if (list[i] == 0 || ReadProcessRecord(list[i], record.data()) != 0) continue;
        PlanProcessFileCopy(record.data(), target, copies, refused);
    }
    if (!refused.empty()) {
        ShowRefusedNames(kExportNamesRefused, refused);
        return 1;
    }
    if (!CreateDirectoryA(target.c_str(), nullptr)) return ReportFailedExport(target);

    // A failure takes back every file of the export and the folder with them.
    std::vector<std::string> made;
    // Files go first because RemoveDirectoryA removes only an empty folder.
    auto undo = [&] {
        for (const std::string& path : made) DeleteFileA(path.c_str());
        RemoveDirectoryA(target.c_str());
        return ReportFailedExport(target);
    };
    for (const auto& [from, to] : copies) {
        if (CopyFileReporting(from, to) != 0) return undo();
        made.push_back(to);
    }
    const std::string copy = JoinFolder(target, fileName);
    if (CopyCurrentOrganizationFile(target, fileName) != 0) return undo();
    // Recorded before its process list is rewritten, so a failure in that step deletes the copied
    // organisation file too.
    made.push_back(copy);
    if (!(list.empty() ? EmptyProcessTableOfFile(copy) : KeepListedProcessRecords(copy, list))) return undo();
    return 0;
}

int32_t ExportProcessesCommand(HWND owner) {
    if (CurrentProcessId() != 0) {
        ShowCloseOpenProcessesFirst(owner);
        return 0;
    }
    // Both locks last until the command returns, through preparation and writing.
    RepoTableLock byId(exported::table.number, exported::id_index);
    RepoTableLock byName(exported::table.number, exported::name_index);
    // Without an open organisation there is nothing to export.
    if (byId.failed() || byName.failed()) return 0;
    std::vector<int32_t> list;
    if (ChooseProcessesToExport(owner, list) == 0) return 1;

    const std::string heading = LoadFileString(kExportingString);
    HWND progress = OpenProgressWindow(owner, kWaitTemplate);
    if (progress) SetDlgItemTextA(progress, progress_control::Heading, heading.c_str());
    const int32_t prepared = PrepareExportList(progress, list);
    CloseProgressWindow(progress);
    if (prepared != 0) return prepared;

    std::string path;
    // Asked after the preparation pass, so placeholders and rewritten elements are already saved
    // when the user cancels here.
    if (AskTargetOrganization(owner, path) == 0) return 0;
    progress = OpenProgressWindow(owner, kWaitTemplate);
    if (progress) {
        // The writing phase neither pumps messages nor reads the cancel flag, unlike the
        // preparation pass.
        SetDlgItemTextA(progress, progress_control::Hint, kCannotCancel);
        SetDlgItemTextA(progress, progress_control::Heading, heading.c_str());
    }
    ShowProgressText(progress, kAdjustingRepository);
    std::string folder, fileName;
    SplitExchangePath(path, folder, fileName);
    WriteExportedOrganization(list, folder, fileName);
    CloseProgressWindow(progress);
    return 1;
}
