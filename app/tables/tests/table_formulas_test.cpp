// Formulas: check codes of formula texts, the steps and types they compile to, the text rebuilt
// from steps, and storing and deleting formulas with their field and layout columns.
#include "app/tables/table_formulas.h"

#include "app/tables/tests/view_catalogue_fixture.h"
#include "app/tables/view_catalogue.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fields of the usual kinds: amounts, whole numbers, durations, costs per time, texts.
const std::vector<FormulaField> kFields = {
    {"Amount", 9, "001", "000", "001"}, {"Count", 1, "002", "000", "002"}, {"Hours", 7, "003", "000", "003"},
    {"Rate", 8, "004", "000", "004"},   {"Name", 0, "005", "000", "005"},  {"Price", 9, "006", "000", "006"},
    {"Tax", 9, "007", "000", "007"},    {"Ratio", 2, "008", "000", "008"},
};

int32_t Check(const std::string& text) {
    std::vector<FormulaStep> steps;
    int32_t type = -1;
    return CompileFormula(text, kFields, steps, type);
}

TEST(TableFormulas, CheckCodesOfFormulaTexts) {
    struct Case {
        std::string text;
        int32_t code;
    };
    const Case cases[] = {
        {"{Amount}{Count}", 1},       {"+{Amount}", 2},           {"{Amount}++{Count}", 4},
        {"{Amount}+()", 6},           {"{Amount}({Count})", 7},   {"{Amount}+{Count", 8},
        {"({Amount}+{Count}", 9},     {"{Amount}+", 10},          {"{Amount}+{Count})", 11},
        {"{Amount}+{Hours}", 13},     {"{Amount}", 15},           {"", 15},
        {"{Amount} # {Count}", 3},    {"{Amount} * {Count}", 0},  {"{2}*{Amount}", 13},
        {"{Amount}*{2}", 0},          {"( {Hours} * {Rate} )", 0}, {"{Name}+{Name}", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(c.text), c.code) << c.text;
    std::string longText = "{Amount}*{Count}";
    longText.resize(498, ' ');
    EXPECT_EQ(Check(longText), 16);
    longText.resize(497);
    EXPECT_EQ(Check(longText), 0);
}

TEST(TableFormulas, StepsAndResultTypes) {
    std::vector<FormulaStep> steps;
    int32_t type = -1;
    ASSERT_EQ(CompileFormula("{Amount}*{Count}", kFields, steps, type), 0);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].operation, 2);
    EXPECT_EQ(type, 9);
    EXPECT_EQ(steps[0].first.kind, '1');
    EXPECT_EQ(bytes::load_text(steps[0].first.value.data(), 0, 4), "001");

    ASSERT_EQ(CompileFormula("({Hours}*{Rate})", kFields, steps, type), 0);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].operation, 2);
    EXPECT_EQ(steps[1].operation, 4);
    EXPECT_EQ(steps[1].second.type, 8);
    EXPECT_EQ(bytes::load_text(steps[1].second.value.data(), 0, 4), "999");
    EXPECT_EQ(bytes::load_text(steps[1].second.value.data(), 4, 4), "999");
    EXPECT_EQ(type, 9);

    ASSERT_EQ(CompileFormula("{Amount}*{2}", kFields, steps, type), 0);
    EXPECT_EQ(steps[0].second.kind, '0');
    EXPECT_EQ(steps[0].second.type, 1);
    EXPECT_EQ(bytes::load_i32(steps[0].second.value.data(), 0), 2);
    EXPECT_EQ(type, 9);
    ASSERT_EQ(CompileFormula("{Price}/{Tax}", kFields, steps, type), 0);
    EXPECT_EQ(type, 2);
}

