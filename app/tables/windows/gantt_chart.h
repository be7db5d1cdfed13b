// The time charts of a process ("ChartWClass"): the Gantt chart, rows of schedule bars against a
// two-band time scale, and the resource requirements chart, columns of required hours against the
// capacity of the resources available. The state and bar options of a chart window, the time-scale
// arithmetic of its scrolling, and the drawing that the screen and the printing share.
#pragma once

#include "app/tables/chart_dates.h"
#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kTimeChartClassName = "ChartWClass";
constexpr const char* kResourceScaleClassName = "ScaleWClass";
constexpr const char* kResourceToolBarClassName = "TimeToolBarWClass";

namespace time_chart_message {
constexpr UINT Recompute = 1135;
constexpr UINT RowHeight = 1154;
constexpr UINT AlignOrReset = 1224;  // wParam unit, lParam non-zero: reset
constexpr UINT NewRows = 1324;
constexpr UINT ScrollToStart = 1524;
constexpr UINT BandHeight = 2024;
}  // namespace time_chart_message

namespace time_chart_kind {
constexpr int32_t Gantt = 1;
constexpr int32_t Resources = 2;
}  // namespace time_chart_kind

struct TimeChartState {
    int32_t kind = time_chart_kind::Gantt;
    int32_t processId = 0;
    std::vector<int32_t> rows;  // element keys, one per row
    ChartDate leftDate;
    int32_t baseYear = 2000, endYear = 2001;
    int32_t unitWidth = 20, rowHeight = 20;
    int32_t upperHeight = 20, lowerHeight = 20;
    int32_t upperUnit = scale_unit::Month, lowerUnit = scale_unit::Day;
    int32_t upperStyle = 2, lowerStyle = 1;
    bool upperLinesThroughRows = true, lowerLinesThroughRows = false, rowLines = true;
    COLORREF rowLineColour = RGB(192, 192, 192), upperLineColour = RGB(0, 0, 0), lowerLineColour = RGB(128, 128, 128);
    LOGFONTA upperFont{}, lowerFont{};
    COLORREF upperTextColour = RGB(0, 0, 0), lowerTextColour = RGB(0, 0, 0);
    int16_t upperAlignment = 6, lowerAlignment = 6;  // 0 left, 2 right, 6 centred
    int32_t verticalPosition = 0;
    int32_t scrollMaximum = 0;
    // Resource requirements chart: the rows and value step of the scale, the resource and unit shown
    // (-1 all units), the available resources, the calendar's hours per day and week, the
    // requirement records and the scale window beside the chart.
    int32_t scaleRows = 0;
    double valueStep = 1;
    int32_t resourceId = 0, unitId = -1;
    int32_t availableCount = 0;
    double hoursPerDay = 8, hoursPerWeek = 40;
    std::vector<struct RequirementRecord> requirements;
    HWND scaleWindow = 0;
};

// A label of a bar: what it shows (0 none, 1 description, 2 abbreviation, 3 duration, 4 division).
struct GanttBarLabel {
    int32_t choice = 0;
    LOGFONTA font{};
    COLORREF colour = RGB(0, 0, 0);
};
struct GanttBarStyle {
    int32_t height = 10;
    COLORREF colour = RGB(0, 0, 255);
    int32_t pattern = 10;  // 10 solid, else a hatch style
    GanttBarLabel labels[5];  // left, above, right, below, inside
};
// Display modes: 0 early schedule with float bars, 1 late with float bars, 2 early only, 3 late only.
struct GanttBarOptions {
    int32_t mode = 0;
    GanttBarStyle styles[12];  // four groups of critical, normal, float
};

// The defaults a new chart starts with: the time scale over the base year and the next, the bar styles.
void DefaultTimeScale(TimeChartState* state, int32_t baseYear);
void DefaultBarOptions(GanttBarOptions* options);

// Reset: the left date at 1 January 00:00 of the base year; answers the horizontal range's maximum,
// the days from the base year to the end of the end year.
int32_t ResetTimeChart(TimeChartState* state);
// The full date of the day `days` after 1 January of the base year, shown while the thumb is dragged.
std::string TrackedDateText(const TimeChartState& state, int32_t days);
// Each band grows by half of what the height exceeds both; an odd pixel goes to the lower band.
void GrowScaleBands(TimeChartState* state, int32_t height);
// The style group of an element kind (1 -> 0, 2 -> 1, 4 -> 2, 3 -> 3); -1 for kinds without bars.
int32_t GanttStyleGroup(uint8_t elementKind);

