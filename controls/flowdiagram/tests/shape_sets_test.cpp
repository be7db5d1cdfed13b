// The Generic template and the set-up of each diagram kind: which shapes become active, the
// Construction bar's buttons, the names as the sets spell them, and the byte blocks of the bands
// and the rulers.
#include "controls/flowdiagram/flow_module.h"
#include "controls/flowdiagram/shape_sets.h"

#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

class ShapeSets : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        diagram = std::make_unique<DiagramTemplate>();
        BuildGenericTemplate(*diagram);
    }
    std::set<int> activeSlots() const {
        std::set<int> slots;
        for (int i = 0; i < 64; ++i)
            if (diagram->shapes[i].active) slots.insert(i);
        return slots;
    }
    std::unique_ptr<DiagramTemplate> diagram;
};

TEST_F(ShapeSets, Generic_HasNoActiveShape_AndItsDefaults) {
    EXPECT_EQ(diagram->name, "Generic");
    EXPECT_EQ(diagram->gridWidth, 100);
    EXPECT_EQ(diagram->snapToGrid, FALSE);
    EXPECT_EQ(diagram->backgroundColour, 0xFFFFFFFFu);
    EXPECT_EQ(diagram->templateValue, 1);
    EXPECT_TRUE(activeSlots().empty());
    // Bands: count 0 at 0, title width 10 at 2, off at 4, the font's face at 6 + 28.
    EXPECT_EQ(sizeof diagram->bands, 1030u);
    EXPECT_EQ(sizeof diagram->ruler, 88u);
    EXPECT_EQ(diagram->bands[0] | diagram->bands[1] << 8, 0);
    EXPECT_EQ(diagram->bands[2] | diagram->bands[3] << 8, 10);
    EXPECT_EQ(diagram->bands[4] | diagram->bands[5] << 8, 0);
    EXPECT_EQ(std::memcmp(diagram->bands + 6 + 28, "Arial", 6), 0);
    EXPECT_EQ(diagram->bands[6], 0xF4) << "height -12";
    // Rulers: the font at 24; every 32-bit value 0.
    EXPECT_EQ(std::memcmp(diagram->ruler + 24 + 28, "Arial", 6), 0);
    for (int offset : {0, 4, 8, 12, 16, 20, 84}) EXPECT_EQ(diagram->ruler[offset], 0) << offset;

    const ShapeDefinition& task = diagram->shapes[0];
    EXPECT_EQ(task.name, "TASK");
    EXPECT_EQ(task.kindFlags, 0x0000000004000000u);
    EXPECT_EQ(task.commandId, 500);
    EXPECT_EQ(task.memoryOnlyValue, 1);
    EXPECT_EQ(diagram->shapes[24].name, "Note ");
    EXPECT_EQ(diagram->shapes[52].name, "Text Filed");
    EXPECT_EQ(diagram->shapes[52].texts[0].rect.right, 50);
    const ShapeDefinition& classBox = diagram->shapes[26];
    ASSERT_EQ(classBox.textCount, 3);
    EXPECT_EQ(classBox.texts[2].text, "Operations");
    EXPECT_EQ(classBox.primitives[2].y1, 60);
    // The actor's figure from its 60 x 70 rectangle.
    const ShapeDefinition& actor = diagram->shapes[27];
    ASSERT_EQ(actor.primitiveCount, 5);
    const int figure[5][5] = {{11, 20, 0, 40, 20}, {20, 30, 20, 30, 53}, {20, 15, 35, 45, 35}, {20, 30, 53, 15, 70},
                              {20, 30, 53, 45, 70}};
    for (int i = 0; i < 5; ++i) {
        const ShapePrimitive& p = actor.primitives[i];
        EXPECT_EQ((std::vector<int>{p.partKind, p.x1, p.y1, p.x2, p.y2}),
                  (std::vector<int>(std::begin(figure[i]), std::end(figure[i]))))
            << i;
    }
    // A slot no set names keeps the pattern: a blank name, masks all ones, sides 15, a " " text.
    const ShapeDefinition& unnamed = diagram->shapes[20];
    EXPECT_EQ(unnamed.name, "                            ");
    EXPECT_EQ(unnamed.inShapesMask, ~0ull);
    EXPECT_EQ(unnamed.outSides, 15);
    EXPECT_EQ(unnamed.texts[7].text, " ");
    EXPECT_EQ(unnamed.texts[7].placement, 13);
    EXPECT_EQ(unnamed.fillColour, 0u);
    EXPECT_EQ(std::strcmp(unnamed.texts[0].font.lfFaceName, "Arial"), 0);
    EXPECT_EQ(unnamed.texts[0].font.lfHeight, -12);
    EXPECT_EQ(unnamed.texts[0].font.lfPitchAndFamily, 0x31);
    EXPECT_EQ(unnamed.texts[0].font.lfQuality, 2);
}

