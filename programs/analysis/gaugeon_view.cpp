// The view: the workbook control (the grid shows the book's current sheet, the tabs its sheets),
// the report run of its creation, and the workbook commands.
#include "programs/analysis/gaugeon_app.h"

#include "programs/analysis/gaugeon_ids.h"
#include "programs/analysis/sheet_print_job.h"

#include "platform/formgrid/formgrid.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/memory.h"
#include "platform/win32/notify.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>

// Shows a book in a grid with a row of sheet tabs and carries out the workbook commands on the
// book, not on the grid. Creation makes the two windows, runs the report into the book and shows
// it. After that data goes round: takeGridEdits brings typed text into the book, the command works
// there, and ShowBook draws the result. The book's current sheet is the one that both directions
// use, so edits must be taken before the sheet changes.
IMPLEMENT_DYNCREATE(CGaugeonView, CView)

namespace {

constexpr int kTabHeight = 24;
constexpr int32_t kShownRows = 50;     // rows and columns the grid shows at least
constexpr int32_t kShownColumns = 12;
// Shared by all views and kept until the program ends; 1000 is one inch.
RECT g_pageMargins{1000, 1000, 1000, 1000};  // thousandths of an inch, from Page Setup

void ShowBookError(const BookFailure& failure) { AfxMessageBox(failure.what(), MB_OK | MB_ICONEXCLAMATION); }

// Gives one part more than there are separators, so empty fields keep their place: "a", two tabs
// and "b" make "a", "" and "b". An empty text gives one empty part.
std::vector<std::string> SplitLines(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

CGaugeonView::CGaugeonView() { mapCommands(); }

CGaugeonView::~CGaugeonView() = default;

void CGaugeonView::mapCommands() {
    namespace id = gaugeon_id;
    MapCommand(id::FileOpen, [this] { OnFileOpen(); });
    MapCommand(id::SaveAs, [this] { OnSaveAs(); });
    MapCommand(id::SaveAsRtf, [this] { OnSaveAsRtf(); });
    MapCommand(id::PageSetup, [this] { OnPageSetup(); });
    MapCommand(id::Print, [this] { OnPrint(); });
    MapCommand(id::InsertRow, [this] { OnInsertRow(); });
    MapCommand(id::DeleteRow, [this] { OnDeleteRow(); });
    MapCommand(id::Cut, [this] { OnCut(); });
    MapCommand(id::Copy, [this] { OnCopy(); });
    MapCommand(id::Paste, [this] { OnPaste(); });
}

int CGaugeonView::OnCreate(CREATESTRUCT* cs) {
    if (CView::OnCreate(cs) == -1) return -1;
    // Made with no size; the OnSize call at the end of ShowBook gives it its place.
    grid_ = CreateWindowExA(0, kFormGridClass, "formula one book", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, GetSafeHwnd(),
                            static_cast<HMENU>(gaugeon_id::WorkbookControl), 0, nullptr);
    // Without a grid the view is not created. The tab window is not checked here, so its uses test
    // for it.
    if (grid_ == 0) return -1;
    GridSetAllowInCellEditing(grid_, 1);
    tabs_ = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, GetSafeHwnd(),
                            static_cast<HMENU>(gaugeon_id::SheetTabs), 0, nullptr);
    CWnd* main = AfxGetMainWnd();
    // The report fills the book before ShowBook reads it; with no main window the run gets a
    // handle of 0.
    RunReportOfNewView(run_, &book_, main ? main->GetSafeHwnd() : 0);
    ShowBook();
    return 0;
}

void CGaugeonView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    // A single sheet needs no tabs and leaves the whole height to the grid. With two sheets and a
    // height of 300 the grid gets 276 and the tabs the last 24. The max calls keep a very low
    // window from giving negative sizes.
    const int tabs = book_.SheetCount() > 1 ? kTabHeight : 0;
    if (IsWindow(grid_)) ::MoveWindow(grid_, 0, 0, cx, std::max(cy - tabs, 0), TRUE);
    if (IsWindow(tabs_)) ::MoveWindow(tabs_, 0, std::max(cy - tabs, 0), cx, tabs, TRUE);
}

