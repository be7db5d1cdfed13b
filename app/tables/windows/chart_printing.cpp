// Chart printing and the "PREVCHART" preview. A printed chart stands in the page frame, header,
// footer and legend that the printing subsystem paints around it, and always carries its legend
// inside the chart area when the legend is shown. The printer's orientation is the job's own:
// nothing is written into the printer's defaults.
#include "app/tables/windows/chart_canvas.h"

#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/printing/diagram_print.h"
#include "app/printing/page_settings.h"
#include "app/printing/print_commands.h"
#include "app/printing/print_jobs.h"
#include "app/tables/chart_definition.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <iterator>

namespace cd = chart_definition;

namespace {

constexpr const char* kPreviewTemplate = "PREVCHART";
constexpr const char* kNoPrinter = "No Printer Installed";
constexpr int kImage = 102, kPrintButton = 110, kMaximize = 111, kSetup = 120;
// Pixels kept around the preview: the page is fitted to the client size less this amount, and the
// scroll ranges assume it on both sides.
constexpr int kMargin = 140;

// The commands in PrevChartDlgProc rely on these ids. The static item is hidden at start-up, since
// PaintPreview draws the page on the dialog itself.
const DialogItem kPreviewItems[] = {
    {.id = kImage, .kind = "Static", .style = SS_LEFT, .x = 0, .y = 0, .cx = 400, .cy = 260},
    {.id = kMaximize, .kind = "Button", .caption = "&Maximize", .x = 5, .y = 5, .cx = 50, .cy = 14},
    {.id = kPrintButton, .kind = "Button", .caption = "&Print", .x = 60, .y = 5, .cx = 50, .cy = 14},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Close", .x = 115, .y = 5, .cx = 50, .cy = 14},
    {.id = kSetup, .kind = "Button", .caption = "&Setup", .x = 170, .y = 5, .cx = 50, .cy = 14},
};

// The template is registered once per process, and that must happen before DialogBoxParamA looks
// it up by name.
void RegisterPreviewTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate t;
    t.caption = "Print Preview";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VSCROLL | WS_HSCROLL | DS_MODALFRAME;
    t.items = kPreviewItems;
    t.count = std::size(kPreviewItems);
    t.cx = 400;
    t.cy = 260;
    RegisterDialogTemplate(GetModuleHandleA(nullptr), kPreviewTemplate, t);
    registered = true;
}

// The chart's legend sizes as the screen had them: printing lays the legend out inside the chart
// area, and the screen's separate legend window must not inherit that layout.
void RestoreScreenLegend(HWND chart) {
    ChartBlocks b(chart);
    if (!b.flag(cd::kEmbedLegend)) {
        b.set(cd::kLegendWidth, 0);
        b.set(cd::kLegendHeight, 0);
    }
}

// Draws the chart into a page area of a printer or preview device context.
void DrawIntoArea(HWND chart, HDC dc, const RECT& area, int deviceWidth, int deviceHeight, int logicalWidth, int logicalHeight,
                  int32_t mode) {
    ChartModuleState& m = ChartModule();
    // Drawing code reads its mode and sizes from the shared module state. Only the mode is put
    // back at the end; the sizes and origin keep this drawing's values.
    const int32_t previousMode = m.drawMode;
    m.drawMode = mode;
    m.deviceWidth = deviceWidth;
    m.deviceHeight = deviceHeight;
    m.logicalWidth = logicalWidth;
    m.logicalHeight = logicalHeight;
    m.originX = area.left;
    m.originY = area.top;
    // The matching RestoreDC undoes the mapping, clipping and other settings made for the chart,
    // so the page painted around it isn't affected.
    const int saved = SaveDC(dc);
    // The clip rectangle below is given in logical units. Pixel mapping with both origins at zero
    // makes these equal to device pixels, whatever mapping the context came with.
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    // Leaves the outermost pixels of the area out, so the chart can't paint over its edge.
    IntersectClipRect(dc, area.left + 1, area.top + 1, area.right - 1, area.bottom - 1);
    {
        ChartBlocks b(chart);
        if (b.ok()) {
            // The brushes are made for this device context and deleted before it is restored, so
            // they exist only while the chart is drawn.
            b.createBrushes(dc);
            ChartCanvas c;
            if (MakeChartCanvas(dc, 0, 0, 0, 0, &c)) {
                // Kind 0 is the pie and 1 to 3 the value charts; for another kind the area stays
                // as it was.
                if (b.kind() == 0) DrawPieOn(b, c, b.threeD() ? 40 : 130);
                else if (b.kind() >= 1 && b.kind() <= 3) DrawValueChartOn(b, c);
            }
            b.deleteBrushes();
        }
    }
    RestoreDC(dc, saved);
    m.drawMode = previousMode;
}

