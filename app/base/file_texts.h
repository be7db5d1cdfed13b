// The texts that the organisation and process file routines show: fixed texts, and the ids of the
// string resources they load from the program's string table.
#pragma once

#include "platform/win32/types.h"

#include <string>

namespace file_text {
constexpr const char* kMapNetworkDrive = "Please Map network drive";
constexpr const char* kOrganisationNotFound = "The organization file cannot be found:\n";
constexpr const char* kOrganisationNotFoundWhy = "\nIt may have been moved, renamed or deleted.";
constexpr const char* kNotAnOrganisation = "\nis not an organization file.";
constexpr const char* kOrganisationUnreadable = "\ncannot be read.";
constexpr const char* kPathTooLong = "too long path, unable to create file";
constexpr const char* kCannotSaveProcess = "Cannot save process";
constexpr const char* kLocalesNeedInstalling = "Locales need to be Installed: \n";
constexpr const char* kLocalesFallBack = "Currency numbers format for uninstalled locales will use system default";
constexpr const char* kSavedLocaleIs = "The saved Locale in this Organization is ";
constexpr const char* kSystemLocaleIs = " but your system locale is";
constexpr const char* kSystemLocaleUnsupported = " but your system locale is not supported by Norvik Velmora Kestrelle";
constexpr const char* kOpensReadOnly =
    ". The Organization will open as read only, changes can not be saved and data may not be displayed correctly.";
constexpr const char* kWarningCaption = "Warning";
constexpr const char* kErrorCaption = "Error";
constexpr const char* kCodePageRepaired = "There was an in the code page of this organization & it has been adjusted";
// Processes whose files were missing when the organisation was opened, and so were taken off its
// list: a line with the name and the file name of each follows.
constexpr const char* kMissingProcessFiles =
    "The files of these processes are missing from the organization's folder; the processes were removed from "
    "the organization:";
// Backups of interrupted saves whose processes the organisation lists under a name other than their
// intact files': the organisation is not opened. A line with the process, the listed file, the
// backup and the intact file follows for each.
constexpr const char* kMisnamedProcessBackups =
    "The organization lists these processes under file names that do not match their files, and backups of "
    "interrupted saves lie beside them. The organization was not opened and no file was changed; open it "
    "read-only, or move the backups away, to look at it:";
// A rename of a process file that the file system refused: the old and the new name follow.
constexpr const char* kRenameFailed = "The process file could not be renamed:";
// File names that records hold but that are not plain file names in the organisation's folder: what
// was done instead; a line naming each record and its name follows.
constexpr const char* kRefusedProcessRecords =
    "These processes name files that are not plain file names in the organization's folder; they were taken off "
    "the organization's list:";
constexpr const char* kProcessNotOpened =
    "The process was not opened; its file name is not a plain file name in the organization's folder:";
constexpr const char* kProcessNotSaved =
    "The process was not saved; its file name is not a plain file name in the organization's folder:";
constexpr const char* kProcessNotRenamed =
    "The process file was not renamed; the name is not a plain file name in the organization's folder:";
constexpr const char* kProcessNotDeleted =
    "The process was not deleted; its file name is not a plain file name in the organization's folder:";
constexpr const char* kOrganisationNotSavedAs =
    "The organization was not saved under the new name; a file name it holds is not a plain file name in its "
    "folder:";
// The records the lines name.
constexpr const char* kProcessRecord = "the process";
constexpr const char* kAttachedFileRecord = "the attached file";
constexpr const char* kNewFileName = "the new file name";
}  // namespace file_text

namespace file_string {
constexpr UINT kCannotOpenToRead = 307;    // "Error Cannot Open File to Read"
constexpr UINT kCannotCreateToSave = 308;  // "Error Cannot Create File to Save"
constexpr UINT kDiskFull = 309;            // "Error Not Enough Disk space to Write"
constexpr UINT kCannotOpenViews = 321;     // "Can't Open Views File"
constexpr UINT kInsufficientSpace = 325;   // "There is insufficient space \n Can't Save"
constexpr UINT kSaveProcessError = 326;    // "Save Process Error"
constexpr UINT kOldVersionOfSystem = 343;  // "An old version of the system\n": a file of a newer program
constexpr UINT kOldVersionOfSystemMore = 344;  // follows 343; empty
constexpr UINT kInvalidViews = 2700;       // "Invalid Views File"
constexpr UINT kStandardProcess = 912;
constexpr UINT kGeneratedCase = 913;
constexpr UINT kProcess = 923;             // "Process"
constexpr UINT kScenario = 927;
constexpr UINT kLineOfVisibility = 10925;  // "Line of Visibility " with its blank
constexpr UINT kProductName = 26601;       // the program's name in window titles
}  // namespace file_string

// The string resource of that id from the program's string table (empty when it has none).
std::string LoadFileString(UINT id);
