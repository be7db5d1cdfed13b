// The table print job on the "PDF" printer (a table of three row pages with sub and grand totals,
// no printer, no table window, cancel) and the print preview of diagrams and tables: its buttons
// and page fields while paging, zoom, printing from the preview, and the size of its page bitmap.
#include "app/printing/diagram_print.h"
#include "app/printing/page_sets.h"
#include "app/printing/gantt_printing.h"
#include "app/printing/page_settings.h"
#include "app/printing/print_commands.h"
#include "app/printing/print_preview.h"
#include "app/printing/print_jobs.h"
#include "app/printing/table_printing.h"

#include "app/base/frame_state.h"
#include "app/documents/view_tables.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/beside_program.h"
#include "platform/testing/render_window.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/print.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// The table the fake table window shows: "Region" and "Amount", `rows` rows in regions of four
// (or all named `region`).
struct FakeTable {
    int32_t rows = 0;
    int32_t rowHeight = 30;
    int32_t columnWidth = 300;
    int32_t firstWidth = 0;  // the first column's width when not 0
    std::string region;
};
FakeTable g_table;

bool FakeReader(HWND, TableLayout* t) {
    constexpr int32_t kLength = 20;
    t->headingHeight = 30;
    t->rowHeight = g_table.rowHeight;
    const int32_t first = g_table.firstWidth ? g_table.firstWidth : g_table.columnWidth;
    t->columns = {{0, 0, 16, first, "Region"}, {1, 16, 4, g_table.columnWidth, "Amount"}};
    t->rowLength = kLength;
    t->rowCount = g_table.rows;
    t->rows.assign(static_cast<size_t>(g_table.rows) * kLength, ' ');
    for (int32_t i = 0; i < g_table.rows; ++i) {
        const std::string region = g_table.region.empty() ? "Reg" + std::string(1, static_cast<char>('A' + i / 4)) : g_table.region;
        std::memcpy(t->rows.data() + i * kLength, region.data(), std::min<size_t>(region.size(), 16));
        bytes::store_i32(t->rows.data(), static_cast<size_t>(i) * kLength + 16, 1);
    }
    t->rowFonts.assign(static_cast<size_t>(g_table.rows), 0);
    return true;
}

// The chart the fake Gantt source shows: each drawn slice writes its first cell and row.
struct FakeGantt {
    bool present = true;
    int32_t rows = 3;
    double span = 0;
    int32_t opened = 0, closed = 0;
    int32_t rangeAsked = 0;
    bool lines = false;  // draws a line at the top of each row instead of its text
};
FakeGantt g_gantt;
bool FakeGanttOpen(HWND, bool askRange, GanttPrintChart* chart) {
    if (!g_gantt.present) return false;
    ++g_gantt.opened;
    g_gantt.rangeAsked += askRange ? 1 : 0;
    chart->rows = g_gantt.rows;
    chart->bandsHeight = 40;
    chart->rowHeight = 30;
    chart->cellWidth = 100;
    chart->span = g_gantt.span;
    return true;
}
void FakeGanttDraw(HDC dc, const RECT& area, int32_t firstRow, int32_t cellOffset) {
    if (g_gantt.lines) {
        for (int32_t row = firstRow; row < g_gantt.rows; ++row) {
            const int32_t y = area.top + 40 + (row - firstRow) * 30;
            MoveToEx(dc, area.left, y, nullptr);
            LineTo(dc, area.right, y);
        }
        return;
    }
    const std::string text = "Slice " + std::to_string(cellOffset) + " row " + std::to_string(firstRow);
    TextOutA(dc, area.left + 10, area.top + 10, text.c_str(), static_cast<int>(text.size()));
}
void FakeGanttClose() { ++g_gantt.closed; }

// The diagram level the fake editor shows.
struct PreviewLevel {
    int32_t maxX = 0, maxY = 0;
    int32_t painted = 0;
};
PreviewLevel g_previewLevel;
void PreviewLevelExtent(int32_t* x, int32_t* y) {
    *x = g_previewLevel.maxX;
    *y = g_previewLevel.maxY;
}
// The first column of pages is black, the others stay white.
void PreviewLevelPaint(HDC dc, int32_t) {
    ++g_previewLevel.painted;
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    if (origin.x > 0) return;
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Rectangle(dc, -100000, -100000, 100000, 100000);
    SelectObject(dc, old);
}

// The colour at the middle of the shown page's bitmap.
COLORREF PageMiddle() {
    HBITMAP bitmap = PreviewPageBitmap();
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return CLR_INVALID;
    HDC memory = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const COLORREF colour = GetPixel(memory, info.bmWidth / 2, info.bmHeight / 2);
    SelectObject(memory, old);
    DeleteDC(memory);
    return colour & 0xFFFFFF;
}

LRESULT TestFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcA(w, 0, m, wp, lp); }
LRESULT TestChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefMDIChildProcA(w, m, wp, lp); }

class TablePrintTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        createOrganisation();
        WriteProfileStringA("procyra", "PrintFolder", output_.path().c_str());
        WNDCLASSA frame{};
        frame.lpfnWndProc = TestFrameProc;
        frame.lpszClassName = "TablePrintFrame";
        RegisterClassA(&frame);
        WNDCLASSA child{};
        child.lpfnWndProc = TestChildProc;
        child.cbWndExtra = 4;
        child.lpszClassName = "TablePrintView";
        RegisterClassA(&child);
        frame_ = CreateWindowExA(0, "TablePrintFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        client_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, frame_, 0, 0, &ccs);
        Frame().mdiClient = client_;
        g_table = FakeTable{};
        g_previewLevel = PreviewLevel{};
        SetDiagramPrintServices({PreviewLevelExtent, PreviewLevelPaint});
        SetTableLayoutReader(FakeReader);
        g_gantt = FakeGantt{};
        SetGanttPrintSource({FakeGanttOpen, FakeGanttDraw, FakeGanttClose});
        ResetPageSettings(0);
        PageSettings& c = PageSettingsOf(2);
        c.leftMargin = c.topMargin = c.rightMargin = c.bottomMargin = 0.5f;
        c.firstPage = 1;
        c.legendOn = 0;
        std::strcpy(c.footer, "Page No &P");
        PageSettings& s = PageSettingsOf(3);
        s.leftMargin = s.topMargin = s.rightMargin = s.bottomMargin = 0.5f;
        s.firstPage = 1;
        s.legendOn = 0;
        std::strcpy(s.footer, "Page No &P");
        PageSettings& d = PageSettingsOf(1);
        d.leftMargin = d.topMargin = d.rightMargin = d.bottomMargin = 0.5f;
        d.firstPage = 1;
    }
    // The diagram settings' page size in logical units on the PDF printer.
    std::pair<int32_t, int32_t> diagramPage() {
        const int32_t previous = SetPrintMode(1);
        HDC dc = CreatePrinterDC(PageSettingsOf(1), nullptr, nullptr);
        SetupPrintMetrics(dc);
        DeleteDC(dc);
        SetPrintMode(previous);
        const PageSettings& s = PageSettingsOf(1);
        return {(s.pageArea.right - s.pageArea.left) / s.scale, (s.pageArea.bottom - s.pageArea.top) / s.scale};
    }
    static bool enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != FALSE; }
    static std::string field(HWND d, int id) {
        char text[64] = {};
        GetDlgItemTextA(d, id, text, sizeof text);
        return text;
    }
    static void press(HWND d, int id) { SendMessageA(d, WM_COMMAND, static_cast<WPARAM>(id), 0); }
    // The chart settings' area on the PDF printer in screen units (the chart's and the table's
    // unit), and its rows per page for the fake chart.
    std::pair<int32_t, int32_t> chartArea() {
        const int32_t previous = SetPrintMode(2);
        HDC dc = CreatePrinterDC(PageSettingsOf(2), nullptr, nullptr);
        SetupPrintMetrics(dc);
        const RECT area = ScreenUnitArea(dc, PageSettingsOf(2).tableArea);
        DeleteDC(dc);
        SetPrintMode(previous);
        return {area.right - area.left, RowsPerPage(area, 40, 30, 1)};
    }
    void TearDown() override {
        SetGanttPrintSource({});
        DestroyWindow(frame_);
        Frame().mdiClient = 0;
        OrganisationFixture::TearDown();
    }
    HWND openTableWindow(uint8_t kind = 'T') {
        MDICREATESTRUCTA create{};
        create.szClass = "TablePrintView";
        create.szTitle = "Table";
        create.cx = create.cy = 300;
        HWND child = static_cast<HWND>(SendMessageA(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
        HGLOBAL record = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 74);
        auto* r = static_cast<uint8_t*>(GlobalLock(record));
        r[0] = kind;
        std::memcpy(r + 1, "0042", 4);
        bytes::store_u32(r, 5, static_cast<uint32_t>(child));
        GlobalUnlock(record);
        SetWindowLongA(child, 0, static_cast<LONG>(record));
        return child;
    }
    // The number of rows that fit one page of the table settings on the PDF printer.
    int32_t rowsPerPdfPage() {
        const int32_t previous = SetPrintMode(3);
        HDC dc = CreatePrinterDC(PageSettingsOf(3), nullptr, nullptr);
        SetupPrintMetrics(dc);
        const RECT area = ScreenUnitArea(dc, PageSettingsOf(3).tableArea);
        DeleteDC(dc);
        SetPrintMode(previous);
        return RowsPerPage(area, 30, g_table.rowHeight, 1);
    }
    PrintDialogAnswer pdf() {
        PrintDialogAnswer a;
        a.choice.printer = "PDF";
        a.choice.orientation = 2;
        a.range = PD_ALLPAGES;
        return a;
    }
    static std::string run(const std::string& command) {
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return out;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
        return out;
    }
    // The text of each page of the PDF (pdftotext separates pages by form feeds).
    std::vector<std::string> pdfPages(const std::string& file) const {
        const std::string text = run("pdftotext -layout '" + output_.file(file) + "' - 2>/dev/null");
        std::vector<std::string> pages;
        size_t start = 0;
        for (size_t at = text.find('\f'); at != std::string::npos; at = text.find('\f', start)) {
            pages.push_back(text.substr(start, at - start));
            start = at + 1;
        }
        return pages;
    }
    // Page 1 of the PDF rendered at 600 dpi in grey: its width, height and bytes (a byte per pixel).
    struct Render {
        int32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        bool dark(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] < 128; }
        bool darkRow(int32_t y) const {
            for (int32_t x = 0; x < width; ++x)
                if (dark(x, y)) return true;
            return false;
        }
        // The first run of rows holding dark pixels from the top (or the bottom): its first and last
        // row from the top; {-1, -1} on a blank page.
        std::pair<int32_t, int32_t> inkRun(bool fromBottom) const {
            int32_t start = -1, end = -1;
            const int32_t step = fromBottom ? -1 : 1;
            for (int32_t y = fromBottom ? height - 1 : 0; y >= 0 && y < height && (start < 0 || end == y - step); y += step) {
                if (!darkRow(y)) continue;
                if (start < 0) start = y;
                end = y;
            }
            return fromBottom ? std::pair<int32_t, int32_t>{end, start} : std::pair<int32_t, int32_t>{start, end};
        }
    };
    Render renderFirstPage(const std::string& file) const {
        Render r;
        const std::string base = output_.file("render");
        run("pdftoppm -r 600 -gray -f 1 -l 1 -singlefile '" + output_.file(file) + "' '" + base + "' 2>/dev/null");
        FILE* in = std::fopen((base + ".pgm").c_str(), "rb");
        if (!in) return r;
        int maxValue = 0;
        if (std::fscanf(in, "P5 %d %d %d", &r.width, &r.height, &maxValue) == 3 && maxValue == 255 && std::fgetc(in) != EOF) {
            r.pixels.resize(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
            if (std::fread(r.pixels.data(), 1, r.pixels.size(), in) != r.pixels.size()) r.pixels.clear();
        }
        std::fclose(in);
        if (r.pixels.empty()) r.width = r.height = 0;
        return r;
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    static std::vector<uint8_t> totalsBlock() {
        TotalsSpec s;
        s.breaks[0] = 0;
        s.breakCount = 1;
        s.data[0] = 1;
        s.dataCount = 1;
        s.grandTotal = true;
        s.titleForTotals = true;
        s.repeatFields = true;
        std::vector<uint8_t> block(71);
        EncodeTotalsSpec(s, block.data());
        return block;
    }

    TempFolder output_;
    HWND frame_ = 0, client_ = 0;
};

TEST_F(TablePrintTest, ThreeRowPagesWithTotals_ShowSubTotalsAndTheGrandTotalOnceOnTheLastPage) {
    const int32_t r = rowsPerPdfPage();
    ASSERT_GT(r, 4);
    // Rows for two full pages and a part of the third, counting the sub total lines (one per four
    // rows) and the grand total.
    g_table.rows = ((2 * r + 2) / 5) * 4;
    openTableWindow();
    presenter_->answerPrint(pdf());
    const std::vector<uint8_t> block = totalsBlock();
    EXPECT_EQ(PrintTableWindow(0, block.data()), 0);
    const std::vector<std::string> pages = pdfPages("Table.pdf");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(count(pages[0], "Grand Total"), 0);
    EXPECT_EQ(count(pages[1], "Grand Total"), 0);
    EXPECT_EQ(count(pages[2], "Grand Total"), 1);
    int subTotals = 0;
    for (const std::string& p : pages) subTotals += count(p, "Sub Total");
    EXPECT_EQ(subTotals, g_table.rows / 4);
    EXPECT_NE(pages[2].find(std::to_string(g_table.rows)), std::string::npos);  // the grand total of ones
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_NE(pages[i].find("Page No " + std::to_string(i + 1)), std::string::npos);
        EXPECT_NE(pages[i].find("Region"), std::string::npos);  // the heading on every page
    }
    ASSERT_EQ(presenter_->printRequests().size(), 1u);
    EXPECT_EQ(presenter_->printRequests()[0].minPage, 1);
    EXPECT_EQ(presenter_->printRequests()[0].maxPage, 1001);
    EXPECT_EQ(LastTotalsSpec().dataCount, 1);
}

