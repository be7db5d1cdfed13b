// The option panel at 500 x 300 (u 5, L 5, R 10, Y(r) = 10 + 10 r): the line lists and their
// markers, each shape kind's options with the boxes the mouse finds them in, the codes they set,
// the headings and separators drawn, the font chooser's character set and the slide of a new panel.
#include "libs/drawpreview/option_panel.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace drawpreview;

class OptionPanelTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(500, 300, 1, 32, nullptr);
        old_ = SelectObject(dc_, bitmap_);
    }
    void TearDown() override {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        PlatformTest::TearDown();
    }
    std::vector<PanelOption> Options(int32_t kind) { return ShapeOptions(dc_, layout_, kind); }
    static std::vector<std::string> Texts(const std::vector<DrawCall>& calls) {
        std::vector<std::string> out;
        for (const DrawCall& c : calls)
            if (c.name == "TextOut" || c.name == "ExtTextOut") out.push_back(c.text);
        return out;
    }
    static bool Has(const std::vector<std::string>& texts, const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }
    static const PanelOption* Find(const std::vector<PanelOption>& options, const char* text, int32_t group) {
        for (const PanelOption& o : options)
            if (o.text && std::strcmp(o.text, text) == 0 && o.group == group) return &o;
        return nullptr;
    }
    // The black outlines drawn, as left, top, right, bottom.
    static std::vector<std::vector<int>> BlackRectangles(const std::vector<DrawCall>& calls) {
        std::vector<std::vector<int>> out;
        for (const DrawCall& c : calls)
            if (c.name == "Rectangle" && c.penStyle != PS_NULL && c.penColor == RGB(0, 0, 0)) out.push_back(c.args);
        return out;
    }
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
    PreviewLayout layout_ = ComputePreviewLayout(500, 300);
};

TEST_F(OptionPanelTest, LineListsHitTheirEntriesWithinThreePixels_TheBackgroundOnlyItsColours) {
    struct Case {
        int32_t line, x, y;
        int32_t list, entry;  // list -1: nothing
    };
    const Case cases[] = {
        {0, 15, 70, 0, 3},    // Style 3 (dot) at Y(6)
        {0, 5, 73, 0, 3},     // 3 pixels below, at the line's left end
        {0, 15, 74, -1, 0},   // between two entries
        {0, 31, 70, -1, 0},   // right of the Style lines (5 to 30)
        {1, 50, 80, 1, 4},    // Width 4 at Y(7), x 45 to 70
        {2, 95, 60, 2, 2},    // Color 2 (black) at Y(5), x 85 to 110
        {2, 110, 170, 2, 13}, // the last colour, at Y(16)
        {3, 15, 70, -1, 0},   // the background has no Style list
        {3, 50, 80, -1, 0},   // nor a Width list
        {3, 85, 130, 2, 9},   // but its Color list
    };
    for (const Case& c : cases) {
        LineListHit hit;
        const bool found = HitTestLineLists(layout_, c.line, c.x, c.y, &hit);
        EXPECT_EQ(c.list >= 0, found) << c.line << " at " << c.x << "," << c.y;
        if (found && c.list >= 0) {
            EXPECT_EQ(c.list, hit.list) << c.x << "," << c.y;
            EXPECT_EQ(c.entry, hit.entry) << c.x << "," << c.y;
        }
    }
}

TEST_F(OptionPanelTest, ListEntriesSetStyleWidthAndPaletteColour_ArrowheadsFollowTheirLine) {
    PreviewSettings s;
    ApplyLineEntry(s, 0, LineListHit{0, 3});
    ApplyLineEntry(s, 0, LineListHit{1, 4});
    ApplyLineEntry(s, 0, LineListHit{2, 5});
    EXPECT_EQ(2, s.lines[0].penStyle);
    EXPECT_EQ(4, s.lines[0].penWidth);
    EXPECT_EQ(RGB(128, 0, 0), s.lines[0].colour);
    EXPECT_EQ(RGB(128, 0, 0), s.markedArrowColour);
    ApplyLineEntry(s, 1, LineListHit{2, 13});
    EXPECT_EQ(RGB(128, 128, 0), s.unmarkedArrowColour);
    ApplyLineEntry(s, 3, LineListHit{2, 9});
    EXPECT_EQ(RGB(255, 255, 0), s.background);
    const COLORREF palette[13] = {RGB(255, 255, 255), RGB(0, 0, 0),     RGB(0, 0, 160),     RGB(0, 0, 255), RGB(128, 0, 0),
                                  RGB(255, 0, 0),     RGB(0, 128, 0),   RGB(0, 255, 0),     RGB(255, 255, 0), RGB(0, 128, 128),
                                  RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 0)};
    for (int32_t e = 1; e <= 13; ++e) EXPECT_EQ(palette[e - 1], PaletteColour(e)) << e;
}