// State of the one open preview, reset by PreviewChart before and after the dialog. It owns image
// and grey; width and height are those of the image, and the ranges say how far it can be
// scrolled.
struct PreviewState {
    HWND chart = 0;
    HBITMAP image = 0;
    HBRUSH grey = 0;
    bool zoomed = false;
    int width = 0, height = 0;
    int scrollX = 0, scrollY = 0, rangeX = 0, rangeY = 0;
    RECT room{};
};
PreviewState g_preview;

// Renders the page into a bitmap that PaintPreview then only copies. Runs on opening, zooming and
// page setup. Without a printer it leaves the previous image in place and just puts the print mode
// back.
void BuildPreviewImage(HWND dialog) {
    PreviewState& p = g_preview;
    const int32_t previousMode = SetPrintMode(1);
    ApplyWindowPageSetup();
    SetupPrintMetrics(0);
    PageSettings& s = PageSettingsOf(1);
    HDC printer = CreatePrinterDC(s, nullptr, nullptr);
    if (!printer) {
        SetPrintMode(previousMode);
        return;
    }
    SetupPrintMetrics(printer);
    // The device reports millimetres; times 100 they are in the hundredths of a millimetre that
    // ChartPreviewPaper works with, so 210 becomes 21000.
    int paperW = GetDeviceCaps(printer, HORZSIZE) * 100, paperH = GetDeviceCaps(printer, VERTSIZE) * 100;
    const SIZE paper = ChartPreviewPaper(paperW, paperH);
    RECT client{};
    GetClientRect(dialog, &client);
    int w, h;
    // The longer side is fitted to the window and the other follows from the paper's proportions.
    // Paper of 28400 x 19700 in a client area 1000 wide gives w = 860 and h = 596.
    if (paper.cx >= paper.cy) {
        w = paper.cx > client.right - kMargin ? static_cast<int>(client.right) - kMargin : paper.cx;
        h = static_cast<int>(static_cast<double>(w) * paper.cy / std::max<LONG>(1, paper.cx));
    } else {
        h = paper.cy > client.bottom - kMargin ? static_cast<int>(client.bottom) - kMargin : paper.cy;
        w = static_cast<int>(static_cast<double>(h) * paper.cx / std::max<LONG>(1, paper.cy));
    }
    if (p.zoomed) {
        w *= 2;
        h *= 2;
    }
    // A window smaller than the margin makes the size negative, and a bitmap needs at least one
    // pixel each way.
    w = std::max(w, 1);
    h = std::max(h, 1);
    p.width = w;
    p.height = h;
    p.room = RECT{kMargin, kMargin, client.right - kMargin, client.bottom - kMargin};
    // The image plus 20 pixels, less the visible room. For w = 860 in a client area 1000 wide, the
    // room is 720 and the range 160; an image that fits gives 0.
    p.rangeX = std::max(0, static_cast<int>(w + 20 - (p.room.right - p.room.left)));
    p.rangeY = std::max(0, static_cast<int>(h + 20 - (p.room.bottom - p.room.top)));
    // Old offsets could lie beyond the new ranges, so a rebuilt page starts at its top left
    // corner.
    p.scrollX = p.scrollY = 0;
    SetScrollRange(dialog, SB_HORZ, 0, p.rangeX, FALSE);
    SetScrollRange(dialog, SB_VERT, 0, p.rangeY, FALSE);
    SetScrollPos(dialog, SB_HORZ, 0, TRUE);
    SetScrollPos(dialog, SB_VERT, 0, TRUE);
    if (p.image) DeleteObject(p.image);
    HDC screen = GetDC(dialog);
    // A one-bit printer gets a one-bit image, so the preview shows black and white as the paper
    // will. The other case uses the screen's context, because a new memory context is monochrome
    // and would give a monochrome bitmap.
    p.image = GetDeviceCaps(printer, PLANES) == 1 && GetDeviceCaps(printer, BITSPIXEL) == 1 ? CreateBitmap(w, h, 1, 1, nullptr)
                                                                                          : CreateCompatibleBitmap(screen, w, h);
    HDC memory = CreateCompatibleDC(screen);
    ReleaseDC(dialog, screen);
    HGDIOBJ old = SelectObject(memory, p.image);
    RECT all{0, 0, w, h};
    // A new bitmap's contents are undefined, so the paper has to be painted white first.
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const int resX = GetDeviceCaps(printer, HORZRES), resY = GetDeviceCaps(printer, VERTRES);
    // The printer's chart area gives the logical size the chart is laid out in; measured on a
    // scratch context so that nothing is drawn on the printer.
    RECT printerArea{resX, resY, resX, resY};
    {
        HDC scratch = CreateCompatibleDC(0);
        HBITMAP one = CreateCompatibleBitmap(scratch, 1, 1);
        HGDIOBJ oldOne = SelectObject(scratch, one);
        RenderChartPage(scratch, 1, &printerArea);
        SelectObject(scratch, oldOne);
        DeleteObject(one);
        DeleteDC(scratch);
    }
    // Goes in as the page size (left, top) and the printer's resolution (right, bottom), and is
    // read back as the edges of the chart's area.
    RECT area{w, h, resX, resY};
    RenderChartPage(memory, 1, &area);
    ChartModuleState& m = ChartModule();
    // The device size comes from the preview and the logical size from the printer, so the chart
    // is laid out as on paper and scaled down to the image. The 7 and 5 below must match those in
    // PrintChart, or the two layouts drift apart. The fields must be set before
    // RenderChartPreview, which reads them.
    m.deviceWidth = area.right - area.left - 2;
    m.deviceHeight = area.bottom - area.top;
    m.logicalWidth = printerArea.right - printerArea.left - 7;
    m.logicalHeight = printerArea.bottom - printerArea.top - 5;
    RenderChartPreview(p.chart, memory, area.left, area.top, area.right, area.bottom);
    // Deselected so that the bitmap outlives the memory context; p.image keeps it for painting.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteDC(printer);
    SetPrintMode(previousMode);
    InvalidateRect(dialog, nullptr, TRUE);
}

