// Chart windows driven offscreen: item colours, axis limits and value texts; the quick chart opening
// its "Chart Diagram" window; pie, column, line and area charts rendered to images and checked at
// chosen pixels; the embedded legend and the legend window; printing to the PDF printer.
#include "app/tables/windows/chart_window.h"

#include "app/base/org_values.h"
#include "app/printing/page_settings.h"
#include "app/printing/print_jobs.h"
#include "app/tables/chart_data.h"
#include "app/tables/chart_definition.h"
#include "app/tables/view_services.h"
#include "app/tables/windows/chart_blocks.h"
#include "app/tables/windows/table_windows.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/render_window.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/print.h"
#include "platform/win32/profile.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace cd = chart_definition;

LRESULT ChartTestFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcA(w, 0, m, wp, lp); }

struct Item {
    const char* label;
    float value;
};

HGLOBAL DataOf(const std::vector<Item>& items) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, items.size() * 240 + 1);
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    for (size_t i = 0; i < items.size(); ++i) {
        bytes::store_f32(p, i * 240, items[i].value);
        bytes::store_text(p, i * 240 + 4, 236, items[i].label);
    }
    GlobalUnlock(block);
    return block;
}

// The window's own visible style (the test frame itself is never shown).
bool Shown(HWND w) { return (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0; }

const std::vector<Item> kSales = {{"North", 30}, {"South", 10}, {"West", 60}};

class ChartWindowTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        WNDCLASSA frame{};
        frame.lpfnWndProc = ChartTestFrameProc;
        frame.lpszClassName = "ChartTestFrame";
        RegisterClassA(&frame);
        WNDCLASSA child{};
        child.lpfnWndProc = GeneralPurposeWndProc;
        child.cbWndExtra = 4;
        child.lpszClassName = kGeneralPurposeClassName;
        RegisterClassA(&child);
        frame_ = CreateWindowExA(0, "ChartTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        client_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 900, 700, frame_, 0, 0, &ccs);
        SetViewMdiClient(client_);
        InstallChartWindows();
        ResetChartModuleForTests();
    }
    void TearDown() override {
        ResetViewServicesForTests();
        DestroyWindow(frame_);
        ResetChartModuleForTests();
        OrganisationFixture::TearDown();
    }
    // A definition over the items: kind, dimension, labels, legend shown in its own window or embedded.
    static std::vector<uint8_t> definition(int32_t kind, int32_t dimension, size_t count, bool showLegend = false, bool embed = false) {
        std::vector<uint8_t> def(cd::kBytes);
        ResetQuickChartDefinition(def.data());
        bytes::store_text(def.data(), cd::kTitle, 36, "Sales");
        bytes::store_text(def.data(), cd::kUnitLabel, 36, "Hours");
        bytes::store_i32(def.data(), cd::kChartKind, kind);
        bytes::store_i32(def.data(), cd::kDimension, dimension);
        bytes::store_i32(def.data(), cd::kItemCount, static_cast<int32_t>(count));
        bytes::store_i32(def.data(), cd::kShowLegend, showLegend ? 1 : 0);
        bytes::store_i32(def.data(), cd::kEmbedLegend, embed ? 1 : 0);
        bytes::store_i32(def.data(), cd::kLabelOption, 4);
        return def;
    }
    HWND open(const std::vector<Item>& items, const std::vector<uint8_t>& def, int width = 600, int height = 500) {
        return CreateChartWindow(static_cast<HWND>(-1), 10, 10, width, height, DataOf(items), def.data());
    }
    // Draws the chart on a memory context of the chart's client size with the drawing log on.
    static std::vector<DrawCall> logOf(HWND chart) {
        RECT client{};
        GetClientRect(chart, &client);
        HDC screen = GetDC(0);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        ReleaseDC(0, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        StartDrawingLog(dc);
        DrawChartByKind(chart, dc, 0, 0, client.right, client.bottom);
        std::vector<DrawCall> calls = StopDrawingLog(dc);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return calls;
    }
    static bool hasText(const std::vector<DrawCall>& calls, const std::string& text) {
        for (const DrawCall& c : calls)
            if (c.text == text) return true;
        return false;
    }
    static int32_t field(HWND chart, int32_t at) {
        ChartBlocks b(chart);
        return b.get(at);
    }
    static float floatField(HWND chart, int32_t at) {
        ChartBlocks b(chart);
        return b.getFloat(at);
    }
    HWND frame_ = 0;
    HWND client_ = 0;
};

TEST(ChartValues, ColoursComeInGroupsOfSevenWithFallingIntensities) {
    const int intensities[] = {255, 128, 64, 239, 120, 223, 112, 207};
    for (int g = 0; g < 8; ++g) EXPECT_EQ(ChartItemColour(7 * g), RGB(0, 0, intensities[g])) << g;
    const COLORREF hues[7] = {RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0),
                              RGB(255, 255, 255)};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(ChartItemColour(k), hues[k]) << k;
    EXPECT_EQ(ChartItemColour(181), RGB(15, 15, 15));   // the last group of the cycle
    EXPECT_EQ(ChartItemColour(182), RGB(0, 0, 255));    // then full intensity again
    EXPECT_EQ(ShadeColour(RGB(255, 128, 7)), RGB(182, 91, 5));
}

