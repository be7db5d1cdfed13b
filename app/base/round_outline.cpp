/*
 * Computes the outline from its top middle through the left, bottom and right sides back to the
 * top, using three fixed fractions of width and height measured inward from the nearest edge.
 */
#include "app/base/round_outline.h"

#include <algorithm>
#include <iterator>

void ComputeRoundOutline(int32_t x1, int32_t x2, int32_t y1, int32_t y2, POINT* p) {
    const float a = 0.34965035f, b = 0.14992504f, c = 0.12987013f;
    const int32_t W = x2 - x1, H = y2 - y1;
    // Each end is halved before adding, so the sum cannot overflow; 1 and 3 give 0 + 1 = 1.
    const int32_t mx = x1 / 2 + x2 / 2, my = y1 / 2 + y2 / 2;
    // Offsets are computed in double from the float factors and truncated toward zero.
    auto lo = [](int32_t base, float f, int32_t size) {
        return static_cast<int32_t>(base + static_cast<double>(f) * size);
    };
    auto hi = [](int32_t base, float f, int32_t size) {
        return static_cast<int32_t>(base - static_cast<double>(f) * size);
    };
    // For a rectangle from 0 to 100, a, b and c give 34, 14 and 12 from the low edge, and 65, 85
    // and 87 from the high one.
    const POINT star[17] = {
        {mx, y1},
        {lo(x1, a, W), lo(y1, b, H)}, {lo(x1, c, W), lo(y1, c, H)}, {lo(x1, b, W), lo(y1, a, H)},
        {x1, my},
        {lo(x1, b, W), hi(y2, a, H)}, {lo(x1, c, W), hi(y2, c, H)}, {lo(x1, a, W), hi(y2, b, H)},
        {mx, y2},
        {hi(x2, a, W), hi(y2, b, H)}, {hi(x2, c, W), hi(y2, c, H)}, {hi(x2, b, W), hi(y2, a, H)},
        {x2, my},
        {hi(x2, b, W), lo(y1, a, H)}, {hi(x2, c, W), lo(y1, c, H)}, {hi(x2, a, W), lo(y1, b, H)},
        {mx, y1},
    };
    std::copy(std::begin(star), std::end(star), p);
}
