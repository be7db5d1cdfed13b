// The list-print job: the print dialog, the rows in tree order and the pages drawn on the printer.
#include "shared/listprint/list_print_job.h"

#include "platform/treelist/tree_list.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/print.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMarginTenthsOfInch = 4;  // about 10 mm

HFONT MakeListFont(HDC dc, int points, int weight, const char* face) {
    const int height = -points * GetDeviceCaps(dc, LOGPIXELSY) / 72;
    return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, face);
}

}  // namespace

std::vector<ListPrintRow> CListPrintJob::CollectRows() const {
    std::vector<ListPrintRow> rows;
    if (!list_) return rows;
    const int columns = std::max(list_->ColumnCount(), 1);
    for (HTLITEM item : list_->Descendants(TLI_ROOT)) {
        ListPrintRow row;
        row.item = item;
        row.level = list_->Depth(item) - 1;
        for (int c = 0; c < columns; ++c) row.texts.push_back(list_->Text(item, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string CListPrintJob::PageText(int page, int pageCount) const {
    if (pageFormat_.empty()) return std::string();
    char text[128] = "";
    std::snprintf(text, sizeof text, pageFormat_.c_str(), page, pageCount);
    return text;
}

int CListPrintJob::Print(HWND owner) {
    const std::vector<ListPrintRow> rows = CollectRows();
    if (rows.empty() || !list_ || list_->ColumnCount() <= 0) return 1;

    PRINTDLGA pd;
    pd.hwndOwner = owner;
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_ALLPAGES;
    pd.nMinPage = 1;
    pd.nMaxPage = 0xFFFF;
    pd.nFromPage = 1;
    pd.nToPage = 0xFFFF;
    if (!PrintDlgA(&pd) || !pd.hDC) {
        if (pd.hDevMode) GlobalFree(pd.hDevMode);
        if (pd.hDevNames) GlobalFree(pd.hDevNames);
        return 1;
    }
    HDC dc = pd.hDC;
    const int width = GetDeviceCaps(dc, HORZRES);
    const int height = GetDeviceCaps(dc, VERTRES);
    const int margin = GetDeviceCaps(dc, LOGPIXELSY) * kMarginTenthsOfInch / 10;
    HFONT content = MakeListFont(dc, 10, 400, "Arial");
    HFONT bold = MakeListFont(dc, 10, 700, "Arial");
    HFONT header = MakeListFont(dc, 12, 400, "Arial");
    HGDIOBJ previousFont = SelectObject(dc, content);
    SIZE probe{0, 0};
    GetTextExtentPoint32A(dc, "X", 1, &probe);
    const int rowHeight = probe.cy + 4;
    GetTextExtentPoint32A(dc, "      ", 6, &probe);
    const int indent = probe.cx;

    // Column positions: the control's widths scaled to the width between the margins.
    const int columns = list_->ColumnCount();
    int total = 0;
    for (int c = 0; c < columns; ++c) total += list_->ColumnWidth(c);
    std::vector<int> left(static_cast<size_t>(columns) + 1, margin);
    for (int c = 0, run = 0; c < columns; ++c) {
        run += list_->ColumnWidth(c);
        left[static_cast<size_t>(c) + 1] = margin + (total > 0 ? static_cast<int>(static_cast<long long>(run) * (width - 2 * margin) / total) : 0);
    }
    const int headerBand = 3 * rowHeight;
    const int rowsPerPage = std::max((height - 2 * margin - headerBand - rowHeight) / (rowHeight + 1), 1);
    const int pageCount = static_cast<int>((rows.size() + static_cast<size_t>(rowsPerPage) - 1) / static_cast<size_t>(rowsPerPage));

    DOCINFOA doc;
    doc.lpszDocName = "Tree Contents";
    int result = 0;
    if (StartDocA(dc, &doc) <= 0) {
        result = 2;
    } else {
        for (int page = 1; page <= pageCount && result == 0; ++page) {
            if (StartPage(dc) <= 0) {
                result = 2;
                break;
            }
            int y = margin;
            SelectObject(dc, header);
            const std::string number = PageText(page, pageCount);
            SIZE numberSize{0, 0};
            GetTextExtentPoint32A(dc, number.c_str(), static_cast<int>(number.size()), &numberSize);
            TextOutA(dc, width - margin - numberSize.cx, y, number.c_str(), static_cast<int>(number.size()));
            TextOutA(dc, margin, y, title_.c_str(), static_cast<int>(title_.size()));
            TextOutA(dc, margin, y + rowHeight + 2, subtitle_.c_str(), static_cast<int>(subtitle_.size()));
            y += headerBand;
            SelectObject(dc, bold);
            for (int c = 0; c < columns; ++c) {
                const std::string title = list_->ColumnTitle(c);
                Rectangle(dc, left[static_cast<size_t>(c)], y, left[static_cast<size_t>(c) + 1] + 1, y + rowHeight + 1);
                TextOutA(dc, left[static_cast<size_t>(c)] + 2, y + 2, title.c_str(), static_cast<int>(title.size()));
            }
            y += rowHeight + 1;
            SelectObject(dc, content);
            const size_t first = static_cast<size_t>(page - 1) * static_cast<size_t>(rowsPerPage);
            for (size_t r = first; r < rows.size() && r < first + static_cast<size_t>(rowsPerPage); ++r) {
                for (int c = 0; c < columns; ++c) {
                    const int x = left[static_cast<size_t>(c)] + 2 + (c == 0 ? rows[r].level * indent : 0);
                    const std::string& text = rows[r].texts[static_cast<size_t>(c)];
                    TextOutA(dc, x, y + 2, text.c_str(), static_cast<int>(text.size()));
                }
                MoveToEx(dc, margin, y + rowHeight, nullptr);
                LineTo(dc, width - margin, y + rowHeight);
                y += rowHeight + 1;
            }
            if (EndPage(dc) <= 0) result = 2;
        }
        if (result == 0) {
            if (EndDoc(dc) <= 0) result = 2;
        } else {
            AbortDoc(dc);
        }
    }
    SelectObject(dc, previousFont);
    DeleteObject(content);
    DeleteObject(bold);
    DeleteObject(header);
    DeleteDC(dc);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    return result;
}
