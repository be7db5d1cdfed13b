// Printing and previewing the active table view with the totals print block (71 bytes, passed by
// value as bytes): grouping by up to three columns, up to ten totalled columns, grand total,
// repeated fields, titles for totals and the page range.
#pragma once

#include "app/printing/table_pages.h"
#include "platform/win32/types.h"

#include <cstdint>

constexpr int32_t kTotalsPrintBlockBytes = 71;

// The spec of the last table print or preview (read again by the preview's Print).
TotalsSpec& LastTotalsSpec();

struct PRINTDLGA;
// The print dialog of a table or Gantt print: the default printer's setup over the owner, pages from
// the first page number up to a thousand beyond it, the spec's page range when it totals, one copy.
void SetUpTablePrintDialog(PRINTDLGA* dialog, HWND owner, int32_t firstPage, const TotalsSpec& spec);

// Prints the active table view page by page over the owner: 0 printed (or no printer, after the
// message "No Printer Installed"), 1 cancelled, aborted or failed.
int32_t PrintTableWindow(HWND owner, const uint8_t* totalsBlock);
// Opens the print preview of the active window with the block (null: no totals); 0 shown, 1 not
// (the user is told why).
int32_t OpenPrintPreview(const uint8_t* totalsBlock);

// The rows of a table part printed beside a chart: its heading as high as the chart's bands, its rows
// as high as the chart's and as many to a page, so that each table row lines up with its bar.
struct TableRowGeometry {
    int32_t headingHeight = 0, rowHeight = 0, rowsPerPage = 0;
};
// The body of a table page is laid out in screen pixels, the unit its columns, rows and fonts were
// chosen in; this mapping makes one logical unit a screen pixel's length on the device, so that a
// table keeps its size on paper whatever the printer's resolution.
void SetScreenUnitMapping(HDC dc);
// An area in device pixels (the page settings' areas) in those units.
RECT ScreenUnitArea(HDC dc, const RECT& devicePixels);
// The pages of the active table with the last spec on a context whose mapping the page painter
// uses: row pages (answered) and column pages (out, at least 1); 0 row pages when there is no
// table or no row fits a page.
int32_t CountTablePages(HDC dc, const TotalsSpec& spec, int32_t* columnPages, const TableRowGeometry* rows = nullptr);
// The width in screen units of the columns of a column page (from 1) of the active table; 0 when
// there is no such page.
int32_t TableColumnPageWidth(HDC dc, const TotalsSpec& spec, int32_t columnPage, const TableRowGeometry* rows = nullptr);
// Paints row page and column page (from 1) of the active table with the last spec: frame, header,
// footer and legend (unless `bodyOnly`), heading row and lines. `pageWidth` and `pageHeight` are in
// device pixels; mode 0 print, 2 preview. False when there is nothing to paint.
bool PaintTablePage(HDC dc, int32_t rowPage, int32_t pageWidth, int32_t pageHeight, int32_t columnPage, int32_t mode,
                    bool bodyOnly, const TableRowGeometry* rows = nullptr);
// The mapping of table pages: one logical unit is the table settings' scale divisor in pixels.
void SetTablePageMapping(HDC dc);