void PaintPreview(HWND dialog) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    RECT client{};
    GetClientRect(dialog, &client);
    FillRect(dc, &client, g_preview.grey);
    if (g_preview.image) {
        int x = std::max(0, static_cast<int>(client.right / 2 - g_preview.width / 2));
        // Centred, then moved down by half the upper margin. With a client height of 800 and an
        // image 596 high, y = 400 + 70 - 298 = 172. If the image is too tall for that, it starts
        // at the margin and is reached by scrolling.
        int y = static_cast<int>(client.bottom / 2 + g_preview.room.top / 2 - g_preview.height / 2);
        if (y < 0) y = g_preview.room.top;
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, g_preview.image);
        BitBlt(dc, x - g_preview.scrollX, y - g_preview.scrollY, g_preview.width, g_preview.height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    EndPaint(dialog, &ps);
}

// One switch serves both bars, because the left and right scroll codes have the same values as up
// and down. Steps are 20 and 50 pixels, and an image that fits has a range of 0 and can't move.
void ScrollPreview(HWND dialog, int bar, int code, int thumb) {
    int& position = bar == SB_HORZ ? g_preview.scrollX : g_preview.scrollY;
    const int range = bar == SB_HORZ ? g_preview.rangeX : g_preview.rangeY;
    int target = position;
    switch (code) {
    case SB_LINEUP: target -= 20; break;
    case SB_LINEDOWN: target += 20; break;
    case SB_PAGEUP: target -= 50; break;
    case SB_PAGEDOWN: target += 50; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = thumb; break;
    default: return;
    }
    target = std::clamp(target, 0, range);
    if (target == position) return;
    position = target;
    SetScrollPos(dialog, bar, target, TRUE);
    InvalidateRect(dialog, nullptr, TRUE);
}

