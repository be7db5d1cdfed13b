// The station diagram window ("OruTimbrelSpace"): a scrolling kit pane over the grid the view
// gives it (not owned), with zoom, and the drag of a station or docket to another cell.
#pragma once

#include "shared/diagramkit/kit_toolbar.h"

class CKitGrid;
class CStationView;

class CStationSpaceWindow : public CKitScrollPane {
public:
    // Pixels a press must move before it counts as a drag.
    static constexpr int32_t kDragThreshold = 4;

    CStationSpaceWindow(CStationView* view, int32_t x, int32_t y, int32_t width, int32_t height);

    const char* KitClassName() override { return "OruTimbrelSpace"; }
    LRESULT OnAfterDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnLButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnMouseMove(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnLButtonUp(HWND w, UINT m, WPARAM wp, LPARAM lp) override;

    void SetGrid(CKitGrid* grid);
    CKitGrid* grid() const { return content; }
    // 10 zoom in, 11 zoom out (a scroll position then as large as a cell), 88 repaint.
    void Command(int32_t command);

    CStationView* view;
    CKitToolBar* toolBar = nullptr;

private:
    class CKitCell* dragged_ = nullptr;
    POINT press_{};
    bool moved_ = false;
};
