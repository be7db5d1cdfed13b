// Gantt and resource requirements charts: the time scale's reset, alignment and band heights
// through the window's messages, scrolling within the first day, the bars of critical and other
// elements, the resource scale's step and rows, and the requirement columns drawn.
#include "app/tables/windows/gantt_chart.h"

#include "app/base/org_values.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/view_tables.h"
#include "app/orgdialogs/chart_format_options.h"
#include "app/orgdialogs/option_sets.h"
#include "platform/testing/beside_program.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

LRESULT GanttParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// An element record (667 bytes) with its schedule: early start, early finish, late start, late finish.
std::vector<uint8_t> Element(int32_t key, uint8_t kind, bool critical, const char* es, const char* ef, const char* ls, const char* lf,
                             const char* name = "Task") {
    std::vector<uint8_t> e(667, 0);
    bytes::store_i32(e.data(), 4, key);
    bytes::store_text(e.data(), 12, 236, name);
    bytes::store_text(e.data(), 286, 15, es);
    bytes::store_text(e.data(), 301, 15, ef);
    bytes::store_text(e.data(), 316, 15, ls);
    bytes::store_text(e.data(), 331, 15, lf);
    e[350] = kind;
    e[383] = critical ? 1 : 0;
    return e;
}

class GanttChartTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        WNDCLASSA parent{};
        parent.lpfnWndProc = GanttParentProc;
        parent.lpszClassName = "GanttTestParent";
        RegisterClassA(&parent);
        parent_ = CreateWindowExA(0, "GanttTestParent", "view", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, 0, 700, 300, 0, 0, 0, nullptr);
    }
    void TearDown() override {
        DestroyWindow(parent_);
        OrganisationFixture::TearDown();
    }
    HWND parent_ = 0;
};

TEST_F(GanttChartTest, Messages_ResetAlignAndBandHeights) {
    HWND chart = CreateGanttChartWindow(parent_, {}, 0, 0, 600, 250);
    ASSERT_NE(chart, 0u);
    TimeChartState* s = TimeChartStateOf(chart);
    ASSERT_NE(s, nullptr);
    s->baseYear = 2000;
    s->endYear = 2001;
    EXPECT_EQ(ActiveTimeChart(), chart) << "a new chart is the active one";
    EXPECT_EQ(TimeChartRowsPerPage(*s, 250), 4);  // (250 - bands of 20 and 20) / rows of 50
    SendMessageA(chart, time_chart_message::AlignOrReset, 3, 1);
    int lo = -1, hi = -1;
    GetScrollRange(chart, SB_HORZ, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 731);
    EXPECT_EQ(s->leftDate.dayNumber, 0);
    EXPECT_EQ(s->leftDate.month, 1);

    s->leftDate = ChartDate{0, 20, 10, 15, 3, 2000, 74};
    SendMessageA(chart, time_chart_message::AlignOrReset, 5, 0);
    EXPECT_EQ(s->leftDate.month, 4);
    EXPECT_EQ(s->leftDate.day, 1);
    EXPECT_EQ(s->leftDate.hour, 0);
    EXPECT_EQ(s->leftDate.minute, 0);
    EXPECT_EQ(s->leftDate.dayNumber, 91);

    s->upperHeight = s->lowerHeight = 20;
    SendMessageA(chart, time_chart_message::BandHeight, 61, 0);
    EXPECT_EQ(s->upperHeight, 30);
    EXPECT_EQ(s->lowerHeight, 31);
    SendMessageA(chart, time_chart_message::BandHeight, 40, 0);  // already taller: unchanged
    EXPECT_EQ(s->upperHeight + s->lowerHeight, 61);
}