INT_PTR PrevChartDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        if (HWND frame = MainFrameWindow()) {
            RECT r{};
            GetWindowRect(frame, &r);
            MoveWindow(dialog, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
        }
        if (HWND image = GetDlgItem(dialog, kImage)) ShowWindow(image, SW_HIDE);
        g_preview.grey = CreateSolidBrush(RGB(130, 130, 130));
        g_preview.zoomed = false;
        // Sent after the dialog has been moved over the main window, since the image is fitted to
        // the final client size.
        SendMessageA(dialog, chart_message::RebuildPreview, 0, 0);
        return TRUE;
    }
    case chart_message::RebuildPreview: BuildPreviewImage(dialog); return TRUE;
    case WM_PAINT: PaintPreview(dialog); return TRUE;
    case WM_HSCROLL: ScrollPreview(dialog, SB_HORZ, LOWORD(wParam), static_cast<short>(HIWORD(wParam))); return TRUE;
    case WM_VSCROLL: ScrollPreview(dialog, SB_VERT, LOWORD(wParam), static_cast<short>(HIWORD(wParam))); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kPrintButton:
            // These commands rebuild or delete the preview image or end the dialog, so they stay
            // disabled until the print job returns.
            for (int id : {kMaximize, kSetup, IDCANCEL}) EnableWindow(GetDlgItem(dialog, id), FALSE);
            PrintChartGuarded(g_preview.chart);
            for (int id : {kMaximize, kSetup, IDCANCEL}) EnableWindow(GetDlgItem(dialog, id), TRUE);
            return TRUE;
        case kMaximize:
            // The flag is flipped before the rebuild, which doubles the image's size when it is
            // set.
            g_preview.zoomed = !g_preview.zoomed;
            SetDlgItemTextA(dialog, kMaximize, g_preview.zoomed ? "Minimize" : "Maximize");
            BuildPreviewImage(dialog);
            return TRUE;
        case kSetup: {
            RunPageSetupDialog(dialog, 1);
            HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
            // Paper or orientation may have changed, so the page is rendered anew. The setup
            // dialog's result isn't looked at, so this also happens after a cancel.
            BuildPreviewImage(dialog);
            SetCursor(previous);
            return TRUE;
        }
        case IDCANCEL:
            if (g_preview.grey) DeleteObject(g_preview.grey);
            if (g_preview.image) DeleteObject(g_preview.image);
            // Clearing both handles keeps PreviewChart, which checks them after the dialog ends,
            // from deleting them a second time.
            g_preview.grey = 0;
            g_preview.image = 0;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default: break;
        }
        break;
    // The dialog background uses the same brush as PaintPreview. It stays owned by g_preview and
    // is not deleted by the system.
    case WM_CTLCOLORDLG: return static_cast<INT_PTR>(g_preview.grey);
    default: break;
    }
    (void)lParam;
    return FALSE;
}

}  // namespace

// Limits the paper to 284 x 197 mm in its own orientation. A single side that is too long or
// negative replaces both: 28500 x 10000 becomes 28400 x 19700, while 20000 x 15000 is returned
// unchanged.
SIZE ChartPreviewPaper(int width, int height) {
    if (width >= height) {
        if (width > 28400 || height > 19700 || width < 0 || height < 0) return SIZE{28400, 19700};
    } else if (width > 19700 || height > 28400 || width < 0 || height < 0) {
        return SIZE{19700, 28400};
    }
    return SIZE{width, height};
}

// Hands the module's four sizes back unchanged, so DrawIntoArea adds only the origin, the clipping
// and the preview mode.
void RenderChartPreview(HWND chart, HDC dc, int left, int top, int right, int bottom) {
    // The device and logical sizes are the preview's, set before it asks for the drawing.
    const ChartModuleState& m = ChartModule();
    DrawIntoArea(chart, dc, RECT{left, top, right, bottom}, m.deviceWidth, m.deviceHeight, m.logicalWidth, m.logicalHeight,
                 chart_draw_mode::Preview);
}

