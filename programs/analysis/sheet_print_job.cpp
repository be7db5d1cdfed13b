// The sheet print.
#include "programs/analysis/sheet_print_job.h"

#include "platform/win32/gdi.h"

#include <algorithm>

CSheetPrintJob::CSheetPrintJob(const ReportBook& book, RECT margins) : book_(book), margins_(margins) {
    title = book.SheetName(book.CurrentSheet());
}

void CSheetPrintJob::OnBeginPrinting(HDC dc, ListPrintInfo& info) {
    const int dpiX = std::max(GetDeviceCaps(dc, LOGPIXELSX), 1), dpiY = std::max(GetDeviceCaps(dc, LOGPIXELSY), 1);
    area_ = info.drawRect;
    area_.left += margins_.left * dpiX / 1000;
    area_.right -= margins_.right * dpiX / 1000;
    area_.top += margins_.top * dpiY / 1000;
    area_.bottom -= margins_.bottom * dpiY / 1000;
    rowHeight_ = std::max(dpiY / 5, 1);  // a fifth of an inch
    rowsPerPage_ = std::max((area_.bottom - area_.top) / rowHeight_ - 2, 1);  // the header takes two rows
    const int rows = std::max(book_.LastRow(), 1);
    info.minPage = 1;
    info.maxPage = (rows + rowsPerPage_ - 1) / rowsPerPage_;
}

void CSheetPrintJob::OnPrint(HDC dc, ListPrintInfo& info) {
    const int columns = std::max(book_.LastColumn(), 1);
    int total = 0;
    for (int c = 1; c <= columns; ++c) total += book_.ColumnWidthTwips(c);
    const int width = area_.right - area_.left;
    const std::string header = title + " - " + std::to_string(info.currentPage);
    TextOutA(dc, area_.left, area_.top, header.c_str(), static_cast<int>(header.size()));
    const int first = (info.currentPage - 1) * rowsPerPage_ + 1;
    const int last = std::min(first + rowsPerPage_ - 1, book_.LastRow());
    int y = area_.top + 2 * rowHeight_;
    for (int row = first; row <= last; ++row, y += rowHeight_) {
        int x = area_.left;
        for (int c = 1; c <= columns; ++c) {
            const int cellWidth = total > 0 ? book_.ColumnWidthTwips(c) * width / total : width / columns;
            RECT cell{x, y, x + cellWidth, y + rowHeight_};
            Rectangle(dc, cell.left, cell.top, cell.right + 1, cell.bottom + 1);
            const std::string text = book_.Text(row, c);
            RECT inside{cell.left + 2, cell.top, cell.right - 2, cell.bottom};
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &inside, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            x += cellWidth;
        }
    }
}
