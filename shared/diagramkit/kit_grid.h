// CKitGrid: the node and link store of a kit diagram. Every element sits in one cell (row, column)
// of a grid of equal cells, links join the cells of two elements, and a header per used row and per
// used column heads a chain of its cells sorted by position. Link coordinates are grid units (a row
// or column number plus a fraction), so zooming and scrolling change only the cell size and the
// origin. All lists live in the owner's slot pool.
//
// Invariants: each node is in exactly one row chain and one column chain, chains sorted; headers
// sorted by index, one for every row and column that holds or held a node (only DeleteRow and
// DeleteColumn remove them); a link's ends are nodes with elements; at most one link runs from one
// node to another; never a node and a link selected at once. Rows and columns lie in 0..32000.
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"
#include "shared/diagramkit/kit_object.h"

#include <cstdint>
#include <memory>
#include <optional>

class CKitElement;
class CKitLabelLayer;
class CKitLinkElement;
class CKitGrid;
class CSlotList;
struct KitGridAxis;

// The largest row or column a node may take.
constexpr int32_t kKitLargestGridIndex = 32000;

// What the owner gives the grid: the cell size in pixels, the pixels a zoom step adds, a byte the
// kit does not read, the pen of the cell lines, and whether links get arrow heads.
struct KitGridSettings {
    int32_t cellSize = 40;
    int8_t zoomStep = 10;
    uint8_t unread = 0;
    HPEN gridPen = 0;
    uint8_t arrows = 1;
};

class CKitGridHeader : public CKitObject {
public:
    explicit CKitGridHeader(int32_t index) : index(index) {}
    int32_t index;
    class CKitCell* firstCell = nullptr;
};

class CKitCell : public CKitObject {
public:
    CKitCell(int32_t row, int32_t column, CKitGrid* grid) : row(row), column(column), grid(grid) {}
    // Unless the grid is being destroyed: leaves the grid (deleting the element when the grid says
    // so) and deletes every link that ends or starts at the node.
    ~CKitCell() override;

    bool destroying = false;
    int32_t row;
    int32_t column;
    CKitGrid* grid;
    CKitCell* nextInRow = nullptr;
    CKitCell* nextInColumn = nullptr;
    CKitElement* element = nullptr;
    int32_t ownerWords[2] = {0, 0};    // the owner's; copied when the node moves
    int32_t spareWords[3] = {0, 0, 0};
    uint8_t ownerByte = 0;             // the owner's; copied when the node moves
    int32_t linksReset = 0;            // 1 once the element's links were reset while relinking
};

class CKitLink : public CKitObject {
public:
    CKitLink(CKitGrid* grid, CKitCell* from, CKitCell* to, CKitLinkElement* element);
    // Unless the grid is being destroyed: leaves the grid's link list.
    ~CKitLink() override;

    bool selected = false;
    float fromRow;
    float fromColumn;
    float bendColumn = -1;  // column of the vertical middle segment; -1 a straight link
    float toRow;
    float toColumn;
    CKitCell* from;
    CKitCell* to;
    CKitLinkElement* element;
    CKitGrid* grid;
};

struct KitCellPosition {
    int32_t row = 0;
    int32_t column = 0;
};
struct KitCellPositionF {
    float row = 0;
    float column = 0;
};
struct KitColumnRange {
    int32_t lowest = 0;
    int32_t highest = 0;
};
struct KitGridLineHit {
    int32_t flags = 0;  // 1 on a row line, 2 on a column line, 3 both
    int32_t column = 0;
    int32_t row = 0;
};
struct KitSegment {
    POINT start{};
    POINT end{};
};

// Which page of a printed diagram page n (from 1) is: across first fills each page row first.
KitCellPosition KitPagePosition(int32_t page, bool acrossFirst, int32_t pageRows, int32_t pageColumns);

class CKitGrid : public CKitObject {
public:
    CKitGrid(CKitOwner* owner, const KitGridSettings& settings);
    // An empty twin: the other grid's settings, scale, origin and flags, no nodes or links.
    CKitGrid(const CKitGrid& other);
    ~CKitGrid() override;
    CKitGrid& operator=(const CKitGrid&) = delete;

