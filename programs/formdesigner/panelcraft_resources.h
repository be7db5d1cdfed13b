// The form designer's menus, accelerators, strings and dialog templates. Registering twice does no harm.
#pragma once

void RegisterPanelcraftResources();
