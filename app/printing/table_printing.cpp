// The table print job and its page painter: heading row, rows in their fonts, sub and grand totals
// and the lines the table settings ask for. Every page is laid out again from the first row, so the
// totals on it are exact without being stored per page.
#include "app/printing/table_printing.h"

#include "app/base/message_boxes.h"
#include "app/printing/page_drawing.h"
#include "app/printing/page_settings.h"
#include "app/printing/page_texts.h"
#include "app/printing/print_commands.h"
#include "app/printing/print_jobs.h"
#include "platform/win32/gdi.h"
#include "platform/win32/print.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdlib>

namespace {

using page_drawing::Frame;
using page_drawing::Line;
using page_drawing::PaintExpanded;

constexpr int32_t kTableHeaderRoom = 200, kTableTextRoom = 100;
constexpr int32_t kMaxTablePagesOffered = 1000;
constexpr int32_t kCellMargin = 2;  // screen pixels between a cell's text and its column's edges

const win32::ResetRegistration kResetLastSpec([] { LastTotalsSpec() = TotalsSpec{}; });

int32_t ScaleOf(const PageSettings& s) { return s.scale > 0 ? s.scale : 1; }

// The table laid out on a context: its character unit, rows per page and pages.
struct TablePass {
    TableLayout layout;
    int32_t unit = 8;
    int32_t rowsPerPage = 0;
    bool totals = false;
    bool aligned = false;  // beside a chart: rows start where the chart's do
    std::vector<std::vector<int32_t>> columnPages;
    std::vector<std::vector<TableGridLine>> rowPages;
};

// The font of a heading or row, or without a font record the font the table window shows its cells
// in, in black; both at their screen size.
HFONT MakeFont(HDC dc, int32_t fontId, COLORREF* colour) {
    LOGFONTA font{};
    if (fontId != 0 && ReadFontRecord(fontId, &font, colour)) return CreatePageFont(dc, font);
    if (colour) *colour = RGB(0, 0, 0);
    return CreateStockPageFont(dc, ANSI_VAR_FONT);
}

int32_t CharWidthIn(HDC dc, int32_t fontId) {
    HFONT made = MakeFont(dc, fontId, nullptr);
    HGDIOBJ old = made ? SelectObject(dc, made) : SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    if (made) DeleteObject(made);
    return std::max<int32_t>(tm.tmAveCharWidth, 1);
}

bool LayOutTable(HDC dc, const TotalsSpec& spec, TablePass* pass, const TableRowGeometry* rows) {
    if (!ReadActiveTableLayout(&pass->layout)) return false;
    if (rows) {
        pass->layout.headingHeight = rows->headingHeight;
        pass->layout.rowHeight = rows->rowHeight;
        pass->aligned = true;
    }
    const PageSettings& s = PageSettingsOf(3);
    const RECT area = ScreenUnitArea(dc, s.tableArea);
    const int saved = SaveDC(dc);
    SetScreenUnitMapping(dc);
    pass->unit = CharWidthIn(dc, pass->layout.titleFont);
    RestoreDC(dc, saved);
    pass->rowsPerPage = rows ? rows->rowsPerPage : RowsPerPage(area, pass->layout.headingHeight, pass->layout.rowHeight, 1);
    pass->columnPages = SplitTableColumnPages(pass->layout, spec, area.right - area.left, pass->unit);
    if (pass->columnPages.empty()) pass->columnPages.emplace_back();
    pass->rowPages = PlanTableRowPages(pass->layout, spec, pass->rowsPerPage, pass->unit);
    pass->totals = spec.dataCount > 0;
    return true;
}

// A cell's text cut to the room it has: texts keep their first characters, values their last.
std::string FitText(HDC dc, std::string text, int32_t room, bool keepFirst) {
    SIZE size{};
    while (!text.empty()) {
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        if (size.cx <= room) break;
        if (keepFirst) text.pop_back();
        else text.erase(0, 1);
    }
    return text;
}

void DoubleLine(HDC dc, int32_t left, int32_t right, int32_t y) {
    Line(dc, left, y - 1, right, y - 1);
    Line(dc, left, y + 1, right, y + 1);
}

void PaintGrid(HDC dc, const TablePass& pass, int32_t rowPage, int32_t columnPage) {
    const PageSettings& s = PageSettingsOf(3);
    const TableLayout& t = pass.layout;
    if (rowPage < 1 || rowPage > static_cast<int32_t>(pass.rowPages.size())) return;
    if (columnPage < 1 || columnPage > static_cast<int32_t>(pass.columnPages.size())) return;
    const std::vector<int32_t>& columns = pass.columnPages[static_cast<size_t>(columnPage - 1)];
    const std::vector<TableGridLine>& lines = pass.rowPages[static_cast<size_t>(rowPage - 1)];
    RECT area = ScreenUnitArea(dc, s.tableArea);
    if (!pass.aligned) area.top += 3;
    const int mapped = SaveDC(dc);
    SetScreenUnitMapping(dc);
    int32_t width = 0;
    for (int32_t c : columns) width += t.columns[static_cast<size_t>(c)].width;
    const int32_t heading = pass.aligned ? t.headingHeight : std::max(t.headingHeight, t.rowHeight);
    int32_t left = area.left, top = area.top;
    if (s.centerHorizontally) left += std::max<int32_t>((area.right - area.left - width) / 2, 0);
    // Pages with totals keep their rows at the top: their last page is shorter than the others.
    if (s.centerVertically && !pass.totals && pass.layout.rowCount > 0) {
        const int32_t used = heading + static_cast<int32_t>(lines.size()) * t.rowHeight;
        top += std::max<int32_t>((area.bottom - area.top - used) / 2, 0);
    }
    const bool onePlane = GetDeviceCaps(dc, PLANES) == 1 && GetDeviceCaps(dc, BITSPIXEL) == 1;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    SetBkMode(dc, TRANSPARENT);
    const int32_t right = left + width;

    auto drawCell = [&](const std::string& text, int32_t column, int32_t x, int32_t y, int32_t height) {
        const TableLayoutColumn& c = t.columns[static_cast<size_t>(column)];
        if (text.empty()) return;
        const bool leftAligned = c.kind == 0 || c.kind == 99;
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        // The table window sized the column to its widest text and 2 pixels either side: a text
        // keeps those margins, so what the window shows whole prints whole.
        const std::string shown = FitText(dc, text, c.width - 2 * kCellMargin, leftAligned);
        SIZE size{};
        GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
        const int32_t tx = leftAligned ? x + kCellMargin : x + c.width - std::max<int32_t>(tm.tmAveCharWidth / 4, 1) - size.cx;
        const int32_t ty = y + std::max<int32_t>((height - size.cy) / 2, height / 10);
        const int cell = SaveDC(dc);
        IntersectClipRect(dc, x, y + height / 10, x + c.width, y + height - height / 10 + 1);
        TextOutA(dc, tx, ty, shown.c_str(), static_cast<int>(shown.size()));
        RestoreDC(dc, cell);
    };

    // Heading row in the title font.
    COLORREF titleColour = 0;
    HFONT titleFont = MakeFont(dc, t.titleFont, &titleColour);
    HGDIOBJ oldFont = SelectObject(dc, titleFont ? titleFont : GetStockObject(ANSI_VAR_FONT));
    SetTextColor(dc, onePlane ? 0 : titleColour);
    int32_t x = left;
    for (int32_t c : columns) {
        drawCell(t.columns[static_cast<size_t>(c)].heading, c, x, top, heading);
        x += t.columns[static_cast<size_t>(c)].width;
    }
    if (s.horizontalLines || s.verticalLines) Frame(dc, left, top, right, top + heading);
    Line(dc, left, top + heading, right, top + heading);
    int32_t y = top + heading;

    for (size_t i = 0; i < lines.size(); ++i) {
        const TableGridLine& line = lines[i];
        const bool total = line.kind != TableGridLine::Row;
        COLORREF colour = 0;
        const int32_t fontId = line.kind == TableGridLine::Row && line.row < static_cast<int32_t>(t.rowFonts.size())
                                   ? t.rowFonts[static_cast<size_t>(line.row)]
                                   : 0;
        HFONT rowFont = MakeFont(dc, fontId, &colour);
        SelectObject(dc, rowFont ? rowFont : GetStockObject(ANSI_VAR_FONT));
        SetTextColor(dc, onePlane ? 0 : colour);
        x = left;
        for (int32_t c : columns) {
            drawCell(line.cells[static_cast<size_t>(c)], c, x, y, t.rowHeight);
            x += t.columns[static_cast<size_t>(c)].width;
        }
        SelectObject(dc, titleFont ? titleFont : GetStockObject(ANSI_VAR_FONT));
        if (rowFont) DeleteObject(rowFont);
        const int32_t bottom = y + t.rowHeight;
        if (total && s.totalLines) {
            DoubleLine(dc, left, right, y);
            DoubleLine(dc, left, right, bottom);
        } else if (total && s.horizontalLines) {
            Line(dc, left, y, right, y);
            Line(dc, left, bottom, right, bottom);
        } else if (s.horizontalLines && i + 1 < lines.size()) {
            Line(dc, left, bottom, right, bottom);
        }
        y = bottom;
    }
    if (s.verticalLines) {
        x = left;
        for (int32_t c : columns) {
            Line(dc, x, top, x, y);
            x += t.columns[static_cast<size_t>(c)].width;
        }
        Line(dc, x, top, x, y);
    }
    SelectObject(dc, oldFont);
    if (titleFont) DeleteObject(titleFont);
    RestoreDC(dc, saved);
    RestoreDC(dc, mapped);
}

}  // namespace

