// The pictures the control draws for itself: the button images of its four tool bars (16 x 15 each
// on light grey, which the tool bar shows as transparent), the 32 fill patterns (monochrome 8 x 8; a
// set bit is background, a clear bit the pattern's colour), the six part pictures and the ten
// pictures of the print preview's buttons (24 x 16 on the button face, usable and greyed).
#include "controls/flowdiagram/flow_module.h"

#include "platform/win32/gdi.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace {

constexpr int kImageWidth = 16;
constexpr int kImageHeight = 15;
constexpr COLORREF kFace = 0xC0C0C0;
constexpr COLORREF kInk = 0x000000;
constexpr COLORREF kPaper = 0xFFFFFF;

// A row of images drawn one after the other on one bitmap.
class ImageStrip {
public:
    explicit ImageStrip(int count) {
        HDC screen = GetDC(0);
        bitmap_ = CreateCompatibleBitmap(screen, kImageWidth * count, kImageHeight);
        ReleaseDC(0, screen);
        dc_ = CreateCompatibleDC(0);
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, kImageWidth * count, kImageHeight};
        HBRUSH face = CreateSolidBrush(kFace);
        FillRect(dc_, &all, face);
        DeleteObject(face);
        pen_ = CreatePen(PS_SOLID, 1, kInk);
        oldPen_ = SelectObject(dc_, pen_);
        Paper();
    }
    HBITMAP Finish() {
        SelectObject(dc_, oldPen_);
        SelectObject(dc_, GetStockObject(WHITE_BRUSH));
        DeleteObject(brush_);
        DeleteObject(pen_);
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        return bitmap_;
    }
    HDC Start(int index) {
        SetViewportOrgEx(dc_, index * kImageWidth, 0, nullptr);
        Paper();
        Pen(PS_SOLID);
        return dc_;
    }
    void Paper() { Fill(kPaper); }
    void Ink() { Fill(kInk); }
    void Fill(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        SelectObject(dc_, brush);
        if (brush_) DeleteObject(brush_);
        brush_ = brush;
    }
    void Pen(int style, COLORREF colour = kInk) {
        HPEN pen = CreatePen(style, 1, colour);
        SelectObject(dc_, pen);
        DeleteObject(pen_);
        pen_ = pen;
    }
    void Line(int x1, int y1, int x2, int y2) {
        MoveToEx(dc_, x1, y1, nullptr);
        LineTo(dc_, x2, y2);
    }
    void Shape(std::initializer_list<POINT> points) {
        std::vector<POINT> p(points);
        Polygon(dc_, p.data(), static_cast<int>(p.size()));
    }
    void Letter(const char* text, int weight, bool italic, bool underline) {
        HFONT font = CreateFontA(-12, 0, 0, 0, weight, italic, underline, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        HGDIOBJ old = SelectObject(dc_, font);
        SetBkMode(dc_, TRANSPARENT);
        SetTextColor(dc_, kInk);
        TextOutA(dc_, 4, 0, text, static_cast<int>(std::strlen(text)));
        SelectObject(dc_, old);
        DeleteObject(font);
    }

private:
    HBITMAP bitmap_ = 0;
    HDC dc_ = 0;
    HGDIOBJ old_ = 0;
    HGDIOBJ oldPen_ = 0;
    HPEN pen_ = 0;
    HBRUSH brush_ = 0;
};

// An open arrow head at (x, y) for a line coming from the lower left.
void openHead(ImageStrip& s, int x, int y) {
    s.Line(x, y, x - 5, y);
    s.Line(x, y, x, y + 5);
}

