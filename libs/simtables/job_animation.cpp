#include "libs/simtables/job_animation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

enum class Travel { None, Right, Left, Down, Up, SlantedRight, SlantedLeft };

struct ItemState {
    int64_t length = 0;
    int32_t x = 0;
    int32_t y = 0;
    size_t segment = 0;
    bool done = false;
};

int64_t PathSegmentLength(const POINT& a, const POINT& b) {
    return a.x != b.x ? std::llabs(static_cast<int64_t>(b.x) - a.x) : std::llabs(static_cast<int64_t>(b.y) - a.y);
}

Travel TravelOf(const POINT& a, const POINT& b) {
    if (a.x < b.x) return a.y == b.y ? Travel::Right : Travel::SlantedRight;
    if (a.x > b.x) return a.y == b.y ? Travel::Left : Travel::SlantedLeft;
    if (a.y < b.y) return Travel::Down;
    if (a.y > b.y) return Travel::Up;
    return Travel::None;
}

// The first segment from the current one on that holds the position; false when none does.
bool LocateOnPath(const AnimationPathItem& item, ItemState& s) {
    const size_t n = item.points.size();
    for (size_t j = s.segment; j + 1 < n; ++j) {
        const POINT& a = item.points[j];
        const POINT& b = item.points[j + 1];
        const bool flat = s.y == a.y && a.y == b.y;
        const bool upright = s.x == a.x && a.x == b.x;
        const bool slanted = a.x != b.x && a.y != b.y;
        if ((a.x <= s.x && s.x <= b.x && flat) || (b.x <= s.x && s.x <= a.x && flat) ||
            (b.y <= s.y && s.y <= a.y && upright) || (a.y <= s.y && s.y <= b.y && upright) ||
            (a.x <= s.x && s.x <= b.x && slanted) || (b.x <= s.x && s.x <= a.x && slanted)) {
            s.segment = j;
            return true;
        }
    }
    return false;
}

class Mover {
public:
    Mover(std::vector<AnimationPathItem>& items, int32_t restoreMode, int32_t speed, AnimationCanvas& canvas)
        : items_(items), restoreMode_(restoreMode), pace_(speed <= 0 ? 1 : speed), canvas_(canvas) {}

    void pauseCheck(int32_t coordinate) {
        if (coordinate % pace_ == 0 && 40 / pace_ > 0) canvas_.wait(40 / pace_);
    }

    void restore(size_t i, size_t j, int32_t x, int32_t y, int32_t w, int32_t h, int32_t fromX, int32_t fromY) {
        if (w <= 0 || h <= 0) return;
        canvas_.restore(i, j, RECT{x, y, x + w, y + h}, POINT{fromX, fromY});
    }

    void endSegment(size_t i, ItemState& s, Travel travel, int32_t inc, int32_t lastTested, int32_t yOld) {
        const AnimationPathItem& item = items_[i];
        const POINT a = item.points[s.segment];
        const POINT b = item.points[s.segment + 1];
        const int32_t w = item.width;
        const int32_t h = item.height;
        const bool up = b.y < a.y;
        const size_t j = s.segment;
        if (restoreMode_ == 0) {
            switch (travel) {
            case Travel::Right: restore(i, j, b.x - inc, a.y, w + inc, h, b.x - a.x - inc, 0); break;
            case Travel::Left: restore(i, j, b.x, a.y, w + inc, h, 0, 0); break;
            case Travel::Down: restore(i, j, a.x, b.y - inc, w, h + inc, 0, b.y - a.y - inc); break;
            case Travel::Up: restore(i, j, a.x, b.y, w, h + inc, 0, 0); break;
            case Travel::SlantedRight:
                restore(i, j, b.x - inc, up ? b.y : yOld, w + inc, h - yOld + (up ? a.y : b.y), b.x - a.x - inc,
                        up ? 0 : yOld - a.y);
                break;
            case Travel::SlantedLeft:
                restore(i, j, b.x, up ? b.y : yOld, w + inc, h - yOld + (up ? a.y : b.y), 0, up ? 0 : yOld - a.y);
                break;
            case Travel::None: break;
            }
        } else {
            const RECT sweep = SegmentSweep(a, b, w, h);
            restore(i, j, sweep.left, sweep.top, sweep.right - sweep.left, sweep.bottom - sweep.top, 0, 0);
        }
        const bool straight = travel != Travel::SlantedRight && travel != Travel::SlantedLeft;
        if (straight && item.stay && s.segment + 2 == item.points.size()) canvas_.drawImage(i, b.x, b.y);
        pauseCheck(lastTested);
        s.x = b.x;
        s.y = b.y;
        ++s.segment;
    }

