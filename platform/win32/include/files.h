// File calls of the 16-bit style (_lopen, _lread, OpenFile ...) and the Win32 file-system calls the
// suite uses. Windows paths are mapped: backslashes become slashes, "C:" style drives name the
// program's own folders (see MapWindowsPath), and an existing file or folder is found whatever the
// case of its name; new files are created with the name as given.
#pragma once

#include "platform/win32/types.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Maps a Windows path to the Linux file system: separators, drive letter, case-insensitive lookup
// of every existing component, and the names from the program's code page to the file system's
// UTF-8. A relative path stays relative to the current directory. The calls that hand paths or names
// out give them back in the code page.
std::string MapWindowsPath(std::string_view windowsPath);
// A path as the user knows it on this system, for titles and messages: slashes, and a drive letter
// replaced by the folder it stands for. Still in the program's code page, as every window text is.
std::string NativePathText(std::string_view windowsPath);
// Chooses the folder a drive letter stands for (default: every drive is the file-system root).
void SetDriveRoot(char driveLetter, std::string_view linuxFolder);

constexpr int OF_READ = 0x0000;
constexpr int OF_WRITE = 0x0001;
constexpr int OF_READWRITE = 0x0002;
constexpr int OF_SHARE_COMPAT = 0x0000;
constexpr int OF_SHARE_EXCLUSIVE = 0x0010;
constexpr int OF_SHARE_DENY_WRITE = 0x0020;
constexpr int OF_SHARE_DENY_READ = 0x0030;
constexpr int OF_SHARE_DENY_NONE = 0x0040;
constexpr int OF_PARSE = 0x0100;
constexpr int OF_DELETE = 0x0200;
constexpr int OF_VERIFY = 0x0400;
constexpr int OF_CANCEL = 0x0800;
constexpr int OF_CREATE = 0x1000;
constexpr int OF_PROMPT = 0x2000;
constexpr int OF_EXIST = 0x4000;
constexpr int OF_REOPEN = 0x8000;

constexpr int OFS_MAXPATHNAME = 128;
// The reopen record of OpenFile. szPathName holds the full Windows-form path of the file.
struct OFSTRUCT {
    BYTE cBytes = 0;
    BYTE fFixedDisk = 0;
    WORD nErrCode = 0;
    WORD Reserved1 = 0;
    WORD Reserved2 = 0;
    char szPathName[OFS_MAXPATHNAME] = {};
};

HFILE _lopen(LPCSTR path, int mode);
HFILE _lcreat(LPCSTR path, int attributes);  // creates or truncates, opened read-write
UINT _lread(HFILE file, LPVOID buffer, UINT bytes);   // HFILE_ERROR as UINT on failure
UINT _lwrite(HFILE file, LPCVOID buffer, UINT bytes);
LONG _llseek(HFILE file, LONG offset, int origin);    // -1 on failure
HFILE _lclose(HFILE file);                            // 0 on success
HFILE OpenFile(LPCSTR path, OFSTRUCT* reopen, UINT style);
// 64-bit position calls for files beyond 2 GB.
int64_t FileSeek64(HFILE file, int64_t offset, int origin);
int64_t FileSize64(HFILE file);
// Flushes a file to disk (fsync); FALSE on failure.
BOOL FlushFile(HFILE file);

constexpr int FILE_BEGIN = 0;
constexpr int FILE_CURRENT = 1;
constexpr int FILE_END = 2;

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
inline DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) { return GetModuleFileNameA(module, buffer, size); }
// The folder of the running executable, with a trailing '/'.
std::string ProgramFolder();
// The per-user settings folder ($XDG_CONFIG_HOME/procyra or ~/.config/procyra), created on demand
// for the user alone. One that is not the user's, or that other users may change, is not used: an
// empty folder of this run's own (removed at exit) stands in for it, so the run has its default
// settings and keeps none.
std::string SettingsFolder();
// Why the settings folder is not used, as the user is told at start-up; empty when it is used.
std::string SettingsFolderProblem();
// Overrides the settings folder (tests); an empty text restores the default.
void SetSettingsFolder(std::string_view folder);

