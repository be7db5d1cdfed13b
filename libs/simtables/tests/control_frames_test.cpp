// The tables library's dialog frames: grey fill and bevels only for controls that are there and
// shown; the inner sunken frame always.
#include "libs/simtables/control_frames.h"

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
        const size_t bevel = count("LineTo", RGB(128, 128, 128), false) + count("LineTo", RGB(255, 255, 255), false) - 4;
        EXPECT_EQ(bevel, c.bevelLines);
        for (const DrawCall& call : calls)
            if (call.name == "Rectangle") EXPECT_EQ(call.brushColor, RGB(192, 192, 192));
    }
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
}

}  // namespace
