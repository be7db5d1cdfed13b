// FindFirstFile / FindNextFile / FindClose: the folder part of the pattern is mapped like any path,
// the name part (* and ?) is matched without regard to case. The folder is read once, when the
// search starts, and handed out in a stable order: "." and ".." first (as Windows lists them in
// every folder but a root), then the names in case-insensitive order.
#include "kernel/files_internal.h"
#include "kernel/handle_table.h"
#include "platform/win32/files.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"

#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct FindState {
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
};

struct FindTable {
    win32::HandleTable<FindState> searches{win32::HandleKind::Find};
};

std::mutex& findMutex() {
    static std::mutex m;
    return m;
}

FindTable& finds() {
    static FindTable t;
    return t;
}

const win32::ResetRegistration kResetFindFiles([] {
    std::lock_guard<std::mutex> lock(findMutex());
    finds().searches.clear();
});

// '*' any run of characters, '?' exactly one; letters without regard to case.
bool wildMatch(std::string_view name, std::string_view pattern) {
    size_t n = 0, p = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || win32::AsciiLower(pattern[p]) == win32::AsciiLower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Windows' rules on top of the wildcards: "*.*" takes every name, "NAME.*" also takes "NAME"
// without an extension, and a trailing dot ("*.") asks for names without one.
bool matchesPattern(const std::string& name, std::string_view pattern) {
    if (pattern == "*" || pattern == "*.*") return true;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        wildMatch(name, pattern.substr(0, pattern.size() - 2)))
        return true;
    if (pattern.size() >= 2 && pattern.back() == '.' && pattern.find_first_not_of('.') != std::string_view::npos) {
        return name.find('.') == std::string::npos && wildMatch(name, pattern.substr(0, pattern.size() - 1));
    }
    return wildMatch(name, pattern);
}

bool isRootFolder(const std::string& folder) {
    char* real = realpath(folder.c_str(), nullptr);
    if (!real) return false;
    bool root = std::string(real) == "/";
    std::free(real);
    return root;
}

// Fills `data` for one entry; false when the entry is gone (removed since the folder was read).
bool fillFindData(const std::string& folder, const std::string& name, WIN32_FIND_DATAA* data) {
    std::string path = (folder == "/" ? std::string() : folder) + "/" + name;
    struct statx sx{};
    unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (statx(AT_FDCWD, path.c_str(), 0, mask, &sx) != 0 &&
        statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &sx) != 0)  // a dangling link
        return false;
    *data = WIN32_FIND_DATAA{};
    data->dwFileAttributes = win32::AttributesOf(sx.stx_mode, name);
    const statx_timestamp& born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    data->ftCreationTime = win32::FileTimeFromUnix(born.tv_sec, born.tv_nsec);
    data->ftLastAccessTime = win32::FileTimeFromUnix(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    data->ftLastWriteTime = win32::FileTimeFromUnix(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    if (!S_ISDIR(sx.stx_mode)) {
        data->nFileSizeHigh = static_cast<DWORD>(sx.stx_size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(sx.stx_size & 0xFFFFFFFFu);
    }
    bytes::store_text(data->cFileName, 0, MAX_PATH, Utf8ToCodePage(name));
    return true;
}

// Hands out the next entry that still exists; false at the end.
bool nextEntry(FindState& state, WIN32_FIND_DATAA* data) {
    while (state.next < state.names.size()) {
        const std::string& name = state.names[state.next++];
        if (fillFindData(state.folder, name, data)) return true;
    }
    return false;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string p(pattern);
    std::replace(p.begin(), p.end(), '\\', '/');
    std::string folderPart, namePart;
    size_t slash = p.rfind('/');
    if (slash != std::string::npos) {
        folderPart = slash == 0 ? std::string("/") : p.substr(0, slash);
        if (folderPart.size() == 2 && folderPart[1] == ':') folderPart += '/';
        namePart = p.substr(slash + 1);
    } else if (p.size() >= 2 && p[1] == ':') {
        folderPart = p.substr(0, 2) + "/";
        namePart = p.substr(2);
    } else {
        namePart = p;
    }
    if (namePart.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    auto state = std::make_unique<FindState>();
    state->folder = folderPart.empty() ? std::string() : MapWindowsPath(folderPart);
    if (state->folder.empty()) state->folder.push_back('.');
    if (state->folder.size() > 1 && state->folder.back() == '/') state->folder.pop_back();
    DIR* dir = opendir(state->folder.c_str());
    if (!dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bool root = isRootFolder(state->folder);
    std::vector<std::string> dots, names;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        // The program sees and matches the name in its code page.
        const std::string shown = Utf8ToCodePage(name);
        if (shown.size() >= static_cast<size_t>(MAX_PATH)) continue;  // cannot be handed out whole
        if (!matchesPattern(shown, namePart)) continue;
        if (name == "." || name == "..") {
            if (!root) dots.push_back(name);
        } else {
            names.push_back(name);
        }
    }
    closedir(dir);
    std::sort(dots.begin(), dots.end());
    std::sort(names.begin(), names.end(), win32::LessNoCase);
    state->names = std::move(dots);
    state->names.insert(state->names.end(), names.begin(), names.end());

    if (!nextEntry(*state, data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard<std::mutex> lock(findMutex());
    HANDLE h = finds().searches.add(std::move(state));
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data) {
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(findMutex());
    FindState* state = finds().searches.get(find);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!nextEntry(*state, data)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    std::lock_guard<std::mutex> lock(findMutex());
    if (!finds().searches.remove(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