TEST(ChartValues, AxisLimitsAndValueTexts) {
    const std::pair<double, double> limits[] = {{1234, 2000}, {95, 100}, {1000, 1000}, {0.37, 0.37}, {7, 7}, {0, 0}, {10, 10}, {11, 20}};
    for (const auto& [value, limit] : limits) EXPECT_DOUBLE_EQ(RoundAxisLimit(value), limit) << value;
    ResetOrgValues();
    OrgValues().digits = 2;
    const std::pair<double, const char*> texts[] = {{2.999, "3.00"}, {0.05, "0.05"}, {-1.5, "-1.50"}, {12, "12.00"}, {0.1, "0.10"}};
    for (const auto& [value, text] : texts) EXPECT_EQ(PaddedChartValue(value), text) << value;
    EXPECT_EQ(FormatChartValue(2.999), "3");
    OrgValues().digits = 0;
    EXPECT_EQ(PaddedChartValue(2.5), "3");
    ResetOrgValues();
}

TEST_F(ChartWindowTest, QuickChart_OpensAChartDiagramChild_AndAZeroTotalOpensNothing) {
    uint8_t quick[123] = {};
    bytes::store_text(quick, 0, 36, "Work by Activity");
    bytes::store_text(quick, 48, 36, "Activity");
    bytes::store_text(quick, 84, 36, "Time Required");
    quick[120] = 0;  // pie
    OpenQuickChart("Hours", 3, DataOf(kSales), quick);
    ASSERT_EQ(OpenViewCount(), 1);
    HWND child = OpenViewAt(0);
    char caption[64] = {};
    GetWindowTextA(child, caption, sizeof caption);
    EXPECT_STREQ(caption, "Chart Diagram");
    HWND chart = FindWindowExA(child, 0, kChartWindowClassName, nullptr);
    ASSERT_NE(chart, 0u);
    {
        ChartBlocks b(chart);
        EXPECT_EQ(b.kind(), 0);
        EXPECT_EQ(b.text(cd::kTitle), "Work by Activity");
        EXPECT_EQ(b.text(cd::kHorizontalLabel), "Activity");
        EXPECT_EQ(b.text(cd::kVerticalLabel), "Time Required");
        EXPECT_EQ(b.count(), 3);
        EXPECT_FLOAT_EQ(b.total(), 100);
        EXPECT_EQ(b.colour(2), RGB(255, 0, 0));
    }
    char own[64] = {};
    GetWindowTextA(chart, own, sizeof own);
    EXPECT_STREQ(own, "Chart");  // no table view active

    presenter_->clear();
    OpenQuickChart("Hours", 2, DataOf({{"A", 0}, {"B", 0}}), quick);
    EXPECT_EQ(OpenViewCount(), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(400));
}

