// Whole-file copies of the organisation routines. A failed copy is reported once per created or
// opened organisation (string 307, 308 or 309 and the target path in the error box).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FileBatchScope;

// 0 when the whole file was copied; 1 otherwise (the target is then left as it was).
int32_t CopyFileReporting(const std::string& source, const std::string& target);
// Copies the open organisation file to folder + name. 0, or 1 when nothing is open or the copy failed.
int32_t CopyCurrentOrganizationFile(const std::string& folder, const std::string& fileName);
// Puts the copies made in `batch` in place (see FileBatchScope). 0, or 1 when that failed: reported
// as a failed copy to `target`; `placed` gets the files that were put in place all the same.
int32_t CommitFileCopies(FileBatchScope& batch, const std::string& target, std::vector<std::string>& placed);