TEST_F(TablePrintTest, NoPrinter_ShowsTheMessageAndPrintsNothing) {
    openTableWindow();
    WriteProfileStringA("windows", "device", "Office Laser,winspool");
    EXPECT_EQ(PrintTableWindow(0, nullptr), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "No Printer Installed");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Printer Error");
    EXPECT_TRUE(presenter_->printRequests().empty());
}

TEST_F(TablePrintTest, NoTableWindowOrCancel_PrintNothing) {
    g_table.rows = 3;
    EXPECT_EQ(PrintTableWindow(0, nullptr), 0);  // no window: nothing to print
    EXPECT_TRUE(presenter_->printRequests().empty());
    openTableWindow('C');
    EXPECT_EQ(PrintTableWindow(0, nullptr), 0);  // a chart alone is no table
    EXPECT_TRUE(presenter_->printRequests().empty());
    openTableWindow();
    EXPECT_EQ(PrintTableWindow(0, nullptr), 1);  // no answer queued: cancelled
    EXPECT_EQ(presenter_->printRequests().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(output_.file("Table.pdf")));
}

namespace pp = print_preview;

TEST_F(TablePrintTest, PreviewOfAOnePageDiagram_DisablesAllFourNavigationButtons) {
    g_previewLevel.maxX = g_previewLevel.maxY = 50;
    openTableWindow(1);
    bool opened = false;
    presenter_->onDialog("PREVIEW", [&](HWND d) {
        opened = true;
        for (int id : {pp::kPrevious, pp::kNext, pp::kUp, pp::kDown}) EXPECT_FALSE(enabled(d, id)) << id;
        EXPECT_EQ(field(d, pp::kPageField), "1");
        EXPECT_EQ(field(d, pp::kLastPageField), "1");
        EXPECT_EQ(PreviewDialog(), d);
        press(d, IDCANCEL);
    });
    PreviewActiveWindow();
    EXPECT_TRUE(opened);
    EXPECT_GT(g_previewLevel.painted, 0);
    EXPECT_EQ(PreviewDialog(), 0u);
    EXPECT_TRUE(presenter_->boxes().empty());
}

