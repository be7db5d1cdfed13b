// Labels of kit elements laid out as their elements put them, and placed clear of the links,
// shapes, marks and other labels of a grid.
#include "shared/diagramkit/kit_labels.h"

#include "platform/win32/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// Pixels kept free between a label's text and a line or a shape, and between two labels.
constexpr int kClearance = 2;
constexpr int kLabelGap = 4;
// What each kind of cover weighs: a line crossed or an area covered outweighs another label
// touched, and leaving the diagram outweighs all.
constexpr int64_t kLineWeight = 1000;
constexpr int64_t kAreaWeight = 8;
constexpr int64_t kLabelWeight = 4;
constexpr int64_t kOutsideWeight = 1000000;

int64_t OverlapArea(const RECT& a, const RECT& b) {
    const int64_t w = std::min<int64_t>(a.right, b.right) - std::max<int64_t>(a.left, b.left);
    const int64_t h = std::min<int64_t>(a.bottom, b.bottom) - std::max<int64_t>(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

RECT Grown(const RECT& r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

RECT Moved(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The length of the part of segment a-b inside the rectangle (Liang-Barsky clipping); 0 outside.
double LengthInside(POINT a, POINT b, const RECT& r) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(a.x - r.left), static_cast<double>(r.right - a.x),
                         static_cast<double>(a.y - r.top), static_cast<double>(r.bottom - a.y)};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return 0;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return 0;
    }
    const double length = std::sqrt(dx * dx + dy * dy) * (t1 - t0);
    // A point (a segment without length) inside counts as touched.
    return std::max(length, 1.0);
}

// The moves a label tries, nearest first; at one distance an upright move before a sideways one,
// and down before up, so that labels under a shape stay under it.
std::vector<std::pair<int, int>> Moves(int32_t step, int32_t reach) {
    const int n = step > 0 ? std::max(0, reach / step) : 0;
    std::vector<std::pair<int, int>> moves;
    for (int i = -n; i <= n; ++i)
        for (int j = -n; j <= n; ++j)
            if (i * i + j * j <= n * n) moves.emplace_back(i, j);
    std::stable_sort(moves.begin(), moves.end(), [](const auto& a, const auto& b) {
        const int da = a.first * a.first + a.second * a.second, db = b.first * b.first + b.second * b.second;
        if (da != db) return da < db;
        if (std::abs(a.first) != std::abs(b.first)) return std::abs(a.first) < std::abs(b.first);
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
    for (auto& m : moves) {
        m.first *= step;
        m.second *= step;
    }
    return moves;
}

}  // namespace

KitLabelLayout LayOutKitLabel(HDC dc, const KitLabel& label) {
    KitLabelLayout layout;
    const RECT& box = label.box;
    const int boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
    const HGDIOBJ oldFont = SelectObject(dc, label.font != 0 ? static_cast<HGDIOBJ>(label.font) : label.fallback);
    layout.format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    // A one-line text wrapped into more lines than its box holds lost the lines under the shape
    // ("Scan" of "Scan mail"): it stays on its line, centred over the box and wider than it; so
    // does a figure wider than its box. A text of several lines (a task's durations) keeps each
    // line whole, below the box where the box is too low for them.
    SIZE size{};
    if (label.text.find('\n') != std::string::npos) {
        layout.format = DT_CENTER | DT_NOCLIP | DT_NOPREFIX;
    } else if (GetTextExtentPoint32A(dc, label.text.c_str(), static_cast<int>(label.text.size()), &size) &&
               size.cx > boxWidth && (label.whole || 2 * size.cy > boxHeight)) {
        layout.format = DT_CENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
    }
    RECT measure{0, 0, std::max(boxWidth, 1), 0};
    if (!label.text.empty()) DrawTextA(dc, label.text.c_str(), -1, &measure, layout.format | DT_CALCRECT);
    const int widest = measure.right - measure.left, total = measure.bottom - measure.top;
    const int middle = box.left + boxWidth / 2;
    layout.ink = RECT{middle - widest / 2, box.top, middle - widest / 2 + widest, box.top + total};
    if (!(layout.format & DT_NOCLIP)) {
        layout.ink.left = std::max(layout.ink.left, box.left);
        layout.ink.right = std::min(layout.ink.right, box.right);
        layout.ink.bottom = std::min(layout.ink.bottom, box.bottom);
    }
    // A glyph's antialiased edge may reach a pixel past its advance ("?", "0").
    layout.ink.left -= 1;
    layout.ink.right += 1;
    if (oldFont != 0) SelectObject(dc, oldFont);
    return layout;
}

void DrawKitLabel(HDC dc, const KitLabel& label, int dx, int dy) {
    const KitLabelLayout layout = LayOutKitLabel(dc, label);
    RECT r = Moved(label.box, dx, dy);
    const HGDIOBJ oldFont = SelectObject(dc, label.font != 0 ? static_cast<HGDIOBJ>(label.font) : label.fallback);
    const COLORREF oldColour = SetTextColor(dc, label.colour);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, label.text.c_str(), -1, &r, layout.format);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    if (oldFont != 0) SelectObject(dc, oldFont);
}

void CKitLabelLayer::AddArea(const RECT& area) {
    if (!Empty(area)) areas_.push_back(area);
}

void CKitLabelLayer::AddSegment(POINT a, POINT b, int halfWidth) { segments_.push_back(Segment{a, b, halfWidth}); }

void CKitLabelLayer::AddLabel(KitLabel label) { labels_.push_back(std::move(label)); }

int64_t CKitLabelLayer::Cover(const RECT& ink, const Nearby& near) const {
    int64_t cover = 0;
    if (ink.left < topLeft_.x || ink.top < topLeft_.y) cover += kOutsideWeight;
    const RECT clear = Grown(ink, kClearance);
    for (const RECT* area : near.areas) cover += kAreaWeight * OverlapArea(clear, *area);
    for (const Segment* s : near.segments) {
        const double inside = LengthInside(s->a, s->b, Grown(clear, s->halfWidth));
        if (inside > 0) cover += kLineWeight + static_cast<int64_t>(inside);
    }
    const RECT apart = Grown(ink, kLabelGap);
    for (const RECT* other : near.placed) cover += kLabelWeight * OverlapArea(apart, *other);
    return cover;
}

// What lies within the reach of a label: only that can cover it wherever it moves.
CKitLabelLayer::Nearby CKitLabelLayer::Near(const RECT& ink, int32_t reach) const {
    Nearby near;
    int widest = 0;
    for (const Segment& s : segments_) widest = std::max(widest, s.halfWidth);
    const RECT region = Grown(ink, reach + kClearance + kLabelGap + widest + 1);
    for (const RECT& area : areas_)
        if (OverlapArea(region, area) > 0) near.areas.push_back(&area);
    for (const Segment& s : segments_)
        if (LengthInside(s.a, s.b, region) > 0) near.segments.push_back(&s);
    for (const RECT& other : placed_)
        if (OverlapArea(region, other) > 0) near.placed.push_back(&other);
    return near;
}

void CKitLabelLayer::PlaceAndDraw(HDC dc, int32_t step, int32_t reach) {
    const std::vector<std::pair<int, int>> moves = Moves(step, reach);
    const std::vector<std::pair<int, int>> farMoves = Moves(step, 2 * reach);
    std::vector<KitLabelLayout> layouts;
    layouts.reserve(labels_.size());
    for (const KitLabel& label : labels_) layouts.push_back(LayOutKitLabel(dc, label));
    auto shown = [&](size_t i) { return !labels_[i].text.empty() && !Empty(layouts[i].ink); };
    // First every label that is clear where its element puts it stays there; then the others move,
    // each the least it must, around what is drawn and the labels already placed.
    std::vector<bool> settled(labels_.size(), false);
    std::vector<std::pair<int, int>> move(labels_.size(), {0, 0});
    placed_.assign(labels_.size(), RECT{});
    std::vector<RECT> kept;
    kept.reserve(labels_.size());
    for (size_t i = 0; i < labels_.size(); ++i) {
        if (!shown(i)) {
            settled[i] = true;
            continue;
        }
        placed_.swap(kept);
        const bool clear = Cover(layouts[i].ink, Near(layouts[i].ink, 0)) == 0;
        placed_.swap(kept);
        if (!clear) continue;
        settled[i] = true;
        kept.push_back(layouts[i].ink);
        placed_[i] = layouts[i].ink;
    }
    for (size_t i = 0; i < labels_.size(); ++i) {
        if (settled[i]) continue;
        placed_.swap(kept);
        // Where nothing within reach is free, a label looks twice as far.
        int64_t best = std::numeric_limits<int64_t>::max();
        for (const auto& [tier, tierReach] : {std::pair{&moves, reach}, std::pair{&farMoves, 2 * reach}}) {
            const Nearby near = Near(layouts[i].ink, tierReach);
            for (const auto& [dx, dy] : *tier) {
                const int64_t cover = Cover(Moved(layouts[i].ink, dx, dy), near);
                if (cover < best) {
                    best = cover;
                    move[i] = {dx, dy};
                }
                if (cover == 0) break;
            }
            if (best == 0) break;
        }
        placed_.swap(kept);
        const RECT ink = Moved(layouts[i].ink, move[i].first, move[i].second);
        kept.push_back(ink);
        placed_[i] = ink;
    }
    for (size_t i = 0; i < labels_.size(); ++i)
        if (shown(i)) DrawKitLabel(dc, labels_[i], move[i].first, move[i].second);
}
