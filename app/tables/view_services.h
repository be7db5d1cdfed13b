// What the repository and the frame use of the table, chart and report views: the view manager's
// command codes, the general-purpose MDI child with its view record, the frame's list of open
// views, change notices, disk-space checks, currency reads with a fallback, value parsing by field
// type, and the entries of the table-view and report dialogs.
#pragma once

#include "app/base/currency_reads.h"
#include "app/base/value_parsing.h"
#include "platform/win32/types.h"

#include <cstdint>

// The 74-byte record kept in window long 0 of every table, chart and general-purpose view.
namespace view_window_record {
constexpr int32_t kBytes = 74;
constexpr int32_t kKind = 0;          // byte: the kind letter
constexpr int32_t kViewNumber = 1;    // the view number text, 4 bytes
constexpr int32_t kFirstChild = 5;    // 32-bit window handle
}  // namespace view_window_record

// View manager commands of DispatchViewCommand.
namespace view_command {
constexpr int32_t SetDefaults = 0;
constexpr int32_t CascadeFrame = 2;
constexpr int32_t TileFrame = 3;
constexpr int32_t CloseInnerActive = 4;
constexpr int32_t CascadeInner = 12;
constexpr int32_t TileInner = 13;
constexpr int32_t Release = 99;
constexpr int32_t FirstView = 21000;
constexpr int32_t LastView = 21999;
constexpr int32_t GanttChart = 21005;
}  // namespace view_command

// Runs a view manager command; 0 when done, 1 when a view cannot be made, other codes return the
// code itself.
int32_t DispatchViewCommand(int32_t code);
// The default view colours, pens and settings that command 0 set; valid until command 99.
struct ViewDefaults {
    bool ready = false;
    COLORREF background = 0;
    COLORREF text = 0;
    COLORREF grid = 0;
    HPEN gridPen = 0;
    HBRUSH backgroundBrush = 0;
};
const ViewDefaults& CurrentViewDefaults();

// The grid lines of every table pane, as indexes: the line style (0 none, 1 solid, 2 dashed, 3
// dotted, 4 dash-dot) and the colour (of the 13 table colours) of the row and of the column lines.
struct TableGridLines {
    int32_t rowStyle = 0, rowColour = 1;
    int32_t columnStyle = 0, columnColour = 1;
};
TableGridLines& TableGridLineSettings();
constexpr int32_t kTableColourCount = 13;
constexpr int32_t kTableLineStyleCount = 5;
// The table colour and the pen style of an index (clamped into the tables).
COLORREF TableColour(int32_t index);
int TableLineStyle(int32_t index);
// The pen width of a line style: the dash-dot line is drawn two pixels thick, the others one.
int TableLineWidth(int32_t index);
// The line-style bitmaps "LINESTY1" to "LINESTY5" of the five styles (monochrome, line pixels
// black): a 16-pixel horizontal piece in the top two rows and the same piece upright in the two
// rightmost columns below them. Made with the defaults (command 0), or on first use, until 99.
constexpr int32_t kTableLinePiece = 16;
HBITMAP TableLineStyleBitmap(int32_t index);
// A horizontal or upright grid line from (x1, y1) to (x2, y2) (end excluded) in a table style and
// colour: 16-pixel pieces of the style's bitmap in the colour, the last piece cut at the end; the
// pixels between the dashes keep what lies under them.
void DrawTableGridLine(HDC dc, int x1, int y1, int x2, int y2, int32_t style, int32_t colour);
// The row and column pens of the tables: the row pen is a null pen until the grid options are
// confirmed; the column pen has the column style and colour. Made with the defaults (command 0)
// and made again from the settings when the grid options are confirmed; 0 before command 0.
HPEN TableRowPen();
HPEN TableColumnPen();
void RecreateTableGridPens();
// The row height, in pixels, that table views and Gantt charts start with; a chart beside a table
// keeps the table's so that its rows stand beside the table's.
constexpr int32_t kStartRowHeight = 50;
// The font of the table cells: "Times New Roman" 18 by 6 on an English system, else the system
// font 18 high; made with the defaults (command 0) or on first use, until 99.
HFONT TableCellFont();
// The grid lines the tables of an organisation start with, once its view catalogue is loaded:
// solid black row and column lines (style 1, colour 1); the column pen follows.
void StartOrganisationGridLines();

