// Workbooks and documents that the tests write, kept for independent readers: when the environment
// names a folder in PROCYRA_WORKBOOK_CHECKS (ctest does), a written workbook is copied there under a
// name of its writer, beside a list of what its cells must hold, and a ctest entry reads both with
// openpyxl and with LibreOffice (tools/workbook_check/check_workbooks.py); a document goes to the
// folder named in PROCYRA_DOCUMENT_CHECKS, which the same entry converts with LibreOffice. Without
// the variables nothing is kept.
#pragma once

#include <string>
#include <vector>

// One expected cell: its reference ("B3", or "Sheet2!B3"), its kind and its value as the reader
// sees it: 'n' a number ("12.5"), 's' a text, 'f' a formula ("=SUM(A1:A2)"), 'd' a date and time
// ("2026-12-15 09:30:00"), 'm' the cell's number format whatever it holds ("0.00"), 'e' a formula
// meant to give that error ("#DIV/0!": the file caches it, and LibreOffice's recalculation may give
// it). A number may name its number format after a '|' ("12.5|0.00"). A value may hold line breaks. Settings of a sheet name the sheet instead of
// a cell ("-" the first): 'p' its print area ("A2:C7"), 'r' and 'c' the rows and columns at which
// a page break begins a page ("4,9").
struct WorkbookCellCheck {
    std::string cell;
    char kind;
    std::string value;
};

// Copies the workbook at `written` as <name>.xlsx and writes <name>.expect; false when the folder
// is named but the copy could not be made.
bool KeepWorkbookForCheck(const std::string& written, const std::string& name,
                          const std::vector<WorkbookCellCheck>& cells);

// Copies the RTF document at `written` as <name>.rtf into the documents' folder; false when the
// folder is named but the copy could not be made.
bool KeepDocumentForCheck(const std::string& written, const std::string& name);
