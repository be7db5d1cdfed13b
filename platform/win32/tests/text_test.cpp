// Text: fonts by height and face, metrics, extents, TextOut alignment and the current position,
// opaque backgrounds, escapement, DrawText's layout flags as a table, and the font enumeration.
#include "gdi_fixture.h"
#include "platform/win32/strings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Text : public GdiTest {
protected:
    HFONT font(int height, int weight = FW_NORMAL, const char* face = "Arial", int escapement = 0) {
        return CreateFontA(height, 0, escapement, escapement, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
    }
    // The box of the dark pixels inside an area (empty when there are none).
    static RECT ink(HDC dc, const RECT& area) {
        RECT box{area.right, area.bottom, area.left, area.top};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                COLORREF c = GetPixel(dc, x, y);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) >= 3 * 128) continue;
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        return box;
    }
    static SIZE extent(HDC dc, const char* s) {
        SIZE size;
        GetTextExtentPoint32A(dc, s, static_cast<int>(std::strlen(s)), &size);
        return size;
    }
};

TEST_F(Text, Extent_GrowsWithFontSize) {
    HDC dc = canvas();
    SIZE last{0, 0};
    for (int height : {-8, -12, -20, -32, -48}) {
        HGDIOBJ old = SelectObject(dc, font(height));
        SIZE s = extent(dc, "Process model");
        EXPECT_GT(s.cx, last.cx) << height;
        EXPECT_GT(s.cy, last.cy) << height;
        EXPECT_GE(s.cy, -height) << height;
        last = s;
        DeleteObject(SelectObject(dc, old));
    }
}

TEST_F(Text, TabbedExtent_TabsAdvanceToStops_HeightInTheHighWord) {
    HDC dc = canvas();
    HFONT f = font(-16);
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    const SIZE plain = extent(dc, "ab");
    DWORD e = GetTabbedTextExtentA(dc, "ab", 2, 0, nullptr);
    EXPECT_EQ(LOWORD(e), plain.cx) << "no tab: the plain extent";
    EXPECT_EQ(HIWORD(e), tm.tmHeight);
    // A tab goes to the next multiple of 8 average widths, then the rest follows.
    e = GetTabbedTextExtentA(dc, "ab\tc", 4, 0, nullptr);
    EXPECT_EQ(LOWORD(e), 8 * tm.tmAveCharWidth + extent(dc, "c").cx);
    const INT every = 100;
    e = GetTabbedTextExtentA(dc, "ab\tc", -1, 1, &every);
    EXPECT_EQ(LOWORD(e), 100 + extent(dc, "c").cx) << "one stop: every 100";
    const INT stops[2] = {40, 150};
    e = GetTabbedTextExtentA(dc, "a\tb\tc", -1, 2, stops);
    EXPECT_EQ(LOWORD(e), 150 + extent(dc, "c").cx) << "to the given stops";
    EXPECT_EQ(GetTabbedTextExtentA(0, "ab", 2, 0, nullptr), 0u) << "no context";
    SelectObject(dc, old);
    DeleteObject(f);
}

TEST_F(Text, Metrics_FollowTheSignOfTheHeight) {
    HDC dc = canvas();
    TEXTMETRICA tm;
    SelectObject(dc, font(-20));
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 20, 1);  // character height
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set means variable pitch
    SelectObject(dc, font(20));
    GetTextMetricsA(dc, &tm);
    EXPECT_EQ(tm.tmHeight, 20);  // cell height
    SelectObject(dc, font(-20, FW_NORMAL, "Courier New"));
    GetTextMetricsA(dc, &tm);
    EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
    EXPECT_EQ(extent(dc, "iiii").cx, extent(dc, "MMMM").cx);
}