// The quick chart's child opens at (15, 40) 600 by 500 pixels, a custom chart's at (15, 40) 400 by 300.
TEST_F(ChartWindowTest, QuickAndCustomCharts_OpenTheirChildrenAtTheirOwnSizes) {
    uint8_t quick[123] = {};
    bytes::store_text(quick, 0, 36, "Work by Activity");
    OpenQuickChart("Hours", 3, DataOf(kSales), quick);
    const std::vector<uint8_t> def = definition(1, 2, kSales.size());
    OpenCustomChart(client_, def.data(), 3, DataOf(kSales));
    ASSERT_EQ(OpenViewCount(), 2);
    const struct {
        int x, y, width, height;
    } expected[] = {{15, 40, 600, 500}, {15, 40, 400, 300}};
    for (int i = 0; i < 2; ++i) {
        RECT r{};
        GetWindowRect(OpenViewAt(i), &r);
        POINT at{r.left, r.top};
        ScreenToClient(client_, &at);
        EXPECT_EQ(at.x, expected[i].x) << i;
        EXPECT_EQ(at.y, expected[i].y) << i;
        EXPECT_EQ(r.right - r.left, expected[i].width) << i;
        EXPECT_EQ(r.bottom - r.top, expected[i].height) << i;
    }
}

TEST_F(ChartWindowTest, Pie_RendersEachSegmentInItsColourWhereTheHitTestFindsIt) {
    HWND chart = open(kSales, definition(0, 2, kSales.size()));
    ASSERT_NE(chart, 0u);
    const RenderedImage image = RenderWindowToImage(chart);
    ASSERT_FALSE(image.empty());
    RECT client{};
    GetClientRect(chart, &client);
    const int t = field(chart, cd::kTitleHeight);
    const double plotH = client.bottom - t;
    const double s = std::min<double>(client.right, plotH);
    const double cx = client.right / 2.0, cy = t + plotH / 2.0;
    const double pi = 3.14159265358979;
    struct Probe { double degrees; COLORREF colour; int item; };
    for (const Probe& p : {Probe{54, RGB(0, 0, 255), 0}, Probe{126, RGB(0, 255, 0), 1}, Probe{252, RGB(255, 0, 0), 2}}) {
        const int x = static_cast<int>(cx + 65 * std::cos(p.degrees * pi / 180) * s / 400);
        const int y = static_cast<int>(cy - 65 * std::sin(p.degrees * pi / 180) * s / 400);
        EXPECT_EQ(image.pixel(x, y), p.colour) << p.degrees;
        int32_t hit = -2;
        HitTestChart(chart, x, y, true, &hit);
        EXPECT_EQ(hit, p.item) << p.degrees;
    }
    // Outside the ellipse: the grey background, and no hit.
    EXPECT_EQ(image.pixel(5, client.bottom - 5), RGB(192, 192, 192));
    int32_t hit = -2;
    HitTestChart(chart, 5, client.bottom - 5, true, &hit);
    EXPECT_EQ(hit, -1);
}

TEST_F(ChartWindowTest, Pie_OneItemIsAFullEllipse_AndASmallWindowShowsOnlyTheFrame) {
    HWND chart = open({{"Only", 5}}, definition(0, 2, 1));
    const RenderedImage image = RenderWindowToImage(chart);
    RECT client{};
    GetClientRect(chart, &client);
    const int t = field(chart, cd::kTitleHeight);
    const double plotH = client.bottom - t, s = std::min<double>(client.right, plotH);
    // Off the radial at angle 0, which the pie's outline draws.
    const double cx = client.right / 2.0, cy = t + plotH / 2.0, r = 80 * s / 400;
    for (auto [dx, dy] : {std::pair{r, r}, {-r, r}, {r, -r}, {-r, -r}})
        EXPECT_EQ(image.pixel(static_cast<int>(cx + dx), static_cast<int>(cy + dy)), RGB(0, 0, 255)) << dx << "," << dy;

    HWND small = open(kSales, definition(0, 2, kSales.size()), 160, 150);
    std::vector<DrawCall> calls = logOf(small);
    for (const DrawCall& c : calls) EXPECT_NE(c.name, "Pie");
    EXPECT_TRUE(hasText(calls, "Sales"));  // the frame's title is still drawn
}