BOOL SetCurrentDirectoryA(LPCSTR path);
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
// A path named from a folder: a whole one (from a root, "\\" or a drive letter) as it is, any other
// inside `folder`, or inside the current folder when `folder` is empty. A document attached to an
// organisation's object is looked for, and opened, this way in the organisation's folder.
std::string PathInFolder(const std::string& folder, const std::string& path);
BOOL CreateDirectoryA(LPCSTR path, void* security);
BOOL RemoveDirectoryA(LPCSTR path);
BOOL DeleteFileA(LPCSTR path);
BOOL MoveFileA(LPCSTR from, LPCSTR to);   // fails when the target exists
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
DWORD GetTempPathA(DWORD size, LPSTR buffer);
inline BOOL SetCurrentDirectory(LPCSTR p) { return SetCurrentDirectoryA(p); }
inline DWORD GetCurrentDirectory(DWORD n, LPSTR b) { return GetCurrentDirectoryA(n, b); }
inline BOOL CreateDirectory(LPCSTR p, void* s) { return CreateDirectoryA(p, s); }
inline BOOL RemoveDirectory(LPCSTR p) { return RemoveDirectoryA(p); }
inline BOOL DeleteFile(LPCSTR p) { return DeleteFileA(p); }
inline BOOL MoveFile(LPCSTR a, LPCSTR b) { return MoveFileA(a, b); }
inline BOOL MoveFileEx(LPCSTR a, LPCSTR b, DWORD f) { return MoveFileExA(a, b, f); }
inline BOOL CopyFile(LPCSTR a, LPCSTR b, BOOL f) { return CopyFileA(a, b, f); }
inline DWORD GetTempPath(DWORD n, LPSTR b) { return GetTempPathA(n, b); }

// The system's text of an error code (FORMAT_MESSAGE_FROM_SYSTEM; inserts and languages are not
// used): the characters copied, 0 when the buffer is too small (the text is then not copied).
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                     void* arguments);

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
DWORD GetFileAttributesA(LPCSTR path);
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);  // READONLY maps to the write permission bits
inline DWORD GetFileAttributes(LPCSTR p) { return GetFileAttributesA(p); }
inline BOOL SetFileAttributes(LPCSTR p, DWORD a) { return SetFileAttributesA(p, a); }

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    char cFileName[MAX_PATH] = {};
    char cAlternateFileName[14] = {};
};
using WIN32_FIND_DATA = WIN32_FIND_DATAA;
// Patterns use * and ?, matched without regard to case; "*.*" matches every name.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE find);
inline HANDLE FindFirstFile(LPCSTR p, WIN32_FIND_DATAA* d) { return FindFirstFileA(p, d); }
inline BOOL FindNextFile(HANDLE f, WIN32_FIND_DATAA* d) { return FindNextFileA(f, d); }

// Free space of the volume holding `path`, 64-bit.
BOOL GetDiskFreeSpaceExA(LPCSTR path, uint64_t* freeToCaller, uint64_t* total, uint64_t* totalFree);

