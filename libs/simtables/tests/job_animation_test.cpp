// The movement of images along their paths, watched through a recording canvas: how far each item
// gets in each step, the step limit, the images left at the end, the pauses, and blocks refused.
#include "libs/simtables/job_animation.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

struct Drawn {
    int32_t step;
    size_t item;
    int32_t x;
    int32_t y;
};

class RecordingCanvas : public AnimationCanvas {
public:
    void drawImage(size_t item, int32_t x, int32_t y) override { draws.push_back({step, item, x, y}); }
    void restore(size_t, size_t, const RECT& area, POINT) override { restored.push_back(area); }
    void wait(int32_t ms) override { waits.push_back(ms); }
    void stepBegins(int32_t s) override { step = s; }

    int32_t step = -1;
    std::vector<Drawn> draws;
    std::vector<RECT> restored;
    std::vector<int32_t> waits;

    std::map<size_t, Drawn> lastDrawOf() const {
        std::map<size_t, Drawn> last;
        for (const Drawn& d : draws) last[d.item] = d;
        return last;
    }
};

AnimationPathItem Item(std::vector<POINT> centres, bool stay = false) {
    AnimationPathItem item;
    item.width = 10;
    item.height = 10;
    item.points = std::move(centres);
    item.stay = stay;
    return item;
}

TEST(JobAnimationTest, PathsOf100And300PixelsEndInTheSameStep) {
    std::vector<AnimationPathItem> items{Item({{15, 25}, {115, 25}}), Item({{15, 65}, {15, 365}})};
    RecordingCanvas canvas;
    EXPECT_EQ(AnimateTogether(items, 0, 50, canvas), 103);
    const auto last = canvas.lastDrawOf();
    EXPECT_EQ(last.at(0).step, 50);  // the 51st step
    EXPECT_EQ(last.at(1).step, 50);
    EXPECT_EQ(last.at(0).x, 110);     // top-left corners: the centre less half the image
    EXPECT_EQ(last.at(1).y, 360);
    // Two increments per step: 1 pixel for the short path, 3 for the long one.
    EXPECT_EQ(canvas.draws[0].x, 10);
    EXPECT_EQ(canvas.draws[1].x, 11);
    EXPECT_EQ(canvas.draws[2].y, 60);
    EXPECT_EQ(canvas.draws[3].y, 63);
    EXPECT_EQ(items[0].points[0].x, 10);
    EXPECT_EQ(items[0].points[0].y, 20);
    EXPECT_TRUE(canvas.waits.empty());  // speed 50 does not pause
}

TEST(JobAnimationTest, ALongPathStopsAtTheStepLimit) {
    for (const bool stay : {false, true}) {
        std::vector<AnimationPathItem> items{Item({{5, 5}, {605, 5}}, stay)};
        RecordingCanvas canvas;
        EXPECT_EQ(AnimateTogether(items, 0, 50, canvas), 250);
        const Drawn& end = canvas.draws.back();
        if (stay) {
            EXPECT_EQ(end.x, 600);  // drawn at the last point as well
            EXPECT_EQ(canvas.draws[canvas.draws.size() - 2].x, 499);
        } else {
            EXPECT_EQ(end.x, 499);  // 2 pixels a step for 250 steps
        }
    }
}

TEST(JobAnimationTest, OnePointNeverMovesAndIsDrawnOnlyToStay) {
    for (const bool stay : {false, true}) {
        std::vector<AnimationPathItem> items{Item({{50, 50}}, stay)};
        RecordingCanvas canvas;
        AnimateTogether(items, 0, 1, canvas);
        ASSERT_EQ(canvas.draws.size(), stay ? 1u : 0u);
        if (stay) { EXPECT_EQ(canvas.draws[0].x, 45); }
    }
}

TEST(JobAnimationTest, PausesFollowTheSpeed) {
    struct Case {
        int32_t speed;
        size_t waits;
        int32_t ms;
    };
    // A 20-pixel path: 21 drawn positions and a last check at the end of the segment.
    const Case cases[] = {{0, 22, 40}, {1, 22, 40}, {10, 4, 4}, {41, 0, 0}};
    for (const Case& c : cases) {
        std::vector<AnimationPathItem> items{Item({{5, 5}, {25, 5}})};
        RecordingCanvas canvas;
        AnimateTogether(items, 0, c.speed, canvas);
        EXPECT_EQ(canvas.waits.size(), c.waits) << c.speed;
        if (!canvas.waits.empty()) { EXPECT_EQ(canvas.waits[0], c.ms) << c.speed; }
    }
}

TEST(JobAnimationTest, ASlantedSegmentFollowsItsLine) {
    std::vector<AnimationPathItem> items{Item({{5, 105}, {105, 5}})};
    RecordingCanvas canvas;
    AnimateTogether(items, 0, 50, canvas);
    ASSERT_GT(canvas.draws.size(), 50u);
    for (const Drawn& d : canvas.draws) EXPECT_EQ(d.y, 100 - d.x) << d.x;
    EXPECT_FALSE(canvas.restored.empty());
}

TEST(JobAnimationTest, BlocksOutsideTheLimitsAreRefused) {
    RecordingCanvas canvas;
    std::vector<AnimationPathItem> none;
    EXPECT_EQ(AnimateTogether(none, 0, 1, canvas), -1);
    std::vector<AnimationPathItem> eleven(11, Item({{5, 5}, {15, 5}}));
    EXPECT_EQ(AnimateTogether(eleven, 0, 1, canvas), -1);
    std::vector<AnimationPathItem> eightPoints{Item({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}, {70, 0}})};
    EXPECT_EQ(AnimateTogether(eightPoints, 0, 1, canvas), -1);
    EXPECT_EQ(eightPoints[0].points[0].x, 0);  // left as the caller wrote it
    std::vector<AnimationPathItem> noPoint{Item({})};
    EXPECT_EQ(AnimateTogether(noPoint, 0, 1, canvas), -1);
    EXPECT_TRUE(canvas.draws.empty());
    // Paths longer than 16 bits hold: 70000 pixels still moves 2 a step.
    std::vector<AnimationPathItem> wide{Item({{5, 5}, {70005, 5}})};
    EXPECT_EQ(AnimateTogether(wide, 0, 50, canvas), 250);
    EXPECT_EQ(canvas.draws.back().x, 499);
}

}  // namespace
