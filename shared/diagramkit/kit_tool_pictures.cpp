// Drawing of the button faces and the shared glyphs; the faces are read back as 4-bit DIBs.
#include "shared/diagramkit/kit_tool_pictures.h"

#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "shared/diagramkit/kit_bitmaps.h"

namespace {

using namespace kit_ink;

// Paints small pictures with GDI in memory bitmaps and registers them as resources. A glyph is a
// plain function that draws through KitInk, which adds an offset and may force one colour, so the
// same function serves raised, sunken and greyed faces. RegisterKitToolPictures runs through a
// table and has each face drawn with its button frame, read back as a DIB and registered under
// base name and face number; DrawKitPicture does the drawing alone, at a size the caller gives.
// The insertion cursors are taken from rows of characters instead.
constexpr int kFaceWidth = 26;
constexpr int kFaceHeight = 20;

// LineTo leaves out the end point, so the bar covers x 8 to 13 and the upright y 4 to 10, both
// inside the lens.
void Magnifier(const KitInk& k, bool plus) {
    k.ellipse(5, 2, 16, 13, kWhite, kBlack);
    k.line(14, 12, 20, 18, kNavy, 3);
    k.line(8, 7, 14, 7, kBlack);
    if (plus) k.line(10, 4, 10, 11, kBlack);
}

// Face 1 raised, 2 sunken, 3 flat with the glyph greyed.
void DrawFace(HDC dc, int face, KitGlyph glyph) {
    const KitInk plain{dc, 0, 0, false, 0};
    plain.fill(0, 0, kFaceWidth, kFaceHeight, kSilver);
    const bool sunken = face == 2;
    // End points lie one past the last pixel drawn: the top line covers x 0 to 24 and the right
    // one y 0 to 19, so the corners at the top right and bottom left take the colour of the right
    // and bottom edges.
    plain.line(0, 0, kFaceWidth - 1, 0, sunken ? kGrey : kWhite);
    plain.line(0, 0, 0, kFaceHeight - 1, sunken ? kGrey : kWhite);
    plain.line(kFaceWidth - 1, 0, kFaceWidth - 1, kFaceHeight, sunken ? kWhite : kBlack);
    plain.line(0, kFaceHeight - 1, kFaceWidth, kFaceHeight - 1, sunken ? kWhite : kBlack);
    if (!sunken) {
        plain.line(kFaceWidth - 2, 1, kFaceWidth - 2, kFaceHeight - 1, kGrey);
        plain.line(1, kFaceHeight - 2, kFaceWidth - 1, kFaceHeight - 2, kGrey);
    }
    if (face == 3) {
        // The white copy, one pixel down and right, must come first; the grey one then covers all
        // but a thin edge of it, which gives the engraved look.
        glyph(KitInk{dc, 1, 1, true, kWhite});
        glyph(KitInk{dc, 0, 0, true, kGrey});
    } else {
        glyph(KitInk{dc, sunken ? 1 : 0, sunken ? 1 : 0, false, 0});
    }
}

std::vector<uint8_t> DrawPicture(int face, KitGlyph glyph) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen context: a new memory context holds a monochrome bitmap, and one
    // compatible with it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kFaceWidth, kFaceHeight);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DrawFace(dc, face, glyph);
    // A bitmap can be selected into only one context at a time, so it leaves this one before it is
    // read back and deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    std::vector<uint8_t> dib = ReadBitmapAsKitDib(bitmap);
    DeleteObject(bitmap);
    return dib;
}

// The insertion cursors, 32 x 32: a cross of arrows (insert a row and a column), a horizontal
// double arrow (a row) and a vertical one (a column).
const char* const kKitInsertBoth[32] = {
    "...............X................", "..............XXX...............", ".............XOOOX..............",
    "............XOOOOOX.............", "...........XXXXOXXXX............", "..............XOX...............",
    "..............XOX...............", "....X.........XOX.........X.....", "...XX.........XOX.........XX....",
    "..XOXXXXXXXXXXXOXXXXXXXXXXXOX...", ".XOOOOOOOOOOOOOOOOOOOOOOOOOOOX..", "..XOXXXXXXXXXXXOXXXXXXXXXXXOX...",
    "...XX.........XOX.........XX....", "....X.........XOX.........X.....", "..............XOX...............",
    "..............XOX...............", "...........XXXXOXXXX............", "............XOOOOOX.............",
    ".............XOOOX..............", "..............XXX...............", "...............X................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................"};
