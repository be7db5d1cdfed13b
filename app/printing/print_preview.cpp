// The print preview: each page is painted into the platform's preview context (a recorded printer
// page) by the same painter the print job uses, then played into a bitmap scaled to the screen.
// Diagrams page across and down their page grid, tables across their column pages and down their
// row pages.
#include "app/printing/print_preview.h"

#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/printing/diagram_print.h"
#include "app/printing/gantt_printing.h"
#include "app/printing/page_settings.h"
#include "app/printing/print_commands.h"
#include "app/printing/print_jobs.h"
#include "app/printing/table_printing.h"
#include "app/printing/window_printing.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print.h"
#include "platform/win32/scroll.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

namespace pp = print_preview;

constexpr UINT kSpreadsheetPreviewCommand = 24348;
constexpr UINT kPreviewYourselfMessage = 1143;
constexpr int32_t kCatalogNoPageBitmap = 403;
constexpr int32_t kMargin = 100, kScrollBar = 16, kLine = 20, kPageStep = 50;
constexpr int32_t kLandscapeLong = 28400, kLandscapeShort = 19700;
constexpr int32_t kLargestSide = 32000;

struct PreviewState {
    HWND dialog = 0;
    bool showsPageNumbers = false;
    int32_t mode = 0;
    HDC printer = 0;
    HDC recorder = 0;
    HBITMAP bitmap = 0;
    SIZE bitmapSize{};
    int32_t hpos = 0, vpos = 0;
    bool doubled = false;
    // Diagram: the page grid, the shown column and row (from 0).
    DiagramPageGrid grid;
    int32_t column = 0, row = 0;
    // Table: pages and the shown row and column page (from 1).
    int32_t rowPages = 0, columnPages = 1, rowPage = 1, columnPage = 1;
    // Gantt: the pages of the chart; columnPage runs through the table part and the slices.
    GanttPagePlan gantt;
    bool ganttOpen = false;
};

PreviewState& Preview() {
    static PreviewState state;
    return state;
}

const win32::ResetRegistration kResetPreview([] { Preview() = PreviewState{}; });

const DialogItem kPreviewItems[] = {
    {.id = pp::kBar, .kind = "Static", .style = SS_ETCHEDFRAME},
    {.id = pp::kPrevious, .kind = "Button", .caption = "&<<"},
    {.id = pp::kNext, .kind = "Button", .caption = "&>>"},
    {.id = pp::kUp, .kind = "Button", .caption = "&Up"},
    {.id = pp::kDown, .kind = "Button", .caption = "&Down"},
    {.id = pp::kSetup, .kind = "Button", .caption = "&Setup"},
    {.id = pp::kPrint, .kind = "Button", .caption = "&Print"},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Close"},
    {.id = pp::kZoom, .kind = "Button", .caption = "&Maximize"},
    {.id = 105, .kind = "Static", .caption = "Page"},
    {.id = pp::kPageField, .kind = "Edit", .style = ES_READONLY},
    {.id = 106, .kind = "Static", .caption = "of"},
    {.id = pp::kLastPageField, .kind = "Edit", .style = ES_READONLY},
};

void RegisterPreviewTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate t;
    t.caption = "Print Preview";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_HSCROLL | WS_VSCROLL;
    t.cx = 400;
    t.cy = 300;
    t.items = kPreviewItems;
    t.count = std::size(kPreviewItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), "PREVIEW", t);
    registered = true;
}

int32_t PreviewScaleOf(const PageSettings& s) { return s.scale > 0 ? s.scale : 1; }

