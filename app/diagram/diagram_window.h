// The diagram window of an open process (class "draw_Class"): the view in which the diagram is
// painted, scrolled and edited, which owns its toolbox and status box and may open the mini view.
// Its per-window values travel with the process's current-diagram state; the gesture values below
// are program-wide, as only one gesture runs at a time.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

LRESULT DiagramWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Window values of a diagram window.
namespace diagram_window_long {
constexpr int ProcessId = 0;
constexpr int Changed = 8;
constexpr int CtrlDown = 16;
}  // namespace diagram_window_long

// Private messages the diagram window answers.
namespace diagram_window_msg {
constexpr UINT ToggleGrid = 1034;
constexpr UINT OptionsChanged = 1124;
constexpr UINT ShowElement = 1224;     // wParam: element id
constexpr UINT UndoLast = 1324;
constexpr UINT RedoLast = 1424;     // answers 1 when an undo was redone
constexpr UINT DeleteSelection = 1525;
constexpr UINT MiniView = 1624;
constexpr UINT Activated = 1625;
constexpr UINT MoveReported = 1924;    // lParam: new (x, y), -1 when the move was refused
constexpr UINT SuppressLogging = 1925; // wParam: the new value
constexpr UINT Initialise = 2024;
constexpr UINT ScrollToCell = 2025;    // lParam: (column, row)
}  // namespace diagram_window_msg

// What a gesture carries between messages (diagram coordinates unless said otherwise); the frame of
// an Activity Group being dragged is the editor's dragFrame, which the drag feedback draws.
struct DiagramGestureState {
    POINT pressPoint{0, 0};
    POINT trackPoint{0, 0};
    POINT releasePoint{0, 0};
    POINT dragStart{-1, -1};   // where an undo of the drag must return to; (-1, -1) none
    POINT dragEnd{-1, -1};
    int32_t draggedIndex = -1;
    bool moved = false;
    bool bandDrawing = false;
    RECT bandAnchor{-1, -1, 0, 0};
    HWND annotationEdit = 0;   // the open in-place edit of an annotation's text, and its element
    int32_t annotationIndex = -1;
    bool annotationEditClosed = false;  // the edit was open when its Enter message came
    bool annotationEditOpening = false;  // the double click that opened the edit has not been released
};
DiagramGestureState& DiagramGesture();

// The window inverts the selection handles through this painter: the drag feedback's
// InvertSelectionHandles unless a test installs another (null puts it back).
using SelectionHandlesPainter = void (*)(HDC dc, int32_t index);
SelectionHandlesPainter SetSelectionHandlesPainter(SelectionHandlesPainter painter);