// Who may read and write a file that a write creates. Shared: as the process's file-creation mask
// allows, and a file replaced keeps its permissions; OwnerOnly (a file that holds passwords): its
// owner alone, also where it replaces a file of another mode.
enum class NewFileAccess { Shared, OwnerOnly };
// Makes or empties the plain file at `path` for reading and writing (a new one as `access` says)
// without following a symbolic link there: a link at the name is refused with
// ERROR_STOPPED_ON_SYMLINK (681), anything else that is not a plain file with ERROR_ACCESS_DENIED.
// _lcreat and OpenFile's OF_CREATE make their files the same way. A POSIX descriptor that the
// caller closes, or -1 (last error set).
int CreateFileDescriptor(LPCSTR path, NewFileAccess access);
// The same file as a stdio stream opened with `mode` ("wb", "w+b", "w"), or nullptr (last error set).
std::FILE* CreatePlainFileStream(LPCSTR path, const char* mode, NewFileAccess access = NewFileAccess::Shared);
// The system's text of an error code (as FormatMessageA gives it) without its line end.
std::string SystemErrorText(DWORD error);
// The message for a file that could not be made: its native path and the system's text of `error`
// ("The file ... could not be made: The create operation stopped after reaching a symbolic link.").
std::string FileNotMadeText(LPCSTR path, DWORD error);
// Writes `data` to `path` through a temporary file in the same folder renamed over the target, so
// the target is always the old file or the new one, whole. FALSE (last error set) on failure.
BOOL WriteFileAtomically(LPCSTR path, const void* data, size_t bytes, NewFileAccess access = NewFileAccess::Shared);
// The same for a path of the file system as it is, not mapped: for a program handed one, and for a
// writer of many new files into one folder, which maps the folder once rather than each new name
// (a name that is not there yet makes the mapping read the whole folder for a name of another case).
BOOL WriteNativeFileAtomically(const std::string& path, const void* data, size_t bytes,
                               NewFileAccess access = NewFileAccess::Shared);

// A file written piece by piece in place of another. CreateReplacingFile opens a new temporary file
// beside `path` (read-write, as _lcreat) whose handle serves every call on open files;
// CommitReplacingFile brings it to disk, closes it and renames it over `path`, which keeps its
// permissions (a new file's are as `access` says). Closing the handle without a commit deletes the temporary file. Until a commit
// succeeds the target keeps its old content, whole; a failed commit deletes the temporary file too.
// HFILE_ERROR / FALSE with the last error set on failure (ERROR_ACCESS_DENIED for a folder or a
// read-only target, ERROR_PATH_NOT_FOUND without its folder). These files do not join a batch.
HFILE CreateReplacingFile(LPCSTR path, NewFileAccess access = NewFileAccess::Shared);
BOOL CommitReplacingFile(HFILE file);

// The same way for a file that an outside library writes by name (a workbook, a printed document):
// CreateFreshNativeFile makes a new, empty file under a fresh hidden name beside `target` (a path of
// the file system as it is), exclusively, so that nothing standing at a name there, a link planted
// in a received folder among them, is opened or followed. It answers the descriptor, which the
// caller keeps open while the library writes the file by the name given in `path`, or -1 (last
// error set). PlaceFreshNativeFile then brings the file to disk and renames it over `target` (a link
// there is replaced, not followed), provided `path` still names the file the descriptor holds; it
// closes the descriptor and answers FALSE (last error set, the fresh file removed) on failure.
// DiscardFreshNativeFile closes the descriptor and removes the fresh file.
int CreateFreshNativeFile(const std::string& target, NewFileAccess access, std::string& path);
BOOL PlaceFreshNativeFile(int descriptor, const std::string& path, const std::string& target);
void DiscardFreshNativeFile(int descriptor, const std::string& path);

// The atomic writes of one save, brought to disk together: one flush for the save instead of one per
// file. While a batch is open on the calling thread, WriteFileAtomically leaves each new content in
// its temporary file; CommitFileBatch brings them all to disk at once, then renames each over its
// target in the order written, then flushes each folder once. Until the commit every target keeps
// (and reads as) its old content. A failed commit places no further file: the targets renamed before
// the failure hold their new content, the others their old one, and no temporary file stays.
// `placed` receives the targets renamed into place (file-system paths). AbandonFileBatch deletes the
// temporary files and leaves every target as it was. BeginFileBatch fails while a batch is open, and
// CommitFileBatch while none is.
BOOL BeginFileBatch();
BOOL CommitFileBatch(std::vector<std::string>* placed = nullptr);
void AbandonFileBatch();