void drawShape(ImageStrip& s, int geometry) {
    HDC dc = s.Start(geometry);
    switch (geometry) {
    case 0:  // the pointer
        s.Ink();
        s.Shape({{4, 1}, {4, 13}, {7, 10}, {9, 14}, {11, 13}, {9, 9}, {13, 9}});
        break;
    case 1:  // generalization: a hollow triangle
        s.Line(2, 13, 9, 6);
        s.Shape({{13, 2}, {7, 4}, {11, 8}});
        break;
    case 2:  // association with an open head
        s.Line(2, 13, 13, 2);
        openHead(s, 13, 2);
        break;
    case 3:  // synchronous message
        s.Line(1, 7, 11, 7);
        s.Ink();
        s.Shape({{14, 7}, {10, 3}, {10, 11}});
        break;
    case 4:  // text anchor
        s.Pen(PS_DOT);
        s.Line(2, 13, 11, 4);
        s.Pen(PS_SOLID);
        Ellipse(dc, 10, 1, 15, 6);
        break;
    case 5:  // dashed link
    case 49:  // dependency, object flow
        s.Pen(PS_DASH);
        s.Line(2, 13, 13, 2);
        s.Pen(PS_SOLID);
        openHead(s, 13, 2);
        break;
    case 6:  // a plain link
        s.Line(2, 13, 14, 1);
        break;
    case 8:  // aggregation
    case 9:  // composition
        s.Line(6, 9, 14, 1);
        if (geometry == 9) s.Ink();
        s.Shape({{1, 14}, {2, 9}, {6, 9}, {5, 13}});
        break;
    case 12: Ellipse(dc, 2, 1, 15, 14); break;
    case 13:  // class
        Rectangle(dc, 1, 1, 15, 14);
        s.Line(1, 5, 15, 5);
        s.Line(1, 9, 15, 9);
        break;
    case 14:  // cross
        s.Shape({{5, 1}, {10, 1}, {10, 5}, {14, 5}, {14, 10}, {10, 10}, {10, 14}, {5, 14}, {5, 10}, {1, 10}, {1, 5}, {5, 5}});
        break;
    case 15: s.Shape({{8, 1}, {15, 7}, {8, 13}, {1, 7}}); break;
    case 16: Ellipse(dc, 1, 3, 15, 12); break;
    case 17:  // group
        s.Pen(PS_DASH);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 1, 1, 15, 14);
        break;
    case 18: RoundRect(dc, 1, 3, 15, 12, 8, 8); break;
    case 23: s.Shape({{2, 1}, {10, 1}, {14, 5}, {14, 14}, {2, 14}}); s.Line(10, 1, 10, 5); s.Line(10, 5, 14, 5); break;
    case 24: s.Shape({{5, 1}, {10, 1}, {14, 5}, {14, 10}, {10, 14}, {5, 14}, {1, 10}, {1, 5}}); break;
    case 25: Ellipse(dc, 4, 3, 12, 11); break;
    case 26:  // process
        Rectangle(dc, 1, 3, 15, 12);
        s.Line(3, 3, 3, 12);
        s.Line(12, 3, 12, 12);
        break;
    case 27: Rectangle(dc, 1, 3, 15, 12); break;
    case 29: RoundRect(dc, 1, 3, 15, 12, 4, 4); break;
    case 30: Rectangle(dc, 3, 2, 13, 12); break;
    case 31: s.Shape({{8, 1}, {10, 6}, {15, 6}, {11, 9}, {13, 14}, {8, 11}, {3, 14}, {5, 9}, {1, 6}, {6, 6}}); break;
    case 32: RoundRect(dc, 1, 3, 15, 12, 6, 6); break;
    case 33:  // text field
        s.Line(4, 3, 12, 3);
        s.Line(8, 3, 8, 13);
        break;
    case 36: s.Shape({{8, 3}, {15, 7}, {8, 11}, {1, 7}}); break;
    case 37: s.Shape({{4, 1}, {11, 1}, {15, 7}, {11, 13}, {4, 13}, {1, 7}}); break;
    case 38:  // link ending in a circle
        s.Line(2, 13, 10, 5);
        Ellipse(dc, 9, 1, 15, 7);
        break;
    case 39:  // asynchronous message: one barb
        s.Line(1, 7, 14, 7);
        s.Line(14, 7, 9, 3);
        break;
    case 40:  // package
        Rectangle(dc, 1, 1, 7, 5);
        Rectangle(dc, 1, 4, 15, 14);
        break;
    case 41:  // actor
        Ellipse(dc, 6, 0, 11, 5);
        s.Line(8, 5, 8, 10);
        s.Line(4, 7, 13, 7);
        s.Line(8, 10, 4, 14);
        s.Line(8, 10, 12, 14);
        break;
    case 42:  // conditional connector
        s.Line(1, 7, 15, 7);
        s.Shape({{8, 4}, {11, 7}, {8, 10}, {5, 7}});
        break;
    case 43:  // end state
        Ellipse(dc, 2, 1, 15, 14);
        s.Ink();
        Ellipse(dc, 5, 4, 12, 11);
        break;
    case 44:  // start state
        s.Ink();
        Ellipse(dc, 3, 2, 14, 13);
        break;
    case 45: s.Ink(); Rectangle(dc, 1, 6, 15, 10); break;
    case 46: s.Ink(); Rectangle(dc, 6, 1, 10, 14); break;
    case 47:  // swimlane
        s.Line(3, 1, 3, 15);
        s.Line(12, 1, 12, 15);
        s.Line(3, 4, 12, 4);
        break;
    case 48:  // to self
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Arc(dc, 3, 2, 14, 13, 4, 12, 4, 3);
        s.Line(4, 12, 8, 12);
        s.Line(4, 12, 4, 8);
        break;
    case 50:  // subprogram
        Rectangle(dc, 3, 1, 13, 14);
        s.Line(3, 5, 13, 5);
        break;
    case 51:  // component
    case 52:
        Rectangle(dc, 4, 1, 15, 14);
        Rectangle(dc, 1, 4, 7, 7);
        Rectangle(dc, 1, 9, 7, 12);
        break;
    case 53: s.Shape({{4, 1}, {15, 1}, {12, 14}, {1, 14}}); break;
    case 54:  // data base
        Rectangle(dc, 2, 3, 14, 12);
        Ellipse(dc, 2, 1, 14, 6);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Arc(dc, 2, 9, 14, 14, 2, 11, 14, 11);
        break;
    default: break;  // no shape has this image
    }
}

