// The diagram print job and the Print command's dispatch over the active window.
#include "app/printing/diagram_print.h"

#include "app/printing/gantt_printing.h"

#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/base/round_outline.h"
#include "app/printing/page_drawing.h"
#include "app/printing/page_settings.h"
#include "app/printing/page_texts.h"
#include "app/printing/print_commands.h"
#include "app/printing/print_jobs.h"
#include "app/printing/table_printing.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>

namespace {

// Cuts a drawing that may be larger than a sheet into page-sized tiles and prints them, and routes
// the Print command to whatever can print the active window. PrintDiagramWindow gives RunPrintJob
// two callbacks: one measures the level and builds the grid, the other looks up a tile's origin
// and calls PaintDiagramPage. The drawing of levels, trees and charts comes in through function
// pointers kept in one static state, which must be installed beforehand. The print mode is shared
// state too, so code that changes it puts the old value back on its way out.
constexpr int32_t kDiagramHeaderRoom = 200, kDiagramTextRoom = 100;
constexpr int32_t kMaxPagesOffered = 100;  // the print dialog offers the first page number + 100

// The pointers are null until their setters run. The printing code tests them first: a missing
// tree or chart service leads to a message, a missing level service to an empty page.
struct DiagramPrintState {
    DiagramPrintServices services;
    TreePrintService tree = nullptr;
    ChartPrintService chart = nullptr;
};

DiagramPrintState& DiagramPrint() {
    static DiagramPrintState state;
    return state;
}

const win32::ResetRegistration kResetDiagramPrint([] {
    // Services are installed once by the program; tests install their own.
    DiagramPrint() = DiagramPrintState{};
});

// Rounds up for positive values: 2100 by 1000 gives 3099 / 1000 = 3. A divisor of zero or less
// gives 1, which avoids the division.
int32_t CeilDiv(int32_t value, int32_t by) { return by > 0 ? (value + by - 1) / by : 1; }

using page_drawing::Frame;
using page_drawing::Line;
using page_drawing::PaintExpanded;

// The key of the diagram's symbols in the right half of the legend band.
void PaintDiagramSymbolKey(HDC dc, const PageSettings& s) {
    const int32_t sc = s.scale > 0 ? s.scale : 1;
    const int32_t b = s.pageArea.bottom, h = s.legendHeight;
    const int32_t m = (s.pageArea.right - s.pageArea.left) / 2 + static_cast<int32_t>(s.leftMargin);
    Line(dc, m / sc, b / sc, m / sc, (b + h) / sc);
    Line(dc, s.pageArea.left / sc, (b + h) / sc, s.pageArea.right / sc, (b + h) / sc);

    LOGFONTA font{};
    COLORREF colour = 0;
    const bool fromRecord = ReadFontRecord(s.legendFonts[0], &font, &colour);
    HFONT made = CreatePageFont(dc, fromRecord ? font : LegendFallbackFont());
    HGDIOBJ oldFont = SelectObject(dc, made);
    const COLORREF oldColour = SetTextColor(dc, fromRecord ? colour : RGB(0, 0, 0));
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    // The background mode is not put back here, because PaintDiagramPage calls this between SaveDC
    // and RestoreDC.
    SetBkMode(dc, TRANSPARENT);
    SIZE hall{};
    GetTextExtentPoint32A(dc, "HALL", 4, &hall);
    const int32_t half = hall.cy / 2;
    // With top alignment, y is the upper edge of the text, so lifting it by half the height of a
    // sample text centres the label on its symbol's row.
    auto label = [&](int32_t x, int32_t y, const char* text) {
        TextOutA(dc, x, y - half, text, static_cast<int>(std::strlen(text)));
    };
    // The rows sit at a quarter, half and three quarters of the band: b = 6000, h = 400 and sc = 4
    // give 1525, 1550 and 1575. The symbols' small offsets are already logical units and are not
    // divided.
    const int32_t row1 = (b + h / 4) / sc, row2 = (b + h / 2) / sc, row3 = (b + h - h / 4) / sc;
    const int32_t x1 = (m + 80) / sc;
    const POINT task[] = {{x1 - 10, row1 - 2}, {x1 - 5, row1 - 5}, {x1 + 5, row1 - 5}, {x1 + 10, row1 - 2},
                          {x1 + 10, row1 + 2}, {x1 + 5, row1 + 5}, {x1 - 5, row1 + 5}, {x1 - 10, row1 + 2}};
    Polygon(dc, task, 8);
    label(x1 + 18, row1, "Task");
    Rectangle(dc, x1 - 10, row2 - 5, x1 + 10, row2 + 5);
    label(x1 + 18, row2, "Process");
    Ellipse(dc, x1 - 5, row3 - 5, x1 + 5, row3 + 5);
    Line(dc, x1 - 1, row3 - 7, x1 - 1, row3 + 7);
    label(x1 + 18, row3, "Phi");

    const int32_t x2 = (m + (s.pageArea.right - m) / 2) / sc;
    Ellipse(dc, x2 - 10, row1 - 5, x2 + 10, row1 + 5);
    label(x2 + 18, row1, "External");
    POINT round[17];
    ComputeRoundOutline(x2 - 5, x2 + 5, row2 - 5, row2 + 5, round);
    Polygon(dc, round, 17);
    label(x2 + 18, row2, "Go To");
    Line(dc, x2 - 10, row3, x2 + 10, row3);
    label(x2 + 18, row3, "Nexus");

    SetTextAlign(dc, oldAlign);
    SetTextColor(dc, oldColour);
    SelectObject(dc, oldFont);
    if (made) DeleteObject(made);
}

}  // namespace

