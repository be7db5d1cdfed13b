// The report run of a new view: the parameter file read again, the report of its kind made into the
// view's workbook, and the host told. Also the folders of an output path.
#pragma once

#include "programs/analysis/analysis_params.h"
#include "programs/analysis/book_rtf_export.h"
#include "programs/analysis/process_cases_book.h"
#include "programs/analysis/redesign_report.h"
#include "programs/analysis/report_book.h"

#include <memory>
#include <string>

// The parameter file of this run (the program's argument).
void SetParamFilePath(const std::string& path);
const std::string& ParamFilePath();

// The report's title, program-wide: "" until a report of kind 1 to 4 ran; documents take it.
std::string& AnalysisReportTitle();

struct AnalysisRun {
    AnalysisParams params;
    std::string exportName;  // what Save As RTF writes
    std::unique_ptr<CProcessCasesBook> casesBook;
    std::unique_ptr<CRedesignReport> redesign;
    CBookRtfExporter exporter;
};

// Reads the parameter file and makes the report of its kind into `book`. `frame` is the window
// the host is told of. Messages: 1203 and 1204 as the kind makes them, 1205 when the kind failed.
void RunAnalysisReport(AnalysisRun& run, ReportBook* book, HWND frame);

// The creation of a view: the report run, then 1194 (whenever a parameter file was read).
void RunReportOfNewView(AnalysisRun& run, ReportBook* book, HWND frame);

// Makes every folder on the way to the path's last separator ("\" or "/"); the part behind it is
// a file name. A network path "\\server\share\..." starts behind the share. Paths of any length.
void CreateOutputFolders(const std::string& path);
