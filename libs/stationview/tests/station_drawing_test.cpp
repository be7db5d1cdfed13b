// What the elements of the station view draw into a cell, read from the drawing log of a memory
// context: the main program's text styles (selectors, fonts, colours, fills) against the plain
// drawing of a view that got no styles; and the styles read from the main program's 339-byte block.
#include "station_source_builder.h"

#include "libs/stationview/station_model.h"
#include "libs/stationview/station_view.h"
#include "libs/stationview/stationview.h"
#include "libs/tests/host_window_fixture.h"

#include "app/documents/process_save.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/hostclient/diagram_style_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws single elements of a station model into a memory context and checks the logged GDI calls
// for text, font, colour and fill. The fixture builds one small model; a test sets its host
// styles, draws an element by name and filters the log. Further tests build a style block byte by
// byte, read it back, and then pass it through _Create_Timbrel to see which parts reach the
// model's styles and grids. A block given to that entry belongs to the library, whereas pens,
// brushes and fonts made here are deleted here.
constexpr uint8_t kDrawnTask = 1, kDrawnExternalProcess = 3, kDrawnDecision = 8;

// Holds the context, the bitmap and the GDI objects for one test. "Scan" has no unit, while "Sort"
// and "Post" share the unit "Mail room", so the same selectors can be tried with and without one.
class StationDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        HDC screen = GetDC(0);
        dc_ = CreateCompatibleDC(screen);
        // Made from the screen's context because a new memory context holds a one-pixel monochrome
        // bitmap, and a bitmap compatible with that would be monochrome too.
        bitmap_ = CreateCompatibleBitmap(screen, 400, 400);
        ReleaseDC(0, screen);
        old_ = SelectObject(dc_, bitmap_);
        StationSourceBuilder b;
        b.element(1, "Scan", kDrawnTask, 0, 0)
            .element(2, "Approved?", kDrawnDecision, 0, 2)
            .element(3, "Sort", kDrawnTask, 1, 0)
            .unit(3, 5, "Mail room", RGB(10, 20, 30))
            .element(4, "Post", kDrawnExternalProcess, 1, 2)
            .secondText(4, "Daily")
            .unit(4, 5, "Mail room", RGB(10, 20, 30));
        model_.BuildMainModel(7, b.build());
        font_ = CreateFontA(-20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        green_ = CreateSolidBrush(RGB(0, 128, 0));
    }
    void TearDown() override {
        // The old bitmap goes back in first, since GDI does not delete a bitmap properly while it
        // is selected into a context.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        DeleteObject(font_);
        DeleteObject(green_);
    }
    // Gives null for a name the model lacks, and draw() uses the pointer unchecked, so a test must
    // name one of the four elements from SetUp.
    CProcessElement* element(const std::string& name) {
        for (const auto& e : model_.mainModel->elements)
            if (e->name == name) return e.get();
        return nullptr;
    }
    std::vector<DrawCall> draw(CKitElement* e) {
        // The log runs around one DrawInCell call, so the calls returned come from that element
        // alone.
        StartDrawingLog(dc_);
        e->DrawInCell(dc_, model_.modelGrid.get(), 0, 0);
        return StopDrawingLog(dc_);
    }
    static std::vector<DrawCall> texts(const std::vector<DrawCall>& calls) {
        std::vector<DrawCall> out;
        for (const DrawCall& c : calls)
            if (c.name == "DrawText") out.push_back(c);
        return out;
    }
    // The colour of the first filled shape.
    static COLORREF fillOf(const std::vector<DrawCall>& calls) {
        for (const DrawCall& c : calls)
            if (c.name == "Polygon" || c.name == "Rectangle" || c.name == "Ellipse") return c.brushColor;
        // No RGB value has its top byte set, so this result for a drawing without a shape cannot
        // match an expected fill.
        return 0xFFFFFFFF;
    }
    // Gives the upper and lower text different colours, so a test can tell which slot drew a text.
    // The lower font is left 0, and unitColour keeps its default until a test sets it.
    StationTextStyle style(uint8_t upper, uint8_t lower) const {
        StationTextStyle s;
        s.fill = green_;
        s.fonts = {font_, 0};
        s.selectors = {upper, lower};
        s.colours = {RGB(1, 2, 3), RGB(4, 5, 6)};
        return s;
    }

    CStationModel model_;
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
    HFONT font_ = 0;
    HBRUSH green_ = 0;
};

