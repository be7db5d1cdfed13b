// CSimSpaceWindow ("OruSimSpace"): the scrolling pane of the simulation view in which the user lays
// the shown diagram out by hand, with the kit's editing gestures.
#pragma once

#include "shared/diagramkit/kit_editing_pane.h"

#include <cstdint>

class CSimSpaceWindow : public CKitEditingPane {
public:
    CSimSpaceWindow(CKitWindow* ownerView, CKitWindow* parent, int32_t x, int32_t y, int32_t width, int32_t height);
    ~CSimSpaceWindow() override;

    const char* KitClassName() override { return "OruSimSpace"; }
    LRESULT OnAfterDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnLButtonDblClk(HWND w, UINT m, WPARAM wp, LPARAM lp) override;

    // 10 zoom in, 11 zoom out (the scroll units follow the cell size), 12 and 88 repaint; 0.
    int32_t SpaceCommand(uint8_t command);
    void SetSpaceGrid(CKitGrid* grid) { SetContent(grid); }
};
