// The editor's cursors and toolbox pictures (registered, loaded, told apart, freed) and the
// creation of the toolbox window by its placement.
#include "app/diagram/editor_state.h"
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/diagram_pictures.h"
#include "app/diagram/model/diagram_state.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <set>
#include <string>
#include <vector>

namespace {

// Checks the editor's pictures by drawing them into memory bitmaps and comparing the pixels, and
// the toolbox window by its style bits, position and size. The fixture registers the resources and
// loads the pictures before each test and frees them afterwards, so a test starts with a loaded
// set. The two name tables are in the index order that DiagramCursorName and ToolboxBitmapName
// must follow, so a reordered entry fails the tests. The window test writes the placement byte
// into element record 0 and finds the resulting window through CurrentDiagram().
const char* const kCursorNames[] = {
    "DrawCursor",    "INSHORZ",     "INSVERT",        "INSVH",          "PasteCursor",  "TaskCursor",
    "ExternalCursor", "InternalCursor", "EnvironCursor", "PhiCursor",    "NexusCursor",  "CondCur",
    "NodeCur",       "StopCur",     "AnsCur",         "AnotCur",        "RoleCur",      "InstCur",
    "PIPCUR",        "BundleCur",   "JyTaskCursor",   "KroviTaskCursor",
};

// The position fixes both the bitmap indices and the button number: stem b has the names at 2b and
// 2b + 1 and belongs to button b + 1. "TASK" at 2 therefore gives "TASK1" at 4, "TASK2" at 5 and
// button 3. The last stem has bitmaps but no button number.
const char* const kButtonStems[] = {
    "HAND",   "NEXUS", "TASK",  "JyTASK", "KroviTASK", "PHI",     "INTERNDEC", "ENVIRON", "COND",    "ANS",
    "STOP",   "NODE",  "ANOT",  "ROLE",   "MULTINS",   "ACTGRP",  "PIP",       "BUNDLE",  "ZOOMOUT", "ZOOMIN",
    "UNDO",   "ZOOM",  "VALID", "MEAS",   "OPNPROC",   "FORMED",  "SIM",       "Timbrel", "PRINT",   "PREVIEW",
    "COMPASS",
};

// The pixels of a 26 x 20 bitmap, top row first.
std::vector<COLORREF> ButtonPixels(HBITMAP bitmap) {
    std::vector<COLORREF> pixels;
    BITMAP info{};
    // A handle that is no bitmap, or one of another size, gives an empty vector, which the
    // caller's check for 520 pixels turns into a failure.
    if (!GetObjectA(bitmap, sizeof info, &info) || info.bmWidth != 26 || info.bmHeight != 20) return pixels;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 26; ++x) pixels.push_back(GetPixel(dc, x, y));
    // A bitmap can be selected into only one device context at a time, so it is put back out
    // before the context goes. It stays owned by the loaded set and is not deleted here.
    SelectObject(dc, old);
    DeleteDC(dc);
    return pixels;
}

// A cursor drawn over magenta: its pixels and how many of them it covers.
std::vector<COLORREF> CursorPixels(HCURSOR cursor, int* covered) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context because a new memory context holds a monochrome bitmap, and a
    // canvas compatible with that would lose the colours.
    HBITMAP canvas = CreateCompatibleBitmap(screen, 32, 32);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, canvas);
    RECT all{0, 0, 32, 32};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &all, magenta);
    DeleteObject(magenta);
    // DI_NORMAL applies both mask and image, so the transparent parts leave the magenta standing
    // and the count below can tell them from the drawing.
    DrawIconEx(dc, 0, 0, cursor, 32, 32, 0, 0, DI_NORMAL);
    std::vector<COLORREF> pixels;
    *covered = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            pixels.push_back(GetPixel(dc, x, y));
            if (pixels.back() != RGB(255, 0, 255)) ++*covered;
        }
    // The canvas must be deselected first, since GDI does not delete a bitmap that is still
    // selected into a context.
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    return pixels;
}

}  // namespace

class DiagramPicturesFixture : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        RegisterDiagramResources(GetModuleHandleA(nullptr));
        LoadDiagramCursors();
    }
    void TearDown() override {
        // Frees while the base fixture is still up, the reverse of the order in SetUp.
        FreeDiagramCursors();
        DiagramFixture::TearDown();
    }
};

