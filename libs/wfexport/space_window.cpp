// The process window of the export view.
#include "libs/wfexport/space_window.h"

#include "libs/wfexport/export_view.h"
#include "libs/wfexport/kvl_graph.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/wrenfold_library.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr size_t kProcessNameRoom = 260;  // what the hierarchy window gives
constexpr WPARAM kZoomInKey = 10;
constexpr WPARAM kZoomOutKey = 11;

}  // namespace

// The pane works on the grid through a plain pointer while grid_ owns it, so the grid is made
// first, then shown, and its cell size is passed on last.
CKvlSpaceWindow::CKvlSpaceWindow(CKvlExportView* v, int32_t left, int32_t top, int32_t w, int32_t h)
    : CKitEditingPane(v, v, left, top, w, h), view(v) {
    LoadGestureCursors(WrenfoldInstance());
    grid_ = std::make_unique<CKitGrid>(v, v->GridSettings());
    SetContent(grid_.get());
    followCellSize();
}

// Has to follow each change of grid, or the scroller would keep the steps of the former one.
void CKvlSpaceWindow::followCellSize() {
    // A scroll step is a row or a column, as a drag near an edge scrolls.
    if (scroller != nullptr && grid_ != nullptr) scroller->SetUnitSizes(grid_->cellWidth, grid_->cellHeight);
}

// Defined here and not in the header because the header only declares CKitGrid, and deleting the
// owned grid needs the full type.
CKvlSpaceWindow::~CKvlSpaceWindow() = default;

LRESULT CKvlSpaceWindow::OnAfterDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // The order matters: the drag ends while its grid still exists, and the pane lets go of the
    // grid before it is deleted.
    CancelDrag();
    SetContent(nullptr);
    grid_.reset();  // its lists live in the view's pool, which outlives its windows
    return CKitScrollPane::OnAfterDestroy(w, m, wp, lp);
}

LRESULT CKvlSpaceWindow::OnPrivateMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kvl_msg::ProcessPicked) {
        // A process id of 0 means that the hierarchy window closed, so the toolbar buttons go back
        // to normal. An id the view does not know changes nothing.
        if (wParam != 0) {
            if (CKvlProcess* process = view->FindProcess(static_cast<int32_t>(wParam))) view->ShowProcess(process);
        } else if (toolBar != nullptr) {
            for (int32_t i = 0; i < kvl_view::HierarchyButtons; ++i) toolBar->SetButtonState(i, KitButtonNormal);
        }
        return 0;
    }
    if (message == kvl_msg::ProcessName && lParam != 0) {
        if (const CKvlProcess* process = view->FindProcess(static_cast<int32_t>(wParam))) {
            // One byte is kept for the closing zero: a name of 300 characters is cut to 259 and
            // the zero goes to index 259. For an unknown process the caller's buffer is left
            // untouched.
            const size_t n = std::min(process->name.size(), kProcessNameRoom - 1);
            std::memcpy(reinterpret_cast<char*>(lParam), process->name.data(), n);
            reinterpret_cast<char*>(lParam)[n] = 0;
        }
    }
    return 0;
}

CKvlActivity* CKvlSpaceWindow::activityAt(int32_t x, int32_t y) const {
    if (grid_ == nullptr) return nullptr;
    const KitCellPosition cell = grid_->PixelToCell(x, y);
    const CKitCell* node = grid_->GetCellAt(cell.row, cell.column);
    // The type check is what makes the cast below valid; elements of other types, like empty
    // cells, give null.
    if (node == nullptr || node->element == nullptr || node->element->TypeId() != 1) return nullptr;
    return static_cast<CKvlActivity*>(node->element);
}

bool CKvlSpaceWindow::AcceptsDrop(const CKitCell* node, int32_t row, int32_t column) const {
    if (grid_ == nullptr || row < 0 || column < 0) return false;
    // A cell is free if it has no node, if it holds the dragged node itself or if its node carries
    // no element.
    const CKitCell* there = grid_->GetCellAt(row, column);
    return there == nullptr || there == node || there->element == nullptr;  // a taken cell keeps its node
}

float CKvlSpaceWindow::DroppedBendColumn(const CKitLink* link, float column) const { return KitWholeColumnBend(link, column); }

LRESULT CKvlSpaceWindow::OnLButtonUp(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // A press on a node that never moved is a click: the node's box.
    const bool clicked = dragMode != 0 && dragMode != kLinkDrag && !moved;
    // The coordinates are signed 16-bit values. With the pointer left of the window the low word
    // may be 0xFFFB, which has to become -5 and not 65531.
    const int32_t x = static_cast<int16_t>(LOWORD(lp)), y = static_cast<int16_t>(HIWORD(lp));
    // Found before the base class handles the button, since that ends the drag from which the
    // click was recognised. The box is toggled only after it.
    CKvlActivity* pressed = clicked ? activityAt(x, y) : nullptr;
    CKitEditingPane::OnLButtonUp(w, m, wp, lp);
    if (pressed != nullptr) pressed->ToggleAnnotationBox(w, grid_.get(), POINT{x, y});
    return 0;
}

LRESULT CKvlSpaceWindow::OnRButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    const int32_t x = static_cast<int16_t>(LOWORD(lp)), y = static_cast<int16_t>(HIWORD(lp));
    // Connectors and grid lines come before nodes: only a point that hits neither can toggle a
    // box, and the rest goes to the base class for its right-button actions.
    CKvlActivity* activity = grid_ != nullptr && grid_->HitLink(x, y) == nullptr && grid_->HitGridLine(x, y).flags == 0
                                 ? activityAt(x, y)
                                 : nullptr;
    if (activity != nullptr) activity->ToggleAnnotationBox(w, grid_.get(), POINT{x, y});
    else CKitEditingPane::OnRButtonDown(w, m, wp, lp);
    InvalidateRect(w, nullptr, TRUE);
    return 0;
}

LRESULT CKvlSpaceWindow::OnKeyDown(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    switch (wp) {
    case kZoomInKey: ZoomCommand(kvl_command::ZoomIn); return 0;
    case kZoomOutKey: ZoomCommand(kvl_command::ZoomOut); return 0;
    // The key code of a letter is its capital, so this matches with or without Shift.
    case 'X': InvalidateRect(w, nullptr, TRUE); return 0;
    default: return CKitEditingPane::OnKeyDown(w, m, wp, lp);
    }
}

void CKvlSpaceWindow::ReplaceGrid(std::unique_ptr<CKitGrid> grid) {
    // A drag under way belongs to the old grid, which the next line deletes.
    CancelDrag();
    grid_ = std::move(grid);
    SetContent(grid_.get());
    followCellSize();
    // The grid can be replaced before the window is created; there is nothing to redraw then.
    if (window != 0) InvalidateRect(window, nullptr, TRUE);
}