void EnablePreviewButton(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

void SetPreviewNumber(HWND dialog, int id, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetDlgItemTextA(dialog, id, text);
}

// The buttons and page fields for the shown page.
void ShowPreviewPosition(PreviewState& p) {
    HWND d = p.dialog;
    if (p.mode == 1) {
        const PageSettings& s = PageSettingsOf(1);
        EnablePreviewButton(d, pp::kPrevious, p.column > 0);
        EnablePreviewButton(d, pp::kNext, p.column + 1 < p.grid.across);
        EnablePreviewButton(d, pp::kUp, p.row > 0);
        EnablePreviewButton(d, pp::kDown, p.row + 1 < p.grid.down);
        const int32_t k = s.pageOrder == 1 ? p.row * p.grid.across + p.column : p.column * p.grid.down + p.row;
        SetPreviewNumber(d, pp::kPageField, s.firstPage + k);
        SetPreviewNumber(d, pp::kLastPageField, p.grid.across * p.grid.down + s.firstPage - 1);
    } else if (p.mode == 2) {
        EnablePreviewButton(d, pp::kPrevious, p.columnPage > 1);
        EnablePreviewButton(d, pp::kNext, p.columnPage < p.gantt.perRowPage());
        EnablePreviewButton(d, pp::kUp, p.rowPage > 1);
        EnablePreviewButton(d, pp::kDown, p.rowPage < p.gantt.rowPages);
        SetPreviewNumber(d, pp::kPageField, GanttPrintedPage(p.gantt, p.rowPage, p.columnPage));
        SetPreviewNumber(d, pp::kLastPageField, PageSettingsOf(2).firstPage + p.gantt.rowPages * p.gantt.perRowPage() - 1);
    } else {
        const PageSettings& s = PageSettingsOf(3);
        EnablePreviewButton(d, pp::kPrevious, p.columnPage > 1);
        EnablePreviewButton(d, pp::kNext, p.columnPage < p.columnPages);
        EnablePreviewButton(d, pp::kUp, p.rowPage > 1);
        EnablePreviewButton(d, pp::kDown, p.rowPage < p.rowPages);
        SetPreviewNumber(d, pp::kPageField,
                  s.firstPage + TablePageSequence(p.rowPage, p.columnPage, p.rowPages, p.columnPages, s.pageOrder) - 1);
        SetPreviewNumber(d, pp::kLastPageField, s.firstPage + p.rowPages * p.columnPages - 1);
    }
}

SIZE PreviewAvailableArea(const PreviewState& p) {
    RECT client{};
    GetClientRect(p.dialog, &client);
    const LONG style = GetWindowLongA(p.dialog, GWL_STYLE);
    SIZE a{client.right - 2 * kMargin, client.bottom - 2 * kMargin};
    if (!p.doubled || !(style & WS_VSCROLL)) a.cx -= kScrollBar;
    if (!p.doubled || !(style & WS_HSCROLL)) a.cy -= kScrollBar;
    a.cx = std::max<LONG>(a.cx, 1);
    a.cy = std::max<LONG>(a.cy, 1);
    return a;
}

// Records page `k` (diagram: its grid position; table: row and column page) in the recorder.
bool RecordPreviewPage(PreviewState& p) {
    HDC rec = p.recorder;
    // A new document forgets the page shown before, so that the one recorded now is page 1.
    AbortDoc(rec);
    DOCINFOA doc;
    doc.lpszDocName = "Preview";
    if (StartDocA(rec, &doc) <= 0 || StartPage(rec) <= 0) return false;
    const int32_t width = GetDeviceCaps(rec, HORZRES), height = GetDeviceCaps(rec, VERTRES);
    bool painted = true;
    if (p.mode == 1) {
        const PageSettings& s = PageSettingsOf(1);
        const int32_t sc = PreviewScaleOf(s);
        SetMapMode(rec, MM_ANISOTROPIC);
        SetWindowExtEx(rec, width / sc, height / sc, nullptr);
        SetViewportExtEx(rec, width, height, nullptr);
        const int32_t k = s.pageOrder == 1 ? p.row * p.grid.across + p.column : p.column * p.grid.down + p.row;
        const POINT origin = p.grid.origins[static_cast<size_t>(p.row * p.grid.across + p.column)];
        PaintDiagramPage(rec, origin.x, origin.y, k + 1, width, height);
    } else if (p.mode == 2) {
        painted = PaintGanttPosition(rec, p.gantt, p.rowPage, p.columnPage, width, height);
    } else {
        SetTablePageMapping(rec);
        painted = PaintTablePage(rec, p.rowPage, width, height, p.columnPage, 2, false);
    }
    return EndPage(rec) > 0 && painted;
}

void SetPreviewScroll(HWND dialog, int bar, int32_t side, int32_t available, int32_t extra, int32_t* pos) {
    if (side > available) {
        ShowScrollBar(dialog, bar, TRUE);
        const int32_t range = side + 20 + extra - available;
        SetScrollRange(dialog, bar, 0, range, FALSE);
        *pos = std::clamp(*pos, 0, range);
        SetScrollPos(dialog, bar, *pos, TRUE);
    } else {
        ShowScrollBar(dialog, bar, FALSE);
        *pos = 0;
    }
}

// Paints the shown page into a new bitmap; false when none could be made.
bool RenderPreviewPage(PreviewState& p) {
    if (p.bitmap) DeleteObject(p.bitmap);
    p.bitmap = 0;
    if (!p.printer || !p.recorder || !RecordPreviewPage(p)) return false;
    const int32_t paperWidth = GetDeviceCaps(p.printer, HORZSIZE) * 100;
    const int32_t paperHeight = GetDeviceCaps(p.printer, VERTSIZE) * 100;
    const SIZE available = PreviewAvailableArea(p);
    p.bitmapSize = PreviewBitmapSize(paperWidth, paperHeight, available, p.doubled);
    RECT bar{};
    GetWindowRect(GetDlgItem(p.dialog, pp::kBar), &bar);
    SetPreviewScroll(p.dialog, SB_HORZ, p.bitmapSize.cx, available.cx, 0, &p.hpos);
    SetPreviewScroll(p.dialog, SB_VERT, p.bitmapSize.cy, available.cy, bar.bottom - bar.top, &p.vpos);
    HDC screen = GetDC(p.dialog);
    const bool oneColour = GetDeviceCaps(p.printer, PLANES) * GetDeviceCaps(p.printer, BITSPIXEL) == 1;
    p.bitmap = oneColour ? CreateBitmap(p.bitmapSize.cx, p.bitmapSize.cy, 1, 1, nullptr)
                         : CreateCompatibleBitmap(screen, p.bitmapSize.cx, p.bitmapSize.cy);
    if (p.bitmap) {
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(memory, p.bitmap);
        const RECT sheet{0, 0, p.bitmapSize.cx, p.bitmapSize.cy};
        FillRect(memory, &sheet, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        PlayPreviewPage(p.recorder, 1, memory, &sheet);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    ReleaseDC(p.dialog, screen);
    ShowPreviewPosition(p);
    InvalidateRect(p.dialog, nullptr, TRUE);
    return p.bitmap != 0;
}

void FreePreviewPrinter(PreviewState& p) {
    if (p.ganttOpen) CloseGanttPages();
    p.ganttOpen = false;
    if (p.recorder) DeleteDC(p.recorder);
    if (p.printer) DeleteDC(p.printer);
    p.recorder = p.printer = 0;
}

void FreePreviewBitmap(PreviewState& p) {
    if (p.bitmap) DeleteObject(p.bitmap);
    p.bitmap = 0;
}

// Message 1124: the page set of the mode and its first page.
void BuildPreviewPages(PreviewState& p) {
    HWND d = p.dialog;
    for (int id : {pp::kPrevious, pp::kNext, pp::kUp, pp::kDown}) EnablePreviewButton(d, id, true);
    p.column = p.row = 0;
    p.rowPage = p.columnPage = 1;
    if (p.mode < 1 || p.mode > 3) {
        EndDialog(d, 0);
        return;
    }
    FreePreviewPrinter(p);
    p.printer = CreatePrinterDC(PageSettingsOf(p.mode), nullptr, nullptr);
    p.recorder = p.printer ? CreatePreviewDC(p.printer) : 0;
    if (p.printer) SetupPrintMetrics(p.printer);
    if (p.mode == 1) {
        const PageSettings& s = PageSettingsOf(1);
        const int32_t sc = PreviewScaleOf(s);
        int32_t maxX = 0, maxY = 0;
        GetLevelExtent(&maxX, &maxY);
        p.grid = BuildDiagramPageGrid(maxX, maxY, (s.pageArea.right - s.pageArea.left) / sc,
                                      (s.pageArea.bottom - s.pageArea.top) / sc);
    } else if (p.mode == 2 && p.recorder) {
        // The preview shows the chart's own dates; only the print job asks for a range.
        p.ganttOpen = PlanGanttPages(p.recorder, p.dialog, false, LastTotalsSpec(), &p.gantt);
        p.rowPages = p.ganttOpen ? p.gantt.rowPages : 0;
        p.columnPages = p.ganttOpen ? p.gantt.perRowPage() : 0;
    } else if (p.recorder) {
        SetTablePageMapping(p.recorder);
        p.rowPages = CountTablePages(p.recorder, LastTotalsSpec(), &p.columnPages);
    }
    const bool shown = (p.mode == 1 || p.rowPages > 0) && RenderPreviewPage(p);
    if (!shown) {
        ShowCatalogError(d, kCatalogNoPageBitmap, 0);
        EndDialog(d, 0);
    }
}

void LayOutPreviewControls(HWND d) {
    RECT client{};
    GetClientRect(d, &client);
    const int32_t h = 24, y = 4;
    int32_t x = 8;
    for (int id : {pp::kPrevious, pp::kNext, pp::kUp, pp::kDown, pp::kSetup, pp::kPrint, IDCANCEL, pp::kZoom}) {
        MoveWindow(GetDlgItem(d, id), x, y, 72, h, FALSE);
        x += 78;
    }
    const int positions[][2] = {{105, 40}, {pp::kPageField, 50}, {106, 24}, {pp::kLastPageField, 50}};
    for (const auto& [id, width] : positions) {
        MoveWindow(GetDlgItem(d, id), x, y + 2, width, h - 4, FALSE);
        x += width + 6;
    }
    MoveWindow(GetDlgItem(d, pp::kBar), 0, 0, client.right, y + h + 4, FALSE);
}

void NavigatePreview(PreviewState& p, int id) {
    if (p.mode == 1) {
        if (id == pp::kNext && p.column + 1 < p.grid.across) ++p.column;
        if (id == pp::kPrevious && p.column > 0) --p.column;
        if (id == pp::kDown && p.row + 1 < p.grid.down) ++p.row;
        if (id == pp::kUp && p.row > 0) --p.row;
    } else {
        if (id == pp::kNext && p.columnPage < p.columnPages) ++p.columnPage;
        if (id == pp::kPrevious && p.columnPage > 1) --p.columnPage;
        if (id == pp::kDown && p.rowPage < p.rowPages) ++p.rowPage;
        if (id == pp::kUp && p.rowPage > 1) --p.rowPage;
    }
    RenderPreviewPage(p);
}

void PrintFromPreview(PreviewState& p) {
    HCURSOR old = SetCursor(LoadCursorA(0, IDC_WAIT));
    p.showsPageNumbers = false;
    if (p.mode == 1) {
        PrintDiagramWindow(p.dialog, false);
    } else if (p.mode == 2) {
        uint8_t block[kTotalsPrintBlockBytes];
        EncodeTotalsSpec(LastTotalsSpec(), block);
        PrintGanttWindow(p.dialog, block, true);
    } else {
        uint8_t block[kTotalsPrintBlockBytes];
        EncodeTotalsSpec(LastTotalsSpec(), block);
        PrintTableWindow(p.dialog, block);
    }
    p.showsPageNumbers = true;
    SetCursor(old);
}

void SetUpFromPreview(PreviewState& p) {
    RunPageSetupDialog(p.dialog, 1);
    FreePreviewBitmap(p);
    HCURSOR old = SetCursor(LoadCursorA(0, IDC_WAIT));
    FreePreviewPrinter(p);
    ApplyWindowPageSetup();
    SetupPrintMetrics(0);
    p.hpos = p.vpos = 0;
    SendMessageA(p.dialog, pp::kBuild, 0, 0);
    SetCursor(old);
    InvalidateRect(p.dialog, nullptr, TRUE);
}

void PaintPreview(PreviewState& p) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(p.dialog, &ps);
    if (p.bitmap) {
        RECT client{};
        GetClientRect(p.dialog, &client);
        const int32_t x = std::max<int32_t>((client.right - p.bitmapSize.cx) / 2, 0) - p.hpos;
        const int32_t y = pp::kPageTop - p.vpos;
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, p.bitmap);
        BitBlt(dc, x, y, p.bitmapSize.cx, p.bitmapSize.cy, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        // A shadow along the right and bottom edges.
        MoveToEx(dc, x + p.bitmapSize.cx, y + 1, nullptr);
        LineTo(dc, x + p.bitmapSize.cx, y + p.bitmapSize.cy);
        LineTo(dc, x, y + p.bitmapSize.cy);
    }
    EndPaint(p.dialog, &ps);
}

void ScrollPreview(PreviewState& p, int bar, WPARAM wParam) {
    int32_t& pos = bar == SB_HORZ ? p.hpos : p.vpos;
    int minimum = 0, maximum = 0;
    GetScrollRange(p.dialog, bar, &minimum, &maximum);
    int32_t next = pos;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: next -= kLine; break;
    case SB_LINEDOWN: next += kLine; break;
    case SB_PAGEUP: next -= kPageStep; break;
    case SB_PAGEDOWN: next += kPageStep; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = static_cast<int16_t>(HIWORD(wParam)); break;
    default: return;
    }
    next = std::clamp(next, minimum, maximum);
    if (next == pos) return;
    pos = next;
    SetScrollPos(p.dialog, bar, pos, TRUE);
    InvalidateRect(p.dialog, nullptr, TRUE);
}

INT_PTR CALLBACK PreviewDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    PreviewState& p = Preview();
    switch (message) {
    case WM_INITDIALOG:
        p.dialog = dialog;
        p.showsPageNumbers = true;
        p.hpos = p.vpos = 0;
        p.doubled = false;
        MoveWindow(dialog, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), FALSE);
        LayOutPreviewControls(dialog);
        SetScrollRange(dialog, SB_HORZ, 0, 0, FALSE);
        SetScrollRange(dialog, SB_VERT, 0, 0, FALSE);
        ApplyWindowPageSetup();
        SetupPrintMetrics(0);
        SendMessageA(dialog, pp::kBuild, 0, 0);
        return TRUE;
    case pp::kBuild: BuildPreviewPages(p); return TRUE;
    case WM_PAINT: PaintPreview(p); return TRUE;
    case WM_HSCROLL: ScrollPreview(p, SB_HORZ, wParam); return TRUE;
    case WM_VSCROLL: ScrollPreview(p, SB_VERT, wParam); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case pp::kNext:
        case pp::kPrevious:
        case pp::kUp:
        case pp::kDown: NavigatePreview(p, LOWORD(wParam)); return TRUE;
        case pp::kZoom:
            p.doubled = !p.doubled;
            SetDlgItemTextA(dialog, pp::kZoom, p.doubled ? "Minimize" : "Maximize");
            p.hpos = p.vpos = 0;
            RenderPreviewPage(p);
            return TRUE;
        case pp::kSetup: SetUpFromPreview(p); return TRUE;
        case pp::kPrint: PrintFromPreview(p); return TRUE;
        case IDCANCEL:
            FreePreviewBitmap(p);
            FreePreviewPrinter(p);
            EndDialog(dialog, 0);
            return TRUE;
        default: return FALSE;
        }
    case WM_DESTROY:
        FreePreviewBitmap(p);
        FreePreviewPrinter(p);
        p.dialog = 0;
        p.showsPageNumbers = false;
        return FALSE;
    default: return FALSE;
    }
}

