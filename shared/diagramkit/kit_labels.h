// The labels of a kit diagram's elements (names, durations, a decision's shares), placed when the
// grid paints so that none is crossed by a link, covered by a shape or a mark, or runs into
// another: each label starts in the box its element gives it and, where that place is taken, moves
// the least distance to a free one near it. An element drawn on its own draws its labels in their
// boxes.
//
// Placement depends only on what the whole grid holds, never on the part being repainted, so a
// label keeps its place from one paint to the next and a partial repaint matches the rest.
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct KitLabel {
    std::string text;    // lines broken by "\r\n" are drawn each whole, centred
    HFONT font = 0;      // 0: the fallback font
    HFONT fallback = 0;
    COLORREF colour = 0;
    RECT box{};          // where the element puts it: the text is centred in it, from its top
    bool whole = false;  // a figure ("N = 30"): never broken over lines
};

// The format a label is drawn with, and the rectangle its text takes when drawn in its box (the
// font selected into the context for the measure).
struct KitLabelLayout {
    UINT format = 0;
    RECT ink{};
};
KitLabelLayout LayOutKitLabel(HDC dc, const KitLabel& label);
// Draws the label in its box (shifted by dx, dy), in its font and colour on a clear background.
void DrawKitLabel(HDC dc, const KitLabel& label, int dx = 0, int dy = 0);

class CKitLabelLayer {
public:
    // Something drawn that labels keep clear of: a shape, a mark, a picture.
    void AddArea(const RECT& area);
    // A line drawn from a to b, `halfWidth` pixels to each side.
    void AddSegment(POINT a, POINT b, int halfWidth);
    void AddLabel(KitLabel label);
    // Labels stay right of x and below y (the grid's first cell).
    void SetTopLeft(POINT topLeft) { topLeft_ = topLeft; }

    // Places the labels in the order they were added and draws them. `step` is the finest move in
    // pixels, `reach` the farthest a label moves from its box; a label with no free place within
    // reach takes the place where it covers least.
    void PlaceAndDraw(HDC dc, int32_t step, int32_t reach);

    // Where each label's text was drawn, in the order added.
    const std::vector<RECT>& PlacedInk() const { return placed_; }
    const std::vector<KitLabel>& Labels() const { return labels_; }

private:
    struct Segment {
        POINT a, b;
        int halfWidth;
    };
    struct Nearby {
        std::vector<const RECT*> areas;
        std::vector<const Segment*> segments;
        std::vector<const RECT*> placed;
    };
    Nearby Near(const RECT& ink, int32_t reach) const;
    // How much the rectangle covers of what was drawn and of the labels placed: 0 when it is clear.
    int64_t Cover(const RECT& ink, const Nearby& near) const;

    std::vector<RECT> areas_;
    std::vector<Segment> segments_;
    std::vector<KitLabel> labels_;
    std::vector<RECT> placed_;
    POINT topLeft_{-32000, -32000};
};
