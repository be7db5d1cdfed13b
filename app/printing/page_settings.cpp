// Page settings: the three instances with their defaults, the stored sets of table 53 and the page
// geometry for a printer. Only the diagram instance's geometry is computed here; the chart and
// table bands come with the chart and table printing.
#include "app/printing/page_settings.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/printing/print_commands.h"
#include "app/printing/window_printing.h"
#include "app/base/frame_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/memory.h"
#include "platform/win32/print.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kOptionTable = 53;
constexpr int32_t kKindAndSetField = 5;
constexpr int32_t kOptionRecordBytes = 109;
constexpr int32_t kChunkTextAt = 7;
constexpr int32_t kChunkDataAt = 9;
constexpr int32_t kChunkBytes = 100;
constexpr char kPageSetKind = '5';
constexpr int32_t kNoChunks = 16;
constexpr int32_t kFontTable = 43;
constexpr int32_t kFontRecordBytes = 68;
constexpr int32_t kDefaultMargin = 50;
constexpr int32_t kDiagramsSet = 997;
// The view record of table, chart and general-purpose windows (window long 0).
constexpr int32_t kViewRecordBytes = 74;
constexpr int32_t kViewNumberDigits = 4;
constexpr int32_t kViewInnerWindowAt = 5;

// The diagram settings' default header font: Arial 14 pixels high.
LOGFONTA DefaultHeaderFont() {
    LOGFONTA f{};
    f.lfHeight = -14;
    f.lfWeight = 400;
    f.lfOutPrecision = 3;
    f.lfClipPrecision = 2;
    f.lfQuality = 1;
    f.lfPitchAndFamily = 1;
    std::strncpy(f.lfFaceName, "Arial", sizeof f.lfFaceName - 1);
    return f;
}

struct PageSettingsState {
    int32_t printMode = 0;
    PageSettings diagram, chart, table;
    LOGFONTA legendFallback = DefaultHeaderFont();
};

PageSettingsState& PageState() {
    static PageSettingsState state;
    return state;
}

const win32::ResetRegistration kResetPageSettings([] { PageState() = PageSettingsState{}; });

// Cut to room - 1 characters, the rest of the room zero-filled.
void CopyText(char* to, size_t room, const char* from) {
    bytes::store_text(to, 0, room, std::string_view(from, strnlen(from, room - 1)));
}

// The defaults shared by every instance.
void PutCommonDefaults(PageSettings* s) {
    *s = PageSettings{};
    s->leftMargin = s->topMargin = s->rightMargin = s->bottomMargin = kDefaultMargin;
    s->printGrid = 0;
    s->scale = 3;
    s->orientation = 2;
    CopyText(s->legend, sizeof s->legend, "Done By :\r\nDate :");
    // "&P" is the page number: without it the footer would say "Page No" and no number.
    CopyText(s->footer, sizeof s->footer, "Page No &P");
    s->border = s->headerOn = s->legendOn = s->footerOn = 1;
    // Unset, the pages would be numbered from 0 ("Page 0 of 0" for a single page).
    s->firstPage = 1;
}

// The line breaks of a text from its second character on.
int32_t LineBreaksAfterFirst(const char* text) {
    int32_t breaks = 0;
    if (text[0] == '\0') return 0;
    for (const char* p = text + 1; *p != '\0'; ++p)
        if (*p == '\n') ++breaks;
    return breaks;
}

float MarginInPixels(float margin, int32_t pixelsPerInch) {
    return margin <= 1.0f ? margin * static_cast<float>(pixelsPerInch) : margin;
}

// The font of line `line` (from 0) of a text with three font slots: lines past the third keep the
// third's font.
int32_t LineFont(const int32_t* fonts, int32_t line) { return fonts[line < 2 ? line : 2]; }

