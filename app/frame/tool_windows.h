// Small windows and dialogs of the frame's commands: the Find window, the Go To Cell window, the
// collaboration-applications dialog of the integration library and the element-identifier check.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The modeless Find window over the frame (Find Next when it is open).
void OpenFindWindow();
// The modeless Go To Cell window over the frame (Go when it is open).
void OpenGoToCellWindow();
// The integration library's collaboration-applications dialog; its result.
int32_t ShowApplicationsDialog(HWND owner);
// The check that highlights the diagram elements of an identifier (the PATDESC dialog reused).
void CheckElementIdentifier(HWND owner);
