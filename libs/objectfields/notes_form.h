// The notes form of the notes tab pages (window class "NFormClass").
#pragma once

#include "platform/win32/types.h"

LRESULT NFormWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
