// The mouse gestures of the diagram window and the editing commands it receives: select, drag,
// bands, drawing with the tools, grid rows and columns, the connector's straight and elbow forms,
// delete, and the undo entries each of them logs.
#pragma once

#include "platform/win32/types.h"

// 1 for the messages the handler below takes.
bool IsDiagramEditingMessage(UINT message);
// Handles one of them for the diagram window, whose process is current.
LRESULT HandleDiagramEditingMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
