// The station diagram window ("OruTimbrelSpace"): the kit's editing pane over the grid the view
// gives it (not owned): zoom, dragging a station or docket to another cell, bending a route, and
// inserting or removing grid rows and columns, with the main program's insertion cursors.
#pragma once

#include "shared/diagramkit/kit_editing_pane.h"

class CKitGrid;
class CStationView;

class CStationSpaceWindow : public CKitEditingPane {
public:
    CStationSpaceWindow(CStationView* view, int32_t x, int32_t y, int32_t width, int32_t height);

    const char* KitClassName() override { return "OruTimbrelSpace"; }
    LRESULT OnAfterDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) override;

    void SetGrid(CKitGrid* grid);
    CKitGrid* grid() const { return content; }
    // 10 zoom in, 11 zoom out (a scroll position then as large as a cell), 12 and 88 repaint.
    void Command(int32_t command);

    CStationView* view;
    CKitToolBar* toolBar = nullptr;

protected:
    // A route's bend stays within whole columns between its ends.
    float DroppedBendColumn(const CKitLink* link, float column) const override { return KitWholeColumnBend(link, column); }
};