TEST_F(ChartWindowTest, Column_BarsInItemColours_TopLabelAndBaseline) {
    HWND chart = open(kSales, definition(1, 2, kSales.size()));
    const RenderedImage image = RenderWindowToImage(chart);
    RECT client{};
    GetClientRect(chart, &client);
    const int margin = field(chart, cd::kValueAxisMargin), baseline = field(chart, cd::kBaseline);
    const double step = floatField(chart, cd::kCategoryStep), scale = floatField(chart, cd::kValueScale);
    ASSERT_GT(step, 0);
    for (int i = 0; i < 3; ++i) {
        const int x = static_cast<int>(margin + (i + 0.5) * step);
        const int y = static_cast<int>(client.bottom - (baseline + kSales[static_cast<size_t>(i)].value * scale / 2));
        EXPECT_EQ(image.pixel(x, y), ChartItemColour(i)) << i;
    }
    // The baseline: a dark line under the bars' gap.
    const int gapX = static_cast<int>(margin + 0.1 * step);
    EXPECT_GT(image.countDark(RECT{gapX, client.bottom - baseline - 2, gapX + 1, client.bottom - baseline + 2}), 0);
    // The axis top label: 60 is its own limit; its text stands left of the axis at its height.
    const int topY = static_cast<int>(client.bottom - (baseline + 60 * scale));
    EXPECT_GT(image.countDark(RECT{0, topY - 12, margin - 3, topY + 12}), 0);
    EXPECT_TRUE(hasText(logOf(chart), "60.00"));
}

TEST_F(ChartWindowTest, Column_AxisMaximumRoundsUp_AndAllNegativeBarsGrowDownwards) {
    HWND chart = open({{"A", 1234}, {"B", 200}}, definition(1, 2, 2));
    const std::vector<DrawCall> calls = logOf(chart);
    EXPECT_TRUE(hasText(calls, "0.00"));
    bool top = false;
    for (const DrawCall& c : calls) top = top || c.text == "2000.00";
    EXPECT_TRUE(top);

    HWND negative = open({{"A", -5}, {"B", -20}}, definition(1, 2, 2));
    const RenderedImage image = RenderWindowToImage(negative);
    RECT client{};
    GetClientRect(negative, &client);
    const int margin = field(negative, cd::kValueAxisMargin), baseline = field(negative, cd::kBaseline);
    const double step = floatField(negative, cd::kCategoryStep), scale = floatField(negative, cd::kValueScale);
    const int x = static_cast<int>(margin + 1.5 * step);
    EXPECT_EQ(image.pixel(x, static_cast<int>(client.bottom - (baseline - 10 * scale))), ChartItemColour(1));  // below
    EXPECT_NE(image.pixel(x, static_cast<int>(client.bottom - (baseline + 10 * scale))), ChartItemColour(1));  // not above
}

TEST_F(ChartWindowTest, LineAndArea_PointsInItemColours_AreaFilledRed) {
    HWND line = open(kSales, definition(2, 2, kSales.size()));
    HWND area = open(kSales, definition(3, 2, kSales.size()));
    for (HWND chart : {line, area}) {
        const RenderedImage image = RenderWindowToImage(chart);
        RECT client{};
        GetClientRect(chart, &client);
        const int margin = field(chart, cd::kValueAxisMargin), baseline = field(chart, cd::kBaseline);
        const double step = floatField(chart, cd::kCategoryStep), scale = floatField(chart, cd::kValueScale);
        for (int i = 0; i < 3; ++i) {
            const int x = static_cast<int>(std::lround(margin + i * step));
            const int y = static_cast<int>(std::lround(client.bottom - (baseline + kSales[static_cast<size_t>(i)].value * scale)));
            EXPECT_EQ(image.pixel(x, y), ChartItemColour(i)) << i;
        }
        const int midX = static_cast<int>(margin + 1.5 * step);
        const int midY = static_cast<int>(client.bottom - (baseline + 5 * scale));
        if (chart == area) EXPECT_EQ(image.pixel(midX, midY), RGB(255, 0, 0));
        else EXPECT_EQ(image.pixel(midX, midY), RGB(255, 255, 255));
    }
}

