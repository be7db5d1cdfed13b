// The preview window as the drawing options dialog drives it: the mouse gate of _System_to_Dll and
// messages 1147 / 1148, clicks written into the latest buffers, and the opening effects rendered.
#include "libs/drawpreview/drawpreview.h"
#include "libs/drawpreview/option_panel.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/testing/window_rule.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/cursor.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/icons.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

int32_t Word(const std::vector<uint8_t>& b, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void SetWord(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class PreviewWindowTest : public PlatformTest {
protected:
    void SetUp() override {
        AllowWindowsInTests();
        PlatformTest::SetUp();
        EnsureGuiForTests();
        WNDCLASSA wc{};
        wc.lpfnWndProc = _Wnd_Proc;
        wc.lpszClassName = "PendroClass";
        RegisterClassA(&wc);
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
        PlatformTest::TearDown();
    }
    HWND Open(int32_t w, int32_t h) {
        const int32_t size[2] = {w, h};
        window_ = CreateWindowExA(0, "PendroClass", "", WS_POPUP, 0, 0, w, h, 0, 0, 0, nullptr);
        HWND reported = 0;
        _Wnd_Coords(&reported, size);
        EXPECT_EQ(window_, reported);
        return window_;
    }
    // A click where the pointer first moved, as the mouse does it.
    void Click(int x, int y) {
        SendMessageA(window_, WM_MOUSEMOVE, 0, At(x, y));
        SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    }
    // Opens a 500 x 300 preview whose mouse acts at once.
    void OpenLoaded() {
        Open(500, 300);
        _System_to_Dll(record_.data(), fonts_.data());
        _System_to_Dll(record_.data(), fonts_.data());
    }
    // A click in the middle of a shape panel's option, found as the panel lays it out.
    void ClickOption(int32_t kind, const char* text, int32_t group) {
        const drawpreview::Box b = OptionBox(kind, text, group);
        Click((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    }
    drawpreview::Box OptionBox(int32_t kind, const char* text, int32_t group, int which = 0) {
        HDC dc = CreateCompatibleDC(0);
        const auto options = drawpreview::ShapeOptions(dc, drawpreview::ComputePreviewLayout(500, 300), kind);
        DeleteDC(dc);
        for (const drawpreview::PanelOption& o : options) {
            const bool textMatches = text ? (o.text && std::strcmp(o.text, text) == 0) : o.what != drawpreview::PanelOption::choice;
            if (textMatches && (text ? o.group == group : static_cast<int>(o.what) == group) && which-- == 0) return o.box;
        }
        ADD_FAILURE() << "no option " << (text ? text : "") << " in group " << group;
        return drawpreview::Box{};
    }
    std::vector<uint8_t> record_ = std::vector<uint8_t>(1858, 0);
    std::vector<uint8_t> fonts_ = std::vector<uint8_t>(1768, 0);
    HWND window_ = 0;
};

TEST_F(PreviewWindowTest, MouseActsOnlyAfterTheSecondLoadOrUnlock_AndLockStopsIt) {
    Open(500, 300);
    SetWord(record_, 94, 2);  // status bar hidden
    _System_to_Dll(record_.data(), fonts_.data());
    Click(400, 295);
    EXPECT_EQ(2, Word(record_, 94));  // one load: the mouse does nothing yet
    _System_to_Dll(record_.data(), fonts_.data());
    Click(400, 295);
    EXPECT_EQ(1, Word(record_, 94));  // shown now
    SendMessageA(window_, 1147, 0, 0);
    Click(400, 295);
    EXPECT_EQ(1, Word(record_, 94));
    SendMessageA(window_, 1148, 0, 0);
    Click(400, 295);
    EXPECT_EQ(0, Word(record_, 94));  // hidden again: 0
}

TEST_F(PreviewWindowTest, BarClicksWriteTwoThreeOneAtOffset82) {
    Open(500, 300);
    SetWord(record_, 82, 1);
    _System_to_Dll(record_.data(), fonts_.data());
    _System_to_Dll(record_.data(), fonts_.data());
    Click(220, 10);  // the horizontal bar
    EXPECT_EQ(2, Word(record_, 82));
    Click(170, 100);  // the vertical bar
    EXPECT_EQ(3, Word(record_, 82));
    Click(160, 100);  // the pop-up bar's place at the left: back to the top
    EXPECT_EQ(1, Word(record_, 82));
}

TEST_F(PreviewWindowTest, ChangesGoToTheBuffersOfTheLatestLoad) {
    Open(500, 300);
    std::vector<uint8_t> firstRecord(1858, 0), firstFonts(1768, 0);
    _System_to_Dll(firstRecord.data(), firstFonts.data());
    _System_to_Dll(record_.data(), fonts_.data());
    SetWord(firstRecord, 94, 7);
    Click(400, 295);
    EXPECT_EQ(1, Word(record_, 94));  // 0 read as hidden, shown by the click
    EXPECT_EQ(7, Word(firstRecord, 94));
}

TEST_F(PreviewWindowTest, WithNothingSelected_ThePanelShowsTheNameUnderTheMouseAndTheInstructions) {
    Open(500, 300);
    SetWord(record_, 82, 1);  // the tool bar at the top
    _System_to_Dll(record_.data(), fonts_.data());
    _System_to_Dll(record_.data(), fonts_.data());
    RenderWindowToImage(window_);  // the opening effect
    SendMessageA(window_, WM_MOUSEMOVE, 0, At(220, 10));
    InvalidateRect(window_, nullptr, FALSE);
    const RenderedImage image = RenderWindowToImage(window_);
    // R 10, u 5, L 5: the name box from (5, 7) to (120, 40) in panel cyan with the name in it.
    const RECT nameBox{5, 7, 120, 40};
    EXPECT_GT(image.count(nameBox, RGB(81, 255, 255)), 0);
    EXPECT_GT(image.countDark(RECT{10, 10, 120, 21}), 0);
    // The first instruction on row 3 (y 40).
    EXPECT_GT(image.countDark(RECT{5, 40, 150, 51}), 0);
}

TEST_F(PreviewWindowTest, SmallAndLargePreviewsOpenAndEndEveryEffect) {
    const std::string counter = ProgramFolder() + "ft.val";
    for (const char* effect : {"", "f", "o", "x"})
        for (int32_t w : {40, 120}) {
            const int32_t h = w == 40 ? 20 : 40;
            if (*effect) {
                std::ofstream(counter) << effect;
            } else {
                std::remove(counter.c_str());
            }
            Open(w, h);
            SetWord(record_, 90, static_cast<int32_t>(RGB(255, 255, 255)));  // background colour
            _System_to_Dll(record_.data(), fonts_.data());
            const RenderedImage first = RenderWindowToImage(window_);
            ASSERT_EQ(w, first.width()) << effect;
            InvalidateRect(window_, nullptr, FALSE);
            const RenderedImage second = RenderWindowToImage(window_);
            ASSERT_EQ(w, second.width()) << effect;
            DestroyWindow(window_);
            window_ = 0;
        }
    std::ifstream in(counter);
    std::string left;
    std::getline(in, left);
    EXPECT_EQ("x", left);  // "x" stays
    std::remove(counter.c_str());
}

// Points of the 500 x 300 sample: the marked connector M1, the background of cell (1, 0), the grid
// line at X0 + 2 Wc, and the samples.
constexpr int kMarkedLine[2] = {250, 119};
constexpr int kBackground[2] = {275, 60};
constexpr int kGridLine[2] = {300, 60};
constexpr int kPhi[2] = {275, 120};
constexpr int kTask[2] = {324, 120};
constexpr int kProcess[2] = {374, 59};
constexpr int kEntity[2] = {224, 120};
constexpr int kExtProcess[2] = {424, 179};

TEST_F(PreviewWindowTest, ListEntriesWriteTheLineRow_TheBackgroundTakesOnlyColours) {
    OpenLoaded();
    Click(kMarkedLine[0], kMarkedLine[1]);
    struct Case {
        int x, y;  // an entry of the lists (Style x 5-30, Width 45-70, Color 85-110; entry e at 10 + 10 (e + 3))
        size_t offset;
        int32_t expected;
    };
    const Case marked[] = {{15, 70, 46, 2}, {50, 80, 50, 4}, {95, 90, 54, static_cast<int32_t>(RGB(128, 0, 0))}};
    for (const Case& c : marked) {
        Click(c.x, c.y);
        EXPECT_EQ(c.expected, Word(record_, c.offset)) << c.offset;
    }
    Click(140, 250);  // inside the panel but on no entry: ignored, the line stays selected
    Click(15, 50);    // Style 1: solid
    EXPECT_EQ(0, Word(record_, 46));
    Click(kGridLine[0], kGridLine[1]);
    Click(95, 70);  // colour 3, dark blue, into row 2
    EXPECT_EQ(static_cast<int32_t>(RGB(0, 0, 160)), Word(record_, 46 + 24 + 8));
    EXPECT_EQ(static_cast<int32_t>(RGB(128, 0, 0)), Word(record_, 54));  // the marked row kept
    Click(kBackground[0], kBackground[1]);
    SetWord(record_, 46 + 24, 7);
    Click(15, 70);  // no Style list for the background: a click on an empty place
    EXPECT_EQ(7, Word(record_, 46 + 24));
    EXPECT_EQ(0, Word(record_, 90));
    Click(kBackground[0], kBackground[1]);
    Click(95, 130);  // colour 9, yellow
    EXPECT_EQ(static_cast<int32_t>(RGB(255, 255, 0)), Word(record_, 90));
}

TEST_F(PreviewWindowTest, ShapeOptionsAreWrittenIntoTheKindsItem) {
    OpenLoaded();
    Click(kPhi[0], kPhi[1]);  // the phi: item 2 at 142 + 264
    struct Case {
        const char* text;
        int32_t group;
        size_t offset;
        int32_t expected;
    };
    const Case cases[] = {
        {"state", 2, 442, 4},        // upper field: "state" is written as 4
        {"type", 1, 430, 1},         // colour mode "type"
        {"abbrv", 5, 502, 2},        // status field 2: "abbrv" is written as 2
        {"name", 3, 466, 1},         // lower field
    };
    for (const Case& c : cases) {
        ClickOption(1, c.text, c.group);
        EXPECT_EQ(c.expected, Word(record_, c.offset)) << c.text;
    }
    // Patterns: hatch 2, then the solid box written as 10.
    HDC dc = CreateCompatibleDC(0);
    const auto options = drawpreview::ShapeOptions(dc, drawpreview::ComputePreviewLayout(500, 300), 1);
    DeleteDC(dc);
    for (const auto& o : options)
        if (o.group == 0 && (o.code == 2 || o.code == 6)) {
            Click((o.box.left + o.box.right) / 2, (o.box.top + o.box.bottom) / 2);
            EXPECT_EQ(o.code == 2 ? 2 : 10, Word(record_, 418)) << o.code;
        }
}

TEST_F(PreviewWindowTest, EntityAndProcessShareOneItem_GreyOptionsDoNothing) {
    OpenLoaded();
    Click(kExtProcess[0], kExtProcess[1]);
    ClickOption(2, "entity", 3);
    EXPECT_EQ(4, Word(record_, 598));  // item 3's lower field
    Click(kEntity[0], kEntity[1]);      // the entity's panel, with the same settings
    // The cursor: the cross over an option, the arrow over a grey one.
    const drawpreview::Box entityOption = OptionBox(0, "entity", 3);
    SendMessageA(window_, WM_MOUSEMOVE, 0, At(entityOption.left + 2, entityOption.top + 2));
    EXPECT_EQ(LoadCursorA(0, IDC_CROSS), GetCursor());
    const drawpreview::Box grey = OptionBox(0, "process", 2);
    SendMessageA(window_, WM_MOUSEMOVE, 0, At(grey.left + 2, grey.top + 2));
    EXPECT_EQ(LoadCursorA(0, IDC_ARROW), GetCursor());
    ClickOption(0, "process", 2);       // grey: nothing happens
    EXPECT_EQ(0, Word(record_, 574));
    EXPECT_EQ(4, Word(record_, 598));
    ClickOption(0, "none", 3);
    EXPECT_EQ(0, Word(record_, 598));
    // The selection moves on a click on a sample, and back to nothing on the margin.
    Click(kTask[0], kTask[1]);
    ClickOption(4, "resource", 2);
    EXPECT_EQ(3, Word(record_, 178));  // the task is item 0
    Click(460, 10);                     // above the diagram, right of the tool bar: nothing
    const drawpreview::Box none = OptionBox(4, "none", 2);
    Click((none.left + none.right) / 2, (none.top + none.bottom) / 2);
    EXPECT_EQ(3, Word(record_, 178));  // the panel shows the instructions again
}

TEST_F(PreviewWindowTest, TheSwatchOpensTheColourChooser_CancelKeepsTheColour) {
    SetWord(record_, 678, static_cast<int32_t>(RGB(9, 9, 9)));  // the process's colour (item 4)
    OpenLoaded();
    Click(kProcess[0], kProcess[1]);
    const drawpreview::Box swatch = OptionBox(3, nullptr, static_cast<int>(drawpreview::PanelOption::swatch));
    presenter_->answerColor(RGB(1, 2, 3));
    Click(swatch.left + 1, swatch.top + 1);
    ASSERT_EQ(1u, presenter_->colorRequests().size());
    EXPECT_EQ(RGB(9, 9, 9), presenter_->colorRequests()[0].initial);
    EXPECT_TRUE(presenter_->colorRequests()[0].flags & CC_FULLOPEN);
    EXPECT_EQ(static_cast<int32_t>(RGB(1, 2, 3)), Word(record_, 678));
    SetWord(record_, 678, 0);
    presenter_->cancelColor();
    Click(swatch.left + 1, swatch.top + 1);
    EXPECT_EQ(2u, presenter_->colorRequests().size());
    EXPECT_EQ(static_cast<int32_t>(RGB(1, 2, 3)), Word(record_, 678));  // the unchanged colour written back
}

TEST_F(PreviewWindowTest, TheFontWordsOpenTheFontChooserFromTheLocalesCharacterSet) {
    SetSystemLocaleForTests(1041);  // Japanese
    OpenLoaded();
    Click(kTask[0], kTask[1]);
    FontChoice chosen;
    chosen.face = "Courier New";
    chosen.pointSizeTenths = 120;
    chosen.color = RGB(0, 128, 0);
    chosen.charSet = 128;
    presenter_->answerFont(chosen);
    const drawpreview::Box upper = OptionBox(4, nullptr, static_cast<int>(drawpreview::PanelOption::upperFont));
    Click(upper.left + 2, upper.top + 2);
    ASSERT_EQ(1u, presenter_->fontRequests().size());
    EXPECT_EQ(128, presenter_->fontRequests()[0].initial.charSet);
    EXPECT_EQ(std::string("Courier New"), std::string(reinterpret_cast<const char*>(fonts_.data() + 8 + 28)));
    EXPECT_EQ(static_cast<int32_t>(RGB(0, 128, 0)), Word(fonts_, 4));   // entry 0: the task's upper font
    EXPECT_EQ(static_cast<int32_t>(RGB(0, 128, 0)), Word(record_, 198));  // and its colour in the record
    presenter_->cancelFont();
    const drawpreview::Box lower = OptionBox(4, nullptr, static_cast<int>(drawpreview::PanelOption::lowerFont));
    SetWord(fonts_, 68 + 4, static_cast<int32_t>(RGB(7, 7, 7)));
    Click(lower.left + 2, (lower.top + lower.bottom) / 2);
    EXPECT_EQ(2u, presenter_->fontRequests().size());
    EXPECT_EQ(0, Word(fonts_, 68 + 4));   // Cancel: the colour as loaded is written back
    EXPECT_EQ(128, fonts_[68 + 8 + 23]);  // entry 1 keeps the locale's character set after Cancel
    SetSystemLocaleForTests(0);
}

TEST_F(PreviewWindowTest, TheSampleShowsItsFrameBarsCaptionsStatusFieldsAndHandles) {
    SetWord(record_, 82, 2);   // the vertical tool bar
    SetWord(record_, 94, 0);   // status bar hidden
    SetWord(record_, 90, static_cast<int32_t>(RGB(255, 255, 255)));
    SetWord(record_, 46 + 8, static_cast<int32_t>(RGB(0, 0, 255)));  // marked line blue
    OpenLoaded();
    RenderWindowToImage(window_);  // the opening effect
    InvalidateRect(window_, nullptr, FALSE);
    RenderedImage image = RenderWindowToImage(window_);
    // The raised frame: teal outline and bevel, white rim, panel cyan face.
    EXPECT_EQ(RGB(0, 128, 128), image.pixel(0, 150));
    EXPECT_EQ(RGB(255, 255, 255), image.pixel(2, 150));
    EXPECT_EQ(RGB(0, 128, 128), image.pixel(150, 150));
    EXPECT_EQ(RGB(81, 255, 255), image.pixel(140, 290));
    // "V" on the first box of the vertical bar (x 161 to 200, from y 31, 20 high).
    EXPECT_GT(image.countDark(RECT{166, 36, 190, 50}), 0);
    // "STATUS BAR OFF" on the hidden status bar.
    EXPECT_GT(image.countDark(RECT{204, 274, 300, 295}), 0);
    // No handles before a selection; the task's four after it (top one at x 322 to 328, y 104 to 110).
    EXPECT_EQ(0, image.count(RECT{323, 105, 327, 109}, RGB(0, 0, 0)));
    Click(kTask[0], kTask[1]);
    image = RenderWindowToImage(window_);
    EXPECT_EQ(16, image.count(RECT{323, 105, 327, 109}, RGB(0, 0, 0)));
    EXPECT_EQ(16, image.count(RECT{323, 130, 327, 134}, RGB(0, 0, 0)));
    // Shown status bar with the task's captions: a code 0 leaves 8u + 10 = 50 pixels, then the
    // field's white outline at y Yb + 3.
    SetWord(record_, 94, 1);
    SetWord(record_, 142 + 12 * 8, 1);  // the task's second status field: the name
    _System_to_Dll(record_.data(), fonts_.data());
    Click(kTask[0], kTask[1]);
    image = RenderWindowToImage(window_);
    EXPECT_EQ(RGB(192, 192, 192), image.pixel(240, 273));
    EXPECT_EQ(RGB(255, 255, 255), image.pixel(252, 273));
    EXPECT_GT(image.countDark(RECT{255, 276, 300, 290}), 0);
}

}  // namespace

namespace {

// Every sample writes its captions in its kind's fonts and colours: the task's "name" above it and
// its "resource" below it, the phi's "name" above it, each in the font table's face.
TEST_F(PreviewWindowTest, TheSamplesWriteTheirCaptionsInTheirFonts) {
    SetWord(record_, 90, static_cast<int32_t>(RGB(255, 255, 255)));  // white background
    SetWord(record_, 46 + 12 * 11, 1);                               // task: upper field "name"
    SetWord(record_, 46 + 12 * 13, 2);                               // task: lower field "resource"
    SetWord(record_, 46 + 12 * (8 + 22 + 3), 1);                     // phi: upper field "name"
    for (int entry : {0, 1, 4}) {
        const size_t at = 68 * static_cast<size_t>(entry);
        SetWord(fonts_, at + 4, static_cast<int32_t>(RGB(0, 0, 0)));
        SetWord(fonts_, at + 8, -16);  // height
        SetWord(fonts_, at + 8 + 16, 500);
        fonts_[at + 8 + 23] = 1;
        fonts_[at + 8 + 24] = 4;
        fonts_[at + 8 + 25] = 0x20;
        fonts_[at + 8 + 26] = 2;
        fonts_[at + 8 + 27] = 0x22;
        std::strcpy(reinterpret_cast<char*>(fonts_.data() + at + 8 + 28), "Arial");
    }
    OpenLoaded();
    RenderWindowToImage(window_);  // the opening effect
    InvalidateRect(window_, nullptr, FALSE);
    const RenderedImage image = RenderWindowToImage(window_);
    struct Case {
        const char* what;
        RECT area;
    };
    const Case cases[] = {
        {"task, upper", RECT{302, 92, 348, 108}},
        {"task, lower", RECT{302, 128, 348, 148}},
        {"phi (1, 1), upper", RECT{252, 92, 298, 108}},
    };
    for (const Case& c : cases) EXPECT_GT(image.countDark(c.area), 0) << c.what;
    // Nothing where no caption is set: the decision parameter's upper caption.
    EXPECT_EQ(0, image.countDark(RECT{360, 92, 398, 108}));
}

}  // namespace

namespace {

// The hover finds a selected kind's options in the panel laid out when the kind was selected: moving
// over the panel makes no fonts, pens or brushes, and the options found still act.
TEST_F(PreviewWindowTest, MovingOverAShapePanelLaysNothingOutAgain) {
    OpenLoaded();
    Click(kTask[0], kTask[1]);
    const drawpreview::Box org = OptionBox(4, "name", drawpreview::kUpperGroup);
    const unsigned long before = GdiObjectsMadeForTests();
    for (int step = 0; step < 20; ++step)
        SendMessageA(window_, WM_MOUSEMOVE, 0, At(10 + 6 * step, 40 + 10 * step));
    SendMessageA(window_, WM_MOUSEMOVE, 0, At((org.left + org.right) / 2, (org.top + org.bottom) / 2));
    EXPECT_EQ(before, GdiObjectsMadeForTests());
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, At((org.left + org.right) / 2, (org.top + org.bottom) / 2));
    EXPECT_EQ(1, Word(record_, 178));  // the task's upper field: "name"
}

}  // namespace

namespace {

// The pixels a cursor draws on white.
std::vector<COLORREF> CursorPixels(HCURSOR cursor) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 32, 32);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 32, 32};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIcon(dc, 0, 0, cursor);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

// Over each thing the hover names, the cursor is the library's picture of that name; every name is
// a picture of its own.
TEST_F(PreviewWindowTest, TheHoverShowsTheLibrarysCursorOfWhatIsUnderTheMouse) {
    SetWord(record_, 82, 1);  // the horizontal tool bar
    OpenLoaded();
    RenderWindowToImage(window_);  // the first paint loads the cursors
    struct Case {
        int x, y;
        const char* cursor;
    };
    const Case cases[] = {
        {kMarkedLine[0], kMarkedLine[1], "markcur"}, {345, 123, "markcur"},       {345, 116, "unmarkcur"},
        {366, 179, "markarrowcur"},                  {358, 59, "unmarkarrowcur"}, {kTask[0], kTask[1], "taskcur"},
        {kPhi[0], kPhi[1], "phicur"},                {kProcess[0], kProcess[1], "subprocesscur"},
        {kEntity[0], kEntity[1], "entitycur"},       {kBackground[0], kBackground[1], "backcur"},
        {kGridLine[0], kGridLine[1], "gridcur"},     {250, 15, "toolcur"},         {300, 280, "statuscur"},
    };
    const HINSTANCE module = GetModuleHandleA("Sketchel");
    for (const Case& c : cases) {
        SendMessageA(window_, WM_MOUSEMOVE, 0, At(c.x, c.y));
        HCURSOR named = LoadCursorA(module, c.cursor);
        ASSERT_NE(0u, named) << c.cursor;
        EXPECT_EQ(CursorPixels(named), CursorPixels(GetCursor())) << c.x << ", " << c.y << ": " << c.cursor;
        DestroyCursor(named);
    }
    const char* const all[] = {"markcur",  "unmarkcur",     "markarrowcur", "unmarkarrowcur", "toolcur",  "vercur",
                               "popcur",   "statuscur",     "entitycur",    "phicur",         "processcur", "subprocesscur",
                               "taskcur",  "subtaskcur",    "jytaskcur",    "krovitaskcur",   "paramcur", "nodecur",
                               "condcur",  "annotcur",      "rolecur",      "multicur",       "acgrpcur", "bundcur",
                               "gridcur",  "backcur"};
    std::vector<std::vector<COLORREF>> seen;
    for (const char* name : all) {
        HCURSOR cursor = LoadCursorA(module, name);
        ASSERT_NE(0u, cursor) << name;
        const std::vector<COLORREF> pixels = CursorPixels(cursor);
        for (const auto& other : seen) EXPECT_NE(other, pixels) << name << " looks like an earlier cursor";
        seen.push_back(pixels);
        DestroyCursor(cursor);
    }
    // The names are found without regard to case.
    HCURSOR upper = LoadCursorA(module, "MARKCUR");
    EXPECT_NE(0u, upper);
    DestroyCursor(upper);
}

// With "x" in the counter file the first paint shows the logo alone, stretched over the window.
TEST_F(PreviewWindowTest, TheFirstPaintShowsTheLogoStretchedOverTheWindow) {
    const std::string counter = ProgramFolder() + "ft.val";
    std::ofstream(counter) << "x";
    OpenLoaded();
    const RenderedImage first = RenderWindowToImage(window_);
    std::remove(counter.c_str());
    // The logo's teal task (600 x 300 pixels, x 70 to 170) lands at x 58 to 141 of 500.
    EXPECT_EQ(RGB(0, 128, 128), first.pixel(100, 145));
    EXPECT_EQ(RGB(0, 255, 255), first.pixel(5, 5));  // its cyan rim
    InvalidateRect(window_, nullptr, FALSE);
    const RenderedImage second = RenderWindowToImage(window_);
    EXPECT_EQ(RGB(81, 255, 255), second.pixel(100, 145));  // the panel, painted by the next repaint
}

}  // namespace