// One bar of a row in pixels from the chart's left edge; the float bar when `hasFloat`.
struct GanttBarPlan {
    bool drawn = false;
    int32_t style = -1, floatStyle = -1;
    int32_t left = 0, right = 0;
    bool hasFloat = false;
    int32_t floatLeft = 0, floatRight = 0;
};
// From an element record (667 bytes): its dates, kind and critical flag under the display mode.
GanttBarPlan PlanGanttBar(const TimeChartState& state, const GanttBarOptions& options, const uint8_t* element, int32_t right);

// The whole rows below the two bands that fit into a height (a printed page's rows).
int32_t TimeChartRowsPerPage(const TimeChartState& state, int32_t height);
// Draws the bands, grid and bars (or requirement columns) from the first row. The screen and the
// printing share it: printing passes the page's rectangle, its first row and `printing`, which frames
// the chart and ends its lines at the page's last row.
void DrawGanttChart(HDC dc, int left, int top, int right, int bottom, int32_t firstRow, TimeChartState& state,
                    const GanttBarOptions& options, bool printing);

// ---- Resource requirements ----

// The colours of the hours within the capacity ("Available") and above it ("Not Available").
namespace resource_colour {
constexpr COLORREF Available = RGB(128, 128, 255);
constexpr COLORREF Overload = RGB(255, 128, 128);
}  // namespace resource_colour

struct RequirementRecord {
    int32_t cells[6] = {};  // hour, day, week, month, quarter and year cell numbers from the base year
    float required = 0;     // hours required in the period
    float workingHours = 0; // working hours of the period per resource
    float fraction = 0;     // working fraction of the period (at most 1)
};

// A value in the program's duration unit (0 weeks, 1 days, 3 minutes, else hours) and its word.
double ConvertToDurationUnit(double hours, double hoursPerDay, double hoursPerWeek, int32_t durationUnit, std::string* word);
// The step of a scale row: units per row rounded to a whole step by the peak's size.
double RoundScaleStep(double peak, double perRow);
struct ResourceScale {
    double step = 1;
    int32_t rows = 0;
    int32_t rowHeight = 1;
};
// The scale for a peak (in the duration unit) over `height` pixels of rows with digit cells of
// `digitHeight` pixels.
ResourceScale FitResourceScale(double peak, int32_t height, int32_t digitHeight);
// A requirement value with the program's decimals, at most 7 digits in all, trailing zeros dropped.
std::string FormatRequirementValue(double value);
// The columns of the records (sorted by hour cell) in the lower unit: total hours and the part above
// the capacity of `available` resources.
struct RequirementColumn {
    int32_t cell = 0;
    double total = 0;
    double overload = 0;
};
std::vector<RequirementColumn> GroupRequirements(const std::vector<RequirementRecord>& records, int32_t lowerUnit, int32_t available);
// The rows a chart draws: the element rows of a Gantt chart, the scale rows of a resource chart.
int32_t TimeChartRowCount(const TimeChartState& state);
// The cell of a scale value in the font: 8/10 of the width of the ten digits + 5, the text height + 2.
SIZE MeasureDigitCell(HDC dc, const LOGFONTA& font);
// The highest column of the records in the program's duration unit.
double ResourcePeak(const TimeChartState& state);
// Fits the scale rows, row height and value step of a resource chart to its client height.
void FitResourceChartScale(HDC dc, TimeChartState& state, int32_t clientHeight);

// The window procedure of "ChartWClass" and the Gantt chart command (the Gantt pane of the current
// process's elements in a child of the MDI client).
LRESULT TimeChartWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND CreateGanttChartWindow(HWND parent, std::vector<int32_t> rows, int x, int y, int width, int height);
// Works the current process's schedule out from its start date (the day it was made, until the
// process pages set another), so the bars and columns of a chart opened now stand on it.
void ScheduleCurrentProcess();
// A chart window of the state's kind and rows (kind 2: the resource requirements chart's columns).
HWND CreateTimeChartWindow(HWND parent, TimeChartState initial, int x, int y, int width, int height);
TimeChartState* TimeChartStateOf(HWND chart);
// The chart window last created or clicked (0 none): what the format and print commands act on.
HWND ActiveTimeChart();
GanttBarOptions* GanttBarOptionsOf(HWND chart);
// Registers the classes of the time charts and connects the Gantt chart command.
void InstallTimeCharts();
// Makes a chart the program's active time chart (its view frame was activated).
void SetActiveTimeChart(HWND chart);
// Hands the printing the chart pane of the active view frame (its Gantt print and preview).
void InstallGanttPrinting();
