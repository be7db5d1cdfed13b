// GDI objects: stock objects, SelectObject's previous object, DeleteObject's refusals, GetObject,
// the 60-byte LOGFONT form, system colours and metrics, device capabilities, and DCs that are
// released or made up.
#include "gdi_fixture.h"

#include "platform/win32/bytes.h"
#include "platform/win32/test_render.h"
#include "user/window_internal.h"

#include <cstring>

namespace {

class GdiObjects : public GdiTest {};

TEST_F(GdiObjects, StockObjects_AreStableAndOfTheirKind) {
    struct Case {
        int index;
        DWORD type;
    } cases[] = {{WHITE_BRUSH, OBJ_BRUSH},    {LTGRAY_BRUSH, OBJ_BRUSH},  {GRAY_BRUSH, OBJ_BRUSH},
                 {DKGRAY_BRUSH, OBJ_BRUSH},   {BLACK_BRUSH, OBJ_BRUSH},   {NULL_BRUSH, OBJ_BRUSH},
                 {WHITE_PEN, OBJ_PEN},        {BLACK_PEN, OBJ_PEN},       {NULL_PEN, OBJ_PEN},
                 {OEM_FIXED_FONT, OBJ_FONT},  {ANSI_FIXED_FONT, OBJ_FONT}, {ANSI_VAR_FONT, OBJ_FONT},
                 {SYSTEM_FONT, OBJ_FONT},     {DEVICE_DEFAULT_FONT, OBJ_FONT}, {SYSTEM_FIXED_FONT, OBJ_FONT},
                 {DEFAULT_GUI_FONT, OBJ_FONT}, {DEFAULT_PALETTE, OBJ_PAL}};
    for (const Case& c : cases) {
        HGDIOBJ h = GetStockObject(c.index);
        ASSERT_NE(h, 0u) << c.index;
        EXPECT_EQ(GetStockObject(c.index), h) << c.index;
        EXPECT_EQ(GetObjectType(h), c.type) << c.index;
    }
    EXPECT_EQ(GetStockObject(9), 0u);
    EXPECT_EQ(GetStockObject(-1), 0u);
    LOGBRUSH lb;
    GetObjectA(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
    LOGFONTA gui;
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    EXPECT_LT(gui.lfHeight, 0);
    EXPECT_STREQ(gui.lfFaceName, "MS Shell Dlg");
}

TEST_F(GdiObjects, FreshDc_HoldsDefaultObjects_AndSelectObjectReturnsThePrevious) {
    HDC dc = canvas();
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    HPEN red = CreatePen(PS_DASH, 1, kRed);
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), red);
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(NULL_PEN));
    HFONT font = CreateFontA(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
}

TEST_F(GdiObjects, DeleteObject_RefusesASelectedObject_UntilItIsDeselected) {
    HDC dc = canvas();
    HBRUSH brush = CreateSolidBrush(kBlue);
    HGDIOBJ old = SelectObject(dc, brush);
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_EQ(SelectObject(dc, brush), 0u);
    EXPECT_FALSE(DeleteObject(brush));
}

TEST_F(GdiObjects, DeleteObject_OfAStockObject_LeavesItUsable) {
    HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    EXPECT_TRUE(DeleteObject(black));
    EXPECT_EQ(GetObjectType(black), OBJ_BRUSH);
    HDC dc = canvas();
    RECT r{0, 0, 4, 4};
    EXPECT_NE(FillRect(dc, &r, static_cast<HBRUSH>(black)), 0);
    EXPECT_EQ(GetPixel(dc, 1, 1), kBlack);
    EXPECT_TRUE(DeleteObject(GetSysColorBrush(COLOR_WINDOW)));
    EXPECT_EQ(GetObjectType(GetSysColorBrush(COLOR_WINDOW)), OBJ_BRUSH);
}

TEST_F(GdiObjects, Bitmap_SelectedIntoOneMemoryDcOnly) {
    HDC a = canvas();
    HDC b = canvas();
    HBITMAP bm = static_cast<HBITMAP>(GetCurrentObject(a, OBJ_BITMAP));
    EXPECT_EQ(SelectObject(b, bm), 0u);
    HDC screen = GetDC(0);
    EXPECT_EQ(SelectObject(screen, bm), 0u);  // only memory DCs hold bitmaps
    ReleaseDC(0, screen);
}