void SetDiagramPrintServices(const DiagramPrintServices& services) { DiagramPrint().services = services; }
bool IsDiagramPrintServicesInstalled() { return DiagramPrint().services.levelExtent && DiagramPrint().services.paintLevel; }

void SetTreePrintService(TreePrintService service) { DiagramPrint().tree = service; }
void SetChartPrintService(ChartPrintService service) { DiagramPrint().chart = service; }
ChartPrintService CurrentChartPrintService() { return DiagramPrint().chart; }
TreePrintService CurrentTreePrintService() { return DiagramPrint().tree; }

void PrintTreeWindow(int32_t preview) {
    if (DiagramPrint().tree) {
        DiagramPrint().tree(preview);
        return;
    }
    ShowNotAvailable(0, preview ? "The preview of the tree" : "Printing the tree");
}

// The outputs are zeroed first, so without a service the level counts as empty, which
// BuildDiagramPageGrid turns into one page.
void GetLevelExtent(int32_t* maxX, int32_t* maxY) {
    *maxX = *maxY = 0;
    if (DiagramPrint().services.levelExtent) DiagramPrint().services.levelExtent(maxX, maxY);
}

POINT DiagramPageGrid::originOf(int32_t k, int32_t pageOrder) const {
    int32_t entry = k;
    // The table is stored row by row, so going down the columns first needs another index. With 3
    // across and 2 down, k = 1 gives 1 * 3 + 0 = 3, the start of the second row, and k = 2 gives 0
    // * 3 + 1 = 1.
    if (pageOrder == 0 && down > 0) entry = (k % down) * across + k / down;
    if (entry < 0 || entry >= static_cast<int32_t>(origins.size())) return POINT{0, 0};
    return origins[static_cast<size_t>(entry)];
}

DiagramPageGrid BuildDiagramPageGrid(int32_t maxX, int32_t maxY, int32_t pageWidth, int32_t pageHeight) {
    DiagramPageGrid grid;
    grid.pageWidth = pageWidth;
    grid.pageHeight = pageHeight;
    // CeilDiv gives 0 for an empty level, which max lifts to 1. A level of 2500 by 900 on pages of
    // 1000 by 700 makes 3 across and 2 down, so six origins with entry 3 at (0, 700).
    grid.across = std::max(1, CeilDiv(maxX, pageWidth));
    grid.down = std::max(1, CeilDiv(maxY, pageHeight));
    for (int32_t r = 0; r < grid.down; ++r)
        for (int32_t c = 0; c < grid.across; ++c) grid.origins.push_back(POINT{c * pageWidth, r * pageHeight});
    return grid;
}

// The caller must already have mapped one logical unit to sc device pixels, as paintPage in
// PrintDiagramWindow does, because positions are divided by sc here and no extents are set.
void PaintDiagramPage(HDC dc, int32_t originX, int32_t originY, int32_t k, int32_t width, int32_t height) {
    const int32_t previous = SetPrintMode(1);
    const PageSettings& s = PageSettingsOf(1);
    const int32_t sc = s.scale > 0 ? s.scale : 1;
    const auto lm = static_cast<int32_t>(s.leftMargin), tm = static_cast<int32_t>(s.topMargin);
    const auto rm = static_cast<int32_t>(s.rightMargin), bm = static_cast<int32_t>(s.bottomMargin);
    const int32_t page = s.firstPage + k - 1;
    SetWindowOrgEx(dc, 0, 0, nullptr);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    if (s.border) Frame(dc, lm / sc, tm / sc, (width - rm) / sc, (height - bm + 2) / sc);
    int saved = SaveDC(dc);
    IntersectClipRect(dc, lm / sc + 2, tm / sc, (width - rm) / sc - 2, (height - bm) / sc - 2);
    if (s.headerOn) PaintExpanded(dc, s.header, kDiagramHeaderRoom, page, PaintHeaderLines);
    if (s.footerOn) PaintExpanded(dc, s.footer, kDiagramTextRoom, page, PaintFooterLine);
    if (s.legendOn) {
        PaintExpanded(dc, s.legend, kDiagramTextRoom, page, PaintLegendLines);
        PaintDiagramSymbolKey(dc, s);
    }
    RestoreDC(dc, saved);
    const RECT area{s.pageArea.left / sc, s.pageArea.top / sc, s.pageArea.right / sc, s.pageArea.bottom / sc};
    if (s.border) Frame(dc, area.left, area.top, area.right, area.bottom);
    saved = SaveDC(dc);
    // The clip is set while the origin is still (0, 0), since these are positions on the page. GDI
    // keeps the clip in device units, so moving the origin afterwards does not shift it.
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    // Puts the tile's corner on the page area's corner: with originX = 1000 and area.left = 50 the
    // window origin is 950, so x = 1000 of the level lands at 50.
    SetWindowOrgEx(dc, originX - area.left, originY - area.top, nullptr);
    if (DiagramPrint().services.paintLevel) DiagramPrint().services.paintLevel(dc, s.printGrid);
    RestoreDC(dc, saved);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SelectObject(dc, oldBrush);
    SetPrintMode(previous);
}

