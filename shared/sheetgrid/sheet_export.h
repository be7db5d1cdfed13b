// A result table saved as a spreadsheet file: its titles and cells copied into a hidden report
// window's spreadsheet, formatted, the file name and type chosen in the save dialog, written, and
// the report window gone again, all within the call.
#pragma once

#include "shared/sheetgrid/sheet_cell.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CSheetGrid;

constexpr int32_t kExportRowLimit = 32100;
constexpr int32_t kLargeSheetRows = 16301;  // from this many rows on the file type is 11

// Nothing for 0 rows or 0 columns. More than 32100 rows: "Rows are R only 32100 can be
// exported..." and the first 32100 go. The report window is a hidden child of the owner's parent.
// A cell that `dates` reads as a date goes over as that date, and one that shows a figure (with
// `moneySign` or the user's currency sign in front, or none) as that number, each shown as the
// table shows it; any other cell as its text.
void ExportTableToSheet(HWND owner, const std::vector<std::string>& titles, HFILE cellFile, int32_t rows,
                        int32_t columns, const SheetCellDateReader& dates = {}, const std::string& moneySign = {});
void ExportTableToSheet(HWND owner, const CSheetGrid& grid);
// The same over cells that a reader gives (row and column from 1; false: an empty cell).
using SheetTextReader = std::function<bool(int32_t row, int32_t column, std::string* text)>;
void ExportTableToSheet(HWND owner, const std::vector<std::string>& titles, const SheetTextReader& cells, int32_t rows,
                        int32_t columns, const SheetCellDateReader& dates = {}, const std::string& moneySign = {});