void CGaugeonView::OnDestroy() {
    if (IsWindow(grid_)) ::DestroyWindow(grid_);
    if (IsWindow(tabs_)) ::DestroyWindow(tabs_);
    grid_ = tabs_ = 0;
    // The cases book is let go with the window, without waiting for the view object to be deleted.
    run_.casesBook.reset();
    CView::OnDestroy();
}

BOOL CGaugeonView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->hwndFrom == tabs_ && header->code == TCN_SELCHANGE) {
        const int selected = static_cast<int>(::SendMessageA(tabs_, TCM_GETCURSEL, 0, 0));
        // Must come before the sheet changes: the edits are written to the current sheet and would
        // otherwise land on the newly selected one.
        takeGridEdits();
        try {
            // Tabs count from 0, sheets from 1. When the book refuses the sheet, ShowBook sets the
            // tab back to the sheet that is still current.
            book_.SetCurrentSheet(selected + 1);
        } catch (const BookFailure&) {
        }
        ShowBook();
        return TRUE;
    }
    return CView::OnNotify(wParam, lParam, result);
}

bool CGaugeonView::hasControl() const { return IsWindow(grid_) != FALSE; }

void CGaugeonView::ShowBook() {
    if (!hasControl()) return;
    // The grid's former size is noted before it changes, so that text left from a larger sheet can
    // be blanked.
    int32_t shownRows = 0, shownColumns = 0;
    GridGetMaxRow(grid_, &shownRows);
    GridGetMaxCol(grid_, &shownColumns);
    // A book of 20 rows and 5 columns is shown as 50 by 12; the grid's own column limit comes last
    // and wins over both.
    const int32_t rows = std::max(book_.LastRow(), kShownRows), columns = std::min(std::max(book_.LastColumn(), kShownColumns), kFormGridMaxColumn);
    GridSetProperty72(grid_, 1);
    GridSetMaxRow(grid_, rows);
    GridSetMaxCol(grid_, columns);
    // Runs over the larger of the old and new sizes; a cell outside the book's used range gets an
    // empty text.
    for (int32_t r = 1; r <= std::max(rows, shownRows); ++r)
        for (int32_t c = 1; c <= std::max(columns, shownColumns) && c <= kFormGridMaxColumn; ++c)
            GridSetCellText(grid_, r, c, r <= book_.LastRow() && c <= book_.LastColumn() ? book_.ShownText(r, c).c_str() : "");
    for (int32_t c = 1; c <= columns; ++c) GridSetColWidth(grid_, c, c, book_.ColumnWidth256(c), 0);
    GridSetProperty72(grid_, 0);
    if (IsWindow(tabs_)) {
        ::SendMessageA(tabs_, TCM_DELETEALLITEMS, 0, 0);
        // The tabs are built anew, as sheets may have been added, removed or renamed since the
        // last call.
        for (int32_t s = 1; s <= book_.SheetCount(); ++s) {
            // A copy, because the tab item wants a pointer to changeable text.
            std::string name = book_.SheetName(s);
            TCITEMA item;
            item.mask = TCIF_TEXT;
            item.pszText = name.data();
            ::SendMessageA(tabs_, TCM_INSERTITEMA, static_cast<WPARAM>(s - 1), reinterpret_cast<LPARAM>(&item));
        }
        ::SendMessageA(tabs_, TCM_SETCURSEL, static_cast<WPARAM>(book_.CurrentSheet() - 1), 0);
    }
    RECT client{};
    ::GetClientRect(GetSafeHwnd(), &client);
    // Called directly because the sheet count may have changed while the window did not, and the
    // count decides whether the tabs take up height.
    OnSize(0, client.right, client.bottom);
    shown_ = book_.generation();
}