// The bands of a page: what the header takes from the top of the area, what the footer and legend
// take from its bottom (device pixels, times the scale), for the lines the texts have.
int32_t HeaderTakes(HDC dc, const PageSettings& s) {
    int32_t taken = 0;
    const int32_t lines = 1 + LineBreaksAfterFirst(s.header);
    for (int32_t i = 0; i < lines; ++i) taken += s.scale * (PageLineHeight(dc, LineFont(s.headerFonts, i)) + 4);
    return taken;
}

int32_t LegendTakes(HDC dc, const PageSettings& s) {
    const int32_t breaks = LineBreaksAfterFirst(s.legend);
    int32_t height = 0;
    for (int32_t i = 0; i <= breaks; ++i) height += s.scale * (PageLineHeight(dc, LineFont(s.legendFonts, i)) + 4);
    // Room for three lines, however few the legend has.
    if (std::strlen(s.legend) < 2 || breaks == 0) height *= 3;
    else if (breaks == 1) height = height * 3 / 2;
    return height;
}

}  // namespace

int32_t ScreenDpi(bool vertical) {
    HDC screen = GetDC(0);
    const int32_t dpi = screen ? GetDeviceCaps(screen, vertical ? LOGPIXELSY : LOGPIXELSX) : 0;
    if (screen) ReleaseDC(0, screen);
    return dpi > 0 ? dpi : 96;
}

int32_t ScreenToPageUnits(HDC dc, int32_t pixels, bool vertical) {
    const int axis = vertical ? LOGPIXELSY : LOGPIXELSX;
    const int64_t screenDpi = ScreenDpi(vertical);
    const int64_t deviceDpi = GetDeviceCaps(dc, axis);
    SIZE window{1, 1}, viewport{1, 1};
    const int mode = GetMapMode(dc);
    if (mode == MM_ANISOTROPIC || mode == MM_ISOTROPIC) {
        GetWindowExtEx(dc, &window);
        GetViewportExtEx(dc, &viewport);
    }
    const int64_t logical = vertical ? window.cy : window.cx, device = vertical ? viewport.cy : viewport.cx;
    if (screenDpi <= 0 || deviceDpi <= 0 || logical == 0 || device == 0) return pixels;
    const int64_t num = static_cast<int64_t>(pixels) * deviceDpi * (logical < 0 ? -logical : logical);
    const int64_t den = screenDpi * (device < 0 ? -device : device);
    return static_cast<int32_t>((num >= 0 ? num + den / 2 : num - den / 2) / den);
}

HFONT CreatePageFont(HDC dc, const LOGFONTA& font) {
    LOGFONTA page = font;
    page.lfHeight = ScreenToPageUnits(dc, font.lfHeight, true);
    page.lfWidth = ScreenToPageUnits(dc, font.lfWidth, false);
    return CreateFontIndirectA(&page);
}

HFONT CreateStockPageFont(HDC dc, int stock) {
    LOGFONTA font{};
    if (!GetObjectA(GetStockObject(stock), sizeof font, &font)) return 0;
    return CreatePageFont(dc, font);
}

int32_t PageLineHeight(HDC dc, int32_t fontId) {
    LOGFONTA font{};
    const bool recorded = ReadFontRecord(fontId, &font);
    // Measured in the page's own units: one logical unit is `scale` device pixels there.
    const int32_t scale = std::max<int32_t>(PageSettingsOf(PrintMode()).scale, 1);
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, scale, scale, nullptr);
    HFONT made = recorded ? CreatePageFont(dc, font) : CreateStockPageFont(dc, SYSTEM_FONT);
    HGDIOBJ old = SelectObject(dc, made);
    int32_t height = 0;
    if (recorded) {
        SIZE size{};
        GetTextExtentPoint32A(dc, "HAL", 3, &size);
        height = size.cy;
    } else {
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        height = 2 * (metrics.tmHeight + metrics.tmExternalLeading);
    }
    SelectObject(dc, old);
    if (made) DeleteObject(made);
    RestoreDC(dc, saved);
    return height;
}

