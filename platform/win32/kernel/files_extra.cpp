// The Win32 file calls beyond files.cpp: free space as clusters, the long-count 16-bit style reads
// and writes, size and times of an open file, full and short path names, the file search over a
// folder list, temporary file names and the system's texts of file errors.
#include "kernel/files_extra_internal.h"
#include "kernel/files_internal.h"
#include "platform/win32/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace win32 {

// Each block becomes one cluster, and the cluster count is cut rather than the cluster enlarged.
// With 4096-byte blocks, 10,000,000 in total and 3,000,000 free, this gives 512-byte sectors, 8 a
// cluster, and at most 0x7FFFFFFF / 4096 = 524287 clusters, so total and free both come out as
// 524287.
DiskGeometry ClassicDiskGeometry(uint64_t blockBytes, uint64_t totalBlocks, uint64_t freeBlocks) {
    constexpr uint64_t kSector = 512;
    constexpr uint64_t kLimit = 0x7FFFFFFFu;  // largest byte count a signed 32-bit product holds
    DiskGeometry g;
    // A zero block size would make bytesPerSector zero, and the divisions below would then divide
    // by zero.
    if (blockBytes == 0) blockBytes = kSector;
    // Keeps one cluster within the limit, so that maxClusters is at least 1 and the casts to DWORD
    // lose nothing.
    blockBytes = std::min<uint64_t>(blockBytes, kLimit);
    g.bytesPerSector = static_cast<DWORD>(std::min(blockBytes, kSector));
    g.sectorsPerCluster = static_cast<DWORD>(std::max<uint64_t>(1, blockBytes / g.bytesPerSector));
    const uint64_t clusterBytes = static_cast<uint64_t>(g.sectorsPerCluster) * g.bytesPerSector;
    const uint64_t maxClusters = kLimit / clusterBytes;
    const uint64_t total = std::min(totalBlocks, maxClusters);
    g.totalClusters = static_cast<DWORD>(total);
    // Compared with the cut total, not with totalBlocks, or a big volume could show more free
    // clusters than it has.
    g.freeClusters = static_cast<DWORD>(std::min(freeBlocks, total));
    return g;
}

}  // namespace win32

