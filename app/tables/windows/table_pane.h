// The table pane of a view frame: built for a layout over the frame's query.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

struct TableQuery;

// Reads the layout (table 35) and its columns (36) with their view fields (34) and creates the pane
// over the query's rows; 0 when the view names no primary table, a column's view field is missing or
// the query has no rows block.
HWND SetUpTableWindow(HWND frame, const std::string& layout, const TableQuery& query, int32_t rowHeight);
// The layout number and name the pane shows (empty for no pane).
std::string TablePaneLayout(HWND pane);
std::string TablePaneLayoutName(HWND pane);

struct TableLayout;
// The pane's layout, rows and row fonts as the table printing reads them; false for another window.
bool ReadTablePaneForPrint(HWND pane, TableLayout* layout);
// The chart pane beside the table (0 none): its right edge then drags the split between them.
void SetTablePaneChart(HWND pane, HWND chart);
HWND TablePaneChart(HWND pane);
// The mouse-drag state shared by the panes and their frames: ' ' idle, 'C' column, 'R' row, 'W'
// splitter.
char TableDragState();
void SetTableDragState(char state);
