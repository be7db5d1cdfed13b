// The process cases workbook.
#include "programs/analysis/process_cases_book.h"

#include "programs/analysis/analysis_host.h"

// The constructor does the whole job: it sets up sixteen sheets in the caller's workbook, then for
// each table entry reads the file into one reused loader workbook, copies its range into the sheet
// at the same position, names that sheet and reports the step. The table's order is thus the sheet
// order, and the output is written once, after the loop.
const ProcessCasesSheet kProcessCasesTable[kProcessCasesSheets] = {
    {"Process Cases", "pcs.xlsx"},          {"Cycle Times", "pcct.xlsx"},
    {"Process Times", "pcpt.xlsx"},         {"Total Times", "pctt.xlsx"},
    {"Labor Times", "pclt.xlsx"},           {"Total Costs", "pctc.xlsx"},
    {"Value Added", "pcvact.xlsx"},         {"Quality Control", "pcqcct.xlsx"},
    {"WorkFlow", "pcact.xlsx"},             {"Wait Time Index", "pciti.xlsx"},
    {"Concurrency Index", "pcci.xlsx"},     {"Labor Index", "pcli.xlsx"},
    {"Electronic Doc. Index", "pcedi.xlsx"}, {"Real Value Index", "pcrvi.xlsx"},
    {"WorkFlow Index", "pcai.xlsx"},        {"Activity Statistics", "pcas.xlsx"},
};

CProcessCasesBook::CProcessCasesBook(HWND host, HWND owner, const std::string& reportsFolder,
                                     const std::string& outputPath, ReportBook* target)
    : host_(host), owner_(owner), reportsFolder_(reportsFolder), outputPath_(outputPath), target_(target) {
    fill();
}

void CProcessCasesBook::fill() {
    target_->SetSheetCount(kProcessCasesSheets);
    for (int32_t i = 0; i < kProcessCasesSheets; ++i) {
        loader_.ReadFile(reportsFolder_ + kProcessCasesTable[i].file);
        const int32_t rows = loader_.LastRow(), columns = loader_.LastColumn();
        // Sheets count from 1 and the table from 0, so entry 0 fills sheet 1. CopyRange writes to
        // the target's current sheet, which must be chosen first.
        target_->SetCurrentSheet(i + 1);
        target_->CopyRange(1, 1, rows, columns, loader_);
        target_->SetSheetName(i + 1, kProcessCasesTable[i].title);
        progressStep(i);
    }
    target_->WriteFile(outputPath_, book_file::Workbook);
}

void CProcessCasesBook::progressStep(int32_t i) {
    PostStepToHost(owner_, host_, i + 1, kProcessCasesTable[i].title);
}
