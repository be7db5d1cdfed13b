// The Gantt bar and time scale options: their defaults, the height and year checks, the spin's
// floor, and set 1 "default" stored when an organisation has none.
#include "app/orgdialogs/chart_format_options.h"

#include "app/documents/view_tables.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/orgdialogs/option_dialogs.h"
#include "app/orgdialogs/option_sets.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/beside_program.h"
#include "platform/testing/dialog_layout.h"
#include "platform/win32/bytes.h"
#include "platform/testing/render_window.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/strings.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

namespace {

TEST(GanttBarOptionsTest, Defaults_ColouredSolidTwelvePixelBarsAndArialFonts) {
    std::vector<uint8_t> block(672, 0xAB), fonts(60 * 68, 0xAB);
    SetDefaultGanttBarOptions(block.data(), fonts.data());
    for (int bar = 0; bar < 12; ++bar) {
        SCOPED_TRACE(bar);
        EXPECT_EQ(bytes::load_i32(block.data(), bar * 52u), 12);
        const uint32_t colours[3] = {0x000000FFu, 0x00FF0000u, 0x00008000u};  // critical red, normal blue, float green
        EXPECT_EQ(bytes::load_u32(block.data(), bar * 52u + 4), colours[bar % 3]);
        EXPECT_EQ(bytes::load_i32(block.data(), bar * 52u + 8), 10);
        for (int position = 0; position < 5; ++position) EXPECT_EQ(bytes::load_i32(block.data(), bar * 52u + 12 + position * 8u), 0);
    }
    EXPECT_EQ(bytes::load_i32(block.data(), 628), 0);
    EXPECT_EQ(block[632], 0);
    for (int font : {0, 59}) {
        const uint8_t* f = fonts.data() + font * 68;
        EXPECT_EQ(bytes::load_u32(f, 4), 0u);
        EXPECT_EQ(bytes::load_i32(f, 8), -12);
        EXPECT_EQ(bytes::load_i32(f, 24), 500);
        EXPECT_STREQ(reinterpret_cast<const char*>(f + 36), "Arial");
    }
}

TEST(GanttBarOptionsTest, ListEntriesMapToBlockOrder) {
    const int32_t expected[12] = {0, 1, 2, 6, 7, 8, 9, 10, 11, 3, 4, 5};
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(BarBlockIndexOfListEntry(i), expected[i]) << i;
}

TEST(GanttBarOptionsTest, ScaleStepsHeight_TwoToHundredAccepted) {
    const struct {
        const char* text;
        int32_t answer;
        int32_t height;
    } cases[] = {{"1", 1138, -1}, {"101", 1138, -1}, {"2", 0, 2}, {"100", 0, 100}, {"abc", 1138, -1}, {"", 1138, -1}, {"-5", 1138, -1}, {" 40 ", 0, 40}};
    for (const auto& c : cases) {
        int32_t height = -1;
        EXPECT_EQ(ReadBarHeightText(c.text, &height), c.answer) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
    }
}

TEST(TimeScaleOptionsTest, Defaults_TheDocumentedValues) {
    std::vector<uint8_t> o(107, 0xCD), fonts(2 * 68, 0xCD);
    SetDefaultTimeScaleOptions(o.data(), fonts.data());
    const int32_t words[][2] = {{0, 1993}, {4, 1996}, {8, 70}, {12, 15}, {16, 15}, {20, 6}, {24, 5}, {28, 5}, {32, 1}};
    for (const auto& w : words) EXPECT_EQ(bytes::load_i32(o.data(), static_cast<size_t>(w[0])), w[1]) << w[0];
    EXPECT_EQ(bytes::load_u16(o.data(), 36), 6);
    EXPECT_EQ(bytes::load_u16(o.data(), 38), 6);
    EXPECT_EQ(o[40], 1);
    EXPECT_EQ(o[41], 1);
    EXPECT_EQ(o[42], 0);
    EXPECT_EQ(bytes::load_u32(o.data(), 43), 0x00C0C0C0u);
    EXPECT_EQ(bytes::load_u32(o.data(), 47), 0x00808000u);
    EXPECT_EQ(bytes::load_u32(o.data(), 51), 0x00C0C0C0u);
    EXPECT_EQ(bytes::load_i32(fonts.data(), 8), -16);
    EXPECT_EQ(std::memcmp(fonts.data(), fonts.data() + 68, 68), 0);
    EXPECT_TRUE(TimeScaleOptionErrors(o.data()).empty());
}

TEST(TimeScaleOptionsTest, Validation_YearsAndUnits) {
    const struct {
        int32_t start, end, major, minor;
        std::vector<int32_t> errors;
    } cases[] = {
        {1985, 1985, 6, 5, {}},           // the lowest year, start and end equal
        {1984, 1990, 6, 5, {342}},        // typed 1984
        {1990, 1989, 6, 5, {342}},        // end before start
        {1990, 1991, 5, 6, {341}},        // MONTHS over QUARTERS
        {1990, 1991, 5, 5, {}},           // equal units
        {1984, 1991, 5, 6, {341, 342}},   // both in one check
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> o(107), fonts(2 * 68);
        SetDefaultTimeScaleOptions(o.data(), fonts.data());
        bytes::store_i32(o.data(), 0, c.start);
        bytes::store_i32(o.data(), 4, c.end);
        bytes::store_i32(o.data(), 20, c.major);
        bytes::store_i32(o.data(), 24, c.minor);
        EXPECT_EQ(TimeScaleOptionErrors(o.data()), c.errors) << c.start << " " << c.end << " " << c.major << " " << c.minor;
    }
}

TEST(TimeScaleOptionsTest, Spin_StopsAt1985) {
    EXPECT_EQ(SpinTimeScaleYear(1986, -1), 1985);
    EXPECT_EQ(SpinTimeScaleYear(1985, -1), 1985);
    EXPECT_EQ(SpinTimeScaleYear(1984, 1), 1985);
    EXPECT_EQ(SpinTimeScaleYear(1999, 1), 2000);
}

class ChartOptionLoadTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        const std::string views = orgFolder() + "viewfils.dat";
        std::filesystem::copy_file(BesideTestProgram("viewfils.dat"), views);
        SetViewFilePath(views);
        ASSERT_EQ(LoadViewTables(), 0);
    }
    void TearDown() override {
        CloseViewTables();
        SetViewFilePath("");
        OrganisationFixture::TearDown();
    }
    static bool HasSetOne(int32_t kind) {
        for (const OptionSetEntry& e : OptionSetEntries(kind))
            if (e.set == 1 && e.name == "default") return true;
        return false;
    }
};

