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

}  // namespace

// A push-button face: raised (state 0), sunken (1) or greyed (2), with a down arrow.
void DrawButtonFace(HDC dc, int state) {
    RECT face{0, 0, kButtonFaceSize, kButtonFaceSize};
    HBRUSH fill = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &face, fill);
    DeleteObject(fill);
    DrawEdge(dc, &face, state == 1 ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const int shift = state == 1 ? 1 : 0;
    const POINT arrow[] = {{4 + shift, 6 + shift}, {12 + shift, 6 + shift}, {8 + shift, 10 + shift}};
    HBRUSH ink = CreateSolidBrush(state == 2 ? RGB(128, 128, 128) : RGB(0, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, ink);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, arrow, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(ink);
}

void RegisterFrameBitmaps(HINSTANCE instance) {
    // The bitmap push buttons: "BM" + control id + 1, 2 and 3 for each button id in use.
    for (int id : {100, 200, 300, 400, 500, 600, 700, 900, 1300})
        for (int state = 0; state < 3; ++state)
            Register(instance, ("BM" + std::to_string(id + state + 1)).c_str(),
                     DrawBitmapFile(kButtonFaceSize, kButtonFaceSize, [state](HDC dc) { DrawButtonFace(dc, state); }));
    Register(instance, kSplashBitmapName, DrawBitmapFile(kSplashWidth, kSplashHeight, DrawSplash));
    Register(instance, kAboutBitmapName, DrawBitmapFile(48, 48, DrawAboutPicture));
    Register(instance, kGreyBitmapName,
             DrawBitmapFile(8, 8, [](HDC dc) { DrawGrey(dc, RGB(192, 192, 192), RGB(128, 128, 128)); }));
    Register(instance, kGrey2BitmapName,
             DrawBitmapFile(8, 8, [](HDC dc) { DrawGrey(dc, RGB(255, 255, 255), RGB(192, 192, 192)); }));
}
