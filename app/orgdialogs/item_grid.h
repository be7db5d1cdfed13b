// A grid of labelled values that a dialog draws itself under an empty static control: one row per
// item, the labels in a column as wide as the widest label, each value after a divider; a header
// static above it names the two columns and a scroll-bar control at its right moves it by whole
// rows. The dialog keeps an ItemGrid in its state and calls these from its messages; the texts come
// from the dialog at each paint.
#pragma once

#include "platform/win32/types.h"

#include <functional>
#include <string>

struct ItemGrid {
    int gridId = 0;    // the static the rows are drawn over
    int headerId = 0;  // the static above it
    int scrollId = 0;  // the scroll bar at its right
    int rows = 0;
    int frameWidth = 2;  // pixels of the inverted frame around the selected row's value
    // Set by LayOutItemGrid and the scrolling and clicks:
    int rowHeight = 0;
    int labelWidth = 0;
    int visibleRows = 0;
    int top = 0;        // the first row shown
    int selected = -1;  // -1: none
    RECT header{};      // the header static and the grid static in the dialog's client coordinates
    RECT area{};
};

// What the grid shows: the two header texts, and a row's label and value.
struct ItemGridTexts {
    std::string itemHeader;
    std::string valueHeader;
    std::function<std::string(int row)> label;
    std::function<std::string(int row)> value;
};

// Measures the rows on the widest label in the default GUI font (its height + 4, its width the label
// column), makes the header static one row high and the grid static a whole number of rows high
// right under it, puts the scroll bar at the grid's right (shown, should the template have hidden it
// until its place is known) and gives it the range of all rows but the last; nothing scrolled or
// selected. The dialog answers WM_CTLCOLORSTATIC of both statics with ItemGridStaticBrush so that
// its drawing shows through them.
void LayOutItemGrid(HWND dialog, ItemGrid& grid, const std::string& widestLabel);
// The header and the visible rows: labels, values 6 pixels into the value column, both vertically
// centred, dotted separators, grey below the last row, the selected value cell in an inverted frame.
void PaintItemGrid(HDC dc, const ItemGrid& grid, const ItemGridTexts& texts);
// The header alone, in the DC's font: the item header centred over the label column, a dotted line
// where that column ends and the value header beside it. Uses `header` and `labelWidth`.
void PaintItemGridHeader(HDC dc, const ItemGrid& grid, const ItemGridTexts& texts);
// The row under a point of the dialog's client area; -1 outside the grid or below its last row.
int ItemGridRowAt(const ItemGrid& grid, int x, int y);
// Whether the point lies in the value column of the grid.
bool InItemGridValueColumn(const ItemGrid& grid, int x, int y);
// Selects the row (-1 none) and repaints the grid when the selection changed.
void SelectItemGridRow(HWND dialog, ItemGrid& grid, int row);
// A WM_VSCROLL of the scroll bar: a line moves one row, a page the rows shown, the thumb to its row;
// the position stays in the range and on a whole row. True when the grid moved.
bool ScrollItemGrid(HWND dialog, ItemGrid& grid, int code, int thumb);
// Asks for a repaint of the header and the grid, or of the value column only.
void RedrawItemGrid(HWND dialog, const ItemGrid& grid);
void RedrawItemGridValues(HWND dialog, const ItemGrid& grid);

// The hollow brush: a static given it paints no background over the grid.
HBRUSH ItemGridStaticBrush(const ItemGrid& grid, HWND control);

// A horizontal or vertical line of every second pixel from the first point up to the second (left
// out).
void DrawDottedLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);
// Inverts `width` one-pixel frames, the outermost on the cell's edges.
void InvertCellFrame(HDC dc, RECT cell, int width);