TEST_F(Text, BoldAndFaces_ChangeTheShape) {
    HDC dc = canvas();
    SelectObject(dc, font(-20));
    LONG normal = extent(dc, "Hello world").cx;
    SelectObject(dc, font(-20, FW_BOLD));
    EXPECT_GT(extent(dc, "Hello world").cx, normal);
    char face[64];
    SelectObject(dc, font(-20, FW_NORMAL, "Times New Roman"));
    EXPECT_GT(GetTextFaceA(dc, sizeof face, face), 0);
    EXPECT_STREQ(face, "Times New Roman");
    EXPECT_EQ(GetTextFaceA(dc, 0, nullptr), static_cast<int>(std::strlen("Times New Roman")) + 1);
}

// A face chosen by its generic name, as the font list offers the system's aliases, draws in that
// kind of face: "Serif" as the serif family, "Sans Serif" as the sans, "Monospace" as the fixed
// pitch one; the classic Windows names likewise. The drawn pixels match the family's own.
TEST_F(Text, GenericAndClassicFaces_DrawInTheirKindOfFamily) {
    HDC dc = canvas();
    const RECT area{0, 0, 220, 40};
    auto drawn = [&](const char* face) {
        const RECT all{0, 0, 400, 300};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HFONT f = font(-24, FW_NORMAL, face);
        HGDIOBJ old = SelectObject(dc, f);
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, 2, 2, "Hamburg 1942", 12);
        SelectObject(dc, old);
        DeleteObject(f);
        std::vector<COLORREF> pixels;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) pixels.push_back(GetPixel(dc, x, y));
        return pixels;
    };
    const std::vector<COLORREF> serif = drawn("DejaVu Serif"), sans = drawn("DejaVu Sans"), mono = drawn("DejaVu Sans Mono");
    ASSERT_NE(serif, sans);
    ASSERT_NE(sans, mono);
    struct Case {
        const char* face;
        const std::vector<COLORREF>* family;
    };
    const Case cases[] = {
        {"Serif", &serif},     {"serif", &serif},          {"Sans Serif", &sans}, {"Sans", &sans},
        {"sans-serif", &sans}, {"Monospace", &mono},       {"Mono", &mono},       {"Times New Roman", &serif},
        {"Arial", &sans},      {"Courier New", &mono},
    };
    for (const Case& c : cases) {
        const std::vector<COLORREF> pixels = drawn(c.face);
        const char* named = c.family == &serif ? "serif" : c.family == &sans ? "sans" : "mono";
        EXPECT_TRUE(pixels == *c.family) << c.face << " is not drawn in the " << named << " family";
    }
}

TEST_F(Text, CharWidths_AddUpToTheExtent) {
    HDC dc = canvas();
    SelectObject(dc, font(-16, FW_NORMAL, "Courier New"));
    INT widths[3];
    ASSERT_TRUE(GetCharWidthA(dc, 'a', 'c', widths));
    EXPECT_EQ(widths[0] + widths[1] + widths[2], extent(dc, "abc").cx);
    EXPECT_FALSE(GetCharWidthA(dc, 'c', 'a', widths));
    SetTextCharacterExtra(dc, 3);
    EXPECT_EQ(extent(dc, "abc").cx, widths[0] + widths[1] + widths[2] + 9);
}

TEST_F(Text, TextOut_DrawsInTheTextColour_WithAnOpaqueCell) {
    HDC dc = canvas(120, 60);
    SelectObject(dc, font(-16));
    SetTextColor(dc, kBlue);
    SetBkColor(dc, kGreen);
    ASSERT_TRUE(TextOutA(dc, 5, 5, "Wide", 4));
    SIZE s = extent(dc, "Wide");
    EXPECT_EQ(GetPixel(dc, 5, 5), kGreen);  // the cell is filled
    EXPECT_EQ(GetPixel(dc, 5 + s.cx - 1, 5 + s.cy - 1), kGreen);
    EXPECT_EQ(GetPixel(dc, 5 + s.cx + 1, 5), kWhite);
    int blue = 0;
    for (int y = 5; y < 5 + s.cy; ++y)
        for (int x = 5; x < 5 + s.cx; ++x) blue += GetPixel(dc, x, y) == kBlue;
    EXPECT_GT(blue, 10);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 5, 32, "Wide", 4);
    EXPECT_EQ(GetPixel(dc, 5, 32), kWhite);
}