// What the user typed into the grid goes into the book before a command reads it.
void CGaugeonView::takeGridEdits() {
    if (!hasControl()) return;
    int32_t rows = 0, columns = 0;
    GridGetMaxRow(grid_, &rows);
    GridGetMaxCol(grid_, &columns);
    // One buffer serves all cells of the loop.
    std::vector<char> text(4096);
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = 1; c <= columns; ++c) {
            GridGetCellText(grid_, r, c, text.data(), static_cast<int32_t>(text.size()));
            // A cell shown in its number format (a date) is an edit only when its text changed.
            if (book_.ShownText(r, c) != text.data()) book_.SetEntry(r, c, text.data());
        }
}

void CGaugeonView::OnFileOpen() {
    if (!hasControl()) return;
    char path[1024] = "";
    OPENFILENAMEA ofn{};
    ofn.hwndOwner = GetSafeHwnd();
    ofn.lpstrFilter = "Workbooks (*.xlsx)\0*.xlsx\0All Files (*.*)\0*.*\0\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrTitle = gaugeon_text::DialogTitle;
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameA(&ofn)) return;
    try {
        // A failed read throws and skips the lines below, so the export name, the title and the
        // recent files change only after a good read.
        if (run_.exporter.Open(&book_, path) == 0) {
            // Save As RTF starts from this name: after opening /data/a.xlsx it writes /data/a.rtf.
            run_.exportName = path;
            // The window is titled by the workbook it shows, as after an open through the program.
            if (CDocument* document = GetDocument()) document->SetPathName(path);
        }
        if (CGaugeonApp* app = GaugeonApp()) app->m_recentFiles.Add(path);
    } catch (const BookFailure& failure) {
        ShowBookError(failure);
    }
    // Also reached after a failure, so the grid shows what the book holds now.
    ShowBook();
}

void CGaugeonView::OnSaveAs() {
    if (!hasControl()) return;
    takeGridEdits();
    char path[1024] = "";
    int32_t type = book_file::Workbook;
    // Any result but 0 ends the command with nothing written. The type starts as a workbook and
    // may be changed by the dialog.
    if (GridSaveFileDialog(grid_, gaugeon_text::DialogTitle, path, static_cast<int32_t>(sizeof path), &type) != 0) return;
    // The old formats are refused before the write, so no file of that kind is begun.
    if (type == book_file::OldExcel || type == book_file::OldBook) {
        AfxMessageBox(gaugeon_text::OldTypeRefused, MB_OK);
        return;
    }
    try {
        book_.WriteFile(path, type);
        // Reached only when the write did not throw, so the title names a file that was written.
        if (CDocument* document = GetDocument()) document->SetPathName(path);
    } catch (const BookFailure& failure) {
        ShowBookError(failure);
    }
}

void CGaugeonView::OnSaveAsRtf() {
    if (!hasControl()) return;
    takeGridEdits();
    try {
        // The exporter reads the book, which is why the grid's edits were taken first.
        run_.exporter.Save(&book_, run_.exportName);
    } catch (const BookFailure& failure) {
        ShowBookError(failure);
    }
    // The export moved the book through its sheets and cells, so the view is drawn again from the
    // book's present state.
    ShowBook();
}

void CGaugeonView::OnPageSetup() {
    if (!hasControl()) return;
    PAGESETUPDLGA setup;
    setup.hwndOwner = GetSafeHwnd();
    setup.Flags = PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES;
    setup.rtMargin = g_pageMargins;
    // Cancelling keeps the former margins; the dialog works on a copy in its own structure.
    if (PageSetupDlgA(&setup)) g_pageMargins = setup.rtMargin;
}

void CGaugeonView::OnPrint() {
    if (!hasControl()) return;
    takeGridEdits();
    CSheetPrintJob job(book_, g_pageMargins);
    job.owner = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : 0;
    job.Print();
}

void CGaugeonView::rowCommand(bool insert) {
    if (!hasControl()) return;
    takeGridEdits();
    int32_t row = 1, column = 1;
    GridGetActiveCell(grid_, &row, &column);
    try {
        book_.SetActiveCell(row, column);
        // Read back from the book, so that the change and the final cursor use the position the
        // book holds.
        book_.ActiveCell(&row, &column);
        // The range is a single cell, but the shift mode makes the change cover its whole row.
        if (insert) book_.InsertCells(row, column, row, column, workbook_shift::WholeRows);
        else book_.DeleteCells(row, column, row, column, workbook_shift::WholeRows);
    } catch (const BookFailure& failure) {
        ShowBookError(failure);
    }
    ShowBook();
    // The cursor goes back to the same position after the redraw, so the command can be repeated
    // there.
    GridSetActiveCell(grid_, row, column);
}

