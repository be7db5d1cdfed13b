// The Gantt print job and its page painter. A row page runs through the table part's column pages
// and then the chart slices; the chart area of the last table page starts at the table's right
// edge, so the chart begins there with a narrow piece and the slices go on from its end.
#include "app/printing/gantt_printing.h"

#include "app/base/message_boxes.h"
#include "app/printing/page_drawing.h"
#include "app/printing/page_settings.h"
#include "app/printing/page_texts.h"
#include "app/printing/print_commands.h"
#include "app/printing/print_jobs.h"
#include "app/printing/table_printing.h"
#include "platform/win32/gdi.h"
#include "platform/win32/print.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t kGanttHeaderRoom = 200, kGanttTextRoom = 100;

GanttPrintSource& Source() {
    static GanttPrintSource source;
    return source;
}

int32_t GanttScale(const PageSettings& s) { return s.scale > 0 ? s.scale : 1; }

// Header, footer and legend of the chart settings with the printed number, and the page frame.
void PaintGanttTexts(HDC dc, int32_t page, int32_t pageWidth, int32_t pageHeight) {
    const PageSettings& s = PageSettingsOf(2);
    const int32_t sc = GanttScale(s);
    const auto lm = static_cast<int32_t>(s.leftMargin), tm = static_cast<int32_t>(s.topMargin);
    const auto rm = static_cast<int32_t>(s.rightMargin), bm = static_cast<int32_t>(s.bottomMargin);
    if (s.border) page_drawing::Frame(dc, lm / sc, tm / sc, (pageWidth - rm) / sc, (pageHeight - bm) / sc);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, lm / sc + 2, tm / sc + 4, (pageWidth - rm) / sc - 2, (pageHeight - bm) / sc - 2);
    if (s.headerOn) page_drawing::PaintExpanded(dc, s.header, kGanttHeaderRoom, page, PaintHeaderLines);
    if (s.footerOn) page_drawing::PaintExpanded(dc, s.footer, kGanttTextRoom, page, PaintFooterLine);
    if (s.legendOn) {
        page_drawing::PaintExpanded(dc, s.legend, kGanttTextRoom, page, PaintLegendLines);
        if (s.border) {
            const RECT& b = s.legendBand;
            const int32_t middle = (b.left + b.right) / 2 / sc;
            page_drawing::Line(dc, middle, b.top / sc, middle, b.bottom / sc);
            page_drawing::Line(dc, b.left / sc, b.bottom / sc, b.right / sc, b.bottom / sc);
        }
    }
    RestoreDC(dc, saved);
}

TableRowGeometry TableRowsOf(const GanttPagePlan& plan) {
    return TableRowGeometry{plan.chart.bandsHeight, plan.chart.rowHeight, plan.rowsPerPage};
}

// One chart slice in the chart area (logical units) from the cell offset.
void PaintChartSlice(HDC dc, RECT area, int32_t firstRow, int32_t cellOffset, int32_t cellWidth) {
    const PageSettings& s = PageSettingsOf(2);
    if (s.border) page_drawing::Frame(dc, area.left, area.top, area.right, area.bottom);
    if (cellWidth > 0) area.right = area.left + cellWidth * ((area.right - area.left) / cellWidth);
    if (area.right <= area.left || !Source().draw) return;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    Source().draw(dc, area, firstRow, cellOffset);
    RestoreDC(dc, saved);
}

}  // namespace

void SetGanttPrintSource(const GanttPrintSource& source) { Source() = source; }
bool IsGanttPrintSourceInstalled() { return Source().open && Source().draw && Source().close; }

int32_t GanttChartSlices(double span, int32_t unitsPerPage, int32_t firstPiece) {
    if (unitsPerPage <= 0 || span <= 0) return 0;
    const double rest = firstPiece < unitsPerPage ? span - firstPiece : span;
    return rest <= 0 ? 0 : static_cast<int32_t>(std::ceil(rest / unitsPerPage));
}

bool PlanGanttPages(HDC dc, HWND owner, bool askRange, const TotalsSpec& spec, GanttPagePlan* plan) {
    *plan = GanttPagePlan{};
    if (!Source().open || !Source().open(owner, askRange, &plan->chart)) return false;
    if (LayOutGanttPages(dc, spec, plan)) return true;
    CloseGanttPages();
    return false;
}

bool LayOutGanttPages(HDC dc, const TotalsSpec& spec, GanttPagePlan* plan) {
    const PageSettings& s = PageSettingsOf(2);
    const GanttPrintChart& c = plan->chart;
    SetTablePageMapping(dc);
    // The chart, like the table part, is measured in screen pixels and printed at that size.
    const RECT area = ScreenUnitArea(dc, s.tableArea);
    plan->rowsPerPage = RowsPerPage(area, c.bandsHeight, c.rowHeight, 1);
    const TableRowGeometry rows = TableRowsOf(*plan);
    int32_t columnPages = 1;
    const bool table = CountTablePages(dc, spec, &columnPages, &rows) > 0;
    plan->tablePages = table ? columnPages : 0;
    plan->tableWidth = table ? TableColumnPageWidth(dc, spec, columnPages, &rows) : 0;
    const int32_t chartWidth = area.right - area.left;
    plan->unitsPerPage = c.cellWidth > 0 ? chartWidth / c.cellWidth : 0;
    plan->firstPiece = table && c.cellWidth > 0 ? std::max(chartWidth - plan->tableWidth, 0) / c.cellWidth : 0;
    plan->slices = GanttChartSlices(c.span, plan->unitsPerPage, plan->firstPiece);
    if (plan->rowsPerPage <= 0 || plan->perRowPage() <= 0) return false;
    plan->rowPages = std::max<int32_t>((c.rows + plan->rowsPerPage - 1) / plan->rowsPerPage, 1);
    return true;
}