TEST_F(GdiObjects, GetObject_DescribesEachKind) {
    HPEN pen = CreatePen(PS_DOT, 3, kGreen);
    LOGPEN lp;
    EXPECT_EQ(GetObjectA(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DOT));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, kGreen);
    EXPECT_EQ(GetObjectA(pen, 0, nullptr), static_cast<int>(sizeof(LOGPEN)));

    HBRUSH hatch = CreateHatchBrush(HS_CROSS, kRed);
    LOGBRUSH lb;
    GetObjectA(hatch, sizeof lb, &lb);
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));

    LOGFONTA in;
    in.lfHeight = -13;
    in.lfWeight = FW_BOLD;
    in.lfItalic = 1;
    std::strcpy(in.lfFaceName, "Times New Roman");
    HFONT font = CreateFontIndirectA(&in);
    LOGFONTA out;
    GetObjectA(font, sizeof out, &out);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);

    HBITMAP bm = CreateBitmap(7, 5, 1, 1, nullptr);
    BITMAP info;
    GetObjectA(bm, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 7);
    EXPECT_EQ(info.bmHeight, 5);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(info.bmWidthBytes, 2);
    EXPECT_EQ(GetObjectA(0x1234, sizeof info, &info), 0);
}

TEST_F(GdiObjects, LogFont_RoundTripsThrough60BytesExactly) {
    uint8_t bytes[LOGFONT_BYTES];
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    LOGFONTA f = LogFontFromBytes(bytes);
    uint8_t back[LOGFONT_BYTES];
    LogFontToBytes(f, back);
    EXPECT_EQ(std::memcmp(bytes, back, sizeof bytes), 0);

    LOGFONTA g;
    g.lfHeight = -16;
    g.lfWeight = 500;
    g.lfItalic = 1;
    g.lfCharSet = 1;
    g.lfPitchAndFamily = 0x22;
    std::strcpy(g.lfFaceName, "Arial");
    LogFontToBytes(g, back);
    EXPECT_EQ(bytes::load_i32(back, 0), -16);
    EXPECT_EQ(bytes::load_i32(back, 16), 500);
    EXPECT_EQ(back[20], 1);
    EXPECT_EQ(back[23], 1);
    EXPECT_EQ(back[27], 0x22);
    EXPECT_EQ(bytes::load_text(back, 28, 32), "Arial");
}

TEST_F(GdiObjects, CreateCalls_RefuseBadArguments) {
    EXPECT_EQ(CreatePen(9, 1, 0), 0u);
    EXPECT_EQ(CreateHatchBrush(6, 0), 0u);
    EXPECT_EQ(CreatePatternBrush(0x1234), 0u);
    EXPECT_EQ(CreateFontIndirectA(nullptr), 0u);
    LOGBRUSH lb;
    lb.lbStyle = 42;
    EXPECT_EQ(CreateBrushIndirect(&lb), 0u);
    EXPECT_EQ(GetSysColorBrush(99), 0u);
}

TEST_F(GdiObjects, SysColors_AreTheClassicDefaults) {
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
    LOGBRUSH lb;
    GetObjectA(GetSysColorBrush(COLOR_BTNFACE), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
}

TEST_F(GdiObjects, SystemMetrics_MatchTheWindowFrames) {
    HWND h = CreateWindowExA(0, "GdiTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 0, nullptr);
    RECT outer, client;
    GetWindowRect(h, &outer);
    GetClientRect(h, &client);
    EXPECT_EQ((outer.right - outer.left) - client.right, 2 * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ((outer.bottom - outer.top) - client.bottom,
              2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION));
    RECT in = win32::NonClientInsets(WS_POPUP | WS_DLGFRAME, 0, true);
    EXPECT_EQ(in.left, GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_EQ(in.top, GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYMENU));
    in = win32::NonClientInsets(WS_CHILD | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, false);
    EXPECT_EQ(in.right, GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(in.bottom, GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
}

TEST_F(GdiObjects, WorkArea_ReportedWithItsPosition) {
    const RECT leftPanel{60, 0, 1280, 800};
    SetWorkAreaForTests(&leftPanel);
    RECT work{};
    EXPECT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.left, 60);
    EXPECT_EQ(work.right, 1280);
    EXPECT_EQ(work.bottom, 800);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1220);
    EXPECT_FALSE(SystemParametersInfo(0x0031, 0, &work, 0));
    EXPECT_FALSE(SystemParametersInfo(SPI_GETWORKAREA, 0, nullptr, 0));
    SetWorkAreaForTests(nullptr);
}

TEST_F(GdiObjects, DeviceCaps_OfTheScreen) {
    HDC dc = GetDC(0);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), -1);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 0);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHBLT);
    EXPECT_NEAR(GetDeviceCaps(dc, HORZSIZE), GetDeviceCaps(dc, HORZRES) * 25.4 / 96, 1);
    ReleaseDC(0, dc);
}

