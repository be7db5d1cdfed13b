// The print engine of windows that paint their own contents. The diagram page settings are measured
// on the owner's screen context with a scale of 1 (margins and bands in screen pixels); a page of the
// job is then one page of the printer's contents plus margins and the bands that are on, which the
// print manager fits onto the sheet. The engine's copy of the settings is its own: the diagram
// instance is left as it was, so its margins stay in the units the diagram printing expects.
#include "app/printing/window_printing.h"

#include "app/base/message_boxes.h"
#include "app/base/round_outline.h"
#include "app/printing/page_settings.h"
#include "app/printing/page_texts.h"
#include "app/printing/print_commands.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print_manager.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kHeaderRoom = 400, kLegendRoom = 200, kFooterRoom = 100;

struct PrintEngineState {
    int32_t pageSetupView = 0;
    PageSettings page;  // margins and bands in screen pixels
    int32_t headerBand = 0, legendBand = 0, footerBand = 0;
};

PrintEngineState& Engine() {
    static PrintEngineState state;
    return state;
}

const win32::ResetRegistration kResetPrintEngine([] { Engine() = PrintEngineState{}; });

int32_t LeftMargin() { return static_cast<int32_t>(Engine().page.leftMargin); }
int32_t TopMargin() { return static_cast<int32_t>(Engine().page.topMargin); }

// The window's page settings with the header, legend and footer bands, measured for the engine.
void MeasureEngineMetrics(HWND owner) {
    PageSettings& diagram = PageSettingsOf(1);
    const PageSettings kept = diagram;
    ApplyWindowPageSetup();
    diagram.scale = 1;
    HDC screen = GetDC(owner);
    SetupPrintMetrics(screen);
    ReleaseDC(owner, screen);
    PrintEngineState& e = Engine();
    e.page = diagram;
    diagram = kept;
    const PageSettings& s = e.page;
    e.headerBand = s.headerOn ? static_cast<int32_t>(s.pageArea.top) - static_cast<int32_t>(s.topMargin) : 0;
    e.legendBand = s.legendOn ? s.legendHeight : 0;
    e.footerBand = s.footerOn ? s.pageHeight - static_cast<int32_t>(s.bottomMargin) - static_cast<int32_t>(s.pageArea.bottom) -
                                    e.legendBand
                              : 0;
}

PrintJobRecord MeasureJob() {
    PrintJobRecord job;
    job.orientation = Engine().page.orientation;
    return job;
}

// The job's page: one page of contents with the margins and the bands that are on.
RECT EnginePageRect(const std::array<int32_t, 4>& measured) {
    const PrintEngineState& e = Engine();
    const PageSettings& s = e.page;
    int32_t width = measured[0] + static_cast<int32_t>(s.leftMargin) + static_cast<int32_t>(s.rightMargin);
    int32_t height = measured[1] + static_cast<int32_t>(s.topMargin) + static_cast<int32_t>(s.bottomMargin);
    height += e.headerBand + e.footerBand + e.legendBand;
    return RECT{0, 0, width, height};
}

// A font of a page text line and its colour, or the system font at its screen size in black.
struct EngineTextFont {
    HFONT made = 0;
    HGDIOBJ old = 0;
    COLORREF oldColour = 0;
};

EngineTextFont SelectEngineFont(HDC dc, int32_t fontId) {
    EngineTextFont f;
    LOGFONTA font{};
    COLORREF colour = 0;
    const bool recorded = ReadFontRecord(fontId, &font, &colour);
    f.made = recorded ? CreatePageFont(dc, font) : CreateStockPageFont(dc, SYSTEM_FONT);
    f.old = SelectObject(dc, f.made ? static_cast<HGDIOBJ>(f.made) : GetStockObject(SYSTEM_FONT));
    f.oldColour = SetTextColor(dc, recorded ? colour : RGB(0, 0, 0));
    return f;
}

void ReleaseEngineFont(HDC dc, EngineTextFont& f) {
    SetTextColor(dc, f.oldColour);
    SelectObject(dc, f.old);
    if (f.made) DeleteObject(f.made);
    f = EngineTextFont{};
}

int32_t TextHeightOf(HDC dc, const char* sample) {
    SIZE size{};
    GetTextExtentPoint32A(dc, sample, static_cast<int>(std::strlen(sample)), &size);
    return size.cy;
}

