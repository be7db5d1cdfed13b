// Drawing options of a new diagram and the style block handed to the libraries.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/draw_options.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <vector>

namespace dop = draw_options;

TEST(DrawOptions, InitDefaultDrawOptions_WritesTheDefaultsOfEachGroup) {
    std::vector<uint8_t> e(dop::kBytes, 0xEE);
    InitDefaultDrawOptions(e.data());
    EXPECT_EQ(bytes::load_i32(e.data(), dop::kGridStep), 136);
    EXPECT_EQ(e[dop::kToolboxPlacement], 1);
    EXPECT_EQ(e[dop::kShowStatusBox], 1);
    EXPECT_EQ(bytes::load_u32(e.data(), dop::kMarkedLineColour), RGB(255, 0, 0));
    struct Case {
        int group;
        int32_t width, height;
        COLORREF fill, lowerText;
    } const cases[] = {
        {0, 50, 50, RGB(0, 0, 255), RGB(128, 0, 64)},  // decision
        {1, 68, 40, RGB(0, 128, 128), RGB(0, 0, 0)},   // task
        {3, 28, 0, RGB(0, 128, 192), RGB(0, 0, 0)},    // phi
        {15, 1, 1, RGB(0, 0, 0), RGB(0, 0, 0)},        // activity group
    };
    for (const Case& c : cases) {
        const uint8_t* g = e.data() + dop::GroupOffset(c.group);
        EXPECT_EQ(bytes::load_i32(g, dop::kDefaultWidth), c.width) << c.group;
        EXPECT_EQ(bytes::load_i32(g, dop::kDefaultHeight), c.height) << c.group;
        EXPECT_EQ(bytes::load_u32(g, dop::kFillColour), c.fill) << c.group;
        EXPECT_EQ(bytes::load_u32(g, dop::kLowerTextColour), c.lowerText) << c.group;
    }
    EXPECT_EQ(e[dop::kBytes - 1], 0xEE);  // bytes not listed stay unchanged
}

TEST_F(DiagramFixture, NewDiagramStyleBlock_CopiesGridAndStyleGroups) {
    HGLOBAL block = NewDiagramStyleBlock();
    ASSERT_NE(block, 0u);
    EXPECT_EQ(GlobalSize(block), static_cast<SIZE_T>(339));
    const auto* b = static_cast<const uint8_t*>(GlobalLock(block));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(bytes::load_i32(b, 0), field(0, dop::kGridStep));
    EXPECT_EQ(b[19], 1);            // the task group first
    EXPECT_EQ(b[19 + 32], 2);       // then the PIP group
    EXPECT_EQ(b[19 + 32 * 8], 6);   // the go-to group last
    for (int i = 307; i < 339; ++i) EXPECT_EQ(b[i], 0) << i;
    GlobalUnlock(block);
    GlobalFree(block);
}
