// Exports of the WPDL export library (Coalwrite): the current process, the processes it uses as
// sub-processes and the organisation's participants, applications and data fields as one text
// file of the Workflow Process Definition Language 1.0, shown in the desktop's text viewer.
#pragma once

#include "platform/win32/types.h"

extern "C" {
// Runs the whole export over the main program's host-services window; modal, on the caller's
// thread. Everything it reads comes through the host.
void _CreateWFMC(HWND host);
}  // extern "C"