TEST_F(Text, TextAlign_PlacesTheReferencePoint) {
    HDC dc = canvas(200, 60);
    SelectObject(dc, font(-16));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_RIGHT | TA_BOTTOM);
    TextOutA(dc, 100, 40, "Right", 5);
    RECT box = ink(dc, RECT{0, 0, 200, 60});
    EXPECT_LE(box.right, 100);
    EXPECT_GT(box.right, 90);
    EXPECT_LE(box.bottom, 40);

    HDC c = canvas(200, 60);
    SelectObject(c, font(-16));
    SetTextAlign(c, TA_CENTER | TA_BASELINE);
    TextOutA(c, 100, 30, "Middle", 6);
    box = ink(c, RECT{0, 0, 200, 60});
    EXPECT_NEAR((box.left + box.right) / 2.0, 100, 3);
    EXPECT_LE(box.bottom, 32);
}

TEST_F(Text, UpdateCp_AdvancesTheCurrentPosition) {
    HDC dc = canvas(200, 40);
    SelectObject(dc, font(-16));
    SetTextAlign(dc, TA_UPDATECP);
    MoveToEx(dc, 10, 5, nullptr);
    TextOutA(dc, 0, 0, "abc", 3);
    POINT p;
    GetCurrentPositionEx(dc, &p);
    EXPECT_EQ(p.x, 10 + extent(dc, "abc").cx);
    EXPECT_EQ(p.y, 5);
}

TEST_F(Text, Escapement_RotatesTheText) {
    HDC dc = canvas(100, 150);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, font(-16, FW_NORMAL, "Arial", 900));
    TextOutA(dc, 30, 140, "Vertical text", 13);
    RECT box = ink(dc, RECT{0, 0, 100, 150});
    EXPECT_GT(box.bottom - box.top, 2 * (box.right - box.left));
}

// 300 degrees (the slanted value labels of charts): the text runs down and to the right of its
// start, also in a mapping with y upwards, where the escapement stays a screen direction.
TEST_F(Text, Escapement300_SlantsDownToTheRight_AlsoWithYUpwards) {
    for (bool yUp : {false, true}) {
        HDC dc = canvas(160, 160);
        SetBkMode(dc, TRANSPARENT);
        if (yUp) {
            SetMapMode(dc, MM_ANISOTROPIC);
            SetWindowExtEx(dc, 1, 1, nullptr);
            SetViewportExtEx(dc, 1, -1, nullptr);
            SetViewportOrgEx(dc, 0, 160, nullptr);
        }
        SelectObject(dc, font(-16, FW_NORMAL, "Arial", 3000));
        TextOutA(dc, 20, yUp ? 140 : 20, "Slanted label", 13);
        SetMapMode(dc, MM_TEXT);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        RECT box = ink(dc, RECT{0, 0, 160, 160});
        EXPECT_GE(box.left, 20 - 16) << yUp;
        EXPECT_GE(box.top, 20 - 4) << yUp;
        EXPECT_GT(box.bottom - box.top, box.right - box.left) << yUp;  // steeper than 45 degrees
        EXPECT_GT(box.bottom, 20 + 60) << yUp;
    }
}

TEST_F(Text, ExtTextOut_OpaqueRectangleAndClipping) {
    HDC dc = canvas(100, 40);
    SelectObject(dc, font(-16));
    SetBkColor(dc, kRed);
    RECT r{10, 5, 30, 30};
    ASSERT_TRUE(ExtTextOutA(dc, 10, 5, ETO_OPAQUE | ETO_CLIPPED, &r, "Clipped text", 12, nullptr));
    EXPECT_EQ(GetPixel(dc, 29, 29), kRed);
    RECT outside = ink(dc, RECT{30, 0, 100, 40});
    EXPECT_GE(outside.left, outside.right);  // nothing drawn beyond the rectangle
    EXPECT_TRUE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
}