TEST_F(OptionPanelTest, LinePanelDrawsItsListsAndFramesTheCurrentChoices) {
    PreviewSettings s;
    s.lines[0] = LineAttributes{RGB(0, 0, 160), 2, 3};  // palette colour 3, dot, width 3
    s.lines[2] = LineAttributes{RGB(1, 2, 3), 0, 1};    // a colour not in the palette
    s.background = RGB(0, 128, 0);
    StartDrawingLog(dc_);
    DrawLineOptionPanel(dc_, layout_, s, 0);
    auto calls = StopDrawingLog(dc_);
    auto texts = Texts(calls);
    EXPECT_TRUE(Has(texts, "Marked Line"));
    EXPECT_TRUE(Has(texts, "Style"));
    EXPECT_TRUE(Has(texts, "Width"));
    EXPECT_TRUE(Has(texts, "Color"));
    int colourLines = 0, styleLines = 0;
    for (const DrawCall& c : calls) {
        if (c.name != "LineTo") continue;
        if (c.penWidth == 5) ++colourLines;
        if (c.penColor == RGB(0, 0, 0) && c.args.size() == 4 && c.args[0] == 5 && c.args[2] == 30) ++styleLines;
    }
    EXPECT_EQ(13, colourLines);
    EXPECT_EQ(5, styleLines);
    auto frames = BlackRectangles(calls);
    const std::vector<int> style{3, 65, 31, 75}, width{41, 65, 74, 75}, colour{81, 65, 114, 75};
    EXPECT_NE(frames.end(), std::find(frames.begin(), frames.end(), style));   // Style 3 at Y(6) = 70
    EXPECT_NE(frames.end(), std::find(frames.begin(), frames.end(), width));   // Width 3 at Y(6)
    EXPECT_NE(frames.end(), std::find(frames.begin(), frames.end(), colour));  // colour 3 at Y(6)
    // The grid line's colour is in no palette entry: its marker sits on entry 14, Y(17) = 180.
    StartDrawingLog(dc_);
    DrawLineOptionPanel(dc_, layout_, s, 2);
    frames = BlackRectangles(StopDrawingLog(dc_));
    const std::vector<int> fourteenth{81, 175, 114, 185};
    EXPECT_NE(frames.end(), std::find(frames.begin(), frames.end(), fourteenth));
    // The background: only the Color list, its marker on green (entry 7, Y(10) = 110).
    StartDrawingLog(dc_);
    DrawLineOptionPanel(dc_, layout_, s, 3);
    calls = StopDrawingLog(dc_);
    texts = Texts(calls);
    EXPECT_TRUE(Has(texts, "Background Color"));
    EXPECT_FALSE(Has(texts, "Style"));
    EXPECT_FALSE(Has(texts, "Width"));
    EXPECT_TRUE(Has(texts, "Color"));
    frames = BlackRectangles(calls);
    const std::vector<int> green{81, 105, 114, 115};
    EXPECT_EQ(std::vector<std::vector<int>>{green}, frames);
}