void drawDiagramViewImage(ImageStrip& s, int index) {
    HDC dc = s.Start(index);
    switch (index) {
    case 0:  // properties: a sheet with lines
        Rectangle(dc, 3, 1, 13, 14);
        for (int y = 4; y <= 10; y += 3) s.Line(5, y, 11, y);
        break;
    case 1:  // bird's eye: the whole and the part shown
        Rectangle(dc, 1, 2, 15, 13);
        s.Ink();
        Rectangle(dc, 4, 5, 9, 9);
        break;
    case 2:  // grid
        for (int x = 2; x <= 14; x += 4) s.Line(x, 1, x, 14);
        for (int y = 2; y <= 14; y += 4) s.Line(1, y, 15, y);
        break;
    default: {  // enlarge (3) and reduce (4): a glass with + or -
        Ellipse(dc, 1, 1, 11, 11);
        s.Line(9, 9, 14, 14);
        s.Line(3, 6, 9, 6);
        if (index == 3) s.Line(6, 3, 6, 9);
        break;
    }
    }
}

void drawFormattingImage(ImageStrip& s, int index) {
    HDC dc = s.Start(index);
    switch (index) {
    case 0:  // next text colour: a letter over a coloured bar
        s.Letter("A", FW_BOLD, false, false);
        s.Fill(RGB(255, 0, 0));
        s.Pen(PS_SOLID, RGB(255, 0, 0));
        Rectangle(dc, 1, 12, 15, 15);
        break;
    case 1:
    case 2:
    case 3: {  // left, centre, right
        for (int row = 0; row < 4; ++row) {
            const int y = 2 + row * 3;
            const int width = row % 2 ? 8 : 12;
            const int left = index == 1 ? 2 : index == 2 ? (16 - width) / 2 : 14 - width;
            s.Line(left, y, left + width, y);
        }
        break;
    }
    case 4: s.Letter("B", FW_BOLD, false, false); break;
    case 5: s.Letter("I", FW_NORMAL, true, false); break;
    default: s.Letter("U", FW_NORMAL, false, true); break;
    }
}

void drawShapeStyleImage(ImageStrip& s, int index) {
    HDC dc = s.Start(index);
    if (index == 0) {  // line colour: a pen stroke
        s.Pen(PS_SOLID, RGB(0, 0, 255));
        s.Line(2, 13, 13, 2);
        s.Line(3, 13, 14, 2);
        return;
    }
    s.Fill(RGB(128, 128, 128));  // shadow
    s.Pen(PS_SOLID, RGB(128, 128, 128));
    Rectangle(dc, 4, 4, 15, 14);
    s.Pen(PS_SOLID);
    s.Paper();
    Rectangle(dc, 1, 1, 12, 11);
}

}  // namespace