// What the view frames (table windows) give the view manager, installed when they start: opening a
// frame for a view number (0 when none is made), running a frame operation (1 load, 2 apply layout,
// 3 apply filter, 4 apply sort keys, 5 free, 6 refresh) and the active frame.
struct ViewFrameHooks {
    HWND (*open)(int32_t viewNumber) = nullptr;
    int32_t (*operation)(int32_t operation, HWND frame, intptr_t argument) = nullptr;
    HWND (*active)() = nullptr;
    // The number of the layout the frame's table pane shows; -1 without a pane.
    int32_t (*shownLayout)(HWND frame) = nullptr;
    // Ends the active frame's turn (the menus leave the table commands), when one is active.
    void (*endActive)() = nullptr;
};
void SetViewFrameHooks(const ViewFrameHooks& hooks);

// A click on a table row selects the row's object in the current process's diagram: the row's key
// in the view's primary table. The diagram installs the selection at start-up; without it a click
// selects nothing.
using TableRowSelector = void (*)(int32_t table, int32_t key);
void SetTableRowSelector(TableRowSelector selector);
bool IsTableRowSelectorInstalled();
void SelectTableRowObject(int32_t table, int32_t key);
const ViewFrameHooks& CurrentViewFrameHooks();
// Refreshes one listed window: a view frame runs its query again, any other window gets 1135.
void RefreshListedView(HWND window);

// The MDI client that the view commands arrange (set by the frame when it creates the client).
void SetViewMdiClient(HWND client);
HWND ViewMdiClient();
// The inner MDI client of the process window that commands 4, 12 and 13 act on (0: none).
void SetInnerMdiClient(HWND client);
// The MDI client inside the current process window (0: none).
HWND ViewInnerMdiClient();
// The first MDI client among the window's descendants (0: none): a process window holds its own
// inside its inner frame.
HWND FirstMdiClientBelow(HWND window);

// ---- The general-purpose child and the list of open views ----

// Creates an MDI child of "GeneralPurposeClass" holding a new view record of the kind and appends
// it to the list of open views; 0 on failure. The child leaves the list when it is destroyed.
HWND CreateGeneralPurposeChild(HWND mdiClient, uint8_t kind);
// The same record in a plain child window of `parent` (WS_CHILD, no size, hidden) of the same class:
// not an MDI child and not in the list of open views, for the hidden windows of the reports that
// must not be one; 0 on failure. The window frees its record when destroyed.
HWND CreateGeneralPurposeWindow(HWND parent, uint8_t kind);
// Window class of the general-purpose child (registered by the frame with the other classes).
LRESULT GeneralPurposeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
constexpr const char* kGeneralPurposeClassName = "GeneralPurposeClass";
// The general-purpose child last activated and not left or closed since (0: none).
HWND ActiveGeneralPurposeChild();
// Maximising a view frame or general-purpose child: it fills its parent's client area (restored
// first when minimised) and keeps its caption and borders.
void FillParentClientArea(HWND window);
// Makes a new display-settings block of the current process diagram for a simulation view, which
// owns it; the frame installs the diagram's at start-up (without one the view keeps its settings).
// Answers the maker it replaces.
using ProcessHeaderMaker = HGLOBAL (*)();
ProcessHeaderMaker SetProcessHeaderMaker(ProcessHeaderMaker maker);

// The frame's list of open table and chart windows, in the order they were opened.
int32_t OpenViewCount();
HWND OpenViewAt(int32_t index);
void AddOpenView(HWND window);
void RemoveOpenView(HWND window);
bool IsOpenView(HWND window);
// 1 when an open view's record has the kind byte, else 0.
int32_t IsViewKindOpen(uint8_t kind);

// ---- Change notices ----

