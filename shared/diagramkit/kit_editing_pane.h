// The kit's editing pane: a scrolling pane over a grid in which the user lays the shown diagram out
// by hand. A click on a row or column line inserts a row or column there and a right-click removes
// it while it is empty; a node is dragged to another cell within the columns between its
// predecessors and successors; a link's bend is dragged within its two ends, or set and removed with
// the right button. Drawing while dragging is inverted, so a second drawing erases it; a drag near
// an edge scrolls by a cell. Over a row or column line the cursor shows what a click would insert.
#pragma once

#include "shared/diagramkit/kit_toolbar.h"

#include <cstdint>

class CKitCell;
class CKitElement;
class CKitLink;

// A bend dropped at `column` held to the whole columns of the link's ends, at least one past the
// lower one, and then kept 0.2 inside the ends; for panes that bend within whole columns.
float KitWholeColumnBend(const CKitLink* link, float column);

class CKitEditingPane : public CKitScrollPane {
public:
    static constexpr uint8_t kLinkDrag = 9;

    CKitEditingPane(CKitWindow* ownerView, CKitWindow* parent, int32_t x, int32_t y, int32_t width, int32_t height);

    LRESULT OnLButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnLButtonUp(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnMouseMove(HWND w, UINT m, WPARAM wp, LPARAM lp) override;
    LRESULT OnRButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp) override;

    // The cursors "INSVH", "INSHORZ", "INSVERT" and "DrawCursor" of the module's resources.
    void LoadGestureCursors(HINSTANCE module);
    // 10 zoom in, 11 zoom out (the scroll units follow the cell size); every command repaints.
    void ZoomCommand(int32_t command);
    void BeginNodeDrag(CKitCell* node);

    // The drag in progress: 0 none, the dragged element's type id (1 to 12) for a node, 9 for a
    // link's bend.
    uint8_t dragMode = 0;
    bool moved = false;
    float lowest = 0;   // the columns a drop must lie within
    float highest = 0;

    // The cursor loaded for a row line (1), a column line (2) or a crossing (3); 0 when none.
    HCURSOR GestureCursor(int32_t lineHit) const;

protected:
    // Forgets a drag in progress (the grid it ran on is going).
    void CancelDrag();
    void repaint();
    // Whether the dragged node moves to the cell it was dropped on: here, a cell within the columns
    // between its predecessors and successors.
    virtual bool AcceptsDrop(const CKitCell* node, int32_t row, int32_t column) const;
    // The bend column of a link whose bend was dropped at `column`: here, within the link's ports
    // and its two ends.
    virtual float DroppedBendColumn(const CKitLink* link, float column) const;

private:
    void beginLinkDrag(CKitLink* link, int32_t x, int32_t y);
    void drawDragged(int32_t x, int32_t y);
    void scrollWhileDragging(int32_t x, int32_t y);
    void endDrag();

    CKitElement* draggedElement = nullptr;
    CKitCell* draggedNode = nullptr;
    CKitLink* draggedLink = nullptr;
    POINT press{};
    POINT last{};
    POINT linkEnds[2]{};
    HDC dragDc = 0;
    int oldDrawMode = 0;
    HCURSOR cursors_[4] = {0, 0, 0, 0};  // "INSVH", "INSHORZ", "INSVERT", "DrawCursor"
};