TEST(TableFormulas, GroupingFollowsPrecedence) {
    struct Case {
        std::string text;
        std::string rebuilt;  // the order of the steps shows the grouping
        std::vector<int> operations;
    };
    const Case cases[] = {
        {"{Amount} - {Price} - {Tax}", "{Amount}-{Price}-{Tax}", {1, 1}},  // (A - B) - C
        {"{Amount}+{Price}*{Count}", "{Amount}+{Price}*{Count}", {2, 0}},  // A + (B x C)
        {"{Amount}/{Count}/{Ratio}", "{Amount}/{Count}/{Ratio}", {3, 3}},  // (A / B) / C
        {"( {Amount} + {Price} ) * {Count}", "({Amount}+{Price})*{Count}", {0, 4, 2}},
    };
    for (const Case& c : cases) {
        std::vector<FormulaStep> steps;
        int32_t type = -1;
        ASSERT_EQ(CompileFormula(c.text, kFields, steps, type), 0) << c.text;
        std::vector<int> operations;
        for (const auto& s : steps) operations.push_back(s.operation);
        EXPECT_EQ(operations, c.operations) << c.text;
        EXPECT_EQ(RebuildFormulaText(steps, kFields), c.rebuilt);
    }
    // A - B - C: the second step takes the first step's result as its first operand.
    std::vector<FormulaStep> steps;
    int32_t type = -1;
    ASSERT_EQ(CompileFormula("{Amount}-{Price}-{Tax}", kFields, steps, type), 0);
    EXPECT_EQ(steps[1].first.kind, '2');
    EXPECT_EQ(steps[1].second.kind, '1');
    ASSERT_EQ(CompileFormula("{Amount}+{Price}*{Count}", kFields, steps, type), 0);
    EXPECT_EQ(steps[1].first.kind, '1');
    EXPECT_EQ(steps[1].second.kind, '2');
}

TEST(TableFormulas, RightToLeftInputSwapsTheParenthesisCaptions) {
    EXPECT_STREQ(FormulaParenthesisCaptions(true).open, ")");
    EXPECT_STREQ(FormulaParenthesisCaptions(true).close, "(");
    EXPECT_STREQ(FormulaParenthesisCaptions(false).open, "(");
}

class StoredFormulasTest : public ViewCatalogueFixture {
protected:
    void SetUp() override {
        ViewCatalogueFixture::SetUp();
        standardView();
        layout("011", "010", "Second Layout", {"001", "002"});
    }
};

TEST_F(StoredFormulasTest, StoreRebuildAndDeleteRemovesTheColumns) {
    const auto fields = ReadFormulaFieldList("010");
    std::vector<std::string> names;
    for (const auto& f : fields) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Amount", "Key", "Name", "Whole"}));  // the coded field left out
    std::vector<FormulaStep> steps;
    int32_t type = -1;
    ASSERT_EQ(CompileFormula("{Amount} * {Whole}", fields, steps, type), 0);
    ASSERT_EQ(StoreFormula("010", "", "Total", steps, type), 0);
    EXPECT_EQ(ReadFormulaNames("010"), std::vector<std::string>{"Total"});
    const std::string code = FindFormulaCode("010", "Total");
    EXPECT_EQ(code, "000");
    uint8_t field[51] = {};
    ASSERT_EQ(ReadViewField("010", "006", field), 0);  // the first free field code
    EXPECT_EQ(bytes::load_text(field, 8, 3), "99");
    EXPECT_EQ(field[15], 2);
    EXPECT_EQ(bytes::load_i32(field, 16), 4);
    EXPECT_EQ(bytes::load_text(field, 20, 31), "@Total");
    EXPECT_EQ(RebuildFormulaText(ReadFormulaSteps("010", code), fields), "{Amount}*{Whole}");

    // A layout column shows the formula; deleting the formula takes it out of both layouts.
    layout("012", "010", "Formula Layout", {"001", "006"});
    ASSERT_EQ(StoreFormula("010", "Total", "Product", steps, type), 0);
    EXPECT_EQ(ReadFormulaNames("010"), std::vector<std::string>{"Product"});
    ASSERT_EQ(DeleteFormula("010", "Product"), 0);
    EXPECT_TRUE(ReadFormulaNames("010").empty());
    EXPECT_TRUE(ReadFormulaSteps("010", code).empty());
    std::vector<std::vector<uint8_t>> columns;
    const std::vector<char> key = ViewTextKey({"012"});
    ASSERT_EQ(FindViewTableRecords(36, 0, key.data(), 4, columns), 0);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(bytes::load_text(columns[0].data(), 45, 4), "001");
    EXPECT_NE(DeleteFormula("010", "Product"), 0);
}

}  // namespace
