// The station diagram window: the kit's editing gestures over the shown grid.
#include "libs/stationview/station_space_window.h"

#include "libs/stationview/station_view.h"

#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"

CStationSpaceWindow::CStationSpaceWindow(CStationView* v, int32_t left, int32_t top, int32_t w, int32_t h)
    : CKitEditingPane(v, v, left, top, w, h), view(v) {
    // The insertion cursors are the main program's, whose instance made the view's child.
    if (v != nullptr && v->mdiChild != 0)
        LoadGestureCursors(static_cast<HINSTANCE>(GetWindowLongA(v->mdiChild, GWL_HINSTANCE)));
}

LRESULT CStationSpaceWindow::OnAfterDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    CancelDrag();
    SetContent(nullptr);
    if (view != nullptr && view->space == this) view->space = nullptr;
    return CKitScrollPane::OnAfterDestroy(w, m, wp, lp);
}

void CStationSpaceWindow::SetGrid(CKitGrid* grid) {
    CancelDrag();
    SetContent(grid);
    repaint();
}

void CStationSpaceWindow::Command(int32_t command) {
    if (content == nullptr) return;
    ZoomCommand(command);
}