// fromHost is left as the model set it, so the green brush and the bold font of the fixture play
// no part: the fill is white and the name is the one text.
TEST_F(StationDrawingTest, WithoutHostStylesATaskIsWhiteAndShowsItsName) {
    const std::vector<DrawCall> calls = draw(element("Scan"));
    EXPECT_EQ(fillOf(calls), RGB(255, 255, 255));
    ASSERT_EQ(texts(calls).size(), 1u);
    EXPECT_EQ(texts(calls)[0].text, "Scan");
}

// The upper and lower selectors each choose a text or none, and the fill is the style's brush
// unless the unit's colour is asked for. "Scan" has no unit: selector 3 then draws nothing, and a
// request for the unit's colour gives white instead of the green brush.
TEST_F(StationDrawingTest, ATaskDrawsWhatStyleASelectsInItsFontColourAndFill) {
    model_.styles.fromHost = true;
    struct Case {
        const char* what;
        uint8_t upper, lower;
        bool unitColour;
        std::vector<std::string> texts;
        COLORREF fill;
    } cases[] = {
        {"every selector 0: the shape alone", 0, 0, false, {}, RGB(0, 128, 0)},
        {"name above", 1, 0, false, {"Scan"}, RGB(0, 128, 0)},
        {"unit name below: no unit read, no text", 1, 3, false, {"Scan"}, RGB(0, 128, 0)},
        {"the unit's colour asked for, the unit missing: white", 1, 0, true, {"Scan"}, RGB(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model_.styles.text[station_style::A] = style(c.upper, c.lower);
        // Set after the assignment above, which replaces the whole style and with it the flag of
        // the previous case.
        model_.styles.text[station_style::A].unitColour = c.unitColour;
        const std::vector<DrawCall> calls = draw(element("Scan"));
        EXPECT_EQ(fillOf(calls), c.fill);
        std::vector<std::string> drawn;
        for (const DrawCall& t : texts(calls)) drawn.push_back(t.text);
        EXPECT_EQ(drawn, c.texts);
        // The first case draws no text, so there is no element 0 to look at. In the others the
        // first text is the upper one, hence the first colour and the fixture's font.
        if (!texts(calls).empty()) {
            EXPECT_EQ(texts(calls)[0].textColor, RGB(1, 2, 3));
            EXPECT_EQ(texts(calls)[0].fontHeight, -20);
            EXPECT_EQ(texts(calls)[0].fontWeight, 700);
        }
    }
}

TEST_F(StationDrawingTest, ADecisionShowsItsNameBelowOnlyWhenStyleFsSecondSelectorIsOne) {
    model_.styles.fromHost = true;
    for (uint8_t lower : {0, 1, 2}) {
        // Printed as a number; a uint8_t would go into the trace as a character.
        SCOPED_TRACE(static_cast<int>(lower));
        model_.styles.text[station_style::F] = style(1, lower);
        const std::vector<DrawCall> shown = texts(draw(element("Approved?")));
        // The upper selector is 1 in all three rounds and still draws nothing. With lower = 1 the
        // single text has the second colour, which shows that it comes from the lower slot; 0 and
        // 2 leave the decision without text.
        ASSERT_EQ(shown.size(), lower == 1 ? 1u : 0u);
        if (lower == 1) {
            EXPECT_EQ(shown[0].text, "Approved?");
            EXPECT_EQ(shown[0].textColor, RGB(4, 5, 6));
        }
    }
}

// For a task with a unit, 3 and 4 both give the unit's name, and a selector whose text is empty
// draws nothing at all. So upper 2 with lower 4 yields one text, not an empty one followed by
// "Mail room".
TEST_F(StationDrawingTest, SelectorsThreeAndFourShowTheUnitsNameAndItsColourFillsWhenAsked) {
    model_.styles.fromHost = true;
    struct Case {
        const char* what;
        uint8_t upper, lower;
        bool unitColour;
        std::vector<std::string> texts;
        COLORREF fill;
    } cases[] = {
        {"3 above, 4 below", 3, 4, false, {"Mail room", "Mail room"}, RGB(0, 128, 0)},
        {"name above, 3 below, the unit's colour", 1, 3, true, {"Sort", "Mail room"}, RGB(10, 20, 30)},
        {"second text (none) above, 4 below", 2, 4, false, {"Mail room"}, RGB(0, 128, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model_.styles.text[station_style::A] = style(c.upper, c.lower);
        model_.styles.text[station_style::A].unitColour = c.unitColour;
        const std::vector<DrawCall> calls = draw(element("Sort"));
        EXPECT_EQ(fillOf(calls), c.fill);
        std::vector<std::string> drawn;
        for (const DrawCall& t : texts(calls)) drawn.push_back(t.text);
        EXPECT_EQ(drawn, c.texts);
    }
    // An external process shows its second text for 2 and 3, its unit's name for 4 (first text by
    // style D, second by style E).
    for (uint8_t selector : {2, 3, 4}) {
        SCOPED_TRACE(static_cast<int>(selector));
        // The first text follows the upper selector of D and the second follows the lower selector
        // of E. The two remaining selectors are 0, so a mix-up of slots would lose a text.
        model_.styles.text[station_style::D] = style(selector, 0);
        model_.styles.text[station_style::E] = style(0, selector);
        const std::vector<DrawCall> calls = draw(element("Post"));
        // Selector 3 means something else here than for a task: it gives the second text "Daily",
        // as 2 does, and 4 alone gives the unit's name.
        const std::string expected = selector == 4 ? "Mail room" : "Daily";
        ASSERT_EQ(texts(calls).size(), 2u);
        EXPECT_EQ(texts(calls)[0].text, expected);
        EXPECT_EQ(texts(calls)[1].text, expected);
    }
}

// Texts scale with the cell: drawn in a cell twice as large, the text's box stays the same in the
// context's logical units while the font keeps its logical height.
TEST_F(StationDrawingTest, TextsGrowWithTheCellSize) {
    std::vector<DrawCall> shown[2];
    int32_t sizes[2] = {40, 80};
    for (int i = 0; i < 2; ++i) {
        // Only the grid's cell changes between the rounds; the model and its plain style stay the
        // same.
        model_.modelGrid->cellWidth = model_.modelGrid->cellHeight = sizes[i];
        shown[i] = texts(draw(element("Scan")));
        ASSERT_EQ(shown[i].size(), 1u);
        ASSERT_EQ(shown[i][0].args.size(), 4u);
    }
    // The four logged arguments are the box of the text, so right minus left is its width in
    // logical units.
    const int narrow = shown[0][0].args[2] - shown[0][0].args[0];
    const int wide = shown[1][0].args[2] - shown[1][0].args[0];
    // 1440 / 10 = 144, with 12 units of room for rounding. The doubled cell must give nearly the
    // same logical width, because the growth lies in the mapping of the context and not in the box
    // or the font height.
    EXPECT_NEAR(narrow, 144, 12) << "1440 logical units across ten times the box";
    EXPECT_NEAR(wide, narrow, 12);
    EXPECT_EQ(shown[0][0].fontHeight, shown[1][0].fontHeight);
}

// The view's own font is "Times New Roman" on a US English system; on any other system every text,
// those with a style font too, is drawn in the stock system font.
TEST(StationFontTest, TimesNewRomanOnlyOnAUsEnglishSystem) {
    EnsureGuiForTests();
    LOGFONTA system{};
    // The face of the stock font is asked for, not written out, so the expected name is whatever
    // this system uses.
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
    HFONT styleFont = CreateFontA(-20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // 1033 is US English and 0x0407 is German. Under the German locale the styled case expects the
    // system face too, so the locale overrides the Arial of the style.
    struct Case {
        LCID locale;
        bool styled;
        std::string face;
    } cases[] = {{1033, false, "Times New Roman"}, {1033, true, "Arial"}, {0x0407, false, system.lfFaceName},
                 {0x0407, true, system.lfFaceName}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.locale) + (c.styled ? " styled" : " plain"));
        // Set before the model exists, so that it holds through construction, building and drawing
        // alike.
        SetSystemLocaleForTests(c.locale);
        CStationModel model;
        StationSourceBuilder b;
        b.element(1, "Scan", kDrawnTask, 0, 0);
        model.BuildMainModel(7, b.build());
        if (c.styled) {
            model.styles.fromHost = true;
            // Both slots get the font, but with selectors 1 and 0 only the upper text, the name,
            // is drawn.
            model.styles.text[station_style::A].fonts = {styleFont, styleFont};
            model.styles.text[station_style::A].selectors = {1, 0};
        }
        HDC screen = GetDC(0);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 100);
        ReleaseDC(0, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        StartDrawingLog(dc);
        model.mainModel->ElementNumbered(1)->DrawInCell(dc, model.modelGrid.get(), 0, 0);
        std::vector<DrawCall> calls = StopDrawingLog(dc);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        std::string face;
        // Keeps the face of the last text; it stays empty if no text was drawn, and the comparison
        // then fails.
        for (const DrawCall& call : calls)
            if (call.name == "DrawText") face = call.fontFace;
        EXPECT_EQ(face, c.face);
    }
    // The last case left 0x0407 set, which would otherwise carry over into later tests.
    SetSystemLocaleForTests(0);
    DeleteObject(styleFont);
}

// A block as the main program lays it out: grid step 0, flags 4 and 5, pens at 6, 11 and 15, and
// from byte 20 nine styles of 32 bytes (fill 0, unit flag 4, fonts 5 and 9, selectors 21 and 22,
// colours 23 and 27).
HGLOBAL StyleBlock(size_t bytes, HPEN plain, HPEN marked) {
    // The nine styles end at 20 + 9 * 32 = 308, so these writes fit a block of 338 bytes as well
    // as one of 339. The rest stays zero through GMEM_ZEROINIT.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* b = static_cast<uint8_t*>(GlobalLock(block));
    bytes::store_i32(b, 0, 136);
    b[4] = 10;
    b[5] = 1;
    b[10] = 1;
    // The marked pen comes before the plain one in the block, the reverse of the parameter order.
    bytes::store_u32(b, 11, static_cast<uint32_t>(marked));
    bytes::store_u32(b, 15, static_cast<uint32_t>(plain));
    for (uint32_t k = 0; k < 9; ++k) {
        uint8_t* s = b + 20 + 32 * k;
        // Each value carries its field in the base and its record in k, so a read from a wrong
        // offset or record shows up. Record 8, for example, starts at 276 and holds fill 1008,
        // fonts 2008 and 3008, and selectors 8 and 18.
        bytes::store_u32(s, 0, 1000 + k);
        // Record 5 alone asks for the unit's colour, which lets the tests follow that one record
        // to its place.
        s[4] = k == 5 ? 1 : 0;
        bytes::store_u32(s, 5, 2000 + k);
        bytes::store_u32(s, 9, 3000 + k);
        s[21] = static_cast<uint8_t>(k);
        s[22] = static_cast<uint8_t>(10 + k);
        bytes::store_u32(s, 23, 0x010000 + k);
        bytes::store_u32(s, 27, 0x020000 + k);
    }
    GlobalUnlock(block);
    return block;
}

// A block of 339 bytes is read in full and one of 338 is refused. A refused read must leave the
// caller's struct as it was.
TEST(DiagramStyleBlockTest, TheFieldsOfTheBlockAndNoneFromAShortOne) {
    HGLOBAL block = StyleBlock(339, 77, 88);
    DiagramStyleBlock read;
    ASSERT_TRUE(ReadDiagramStyleBlock(block, &read));
    EXPECT_EQ(read.gridStep, 136);
    EXPECT_EQ(read.gridOption, 10);
    EXPECT_EQ(read.showGrid, 1);
    EXPECT_EQ(read.arrows, 1);
    EXPECT_EQ(read.markedPen, 88u);
    EXPECT_EQ(read.unmarkedPen, 77u);
    // The last record is the strictest check of the stride: an error of one byte per record would
    // be eight bytes off here.
    const DiagramTextStyle& last = read.styles[8];
    EXPECT_EQ(last.fillBrush, 1008u);
    EXPECT_EQ(last.fonts[0], 2008u);
    EXPECT_EQ(last.fonts[1], 3008u);
    EXPECT_EQ(last.selectors[0], 8);
    EXPECT_EQ(last.selectors[1], 18);
    EXPECT_EQ(last.textColours[0], 0x010008u);
    EXPECT_EQ(last.textColours[1], 0x020008u);
    EXPECT_EQ(read.styles[5].fillMode, 1);
    GlobalFree(block);

    HGLOBAL shorter = StyleBlock(338, 0, 0);
    DiagramStyleBlock untouched;
    // A value the block does not contain, so that even a partial read before the refusal would be
    // noticed.
    untouched.gridStep = -5;
    EXPECT_FALSE(ReadDiagramStyleBlock(shorter, &untouched));
    EXPECT_EQ(untouched.gridStep, -5);
    GlobalFree(shorter);
    EXPECT_FALSE(ReadDiagramStyleBlock(0, &untouched));
}

// Frees the record kept in the window's extra bytes at WM_NCDESTROY, the last message a window
// gets, so that the record is there for all earlier ones. The slot is 0 until newChild fills it,
// hence the test before the free.
LRESULT CALLBACK StylesChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_NCDESTROY)
        if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(w, 0))) GlobalFree(record);
    return DefWindowProcA(w, m, wp, lp);
}

