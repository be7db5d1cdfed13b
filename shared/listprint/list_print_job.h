// The list-print job: the items of a tree-list control printed as a paginated, ruled table. Every
// page has a header band (the header text on the left, the page number in the page format on the
// right), a row of column headings, ruled rows with the tree drawn as indentation, connector lines
// and boxes in the first column, and the footer text at the bottom. The job asks for the printer
// with the print dialog only (all pages, no range); fonts, sizes and margins are fixed defaults.
//
// A caller builds one job per print, sets the texts and the control, calls Print once and drops the
// job. Lifecycle: OnPreparePrinting collects rows and columns (and raises the content size by 2
// points), OnBeginPrinting creates the fonts and lays the table out, OnPrint draws one page (pages
// in order: a page uses the connector positions the earlier pages stored), OnEndPrinting frees the
// rows.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

class TreeListCtrl;

// What the print sequence hands to the job's hooks.
struct ListPrintInfo {
    int minPage = 1;
    int maxPage = 0xFFFF;
    int fromPage = 1;
    int toPage = 0xFFFF;
    int currentPage = 1;
    bool continuePrinting = true;
    bool toFile = false;  // the user chose printing to a file
    HDC dc = 0;           // the printer's, after the print dialog
    RECT drawRect{0, 0, 0, 0};
};

// The base of print jobs: the print sequence with hooks.
class CPrintJob {
public:
    CPrintJob() = default;
    CPrintJob(const CPrintJob&) = delete;
    CPrintJob& operator=(const CPrintJob&) = delete;

    // The whole print: preparing, the print dialog, the document and its pages.
    virtual void Print();
    virtual void OnPrint(HDC, ListPrintInfo&) {}
    virtual void OnEndPrinting(HDC, ListPrintInfo&) {}
    virtual void OnBeginPrinting(HDC, ListPrintInfo&) {}
    // Direct: go on without asking; otherwise the print dialog.
    virtual bool OnPreparePrinting(ListPrintInfo& info, bool direct);
    virtual ~CPrintJob() = default;

    // Shows the print dialog (all pages only); true when confirmed with a printer context.
    bool DoPreparePrinting(ListPrintInfo& info);
    void OnPrepareDC(HDC dc, ListPrintInfo& info);

    HWND owner = 0;                   // disabled while the document prints
    std::string title = "Tree Contents";  // the document's name for the spooler

protected:
    // Between pages: dispatches the waiting messages; false when the application is quitting.
    static BOOL PrintAbortProc(HDC dc, int code);
};

struct ListPrintRow {
    uint32_t item = 0;
    int level = 0;  // 0 for the children of the control's root
    std::string text;  // column 0 as collected
    int connectorX = 0;  // device units, set when the row is printed
    int middleY = 0;
};

class CListPrintJob : public CPrintJob {
public:
    CListPrintJob();
    ~CListPrintJob() override;

    void SetHeaderText(const std::string& text) { headerText_ = text; }
    void SetFooterText(const std::string& text) { footerText_ = text; }
    void SetPageFormat(const std::string& format) { pageFormat_ = format; }
    void SetList(const TreeListCtrl* list) { list_ = list; }
    // Flat mode: no indentation and no tree lines, and collection stops at the row limit.
    void SetFlat(bool flat, int rowLimit) {
        flat_ = flat;
        rowLimit_ = rowLimit;
    }

    void OnPrint(HDC dc, ListPrintInfo& info) override;
    void OnEndPrinting(HDC dc, ListPrintInfo& info) override;
    void OnBeginPrinting(HDC dc, ListPrintInfo& info) override;
    bool OnPreparePrinting(ListPrintInfo& info, bool direct) override;

    // The rows in print order (the tree's pre-order below the root; flat: up to the limit).
    void CollectRows();
    const std::vector<ListPrintRow>& Rows() const { return rows_; }
    int RowsPerPage() const { return rowsPerPage_; }
    int PageCount() const { return printedRowCount_ / rowsPerPage_ + 1; }
    std::string PageText(int page, int pageCount) const;
    // The faces the fonts are made with: Arial, Times New Roman and Arial on a system whose
    // default locale is 1033, else the stock system font's face for all three.
    const std::string& ContentFace() const { return contentFace_; }
    const std::string& HeaderFace() const { return headerFace_; }
    const std::string& FooterFace() const { return footerFace_; }
    int ContentSize() const { return contentSize_; }

private:
    void CollectLevel(uint32_t parent, int level, bool fill);
    bool CollectColumns();
    void ApplyMargins(HDC dc, RECT& rect) const;
    void DrawPageHeader(HDC dc, RECT& rect, bool measureOnly, int page, int pageCount);
    void DrawColumnHeadings(HDC dc, RECT& rect, bool measureOnly);
    void DrawFooter(HDC dc, RECT& rect, bool measureOnly);
    void DrawTree(HDC dc, size_t row, int left, int firstPageRow, int rowAreaTop, int pageFirstRow);
    void DrawContinuations(HDC dc, int pageFirstRow, int pageLastRow, int bottom, int rowAreaTop, int left, int page);
    UINT Alignment(int column) const;
    void DeleteFonts();

    std::vector<ListPrintRow> rows_;
    int collected_ = 0;
    bool limitReached_ = false;
    bool flat_ = false;
    int rowLimit_ = 0;
    int leftMargin_ = 10, topMargin_ = 10, rightMargin_ = 10, bottomMargin_ = 10;
    HFONT contentFont_ = 0, headerFont_ = 0, footerFont_ = 0, boldFont_ = 0;
    std::vector<int> columnPositions_;
    std::vector<int> columnFormats_;
    std::vector<std::string> columnHeadings_;
    int rowsPerPage_ = 1;
    int columnCount_ = 0;
    int printedRowCount_ = 0;
    const TreeListCtrl* list_ = nullptr;
    std::string headerText_;
    std::string footerText_;
    std::string pageFormat_;
    std::string headerFace_ = "Arial", footerFace_ = "Times New Roman", contentFace_ = "Arial";
    int headerSize_ = 12, footerSize_ = 6, contentSize_ = 8;
    int footerAreaHeight_ = 0;
    int rowHeight_ = 0;
    int indent_ = 0;
    int firstRowMiddle_ = 0;  // where the list's first row was printed (page 1)
};
