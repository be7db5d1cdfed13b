#include "libs/simulation/sim_space_window.h"

#include "libs/simulation/sim_host.h"

#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"

CSimSpaceWindow::CSimSpaceWindow(CKitWindow* ownerView, CKitWindow* parent, int32_t left, int32_t top, int32_t w,
                                 int32_t h)
    : CKitEditingPane(ownerView, parent, left, top, w, h) {
    LoadGestureCursors(SimvexModuleInstance());
}

CSimSpaceWindow::~CSimSpaceWindow() = default;

LRESULT CSimSpaceWindow::OnAfterDestroy(HWND, UINT, WPARAM, LPARAM) { return 0; }

int32_t CSimSpaceWindow::SpaceCommand(uint8_t command) {
    if (command == 10 || command == 11 || command == 12 || command == 88) ZoomCommand(command);
    return 0;
}

LRESULT CSimSpaceWindow::OnLButtonDblClk(HWND, UINT, WPARAM, LPARAM lp) {
    if (content != nullptr) {
        const KitCellPosition cell = content->PixelToCell(static_cast<int16_t>(LOWORD(static_cast<DWORD>(lp))),
                                                          static_cast<int16_t>(HIWORD(static_cast<DWORD>(lp))));
        content->GetCellAt(cell.row, cell.column);
    }
    return 0;
}
