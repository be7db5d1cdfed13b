// The labelled-value grid of the option dialogs, drawn by the dialog under its grid and header
// statics (empty, and without a background of their own) in the default GUI font. Rows scroll by whole rows; a row is selected by a
// click and its value cell framed.
#include "app/orgdialogs/item_grid.h"

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"
#include "shared/drawing/frame_drawing.h"

#include <algorithm>

namespace {

// Measures, paints, scrolls and selects rows from the ItemGrid that the dialog keeps.
// LayOutItemGrid must run first, with the control ids and row count set: it finds the row height
// and the two rectangles on which painting and hit testing rely. Scrolling and selecting change
// that state and invalidate the grid, and the next paint draws it with texts fetched from the
// dialog. Scroll-bar positions are in pixels, while the first row shown and the selection are row
// numbers.
constexpr COLORREF kGridInk = RGB(0, 0, 0);
constexpr COLORREF kGridBackground = RGB(255, 255, 255);
constexpr COLORREF kBelowLastRow = RGB(192, 192, 192);
constexpr int kValueIndent = 6;

// In the dialog's client coordinates; an empty rectangle when the control does not exist.
RECT ItemGridControlRect(HWND dialog, int id) {
    RECT r{};
    if (HWND control = GetDlgItem(dialog, id)) {
        GetWindowRect(control, &r);
        MapScreenRectToClient(dialog, &r);
    }
    return r;
}

// The pixel position that puts the last row at the top: 10 rows of 17 pixels give 153. Without
// rows it is 0.
int ItemGridLastPosition(const ItemGrid& grid) { return std::max(0, grid.rows - 1) * grid.rowHeight; }

void FillGridRect(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    // An empty band is normal here, such as the grey part when the rows fill the grid.
    if (right <= left || bottom <= top) return;
    const RECT r{left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The text with its top at the vertical centre of the band less half the font's height.
void GridTextOut(HDC dc, int x, int bandTop, int bandHeight, const std::string& text) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    TextOutA(dc, x, bandTop + (bandHeight - tm.tmHeight) / 2, text.c_str(), static_cast<int>(text.size()));
}

RECT ItemGridValueCell(const ItemGrid& grid, int row) {
    // Counted from the first row shown: with top 3, row 5 starts two row heights below the area's
    // top.
    const int top = grid.area.top + (row - grid.top) * grid.rowHeight;
    // Begins just right of the divider and ends above the dotted separator, so the frame touches
    // neither line.
    return RECT{grid.area.left + grid.labelWidth + 1, top, grid.area.right, top + grid.rowHeight - 1};
}

}  // namespace

// Expects the caller to have chosen the font, text colour and transparent background;
// PaintItemGrid does so before calling it.
void PaintItemGridHeader(HDC dc, const ItemGrid& grid, const ItemGridTexts& texts) {
    const RECT& header = grid.header;
    const int height = header.bottom - header.top;
    // On the dialog's own background: the texts are drawn without one and would thicken at each paint.
    FillRect(dc, &header, GetSysColorBrush(COLOR_3DFACE));
    SIZE item{};
    GetTextExtentPoint32A(dc, texts.itemHeader.c_str(), static_cast<int>(texts.itemHeader.size()), &item);
    const int divider = header.left + grid.labelWidth;
    GridTextOut(dc, header.left + (grid.labelWidth - item.cx) / 2, header.top, height, texts.itemHeader);
    DrawDottedLine(dc, divider, header.top, divider, header.bottom, kGridInk);
    GridTextOut(dc, divider + 1, header.top, height, texts.valueHeader);
}

// Works in both directions: from 0 to 5 it sets 0, 2 and 4. A slanting line draws nothing.
void DrawDottedLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    if (y1 == y2) {
        for (int x = x1; x1 <= x2 ? x < x2 : x > x2; x += x1 <= x2 ? 2 : -2) SetPixel(dc, x, y1, colour);
    } else if (x1 == x2) {
        for (int y = y1; y1 <= y2 ? y < y2 : y > y2; y += y1 <= y2 ? 2 : -2) SetPixel(dc, x1, y, colour);
    }
}