void RenderChartPage(HDC dc, int32_t k, RECT* rect) {
    const int32_t previous = SetPrintMode(1);
    const PageSettings& s = PageSettingsOf(1);
    const int32_t sc = s.scale > 0 ? s.scale : 1;
    const auto lm = static_cast<int32_t>(s.leftMargin), tm = static_cast<int32_t>(s.topMargin);
    const auto rm = static_cast<int32_t>(s.rightMargin), bm = static_cast<int32_t>(s.bottomMargin);
    SetMapMode(dc, MM_ANISOTROPIC);
    // The window spans the page size over the scale while the viewport takes the wanted extent, so
    // one layout fits different output sizes. For a page of 4800, scale 4 and an extent of 600,
    // logical 100 lands on 100 * 600 / 1200 = 50.
    SetWindowExtEx(dc, rect->right / sc, rect->bottom / sc, nullptr);
    SetViewportExtEx(dc, rect->left, rect->top, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const RECT area{s.pageArea.left / sc, s.pageArea.top / sc, s.pageArea.right / sc, s.pageArea.bottom / sc};
    if (s.border) {
        Frame(dc, lm / sc, tm / sc, (rect->right - rm) / sc, (rect->bottom - bm) / sc);
        Frame(dc, area.left, area.top, area.right, area.bottom);
    }
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, lm / sc + 1, tm / sc + 1, (s.pageWidth - rm) / sc - 1, (s.pageHeight - bm) / sc - 1);
    const int32_t page = s.firstPage + k - 1;
    if (s.headerOn) PaintExpanded(dc, s.header, kDiagramHeaderRoom, page, PaintHeaderLines);
    if (s.footerOn) PaintExpanded(dc, s.footer, kDiagramTextRoom, page, PaintFooterLine);
    if (s.legendOn) PaintExpanded(dc, s.legend, kDiagramTextRoom, page, PaintLegendLines);
    if (s.border) Line(dc, area.left, (s.pageArea.bottom + s.legendHeight) / sc, area.right, (s.pageArea.bottom + s.legendHeight) / sc);
    RestoreDC(dc, saved);
    SelectObject(dc, oldBrush);
    POINT corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
    LPtoDP(dc, corners, 2);
    *rect = RECT{corners[0].x + sc, corners[0].y + sc, corners[1].x - sc, corners[1].y - sc};
    SetPrintMode(previous);
}