// A diagram of 12 x 5 pages: every page can be reached, the last one numbered 60.
TEST_F(TablePrintTest, PreviewOfSixtyPages_ReachesTheLastPageInTheSettingsOrder) {
    const auto [pw, ph] = diagramPage();
    ASSERT_GT(pw, 0);
    g_previewLevel.maxX = 12 * pw - 1;
    g_previewLevel.maxY = 5 * ph - 1;
    openTableWindow(1);
    presenter_->onDialog("PREVIEW", [&](HWND d) {
        EXPECT_EQ(field(d, pp::kLastPageField), "60");
        EXPECT_EQ(PageMiddle(), RGB(0, 0, 0));  // the first column's page
        EXPECT_FALSE(enabled(d, pp::kPrevious));
        EXPECT_FALSE(enabled(d, pp::kUp));
        press(d, pp::kDown);
        EXPECT_EQ(field(d, pp::kPageField), "2");  // "Down, Then Over": the page below is 2
        EXPECT_TRUE(enabled(d, pp::kUp));
        for (int i = 0; i < 11; ++i) press(d, pp::kNext);
        for (int i = 0; i < 3; ++i) press(d, pp::kDown);
        EXPECT_EQ(field(d, pp::kPageField), "60");
        EXPECT_EQ(PageMiddle(), RGB(255, 255, 255));  // the page shown is the last one's
        EXPECT_FALSE(enabled(d, pp::kNext));
        EXPECT_FALSE(enabled(d, pp::kDown));
        EXPECT_TRUE(enabled(d, pp::kPrevious));
        press(d, pp::kPrevious);
        EXPECT_EQ(field(d, pp::kPageField), "55");
        press(d, IDCANCEL);
    });
    PreviewActiveWindow();
}

TEST_F(TablePrintTest, PreviewOfATable_ShowsThePrintedNumberInThePageOrder) {
    const int32_t r = rowsPerPdfPage();
    ASSERT_GT(r, 1);
    g_table.rows = 2 * r + 1;  // three row pages
    g_table.columnWidth = 5000;  // a column page each
    struct Case { uint8_t order; const char* afterNext; const char* afterDown; };
    for (const Case& c : {Case{0, "4", "5"}, Case{1, "2", "4"}}) {
        PageSettingsOf(3).pageOrder = c.order;
        openTableWindow();
        presenter_->onDialog("PREVIEW", [&](HWND d) {
            EXPECT_EQ(field(d, pp::kPageField), "1");
            EXPECT_EQ(field(d, pp::kLastPageField), "6");
            EXPECT_TRUE(enabled(d, pp::kNext));
            EXPECT_TRUE(enabled(d, pp::kDown));
            press(d, pp::kNext);
            EXPECT_EQ(field(d, pp::kPageField), c.afterNext);
            press(d, pp::kDown);
            EXPECT_EQ(field(d, pp::kPageField), c.afterDown);
            press(d, IDCANCEL);
        });
        const uint8_t block[71] = {};
        EXPECT_EQ(OpenPrintPreview(block), 0);
    }
}

TEST_F(TablePrintTest, PreviewZoomAndPrint_TogglesTheLabelAndPrintsWhileTheDialogStays) {
    g_previewLevel.maxX = g_previewLevel.maxY = 50;
    openTableWindow(1);
    presenter_->answerPrint(pdf());
    presenter_->onDialog("PREVIEW", [&](HWND d) {
        press(d, pp::kZoom);
        EXPECT_EQ(field(d, pp::kZoom), "Minimize");
        press(d, pp::kZoom);
        EXPECT_EQ(field(d, pp::kZoom), "Maximize");
        press(d, pp::kPrint);
        EXPECT_TRUE(IsWindow(d));
        EXPECT_EQ(PreviewDialog(), d);
        press(d, IDCANCEL);
    });
    PreviewActiveWindow();
    EXPECT_TRUE(std::filesystem::exists(output_.file("Block Diagram.pdf")));
}

TEST_F(TablePrintTest, PreviewWithoutPrinter_SaysNoPrinterInstalledAndOpensNothing) {
    openTableWindow(1);
    WriteProfileStringA("windows", "device", "Office Laser,winspool");
    bool opened = false;
    presenter_->onDialog("PREVIEW", [&](HWND d) {
        opened = true;
        press(d, IDCANCEL);
    });
    PreviewActiveWindow();
    EXPECT_FALSE(opened);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "No Printer Installed");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Printer Error");
}

