// The print of the workbook's current sheet: its used cells as ruled rows and columns, as many rows
// a page as fit within the margins of the page setup, the sheet's name in the header.
#pragma once

#include "programs/analysis/report_book.h"

#include "shared/listprint/list_print_job.h"

class CSheetPrintJob : public CPrintJob {
public:
    // Margins in thousandths of an inch.
    CSheetPrintJob(const ReportBook& book, RECT margins);
    void OnBeginPrinting(HDC dc, ListPrintInfo& info) override;
    void OnPrint(HDC dc, ListPrintInfo& info) override;
    int RowsPerPage() const { return rowsPerPage_; }

private:
    const ReportBook& book_;
    RECT margins_;
    RECT area_{};
    int rowHeight_ = 1;
    int rowsPerPage_ = 1;
};
