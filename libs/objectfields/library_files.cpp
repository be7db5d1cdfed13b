// Paths of the files that records name, and the files the dialogs make for them.
#include "libs/objectfields/library_files.h"

#include "platform/win32/files.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cctype>

namespace {

// Five base-26 digits allow 26^5 = 11,881,376 codes. A code takes six characters, not five,
// because GetFileNameCode puts a fixed 'a' after the second digit.
constexpr int32_t kFileCodeDigits = 5;
constexpr int32_t kFileCodeBase = 26;
constexpr size_t kFileCodeChars = 6;
constexpr size_t kOrgFolderBytes = 300;

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// The full path with ".." folded and one separator style, compared without regard to case.
std::string ComparablePath(const std::string& path) {
    // The path is folded as text only, so it need not exist. When the buffer is too small the call
    // returns the size it needs, so n >= sizeof full is a failure too; both failures give "",
    // which IsInsideOrgFolder answers with false.
    char full[1024] = {};
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return "";
    std::string text(full);
    // tolower is undefined for negative values, hence the cast for characters above 127.
    for (char& c : text) c = IsPathSeparator(c) ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

WindowsPathParts SplitWindowsPath(std::string_view path) {
    WindowsPathParts parts;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        parts.drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    const size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos) {
        parts.folder = std::string(path.substr(0, separator + 1));
        path.remove_prefix(separator + 1);
    }
    // The folder is already cut off, so a dot in it cannot start an extension: "C:\a.b\c" gives
    // name "c" and no extension. ".txt" gives an empty name and extension ".txt", which is why
    // HasWindowsFileName tests both parts.
    const size_t dot = path.find_last_of('.');
    parts.name = std::string(path.substr(0, dot));
    if (dot != std::string_view::npos) parts.extension = std::string(path.substr(dot));
    return parts;
}

std::string JoinWindowsPath(const WindowsPathParts& parts) {
    std::string folder = parts.folder;
    if (!folder.empty() && !IsPathSeparator(folder.back())) folder += '\\';
    return parts.drive + folder + parts.name + parts.extension;
}

bool HasWindowsFileName(const WindowsPathParts& parts) { return !parts.name.empty() || !parts.extension.empty(); }

bool IsRootedWindowsPath(const WindowsPathParts& parts) {
    return !parts.drive.empty() || (!parts.folder.empty() && IsPathSeparator(parts.folder.front()));
}

std::string LibraryOrgFolder() {
    char folder[kOrgFolderBytes] = {};
    LibraryHost().RequestGetOrgFolder(folder);
    return folder;
}

std::string ResolveInOrgFolder(const std::string& path) {
    if (IsRootedWindowsPath(SplitWindowsPath(path))) return path;
    return LibraryOrgFolder() + path;
}

bool IsInsideOrgFolder(const std::string& path) {
    const std::string org = LibraryOrgFolder();
    if (org.empty()) return false;
    std::string folder = ComparablePath(org);
    const std::string full = ComparablePath(path);
    if (folder.empty() || full.empty()) return false;
    // The closing separator keeps a sibling out: without it "c:\org2\x" would match "c:\org".
    if (folder.back() != '\\') folder += '\\';
    // The size test is strict, so the organisation folder itself does not count as inside.
    return full.size() > folder.size() && full.compare(0, folder.size(), folder) == 0;
}

bool EnsureLibraryFolder(const std::string& folder) {
    if (folder.empty()) return true;
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    // A plain file of this name does not pass as a folder. CreateDirectoryA then makes the last
    // level only, so the parent must exist.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
    return CreateDirectoryA(folder.c_str(), nullptr) != FALSE;
}

bool CreateEmptyLibraryFile(const std::string& path) {
    // _lcreat empties a file that already exists, so pass a path that names none.
    const HFILE file = _lcreat(path.c_str(), 0);
    if (file == HFILE_ERROR) return false;
    _lclose(file);
    return true;
}

bool LibraryFileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The digits are filled from the lowest up: n = 27 gives 0, 0, 0, 1, 1 and so "aaaabb".
std::string GetFileNameCode(int32_t n) {
    char digits[kFileCodeDigits] = {};
    for (int32_t i = kFileCodeDigits - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('a' + n % kFileCodeBase);
        n /= kFileCodeBase;
    }
    return std::string{digits[0], digits[1], 'a', digits[2], digits[3], digits[4]};
}

bool MakeUniqueLibraryFileName(const std::string& base, const std::string& extension, std::string& path) {
    // A base too short to hold a code is refused, and path stays untouched.
    if (base.size() < kFileCodeChars) return false;
    const std::string stem = base.substr(0, base.size() - kFileCodeChars);
    int32_t codes = 1;
    for (int32_t i = 0; i < kFileCodeDigits; ++i) codes *= kFileCodeBase;
    for (int32_t n = 0; n < codes; ++n) {
        std::string candidate = stem + GetFileNameCode(n) + extension;
        // Nothing is created here: until the caller makes the file, a second call finds the same
        // name again.
        if (!LibraryFileExists(candidate)) {
            path = std::move(candidate);
            return true;
        }
    }
    return false;
}
