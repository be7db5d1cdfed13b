// The pictures of kit tool buttons, drawn by the library that shows them and registered as bitmap
// resources of its module: 26 x 20 pixels in the sixteen standard colours, each a raised (face 1),
// sunken (face 2) or flat greyed (face 3) button face with a glyph drawn in GDI lines and fills. The
// glyphs several tool bars share (hand, zoom, printer, generate, exit) are here; each library adds
// its own.
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// The colours of the pictures.
namespace kit_ink {
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kDarkRed = RGB(128, 0, 0);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kYellow = RGB(255, 255, 0);
}  // namespace kit_ink

// The glyph's pen: its own colours, or one colour for a disabled face (grey after a white shadow).
struct KitInk {
    HDC dc;
    int dx;
    int dy;
    bool disabled;
    COLORREF forced;
    COLORREF of(COLORREF c) const { return disabled ? forced : c; }

    void fill(int l, int t, int r, int b, COLORREF c) const;
    void line(int x1, int y1, int x2, int y2, COLORREF c, int width = 1) const;
    void polygon(const POINT* points, int count, COLORREF fillColour, COLORREF edge) const;
    template <size_t N>
    void polygon(const std::array<POINT, N>& points, COLORREF fillColour, COLORREF edge) const {
        polygon(points.data(), static_cast<int>(N), fillColour, edge);
    }
    void box(int l, int t, int r, int b, COLORREF fillColour, COLORREF edge) const;
    void ellipse(int l, int t, int r, int b, COLORREF fillColour, COLORREF edge) const;
};

using KitGlyph = void (*)(const KitInk&);

// A picture: names base + "1", base + "2" and, with three faces, base + "3".
struct KitToolPicture {
    const char* base;
    int faces;  // 2: normal and pressed only
    KitGlyph glyph;
};

// The glyphs that several tool bars share.
void KitHandGlyph(const KitInk& k);
void KitReduceGlyph(const KitInk& k);
void KitBlowUpGlyph(const KitInk& k);
void KitPrinterGlyph(const KitInk& k);
void KitDoorGlyph(const KitInk& k);
void KitGenerateGlyph(const KitInk& k);
// The 32 x 32 stop picture ("STOPOL") of the diagram windows: a red octagon with a white bar.
void KitStopGlyph(const KitInk& k);

// A picture of its own size (not a button face): the background, then the glyph; as a 4-bit DIB
// file image, empty when it cannot be drawn.
std::vector<uint8_t> DrawKitPicture(int width, int height, COLORREF background, KitGlyph glyph);

// Registers (again) every face of every picture under the instance.
void RegisterKitToolPictures(HINSTANCE instance, const KitToolPicture* pictures, size_t count);
// The names of the faces, in table order.
std::vector<std::string> KitToolPictureNames(const KitToolPicture* pictures, size_t count);

// The cursors of the editing panes over a row line ("INSHORZ"), a column line ("INSVERT") and a
// crossing ("INSVH"), registered under the instance; their names.
void RegisterKitInsertionCursors(HINSTANCE instance);
std::vector<std::string> KitInsertionCursorNames();
