// The 16 x 16 icons of the model tree and the tab strip (176 to 199, 224 to 227), drawn here: a
// framed tile whose colour and mark differ from icon to icon, so that every kind is told apart.
#include "programs/umlmodeller/classora_resources.h"

#include "platform/mfc/ui/wnd.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"

#include <array>

namespace {

constexpr int kSide = 16;

constexpr std::array<DWORD, 8> kFills = {0xFFF2D06B, 0xFF7FB3E6, 0xFF9CD37F, 0xFFE68F7F,
                                         0xFFC29BE0, 0xFF7FD6CF, 0xFFE0B07F, 0xFFB8B8B8};

void RegisterTile(HINSTANCE instance, int id) {
    std::array<DWORD, kSide * kSide> pixels{};
    const DWORD fill = kFills[static_cast<size_t>(id) % kFills.size()];
    const DWORD ink = 0xFF303030;
    const int mark = (id / 8) % 4;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            DWORD colour = 0;  // transparent outside the tile
            if (x >= 1 && x <= 14 && y >= 1 && y <= 14) {
                const bool frame = x == 1 || x == 14 || y == 1 || y == 14;
                bool marked = false;
                switch (mark) {
                case 0: marked = y == 5 || y == 9; break;              // two rows: a box with compartments
                case 1: marked = x == 7 || x == 8; break;              // a bar down the middle
                case 2: marked = x == y; break;                        // a diagonal
                default: marked = x >= 6 && x <= 9 && y >= 6 && y <= 9; break;  // a dot
                }
                colour = frame || marked ? ink : fill;
            }
            pixels[static_cast<size_t>(y * kSide + x)] = colour;
        }
    RegisterIconResource(instance, MAKEINTRESOURCE(id), kSide, kSide, pixels.data());
}

void ToolLine(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// One tool bar image at its place in the strip, in black on white parts over the grey face.
void DrawToolImage(HDC dc, int index) {
    SetViewportOrgEx(dc, index * 16, 0, nullptr);
    switch (index) {
    case 0: {  // new model: a page with a folded corner
        const POINT page[] = {{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}};
        Polygon(dc, page, 5);
        ToolLine(dc, 10, 1, 10, 4);
        ToolLine(dc, 10, 4, 13, 4);
        break;
    }
    case 1: {  // open: a folder
        const POINT folder[] = {{1, 3}, {6, 3}, {7, 5}, {14, 5}, {14, 13}, {1, 13}};
        Polygon(dc, folder, 6);
        break;
    }
    case 2:  // save: a disk
        Rectangle(dc, 2, 1, 14, 14);
        Rectangle(dc, 4, 1, 12, 6);
        Rectangle(dc, 5, 9, 11, 14);
        break;
    case 3:  // new diagram: two boxes joined
        Rectangle(dc, 1, 1, 7, 6);
        Rectangle(dc, 9, 9, 15, 14);
        ToolLine(dc, 4, 6, 4, 11);
        ToolLine(dc, 4, 11, 9, 11);
        break;
    case 4:  // cut: scissors
        Ellipse(dc, 1, 9, 7, 14);
        Ellipse(dc, 9, 9, 15, 14);
        ToolLine(dc, 5, 9, 11, 1);
        ToolLine(dc, 11, 9, 5, 1);
        break;
    case 5:  // copy: two pages
        Rectangle(dc, 1, 1, 9, 10);
        Rectangle(dc, 6, 5, 14, 14);
        break;
    case 6:  // paste: a board with a page
        Rectangle(dc, 2, 2, 12, 14);
        Rectangle(dc, 5, 1, 9, 4);
        Rectangle(dc, 7, 6, 15, 14);
        break;
    case 7:  // print: a printer
        Rectangle(dc, 4, 1, 12, 6);
        Rectangle(dc, 1, 6, 15, 12);
        Rectangle(dc, 4, 10, 12, 14);
        break;
    default: {  // help: a question mark
        HFONT font = CreateFontA(-13, 0, 0, 0, 700, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, 4, 0, "?", 1);
        SelectObject(dc, old);
        DeleteObject(font);
        break;
    }
    }
    SetViewportOrgEx(dc, 0, 0, nullptr);
}

}  // namespace

HBITMAP MakeMainToolBarImages() {
    constexpr int kImages = 9;
    HDC screen = GetDC(0);
    HBITMAP strip = CreateCompatibleBitmap(screen, 16 * kImages, 15);
    ReleaseDC(0, screen);
    if (!strip) return 0;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ oldBitmap = SelectObject(dc, strip);
    RECT all{0, 0, 16 * kImages, 15};
    HBRUSH face = CreateSolidBrush(0xC0C0C0);
    FillRect(dc, &all, face);
    DeleteObject(face);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (int i = 0; i < kImages; ++i) DrawToolImage(dc, i);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return strip;
}

void RegisterClassoraIcons() {
    HINSTANCE instance = AfxGetResourceHandle();
    for (int id = 176; id <= 199; ++id) RegisterTile(instance, id);
    for (int id = 224; id <= 227; ++id) RegisterTile(instance, id);
}
