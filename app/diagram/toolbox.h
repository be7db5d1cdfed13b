// The toolbox of a diagram window (30 owner-drawn buttons that choose the tool or run diagram
// commands) and its status box (scale, grid cell under the mouse, texts of the shown element).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kToolboxButtons = 30;

struct ToolboxButtonPlace {
    int32_t button;
    int32_t x, y;
};

// Where the toolbox creates its buttons for the diagram type and placement (1 top, 2 left,
// 3 floating); buttons the diagram type leaves out are not listed. lastY: the floating toolbox's
// last row.
std::vector<ToolboxButtonPlace> ToolboxCreationLayout(int32_t diagramType, int32_t placement, int32_t* lastY = nullptr);

// What the layout does with one button.
enum class ToolboxButtonAction { Skip, Hide, Show };
struct ToolboxButtonLayout {
    ToolboxButtonAction action = ToolboxButtonAction::Skip;
    int32_t x = 0, y = 0;  // for Show: the new place
};
// The layout of the 30 buttons (index 0 = button 1) for process kind k, diagram type t, placement p
// and editing mode m, before the final show/hide rules.
std::vector<ToolboxButtonLayout> LayOutToolboxButtons(int32_t k, int32_t t, int32_t p, int32_t m);

// The button window of the toolbox (0 when not created).
HWND ToolboxButtonWindow(HWND toolbox, int32_t button);
int32_t ToolboxHelpNumber(int32_t button, int32_t diagramType);
// The grid step of the current diagram; 0 when its element array cannot be read.
int32_t CurrentGridStepOfArray();

// 1 unless the selected element is a task with a current object whose element record allows its
// actions to be logged (byte 272 of its record 0); 0 when that record is missing.
int32_t IsTaskActionSuppressed();

// What the toolbox's buttons run in higher layers, installed by them: opening the process of the
// selected element (button 25), its user form (button 26, with the diagram window as owner), and
// the refresh of the element records after an undo. A button without its service does nothing.
using OpenSubProcessService = void (*)();
using OpenElementFormService = void (*)(HWND diagramWindow);
using RefreshElementsService = void (*)(int32_t kind);
OpenSubProcessService SetOpenSubProcessService(OpenSubProcessService service);
OpenElementFormService SetOpenElementFormService(OpenElementFormService service);
RefreshElementsService SetRefreshElementsService(RefreshElementsService service);

LRESULT ToolboxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StatusBoxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The texts of the status box's boxes, left to right, as its painting draws them.
std::vector<std::string> StatusBoxTexts(HWND statusBox);