namespace {

// The phis are painted before the connectors: the marked arrowhead that ends at the upper phi's left
// edge lies over the phi's outline.
TEST_F(PreviewWindowTest, ArrowheadsLieOverThePhiTheyPointAt) {
    SetWord(record_, 46, 0);                                      // marked line solid,
    SetWord(record_, 50, 1);                                      // 1 pixel,
    SetWord(record_, 54, static_cast<int32_t>(RGB(0, 0, 255)));  // blue
    SetWord(record_, 106, 1);                                     // arrowheads drawn
    SetWord(record_, 90, static_cast<int32_t>(RGB(255, 255, 255)));
    SetWord(record_, 414, static_cast<int32_t>(RGB(255, 255, 255)));  // the phi item: white, solid,
    SetWord(record_, 418, 10);
    SetWord(record_, 430, 0);                                     // its own colours (mode "default")
    OpenLoaded();
    RenderWindowToImage(window_);  // the opening effect
    InvalidateRect(window_, nullptr, FALSE);
    const RenderedImage image = RenderWindowToImage(window_);
    // The phi (1, 1) at 500 x 300: x 269 to 281, y 112 to 127; M1 ends at (269, 119).
    std::string around;
    for (int y = 116; y <= 122; ++y) {
        for (int x = 266; x <= 272; ++x) {
            const COLORREF c = image.pixel(x, y);
            around += c == RGB(0, 0, 255) ? 'B' : c == RGB(0, 0, 0) ? 'k' : c == RGB(255, 255, 255) ? '.' : '?';
        }
        around += '\n';
    }
    EXPECT_EQ(RGB(0, 0, 255), image.pixel(269, 119)) << around;
}

}  // namespace

