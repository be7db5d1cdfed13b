// The import's process copies and its driver. A source process file is copied under a new process
// file name; its name is taken only from the source's process record and the file is read from the
// source folder only when that name is one plain file-name component.
#include "app/repository/import_processes.h"

#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/documents/open_process_notice.h"
#include "app/documents/organisation_files.h"
#include "app/documents/other_org_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/documents/stored_names.h"
#include "app/printing/printing_services.h"
#include "app/repository/import_adjust.h"
#include "app/repository/import_key_map.h"
#include "app/repository/import_merge.h"
#include "app/repository/import_source_checks.h"
#include "app/repository/organisation_dialogs.h"
#include "app/repository/process_export.h"
#include "app/repository/process_removal.h"
#include "app/repository/process_selection_dialog.h"
#include "app/repository/progress_window.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/store/table_snapshots.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// Runs an import from start to end and can undo it. A working copy of the open organisation is
// taken before anything changes; then the chosen source processes are copied one at a time, the
// repository tables are merged and the copied processes are adjusted. The steps share the import
// session: its key map records which source id became which id here, and its refused and failure
// fields tell the driver how the run ended. Success drops the working copy and writes back, while
// failure restores it. File targets must be remembered before they are changed, since their old
// bytes are read at that moment.
constexpr int32_t kSrcProcessTable = 45;
constexpr int32_t kSrcProcessNameField = records::process_record::name_index;
// Shortest source record that is accepted. The last field read here, the attachment key at 576,
// ends at 580, so a record of this length can be read and patched at the fixed offsets without a
// further bounds check.
constexpr size_t kSrcProcessRecordBytes = 734;
constexpr size_t kSrcIdAt = 0;
constexpr size_t kSrcFileNameAt = 4;
constexpr size_t kSrcFileNameBytes = 128;
constexpr size_t kSrcNameAt = 141;
constexpr size_t kSrcNameChars = 35;
constexpr size_t kSrcNotesAt = 542;
constexpr size_t kSrcAttachmentAt = 576;
// Result of the copy loop when the cancel flag stops it. It only has to differ from 0, because 0
// is the one value the caller takes as nothing handled.
constexpr int32_t kSrcCancelledImport = 9999;
constexpr int32_t kSrcDamagedSource = 482;
constexpr char kSrcImportingRepository[] = "Importing Repository";
constexpr char kSrcNameRefused[] =
    "The import was undone; this file name of the source organization is not a plain file name in its folder:";
constexpr char kSrcImportUndone[] = "The import was undone: ";
constexpr char kSrcFailedAt[] = " could not be completed.\n";
constexpr char kSrcAdjustingStep[] = "the adjustment of the copied processes";
constexpr char kSrcAdjustingProcesses[] = "Adjusting Processes";

// State of one file before the import touched it. An empty vector stands for an existing file
// without content and is written back as such; no value at all makes the rollback delete the path.
struct RememberedFile {
    std::string path;
    std::optional<std::vector<uint8_t>> bytes;   // none: the file did not exist
};

// What a rollback needs. While taken is false, remembering a file and rolling back both do
// nothing, so it is set only once the snapshot and the folder listing are complete.
struct ImportWorkingCopy {
    bool taken = false;
    RepoContainerSnapshot organisation;
    std::vector<RememberedFile> files;
    std::vector<std::string> folderBefore;   // the organisation folder's file names
};

std::vector<std::string> OrganisationFolderNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(MapWindowsPath(Organisation().folder), ec))
        names.push_back(entry.path().filename().string());
    return names;
}

