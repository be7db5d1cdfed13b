// The list-print job: the print sequence, the rows collected from the tree-list control and the
// pages drawn on the printer.
#include "shared/listprint/list_print_job.h"

#include "platform/treelist/tree_list.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr LCID kEnglishUs = 1033;
constexpr int kHeadingBuffer = 128;

HFONT MakePointFont(HDC dc, int points, const std::string& face, int weight, bool italic) {
    LOGFONTA font{};
    font.lfHeight = -(points * GetDeviceCaps(dc, LOGPIXELSY) / 72);
    font.lfWeight = weight;
    font.lfItalic = italic ? 1 : 0;
    std::strncpy(font.lfFaceName, face.c_str(), sizeof font.lfFaceName - 1);
    return CreateFontIndirectA(&font);
}

int TextHeight(HDC dc, HFONT font) {
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, "X", 1, &size);
    SelectObject(dc, previous);
    return size.cy;
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void EmptyBox(HDC dc, int cx, int cy, int half) {
    MoveToEx(dc, cx - half, cy - half, nullptr);
    LineTo(dc, cx + half, cy - half);
    LineTo(dc, cx + half, cy + half);
    LineTo(dc, cx - half, cy + half);
    LineTo(dc, cx - half, cy - half);
}

}  // namespace

// ---- The print sequence ---------------------------------------------------------------------------

bool CPrintJob::OnPreparePrinting(ListPrintInfo& info, bool direct) { return direct || DoPreparePrinting(info); }

bool CPrintJob::DoPreparePrinting(ListPrintInfo& info) {
    if (info.maxPage < info.minPage) info.maxPage = info.minPage;
    PRINTDLGA pd;
    pd.hwndOwner = owner;
    pd.Flags = PD_RETURNDC | PD_ALLPAGES | PD_NOSELECTION | PD_NOPAGENUMS;
    pd.nMinPage = static_cast<WORD>(info.minPage);
    pd.nMaxPage = static_cast<WORD>(info.maxPage);
    pd.nFromPage = static_cast<WORD>(info.minPage);
    pd.nToPage = static_cast<WORD>(info.maxPage);
    const BOOL confirmed = PrintDlgA(&pd);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    if (!confirmed || !pd.hDC) {
        if (pd.hDC) DeleteDC(pd.hDC);
        return false;
    }
    info.dc = pd.hDC;
    info.toFile = (pd.Flags & PD_PRINTTOFILE) != 0;
    info.fromPage = pd.nFromPage;
    info.toPage = pd.nToPage;
    return true;
}

void CPrintJob::OnPrepareDC(HDC, ListPrintInfo& info) {
    info.continuePrinting = info.maxPage != 0xFFFF || info.currentPage == 1;
}

BOOL CPrintJob::PrintAbortProc(HDC, int) {
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that ends the application
            return FALSE;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return TRUE;
}