// Returns the print job's result, or 0 after an error box when there is no printer or no default
// setup. The print mode is switched for the duration and must be put back on each way out.
int32_t PrintChart(HWND chart) {
    const int32_t previousMode = SetPrintMode(1);
    ApplyWindowPageSetup();
    SetupPrintMetrics(0);
    PageSettings& s = PageSettingsOf(1);
    // This context only tests that a printer can be opened. It is deleted at once, since
    // PD_RETURNDC below makes the print dialog supply one.
    HDC check = CreatePrinterDC(s, nullptr, nullptr);
    if (!check) {
        ShowErrorBox(chart, kNoPrinter, 0, MB_OK | MB_ICONSTOP);
        SetPrintMode(previousMode);
        return 0;
    }
    DeleteDC(check);
    PRINTDLGA dialog{};
    if (!GetDefaultPrintSetup(&dialog)) {
        ShowErrorBox(chart, kNoPrinter, 0, MB_OK | MB_ICONSTOP);
        SetPrintMode(previousMode);
        return 0;
    }
    dialog.hwndOwner = chart;
    // Assigned rather than combined, so no flag left by GetDefaultPrintSetup remains in force.
    dialog.Flags = PD_RETURNDC | PD_NOSELECTION;
    dialog.nFromPage = dialog.nToPage = 1;
    dialog.nMinPage = 1;
    dialog.nMaxPage = 10000;
    PrintJobSpec job;
    job.owner = chart;
    job.documentName = "Chart";
    job.progressTemplate = kWaitTemplate;
    job.orientation = s.orientation;
    job.dialog = &dialog;
    // A nonzero result from SetupPrintMetrics is reported as failure. A chart fills one page, so
    // the range is set to page 1 whatever the dialog held.
    job.prepare = [&](HDC dc, const PRINTDLGA&, int32_t* from, int32_t* to) {
        if (SetupPrintMetrics(dc) != 0) return false;
        *from = *to = 1;
        return true;
    };
    job.paintPage = [&](HDC dc, int32_t) {
        const int resX = GetDeviceCaps(dc, HORZRES), resY = GetDeviceCaps(dc, VERTRES);
        RECT area{resX, resY, resX, resY};
        RenderChartPage(dc, 1, &area);
        // The same reductions by 7 and 5 as in BuildPreviewImage. Here device and logical size are
        // equal, so the chart is drawn unscaled.
        const int w = area.right - area.left - 7, h = area.bottom - area.top - 5;
        DrawIntoArea(chart, dc, area, w, h, w, h, chart_draw_mode::Printing);
        return true;
    };
    const int32_t result = RunPrintJob(job);
    // Must wait until the job has run, because painting the page is what leaves the legend's
    // printed sizes in the chart.
    RestoreScreenLegend(chart);
    SetPrintMode(previousMode);
    return result;
}

// Marks the chart module as busy for as long as the job runs; the preview's Print button goes
// through here as well.
int32_t PrintChartGuarded(HWND chart) {
    ChartModule().busy = true;
    const int32_t result = PrintChart(chart);
    ChartModule().busy = false;
    return result;
}

void PreviewChart(HWND chart) {
    const int32_t previousMode = SetPrintMode(1);
    // Tried before the dialog opens, so a missing printer gives a message instead of an empty
    // preview.
    HDC check = CreatePrinterDC(PageSettingsOf(1), nullptr, nullptr);
    SetPrintMode(previousMode);
    if (!check) {
        ShowErrorBox(chart, kNoPrinter, 0, MB_OK | MB_ICONSTOP);
        return;
    }
    DeleteDC(check);
    RegisterPreviewTemplate();
    g_preview = PreviewState{};
    g_preview.chart = chart;
    // The call is modal and returns once the preview is closed, so the cleanup below can release
    // its resources. The chart is the owner only if there is no main window.
    DialogBoxParamA(GetModuleHandleA(nullptr), kPreviewTemplate, MainFrameWindow() ? MainFrameWindow() : chart,
                    PrevChartDlgProc, 0);
    // After the Close button both handles are already 0; these lines cover a dialog that ended
    // without passing through it.
    if (g_preview.image) DeleteObject(g_preview.image);
    if (g_preview.grey) DeleteObject(g_preview.grey);
    g_preview = PreviewState{};
    RestoreScreenLegend(chart);
}

// Holds the preview mode for the whole dialog. Afterwards the mode is set to Screen, not to the
// value it had before the call.
void PreviewChartGuarded(HWND chart) {
    ChartModule().drawMode = chart_draw_mode::Preview;
    PreviewChart(chart);
    ChartModule().drawMode = chart_draw_mode::Screen;
}