TEST(PreviewBitmap, PaperScaledToTheAreaAndDoubledWithinLimits) {
    struct Case { int32_t pw, ph; SIZE available; bool doubled; SIZE size; };
    const Case cases[] = {
        {28000, 19000, {1400, 900}, false, {1400, 950}},     // landscape: to the available width
        {28000, 19000, {1400, 900}, true, {2800, 1900}},
        {29700, 21000, {1420, 900}, false, {1420, 985}},     // larger than 28400 x 19700: replaced
        {100, -5, {1420, 900}, false, {1420, 985}},          // negative: replaced
        {19000, 28000, {1400, 1400}, false, {950, 1400}},    // portrait: to the available height
        {28000, 19000, {40000, 17000}, true, {40000, 17000}},  // doubled sides above 32000 keep the area
        {28000, 19000, {30000, 30000}, false, {28000, 19000}},
        {19000, 28000, {30000, 30000}, true, {30000, 30000}},  // portrait, both sides above 16000
        {19000, 28000, {30000, 15000}, true, {20356, 30000}},
    };
    for (const Case& c : cases) {
        const SIZE s = PreviewBitmapSize(c.pw, c.ph, c.available, c.doubled);
        EXPECT_EQ(s.cx, c.size.cx) << c.pw << "x" << c.ph << " in " << c.available.cx << "x" << c.available.cy;
        EXPECT_EQ(s.cy, c.size.cy) << c.pw << "x" << c.ph;
    }
}

TEST_F(TablePrintTest, PrintCommand_OnAnActiveTableWindow_PrintsTheTableWithoutTotals) {
    g_table.rows = 3;
    openTableWindow();
    presenter_->answerPrint(pdf());
    PrintActiveWindow();
    const std::vector<std::string> pages = pdfPages("Table.pdf");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("RegA"), std::string::npos);
    EXPECT_EQ(pages[0].find("Total"), std::string::npos);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(TablePrintTest, RowsHigherThanThePage_PrintNothingAndLeaveNoFile) {
    g_table.rows = 3;
    g_table.rowHeight = 100000;
    openTableWindow();
    presenter_->answerPrint(pdf());
    EXPECT_EQ(PrintTableWindow(0, nullptr), 1);
    EXPECT_FALSE(std::filesystem::exists(output_.file("Table.pdf")));
    EXPECT_EQ(PrintProgressDialog(), 0u);
}

TEST_F(TablePrintTest, PreviewSetup_RunsPageSetupAndBuildsThePagesAgain) {
    g_previewLevel.maxX = g_previewLevel.maxY = 50;
    openTableWindow(1);
    int setups = 0;
    presenter_->onDialog("PAGESETUP", [&](HWND d) {
        ++setups;
        press(d, IDCANCEL);
    });
    presenter_->onDialog("PREVIEW", [&](HWND d) {
        const int32_t before = g_previewLevel.painted;
        press(d, pp::kSetup);
        EXPECT_EQ(setups, 1);
        EXPECT_TRUE(IsWindow(d));
        EXPECT_GT(g_previewLevel.painted, before);
        EXPECT_NE(PreviewPageBitmap(), 0u);
        press(d, IDCANCEL);
    });
    PreviewActiveWindow();
}

TEST_F(TablePrintTest, GanttOfTwoTableColumnPagesAndThreeSlices_PrintsFivePagesPerRowPageInTheSettingsOrder) {
    const auto [width, rowsPerPage] = chartArea();
    ASSERT_GT(rowsPerPage, 1);
    // Two table columns of more than half the area: one per column page; the second leaves F cells
    // of 100 beside it, a full page holds U.
    g_table.columnWidth = width * 3 / 5;
    const int32_t u = width / 100, f = (width - g_table.columnWidth) / 100;
    ASSERT_LT(f, u);
    g_gantt.span = f + 2 * u + 1;
    g_gantt.rows = g_table.rows = rowsPerPage + 1;  // two row pages
    openTableWindow('B');
    presenter_->answerPrint(pdf());
    EXPECT_EQ(PrintGanttWindow(0, nullptr, false), 0);
    const std::vector<std::string> pages = pdfPages("Table.pdf");
    ASSERT_EQ(pages.size(), 10u);
    const std::string second = " row " + std::to_string(rowsPerPage);
    // "Down, Then Over": both row pages of each position before the next position.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"", true}, {"", false}, {"Slice 0 row 0", true}, {"Slice 0" + second, false},
        {"Slice " + std::to_string(f) + " row 0", true}, {"Slice " + std::to_string(f) + second, false},
        {"Slice " + std::to_string(f + u) + " row 0", true}, {"Slice " + std::to_string(f + u) + second, false},
        {"Slice " + std::to_string(f + 2 * u) + " row 0", true}, {"Slice " + std::to_string(f + 2 * u) + second, false},
    };
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_NE(pages[i].find("Page No " + std::to_string(i + 1)), std::string::npos);
        if (expected[i].first.empty()) EXPECT_EQ(count(pages[i], "Slice"), 0);
        else EXPECT_EQ(count(pages[i], expected[i].first), 1);
        EXPECT_EQ(count(pages[i], "Slice"), expected[i].first.empty() ? 0 : 1);
    }
    // The table part: its first column on position 1, its second beside the chart's narrow piece.
    EXPECT_NE(pages[0].find("Region"), std::string::npos);
    EXPECT_NE(pages[2].find("Amount"), std::string::npos);
    EXPECT_EQ(g_gantt.opened, 1);
    EXPECT_EQ(g_gantt.rangeAsked, 1);
    EXPECT_EQ(g_gantt.closed, 1);
}