void CGaugeonView::OnInsertRow() { rowCommand(true); }
void CGaugeonView::OnDeleteRow() { rowCommand(false); }

// Tabs between cells and a line end after each row, the last one too: a 2 by 2 selection gives
// "a", tab, "b", line end, "c", tab, "d", line end. The range comes from the grid but the text
// from the book, so callers take the grid's edits first.
std::string CGaugeonView::selectionText() const {
    int32_t r1 = 1, c1 = 1, r2 = 1, c2 = 1;
    GridGetSelection(grid_, 0, &r1, &c1, &r2, &c2);
    std::string text;
    for (int32_t r = r1; r <= r2; ++r) {
        for (int32_t c = c1; c <= c2; ++c) {
            if (c > c1) text += '\t';
            text += book_.Text(r, c);
        }
        text += "\r\n";
    }
    return text;
}

void CGaugeonView::OnCopy() {
    if (!hasControl()) return;
    takeGridEdits();
    // Built before the clipboard is opened, so other programs are kept from it only briefly.
    const std::string text = selectionText();
    if (!OpenClipboard(GetSafeHwnd())) return;
    EmptyClipboard();
    // Clipboard data must be a movable block; the extra byte holds the ending null that CF_TEXT
    // needs.
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1)) {
        if (char* p = static_cast<char*>(GlobalLock(block))) {
            std::memcpy(p, text.c_str(), text.size() + 1);
            GlobalUnlock(block);
            // Once accepted, the block belongs to the system and must not be freed here; it is
            // still ours only when the call fails.
            if (SetClipboardData(CF_TEXT, block) == 0) GlobalFree(block);
        } else {
            GlobalFree(block);
        }
    }
    CloseClipboard();
}

void CGaugeonView::OnCut() {
    if (!hasControl()) return;
    // Takes the grid's edits as well, so the copied text includes what was just typed, before the
    // cells are emptied.
    OnCopy();
    int32_t r1 = 1, c1 = 1, r2 = 1, c2 = 1;
    GridGetSelection(grid_, 0, &r1, &c1, &r2, &c2);
    for (int32_t r = r1; r <= r2; ++r)
        for (int32_t c = c1; c <= c2; ++c) book_.SetEntry(r, c, "");
    // The cells were emptied in the book alone; this brings the change to the grid.
    ShowBook();
}

void CGaugeonView::OnPaste() {
    if (!hasControl()) return;
    takeGridEdits();
    std::string text;
    if (!OpenClipboard(GetSafeHwnd())) return;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            // Copied up to the first null, since the block belongs to the clipboard and may not be
            // used after it is closed.
            text = p;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    if (text.empty()) return;
    int32_t row = 1, column = 1;
    GridGetActiveCell(grid_, &row, &column);
    std::string lines;
    for (char ch : text)
        if (ch != '\r') lines += ch;
    // One line end is dropped from the end, because OnCopy puts one behind the last row; kept, it
    // would blank a cell in the row below.
    if (!lines.empty() && lines.back() == '\n') lines.pop_back();
    int32_t r = row;
    try {
        // With the active cell at row 3, column 2, the text "a", tab, "b", new line, "c" fills
        // (3,2), (3,3) and (4,2). An empty field is written too and empties its cell.
        for (const std::string& line : SplitLines(lines, '\n')) {
            int32_t c = column;
            for (const std::string& cell : SplitLines(line, '\t')) book_.SetEntry(r, c++, cell);
            ++r;
        }
    } catch (const BookFailure& failure) {
        // Cells entered before the failure stay, and ShowBook shows them.
        ShowBookError(failure);
    }
    ShowBook();
}