TotalsSpec& LastTotalsSpec() {
    static TotalsSpec spec;
    return spec;
}

void SetScreenUnitMapping(HDC dc) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, ScreenDpi(false), ScreenDpi(true), nullptr);
    SetViewportExtEx(dc, std::max(GetDeviceCaps(dc, LOGPIXELSX), 1), std::max(GetDeviceCaps(dc, LOGPIXELSY), 1), nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
}

RECT ScreenUnitArea(HDC dc, const RECT& devicePixels) {
    const int64_t screenX = ScreenDpi(false), screenY = ScreenDpi(true);
    const int64_t deviceX = std::max(GetDeviceCaps(dc, LOGPIXELSX), 1), deviceY = std::max(GetDeviceCaps(dc, LOGPIXELSY), 1);
    auto x = [&](LONG v) { return static_cast<LONG>(v * screenX / deviceX); };
    auto y = [&](LONG v) { return static_cast<LONG>(v * screenY / deviceY); };
    return RECT{x(devicePixels.left), y(devicePixels.top), x(devicePixels.right), y(devicePixels.bottom)};
}

void SetTablePageMapping(HDC dc) {
    const int32_t sc = ScaleOf(PageSettingsOf(3));
    const int32_t width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, width / sc, height / sc, nullptr);
    SetViewportExtEx(dc, width, height, nullptr);
}

