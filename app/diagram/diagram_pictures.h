// The editor's cursors (one per tool, the grid-line and paste cursors) and the pictures of the
// toolbox buttons: drawn by the program, registered as its resources, loaded once for the whole
// program by LoadDiagramCursors and freed by FreeDiagramCursors; and the toolbox window.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

constexpr int kDiagramCursorCount = 22;
constexpr int kToolboxBitmapCount = 62;

// Draws the 22 cursors and 62 toolbox bitmaps and registers them under the instance by name.
void RegisterDiagramResources(HINSTANCE instance);

// The resource names, in the order they are loaded.
const char* DiagramCursorName(int index);
const char* ToolboxBitmapName(int index);

// The loaded cursor or bitmap of that resource name; 0 when not loaded or unknown.
HCURSOR LoadedDiagramCursor(const char* name);
HBITMAP LoadedToolboxBitmap(const char* name);
// Shows the pointer tool's cursor "DrawCursor" (the system arrow while the cursors are not loaded):
// when a tool is dropped and when a paste ends or is cancelled.
void ShowDrawCursor();
// The cursor of a tool byte (0 and tools without a cursor of their own: "DrawCursor").
HCURSOR DiagramToolCursor(int32_t tool);
// The normal or pressed picture of toolbox button 1..30; 0 for other numbers.
HBITMAP ToolboxButtonBitmap(int32_t button, bool pressed);

// Creates the current diagram's toolbox (class "Toolbox") in the diagram window by the drawing
// option's placement: 1 a strip on top as wide as the screen, 2 a strip on the left as high as the
// screen, 3 a floating palette with a caption whose window menu keeps only Move; any other value
// keeps the toolbox there is. Shows it and keeps it as the current diagram's toolbox. 0 (after
// catalogue message 321) when there is none.
HWND CreateToolboxWindow(HWND parent);
