// Windows paths on the Linux file system: separators, drive letters (each drive names a folder,
// "/" unless SetDriveRoot chose another), and case-insensitive lookup of every existing component,
// preferring an exact match. Also the program's and the settings' folders, and the small helpers
// the other file calls share (errno to Windows codes, Windows form of a path, file times, names
// compared without regard to case, whether a path exists or is a folder).
#include "kernel/files_internal.h"
#include "platform/win32/files.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct PathState {
    std::string settingsOverride;           // empty: the per-user default
    std::array<std::string, 26> driveRoots;  // empty: "/"
    // A settings folder that may not be used, why not, and the folder of this run's own used in its
    // place (made once, removed at exit).
    std::string refusedSettings, settingsProblem, standInSettings;
};

std::mutex& stateMutex() {
    static std::mutex m;
    return m;
}

PathState& pathState() {
    static PathState s;
    return s;
}

const win32::ResetRegistration kResetPaths([] {
    std::lock_guard<std::mutex> lock(stateMutex());
    std::error_code ignored;
    if (!pathState().standInSettings.empty()) std::filesystem::remove_all(pathState().standInSettings, ignored);
    pathState() = PathState{};
});

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The name inside `folder` that equals `name` without regard to case; among several candidates the
// smallest in byte order, so the choice does not depend on the directory's order. Empty when none.
std::string findNoCase(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string best;
    while (dirent* e = readdir(dir)) {
        std::string_view entry(e->d_name);
        if (win32::EqualsNoCase(entry, name) && (best.empty() || entry < best)) best = entry;
    }
    closedir(dir);
    return best;
}

// Windows drops trailing dots and blanks from a name ("NAME." is "NAME"); "." and ".." stay.
std::string windowsName(const std::string& component) {
    if (component.find_first_not_of('.') == std::string::npos) return component;
    size_t end = component.find_last_not_of(". ");
    return end == std::string::npos ? component : component.substr(0, end + 1);
}

std::string joinPath(const std::string& base, const std::string& name) {
    if (base.empty()) return name;
    if (base.back() == '/') return base + name;
    return base + "/" + name;
}

std::string defaultSettingsFolder() {
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/procyra";
    return win32::HomeFolder() + "/.config/procyra";
}

std::string executablePath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