int32_t CountTablePages(HDC dc, const TotalsSpec& spec, int32_t* columnPages, const TableRowGeometry* rows) {
    TablePass pass;
    if (columnPages) *columnPages = 1;
    if (!LayOutTable(dc, spec, &pass, rows)) return 0;
    if (columnPages) *columnPages = std::max<int32_t>(static_cast<int32_t>(pass.columnPages.size()), 1);
    return static_cast<int32_t>(pass.rowPages.size());
}

int32_t TableColumnPageWidth(HDC dc, const TotalsSpec& spec, int32_t columnPage, const TableRowGeometry* rows) {
    TablePass pass;
    if (!LayOutTable(dc, spec, &pass, rows) || columnPage < 1 || columnPage > static_cast<int32_t>(pass.columnPages.size())) return 0;
    int32_t width = 0;
    for (int32_t c : pass.columnPages[static_cast<size_t>(columnPage - 1)]) width += pass.layout.columns[static_cast<size_t>(c)].width;
    return width;
}

bool PaintTablePage(HDC dc, int32_t rowPage, int32_t pageWidth, int32_t pageHeight, int32_t columnPage, int32_t,
                    bool bodyOnly, const TableRowGeometry* rows) {
    TablePass pass;
    if (!LayOutTable(dc, LastTotalsSpec(), &pass, rows)) return false;
    const int32_t previous = SetPrintMode(3);
    const PageSettings& s = PageSettingsOf(3);
    const int32_t sc = ScaleOf(s);
    const auto lm = static_cast<int32_t>(s.leftMargin), tm = static_cast<int32_t>(s.topMargin);
    const auto rm = static_cast<int32_t>(s.rightMargin), bm = static_cast<int32_t>(s.bottomMargin);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    if (s.border) Frame(dc, lm / sc, tm / sc, (pageWidth - rm) / sc, (pageHeight - bm + 2) / sc);
    if (!bodyOnly) {
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, lm / sc + 2, tm / sc + 4, (pageWidth - rm) / sc - 2, (pageHeight - bm) / sc - 2);
        const int32_t rowPages = std::max<int32_t>(static_cast<int32_t>(pass.rowPages.size()), 1);
        const int32_t columnPages = static_cast<int32_t>(pass.columnPages.size());
        const int32_t page = s.firstPage + TablePageSequence(rowPage, columnPage, rowPages, columnPages, s.pageOrder) - 1;
        if (s.headerOn) PaintExpanded(dc, s.header, kTableHeaderRoom, page, PaintHeaderLines);
        if (s.footerOn) PaintExpanded(dc, s.footer, kTableTextRoom, page, PaintFooterLine);
        if (s.legendOn) {
            PaintExpanded(dc, s.legend, kTableTextRoom, page, PaintLegendLines);
            if (s.border) Line(dc, s.legendBand.left / sc, s.legendBand.top / sc, s.legendBand.right / sc, s.legendBand.top / sc);
        }
        RestoreDC(dc, saved);
    }
    PaintGrid(dc, pass, rowPage, columnPage);
    SelectObject(dc, oldBrush);
    SetPrintMode(previous);
    return true;
}

