// What the Gantt print job reads of a view frame's chart pane: its rows, bands and cells, the range
// to print (the chart's years, or what the user chooses in "RANGE") and its bars drawn for a page.
#include "app/documents/process_slots.h"
#include "app/printing/gantt_printing.h"
#include "app/tables/print_range.h"
#include "app/tables/windows/gantt_chart.h"
#include "app/tables/windows/table_windows.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

namespace {

// The chart being printed and the date of its first printed cell, set by `open`.
struct GanttPrintRun {
    HWND chart = 0;
    ChartDate running;
    int32_t previousProcess = 0;
};
GanttPrintRun& Run() {
    static GanttPrintRun run;
    return run;
}
const win32::ResetRegistration kResetGanttPrintRun([] { Run() = GanttPrintRun{}; });

HWND PrintedChart() {
    HWND chart = ViewFrameChartPane(ActiveViewFrame());
    return chart && TimeChartStateOf(chart) && GanttBarOptionsOf(chart) ? chart : 0;
}

bool OpenGanttPrint(HWND owner, bool askRange, GanttPrintChart* out) {
    HWND chart = PrintedChart();
    if (!chart) return false;
    const TimeChartState& s = *TimeChartStateOf(chart);
    const int32_t unit = s.lowerUnit;
    // The bars read the chart's process; the one current before comes back in `close`.
    const int32_t previous = CurrentProcessId();
    if (s.processId != 0 && s.processId != previous) SelectCurrentProcess(s.processId);
    ChartDate start;
    start.year = s.baseYear;
    ChartDate end;
    end.year = s.endYear;
    end.month = 12;
    end.day = 31;
    end.hour = 24;
    end.dayNumber = DaysInYearSpan(s.baseYear, s.endYear + 1) - 1;
    // A chart without rows has nothing to print: the job says so without asking for a range.
    const int32_t rows = TimeChartRowCount(s);
    if (askRange && rows > 0 && AskPrintRange(owner, &start, &end, unit, s.baseYear) != IDOK) {
        if (CurrentProcessId() != previous && previous != 0) SelectCurrentProcess(previous);
        return false;
    }
    AlignChartDateForward(&start, unit);
    ChartDate running = start;
    RewindChartDate(unit, 1, &running);
    Run() = GanttPrintRun{chart, running, previous};
    out->rows = rows;
    out->bandsHeight = s.upperHeight + s.lowerHeight;
    out->rowHeight = s.rowHeight;
    out->cellWidth = s.unitWidth;
    out->span = DateSpanInScaleUnits(unit, end, s.baseYear) - DateSpanInScaleUnits(unit, running, s.baseYear);
    return true;
}

void DrawGanttPrint(HDC dc, const RECT& area, int32_t firstRow, int32_t cellOffset) {
    HWND chart = Run().chart;
    if (!chart || !IsWindow(chart) || !TimeChartStateOf(chart) || !GanttBarOptionsOf(chart)) return;
    TimeChartState state = *TimeChartStateOf(chart);
    state.leftDate = Run().running;
    AdvanceChartDate(state.lowerUnit, cellOffset, &state.leftDate);
    DrawGanttChart(dc, area.left, area.top, area.right, area.bottom, firstRow, state, *GanttBarOptionsOf(chart), true);
}

void CloseGanttPrint() {
    const int32_t previous = Run().previousProcess;
    if (previous != 0 && CurrentProcessId() != previous) SelectCurrentProcess(previous);
    Run() = GanttPrintRun{};
}

}  // namespace

void InstallGanttPrinting() {
    GanttPrintSource source;
    source.open = OpenGanttPrint;
    source.draw = DrawGanttPrint;
    source.close = CloseGanttPrint;
    SetGanttPrintSource(source);
}