TEST_F(ChartWindowTest, EmbeddedLegend_CutsLongLabels_AndShowsTheTotal) {
    const std::string longLabel(70, 'L');
    HWND chart = open({{longLabel.c_str(), 2.999f}, {"Short", 0.05f}}, definition(0, 2, 2, true, true));
    const std::vector<DrawCall> calls = logOf(chart);
    EXPECT_TRUE(hasText(calls, std::string(60, 'L') + "..."));
    EXPECT_TRUE(hasText(calls, "3.00"));
    EXPECT_TRUE(hasText(calls, "0.05"));
    EXPECT_TRUE(hasText(calls, "Total  = "));
    EXPECT_TRUE(hasText(calls, "In Hours"));
    EXPECT_GT(field(chart, cd::kLegendWidth) + field(chart, cd::kLegendHeight), 0);
    EXPECT_FALSE(ChartLegendOf(chart) && Shown(ChartLegendOf(chart)));
}

TEST_F(ChartWindowTest, LegendWindow_ScrollsFourRowsPastTheLast_ClickSelects_CloseTurnsItOff) {
    std::vector<std::string> labels;
    std::vector<Item> items;
    for (int i = 0; i < 30; ++i) labels.push_back("Item " + std::to_string(i));
    for (int i = 0; i < 30; ++i) items.push_back({labels[static_cast<size_t>(i)].c_str(), static_cast<float>(i + 1)});
    HWND chart = open(items, definition(1, 2, items.size(), true, false));
    HWND legend = ChartLegendOf(chart);
    ASSERT_NE(legend, 0u);
    EXPECT_TRUE(Shown(legend));
    SendMessageA(legend, 1090, 0, 0);
    const int h = LegendLineHeight(legend);
    ASSERT_GT(h, 0);
    RECT lc{};
    GetClientRect(legend, &lc);
    EXPECT_EQ(LegendScrollMaximum(legend), std::max(0, static_cast<int>((30 - lc.bottom / h + 4) * h)));
    // Scrolling down past the end stops at the maximum.
    for (int i = 0; i < 40; ++i) SendMessageA(legend, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(GetScrollPos(legend, SB_VERT), LegendScrollMaximum(legend));
    SendMessageA(legend, WM_VSCROLL, SB_THUMBPOSITION | (0 << 16), 0);

    SendMessageA(legend, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2 * h + 1));
    EXPECT_EQ(field(chart, cd::kSelectedItem), 2);
    SendMessageA(legend, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 31 * h + 1));
    EXPECT_EQ(field(chart, cd::kSelectedItem), -1);  // below the last row

    SendMessageA(legend, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(legend));
    EXPECT_FALSE(Shown(legend));
    EXPECT_EQ(field(chart, cd::kShowLegend), 0);
}

TEST_F(ChartWindowTest, Mouse_ButtonStripNeverOpensTheColourChooser_DoubleClickElsewhereEditsTheBackground) {
    HWND chart = open(kSales, definition(0, 2, kSales.size()));
    SendMessageA(chart, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(200, 10));
    EXPECT_TRUE(presenter_->colorRequests().empty());
    presenter_->answerColor(RGB(10, 20, 30));
    SendMessageA(chart, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 200));
    EXPECT_EQ(presenter_->colorRequests().size(), 1u);
    EXPECT_EQ(static_cast<COLORREF>(field(chart, cd::kBackground)), RGB(10, 20, 30));
}

// ---- Printing ----

