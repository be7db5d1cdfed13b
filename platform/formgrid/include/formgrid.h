// FormGrid: the spreadsheet grid control of the grid pages. A child window of class
// kFormGridClass holding rows and columns of cell texts (rows and columns count from 1), column
// headings and widths, an active cell and a selected range; it paints itself with the window
// layer's GDI calls. Each operation takes the grid window first, does nothing and returns 1 when
// the window is not a grid or an argument is missing or out of range, and returns 0 on success.
//
// The control reports to its parent with WM_COMMAND, wParam MAKEWPARAM(control id, event) and
// lParam the grid window: event 4 when the active cell changed (by the mouse or the keyboard),
// event 9 when the user changed a column's width by dragging a heading's divider.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

inline constexpr const char* kFormGridClass = "FormGrid";
// The largest row and column a grid holds.
constexpr int32_t kFormGridMaxRow = 1000000;
constexpr int32_t kFormGridMaxColumn = 256;

namespace form_grid_event {
constexpr WORD SelectionChanged = 4;
constexpr WORD ColumnWidthChanged = 9;
}  // namespace form_grid_event

// Registers the grid's window class for the instance; FALSE when it cannot be registered.
BOOL RegisterFormGridClass(HINSTANCE instance);
BOOL UnregisterFormGridClass(HINSTANCE instance);
bool IsFormGrid(HWND grid);

// Cells. Row or column 0: -1 and nothing written.
int32_t GridSetCellText(HWND grid, int32_t row, int32_t column, const char* text);
// The members the main program calls by the control's operations answer -1 for a row or column
// below 1 and 0 otherwise, also when `grid` is no grid (nothing is done then).
// Copies the cell's text cut to size - 1 characters (an empty text for a cell never written).
int32_t GridGetCellText(HWND grid, int32_t row, int32_t column, char* buffer, int32_t size);
// A cell's entry as typed: a formula when it starts with '=', a number when it spells one (sign,
// digits, one decimal point '.' or the user's separator, exponent), else a text; the cell shows the
// entry as written and a saved workbook keeps it as a formula, a number (with as many decimals as
// it shows) or a text. GridSetCellText always makes a text.
int32_t GridSetCellEntry(HWND grid, int32_t row, int32_t column, const char* text);
// A number, written in the shortest plain notation, which a saved workbook keeps as a number.
int32_t GridSetCellNumber(HWND grid, int32_t row, int32_t column, double number);
// Moves a cell's text and what it holds (number, formula, date or text) to another cell; the first
// cell is left empty. Formulas are moved as written.
int32_t GridMoveCell(HWND grid, int32_t fromRow, int32_t fromColumn, int32_t toRow, int32_t toColumn);
// Keeps a copy of the cells of a range with what each holds (number, formula, date or text), with
// the text put on the clipboard for them; one copy for every grid of the program. 1 for a bad range.
int32_t GridKeepCopy(HWND grid, int32_t row1, int32_t column1, int32_t row2, int32_t column2, const char* clipboardText);
// Pastes a clipboard text at a cell: when it is the text of the kept copy, each cell as it was
// copied (formulas as written); any other text's tab-delimited cells as typed entries. 1 for an
// empty text or one that ends inside a quoted cell.
int32_t GridPasteText(HWND grid, int32_t row, int32_t column, const char* clipboardText);
// A number shown in a text of its own (a currency sign in front, digit groups, the locale's decimal
// separator: "$1,234.50"), which a saved workbook keeps as the number, with the sign, the groups
// and the decimals of the text in its number format.
int32_t GridSetCellFigure(HWND grid, int32_t row, int32_t column, const char* shown, double value);
// A date and time shown as `shown`, which a saved workbook keeps as a date (month and day from 1);
// parts outside the calendar leave the cell a text.
int32_t GridSetCellDate(HWND grid, int32_t row, int32_t column, const char* shown, int32_t year, int32_t month,
                        int32_t day, int32_t hour, int32_t minute, int32_t second);
// The last row and column holding a text (0 for an empty sheet).
int32_t GridGetLastRow(HWND grid, int32_t* row);
int32_t GridGetLastCol(HWND grid, int32_t* column);
// Row heights in twips for rows firstRow..lastRow; with `defaultFlag` the height of every row.
int32_t GridSetRowHeight(HWND grid, int32_t firstRow, int32_t lastRow, int32_t height, int32_t defaultFlag);
// Number of displayed rows and columns (at least 1); cells beyond them keep their texts, hidden.
// Rows 0 become 1 and a negative row count leaves the rows as they are; columns below 1 become 1.
int32_t GridSetMaxRow(HWND grid, int32_t rows);
int32_t GridSetMaxCol(HWND grid, int32_t columns);
int32_t GridGetMaxRow(HWND grid, int32_t* rows);
int32_t GridGetMaxCol(HWND grid, int32_t* columns);