// Draws the lines of a page text between x and right from y on, clipped to the margins' corner and
// (right - 2, bottom - 2), with the anchors at x, the middle and right - 2.
void EnginePaintLines(HDC dc, const char* text, int32_t x, int32_t y, int32_t right, int32_t bottom,
                      const int32_t* fonts, int32_t fontCount) {
    const RECT clip{LeftMargin(), TopMargin(), right - 2, bottom - 2};
    const PageTextAnchors anchors{x, x + (right - x) / 2, right - 2};
    PaintPageTextLines(dc, text, anchors, false, y, fonts, fontCount, &clip);
}

void EnginePaintHeader(HDC dc, const char* text, int32_t x, int32_t y, int32_t right, int32_t bottom) {
    EnginePaintLines(dc, text, x, y, right, bottom, Engine().page.headerFonts, 3);
}

void EnginePaintLegend(HDC dc, const char* text, int32_t x, int32_t y, int32_t right, int32_t bottom) {
    EnginePaintLines(dc, text, x, y, right, bottom, Engine().page.legendFonts, 3);
}

void EnginePaintFooter(HDC dc, const char* text, int32_t x, int32_t y, int32_t right, int32_t bottom) {
    EnginePaintLines(dc, text, x, y, right, bottom, &Engine().page.footerFont, 1);
}

void KeyLabel(HDC dc, int32_t x, int32_t row, int32_t halfHeight, const char* label) {
    TextOutA(dc, x, row - halfHeight, label, static_cast<int>(std::strlen(label)));
}

// The key of the diagram's symbols in the right half of the legend band, from (x, y) down.
void EnginePaintSymbolKey(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h) {
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, x, y, x + w / 2 - 2, y + h);
    MoveToEx(dc, x, y, nullptr);
    LineTo(dc, x, y + h);
    EngineTextFont font = SelectEngineFont(dc, Engine().page.legendFonts[0]);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetBkMode(dc, TRANSPARENT);
    const int32_t half = TextHeightOf(dc, "HALL") / 2;
    const int32_t r1 = y + h / 4, r2 = y + 3 * h / 4;
    const int32_t c1 = x + 20, c2 = c1 + w / 6, c3 = c2 + w / 6;

    const POINT diamond[] = {{c1, r1 - 10}, {x + 30, r1}, {c1, r1 + 10}, {x + 10, r1}};
    Polygon(dc, diamond, 4);
    KeyLabel(dc, x + 38, r1, half, "Decision");
    Ellipse(dc, x + 10, r2 - 10, x + 30, r2 + 10);
    MoveToEx(dc, c1, r2 - 14, nullptr);
    LineTo(dc, c1, r2 + 14);
    KeyLabel(dc, x + 38, r2, half, "Phi");

    const POINT condition[] = {{c2 - 10, r1 - 5}, {c2 - 5, r1 - 10}, {c2 + 5, r1 - 10}, {c2 + 10, r1 - 5},
                               {c2 + 10, r1 + 5}, {c2 + 5, r1 + 10}, {c2 - 5, r1 + 10}, {c2 - 10, r1 + 5}};
    Polygon(dc, condition, 8);
    KeyLabel(dc, c2 + 18, r1, half, "Condition");
    POINT round[17];
    ComputeRoundOutline(c2 - 10, c2 + 10, r2 - 10, r2 + 10, round);
    Polygon(dc, round, 17);
    KeyLabel(dc, c2 + 18, r2, half, "Go To");

    const POINT task[] = {{c3 - 10, r1 - 2}, {c3 - 5, r1 - 5}, {c3 + 5, r1 - 5}, {c3 + 10, r1 - 2},
                          {c3 + 10, r1 + 2}, {c3 + 5, r1 + 5}, {c3 - 5, r1 + 5}, {c3 - 10, r1 + 2}};
    Polygon(dc, task, 8);
    KeyLabel(dc, c3 + 18, r1, half, "Task");
    Ellipse(dc, c3 - 10, r2 - 5, c3 + 10, r2 + 5);
    KeyLabel(dc, c3 + 18, r2, half, "External");

    ReleaseEngineFont(dc, font);
    RestoreDC(dc, saved);
}

void LineAcross(HDC dc, int32_t left, int32_t width, int32_t y) {
    MoveToEx(dc, left, y, nullptr);
    LineTo(dc, left + width, y);
}

}  // namespace

