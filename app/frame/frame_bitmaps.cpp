// The frame's bitmap resources, drawn by the program itself when it starts: the splash picture
// "INITBMP35" (500 x 333, the product's name on a blue gradient), the about-box picture
// "HELP_BITMAP" and the two 8 x 8 grey patterns "GREY" and "GREY2" of the shared brushes. Each is
// drawn with GDI into a memory bitmap and registered as the bytes of a 24-bit .bmp file.
#include "app/frame/frame_resources.h"

#include "app/base/drawn_resources.h"

#include "platform/win32/gdi.h"

#include <string>
#include <vector>

namespace {

constexpr char kProductName[] = "Norvik Velmora Kestrelle";
constexpr char kProgramName[] = "Procyra";
constexpr char kSubtitle[] = "Business process modelling, simulation and analysis";
constexpr int kButtonFaceSize = 16;

void FillRectangle(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    RECT r{left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void DrawArialText(HDC dc, const char* text, RECT area, int height, int weight, COLORREF colour, UINT format) {
    HFONT font = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawText(dc, text, -1, &area, format);
    SelectObject(dc, old);
    DeleteObject(font);
}

void DrawSplash(HDC dc) {
    // A vertical gradient from deep to lighter blue, a gold rule, and the names.
    for (int y = 0; y < kSplashHeight; y += 3) {
        int shade = 60 + y * 90 / kSplashHeight;
        const COLORREF colour =
            RGB(static_cast<BYTE>(shade / 3), static_cast<BYTE>(shade / 2 + 20), static_cast<BYTE>(shade + 60));
        FillRectangle(dc, 0, y, kSplashWidth, y + 3, colour);
    }
    FillRectangle(dc, 40, 190, kSplashWidth - 40, 193, RGB(230, 190, 60));
    const UINT centred = DT_CENTER | DT_SINGLELINE | DT_VCENTER;
    DrawArialText(dc, kProgramName, RECT{0, 70, kSplashWidth, 150}, 64, 700, RGB(255, 255, 255), centred);
    DrawArialText(dc, kProductName, RECT{0, 150, kSplashWidth, 185}, 24, 400, RGB(230, 230, 255), centred);
    DrawArialText(dc, kSubtitle, RECT{0, 200, kSplashWidth, 230}, 15, 400, RGB(210, 220, 240), centred);
    DrawArialText(dc, "Starting ...", RECT{0, 280, kSplashWidth, 310}, 14, 400, RGB(200, 210, 230), centred);
}

void DrawAboutPicture(HDC dc) {
    FillRectangle(dc, 0, 0, 48, 48, RGB(30, 60, 140));
    FillRectangle(dc, 4, 40, 44, 42, RGB(230, 190, 60));
    DrawArialText(dc, "P", RECT{0, 0, 48, 40}, 36, 700, RGB(255, 255, 255), DT_CENTER | DT_SINGLELINE | DT_VCENTER);
}

// A checker of two greys: light grey with every other pixel darker.
void DrawGrey(HDC dc, COLORREF light, COLORREF dark) {
    FillRectangle(dc, 0, 0, 8, 8, light);
    for (int y = 0; y < 8; ++y)
        for (int x = (y & 1); x < 8; x += 2) SetPixel(dc, x, y, dark);
}

void Register(HINSTANCE instance, const char* name, const std::vector<uint8_t>& file) {
    if (!file.empty()) RegisterBitmapResource(instance, name, file.data(), file.size());
}

// What a bitmap push button shows on its face, by control id: the chart window's Print, Preview
// and Options have pictures of their own; the others a down arrow.
enum class ButtonPicture { Arrow, Printer, Preview, Options };

ButtonPicture PictureOfButton(int id) {
    switch (id) {
    case 400: return ButtonPicture::Printer;
    case 300: return ButtonPicture::Preview;
    case 500: return ButtonPicture::Options;
    default: return ButtonPicture::Arrow;
    }
}

void OutlinedBox(HDC dc, int left, int top, int right, int bottom, COLORREF fill, COLORREF ink) {
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Rectangle(dc, left, top, right, bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void InkLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF ink) {
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// A push-button face: raised (state 0), sunken (1) or greyed (2), with the button's picture.
void DrawButtonFace(HDC dc, ButtonPicture picture, int state) {
    RECT face{0, 0, kButtonFaceSize, kButtonFaceSize};
    HBRUSH fill = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &face, fill);
    DeleteObject(fill);
    DrawEdge(dc, &face, state == 1 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const int d = state == 1 ? 1 : 0;
    const COLORREF ink = state == 2 ? RGB(128, 128, 128) : RGB(0, 0, 0);
    const COLORREF paper = RGB(255, 255, 255);
    switch (picture) {
    case ButtonPicture::Printer:
        OutlinedBox(dc, 5 + d, 2 + d, 11 + d, 7 + d, paper, ink);     // the sheet going in
        OutlinedBox(dc, 2 + d, 6 + d, 14 + d, 11 + d, RGB(128, 128, 128), ink);  // the body
        OutlinedBox(dc, 4 + d, 10 + d, 12 + d, 14 + d, paper, ink);   // the printed sheet
        return;
    case ButtonPicture::Preview: {
        OutlinedBox(dc, 2 + d, 2 + d, 10 + d, 14 + d, paper, ink);    // a page
        HPEN pen = CreatePen(PS_SOLID, 1, ink);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Ellipse(dc, 6 + d, 5 + d, 12 + d, 11 + d);                     // a lens over it
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        InkLine(dc, 11 + d, 10 + d, 14 + d, 13 + d, ink);
        InkLine(dc, 11 + d, 11 + d, 14 + d, 14 + d, ink);
        return;
    }
    case ButtonPicture::Options:
        // Three sliders, their knobs at different places.
        for (int row = 0; row < 3; ++row) {
            const int y = 4 + row * 4 + d;
            InkLine(dc, 3 + d, y, 13 + d, y, ink);
            const int knob = (row == 1 ? 9 : row == 0 ? 5 : 7) + d;
            OutlinedBox(dc, knob - 1, y - 1, knob + 2, y + 2, paper, ink);
        }
        return;
    case ButtonPicture::Arrow: break;
    }
    const POINT arrow[] = {{4 + d, 6 + d}, {12 + d, 6 + d}, {8 + d, 10 + d}};
    HBRUSH brush = CreateSolidBrush(ink);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, arrow, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

}  // namespace

void RegisterFrameBitmaps(HINSTANCE instance) {
    // The bitmap push buttons: "BM" + control id + 1, 2 and 3 for each button id in use.
    for (int id : {100, 200, 300, 400, 500, 600, 700, 900, 1300})
        for (int state = 0; state < 3; ++state)
            Register(instance, ("BM" + std::to_string(id + state + 1)).c_str(),
                     DrawBitmapFile(kButtonFaceSize, kButtonFaceSize, [id, state](HDC dc) { DrawButtonFace(dc, PictureOfButton(id), state); }));
    Register(instance, kSplashBitmapName, DrawBitmapFile(kSplashWidth, kSplashHeight, DrawSplash));
    Register(instance, kAboutBitmapName, DrawBitmapFile(48, 48, DrawAboutPicture));
    Register(instance, kGreyBitmapName,
             DrawBitmapFile(8, 8, [](HDC dc) { DrawGrey(dc, RGB(192, 192, 192), RGB(128, 128, 128)); }));
    Register(instance, kGrey2BitmapName,
             DrawBitmapFile(8, 8, [](HDC dc) { DrawGrey(dc, RGB(255, 255, 255), RGB(192, 192, 192)); }));
}