const char* const kKitInsertHorizontal[32] = {
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "....X.....................X.....",
    "...XX.....................XX....", "..XOXXXXXXXXXXXXXXXXXXXXXXXOX...", ".XOOOOOOOOOOOOOOOOOOOOOOOOOOOX..",
    "..XOXXXXXXXXXXXXXXXXXXXXXXXOX...", "...XX.....................XX....", "....X.....................X.....",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................"};
const char* const kKitInsertVertical[32] = {
    "...............X................", "..............XXX...............", ".............XOOOX..............",
    "............XOOOOOX.............", "...........XXXXOXXXX............", "..............XOX...............",
    "..............XOX...............", "..............XOX...............", "..............XOX...............",
    "..............XOX...............", "..............XOX...............", "..............XOX...............",
    "..............XOX...............", "..............XOX...............", "..............XOX...............",
    "..............XOX...............", "...........XXXXOXXXX............", "............XOOOOOX.............",
    ".............XOOOX..............", "..............XXX...............", "...............X................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................"};
struct KitCursorPicture {
    const char* name;
    const char* const* rows;
    int hotX, hotY;
};
// The hot spots lie on the middles of the arrows: INSVERT spans rows 0 to 20, hence row 10, and
// the shaft of INSHORZ runs along row 11. Column 15 is the centre of the upright shafts.
constexpr KitCursorPicture kKitInsertionCursors[] = {
    {"INSVH", kKitInsertBoth, 15, 10}, {"INSHORZ", kKitInsertHorizontal, 15, 11}, {"INSVERT", kKitInsertVertical, 15, 10}};

}  // namespace

// Unlike a button face, the picture gets no frame, and the ink neither shifts nor recolours the
// glyph, so the glyph's coordinates are the picture's own pixels.
std::vector<uint8_t> DrawKitPicture(int width, int height, COLORREF background, KitGlyph glyph) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const KitInk ink{dc, 0, 0, false, 0};
    ink.fill(0, 0, width, height, background);
    glyph(ink);
    SelectObject(dc, old);
    DeleteDC(dc);
    std::vector<uint8_t> dib = ReadBitmapAsKitDib(bitmap);
    DeleteObject(bitmap);
    return dib;
}

