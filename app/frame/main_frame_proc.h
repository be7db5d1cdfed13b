// The window procedure of the frame class "OruWClass": layout of the MDI client above the help
// bar, the autosave clock, the hover-tip table, menu refreshes as popups open, closing (also when
// the session ends) and the ordered tear-down when the frame is destroyed. Commands go to
// DispatchFrameCommand.
#pragma once

#include "platform/win32/types.h"

LRESULT MainFrameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