TEST_F(GanttChartTest, LineLeftInHoursAtPositionZero_MovesBackWithinTheFirstDay) {
    HWND chart = CreateGanttChartWindow(parent_, {}, 0, 0, 600, 250);
    TimeChartState* s = TimeChartStateOf(chart);
    s->baseYear = 2000;
    s->lowerUnit = scale_unit::Hour;
    s->upperUnit = scale_unit::Day;
    s->leftDate = ChartDate{0, 0, 3, 1, 1, 2000, 0};
    SendMessageA(chart, WM_HSCROLL, SB_LINELEFT, 0);
    EXPECT_EQ(s->leftDate.hour, 2);
    EXPECT_EQ(s->leftDate.dayNumber, 0);
    SendMessageA(chart, WM_HSCROLL, SB_LINERIGHT, 0);
    SendMessageA(chart, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(s->leftDate.hour, 4);
}

TEST_F(GanttChartTest, Bars_CriticalHasNoFloat_OthersFloatToTheirLateFinish_EarlierYearDrawsNothing) {
    TimeChartState s;
    DefaultTimeScale(&s, 2004);
    s.lowerUnit = scale_unit::Day;
    s.unitWidth = 10;
    GanttBarOptions o;
    DefaultBarOptions(&o);
    o.mode = 0;
    const auto critical = Element(1, 1, true, "20040110080000", "20040112080000", "20040110080000", "20040112080000");
    GanttBarPlan p = PlanGanttBar(s, o, critical.data(), 600);
    EXPECT_TRUE(p.drawn);
    EXPECT_EQ(p.style, 0);  // group 1, critical
    EXPECT_FALSE(p.hasFloat);
    const auto normal = Element(2, 1, false, "20040110000000", "20040112000000", "20040115000000", "20040117000000");
    p = PlanGanttBar(s, o, normal.data(), 600);
    EXPECT_EQ(p.style, 1);
    EXPECT_EQ(p.left, 90);
    EXPECT_EQ(p.right, 110);
    ASSERT_TRUE(p.hasFloat);
    EXPECT_EQ(p.floatStyle, 2);
    EXPECT_EQ(p.floatLeft, 109);  // early finish - 1
    EXPECT_EQ(p.floatRight, 160);  // late finish
    o.mode = 1;
    p = PlanGanttBar(s, o, normal.data(), 600);
    EXPECT_EQ(p.left, 140);  // late start
    EXPECT_EQ(p.floatLeft, 90);
    EXPECT_EQ(p.floatRight, 141);
    o.mode = 2;
    EXPECT_FALSE(PlanGanttBar(s, o, normal.data(), 600).hasFloat);
    // Element kinds: 4 uses group 3, 3 group 4, 5 none.
    EXPECT_EQ(GanttStyleGroup(4), 2);
    EXPECT_EQ(GanttStyleGroup(3), 3);
    EXPECT_EQ(GanttStyleGroup(5), -1);
    // A year before the left date: nothing.
    s.leftDate = ChartDate{0, 0, 0, 1, 1, 2005, 366};
    o.mode = 0;
    EXPECT_FALSE(PlanGanttBar(s, o, normal.data(), 600).drawn);
}

TEST_F(GanttChartTest, Pane_DrawsTheElementsBarsInTheirStyles) {
    createOrganisation();
    ASSERT_NE(newProcess("Schedule"), 0);
    const auto a = Element(11, 1, true, "20040105000000", "20040108000000", "20040105000000", "20040108000000", "Critical task");
    const auto b = Element(12, 1, false, "20040105000000", "20040107000000", "20040110000000", "20040112000000", "Loose task");
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, a.data()).status, 0);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, b.data()).status, 0);
    HWND chart = CreateGanttChartWindow(parent_, {11, 12}, 0, 0, 600, 200);
    TimeChartState* s = TimeChartStateOf(chart);
    ASSERT_EQ(s->baseYear, 2004);
    s->leftDate = ChartDate{0, 0, 0, 1, 1, 2004, 0};
    s->unitWidth = 20;
    const RenderedImage image = RenderWindowToImage(chart);
    ASSERT_FALSE(image.empty());
    const int bands = s->upperHeight + s->lowerHeight;
    const int row0 = bands + s->rowHeight / 2, row1 = bands + s->rowHeight + s->rowHeight / 2;
    EXPECT_EQ(image.pixel(4 * 20 + 30, row0), RGB(255, 0, 0));   // critical bar, 5..8 Jan
    EXPECT_EQ(image.pixel(4 * 20 + 15, row1), RGB(0, 0, 255));   // normal bar, 5..7 Jan
    int floatPixels = 0;  // the hatched float bar from 7 to 12 Jan
    for (int x = 7 * 20; x < 11 * 20; ++x)
        for (int y = row1 - 3; y <= row1 + 3; ++y) floatPixels += image.pixel(x, y) == RGB(0, 128, 0);
    EXPECT_GT(floatPixels, 0);
    EXPECT_EQ(image.pixel(20 * 20, row0), RGB(255, 255, 255));  // nothing past the bars
}

