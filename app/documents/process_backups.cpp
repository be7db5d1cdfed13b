// File names of process files and the backups of a save in progress.
//
// Files of one process save, in the organisation folder: its backup (copy form, or the "NW." form of
// a process never saved) and "TEMP.OR~". States of a save: none of them -> backups written
// (WriteProcessBackups) -> process file replaced whole (the save's own write, one rename) -> none
// again (RemoveProcessBackups). Invariants: the process file is at every moment its old version or
// its new one, whole; a backup is put back (RestoreProcessFileBackups, when the organisation is
// opened) only over a process file that is missing or not whole, so a save that completed is never
// undone by a backup its clean-up did not reach.
#include "app/documents/process_backups.h"

#include "app/documents/container_files.h"
#include "app/documents/file_copies.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/documents/stored_names.h"
#include "shared/recordfiles/container_io.h"
#include "shared/recordfiles/process_table_file.h"
#include "app/store/repo_state.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/test_reset.h"
#include "shared/records/org_model_records.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace pr = records::process_record;

namespace {

constexpr size_t kUniqueSuffixLength = 6;
constexpr size_t kKeptNameFrom = 5;  // a backup keeps the file name from its sixth character on

std::string NameTail(const std::string& fileName) {
    return fileName.size() > kKeptNameFrom ? fileName.substr(kKeptNameFrom) : std::string();
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The names in the organisation folder, lower-cased, each with its name as listed, read in one
// listing; false when the folder cannot be listed. Looking a name up here spares a search of the
// whole folder for each absent one.
bool ListOrgFolderNames(std::unordered_map<std::string, std::string>& names) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(OrgFilePath("*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    do names.emplace(LowerAscii(found.cFileName), found.cFileName);
    while (FindNextFileA(find, &found));
    FindClose(find);
    return true;
}

// The process id in the header of a process file; 0 when it has none or is unreadable.
int32_t HeaderIdOfFile(const std::string& path) {
    uint8_t header[kProcessHeaderSize];
    return ReadProcessFileHeader(path, header) ? bytes::load_i32(header, 0) : 0;
}

SaveStepObserver& Observer() {
    static SaveStepObserver observer = nullptr;
    return observer;
}
const win32::ResetRegistration kResetProcessBackups([] { Observer() = nullptr; });

void Tell(int32_t step, int32_t id) {
    if (SaveStepObserver observer = Observer()) observer(step, id);
}

}  // namespace

SaveStepObserver SetSaveStepObserver(SaveStepObserver observer) {
    SaveStepObserver previous = Observer();
    Observer() = observer;
    return previous;
}

bool IsWholeProcessFile(const std::string& path) {
    ContainerReader reader;
    if (!reader.open(path)) return false;
    std::vector<ContainerDirEntry> directory;
    if (!ReadProcessDirectory(reader, directory)) return false;
    for (const ContainerDirEntry& e : directory)
        if (e.table == kProcessHeaderTable && e.count >= 1) return true;
    return false;
}

std::string NthUniqueSuffix(uint64_t n) {
    if (n >= kUniqueSuffixCount) return {};
    return GetNthNameSuffix(static_cast<uint32_t>(n)).value_or(std::string());
}

bool MakeUniqueFileName(std::string& path) {
    if (path.size() < kUniqueSuffixLength) return false;
    std::string candidate = path;
    for (uint64_t n = 0; n < kUniqueSuffixCount; ++n) {
        candidate.replace(candidate.size() - kUniqueSuffixLength, kUniqueSuffixLength, NthUniqueSuffix(n));
        if (!FileExists(candidate)) {
            path = candidate;
            return true;
        }
    }
    return false;
}

std::string ProcessFileTemplate(int32_t kind) { return std::string(ProcessFilePrefix(kind)) + "XXXXXX"; }

int32_t MakeTempProcessFileName(std::string& fileName, int32_t kind) {
    const std::string folder = OrgFilePath("");
    std::string path = folder + ProcessFileTemplate(kind);
    if (!MakeUniqueFileName(path)) return 1;
    fileName = path.substr(folder.size());
    return 0;
}

const char* BackupPrefix(int32_t kind) {
    if (kind == 3) return "PTEMP";
    if (kind == 4) return "DTEMP";
    return "BTEMP";
}

int32_t MakeProcessBackupName(int32_t id, std::string& path, bool newForm) {
    const int32_t slot = FindProcessSlot(id);
    const ProcessControlBlock* block = ProcessBlock(slot);
    const int32_t kind = block ? block->processRecord[pr::process_kind.offset] : 0;
    path = OrgFilePath(BackupPrefix(kind));
    const bool isNew = slot >= 0 && ProcessSlots().slots[static_cast<size_t>(slot)].state == slot_state::New;
    if (isNew || newForm || !block) {
        char number[16];
        std::snprintf(number, sizeof number, "NW.%03d", id);
        path += number;
        return 1;
    }
    // A name that is not plain has no backup: the save refuses it before any file is written.
    path = OrgStoredPath(BackupPrefix(kind) + NameTail(block->processFile), kMadeFileNameChars);
    return 0;
}

int32_t WriteProcessBackups(int32_t id, const std::string& processPath) {
    std::string backup;
    if (MakeProcessBackupName(id, backup, false) == 1)
        WriteProcessContainer(backup);
    else if (!backup.empty())
        CopyFileReporting(processPath, backup);
    const int32_t copied = CopyCurrentOrganizationFile(OrgFilePath(""), kOrgTempCopyName);
    Tell(save_step::BackupsWritten, id);
    return copied;
}

void RemoveProcessBackups(int32_t id) {
    Tell(save_step::FileWritten, id);
    std::string backup;
    MakeProcessBackupName(id, backup, false);
    if (!backup.empty()) DeleteFileA(backup.c_str());
    MakeProcessBackupName(id, backup, true);
    DeleteFileA(backup.c_str());
    RemoveOrgTempCopy();
}

void RemoveOrgTempCopy() { DeleteFileA(OrgFilePath(kOrgTempCopyName).c_str()); }

namespace {

// A whole file of the process in the folder, not on the organisation's list, that a backup named
// after `listedName` could as well have been made from: a name of the same length with the same
// tail. Empty when there is none.
std::string OtherSourceOfBackup(const std::unordered_map<std::string, std::string>& folder,
                                const std::unordered_set<std::string>& listed, const std::string& listedName,
                                const std::string& backupName, int32_t id) {
    const std::string tail = LowerAscii(NameTail(listedName));
    const std::string backup = LowerAscii(backupName);
    for (const auto& [lower, name] : folder) {
        if (lower.size() != listedName.size() || lower.compare(kKeptNameFrom, std::string::npos, tail) != 0) continue;
        if (lower == backup || listed.count(lower)) continue;
        const std::string path = OrgFilePath(name);
        if (HeaderIdOfFile(path) == id && IsWholeProcessFile(path)) return name;
    }
    return {};
}

}  // namespace

bool RestoreProcessFileBackups(std::vector<MisnamedBackup>* misnamed) {
    std::vector<ProcessRecordImage> all;
    if (!ReadAllProcessRecords(all)) return true;
    std::unordered_map<std::string, std::string> present;
    const bool listed = ListOrgFolderNames(present);
    std::unordered_set<std::string> listedNames;
    for (const ProcessRecordImage& r : all)
        listedNames.insert(LowerAscii(records::RecordView(r.data(), pr::size).get(pr::file_name)));

    // Every backup is judged before any file changes, so a refusal leaves the folder as it was.
    std::vector<std::string> stale;
    std::vector<std::pair<std::string, std::string>> restores;  // backup, process file
    std::vector<MisnamedBackup> refused;
    for (const ProcessRecordImage& r : all) {
        records::RecordView record(r.data(), pr::size);
        const std::string fileName = record.get(pr::file_name);
        const int32_t id = record.get(pr::id);
        if (fileName.size() <= kKeptNameFrom) continue;
        const std::string backupName = std::string(BackupPrefix(record.get(pr::process_kind))) + NameTail(fileName);
        const std::string path = OrgStoredPath(fileName, kProcessFileNameChars);
        const std::string backup = OrgStoredPath(backupName, kMadeFileNameChars);
        if (path.empty() || backup.empty()) continue;
        if (listed && !present.count(LowerAscii(backupName))) continue;
        if (!FileExists(backup)) continue;
        // Two process files may share a backup name; only a backup of this very process counts.
        if (HeaderIdOfFile(backup) != id) continue;
        if (IsWholeProcessFile(path)) {
            // The save completed and only its clean-up was missed: the backup is older than the file.
            // A whole file of another process under the listed name keeps the backup: it may be the
            // only copy of this one.
            if (HeaderIdOfFile(path) == id) stale.push_back(backup);
            continue;
        }
        // The listed name may be damaged while the process's own file is intact under the name the
        // backup was made from: putting the backup back would hide that file.
        const std::string other = listed ? OtherSourceOfBackup(present, listedNames, fileName, backupName, id) : "";
        if (!other.empty()) {
            refused.push_back({record.get(pr::name), fileName, backupName, other});
            continue;
        }
        if (IsWholeProcessFile(backup)) restores.emplace_back(backup, path);
    }
    if (!refused.empty()) {
        if (misnamed) *misnamed = std::move(refused);
        return false;
    }
    for (const std::string& backup : stale) DeleteFileA(backup.c_str());
    // One rename replaces the file, so it is never missing in between.
    for (const auto& [backup, path] : restores) MoveFileExA(backup.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    return true;
}