class StationViewStylesTest : public HostWindowFixture {
protected:
    // An MDI child stand-in with its view window record, as the main program makes it.
    HWND newChild() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = StylesChildProc;
        // Room for one 32-bit handle at offset 0, the slot that StylesChildProc reads.
        wc.cbWndExtra = 4;
        wc.lpszClassName = "StationStylesChild";
        // From the second call on the class exists and the registration fails; the result is not
        // checked because the class already there serves as well.
        RegisterClassA(&wc);
        HWND child = CreateWindowExA(0, "StationStylesChild", "Qoris Panorel View", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480,
                                     frame_, 0, 0, nullptr);
        // The window owns this block from here on, and destroying the child releases it through
        // StylesChildProc.
        SetWindowLongA(child, 0, static_cast<LONG>(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 74)));
        return child;
    }
};

// The view takes the styles of tasks, PIPs, phis, external processes, external entities and
// decisions (records 0, 1, 2, 3, 5, 6 of the block), and its link colours from the two pens.
TEST_F(StationViewStylesTest, TheViewTakesSixOfTheNineStylesAndTheLinkColours) {
    // The view reads the current process when it starts, so a saved process with a task has to be
    // there before _Create_Timbrel is called.
    const int32_t id = newProcess("Orders");
    ASSERT_GT(id, 0);
    ASSERT_EQ(SaveProcess(id, true), 0);
    ASSERT_EQ(addElement(1, "Scan", 1), 0);
    HPEN plain = CreatePen(PS_SOLID, 1, RGB(0, 0, 200));
    HPEN marked = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
    HWND child = newChild();
    // The block passes to the library with this call, so it is not freed here, not even at the end
    // of the test.
    ASSERT_EQ(_Create_Timbrel(0, host_, child, StyleBlock(339, plain, marked)), 0);
    CStationView* view = StationViewOf(child);
    ASSERT_NE(view, nullptr);
    const StationStyles& s = view->model->styles;
    EXPECT_TRUE(s.fromHost);
    EXPECT_EQ(s.plainLink, RGB(0, 0, 200));
    EXPECT_EQ(s.highlightedLink, RGB(200, 0, 0));
    // The position is the index in the view's styles and the value is the record in the block.
    // Record 4 is left out, so index 4 comes from record 5 and must show fill 1005, lower selector
    // 15 and first colour 0x010005.
    const int taken[] = {0, 1, 2, 3, 5, 6};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(static_cast<uint32_t>(s.text[static_cast<size_t>(k)].fill), 1000u + static_cast<uint32_t>(taken[k]));
        EXPECT_EQ(s.text[static_cast<size_t>(k)].selectors[1], 10 + taken[k]);
        EXPECT_EQ(s.text[static_cast<size_t>(k)].colours[0], 0x010000u + static_cast<uint32_t>(taken[k]));
    }
    // StyleBlock sets the flag in record 5 alone, so finding it here shows that E was filled from
    // that record.
    EXPECT_TRUE(s.text[station_style::E].unitColour) << "the external entities' style asks for the unit's colour";
    // The child goes before the pens do, so the view is closed while the handles from its block
    // are still valid.
    DestroyWindow(child);
    DeleteObject(plain);
    DeleteObject(marked);
}