int32_t PrintDiagramWindow(HWND owner, bool direct) {
    const int32_t previous = SetPrintMode(1);
    PageSettings& s = PageSettingsOf(1);
    // The context is made even when the dialog will supply one, because failing to get it is how a
    // missing printer is noticed.
    HDC directDc = CreatePrinterDC(s, nullptr, nullptr);
    if (!directDc) {
        MessageBoxA(owner, "No Printer Installed", "Printer Error", MB_OK | MB_ICONSTOP);
        SetPrintMode(previous);
        return 0;
    }
    // With the dialog, PD_RETURNDC supplies the context of the chosen printer, so this one is
    // released; a direct job keeps it and passes it on.
    if (!direct) {
        DeleteDC(directDc);
        directDc = 0;
    }
    PRINTDLGA dialog;
    GetDefaultPrintSetup(&dialog);
    dialog.hwndOwner = owner;
    dialog.Flags = PD_RETURNDC | PD_NOSELECTION;
    dialog.nFromPage = dialog.nToPage = 1;
    // The dialog holds page numbers in 16 bits, so both limits are clamped before the cast: 65500
    // + 100 would otherwise wrap to 64.
    dialog.nMinPage = static_cast<WORD>(std::clamp(s.firstPage, 0, 0xFFFF));
    dialog.nMaxPage = static_cast<WORD>(std::clamp(s.firstPage + kMaxPagesOffered, 0, 0xFFFF));
    dialog.nCopies = 1;

    // Both callbacks capture the grid by reference. It must outlive RunPrintJob, and prepare has
    // to fill it before paintPage looks up an origin.
    DiagramPageGrid grid;
    PrintJobSpec job;
    job.owner = owner;
    job.direct = direct;
    job.directDc = directDc;
    job.documentName = "Block Diagram";
    job.progressTemplate = kPrintingTemplate;
    job.orientation = s.orientation;
    job.dialog = &dialog;
    job.prepare = [&](HDC dc, const PRINTDLGA& chosen, int32_t* from, int32_t* to) {
        if (SetupPrintMetrics(dc) != 0) return false;
        const int32_t sc = s.scale > 0 ? s.scale : 1;
        int32_t maxX = 0, maxY = 0;
        GetLevelExtent(&maxX, &maxY);
        grid = BuildDiagramPageGrid(maxX, maxY, (s.pageArea.right - s.pageArea.left) / sc,
                                    (s.pageArea.bottom - s.pageArea.top) / sc);
        const int32_t count = grid.across * grid.down;
        *from = s.firstPage;
        *to = s.firstPage + count - 1;
        // A range chosen in the dialog is cut to the pages that exist: with first page 5 and six
        // pages, 7 to 20 becomes 7 to 10.
        if (!direct && (chosen.Flags & PD_PAGENUMS)) {
            *from = std::max<int32_t>(chosen.nFromPage, s.firstPage);
            *to = std::min<int32_t>(chosen.nToPage, s.firstPage + count - 1);
        }
        // A range that ends before the first page shrinks to one page: 1 to 3 with first page 5
        // becomes 5 to 3, then 5 to 5.
        if (*to < *from) *to = *from;
        return true;
    };
    job.paintPage = [&](HDC dc, int32_t page) {
        const int32_t sc = s.scale > 0 ? s.scale : 1;
        const int32_t width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, width / sc, height / sc, nullptr);
        SetViewportExtEx(dc, width, height, nullptr);
        // originOf counts from 0 and PaintDiagramPage from 1, hence the k + 1 below, from which it
        // works out the same page number again.
        const int32_t k = page - s.firstPage;
        const POINT origin = grid.originOf(k, s.pageOrder);
        PaintDiagramPage(dc, origin.x, origin.y, k + 1, width, height);
        return true;
    };
    const int32_t result = RunPrintJob(job);
    SetPrintMode(previous);
    return result;
}

int32_t PrintCurrentDiagram() {
    const int32_t previous = SetPrintMode(1);
    ApplyWindowPageSetup();
    SetupPrintMetrics(0);
    const int32_t result = PrintDiagramWindow(MainFrameWindow(), true);
    SetPrintMode(previous);
    return result;
}

void PrintActiveWindow() {
    if (!CheckPrinterInstalled(0, true)) return;
    const int32_t previous = PrintMode();
    const ActivePrintWindow active = ReadActivePrintWindow();
    if (active.window && active.kind == 'T') {
        SetPrintMode(3);
        ApplyWindowPageSetup();
        PrintTableWindow(MainFrameWindow(), nullptr);
    } else if (active.window && (active.kind == 'B' || active.kind == 'C')) {
        SetPrintMode(2);
        ApplyWindowPageSetup();
        PrintGanttWindow(MainFrameWindow(), nullptr, false);
    } else if (active.window) {
        SetPrintMode(1);
        switch (active.kind) {
        case 1:
            ApplyWindowPageSetup();
            PrintDiagramWindow(MainFrameWindow(), false);
            break;
        case 2:
            ApplyWindowPageSetup();
            SetupPrintMetrics(0);
            if (ChartPrintService chart = DiagramPrint().chart) chart(active.inner, 0);
            else ShowNotAvailable(0, "Printing the chart diagram");
            break;
        case 11:
            // The inner window does its own printing, so no page setup is applied on this route.
            if (active.inner) SendMessageA(active.inner, WM_COMMAND, kSpreadsheetPrintCommand, 0);
            break;
        case 20:
        case 21:
            ApplyWindowPageSetup();
            SetupPrintMetrics(0);
            PrintTreeWindow(0);
            break;
        default:
            ApplyWindowPageSetup();
            SetupPrintMetrics(0);
            // SendMessageA returns after the window has handled the message, so the handler runs
            // in mode 1; a posted message could arrive after the mode is put back.
            SendMessageA(active.window, kPrintYourselfMessage, 0, 0);
            break;
        }
    }
    SetPrintMode(previous);
}