// The changes-pending flag set by the repository's writers and read by BroadcastChangeNotice.
void SetViewChangesPending(bool pending);
bool ViewChangesPending();
// 1 when no change is pending; else refreshes the open views of the letter ('O' the frame's and every
// open process's, 'P' the current process's) and returns 0.
int32_t BroadcastChangeNotice(char letter);
// The layout notices (view and layout number texts, "%03d"): re-apply the layout in every open view
// frame of the view whose table shows it (the frame's views, else those of every open process), or
// close every table or chart frame ('T', 'B') of the view that shows it.
void RefreshLayoutViews(const char* viewNumber, const char* layoutNumber);
void CloseLayoutViews(const char* viewNumber, const char* layoutNumber);

// ---- Disk space ----

// Free bytes of the current drive, capped to the signed 32-bit range; -1 when the query fails.
int32_t GetFreeDiskBytes();
// The free bytes plus 1 when they are fewer than needed, else 0.
int32_t IsDiskSpaceShort(int32_t unused, int32_t bytesNeeded);

// ---- Values ----



// The common colour dialog; the chosen colour is written to `colour`. 1 chosen, 0 cancelled.
int32_t ChooseColorDialog(HWND owner, COLORREF* colour);

// ---- Measures ----
int32_t CheckSensors();
// 1 when an equation's process is gone, it names a missing sensor, or `checkSyntax` (the measures
// library's check of the stored equation by key) answers other than 0; else 0.
int32_t ValidateMeasureEquations(int32_t (*checkSyntax)(int32_t equationKey));

// ---- Dialogs and windows of the active table view and the reports (report their own failures) ----
void ShowFormulaDialog(HWND owner, const char* viewName);
// The highlight sets (criteria) and filters of the active table view; 1 when no table window is
// active or the set-up fails, else 0 after the dialog closed.
int32_t OpenCriteriaDialog(HWND owner);
void OpenSortDialog();
int32_t OpenFiltersDialog();
void ShowDefineTableDialog(const char* viewName, HWND owner);
// The custom chart command over the active table frame (nothing for another window or no rows).
void OpenCustomChartDialog();
void ShowTotalsDialog();
void BuildQuickChartData(const uint8_t* definition);
constexpr int32_t kQuickChartDefinitionBytes = 123;
void ShowResourceRequirementsChart();
void OpenDataFlowMatrix();
void OpenDataElementMatrix();
void OpenProgramFieldMatrix();
void OpenProgramActivitiesMatrix();
void ShowCreateReportDialog(HWND owner, int32_t reportNumber, int32_t processId);
// The "Calculate Averages" dialog with one or two processes chosen (-1 for none).
void ShowCalcAverageDialog(HWND owner, int32_t processId, int32_t secondProcessId);

// The simulation reports and data matrices come with the table windows, which install them at
// start-up; a null entry leaves the command's "not available" notice.
struct ReportWindowHooks {
    void (*calcAverage)(HWND owner, int32_t processId, int32_t secondProcessId) = nullptr;
    void (*createReport)(HWND owner, int32_t reportNumber, int32_t processId) = nullptr;
    void (*matrix)(int32_t menuId) = nullptr;  // 6001 to 6004
    void (*improvement)(HWND owner, int32_t processId, int32_t mode) = nullptr;
    void (*compare)(HWND owner, int32_t processId, int32_t mode) = nullptr;
    void (*redesign)(HWND owner, int32_t processId, int32_t mode) = nullptr;
    int32_t (*simulatedCost)(uint8_t* figures) = nullptr;
};
void SetReportWindowHooks(const ReportWindowHooks& hooks);
const ReportWindowHooks& InstalledReportWindowHooks();
void ShowImprovementDialog(HWND owner, int32_t processId, int32_t variant);
void ShowCompareDialog(HWND owner, int32_t processId, int32_t variant);
void ShowRedesignDialog(HWND owner, int32_t processId, int32_t variant);

// Fills a 52-byte process cost record (hours at 0, their unit at 4, the cost text at 8, the cost at
// 44, its currency at 48) from the open simulation reports of the current process; -1, with the
// record untouched, when no process is current or a needed report is not open.
int32_t ReadSimulatedCostFromReport(uint8_t* figures);

// Tests: closes every open view and forgets the manager's state.
void ResetViewServicesForTests();