TEST_F(OptionPanelTest, ShapeOptionsByKind) {
    // The annotation: one field group with "none" and "text", no pattern, colour mode, lower field
    // or status groups, and only the upper FONT word.
    auto options = Options(9);
    for (const PanelOption& o : options) {
        if (o.what == PanelOption::choice) {
            EXPECT_EQ(2, o.group) << o.text;
        }
        EXPECT_NE(PanelOption::lowerFont, o.what);
    }
    ASSERT_NE(nullptr, Find(options, "none", 2));
    ASSERT_NE(nullptr, Find(options, "text", 2));
    EXPECT_EQ(1, Find(options, "text", 2)->code);
    // The decision parameter offers "choices" (16) in the lower group only; its colour mode is
    // shown but does not react.
    options = Options(6);
    EXPECT_EQ(nullptr, Find(options, "choices", 2));
    ASSERT_NE(nullptr, Find(options, "choices", 3));
    EXPECT_EQ(16, Find(options, "choices", 3)->code);
    ASSERT_NE(nullptr, Find(options, "default", 1));
    EXPECT_FALSE(Find(options, "default", 1)->reacts);
    EXPECT_EQ(18, Find(options, "number", 2)->code);
    // The process: "P.type" (15) and "func." (14) on the field headings, "P.type" (6) as colour mode
    // on row 5; the status groups carry "func." but no "P.type".
    options = Options(3);
    EXPECT_EQ(15, Find(options, "P.type", 2)->code);
    EXPECT_EQ(7, Find(options, "P.type", 2)->row);
    EXPECT_EQ(14, Find(options, "func.", 3)->code);
    EXPECT_EQ(14, Find(options, "func.", 4)->code);
    EXPECT_EQ(15, Find(options, "func.", 4)->row);  // heading of status field 1
    EXPECT_EQ(nullptr, Find(options, "P.type", 4));
    EXPECT_EQ(6, Find(options, "P.type", 1)->code);
    EXPECT_EQ(5, Find(options, "P.type", 1)->row);
    EXPECT_EQ(13, Find(options, "both dur.", 7)->code);
    // The task has "App" (19) instead; the Jy and Krovi tasks show the task's panel.
    options = Options(4);
    EXPECT_EQ(19, Find(options, "App", 3)->code);
    EXPECT_EQ(5, Find(options, "func.", 1)->code);
    EXPECT_EQ(options.size(), Options(15).size());
    EXPECT_EQ(options.size(), Options(16).size());
    // The phi's colour modes.
    options = Options(1);
    EXPECT_EQ(1, Find(options, "bitmap", 1)->code);
    EXPECT_EQ(4, Find(options, "type", 1)->code);
    EXPECT_EQ(2, Find(options, "default", 1)->code);
    EXPECT_EQ(11, Find(options, "state", 2)->code);
    EXPECT_EQ(5, Find(options, "type", 2)->code);
    // The role has patterns and no colour mode.
    options = Options(10);
    EXPECT_EQ(nullptr, Find(options, "default", 1));
    EXPECT_EQ(7, std::count_if(options.begin(), options.end(), [](const PanelOption& o) { return o.group == 0; }));
}

TEST_F(OptionPanelTest, BoxesFollowTheRowsAndColumns) {
    const auto options = Options(2);
    // The swatch first: after "DEFAULT COLOR" on row 2, 4u wide and 0.75 R high.
    ASSERT_EQ(PanelOption::swatch, options[0].what);
    EXPECT_EQ(30, options[0].box.top);
    EXPECT_EQ(37, options[0].box.bottom);
    EXPECT_EQ(20, options[0].box.right - options[0].box.left);
    // Six hatch boxes on row 4 from x int(L + 4.5 (p - 1) u - 1), 3u wide, then the solid box on row 3.
    const int32_t hatchLeft[6] = {4, 26, 49, 71, 94, 116};
    for (int32_t p = 1; p <= 6; ++p) {
        const PanelOption& o = options[static_cast<size_t>(p)];
        EXPECT_EQ(0, o.group);
        EXPECT_EQ(p - 1, o.code);
        EXPECT_EQ(hatchLeft[p - 1], o.box.left) << p;
        EXPECT_EQ(hatchLeft[p - 1] + 15, o.box.right) << p;
        EXPECT_EQ(50, o.box.top);
        EXPECT_EQ(61, o.box.bottom);
    }
    EXPECT_EQ(6, options[7].code);
    EXPECT_EQ(40, options[7].box.top);
    // Field groups: column 1 at L - 1; the upper group on rows 8 and 9, the lower on 12 and 13,
    // status field s on rows 3s + 13 and 3s + 14.
    struct Place {
        const char* text;
        int32_t group, left, top;
    };
    const Place places[] = {{"none", 2, 4, 90}, {"abbrv", 2, 4, 100}, {"none", 3, 4, 130}, {"abbrv", 3, 4, 140},
                            {"none", 4, 4, 170}, {"none", 5, 4, 200}, {"none", 6, 4, 230}, {"abbrv", 7, 4, 270}};
    for (const Place& p : places) {
        const PanelOption* o = Find(options, p.text, p.group);
        ASSERT_NE(nullptr, o) << p.text << " " << p.group;
        EXPECT_EQ(p.left, o->box.left) << p.text << " " << p.group;
        EXPECT_EQ(p.top, o->box.top) << p.text << " " << p.group;
        EXPECT_EQ(p.top + 11, o->box.bottom) << p.text << " " << p.group;
    }
    // Column 2 and 3 follow the widths of "abbrv" and "org unit".
    EXPECT_LT(Find(options, "none", 2)->box.right, Find(options, "process", 2)->box.left);
    EXPECT_LT(Find(options, "process", 2)->box.right, Find(options, "std dur.", 2)->box.left);
    EXPECT_EQ(Find(options, "abbrv", 2)->box.left, Find(options, "none", 2)->box.left);
    EXPECT_EQ(Find(options, "entity", 2)->box.left, Find(options, "process", 2)->box.left);
    // The hover tries the upper FONT word, the upper group, the lower group, then the lower FONT
    // word and the status groups.
    const auto at = [&](auto pred) { return std::find_if(options.begin(), options.end(), pred) - options.begin(); };
    const auto upperFont = at([](const PanelOption& o) { return o.what == PanelOption::upperFont; });
    const auto lowerFont = at([](const PanelOption& o) { return o.what == PanelOption::lowerFont; });
    const auto firstUpper = at([](const PanelOption& o) { return o.group == 2; });
    const auto lastLower = options.rend() - std::find_if(options.rbegin(), options.rend(), [](const PanelOption& o) { return o.group == 3; }) - 1;
    const auto firstStatus = at([](const PanelOption& o) { return o.group == 4; });
    EXPECT_LT(upperFont, firstUpper);
    EXPECT_LT(firstUpper, lastLower);
    EXPECT_LT(lastLower, lowerFont);
    EXPECT_LT(lowerFont, firstStatus);
    // Where the row-14 FONT word and a row-13 option of the lower group overlap, the option wins.
    const PanelOption& word = options[static_cast<size_t>(lowerFont)];
    bool overlapTried = false;
    for (const PanelOption& o : options) {
        if (o.group != 3 || o.grey || o.row != 13) continue;
        const int32_t left = std::max(o.box.left, word.box.left), right = std::min(o.box.right, word.box.right);
        const int32_t top = std::max(o.box.top, word.box.top), bottom = std::min(o.box.bottom, word.box.bottom);
        if (left > right || top > bottom) continue;
        const PanelOption* hit = HitTestShapeOptions(options, left, top);
        ASSERT_NE(nullptr, hit);
        EXPECT_EQ(3, hit->group) << o.text;
        overlapTried = true;
    }
    EXPECT_TRUE(overlapTried);
    EXPECT_EQ(options[static_cast<size_t>(upperFont)].box.top, 109);  // 1 pixel above Y(10)
}

