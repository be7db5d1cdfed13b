// The editor's windows and dialogs that the frame's commands open, and the selection commands (the
// bitmap library, model validation, find-and-replace and insert-objects windows have their own files).
#include "app/base/message_boxes.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/toolbox.h"

#include "app/store/repository.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

namespace de = diagram_element;

namespace {

// The selection commands select as the user would, with a band dragged from just inside (startX,
// startY) to just inside (endX, endY), so that Copy, Delete and moving work on it as on any band.
// The points are diagram coordinates; the presses go in window coordinates.
void SendSelectionBand(HWND view, int32_t startX, int32_t startY, int32_t endX, int32_t endY) {
    int32_t top = 0, left = 0;
    GetToolboxOffset(&top, &left);
    const int32_t sx = GetScrollPos(view, SB_HORZ), sy = GetScrollPos(view, SB_VERT);
    const LPARAM start = MAKELPARAM(static_cast<WORD>(startX + left - sx + 10), static_cast<WORD>(startY + top - sy + 10));
    SendMessageA(view, WM_RBUTTONUP, 0, start);
    SendMessageA(view, WM_RBUTTONDOWN, 0, start);
    SendMessageA(view, WM_LBUTTONDOWN, 0, start);
    SendMessageA(view, WM_LBUTTONUP, 0,
                 MAKELPARAM(static_cast<WORD>(endX + left - sx - 20), static_cast<WORD>(endY + top - sy - 20)));
    InvalidateRect(view, nullptr, TRUE);
}

int32_t SnappedDown(int32_t value, int32_t step) { return step > 0 ? value / step * step : value; }

}  // namespace

void SelectAllDiagramElements() {
    HWND view = CurrentDiagramWindow();
    if (!view) return;
    int32_t minX = 0, minY = 0;
    GetDiagramOrigin(&minX, &minY);
    if (minX == 0 && minY == 0) return;
    const int32_t step = CurrentGridStepOfArray();
    int32_t maxX = 0, maxY = 0;
    GetDiagramExtent(&maxX, &maxY);
    SendSelectionBand(view, SnappedDown(minX, step), SnappedDown(minY, step), maxX + step, maxY + step);
}

void SelectDiagramRow() {
    HWND view = CurrentDiagramWindow();
    const int32_t selected = CurrentDiagram().selectedIndex;
    if (!view || selected < de::kFirstElement) return;
    int32_t top = 0, bottom = 0;
    {
        ElementArray array;
        if (!array.valid(selected)) return;
        top = ElementInt(array.at(selected), de::kTop);
        bottom = ElementInt(array.at(selected), de::kBottom);
    }
    int32_t minX = 0, minY = 0;
    GetDiagramOrigin(&minX, &minY);
    if (minX == 0 && minY == 0) return;
    const int32_t step = CurrentGridStepOfArray();
    int32_t maxX = 0, maxY = 0;
    GetDiagramExtent(&maxX, &maxY);
    SendSelectionBand(view, SnappedDown(minX, step), SnappedDown(top - 2, step), maxX + step, bottom + step / 2);
}
