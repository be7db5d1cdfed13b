// The mouse gestures of the diagram window and the editing commands it receives: select, drag,
// bands, drawing with the tools, grid rows and columns, the connector's straight and elbow forms,
// delete, and the undo entries each of them logs.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// 1 for the messages the handler below takes.
bool IsDiagramEditingMessage(UINT message);
// Handles one of them for the diagram window, whose process is current.
LRESULT HandleDiagramEditingMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The process whose window was activated last, 0 when none; the process windows install it. A mouse
// move over the diagram of any other process only shows the arrow. Without a reader every diagram
// counts as the active one.
using ActiveProcessReader = int32_t (*)();
ActiveProcessReader SetActiveProcessReader(ActiveProcessReader reader);