TEST_F(GdiObjects, SaveDcRestoreDc_BringsBackTheState) {
    HDC dc = canvas();
    HPEN pen = CreatePen(PS_SOLID, 2, kRed);
    SetTextColor(dc, kBlue);
    int first = SaveDC(dc);
    EXPECT_EQ(first, 1);
    SelectObject(dc, pen);
    SetTextColor(dc, kGreen);
    SetMapMode(dc, MM_LOMETRIC);
    EXPECT_EQ(SaveDC(dc), 2);
    SetBkMode(dc, TRANSPARENT);
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetMapMode(dc), MM_LOMETRIC);
    EXPECT_TRUE(RestoreDC(dc, first));
    EXPECT_EQ(GetTextColor(dc), kBlue);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_FALSE(RestoreDC(dc, 1));  // nothing saved any more
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(GdiObjects, ReleasedOrMadeUpDc_GivesTheFailureValues) {
    HWND h = window(nullptr, 0, 0, 20, 20);
    HDC released = GetDC(h);
    ASSERT_EQ(ReleaseDC(h, released), 1);
    HGDIOBJ notADc = GetStockObject(BLACK_PEN);
    for (HDC dc : {released, static_cast<HDC>(0x12345678u), static_cast<HDC>(notADc), static_cast<HDC>(0)}) {
        RECT r{0, 0, 5, 5};
        SIZE size;
        TEXTMETRICA tm;
        POINT pt{1, 1};
        EXPECT_FALSE(Rectangle(dc, 0, 0, 5, 5));
        EXPECT_FALSE(LineTo(dc, 3, 3));
        EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
        EXPECT_EQ(SetPixel(dc, 1, 1, kRed), CLR_INVALID);
        EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
        EXPECT_EQ(SetTextColor(dc, kRed), CLR_INVALID);
        EXPECT_EQ(SetBkMode(dc, TRANSPARENT), 0);
        EXPECT_EQ(SetROP2(dc, R2_XORPEN), 0);
        EXPECT_EQ(SetTextAlign(dc, TA_RIGHT), GDI_ERROR);
        EXPECT_EQ(SetMapMode(dc, MM_LOMETRIC), 0);
        EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), 0u);
        EXPECT_EQ(SaveDC(dc), 0);
        EXPECT_FALSE(TextOutA(dc, 0, 0, "x", 1));
        EXPECT_EQ(DrawTextA(dc, "x", 1, &r, 0), 0);
        EXPECT_FALSE(GetTextExtentPoint32A(dc, "x", 1, &size));
        EXPECT_FALSE(GetTextMetricsA(dc, &tm));
        EXPECT_FALSE(BitBlt(dc, 0, 0, 5, 5, dc, 0, 0, SRCCOPY));
        EXPECT_FALSE(LPtoDP(dc, &pt, 1));
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 0);
        EXPECT_EQ(GetClipBox(dc, &r), ERROR);
        EXPECT_FALSE(DeleteDC(dc));
    }
}

}  // namespace

namespace {

// Without the GUI application (no font engine) shapes still draw and text still measures.
class GdiHeadless : public PlatformTest {};

TEST_F(GdiHeadless, DrawingAndMeasuring_WorkWithoutTheGui) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 20, 20);
    SelectObject(dc, bm);
    RECT r{0, 0, 10, 10};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Rectangle(dc, 2, 2, 8, 8);
    EXPECT_EQ(GetPixel(dc, 2, 2), kBlack);
    EXPECT_EQ(GetPixel(dc, 4, 4), kWhite);
    SelectObject(dc, CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Some Face"));
    SIZE small, large;
    EXPECT_TRUE(GetTextExtentPoint32A(dc, "ab", 2, &small));
    EXPECT_TRUE(GetTextExtentPoint32A(dc, "abcd", 4, &large));
    EXPECT_GT(large.cx, small.cx);
    EXPECT_GE(small.cy, 20);
    EXPECT_TRUE(TextOutA(dc, 0, 0, "ab", 2));
    char face[32];
    EXPECT_GT(GetTextFaceA(dc, sizeof face, face), 0);
    DeleteDC(dc);
    ReleaseDC(0, screen);
}

}  // namespace