void SetUpTablePrintDialog(PRINTDLGA* dialog, HWND owner, int32_t firstPage, const TotalsSpec& spec) {
    GetDefaultPrintSetup(dialog);
    dialog->hwndOwner = owner;
    dialog->Flags = PD_RETURNDC | PD_NOSELECTION;
    dialog->nMinPage = static_cast<WORD>(std::clamp(firstPage, 0, 0xFFFF));
    dialog->nMaxPage = static_cast<WORD>(std::clamp(firstPage + kMaxTablePagesOffered, 0, 0xFFFF));
    dialog->nFromPage = dialog->nToPage = 1;
    if (spec.dataCount > 0) {
        const int32_t last = std::atoi(spec.lastPage.c_str());
        const int32_t to = last > 0 ? last : dialog->nMaxPage;
        int32_t from = std::atoi(spec.firstPage.c_str());
        if (from == 0 || from > to) from = 1;
        dialog->nToPage = static_cast<WORD>(std::clamp(to, 0, 0xFFFF));
        dialog->nFromPage = static_cast<WORD>(from);
    }
    dialog->nCopies = 1;
}

int32_t PrintTableWindow(HWND owner, const uint8_t* totalsBlock) {
    const int32_t previous = SetPrintMode(3);
    PageSettings& s = PageSettingsOf(3);
    HDC check = CreatePrinterDC(s, nullptr, nullptr);
    if (!check) {
        MessageBoxA(owner, "No Printer Installed", "Printer Error", MB_OK | MB_ICONSTOP);
        SetPrintMode(previous);
        return 0;
    }
    DeleteDC(check);
    const TotalsSpec spec = DecodeTotalsSpec(totalsBlock);
    LastTotalsSpec() = spec;
    TableLayout probe;
    if (!ReadActiveTableLayout(&probe)) {
        SetPrintMode(previous);
        return 0;
    }
    if (probe.rowCount <= 0) {
        // Nothing to print: the catalogue says so ("The table has no rows to print.").
        ShowCatalogError(owner, 121, 0);
        SetPrintMode(previous);
        return 0;
    }
    PRINTDLGA dialog;
    SetUpTablePrintDialog(&dialog, owner, s.firstPage, spec);

    int32_t rowPages = 0, columnPages = 1;
    PrintJobSpec job;
    job.owner = owner;
    job.documentName = "Table";
    job.progressTemplate = kWaitTemplate;
    job.orientation = s.orientation;
    job.dialog = &dialog;
    job.prepare = [&](HDC dc, const PRINTDLGA& chosen, int32_t* from, int32_t* to) {
        if (SetupPrintMetrics(dc) != 0) return false;
        SetTablePageMapping(dc);
        rowPages = CountTablePages(dc, spec, &columnPages);
        const int32_t last = s.firstPage + rowPages * columnPages - 1;
        *from = s.firstPage;
        *to = last;
        if (chosen.Flags & PD_PAGENUMS) {
            *from = std::max<int32_t>(chosen.nFromPage, s.firstPage);
            *to = std::min<int32_t>(chosen.nToPage, last);
        }
        return rowPages > 0 && *from <= *to;
    };
    job.paintPage = [&](HDC dc, int32_t page) {
        int32_t rowPage = 1, columnPage = 1;
        SplitTablePageNumber(page - s.firstPage + 1, rowPages, columnPages, s.pageOrder, &rowPage, &columnPage);
        SetTablePageMapping(dc);
        return PaintTablePage(dc, rowPage, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), columnPage, 0, false);
    };
    const int32_t result = RunPrintJob(job);
    SetPrintMode(previous);
    return result;
}
