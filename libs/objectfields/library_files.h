// Files that the library's dialogs keep for their records: Windows-form paths (as the records store
// them) split into their parts, the organisation folder, folders made on demand and unique generated
// file names in a folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A path's parts: drive ("C:" or empty), folder (up to and with its last separator), file name
// without its extension, extension (from the last dot, with it).
struct WindowsPathParts {
    std::string drive, folder, name, extension;
};
WindowsPathParts SplitWindowsPath(std::string_view path);
// The parts joined again; a folder that lacks its closing separator gets "\\".
std::string JoinWindowsPath(const WindowsPathParts& parts);
// False when the path ends with a separator, a drive or nothing: it names a folder, not a file.
bool HasWindowsFileName(const WindowsPathParts& parts);
// True when the path does not depend on a current folder: it has a drive or starts at a root
// separator (the form this system's organisation folders take).
bool IsRootedWindowsPath(const WindowsPathParts& parts);

// The organisation folder as the host gives it (ending in a separator; empty when none is open).
std::string LibraryOrgFolder();
// A folder path made absolute against the organisation folder when it has no root.
std::string ResolveInOrgFolder(const std::string& path);
// True when the path names a place inside the organisation folder (".." folded first).
bool IsInsideOrgFolder(const std::string& path);

// Makes the folder when it is not there; false when it could not be made.
bool EnsureLibraryFolder(const std::string& folder);
// Creates an empty file; false when it could not be created.
bool CreateEmptyLibraryFile(const std::string& path);
bool LibraryFileExists(const std::string& path);

// Code n of the generated names: six lower-case letters c0, c1, "a", c2, c3, c4, where c0 to c4 are
// the base-26 digits of n (c4 the lowest, a = 0).
std::string GetFileNameCode(int32_t n);
// The base's last six characters replaced by the first code for which base + extension names no
// file. False when every code is taken.
bool MakeUniqueLibraryFileName(const std::string& base, const std::string& extension, std::string& path);