TEST_F(OptionPanelTest, GreyOptionsAndTheShownOnlyColourModeAreNeverHit) {
    auto options = Options(0);
    const PanelOption* process = Find(options, "process", 2);
    ASSERT_NE(nullptr, process);
    EXPECT_TRUE(process->grey);
    const Box& b = process->box;
    EXPECT_EQ(nullptr, HitTestShapeOptions(options, (b.left + b.right) / 2, (b.top + b.bottom) / 2));
    const PanelOption* entity = Find(options, "entity", 2);
    ASSERT_NE(nullptr, entity);
    const PanelOption* hit = HitTestShapeOptions(options, entity->box.left, entity->box.bottom);
    ASSERT_NE(nullptr, hit);
    EXPECT_EQ(6, hit->code);
    options = Options(7);
    const PanelOption* mode = Find(options, "default", 1);
    ASSERT_NE(nullptr, mode);
    EXPECT_EQ(nullptr, HitTestShapeOptions(options, mode->box.left + 1, mode->box.top + 1));
}

TEST_F(OptionPanelTest, AChoiceSetsItsGroupsField) {
    PreviewKindRecord r;
    r.colour = RGB(1, 2, 3);
    struct Case {
        int32_t group, code;
    };
    for (const Case& c : {Case{0, 4}, Case{1, 5}, Case{2, 11}, Case{3, 16}, Case{4, 13}, Case{7, 18}}) {
        PanelOption o;
        o.group = c.group;
        o.code = c.code;
        const PreviewKindRecord changed = WithOption(r, o);
        EXPECT_EQ(c.code, GroupCode(changed, c.group)) << c.group;
        EXPECT_EQ(RGB(1, 2, 3), changed.colour);
        for (int32_t g = 0; g < 8; ++g) {
            if (g != c.group) {
                EXPECT_EQ(GroupCode(r, g), GroupCode(changed, g)) << c.group << " " << g;
            }
        }
    }
}

