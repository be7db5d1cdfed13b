// Inside the grid control: what its file routines read and change of a grid's state.
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

// A font set on a selection (rows and columns from 1).
struct FormGridFontRange {
    int32_t row1 = 1, column1 = 1, row2 = 1, column2 = 1;
    std::string name;
    int32_t size = 200;  // twentieths of a point
    int32_t style = 0;   // 1 bold, 2 italic, 4 underline
    COLORREF colour = 0;
};

// A border set on a selection: outline and the four sides (0 none, 1 thin line, others thicker),
// shade and colour.
struct FormGridBorderRange {
    int32_t row1 = 1, column1 = 1, row2 = 1, column2 = 1;
    int32_t outline = 0, left = 0, right = 0, top = 0, bottom = 0, shade = 0;
    COLORREF colour = 0;
};

// A number format set on a selection ("General", "0", "0.00", "#,##0", "#,##0.00", "0%", "0.00%",
// "0.00E+00"): how the cells' numbers are shown and printed; their entries stay as typed.
struct FormGridFormatRange {
    int32_t row1 = 1, column1 = 1, row2 = 1, column2 = 1;
    std::string format;
};

// A pattern set on a selection: 0 none, 1 solid in the foreground colour, 2 to 7 the hatches
// horizontal, vertical, forward diagonal, backward diagonal, cross and diagonal cross in the
// foreground colour over the background; the colours are entries of the sheet's palette (0 to 15).
struct FormGridPatternRange {
    int32_t row1 = 1, column1 = 1, row2 = 1, column2 = 1;
    int32_t pattern = 0, foreground = 0, background = 15;
};

// The sheet's sixteen palette colours as a new sheet has them: black, maroon, green, olive, navy,
// purple, teal, grey, silver, red, lime, yellow, blue, fuchsia, aqua, white.
constexpr COLORREF kFormGridDefaultPalette[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Alignment and display switches of the sheet.
struct FormGridLayout {
    int32_t horizontal = 1;  // 1 general, 2 left, 3 centre, 4 right
    bool wrap = false;
    int32_t vertical = 3;    // 1 top, 2 centre, 3 bottom
    bool allowResize = true;
    bool showGridlines = true;
    bool showColumnHeadings = true;
    bool showRowHeadings = true;
    bool allowFormulas = true;
    std::map<int32_t, double> printProperties;  // kept with the sheet for its printing
    // The printer and page chosen in the control's printer and page setup dialogs: the printer's
    // name (empty: the default printer), its device mode as the dialog returned it (empty: the
    // printer's own), and the margins in hundredths of a millimetre (left, top, right, bottom).
    std::string printer;
    std::vector<unsigned char> deviceMode;
    int32_t marginLeft = 1905, marginTop = 2540, marginRight = 1905, marginBottom = 2540;
    // The print area (printRow1 0: the used cells) and the page breaks: a new page begins at each
    // row of rowBreaks and at each column of columnBreaks.
    int32_t printRow1 = 0, printColumn1 = 0, printRow2 = 0, printColumn2 = 0;
    std::set<int32_t> rowBreaks, columnBreaks;
    std::vector<FormGridFormatRange> numberFormats;  // later ones over earlier
    std::vector<FormGridPatternRange> patterns;      // later ones over earlier
    std::vector<COLORREF> palette{std::begin(kFormGridDefaultPalette), std::end(kFormGridDefaultPalette)};
};

// A date (and time) written into a cell: its parts as the calendar gives them.
struct FormGridDate {
    int32_t year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct FormGridSheet {
    std::vector<std::vector<std::string>>* cells = nullptr;  // [row - 1][column - 1]
    int32_t maxRow = 1, maxCol = 1;
    int32_t selRow1 = 1, selCol1 = 1, selRow2 = 1, selCol2 = 1;
    int32_t topRow = 1, leftCol = 1;  // the first row and column shown
    std::vector<int32_t> columnWidths;  // 1/256 characters, from column 1
    std::vector<FormGridFontRange>* fontRanges = nullptr;
    std::vector<FormGridBorderRange>* borders = nullptr;
    FormGridLayout* layout = nullptr;
    std::string* lastError = nullptr;
    std::set<std::pair<int32_t, int32_t>>* numberCells = nullptr;  // (row, column) written as numbers
    std::set<std::pair<int32_t, int32_t>>* formulaCells = nullptr;  // cells whose text is a formula
    std::map<std::pair<int32_t, int32_t>, FormGridDate>* dateCells = nullptr;  // cells holding a date
    std::map<std::pair<int32_t, int32_t>, double>* figureValues = nullptr;  // numbers shown in a text of their own
};

// False for a window that is not a grid.
bool FormGridSheetOf(HWND grid, FormGridSheet* sheet);
// The font set last on a range that holds the cell (later ranges lie over earlier ones), or none.
const FormGridFontRange* FontRangeAt(const std::vector<FormGridFontRange>& ranges, int32_t row, int32_t column);
// A grid font: the face, the style (1 bold, 2 italic, 4 underline) and the character height in
// pixels (given negative, as fonts take it), for the screen, the font dialog and the printer alike.
LOGFONTA GridLogFont(const std::string& face, int32_t style, LONG height);
// A size in twentieths of a point as a character height in screen pixels (96 dots per inch, rounded).
LONG ScreenFontHeight(int32_t size);
// The number a cell's text of its own shows, or none.
const double* FigureOf(const FormGridSheet& sheet, int32_t row, int32_t column);
// Whether the format is one of the grid's own number formats ("General", "0", "0.00", ...).
bool IsGridNumberFormat(const std::string& format);
// The pattern set last on a range that holds the cell, or none.
const FormGridPatternRange* PatternAt(const FormGridLayout& layout, int32_t row, int32_t column);
// Fills the cell's rectangle with its pattern, when it has one.
void PaintCellPattern(HDC dc, const FormGridLayout& layout, int32_t row, int32_t column, const RECT& cell);
// The number format set last on a range that holds the cell, or none.
const FormGridFormatRange* FormatAt(const FormGridLayout& layout, int32_t row, int32_t column);
// The cell's text as shown and printed: a number under a number format in that format, any other
// text as it is. `figure`: the number a text of its own shows ("1,234.50" read back from a
// workbook), formatted when a later format is set on the cell.
std::string ShownCellText(const FormGridLayout& layout, int32_t row, int32_t column, const std::string& text,
                          const double* figure = nullptr);
// The window the control's dialogs belong to: the grid's top-level window.
HWND FormGridDialogOwner(HWND grid);
// Paints the borders set on selections and the page breaks (dashed) over the painted cells.
void PaintBordersAndBreaks(HWND grid, HDC dc);
