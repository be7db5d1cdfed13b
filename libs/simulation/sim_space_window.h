// CSimSpaceWindow ("OruSimSpace"): the scrolling pane of the simulation view in which the user lays
// the shown diagram out by hand. A click on a row or column line inserts a row or column there and a
// right-click removes it while it is empty; a node is dragged to another cell within the columns
// between its predecessors and successors; a link's bend is dragged within its two ends, or set and
// removed with the right button. Drawing while dragging is inverted, so a second drawing erases it.
#pragma once

#include "shared/diagramkit/kit_toolbar.h"

#include <cstdint>

class CKitCell;
class CKitElement;
class CKitLink;

class CSimSpaceWindow : public CKitScrollPane {
public:
    static constexpr uint8_t kLinkDrag = 9;

    CSimSpaceWindow(CKitWindow* ownerView, CKitWindow* parent, int32_t x, int32_t y, int32_t width, int32_t height);
    ~CSimSpaceWindow() override;

    const char* KitClassName() override { return "OruSimSpace"; }
    LRESULT OnAfterDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnLButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnLButtonUp(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnMouseMove(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnLButtonDblClk(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnRButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp) override;

    // 10 zoom in, 11 zoom out (the scroll units follow the cell size), 12 and 88 repaint; 0.
    int32_t SpaceCommand(uint8_t command);
    void SetSpaceGrid(CKitGrid* grid) { SetContent(grid); }
    void BeginNodeDrag(CKitCell* node);

    // The drag in progress: 0 none, the dragged element's type id (1 to 12) for a node, 9 for a
    // link's bend.
    uint8_t dragMode = 0;
    bool moved = false;
    float lowest = 0;   // the columns a drop must lie within
    float highest = 0;

private:
    void beginLinkDrag(CKitLink* link, int32_t x, int32_t y);
    void drawDragged(int32_t x, int32_t y);
    void scrollWhileDragging(int32_t x, int32_t y);
    void endDrag();
    void repaint();

    CKitElement* draggedElement = nullptr;
    CKitCell* draggedNode = nullptr;
    CKitLink* draggedLink = nullptr;
    POINT press{};
    POINT last{};
    POINT linkEnds[2]{};
    HDC dragDc = 0;
    int oldDrawMode = 0;
    HCURSOR cursors[4] = {0, 0, 0, 0};  // "INSVH", "INSHORZ", "INSVERT", "DrawCursor"
};