// FillRect leaves out the right column and bottom row: fill(8, 14, 24, 18) covers x 8 to 23 and y
// 14 to 17.
void KitInk::fill(int l, int t, int r, int b, COLORREF c) const {
    RECT area{l + dx, t + dy, r + dx, b + dy};
    HBRUSH brush = CreateSolidBrush(of(c));
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

void KitInk::line(int x1, int y1, int x2, int y2, COLORREF c, int width) const {
    HPEN pen = CreatePen(PS_SOLID, width, of(c));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1 + dx, y1 + dy, nullptr);
    LineTo(dc, x2 + dx, y2 + dy);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void KitInk::polygon(const POINT* points, int count, COLORREF fillColour, COLORREF edge) const {
    // The caller's points are constant, so the offset goes into a copy. Polygon closes the outline
    // from the last point to the first by itself.
    std::vector<POINT> moved(points, points + count);
    for (POINT& p : moved) {
        p.x += dx;
        p.y += dy;
    }
    HBRUSH brush = CreateSolidBrush(of(fillColour));
    HPEN pen = CreatePen(PS_SOLID, 1, of(edge));
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
    Polygon(dc, moved.data(), count);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Goes through polygon, so r and b belong to the outline: box(4, 4, 14, 17) is 11 pixels wide and
// 14 high, whereas fill with the same numbers would cover 10 by 13.
void KitInk::box(int l, int t, int r, int b, COLORREF fillColour, COLORREF edge) const {
    polygon(std::array<POINT, 4>{POINT{l, t}, POINT{r, t}, POINT{r, b}, POINT{l, b}}, fillColour, edge);
}

// As with fill, the right and bottom edges are left out: ellipse(5, 2, 16, 13) draws a circle 11
// pixels across.
void KitInk::ellipse(int l, int t, int r, int b, COLORREF fillColour, COLORREF edge) const {
    HBRUSH brush = CreateSolidBrush(of(fillColour));
    HPEN pen = CreatePen(PS_SOLID, 1, of(edge));
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
    Ellipse(dc, l + dx, t + dy, r + dx, b + dy);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Neighbouring fingers share an edge column, as each box reaches x + 2: 9 to 11, 11 to 13 and so
// on. The palm comes last because it has to cover the fingers' lower ends.
void KitHandGlyph(const KitInk& k) {
    for (int x : {9, 11, 13, 15}) k.box(x, x == 9 || x == 15 ? 5 : 3, x + 2, 11, kWhite, kBlack);
    k.box(6, 9, 9, 12, kWhite, kBlack);
    k.box(8, 10, 17, 16, kWhite, kBlack);
}

// The octagon cuts 9 pixels off each corner of a square from 1 to 31: 1 + 9 = 10 and 31 - 9 = 22.
void KitStopGlyph(const KitInk& k) {
    k.polygon(std::array<POINT, 8>{POINT{10, 1}, POINT{22, 1}, POINT{31, 10}, POINT{31, 22}, POINT{22, 31}, POINT{10, 31},
                                   POINT{1, 22}, POINT{1, 10}},
              kRed, kBlack);
    k.fill(8, 14, 24, 18, kWhite);
}

// The order makes the layers: the body hides the lower edge of the paper behind it, and the sheet
// in front hides part of the body.
void KitPrinterGlyph(const KitInk& k) {
    k.box(8, 2, 18, 9, kWhite, kBlack);
    k.box(4, 8, 22, 15, kSilver, kBlack);
    k.fill(18, 10, 20, 12, kGreen);
    k.box(8, 13, 18, 18, kWhite, kBlack);
}

void KitReduceGlyph(const KitInk& k) { Magnifier(k, false); }
void KitBlowUpGlyph(const KitInk& k) { Magnifier(k, true); }

void KitDoorGlyph(const KitInk& k) {
    k.box(6, 2, 15, 18, kDarkRed, kBlack);
    k.fill(12, 9, 14, 11, kYellow);
    k.polygon(std::array<POINT, 3>{POINT{18, 6}, POINT{22, 10}, POINT{18, 14}}, kGreen, kGreen);
    k.fill(14, 9, 18, 12, kGreen);
}

void KitGenerateGlyph(const KitInk& k) {
    k.box(4, 4, 14, 17, kWhite, kBlack);
    for (int y : {7, 10, 13}) k.line(6, y, 12, y, kGrey);
    // The closing edge from (17, 18) to (19, 2) crosses the level one at y 9 near x 18, so the
    // outline forms two triangles, the upper and lower halves of a lightning bolt.
    k.polygon(std::array<POINT, 4>{POINT{19, 2}, POINT{16, 9}, POINT{22, 9}, POINT{17, 18}}, kYellow, kDarkRed);
}

// Must build the names exactly as RegisterKitToolPictures does: a base of "PEN" with 2 faces gives
// PEN1 and PEN2.
std::vector<std::string> KitToolPictureNames(const KitToolPicture* pictures, size_t count) {
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i)
        for (int face = 1; face <= pictures[i].faces; ++face) names.push_back(pictures[i].base + std::to_string(face));
    return names;
}

void RegisterKitToolPictures(HINSTANCE instance, const KitToolPicture* pictures, size_t count) {
    for (size_t i = 0; i < count; ++i)
        for (int face = 1; face <= pictures[i].faces; ++face) {
            const std::vector<uint8_t> dib = DrawPicture(face, pictures[i].glyph);
            // A face that yields no DIB is passed over and the others are still registered;
            // KitToolPictureNames lists its name all the same.
            if (!dib.empty())
                RegisterBitmapResource(instance, (pictures[i].base + std::to_string(face)).c_str(), dib.data(), dib.size());
        }
}

void RegisterKitInsertionCursors(HINSTANCE instance) {
    for (const KitCursorPicture& c : kKitInsertionCursors) {
        CursorTemplate picture;
        picture.hotX = c.hotX;
        picture.hotY = c.hotY;
        picture.rows = c.rows;
        RegisterCursorResource(instance, c.name, picture);
    }
}

std::vector<std::string> KitInsertionCursorNames() {
    std::vector<std::string> names;
    for (const KitCursorPicture& c : kKitInsertionCursors) names.push_back(c.name);
    return names;
}