namespace {

// The unmarked connectors are painted after the marked ones: where the wide pens of U1 and of M5's
// first stretch meet right of the task, the unmarked colour lies on top.
TEST_F(PreviewWindowTest, UnmarkedConnectorsLieOverTheMarkedOnes) {
    SetWord(record_, 46, 0);
    SetWord(record_, 50, 6);
    SetWord(record_, 54, static_cast<int32_t>(RGB(255, 0, 0)));  // marked: red, 6 pixels
    SetWord(record_, 58, 0);
    SetWord(record_, 62, 6);
    SetWord(record_, 66, static_cast<int32_t>(RGB(0, 0, 255)));  // unmarked: blue, 6 pixels
    SetWord(record_, 90, static_cast<int32_t>(RGB(255, 255, 255)));
    OpenLoaded();
    RenderWindowToImage(window_);  // the opening effect
    InvalidateRect(window_, nullptr, FALSE);
    const RenderedImage image = RenderWindowToImage(window_);
    // Right of the task (x 337) U1 runs at y 119 and M5 at y 123, up to x 350: the pens share rows 121
    // and 122.
    std::string column;
    for (int y = 114; y <= 128; ++y) {
        const COLORREF c = image.pixel(344, y);
        column += c == RGB(0, 0, 255) ? 'B' : c == RGB(255, 0, 0) ? 'R' : c == RGB(255, 255, 255) ? '.' : '?';
    }
    EXPECT_EQ(RGB(0, 0, 255), image.pixel(344, 121)) << column;
    EXPECT_EQ(RGB(0, 0, 255), image.pixel(344, 122)) << column;
    EXPECT_EQ(RGB(255, 0, 0), image.pixel(344, 124)) << column;
}

}  // namespace