    virtual void CopyGridSettings(const CKitGrid& other);
    virtual void ApplyGridSettings(const KitGridSettings& settings);
    virtual void RefreshElements();
    virtual KitCellPositionF PixelToCellF(int32_t x, int32_t y) const;
    virtual KitCellPosition PixelToCell(int32_t x, int32_t y) const;
    // Each coordinate limited to -32000..32000.
    virtual POINT CellToPixel(float row, float column) const;
    virtual RECT GetCellRect(int32_t row, int32_t column) const;
    virtual void InsertRows(int32_t firstRow, int32_t count);
    virtual void InsertColumns(int32_t firstColumn, int32_t count);
    virtual void ShiftBandRight(int32_t firstRow, int32_t firstColumn, int32_t rowCount, int32_t distance);
    virtual void ShiftRowRight(int32_t row, int32_t firstColumn);
    // Frees the cell: a node there moves, with its links, to the first free cell right of it in its
    // row. Nothing else moves.
    virtual void MakeRoomAt(int32_t row, int32_t column);
    // Frees a block of rows x columns whose top left cell is (row, column), all but that cell:
    // rows - 1 rows are inserted below the row and columns - 1 columns right of the column.
    virtual void MakeRoomForBlock(int32_t row, int32_t column, int32_t rows, int32_t columns);
    // Removes every row and column without a node between row 0 (column 0) and the last one used,
    // so that the nodes close up towards the top left.
    virtual void Compact();
    // Only an empty row (column) goes; everything below (right of) it moves up (left) one.
    virtual void DeleteRow(int32_t row);
    virtual void DeleteColumn(int32_t column);
    virtual CKitCell* FindCellByElement(const CKitElement* element) const;
    virtual CKitCell* GetCellAt(int32_t row, int32_t column) const;
    // Does not test whether the cell is taken; null for a row or column outside 0..32000.
    virtual CKitCell* AddCell(int32_t row, int32_t column, CKitElement* element);
    // Null for a missing end or one without an element; the existing link between the two nodes in
    // that direction when there is one.
    virtual CKitLink* AddLink(CKitLinkElement* element, CKitCell* from, CKitCell* to, int32_t ignored = 0);
    virtual CKitLink* FindLinkByElements(const CKitElement* source, const CKitElement* target) const;
    virtual CKitLink* FindNthLinkOfElement(const CKitLinkElement* element, int32_t n) const;
    virtual CKitLink* FindLinkByCells(const CKitCell* from, const CKitCell* to) const;
    virtual void RemoveCell(CKitCell* node);
    virtual void RemoveLink(CKitLink* link);
    virtual CKitGridHeader* GetOrAddHeader(CSlotList* headers, int32_t index);
    // The header of that index or null; `position` receives where it is or belongs.
    virtual CKitGridHeader* FindHeader(CSlotList* headers, int32_t index, int32_t* position) const;
    // Cell size += steps x zoom step, within 30..200.
    virtual void Zoom(int32_t steps);
    virtual void Paint(HDC dc, const PAINTSTRUCT& paint);
    virtual void SetOrigin(int32_t x, int32_t y);
    virtual KitGridLineHit HitGridLine(int32_t x, int32_t y) const;
    virtual CKitLink* HitLink(int32_t x, int32_t y) const;
    virtual CKitCell* MoveCell(HWND window, CKitCell* node, int32_t row, int32_t column);
    virtual CKitCell* MoveCellKeepLinks(CKitCell* node, int32_t row, int32_t column);
    // Mode 1 right of the node, 2 left of it, others between its links' other ends; nothing for a
    // node without an element.
    virtual std::optional<KitColumnRange> GetMovableColumnRange(int32_t ignored, int32_t mode,
                                                                const CKitCell* node) const;
    // A bent link becomes straight; a straight one bends at `column`, kept 0.17 of a cell inside
    // its ends (in the middle when they are closer). Links along one row have no bend.
    void ToggleLinkBend(CKitLink* link, float column);
    virtual void SelectLink(HWND window, CKitLink* link);
    virtual void SelectCell(HWND window, CKitCell* node);
    virtual void ClearSelection(HWND window);
    virtual CKitElement* GetSelectedElement() const;
    virtual CKitLinkElement* GetSelectedLinkElement() const;
    // Paints page n (from 1) of a print: the page geometry comes from the print block.
    virtual void PaintPage(HDC dc, int32_t page, bool acrossFirst);
    // Moves the target of every backward link right of its source; ends, also on cycles.
    virtual int32_t UntangleLinks();
    // Left and right columns, top and bottom rows of the nodes; left 100, top 100, right 0, bottom
    // 0 for an empty grid.
    virtual RECT GetBounds() const;

