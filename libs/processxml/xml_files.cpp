// File utilities over the platform's file calls.
#include "libs/processxml/xml_files.h"

#include "platform/win32/files.h"

namespace xml_files {

bool FileExists(const std::string& path) {
    const HFILE file = _lopen(path.c_str(), OF_READ);
    if (file == HFILE_ERROR) return false;
    _lclose(file);
    return true;
}

void DeleteFileIfExists(const std::string& path) {
    if (FileExists(path)) DeleteFileA(path.c_str());
}

bool CopyFileReplacing(const std::string& source, const std::string& target) {
    DeleteFileIfExists(target);
    return CopyFileA(source.c_str(), target.c_str(), FALSE) != FALSE;
}

bool MoveFileReplacing(const std::string& source, const std::string& target) {
    DeleteFileIfExists(target);
    return MoveFileA(source.c_str(), target.c_str()) != FALSE;
}

std::string MakeTempFileName(const std::string& prefix) {
    char folder[MAX_PATH] = "";
    char path[MAX_PATH] = "";
    if (GetTempPathA(MAX_PATH, folder) == 0 || GetTempFileNameA(folder, prefix.c_str(), 0, path) == 0) return {};
    return path;
}

std::string MakeBackupCopy(const std::string& source, const std::string& prefix) {
    const std::string backup = MakeTempFileName(prefix);
    if (backup.empty()) return {};
    if (!CopyFileReplacing(source, backup)) {
        DeleteFileIfExists(backup);
        return {};
    }
    // A copy of a read-only file is read-only too; the backup must be deletable.
    SetFileAttributesA(backup.c_str(), FILE_ATTRIBUTE_NORMAL);
    return backup;
}

}  // namespace xml_files