    void straight(size_t i, ItemState& s, Travel travel, int32_t inc, float target) {
        const AnimationPathItem& item = items_[i];
        const POINT a = item.points[s.segment];
        const POINT b = item.points[s.segment + 1];
        const int32_t w = item.width;
        const int32_t h = item.height;
        const bool forward = travel == Travel::Right || travel == Travel::Down;
        const bool horizontal = travel == Travel::Right || travel == Travel::Left;
        const int32_t end = horizontal ? b.x : b.y;
        int32_t& position = horizontal ? s.x : s.y;
        int32_t c = position;
        const auto beyond = [&](int32_t v) { return forward ? v > target : v < target; };
        if (beyond(c)) return;
        for (;;) {
            switch (travel) {
            case Travel::Right:
                canvas_.drawImage(i, s.x, a.y);
                restore(i, s.segment, s.x - inc, a.y, inc, h, s.x - a.x - inc, 0);
                break;
            case Travel::Left:
                canvas_.drawImage(i, s.x, a.y);
                restore(i, s.segment, s.x + w, a.y, inc, h, s.x + w - b.x, 0);
                break;
            case Travel::Down:
                canvas_.drawImage(i, a.x, s.y);
                restore(i, s.segment, a.x, s.y - inc, w, inc, 0, s.y - a.y - inc);
                break;
            default:
                canvas_.drawImage(i, a.x, s.y);
                restore(i, s.segment, a.x, s.y + h, w, inc, 0, s.y + h - b.y);
                break;
            }
            pauseCheck(c);
            if (forward ? c >= end : c <= end) return endSegment(i, s, travel, inc, c, 0);
            position += forward ? inc : -inc;
            if (forward ? position > end : position < end) return endSegment(i, s, travel, inc, c, 0);
            c += forward ? inc : -inc;
            if (beyond(c)) return;
        }
    }

    void slanted(size_t i, ItemState& s, Travel travel, int32_t inc, double f) {
        const AnimationPathItem& item = items_[i];
        const POINT a = item.points[s.segment];
        const POINT b = item.points[s.segment + 1];
        const int32_t w = item.width;
        const int32_t h = item.height;
        const bool up = a.y > b.y;
        const double d = up ? -1.0 : 1.0;
        const double rise = std::abs(b.y - a.y);
        const double m = rise / (b.x - a.x);
        const double base = std::trunc(rise + a.y - b.x * m);
        int32_t yNew = static_cast<int32_t>(std::trunc((base + s.x * m - a.y) * d + a.y));
        if (!up) yNew = std::max(yNew, static_cast<int32_t>(a.y));
        const int32_t yc = up ? s.y : std::max(s.y, static_cast<int32_t>(a.y));
        const int32_t stripWidth = static_cast<int32_t>(std::ceil(f));
        const int32_t band = std::abs(yNew - s.y);
        const size_t j = s.segment;
        if (travel == Travel::SlantedRight) {
            const int32_t sx = up ? s.x - inc : std::max(s.x - inc, static_cast<int32_t>(a.x));
            if (up) {
                restore(i, j, sx, s.y, stripWidth, h, sx - a.x, s.y - b.y);
                restore(i, j, sx, yNew + h, w, band, sx - a.x, yNew + h - b.y);
            } else {
                restore(i, j, sx, yc, stripWidth, h, sx - a.x, yc - a.y);
                restore(i, j, sx, yc, w, band, sx - a.x, yc - a.y);
            }
        } else {
            const int32_t sx = up ? s.x + w : std::max(s.x + w, static_cast<int32_t>(b.x) + w);
            if (up) {
                restore(i, j, sx, s.y, stripWidth, h, sx - b.x, s.y - b.y);
                restore(i, j, sx - w, yNew + h, w, band, sx - b.x - w, yNew + h - b.y);
            } else {
                restore(i, j, sx, yc, stripWidth, h, sx - b.x, yc - a.y);
                restore(i, j, sx - w, yc, w, band, sx - b.x - w, yc - a.y);
            }
        }
        canvas_.drawImage(i, s.x, yNew);
        const int32_t yOld = s.y;
        pauseCheck(yOld);
        s.x += travel == Travel::SlantedRight ? inc : -inc;
        s.y = yNew;
        const bool short_ = travel == Travel::SlantedRight ? s.x < b.x : s.x > b.x;
        if (!short_) endSegment(i, s, travel, inc, yOld, yOld);
    }