TEST(ResourceScale, PeakStepRowsAndValues) {
    // A peak of 57 hours with room for 3 units per label row: step 4, the peak rises to 60, 15 rows.
    ResourceScale scale = FitResourceScale(57, 570, 20);
    EXPECT_DOUBLE_EQ(scale.step, 4);
    EXPECT_EQ(scale.rows, 15);
    EXPECT_EQ(scale.rowHeight, 38);
    EXPECT_DOUBLE_EQ(RoundScaleStep(57, 3), 4);
    EXPECT_DOUBLE_EQ(RoundScaleStep(570, 3), 10);
    EXPECT_DOUBLE_EQ(RoundScaleStep(5, 3.7), 3);
    EXPECT_DOUBLE_EQ(RoundScaleStep(0.5, 0.2), 0.2);
    scale = FitResourceScale(0, 570, 20);
    EXPECT_EQ(scale.rows, 0);

    std::string word;
    EXPECT_DOUBLE_EQ(ConvertToDurationUnit(80, 8, 40, 0, &word), 2);
    EXPECT_EQ(word, "Weeks");
    EXPECT_DOUBLE_EQ(ConvertToDurationUnit(80, 8, 40, 1, &word), 10);
    EXPECT_EQ(word, "Days");
    EXPECT_DOUBLE_EQ(ConvertToDurationUnit(2, 8, 40, 3, &word), 120);
    EXPECT_EQ(word, "Minutes");
    EXPECT_DOUBLE_EQ(ConvertToDurationUnit(2, 8, 40, 2, &word), 2);
    EXPECT_EQ(word, "Hours");

    ResetOrgValues();
    OrgValues().digits = 2;
    EXPECT_EQ(FormatRequirementValue(2.5), "2.5");
    EXPECT_EQ(FormatRequirementValue(3.999), "4");
    EXPECT_EQ(FormatRequirementValue(0), "0");
    EXPECT_EQ(FormatRequirementValue(-1.25), "-1.25");
    EXPECT_EQ(FormatRequirementValue(1234567.25), "1234567");  // seven digits in all
    ResetOrgValues();
}

TEST(ResourceScale, GroupsSumACellAndStackTheOverload) {
    RequirementRecord a, b, c;
    a.cells[1] = b.cells[1] = 10;  // the same day
    c.cells[1] = 11;
    a.required = 6;
    a.workingHours = 8;
    a.fraction = 1;
    b.required = 5;
    b.workingHours = 8;
    b.fraction = 0.5f;  // capacity 4 with one resource: 1 over
    c.required = 3;
    c.fraction = 0;  // no working time: all of it over
    const std::vector<RequirementColumn> columns = GroupRequirements({a, b, c}, scale_unit::Day, 1);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].cell, 10);
    EXPECT_DOUBLE_EQ(columns[0].total, 11);
    EXPECT_DOUBLE_EQ(columns[0].overload, 1);
    EXPECT_DOUBLE_EQ(columns[1].overload, 3);
}

TEST_F(GanttChartTest, RequirementColumns_MinutesNotAvailable_OverloadStackedInItsColour) {
    TimeChartState s;
    DefaultTimeScale(&s, 2004);
    s.kind = time_chart_kind::Resources;
    s.unitWidth = 30;
    s.valueStep = 1;
    s.availableCount = 1;
    OrgValues().durationUnit = 2;  // hours
    RequirementRecord r;
    r.cells[1] = 2;  // 3 January
    r.required = 6;
    r.workingHours = 4;
    r.fraction = 1;
    s.requirements = {r};
    GanttBarOptions o;
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 300);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);

    s.lowerUnit = scale_unit::Minute;
    StartDrawingLog(dc);
    DrawGanttChart(dc, 0, 0, 400, 300, 0, s, o, false);
    std::vector<DrawCall> calls = StopDrawingLog(dc);
    bool message = false;
    for (const DrawCall& c : calls) {
        message = message || c.text == "Not available for minutes";
        EXPECT_NE(c.name, "FillRect");
    }
    EXPECT_TRUE(message);

    s.lowerUnit = scale_unit::Day;
    StartDrawingLog(dc);
    DrawGanttChart(dc, 0, 0, 400, 300, 0, s, o, false);
    calls = StopDrawingLog(dc);
    std::vector<DrawCall> fills;
    for (const DrawCall& c : calls)
        if (c.name == "FillRect") fills.push_back(c);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].brushColor, RGB(128, 128, 255));  // available: 4 hours
    EXPECT_EQ(fills[1].brushColor, RGB(255, 128, 128));  // above the capacity: 2 hours
    // The scale fits the peak of 6 hours into the height: 6 rows of one hour each.
    EXPECT_EQ(s.scaleRows, 6);
    EXPECT_DOUBLE_EQ(s.valueStep, 1);
    EXPECT_EQ(fills[0].args[3] - fills[0].args[1], 4 * s.rowHeight);
    EXPECT_EQ(fills[1].args[3] - fills[1].args[1], 2 * s.rowHeight);
    EXPECT_EQ(fills[0].args[3], s.upperHeight + s.lowerHeight + 6 * s.rowHeight);  // on the baseline
    EXPECT_EQ(fills[1].args[3], fills[0].args[1]);  // stacked on the available part
    EXPECT_EQ(fills[0].args[0], 2 * 30 + 1);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ResetOrgValues();
}

