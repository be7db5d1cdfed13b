// The list-print job: the rows of a tree-list control printed as a table, one row per item in the
// tree's order (each parent before its children), the first column indented by the item's level,
// under the column headings, with a title and a subtitle on the left of every page's header and the
// page number, formatted with the page format ("Page %d of %d"), on its right. The job asks for
// the printer with the print dialog and prints on the printer's device context.
#pragma once

#include "platform/win32/types.h"

#include <string>
#include <vector>

class TreeListCtrl;

struct ListPrintRow {
    uint32_t item = 0;
    int level = 0;  // 0 for the children of the control's root
    std::vector<std::string> texts;
};

class CListPrintJob {
public:
    void SetTitle(const std::string& title) { title_ = title; }
    void SetSubtitle(const std::string& subtitle) { subtitle_ = subtitle; }
    void SetPageFormat(const std::string& format) { pageFormat_ = format; }
    void SetList(const TreeListCtrl* list) { list_ = list; }

    // Prints every row; 0 when printed, 1 when there was nothing to print or the user cancelled,
    // 2 when the printer refused the document.
    int Print(HWND owner = 0);

    // The rows in print order.
    std::vector<ListPrintRow> CollectRows() const;
    // The page number as the header shows it.
    std::string PageText(int page, int pageCount) const;

private:
    const TreeListCtrl* list_ = nullptr;
    std::string title_;
    std::string subtitle_;
    std::string pageFormat_;
};