struct DrawCase {
    const char* name;
    const char* text;
    UINT format;
    int width;     // of the rectangle
    int lines;     // -1: several
    int minWidth;  // of the computed rectangle
    int maxWidth;
};

TEST_F(Text, DrawTextCalcRect_SizesAsTheFlagsSay) {
    HDC dc = canvas();
    SelectObject(dc, font(-14));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    const DrawCase cases[] = {
        {"single line", "Hello there", DT_SINGLELINE, 300, 1, 40, 150},
        {"line feeds break", "one\ntwo\r\nthree", 0, 300, 3, 20, 100},
        {"line feeds kept in one line", "one\ntwo", DT_SINGLELINE, 300, 1, 20, 100},
        {"word break", "alpha beta gamma delta epsilon", DT_WORDBREAK, 80, -1, 30, 80},
        {"long word widens the box", "Unbreakableword", DT_WORDBREAK, 10, 1, 50, 200},
        {"ellipsis fits the box", "A rather long label for a box", DT_SINGLELINE | DT_END_ELLIPSIS, 60, 1, 20, 60},
        {"empty", "", 0, 100, 0, 0, 0},
    };
    for (const DrawCase& c : cases) {
        RECT r{10, 20, 10 + c.width, 20};
        int height = DrawTextA(dc, c.text, -1, &r, c.format | DT_CALCRECT);
        EXPECT_EQ(height, r.bottom - r.top) << c.name;
        EXPECT_EQ(r.left, 10) << c.name;
        EXPECT_EQ(r.top, 20) << c.name;
        if (c.lines >= 0) {
            EXPECT_EQ(height, c.lines * tm.tmHeight) << c.name;
        } else {
            EXPECT_GE(height, 2 * tm.tmHeight) << c.name;
        }
        EXPECT_GE(r.right - r.left, c.minWidth) << c.name;
        EXPECT_LE(r.right - r.left, c.maxWidth) << c.name;
    }
    RECT one{0, 0, 300, 0};
    DrawTextA(dc, "Hello there", -1, &one, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(one.right, extent(dc, "Hello there").cx);
}

TEST_F(Text, DrawText_Prefixes) {
    HDC dc = canvas();
    SelectObject(dc, font(-14));
    RECT a{0, 0, 300, 0}, b{0, 0, 300, 0}, c{0, 0, 300, 0};
    DrawTextA(dc, "&File", -1, &a, DT_SINGLELINE | DT_CALCRECT);
    DrawTextA(dc, "&File", -1, &b, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    DrawTextA(dc, "A&&B", -1, &c, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(a.right, extent(dc, "File").cx);
    EXPECT_EQ(b.right, extent(dc, "&File").cx);
    EXPECT_EQ(c.right, extent(dc, "A&B").cx);

    HDC plain = canvas(100, 30), marked = canvas(100, 30);
    for (HDC d : {plain, marked}) SelectObject(d, font(-14));
    RECT box{0, 0, 100, 30};
    DrawTextA(plain, "File", -1, &box, DT_SINGLELINE);
    DrawTextA(marked, "&File", -1, &box, DT_SINGLELINE);
    RECT p = ink(plain, box), m = ink(marked, box);
    EXPECT_GT(m.bottom, p.bottom);  // the underline below the F
}

TEST_F(Text, DrawText_AlignsHorizontallyAndVertically) {
    struct Case {
        UINT format;
        int expectLeftMin, expectLeftMax;  // where the ink starts
    };
    HDC probe = canvas();
    SelectObject(probe, font(-14));
    LONG w = extent(probe, "Mid").cx;
    const Case cases[] = {{DT_LEFT, 20, 23}, {DT_CENTER, 20 + (160 - w) / 2 - 1, 20 + (160 - w) / 2 + 3},
                          {DT_RIGHT, 180 - w - 1, 180 - w + 3}};
    for (const Case& c : cases) {
        HDC dc = canvas(200, 80);
        SelectObject(dc, font(-14));
        RECT r{20, 10, 180, 70};
        DrawTextA(dc, "Mid", -1, &r, c.format | DT_SINGLELINE | DT_VCENTER);
        RECT box = ink(dc, RECT{0, 0, 200, 80});
        EXPECT_GE(box.left, c.expectLeftMin) << c.format;
        EXPECT_LE(box.left, c.expectLeftMax) << c.format;
        EXPECT_NEAR((box.top + box.bottom) / 2.0, 40, 4) << c.format;
    }
    HDC dc = canvas(200, 80);
    SelectObject(dc, font(-14));
    RECT r{20, 10, 180, 70};
    int offset = DrawTextA(dc, "Low", -1, &r, DT_SINGLELINE | DT_BOTTOM);
    EXPECT_EQ(offset, 60);
    EXPECT_LE(ink(dc, RECT{0, 0, 200, 80}).bottom, 70);
    EXPECT_GT(ink(dc, RECT{0, 0, 200, 80}).top, 45);
}

TEST_F(Text, DrawText_ClipsToTheRectangleUnlessNoClip) {
    HDC dc = canvas(200, 30), free = canvas(200, 30);
    for (HDC d : {dc, free}) SelectObject(d, font(-14));
    RECT r{0, 0, 30, 30};
    DrawTextA(dc, "A long line of text", -1, &r, DT_SINGLELINE);
    DrawTextA(free, "A long line of text", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_LE(ink(dc, RECT{0, 0, 200, 30}).right, 30);
    EXPECT_GT(ink(free, RECT{0, 0, 200, 30}).right, 60);
    HDC dots = canvas(200, 30);
    SelectObject(dots, font(-14));
    RECT e{0, 0, 80, 30};
    DrawTextA(dots, "A long line of text", -1, &e, DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(ink(dots, RECT{0, 0, 200, 30}).right, 80);
    EXPECT_GT(ink(dots, RECT{0, 0, 200, 30}).right, 60);
}

// Boxes from a damaged file may span the whole coordinate range: the text is laid out in the part
// of the box that can show, with no arithmetic overflow on the way.
TEST_F(Text, DrawText_ABoxSpanningTheCoordinateRange_DrawsWithoutOverflow) {
    struct Case {
        const char* what;
        RECT box;
        UINT format;
    };
    const Case cases[] = {
        {"left far off", {-2147483635, 10, 100, 40}, DT_CENTER | DT_SINGLELINE | DT_VCENTER},
        {"right far off", {20, 10, 2147483600, 40}, DT_RIGHT | DT_SINGLELINE},
        {"top far off, bottom aligned", {20, -2147483600, 180, 40}, DT_SINGLELINE | DT_BOTTOM},
        {"both corners far off, word break", {-2147483600, -2147483600, 2147483600, 2147483600}, DT_WORDBREAK | DT_CENTER},
        {"measured", {2147483000, 0, 2147483600, 20}, DT_CALCRECT | DT_SINGLELINE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDC dc = canvas(200, 50);
        SelectObject(dc, font(-14));
        RECT r = c.box;
        EXPECT_GT(DrawTextA(dc, "Far", -1, &r, c.format), 0);
    }
}

// A font height and width from a damaged file may be near the end of the range: its metrics stay in range and
// text drawn in it raises no arithmetic overflow.
TEST_F(Text, AFontHeightNearTheEndOfTheRange_HasMetricsInRange) {
    for (int height : {-2096480911, 2096480911, -2147483647 - 1, 2147483647}) {
        SCOPED_TRACE(height);
        HDC dc = canvas(200, 50);
        SelectObject(dc, CreateFontA(height, height, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"));
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(dc, &tm));
        EXPECT_GT(tm.tmHeight, 0);
        EXPECT_GE(tm.tmAscent, 0);
        EXPECT_GE(tm.tmDescent, 0);
        RECT r{0, 0, 200, 50};
        DrawTextA(dc, "Tall", -1, &r, DT_SINGLELINE);
    }
}

TEST_F(Text, DrawText_ExpandsTabs) {
    HDC dc = canvas();
    SelectObject(dc, font(-14));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    RECT r{0, 0, 400, 0};
    DrawTextA(dc, "a\tb", -1, &r, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
    EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + extent(dc, "b").cx);
    // With DT_TABSTOP the high byte is the tab size (DT_CALCRECT cannot go with it): draw instead.
    HDC drawn = canvas(200, 30);
    SelectObject(drawn, font(-14));
    RECT t{0, 0, 200, 30};
    DrawTextA(drawn, "\tH", -1, &t, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
    EXPECT_NEAR(ink(drawn, t).left, 4 * tm.tmAveCharWidth, 2);
}

// A line of plain ASCII letters is drawn as one run of glyphs; a line holding any other character
// goes character by character. Both must put the same pixels where the letters stand: upright, in
// the diagrams' 1440-to-2160 text mapping, and turned by 90 degrees.
TEST_F(Text, PlainLetters_DrawnAsOneRun_MatchTheCharacterByCharacterPath) {
    struct Case {
        const char* name;
        int escapement;
        bool mapped;
    };
    const Case cases[] = {{"upright", 0, false}, {"mapped", 0, true}, {"turned", 900, false}};
    for (const Case& c : cases) {
        HDC dc[2] = {canvas(240, 240), canvas(240, 240)};
        for (HDC d : dc) {
            if (c.mapped) {
                SetMapMode(d, MM_ANISOTROPIC);
                SetWindowExtEx(d, 1440, 1440, nullptr);
                SetViewportExtEx(d, 2160, 2160, nullptr);
            }
            SelectObject(d, font(-13, FW_NORMAL, "Arial", c.escapement));
            SetBkMode(d, TRANSPARENT);
            SetTextColor(d, kBlue);
        }
        // "\xE9" (e acute in 1252) sends the second line down the character-by-character path.
        TextOutA(dc[0], 20, 120, "Wavy Step", 9);
        TextOutA(dc[1], 20, 120, "Wavy Step\xE9", 10);
        // Device pixels from the start to the last letter; compared in device pixels.
        const LONG along = extent(dc[0], "Wavy Ste").cx * (c.mapped ? 3 : 2) / 2;
        const LONG x0 = c.mapped ? 30 : 20, y0 = c.mapped ? 180 : 120;
        for (HDC d : dc) SetMapMode(d, MM_TEXT);
        int compared = 0, inked = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 240; ++x) {
                const bool beforeLastLetter = c.escapement ? y > y0 - along + 2 : x < x0 + along - 2;
                if (!beforeLastLetter) continue;
                const COLORREF a = GetPixel(dc[0], x, y), b = GetPixel(dc[1], x, y);
                ASSERT_EQ(a, b) << c.name << " at " << x << "," << y;
                ++compared;
                inked += a != kWhite;
            }
        EXPECT_GT(inked, 60) << c.name;
        EXPECT_GT(compared, 1000) << c.name;
    }
}

// Widths of a byte follow the active code page: 0xB9 is a narrow superscript one in 1252 and the
// wide numero sign in 1251, also after the first was measured with the same font.
TEST_F(Text, ByteWidths_FollowTheActiveCodePage) {
    HDC dc = canvas();
    SelectObject(dc, font(-20));
    const LONG western = extent(dc, "\xB9").cx;
    SetActiveCodePage(1251);
    const LONG cyrillic = extent(dc, "\xB9").cx;
    SetActiveCodePage(1252);
    EXPECT_GT(cyrillic, western + 4);
    EXPECT_EQ(extent(dc, "\xB9").cx, western);
}

struct EnumeratedFont {
    std::string face;
    LONG weight;
    LONG width;
    DWORD type;
    BYTE charSet;
};

int CALLBACK collectFont(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM lParam) {
    auto* seen = reinterpret_cast<std::vector<EnumeratedFont>*>(lParam);
    seen->push_back({lf->lfFaceName, lf->lfWeight, lf->lfWidth, type, lf->lfCharSet});
    EXPECT_EQ(tm->tmAveCharWidth, lf->lfWidth);
    return seen->size() < 1000 ? 1 : 0;
}

int CALLBACK stopAtFirst(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM lParam) {
    ++*reinterpret_cast<int*>(lParam);
    return 0;
}

TEST_F(Text, FontEnumeration_ReportsFamiliesThenTheStylesOfOne) {
    HDC dc = canvas();
    std::vector<EnumeratedFont> families;
    EXPECT_NE(EnumFontFamiliesA(dc, nullptr, &collectFont, reinterpret_cast<LPARAM>(&families)), 0);
    auto sans = std::find_if(families.begin(), families.end(), [](const EnumeratedFont& f) { return f.face == "DejaVu Sans"; });
    ASSERT_NE(sans, families.end());
    EXPECT_EQ(sans->type, TRUETYPE_FONTTYPE);
    EXPECT_EQ(sans->charSet, ANSI_CHARSET);
    EXPECT_EQ(sans->weight, FW_NORMAL);
    EXPECT_GT(sans->width, 0);

    // A face name in another case names the same family.
    std::vector<EnumeratedFont> styles;
    EnumFontFamiliesA(dc, "dejavu sans", &collectFont, reinterpret_cast<LPARAM>(&styles));
    ASSERT_GE(styles.size(), 2u);
    std::vector<LONG> weights;
    for (const EnumeratedFont& f : styles) {
        EXPECT_EQ(f.face, "DejaVu Sans");
        weights.push_back(f.weight);
    }
    EXPECT_NE(std::find(weights.begin(), weights.end(), FW_NORMAL), weights.end());
    EXPECT_NE(std::find(weights.begin(), weights.end(), FW_BOLD), weights.end());

    int calls = 0;
    EXPECT_EQ(EnumFontFamiliesA(dc, nullptr, &stopAtFirst, reinterpret_cast<LPARAM>(&calls)), 0);
    EXPECT_EQ(calls, 1);
    calls = 0;
    EXPECT_EQ(EnumFontFamiliesA(dc, "No Such Family Here", &stopAtFirst, reinterpret_cast<LPARAM>(&calls)), 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(EnumFontFamiliesA(dc, nullptr, nullptr, 0), 0);
    EXPECT_EQ(EnumFontFamiliesA(0xBAD, nullptr, &stopAtFirst, reinterpret_cast<LPARAM>(&calls)), 0);
}

// The families are measured on the caller's DC: a DC drawing at a tenth of the scale reports them in
// its own units, and the first DC's units come back after it (a font list is filled for every
// window, so the records are kept between calls).
TEST_F(Text, FontEnumeration_MeasuresOnTheCallersScale) {
    HDC dc = canvas();
    // The regular DejaVu Sans among all families (nullptr) or among its own styles.
    const auto sansWidth = [&](const char* family) {
        std::vector<EnumeratedFont> fonts;
        EnumFontFamiliesA(dc, family, &collectFont, reinterpret_cast<LPARAM>(&fonts));
        auto sans = std::find_if(fonts.begin(), fonts.end(),
                                 [](const EnumeratedFont& f) { return f.face == "DejaVu Sans" && f.weight == FW_NORMAL; });
        return sans == fonts.end() ? LONG{-1} : sans->width;
    };
    for (const char* family : {static_cast<const char*>(nullptr), "DejaVu Sans"}) {
        SCOPED_TRACE(family ? family : "all families");
        SetMapMode(dc, MM_TEXT);
        const LONG plain = sansWidth(family);
        ASSERT_GT(plain, 0);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 10, 10, nullptr);
        SetViewportExtEx(dc, 1, 1, nullptr);
        EXPECT_NE(sansWidth(family), plain);
        SetMapMode(dc, MM_TEXT);
        EXPECT_EQ(sansWidth(family), plain);
    }
}

}  // namespace