    void moveStep(size_t i, ItemState& s, int64_t shortest) {
        const AnimationPathItem& item = items_[i];
        const double ratio = static_cast<double>(s.length) / static_cast<double>(shortest);
        const double f = ratio == 0.0 ? 1.0 : ratio;
        const int32_t inc = std::max(static_cast<int32_t>(std::floor(f)), 1);
        const Travel travel = TravelOf(item.points[s.segment], item.points[s.segment + 1]);
        switch (travel) {
        case Travel::Right: return straight(i, s, travel, inc, static_cast<float>(s.x + f));
        case Travel::Left: return straight(i, s, travel, inc, static_cast<float>(s.x - f));
        case Travel::Down: return straight(i, s, travel, inc, static_cast<float>(s.y + f));
        case Travel::Up: return straight(i, s, travel, inc, static_cast<float>(s.y - f));
        case Travel::SlantedRight:
        case Travel::SlantedLeft: return slanted(i, s, travel, inc, f);
        case Travel::None: return;  // two equal points: the item stays where it is
        }
    }

    int32_t run() {
        std::vector<ItemState> states(items_.size());
        int64_t shortest = -1;
        for (size_t i = 0; i < items_.size(); ++i) {
            AnimationPathItem& item = items_[i];
            for (POINT& p : item.points) {
                p.x -= item.width / 2;
                p.y -= item.height / 2;
            }
            for (size_t j = 0; j + 1 < item.points.size(); ++j)
                states[i].length += PathSegmentLength(item.points[j], item.points[j + 1]);
            if (shortest < 0 || states[i].length < shortest) shortest = states[i].length;
            states[i].x = item.points[0].x;
            states[i].y = item.points[0].y;
        }
        if (shortest <= 0) shortest = 1;
        canvas_.prepare(items_);
        int32_t steps = 0;
        for (int64_t k = 0; k < shortest + 3 && k < animation_limits::most_steps; ++k) {
            canvas_.stepBegins(steps++);
            for (size_t i = 0; i < items_.size(); ++i) {
                ItemState& s = states[i];
                if (s.segment + 1 >= items_[i].points.size() || !LocateOnPath(items_[i], s)) continue;
                moveStep(i, s, shortest);
            }
        }
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].stay) canvas_.drawImage(i, items_[i].points.back().x, items_[i].points.back().y);
        return steps;
    }

private:
    std::vector<AnimationPathItem>& items_;
    int32_t restoreMode_;
    int32_t pace_;
    AnimationCanvas& canvas_;
};

}  // namespace

RECT SegmentSweep(const POINT& from, const POINT& to, int32_t width, int32_t height) {
    const int32_t left = std::min(from.x, to.x);
    const int32_t top = std::min(from.y, to.y);
    return RECT{left, top, left + std::abs(to.x - from.x) + width, top + std::abs(to.y - from.y) + height};
}

int32_t AnimateTogether(std::vector<AnimationPathItem>& items, int32_t restoreMode, int32_t speed,
                        AnimationCanvas& canvas) {
    if (items.empty() || items.size() > animation_limits::most_items) return -1;
    for (const AnimationPathItem& item : items)
        if (item.points.empty() || item.points.size() > animation_limits::most_points) return -1;
    return Mover(items, restoreMode, speed, canvas).run();
}
