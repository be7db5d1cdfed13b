// Start and end of the platform in a program: the GUI application object (Qt, hidden here), the
// event pump that the message loop waits on, and the default presenter.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>

// Starts the GUI. Returns FALSE when no display can be opened (QT_QPA_PLATFORM=offscreen always
// works). Safe to call more than once.
BOOL PlatformStartup(int& argc, char** argv);
BOOL PlatformIsRunning();
// When the settings folder is not used (SettingsFolderProblem), tells the user so in a message box;
// the start of the GUI does.
void ShowSettingsFolderProblem();
void PlatformShutdown();
// The toolkit widgets alive now (0 without the GUI), for leak checks: those of destroyed windows go
// once the message loop has run.
size_t PlatformWidgetCount();