// Columns: width in 1/256 of the average character width. Columns and widths below 1 become 1 and
// a reversed pair of columns is swapped. GridGetColWidth: -1 for a column below 1 (width untouched).
int32_t GridSetColWidth(HWND grid, int32_t firstColumn, int32_t lastColumn, int32_t width, int32_t notUsed);
int32_t GridGetColWidth(HWND grid, int32_t column, int32_t* width);
int32_t GridSetColHeading(HWND grid, int32_t column, const char* text);

// Selection and the active cell: selecting a range makes its first cell active. Neither raises
// event 4 (only the user's moves do). Bounds below 1 become 1; a second row or column before the
// first collapses to it; the range is clipped to the rows and columns shown.
int32_t GridSelectRange(HWND grid, int32_t row1, int32_t column1, int32_t row2, int32_t column2);
// The bounds of selection `index` (only 0: the grid has one selection).
int32_t GridGetSelection(HWND grid, int32_t index, int32_t* row1, int32_t* column1, int32_t* row2, int32_t* column2);
// The height of a row in twips (its own or the default); -1 for a row below 1.
int32_t GridGetRowHeight(HWND grid, int32_t row, int32_t* height);
int32_t GridGetActiveCell(HWND grid, int32_t* row, int32_t* column);
int32_t GridSetActiveCell(HWND grid, int32_t row, int32_t column);

// Font of the selection (one font for the whole grid here): face name (up to 31 characters), size
// in twentieths of a point, style flags (1 bold, 2 italic, 4 underline) and colour.
int32_t FormGridGetFont(HWND grid, char* name, int32_t* size, int32_t* style, COLORREF* colour);
int32_t FormGridSetFont(HWND grid, const char* name, int32_t size, int32_t style, COLORREF colour);

// The grid's switches and modes by number: 14 grid lines, 15 row headings, 59 column headings, 21
// resizing, 23 formulas, 24 in-cell editing, 26 fill range, 27 move range, 67 Delete key, 72 redraw
// suspended; modes (0 to 2) 6 horizontal and 25 vertical scroll bar, 16 selections shown. Any other
// number is kept as set (unset: 1 for 22 selections, 63 arrows, 64 tabs, 86 Enter moves down, 97
// zero values; otherwise 0).
int32_t FormGridGetProperty(HWND grid, int32_t number, int32_t* value);
int32_t FormGridSetProperty(HWND grid, int32_t number, int32_t value);

// Permissions: typing into the active cell, clearing cells with Delete, filling and moving ranges.
int32_t GridSetAllowInCellEditing(HWND grid, int32_t allow);
int32_t GridSetAllowDelete(HWND grid, int32_t allow);
int32_t GridSetAllowFillRange(HWND grid, int32_t allow);
int32_t GridSetAllowMoveRange(HWND grid, int32_t allow);
bool GridAllowsInCellEditing(HWND grid);

// Scroll bars (0 off, 1 on, 2 automatic) and whether the selection is drawn (0 off, 1 on, 2 when
// the grid has the focus).
int32_t GridSetHScrollBar(HWND grid, int32_t mode);
int32_t GridSetVScrollBar(HWND grid, int32_t mode);
int32_t GridSetShowSelections(HWND grid, int32_t mode);

// Property 72: 1 suspends repainting while the grid is set up, 0 repaints it again.
int32_t GridSetProperty72(HWND grid, int32_t suspend);
// Property 82: the height of the heading row in pixels (16 bits).
int32_t GridGetProperty82(HWND grid, int16_t* value);
int32_t GridSetProperty82(HWND grid, int16_t value);

// Sorts rows row1..row2 (byRows non-zero) by the texts of the key columns, in order (a negative
// key column sorts that key descending), moving the cells of columns column1..column2 with them.
// Texts that both read as numbers compare as numbers. The sort is stable.
// GridSort passes the control up to three keys (entries beyond `keyCount` as 0, which sorts by
// nothing); FormGridSortRange is the control's sort: 1 for a range or key column out of place.
int32_t GridSort(HWND grid, int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t byRows,
                 const int32_t* keys, int32_t keyCount);