HBITMAP MakeBarImages(int resource) {
    struct Strip {
        int resource;
        int count;
        void (*draw)(ImageStrip&, int);
    };
    static const Strip strips[] = {{kConstructionImages, 55, &drawShape},
                                   {kDiagramViewImages, 5, &drawDiagramViewImage},
                                   {kFormattingImages, 7, &drawFormattingImage},
                                   {kShapeStyleImages, 2, &drawShapeStyleImage}};
    for (const Strip& s : strips) {
        if (s.resource != resource) continue;
        ImageStrip strip(s.count);
        for (int i = 0; i < s.count; ++i) s.draw(strip, i);
        return strip.Finish();
    }
    return 0;
}

// The 32 fill patterns, top row first, the leftmost pixel in the highest bit: a 0 bit shows the
// pattern's foreground (the text colour), a 1 bit its background.
constexpr uint8_t kPatternRows[32][8] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 0
    {0x00, 0x77, 0x77, 0x77, 0x00, 0x77, 0x77, 0x77},  // 1
    {0x00, 0x7F, 0x7F, 0x7F, 0x00, 0xF7, 0xF7, 0xF7},  // 2
    {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 3
    {0x7F, 0xBF, 0xDF, 0xFF, 0xFD, 0xFB, 0xF7, 0xFF},  // 4
    {0x7D, 0xBB, 0xC6, 0xBB, 0x7D, 0xFE, 0xFE, 0xFE},  // 5
    {0x07, 0x8F, 0xDD, 0xB8, 0x70, 0xE8, 0xDD, 0x8E},  // 6
    {0xAA, 0x5F, 0xBF, 0xBF, 0xAA, 0xF5, 0xFB, 0xFB},  // 7
    {0xDF, 0xAF, 0x77, 0x77, 0x77, 0x77, 0xFA, 0xFD},  // 8
    {0x40, 0xFF, 0x40, 0x40, 0x4F, 0x4F, 0x4F, 0x4F},  // 9
    {0x22, 0x00, 0x88, 0x00, 0x22, 0x00, 0x88, 0x00},  // 10
    {0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF},  // 11
    {0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF},  // 12
    {0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD},  // 13
    {0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF},  // 14
    {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF},  // 15
    {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55},  // 16
    {0x55, 0xFF, 0x7F, 0xFF, 0x77, 0xFF, 0x7F, 0xFF},  // 17
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},  // 18
    {0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88},  // 19
    {0xF7, 0xE3, 0xDD, 0x3E, 0x7F, 0xFE, 0xFD, 0xFB},  // 20
    {0x77, 0xEB, 0xDD, 0xBE, 0x77, 0xFF, 0x55, 0xFF},  // 21
    {0xBF, 0x5F, 0xFF, 0xFF, 0xFB, 0xF5, 0xFF, 0xFF},  // 22
    {0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77},  // 23
    {0x7F, 0x7F, 0xBE, 0xC1, 0xF7, 0xF7, 0xEB, 0x1C},  // 24
    {0xFC, 0x7B, 0xB7, 0xCF, 0xF3, 0xFD, 0xFE, 0xFE},  // 25
    {0xEF, 0xDF, 0xAB, 0x55, 0x00, 0xFD, 0xFB, 0xF7},  // 26
    {0x88, 0x76, 0x70, 0x70, 0x88, 0x67, 0x07, 0x07},  // 27
    {0xFF, 0xF7, 0xEB, 0xD5, 0xAA, 0xD5, 0xEB, 0xF7},  // 28
    {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00},  // 29
    {0x4E, 0xCF, 0xFC, 0xE4, 0x27, 0x3F, 0xF3, 0x72},  // 30
    {0x7F, 0xEF, 0xFD, 0xDF, 0xFE, 0xF7, 0xBF, 0xFB},  // 31
};