bool ReadFontRecord(int32_t id, LOGFONTA* font, COLORREF* colour) {
    if (id == 0) return false;
    const int32_t lock = LockRepoTable(kFontTable, 0);
    if (lock == repo_lock::Failed) return false;
    RepoReply found = RunRepoRequest(repo_op::FindAll, kFontTable, 0, 0, &id);
    ReleaseRepoTable(lock, kFontTable, 0);
    bool read = false;
    if (found.status == 0 && found.block) {
        if (const auto* r = static_cast<const uint8_t*>(GlobalLock(found.block))) {
            if (GlobalSize(found.block) >= static_cast<size_t>(kFontRecordBytes)) {
                *font = LogFontFromBytes(r + 8);
                if (colour) *colour = static_cast<COLORREF>(bytes::load_u32(r, 4));
                read = true;
            }
            GlobalUnlock(found.block);
        }
    }
    if (found.block) GlobalFree(found.block);
    return read;
}

const LOGFONTA& LegendFallbackFont() { return PageState().legendFallback; }

int32_t PrintMode() { return PageState().printMode; }

int32_t SetPrintMode(int32_t mode) { return std::exchange(PageState().printMode, mode); }

PageSettings& PageSettingsOf(int32_t mode) {
    if (mode == 2) return PageState().chart;
    if (mode == 3) return PageState().table;
    return PageState().diagram;
}

namespace {

// The header text of a diagram: the name of its process.
void PutProcessNameHeader(PageSettings* s, int32_t processId) {
    uint8_t header[kProcessHeaderSize] = {};
    if (processId != 0 && ReadProcessHeader(processId, header) == 0) {
        const std::string name = records::RecordView(header, records::process_header::size).get(records::process_header::name);
        CopyText(s->header, sizeof s->header, name.c_str());
    }
}

}  // namespace

void ResetPageSettings(HWND view) {
    PageSettingsState& s = PageState();
    PutCommonDefaults(&s.diagram);
    PutProcessNameHeader(&s.diagram, view ? static_cast<int32_t>(GetWindowLongA(view, 0)) : 0);
    s.legendFallback = DefaultHeaderFont();
    s.chart = s.diagram;
    s.chart.orientation = 2;
    s.chart.printGrid = 0;
    s.chart.scale = 3;
    PutCommonDefaults(&s.table);
}

int32_t PageSetNumberOfKind(int32_t kind) {
    switch (kind) {
    case 1: return 999;
    case 2: return 998;
    case 14: return 996;
    case 15: return 995;
    case 16: return 994;
    case 17: return 993;
    default: return kDiagramsSet;
    }
}

// The view record a window keeps in window long 0 (74 bytes), else null.
HGLOBAL ViewRecordOf(HWND window) {
    auto record = static_cast<HGLOBAL>(GetWindowLongA(window, 0));
    return record && GlobalSize(record) == static_cast<size_t>(kViewRecordBytes) ? record : 0;
}

// A window with a view record that is the active child of its MDI client (a process window keeps
// its diagram and other views in an inner client of its own).
BOOL CALLBACK FindActiveInnerView(HWND window, LPARAM found) {
    if (!ViewRecordOf(window)) return TRUE;
    HWND client = GetParent(window);
    if (!client || static_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) != window) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

ActivePrintWindow ReadActivePrintWindow() {
    ActivePrintWindow active;
    HWND client = MdiClientWindow();
    if (!client || !IsWindow(client)) return active;
    HWND window = static_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
    if (!window || !IsWindow(window)) return active;
    if (!ViewRecordOf(window)) {
        HWND inner = 0;
        EnumChildWindows(window, FindActiveInnerView, reinterpret_cast<LPARAM>(&inner));
        window = inner;
    }
    return window ? ReadPrintWindow(window) : ActivePrintWindow{};
}