int32_t FormGridSortRange(HWND grid, int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t byRows,
                          int32_t key1, int32_t key2, int32_t key3);

// The pixel rectangle of a cell in the grid's client area (tests drive the mouse with it); 1 when
// the cell is not shown.
int32_t GridCellRect(HWND grid, int32_t row, int32_t column, RECT* rect);

// Alignment of the sheet's cells: horizontal 1 general, 2 left, 3 centre, 4 right; vertical 1 top,
// 2 centre, 3 bottom; the orientation is not kept.
int32_t GridSetAlignment(HWND grid, int32_t horizontal, int32_t wrap, int32_t vertical, int32_t orientation);
// Fits the widths of columns column1..column2 to their longest text in rows row1..row2; a column
// without a text there keeps its width.
int32_t GridAutoColWidth(HWND grid, int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t flag);
// Display switches kept with the sheet.
int32_t GridSetAllowResize(HWND grid, int32_t allow);
int32_t GridSetShowGridlines(HWND grid, int32_t show);
int32_t GridSetShowColHeading(HWND grid, int32_t show);
int32_t GridSetShowRowHeading(HWND grid, int32_t show);

// The selection's font with another colour, or another size in points (the rest as FormGridGetFont).
int32_t GridSetFontColor(HWND grid, COLORREF colour);
int32_t GridSetFontSize(HWND grid, int32_t points);
// A border on the selection: outline and sides (0 none, 1 thin, 2 medium, 3 thick), shade and
// colour; the outline is drawn round the range, each side on every cell of it. GridGetBorderCount: the number of borders set.
int32_t GridSetBorder(HWND grid, int32_t outline, int32_t left, int32_t right, int32_t top, int32_t bottom,
                      int32_t shade, COLORREF colour);
int32_t GridGetBorderCount(HWND grid, int32_t* count);
// Fits the rows' heights to their texts; rows here have one height, so it checks its range only.
int32_t GridAutoRowHeight(HWND grid, int32_t row1, int32_t column1, int32_t row2, int32_t column2);
// Whether typed entries starting with "=" are formulas; kept with the sheet.
int32_t GridSetAllowFormulas(HWND grid, int32_t allow);
// Print properties of the sheet by number (35-39 and 60 switches, 42 and 44 margins), kept with it.
int32_t GridSetPrintProperty(HWND grid, int32_t property, double value);
// Printing the sheet on the platform's printers. The printer setup and page setup dialogs (through
// the presenter) choose the printer, the paper and the margins kept with the sheet: 0, 23 when
// cancelled, 1 when the dialog failed. Printing puts the used cells (rows and columns up to the last
// holding a text) on pages of the chosen printer (else the default one) without a dialog, down the
// rows first and then across, at the scale of print property 223 (percent, 100 when not set); the
// job is named by the first window text up the grid's parents. 0 (also when there is nothing to
// print), 1 when the printer or its job failed.
int32_t FormGridPrinterSetup(HWND grid);
int32_t FormGridPageSetup(HWND grid);
int32_t FormGridPrint(HWND grid);