void InvertCellFrame(HDC dc, RECT cell, int width) {
    // The cell is this function's own copy and shrinks by a pixel on each side per turn; the loop
    // stops before a cell becomes too small to frame.
    for (int i = 0; i < width && cell.right - cell.left > 1 && cell.bottom - cell.top > 1; ++i) {
        // The side edges leave out the corners, which the top and bottom edges already cover. A
        // pixel inverted twice would return to its old colour.
        const RECT edges[] = {{cell.left, cell.top, cell.right, cell.top + 1},
                              {cell.left, cell.bottom - 1, cell.right, cell.bottom},
                              {cell.left, cell.top + 1, cell.left + 1, cell.bottom - 1},
                              {cell.right - 1, cell.top + 1, cell.right, cell.bottom - 1}};
        for (const RECT& e : edges) InvertRect(dc, &e);
        InflateRect(&cell, -1, -1);
    }
}

void LayOutItemGrid(HWND dialog, ItemGrid& grid, const std::string& widestLabel) {
    HDC dc = GetDC(dialog);
    // The same font as PaintItemGrid selects; another one would make the row height and label
    // column wrong.
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE label{};
    GetTextExtentPoint32A(dc, widestLabel.c_str(), static_cast<int>(widestLabel.size()), &label);
    SelectObject(dc, oldFont);
    ReleaseDC(dialog, dc);
    // At least 1, because the row height is a divisor below and in the scrolling.
    grid.rowHeight = std::max<int>(1, label.cy + 4);
    grid.labelWidth = label.cx;
    // The header is one row high, its texts centred in it as the rows' are.
    grid.header = ItemGridControlRect(dialog, grid.headerId);
    grid.header.bottom = grid.header.top + grid.rowHeight;
    const RECT& header = grid.header;
    // Moved without a repaint, like the grid and the bar; the redraw at the end covers them
    // together.
    MoveWindow(GetDlgItem(dialog, grid.headerId), header.left, header.top, header.right - header.left, grid.rowHeight, FALSE);
    const RECT laidOut = ItemGridControlRect(dialog, grid.gridId);
    const int scrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    // From the header's left to the further right edge of the two statics; the scroll bar's width
    // is then taken out of it.
    const int width = std::max<int>(header.right, laidOut.right) - header.left;
    // Rounded down to whole rows: a static 100 pixels high with rows of 17 shows 5 and becomes 85
    // high.
    grid.visibleRows = std::max<int>(1, (laidOut.bottom - laidOut.top) / grid.rowHeight);
    grid.area = RECT{header.left, header.bottom, header.left + width - scrollWidth, header.bottom + grid.visibleRows * grid.rowHeight};
    MoveWindow(GetDlgItem(dialog, grid.gridId), grid.area.left, grid.area.top, grid.area.right - grid.area.left,
               grid.area.bottom - grid.area.top, FALSE);
    HWND bar = GetDlgItem(dialog, grid.scrollId);
    MoveWindow(bar, grid.area.right, grid.area.top, scrollWidth, grid.area.bottom - grid.area.top, FALSE);
    ShowWindow(bar, SW_SHOWNA);
    // In pixels, so that a thumb position can be divided by the row height in ScrollItemGrid.
    SetScrollRange(bar, SB_CTL, 0, ItemGridLastPosition(grid), FALSE);
    SetScrollPos(bar, SB_CTL, 0, TRUE);
    grid.top = 0;
    grid.selected = -1;
    RedrawItemGrid(dialog, grid);
}

