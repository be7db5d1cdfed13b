// The start-up choice: whether the program begins by creating or by opening an organisation. The
// same entry will ask for the kind of a new process (purpose 1); that question and the start from a
// file named on the command line come with the process commands.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

constexpr const char* kStartupChoiceTemplate = "FIRSTDLG";

namespace startup_choice {
constexpr int32_t Open = 1;
constexpr int32_t New = 0;
constexpr int32_t Cancelled = -1;
constexpr int32_t ImportStarted = -2;   // a workflow-definition file went to the import
}  // namespace startup_choice

// Radio buttons of FIRSTDLG.
constexpr int kCreateOrganisationButton = 642;
constexpr int kOpenOrganisationButton = 6421;

void RegisterStartupChoiceTemplate(HINSTANCE instance);

// Purpose 0: shows FIRSTDLG with "Open An Existing Organization" selected; 1 open, 0 new, -1 when
// cancelled. `outValue` (may be null) receives the organisation unit of the dialog, always 0 here.
// Other purposes answer -1 for now.
int32_t NewProcessWizard(HWND owner, int32_t purpose, int32_t* outValue);