RECT EnginePagePainter(HDC dc, int32_t pageNumber) {
    const PrintEngineState& e = Engine();
    const PageSettings& s = e.page;
    const std::array<int32_t, 4> measured = Printer_Manager(print_manager_mode::Measure, 0, MeasureJob());
    const int32_t W = measured[0], H = measured[1];
    const int32_t left = LeftMargin(), top = TopMargin();
    const int32_t header = s.headerOn ? e.headerBand : 0;
    const int32_t legend = s.legendOn ? e.legendBand : 0;
    const int32_t footer = s.footerOn ? e.footerBand : 0;
    if (s.border) {
        const int32_t bottom = top + H + header + legend + footer;
        const POINT frame[] = {{left, top}, {left + W, top}, {left + W, bottom}, {left, bottom}, {left, top}};
        Polyline(dc, frame, 5);
    }
    int32_t y0 = top;
    if (s.headerOn) {
        char text[kHeaderRoom] = {};
        lstrcpynA(text, s.header, sizeof text);
        ExpandPageFields(text, pageNumber, kHeaderRoom);
        EnginePaintHeader(dc, text, left + 10, top + 5, left + W, top + header + H);
        if (s.border) LineAcross(dc, left, W, top + header);
        y0 = top + header;
    }
    const int32_t contentsTop = y0;
    if (s.legendOn) {
        char text[kLegendRoom] = {};
        lstrcpynA(text, s.legend, sizeof text);
        ExpandPageFields(text, pageNumber, kLegendRoom);
        EnginePaintLegend(dc, text, left + 10, y0 + H + 5, left + W / 2, y0 + H + legend);
        if (s.border) LineAcross(dc, left, W, y0 + H);
        EnginePaintSymbolKey(dc, left + W / 2, y0 + H, W, legend);
        y0 += legend;
    }
    if (s.footerOn) {
        char text[kFooterRoom] = {};
        lstrcpynA(text, s.footer, sizeof text);
        ExpandPageFields(text, pageNumber, kFooterRoom);
        EnginePaintFooter(dc, text, left + 10, y0 + H + 5, left + W, y0 + H + footer);
        if (s.border) LineAcross(dc, left, W, y0 + H);
    }
    return RECT{left, 2, left, contentsTop + 2};
}

std::array<int32_t, 4> EnginePageSetupCallback(HWND owner, RECT) {
    if (RunPageSetupDialog(owner, 1) != IDOK) return {0, 0, 0, 0};
    MeasureEngineMetrics(owner);
    const std::array<int32_t, 4> measured = Printer_Manager(print_manager_mode::Measure, 0, MeasureJob());
    PrintJobRecord job = MeasureJob();
    job.pageOrder = Engine().page.pageOrder;
    job.firstPage = Engine().page.firstPage;
    job.page = EnginePageRect(measured);
    return Printer_Manager(print_manager_mode::Relayout, 0, job);
}

std::array<int32_t, 4> PrintWindowContents(int32_t mode, HWND owner, uint8_t* request) {
    const std::array<int32_t, 4> none{0, 0, 0, 0};
    HDC check = CreatePrinterDC(PageSettingsOf(1), nullptr, nullptr);
    if (!check) {
        // The engine tells it in the program's own error box, as the print command does.
        ShowErrorBox(owner, "No Printer Installed", 0, MB_OK | MB_ICONSTOP);
        return none;
    }
    DeleteDC(check);
    MeasureEngineMetrics(owner);
    const std::array<int32_t, 4> measured = Printer_Manager(print_manager_mode::Measure, 0, MeasureJob());
    if (measured[0] <= 0 || measured[1] <= 0) return none;

    PrintJobRecord job = MeasureJob();
    job.pagePainter = EnginePagePainter;
    job.pageSetup = EnginePageSetupCallback;
    job.pageOrder = Engine().page.pageOrder;
    job.firstPage = Engine().page.firstPage;
    job.page = EnginePageRect(measured);
    job.request = request;
    if (request) {
        namespace rq = print_request;
        job.contents = static_cast<const PrintContentsPainter*>(ResolveAddressToken(bytes::load_u32(request, rq::kPainter)));
        job.across = bytes::load_i32(request, rq::kPagesAcross);
        job.down = bytes::load_i32(request, rq::kPagesDown);
        job.contentsPage = SIZE{bytes::load_i32(request, rq::kPageWidth), bytes::load_i32(request, rq::kPageHeight)};
    }
    return Printer_Manager(mode, owner, job);
}

void SetPageSetupViewFlag(int32_t value) { Engine().pageSetupView = value; }

int32_t PageSetupViewFlag() { return Engine().pageSetupView; }