ActivePrintWindow ReadPrintWindow(HWND window) {
    ActivePrintWindow active;
    HGLOBAL record = window && IsWindow(window) ? ViewRecordOf(window) : 0;
    if (!record) return active;
    const auto* r = static_cast<const uint8_t*>(GlobalLock(record));
    if (!r) return active;
    active.window = window;
    active.kind = r[0];
    char digits[kViewNumberDigits + 1] = {};
    std::memcpy(digits, r + 1, kViewNumberDigits);
    active.viewNumber = std::atoi(digits);
    active.inner = static_cast<HWND>(bytes::load_u32(r, kViewInnerWindowAt));
    GlobalUnlock(record);
    return active;
}

static bool IsTableOrChartKind(uint8_t kind) { return kind == 'T' || kind == 'B' || kind == 'C'; }

int32_t ActivePageSetNumber() {
    const ActivePrintWindow active = ReadActivePrintWindow();
    if (active.window) return IsTableOrChartKind(active.kind) ? active.viewNumber : PageSetNumberOfKind(active.kind);
    // A diagram window outside the frame's views (a library's) says so by its flag.
    if (PageSetupViewFlag() != 0) return PageSetNumberOfKind(PageSetupViewFlag());
    return -1;
}

int32_t LoadPageSettings(int32_t setNumber, PageSettings* target) {
    uint8_t key[3] = {static_cast<uint8_t>(kPageSetKind), static_cast<uint8_t>(setNumber & 0xFF),
                      static_cast<uint8_t>((setNumber >> 8) & 0xFF)};
    const int32_t lock = LockRepoTable(kOptionTable, kKindAndSetField);
    if (lock == repo_lock::Failed) return kNoChunks;
    RepoReply found = RunRepoRequest(repo_op::FindAll, kOptionTable, 0, kKindAndSetField, key);
    ReleaseRepoTable(lock, kOptionTable, kKindAndSetField);
    std::vector<std::vector<uint8_t>> chunks;
    if (found.status == 0 && found.block) {
        if (const auto* r = static_cast<const uint8_t*>(GlobalLock(found.block))) {
            const size_t count = GlobalSize(found.block) / kOptionRecordBytes;
            for (size_t i = 0; i < count; ++i)
                chunks.emplace_back(r + i * kOptionRecordBytes, r + (i + 1) * kOptionRecordBytes);
            GlobalUnlock(found.block);
        }
    }
    const int32_t status = found.status;
    if (found.block) GlobalFree(found.block);
    if (status != 0 || chunks.empty()) return kNoChunks;
    std::stable_sort(chunks.begin(), chunks.end(), [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        return std::strncmp(reinterpret_cast<const char*>(a.data() + kChunkTextAt),
                            reinterpret_cast<const char*>(b.data() + kChunkTextAt), 2) < 0;
    });
    for (const std::vector<uint8_t>& chunk : chunks) {
        const uint8_t* d = chunk.data() + kChunkDataAt;
        char text[kChunkBytes + 1] = {};
        std::memcpy(text, d, kChunkBytes);
        switch (chunk[kChunkTextAt]) {
        case '0': {
            target->leftMargin = bytes::load_f32(d, 0);
            target->topMargin = bytes::load_f32(d, 4);
            target->rightMargin = bytes::load_f32(d, 8);
            target->bottomMargin = bytes::load_f32(d, 12);
            target->orientation = bytes::load_i32(d, 16);
            target->printGrid = d[20];
            const auto scale = static_cast<int8_t>(d[21]);
            target->scale = scale <= 0 || scale > 3 ? 3 : scale;
            target->firstPage = bytes::load_i32(d, 22);
            target->pageOrder = d[26];
            target->border = d[27];
            target->headerOn = d[28];
            target->legendOn = d[29];
            target->footerOn = d[30];
            target->centerHorizontally = d[31];
            target->centerVertically = d[32];
            target->horizontalLines = d[33];
            target->verticalLines = d[34];
            target->totalLines = d[35];
            for (int i = 0; i < 3; ++i) target->headerFonts[i] = bytes::load_i32(d, 36 + 4 * i);
            for (int i = 0; i < 3; ++i) target->legendFonts[i] = bytes::load_i32(d, 48 + 4 * i);
            target->footerFont = bytes::load_i32(d, 60);
            break;
        }
        case '1': CopyText(target->header, kChunkBytes + 1, text); break;
        case '2': CopyText(target->header + kChunkBytes, kChunkBytes + 1, text); break;
        case '3': CopyText(target->legend, kChunkBytes + 1, text); break;
        case '4': CopyText(target->footer, kChunkBytes + 1, text); break;
        default: break;
        }
    }
    return 0;
}