// The print area (the selection when set; row 0 and column 0 until then) and page breaks: a new
// page begins above the selection's first row (unless it is row 1) and left of its first column
// (unless column 1). Printing keeps to the print area, else the used cells, and starts a page at
// every break; the screen shows each break as a dashed line.
int32_t FormGridSetPrintArea(HWND grid);
int32_t FormGridGetPrintArea(HWND grid, int32_t* row1, int32_t* column1, int32_t* row2, int32_t* column2);
int32_t FormGridAddPageBreak(HWND grid);
bool FormGridRowBreakBefore(HWND grid, int32_t row);
bool FormGridColumnBreakBefore(HWND grid, int32_t column);
// A number format on the selection: "General", "0", "0.00", "#,##0", "#,##0.00", "0%", "0.00%" or
// "0.00E+00" (1 for any other). A cell whose text reads as a number is shown and printed in the
// format set last on a range holding it; its entry stays as typed. FormGridGetShownText: the text shown.
int32_t FormGridSetNumberFormat(HWND grid, const char* format);
int32_t FormGridGetShownText(HWND grid, int32_t row, int32_t column, char* buffer, int32_t size);
// The selection's formats cleared: borders set on ranges inside it go, its numbers show as typed,
// its cells lose their pattern.
int32_t FormGridClearFormats(HWND grid);
// Every border, number format, pattern and page break of the sheet gone, and its print area; the
// palette as a new sheet has it.
int32_t FormGridClearLayout(HWND grid);
// The control's own dialogs, modal over the grid's top-level window: the common font dialog for the
// selection's font; "Border" (template "GRIDBORDER": outline 1101, left 1102, right 1103, top 1104,
// bottom 1105, style thin 1110, medium 1111, thick 1112) for a border on the selection; "Number
// Format" ("GRIDFORMAT": list 1201 of the formats above) for the selection's format; "Sort"
// ("GRIDSORT": key columns 1311-1313 with descending boxes 1321-1323, key 1 the selection's first
// column) sorting the selected rows. 0 after OK, 23 after Cancel, 1 when the dialog failed.
int32_t FormGridFontDialog(HWND grid);
int32_t FormGridBorderDialog(HWND grid);
int32_t FormGridNumberFormatDialog(HWND grid);
int32_t FormGridSortDialog(HWND grid);
int32_t FormGridColWidthDialog(HWND grid);
int32_t FormGridAlignmentDialog(HWND grid);
int32_t FormGridRowHeightDialog(HWND grid);
// A pattern on the selection: 0 none, 1 solid, 2 to 7 the hatches horizontal, vertical, forward
// diagonal, backward diagonal, cross and diagonal cross, in foreground and background colours that
// are entries 0 to 15 of the sheet's palette; 1 for a value out of range. "Pattern" (template
// "GRIDPATTERN": pattern list 1601, foreground 1602, background 1603) sets it from the choice;
// "Color Palette" ("GRIDPALETTE": list 1701 of the sixteen colours, "&Edit..." 1702 through the
// colour dialog, "&Default" 1703) changes the palette, whose entries the patterns are painted in;
// Cancel keeps the palette it had.
int32_t FormGridSetPattern(HWND grid, int32_t pattern, int32_t foreground, int32_t background);
int32_t FormGridPatternDialog(HWND grid);
int32_t FormGridColorPaletteDialog(HWND grid);

// File types of the sheet: 1 and 5 tab-delimited text (a cell holding a tab, a line break or a
// double quote is written in double quotes with inner quotes doubled; lines end in CR LF), 2, 4
// and 11 an ".xlsx" workbook.
namespace form_grid_file {
constexpr int32_t text = 5;
constexpr int32_t workbook = 4;
constexpr int32_t largeWorkbook = 11;
}  // namespace form_grid_file
namespace form_grid_error {
constexpr int32_t general = 1;
constexpr int32_t writeFailed = 11;
constexpr int32_t notAvailable = 12;  // a command the grid does not offer here
constexpr int32_t cancelled = 23;
}  // namespace form_grid_error
// The save dialog (through the presenter) offering text (type 1), workbook (2) and large workbook
// (11); *type chooses the filter shown first (5 text, 4 workbook, 11 large workbook) and becomes
// the type of the filter the user ended on, unchanged when that is the one shown first. 0 with the
// path cut to size - 1 characters; 23 when cancelled; 1 for a missing argument.
int32_t GridSaveFileDialog(HWND grid, const char* title, char* buffer, int32_t size, int32_t* type);
int32_t GridPrepareWrite(HWND grid);
// Writes rows 1 to the last row holding a text and columns 1 to the maximum column: types 2, 4
// and 11 as an ".xlsx" workbook with the fonts set on selections, the alignment and the column
// widths; types 1 and 5 as tab-separated lines ending in CR LF. 0, or 11 when the file could not be
// written (the error text then says why).
int32_t GridWriteFile(HWND grid, const char* path, int32_t type);
// Reads a file of the type written by GridWriteFile into the grid, replacing its cells; the rows
// and columns shown become those of the file, and a workbook's column widths and cell fonts come
// with it. 0; 11 when it cannot be read (no workbook, a damaged part, a cell past the grid's last
// row or column); 1 for a text file with an open quote or a missing argument. The grid is unchanged
// after an error and the error text says why.
int32_t GridReadFile(HWND grid, const char* path, int32_t type);
// "General Error" for 1, "Operation canceled." for 23, the last write error for 11, "This command
// is not available here." for 12, else "Error <code>"; cut to size - 1 characters. Always 0; the
// buffer is left as it was for a window that is not a grid.
int32_t GridGetErrorText(HWND grid, int32_t code, char* buffer, int32_t size);
