// Printing and previewing a table view with its Gantt chart: each row page prints the table part's
// column pages, the last of them with a narrow first piece of the chart beside the table, then the
// chart in slices as wide as the chart area. The chart itself (its rows, dates and bars) lives with
// the time charts, which install the source below.
#pragma once

#include "app/printing/table_pages.h"
#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

#include <cstdint>

// The chart of the active table window as the pages see it, in logical units of the page.
struct GanttPrintChart {
    int32_t rows = 0;
    int32_t bandsHeight = 0;  // both heading bands
    int32_t rowHeight = 0;
    int32_t cellWidth = 0;    // one cell of the lower scale unit
    double span = 0;          // scale units from the running date to the range's end
};
struct GanttPrintSource {
    // Reads the active window's chart and fixes its running date: with `askRange` the user chooses
    // the range in "RANGE" over the owner, else the chart's own dates are used. False when there is
    // no chart or the range was cancelled.
    bool (*open)(HWND owner, bool askRange, GanttPrintChart* chart) = nullptr;
    // Draws the chart into the area from `firstRow`, its left edge `cellOffset` cells after the
    // running date, in printing mode.
    void (*draw)(HDC dc, const RECT& area, int32_t firstRow, int32_t cellOffset) = nullptr;
    // Ends what `open` started (the previously current process becomes current again).
    void (*close)() = nullptr;
};
void SetGanttPrintSource(const GanttPrintSource& source);
bool IsGanttPrintSourceInstalled();

// The pages of one Gantt print or preview: T table column pages, S chart slices, their row pages.
struct GanttPagePlan {
    GanttPrintChart chart;
    int32_t tablePages = 0;   // T (0 for a chart without a table part)
    int32_t slices = 0;       // S
    int32_t rowPages = 0;
    int32_t rowsPerPage = 0;
    int32_t unitsPerPage = 0; // U
    int32_t firstPiece = 0;   // F
    int32_t tableWidth = 0;   // of the last table column page, screen units
    int32_t perRowPage() const { return tablePages + slices; }
};

// Opens the chart (see GanttPrintSource::open) and lays out its pages on a context set up for
// print mode 2 (metrics computed). False when there is no chart, the range was cancelled or no row
// fits a page; `close` is then already done.
bool PlanGanttPages(HDC dc, HWND owner, bool askRange, const TotalsSpec& spec, GanttPagePlan* plan);
// Lays out the pages of the chart already opened in the plan again, for another context.
bool LayOutGanttPages(HDC dc, const TotalsSpec& spec, GanttPagePlan* plan);
void CloseGanttPages();
// Paints position k (1 to T + S) of a row page: the table part for k <= T, the chart slice for
// k >= T. `pageWidth` and `pageHeight` in device pixels. False when nothing could be painted.
bool PaintGanttPosition(HDC dc, const GanttPagePlan& plan, int32_t rowPage, int32_t k, int32_t pageWidth,
                        int32_t pageHeight);
// The printed number of a row page's position k in the chart settings' page order.
int32_t GanttPrintedPage(const GanttPagePlan& plan, int32_t rowPage, int32_t k);

// The Gantt print job over the owner: 0 printed (or no printer, after the message), 1 cancelled,
// aborted or failed. With `metrics` the window's page settings are applied and measured first.
int32_t PrintGanttWindow(HWND owner, const uint8_t* totalsBlock, bool metrics);

// Chart slices of a row page: `span` scale units of the range, `unitsPerPage` (U) on a full chart
// page, `firstPiece` (F) beside the table on its last column page.
int32_t GanttChartSlices(double span, int32_t unitsPerPage, int32_t firstPiece);