// The grids take the block's cell size, zoom step and arrow flag; their lines are the view's own
// silver pen. A cell size of 0 or less keeps 40.
TEST_F(StationViewStylesTest, TheGridsTakeTheBlocksCellSizeAndZoomStepWithTheirOwnPen) {
    const int32_t id = newProcess("Orders");
    ASSERT_GT(id, 0);
    ASSERT_EQ(SaveProcess(id, true), 0);
    ASSERT_EQ(addElement(1, "Scan", 1), 0);
    HPEN plain = CreatePen(PS_SOLID, 1, RGB(0, 0, 200));
    HPEN marked = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
    // 136 is taken as it is, while 0 and -3 both lead to cells of 40.
    for (int32_t step : {136, 0, -3}) {
        SCOPED_TRACE(step);
        // A fresh block for each round, because the library takes over the one it is given. The
        // changes must be written and the block unlocked before the call.
        HGLOBAL block = StyleBlock(339, plain, marked);
        auto* b = static_cast<uint8_t*>(GlobalLock(block));
        bytes::store_i32(b, 0, step);
        // Differs from the 10 that StyleBlock writes, so the zoom step must come from this byte.
        b[4] = 12;
        // Offers a blue grid pen, which the view has to pass over. The handle fills bytes 6 to 9
        // and so leaves the arrow flag at byte 10 alone.
        bytes::store_u32(b, 6, static_cast<uint32_t>(plain));
        GlobalUnlock(block);
        HWND child = newChild();
        ASSERT_EQ(_Create_Timbrel(0, host_, child, block), 0);
        CStationView* view = StationViewOf(child);
        ASSERT_NE(view, nullptr);
        // Both grids are checked, since the view switches neither the cell size nor the pen
        // between the model and the derived stations.
        for (const CKitGrid* grid : {view->model->modelGrid.get(), view->model->derivedGrid.get()}) {
            EXPECT_EQ(grid->cellWidth, step > 0 ? step : 40);
            EXPECT_EQ(grid->zoomStepX, 12);
            EXPECT_EQ(grid->arrows, 1);
            EXPECT_EQ(grid->gridPen, view->model->gridPen);
        }
        LOGPEN pen{};
        // GetObjectA returns the number of bytes it filled in, so a full LOGPEN also proves that
        // the handle is a live pen. Silver, not blue, shows that the pen from the block was not
        // used.
        ASSERT_EQ(GetObjectA(view->model->gridPen, sizeof pen, &pen), static_cast<int>(sizeof pen));
        EXPECT_EQ(pen.lopnColor, RGB(192, 192, 192));
        EXPECT_EQ(pen.lopnWidth.x, 1);
        // Closes this round's view before the next one is made; the two pens are used in all three
        // rounds and are deleted after the loop.
        DestroyWindow(child);
    }
    DeleteObject(plain);
    DeleteObject(marked);
}

}  // namespace
