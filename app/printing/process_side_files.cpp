// Report ("REP"), documentation ("DOC"), notes ("NOT") and text-companion ("TXT") files of a process
// in the organisation folder. The process file name comes from a stored record, so only a bare file
// name is accepted: a name with a folder or drive part would point outside the organisation folder.
#include "app/printing/process_side_files.h"

#include "app/documents/organisation_files.h"
#include "app/documents/stored_names.h"
#include "app/printing/printing_services.h"
#include "platform/win32/files.h"

#include <cstring>

namespace {

constexpr char kReportPrefix[] = "REP";
constexpr char kDocumentationPrefix[] = "DOC";
constexpr char kNotesPrefix[] = "NOT";
constexpr char kTextCompanionEnding[] = "TXT";
constexpr size_t kOwnPrefixChars = 3;
constexpr size_t kMaxPath = 260;

// 0 when the file was deleted, 1 when not.
int DeleteSideFile(const std::string& path) { return !path.empty() && DeleteFile(path.c_str()) ? 0 : 1; }

// A side file counts when it can be opened for reading (a folder of its name cannot).
bool ReadableFile(const std::string& path) {
    if (path.empty()) return false;
    const HFILE file = _lopen(path.c_str(), OF_READ);
    if (file == HFILE_ERROR) return false;
    _lclose(file);
    return true;
}

}  // namespace

std::string ProcessSideFilePath(const std::string& folder, const char* processFileName, const char* prefix) {
    if (!processFileName || folder.empty()) return {};
    const std::string name(processFileName);
    if (name.size() <= kOwnPrefixChars || !IsPlainStoredName(name, kProcessFileNameChars)) return {};
    const std::string path = StoredNamePath(folder, prefix + name.substr(kOwnPrefixChars), kMadeFileNameChars);
    return path.size() < kMaxPath ? path : std::string();
}

std::string TextCompanionPath(const std::string& path) {
    if (path.size() < std::strlen(kTextCompanionEnding)) return {};
    return path.substr(0, path.size() - std::strlen(kTextCompanionEnding)) + kTextCompanionEnding;
}

int ProcessSideFileExistsIn(const std::string& folder, const char* processFileName, int kind) {
    switch (kind) {
    case derived_files::Reports: return ReadableFile(ProcessSideFilePath(folder, processFileName, kReportPrefix)) ? 1 : 0;
    case derived_files::Documentation:
        return ReadableFile(ProcessSideFilePath(folder, processFileName, kDocumentationPrefix)) ? 1 : 0;
    default: return 0;
    }
}

std::vector<std::string> ProcessSideFilePathsIn(const std::string& folder, const char* processFileName, int kind) {
    if (kind == derived_files::Reports) {
        std::string report = ProcessSideFilePath(folder, processFileName, kReportPrefix);
        if (report.empty()) return {};
        return {report};
    }
    if (kind != derived_files::Documentation) return {};
    std::string notes = ProcessSideFilePath(folder, processFileName, kNotesPrefix);
    std::string documentation = ProcessSideFilePath(folder, processFileName, kDocumentationPrefix);
    if (notes.empty() || documentation.empty()) return {};
    std::string companion = TextCompanionPath(documentation);
    return {notes, documentation, companion};
}

int RemoveProcessSideFilesIn(const std::string& folder, const char* processFileName, int kind) {
    if (kind != derived_files::Reports && kind != derived_files::Documentation) return 0;
    int result = 1;
    for (const std::string& path : ProcessSideFilePathsIn(folder, processFileName, kind)) result = DeleteSideFile(path);
    return result;
}

int ProcessSideFileExists(const char* processFileName, int kind) {
    return ProcessSideFileExistsIn(Organisation().folder, processFileName, kind);
}

int RemoveProcessSideFiles(const char* processFileName, int kind) {
    return RemoveProcessSideFilesIn(Organisation().folder, processFileName, kind);
}

std::vector<std::string> ProcessSideFilePaths(const char* processFileName, int kind) {
    return ProcessSideFilePathsIn(Organisation().folder, processFileName, kind);
}
