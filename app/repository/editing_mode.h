// The program-wide editing mode (0 advanced ... 7 component assembly), kept in the organisation
// working values, and the two ways it is chosen: a choice code (the Editing Mode dialog's buttons,
// or the frame's commands 570-580 less 570) and the dialog MODEDLG35 itself.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace editing_modes {
constexpr int32_t Advanced = 0;
constexpr int32_t Fluxten = 1;
constexpr int32_t Tessaway = 2;
constexpr int32_t LineOfVisibility = 3;
constexpr int32_t ECommerce = 4;
constexpr int32_t Basic = 5;
constexpr int32_t Integration = 6;
constexpr int32_t ComponentAssembly = 7;
}  // namespace editing_modes

constexpr const char* kEditingModeTemplate = "MODEDLG35";

// The mode a choice code stands for (1 basic, 2 Fluxten, 3 integration, 4 Tessaway, 5 line of
// visibility, 6 e-commerce, 7 component assembly, 8 advanced; anything else basic).
int32_t EditingModeForChoice(int32_t choice);
int32_t CurrentEditingMode();
// Stores the mode of the choice. When it changed: a change to or from e-commerce repaints the open
// diagrams, and then a change to or from integration lays out their tool boxes again; the menus
// are brought up to date. The help bar, when it exists, then shows the mode's name.
void SetEditingMode(int32_t choice);

void RegisterEditingModeTemplate(HINSTANCE instance);
// Shows MODEDLG35 with the current mode selected; OK sets the selected mode, Cancel changes nothing.
// Afterwards the help bar shows the current mode's name. Returns IDOK or IDCANCEL.
int32_t ShowEditingModeDialog(HWND owner);