TEST_F(TablePrintTest, GanttAcrossThenDown_AndAChartWithoutTable_PrintsOnlySlices) {
    const auto [width, rowsPerPage] = chartArea();
    const int32_t u = width / 100;
    g_gantt.span = 2 * u;  // two full slices, no table part
    g_gantt.rows = 2;
    PageSettingsOf(2).pageOrder = 1;
    openTableWindow('C');
    presenter_->answerPrint(pdf());
    EXPECT_EQ(PrintGanttWindow(0, nullptr, false), 0);
    const std::vector<std::string> pages = pdfPages("Table.pdf");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(count(pages[0], "Slice 0 row 0"), 1);
    EXPECT_EQ(count(pages[1], "Slice " + std::to_string(u) + " row 0"), 1);
    EXPECT_EQ(count(pages[0], "Region"), 0);
}

TEST_F(TablePrintTest, GanttPrint_NoChartOrNoPrinter_PrintsNothing) {
    openTableWindow('C');
    g_gantt.present = false;  // no chart pane, or the range cancelled
    EXPECT_EQ(PrintGanttWindow(0, nullptr, false), 1);
    EXPECT_TRUE(presenter_->printRequests().empty());
    EXPECT_FALSE(std::filesystem::exists(output_.file("Table.pdf")));
    g_gantt.present = true;
    WriteProfileStringA("windows", "device", "Office Laser,winspool");
    EXPECT_EQ(PrintGanttWindow(0, nullptr, false), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "No Printer Installed");
    EXPECT_EQ(g_gantt.opened, 0);
}

// A Gantt chart view without rows, with or without its table part: the job says there is nothing to
// print and opens no print dialog; what it opened of the chart is closed again.
TEST_F(TablePrintTest, AGanttWithoutRows_SaysSoAndOpensNoPrintDialog) {
    for (const char kind : {'B', 'C'}) {
        SCOPED_TRACE(kind);
        g_gantt = FakeGantt{};
        g_gantt.rows = g_table.rows = 0;
        g_gantt.span = 3;
        presenter_->clear();
        openTableWindow(kind);
        EXPECT_EQ(PrintGanttWindow(0, nullptr, false), 0);
        EXPECT_TRUE(presenter_->printRequests().empty());
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(121));
        EXPECT_FALSE(std::filesystem::exists(output_.file("Table.pdf")));
        EXPECT_EQ(g_gantt.closed, g_gantt.opened);
    }
}

