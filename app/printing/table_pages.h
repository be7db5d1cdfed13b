// How a table view is cut into printed pages: the totals spec of the "Print Special" dialog, the
// table's layout as its window hands it over, the row pages with their sub and grand total lines,
// the column pages, and the sequence number of a page in the settings' page order.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

// The 71-byte totals block decoded: break ("aggregated on") columns outermost first, totalled data
// columns, the three switches and the page range texts.
struct TotalsSpec {
    int32_t breaks[3] = {-1, -1, -1};
    int32_t data[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t breakCount = 0;
    int32_t dataCount = 0;
    bool grandTotal = false;
    bool repeatFields = false;
    bool titleForTotals = false;
    std::string firstPage, lastPage;
};
constexpr int32_t kTotalsSpecBytes = 71;
// Null gives the empty spec; counts are kept within 0..3 and 0..10.
TotalsSpec DecodeTotalsSpec(const uint8_t* block);
void EncodeTotalsSpec(const TotalsSpec& spec, uint8_t* block);

// A table window's contents as the printing reads them.
struct TableLayoutColumn {
    int32_t kind = 0;    // value type; 0 and 99 are texts
    int32_t offset = 0;  // of the value within a row
    int32_t size = 0;
    int32_t width = 0;   // display width; not above the character width: hidden
    std::string heading;
};
struct TableLayout {
    uint8_t kindLetter = 'T';  // 'T' table, 'B' table with chart
    int32_t titleFont = 0;     // font record of the view's title (0: the system font)
    int32_t headingHeight = 0, rowHeight = 0;
    std::vector<TableLayoutColumn> columns;
    int32_t rowCount = 0, rowLength = 0;
    std::vector<uint8_t> rows;      // rowCount rows of rowLength bytes
    std::vector<int32_t> rowFonts;  // one font record per row (0: the system font)
    int32_t columnsBesideChart = 0;  // 'B': 0 as many as fit
    std::string layoutNumber;        // the key of the window's layout record (table 35)
    const uint8_t* value(int32_t row, int32_t column) const;
};
// What the table windows give the printing (installed with them): the layout of a table pane;
// false when the window is not one.
using TableLayoutReader = bool (*)(HWND pane, TableLayout* layout);
void SetTableLayoutReader(TableLayoutReader reader);
bool IsTableLayoutReaderInstalled();
// The layout of the active table window ('T' or 'B'); false when there is none.
bool ReadActiveTableLayout(TableLayout* layout);
// The same of a given table window; false for another window.
bool ReadTableWindowLayout(HWND view, TableLayout* layout);

// A table window's texts as its pane shows them: the headings of the columns it shows (not those
// dragged shut) and each row's cells in those columns, formatted as the printing formats them.
struct TableWindowText {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;
};
// False when the window is no table window.
bool ReadTableWindowText(HWND view, TableWindowText* text);

// A cell's text: texts trimmed, other values formatted for output by their type.
std::string TableCellText(int32_t kind, const uint8_t* value, int32_t size);

// One line of a row page: a table row, a group's sub total (level 0 outermost) or the grand total.
// `cells` holds the text of every column of the layout (blank where nothing is written).
struct TableGridLine {
    enum Kind { Row, SubTotal, GrandTotal };
    Kind kind = Row;
    int32_t row = -1;
    int32_t level = -1;
    std::vector<std::string> cells;
};
// Lays the rows out on pages of `rowsPerPage` lines. With data columns, groups close between rows
// whose break values differ (an outer change closes the inner groups too, innermost first) with a
// sub total line; after the last row every group closes and the grand total follows when asked. A
// group's total goes on the page of its last row when two lines are left there, else on the next.
// With "Repeat fields" off a break value equal to the row before is left blank, except on a page's
// first row. `charWidth` cuts the titles "Sub Total" and "Grand Total" to narrow break columns.
// No pages for `rowsPerPage` of 0.
std::vector<std::vector<TableGridLine>> PlanTableRowPages(const TableLayout& layout, const TotalsSpec& spec,
                                                          int32_t rowsPerPage, int32_t charWidth);
// "Sub Total" or "Grand Total" for a break column `width` wide: cut to the column's characters less
// two when the column is not wider than 7 ("Sub Total") or 11 ("Grand Total") characters plus one.
std::string TotalTitleFor(const char* title, int32_t width, int32_t charWidth);

// The columns printed (hidden ones and, for 'B' windows without data columns, those not beside the
// chart left out), cut into column pages that fit `printableWidth`, each holding at least one.
std::vector<std::vector<int32_t>> SplitTableColumnPages(const TableLayout& layout, const TotalsSpec& spec,
                                                        int32_t printableWidth, int32_t charWidth);

// Rows per page of the table area (device pixels) at scale divisor `scale`; 0 when none fits.
int32_t RowsPerPage(const RECT& area, int32_t headingHeight, int32_t rowHeight, int32_t scale);
// Row and column page (from 1) of sequence number n (from 1): order 0 "Down, Then Over" runs down
// the row pages of a column page first, order 1 "Across, Then Down" across the column pages of a
// row page.
void SplitTablePageNumber(int32_t n, int32_t rowPages, int32_t columnPages, int32_t order, int32_t* rowPage,
                          int32_t* columnPage);
// The sequence number of a row and column page in the order (the inverse of the split).
int32_t TablePageSequence(int32_t rowPage, int32_t columnPage, int32_t rowPages, int32_t columnPages, int32_t order);
