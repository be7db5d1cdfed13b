// The repository command router: the second-level dispatcher of the frame's commands that open the
// repository's list dialogs and property sheets, switch the editing mode, paste and find, open the
// help file, and run a few process commands.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The help file in the program folder.
constexpr const char* kHelpFileName = "Norvik_Velmora_Kestrelle_Help.chm";

// Runs the command for the owner (the frame). An id the router does not know does nothing. Always 0.
int32_t DispatchDataCommand(HWND owner, int32_t id);