// The single working copy, shared by the functions that take, extend, restore and drop it. A
// second import cannot run beside the first without overwriting its undo data.
ImportWorkingCopy& WorkingCopy() {
    static ImportWorkingCopy copy;
    return copy;
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path) {
    std::ifstream in(MapWindowsPath(path), std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string SourceProcessName(const std::vector<uint8_t>& record) {
    return bytes::load_trimmed(record.data(), kSrcNameAt, kSrcNameChars);
}

// The id of the first process of the open organisation named like the source record; 0 when none.
int32_t ExistingProcessOfName(const std::vector<uint8_t>& record) {
    RepoTableLock byName(kSrcProcessTable, kSrcProcessNameField);
    if (byName.failed()) return 0;
    std::vector<std::vector<uint8_t>> found;
    // The search key is the name field as it stands in the source record, not the trimmed name
    // used for display. With several matches the first one found is used.
    if (FindRecords(kSrcProcessTable, kSrcProcessNameField, record.data() + kSrcNameAt, found) != 0 || found.empty()) return 0;
    return bytes::load_i32(found.front().data(), kSrcIdAt);
}

// The answer to the overwrite question for the existing process `existing`, remembered.
int32_t AskOverwrite(int32_t existing) {
    ImportSession& s = Import();
    // Only the overwrite-all answer suppresses the question. After any other answer the next name
    // clash asks again.
    if (s.rememberedAnswer != overwrite_answer::OverwriteAll)
        s.rememberedAnswer = ShowCatalogMessageDialog(MainFrameWindow(), kOverwriteMessage, existing);
    return s.rememberedAnswer;
}

// Copies the source process of the record into the open organisation, reusing `reuseId` (0: a new
// id); a process whose file cannot be copied becomes an empty placeholder. The new id or 0.
int32_t CopySourceProcess(std::vector<uint8_t> record, int32_t reuseId) {
    // The record is taken by value because its notes and attachment keys are replaced below; the
    // cached source table must keep its own keys for later lookups.
    const std::string fileName = bytes::load_text(record.data(), kSrcFileNameAt, kSrcFileNameBytes);
    const std::string source = StoredNamePath(Import().sourceFolder, fileName, kProcessFileNameChars);
    if (source.empty()) {
        // Returning 0 is not enough to stop the import, since 0 is also the plain failure result.
        // The refused flag set by this call is what makes the copy loop end and the driver roll
        // back.
        RefuseImport(kSrcNameRefused, RefusedProcessLine(record.data()));
        return 0;
    }
    if (const int32_t notes = bytes::load_i32(record.data(), kSrcNotesAt); notes != 0 && !SourceTable(57).empty())
        bytes::store_i32(record.data(), kSrcNotesAt, CopyLongText(notes));
    // A process copied on demand gets its attachment copied too: no source key stays in the record.
    const int32_t attachment = bytes::load_i32(record.data(), kSrcAttachmentAt);
    // The key becomes 0 when the source record has no attachment or the source has no attachment
    // records; otherwise it is the fresh key of the copy.
    bytes::store_i32(record.data(), kSrcAttachmentAt,
                     attachment != 0 && !SourceTable(44).empty() ? CopyAttachmentRecord(attachment, nullptr) : 0);
    int32_t id = CopyProcessFileIntoOrganization(source, record.data(), reuseId);
    if (id == 0) {
        std::string name = SourceProcessName(record);
        // The placeholder carries the source name, so references to this process still get an id
        // to point to through the key map.
        id = FindOrCreatePlaceholderProcess(name);
    }
    return id;
}

// Removes the existing process of the same name so that its id can be reused; its file and the
// report and documentation files the removal deletes with it are remembered first so that a
// rolled-back import brings them back.
bool RemoveExistingProcess(int32_t existing) {
    std::vector<uint8_t> record(kSrcProcessRecordBytes, 0);
    if (ReadProcessRecord(existing, record.data()) == 0) {
        const std::string fileName = bytes::load_text(record.data(), kSrcFileNameAt, kSrcFileNameBytes);
        if (const std::string path = OrgStoredPath(fileName, kProcessFileNameChars); !path.empty()) {
            RememberImportTargetFile(path);
            for (const int kind : {derived_files::Reports, derived_files::Documentation})
                for (const std::string& path : ProcessSideFilePaths(fileName.c_str(), kind)) RememberImportTargetFile(path);
        }
    }
    return RemoveProcessFromOrganization(existing) == 0;
}

}  // namespace

bool FindSourceProcessRecord(int32_t id, const std::vector<std::vector<uint8_t>>& records, std::vector<uint8_t>& out) {
    for (const auto& r : records) {
        // Records that are too short are passed over, so whoever receives a found record may read
        // it at the fixed offsets.
        if (r.size() < kSrcProcessRecordBytes) continue;
        if (bytes::load_i32(r.data(), kSrcIdAt) == id) {
            out = r;
            return true;
        }
    }
    return false;
}

// Returns 1 after the whole list, the cancel code when the progress window was cancelled, or the
// index of the process at which it stopped. The caller treats 0 as nothing handled and goes on
// with the merge for other values unless the import was refused.
int32_t ImportChosenProcesses(HWND progress) {
    ImportSession& s = Import();
    const auto& source = SourceTable(kSrcProcessTable);
    const int32_t total = static_cast<int32_t>(s.processes.size());
    for (int32_t handled = 0; handled < total; ++handled) {
        std::vector<uint8_t> record;
        if (!FindSourceProcessRecord(s.processes[static_cast<size_t>(handled)], source, record)) continue;
        const int32_t oldId = bytes::load_i32(record.data(), kSrcIdAt);
        ShowProgressText(progress, SourceProcessName(record).c_str());
        int32_t reuse = 0;
        if (const int32_t existing = ExistingProcessOfName(record); existing != 0) {
            const int32_t answer = AskOverwrite(existing);
            // The index equals the number of processes already dealt with, skipped ones included:
            // cancelling at the first question gives 0, at the third process 2.
            if (answer == IDCANCEL) return handled;
            if (answer == mess_button::Skip) {
                // A skipped process is still mapped to the existing one, so references to it can
                // be translated. The final 0 marks it as not added, which later puts it in the
                // list of uncopied processes.
                s.keyMap.add(key_map_code::Processes, oldId, existing, 0);
                s.rememberedAnswer = overwrite_answer::None;
                continue;
            }
            if (!RemoveExistingProcess(existing)) continue;
            reuse = existing;
        }
        if (const int32_t id = CopySourceProcess(record, reuse); id != 0)
            s.keyMap.add(key_map_code::Processes, oldId, id, 1);
        // Checked after each copy, because a refused name must end the loop before another process
        // is written.
        if (s.refused) return handled;
        PumpPendingMessages();
        // The flag is read after pending messages have been handled, so a click on Cancel made
        // during the copy is seen here, between two processes and not in the middle of one.
        if (CancelFlag() != 0) return kSrcCancelledImport;
    }
    return 1;
}

// Brings in one source process outside the chosen list, with the same overwrite rules as the loop.
// The result is the id to use in the open organisation: the existing id after Skip, the new one
// after a copy, or 0 when there is none.
int32_t ImportSubProcessOnDemand(int32_t oldId) {
    std::vector<uint8_t> record;
    if (!FindSourceProcessRecord(oldId, SourceTable(kSrcProcessTable), record) || bytes::load_i32(record.data(), kSrcIdAt) != oldId)
        return 0;
    int32_t reuse = 0;
    if (const int32_t existing = ExistingProcessOfName(record); existing != 0) {
        const int32_t answer = AskOverwrite(existing);
        if (answer == IDCANCEL) return 0;
        if (answer == mess_button::Skip) {
            Import().keyMap.add(key_map_code::Processes, oldId, existing, 0);
            Import().rememberedAnswer = overwrite_answer::None;
            return existing;
        }
        if (!RemoveExistingProcess(existing)) return 0;
        reuse = existing;
    }
    const int32_t id = CopySourceProcess(record, reuse);
    if (id != 0) Import().keyMap.add(key_map_code::Processes, oldId, id, 1);
    return id;
}

// Returns 0 when the adjustment may follow and 1 when the caller must roll back. The failure
// status is set only for a merge error, so backing out of the selection dialog is undone without
// an error message.
int32_t ImportOrganizationRepository(HWND owner, HWND* progress) {
    *progress = 0;
    ImportSession& s = Import();
    // Tests whether the table could be read, not whether it has records: an unreadable source ends
    // here, whereas a source without processes still reaches the selection dialog.
    if (!SourceTableRead(kSrcProcessTable)) {
        ShowCatalogError(owner, kSrcDamagedSource, 0);
        return 1;
    }
    const std::vector<std::vector<uint8_t>>& records = SourceTable(kSrcProcessTable);
    std::vector<int32_t> chosen;
    bool importAll = false;
    if (ChooseSourceProcesses(owner, records, chosen, importAll) == 0) return 1;
    s.processes = chosen;
    s.importAll = importAll;
    *progress = OpenProgressWindow(owner, kWaitTemplate);
    // Cancel stops the copying: what was copied is still merged and adjusted, unless nothing was
    // handled and no repository is wanted. A refused import is rolled back whole by the caller.
    const int32_t copied = ImportChosenProcesses(*progress);
    // For example, cancelling at the first overwrite question gives 0: without import-all the run
    // ends here, with it the tables are still merged.
    if (s.refused || (copied == 0 && !s.importAll)) return 1;
    ShowProgressText(*progress, kSrcImportingRepository);
    int32_t failedTable = 0;
    if (const int32_t status = MergeRepositoryTables(&failedTable); status != 0) {
        s.failure = status;
        s.failedStep = MergeStepText(failedTable);
        return 1;
    }
    return 0;
}

void ShowUncopiedProcesses(HWND owner) {
    std::vector<std::vector<uint8_t>> uncopied;
    const ImportKeyMap& map = Import().keyMap;
    for (size_t i = 0; i < map.size(); ++i) {
        const KeyMapEntry& e = map.at(i);
        // Entries with added set to 1 were copied; the rest were paired with a process that
        // already existed.
        if (e.code != key_map_code::Processes || e.added == 1) continue;
        std::vector<uint8_t> record;
        if (FindSourceProcessRecord(e.oldKey, SourceTable(kSrcProcessTable), record)) uncopied.push_back(record);
    }
    if (!uncopied.empty()) ShowUncopiedProcessList(owner, uncopied);
}

int32_t TakeImportWorkingCopy() {
    ImportWorkingCopy& copy = WorkingCopy();
    copy = ImportWorkingCopy{};
    // On failure the freshly cleared copy stays untaken, so no rollback can work from half a
    // snapshot.
    if (TakeContainerSnapshot('c', copy.organisation) != 0) return 1;
    copy.folderBefore = OrganisationFolderNames();
    copy.taken = true;
    return 0;
}

void RememberImportTargetFile(const std::string& path) {
    ImportWorkingCopy& copy = WorkingCopy();
    if (!copy.taken) return;
    // The first remembered state wins. Reading the file again after the import has written it
    // would save the import's own output as the state to restore.
    for (const RememberedFile& f : copy.files)
        if (f.path == path) return;
    copy.files.push_back({path, ReadFileBytes(path)});
}

// Remembered files are put back first, then names absent from the earlier folder listing are
// deleted, and last the repository container is restored. A file the import removed is in that
// listing, so the second pass leaves its restored copy alone.
void RollBackImport() {
    ImportWorkingCopy& copy = WorkingCopy();
    if (!copy.taken) return;
    for (auto it = copy.files.rbegin(); it != copy.files.rend(); ++it) {
        if (it->bytes)
            WriteFileAtomically(it->path.c_str(), it->bytes->data(), it->bytes->size(), NewFileAccess::OwnerOnly);
        else
            DeleteFileA(it->path.c_str());
    }
    // The files the import made in the organisation folder (process copies, placeholders, forms).
    for (const std::string& name : OrganisationFolderNames())
        if (std::find(copy.folderBefore.begin(), copy.folderBefore.end(), name) == copy.folderBefore.end())
            DeleteFileA(OrgFilePath(name).c_str());
    RestoreContainerSnapshot(copy.organisation);
    copy = ImportWorkingCopy{};
}

void RefuseImport(const char* heading, const std::string& line) {
    ShowRefusedNames(heading, {line});
    Import().refused = true;
}

void DropImportWorkingCopy() { WorkingCopy() = ImportWorkingCopy{}; }

// Returns 0 when the import never started and 1 once it ran, whether it was completed or undone.
int32_t RunImportProcesses(HWND owner) {
    if (CurrentProcessId() != 0) {
        ShowCloseOpenProcessesFirst(owner);
        return 0;
    }
    std::string path;
    if (AskSourceOrganization(owner, path) == 0) return 0;
    if (CheckImportSource(owner, path) == 0) return 0;
    ResetImportSession();
    SplitExchangePath(path, Import().sourceFolder, Import().sourceFile);
    // Must precede the first copy or removal, as the rollback can only return to the state held
    // here.
    if (TakeImportWorkingCopy() != 0) {
        ShowCatalogError(owner, 0, repo_status::NoMemory);
        return 0;
    }
    HWND progress = 0;
    bool completed = ImportOrganizationRepository(owner, &progress) == 0;
    if (completed) {
        ShowProgressText(progress, kSrcAdjustingProcesses);
        // The adjustment can report success although a name was refused on the way, so both are
        // checked.
        completed = AdjustImportedProcesses() == 0 && !Import().refused;
        if (!completed) {
            Import().failure = 1;
            Import().failedStep = kSrcAdjustingStep;
        }
    }
    CloseProgressWindow(progress);
    if (completed) {
        DropImportWorkingCopy();
        ShowUncopiedProcesses(owner);
        RunRepoRequest(repo_op::WriteBack, kSrcProcessTable, 0, 0, nullptr);
    } else {
        RollBackImport();
        // A failed import is not left looking like one that ran: the message names the step and
        // its status. A refused name has been reported already.
        if (Import().failure != 0 && !Import().refused) {
            // With table 2 as the failed step this reads "The import was undone: merging table 2
            // (organization units) of the source organization could not be completed.", followed
            // on a new line by the text for the status.
            const std::string text =
                kSrcImportUndone + Import().failedStep + kSrcFailedAt + FormatCatalogMessage(0, Import().failure);
            ShowErrorBox(owner, text.c_str(), 0, MB_OK | MB_ICONSTOP);
        }
    }
    // Comes last because the uncopied list reads the session's key map and the error text reads
    // its failed step.
    ResetImportSession();
    return 1;
}