namespace {

// Closes a duplicated descriptor at the end of a call.
struct Descriptor {
    // Negative when the duplication failed. The last error is already set then, so callers return
    // FALSE without setting one.
    int fd;
    explicit Descriptor(HFILE file) : fd(win32::DuplicateFileDescriptor(file)) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor a second time, by when the number might belong to
    // another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// A FILETIME counts 100 ns ticks from 1601, a timespec seconds and nanoseconds from 1970.
// 116444736005000000 ticks are 11644473600 whole seconds and 5000000 ticks over, which gives
// tv_sec 0 and tv_nsec 500000000.
timespec UnixTimeFromFileTime(const FILETIME& ft) {
    constexpr int64_t kEpochDifference = 11644473600LL;
    uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    timespec ts{};
    // Subtracted as signed numbers, so that a time before 1970 becomes negative seconds; the
    // nanoseconds come from the tick remainder and stay positive.
    ts.tv_sec = static_cast<time_t>(static_cast<int64_t>(ticks / 10000000ULL) - kEpochDifference);
    ts.tv_nsec = static_cast<long>((ticks % 10000000ULL) * 100);
    return ts;
}

// The colon counts too: a name such as "C:tool" already says where it is and must not be put
// behind a search folder.
bool hasSeparator(const std::string& text) { return text.find_first_of("\\/:") != std::string::npos; }

// Copies a result out, pointing *filePart at its last component (null after a trailing separator).
DWORD copyPathOut(const std::string& text, DWORD size, LPSTR buffer, LPSTR* filePart) {
    DWORD r = win32::CopyTextOut(text, buffer, size);
    if (filePart) {
        *filePart = nullptr;
        // The same test of room as in CopyTextOut: without room nothing was copied, and a pointer
        // into the buffer would point at old content.
        if (buffer && text.size() < size && !text.empty() && text.back() != '\\') {
            size_t slash = text.rfind('\\');
            *filePart = buffer + (slash == std::string::npos ? 0 : slash + 1);
        }
    }
    return r;
}

std::string fullWindowsPath(const std::string& mapped) { return win32::ToWindowsForm(win32::AbsolutePath(mapped)); }

// stat follows links, so a link whose target is missing counts as not there, unlike in PathExists.
bool existsMapped(const std::string& mapped) {
    struct stat st{};
    return !mapped.empty() && ::stat(mapped.c_str(), &st) == 0;
}

// Empty pieces are dropped: "a;;b" gives "a" and "b", and an empty list gives nothing. SearchPathA
// relies on this when it looks at the last character of each listed folder.
std::vector<std::string> split(const std::string& list, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(separator, start);
        if (end == std::string::npos) end = list.size();
        if (end > start) out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

BOOL GetDiskFreeSpaceA(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
                       LPDWORD totalClusters) {
    const std::string mapped = root ? MapWindowsPath(root) : std::string();
    // With no root given, or one that maps to nothing, the volume of the current folder is
    // reported.
    const std::string where = mapped.empty() ? std::string(1, '.') : mapped;
    struct statvfs vfs{};
    if (statvfs(where.c_str(), &vfs) != 0) {
        win32::SetLastErrorFromErrno(where);
        return FALSE;
    }
    // statvfs counts its blocks in units of f_frsize; f_bsize serves only when that is zero.
    uint64_t block = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    // f_bavail leaves out the blocks reserved for privileged users, so free means what an ordinary
    // program can fill.
    win32::DiskGeometry g = win32::ClassicDiskGeometry(block, vfs.f_blocks, vfs.f_bavail);
    if (sectorsPerCluster) *sectorsPerCluster = g.sectorsPerCluster;
    if (bytesPerSector) *bytesPerSector = g.bytesPerSector;
    if (freeClusters) *freeClusters = g.freeClusters;
    if (totalClusters) *totalClusters = g.totalClusters;
    return TRUE;
}

LONG _hread(HFILE file, LPVOID buffer, LONG bytes) {
    // Cast to UINT, a negative count would turn into a huge one.
    if (bytes < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    UINT r = _lread(file, buffer, static_cast<UINT>(bytes));
    // _lread reports failure as HFILE_ERROR in unsigned form, so it is compared in that form and
    // handed back as the signed value.
    return r == static_cast<UINT>(HFILE_ERROR) ? HFILE_ERROR : static_cast<LONG>(r);
}

LONG _hwrite(HFILE file, LPCSTR buffer, LONG bytes) {
    if (bytes < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    UINT r = _lwrite(file, buffer, static_cast<UINT>(bytes));
    return r == static_cast<UINT>(HFILE_ERROR) ? HFILE_ERROR : static_cast<LONG>(r);
}

DWORD GetFileSize(HFILE file, LPDWORD high) {
    int64_t size = FileSize64(file);
    // On failure *high is left untouched, and the last error stays as FileSize64 left it.
    if (size < 0) return INVALID_FILE_SIZE;
    uint64_t u = static_cast<uint64_t>(size);
    // A size of 5 GB, 0x140000000, is split into high 1 and low 0x40000000. A caller that passes
    // null for high gets the low part alone.
    if (high) *high = static_cast<DWORD>(u >> 32);
    // A size whose low part is INVALID_FILE_SIZE is told apart by the last error staying clear.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(u & 0xFFFFFFFFu);
}

BOOL GetFileTime(HFILE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
    Descriptor d(file);
    if (d.fd < 0) return FALSE;
    struct statx sx{};
    // The empty path with AT_EMPTY_PATH makes statx describe the open descriptor itself, so no
    // path is needed.
    if (statx(d.fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        win32::SetLastErrorFromErrno();
        return FALSE;
    }
    // Not every file system records a birth time; the mask tells whether it was filled in, and the
    // last write time stands in when it was not.
    const statx_timestamp& born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    if (creation) *creation = win32::FileTimeFromUnix(born.tv_sec, born.tv_nsec);
    if (lastAccess) *lastAccess = win32::FileTimeFromUnix(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    if (lastWrite) *lastWrite = win32::FileTimeFromUnix(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    return TRUE;
}

// The creation time is accepted and ignored, since futimens can set only the access and write
// times.
BOOL SetFileTime(HFILE file, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
    Descriptor d(file);
    if (d.fd < 0) return FALSE;
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = 0;
    // UTIME_OMIT tells futimens to leave that time as it is, so a null pointer means "unchanged".
    times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
    if (lastAccess) times[0] = UnixTimeFromFileTime(*lastAccess);
    if (lastWrite) times[1] = UnixTimeFromFileTime(*lastWrite);
    if (futimens(d.fd, times) != 0) {
        win32::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string given(name);
    std::string full = fullWindowsPath(MapWindowsPath(given));
    char last = given.back();
    // A trailing separator missing from the absolute form is put back. It also makes copyPathOut
    // report a null file part, as the path then names a folder.
    if ((last == '\\' || last == '/') && full.back() != '\\') full += '\\';
    return copyPathOut(full, size, buffer, filePart);
}

DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size) {
    if (!longPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string given(longPath);  // a copy: the buffers may be the same
    std::string mapped = MapWindowsPath(given);
    if (!existsMapped(mapped)) {
        // ENOENT is passed with the absolute path so that ErrorFromErrno can tell a missing file
        // from a missing folder.
        SetLastError(win32::ErrorFromErrno(ENOENT, win32::AbsolutePath(mapped.empty() ? "." : mapped)));
        return 0;
    }
    // No short name is made up: an existing path is handed back just as it was given.
    return win32::CopyTextOut(given, shortPath, size);
}

DWORD SearchPathA(LPCSTR path, LPCSTR fileName, LPCSTR extension, DWORD size, LPSTR buffer, LPSTR* filePart) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name(fileName);
    size_t lastSeparator = name.find_last_of("\\/:");
    std::string base = lastSeparator == std::string::npos ? name : name.substr(lastSeparator + 1);
    // Only the last component is searched for a dot: "dir.d\tool" with ".exe" becomes
    // "dir.d\tool.exe", while "tool.txt" stays as it is.
    if (extension && *extension && base.find('.') == std::string::npos) name += extension;

    std::vector<std::string> candidates;
    if (hasSeparator(name)) {
        candidates.push_back(name);
    } else {
        std::vector<std::string> folders;
        if (path) {
            folders = split(path, ';');
        } else {
            // Without a list, the program's folder comes first, then the current one, then PATH,
            // which is split at ':' in the Linux manner.
            folders.push_back(ProgramFolder());
            folders.push_back(".");
            if (const char* env = std::getenv("PATH")) {
                for (const std::string& f : split(env, ':')) folders.push_back(f);
            }
        }
        for (const std::string& folder : folders) {
            char end = folder.back();
            candidates.push_back(folder + ((end == '/' || end == '\\') ? "" : "\\") + name);
        }
    }
    // The first candidate that exists wins, so the order of the folders is their precedence.
    for (const std::string& candidate : candidates) {
        std::string mapped = MapWindowsPath(candidate);
        if (existsMapped(mapped)) return copyPathOut(fullWindowsPath(mapped), size, buffer, filePart);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}

std::string PathInFolder(const std::string& folder, const std::string& path) {
    if (path.empty()) return path;
    // A path that starts at a root or names a drive, even "C:name", does not depend on the folder
    // and is returned unchanged.
    const bool whole = path[0] == '/' || path[0] == '\\' || (path.size() >= 2 && path[1] == ':');
    if (whole) return path;
    std::string base = folder;
    if (base.empty()) {
        // The current folder may be longer than MAX_PATH: asked for its size first.
        std::string current(GetCurrentDirectoryA(0, nullptr), '\0');
        // The size asked for includes the terminator, so the text is taken up to its first null.
        // If the folder cannot be had, base stays empty and the path comes back relative.
        if (!current.empty() && GetCurrentDirectoryA(static_cast<DWORD>(current.size()), current.data()) != 0)
            base = current.c_str();
    }
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    return base + path;
}

// A nonzero unique only builds a name: no file is made and none is looked for. With zero, a free
// number is found and an empty file is left under that name. Either way out must have room for
// MAX_PATH bytes.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out) {
    if (!path || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder(path);
    if (folder.empty()) folder = ".";
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    const std::string start = folder + std::string(prefix ? prefix : "").substr(0, 3);
    auto nameOf = [&](UINT number) {
        char hex[16];
        // Only the low 16 bits go into the name: 0x12345 gives "2345", though the caller still
        // gets its whole number back.
        std::snprintf(hex, sizeof hex, "%X", number & 0xFFFFu);
        return start + hex + ".tmp";
    };
    // nameOf(0) has one hex digit; the 4 covers up to three more and the terminator, so a name
    // with any number fits in out.
    if (nameOf(0).size() + 4 >= MAX_PATH) {
        SetLastError(win32::ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    if (unique != 0) {
        win32::CopyTextOut(nameOf(unique), out, MAX_PATH);
        return unique;
    }
    // Numbers from a varying start, so that names made in a row do not meet old files one by one.
    static UINT next = static_cast<UINT>(getpid());
    for (UINT tries = 0; tries < 0xFFFFu; ++tries) {
        UINT number = (next++ & 0xFFFFu);
        // Zero is skipped because as a return value it means failure.
        if (number == 0) continue;
        const std::string name = nameOf(number);
        const std::string mapped = MapWindowsPath(name);
        // The temp folder is shared with other users: the file is its owner's alone.
        int fd = open(mapped.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            win32::CopyTextOut(name, out, MAX_PATH);
            return number;
        }
        // O_EXCL tests and creates in one step, so EEXIST just means the name is taken and the
        // next number is tried. Other errors, such as a missing folder, would come back for each
        // number, so they end the search.
        if (errno != EEXIST) {
            win32::SetLastErrorFromErrno(mapped);
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

// Only system texts are served, into a buffer of the caller's; the source, language and argument
// parameters are ignored.
DWORD FormatMessageA(DWORD flags, const void*, DWORD messageId, DWORD, LPSTR buffer, DWORD size, void*) {
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text;
    switch (messageId) {
    case ERROR_SUCCESS: text = "The operation completed successfully."; break;
    case ERROR_FILE_NOT_FOUND: text = "The system cannot find the file specified."; break;
    case ERROR_PATH_NOT_FOUND: text = "The system cannot find the path specified."; break;
    case win32::ERROR_TOO_MANY_OPEN_FILES: text = "The system cannot open the file."; break;
    case ERROR_ACCESS_DENIED: text = "Access is denied."; break;
    case ERROR_INVALID_HANDLE: text = "The handle is invalid."; break;
    case ERROR_NOT_ENOUGH_MEMORY: text = "Not enough memory resources are available to process this command."; break;
    case ERROR_FILE_EXISTS: text = "The file exists."; break;
    case ERROR_INVALID_PARAMETER: text = "The parameter is incorrect."; break;
    case win32::ERROR_DISK_FULL: text = "There is not enough space on the disk."; break;
    case ERROR_ALREADY_EXISTS: text = "Cannot create a file when that file already exists."; break;
    case win32::ERROR_FILENAME_EXCED_RANGE: text = "The filename or extension is too long."; break;
    case ERROR_STOPPED_ON_SYMLINK: text = "The create operation stopped after reaching a symbolic link."; break;
    default: text = "The operation failed (error " + std::to_string(messageId) + ")."; break;
    }
    text += "\r\n";
    // The terminator needs a byte too: "Access is denied." with its line end is 19 characters and
    // needs a size of at least 20.
    if (text.size() >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return win32::CopyTextOut(text, buffer, size);
}

std::string SystemErrorText(DWORD error) {
    // Starts empty, so that a failed FormatMessageA yields an empty reason.
    char text[512] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text, nullptr);
    std::string reason = text;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    return reason;
}

// The reason brings its own full stop, so none is added here. A null path is shown as an empty
// one.
std::string FileNotMadeText(LPCSTR path, DWORD error) {
    return "The file " + NativePathText(path ? path : "") + " could not be made: " + SystemErrorText(error);
}