TEST_F(OptionPanelTest, ShapePanelsDrawTheirHeadingsFramesAndSeparators) {
    PreviewKindRecord r;
    r.upperField = 2;  // "resource"
    StartDrawingLog(dc_);
    DrawShapeOptionPanel(dc_, layout_, r, 3);
    auto calls = StopDrawingLog(dc_);
    auto texts = Texts(calls);
    for (const char* t : {"Process", "DEFAULT COLOR", "DEFAULT PATTERN", "COLOR MODE", "UPPER FIELD", "LOWER FIELD",
                          "1_ST STATUS BAR", "2_ND STATUS BAR", "3_RD STATUS BAR", "4_TH STATUS BAR", "P.type", "resource"})
        EXPECT_TRUE(Has(texts, t)) << t;
    EXPECT_EQ(2, std::count(texts.begin(), texts.end(), "FONT"));
    int blue = 0;
    for (const DrawCall& c : calls)
        if (c.name == "LineTo" && c.penColor == RGB(0, 0, 255)) ++blue;
    EXPECT_EQ(11, blue);
    const auto processOptions = Options(3);
    const PanelOption* resource = Find(processOptions, "resource", 2);
    ASSERT_NE(nullptr, resource);
    const std::vector<int> frame{resource->box.left - 1, resource->box.top, resource->box.right + 1, resource->box.bottom - 1};
    const auto frames = BlackRectangles(calls);
    EXPECT_NE(frames.end(), std::find(frames.begin(), frames.end(), frame));
    // Headings in red, the external entity's unavailable options in silver.
    StartDrawingLog(dc_);
    DrawShapeOptionPanel(dc_, layout_, r, 0);
    calls = StopDrawingLog(dc_);
    for (const DrawCall& c : calls) {
        if (c.text == "DEFAULT COLOR") {
            EXPECT_EQ(RGB(255, 0, 0), c.textColor);
        }
        if (c.text == "process" || c.text == "std dur.") {
            EXPECT_EQ(RGB(192, 192, 192), c.textColor);
        }
        if (c.text == "entity") {
            EXPECT_EQ(RGB(0, 0, 0), c.textColor);
        }
    }
    // The annotation: "DISPLAY", "ANNOTATION", one "FONT" and three separators.
    StartDrawingLog(dc_);
    DrawShapeOptionPanel(dc_, layout_, r, 9);
    calls = StopDrawingLog(dc_);
    texts = Texts(calls);
    EXPECT_TRUE(Has(texts, "DISPLAY"));
    EXPECT_TRUE(Has(texts, "ANNOTATION"));
    EXPECT_EQ(1, std::count(texts.begin(), texts.end(), "FONT"));
    EXPECT_FALSE(Has(texts, "DEFAULT PATTERN"));
    EXPECT_FALSE(Has(texts, "LOWER FIELD"));
    EXPECT_FALSE(Has(texts, "1_ST STATUS BAR"));
    blue = 0;
    for (const DrawCall& c : calls)
        if (c.name == "LineTo" && c.penColor == RGB(0, 0, 255)) ++blue;
    EXPECT_EQ(3, blue);
}

TEST_F(OptionPanelTest, TheFontChooserStartsFromTheLocalesCharacterSet) {
    struct Case {
        uint32_t locale;
        int32_t charSet;
    };
    const Case cases[] = {{0x0401, 178}, {2052, 134}, {1028, 136}, {3076, 4}, {1041, 128},
                          {1042, 129},   {1037, 177}, {1033, 1},   {1031, 1}};
    for (const Case& c : cases) EXPECT_EQ(c.charSet, LocaleFontCharSet(c.locale)) << c.locale;
}

void FillRed(HDC dc, void* calls) {
    ++*static_cast<int*>(calls);
    RECT all{0, 0, 1000, 1000};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    DeleteObject(red);
}

TEST_F(OptionPanelTest, TheSlideEndsOnEverySizeAndLeavesTheNewPanel) {
    for (const auto& size : {std::pair<int, int>{40, 20}, {120, 40}, {500, 300}}) {
        const PreviewLayout l = ComputePreviewLayout(size.first, size.second);
        RECT all{0, 0, 500, 300};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        int calls = 0;
        SlideInOptionPanel(dc_, l, FillRed, &calls);
        if (31 * l.panelRowHeight <= 0) continue;  // nothing to slide on a preview 20 high
        EXPECT_EQ(1, calls) << size.first;
        const int32_t u = std::max(l.panelUnit, 0);
        for (int32_t x : {0, l.panelWidth / 2, l.panelWidth + u - u - 1})
            EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc_, x, 1)) << size.first << " at " << x;
    }
}

}  // namespace