TEST_F(ChartOptionLoadTest, NoStoredSet_DefaultsStoredAsSetOne) {
    for (int32_t kind : {2, 3}) {
        SCOPED_TRACE(kind);
        if (HasSetOne(kind)) GTEST_SKIP() << "the view file brings a set 1";
        // No chart window: the loaders still store set 1 and answer that nothing was applied.
        EXPECT_EQ(kind == 2 ? LoadGanttBarOptions(0) : LoadTimeScaleOptions(0), 1);
        EXPECT_TRUE(HasSetOne(kind));
        const size_t before = OptionSetEntries(kind).size();
        kind == 2 ? LoadGanttBarOptions(0) : LoadTimeScaleOptions(0);
        EXPECT_EQ(OptionSetEntries(kind).size(), before) << "a second window loads set 1, stores nothing";
    }
}

void Press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
void Pick(HWND dialog, int combo, int entry) {
    SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(dialog, combo)));
}
std::string ScaleItemText(HWND dialog, int id) {
    char text[64] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

struct CopiedScale {
    int calls = 0;
    int32_t start = 0, minorUnit = 0;
};
CopiedScale& Copied() {
    static CopiedScale copied;
    return copied;
}
HWND& FakeChart() {
    static HWND chart = 0;
    return chart;
}

TEST_F(ChartOptionLoadTest, TimeScaleDialog_ChecksYearsAndUnitsOnAddUpdateOkAndApply) {
    EnsureGuiForTests();
    FakeChart() = CreateWindowExA(0, "Static", "chart", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    Copied() = CopiedScale{};
    GanttChartHooks hooks;
    hooks.activeChart = [] { return FakeChart(); };
    hooks.copyTimeScale = [](HWND, const uint8_t* o, const uint8_t*, const uint8_t*) {
        ++Copied().calls;
        Copied().start = bytes::load_i32(o, 0);
        Copied().minorUnit = bytes::load_i32(o, 24);
        return 0;
    };
    SetGanttChartHooks(hooks);
    std::string spun, labelAfterUnit;
    bool scaleDisabledAtStart = false;
    presenter_->onDialog("TIMESCALE", [&](HWND d) {
        scaleDisabledAtStart = !IsWindowEnabled(GetDlgItem(d, 110));
        SetDlgItemTextA(d, 121, "Decade");
        SetDlgItemTextA(d, 110, "1984");
        Press(d, 402);  // 342
        SetDlgItemTextA(d, 110, "1990");
        SetDlgItemTextA(d, 111, "1999");
        Pick(d, 70, 4);  // MONTHS over QUARTERS
        Pick(d, 73, 5);
        labelAfterUnit = ScaleItemText(d, 106);
        Press(d, 407);  // 341, the dialog stays
        Pick(d, 73, 2);  // DAYS
        Press(d, 402);   // stored
        // The spin stops at 1985 (start field when no year field has the focus).
        SetDlgItemTextA(d, 110, "1986");
        for (int i = 0; i < 3; ++i) SendMessageA(d, WM_VSCROLL, SB_LINEDOWN, static_cast<LPARAM>(GetDlgItem(d, 109)));
        spun = ScaleItemText(d, 110);
        // Select the stored set: Apply goes to the chart; a 1984 start is refused there and on Update.
        const LRESULT at = SendDlgItemMessageA(d, 401, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Decade"));
        SendDlgItemMessageA(d, 401, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(401, LBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(d, 401)));
        Press(d, 406);  // applied
        SetDlgItemTextA(d, 110, "1984");
        Press(d, 406);  // 342
        Press(d, 402);  // 342
        Press(d, 2);
    });
    EXPECT_EQ(ShowTimeScaleDialog(0), IDCANCEL);
    EXPECT_TRUE(scaleDisabledAtStart);
    EXPECT_EQ(labelAfterUnit, "None");
    EXPECT_EQ(spun, "1985");
    ASSERT_EQ(presenter_->boxes().size(), 4u);
    EXPECT_EQ(presenter_->boxes()[0].text, FormatCatalogMessage(342, 0));
    EXPECT_EQ(presenter_->boxes()[1].text, FormatCatalogMessage(341, 0));
    EXPECT_EQ(presenter_->boxes()[2].text, FormatCatalogMessage(342, 0));
    EXPECT_EQ(presenter_->boxes()[3].text, FormatCatalogMessage(342, 0));
    EXPECT_EQ(Copied().calls, 1);
    EXPECT_EQ(Copied().start, 1990);
    EXPECT_EQ(Copied().minorUnit, 3);
    int stored = 0;
    for (const OptionSetEntry& e : OptionSetEntries(3)) stored += e.name == "Decade";
    EXPECT_EQ(stored, 1);
    SetGanttChartHooks(GanttChartHooks{});
    DestroyWindow(FakeChart());
}

RECT ItemRect(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    return r;
}

// The line lists draw their items: the window colour with a 2-pixel line of the item's colour, 3
// pixels in from each side and 5 below the top; the selected item framed black 2 pixels in, the
// focused one grey 1 pixel in (each frame in the window colour otherwise).
TEST_F(ChartOptionLoadTest, TimeScaleDialog_TheLineListsDrawTheirColours) {
    EnsureGuiForTests();
    std::vector<std::string> wrong;
    presenter_->onDialog("TIMESCALE", [&](HWND d) {
        HDC screen = GetDC(0);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 60, 16);
        ReleaseDC(0, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const COLORREF red = RGB(255, 0, 0), window = GetSysColor(COLOR_WINDOW);
        for (const int id : {108, 112, 113}) {
            for (const UINT state : {UINT{ODS_SELECTED}, UINT{ODS_FOCUS}}) {
                RECT all{0, 0, 60, 16};
                FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                DRAWITEMSTRUCT item{};
                item.CtlType = ODT_COMBOBOX;
                item.CtlID = static_cast<UINT>(id);
                item.itemID = 4;
                item.itemAction = ODA_DRAWENTIRE;
                item.itemState = state;
                item.hwndItem = GetDlgItem(d, id);
                item.hDC = dc;
                item.rcItem = all;
                item.itemData = red;
                SendMessageA(d, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
                const bool selected = state == ODS_SELECTED;
                const struct {
                    int x, y;
                    COLORREF colour;
                    const char* what;
                } pixels[] = {{30, 5, red, "line"},      {30, 6, red, "line, second pixel"}, {3, 5, red, "line start"},
                              {56, 5, red, "line end"},  {30, 4, window, "above the line"},  {30, 7, window, "below it"},
                              {2, 10, selected ? RGB(0, 0, 0) : window, "selection frame"},
                              {1, 10, selected ? window : RGB(128, 128, 128), "focus frame"}};
                for (const auto& p : pixels)
                    if (GetPixel(dc, p.x, p.y) != p.colour)
                        wrong.push_back(std::to_string(id) + " " + (selected ? "selected " : "focused ") + p.what);
            }
        }
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        Press(d, 2);
    });
    ShowTimeScaleDialog(0);
    EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
}

TEST_F(ChartOptionLoadTest, TimeScaleDialog_ListsSetOneAtOnceAndKeepsEachFontButtonBesideItsSample) {
    EnsureGuiForTests();
    std::vector<std::string> listed, faults;
    RECT majorSample{}, majorButton{}, minorSample{}, minorButton{}, ok{}, label{};
    int pictureWidth = 0;
    presenter_->onDialog("TIMESCALE", [&](HWND d) {
        const int count = static_cast<int>(SendDlgItemMessageA(d, 401, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[64] = "";
            SendDlgItemMessageA(d, 401, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            listed.push_back(text);
        }
        majorSample = ItemRect(d, 120);
        majorButton = ItemRect(d, 119);
        minorSample = ItemRect(d, 115);
        minorButton = ItemRect(d, 114);
        ok = ItemRect(d, 407);
        label = ItemRect(d, 105);
        // The longest picture: QUARTERS' last label.
        SetDlgItemTextA(d, 121, "Wide");
        Pick(d, 70, 5);
        Pick(d, 105, 5);
        HWND combo = GetDlgItem(d, 105);
        char picture[64] = "";
        GetWindowTextA(combo, picture, sizeof picture);
        EXPECT_STREQ(picture, "Qtr 1 , Aug ,  A.D. 1985");
        HDC dc = GetDC(combo);
        HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessageA(combo, WM_GETFONT, 0, 0)));
        SIZE size{};
        GetTextExtentPoint32A(dc, picture, static_cast<int>(std::strlen(picture)), &size);
        SelectObject(dc, old);
        ReleaseDC(combo, dc);
        pictureWidth = size.cx;
        faults = DialogLayoutFaults(d);
        Press(d, 2);
    });
    ShowTimeScaleDialog(0);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "default"), listed.end()) << testing::PrintToString(listed);
    EXPECT_TRUE(HasSetOne(3));
    for (const auto& [sample, button] : {std::pair{majorSample, majorButton}, std::pair{minorSample, minorButton}}) {
        EXPECT_GE(button.left, sample.right);             // right of its sample
        EXPECT_LT(button.left - sample.right, 10);        // and next to it
        EXPECT_LT(button.top, sample.bottom);             // on the sample's row
        EXPECT_GT(button.bottom, sample.top);
        EXPECT_LT(button.bottom, ok.top);                 // not in the button row
    }
    EXPECT_GT(minorSample.left, majorButton.right);  // the minor column is right of the major one
    // The picture fits beside the combo's arrow.
    EXPECT_LE(pictureWidth + GetSystemMetrics(SM_CXVSCROLL) + 6, label.right - label.left);
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
}

struct CopiedFonts {
    std::string majorFace, minorFace;
    uint32_t majorColour = 1, minorColour = 1;
    int majorCharset = -1;
};
CopiedFonts& Fonts() {
    static CopiedFonts fonts;
    return fonts;
}

// The font chooser's answer is taken only when it is confirmed: a cancelled one keeps the face,
// colour and character set.
TEST_F(ChartOptionLoadTest, TimeScaleDialog_CancelledFontChooserChangesNothing) {
    EnsureGuiForTests();
    FakeChart() = CreateWindowExA(0, "Static", "chart", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    Fonts() = CopiedFonts{};
    GanttChartHooks hooks;
    hooks.activeChart = [] { return FakeChart(); };
    hooks.copyTimeScale = [](HWND, const uint8_t*, const uint8_t* major, const uint8_t* minor) {
        Fonts().majorFace = reinterpret_cast<const char*>(major + 36);
        Fonts().minorFace = reinterpret_cast<const char*>(minor + 36);
        Fonts().majorColour = bytes::load_u32(major, 4);
        Fonts().minorColour = bytes::load_u32(minor, 4);
        Fonts().majorCharset = major[31];
        return 0;
    };
    SetGanttChartHooks(hooks);
    std::string majorSample, minorSample;
    presenter_->onDialog("TIMESCALE", [&](HWND d) {
        const LRESULT at = SendDlgItemMessageA(d, 401, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("default"));
        ASSERT_GE(at, 0);
        SendDlgItemMessageA(d, 401, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(401, LBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(d, 401)));
        presenter_->cancelFont();
        Press(d, 119);
        FontChoice courier;
        courier.face = "Courier New";
        courier.pointSizeTenths = 120;
        courier.color = RGB(255, 0, 0);
        presenter_->answerFont(courier);
        Press(d, 114);
        majorSample = ScaleItemText(d, 120);
        minorSample = ScaleItemText(d, 115);
        Press(d, 406);
        Press(d, 2);
    });
    ShowTimeScaleDialog(0);
    EXPECT_EQ(presenter_->fontRequests().size(), 2u);
    EXPECT_EQ(majorSample, "Arial");
    EXPECT_EQ(minorSample, "Courier New");
    EXPECT_EQ(Fonts().majorFace, "Arial");
    EXPECT_EQ(Fonts().majorColour, 0u);
    EXPECT_EQ(Fonts().majorCharset, 1);
    EXPECT_EQ(Fonts().minorFace, "Courier New");
    EXPECT_EQ(Fonts().minorColour, static_cast<uint32_t>(RGB(255, 0, 0)));
    SetGanttChartHooks(GanttChartHooks{});
    DestroyWindow(FakeChart());
}

std::vector<std::string> ComboTexts(HWND dialog, int id) {
    std::vector<std::string> texts;
    const int count = static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[200] = "";
        SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}

// The label lists show each picture written for 25 August 1985 (a Sunday), the minute samples as
// they stand; the year fields show and read the years in the user's calendar.
TEST_F(ChartOptionLoadTest, TimeScaleDialog_LabelsAsSampleDatesAndYearsInTheUsersCalendar) {
    EnsureGuiForTests();
    const int8_t calendar = OrgValues().dateOrder;
    std::vector<std::string> minutes, days, months, gregorianStart;
    std::string eraStart, eraEnd;
    int32_t storedStart = 0, storedEnd = 0;
    presenter_->onDialog("TIMESCALE", [&](HWND d) {
        SetDlgItemTextA(d, 121, "Era");
        Pick(d, 70, 0);
        minutes = ComboTexts(d, 105);
        Pick(d, 70, 2);
        days = ComboTexts(d, 105);
        Pick(d, 73, 4);
        months = ComboTexts(d, 106);
        gregorianStart.push_back(ScaleItemText(d, 110));
        // A Japanese era calendar on a Japanese system: 1990 is Heisei 2.
        SetSystemLocaleForTests(0x0411);
        SetActiveCodePage(932);
        OrgValues().dateOrder = 3;
        Press(d, 1);
        eraStart = ScaleItemText(d, 110);
        SetDlgItemTextA(d, 121, "Era");
        SetDlgItemTextA(d, 110, eraStart.substr(0, eraStart.size() - 2).append("02").c_str());
        SetDlgItemTextA(d, 111, eraStart.substr(0, eraStart.size() - 2).append("05").c_str());
        Pick(d, 70, 6);
        Press(d, 402);
        Press(d, 2);
    });
    ShowTimeScaleDialog(0);
    OrgValues().dateOrder = calendar;
    SetSystemLocaleForTests(0);
    SetActiveCodePage(1252);
    EXPECT_EQ(minutes, (std::vector<std::string>{"None", "55.56", "1:55"}));
    ASSERT_EQ(days.size(), 8u);
    EXPECT_EQ(days[1], "1.2.");
    EXPECT_EQ(days[2], "Sunday");
    EXPECT_EQ(days[3], "Sun");
    EXPECT_EQ(days[4], "Sun 25");
    EXPECT_EQ(days[5], "Aug 25");
    ASSERT_EQ(months.size(), 5u);
    EXPECT_EQ(months[1], "August");
    EXPECT_EQ(months[2], "Aug");
    EXPECT_EQ(gregorianStart, (std::vector<std::string>{"1993"}));
    EXPECT_NE(eraStart.find(' '), std::string::npos) << eraStart;  // era, blank, two-digit year
    EXPECT_EQ(eraStart.substr(eraStart.size() - 2), "05") << eraStart;  // 1993 is Heisei 5
    for (const OptionSetEntry& e : OptionSetEntries(3)) {
        if (e.name != "Era") continue;
        std::vector<uint8_t> block(107), fonts(2 * 68);
        OptionSetBuffers b;
        b.block = block.data();
        b.blockSize = 107;
        b.fonts = fonts.data();
        b.fontCount = 0;
        ASSERT_EQ(LoadOptionSet(3, e.set, b), 0);
        storedStart = bytes::load_i32(block.data(), 0);
        storedEnd = bytes::load_i32(block.data(), 4);
    }
    EXPECT_EQ(storedStart, 1990);
    EXPECT_EQ(storedEnd, 1993);
    EXPECT_TRUE(presenter_->boxes().empty()) << presenter_->boxes()[0].text;
}

void DoubleClickGridRow(HWND dialog, int row) {
    SendDlgItemMessageA(dialog, 208, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(208, LBN_DBLCLK), static_cast<LPARAM>(GetDlgItem(dialog, 208)));
}
std::string GridRow(HWND dialog, int row) {
    char text[256] = "";
    SendDlgItemMessageA(dialog, 208, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    return text;
}

// The grid draws the fill colour and the pattern as 60 x 10 swatches, the other values as text.
TEST_F(ChartOptionLoadTest, BarOptionDialog_ColourAndStyleRowsAreSwatches) {
    EnsureGuiForTests();
    struct Drawn {
        std::vector<std::pair<int, int>> rectangles;  // width, height
        std::vector<COLORREF> brushes;
        std::vector<std::string> texts;
    };
    std::vector<Drawn> rows(3);
    presenter_->onDialog("BAROPTION", [&](HWND d) {
        SetDlgItemTextA(d, 121, "Swatches");  // activates the grid
        HWND grid = GetDlgItem(d, 208);
        EXPECT_NE(GetWindowLongA(grid, GWL_STYLE) & LBS_OWNERDRAWFIXED, 0);
        HDC dc = CreateCompatibleDC(0);
        HBITMAP surface = CreateCompatibleBitmap(dc, 400, 16);
        SelectObject(dc, surface);
        for (UINT row = 0; row < 3; ++row) {
            DRAWITEMSTRUCT item;
            item.CtlType = ODT_LISTBOX;
            item.CtlID = 208;
            item.itemID = row;
            item.itemAction = ODA_DRAWENTIRE;
            item.hwndItem = grid;
            item.hDC = dc;
            item.rcItem = RECT{0, 0, 400, 16};
            StartDrawingLog(dc);
            SendMessageA(d, WM_DRAWITEM, 208, reinterpret_cast<LPARAM>(&item));
            for (const DrawCall& c : StopDrawingLog(dc)) {
                if (c.name == "Rectangle" && c.args.size() >= 4) {
                    rows[row].rectangles.emplace_back(c.args[2] - c.args[0], c.args[3] - c.args[1]);
                    rows[row].brushes.push_back(c.brushColor);
                }
                if (!c.text.empty()) rows[row].texts.push_back(c.text);
            }
        }
        DeleteDC(dc);
        DeleteObject(surface);
        Press(d, 2);
    });
    ShowBarOptionDialog(0);
    // The critical task bar of a new set: red, solid, 12 high.
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rows[row].rectangles, (std::vector<std::pair<int, int>>{{60, 10}}));
        EXPECT_EQ(rows[row].brushes, (std::vector<COLORREF>{RGB(255, 0, 0)}));
    }
    EXPECT_EQ(rows[0].texts, (std::vector<std::string>{" 1. Color"}));
    EXPECT_TRUE(rows[2].rectangles.empty());
    EXPECT_EQ(rows[2].texts, (std::vector<std::string>{" 3. height", "12"}));
}

// "SCALESTEPS" refuses 1 and 101 with 1138 and stays open; 2 and 100 are taken. The set stored
// carries the edited height and field, and the sub-task entries travel with it.
TEST_F(ChartOptionLoadTest, BarOptionDialog_HeightStepsAndStoredSet) {
    EnsureGuiForTests();
    std::string heightRow, fieldRow, gridWhenInactive;
    presenter_->onDialog("BAROPTION", [&](HWND d) {
        gridWhenInactive = IsWindowEnabled(GetDlgItem(d, 204)) ? "enabled" : "disabled";
        SetDlgItemTextA(d, 121, "Thick");  // activates the grid
        presenter_->onDialog("SCALESTEPS", [](HWND h) {
            for (const char* text : {"1", "101", "abc", "100"}) {
                SetDlgItemTextA(h, 101, text);
                Press(h, IDOK);  // refused three times, then 100 is taken and the dialog ends
            }
        });
        DoubleClickGridRow(d, 2);
        heightRow = GridRow(d, 2);
        presenter_->onDialog("FIELD", [](HWND f) {
            Pick(f, 101, 2);
            Press(f, IDOK);
        });
        DoubleClickGridRow(d, 11);  // inside text field
        fieldRow = GridRow(d, 11);
        Press(d, 402);  // stored
        Press(d, 2);
    });
    EXPECT_EQ(ShowBarOptionDialog(0), IDCANCEL);
    EXPECT_EQ(gridWhenInactive, "disabled");
    ASSERT_EQ(presenter_->boxes().size(), 3u);
    for (const auto& box : presenter_->boxes()) EXPECT_EQ(box.text, FormatCatalogMessage(1138, 0));
    EXPECT_NE(heightRow.find("\t100"), std::string::npos) << heightRow;
    EXPECT_NE(fieldRow.find("\tAbbreviation"), std::string::npos) << fieldRow;
    int32_t set = 0;
    for (const OptionSetEntry& e : OptionSetEntries(2))
        if (e.name == "Thick") set = e.set;
    ASSERT_NE(set, 0);
    std::vector<uint8_t> block(672), fonts(60 * 68);
    OptionSetBuffers b = GanttBarSetBuffers(block.data(), fonts.data());
    ASSERT_EQ(LoadOptionSet(2, set, b), 0);
    EXPECT_EQ(bytes::load_i32(block.data(), 0), 100);
    EXPECT_EQ(bytes::load_i32(block.data(), 12 + 4 * 8), 2);
    EXPECT_EQ(bytes::load_i32(block.data(), 4 * 52), 12) << "a sub-task entry keeps its default";
    EXPECT_EQ(bytes::load_i32(block.data(), 624), set);
}

// Each grid row of "BAROPTION" has a dotted line under it (every second pixel) and dotted lines at
// the end of its label column and at the grid's right edge.
TEST_F(ChartOptionLoadTest, BarOptionDialog_GridRowsHaveDottedLines) {
    EnsureGuiForTests();
    std::vector<COLORREF> under, right;
    int labelEnd = -1;
    presenter_->onDialog("BAROPTION", [&](HWND d) {
        HDC screen = GetDC(0);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 16);
        ReleaseDC(0, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.CtlID = 208;
        item.itemID = 2;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = GetDlgItem(d, 208);
        item.hDC = dc;
        item.rcItem = RECT{0, 0, 300, 16};
        SendMessageA(d, WM_DRAWITEM, 208, reinterpret_cast<LPARAM>(&item));
        for (int x = 100; x < 104; ++x) under.push_back(GetPixel(dc, x, 15));
        for (int y = 2; y < 6; ++y) right.push_back(GetPixel(dc, 299, y));
        // The label column ends where a column of every second pixel is black.
        for (int x = 20; x < 250 && labelEnd < 0; ++x)
            if (GetPixel(dc, x, 2) == RGB(0, 0, 0) && GetPixel(dc, x, 3) != RGB(0, 0, 0) && GetPixel(dc, x, 4) == RGB(0, 0, 0) &&
                GetPixel(dc, x, 8) == RGB(0, 0, 0) && GetPixel(dc, x, 10) == RGB(0, 0, 0))
                labelEnd = x;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        Press(d, 2);
    });
    ShowBarOptionDialog(0);
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    EXPECT_EQ(under, (std::vector<COLORREF>{black, white, black, white}));
    EXPECT_EQ(right, (std::vector<COLORREF>{black, white, black, white}));
    EXPECT_GT(labelEnd, 0);
}

// Above the grid its header: "Item " centred over the label column, a dotted line where the label
// column ends and " Value" beside it; below the grid's last row the grid is grey.
TEST_F(ChartOptionLoadTest, BarOptionDialog_GridHeaderCentredAndGreyBelowTheLastRow) {
    EnsureGuiForTests();
    std::vector<DrawCall> calls;
    RECT grid{};
    COLORREF belowLastRow = 0, inARow = 0;
    presenter_->onDialog("BAROPTION", [&](HWND d) {
        HWND list = GetDlgItem(d, 208);
        GetWindowRect(list, &grid);
        MapWindowPoints(0, d, reinterpret_cast<POINT*>(&grid), 2);
        RECT client{};
        GetClientRect(d, &client);
        HDC screen = GetDC(0);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        ReleaseDC(0, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        StartDrawingLog(dc);
        SendMessageA(d, WM_PRINTCLIENT, static_cast<WPARAM>(dc), PRF_CLIENT);
        calls = StopDrawingLog(dc);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        // Taller than its 13 rows of 16 pixels, the grid shows what lies below the last one.
        MoveWindow(list, grid.left, grid.top, grid.right - grid.left, 13 * 16 + 60, TRUE);
        const RenderedImage image = GrabWindowToImage(list);
        belowLastRow = image.pixel(image.width() / 2, 13 * 16 + 30);
        inARow = image.pixel(image.width() - 30, 8);
        Press(d, 2);
    });
    ShowBarOptionDialog(0);
    std::vector<const DrawCall*> texts;
    std::vector<int> dots;
    for (const DrawCall& c : calls) {
        if (c.name == "TextOut" || c.name == "ExtTextOut" || c.name == "DrawText") texts.push_back(&c);
        if (c.name == "SetPixel" && c.color == RGB(0, 0, 0) && c.args.size() >= 2) dots.push_back(c.args[0]);
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "Item ");
    EXPECT_EQ(texts[1]->text, " Value");
    ASSERT_FALSE(dots.empty());
    const int divider = dots.front();
    EXPECT_TRUE(std::all_of(dots.begin(), dots.end(), [divider](int x) { return x == divider; })) << "one vertical line";
    EXPECT_GT(dots.size(), 3u);
    const int itemX = texts[0]->args[0], valueX = texts[1]->args[0];
    EXPECT_GE(itemX, grid.left);
    EXPECT_LT(itemX, divider);
    EXPECT_GE(valueX, divider);
    // Centred: as much room left of "Item " as between it and the line, within a pixel or two.
    HDC screen = GetDC(0);
    SIZE item{};
    GetTextExtentPoint32A(screen, "Item ", 5, &item);
    ReleaseDC(0, screen);
    EXPECT_NEAR(itemX - grid.left, divider - (itemX + item.cx), 12);
    EXPECT_GT(itemX - grid.left, 20) << "not at the grid's left edge";
    EXPECT_EQ(belowLastRow, RGB(192, 192, 192));
    EXPECT_EQ(inARow, RGB(255, 255, 255));
}

// "BRUSHSTYLE" shows its patterns as samples: an owner-drawn list of 19-pixel items, each a
// black-outlined rectangle hatched black in its pattern (solid black for 10).
TEST_F(ChartOptionLoadTest, BarOptionDialog_ThePatternListShowsItsSamples) {
    EnsureGuiForTests();
    LONG_PTR style = 0;
    LRESULT itemHeight = 0;
    std::vector<int> blackInside;  // per pattern 4 (cross) and 10 (solid): black pixels inside
    bool outlined = true;
    presenter_->onDialog("BAROPTION", [&](HWND d) {
        SetDlgItemTextA(d, 121, "Patterned");  // activates the grid
        presenter_->onDialog("BRUSHSTYLE", [&](HWND b) {
            HWND list = GetDlgItem(b, 400);
            style = GetWindowLongPtrA(list, GWL_STYLE);
            itemHeight = SendMessageA(list, CB_GETITEMHEIGHT, 0, 0);
            HDC screen = GetDC(0);
            HDC dc = CreateCompatibleDC(screen);
            HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 19);
            ReleaseDC(0, screen);
            HGDIOBJ old = SelectObject(dc, bitmap);
            for (const int index : {2, 0}) {  // "Cross" (4), "Solid" (10)
                RECT all{0, 0, 40, 19};
                FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                DRAWITEMSTRUCT item{};
                item.CtlType = ODT_COMBOBOX;
                item.CtlID = 400;
                item.itemID = static_cast<UINT>(index);
                item.itemAction = ODA_DRAWENTIRE;
                item.hwndItem = list;
                item.hDC = dc;
                item.rcItem = all;
                item.itemData = static_cast<ULONG_PTR>(SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
                SendMessageA(b, WM_DRAWITEM, 400, reinterpret_cast<LPARAM>(&item));
                outlined = outlined && GetPixel(dc, 4, 9) == RGB(0, 0, 0) && GetPixel(dc, 20, 4) == RGB(0, 0, 0);
                int black = 0;
                for (int y = 6; y < 13; ++y)
                    for (int x = 6; x < 34; ++x) black += GetPixel(dc, x, y) == RGB(0, 0, 0);
                blackInside.push_back(black);
            }
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
            Press(b, IDCANCEL);
        });
        DoubleClickGridRow(d, 1);
        Press(d, 2);
    });
    ShowBarOptionDialog(0);
    EXPECT_NE(style & CBS_OWNERDRAWFIXED, 0);
    EXPECT_EQ(itemHeight, 19);
    EXPECT_TRUE(outlined);
    ASSERT_EQ(blackInside.size(), 2u);
    EXPECT_GT(blackInside[0], 0) << "the cross hatch";
    EXPECT_LT(blackInside[0], 7 * 28) << "the cross hatch";
    EXPECT_EQ(blackInside[1], 7 * 28) << "solid";
}

// The colour 2 pixels in from an item's left edge of an owner-drawn sample list: after the item is
// drawn whole and selected, then after a selection change alone (ODA_SELECT) to not selected, then
// to selected again.
std::vector<COLORREF> SelectionFrameColours(HWND dialog, int id, int height) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, height);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 40, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    std::vector<COLORREF> colours;
    const struct {
        UINT action, state;
    } steps[] = {{ODA_DRAWENTIRE, ODS_SELECTED}, {ODA_SELECT, 0}, {ODA_SELECT, ODS_SELECTED}};
    for (const auto& step : steps) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_COMBOBOX;
        item.CtlID = static_cast<UINT>(id);
        item.itemID = 0;
        item.itemAction = step.action;
        item.itemState = step.state;
        item.hwndItem = GetDlgItem(dialog, id);
        item.hDC = dc;
        item.rcItem = all;
        item.itemData = static_cast<ULONG_PTR>(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, 0, 0));
        SendMessageA(dialog, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
        colours.push_back(GetPixel(dc, 2, height / 2));
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return colours;
}

// A selection change alone moves the selection frame of the time scale's line lists and of the
// bar pattern list: black 2 pixels in while the item is selected, the window colour once not.
TEST_F(ChartOptionLoadTest, SampleLists_ASelectionChangeAloneFramesOrUnframesTheItem) {
    EnsureGuiForTests();
    const COLORREF window = GetSysColor(COLOR_WINDOW), black = RGB(0, 0, 0);
    const std::vector<COLORREF> expected = {black, window, black};
    std::map<int, std::vector<COLORREF>> seen;
    presenter_->onDialog("TIMESCALE", [&](HWND d) {
        for (const int id : {108, 112, 113}) seen[id] = SelectionFrameColours(d, id, 16);
        Press(d, 2);
    });
    ShowTimeScaleDialog(0);
    presenter_->onDialog("BAROPTION", [&](HWND d) {
        SetDlgItemTextA(d, 121, "Patterned");  // activates the grid
        presenter_->onDialog("BRUSHSTYLE", [&](HWND b) {
            seen[400] = SelectionFrameColours(b, 400, 19);
            Press(b, IDCANCEL);
        });
        DoubleClickGridRow(d, 1);
        Press(d, 2);
    });
    ShowBarOptionDialog(0);
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& [id, colours] : seen) EXPECT_EQ(colours, expected) << "list " << id;
}

TEST(ChartOptionLoadWithoutOrganisation, NothingLoadedNothingShown) {
    EXPECT_EQ(LoadGanttBarOptions(0), 1);
    EXPECT_EQ(LoadTimeScaleOptions(0), 1);
}

}  // namespace
