// The field name list of the field trees and the type labels after the names.
#include "app/orgdialogs/field_name_list.h"
#include "app/orgdialogs/tree_display.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FieldTypeLabels, ByDataFieldTypeOrProcedureType) {
    struct Case {
        int32_t treeKind, type;
        const char* name;
        std::string expected;
    } const cases[] = {
        {0, 4, "Name   ", "Name (struct)"},
        {0, 0, "Code", "Code (char)"},
        {0, 6, "Stamp", "Stamp (d & t)"},
        {0, 9, "Due", "Due (date)"},
        {0, 8, "Odd  ", "Odd"},
        {0, 4, "   ", "  (struct)"},  // the first character stays, blank or not
        {2, 3, "Ship", "Ship (Procedure )"},
        {1, 1, "Rule", "Rule (Business Rule)"},
        {1, 0, "Pay", "Pay (Policy )"},
        {2, 4, "Grow", "Grow"},
        {0, 4, "A23456789012345678901234567890123456", "A23456789012345678901234567890123456 (struct)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeKind() = c.treeKind;
        EXPECT_EQ(AppendFieldTypeLabel(c.type, c.name), c.expected);
    }
    // Name and label beyond 48 characters: the label is cut to 18.
    TreeKind() = 1;
    EXPECT_EQ(AppendFieldTypeLabel(1, std::string(40, 'r')), std::string(40, 'r') + " (Business Rule)");
    EXPECT_EQ(AppendFieldTypeLabel(1, std::string(40, 'r')).size(), 56u);
    TreeKind() = 0;
}

TEST(FieldNameList, LookUpsAndRefusedChoices) {
    FreeFieldNameList();
    AppendFieldNameEntry(5, 0, 4, "Order");
    AppendFieldNameEntry(6, 2, 1, "Global");
    AppendFieldNameEntry(7, 3, 0, "Name");
    EXPECT_EQ(GetFieldType(99), -1);
    EXPECT_EQ(GetFieldName(99), "");
    EXPECT_EQ(GetFieldFlag(99), 0);
    EXPECT_EQ(GetFieldType(5), 4);
    EXPECT_EQ(GetFieldName(7), "Name");
    EXPECT_EQ(GetFieldFlag(6), 2);
    FieldTreeMode() = 1;
    EXPECT_EQ(IsFieldChoiceRefused(5), 1);
    EXPECT_EQ(IsFieldChoiceRefused(6), 1);
    EXPECT_EQ(IsFieldChoiceRefused(7), 0);
    FieldTreeMode() = 2;
    EXPECT_EQ(IsFieldChoiceRefused(6), 0);
    EXPECT_EQ(IsFieldChoiceRefused(99), 0);
    FreeFieldNameList();
    EXPECT_EQ(FieldNameCount(), 0);
}

}  // namespace