TEST_F(DiagramPicturesFixture, Cursors_EveryOneLoadedAndEachADrawingOfItsOwn) {
    std::set<std::vector<COLORREF>> seen;
    for (int i = 0; i < 22; ++i) {
        SCOPED_TRACE(kCursorNames[i]);
        EXPECT_STREQ(DiagramCursorName(i), kCursorNames[i]);
        HCURSOR cursor = LoadedDiagramCursor(kCursorNames[i]);
        // Stops the test here, so that a null cursor is never drawn.
        ASSERT_NE(cursor, 0u);
        int covered = 0;
        const std::vector<COLORREF> pixels = CursorPixels(cursor, &covered);
        EXPECT_GT(covered, 40);   // a drawing, not a speck
        EXPECT_LT(covered, 600);  // with its background left transparent
        // The set compares all 1024 pixels, so two names that share one drawing make the insertion
        // fail.
        EXPECT_TRUE(seen.insert(pixels).second);
    }
    EXPECT_EQ(DiagramCursorName(22), nullptr);
    EXPECT_EQ(LoadedDiagramCursor("NoSuchCursor"), 0u);
}

// Tools 2 and 9 have no cursor of their own and get the same one as tool 0.
TEST_F(DiagramPicturesFixture, Cursors_ByToolByte) {
    struct Case {
        int32_t tool;
        const char* cursor;
    } const cases[] = {
        {0, "DrawCursor"},      {1, "TaskCursor"},   {3, "ExternalCursor"}, {4, "InternalCursor"},
        {5, "EnvironCursor"},   {6, "PhiCursor"},    {7, "NexusCursor"},    {8, "CondCur"},
        {10, "NodeCur"},        {11, "StopCur"},     {12, "AnsCur"},        {13, "AnotCur"},
        {14, "RoleCur"},        {16, "InstCur"},     {17, "PIPCUR"},        {18, "BundleCur"},
        {20, "JyTaskCursor"},   {21, "KroviTaskCursor"}, {9, "DrawCursor"}, {2, "DrawCursor"},
    };
    for (const Case& c : cases) EXPECT_EQ(DiagramToolCursor(c.tool), LoadedDiagramCursor(c.cursor)) << c.tool;
}

TEST_F(DiagramPicturesFixture, ToolboxBitmaps_NormalAndPressedPairsOf26By20) {
    std::set<std::vector<COLORREF>> normals;
    for (int b = 0; b < 31; ++b) {
        const std::string stem = kButtonStems[b];
        SCOPED_TRACE(stem);
        EXPECT_EQ(ToolboxBitmapName(2 * b), stem + "1");
        EXPECT_EQ(ToolboxBitmapName(2 * b + 1), stem + "2");
        HBITMAP normal = LoadedToolboxBitmap((stem + "1").c_str());
        HBITMAP pressed = LoadedToolboxBitmap((stem + "2").c_str());
        ASSERT_NE(normal, 0u);
        ASSERT_NE(pressed, 0u);
        // Buttons count from 1, so b = 0 to 29 covers buttons 1 to 30; the last stem is checked by
        // name only.
        if (b < 30) {
            EXPECT_EQ(ToolboxButtonBitmap(b + 1, false), normal);
            EXPECT_EQ(ToolboxButtonBitmap(b + 1, true), pressed);
        }
        const std::vector<COLORREF> up = ButtonPixels(normal), down = ButtonPixels(pressed);
        // 26 x 20 pixels; the fixed indices below rely on this size.
        ASSERT_EQ(up.size(), 520u);
        ASSERT_EQ(down.size(), 520u);
        // Pixels are indexed as row * 26 + column, so 27 is column 1 of row 1, and 263 further
        // down is column 3 of row 10.
        EXPECT_EQ(up[26 + 1], RGB(255, 255, 255));    // raised: white inside the top-left edge
        EXPECT_NE(down[26 + 1], RGB(255, 255, 255));  // pressed: dark there
        EXPECT_EQ(up[10 * 26 + 3], RGB(192, 192, 192));  // grey face beside the picture
        EXPECT_NE(up, down);
        EXPECT_TRUE(normals.insert(up).second);      // no two buttons look alike
    }
    EXPECT_EQ(ToolboxBitmapName(62), nullptr);
    EXPECT_EQ(ToolboxButtonBitmap(0, false), 0u);
    EXPECT_EQ(ToolboxButtonBitmap(31, false), 0u);
}