void CPrintJob::Print() {
    ListPrintInfo info;
    if (!OnPreparePrinting(info, false)) return;
    HDC dc = info.dc;
    char file[MAX_PATH] = "";
    if (info.toFile) {
        OPENFILENAMEA ofn{};
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = "PDF Files (*.pdf)\0*.pdf\0All Files (*.*)\0*.*\0";
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrTitle = "Print to File";
        ofn.lpstrDefExt = "pdf";
        ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        if (!GetSaveFileNameA(&ofn)) {
            OnEndPrinting(dc, info);
            DeleteDC(dc);
            return;
        }
    }
    info.drawRect = {0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    OnBeginPrinting(dc, info);
    SetAbortProc(dc, &CPrintJob::PrintAbortProc);
    if (owner) EnableWindow(owner, FALSE);

    DOCINFOA doc;
    doc.lpszDocName = title.c_str();
    doc.lpszOutput = file[0] ? file : nullptr;
    if (StartDocA(dc, &doc) <= 0) {
        if (owner) {
            EnableWindow(owner, TRUE);
            SetForegroundWindow(owner);
        }
        OnEndPrinting(dc, info);
        DeleteDC(dc);
        MessageBoxA(owner, "Failed to start print job.", nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int first = std::clamp(info.fromPage, info.minPage, std::max(info.minPage, info.maxPage));
    const int last = std::clamp(info.toPage, info.minPage, std::max(info.minPage, info.maxPage));
    const int step = last < first ? -1 : 1;
    bool finished = true;
    for (info.currentPage = first; info.currentPage != last + step; info.currentPage += step) {
        OnPrepareDC(dc, info);
        if (!info.continuePrinting) break;
        info.drawRect = {0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
        if (StartPage(dc) <= 0) {
            AbortDoc(dc);
            finished = false;
            break;
        }
        OnPrepareDC(dc, info);
        const int saved = SaveDC(dc);
        OnPrint(dc, info);
        const bool ended = EndPage(dc) > 0;
        if (!ended || !PrintAbortProc(dc, 0)) {
            AbortDoc(dc);
            finished = false;
            break;
        }
        RestoreDC(dc, saved);
    }
    if (finished) EndDoc(dc);
    if (owner) {
        EnableWindow(owner, TRUE);
        SetForegroundWindow(owner);
    }
    OnEndPrinting(dc, info);
    DeleteDC(dc);
}

// ---- Rows and columns -----------------------------------------------------------------------------

CListPrintJob::CListPrintJob() {
    if (GetSystemDefaultLCID() != kEnglishUs) {
        LOGFONTA system{};
        GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
        headerFace_ = footerFace_ = contentFace_ = system.lfFaceName;
    }
}

CListPrintJob::~CListPrintJob() { DeleteFonts(); }

void CListPrintJob::DeleteFonts() {
    for (HFONT* font : {&contentFont_, &headerFont_, &footerFont_, &boldFont_}) {
        if (*font) DeleteObject(*font);
        *font = 0;
    }
}

void CListPrintJob::CollectLevel(uint32_t parent, int level, bool fill) {
    for (HTLITEM child = list_->FirstChild(parent); child != 0 && !limitReached_; child = list_->NextSibling(child)) {
        if (fill && static_cast<size_t>(collected_) < rows_.size()) {
            ListPrintRow& row = rows_[static_cast<size_t>(collected_)];
            row.item = child;
            row.level = level;
            row.text = list_->Text(child, 0);
        }
        ++collected_;
        if (flat_ && collected_ >= rowLimit_) {
            limitReached_ = true;
            return;
        }
        if (list_->HasChildren(child)) CollectLevel(child, level + 1, fill);
    }
}

void CListPrintJob::CollectRows() {
    rows_.clear();
    if (!list_) return;
    collected_ = 0;
    limitReached_ = false;
    CollectLevel(TLI_ROOT, 0, false);
    rows_.resize(static_cast<size_t>(collected_));
    collected_ = 0;
    limitReached_ = false;
    CollectLevel(TLI_ROOT, 0, true);
    printedRowCount_ = static_cast<int>(rows_.size());
}

bool CListPrintJob::CollectColumns() {
    columnCount_ = list_->ColumnCount();
    if (columnCount_ <= 0) return false;
    columnPositions_.assign(static_cast<size_t>(columnCount_) + 1, 0);
    columnFormats_.assign(static_cast<size_t>(columnCount_), 0);
    columnHeadings_.assign(static_cast<size_t>(columnCount_), std::string());
    for (int c = 0; c < columnCount_; ++c) {
        columnPositions_[static_cast<size_t>(c) + 1] = std::max(list_->ColumnWidth(c), 0);
        columnFormats_[static_cast<size_t>(c)] = list_->ColumnFormat(c);
        std::string heading = list_->ColumnTitle(c);
        if (heading.size() > kHeadingBuffer - 1) heading.resize(kHeadingBuffer - 1);
        columnHeadings_[static_cast<size_t>(c)] = heading;
    }
    return true;
}

std::string CListPrintJob::PageText(int page, int pageCount) const {
    if (pageFormat_.empty()) return std::string();
    char text[256] = "";
    std::snprintf(text, sizeof text, pageFormat_.c_str(), page, pageCount);
    return text;
}

bool CListPrintJob::OnPreparePrinting(ListPrintInfo& info, bool direct) {
    info.minPage = 1;
    if (!list_) return false;
    CollectRows();
    if (rows_.empty()) return false;
    if (!CollectColumns()) return false;
    contentSize_ += 2;
    return CPrintJob::OnPreparePrinting(info, direct);
}

void CListPrintJob::OnEndPrinting(HDC, ListPrintInfo&) {
    rows_.clear();
    rows_.shrink_to_fit();
}

// ---- Layout ---------------------------------------------------------------------------------------

void CListPrintJob::ApplyMargins(HDC dc, RECT& rect) const {
    // Millimetres as hundredths (HIMETRIC) to device units.
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    auto toX = [&](int mm) { return static_cast<int>(static_cast<long long>(mm) * 100 * dpiX / 2540); };
    auto toY = [&](int mm) { return static_cast<int>(static_cast<long long>(mm) * 100 * dpiY / 2540); };
    rect.left += toX(leftMargin_);
    rect.top += toY(topMargin_);
    rect.right -= toX(rightMargin_);
    rect.bottom -= toY(bottomMargin_);
}

void CListPrintJob::OnBeginPrinting(HDC dc, ListPrintInfo& info) {
    DeleteFonts();
    contentFont_ = MakePointFont(dc, contentSize_, contentFace_, FW_NORMAL, false);
    headerFont_ = MakePointFont(dc, headerSize_, headerFace_, FW_NORMAL, false);
    footerFont_ = MakePointFont(dc, footerSize_, footerFace_, FW_NORMAL, false);
    boldFont_ = MakePointFont(dc, contentSize_, contentFace_, FW_BOLD, false);
    HFONT italic = MakePointFont(dc, contentSize_, contentFace_, FW_NORMAL, true);
    rowHeight_ = std::max(TextHeight(dc, contentFont_), TextHeight(dc, italic)) + 4;
    DeleteObject(italic);

    RECT rect = info.drawRect;
    ApplyMargins(dc, rect);
    const int width = std::max(static_cast<int>(rect.right - rect.left), 0);
    const size_t count = static_cast<size_t>(columnCount_);
    if (count > 0 && columnPositions_.size() == count + 1) {
        for (size_t c = 1; c <= count; ++c) columnPositions_[c] += columnPositions_[c - 1];
        const long long total = columnPositions_[count];
        for (size_t c = 0; c <= count; ++c) {
            // Columns of no width at all share the width equally.
            columnPositions_[c] = total > 0 ? static_cast<int>(columnPositions_[c] * static_cast<long long>(width) / total)
                                            : static_cast<int>(static_cast<long long>(c) * width / static_cast<long long>(count));
        }
    }
    RECT measured = rect;
    DrawColumnHeadings(dc, measured, true);
    DrawPageHeader(dc, measured, true, 1, 1);
    const LONG beforeFooter = measured.bottom;
    DrawFooter(dc, measured, true);
    footerAreaHeight_ = static_cast<int>(beforeFooter - measured.bottom) + 2;
    rowsPerPage_ = std::max(static_cast<int>(measured.bottom - measured.top) / (rowHeight_ + 1) - 1, 1);
    info.maxPage = PageCount();
}

UINT CListPrintJob::Alignment(int column) const {
    const int format = column >= 0 && static_cast<size_t>(column) < columnFormats_.size() ? columnFormats_[static_cast<size_t>(column)] : 0;
    if (format & 2) return DT_CENTER;
    if (format & 1) return DT_RIGHT;
    return DT_LEFT;
}

void CListPrintJob::DrawPageHeader(HDC dc, RECT& rect, bool measureOnly, int page, int pageCount) {
    HGDIOBJ previous = SelectObject(dc, headerFont_);
    int numberHeight = 0;
    LONG numberLeft = rect.right;
    if (!pageFormat_.empty()) {
        const std::string number = PageText(page, pageCount);
        RECT box{rect.left, rect.top, rect.right, rect.top};
        DrawTextA(dc, number.c_str(), -1, &box, DT_WORDBREAK | DT_RIGHT | DT_NOPREFIX | DT_CALCRECT);
        const LONG width = box.right - box.left;
        numberHeight = static_cast<int>(box.bottom - box.top);
        RECT place{rect.right - width, rect.top, rect.right, rect.top + numberHeight};
        numberLeft = place.left;
        if (!measureOnly) DrawTextA(dc, number.c_str(), -1, &place, DT_WORDBREAK | DT_RIGHT | DT_NOPREFIX);
    }
    int textHeight = 0;
    if (!headerText_.empty()) {
        RECT box{rect.left, rect.top, numberLeft, rect.top};
        DrawTextA(dc, headerText_.c_str(), -1, &box, DT_WORDBREAK | DT_LEFT | DT_NOPREFIX | DT_CALCRECT);
        textHeight = static_cast<int>(box.bottom - box.top);
        RECT place{rect.left, rect.top, numberLeft, rect.top + textHeight};
        if (!measureOnly) DrawTextA(dc, headerText_.c_str(), -1, &place, DT_WORDBREAK | DT_LEFT | DT_NOPREFIX);
    }
    rect.top += std::max(numberHeight, textHeight);
    SelectObject(dc, previous);
}

void CListPrintJob::DrawColumnHeadings(HDC dc, RECT& rect, bool measureOnly) {
    if (!measureOnly) {
        HGDIOBJ previous = SelectObject(dc, boldFont_);
        HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, rect.left, rect.top, rect.right + 1, rect.top + rowHeight_ + 1);
        SelectObject(dc, previousBrush);
        for (int c = 0; c < columnCount_; ++c) {
            RECT cell{rect.left + columnPositions_[static_cast<size_t>(c)], rect.top,
                      rect.left + columnPositions_[static_cast<size_t>(c) + 1], rect.top + rowHeight_};
            Rectangle(dc, cell.left, cell.top, cell.right + 1, cell.bottom + 1);
            const std::string& heading = columnHeadings_[static_cast<size_t>(c)];
            DrawTextA(dc, heading.c_str(), -1, &cell, Alignment(c) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            Line(dc, cell.left, cell.bottom, cell.left, cell.top);
            Line(dc, cell.left, cell.top, cell.right, cell.top);
        }
        SelectObject(dc, previous);
    }
    rect.top += rowHeight_;
}

void CListPrintJob::DrawFooter(HDC dc, RECT& rect, bool measureOnly) {
    if (footerText_.empty()) return;
    HGDIOBJ previous = SelectObject(dc, footerFont_);
    RECT box{rect.left, rect.top, rect.right, rect.top};
    DrawTextA(dc, footerText_.c_str(), -1, &box, DT_WORDBREAK | DT_LEFT | DT_NOPREFIX | DT_CALCRECT);
    const LONG height = box.bottom - box.top;
    RECT place{rect.left, rect.top, rect.right, rect.top + height};
    if (!measureOnly) DrawTextA(dc, footerText_.c_str(), -1, &place, DT_WORDBREAK | DT_LEFT | DT_NOPREFIX);
    rect.bottom -= height;
    SelectObject(dc, previous);
}

// ---- A page ---------------------------------------------------------------------------------------

void CListPrintJob::DrawTree(HDC dc, size_t i, int left, int, int rowAreaTop, int pageFirstRow) {
    ListPrintRow& row = rows_[i];
    const int x = row.connectorX = left + row.level * indent_;
    const int y = row.middleY;
    const int half = indent_ / 6;
    if (i > 0) {
        Line(dc, x + indent_, y, x, y);
        size_t j = i - 1;
        while (j > 0 && rows_[j].level > row.level) --j;
        if (static_cast<int>(j) >= pageFirstRow)
            Line(dc, x, y, x, rows_[j].middleY);
        else
            Line(dc, x, y, x, rowAreaTop);
    } else {
        EmptyBox(dc, x, y, half);
        Line(dc, x + indent_, y, x, y);
    }
    if (i + 1 < static_cast<size_t>(printedRowCount_) && rows_[i + 1].level > row.level) EmptyBox(dc, x + indent_, y, half);
}

void CListPrintJob::DrawContinuations(HDC dc, int pageFirstRow, int pageLastRow, int bottom, int rowAreaTop, int, int page) {
    std::vector<int> drawnAt;
    auto drawOnce = [&](int x, int top) {
        if (std::find(drawnAt.begin(), drawnAt.end(), x) != drawnAt.end()) return;
        drawnAt.push_back(x);
        Line(dc, x, bottom, x, top);
    };
    for (int k = pageLastRow; k < printedRowCount_; ++k) {
        const ListPrintRow& row = rows_[static_cast<size_t>(k)];
        if (row.level == rows_[0].level) {
            drawOnce(rows_[0].connectorX, page == 1 ? rows_[0].middleY : rowAreaTop);
            continue;
        }
        int parent = k - 1;
        while (parent >= 0 && rows_[static_cast<size_t>(parent)].level >= row.level) --parent;
        if (parent < 0 || parent >= pageLastRow) continue;
        const ListPrintRow& up = rows_[static_cast<size_t>(parent)];
        drawOnce(up.connectorX + indent_, parent >= pageFirstRow ? up.middleY : rowAreaTop);
    }
}

void CListPrintJob::OnPrint(HDC dc, ListPrintInfo& info) {
    const int page = info.currentPage;
    RECT rect = info.drawRect;
    ApplyMargins(dc, rect);
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ tablePen = GetCurrentObject(dc, OBJ_PEN);
    LOGPEN current{};
    COLORREF penColour = GetObjectA(tablePen, sizeof current, &current) ? current.lopnColor : RGB(0, 0, 0);
    HPEN treePen = CreatePen(PS_SOLID, 5, penColour);

    DrawPageHeader(dc, rect, false, page, PageCount());
    DrawColumnHeadings(dc, rect, false);
    const int first = rowsPerPage_ * (page - 1);
    const int last = rowsPerPage_ * page;
    HGDIOBJ previousFont = SelectObject(dc, contentFont_);
    SIZE blanks{0, 0};
    GetTextExtentPoint32A(dc, "      ", 6, &blanks);
    indent_ = blanks.cx;
    const int rowAreaTop = rect.top;
    const int left = rect.left;
    const int right = left + (columnCount_ > 0 ? columnPositions_[static_cast<size_t>(columnCount_)] : 0);
    int y = rect.top;
    for (int i = first; i < last; ++i) {
        const bool hasData = i < printedRowCount_ && static_cast<size_t>(i) < rows_.size();
        if (hasData) rows_[static_cast<size_t>(i)].middleY = y + rowHeight_ / 2;
        for (int c = 0; c < columnCount_; ++c) {
            RECT cell{left + columnPositions_[static_cast<size_t>(c)], y, left + columnPositions_[static_cast<size_t>(c) + 1], y + rowHeight_};
            if (hasData) {
                const ListPrintRow& row = rows_[static_cast<size_t>(i)];
                std::string text = list_->Text(row.item, c);
                if (c == 0 && !flat_) text = std::string(8 + 6 * static_cast<size_t>(row.level), ' ') + text;
                DrawTextA(dc, text.c_str(), -1, &cell, Alignment(c) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            }
            Line(dc, cell.left, cell.bottom, cell.left, cell.top);
            Line(dc, cell.left, cell.top, cell.right, cell.top);
        }
        Line(dc, right, y, right, y + rowHeight_ + 1);
        if (hasData && !flat_) {
            HGDIOBJ table = SelectObject(dc, treePen);
            DrawTree(dc, static_cast<size_t>(i), left, page, rowAreaTop, first);
            SelectObject(dc, table);
        }
        y += rowHeight_ + 1;
    }
    if (!flat_ && printedRowCount_ > 0) {
        HGDIOBJ table = SelectObject(dc, treePen);
        DrawContinuations(dc, first, last, y, rowAreaTop, left, page);
        SelectObject(dc, table);
    }
    Line(dc, left, y, right, y);
    SelectObject(dc, previousFont);

    RECT footer = info.drawRect;
    ApplyMargins(dc, footer);
    footer.top = footer.bottom - footerAreaHeight_;
    DrawFooter(dc, footer, false);
    SetBkMode(dc, previousMode);
    DeleteObject(treePen);
}