class ChartPrintTest : public ChartWindowTest {
protected:
    void SetUp() override {
        ChartWindowTest::SetUp();
        createOrganisation();
        WriteProfileStringA("procyra", "PrintFolder", output_.path().c_str());
        ResetPageSettings(0);
    }
    PrintDialogAnswer pdf(int copies = 1) {
        PrintDialogAnswer a;
        a.choice.printer = "PDF";
        a.choice.orientation = 2;
        a.choice.copies = copies;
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
    int pages(const std::string& file) const {
        int n = -1;
        const std::string info = run("pdfinfo '" + output_.file(file) + "' 2>/dev/null");
        const size_t at = info.find("Pages:");
        if (at != std::string::npos) std::sscanf(info.c_str() + at, "Pages: %d", &n);
        return n;
    }
    // Pixels of page 1 at 20 dots per inch that have exactly the colour.
    int pagePixels(const std::string& file, COLORREF colour) const {
        const std::string ppm = output_.file("page");
        run("pdftoppm -r 20 -f 1 -l 1 -singlefile '" + output_.file(file) + "' '" + ppm + "' 2>/dev/null");
        FILE* f = std::fopen((ppm + ".ppm").c_str(), "rb");
        if (!f) return -1;
        int w = 0, h = 0, max = 0;
        if (std::fscanf(f, "P6 %d %d %d", &w, &h, &max) != 3) {
            std::fclose(f);
            return -1;
        }
        std::fgetc(f);
        int count = 0;
        for (int i = 0; i < w * h; ++i) {
            const int r = std::fgetc(f), g = std::fgetc(f), b = std::fgetc(f);
            if (std::abs(r - GetRValue(colour)) < 8 && std::abs(g - GetGValue(colour)) < 8 && std::abs(b - GetBValue(colour)) < 8) ++count;
        }
        std::fclose(f);
        return count;
    }
    TempFolder output_;
};

TEST_F(ChartPrintTest, NoPrinter_ShowsTheMessageAndPrintsNothing) {
    HWND chart = open(kSales, definition(1, 2, kSales.size()));
    WriteProfileStringA("windows", "device", "Office Laser,winspool");
    EXPECT_EQ(PrintChart(chart), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "No Printer Installed");
    EXPECT_TRUE(presenter_->printRequests().empty());
    presenter_->clear();
    SendMessageA(chart, WM_COMMAND, 300, 0);  // Preview
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "No Printer Installed");
}

TEST_F(ChartPrintTest, Print_CarriesTheLegend_KeepsTheScreenLayout_AndPrintsEachCopy) {
    HWND chart = open(kSales, definition(1, 2, kSales.size(), true, false));
    const int32_t own = ReadPrinterDeviceMode();
    ASSERT_NE(own, 0);
    presenter_->answerPrint(pdf(2));
    EXPECT_EQ(PrintChart(chart), 0);
    // The job's orientation was its own: the printer's defaults and the program's setting stay.
    EXPECT_EQ(ReadPrinterDeviceMode(), own);
    HANDLE printer = 0;
    ASSERT_TRUE(OpenPrinterA("PDF", &printer, nullptr));
    DWORD needed = 0;
    GetPrinterA(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterA(printer, 2, info.data(), needed, &needed));
    EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2A*>(info.data())->pDevMode->dmOrientation, own);
    ClosePrinter(printer);
    ASSERT_TRUE(std::filesystem::exists(output_.file("Chart.pdf")));
    EXPECT_EQ(pages("Chart.pdf"), 2);
    const std::string text = run("pdftotext '" + output_.file("Chart.pdf") + "' - 2>/dev/null");
    EXPECT_NE(text.find("North"), std::string::npos);   // the embedded legend on the page
    EXPECT_NE(text.find("Total"), std::string::npos);
    EXPECT_NE(text.find("Sales"), std::string::npos);
    // The bars, not only the legend's swatches: the "West" bar is twice the "North" bar.
    const int red = pagePixels("Chart.pdf", RGB(255, 0, 0)), blue = pagePixels("Chart.pdf", RGB(0, 0, 255));
    EXPECT_GT(blue, 40);
    EXPECT_GT(red, blue * 3 / 2);
    // The screen's separate legend window keeps the plot whole.
    EXPECT_EQ(field(chart, cd::kLegendWidth), 0);
    EXPECT_EQ(field(chart, cd::kLegendHeight), 0);
    EXPECT_FALSE(ChartModule().busy);
    EXPECT_EQ(ChartModule().drawMode, 0);
}

TEST(ChartPreviewPaper, LargerPaperPreviewsAtTheLargestSheet) {
    struct Case { int w, h, ew, eh; };
    for (const Case& c : {Case{29700, 21000, 28400, 19700}, Case{21000, 29700, 19700, 28400}, Case{27900, 21500, 28400, 19700},
                          Case{25000, 17000, 25000, 17000}, Case{-1, -1, 28400, 19700}}) {
        const SIZE s = ChartPreviewPaper(c.w, c.h);
        EXPECT_EQ(s.cx, c.ew) << c.w;
        EXPECT_EQ(s.cy, c.eh) << c.w;
    }
}

}  // namespace