TEST_F(DiagramPicturesFixture, FreeDiagramCursors_ReleasesEverything) {
    // The raw handles are kept from before the release, because afterwards the lookups return 0
    // and could not show whether the objects themselves are gone.
    HCURSOR task = LoadedDiagramCursor("TaskCursor");
    HBITMAP hand = LoadedToolboxBitmap("HAND1");
    FreeDiagramCursors();
    EXPECT_EQ(LoadedDiagramCursor("TaskCursor"), 0u);
    EXPECT_EQ(LoadedToolboxBitmap("HAND1"), 0u);
    EXPECT_EQ(DiagramEditor().dottedPen, 0u);
    BITMAP info{};
    EXPECT_EQ(GetObjectA(hand, sizeof info, &info), 0);  // deleted
    EXPECT_FALSE(DestroyCursor(task));                    // destroyed already
    // Loading must work again after a release; it also gives TearDown a loaded set to free.
    LoadDiagramCursors();
    EXPECT_NE(LoadedDiagramCursor("TaskCursor"), 0u);
}

namespace {

// The placement is byte 22 of record 0. A failed assertion leaves only this helper, not the test
// that called it.
void SetToolboxPlacement(uint8_t placement) {
    ElementArray array;
    ASSERT_TRUE(array.valid(0));
    array.at(0)[22] = placement;
}

}  // namespace

TEST_F(DiagramPicturesFixture, CreateToolboxWindow_ByPlacement) {
    WNDCLASSA wc{};
    // Default handling is enough, as the test looks at the window's attributes and not at its
    // behaviour.
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Toolbox";
    RegisterClassA(&wc);
    wc.lpszClassName = "ToolboxParentTest";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, "ToolboxParentTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
    ASSERT_NE(parent, 0u);
    struct Case {
        uint8_t placement;
        int width, height;  // 0: the screen's
        bool caption;
    } const cases[] = {
        {1, 0, 23, false},
        {2, 29, 0, false},
        {3, 57, 320, true},  // plus the caption
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        SetToolboxPlacement(c.placement);
        HWND toolbox = CreateToolboxWindow(parent);
        ASSERT_NE(toolbox, 0u);
        EXPECT_EQ(CurrentDiagram().toolboxWindow, toolbox);
        EXPECT_EQ(GetParent(toolbox), parent);
        // The parent is never shown, so the style bit is read; IsWindowVisible would also depend
        // on the parent.
        const LONG style = GetWindowLongA(toolbox, GWL_STYLE);
        EXPECT_TRUE(style & WS_VISIBLE);
        EXPECT_TRUE(style & WS_CHILD);
        EXPECT_TRUE(style & WS_CLIPSIBLINGS);
        // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole mask is compared; a
        // plain border would pass a simple non-zero test.
        EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, c.caption);
        RECT r;
        GetWindowRect(toolbox, &r);
        POINT corner{r.left, r.top};
        // Window rectangles are in screen coordinates; the corner is expected at the origin of the
        // parent's client area.
        ScreenToClient(parent, &corner);
        EXPECT_EQ(corner.x, 0);
        EXPECT_EQ(corner.y, 0);
        EXPECT_EQ(r.right - r.left, c.width ? c.width : GetSystemMetrics(SM_CXSCREEN));
        // With a caption 23 pixels high, placement 3 gives 320 + 23 = 343; a height of 0 in the
        // table stands for the full screen height.
        EXPECT_EQ(r.bottom - r.top, c.height ? c.height + (c.caption ? GetSystemMetrics(SM_CYCAPTION) : 0)
                                             : GetSystemMetrics(SM_CYSCREEN));
        if (c.caption) {
            char title[8] = {};
            GetWindowTextA(toolbox, title, sizeof title);
            EXPECT_STREQ(title, " ");
            // FALSE fetches the window's own menu instead of resetting it, so the removed entries
            // stay removed and Move is the only one left.
            HMENU menu = GetSystemMenu(toolbox, FALSE);
            ASSERT_EQ(GetMenuItemCount(menu), 1);
            EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(SC_MOVE));
        }
        DestroyWindow(toolbox);
        // Cleared so that the next placement starts without a toolbox; a handle left here is what
        // the last part of the test uses to get the old window back.
        CurrentDiagram().toolboxWindow = 0;
    }
    // Another placement keeps the toolbox there is, or has none to show.
    SetToolboxPlacement(1);
    HWND kept = CreateToolboxWindow(parent);
    SetToolboxPlacement(7);
    // Drops earlier message boxes, so the counts below belong to placement 7 alone.
    presenter_->clear();
    EXPECT_EQ(CreateToolboxWindow(parent), kept);
    EXPECT_TRUE(presenter_->boxes().empty());
    DestroyWindow(kept);
    CurrentDiagram().toolboxWindow = 0;
    // The same placement with no toolbox recorded: the call returns 0 and reports it in exactly
    // one message box.
    EXPECT_EQ(CreateToolboxWindow(parent), 0u);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The toolbox could not be created. The diagram works without it.");
    DestroyWindow(parent);
}
