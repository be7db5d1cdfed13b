// The state of one summary or comparison run and the operations its sheet steps are made of: the
// workbook files, the column operations, localised numbers and the currency format.
#pragma once

#include "platform/formgrid/workbook.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The run's modes.
namespace report_mode {
constexpr int32_t Summary = 2;
constexpr int32_t Comparison = 3;
}  // namespace report_mode

// Dialog template and control ids of the progress dialog.
namespace reports_dialog {
constexpr int kTemplate = 1003;
constexpr int kStepText = 1004;
constexpr int kProgress = 1003;
constexpr int kClose = 1;
}  // namespace reports_dialog

// Thrown inside a run when a workbook cannot be read or written; the run ends with its message and
// status, never past the library's exports.
struct ReportRunFailure : std::runtime_error {
    ReportRunFailure(int32_t status, const std::string& message) : std::runtime_error(message), status(status) {}
    int32_t status;
};

// The first row of a comparison list table and its total row as the template gave them, kept by the
// first pass before it shapes the table: a list of no entries loses both template rows, yet the
// second pass may grow it again.
struct ListTemplateRows {
    std::vector<std::pair<int32_t, std::string>> formulas;  // column, formula of the template's first row
    std::vector<int32_t> totals;                            // columns the total row sums
    int32_t row = 0;                                        // the row the formulas were written for
};

// One run: the dialog's members.
struct ProcessingReports {
    bool currencyFormatReady = false;
    std::string currencyFormat;
    int32_t formatLocale = 0;
    HWND dialog = 0;  // 0: no dialog (steps and progress go nowhere)
    Workbook source;
    Workbook output;
    Workbook second;
    int32_t runMode = 0;
    std::string reportsFolder1;
    std::string reportsFolder2;
    std::string outputFile;
    // The file last read and the workbook it went to: a path is read again into another workbook.
    std::string loadedFile;
    const Workbook* loadedInto = nullptr;
    int16_t fileType = 11;
    bool fileLoaded = false;
    std::string lastCopiedText;
    bool firstPaintPending = false;
    int32_t caseRows = 0;
    int32_t caseRowsCap = 0;
    int32_t processCases = 0;
    bool firstComparisonPass = false;
    char unitLetter = 0;
    int32_t status = 0;
    // Where the comparison's working summaries go (the per-user work folder, with its separator).
    std::string workFolder;
    // The list tables' template rows of each comparison output sheet, in table order.
    std::map<int32_t, std::vector<ListTemplateRows>> listTemplateRows;
};

// ---- The run (reports_run.cpp) ----
// The whole run of the dialog's first paint; returns the status.
int32_t RunReports(ProcessingReports& r);
// Reads `path` into `book` unless that workbook holds it already; throws on failure.
void OpenWorkbookFile(ProcessingReports& r, Workbook& book, const std::string& path);
void EmptyWorkbook(Workbook& book);
// OpenWorkbookFile, then the row-count note of cell (1, 1).
void LoadWorkbook(ProcessingReports& r, Workbook& book, const std::string& path);
// Writes the workbook (read-only targets too); throws on failure.
void SaveWorkbook(ProcessingReports& r, Workbook& book, const std::string& path);
// The number of the first run of digits in a text holding "not enough memory" (any case); -1 when
// the text is no such note or has no digits.
int32_t ReadRowCountNote(const std::string& text);
void ShowStep(ProcessingReports& r, const char* text);
void ShowProgress(ProcessingReports& r, int32_t percent);
// The program folder with its trailing separator.
std::string ComparoProgramFolder();

// ---- Cell operations (cell_operations.cpp) ----
std::string CopyColumnText(ProcessingReports& r, int32_t srcCol, int32_t srcRow, int32_t count, int32_t dstCol,
                           int32_t dstRow);
void CopyColumnScaled(ProcessingReports& r, int32_t srcCol, int32_t srcRow, int32_t count, int32_t dstCol,
                      int32_t dstRow, float divisor);
void CopyColumnStripUnit(ProcessingReports& r, int32_t srcCol, int32_t srcRow, int32_t count, int32_t dstCol,
                         int32_t dstRow);
void CopyColumnStripCode(ProcessingReports& r, int32_t srcCol, int32_t srcRow, int32_t count, int32_t dstCol,
                         int32_t dstRow);
void CopyColumnAnyBook(ProcessingReports& r, const Workbook& book, int32_t srcCol, int32_t srcRow, int32_t count,
                       Workbook& target, int32_t dstCol, int32_t dstRow);
void CopyColumnNumbers(ProcessingReports& r, const Workbook& book, int32_t srcCol, int32_t srcRow, int32_t count,
                       int32_t dstCol, int32_t dstRow);
void AddColumnNumbers(ProcessingReports& r, const Workbook& book, int32_t srcCol, int32_t srcRow, int32_t count,
                      Workbook& target, int32_t dstCol, int32_t dstRow);
void ResizeTableRows(Workbook& book, int32_t row, int32_t delta);
void FillDownFormula(Workbook& book, int32_t column, int32_t row, int32_t count);
int32_t FindLastFilledRow(const Workbook& book, int32_t column, int32_t startRow);
int32_t CountFilledRows(const Workbook& book, int32_t column, int32_t startRow);
std::string ShiftFormulaRows(const std::string& formula, int32_t delta);

// ---- Localised numbers and the currency format (local_numbers.cpp) ----
double ParseLocalNumber(const std::string& text);
int32_t ParseLocalInteger(const std::string& text);
std::string PrintNumberText(double value);
std::string LocaliseDecimalPoint(const std::string& text);
void NormaliseNumbers(ProcessingReports& r, int32_t column, int32_t firstRow, int32_t count, int32_t mode);
void ApplyCurrencyFormat(ProcessingReports& r, int32_t column, int32_t firstRow, int32_t count);
// The currency number format of a locale and sign; false when a locale query fails.
bool BuildCurrencyFormat(LCID locale, const std::string& sign, std::string* format);
// The source of the default currency's sign and locale (the currency library's GetCurrencySign);
// tests put their own.
using CurrencySignSource = int32_t (*)(int32_t currency, char* sign);
void SetCurrencySignSource(CurrencySignSource source);
// The locale and the trimmed sign of the default currency.
LCID DefaultCurrencyLocale(std::string* sign);

// ---- The sheets (summary_sheets.cpp, comparison_sheets.cpp) ----
int32_t FillSummaryWorkbook(ProcessingReports& r, const std::string& folder);
bool CheckSameTimeUnit(ProcessingReports& r, const std::string& w1, const std::string& w2);
void FillComparisonWorkbook(ProcessingReports& r, const std::string& w1, const std::string& w2);
// The character set of the system default locale's language (Arabic 178 ... others 0).
int32_t SystemCharacterSet();
