// Report kind 1: the sixteen result workbooks of a simulated process, gathered from the reports
// folder into the sixteen named sheets of one workbook, which is written to the output file. Each
// sheet done is a step for the host: its title on the clipboard, then message 1203.
#pragma once

#include "programs/analysis/report_book.h"

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

struct ProcessCasesSheet {
    const char* title;
    const char* file;
};
// The sheets in order, with the file each is read from.
constexpr int32_t kProcessCasesSheets = 16;
extern const ProcessCasesSheet kProcessCasesTable[kProcessCasesSheets];

class CProcessCasesBook {
public:
    // Fills `target` and writes it to the output path. Throws BookFailure at the first file that
    // cannot be read (the sheets done stay, nothing is written).
    CProcessCasesBook(HWND host, HWND owner, const std::string& reportsFolder, const std::string& outputPath,
                      ReportBook* target);

private:
    void fill();
    void progressStep(int32_t i);

    HWND host_;
    HWND owner_;
    std::string reportsFolder_;
    std::string outputPath_;
    ReportBook* target_;
    ReportBook loader_;
};
