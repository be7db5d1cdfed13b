// The notes form of the notes tab pages (window class "NFormClass"): an invisible child that keeps
// its page's context {sheet window, notes block} in an 8-byte movable block in window long 0, so a
// notes page always works on its own sheet's notes even while another sheet's notes page is open.
#pragma once

#include "platform/win32/types.h"

LRESULT NFormWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
