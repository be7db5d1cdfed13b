// The window that shows the graph of one process of the export ("OruNorvikSpace"): a scrolling
// kit pane over the process's grid, which it owns. It answers the process hierarchy window of the
// host: the name of a process (1837) and the process picked (1836, or 0 when the hierarchy closes).
// The user adjusts the layout before the file is written: a node dragged to a free cell moves
// there (its LAYOUT lines follow it), a right click on a connector between two rows gives it a bend
// or straightens it, keys 10 and 11 zoom in and out and "X" redraws.
//
// Drag states: idle -> pressed on a node (button down) -> dropped (button up: moved when the cell
// under the pointer is another free one, else the click shows or hides the node's box) -> idle.
#pragma once

#include "shared/diagramkit/kit_toolbar.h"

#include <memory>

class CKitCell;
class CKitGrid;
class CKvlExportView;

class CKvlSpaceWindow : public CKitScrollPane {
public:
    CKvlSpaceWindow(CKvlExportView* view, int32_t x, int32_t y, int32_t width, int32_t height);
    ~CKvlSpaceWindow() override;

    const char* KitClassName() override { return "OruNorvikSpace"; }
    LRESULT OnPrivateMessage(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnAfterDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnLButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnMouseMove(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnLButtonUp(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnRButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnKeyDown(HWND w, UINT m, WPARAM wp, LPARAM lp) override;

    // Puts the grid in place of the one shown (which goes).
    void ReplaceGrid(std::unique_ptr<CKitGrid> grid);
    CKitGrid* grid() const { return grid_.get(); }
    // Zoom in (10), out (11), or to the size of the window (88).
    void ZoomCommand(int32_t command);

    CKvlExportView* view;
    CKitToolBar* toolBar = nullptr;

private:
    std::unique_ptr<CKitGrid> grid_;
    CKitCell* dragged_ = nullptr;  // the node pressed on, until the button comes up
    POINT pressedAt_{};
};