// The print mode of the active window, or 0 after the window previewed itself (or there is none).
int32_t ChoosePreviewMode(const TotalsSpec& spec) {
    const ActivePrintWindow active = ReadActivePrintWindow();
    if (!active.window) return 0;
    switch (active.kind) {
    case 'T': return 3;
    case 'B': return spec.dataCount > 0 ? 3 : 2;
    case 'C': return spec.dataCount > 0 ? PrintMode() : 2;
    case 1: return 1;
    case 2:
        SetPrintMode(1);
        if (active.inner && CurrentChartPrintService()) CurrentChartPrintService()(active.inner, 1);
        return 0;
    case 11:
        if (active.inner) SendMessageA(active.inner, WM_COMMAND, kSpreadsheetPreviewCommand, 0);
        return 0;
    case 20:
    case 21:
        SetPrintMode(1);
        PrintTreeWindow(1);
        return 0;
    default:
        SetPrintMode(1);
        SendMessageA(active.window, kPreviewYourselfMessage, 0, 0);
        return 0;
    }
}

}  // namespace

SIZE PreviewBitmapSize(int32_t paperWidth, int32_t paperHeight, SIZE available, bool doubled) {
    const bool landscape = paperWidth >= paperHeight;
    const int32_t longSide = landscape ? kLandscapeLong : kLandscapeShort;
    const int32_t shortSide = landscape ? kLandscapeShort : kLandscapeLong;
    if (paperWidth <= 0 || paperHeight <= 0 || paperWidth > longSide || paperHeight > shortSide) {
        paperWidth = longSide;
        paperHeight = shortSide;
    }
    SIZE size{paperWidth, paperHeight};
    if (landscape && paperWidth > available.cx) {
        size.cx = available.cx;
        size.cy = static_cast<LONG>(static_cast<int64_t>(paperHeight) * available.cx / paperWidth);
    } else if (!landscape && paperHeight > available.cy) {
        size.cy = available.cy;
        size.cx = static_cast<LONG>(static_cast<int64_t>(paperWidth) * available.cy / paperHeight);
    }
    if (doubled) {
        size.cx = 2 * size.cx > kLargestSide ? available.cx : 2 * size.cx;
        size.cy = 2 * size.cy > kLargestSide ? available.cy : 2 * size.cy;
    }
    size.cx = std::max<LONG>(size.cx, 1);
    size.cy = std::max<LONG>(size.cy, 1);
    return size;
}