void PaintItemGrid(HDC dc, const ItemGrid& grid, const ItemGridTexts& texts) {
    // Not laid out yet, so there is nothing to draw.
    if (grid.rowHeight <= 0) return;
    // Restored at the end, which brings back the font, colours and clipping of the caller's DC.
    const int saved = SaveDC(dc);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kGridInk);
    PaintItemGridHeader(dc, grid, texts);
    const RECT& a = grid.area;
    // Set after the header is painted, as the header lies outside this area. It cuts long values
    // at the grid's right edge.
    IntersectClipRect(dc, a.left, a.top, a.right, a.bottom);
    // With 10 rows, 5 of them visible and top at 8, two are shown and the rest of the area is
    // grey.
    const int shown = std::clamp(grid.rows - grid.top, 0, grid.visibleRows);
    const int rowsBottom = a.top + shown * grid.rowHeight;
    // The two fills cover the whole area. This is needed because the statics paint no background
    // and the repaints are asked for without erasing.
    FillGridRect(dc, a.left, a.top, a.right, rowsBottom, kGridBackground);
    FillGridRect(dc, a.left, rowsBottom, a.right, a.bottom, kBelowLastRow);
    const int divider = a.left + grid.labelWidth;
    for (int i = 0; i < shown; ++i) {
        const int row = grid.top + i;
        const int top = a.top + i * grid.rowHeight;
        // A missing callback gives blank text.
        GridTextOut(dc, a.left, top, grid.rowHeight, texts.label ? texts.label(row) : std::string());
        GridTextOut(dc, divider + kValueIndent, top, grid.rowHeight, texts.value ? texts.value(row) : std::string());
        DrawDottedLine(dc, a.left, top + grid.rowHeight - 1, a.right, top + grid.rowHeight - 1, kGridInk);
        DrawDottedLine(dc, divider, top, divider, top + grid.rowHeight, kGridInk);
    }
    // Drawn last, as it inverts what is already there. A selected row scrolled out of view keeps
    // its selection without a frame.
    if (grid.selected >= grid.top && grid.selected < grid.top + shown)
        InvertCellFrame(dc, ItemGridValueCell(grid, grid.selected), grid.frameWidth);
    RestoreDC(dc, saved);
}

int ItemGridRowAt(const ItemGrid& grid, int x, int y) {
    const RECT& a = grid.area;
    // The right and bottom edges are outside, as in any RECT.
    if (grid.rowHeight <= 0 || x < a.left || x >= a.right || y < a.top || y >= a.bottom) return -1;
    const int row = grid.top + (y - a.top) / grid.rowHeight;
    return row < grid.rows ? row : -1;
}

bool InItemGridValueColumn(const ItemGrid& grid, int x, int y) {
    // The divider line itself still belongs to the label column.
    return ItemGridRowAt(grid, x, y) >= 0 && x > grid.area.left + grid.labelWidth;
}

void SelectItemGridRow(HWND dialog, ItemGrid& grid, int row) {
    // -1 passes and clears the selection. An unchanged row returns early, which spares a repaint.
    if (row < -1 || row >= grid.rows || row == grid.selected) return;
    grid.selected = row;
    RedrawItemGrid(dialog, grid);
}

bool ScrollItemGrid(HWND dialog, ItemGrid& grid, int code, int thumb) {
    if (grid.rowHeight <= 0) return false;
    HWND bar = GetDlgItem(dialog, grid.scrollId);
    const int page = grid.visibleRows * grid.rowHeight;
    // Worked out from the first row rather than read from the bar, so both start from the same
    // state.
    int position = grid.top * grid.rowHeight;
    switch (code) {
    case SB_LINEUP: position -= grid.rowHeight; break;
    case SB_LINEDOWN: position += grid.rowHeight; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = thumb; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = ItemGridLastPosition(grid); break;
    // Other codes, such as the end of scrolling, change nothing.
    default: return false;
    }
    // Clamped first, then rounded down to a row: a thumb at 40 with rows of 17 gives row 2 and
    // puts the bar at 34.
    const int top = std::clamp(position, 0, ItemGridLastPosition(grid)) / grid.rowHeight;
    // Done even when the row stays the same, so that a thumb dragged part of a row snaps back.
    SetScrollPos(bar, SB_CTL, top * grid.rowHeight, TRUE);
    if (top == grid.top) return false;
    grid.top = top;
    RedrawItemGrid(dialog, grid);
    return true;
}

// 0 for other controls tells the dialog to colour them its usual way. The brush is a stock object
// and is not to be deleted.
HBRUSH ItemGridStaticBrush(const ItemGrid& grid, HWND control) {
    const int id = GetDlgCtrlID(control);
    return id == grid.gridId || id == grid.headerId ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)) : 0;
}

void RedrawItemGrid(HWND dialog, const ItemGrid& grid) {
    RECT r;
    UnionRect(&r, &grid.header, &grid.area);
    // Without erasing, since PaintItemGrid fills both rectangles itself; this avoids flicker.
    InvalidateRect(dialog, &r, FALSE);
}

void RedrawItemGridValues(HWND dialog, const ItemGrid& grid) {
    RECT r = grid.area;
    // The same left edge as the value cell has, so the selection frame is repainted with the
    // values.
    r.left += grid.labelWidth + 1;
    InvalidateRect(dialog, &r, FALSE);
}
