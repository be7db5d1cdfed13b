// Windows that the frame's commands act on beyond the active view (active_views.h): the view
// window of an active process window, values of a view record, the inner MDI client of a process
// window, the diagram tool box, and sizing a window to fill an MDI client.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Fields of a view window record (window long 0 of every view frame and general-purpose child) that
// the commands read: the content window (the table pane, or the window a general-purpose child
// hosts) and the column and row counts of the table query the record holds.
namespace view_record {
constexpr size_t kContent = 5;
constexpr size_t kColumnCount = 18;
constexpr size_t kRowCount = 38;
constexpr uint8_t kDiagramKind = 1;
}  // namespace view_record

// The active view window as the process commands see it: the frame's active view window, else,
// when the frame's active child is a process window, the active child of its inner MDI client when
// that is a view window. 0 when none.
HWND ActiveCommandView();
// A 32-bit field of a view window's record; 0 when the window has none.
int32_t ViewRecordValue(HWND view, size_t offset);
// The id of the open process whose window this is; 0 when it is no process window.
int32_t ProcessIdOfWindow(HWND window);
// The content window of a view window's record; 0 when none.
HWND ViewContentWindow(HWND view);

// The inner MDI client of a process window (window long 0 the inner frame, whose window long 0 is
// its MDI client); 0 when the window has none.
HWND InnerMdiClientOf(HWND processWindow);
// The diagram tool box: the child of class "Toolbox" of the current diagram window; 0 when none.
HWND DiagramToolbox();
// Restores the window when minimised and sizes it to the client area of the MDI client, at its
// top-left corner, keeping its place in the z-order.
void FillMdiClient(HWND window, HWND mdiClient);