TEST_F(GanttChartTest, BarLabels_DescriptionAbbreviationDurationAndDivisionInTheirPlaces) {
    createOrganisation();
    std::vector<uint8_t> unit(85, 0);
    bytes::store_i32(unit.data(), 0, 4);
    bytes::store_text(unit.data(), 4, 36, "Sales");
    ASSERT_EQ(addOrgRecord(2, unit), 0);
    ASSERT_NE(newProcess("Labels"), 0);
    auto e = Element(21, 1, false, "20040105000000", "20040107000000", "20040105000000", "20040107000000", "Check order");
    bytes::store_text(e.data(), 277, 4, "CHK");
    bytes::store_i32(e.data(), 251, 4);  // the division
    bytes::store_f32(e.data(), 263, 2.0f);
    e[267] = 1;  // days
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
    HWND chart = CreateGanttChartWindow(parent_, {21}, 0, 0, 600, 200);
    TimeChartState* s = TimeChartStateOf(chart);
    GanttBarOptions* o = GanttBarOptionsOf(chart);
    ASSERT_NE(o, nullptr);
    s->leftDate = ChartDate{0, 0, 0, 1, 1, 2004, 0};
    s->unitWidth = 20;
    GanttBarStyle& normal = o->styles[1];
    for (int i = 0; i < 5; ++i) normal.labels[i].choice = 0;
    normal.labels[0].choice = 1;  // left
    normal.labels[1].choice = 2;  // above
    normal.labels[2].choice = 3;  // right
    normal.labels[3].choice = 4;  // below
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 600, 200);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    StartDrawingLog(dc);
    DrawGanttChart(dc, 0, 0, 600, 200, 0, *s, *o, false);
    const std::vector<DrawCall> calls = StopDrawingLog(dc);
    std::vector<DrawCall> texts;
    for (const DrawCall& c : calls)
        if (c.name == "ExtTextOut" && c.format == 0) texts.push_back(c);  // the band labels are clipped
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "Check order");
    EXPECT_EQ(texts[1].text, "CHK");
    // The duration says it is the elapsed one: "E 2... Days".
    EXPECT_EQ(texts[2].text.rfind("E 2", 0), 0u) << texts[2].text;
    EXPECT_NE(texts[2].text.find("Day"), std::string::npos) << texts[2].text;
    EXPECT_EQ(texts[3].text, "Sales");
    // Left of the bar's start (4 days in), above and below it, right of its end (6 days in).
    EXPECT_LT(texts[0].args[0], 4 * 20);
    EXPECT_LT(texts[1].args[1], texts[3].args[1]);
    EXPECT_GE(texts[2].args[0], 6 * 20 + 5);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(GanttChartTest, ThumbTracking_ShowsTheDateInABoxAndReleaseMovesThere) {
    HWND chart = CreateGanttChartWindow(parent_, {}, 0, 0, 600, 250);
    TimeChartState* s = TimeChartStateOf(chart);
    s->baseYear = 2004;
    s->endYear = 2005;
    SendMessageA(chart, time_chart_message::AlignOrReset, 3, 1);
    ResetOrgValues();  // dates shown month first
    EXPECT_EQ(TrackedDateText(*s, 60), "03/01/2004");  // 2004 is a leap year
    EXPECT_EQ(TrackedDateText(*s, 0), "01/01/2004");
    RenderWindowToImage(chart);

    SendMessageA(chart, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 60), 0);
    EXPECT_EQ(s->leftDate.dayNumber, 0) << "dragging does not move the chart";
    RECT client{};
    GetClientRect(chart, &client);
    HDC dc = GetDC(chart);
    TEXTMETRICA tm{};
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(chart, dc);
    const int scrollBar = GetSystemMetrics(SM_CYHSCROLL);
    const int top = client.bottom - tm.tmHeight - scrollBar - 20, bottom = client.bottom - scrollBar - 10;
    RenderedImage image = RenderWindowToImage(chart);
    // Near the left edge the box keeps 5 pixels inside: 5 .. 245, with a shadow right and below.
    EXPECT_EQ(image.pixel(5, (top + bottom) / 2), RGB(0, 0, 0));
    EXPECT_EQ(image.pixel(244, (top + bottom) / 2), RGB(0, 0, 0));
    EXPECT_EQ(image.pixel(247, (top + bottom) / 2), RGB(0, 0, 0)) << "shadow";
    EXPECT_EQ(image.pixel(7, top + 1), RGB(255, 255, 255));
    EXPECT_GT(image.countDark(RECT{6, top + 1, 244, bottom - 1}), 10) << "the date text";

    SendMessageA(chart, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 60), 0);
    EXPECT_EQ(s->leftDate.dayNumber, 60);
    EXPECT_EQ(s->leftDate.month, 3);
    EXPECT_EQ(GetScrollPos(chart, SB_HORZ), 60);
    image = RenderWindowToImage(chart);
    EXPECT_NE(image.pixel(247, (top + bottom) / 2), RGB(0, 0, 0)) << "the box is gone";
}

