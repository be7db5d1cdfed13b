// The view frames ("dynwinWClass") with their table pane ("TableWClass"), the frame operations the
// view manager runs, the sort dialog and the custom chart's aggregation of a table window's rows.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

struct TableQuery;

constexpr const char* kViewFrameClassName = "dynwinWClass";
constexpr const char* kTableWindowClassName = "TableWClass";

// Window messages between a view frame and its panes.
namespace view_message {
constexpr UINT Redraw = 1135;
constexpr UINT RowHeight = 1154;
constexpr UINT Splitter = 1164;
constexpr UINT NewQuery = 1324;
constexpr UINT Repaint = 1424;
constexpr UINT ChartHeader = 2024;
constexpr UINT TableHeader = 2124;
}  // namespace view_message

// The tables' own sizing cursors, registered and loaded once: 'R' "ROW" over a row boundary, 'C'
// "COLUM" over a column border and the splitter (the stock sizing cursors when they cannot be made).
HCURSOR TableSizingCursor(char which);

// Installs the frames' hooks into the view manager and the sort dialog of the table menu.
void InstallTableWindows();
// The simulation reports, report windows and data matrices (part of InstallTableWindows).
void InstallSimulationReports();

LRESULT ViewFrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TableWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A new view frame for the view number, in the frame's MDI client (the current process's for views of
// level 2 and up), listed with the open views; 0 when the view cannot be read or the window made.
HWND OpenViewFrame(int32_t viewNumber);
// Runs a frame operation (1 load, 2 layout n, 3 filter n, 4 sort keys from a 15-byte block, 5 free,
// 6 refresh); 0, or the query's failure for the filter.
int32_t ViewFrameOperation(int32_t operation, HWND frame, intptr_t argument);
// The active view frame (0 none).
HWND ActiveViewFrame();
// The frame's current query (null for a window that is not a view frame).
const TableQuery* ViewFrameQuery(HWND frame);

// The table pane: its row height, the left edges of its drawn columns (hidden ones left out) and
// the width of a column.
int32_t TablePaneRowHeight(HWND pane);
int32_t TablePaneColumnCount(HWND pane);
// A column's view field code, kind and title; false for a column the pane does not have.
bool TablePaneColumnInfo(HWND pane, int32_t column, std::string* code, uint8_t* kind, std::string* title);
// The table pane of a view frame (0 none) and the frame's kind letter ('T' table, 'B' table and
// chart, 'C' chart, 'D' no pane yet; 0 for another window).
HWND ViewFramePane(HWND frame);
// The time chart pane ("ChartWClass") of a view frame; 0 without one.
HWND ViewFrameChartPane(HWND frame);
uint8_t ViewFrameKind(HWND frame);
int32_t TablePaneColumnWidth(HWND pane, int32_t column);
int32_t TablePaneDrawnColumnLeft(HWND pane, int32_t column);  // -1 when not drawn

// The sort dialog "Sort_Dlg" over the active frame is OpenSortDialog of the view services; its OK step on a copy of the view definition:
// each key the chosen field code ("" none) and direction. Stores the definition in table 33; a failed
// store is reported and the view keeps its old keys. 0 stored, else the repository status.
struct SortChoice {
    const char* code;
    bool descending;
};
int32_t ApplySortDialog(HWND frame, const SortChoice choices[3]);

// Aggregates the table window rows behind the view frame into a chart data block (category column,
// value column or -1 to count rows); the unit label goes to `unitLabel` (36 bytes), the number of
// categories to `count`. 0 when the frame has no table.
HGLOBAL BuildTableChartData(HWND frame, int32_t categoryColumn, int32_t valueColumn, char* unitLabel, int32_t* count);

// Runs "Chart_Options" on a 324-byte chart definition and copies the choices back on OK (1); 0 when
// cancelled, the definition unchanged but for its computed legend sizes.
int32_t EditChartOptions(HWND owner, uint8_t* definition);
