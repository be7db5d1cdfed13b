// Small drawing helpers the sample and the option panel share: the fixed colours, lines, text
// widths and a pen and brush selected for a scope.
#pragma once

#include "platform/win32/gdi.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace drawpreview::paint {

constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kDarkRed = RGB(128, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kTeal = RGB(0, 128, 128);
constexpr COLORREF kBallRed = RGB(255, 0, 5);

inline void Line(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

inline int32_t TextWidth(HDC dc, const std::string& text) {
    SIZE extent{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    return extent.cx;
}

inline void Text(HDC dc, int32_t x, int32_t y, const std::string& text) {
    TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

// A hatch brush of style 0-5, else solid.
inline HBRUSH PatternBrush(COLORREF colour, int32_t pattern) {
    return pattern >= 0 && pattern <= 5 ? CreateHatchBrush(pattern, colour) : CreateSolidBrush(colour);
}

// A pen and a brush selected for as long as the object lives and deleted after; 0 keeps the device
// context's.
class Tools {
public:
    Tools(HDC dc, HPEN pen, HBRUSH brush) : dc_(dc), pen_(pen), brush_(brush) {
        if (pen_) oldPen_ = SelectObject(dc, pen_);
        if (brush_) oldBrush_ = SelectObject(dc, brush_);
    }
    ~Tools() {
        if (pen_) {
            SelectObject(dc_, oldPen_);
            DeleteObject(pen_);
        }
        if (brush_) {
            SelectObject(dc_, oldBrush_);
            DeleteObject(brush_);
        }
    }
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ oldPen_ = 0, oldBrush_ = 0;
};

}  // namespace drawpreview::paint