// A new Gantt chart window of an organisation with no stored bar or time scale options gets set 1
// "default": solid 12-pixel bars without texts and the scale of months under quarters.
class GanttChartOptionsTest : public GanttChartTest {
protected:
    void SetUp() override {
        GanttChartTest::SetUp();
        createOrganisation();
        const std::string views = orgFolder() + "viewfils.dat";
        std::filesystem::copy_file(BesideTestProgram("viewfils.dat"), views);
        SetViewFilePath(views);
        ASSERT_EQ(LoadViewTables(), 0);
    }
    void TearDown() override {
        CloseViewTables();
        SetViewFilePath("");
        GanttChartTest::TearDown();
    }
};

TEST_F(GanttChartOptionsTest, NewWindow_GetsSetOneDefaults) {
    HWND chart = CreateGanttChartWindow(parent_, {}, 0, 0, 600, 250);
    ASSERT_NE(chart, HWND{0});
    const GanttBarOptions* o = GanttBarOptionsOf(chart);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->mode, 0);
    for (int bar = 0; bar < 12; ++bar) {
        SCOPED_TRACE(bar);
        EXPECT_EQ(o->styles[bar].height, 12);
        const COLORREF colours[3] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 128, 0)};  // critical, normal, float
        EXPECT_EQ(o->styles[bar].colour, colours[bar % 3]);
        EXPECT_EQ(o->styles[bar].pattern, 10);
        for (const GanttBarLabel& label : o->styles[bar].labels) {
            EXPECT_EQ(label.choice, 0);
            EXPECT_EQ(label.font.lfHeight, -12);
        }
    }
    const TimeChartState* s = TimeChartStateOf(chart);
    // The set's 1993-1996 misses a chart without a schedule, which opens on this year and the next.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(s->baseYear, local.tm_year + 1900);
    EXPECT_EQ(s->endYear, local.tm_year + 1901);
    EXPECT_EQ(s->unitWidth, 70);
    EXPECT_EQ(s->upperUnit, 6);
    EXPECT_EQ(s->lowerUnit, 5);
    EXPECT_EQ(s->upperLineColour, RGB(0, 128, 128));
    EXPECT_STREQ(s->upperFont.lfFaceName, "Arial");
    EXPECT_EQ(s->leftDate.year, local.tm_year + 1900);
    bool barsDefault = false, scaleDefault = false;
    for (const OptionSetEntry& e : OptionSetEntries(2)) barsDefault |= e.set == 1 && e.name == "default";
    for (const OptionSetEntry& e : OptionSetEntries(3)) scaleDefault |= e.set == 1 && e.name == "default";
    EXPECT_TRUE(barsDefault);
    EXPECT_TRUE(scaleDefault);
    DestroyWindow(chart);
}

