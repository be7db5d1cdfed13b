// The installed menu-state updater; reset with the platform so tests start without one.
#include "app/base/menu_state_hook.h"

#include "platform/win32/test_reset.h"

namespace {

MenuStateUpdater& Installed() {
    static MenuStateUpdater updater = nullptr;
    return updater;
}

void ResetUpdater() { Installed() = nullptr; }
const win32::ResetRegistration kResetMenuStateHook(ResetUpdater);

}  // namespace

MenuStateUpdater SetMenuStateUpdater(MenuStateUpdater updater) {
    MenuStateUpdater previous = Installed();
    Installed() = updater;
    return previous;
}

void RequestMenuState(int32_t state) {
    if (MenuStateUpdater updater = Installed()) updater(state);
}
