// The movement of job and resource images along their paths on the diagram window: each image
// glides from point to point, the screen behind it restored from copies taken before the first step.
// What is drawn, restored and waited for goes through a canvas, so the drawing and the clock can
// be replaced.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

struct AnimationPathItem {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<POINT> points;  // the image's centre in travel order; top-left corners after the move
    bool stay = false;          // left drawn at the last point afterwards
};

class AnimationCanvas {
public:
    virtual ~AnimationCanvas() = default;
    // The image of `item` with its top-left corner at (x, y).
    virtual void drawImage(size_t item, int32_t x, int32_t y) = 0;
    // Copies back `area` of the screen from the copy of segment `segment`'s sweep, read at `from`.
    virtual void restore(size_t item, size_t segment, const RECT& area, POINT from) = 0;
    virtual void wait(int32_t milliseconds) = 0;
    virtual void stepBegins(int32_t /*step*/) {}
    // Before the first step, with the points turned into top-left corners.
    virtual void prepare(const std::vector<AnimationPathItem>& /*items*/) {}
};

namespace animation_limits {
constexpr size_t most_items = 10;
constexpr size_t most_points = 7;
constexpr int32_t most_steps = 250;
}  // namespace animation_limits

// The sweep of a segment between two top-left corners: what the image covers while moving on it.
RECT SegmentSweep(const POINT& from, const POINT& to, int32_t width, int32_t height);

// Moves every item together. Refused (-1, nothing drawn, points unchanged) for no item or more
// than 10, and for an item of no point or more than 7; else the number of steps made.
int32_t AnimateTogether(std::vector<AnimationPathItem>& items, int32_t restoreMode, int32_t speed,
                        AnimationCanvas& canvas);
