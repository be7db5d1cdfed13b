// The refusal of a command that works on the organisation's files (the process exchange, the
// monitor data import) while processes are open: it names the processes the user has to close.
#pragma once

#include "platform/win32/types.h"

#include <string>

// Catalogue message 65 followed by a line naming the open processes in slot order ("Still open:
// Order handling, Returns."); the message alone when none is open.
std::string CloseOpenProcessesText();
// That text in the program's error box over the owner.
void ShowCloseOpenProcessesFirst(HWND owner);