namespace {

// The embedded legend's band: on the right when the item count in text lines (chart units) plus the
// client width reaches the client height, else at the bottom; a label too long for the right band is
// cut there. The window's shape decides, not the labels' length.
TEST_F(ChartWindowTest, EmbeddedLegend_TakesTheRightBandUnlessTheWindowIsTallBesideTheList) {
    const std::string a(50, 'A'), bLabel(50, 'B');
    struct Case {
        const char* name;
        int width, height;
        bool right;
    } cases[] = {
        {"wider than tall, long labels", 600, 500, true},
        {"narrow and tall", 200, 700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND chart = open({{a.c_str(), 3}, {bLabel.c_str(), 4}}, definition(1, 2, 2, true, true), c.width, c.height);
        logOf(chart);
        EXPECT_EQ(field(chart, cd::kLegendWidth) > 0, c.right);
        EXPECT_EQ(field(chart, cd::kLegendHeight) > 0, !c.right);
        DestroyWindow(chart);
    }
}

// On a preview page narrower than a long label, the legend stays inside the chart's area: its
// labels are cut with "..." and nothing of it is drawn left of the area.
TEST_F(ChartWindowTest, PreviewLegend_StaysInsideItsRoom) {
    const std::string longLabel(58, 'L');
    HWND chart = open({{longLabel.c_str(), 2.999f}, {"Short", 0.05f}}, definition(0, 2, 2, true, true));
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 300);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    ChartModuleState& m = ChartModule();
    m.deviceWidth = 298;
    m.deviceHeight = 200;
    m.logicalWidth = 1193;
    m.logicalHeight = 995;
    StartDrawingLog(dc);
    RenderChartPreview(chart, dc, 50, 50, 350, 250);
    const std::vector<DrawCall> calls = StopDrawingLog(dc);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ChartBlocks b(chart);
    EXPECT_GE(b.get(cd::kRectangles), 0);
    bool cut = false;
    for (const DrawCall& c : calls) {
        if (c.text.empty() || c.args.empty()) continue;
        EXPECT_GE(c.args[0], 0) << c.text;
        if (c.text.size() > 3 && c.text.compare(c.text.size() - 3, 3, "...") == 0 && c.text[0] == 'L') cut = true;
    }
    EXPECT_TRUE(cut);
}

}  // namespace

namespace {

// A preview draws a page of printer pixels into a bitmap about a sixth of its size: the plot keeps
// to its side of the embedded legend there too, so every legend row shows its swatch.
TEST_F(ChartWindowTest, PreviewLegend_RowsAreNotCoveredByThePlot) {
    std::vector<std::string> labels;
    std::vector<Item> items;
    for (int i = 0; i < 12; ++i) labels.push_back("Item " + std::to_string(i));
    for (int i = 0; i < 12; ++i) items.push_back({labels[static_cast<size_t>(i)].c_str(), static_cast<float>(i + 1)});
    std::vector<uint8_t> def = definition(1, 2, items.size(), true, false);
    bytes::store_i32(def.data(), cd::kTotalValue, 1);
    HWND chart = open(items, def);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1220, 700);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 1220, 700};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ChartModuleState& m = ChartModule();
    m.deviceWidth = 1170;
    m.deviceHeight = 644;
    m.logicalWidth = 6905;
    m.logicalHeight = 3801;
    RenderChartPreview(chart, dc, 20, 20, 1192, 664);
    ChartBlocks b(chart);
    const int32_t left = b.get(cd::kRectangles), top = b.get(cd::kRectangles + 4);
    ASSERT_GT(left, 0);
    const double sx = 1170.0 / 6905, sy = 644.0 / 3801;
    const int x0 = 20 + static_cast<int>(left * sx), x1 = 20 + 1170, y0 = 20 + static_cast<int>(top * sy), y1 = 20 + 644;
    for (int32_t i = 0; i < 12; ++i) {
        int found = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (GetPixel(dc, x, y) == ChartItemColour(i)) ++found;
        EXPECT_GT(found, 0) << "no swatch of item " << i;
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace
