// Commands 101 (new organisation) and 102 (open an organisation): close the open organisation
// first (a refusal ends the command), run the organisation file command with the request of the
// command and its notification code (1 from the start-up choice and accelerators), open the core
// tables, take the organisation's preferences, and go on with a new process (101) or the open
// process dialog (102).
//
// The organisation file command, the process file command and the clean-up of working files are
// reached through hooks that their parts install; without them the file command answers 0 (nothing
// created or opened) and the other two do nothing.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace org_request {
constexpr int32_t NewByDialog = 0;
constexpr int32_t OpenByDialog = 1;
constexpr int32_t OpenStartupPath = 101;
constexpr int32_t CreateAtStartupPath = 201;
}  // namespace org_request

struct OrganisationCommandHooks {
    int32_t (*organizationFileCommand)(int32_t request) = nullptr;   // 1 done, 0 cancelled or failed
    int32_t (*processFileCommand)(HWND owner, int32_t command, int32_t mode) = nullptr;
    void (*deleteWorkingTempFiles)() = nullptr;
};
// Installs the hooks (members left null keep their default) and returns the previous set.
OrganisationCommandHooks SetOrganisationCommandHooks(const OrganisationCommandHooks& hooks);

// The request that command `id` (101 or 102) passes with the notification code.
int32_t OrganisationRequestFor(WORD id, WORD notification);

// Runs command 101 or 102. Returns true with `*result` set when the command's result is a
// repository status to return at once; false when the default frame processing follows.
bool RunOrganisationCommand(HWND frame, WORD id, WORD notification, LRESULT* result);