HWND PreviewDialog() { return Preview().showsPageNumbers ? Preview().dialog : 0; }

HBITMAP PreviewPageBitmap() { return Preview().bitmap; }

int32_t OpenPrintPreview(const uint8_t* totalsBlock) {
    const int32_t remembered = ReadPrinterDeviceMode();
    LastTotalsSpec() = DecodeTotalsSpec(totalsBlock);
    const int32_t previous = PrintMode();
    const int32_t mode = ChoosePreviewMode(LastTotalsSpec());
    if (mode == 0) {
        SetPrintMode(previous);
        return 1;
    }
    HDC check = CreatePrinterDC(PageSettingsOf(1), nullptr, nullptr);
    if (!check) {
        MessageBoxA(MainFrameWindow(), "No Printer Installed", "Printer Error", MB_OK | MB_ICONSTOP);
        SetPrintMode(previous);
        return 1;
    }
    DeleteDC(check);
    SetPrintMode(mode);
    SetPrinterOrientation(PageSettingsOf(mode).orientation);
    RegisterPreviewTemplate();
    Preview() = PreviewState{};
    Preview().mode = mode;
    DialogBoxParamA(GetModuleHandle(nullptr), "PREVIEW", MainFrameWindow(), PreviewDlgProc, 0);
    Preview() = PreviewState{};
    SetPrintMode(previous);
    SetPrinterOrientation(remembered);
    return 0;
}