// Whether the mapping of `path` is `path` itself once it exists as written: no drive letter, and no
// empty, "." or ".." component before its end.
bool mapsToItself(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':' && isDriveLetter(path[0])) return false;
    size_t start = !path.empty() && path[0] == '/' ? 1 : 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view component(path.data() + start, end - start);
        if (component.empty() || component == "." || component == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string MapWindowsPath(std::string_view windowsPath) {
    // The program names files in its code page; the file system's names are UTF-8.
    std::string path = CodePageToUtf8(windowsPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    // A path that exists exactly as written is its own mapping: one look-up instead of one per component.
    if (mapsToItself(path) && win32::PathExists(path)) return path;

    std::string base;  // the mapped folder so far; "" means the current directory
    size_t pos = 0;
    if (path.size() >= 2 && path[1] == ':' && isDriveLetter(path[0])) {
        {
            std::lock_guard<std::mutex> lock(stateMutex());
            base = pathState().driveRoots[static_cast<size_t>(win32::AsciiLower(path[0]) - 'a')];
        }
        if (base.empty()) base = "/";
        pos = 2;  // "C:name" is taken from the drive's root too: there is no per-drive current folder
    } else if (!path.empty() && path[0] == '/') {
        base = "/";
    }

    bool lookup = true;  // false once a component does not exist: nothing below it can
    bool trailingSlash = path.size() > pos && path.back() == '/';
    while (pos < path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        std::string component = path.substr(pos, next - pos);
        pos = next + 1;
        if (component.empty()) continue;  // doubled or leading separators

        std::string name = component;
        if (component != "." && component != ".." && lookup) {
            if (!win32::PathExists(joinPath(base, component))) {
                name = windowsName(component);
                if (!win32::PathExists(joinPath(base, name))) {
                    std::string found = findNoCase(base, name);
                    if (found.empty()) {
                        lookup = false;
                    } else {
                        name = found;
                    }
                }
            }
        } else if (component != "." && component != "..") {
            name = windowsName(component);
        }
        base = joinPath(base, name);
    }
    if (trailingSlash && !base.empty() && base.back() != '/') base += '/';
    return base;
}

std::string NativePathText(std::string_view windowsPath) {
    // Through UTF-8: a '\\' byte may be the second byte of a double-byte character.
    std::string path = CodePageToUtf8(windowsPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() >= 2 && path[1] == ':' && isDriveLetter(path[0])) {
        std::string root;
        {
            std::lock_guard<std::mutex> lock(stateMutex());
            root = pathState().driveRoots[static_cast<size_t>(win32::AsciiLower(path[0]) - 'a')];
        }
        const std::string rest = path.substr(2);
        if (root.empty() || root == "/") path = rest.empty() || rest[0] != '/' ? "/" + rest : rest;
        else path = rest.empty() || rest[0] == '/' ? root + rest : root + "/" + rest;
    }
    return Utf8ToCodePage(path);
}

void SetDriveRoot(char driveLetter, std::string_view linuxFolder) {
    if (!isDriveLetter(driveLetter)) return;
    std::string folder(linuxFolder);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::lock_guard<std::mutex> lock(stateMutex());
    pathState().driveRoots[static_cast<size_t>(win32::AsciiLower(driveLetter) - 'a')] = folder;
}

std::string ProgramFolder() {
    std::string exe = executablePath();
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

// The executable's path in Windows form (backslashes), so that code cutting the name at the last
// backslash finds the folder. Every module gives the program's path: libraries are linked into the
// program and keep their files beside it.
DWORD GetModuleFileNameA(HMODULE, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::string path = win32::ToWindowsForm(executablePath());
    if (path.empty()) {
        buffer[0] = '\0';
        SetLastError(win32::ERROR_GEN_FAILURE);
        return 0;
    }
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

namespace {

// Removes the stand-in settings folder of this run at its end.
void removeStandInSettings() {
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(stateMutex());
        folder = pathState().standInSettings;
    }
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

}  // namespace

// Without a trailing '/'. The folder (and its parents) is created when missing, for the user alone.
// A settings folder that others may change is not used: what is read from it could be planted, and
// what is written there could be read or replaced. The run reads and keeps its settings in an empty
// folder of its own instead (its defaults, and nothing kept past its end).
std::string SettingsFolder() {
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(stateMutex());
        folder = pathState().settingsOverride;
    }
    if (folder.empty()) folder = defaultSettingsFolder();
    std::string problem = win32::OwnFolderProblem(folder, S_IWGRP | S_IWOTH);
    std::lock_guard<std::mutex> lock(stateMutex());
    PathState& state = pathState();
    if (problem.empty()) {
        state.refusedSettings.clear();
        state.settingsProblem.clear();
        return folder;
    }
    state.refusedSettings = folder;
    state.settingsProblem = std::move(problem);
    // Made again when it went, and never a folder someone else made at its name since.
    if (state.standInSettings.empty() || !win32::OwnFolderProblem(state.standInSettings, 077).empty()) {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern = (temporary && temporary[0] == '/' ? std::string(temporary) : std::string("/tmp")) + "/procyra-settings-XXXXXX";
        // Without one, a folder that cannot exist: nothing is read or kept.
        if (::mkdtemp(pattern.data()) == nullptr) return "/dev/null/procyra";
        static const bool removedAtExit = std::atexit(removeStandInSettings) == 0;
        (void)removedAtExit;
        state.standInSettings = pattern;
    }
    return state.standInSettings;
}

std::string SettingsFolderProblem() {
    SettingsFolder();
    std::lock_guard<std::mutex> lock(stateMutex());
    const PathState& state = pathState();
    if (state.settingsProblem.empty()) return {};
    return "The settings folder " + state.refusedSettings + " cannot be used: " + state.settingsProblem +
           ". The program runs with its default settings and keeps no setting changed now. Make the folder "
           "yours alone (chmod go-w), or remove it, and start the program again.";
}

void SetSettingsFolder(std::string_view folder) {
    std::string f(folder);
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    std::lock_guard<std::mutex> lock(stateMutex());
    pathState().settingsOverride = f;
}

namespace win32 {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

bool LessNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = AsciiLower(a[i]), y = AsciiLower(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::string OwnFolderProblem(const std::string& folder, mode_t refusedModeBits) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
            ::mkdir(folder.substr(0, slash).c_str(), 0700);
            if (slash == std::string::npos) break;
        }
        if (::lstat(folder.c_str(), &info) != 0) return std::strerror(errno);
    }
    // A link of the user's own leads to the folder checked below; one of another user's, nowhere.
    if (S_ISLNK(info.st_mode) && (info.st_uid != ::getuid() || ::stat(folder.c_str(), &info) != 0)) return "it is not a folder";
    if (!S_ISDIR(info.st_mode)) return "it is not a folder";
    if (info.st_uid != ::getuid()) return "it belongs to another user";
    if ((info.st_mode & refusedModeBits) != 0)
        return (refusedModeBits & 055) != 0 ? "other users may enter it" : "other users may change what is in it";
    return {};
}

bool PathExists(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadWholeFile(const std::string& mappedPath, std::string& text, bool followLink) {
    text.clear();
    const int fd = ::open(mappedPath.c_str(), O_RDONLY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) return false;
    struct stat status {};
    const bool sized = ::fstat(fd, &status) == 0 && status.st_size > 0;
    // A regular file gives fewer bytes than asked only at its end: a read that falls short of the
    // size it had plus one has met the end, and needs no further read to find it (the profile and
    // settings calls read their file on every call).
    const bool shortMeansEnd = sized && S_ISREG(status.st_mode);
    size_t chunk = sized ? static_cast<size_t>(status.st_size) + 1 : 4096;
    for (;;) {
        const size_t had = text.size();
        text.resize(had + chunk);
        const ssize_t got = ::read(fd, text.data() + had, chunk);
        if (got <= 0) {
            text.resize(had);
            if (got < 0 && errno == EINTR) continue;
            break;
        }
        text.resize(had + static_cast<size_t>(got));
        if (shortMeansEnd && static_cast<size_t>(got) < chunk) break;
        chunk = 4096;
    }
    const int kept = errno;
    ::close(fd);
    errno = kept;
    return true;
}

DWORD ErrorFromErrno(int err, const std::string& mappedPath) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return IsFolder(FolderOf(mappedPath)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    default: return ERROR_GEN_FAILURE;
    }
}

void SetLastErrorFromErrno(const std::string& mappedPath) {
    int err = errno;
    SetLastError(ErrorFromErrno(err, mappedPath));
}

std::string FolderOf(const std::string& mappedPath) {
    std::string p = mappedPath;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

std::string NameOf(const std::string& mappedPath) {
    std::string p = mappedPath;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string AbsolutePath(const std::string& mappedPath) {
    std::filesystem::path p(mappedPath);
    if (p.is_relative()) {
        std::error_code ec;
        p = std::filesystem::current_path(ec) / p;
    }
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string ToWindowsForm(std::string_view linuxPath) {
    std::string s = Utf8ToCodePage(linuxPath);
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

DWORD AttributesOf(mode_t mode, const std::string& name) {
    DWORD attributes = S_ISDIR(mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (IsReadOnlyMode(mode)) attributes |= FILE_ATTRIBUTE_READONLY;
    if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

FILETIME FileTimeFromUnix(int64_t seconds, long nanoseconds) {
    // FILETIME counts 100-ns intervals from 1601-01-01; the Unix epoch is 11644473600 s later.
    constexpr int64_t kEpochDifference = 11644473600LL;
    int64_t ticks = (seconds + kEpochDifference) * 10000000LL + nanoseconds / 100;
    if (ticks < 0) ticks = 0;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return ft;
}

DWORD CopyTextOut(const std::string& text, LPSTR buffer, DWORD size) {
    if (buffer && text.size() < size) {
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return static_cast<DWORD>(text.size());
    }
    return static_cast<DWORD>(text.size() + 1);
}

}  // namespace win32
