// The 16-bit style file calls (_lopen ... OpenFile) over a table of open files, and the Win32
// file-system calls (folders, delete, move, copy, attributes, free space, atomic writes).
// An HFILE is a small number (5 upward, wrapping below 32768, never one that is open) so a closed or
// made-up number is refused. Every replacement of a file goes through a temporary file in the
// target's folder (for a batch of writes, in a hidden folder inside it) renamed over it: on disk a
// target is always the old file or the new one, whole.
#include "kernel/files_internal.h"
#include "platform/win32/files.h"
#include "platform/win32/test_reset.h"

#include "platform/win32/bytes.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr HFILE kFirstFile = 5;      // below it DOS kept its standard devices
constexpr HFILE kLastFile = 32767;   // callers may keep an HFILE in 16 bits

struct OpenedFile {
    int fd = -1;
    bool canRead = false;
    bool canWrite = false;
    // A replacing file (CreateReplacingFile): its temporary name and the target it is to replace.
    // The temporary file goes with the handle unless a commit placed it.
    std::string temp;
    std::string target;
    NewFileAccess access = NewFileAccess::Shared;
    ~OpenedFile() {
        if (fd >= 0) ::close(fd);
        if (!temp.empty()) ::unlink(temp.c_str());
    }
};

struct FileTable {
    std::map<HFILE, std::shared_ptr<OpenedFile>> open;
    HFILE next = kFirstFile;
};

std::mutex& tableMutex() {
    static std::mutex m;
    return m;
}

FileTable& table() {
    static FileTable t;
    return t;
}

const win32::ResetRegistration kResetFiles([] {
    std::lock_guard<std::mutex> lock(tableMutex());
    table() = FileTable{};
});

// Issues the next free number after the last one issued, so a just-closed number is not reused
// at once and a double close is refused.
HFILE addFile(std::shared_ptr<OpenedFile> file) {
    std::lock_guard<std::mutex> lock(tableMutex());
    FileTable& t = table();
    for (int tries = 0; tries <= kLastFile - kFirstFile; ++tries) {
        HFILE h = t.next;
        t.next = (t.next >= kLastFile) ? kFirstFile : t.next + 1;
        if (!t.open.count(h)) {
            t.open.emplace(h, std::move(file));
            return h;
        }
    }
    SetLastError(win32::ERROR_TOO_MANY_OPEN_FILES);
    return HFILE_ERROR;
}