TEST_F(ShapeSets, EachKind_ActivatesItsShapes_AndListsItsButtons) {
    struct Case {
        int kind;
        std::vector<int> buttons;  // the first `count` entries
        std::set<int> active;
    };
    const std::set<int> collaboration{4, 8, 24, 51, 52, 56, 57, 58, 60};
    const Case cases[] = {
        {1, {600, 0, 552, 524, 551, 557, 0, 526, 511, 554, 555, 556}, {11, 24, 26, 51, 52, 54, 55, 56, 57}},
        {2, {600, 0, 552, 524, 551, 557, 0, 508, 504, 556, 560, 558}, collaboration},
        {3, {600, 0, 552, 524, 551, 557, 0, 508, 504, 556, 560, 558}, collaboration},
        {4, {600, 0, 552, 524, 551, 557, 0, 508, 504, 556}, collaboration},
        {5, {600, 0, 552, 524, 551, 557, 0, 508, 504, 556}, collaboration},
        {6, {600, 0, 552, 524, 551, 557, 0, 527, 501, 511, 554, 555, 556}, {1, 11, 24, 27, 51, 52, 54, 55, 56, 57}},
        {7, {600, 0, 552, 524, 551, 557, 0, 510, 511, 513, 0, 554, 531}, {10, 11, 13, 24, 31, 51, 52, 54, 57}},
        {8, {600, 0, 552, 524, 551, 557, 0, 510, 511, 513, 514, 502, 504, 529, 528, 530, 0, 554, 531, 558},
         {2, 4, 10, 11, 13, 14, 24, 28, 29, 30, 31, 51, 52, 54, 57, 58}},
        {9, {600, 0, 552, 524, 551, 557, 0, 511, 515, 516, 517, 518, 519, 558}, {11, 15, 16, 17, 18, 19, 24, 51, 52, 57, 58}},
    };
    for (const Case& c : cases) {
        BuildGenericTemplate(*diagram);
        ConstructionButtons buttons;
        ASSERT_TRUE(ApplyDiagramKind(c.kind, *diagram, buttons)) << c.kind;
        EXPECT_EQ(std::vector<int>(buttons.ids, buttons.ids + buttons.count), c.buttons) << c.kind;
        EXPECT_EQ(activeSlots(), c.active) << c.kind;
    }
    ConstructionButtons untouched;
    for (int kind : {0, 10, -1}) EXPECT_FALSE(ApplyDiagramKind(kind, *diagram, untouched)) << kind;
    EXPECT_EQ(untouched.count, 0);
}

