// Tests of drawing code look at the calls a device context received: while a log is on, every
// drawing call on that context (lines, shapes, fills, pixels, texts, block transfers) is noted with
// its logical arguments and the pen, brush, text colour, background mode and font it drew with.
// Drawing itself goes on as usual. Calls that a logged call makes internally are not noted again.
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

#include <string>
#include <vector>

struct DrawCall {
    std::string name;       // the function: "LineTo", "Polygon", "DrawText", "FillRgn", ...
    std::vector<int> args;  // logical coordinates as passed (points as x, y pairs); FillRgn: the
                            // region's box (device units); DrawText: the rectangle
    std::string text;       // DrawText, TextOut, ExtTextOut
    UINT format = 0;        // DrawText's format, ExtTextOut's options
    int penStyle = PS_NULL;   // PS_NULL with the null pen selected
    int penWidth = 0;
    COLORREF penColor = 0;
    UINT brushStyle = BS_NULL;  // FillRect and FillRgn: the brush passed; else the selected one
    COLORREF brushColor = 0;
    int brushHatch = 0;
    COLORREF textColor = 0;
    int bkMode = OPAQUE;
    int fontHeight = 0;
    int fontWeight = 0;
    std::string fontFace;
    COLORREF color = 0;     // SetPixel
};

// Starts (or restarts, emptying it) the log of the context; FALSE for a handle that is no context.
BOOL StartDrawingLog(HDC dc);
// The calls logged since the start; the log goes on.
std::vector<DrawCall> DrawingLog(HDC dc);
// Ends the log and returns its calls.
std::vector<DrawCall> StopDrawingLog(HDC dc);

// How many pens, brushes, fonts, bitmaps and regions the process has made so far (stock objects
// not counted): a test compares two readings to see what a step made.
unsigned long GdiObjectsMadeForTests();
