// The tables library's dialog frames: grey fill and bevels only for controls that are there and
// shown; the inner sunken frame always.
#include "libs/simtables/control_frames.h"

#include "shared/drawing/frame_drawing.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class ControlFramesTest : public PlatformTest {};

TEST_F(ControlFramesTest, OnlyShownControlsAreFramedAndTheInnerFrameAlwaysIs) {
    EnsureGuiForTests();
    static const DialogItem kControls[] = {
        {.id = 1, .kind = "Button", .caption = "OK", .style = BS_PUSHBUTTON, .x = 10, .y = 10, .cx = 40, .cy = 14},
        {.id = 2, .kind = "Static", .caption = "x", .x = 10, .y = 30, .cx = 40, .cy = 10, .hidden = true},
        {.id = 5, .kind = "Button", .caption = "Five", .style = BS_PUSHBUTTON, .x = 60, .y = 10, .cx = 40, .cy = 14},
    };
    DialogTemplate t;
    t.caption = "Frames";
    t.cx = 120;
    t.cy = 60;
    t.items = kControls;
    t.count = std::size(kControls);
    HWND dialog = CreateDialogIndirectParamA(0, &t, 0, PlainDialogProc, 0);
    ASSERT_NE(dialog, 0u);
    ShowWindow(dialog, SW_SHOW);
    HDC dc = GetDC(dialog);
    struct Case {
        std::vector<int32_t> listed;
        int32_t firstFilled, endFilled;
        size_t rectangles, bevelLines;  // 4 lines of bevel per framed control, filled or not
    };
    const Case cases[] = {
        {{0, 2, 7}, 1, 4, 1, 4},   // only control 1 is filled; 0, hidden 2 and absent 7 draw nothing
        {{5, 1}, 0, 0, 0, 8},      // two bevels, no fill
        {{}, 2, 3, 0, 0},          // a hidden filled control: nothing
    };
    for (const Case& c : cases) {
        StartDrawingLog(dc);
        PaintControlFrames(dc, dialog, c.listed.data(), 0, static_cast<int32_t>(c.listed.size()), c.firstFilled,
                           c.endFilled);
        const std::vector<DrawCall> calls = StopDrawingLog(dc);
        const auto count = [&calls](const char* name, COLORREF pen, bool anyPen) {
            return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const DrawCall& call) {
                return call.name == name && (anyPen || call.penColor == pen);
            }));
        };
        EXPECT_EQ(count("Rectangle", 0, true), c.rectangles);
        const size_t black = count("LineTo", RGB(0, 0, 0), false);
        EXPECT_EQ(black, 4u);  // the inner sunken frame's outline, always
        // Less the inner frame's two bevels.
        const size_t bevel = count("LineTo", RGB(128, 128, 128), false) + count("LineTo", RGB(255, 255, 255), false) - 8;
        EXPECT_EQ(bevel, c.bevelLines);
        for (const DrawCall& call : calls)
            if (call.name == "Rectangle") { EXPECT_EQ(call.brushColor, RGB(192, 192, 192)); }
    }
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
}

// The sunken frame: a black outline one pixel outside the rectangle, and inside it two nested
// bevels, each white on the top and left and grey on the right and bottom; the middle untouched.
TEST_F(ControlFramesTest, SunkenFrame_OutlineOutsideAndTwoNestedBevels) {
    EnsureGuiForTests();
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 40, 40};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &all, blue);
    DeleteObject(blue);
    DrawSunkenFrame(dc, 10, 10, 30, 30);
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255), grey = RGB(128, 128, 128), none = RGB(0, 0, 255);
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    const Probe probes[] = {
        {20, 9, black},  {9, 20, black},  {30, 20, black}, {20, 30, black},  // outline
        {20, 10, white}, {10, 20, white}, {29, 20, grey},  {20, 29, grey},   // outer bevel
        {20, 11, white}, {11, 20, white}, {28, 20, grey},  {20, 28, grey},   // inner bevel
        {20, 12, none},  {12, 20, none},  {27, 20, none},  {20, 27, none},   // the face is left alone
        {20, 8, none},   {31, 20, none},
    };
    for (const Probe& p : probes) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour) << p.x << "," << p.y;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// A control's rectangle ends before its right and bottom coordinates: the bevel's white runs just
// outside it there, its grey just outside the left and top.
TEST_F(ControlFramesTest, TheBevelLiesJustOutsideTheControl) {
    EnsureGuiForTests();
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 60);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF blue = RGB(0, 0, 255), white = RGB(255, 255, 255), grey = RGB(128, 128, 128);
    const auto ground = [&] {
        RECT all{0, 0, 80, 60};
        HBRUSH b = CreateSolidBrush(blue);
        FillRect(dc, &all, b);
        DeleteObject(b);
    };
    struct Pixel {
        int x, y;
        COLORREF colour;
    };
    ground();
    DrawBevelLines(dc, 10, 10, 30, 20);
    for (const Pixel& p : {Pixel{30, 15, white}, Pixel{20, 20, white}, Pixel{9, 15, grey}, Pixel{20, 9, grey},
                           Pixel{31, 15, blue}, Pixel{20, 21, blue}, Pixel{10, 15, blue}, Pixel{20, 10, blue}})
        EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour) << "bevel " << p.x << "," << p.y;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace
