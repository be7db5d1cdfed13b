// The texts the repository server shows, and the error box it shows them in (the program's error
// caption, string 11893). The dispatcher itself never shows a box: only the start's installation
// checks and the free-slot test do.
#pragma once

#include <string>

namespace repo_text {
constexpr const char* kInvalidInstallation = "Invalid Installation";
constexpr const char* kSysFilesNotCompatible = "Sysfiles Not compatible with Workflow, Please Re-Install";
constexpr const char* kIsFreeRec = "Is_Free_Rec";
// A system data file that cannot be read as one: the file's path and what is wrong follow.
constexpr const char* kDamagedSysFiles = "The system data file is damaged or incomplete, Please Re-Install";
}  // namespace repo_text

// The string id of the program's error caption.
constexpr unsigned kErrorCaptionString = 11893;

// Shows `text` in an error box.
void ShowRepoError(const std::string& text);