// A batch for the lifetime of the scope, abandoned unless committed. A scope opened while a batch is
// open joins it: its commit leaves the work to the outer scope, its abandonment abandons the batch.
class FileBatchScope {
public:
    FileBatchScope() : owner_(BeginFileBatch() != FALSE) {}
    ~FileBatchScope() {
        if (!done_) AbandonFileBatch();
    }
    FileBatchScope(const FileBatchScope&) = delete;
    FileBatchScope& operator=(const FileBatchScope&) = delete;
    BOOL commit(std::vector<std::string>* placed = nullptr) {
        done_ = true;
        if (owner_) return CommitFileBatch(placed);
        if (placed) placed->clear();
        return TRUE;
    }
    void abandon() {
        done_ = true;
        AbandonFileBatch();
    }

private:
    bool owner_;
    bool done_ = false;
};

// ---- More file calls (kernel/files_extra.cpp) ------------------------------------------------------
// The volume holding `root` (null: the current folder's) as clusters: 512-byte sectors, a cluster
// being the file system's block. As the 32-bit systems reported volumes past 2 GB, the cluster
// counts are cut so that clusters x cluster bytes stays below 2 GB (a 32-bit product never
// overflows); GetDiskFreeSpaceExA gives the real sizes.
BOOL GetDiskFreeSpaceA(LPCSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
                       LPDWORD totalClusters);
inline BOOL GetDiskFreeSpace(LPCSTR r, LPDWORD s, LPDWORD b, LPDWORD f, LPDWORD t) { return GetDiskFreeSpaceA(r, s, b, f, t); }
// _lread / _lwrite with long counts: bytes read or written, HFILE_ERROR (-1) on failure; writing 0
// bytes sets the end of the file at the current position.
LONG _hread(HFILE file, LPVOID buffer, LONG bytes);
LONG _hwrite(HFILE file, LPCSTR buffer, LONG bytes);
// The low 32 bits of the size (the high ones in *high when given); INVALID_FILE_SIZE on failure.
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
DWORD GetFileSize(HFILE file, LPDWORD high);
// Times of an open file; null pointers are skipped. The file system keeps no settable creation
// time: SetFileTime leaves it, GetFileTime gives the birth time where known, else the write time.
BOOL GetFileTime(HFILE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
BOOL SetFileTime(HFILE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);
// The path made absolute against the current folder, "." and ".." folded, in Windows form (the
// file need not exist). Returns the length copied without the terminator, or, when the buffer is
// too small, the size needed with it. *filePart (when given) points at the name in the buffer,
// null when the path ends with a separator.
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart);
// There are no short names: the path as given, when it exists (ERROR_FILE_NOT_FOUND or
// ERROR_PATH_NOT_FOUND otherwise). Return values as GetFullPathNameA; the buffers may be the same.
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size);
// Finds a file: in the folders of `path` (separated by ';') when given, else in the program's
// folder, the current folder and the folders of PATH, in that order. `extension` (".ext") is added
// to a name without one; a name with a folder part is only checked where it points. The full path
// in Windows form; 0 with ERROR_FILE_NOT_FOUND when there is none. Return values as GetFullPathNameA.
DWORD SearchPathA(LPCSTR path, LPCSTR fileName, LPCSTR extension, DWORD size, LPSTR buffer, LPSTR* filePart);
// A name for a temporary file in `path`: the first three characters of `prefix`, a hexadecimal
// number and ".tmp". With `unique` 0 the number is chosen so that the name is new, and the file is
// created empty (never replacing one); otherwise the name is made from `unique` and nothing is
// created. `out` (MAX_PATH) receives the path in Windows form. The number used, 0 on failure.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out);
inline UINT GetTempFileName(LPCSTR p, LPCSTR x, UINT u, LPSTR o) { return GetTempFileNameA(p, x, u, o); }
inline DWORD GetFullPathName(LPCSTR n, DWORD s, LPSTR b, LPSTR* f) { return GetFullPathNameA(n, s, b, f); }
inline DWORD GetShortPathName(LPCSTR l, LPSTR s, DWORD n) { return GetShortPathNameA(l, s, n); }
inline DWORD SearchPath(LPCSTR p, LPCSTR f, LPCSTR e, DWORD n, LPSTR b, LPSTR* fp) {
    return SearchPathA(p, f, e, n, b, fp);
}
