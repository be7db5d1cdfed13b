// The import of another organisation's processes and repository: the choice of source processes,
// their copies as new processes of the open organisation (with the question when a process of the
// same name exists), the repository merge, and the list of the processes kept instead of copied.
// Everything the import writes into the open organisation is done on a working copy: an import
// that fails, or that is cancelled before anything was copied, puts the organisation file, its
// tables and the files of its folder back as they were. Cancel after a copy stops the copying; what
// was copied is merged and adjusted.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

// The first source process record (table 45, 734 bytes) whose id is `id`; false when none.
bool FindSourceProcessRecord(int32_t id, const std::vector<std::vector<uint8_t>>& records, std::vector<uint8_t>& out);
// Copies the chosen source processes: 1 after the last, 9999 when cancelled through the progress
// window, and the number handled so far when Cancel is answered to the overwrite question or a
// source process file name is refused (the session is then marked refused).
int32_t ImportChosenProcesses(HWND progress);
// The new id of a source process an element names and the map does not know yet (copied now), the
// id of the existing process kept instead, or 0 (also when its file name is refused).
int32_t ImportSubProcessOnDemand(int32_t oldId);
// The choice, the process copies and the repository merge; `progress` receives the progress window
// (0 when none was opened). 0 when every step ran (also after a Cancel that stopped the copying),
// 1 when the import stopped early, was cancelled before any process was handled without the whole
// repository chosen, or nothing was chosen.
int32_t ImportOrganizationRepository(HWND owner, HWND* progress);
// "Uncopied Processes": the chosen processes for which an existing one was kept.
void ShowUncopiedProcesses(HWND owner);

// Stops the running import over a file name of the source: the error box with `heading` and the
// line that names the record, and the session marked refused, so that the import is undone.
void RefuseImport(const char* heading, const std::string& line);

// The working copy of an import: taken before anything is written, rolled back when the import
// does not complete. Files of the organisation's folder that the import writes or removes are
// remembered (RememberImportTargetFile) before they change.
int32_t TakeImportWorkingCopy();
void RollBackImport();
void DropImportWorkingCopy();
void RememberImportTargetFile(const std::string& path);

// The import command (menu "Import Processes..."): 0 when refused or cancelled, 1 when it ran.
int32_t RunImportProcesses(HWND owner);