TEST_F(ShapeSets, Names_AreKeptLetterForLetter) {
    struct Case {
        int kind;
        int slot;
        const char* name;
    };
    const Case cases[] = {
        {1, 52, "Text Field"},          {2, 52, "Text Filed"},          {3, 60, "Synchrous Message"},
        {3, 58, "Asynchrous Message"},  {3, 8, "S.Object"},             {4, 8, "Object"},
        {6, 1, "UseCase"},              {7, 31, "ToSelf"},              {8, 28, "Horozintal"},
        {8, 4, "Condition"},            {9, 24, "Note "},               {9, 19, "Data base"},
        {1, 55, "Association 1"},       {5, 56, "Conditional Connector"},
    };
    for (const Case& c : cases) {
        BuildGenericTemplate(*diagram);
        ConstructionButtons buttons;
        ApplyDiagramKind(c.kind, *diagram, buttons);
        EXPECT_EQ(diagram->shapes[c.slot].name, c.name) << c.kind << "/" << c.slot;
    }
    EXPECT_STREQ(DefaultTemplateName(2), "Default Enhanced Collaborat Diagram");
    EXPECT_STREQ(DefaultTemplateName(4), "Default Collaborat Diagram");
    EXPECT_STREQ(DefaultTemplateName(0), "Generic");
    EXPECT_EQ(DefaultTemplateName(10), nullptr);
}

TEST_F(ShapeSets, Activity_SwimlaneTakesNoLinks_AndIsTall_AndTheRulersFollowTheKind) {
    ConstructionButtons buttons;
    ApplyDiagramKind(8, *diagram, buttons);
    const ShapeDefinition& swimlane = diagram->shapes[30];
    EXPECT_EQ(swimlane.kindFlags, 0x40000000u);
    EXPECT_EQ(swimlane.inSides, 0);
    EXPECT_EQ(swimlane.outSides, 0);
    EXPECT_EQ(swimlane.inShapesMask, 0u);
    EXPECT_EQ(swimlane.outShapesMask, 0u);
    EXPECT_EQ(swimlane.defaultRect.bottom - swimlane.defaultRect.top, 32000);
    EXPECT_EQ(swimlane.primitiveCount, 5);
    EXPECT_EQ(swimlane.primitives[4].x1, 4);
    EXPECT_EQ(swimlane.primitives[4].y2, 32600);
    EXPECT_EQ(diagram->shapes[58].textCount, 0) << "object flow: texts stored, none used";
    EXPECT_EQ(diagram->shapes[58].texts[1].text, "n..n");
    // Ruler: value 1 at 4, horizontal unit 6 at 8, horizontal on at 16, vertical off at 20.
    EXPECT_EQ(diagram->ruler[4], 1);
    EXPECT_EQ(diagram->ruler[8], 6);
    EXPECT_EQ(diagram->ruler[16], 1);
    EXPECT_EQ(diagram->ruler[20], 0);

    BuildGenericTemplate(*diagram);
    ApplyDiagramKind(3, *diagram, buttons);
    EXPECT_EQ(diagram->ruler[8], 5);
    EXPECT_EQ(diagram->shapes[8].inSides, 5);
    EXPECT_EQ(diagram->shapes[8].primitives[1].x1, 38);
    // The state set keeps the ToSelf part but not its count.
    BuildGenericTemplate(*diagram);
    ApplyDiagramKind(7, *diagram, buttons);
    EXPECT_EQ(diagram->shapes[31].primitiveCount, 0);
    EXPECT_EQ(diagram->shapes[31].primitives[0].y2, 50);
    EXPECT_EQ(diagram->ruler[16], 0);
}

TEST(ColourTable, HoldsTheStandardColoursFirst_And252EntriesOnlyBeyond256Colours) {
    const COLORREF standard[16] = {0x000000, 0x000080, 0x008000, 0x800000, 0x808000, 0x008080, 0x800080, 0x808080,
                                   0xC0C0C0, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF};
    const std::vector<COLORREF> many = BuildColourTable(-1);
    ASSERT_EQ(many.size(), 252u);
    EXPECT_EQ(std::vector<COLORREF>(many.begin(), many.begin() + 16), std::vector<COLORREF>(std::begin(standard), std::end(standard)));
    EXPECT_EQ(many[16], 0xC0DCC0u);
    EXPECT_EQ(many[17], 0xA6CAF0u);
    EXPECT_EQ(many[18], 0xEEEEEEu);
    for (int colours : {16, 256, 0}) {
        const std::vector<COLORREF> few = BuildColourTable(colours);
        EXPECT_EQ(few, std::vector<COLORREF>(std::begin(standard), std::end(standard))) << colours;
    }
}

}  // namespace