// A chart of a process scheduled in 2026 opens within its range, scrolled to the process, with the
// set-1 bars in colours that show on the white chart.
TEST_F(GanttChartOptionsTest, NewWindow_OpensOnItsProcessDatesWithBarsVisible) {
    const int32_t process = newProcess("This year");
    ASSERT_NE(process, 0);
    std::vector<uint8_t> record(734);
    ASSERT_EQ(ReadOpenProcessRecord(process, record.data()), 0);
    std::memcpy(record.data() + 496, "20260302000000", 14);  // the process starts on 2 March 2026
    ASSERT_EQ(WriteOpenProcessRecord(process, record.data()), 0);
    const auto critical = Element(21, 1, true, "20260302000000", "20260520000000", "20260302000000", "20260520000000", "Critical");
    const auto loose = Element(22, 1, false, "20260302000000", "20260415000000", "20260601000000", "20260715000000", "Loose");
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, critical.data()).status, 0);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, loose.data()).status, 0);
    HWND chart = CreateGanttChartWindow(parent_, {21, 22}, 0, 0, 600, 250);
    ASSERT_NE(chart, HWND{0});
    const TimeChartState* s = TimeChartStateOf(chart);
    EXPECT_LE(s->baseYear, 2026);
    EXPECT_GE(s->endYear, 2026);
    EXPECT_EQ(s->leftDate.year, 2026) << "opened on the process's first month";
    int lo = -1, hi = -1;
    GetScrollRange(chart, SB_HORZ, &lo, &hi);
    EXPECT_LE(GetScrollPos(chart, SB_HORZ), hi) << "the thumb lies within the range";
    EXPECT_GT(hi - GetScrollPos(chart, SB_HORZ), 31) << "the chart scrolls on past the process's start";
    SendMessageA(chart, WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(s->leftDate.month, 4) << "a step right moves a month on";
    SendMessageA(chart, WM_HSCROLL, SB_LINELEFT, 0);
    const GanttBarOptions* o = GanttBarOptionsOf(chart);
    const RenderedImage image = RenderWindowToImage(chart);
    ASSERT_FALSE(image.empty());
    const int bands = s->upperHeight + s->lowerHeight;
    int row = 0;
    for (const auto* element : {critical.data(), loose.data()}) {
        SCOPED_TRACE(row);
        const GanttBarPlan plan = PlanGanttBar(*s, *o, element, 600);
        ASSERT_TRUE(plan.drawn);
        EXPECT_NE(o->styles[plan.style].colour, RGB(255, 255, 255));
        const int y = bands + row * s->rowHeight + s->rowHeight / 2;
        EXPECT_NE(image.pixel((plan.left + plan.right) / 2 + 3, y), RGB(255, 255, 255)) << "the bar shows";
        ++row;
    }
    DestroyWindow(chart);
}

// The stored "default" time scale spans 1993-1996: applied with days under it to the chart of a
// process made today, the chart shows the process's dates, as it does on opening.
TEST_F(GanttChartOptionsTest, ApplyTimeScale_OfASetOutsideTheProcessYears_ShowsTheProcessDates) {
    ASSERT_NE(newProcess("Made today"), 0);
    HWND chart = CreateGanttChartWindow(parent_, {}, 0, 0, 600, 250);
    ASSERT_NE(chart, HWND{0});
    std::vector<uint8_t> options(107), fonts(2 * 68);
    SetDefaultTimeScaleOptions(options.data(), fonts.data());
    ASSERT_EQ(bytes::load_i32(options.data(), 0), 1993);
    ASSERT_EQ(bytes::load_i32(options.data(), 4), 1996);
    bytes::store_i32(options.data(), 24, 3);  // minor unit: days
    ASSERT_EQ(ApplyTimeScaleOptions(chart, options.data(), fonts.data()), 0);
    const TimeChartState* s = TimeChartStateOf(chart);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int32_t year = local.tm_year + 1900;
    EXPECT_EQ(s->lowerUnit, 3);
    EXPECT_LE(s->baseYear, year);
    EXPECT_GE(s->endYear, year);
    char stamp[64] = {};
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d000000", year, local.tm_mon + 1, local.tm_mday);
    ChartDate today;
    DecodeChartDate(&today, stamp, s->baseYear);
    EXPECT_GE(today.dayNumber - s->leftDate.dayNumber, 0) << "the chart shows the process's dates";
    EXPECT_LE(today.dayNumber - s->leftDate.dayNumber, 1) << "a day before the process's start at most";
    int lo = -1, hi = -1;
    GetScrollRange(chart, SB_HORZ, &lo, &hi);
    EXPECT_LE(GetScrollPos(chart, SB_HORZ), hi);
    EXPECT_GT(GetScrollPos(chart, SB_HORZ), 0);
    DestroyWindow(chart);
}

