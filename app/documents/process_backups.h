// Names of new process files, and the copies kept beside an organisation's files while a process
// is saved: the backup of the process file (prefix + its name from the sixth character on), the
// backup of a new process ("NW." + the id) and "TEMP.OR~", the copy of the organisation file. A
// save that completes removes them; a process backup still present when the organisation is next
// opened is put back over its process file when that file is missing or not whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kOrgTempCopyName = "TEMP.OR~";
constexpr uint64_t kUniqueSuffixCount = 26ull * 26 * 26 * 26 * 26;

// The n-th suffix of "aa.aaa", "aa.aab", ... "zz.zzz"; empty beyond the last.
std::string NthUniqueSuffix(uint64_t n);
// Replaces the last six characters of `path` ("XXXXXX") by the first suffix whose file does not
// exist. False (path unchanged) when every name exists or the path is shorter than six.
bool MakeUniqueFileName(std::string& path);
// The process file name template of a process kind ("DECWFXXXXXX" for kind 3 ...).
std::string ProcessFileTemplate(int32_t kind);
// A new unique process file name (without folder) for the kind in the organisation folder.
// 0, or 1 when none is free.
int32_t MakeTempProcessFileName(std::string& fileName, int32_t kind);

// The five-character backup prefix of a process kind: "PTEMP", "DTEMP" or "BTEMP".
const char* BackupPrefix(int32_t kind);
// The backup path of an open process; 1 for the new-process form, 0 for the copy form (an empty
// path when the process file name is not a plain file name).
int32_t MakeProcessBackupName(int32_t id, std::string& path, bool newForm);
// Writes the backups before a process file is rewritten; the result of copying the organisation file.
int32_t WriteProcessBackups(int32_t id, const std::string& processPath);
void RemoveProcessBackups(int32_t id);
void RemoveOrgTempCopy();
// A backup that cannot be put back: the organisation lists the process under a file name that the
// backup could not have been made from, while a whole file of the process lies under one it could.
struct MisnamedBackup {
    std::string processName;
    std::string listedFile;
    std::string backupFile;
    std::string intactFile;
};
// Puts back the process backups left by an interrupted save: a whole backup of the same process
// (its header carries the record's id) replaces its process file when that file is missing or not
// whole; when the process file is whole the save completed, and the stale backup is removed. False,
// with every file left as it was, when a backup belongs to a process whose listed name is not the
// one its intact file has (`misnamed` then names each).
bool RestoreProcessFileBackups(std::vector<MisnamedBackup>* misnamed = nullptr);
// Whether the file is a whole process container: its directory and header readable and every
// table's records inside the file.
bool IsWholeProcessFile(const std::string& path);

// For tests: a routine told when a save reaches a step (the backups written; the process file
// written, before the backups are removed). Null: none. Returns the previous one.
namespace save_step {
constexpr int32_t BackupsWritten = 1;
constexpr int32_t FileWritten = 2;
}  // namespace save_step
using SaveStepObserver = void (*)(int32_t step, int32_t processId);
SaveStepObserver SetSaveStepObserver(SaveStepObserver observer);