    // Geometry, routing and redrawing.
    SIZE GetGridExtent() const;
    void RouteCellLinks(CKitCell* node, int32_t direction, HWND window);
    void RouteAllLinks();
    KitSegment GetLinkSegment(const CKitLink* link) const;
    void InvalidateCell(const CKitCell* node, HWND window) const;
    void InvalidateLink(const CKitLink* link, HWND window) const;
    void DrawCellHandles(CKitCell* node, HWND window, bool on);
    void DrawLink(HDC dc, CKitLink* link);
    // Moves a link's bend column to where it is drawn (beside the shapes of its ends) or drops it.
    void SettleBend(CKitLink* link);
    // While the grid paints: the layer that places the elements' labels, which elements add theirs
    // to instead of drawing them. Null outside a paint (an element drawn alone draws its labels).
    CKitLabelLayer* Labels() const { return labels_; }
    // The labels of the last paint, where each was placed.
    const CKitLabelLayer* LastLabels() const { return lastLabels_.get(); }

    // The links that end at the node (direction 1, incoming) or start at it (0, outgoing), in a
    // temporary list of the owner's pool.
    std::unique_ptr<CSlotList> CollectCellLinks(const CKitCell* node, int32_t direction) const;
    // The first column at or right of `column` where the row holds no node.
    int32_t FindFreeColumn(int32_t row, int32_t column) const;
    // Stores the element (or null) in the node and tells the element its node.
    void AttachElement(CKitCell* node, CKitElement* element);

    CSlotList* nodes() const { return nodes_; }
    CSlotList* links() const { return links_; }
    CSlotList* rowHeaders() const { return rowHeaders_; }
    CSlotList* columnHeaders() const { return columnHeaders_; }
    CKitOwner* owner() const { return owner_; }
    CKitCell* selectedNode() const { return selectedNode_; }
    CKitLink* selectedLink() const { return selectedLink_; }

    bool destroying = false;
    int32_t cellWidth;
    int32_t cellHeight;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t zoomStepX;
    int32_t zoomStepY;
    int32_t maximumCellWidth = 200;
    int32_t maximumCellHeight = 200;
    int32_t minimumCellWidth = 30;
    int32_t minimumCellHeight = 30;
    uint8_t flag = 1;
    uint8_t arrows;
    uint8_t deleteElementsWithNodes = 0;
    uint8_t gridLines = 1;
    HPEN gridPen;
    HGLOBAL printBlock = 0;  // the owner's print block while it prints (page geometry at 10 to 25)

private:
    void makeLists();
    void insertLines(const KitGridAxis& axis, CSlotList* headers, int32_t first, int32_t count);
    void deleteLine(const KitGridAxis& axis, CSlotList* headers, int32_t line);
    void unlinkFromChains(CKitCell* node);
    void linkIntoChains(CKitCell* node, CKitGridHeader* rowHeader, CKitGridHeader* columnHeader);
    void notifySelection(HWND window, WPARAM kind, LPARAM element) const;
    void clearSelections(HWND window);
    void CollectLabelLayer(CKitLabelLayer& layer);
    void paintNodesAndLinks(HDC dc, const PAINTSTRUCT& paint);

    CKitOwner* owner_;
    CSlotList* columnHeaders_ = nullptr;
    CSlotList* rowHeaders_ = nullptr;
    CSlotList* nodes_ = nullptr;
    CSlotList* links_ = nullptr;
    CKitCell* selectedNode_ = nullptr;
    CKitLink* selectedLink_ = nullptr;
    CKitLabelLayer* labels_ = nullptr;
    std::unique_ptr<CKitLabelLayer> lastLabels_;
};