void CloseGanttPages() {
    if (Source().close) Source().close();
}

int32_t GanttPrintedPage(const GanttPagePlan& plan, int32_t rowPage, int32_t k) {
    const PageSettings& s = PageSettingsOf(2);
    return s.firstPage + TablePageSequence(rowPage, k, plan.rowPages, plan.perRowPage(), s.pageOrder) - 1;
}

bool PaintGanttPosition(HDC dc, const GanttPagePlan& plan, int32_t rowPage, int32_t k, int32_t pageWidth,
                        int32_t pageHeight) {
    if (k < 1 || k > plan.perRowPage() || rowPage < 1 || rowPage > plan.rowPages) return false;
    const int32_t previous = SetPrintMode(2);
    bool painted = true;
    const int32_t T = plan.tablePages;
    SetTablePageMapping(dc);
    // The table part's own texts would carry the table's numbering: the chart settings' texts go on
    // every page, with the number in the Gantt's order.
    const TableRowGeometry rows = TableRowsOf(plan);
    if (k <= T) painted = PaintTablePage(dc, rowPage, pageWidth, pageHeight, k, 0, true, &rows);
    if (!painted) {
        SetPrintMode(previous);
        return false;
    }
    SetTablePageMapping(dc);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    PaintGanttTexts(dc, GanttPrintedPage(plan, rowPage, k), pageWidth, pageHeight);
    if (k >= T) {
        const PageSettings& s = PageSettingsOf(2);
        RECT area = ScreenUnitArea(dc, s.tableArea);
        // The chart shows the rows of its row page only, as many as the table part beside it.
        area.bottom = std::min<LONG>(area.bottom, area.top + plan.chart.bandsHeight + plan.rowsPerPage * plan.chart.rowHeight);
        int32_t offset = 0;
        if (k == T) area.left += plan.tableWidth;
        else offset = plan.firstPiece + (k - T - 1) * plan.unitsPerPage;
        const int mapped = SaveDC(dc);
        SetScreenUnitMapping(dc);
        if (area.right > area.left) PaintChartSlice(dc, area, (rowPage - 1) * plan.rowsPerPage, offset, plan.chart.cellWidth);
        RestoreDC(dc, mapped);
    }
    SelectObject(dc, oldBrush);
    SetPrintMode(previous);
    return true;
}

int32_t PrintGanttWindow(HWND owner, const uint8_t* totalsBlock, bool metrics) {
    const int32_t previous = SetPrintMode(2);
    PageSettings& s = PageSettingsOf(2);
    HDC check = CreatePrinterDC(s, nullptr, nullptr);
    if (!check) {
        MessageBoxA(owner, "No Printer Installed", "Printer Error", MB_OK | MB_ICONSTOP);
        SetPrintMode(previous);
        return 0;
    }
    const TotalsSpec spec = DecodeTotalsSpec(totalsBlock);
    LastTotalsSpec() = spec;
    if (!ReadActivePrintWindow().window) {
        DeleteDC(check);
        SetPrintMode(previous);
        return 0;
    }
    // The table settings' areas are changed by the chart's metrics; they are put back at the end.
    PageSettings& table = PageSettingsOf(3);
    const RECT tableArea = table.tableArea, pageArea = table.pageArea;
    const RECT chartArea = s.tableArea, chartPage = s.pageArea;
    auto restore = [&] {
        table.tableArea = tableArea;
        table.pageArea = pageArea;
        s.tableArea = chartArea;
        s.pageArea = chartPage;
        SetPrintMode(previous);
    };
    if (metrics) ApplyWindowPageSetup();
    SetupPrintMetrics(check);
    GanttPagePlan plan;
    const bool opened = PlanGanttPages(check, owner, true, spec, &plan);
    DeleteDC(check);
    if (!opened) {
        restore();
        return 1;
    }
    if (plan.chart.rows <= 0) {
        // Nothing to print: the catalogue says so ("The table has no rows to print."), as for a table.
        CloseGanttPages();
        ShowCatalogError(owner, 121, 0);
        restore();
        return 0;
    }

    PRINTDLGA dialog;
    SetUpTablePrintDialog(&dialog, owner, s.firstPage, spec);

    PrintJobSpec job;
    job.owner = owner;
    job.documentName = "Table";
    job.progressTemplate = kWaitTemplate;
    job.orientation = s.orientation;
    job.dialog = &dialog;
    job.prepare = [&](HDC dc, const PRINTDLGA& chosen, int32_t* from, int32_t* to) {
        SetPrintMode(2);
        if (SetupPrintMetrics(dc) != 0) return false;
        // The printer chosen may differ from the one measured: the pages are laid out again for it.
        if (!LayOutGanttPages(dc, spec, &plan)) return false;
        const int32_t last = s.firstPage + plan.rowPages * plan.perRowPage() - 1;
        *from = s.firstPage;
        *to = last;
        if (chosen.Flags & PD_PAGENUMS) {
            *from = std::max<int32_t>(chosen.nFromPage, s.firstPage);
            *to = std::min<int32_t>(chosen.nToPage, last);
        }
        return *from <= *to;
    };
    job.paintPage = [&](HDC dc, int32_t page) {
        int32_t rowPage = 1, k = 1;
        SplitTablePageNumber(page - s.firstPage + 1, plan.rowPages, plan.perRowPage(), s.pageOrder, &rowPage, &k);
        return PaintGanttPosition(dc, plan, rowPage, k, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    };
    const int32_t result = RunPrintJob(job);
    CloseGanttPages();
    restore();
    return result;
}
