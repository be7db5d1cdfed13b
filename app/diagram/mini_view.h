// The mini view (class "Zoomclass": the whole diagram at a third of its size, a double click scrolls
// the diagram window there) and the grid lines behind the diagram.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

LRESULT MiniViewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void SetMiniViewScrollRanges(HWND miniView);
// The mini view's cell: ceil(gridStep / 3) pixels.
int32_t MiniViewCell(int32_t gridStep);
// The mini view's window and the process it shows (0 when there is none).
HWND MiniViewWindow();
void SetMiniViewProcess(HWND miniView, int32_t processId);

// The editing grid between the offsets (the scroll positions, or 0 when printing); `gridOn` draws
// the plain lines, the vertical ones only with the vertical grid option.
void DrawDiagramGrid(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xOffset,
                     int32_t yOffset, int32_t gridOn);

// The dotted page-break lines of the printer grid for a page of the size at the print scale; returns the number of lines
// drawn. A page size or step that is not positive draws no line of that direction.
struct PrinterGridGeometry {
    int32_t pageWidth = 0, pageHeight = 0, printScale = 1;
    int32_t topOffset = 0, leftOffset = 0;
    int32_t scrollX = 0, scrollY = 0, clientRight = 0, clientBottom = 0;
};
int32_t DrawPrinterGridLines(HDC dc, const PrinterGridGeometry& g);
// With the printer grid option on, the page-break lines of the diagram window's visible part for
// the page its settings give on the default printer; returns the number of lines (0 when the option
// is off or no printer is available).
int32_t DrawPrinterGrid(HWND view, HDC dc);
// Prepares the page settings of the diagram window's process for printing (their defaults, headed
// by the process's name).
void DrawPageFrame(HWND view);
