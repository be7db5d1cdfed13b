// The organisation file command: New, Open and Save As of an organisation through the two
// organisation file dialogs or the start-up path (an Open asks first when a temporary copy of the
// organisation was left beside it), the frame title that names the organisation, and the clean-up
// of the program's working files after an organisation is opened.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

namespace org_request {
constexpr int32_t NewByDialog = 0;
constexpr int32_t OpenByDialog = 1;
constexpr int32_t SaveAs = 2;                  // only while an organisation is open
constexpr int32_t OpenStartupPath = 101;       // empty start-up path: as OpenByDialog
constexpr int32_t CreateAtStartupPath = 201;   // empty start-up path: as NewByDialog
}  // namespace org_request

// Runs one request; `frame` owns the dialogs and takes the title. 1 when the organisation was
// created, opened or saved (and the title set), 0 when the user cancelled or it failed (the failure
// already shown). Any other request sets the title again and answers 1.
int32_t OrganizationFileCommand(HWND frame, int32_t request);

// The path made whole in the current folder (Windows form, "." and ".." taken out), however long:
// the organisation folder then names a folder whatever the current folder becomes later, and
// another program can be told it. The path as given when it cannot be made whole.
std::string WholeOrganisationPath(const std::string& path);

// product name + " - [" + organisation folder + organisation file name + "]"
std::string OrganisationFrameTitle();

// Deletes, in the folder of the open organisation, the working files that the program names there:
// the table cell files "1.tmp" to "5.tmp" and the simulation work files of each of the
// organisation's processes ("CS2" + its file name from the fourth character, and the names made
// from that one which still begin with "CS2"). Never a process file or the organisation file, and
// nothing that the program does not name itself. Failures are ignored.
void DeleteWorkingTempFiles();
