// Small dialogs of the frame's commands: the collaboration-applications dialog of the integration
// library and the element-identifier check.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The integration library's collaboration-applications dialog; its result.
int32_t ShowApplicationsDialog(HWND owner);
// The check that highlights the diagram elements of an identifier (the PATDESC dialog reused).
void CheckElementIdentifier(HWND owner);
