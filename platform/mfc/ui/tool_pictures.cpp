// The usual tool bar pictures, each drawn at its place in one strip.
#include "platform/mfc/ui/tool_pictures.h"

#include "platform/win32/gdi.h"

namespace {

constexpr int kPictureWidth = 16;
constexpr int kPictureHeight = 15;

void PictureLine(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// One picture with its origin at the left of its place in the strip.
void DrawToolPicture(HDC dc, ToolPicture picture) {
    switch (picture) {
    case ToolPicture::NewPage: {  // a page with a folded corner
        const POINT page[] = {{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}};
        Polygon(dc, page, 5);
        PictureLine(dc, 10, 1, 10, 4);
        PictureLine(dc, 10, 4, 13, 4);
        break;
    }
    case ToolPicture::Open: {  // a folder
        const POINT folder[] = {{1, 3}, {6, 3}, {7, 5}, {14, 5}, {14, 13}, {1, 13}};
        Polygon(dc, folder, 6);
        break;
    }
    case ToolPicture::Save:  // a disk
        Rectangle(dc, 2, 1, 14, 14);
        Rectangle(dc, 4, 1, 12, 6);
        Rectangle(dc, 5, 9, 11, 14);
        break;
    case ToolPicture::NewDiagram:  // two boxes joined
        Rectangle(dc, 1, 1, 7, 6);
        Rectangle(dc, 9, 9, 15, 14);
        PictureLine(dc, 4, 6, 4, 11);
        PictureLine(dc, 4, 11, 9, 11);
        break;
    case ToolPicture::Cut:  // scissors
        Ellipse(dc, 1, 9, 7, 14);
        Ellipse(dc, 9, 9, 15, 14);
        PictureLine(dc, 5, 9, 11, 1);
        PictureLine(dc, 11, 9, 5, 1);
        break;
    case ToolPicture::Copy:  // two pages
        Rectangle(dc, 1, 1, 9, 10);
        Rectangle(dc, 6, 5, 14, 14);
        break;
    case ToolPicture::Paste:  // a board with a page
        Rectangle(dc, 2, 2, 12, 14);
        Rectangle(dc, 5, 1, 9, 4);
        Rectangle(dc, 7, 6, 15, 14);
        break;
    case ToolPicture::Print:  // a printer
        Rectangle(dc, 4, 1, 12, 6);
        Rectangle(dc, 1, 6, 15, 12);
        Rectangle(dc, 4, 10, 12, 14);
        break;
    case ToolPicture::Help: {  // a question mark
        HFONT font = CreateFontA(-13, 0, 0, 0, 700, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, 4, 0, "?", 1);
        SelectObject(dc, old);
        DeleteObject(font);
        break;
    }
    }
}

}  // namespace

HBITMAP MakeToolPictureStrip(const ToolPicture* pictures, int count) {
    if (!pictures || count <= 0) return 0;
    HDC screen = GetDC(0);
    HBITMAP strip = CreateCompatibleBitmap(screen, kPictureWidth * count, kPictureHeight);
    ReleaseDC(0, screen);
    if (!strip) return 0;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ oldBitmap = SelectObject(dc, strip);
    RECT all{0, 0, kPictureWidth * count, kPictureHeight};
    HBRUSH face = CreateSolidBrush(0xC0C0C0);
    FillRect(dc, &all, face);
    DeleteObject(face);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (int i = 0; i < count; ++i) {
        SetViewportOrgEx(dc, i * kPictureWidth, 0, nullptr);
        DrawToolPicture(dc, pictures[i]);
    }
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return strip;
}
