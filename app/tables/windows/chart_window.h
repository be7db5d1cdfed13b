// Chart windows: "pieWClass" (every chart kind) in a "Chart Diagram" MDI child, its legend window
// "LegWClass", the drawing of pie, column, line and area charts on the screen, a printer page or a
// preview bitmap, and chart printing with the "PREVCHART" preview.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

constexpr const char* kChartWindowClassName = "pieWClass";
constexpr const char* kLegendWindowClassName = "LegWClass";
constexpr const char* kChartChildCaption = "Chart Diagram";

// One item of a chart window: its value and its category text.
namespace chart_item {
constexpr int32_t kBytes = 264;
constexpr int32_t kValue = 0;       // float
constexpr int32_t kLabel = 4;       // 260 bytes, at most 235 characters
constexpr int32_t kLabelBytes = 260;
constexpr int32_t kLabelChars = 235;
}  // namespace chart_item

// The segment table: item count + 1 entries. Entry i + 1 holds the sum of the absolute values of
// items 0..i and item i's label; entry i holds item i's angles, brush and colour.
namespace chart_segment {
constexpr int32_t kBytes = 256;
constexpr int32_t kCumulative = 0;  // float
constexpr int32_t kLabel = 4;       // 236 bytes
constexpr int32_t kStartAngle = 240;
constexpr int32_t kEndAngle = 244;
constexpr int32_t kBrush = 248;
constexpr int32_t kFillColour = 252;
}  // namespace chart_segment

// Window longs of "pieWClass".
namespace chart_long {
constexpr int kItems = 0;
constexpr int kSegments = 4;
constexpr int kDefinition = 8;
constexpr int kLegend = 12;
constexpr int kCtrlKey = 16;
constexpr int kBytes = 20;
}  // namespace chart_long

// Messages and commands of the chart window and its legend.
namespace chart_message {
constexpr UINT SelectionChanged = 1124;  // legend and chart: wParam new, lParam previous item
constexpr UINT LegendRelayout = 1090;
constexpr UINT RebuildPreview = 1080;
}  // namespace chart_message
namespace chart_command {
constexpr int Print = 400, PrintAlt = 101;
constexpr int Preview = 300, PreviewAlt = 102;
constexpr int Options = 500, OptionsAlt = 103;
}  // namespace chart_command

// How the drawing routines draw: 0 on the screen, 1 on a printer page, 2 into the preview bitmap.
namespace chart_draw_mode {
constexpr int32_t Screen = 0, Printing = 1, Preview = 2;
}

// State shared by every chart window: the drawing mode, the busy flag of a running print and the pie
// radii of the last window set up.
struct ChartModuleState {
    int32_t drawMode = 0;
    bool busy = false;
    int32_t radiusX = 130;
    int32_t radiusY = 130;
    // Printing and preview: the device size the chart is drawn on and the logical size it is laid out in.
    int32_t deviceWidth = 0, deviceHeight = 0;
    int32_t logicalWidth = 0, logicalHeight = 0;
    int32_t originX = 0, originY = 0;
};
ChartModuleState& ChartModule();
void ResetChartModuleForTests();

// Registers "pieWClass" and "LegWClass" and connects the quick and custom charts to the chart window.
void InstallChartWindows();

// Makes a chart from a block of chart data entries (240 bytes each; freed here) and a 324-byte
// definition whose item count gives the entries; owner 0 does nothing, (HWND)-1 the frame's MDI
// client, another window its MDI client. The chart window, or 0 (a zero total shows message 400).
HWND CreateChartWindow(HWND owner, int x, int y, int width, int height, HGLOBAL data, const uint8_t* definition);
// The text a new chart window takes: the layout name of the active table view frame ('T' or 'B'),
// at most 35 characters, trimmed; "Chart" when no table frame is active or its layout is missing.
std::string ActiveTableChartTitle();
LRESULT ChartWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT LegendWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND CreateLegendWindow(HWND chart, int x, int y, int width, int height);
// The legend's vertical scroll maximum and line height in pixels.
int32_t LegendScrollMaximum(HWND legend);
int32_t LegendLineHeight(HWND legend);

// The colour of item i: groups of seven hues, each group at its own intensity.
COLORREF ChartItemColour(int32_t item);
// Each of red, green and blue times 5/7: the side wall of a 3-D pie segment.
COLORREF ShadeColour(COLORREF colour);
// Axis limit rounded up: (0, 1) and one-digit whole numbers stay; else the next multiple of the
// leading digit's place (1234 -> 2000, 95 -> 100, 1000 stays).
double RoundAxisLimit(double value);
// A value with the organisation's decimals, in the program's number format ("3.00", "0.05").
std::string FormatChartValue(double value);

// Drawing (chart window, device context, rectangle): the client rectangle on the screen; printing and
// preview set the module's device and logical sizes first. The frame answers the title height.
int32_t DrawChartFrame(HWND chart, HDC dc, int left, int top, int right, int bottom);
void DrawPieChart(HWND chart, HDC dc, int radiusX, int radiusY, int left, int top, int right, int bottom);
void DrawColumnChart(HWND chart, HDC dc, int left, int top, int right, int bottom);
void DrawLineChart(HWND chart, HDC dc, int left, int top, int right, int bottom);
void DrawAreaChart(HWND chart, HDC dc, int left, int top, int right, int bottom);
// The chart of the window's kind (brushes made and deleted around it).
void DrawChartByKind(HWND chart, HDC dc, int left, int top, int right, int bottom);
// Pie hit test and the selection (-1 none); the previously selected item is answered.
int32_t HitTestChart(HWND chart, int x, int y, bool select, int32_t* hit);

// Printing: 0 printed, 1 failed or cancelled; no printer shows "No Printer Installed" and answers 0.
int32_t PrintChart(HWND chart);
int32_t PrintChartGuarded(HWND chart);
void PreviewChart(HWND chart);
void PreviewChartGuarded(HWND chart);
// The paper the preview shows, in hundredths of a millimetre: at most 284 x 197 mm landscape or
// 197 x 284 mm portrait; larger or negative sizes become exactly that.
SIZE ChartPreviewPaper(int width, int height);
// Draws the window's chart for the preview into the device context.
void RenderChartPreview(HWND chart, HDC dc, int left, int top, int right, int bottom);
