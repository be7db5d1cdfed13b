// File utilities of the process XML library (Windows-form or native paths, as the file dialogs give
// them).
#pragma once

#include <string>

// In a namespace of their own: the main program has a FileExists of another meaning.
namespace xml_files {

// The file can be opened for reading.
bool FileExists(const std::string& path);
void DeleteFileIfExists(const std::string& path);
// Deletes the target when it exists, then copies / renames. True when the copy or move was made.
bool CopyFileReplacing(const std::string& source, const std::string& target);
bool MoveFileReplacing(const std::string& source, const std::string& target);
// A new empty file in the user's temporary folder whose name begins with the first three characters
// of the prefix; its path, empty when none could be made.
std::string MakeTempFileName(const std::string& prefix);
// A copy of the file under a new temporary name; its path, empty when the copy failed.
std::string MakeBackupCopy(const std::string& source, const std::string& prefix);

}  // namespace xml_files
