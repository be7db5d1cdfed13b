// The start-up choice, whether the program begins by creating or by opening an organisation, taken
// from a file named on the command line or asked with FIRSTDLG; and, through the same entry and
// dialog procedure, the kind of a new process (SECONDDLG) that the process commands ask for in the
// line-of-visibility and e-commerce editing modes.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

constexpr const char* kStartupChoiceTemplate = "FIRSTDLG";
constexpr const char* kNewProcessKindTemplate = "SECONDDLG";

namespace startup_choice {
constexpr int32_t Open = 1;
constexpr int32_t New = 0;
constexpr int32_t Cancelled = -1;
constexpr int32_t ImportStarted = -2;   // a workflow-definition file went to the import
}  // namespace startup_choice

// Radio buttons of FIRSTDLG.
constexpr int kCreateOrganisationButton = 642;
constexpr int kOpenOrganisationButton = 6421;

// Radio buttons of SECONDDLG: 642 and 6422 share one place, the editing mode shows one of them.
constexpr int kNewDesignFlowButton = 642;
constexpr int kNewStandardProcessButton = 6421;
constexpr int kNewLineOfVisibilityButton = 6422;

void RegisterStartupChoiceTemplate(HINSTANCE instance);
// The extension of the file a path names ("" when its name has none), in lower case: ".org".
std::string LowerExtension(const std::string& path);

// Purpose 0, the start-up choice. A command line (the frame's start-up path) in double quotes
// loses its first and last character, and the start-up path keeps the rest. A path ending in
// ".org" (any case) answers 1 (open it) when it names a readable, non-empty file and 0 (create a
// new organisation there) otherwise; one ending in ".kvl" goes to the workflow-definition import
// (-2). Any other command line names no organisation: it is dropped, and FIRSTDLG is asked as
// with none: "Open An Existing Organization" selected; OK answers 0 or 1, Cancel -1.
// Purpose 1, the kind of a new process (SECONDDLG): 2 line of visibility (6422), 1 standard
// (6421), 0 the button 642, -1 when cancelled. Any other purpose answers -1.
// `outValue` (may be null) receives the organisation unit of the dialog: always 0.
int32_t NewProcessWizard(HWND owner, int32_t purpose, int32_t* outValue);
