// The hidden host-services window: the one window through which the libraries reach the main
// program. It keeps a 200-byte zeroed movable block in window long 0 for repository requests
// (message 1224) and serves numbered one-message services whose arguments travel in wParam/lParam
// or in an argument block owned by the caller (its native address in lParam).
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_messages.h"

// Class and window name of the host-services window.
constexpr const char* kHostServicesClassName = "DLLCommClass";

// The class's registration data (style 11, HostServicesWndProc, 4 window extra bytes, the standard
// application icon, the arrow cursor, no background, empty menu name) for the given instance.
WNDCLASSA HostServicesWindowClass(HINSTANCE instance);
// Registers the class; returns the atom, or 0 when registration failed.
ATOM RegisterHostServicesClass(HINSTANCE instance);

// Creates the hidden child window of the frame (WS_CHILD | WS_BORDER, 0,0 50x50, hidden at once).
// Returns its handle, or 0 when creation failed. The class must be registered.
HWND CreateHostServicesWindow(HINSTANCE instance, HWND frame);

// The window procedure of "DLLCommClass".
LRESULT HostServicesWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Whether the window serves the number itself (every other number goes to DefWindowProc).
bool IsServedHostMessage(UINT message);

// What SendMessage returns for a service that needs an argument block and gets a null lParam:
// nothing runs and nothing is written.
constexpr LRESULT kHostBadArguments = 99;
