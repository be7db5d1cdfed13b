// The organisation path state and the two organisation file dialogs ("Open Organization" and
// "New Organization", the second also for Save As): their name rules, and the split of a chosen
// path into the organisation folder and the organisation file name. The state is the candidate
// that the organisation file command hands to the create, open and save-as routines.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

constexpr size_t kOrganisationPathLimit = 260;      // a chosen path must stay below this
constexpr size_t kOrganisationNameLimit = 80;       // characters of the file name before ".org"

struct OrganisationPathState {
    std::string chosenPath;    // as a dialog returned it, or the start-up path
    std::string folder;        // drive and directory of the chosen path, ending with a separator
    std::string fileName;      // name and extension of the chosen path
    uint8_t writeChoice = 1;   // 1 open for reading and writing, 0 read-only
    std::string startupPath;   // handed in at start-up; empty: a dialog asks
};

OrganisationPathState& OrganisationPaths();
void ResetOrganisationPathsForTests();

namespace split_mode {
constexpr int32_t Plain = 0;
constexpr int32_t NewFolder = 2;     // a folder named after the file is made and becomes the folder
constexpr int32_t MakeCurrent = 9;   // the organisation folder becomes the current folder
}  // namespace split_mode

// Splits the chosen path. Mode 2 is refused (false) when an organisation is open in the folder the
// split arrives at; every other split is accepted.
bool SplitOrganizationPath(int32_t mode);

// 0 when the path may name a new organisation file, -1 when it is 260 characters or longer, its
// file name has more than 80 characters, or its extension is missing or not exactly ".org".
int32_t CheckOrganizationFileName(const std::string& path);
// True (after an error box) when the path holds a dot anywhere before its last four characters.
bool RejectDotInOrganizationPath(const std::string& path);

// True (after an error box naming it) when the organisation file of the path state exists already,
// so that no new organisation replaces it; an empty file counts as missing when `emptyAllowed`.
bool RefuseExistingOrganisationFile(HWND owner, bool emptyAllowed);

// The "Open Organization" dialog: 1 with the chosen path and the write choice set, 0 when the user
// cancelled or the dialog failed (the failure shown).
int32_t AskOrganizationToOpen(HWND owner);
// The "New Organization" dialog, for New and Save As: 1 with the chosen path split (mode 2) into
// the folder and the file name, 0 when the user cancelled or the dialog failed (shown).
int32_t AskNewOrganizationPath(HWND owner);

// "New Target Organization", the target of an export: 1 with the chosen path, 0 when the user
// cancelled or the dialog failed (shown, caption "WARNING"). A name breaking the organisation file
// name rule, or whose folder (the name without extension) exists in the chosen folder, is refused
// and the dialog comes back.
int32_t AskTargetOrganization(HWND owner, std::string& path);
// "Select Source Organization", the source of an import: 1 with the chosen path, else 0.
int32_t AskSourceOrganization(HWND owner, std::string& path);
// An exchange path split into its folder (ending with a separator, or empty) and file name.
void SplitExchangePath(const std::string& path, std::string& folder, std::string& fileName);