void ApplyWindowPageSetup() {
    const ActivePrintWindow active = ReadActivePrintWindow();
    if (active.window && active.kind == 'T') {
        LoadPageSettings(active.viewNumber, &PageState().table);
    } else if (active.window && (active.kind == 'B' || active.kind == 'C')) {
        LoadPageSettings(active.viewNumber, &PageState().chart);
    } else {
        const int32_t set = ActivePageSetNumber();
        // Without a stored set the defaults stand, headed by the diagram's own process rather than
        // the one whose view was set up last.
        if (LoadPageSettings(set < 0 ? kDiagramsSet : set, &PageState().diagram) == kNoChunks)
            PutProcessNameHeader(&PageState().diagram, CurrentProcessId());
    }
}

int32_t WriteBackOptionTable() {
    return RunRepoRequest(repo_op::WriteBack, kOptionTable, 0, 0, nullptr).status;
}

int32_t SetupPrintMetrics(HDC dc) {
    const int32_t mode = PrintMode();
    PageSettings& s = PageSettingsOf(mode);
    HDC made = dc ? 0 : CreatePrinterDC(s, nullptr, nullptr);
    HDC use = dc ? dc : made;
    if (!use) return 1;
    const int32_t xInch = GetDeviceCaps(use, LOGPIXELSX), yInch = GetDeviceCaps(use, LOGPIXELSY);
    s.leftMargin = MarginInPixels(s.leftMargin, xInch);
    s.rightMargin = MarginInPixels(s.rightMargin, xInch);
    s.topMargin = MarginInPixels(s.topMargin, yInch);
    s.bottomMargin = MarginInPixels(s.bottomMargin, yInch);
    SetMapMode(use, MM_ANISOTROPIC);
    s.pageWidth = GetDeviceCaps(use, HORZRES);
    s.pageHeight = GetDeviceCaps(use, VERTRES);
    const auto left = static_cast<LONG>(s.leftMargin), top = static_cast<LONG>(s.topMargin);
    const auto right = static_cast<LONG>(s.pageWidth - s.rightMargin);
    const auto bottom = static_cast<LONG>(s.pageHeight - s.bottomMargin);
    RECT area{left, top, right, bottom};
    if (s.headerOn) area.top += HeaderTakes(use, s);
    s.legendHeight = s.legendOn ? LegendTakes(use, s) : 0;
    if (mode == 2 || mode == 3) {
        s.headerBand = RECT{left, top, right, area.top};
        if (s.footerOn) {
            const int32_t footer = s.scale * (PageLineHeight(use, s.footerFont) + 2);
            s.footerBand = RECT{left, bottom - footer, right, bottom};
            area.bottom = s.footerBand.top;
        } else {
            s.footerBand = RECT{left, bottom, right, bottom};
        }
        s.legendBand = RECT{left, area.bottom - s.legendHeight, right, area.bottom};
        area.bottom -= s.legendHeight;
        s.tableArea = s.pageArea = area;
        if (mode == 2) {
            PageSettings& table = PageState().table;
            table.tableArea = table.pageArea = area;
            table.firstPage = s.firstPage;
            table.pageOrder = s.pageOrder;
            table.scale = s.scale;
            table.horizontalLines = s.horizontalLines;
            table.verticalLines = s.verticalLines;
        }
    } else {
        if (s.footerOn) area.bottom -= s.scale * (PageLineHeight(use, s.footerFont) + 4);
        area.bottom -= s.legendHeight;
        s.pageArea = area;
    }
    if (made) DeleteDC(made);
    return 0;
}
