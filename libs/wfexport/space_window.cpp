// The process window of the export view.
#include "libs/wfexport/space_window.h"

#include "libs/wfexport/export_view.h"
#include "libs/wfexport/kvl_graph.h"
#include "libs/wfexport/kvl_process.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kProcessNameRoom = 260;  // what the hierarchy window gives
constexpr WPARAM kZoomInKey = 10;
constexpr WPARAM kZoomOutKey = 11;

}  // namespace

CKvlSpaceWindow::CKvlSpaceWindow(CKvlExportView* v, int32_t left, int32_t top, int32_t w, int32_t h)
    : CKitScrollPane(v, v, left, top, w, h), view(v) {
    KitGridSettings settings;
    settings.gridPen = v->gridPen;
    grid_ = std::make_unique<CKitGrid>(v, settings);
    SetContent(grid_.get());
}

CKvlSpaceWindow::~CKvlSpaceWindow() = default;

LRESULT CKvlSpaceWindow::OnAfterDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    SetContent(nullptr);
    grid_.reset();  // its lists live in the view's pool, which outlives its windows
    return CKitScrollPane::OnAfterDestroy(w, m, wp, lp);
}

LRESULT CKvlSpaceWindow::OnPrivateMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kvl_msg::ProcessPicked) {
        if (wParam != 0) {
            if (CKvlProcess* process = view->FindProcess(static_cast<int32_t>(wParam))) view->ShowProcess(process);
        } else if (toolBar != nullptr) {
            for (int32_t i = 0; i < kvl_view::HierarchyButtons; ++i) toolBar->SetButtonState(i, KitButtonNormal);
        }
        return 0;
    }
    if (message == kvl_msg::ProcessName && lParam != 0) {
        if (const CKvlProcess* process = view->FindProcess(static_cast<int32_t>(wParam))) {
            const size_t n = std::min(process->name.size(), kProcessNameRoom - 1);
            std::memcpy(reinterpret_cast<char*>(lParam), process->name.data(), n);
            reinterpret_cast<char*>(lParam)[n] = 0;
        }
    }
    return 0;
}

LRESULT CKvlSpaceWindow::OnLButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    const POINT at{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))};
    SetFocus(w);
    if (grid_ != nullptr) {
        const KitCellPosition cell = grid_->PixelToCell(at.x, at.y);
        CKitCell* node = grid_->GetCellAt(cell.row, cell.column);
        if (node != nullptr && node->element != nullptr) {
            dragged_ = node;
            pressedAt_ = at;
            SetCapture(w);
            return 0;
        }
    }
    return CKitScrollPane::OnLButtonDown(w, m, wp, lp);
}

LRESULT CKvlSpaceWindow::OnMouseMove(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (dragged_ == nullptr) return CKitScrollPane::OnMouseMove(w, m, wp, lp);
    return 0;
}

LRESULT CKvlSpaceWindow::OnLButtonUp(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    CKitCell* node = dragged_;
    dragged_ = nullptr;
    if (node == nullptr || grid_ == nullptr) return CKitScrollPane::OnLButtonUp(w, m, wp, lp);
    ReleaseCapture();
    const POINT at{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))};
    const KitCellPosition from = grid_->PixelToCell(pressedAt_.x, pressedAt_.y);
    const KitCellPosition to = grid_->PixelToCell(at.x, at.y);
    if (to.row == from.row && to.column == from.column) {
        // A click: the node's box.
        if (node->element->TypeId() == 1) static_cast<CKvlActivity*>(node->element)->ToggleAnnotationBox(w, grid_.get(), at);
        return 0;
    }
    const CKitCell* there = grid_->GetCellAt(to.row, to.column);
    if (to.row < 0 || to.column < 0 || (there != nullptr && there->element != nullptr)) return 0;  // taken: stays
    grid_->MoveCell(w, node, to.row, to.column);  // routes the node's own connectors again, no others
    InvalidateRect(w, nullptr, TRUE);
    return 0;
}

LRESULT CKvlSpaceWindow::OnRButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    const POINT at{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))};
    CKitLink* link = grid_ != nullptr ? grid_->HitLink(at.x, at.y) : nullptr;
    if (link == nullptr) return CKitScrollPane::OnRButtonDown(w, m, wp, lp);
    grid_->ToggleLinkBend(link, grid_->PixelToCellF(at.x, at.y).column);  // not along one row
    InvalidateRect(w, nullptr, TRUE);
    return 0;
}

LRESULT CKvlSpaceWindow::OnKeyDown(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    switch (wp) {
    case kZoomInKey: ZoomCommand(kvl_command::ZoomIn); return 0;
    case kZoomOutKey: ZoomCommand(kvl_command::ZoomOut); return 0;
    case 'X': InvalidateRect(w, nullptr, TRUE); return 0;
    default: return CKitScrollPane::OnKeyDown(w, m, wp, lp);
    }
}

void CKvlSpaceWindow::ReplaceGrid(std::unique_ptr<CKitGrid> grid) {
    grid_ = std::move(grid);
    SetContent(grid_.get());
    if (window != 0) InvalidateRect(window, nullptr, TRUE);
}

void CKvlSpaceWindow::ZoomCommand(int32_t command) {
    if (grid_ == nullptr) return;
    if (command == kvl_command::ZoomIn) grid_->Zoom(1);
    if (command == kvl_command::ZoomOut) grid_->Zoom(-1);
    if (command == kvl_command::FitWindow) {
        const RECT bounds = grid_->GetBounds();  // columns left and right, rows top and bottom
        RECT client{};
        if (window != 0) GetClientRect(window, &client);
        if (bounds.right >= bounds.left && bounds.bottom >= bounds.top && client.right > 0 && client.bottom > 0) {
            const int32_t columns = bounds.right + 2;
            const int32_t rows = bounds.bottom + 2;
            const int32_t size = std::min(client.right / columns, client.bottom / rows);
            grid_->cellWidth = std::clamp(size, grid_->minimumCellWidth, grid_->maximumCellWidth);
            grid_->cellHeight = std::clamp(size, grid_->minimumCellHeight, grid_->maximumCellHeight);
        }
        if (scroller != nullptr) scroller->ScrollTo(0, 0);
    }
    if (window != 0) InvalidateRect(window, nullptr, TRUE);
}
