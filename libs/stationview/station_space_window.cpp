// The station diagram window: zoom, and dragging a station or docket to another cell.
#include "libs/stationview/station_space_window.h"

#include "libs/stationview/station_view.h"

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"

#include <cstdlib>

CStationSpaceWindow::CStationSpaceWindow(CStationView* v, int32_t left, int32_t top, int32_t w, int32_t h)
    : CKitScrollPane(v, v, left, top, w, h), view(v) {}

LRESULT CStationSpaceWindow::OnAfterDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    SetContent(nullptr);
    if (view != nullptr && view->space == this) view->space = nullptr;
    return CKitScrollPane::OnAfterDestroy(w, m, wp, lp);
}

void CStationSpaceWindow::SetGrid(CKitGrid* grid) {
    dragged_ = nullptr;
    SetContent(grid);
    if (window != 0) InvalidateRect(window, nullptr, TRUE);
}

void CStationSpaceWindow::Command(int32_t command) {
    if (content == nullptr) return;
    if (command == station_command::ZoomIn || command == station_command::ZoomOut) {
        content->Zoom(command == station_command::ZoomIn ? 1 : -1);
        if (scroller != nullptr) scroller->SetUnitSizes(content->cellWidth, content->cellHeight);
    }
    if (window != 0) InvalidateRect(window, nullptr, TRUE);
}

LRESULT CStationSpaceWindow::OnLButtonDown(HWND w, UINT, WPARAM, LPARAM lp) {
    SetFocus(w);
    dragged_ = nullptr;
    moved_ = false;
    if (content == nullptr) return 0;
    press_ = POINT{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))};
    const KitCellPosition cell = content->PixelToCell(press_.x, press_.y);
    CKitCell* node = content->GetCellAt(cell.row, cell.column);
    if (node != nullptr && node->element != nullptr) {
        dragged_ = node;
        SetCapture(w);
    }
    return 0;
}

LRESULT CStationSpaceWindow::OnMouseMove(HWND, UINT, WPARAM, LPARAM lp) {
    if (dragged_ == nullptr) return 0;
    const POINT at{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))};
    // Small movements after the press are a shaky click, not a drag.
    if (std::abs(at.x - press_.x) >= kDragThreshold || std::abs(at.y - press_.y) >= kDragThreshold) moved_ = true;
    return 0;
}

LRESULT CStationSpaceWindow::OnLButtonUp(HWND w, UINT, WPARAM, LPARAM lp) {
    CKitCell* node = dragged_;
    dragged_ = nullptr;
    ReleaseCapture();
    if (node == nullptr || content == nullptr) return 0;
    const POINT at{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))};
    if (std::abs(at.x - press_.x) >= kDragThreshold || std::abs(at.y - press_.y) >= kDragThreshold) moved_ = true;
    if (moved_) {
        const KitCellPosition cell = content->PixelToCell(at.x, at.y);
        if (cell.row >= 0 && cell.column >= 0 && content->GetCellAt(cell.row, cell.column) == nullptr)
            node = content->MoveCell(w, node, cell.row, cell.column);
    }
    if (node != nullptr) content->SelectCell(w, node);
    moved_ = false;
    InvalidateRect(w, nullptr, TRUE);
    return 0;
}
