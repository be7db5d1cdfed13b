// The log of drawing calls of a device context.
#include "platform/win32/tests/gdi_fixture.h"

#include "platform/win32/drawing_log.h"

class DrawingLogTest : public GdiTest {};

TEST_F(DrawingLogTest, NotesCallsWithTheirArgumentsAndObjects) {
    HDC dc = canvas(100, 100);
    EXPECT_TRUE(DrawingLog(dc).empty()) << "off until started";
    MoveToEx(dc, 1, 2, nullptr);
    LineTo(dc, 9, 9);
    ASSERT_TRUE(StartDrawingLog(dc));
    HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    MoveToEx(dc, 10, 20, nullptr);
    LineTo(dc, 30, 40);
    const POINT triangle[3] = {{0, 0}, {10, 0}, {5, 8}};
    Polygon(dc, triangle, 3);
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 1, 2, 3, 4);
    RECT box{0, 0, 80, 20};
    SetTextColor(dc, RGB(7, 8, 9));
    DrawTextA(dc, "Hello", -1, &box, DT_CENTER);  // its own text output is not noted again
    HRGN region = CreateRectRgn(5, 6, 15, 16);
    FillRgn(dc, region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetPixel(dc, 3, 3, RGB(255, 0, 0));
    const std::vector<DrawCall> calls = StopDrawingLog(dc);
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].name, "LineTo");
    EXPECT_EQ(calls[0].args, (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(calls[0].penStyle, PS_DASH);
    EXPECT_EQ(calls[0].penColor, RGB(1, 2, 3));
    EXPECT_EQ(calls[1].name, "Polygon");
    EXPECT_EQ(calls[1].args, (std::vector<int>{0, 0, 10, 0, 5, 8}));
    EXPECT_EQ(calls[1].brushColor, RGB(4, 5, 6));
    EXPECT_EQ(calls[2].name, "Rectangle");
    EXPECT_EQ(calls[2].penStyle, PS_NULL);
    EXPECT_EQ(calls[3].name, "DrawText");
    EXPECT_EQ(calls[3].text, "Hello");
    EXPECT_EQ(calls[3].format, DT_CENTER);
    EXPECT_EQ(calls[3].textColor, RGB(7, 8, 9));
    EXPECT_EQ(calls[4].name, "FillRgn");
    EXPECT_EQ(calls[4].args, (std::vector<int>{5, 6, 15, 16}));
    EXPECT_EQ(calls[4].brushColor, RGB(0, 0, 0)) << "the brush passed, not the selected one";
    EXPECT_EQ(calls[5].name, "SetPixel");
    EXPECT_EQ(calls[5].color, RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 0, 0)) << "drawing goes on";
    LineTo(dc, 50, 50);
    EXPECT_TRUE(DrawingLog(dc).empty()) << "stopped";
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(region);
    EXPECT_FALSE(StartDrawingLog(0));
}
