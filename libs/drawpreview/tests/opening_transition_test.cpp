// The opening effects: the counter file's cycle, and every effect ending on small and large
// previews with pieces inside the window.
#include "libs/drawpreview/opening_transition.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace drawpreview;

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

TEST(OpeningTransition, CounterCyclesFromAMissingFile) {
    const std::string path = (std::filesystem::temp_directory_path() / "sketchel_ft_cycle.val").string();
    std::remove(path.c_str());
    EXPECT_EQ('f', AdvanceOpeningEffect(path));
    EXPECT_EQ("f", FileText(path));
    EXPECT_EQ('o', AdvanceOpeningEffect(path));
    EXPECT_EQ('e', AdvanceOpeningEffect(path));
    EXPECT_EQ('f', AdvanceOpeningEffect(path));
    std::ofstream(path) << "x";
    EXPECT_EQ('x', AdvanceOpeningEffect(path));
    EXPECT_EQ("x", FileText(path));
    std::remove(path.c_str());
    // A folder that does not exist: no file, the frame effect.
    EXPECT_EQ('f', AdvanceOpeningEffect("/nonexistent-folder-for-sketchel/ft.val"));
}

TEST(OpeningTransition, EveryEffectEndsInsideTheWindow) {
    struct Size {
        int32_t w, h;
    };
    for (Size size : {Size{40, 20}, Size{120, 40}, Size{500, 300}, Size{1, 1}})
        for (char effect : {'f', 'e', 'o'}) {
            const std::vector<Box> pieces = OpeningPieces(effect, size.w, size.h);
            if (size.w > 1) {
                ASSERT_FALSE(pieces.empty()) << effect << size.w;
            }
            ASSERT_LT(pieces.size(), 100000u) << effect << size.w;
            for (const Box& b : pieces) {
                EXPECT_TRUE(b.left >= 0 && b.left < b.right && b.right <= size.w) << effect;
                EXPECT_TRUE(b.top >= 0 && b.top < b.bottom && b.bottom <= size.h) << effect;
            }
        }
    EXPECT_TRUE(OpeningPieces('x', 500, 300).empty());
}

TEST(OpeningTransition, FirstPiecesFollowTheFormulas) {
    // Frame at 500 x 300: q 6, r 8; the top and bottom strips first.
    const std::vector<Box> frame = OpeningPieces('f', 500, 300);
    ASSERT_GE(frame.size(), 4u);
    EXPECT_EQ(0, frame[0].left);
    EXPECT_EQ(500, frame[0].right);
    EXPECT_EQ(6, frame[0].bottom);
    EXPECT_EQ(294, frame[1].top);
    EXPECT_EQ(8, frame[2].right);
    EXPECT_EQ(492, frame[3].left);
    // Growing box: v 10, s 13, from the centre.
    const std::vector<Box> box = OpeningPieces('e', 500, 300);
    EXPECT_EQ(237, box[0].left);
    EXPECT_EQ(140, box[0].top);
    EXPECT_EQ(263, box[0].right);
    EXPECT_EQ(160, box[0].bottom);
    EXPECT_LE(box.back().right, 500);
    // Blocks of 50 x 30: the first at the top left, the second at the bottom right.
    const std::vector<Box> blocks = OpeningPieces('o', 500, 300);
    EXPECT_EQ(0, blocks[0].left);
    EXPECT_EQ(0, blocks[0].top);
    EXPECT_EQ(450, blocks[1].left);
    EXPECT_EQ(270, blocks[1].top);
}

}  // namespace