// The open file behind an HFILE; it stays usable for this call even if another thread closes it.
std::shared_ptr<OpenedFile> findFile(HFILE h) {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = table().open.find(h);
    if (it == table().open.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

bool statPath(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

bool isDirectory(const std::string& path) {
    struct stat st{};
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

enum class Access { Read, Write, ReadWrite };

Access accessOf(int mode) {
    switch (mode & 3) {
    case OF_WRITE: return Access::Write;
    case OF_READWRITE: return Access::ReadWrite;
    default: return Access::Read;
    }
}

// Makes or empties the plain file `mapped` for reading and writing, new files with `mode` (less the
// creation mask). A symbolic link at the name is refused, never followed (ERROR_STOPPED_ON_SYMLINK):
// a name worked out from a received file must not lead a write to a file elsewhere. Anything else
// that is not a plain file is refused with ERROR_ACCESS_DENIED. The descriptor, or -1 (last error
// set).
int createPlainFile(const std::string& mapped, mode_t mode) {
    const int fd = ::open(mapped.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        struct stat link{};
        if (errno == ELOOP && lstat(mapped.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            SetLastError(ERROR_STOPPED_ON_SYMLINK);
        else
            win32::SetLastErrorFromErrno(mapped);
        return -1;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    // A file just made is empty already: emptying it again would leave the file system to write all
    // of it to disk when it is closed (as it does for a file truncated to nothing and rewritten),
    // which a work file removed on closing never needs.
    if (st.st_size != 0 && ftruncate(fd, 0) != 0) {
        win32::SetLastErrorFromErrno(mapped);
        ::close(fd);
        return -1;
    }
    return fd;
}

// Opens a mapped path; `create` makes or empties the file. Last error set on failure.
HFILE openMapped(const std::string& mapped, Access access, bool create, bool readOnlyAttribute) {
    if (mapped.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return HFILE_ERROR;
    }
    struct stat st{};
    // What is made is the entry itself, never what a link there points to.
    bool existed = create ? lstat(mapped.c_str(), &st) == 0 : statPath(mapped, st);
    if (existed && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    bool writing = create || access != Access::Read;
    if (existed && writing && !S_ISLNK(st.st_mode) && win32::IsReadOnlyMode(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    int fd = -1;
    if (create) {
        access = Access::ReadWrite;
        fd = createPlainFile(mapped, readOnlyAttribute ? 0444 : 0666);
        if (fd < 0) return HFILE_ERROR;
    } else {
        int flags = O_CLOEXEC | (access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR);
        fd = ::open(mapped.c_str(), flags);
        if (fd < 0) {
            win32::SetLastErrorFromErrno(mapped);
            return HFILE_ERROR;
        }
    }
    if (create && readOnlyAttribute && existed) {
        struct stat now{};
        if (fstat(fd, &now) == 0) fchmod(fd, now.st_mode & ~static_cast<mode_t>(0222));
    }
    auto file = std::make_shared<OpenedFile>();
    file->fd = fd;
    file->canRead = access != Access::Write;
    file->canWrite = access != Access::Read;
    return addFile(std::move(file));
}

bool writeAll(int fd, const void* data, size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        ssize_t n = ::write(fd, p, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

// A write of the open batch: its content waits in `temp` until the commit renames it over `target`.
struct PendingWrite {
    std::string temp;
    std::string target;
    std::string folder;
};

// The batch of the calling thread (one save runs on one thread). Its temporary files wait in a hidden
// folder of their own inside each target folder, so the target folder does not fill with them (each
// new name there is looked up in the folder's listing).
struct FileBatch {
    bool open = false;
    std::vector<PendingWrite> pending;
    std::vector<std::pair<std::string, std::string>> staging;  // target folder, its waiting folder
};

FileBatch& fileBatch() {
    thread_local FileBatch batch;
    return batch;
}

// Deletes the temporary files from `from` on and the batch's waiting folders, and closes the batch.
void discardBatch(FileBatch& batch, size_t from) {
    for (size_t i = from; i < batch.pending.size(); ++i) ::unlink(batch.pending[i].temp.c_str());
    for (const auto& s : batch.staging) ::rmdir(s.second.c_str());
    batch = FileBatch{};
}

const win32::ResetRegistration kResetFileBatch([] { discardBatch(fileBatch(), 0); });

// Brings every pending temporary file to disk: one syncfs per file system holding them, or a flush
// of each file where the kernel cannot sync a file system whole. On failure `error` and `failedPath`
// tell which.
bool flushPending(const std::vector<PendingWrite>& writes, int& error, std::string& failedPath) {
    std::vector<dev_t> synced;
    for (const PendingWrite& w : writes) {
        int fd = ::open(w.temp.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st{};
        bool ok = fd >= 0 && fstat(fd, &st) == 0;
        if (ok && std::find(synced.begin(), synced.end(), st.st_dev) == synced.end()) {
            if (syncfs(fd) == 0)
                synced.push_back(st.st_dev);
            else
                ok = errno == ENOSYS && fsync(fd) == 0;
        }
        int savedErrno = errno;
        if (fd >= 0) ::close(fd);
        if (!ok) {
            error = savedErrno;
            failedPath = w.target;
            return false;
        }
    }
    return true;
}

// The writing process's id, a dash and eight random letters and digits: a temporary name unlikely
// to be taken, and one that tells whose it is once its writer is gone.
std::string randomSuffix() {
    thread_local std::mt19937 random{std::random_device{}()};
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix = std::to_string(getpid()) + "-";
    for (int i = 0; i < 8; ++i) suffix += kChars[random() % (sizeof kChars - 1)];
    return suffix;
}

// The id of the process that made a hidden temporary name ("." ... "." pid "-" eight letters and
// digits ".tmp"), or 0 when the name is not one.
pid_t temporaryOwner(const std::string& name) {
    constexpr size_t kTail = 1 + 8 + 4;  // "-", the letters and digits, ".tmp"
    if (name.size() < 2 + kTail || name[0] != '.' || name.compare(name.size() - 4, 4, ".tmp") != 0) return 0;
    const size_t dash = name.size() - kTail;
    if (name[dash] != '-') return 0;
    for (size_t i = dash + 1; i < dash + 9; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
    size_t start = dash;
    while (start > 1 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
    if (start == dash || name[start - 1] != '.' || dash - start > 9) return 0;
    return static_cast<pid_t>(std::atol(name.substr(start, dash - start).c_str()));
}

void removeTree(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// Temporary files and staging folders that a save left behind when its process was ended before
// it could place or remove them: removed from a folder the first time this process saves into it.
void sweepLeftTemporaries(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!swept.insert(folder).second) return;
    }
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = temporaryOwner(entry->d_name);
        if (owner > 0 && owner != getpid() && ::kill(owner, 0) != 0 && errno == ESRCH) left.push_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : left) removeTree((folder == "/" ? std::string() : folder) + "/" + name);
}

// A replacement takes over the permissions and, where allowed, the owner of the file it replaces;
// a file for its owner alone (one that holds passwords) stays its owner's alone whatever mode the
// file it replaces had.
void keepModeAndOwner(int fd, const struct stat& old, NewFileAccess access) {
    fchmod(fd, access == NewFileAccess::OwnerOnly ? 0600 : old.st_mode & 07777);
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only root may give a file away; the caller's own file keeps the caller as owner.
    }
}

// A new, empty file in `folder` with a hidden name derived from `name`, created with `mode` (less the
// process's file-creation mask); -1 with errno on failure. A temporary file that will take over
// another file's permissions starts as its owner's alone, so that no one else can read it meanwhile.
int createTemporary(const std::string& folder, const std::string& name, std::string& tempPath, mode_t mode = 0666) {
    sweepLeftTemporaries(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = (folder == "/" ? std::string() : folder) + "/." + name + "." + randomSuffix() + ".tmp";
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The folder where the open batch keeps its new files for `folder`, made on first use; empty with
// errno set when it cannot be made.
std::string stagingFolder(FileBatch& batch, const std::string& folder) {
    for (const auto& s : batch.staging)
        if (s.first == folder) return s.second;
    sweepLeftTemporaries(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = (folder == "/" ? std::string() : folder) + "/.save." + randomSuffix() + ".tmp";
        if (::mkdir(path.c_str(), 0700) == 0) {
            batch.staging.emplace_back(folder, path);
            return path;
        }
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
}

// Renames without replacing an existing target (EEXIST when there is one).
int renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // The file system cannot refuse a replacement in one step: a hard link can, for files.
    struct stat st{};
    if (lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (link(from.c_str(), to.c_str()) != 0) return -1;
        return ::unlink(from.c_str());
    }
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

// Copies the file `from` into a temporary file beside `to` (same permissions and times) and renames
// it into place, replacing an existing `to` only when `replace`. Last error set on failure.
bool copyThroughTemporary(const std::string& from, const std::string& to, bool replace) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        win32::SetLastErrorFromErrno(from);
        return false;
    }
    struct stat st{};
    fstat(in, &st);
    std::string folder = win32::FolderOf(to);
    std::string temp;
    int out = createTemporary(folder, win32::NameOf(to), temp, 0600);
    if (out < 0) {
        win32::SetLastErrorFromErrno(to);
        ::close(in);
        return false;
    }
    bool ok = true;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!writeAll(out, buffer.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    if (ok) {
        fchmod(out, st.st_mode & 07777);
        timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
        ok = fsync(out) == 0;
    }
    int savedErrno = errno;
    ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok) {
        int r = replace ? ::rename(temp.c_str(), to.c_str()) : renameNoReplace(temp, to);
        if (r != 0) {
            ok = false;
            savedErrno = errno;
        }
    }
    if (!ok) {
        ::unlink(temp.c_str());
        SetLastError(savedErrno == EEXIST ? ERROR_FILE_EXISTS : win32::ErrorFromErrno(savedErrno, to));
        return false;
    }
    syncFolder(folder);
    return true;
}

// The last component of a Windows path as given, without Windows' trailing dots and blanks.
std::string givenName(const char* windowsPath) {
    std::string p(windowsPath);
    for (char& c : p)
        if (c == '\\') c = '/';
    while (!p.empty() && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    if (name.size() >= 2 && name[1] == ':') name = name.substr(2);
    if (name.find_first_not_of('.') != std::string::npos) {
        size_t end = name.find_last_not_of(". ");
        name = name.substr(0, end + 1);
    }
    return name;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// MoveFileA and MoveFileExA. A target that is the source under another case renames it to the
// case given; a move to another file system copies the file and removes the source.
BOOL moveFile(LPCSTR from, LPCSTR to, bool replace) {
    if (!from || !to) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string source = MapWindowsPath(from);
    std::string target = MapWindowsPath(to);
    struct stat sourceStat{};
    if (lstat(source.c_str(), &sourceStat) != 0) {
        win32::SetLastErrorFromErrno(source);
        return FALSE;
    }
    struct stat targetStat{};
    if (lstat(target.c_str(), &targetStat) == 0) {
        if (sameFile(sourceStat, targetStat)) {
            std::string wanted = win32::FolderOf(target) + "/" + givenName(to);
            if (wanted == source || win32::NameOf(wanted) == win32::NameOf(source)) return TRUE;
            if (::rename(source.c_str(), wanted.c_str()) != 0) {
                win32::SetLastErrorFromErrno(wanted);
                return FALSE;
            }
            return TRUE;
        }
        if (!replace) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(targetStat.st_mode) || win32::IsReadOnlyMode(targetStat.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    int r = replace ? ::rename(source.c_str(), target.c_str()) : renameNoReplace(source, target);
    if (r == 0) return TRUE;
    if (errno == EXDEV && !S_ISDIR(sourceStat.st_mode)) {
        if (!copyThroughTemporary(source, target, replace)) {
            if (GetLastError() == ERROR_FILE_EXISTS) SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        ::unlink(source.c_str());
        return TRUE;
    }
    if (errno == EEXIST) {
        SetLastError(ERROR_ALREADY_EXISTS);
    } else {
        win32::SetLastErrorFromErrno(errno == ENOENT ? target : source);
    }
    return FALSE;
}

void fillOpenRecord(OFSTRUCT* record, const std::string& windowsPath) {
    record->cBytes = static_cast<BYTE>(sizeof(OFSTRUCT));
    record->fFixedDisk = 1;
    record->nErrCode = 0;
    // A path that does not fit is not recorded at all: a cut one could name another file on reopen.
    std::string_view recorded = windowsPath.size() < OFS_MAXPATHNAME ? std::string_view(windowsPath) : "";
    bytes::store_text(record->szPathName, 0, OFS_MAXPATHNAME, recorded);
}

HFILE failOpen(OFSTRUCT* record) {
    record->nErrCode = static_cast<WORD>(GetLastError());
    return HFILE_ERROR;
}

BOOL deleteMapped(const std::string& mapped) {
    struct stat st{};
    if (lstat(mapped.c_str(), &st) != 0) {
        win32::SetLastErrorFromErrno(mapped);
        return FALSE;
    }
    if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && win32::IsReadOnlyMode(st.st_mode))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(mapped.c_str()) != 0) {
        win32::SetLastErrorFromErrno(mapped);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HFILE _lopen(LPCSTR path, int mode) {
    if (!path || (mode & 3) == 3) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    return openMapped(MapWindowsPath(path), accessOf(mode), false, false);
}

HFILE _lcreat(LPCSTR path, int attributes) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    return openMapped(MapWindowsPath(path), Access::ReadWrite, true,
                      (static_cast<DWORD>(attributes) & FILE_ATTRIBUTE_READONLY) != 0);
}

int CreateFileDescriptor(LPCSTR path, NewFileAccess access) {
    const std::string mapped = path ? MapWindowsPath(path) : std::string();
    if (mapped.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return createPlainFile(mapped, access == NewFileAccess::OwnerOnly ? 0600 : 0666);
}

std::FILE* CreatePlainFileStream(LPCSTR path, const char* mode, NewFileAccess access) {
    const int fd = CreateFileDescriptor(path, access);
    if (fd < 0) return nullptr;
    std::FILE* stream = fdopen(fd, mode ? mode : "wb");
    if (!stream) {
        win32::SetLastErrorFromErrno();
        ::close(fd);
    }
    return stream;
}

UINT _lread(HFILE file, LPVOID buffer, UINT bytes) {
    constexpr UINT kError = static_cast<UINT>(HFILE_ERROR);
    auto f = findFile(file);
    if (!f) return kError;
    if (!f->canRead) {
        SetLastError(ERROR_ACCESS_DENIED);
        return kError;
    }
    if (bytes > 0 && !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kError;
    }
    char* p = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < bytes) {
        ssize_t n = ::read(f->fd, p + done, bytes - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            win32::SetLastErrorFromErrno();
            return kError;
        }
        if (n == 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}

// Writing zero bytes sets the file's end at the current position (shortening or extending it),
// as the DOS write call did.
UINT _lwrite(HFILE file, LPCVOID buffer, UINT bytes) {
    constexpr UINT kError = static_cast<UINT>(HFILE_ERROR);
    auto f = findFile(file);
    if (!f) return kError;
    if (!f->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return kError;
    }
    if (bytes == 0) {
        off_t pos = lseek(f->fd, 0, SEEK_CUR);
        if (pos < 0 || ftruncate(f->fd, pos) != 0) {
            win32::SetLastErrorFromErrno();
            return kError;
        }
        return 0;
    }
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kError;
    }
    const char* p = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < bytes) {
        ssize_t n = ::write(f->fd, p + done, bytes - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            win32::SetLastErrorFromErrno();
            // A short count tells the caller the disk is full; nothing written is an error.
            return done > 0 ? done : kError;
        }
        done += static_cast<UINT>(n);
    }
    return done;
}

int64_t FileSeek64(HFILE file, int64_t offset, int origin) {
    auto f = findFile(file);
    if (!f) return -1;
    int whence = origin == FILE_BEGIN     ? SEEK_SET
                 : origin == FILE_CURRENT ? SEEK_CUR
                 : origin == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    off_t base = 0;
    if (whence == SEEK_CUR) {
        base = lseek(f->fd, 0, SEEK_CUR);
    } else if (whence == SEEK_END) {
        struct stat st{};
        base = fstat(f->fd, &st) == 0 ? st.st_size : -1;
    }
    if (base < 0) {
        win32::SetLastErrorFromErrno();
        return -1;
    }
    if ((offset > 0 && base > INT64_MAX - offset)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    int64_t target = static_cast<int64_t>(base) + offset;
    if (target < 0) {
        SetLastError(win32::ERROR_NEGATIVE_SEEK);
        return -1;
    }
    off_t r = lseek(f->fd, static_cast<off_t>(target), SEEK_SET);
    if (r < 0) {
        win32::SetLastErrorFromErrno();
        return -1;
    }
    return r;
}

// A position past 2 GB cannot be told in a LONG: the seek is refused and the position kept.
LONG _llseek(HFILE file, LONG offset, int origin) {
    auto f = findFile(file);
    if (!f) return -1;
    off_t old = lseek(f->fd, 0, SEEK_CUR);
    int64_t r = FileSeek64(file, offset, origin);
    if (r < 0) return -1;
    if (r > INT32_MAX) {
        lseek(f->fd, old, SEEK_SET);
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return static_cast<LONG>(r);
}

int64_t FileSize64(HFILE file) {
    auto f = findFile(file);
    if (!f) return -1;
    struct stat st{};
    if (fstat(f->fd, &st) != 0) {
        win32::SetLastErrorFromErrno();
        return -1;
    }
    return st.st_size;
}

BOOL FlushFile(HFILE file) {
    auto f = findFile(file);
    if (!f) return FALSE;
    if (fsync(f->fd) != 0) {
        win32::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

// A descriptor for the file calls of files_extra.cpp (file size and times) that need one.
int win32::DuplicateFileDescriptor(HFILE file) {
    auto f = findFile(file);
    if (!f) return -1;
    int fd = ::dup(f->fd);
    if (fd < 0) win32::SetLastErrorFromErrno();
    return fd;
}

HFILE _lclose(HFILE file) {
    std::shared_ptr<OpenedFile> f;
    {
        std::lock_guard<std::mutex> lock(tableMutex());
        auto it = table().open.find(file);
        if (it == table().open.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return HFILE_ERROR;
        }
        f = std::move(it->second);
        table().open.erase(it);
    }
    return 0;  // the descriptor closes when the last call still using it returns
}

// szPathName receives the full path in Windows form (the Linux path with backslashes), which maps
// back to the same file; a path too long for the record leaves it empty. OF_EXIST and OF_DELETE
// return 1 (never an open file's number: those start at 5), OF_PARSE returns 0. OF_CREATE opens
// read-write. Share modes, OF_PROMPT and OF_VERIFY are not emulated.
HFILE OpenFile(LPCSTR path, OFSTRUCT* reopen, UINT style) {
    if (!reopen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    std::string source = (style & OF_REOPEN) ? bytes::load_text(reopen->szPathName, 0, OFS_MAXPATHNAME)
                                             : std::string(path ? path : "");
    if (source.empty()) {
        fillOpenRecord(reopen, "");
        SetLastError(ERROR_FILE_NOT_FOUND);
        return failOpen(reopen);
    }
    std::string mapped = MapWindowsPath(source);
    std::string full = win32::AbsolutePath(mapped);
    fillOpenRecord(reopen, win32::ToWindowsForm(full));

    if (style & OF_PARSE) return 0;
    if (style & OF_DELETE) return deleteMapped(full) ? 1 : failOpen(reopen);

    bool create = (style & OF_CREATE) != 0;
    HFILE h = openMapped(full, accessOf(static_cast<int>(style)), create, false);
    if (h == HFILE_ERROR) return failOpen(reopen);
    if (style & OF_EXIST) {
        _lclose(h);
        return 1;
    }
    return h;
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string mapped = MapWindowsPath(path);
    if (chdir(mapped.c_str()) != 0) {
        win32::SetLastErrorFromErrno(mapped);
        return FALSE;
    }
    return TRUE;
}

// The current directory in Windows form (backslashes), which MapWindowsPath takes back unchanged.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::vector<char> cwd(PATH_MAX);
    while (!getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE) {
            win32::SetLastErrorFromErrno();
            return 0;
        }
        cwd.resize(cwd.size() * 2);
    }
    return win32::CopyTextOut(win32::ToWindowsForm(cwd.data()), buffer, size);
}

BOOL CreateDirectoryA(LPCSTR path, void*) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string mapped = MapWindowsPath(path);
    // The program's folders hold organisations and their passwords: their owner's alone.
    if (mkdir(mapped.c_str(), 0700) != 0) {
        win32::SetLastErrorFromErrno(mapped);
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string mapped = MapWindowsPath(path);
    if (rmdir(mapped.c_str()) != 0) {
        win32::SetLastErrorFromErrno(mapped);
        if (errno == EEXIST) SetLastError(win32::ERROR_DIR_NOT_EMPTY);
        return FALSE;
    }
    return TRUE;
}

// A read-only file is refused with ERROR_ACCESS_DENIED, as Windows refuses it.
BOOL DeleteFileA(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return deleteMapped(MapWindowsPath(path));
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) { return moveFile(from, to, false); }

// With MOVEFILE_REPLACE_EXISTING the target is replaced in one rename; a read-only target or a
// folder is refused. Other flags are ignored.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    return moveFile(from, to, (flags & MOVEFILE_REPLACE_EXISTING) != 0);
}

// The copy is written beside the target and renamed into place; it keeps the source's permissions
// (so its read-only attribute) and times, as Windows copies attributes and the write time.
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
    if (!from || !to) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string source = MapWindowsPath(from);
    std::string target = MapWindowsPath(to);
    struct stat sourceStat{};
    if (!statPath(source, sourceStat)) {
        win32::SetLastErrorFromErrno(source);
        return FALSE;
    }
    if (S_ISDIR(sourceStat.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat targetStat{};
    if (statPath(target, targetStat)) {
        if (failIfExists) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        if (sameFile(sourceStat, targetStat)) {
            SetLastError(win32::ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        if (S_ISDIR(targetStat.st_mode) || win32::IsReadOnlyMode(targetStat.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    return copyThroughTemporary(source, target, !failIfExists) ? TRUE : FALSE;
}

// $TMPDIR when it names a folder, else /tmp; Windows form with a trailing backslash.
DWORD GetTempPathA(DWORD size, LPSTR buffer) {
    std::string folder = "/tmp";
    if (const char* t = std::getenv("TMPDIR"); t && t[0] == '/' && isDirectory(t)) folder = t;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.back() != '/') folder += '/';
    return win32::CopyTextOut(win32::ToWindowsForm(folder), buffer, size);
}

DWORD GetFileAttributesA(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string mapped = MapWindowsPath(path);
    struct stat st{};
    if (!statPath(mapped, st)) {
        win32::SetLastErrorFromErrno(mapped);
        return INVALID_FILE_ATTRIBUTES;
    }
    return win32::AttributesOf(st.st_mode, win32::NameOf(mapped));
}

// Only READONLY changes anything: set, it clears every write bit; cleared, it gives the owner
// write permission back. HIDDEN, SYSTEM and ARCHIVE have no Linux counterpart and are ignored.
// A link at the path is the entry whose attributes are set, as it is on the system these calls come
// from: it has no permission bits of its own here, and the file it leads to (one of the user's, when
// the link was planted in a received folder) is left as it is.
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string mapped = MapWindowsPath(path);
    struct stat st{};
    if (::lstat(mapped.c_str(), &st) != 0) {
        win32::SetLastErrorFromErrno(mapped);
        return FALSE;
    }
    if (S_ISLNK(st.st_mode)) {
        if (!statPath(mapped, st)) {
            win32::SetLastErrorFromErrno(mapped);
            return FALSE;
        }
        return TRUE;
    }
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        mode &= ~static_cast<mode_t>(0222);
    } else if (win32::IsReadOnlyMode(mode)) {
        mode |= S_IWUSR;
    }
    if (mode != (st.st_mode & 07777) && chmod(mapped.c_str(), mode) != 0) {
        win32::SetLastErrorFromErrno(mapped);
        return FALSE;
    }
    return TRUE;
}

// A null path asks about the current directory's volume.
BOOL GetDiskFreeSpaceExA(LPCSTR path, uint64_t* freeToCaller, uint64_t* total, uint64_t* totalFree) {
    std::string mapped = path ? MapWindowsPath(path) : std::string(".");
    if (mapped.empty()) mapped = ".";
    struct statvfs vfs{};
    if (statvfs(mapped.c_str(), &vfs) != 0) {
        win32::SetLastErrorFromErrno(mapped);
        return FALSE;
    }
    uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    if (freeToCaller) *freeToCaller = static_cast<uint64_t>(vfs.f_bavail) * unit;
    if (total) *total = static_cast<uint64_t>(vfs.f_blocks) * unit;
    if (totalFree) *totalFree = static_cast<uint64_t>(vfs.f_bfree) * unit;
    return TRUE;
}

namespace {

// The new file gets the old one's permissions and owner. A read-only target or a folder is refused.
BOOL writeMappedAtomically(const std::string& target, const void* data, size_t bytes, NewFileAccess access) {
    if (target.empty() || (!data && bytes > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat old{};
    bool existed = statPath(target, old);
    // A file for its owner alone takes over nothing of what a link at its name leads to: the link
    // is replaced by the file.
    if (struct stat link {}; existed && access == NewFileAccess::OwnerOnly && ::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        existed = false;
    if (existed && (S_ISDIR(old.st_mode) || win32::IsReadOnlyMode(old.st_mode))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::string folder = win32::FolderOf(target);
    if (!isDirectory(folder)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    FileBatch& batch = fileBatch();
    std::string temp;
    const std::string tempFolder = batch.open ? stagingFolder(batch, folder) : folder;
    const mode_t mode = existed || access == NewFileAccess::OwnerOnly ? 0600 : 0666;
    int fd = tempFolder.empty() ? -1 : createTemporary(tempFolder, win32::NameOf(target), temp, mode);
    if (fd < 0) {
        win32::SetLastErrorFromErrno(target);
        return FALSE;
    }
    bool ok = writeAll(fd, data, bytes);
    if (ok && existed) keepModeAndOwner(fd, old, access);
    // In a batch the commit brings every file to disk at once.
    if (ok && !batch.open) ok = fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && batch.open) {
        batch.pending.push_back({temp, target, folder});
        return TRUE;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        SetLastError(win32::ErrorFromErrno(savedErrno, target));
        return FALSE;
    }
    syncFolder(folder);
    return TRUE;
}

}  // namespace

BOOL WriteFileAtomically(LPCSTR path, const void* data, size_t bytes, NewFileAccess access) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return writeMappedAtomically(MapWindowsPath(path), data, bytes, access);
}

BOOL WriteNativeFileAtomically(const std::string& path, const void* data, size_t bytes, NewFileAccess access) {
    return writeMappedAtomically(path, data, bytes, access);
}

HFILE CreateReplacingFile(LPCSTR path, NewFileAccess access) {
    std::string target = path ? MapWindowsPath(path) : std::string();
    if (target.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    struct stat old{};
    if (statPath(target, old) && (S_ISDIR(old.st_mode) || win32::IsReadOnlyMode(old.st_mode))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    const std::string folder = win32::FolderOf(target);
    if (!isDirectory(folder)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return HFILE_ERROR;
    }
    auto file = std::make_shared<OpenedFile>();
    file->fd = createTemporary(folder, win32::NameOf(target), file->temp, access == NewFileAccess::OwnerOnly ? 0600 : 0666);
    if (file->fd < 0) {
        file->temp.clear();
        win32::SetLastErrorFromErrno(target);
        return HFILE_ERROR;
    }
    file->canRead = true;
    file->canWrite = true;
    file->target = target;
    file->access = access;
    return addFile(std::move(file));
}

BOOL CommitReplacingFile(HFILE handle) {
    std::shared_ptr<OpenedFile> f;
    {
        std::lock_guard<std::mutex> lock(tableMutex());
        auto it = table().open.find(handle);
        if (it == table().open.end() || it->second->temp.empty()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        f = std::move(it->second);
        table().open.erase(it);
    }
    struct stat old{};
    if (statPath(f->target, old)) keepModeAndOwner(f->fd, old, f->access);
    bool ok = fsync(f->fd) == 0;
    int savedErrno = errno;
    if (::close(f->fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    f->fd = -1;
    if (ok && ::rename(f->temp.c_str(), f->target.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        SetLastError(win32::ErrorFromErrno(savedErrno, f->target));
        return FALSE;  // the temporary file goes with `f`
    }
    f->temp.clear();
    syncFolder(win32::FolderOf(f->target));
    return TRUE;
}

int CreateFreshNativeFile(const std::string& target, NewFileAccess access, std::string& path) {
    path.clear();
    if (target.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    const std::string folder = win32::FolderOf(target);
    if (!isDirectory(folder)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return -1;
    }
    const int fd = createTemporary(folder, win32::NameOf(target), path, access == NewFileAccess::OwnerOnly ? 0600 : 0666);
    if (fd < 0) {
        path.clear();
        win32::SetLastErrorFromErrno(target);
    }
    return fd;
}

BOOL PlaceFreshNativeFile(int descriptor, const std::string& path, const std::string& target) {
    if (descriptor < 0 || path.empty() || target.empty()) {
        if (descriptor >= 0) ::close(descriptor);
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The name must still lead to the file made for it, not to whatever took its place.
    struct stat held{}, named{};
    const bool ours = fstat(descriptor, &held) == 0 && lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) && sameFile(held, named);
    bool ok = ours;
    int savedErrno = ok ? 0 : EACCES;
    if (ok && fsync(descriptor) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (::close(descriptor) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(path.c_str(), target.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        if (ours) ::unlink(path.c_str());
        SetLastError(win32::ErrorFromErrno(savedErrno, target));
        return FALSE;
    }
    syncFolder(win32::FolderOf(target));
    return TRUE;
}

void DiscardFreshNativeFile(int descriptor, const std::string& path) {
    if (descriptor < 0) return;
    struct stat held{}, named{};
    // Only the file made for the name is removed, never what took its place.
    if (!path.empty() && fstat(descriptor, &held) == 0 && lstat(path.c_str(), &named) == 0 && sameFile(held, named)) ::unlink(path.c_str());
    ::close(descriptor);
}

BOOL BeginFileBatch() {
    FileBatch& batch = fileBatch();
    if (batch.open) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    batch.open = true;
    return TRUE;
}

BOOL CommitFileBatch(std::vector<std::string>* placed) {
    if (placed) placed->clear();
    FileBatch& batch = fileBatch();
    if (!batch.open) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<PendingWrite>& writes = batch.pending;
    int error = 0;
    std::string failedPath;
    // Nothing is renamed before every new content is on disk, so a crash leaves each target whole.
    bool ok = flushPending(writes, error, failedPath);
    size_t done = 0;
    for (; ok && done < writes.size(); ++done) {
        if (::rename(writes[done].temp.c_str(), writes[done].target.c_str()) != 0) {
            ok = false;
            error = errno;
            failedPath = writes[done].target;
            break;
        }
        if (placed) placed->push_back(writes[done].target);
    }
    std::vector<std::string> folders;
    for (size_t i = 0; i < done; ++i)
        if (std::find(folders.begin(), folders.end(), writes[i].folder) == folders.end()) folders.push_back(writes[i].folder);
    discardBatch(batch, done);
    for (const std::string& folder : folders) syncFolder(folder);
    if (!ok) SetLastError(win32::ErrorFromErrno(error, failedPath));
    return ok ? TRUE : FALSE;
}

void AbandonFileBatch() { discardBatch(fileBatch(), 0); }
