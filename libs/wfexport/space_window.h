// The window that shows the graph of one process of the export ("OruNorvikSpace"): the kit's
// editing pane over the process's grid, which it owns. It answers the process hierarchy window of
// the host: the name of a process (1837) and the process picked (1836, or 0 when the hierarchy
// closes). The user adjusts the layout before the file is written: a node dragged to a free cell
// moves there (its LAYOUT lines follow it), a click on a row or column line inserts a row or column
// and a right click removes it while it is empty, a connector's bend is dragged or, between two
// rows, set and removed with the right button, a drag near an edge scrolls, keys 10 and 11 zoom in
// and out and "X" redraws. Over a line the cursor shows what a click would insert.
//
// Drag states: idle -> pressed on a node (button down) -> dropped (button up: moved when the cell
// under the pointer is another free one; a press without a move shows or hides the node's box, as
// a right click on the node does) -> idle; idle -> pressed on a connector -> bend dropped -> idle.
#pragma once

#include "shared/diagramkit/kit_editing_pane.h"

#include <memory>

class CKitCell;
class CKitLink;
class CKvlActivity;
class CKitGrid;
class CKvlExportView;

class CKvlSpaceWindow : public CKitEditingPane {
public:
    CKvlSpaceWindow(CKvlExportView* view, int32_t x, int32_t y, int32_t width, int32_t height);
    ~CKvlSpaceWindow() override;

    const char* KitClassName() override { return "OruNorvikSpace"; }
    LRESULT OnPrivateMessage(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnAfterDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnLButtonUp(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnRButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnKeyDown(HWND w, UINT m, WPARAM wp, LPARAM lp) override;

    // Puts the grid in place of the one shown (which goes).
    void ReplaceGrid(std::unique_ptr<CKitGrid> grid);
    CKitGrid* grid() const { return grid_.get(); }

    CKvlExportView* view;
    CKitToolBar* toolBar = nullptr;

protected:
    bool AcceptsDrop(const CKitCell* node, int32_t row, int32_t column) const override;
    // Within the whole columns of the connector's ends; a column outside its ends 0.2 inside them.
    float DroppedBendColumn(const CKitLink* link, float column) const override;

private:
    // The export activity of the node under the point, else null.
    CKvlActivity* activityAt(int32_t x, int32_t y) const;
    void followCellSize();

    std::unique_ptr<CKitGrid> grid_;
};
