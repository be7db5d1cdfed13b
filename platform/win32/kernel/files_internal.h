// Internal to the file calls (paths, files, find, profile, registry, processes, file dialogs):
// Windows error codes from errno, the Windows form of a Linux path, file times, the read-only rule,
// names compared without regard to case, and what is on disk. Implemented in paths.cpp.
#pragma once

#include "platform/win32/types.h"

#include <string>
#include <string_view>

#include <sys/stat.h>

namespace win32 {

// Windows codes the file calls set beyond the common ones of types.h.
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_KEY_DELETED = 1018;

// The Windows code for an errno value. ENOENT becomes ERROR_FILE_NOT_FOUND when the folder of
// `mappedPath` exists and ERROR_PATH_NOT_FOUND when it does not.
DWORD ErrorFromErrno(int err, const std::string& mappedPath = {});
// SetLastError(ErrorFromErrno(errno, mappedPath)).
void SetLastErrorFromErrno(const std::string& mappedPath = {});

// The user's home folder: $HOME, else the password file's, else /tmp.
std::string HomeFolder();

// The folder part of a mapped path ("." for a bare name) and its last component.
std::string FolderOf(const std::string& mappedPath);
std::string NameOf(const std::string& mappedPath);
// The mapped path made absolute against the current directory, "." and ".." folded away.
std::string AbsolutePath(const std::string& mappedPath);
// A Linux path in the form the Windows-style calls hand out: '/' becomes '\'.
std::string ToWindowsForm(std::string_view linuxPath);

// READONLY is "no write permission bit at all"; the layer honours it itself (also for root) the way
// Windows refuses to write, replace or delete a read-only file.
inline bool IsReadOnlyMode(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }
// The Windows attributes of a file with this mode and name: DIRECTORY or ARCHIVE (as Windows marks
// new and changed files), READONLY when no write bit is set, HIDDEN for names starting with '.'.
DWORD AttributesOf(mode_t mode, const std::string& name);

FILETIME FileTimeFromUnix(int64_t seconds, long nanoseconds);

// Names, sections and keys without regard to case, as Windows compares them: ASCII letters only,
// every other byte as it is.
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool EqualsNoCase(std::string_view a, std::string_view b);
// A strict order for sorting: without regard to case, a shorter name first, and names that differ
// only in case in byte order, so that the order never depends on where the names came from.
bool LessNoCase(const std::string& a, const std::string& b);

// Whether an entry of that name is in its folder; a symbolic link counts even when what it points
// to is missing, as Windows sees the link itself.
bool PathExists(const std::string& path);
// Whether the path is a folder (or a link to one).
bool IsFolder(const std::string& path);

// A folder of this user's own files, made when missing (with each missing folder above it) for the
// user alone (0700). Empty when it may be used; else why not: it is not a folder (a link counts only
// when it is the user's own), it belongs to another user, or others have one of `refusedModeBits`
// (022: others may change what is in it; 077: others may enter it as well).
std::string OwnFolderProblem(const std::string& folder, mode_t refusedModeBits);

// The whole content of the file at a mapped path, read at its size in one call (the profile and
// registry calls read their file again on every call: a stream's buffer and a character at a time
// cost more than the reading). False with errno set when it cannot be opened; a read that fails
// part-way (a folder, say) gives what came before.
// `followLink` false: a symbolic link at the path is not read through (false, errno ELOOP).
bool ReadWholeFile(const std::string& mappedPath, std::string& text, bool followLink = true);

// Copies a text out as the path calls of Windows do: with room, the text and its terminator, and
// the length without the terminator is returned; without room, nothing is copied and the size
// needed, terminator included, is returned.
DWORD CopyTextOut(const std::string& text, LPSTR buffer, DWORD size);

// A duplicate of an open file's descriptor, which the caller closes; -1 (last error set) for a
// number that is not open. Implemented in files.cpp.
int DuplicateFileDescriptor(HFILE file);

}  // namespace win32