// The stored "default" time scale names months in full in 70-pixel cells under quarters: every label
// drawn fits its cell (a name too long for its cell is shortened, "Sep" for "September"), in the
// band's own font, and still names its month or quarter.
TEST_F(GanttChartOptionsTest, DefaultTimeScale_EveryLabelFitsItsCell) {
    HWND chart = CreateGanttChartWindow(parent_, {}, 0, 0, 840, 250);
    ASSERT_NE(chart, HWND{0});
    TimeChartState* s = TimeChartStateOf(chart);
    const GanttBarOptions* o = GanttBarOptionsOf(chart);
    ASSERT_EQ(s->unitWidth, 70);
    ASSERT_EQ(s->lowerUnit, 5);
    ASSERT_EQ(s->upperUnit, 6);
    DecodeChartDate(&s->leftDate, (std::to_string(s->baseYear) + "0101000000").c_str(), s->baseYear);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 840, 250);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    StartDrawingLog(dc);
    DrawGanttChart(dc, 0, 0, 840, 250, 0, *s, *o, false);
    const std::vector<DrawCall> calls = StopDrawingLog(dc);
    const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    int lower = 0, upper = 0;
    for (const DrawCall& c : calls) {
        if (c.name != "ExtTextOut" || c.format == 0 || c.args[0] < 0 || c.args[0] >= 840) continue;
        SCOPED_TRACE(c.text);
        LOGFONTA f{};
        f.lfHeight = c.fontHeight;
        f.lfWeight = c.fontWeight;
        lstrcpynA(f.lfFaceName, c.fontFace.c_str(), LF_FACESIZE);
        HFONT font = CreateFontIndirectA(&f);
        HGDIOBJ previous = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32A(dc, c.text.c_str(), static_cast<int>(c.text.size()), &size);
        SelectObject(dc, previous);
        DeleteObject(font);
        if (c.args[1] > s->upperHeight) {
            // A month's cell: 70 pixels less its line.
            EXPECT_LE(size.cx, 69);
            const std::string name = months[lower % 12];
            EXPECT_GE(c.text.size(), 3u);
            EXPECT_EQ(name.rfind(c.text, 0), 0u) << "a month's name or its start";
            ++lower;
        } else {
            EXPECT_LE(size.cx, 3 * 70 - 1);  // a quarter's cell
            EXPECT_EQ(c.text.rfind("Q" + std::to_string(upper + 1), 0), 0u);
            ++upper;
        }
    }
    EXPECT_EQ(lower, 12);
    EXPECT_EQ(upper, 4);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyWindow(chart);
}

// Bar options applied to the chart's window-long-4 block reach what it draws, the sub-task kinds too.
TEST_F(GanttChartOptionsTest, ApplyGanttBarOptions_ReachesTheChart) {
    HWND chart = CreateGanttChartWindow(parent_, {}, 0, 0, 600, 250);
    std::vector<uint8_t> block(672), fonts(60 * 68);
    SetDefaultGanttBarOptions(block.data(), fonts.data());
    bytes::store_i32(block.data(), 628, 3);
    bytes::store_u32(block.data(), 7 * 52 + 4, RGB(1, 2, 3));  // non-critical sub-process, list entry 4
    bytes::store_i32(block.data(), 4 * 52, 30);                // non-critical sub-task, list entry 10
    bytes::store_i32(block.data(), 4 * 52 + 12 + 4 * 8, 2);    // its inside text: abbreviation
    bytes::store_u32(fonts.data(), (10 * 5 + 4) * 68 + 4, RGB(9, 8, 7));
    ASSERT_EQ(ApplyGanttBarOptions(chart, block.data(), fonts.data()), 0);
    const GanttBarOptions* o = GanttBarOptionsOf(chart);
    EXPECT_EQ(o->mode, 3);
    EXPECT_EQ(o->styles[7].colour, RGB(1, 2, 3));
    EXPECT_EQ(o->styles[4].height, 30);
    EXPECT_EQ(o->styles[4].labels[4].choice, 2);
    EXPECT_EQ(o->styles[4].labels[4].colour, RGB(9, 8, 7));
    EXPECT_EQ(ApplyGanttBarOptions(0, block.data(), fonts.data()), 1);
    DestroyWindow(chart);
}

}  // namespace
