// Drawing options of a new diagram and the style block handed to the libraries.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/draw_options.h"
#include "app/orgdialogs/org_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <vector>

namespace dop = draw_options;

TEST(DrawOptions, InitDefaultDrawOptions_WritesTheDefaultsOfEachGroup) {
    // The filler makes bytes that the function leaves alone recognisable, as the last check relies
    // on.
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
        // Every group has the same layout, so the same field offsets apply once the start of the
        // group has been added.
        const uint8_t* g = e.data() + dop::GroupOffset(c.group);
        EXPECT_EQ(bytes::load_i32(g, dop::kDefaultWidth), c.width) << c.group;
        EXPECT_EQ(bytes::load_i32(g, dop::kDefaultHeight), c.height) << c.group;
        EXPECT_EQ(bytes::load_u32(g, dop::kFillColour), c.fill) << c.group;
        EXPECT_EQ(bytes::load_u32(g, dop::kLowerTextColour), c.lowerText) << c.group;
    }
    EXPECT_EQ(e[dop::kBytes - 1], 0xEE);  // bytes not listed stay unchanged
}

TEST_F(DiagramFixture, NewDiagramStyleBlock_CopiesGridAndStyleGroups) {
    // The caller owns the returned block: it is locked for reading, then unlocked and freed at the
    // end.
    HGLOBAL block = NewDiagramStyleBlock();
    ASSERT_NE(block, 0u);
    EXPECT_EQ(GlobalSize(block), static_cast<SIZE_T>(339));
    const auto* b = static_cast<const uint8_t*>(GlobalLock(block));
    ASSERT_NE(b, nullptr);
    // Compared with the value in the process's own record 0 rather than with a constant, so the
    // check shows a copy and not a second set of defaults.
    EXPECT_EQ(bytes::load_i32(b, 0), field(0, dop::kGridStep));
    EXPECT_EQ(b[19], 1);            // the task group first
    EXPECT_EQ(b[19 + 32], 2);       // then the PIP group
    EXPECT_EQ(b[19 + 32 * 8], 6);   // the go-to group last
    // Nine groups of 32 bytes from offset 19 end at 19 + 9 * 32 = 307. The remaining 32 bytes,
    // room for one more group, must be zero.
    for (int i = 307; i < 339; ++i) EXPECT_EQ(b[i], 0) << i;
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST(DrawOptions, CompleteDrawOptions_GridStepAndGroupsOlderDiagramsLack) {
    struct Case {
        int32_t gridStep, annotationWidth;
        int32_t expectedStep, expectedWidth, expectedHeight;
        COLORREF expectedFill;
    } const cases[] = {
        {0, 60, 136, 60, 77, RGB(1, 2, 3)},          // 2 x the larger of task and PIP widths
        {50, 121, 50, 60, 60, RGB(255, 255, 170)},   // above 120: the defaults come back
        {50, 120, 50, 120, 77, RGB(1, 2, 3)},        // 120 stays
        {50, 0, 50, 60, 60, RGB(255, 255, 170)},
    };
    // The height of 77 and the fill RGB(1, 2, 3) match no default of the annotation group. They
    // show whether the group was left alone or replaced as a whole: a width of 121 or 0 brings
    // back 60 x 60 and the default fill, while 120 keeps all three values.
    for (const Case& c : cases) {
        std::vector<uint8_t> e(dop::kBytes, 0);
        InitDefaultDrawOptions(e.data());
        bytes::store_i32(e.data(), 16, c.gridStep);
        // Group 12 starts at 159 + 12 * 106 = 1431; width, height and fill lie at 0, 4 and 35
        // within it.
        uint8_t* annotation = e.data() + 159 + 12 * 106;
        bytes::store_i32(annotation, 0, c.annotationWidth);
        bytes::store_i32(annotation, 4, 77);
        bytes::store_u32(annotation, 35, RGB(1, 2, 3));
        CompleteDrawOptions(e.data());
        EXPECT_EQ(bytes::load_i32(e.data(), 16), c.expectedStep);
        EXPECT_EQ(bytes::load_i32(annotation, 0), c.expectedWidth) << c.annotationWidth;
        EXPECT_EQ(bytes::load_i32(annotation, 4), c.expectedHeight) << c.annotationWidth;
        EXPECT_EQ(bytes::load_u32(annotation, 35), c.expectedFill) << c.annotationWidth;
    }
    // A completed bundle group is 68 x 20 and yellow.
    std::vector<uint8_t> e(dop::kBytes, 0);
    // Here the options are all zero, with no defaults written first, so the values below can only
    // come from the completion itself.
    CompleteDrawOptions(e.data());
    const uint8_t* bundle = e.data() + 159 + 8 * 106;
    EXPECT_EQ(bytes::load_i32(bundle, 0), 68);
    EXPECT_EQ(bytes::load_i32(bundle, 4), 20);
    EXPECT_EQ(bytes::load_u32(bundle, 35), RGB(255, 255, 0));
    EXPECT_EQ(bytes::load_i32(e.data() + 159 + 15 * 106, 0), 1);  // activity group 1 x 1
}

namespace {

// The drawing options run on through the element records 0 to 34, so these are joined in order and
// offsets can be counted from the start of the first. The result is a copy: after a change it has
// to be fetched again.
std::vector<uint8_t> HeaderRecordsOf(DiagramFixture& f, std::vector<uint8_t> (*element)(int32_t)) {
    (void)f;
    std::vector<uint8_t> options;
    for (int32_t r = 0; r < 35; ++r) {
        const std::vector<uint8_t> rec = element(r);
        options.insert(options.end(), rec.begin(), rec.end());
    }
    return options;
}

}  // namespace

TEST_F(DiagramFixture, CreateDrawOptionObjects_MakesPensAndBrushesThatFreeReleases) {
    // The defaults have to be in place first, as the pens and brushes are made from the options.
    InitDrawOptionsForNewProcess();
    CreateDrawOptionObjects();
    std::vector<uint8_t> o = HeaderRecordsOf(*this, &DiagramFixture::element);
    for (size_t offset : {12, 23, 27, 53, 57, 61}) EXPECT_NE(bytes::load_u32(o.data(), offset), 0u) << offset;
    // The brush handle is at offset 8 of its group, for the task group at 159 + 106 + 8 = 273.
    // Groups without a brush keep 0 there.
    EXPECT_NE(bytes::load_u32(o.data(), 159 + 1 * 106 + 8), 0u);   // task brush
    EXPECT_EQ(bytes::load_u32(o.data(), 159 + 4 * 106 + 8), 0u);   // external process: none
    EXPECT_EQ(bytes::load_u32(o.data(), 159 + 15 * 106 + 8), 0u);  // activity group: none
    FreeDrawOptionObjects();
    o = HeaderRecordsOf(*this, &DiagramFixture::element);
    // Freeing also sets the handle fields to 0, so the records don't keep handles of deleted
    // objects.
    for (size_t offset : {12, 23, 27, 53, 57, 61}) EXPECT_EQ(bytes::load_u32(o.data(), offset), 0u) << offset;
    EXPECT_EQ(bytes::load_u32(o.data(), 159 + 1 * 106 + 8), 0u);
}

TEST_F(DiagramFixture, NewProcess_StartsWithTheDefaultDrawingOptions) {
    // The fixture's process was made by the ordinary registration of a new process.
    const std::vector<uint8_t> o = HeaderRecordsOf(*this, &DiagramFixture::element);
    EXPECT_EQ(bytes::load_i32(o.data(), 16), 136);        // grid step
    EXPECT_EQ(o[22], 1);                                  // toolbox on top
    // The task group is group 1, so its fields start at 159 + 106 = 265.
    EXPECT_EQ(bytes::load_i32(o.data(), 159 + 106), 68);  // task group 68 x 40
    EXPECT_EQ(bytes::load_i32(o.data(), 159 + 106 + 4), 40);
    EXPECT_EQ(bytes::load_u32(o.data(), 159 + 106 + 35), RGB(0, 128, 128));
    const int32_t second = newProcess("Second");
    ASSERT_NE(second, 0);
    // The records are read again after the second registration, because the copy in o dates from
    // before it.
    EXPECT_EQ(bytes::load_i32(HeaderRecordsOf(*this, &DiagramFixture::element).data(), 16), 136);
}
