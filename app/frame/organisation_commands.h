// Commands 101 (new organisation), 102 (open an organisation) and 103 (save the organisation as):
// New and Open close the open organisation first (a refusal ends the command), run the organisation
// file command with the request of the command and its notification code (1 from the start-up
// choice), open the core tables, take the organisation's preferences, and go on with a new process
// (101) or the open process dialog (102); Open also clears the organisation's working files. Save As
// runs the file command while an organisation is open.
//
// The file command, the process file command and the clean-up of working files can be replaced
// through hooks (tests); a hook left null runs the program's own routine.
#pragma once

#include "app/repository/organisation_file_command.h"
#include "platform/win32/types.h"

#include <cstdint>

struct OrganisationCommandHooks {
    int32_t (*organizationFileCommand)(int32_t request) = nullptr;   // 1 done, 0 cancelled or failed
    int32_t (*processFileCommand)(HWND owner, int32_t command, int32_t mode) = nullptr;
    void (*deleteWorkingTempFiles)() = nullptr;
};
// Installs the hooks (members left null keep their default) and returns the previous set.
OrganisationCommandHooks SetOrganisationCommandHooks(const OrganisationCommandHooks& hooks);

// The request that command `id` (101, 102 or 103) passes with the notification code.
int32_t OrganisationRequestFor(WORD id, WORD notification);

// Runs command 101, 102 or 103. Returns true with `*result` set when the command's result is a
// repository status to return at once; false when the default frame processing follows.
bool RunOrganisationCommand(HWND frame, WORD id, WORD notification, LRESULT* result);
