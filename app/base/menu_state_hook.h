// The repository's one way to ask the frame to rebuild or refresh its menus after an organisation
// or process changed state (101 organisation opened, 201 closed, 202 last process closed, 203 a
// non-table view activated, 104 and 204 a general-purpose window activated or left, 301 what a
// process offers changed: its undo or its dialog). The frame installs its menu-state manager here;
// without one nothing happens.
#pragma once

#include <cstdint>

using MenuStateUpdater = void (*)(int32_t state);

// Installs the updater (null removes it) and returns the previous one.
MenuStateUpdater SetMenuStateUpdater(MenuStateUpdater updater);
// Runs the installed updater with the state, if any.
void RequestMenuState(int32_t state);

namespace menu_state {
constexpr int32_t OrganisationOpened = 101;
constexpr int32_t OrganisationClosed = 201;
constexpr int32_t NoProcessOpen = 202;
constexpr int32_t NoTableViewActive = 203;
constexpr int32_t GeneralWindowActive = 104;
constexpr int32_t GeneralWindowLeft = 204;
constexpr int32_t ProcessCommandsChanged = 301;
}  // namespace menu_state
