// The Print command and the diagram print job: the current level of the current process diagram cut
// into pages, each with frame, header, legend with the symbol key and footer.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

// What the diagram editor gives the printing (installed at start-up): the extent of the current
// level's shapes and the painting of the level (grid when asked, then the elements) into a context
// whose origin and clip the page has set.
struct DiagramPrintServices {
    void (*levelExtent)(int32_t* maxX, int32_t* maxY) = nullptr;
    void (*paintLevel)(HDC dc, int32_t printGrid) = nullptr;
};
void SetDiagramPrintServices(const DiagramPrintServices& services);
bool IsDiagramPrintServicesInstalled();

// What the tree windows give the printing (installed at start-up): print (0) or preview (1) the
// tree of the active tree window. Without it the tree print is not available.
using TreePrintService = void (*)(int32_t preview);
void SetTreePrintService(TreePrintService service);
TreePrintService CurrentTreePrintService();
void PrintTreeWindow(int32_t preview);

// What the chart windows give the printing (installed with them): print (0) or preview (1) the chart
// window of an active "Chart Diagram" child. Without it chart printing is not available.
using ChartPrintService = void (*)(HWND chart, int32_t preview);
void SetChartPrintService(ChartPrintService service);
ChartPrintService CurrentChartPrintService();

// Largest x2 and y2 over the shapes of the current level (0 when there are none).
void GetLevelExtent(int32_t* maxX, int32_t* maxY);

// The page grid of a level: pages across and down, and the origin of each page (row by row) in
// logical units. The table grows with the level (an empty level is one page at (0, 0)).
struct DiagramPageGrid {
    int32_t across = 1, down = 1;
    int32_t pageWidth = 0, pageHeight = 0;
    std::vector<POINT> origins;
    // The origin of page k (0-based from the first page number) in the page order: 1 "Across, Then
    // Down" takes the table's entry k; 0 "Down, Then Over" goes down each column first.
    POINT originOf(int32_t k, int32_t pageOrder) const;
};
// The grid for a level reaching (maxX, maxY) with pages pw x ph logical units.
DiagramPageGrid BuildDiagramPageGrid(int32_t maxX, int32_t maxY, int32_t pageWidth, int32_t pageHeight);

// Paints one page: origin in logical units, sequence number k from 1, page size in device pixels.
void PaintDiagramPage(HDC dc, int32_t originX, int32_t originY, int32_t k, int32_t width, int32_t height);
// The page frame of a chart window's page (diagram settings): `rect` in holds the page's extent in
// device pixels (left, top) and the page size (right, bottom); out, the device rectangle left for
// the chart (the page area, shrunk by the scale on every side).
void RenderChartPage(HDC dc, int32_t k, RECT* rect);
// Prints the current level: 0 printed (or no printer, after the message), 1 cancelled, aborted or
// failed. `direct` prints on the default printer without dialogs, one copy.
int32_t PrintDiagramWindow(HWND owner, bool direct);
// Prints the current diagram straight to the default printer with the diagram settings of the
// activity flow diagram (for batches); the job's result. The print mode is put back.
int32_t PrintCurrentDiagram();

// The general-purpose window kinds' own printing: kind 11 windows get WM_COMMAND 24335 through their
// inner window; other kinds the printing does not print itself get message 1142.
constexpr UINT kSpreadsheetPrintCommand = 24335;
constexpr UINT kPrintYourselfMessage = 1142;
