// Private message numbers of the frame, its help bar and hover-tip box, and the process windows'
// close request, named once for every file that sends or answers them.
#pragma once

#include "platform/win32/types.h"

namespace frame_msg {
// To the frame.
constexpr UINT AddHoverTip = 1144;       // wParam window, low word of lParam help text id
constexpr UINT RemoveHoverTip = 1145;    // wParam window
constexpr UINT LayoutChildren = 1147;    // the help bar changed its height
constexpr UINT HoldAutosave = 1154;
constexpr UINT ReleaseAutosave = 1155;
constexpr UINT ForwardToDiagram = 8888;  // sends DiagramRefresh to the current diagram window
// To the current diagram window.
constexpr UINT DiagramRefresh = 1912;
// To a process window: close request; non-zero answer when the user cancels.
constexpr UINT CloseRequest = 1124;
}  // namespace frame_msg

namespace help_bar_msg {
constexpr UINT MenuSelect = 1124;        // the frame's WM_MENUSELECT parameters
constexpr UINT MenuPosition = 1224;      // the frame's WM_INITMENUPOPUP parameters
constexpr UINT ShowHelpId = 1324;        // wParam help id (to the box: lParam position)
constexpr UINT ShowModeName = 1374;
}  // namespace help_bar_msg