HBITMAP MakePartPicture(int index) {
    if (index < 0 || index >= kPartPictureCount) return 0;
    ImageStrip strip(1);
    HDC dc = strip.Start(0);
    switch (index) {
    case 0:  // a person
        Ellipse(dc, 5, 1, 11, 7);
        strip.Line(8, 7, 8, 11);
        strip.Line(3, 9, 13, 9);
        strip.Line(8, 11, 4, 14);
        strip.Line(8, 11, 12, 14);
        break;
    case 1:  // a page with a folded corner
        strip.Shape({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}});
        strip.Line(10, 1, 10, 4);
        strip.Line(10, 4, 13, 4);
        break;
    case 2:  // a clock
        Ellipse(dc, 1, 0, 15, 14);
        strip.Line(8, 7, 8, 3);
        strip.Line(8, 7, 11, 9);
        break;
    case 3:  // a store
        Rectangle(dc, 2, 3, 14, 13);
        Ellipse(dc, 2, 1, 14, 6);
        break;
    case 4:  // a letter
        Rectangle(dc, 1, 3, 15, 13);
        strip.Line(1, 3, 8, 8);
        strip.Line(8, 8, 15, 3);
        break;
    default:  // a cog
        strip.Ink();
        Rectangle(dc, 6, 1, 10, 14);
        Rectangle(dc, 2, 5, 14, 10);
        strip.Paper();
        Ellipse(dc, 6, 5, 10, 10);
        break;
    }
    return strip.Finish();
}

HBITMAP MakePatternBitmap(int index) {
    if (index < 0 || index >= 32) return 0;
    // Rows are 16 bits wide in a monochrome bitmap; a set bit is the background colour.
    uint8_t bits[16] = {};
    for (int y = 0; y < 8; ++y) bits[2 * y] = kPatternRows[index][y];
    return CreateBitmap(8, 8, 1, 1, bits);
}

// ---- The print preview's buttons -----------------------------------------------------------------

namespace {

constexpr int kPreviewImageWidth = 24;
constexpr int kPreviewImageHeight = 16;

// One picture of a preview button in the given ink: an arrow, a magnifier with a plus or a minus,
// a printer, or the close cross (always red).
void drawPreviewPicture(HDC dc, int resource, COLORREF ink) {
    HPEN pen = CreatePen(PS_SOLID, 2, ink);
    HBRUSH brush = CreateSolidBrush(ink);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    auto line = [dc](int x1, int y1, int x2, int y2) {
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
    };
    switch (resource) {
    case 269:
    case 273: {  // left arrow
        const POINT head[3] = {{4, 8}, {11, 2}, {11, 14}};
        Polygon(dc, head, 3);
        Rectangle(dc, 11, 6, 20, 11);
        break;
    }
    case 268:
    case 272: {  // right arrow
        const POINT head[3] = {{20, 8}, {13, 2}, {13, 14}};
        Polygon(dc, head, 3);
        Rectangle(dc, 4, 6, 13, 11);
        break;
    }
    case 277:
    case 274:
    case 267:
    case 275:  // magnifier, with a plus (zoom in) or a minus (zoom out)
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Ellipse(dc, 4, 1, 15, 12);
        line(13, 11, 19, 15);
        line(7, 6, 12, 6);
        if (resource == 277 || resource == 274) line(9, 4, 9, 9);
        break;
    case 270:  // printer
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, 7, 1, 17, 7);
        SelectObject(dc, brush);
        Rectangle(dc, 3, 7, 21, 13);
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, 7, 11, 17, 15);
        break;
    default: {  // 271: close
        HPEN red = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
        SelectObject(dc, red);
        line(6, 2, 17, 13);
        line(17, 2, 6, 13);
        SelectObject(dc, pen);
        DeleteObject(red);
        break;
    }
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

}  // namespace

HBITMAP MakePreviewButtonImage(int resource) {
    static const int kResources[] = {268, 272, 269, 273, 277, 274, 267, 275, 270, 271};
    if (std::find(std::begin(kResources), std::end(kResources), resource) == std::end(kResources)) return 0;
    HDC screen = GetDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kPreviewImageWidth, kPreviewImageHeight);
    ReleaseDC(0, screen);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The button face of the system colours under the picture, as loaded buttons map theirs.
    RECT all{0, 0, kPreviewImageWidth, kPreviewImageHeight};
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &all, face);
    DeleteObject(face);
    const bool greyed = resource == 272 || resource == 273 || resource == 274 || resource == 275;
    if (greyed) {
        // Embossed: a white picture one pixel down and right under a grey one.
        SetViewportOrgEx(dc, 1, 1, nullptr);
        drawPreviewPicture(dc, resource, RGB(255, 255, 255));
        SetViewportOrgEx(dc, 0, 0, nullptr);
        drawPreviewPicture(dc, resource, RGB(128, 128, 128));
    } else {
        drawPreviewPicture(dc, resource, RGB(0, 0, 0));
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}
