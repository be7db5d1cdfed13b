// Section lists: the enumerations of each kind, the lookups in both directions, and the section
// choices of the export options dialog.
#include "libs/processxml/xml_obj_list.h"

#include "platform/testing/platform_test.h"

namespace {

using SectionListTest = PlatformTest;

// Each case builds a fresh list of one kind and compares the whole enumeration as a vector, so a
// missing, added or reordered entry fails as well as a wrong name. Kinds 8 and 10 expect the same
// eleven entries, kind 20 starts at 2, and kinds 13 and 0 have none.
TEST_F(SectionListTest, Enumerations_ByKind) {
    struct Case {
        int kind;
        std::vector<std::pair<int, std::string>> entries;
    } cases[] = {
        {6, {{0, "Equipment"}, {1, "Consumable"}, {2, "Role"}, {3, "Application"}, {4, "Facility"}, {5, "Machine"},
             {6, "Tool"}, {7, "GenService"}, {8, "ComService"}, {9, "Operation"}}},
        {8, {{0, "Char"}, {1, "Int"}, {2, "Float"}, {3, "Bool"}, {4, "Structure"}, {5, "Time"}, {6, "DateTime"},
             {7, "Long"}, {8, "VarBool"}, {9, "Date"}, {10, "Cost"}}},
        {10, {{0, "Char"}, {1, "Int"}, {2, "Float"}, {3, "Bool"}, {4, "Structure"}, {5, "Time"}, {6, "DateTime"},
              {7, "Long"}, {8, "VarBool"}, {9, "Date"}, {10, "Cost"}}},
        {16, {{0, "PaperDocument"}, {1, "ElectronicDocument"}, {2, "Other"}}},
        {18, {{0, "Multiple"}, {1, "PhiState"}, {2, "Boolean"}}},
        {20, {{2, "GeneratedCase"}, {3, "StandardProcess"}, {4, "LineOfVisibility"}}},
        {13, {}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        XMLObjList list(c.kind, "List");
        std::vector<std::pair<int, std::string>> got;
        for (const auto& e : list.Enumeration()) got.emplace_back(e->value, e->name);
        EXPECT_EQ(got, c.entries);
        EXPECT_EQ(list.GetExportFlag(), 0);
        EXPECT_EQ(list.GetImportFlag(), 0);
        EXPECT_EQ(list.GetLastId(), 0);
    }
}

// Unknown names need -1 because 0 is a real value, "Char" in kind 8. "Struct" shows that a name
// must match in full, not just as the beginning of "Structure".
TEST_F(SectionListTest, Lookups_NamesWithoutRegardToCase_UnknownGivesMinusOneOrEmpty) {
    struct Case {
        int kind;
        const char* name;
        int value;
    } cases[] = {{8, "sTrUcTuRe", 4}, {8, "STRUCTURE", 4}, {8, "Structure", 4}, {8, "foo", -1}, {8, "Struct", -1},
                 {6, "machine", 5},   {20, "lineofvisibility", 4}, {13, "Task", -1}, {18, "", -1}};
    for (const Case& c : cases) EXPECT_EQ(XMLObjList(c.kind, "L").GetEnumValue(c.name), c.value) << c.name;
    // The value 1 lies just below the first one of kind 20, and must give an empty name rather
    // than a neighbour's.
    EXPECT_EQ(XMLObjList(20, "Processes").GetEnumName(1), "");
    EXPECT_EQ(XMLObjList(20, "Processes").GetEnumName(3), "StandardProcess");
    EXPECT_EQ(XMLObjList(16, "PhiTypes").GetEnumName(255), "");
}

TEST_F(SectionListTest, SectionChoices_OffersSixteenKinds_OthersCountAsChosen) {
    SectionChoices choices;
    for (int kind : {5, 6, 7, 11, 12, 4, 1, 2, 13, 14, 15, 16, 18, 9, 8, 20}) EXPECT_EQ(choices.IsChosen(kind), 0) << kind;
    EXPECT_EQ(choices.IsChosen(30), 1);
    EXPECT_EQ(choices.IsChosen(0), 1);
    // A kind outside the sixteen ignores the choice made for it: 30 still counts as chosen after
    // being set to 0.
    choices.SetChoice(30, 0);
    EXPECT_EQ(choices.IsChosen(30), 1);

    // The steps share one object and run in order: 13 goes on, stays on with 2, then goes off with
    // 0. The values 1, 2 and 7 all read back as 1.
    struct Step {
        int kind, value, chosen;
    } steps[] = {{13, 1, 1}, {13, 2, 1}, {13, 0, 0}, {20, 2, 1}, {9, 7, 1}};
    for (const Step& s : steps) {
        choices.SetChoice(s.kind, s.value);
        EXPECT_EQ(choices.IsChosen(s.kind), s.chosen) << s.kind << " " << s.value;
    }
}

}  // namespace