TEST_F(TablePrintTest, PreviewOfAGantt_PagesThroughTableAndSlicesAndDown) {
    const auto [width, rowsPerPage] = chartArea();
    g_table.columnWidth = width * 3 / 5;
    const int32_t u = width / 100, f = (width - g_table.columnWidth) / 100;
    g_gantt.span = f + u;  // one full slice after the narrow piece
    g_gantt.rows = g_table.rows = rowsPerPage + 1;
    openTableWindow('B');
    std::vector<std::string> seen;
    presenter_->onDialog("PREVIEW", [&](HWND d) {
        auto state = [&] {
            seen.push_back(field(d, 103) + "/" + field(d, 104) + (enabled(d, 113) ? " <" : "") +
                           (enabled(d, 112) ? " >" : "") + (enabled(d, 114) ? " U" : "") + (enabled(d, 115) ? " D" : ""));
        };
        state();
        for (int i = 0; i < 3; ++i) {
            press(d, 112);
            state();
        }
        press(d, 115);
        state();
        press(d, IDCANCEL);
    });
    EXPECT_EQ(OpenPrintPreview(nullptr), 0);
    // Three positions per row page (two table column pages, one slice), two row pages: 6 pages.
    const std::vector<std::string> expected = {"1/6 > D", "3/6 < > D", "5/6 < D", "5/6 < D", "6/6 < U"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(g_gantt.opened, 1);
    EXPECT_EQ(g_gantt.closed, 1);
    EXPECT_EQ(g_gantt.rangeAsked, 0);  // the preview shows the chart's own dates
}

// Fonts and table columns are chosen on the screen; on paper they keep their size whatever the
// printer's resolution and the page scale: a 20-point header is 20 points high and a table of two
// 3-inch columns is 6 inches wide on a 600-dpi page at scale 3.
TEST_F(TablePrintTest, PrintedSizesFollowThePrintersResolution_AHeaderKeepsItsPointsAndATableItsInches) {
    HDC screen = GetDC(0);
    const int32_t screenDpiX = GetDeviceCaps(screen, LOGPIXELSX), screenDpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(0, screen);
    ASSERT_GT(screenDpiY, 0);
    // The font records (table 43) live in a copy of the view file.
    const std::string views = orgFolder() + "viewfils.dat";
    std::filesystem::copy_file(BesideTestProgram("viewfils.dat"), views);
    SetViewFilePath(views);
    ASSERT_EQ(LoadViewTables(), 0);
    struct Views {
        ~Views() {
            CloseViewTables();
            SetViewFilePath("");
        }
    } closeViews;
    LOGFONTA font{};
    font.lfHeight = -(20 * screenDpiY + 36) / 72;
    font.lfWeight = 400;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    const int32_t fontId = AddFontRecord(font, RGB(0, 0, 0));
    ASSERT_NE(fontId, 0);
    PageSettings& s = PageSettingsOf(3);
    s.scale = 3;
    s.border = 0;
    s.footerOn = 0;
    s.headerOn = 1;
    std::strcpy(s.header, "HHHH");
    s.headerFonts[0] = fontId;
    g_table.rows = 2;
    g_table.columnWidth = 3 * screenDpiX;
    openTableWindow();
    presenter_->answerPrint(pdf());
    ASSERT_EQ(PrintTableWindow(0, nullptr), 0);
    const Render page = renderFirstPage("Table.pdf");
    ASSERT_GT(page.height, 0) << "the PDF's first page was not rendered";
    // The header's glyphs: the first run of rows from the top that hold dark pixels. An "H" stands
    // 0.73 em high in DejaVu Sans: 20 points are 167 pixels at 600 dpi, its capital 121.
    const auto [first, last] = page.inkRun(false);
    ASSERT_GE(first, 0) << "nothing printed";
    EXPECT_NEAR(last - first + 1, 121, 12) << "the header's capital height in pixels at 600 dpi";
    // The table's width: the longest run of dark pixels in a row (the line under its heading).
    int32_t longest = 0;
    for (int32_t y = last + 1; y < page.height; ++y) {
        int32_t run = 0;
        for (int32_t x = 0; x < page.width; ++x) {
            run = page.dark(x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_NEAR(longest, 3600, 40) << "the table's width in pixels at 600 dpi";
}

// On a page of a combined table and chart, each table row stands beside its bar: the heading is as
// high as the chart's two bands, the rows as high as the chart's, and both start at the same line.
TEST_F(TablePrintTest, GanttPage_TheTableRowsLineUpWithTheChartRows) {
    g_gantt.lines = true;
    g_gantt.rows = g_table.rows = 5;
    g_gantt.span = 3;
    g_table.columnWidth = 100;  // both columns and a piece of the chart on the first page
    PageSettings& c = PageSettingsOf(2);
    c.border = 0;
    c.headerOn = c.footerOn = 0;
    c.horizontalLines = 1;
    // The chart settings' area in device pixels of the PDF printer.
    const int32_t previous = SetPrintMode(2);
    HDC printer = CreatePrinterDC(c, nullptr, nullptr);
    ASSERT_EQ(SetupPrintMetrics(printer), 0);
    DeleteDC(printer);
    SetPrintMode(previous);
    const RECT area = c.tableArea;
    openTableWindow('B');
    presenter_->answerPrint(pdf());
    ASSERT_EQ(PrintGanttWindow(0, nullptr, false), 0);
    const Render page = renderFirstPage("Table.pdf");
    ASSERT_GT(page.height, 0) << "the PDF's first page was not rendered";
    // Rows of 600 dpi pixels where a line crosses the column x.
    auto linesAt = [&](int32_t x) {
        std::vector<int32_t> ys;
        for (int32_t y = 0; y < page.height; ++y)
            if (page.dark(x, y) && (y == 0 || !page.dark(x, y - 1))) ys.push_back(y);
        return ys;
    };
    const std::vector<int32_t> table = linesAt(area.left + 6);
    const std::vector<int32_t> chart = linesAt(area.left + (area.right - area.left) * 3 / 5);
    ASSERT_GE(chart.size(), 5u) << "the chart's row lines";
    ASSERT_GE(table.size(), 5u) << "the table's heading and row lines";
    // The chart's first line is the top of its first row, under the bands; the table's lines there
    // are the heading's foot and the rows' feet, each at a line of the chart.
    for (int32_t y : chart) {
        const bool beside = std::any_of(table.begin(), table.end(), [&](int32_t t) { return std::abs(t - y) <= 3; });
        EXPECT_TRUE(beside) << "no table line beside the chart's line at y " << y;
    }
}


// A text line without a font record prints in the system font at the size it has on the screen:
// "Page No 1", a fresh organisation's footer, on a 600-dpi page at scale 3.
TEST_F(TablePrintTest, AFooterWithoutAFontRecord_PrintsTheSystemFontAtItsScreenSize) {
    HDC screen = GetDC(0);
    const int32_t screenDpiY = GetDeviceCaps(screen, LOGPIXELSY);
    TEXTMETRICA tm{};
    HGDIOBJ old = SelectObject(screen, GetStockObject(SYSTEM_FONT));
    GetTextMetricsA(screen, &tm);
    SelectObject(screen, old);
    ReleaseDC(0, screen);
    ASSERT_GT(screenDpiY, 0);
    PageSettings& s = PageSettingsOf(3);
    s.scale = 3;
    s.border = 0;
    s.headerOn = 0;
    ASSERT_EQ(s.footerFont, 0);
    g_table.rows = 1;
    openTableWindow();
    presenter_->answerPrint(pdf());
    ASSERT_EQ(PrintTableWindow(0, nullptr), 0);
    const Render page = renderFirstPage("Table.pdf");
    ASSERT_GT(page.height, 0) << "the PDF's first page was not rendered";
    // The footer's ink: the first run of rows from the bottom that hold dark pixels, from the top
    // of its capitals to the foot of its "g".
    const auto [top, bottom] = page.inkRun(true);
    ASSERT_GE(bottom, 0) << "no footer printed";
    const int32_t cell = tm.tmHeight * 600 / screenDpiY;  // the font's line on the screen, in 600-dpi pixels
    EXPECT_GE(bottom - top + 1, cell / 2) << "the footer's height in pixels at 600 dpi";
    EXPECT_LE(bottom - top + 1, cell) << "the footer's height in pixels at 600 dpi";
}

// Cells without a font record print in the table's screen font at its screen size: a column the
// screen made just wide enough for "Receive order" shows it whole on paper, as on the screen.
TEST_F(TablePrintTest, CellsWithoutAFontRecord_PrintInTheTablesScreenFont_AndATextTheColumnFitsIsWhole) {
    HDC screen = GetDC(0);
    HGDIOBJ old = SelectObject(screen, GetStockObject(ANSI_VAR_FONT));
    SIZE size{};
    GetTextExtentPoint32A(screen, "Receive order", 13, &size);
    SelectObject(screen, old);
    ReleaseDC(0, screen);
    ASSERT_GT(size.cx, 0);
    g_table.rows = 2;
    g_table.region = "Receive order";
    g_table.firstWidth = size.cx + 4;  // the table window's own measure of the column
    PageSettingsOf(3).scale = 3;
    openTableWindow();
    presenter_->answerPrint(pdf());
    ASSERT_EQ(PrintTableWindow(0, nullptr), 0);
    const std::vector<std::string> pages = pdfPages("Table.pdf");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(count(pages[0], "Receive order"), 2) << pages[0];
    EXPECT_NE(pages[0].find("Region"), std::string::npos) << pages[0];
}

// A table view without rows has nothing to print: the user is told so, as the totals dialog tells
// it, and no print dialog opens.
TEST_F(TablePrintTest, ATableWithoutRows_SaysSoAndOpensNoPrintDialog) {
    g_table.rows = 0;
    openTableWindow();
    EXPECT_EQ(PrintTableWindow(0, nullptr), 0);
    EXPECT_TRUE(presenter_->printRequests().empty());
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(121));
    EXPECT_FALSE(std::filesystem::exists(output_.file("Table.pdf")));
}

// The page texts of a table page are expanded into the rooms of every page: a header of at most 199
// characters, a legend and a footer of at most 99.
TEST_F(TablePrintTest, PageTexts_AreCutToTheirRooms) {
    openTableWindow();
    PageSettings& s = PageSettingsOf(3);
    s.headerOn = s.footerOn = s.legendOn = 1;
    std::strcpy(s.header, std::string(300, 'h').c_str());
    std::strcpy(s.legend, std::string(250, 'g').c_str());
    std::strcpy(s.footer, std::string(250, 'f').c_str());
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 800, 1000);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    StartDrawingLog(dc);
    PaintTablePage(dc, 1, 800, 1000, 1, 0, false);
    const std::vector<DrawCall> calls = StopDrawingLog(dc);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    std::map<char, size_t> longest;
    for (const DrawCall& c : calls)
        if (!c.text.empty() && (c.text[0] == 'h' || c.text[0] == 'g' || c.text[0] == 'f'))
            longest[c.text[0]] = std::max(longest[c.text[0]], c.text.size());
    EXPECT_EQ(longest['h'], 199u);
    EXPECT_EQ(longest['g'], 99u);
    EXPECT_EQ(longest['f'], 99u);
}

// The chart settings' header goes on every page of a Gantt, beside the table part or on a chart
// slice alike, cut to the same room as a table page's: at most 199 characters.
TEST_F(TablePrintTest, GanttPageHeader_IsCutTo199Characters) {
    PageSettings& c = PageSettingsOf(2);
    c.headerOn = 1;
    std::strcpy(c.header, std::string(300, 'h').c_str());
    g_gantt.span = 3;
    for (const char kind : {'B', 'C'}) {
        SCOPED_TRACE(kind);
        openTableWindow(static_cast<uint8_t>(kind));
        const int32_t previous = SetPrintMode(2);
        HDC printer = CreatePrinterDC(c, nullptr, nullptr);
        ASSERT_EQ(SetupPrintMetrics(printer), 0);
        GanttPagePlan plan;
        ASSERT_TRUE(PlanGanttPages(printer, 0, false, DecodeTotalsSpec(nullptr), &plan));
        StartDrawingLog(printer);
        EXPECT_TRUE(PaintGanttPosition(printer, plan, 1, 1, GetDeviceCaps(printer, HORZRES), GetDeviceCaps(printer, VERTRES)));
        const std::vector<DrawCall> calls = StopDrawingLog(printer);
        CloseGanttPages();
        DeleteDC(printer);
        SetPrintMode(previous);
        size_t longest = 0;
        for (const DrawCall& call : calls)
            if (!call.text.empty() && call.text[0] == 'h') longest = std::max(longest, call.text.size());
        EXPECT_EQ(longest, 199u);
    }
}

}  // namespace
