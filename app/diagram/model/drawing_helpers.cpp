// Small drawing routines of the diagram editor that other parts of the program use: the selection
// frame, the grid cell of a view point and the space a docked toolbox takes.
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/draw_options.h"

#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <cstring>
#include <string>

namespace {

int32_t CurrentGridStep() {
    ElementArray array;
    if (!array.valid(0)) return 136;
    const int32_t step = ElementInt(array.at(0), draw_options::kGridStep);
    return step > 0 ? step : 136;
}

uint8_t ToolboxPlacement() {
    ElementArray array;
    return array.valid(0) ? array.at(0)[draw_options::kToolboxPlacement] : 0;
}

}  // namespace

void DrawSelectionFrame(int32_t left, int32_t top, int32_t right, int32_t bottom, HWND window, int32_t invert) {
    HDC dc = GetDC(window);
    if (!dc) return;
    const int previous = (invert & 0xFF) ? SetROP2(dc, R2_NOT) : 0;
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, left - 2, top - 2, right + 2, bottom + 2);
    SelectObject(dc, oldBrush);
    if (invert & 0xFF) SetROP2(dc, previous);
    ReleaseDC(window, dc);
}

void PointToGridCell(int32_t* x, int32_t* y) {
    if (!x || !y) return;
    int32_t top = 0, left = 0;
    GetToolboxOffset(&top, &left);
    const int32_t step = CurrentGridStep();
    *x = (*x - left) / step + 1;
    *y = (*y - top) / step + 1;
}

void GetToolboxOffset(int32_t* top, int32_t* left) {
    HWND toolbox = CurrentDiagram().toolboxWindow;
    if (!toolbox || !IsWindow(toolbox)) return;  // no toolbox: it takes no space
    const uint8_t placement = ToolboxPlacement();
    RECT client{};
    GetClientRect(toolbox, &client);
    if (placement == 1 && top) *top = client.bottom - client.top;
    if (placement == 2 && left) *left = client.right - client.left;
}
