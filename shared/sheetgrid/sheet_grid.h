// The self-drawn grid of the result tables: one table whose cells live in a cell file on disk
// (sheet_cell.h), drawn on three child windows of a host window: a title bar of column names, a
// margin of row numbers and a body of bevelled cells. Only the visible cells are read.
#pragma once

#include "shared/sheetgrid/sheet_cell.h"

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sheet_grid_message {
constexpr UINT relayout = 1025;      // to the three windows; from the grid to the host after a zoom
constexpr UINT clicked = 1345;       // to the host after a handled body click
constexpr UINT selectRow = 1374;     // body: select at lParam x, y; margin: repaint a row number
constexpr UINT rowChosen = 1836;     // to the host with the selected row
constexpr UINT enlarge = 1927;
constexpr UINT shrink = 1928;
constexpr UINT writeRoutingSql = 1148;  // body, lParam = the file's path
}  // namespace sheet_grid_message

namespace sheet_grid_selection {
constexpr int32_t none = 0;
constexpr int32_t rows = 1;
constexpr int32_t cells = 2;
}  // namespace sheet_grid_selection

class CSheetGrid {
public:
    // Sets up the metrics and the three windows in `parent`, `topOffset` pixels below its top;
    // false when a window could not be made. The grid then belongs to its margin window, which
    // deletes it when destroyed.
    bool CreateGrid(HWND parent, int32_t classNumber, int32_t rows, int32_t columns, int32_t topOffset = 0);
    // Empty titles and widths of 15 characters.
    void AllocateColumns(int32_t columns);
    void SetColumnTitle(const std::string& text, int32_t column);
    std::string ColumnTitle(int32_t column) const;
    // Every shown column gets its title's length + 2.
    void FitColumnsToTitles();
    // Every shown column at least as wide as its cells' texts need in the grid's font.
    void WidenColumnsToCells();

    // Writes the text with a trailing blank (cut to the cell's 263 characters) into the cell,
    // growing the file when the row lies beyond it. Row 0 and columns outside the table are
    // refused: false, nothing written. `immediate` 0 first scrolls the cell into view.
    bool SetCellText(int32_t row, int32_t column, const std::string& text, bool immediate);
    // The cell's text with its trailing blank; "" for a cell the file does not hold or outside the
    // table.
    std::string GetCellText(int32_t row, int32_t column) const;
    bool GetCell(int32_t row, int32_t column, SheetCell* cell) const;
    bool SetCellTextColor(int32_t row, int32_t column, COLORREF colour);
    bool SetCellBackColor(int32_t row, int32_t column, COLORREF colour);
    // The cell read as a number in the locale's format (at most 10 decimals); 0 when it does not
    // parse.
    float GetCellNumber(int32_t row, int32_t column) const;

    // Zoom by one pixel; both tell the host (1025).
    void EnlargeFont();
    void ShrinkFont();
    void ScrollCellIntoView(int32_t row, int32_t column);

    // A row within the file passes; beyond it the file grows by as many rows as there are
    // columns when the volume has room for them, else "Disk Full.. Cannot proceed task" once and
    // every later growth is refused.
    bool EnsureRow(int32_t row);
    // Back to an empty view of 0 rows (the host re-created the file).
    void ResetView();

    // The cell's rectangle in the body (false when its column is hidden or left of the view).
    bool GetCellRect(int32_t row, int32_t column, RECT* rect) const;
    // Moves the cell's new face from the nearest edge of the body to its place, two pixels a step.
    // Returns the steps made (0 when the body is not shown).
    int32_t SlideCellIn(int32_t row, int32_t column, const SheetCell& cell);

    // Selecting at a point of the body (x, y in body pixels).
    void SelectAt(int x, int y);
    // The in-place editor of a grid with cell selection and editing: opened on the selected cell
    // (the text still in it first goes back into the cell it was last opened on), and committed
    // into the selected cell and hidden by a click in the body, a horizontal scroll or a right click.
    void OpenEditor();
    void CommitEditor();
    void Relayout();
    void RepaintAll(bool erase = true) const;

    int32_t RowPitch() const { return charHeight + 6; }
    int64_t CellIndex(int32_t row, int32_t column) const {
        return (static_cast<int64_t>(row) - 1) * columns + (column - 1);
    }
    bool InTable(int32_t row, int32_t column) const { return row >= 1 && column >= 1 && column <= columns; }

    // Set by the host.
    HFILE cellFile = HFILE_ERROR;
    std::string cellFileName;
    std::vector<std::string> titles;
    std::vector<int32_t> widths;  // characters, 0 hides the column
    SheetCellDateReader cellDates;  // none: no cell is a date
    std::string moneySign;  // the sign the table's money figures show in front ("" none)
    bool sunkenCells = false;
    int32_t selectionMode = sheet_grid_selection::none;
    bool editingEnabled = false;
    std::string processName;  // of the routing SQL script the body writes (1148)

    // The windows and the view.
    HWND parent = 0, body = 0, titleBar = 0, margin = 0;
    int32_t topOffset = 0;
    int32_t firstRow = 0;      // from 0
    int64_t firstCell = 0;     // firstRow x columns
    int32_t rows = 0;
    int32_t selectedRow = 0;   // from 1, 0 none
    int32_t selectedColumn = 0;
    int32_t columns = 0;
    int32_t marginChars = 7;
    int32_t firstColumn = 0;   // from 0
    int32_t charWidth = 8;
    int32_t charHeight = 16;
    int32_t bodyWidth = 0, bodyHeight = 0;
    bool diskFull = false;
    // Column resizing in the title bar.
    int32_t resizeColumn = 0;  // from 1, 0 none
    int32_t pressX = 0;
    bool dragging = false;
    int32_t lastLineX = -1;
    // The in-place editor (child id 15 of the body, made when first opened) and its cell.
    HWND editor = 0;
    int32_t editedRow = 0, editedColumn = 0;
};

// The grid a window of the grid belongs to (its body, title bar or margin), or null.
CSheetGrid* SheetGridOfWindow(HWND window);

// Free bytes of the volume holding `path`; false when they cannot be read. Tests replace it.
using SheetGridFreeSpace = bool (*)(const std::string& path, uint64_t* freeBytes);
void SetSheetGridFreeSpaceForTests(SheetGridFreeSpace query);  // null: the volume's own
