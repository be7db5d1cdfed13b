// Each picture is a raised (normal), sunken (pressed) or flat greyed (disabled) button face with a
// glyph drawn in GDI lines and fills; a pressed glyph sits one pixel lower and to the right, a
// disabled one is grey over a white shadow. The pictures are read back as 4-bit DIBs.
#include "libs/simulation/sim_tool_pictures.h"

#include "platform/win32/gdi.h"
#include "shared/diagramkit/kit_bitmaps.h"

#include <array>
#include <functional>

namespace {

constexpr int kFaceWidth = 26;
constexpr int kFaceHeight = 20;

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

// The glyph's pen: its own colours, or one grey for a disabled face (after a white shadow).
struct Ink {
    HDC dc;
    int dx;
    int dy;
    bool disabled;
    COLORREF forced;
    COLORREF of(COLORREF c) const { return disabled ? forced : c; }

    void fill(int l, int t, int r, int b, COLORREF c) const {
        RECT area{l + dx, t + dy, r + dx, b + dy};
        HBRUSH brush = CreateSolidBrush(of(c));
        FillRect(dc, &area, brush);
        DeleteObject(brush);
    }
    void line(int x1, int y1, int x2, int y2, COLORREF c, int width = 1) const {
        HPEN pen = CreatePen(PS_SOLID, width, of(c));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, x1 + dx, y1 + dy, nullptr);
        LineTo(dc, x2 + dx, y2 + dy);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    template <size_t N>
    void polygon(const std::array<POINT, N>& points, COLORREF fillColour, COLORREF edge) const {
        std::array<POINT, N> moved = points;
        for (POINT& p : moved) {
            p.x += dx;
            p.y += dy;
        }
        HBRUSH brush = CreateSolidBrush(of(fillColour));
        HPEN pen = CreatePen(PS_SOLID, 1, of(edge));
        HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
        Polygon(dc, moved.data(), static_cast<int>(N));
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    void box(int l, int t, int r, int b, COLORREF fillColour, COLORREF edge) const {
        polygon(std::array<POINT, 4>{POINT{l, t}, POINT{r, t}, POINT{r, b}, POINT{l, b}}, fillColour, edge);
    }
    void ellipse(int l, int t, int r, int b, COLORREF fillColour, COLORREF edge) const {
        HBRUSH brush = CreateSolidBrush(of(fillColour));
        HPEN pen = CreatePen(PS_SOLID, 1, of(edge));
        HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
        Ellipse(dc, l + dx, t + dy, r + dx, b + dy);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
};

using Glyph = void (*)(const Ink&);

void Hand(const Ink& k) {
    for (int x : {9, 11, 13, 15}) k.box(x, x == 9 || x == 15 ? 5 : 3, x + 2, 11, kWhite, kBlack);
    k.box(6, 9, 9, 12, kWhite, kBlack);
    k.box(8, 10, 17, 16, kWhite, kBlack);
}

void Magnifier(const Ink& k, bool plus) {
    k.ellipse(5, 2, 16, 13, kWhite, kBlack);
    k.line(14, 12, 20, 18, kNavy, 3);
    k.line(8, 7, 14, 7, kBlack);
    if (plus) k.line(10, 4, 10, 11, kBlack);
}
void Reduce(const Ink& k) { Magnifier(k, false); }
void BlowUp(const Ink& k) { Magnifier(k, true); }

void Printer(const Ink& k) {
    k.box(8, 2, 18, 9, kWhite, kBlack);
    k.box(4, 8, 22, 15, kSilver, kBlack);
    k.fill(18, 10, 20, 12, kGreen);
    k.box(8, 13, 18, 18, kWhite, kBlack);
}

void Cases(const Ink& k) {
    k.polygon(std::array<POINT, 4>{POINT{12, 2}, POINT{17, 7}, POINT{12, 12}, POINT{7, 7}}, kYellow, kBlack);
    k.line(7, 7, 4, 7, kBlack);
    k.line(4, 7, 4, 16, kBlack);
    k.line(17, 7, 20, 7, kBlack);
    k.line(20, 7, 20, 16, kBlack);
    k.box(2, 15, 7, 18, kWhite, kBlack);
    k.box(18, 15, 23, 18, kWhite, kBlack);
}

void Clock(const Ink& k) {
    k.ellipse(6, 2, 19, 17, kWhite, kBlack);
    k.line(12, 9, 12, 4, kBlack);
    k.line(12, 9, 16, 11, kRed);
}

void ArrowInto(const Ink& k, bool down) {
    k.box(5, down ? 11 : 2, 20, down ? 18 : 9, kWhite, kBlack);
    const int tip = down ? 13 : 2, base = down ? 7 : 8;
    k.polygon(std::array<POINT, 3>{POINT{8, base}, POINT{17, base}, POINT{12, tip}}, kBlue, kNavy);
    k.fill(11, down ? 2 : base, 14, down ? base : 17, kBlue);
}
void ExpandDown(const Ink& k) { ArrowInto(k, true); }
void ExpandUp(const Ink& k) { ArrowInto(k, false); }

void Door(const Ink& k) {
    k.box(6, 2, 15, 18, kDarkRed, kBlack);
    k.fill(12, 9, 14, 11, kYellow);
    k.polygon(std::array<POINT, 3>{POINT{18, 6}, POINT{22, 10}, POINT{18, 14}}, kGreen, kGreen);
    k.fill(14, 9, 18, 12, kGreen);
}

void Generate(const Ink& k) {
    k.box(4, 4, 14, 17, kWhite, kBlack);
    for (int y : {7, 10, 13}) k.line(6, y, 12, y, kGrey);
    k.polygon(std::array<POINT, 4>{POINT{19, 2}, POINT{16, 9}, POINT{22, 9}, POINT{17, 18}}, kYellow, kDarkRed);
}

void CaseTable(const Ink& k) {
    k.box(4, 3, 21, 17, kWhite, kBlack);
    k.fill(5, 4, 21, 7, kNavy);
    for (int y : {10, 13}) k.line(4, y, 21, y, kBlack);
    for (int x : {10, 15}) k.line(x, 3, x, 17, kBlack);
}

void PlayTriangle(const Ink& k, int left) {
    k.polygon(std::array<POINT, 3>{POINT{left, 3}, POINT{left + 8, 10}, POINT{left, 17}}, kGreen, kBlack);
}
void Step(const Ink& k) {
    PlayTriangle(k, 7);
    k.fill(16, 3, 19, 18, kBlack);
}
void Play(const Ink& k) { PlayTriangle(k, 9); }
void Pause(const Ink& k) {
    k.fill(8, 4, 11, 17, kBlue);
    k.fill(15, 4, 18, 17, kBlue);
}
void Stop(const Ink& k) { k.box(7, 4, 18, 15, kRed, kBlack); }

void Page(const Ink& k, int l, int t) {
    k.box(l, t, l + 10, t + 13, kWhite, kBlack);
    for (int y = t + 3; y < t + 12; y += 3) {
        k.fill(l + 2, y, l + 4, y + 2, kGreen);
        k.line(l + 5, y + 1, l + 9, y + 1, kBlack);
    }
}
void Options(const Ink& k) { Page(k, 8, 3); }
void OptionsSecondPage(const Ink& k) {
    Page(k, 5, 2);
    Page(k, 11, 5);
}

struct ToolPicture {
    const char* base;
    int faces;  // 2: normal and pressed only
    Glyph glyph;
};

constexpr ToolPicture kToolPictures[] = {
    {"HAND", 2, Hand},           {"REDUCE", 2, Reduce},           {"BLOW", 2, BlowUp},       {"PRINT", 2, Printer},
    {"CASE", 3, Cases},          {"SIM", 3, Clock},               {"EXPDOWN", 2, ExpandDown}, {"EXPUP", 2, ExpandUp},
    {"EXIT", 3, Door},           {"GEN", 3, Generate},            {"EXPCASE", 3, CaseTable}, {"STEP", 3, Step},
    {"SIMPLAY", 3, Play},        {"SIMPAUSE", 3, Pause},          {"SIMSTOP", 3, Stop},      {"SIMOPT", 3, Options},
    {"SIMOPTNEW", 3, OptionsSecondPage},
};

// Face 1 raised, 2 sunken, 3 flat with the glyph greyed.
void DrawFace(HDC dc, int face, Glyph glyph) {
    const Ink plain{dc, 0, 0, false, 0};
    plain.fill(0, 0, kFaceWidth, kFaceHeight, kSilver);
    const bool sunken = face == 2;
    plain.line(0, 0, kFaceWidth - 1, 0, sunken ? kGrey : kWhite);
    plain.line(0, 0, 0, kFaceHeight - 1, sunken ? kGrey : kWhite);
    plain.line(kFaceWidth - 1, 0, kFaceWidth - 1, kFaceHeight, sunken ? kWhite : kBlack);
    plain.line(0, kFaceHeight - 1, kFaceWidth, kFaceHeight - 1, sunken ? kWhite : kBlack);
    if (!sunken) {
        plain.line(kFaceWidth - 2, 1, kFaceWidth - 2, kFaceHeight - 1, kGrey);
        plain.line(1, kFaceHeight - 2, kFaceWidth - 1, kFaceHeight - 2, kGrey);
    }
    if (face == 3) {
        glyph(Ink{dc, 1, 1, true, kWhite});
        glyph(Ink{dc, 0, 0, true, kGrey});
    } else {
        glyph(Ink{dc, sunken ? 1 : 0, sunken ? 1 : 0, false, 0});
    }
}

std::vector<uint8_t> DrawPicture(int face, Glyph glyph) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kFaceWidth, kFaceHeight);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DrawFace(dc, face, glyph);
    SelectObject(dc, old);
    DeleteDC(dc);
    std::vector<uint8_t> dib = ReadBitmapAsKitDib(bitmap);
    DeleteObject(bitmap);
    return dib;
}

}  // namespace

std::vector<std::string> SimToolPictureNames() {
    std::vector<std::string> names;
    for (const ToolPicture& p : kToolPictures)
        for (int face = 1; face <= p.faces; ++face) names.push_back(p.base + std::to_string(face));
    return names;
}

void RegisterSimToolPictures(HINSTANCE instance) {
    for (const ToolPicture& p : kToolPictures)
        for (int face = 1; face <= p.faces; ++face) {
            const std::vector<uint8_t> dib = DrawPicture(face, p.glyph);
            if (!dib.empty())
                RegisterBitmapResource(instance, (p.base + std::to_string(face)).c_str(), dib.data(), dib.size());
        }
}
