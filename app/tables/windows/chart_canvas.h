// Where a chart is drawn: the client rectangle on the screen, or a page's chart area on a printer or
// in the preview bitmap, laid out in logical units (printer pixels) and scaled onto the device.
#pragma once

#include "app/tables/windows/chart_blocks.h"
#include "platform/win32/types.h"

#include <cstdint>

struct ChartCanvas {
    HDC dc = 0;
    int32_t width = 0, height = 0;  // the layout size: client pixels, or the printer's logical units
    double scaleX = 1, scaleY = 1;  // device pixels per layout unit
    int32_t originX = 0, originY = 0;
    int32_t mode = 0;                // chart_draw_mode
    bool printing() const { return mode != 0; }
    double fontScale() const { return mode != 0 ? 5.0 : 1.0; }
};

// The canvas of the current drawing mode for a chart drawn on the rectangle; false when there is
// nothing to draw on (a device size below 1).
bool MakeChartCanvas(HDC dc, int left, int top, int right, int bottom, ChartCanvas* canvas);
// A mapping of `extent` logical units onto `pixels` layout units on both axes, y downwards (or
// upwards), with the origin at the layout point (x, y).
void MapChart(const ChartCanvas& canvas, double extent, double pixels, double x, double y, bool yUp);

// The drawing steps on locked blocks (chart_frame.cpp, chart_plots.cpp).
int32_t DrawChartFrameOn(ChartBlocks& blocks, const ChartCanvas& canvas);
void DrawPieOn(ChartBlocks& blocks, const ChartCanvas& canvas, int radiusY);
void DrawValueChartOn(ChartBlocks& blocks, const ChartCanvas& canvas);
void ComputePieAngles(ChartBlocks& blocks, int radiusY);
// A segment's whole percentage as its label and callout show it.
int32_t PiePercentage(const ChartBlocks& blocks, int32_t item);
// The item under a client point (-1 none), by chart kind.
int32_t HitTestPieAt(ChartBlocks& blocks, int x, int y, int radiusY);
int32_t HitTestColumnAt(ChartBlocks& blocks, int x, int y);
int32_t HitTestPointsAt(ChartBlocks& blocks, int x, int y);
