// The condition parser on the fixture's field list: result codes, and the rows it builds, one
// row per operator application with the root last. Codes and operator numbers are literals.
#include "app/calc/tests/expression_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ConditionParserTest : public ExpressionFixture {};

TEST_F(ConditionParserTest, ResultCodesAndRows) {
    const std::string quoted78 = "\"" + std::string(78, 'x') + "\"";
    std::string hundredAndOne = "A";
    for (int i = 0; i < 101; ++i) hundredAndOne += "+A";
    struct Case {
        const char* name;
        std::string text;
        int32_t result;
        std::vector<std::string> rows;  // checked when the result is 0
    };
    const Case cases[] = {
        {"comparison with a whole number", "A > 5", 0, {"00 6 1/1:f0:201[-1] 0/1:5"}},
        {"operator after a comparison", "A > -1", 4, {}},
        {"begins with an operator", "-1 < A", 2, {}},
        {"empty", "", 37, {}},
        {"blanks only", "   ", 37, {}},
        {"1,495 characters", "A = " + std::string(1491, '1'), 16, {}},
        {"OTHERWISE", "OTHERWISE", 0, {"00 10 4/3:OTHERWISE -"}},
        {"OTHERWISE between blanks", "  otherwise  ", 0, {"00 10 4/3:OTHERWISE -"}},
        {"OTHERWISE with other text", "X = OTHERWISE", 15, {}},
        {"AND binds before OR", "A = 1 AND B = 2 OR C = 3", 0,
         {"00 8 1/1:f0:201[-1] 0/1:1", "01 8 1/1:f0:202[-1] 0/1:2", "02 12 2/3:000 2/3:001",
          "03 8 1/1:f0:203[-1] 0/1:3", "04 11 2/3:002 2/3:003"}},
        {"two comparisons", "A < B < C", 18, {}},
        {"division groups to the right", "a / b / c", 0,
         {"00 3 1/1:f0:205[-1] 1/1:f0:206[-1]", "01 3 1/1:f0:204[-1] 2/1:000"}},
        {"subtraction groups to the left", "a - b - c", 0,
         {"00 1 1/1:f0:204[-1] 1/1:f0:205[-1]", "01 1 2/1:000 1/1:f0:206[-1]"}},
        {"lower-case mod is dropped", "A mod 2", 14, {}},
        {"MOD before a parenthesis", "A MOD (B)", 1, {}},
        {"parentheses make the root", "(A = B)", 0,
         {"00 8 1/1:f0:201[-1] 1/1:f0:202[-1]", "01 4 2/3:000 8/8:999"}},
        {"IS NULL", "A IS NULL", 0, {"00 19 1/1:f0:201[-1] 5/255:NULL"}},
        {"AND NOT", "A AND NOT B", 4, {}},
        {"argument of the wrong type", "UPPER(1) = Name", 21, {}},
        {"too few arguments", "SUBSTR(Name) = \"ab\"", 23, {}},
        {"enough arguments", "SUBSTR(Name, 1) = \"ab\"", 0, {"00 8 4/0:SUBSTR(Name, 1) 0/0:\"ab\""}},
        {"a call alone", "SUBSTR(Name, 1)", 15, {}},
        {"ends with AND", "A = 1 AND", 14, {}},
        {"ends with a comparison", "A > 1 AND B >", 14, {}},
        {"unknown name", "Nobody = 1", 32, {}},
        {"array without subscript", "List = 1", 31, {}},
        {"array with subscript", "List[2] = 1", 0, {"00 8 1/1:f0:209[2] 0/1:1"}},
        {"subscript out of range", "List[3] = 1", 31, {}},
        {"structure member", "Order.Total > 1.5", 0, {"00 6 1/2:f0:210[-1]:211[-1] 0/2:1.500000"}},
        {"not a member", "Order.A > 1", 35, {}},
        {"ends with a point", "Order. > 1", 26, {}},
        {"two points", "Order..Total > 1", 27, {}},
        {"truth value", "Flag = 1", 0, {"00 8 1/3:f0:208[-1] 0/3:1"}},
        {"a quoted text with a point", "Name = \"Mr.\"", 0, {"00 8 1/0:f0:207[-1] 0/0:\"Mr.\""}},
        {"80-character quoted text", "Name = " + quoted78, 0,
         {"00 10 0/0:" + quoted78.substr(35, 35) + " 0/0:" + quoted78.substr(70), "01 10 0/0:" + quoted78.substr(0, 35) + " 2/0:000",
          "02 8 1/0:f0:207[-1] 2/0:001"}},
        {"more than 100 rows", hundredAndOne, 41, {}},
        {"unclosed parenthesis", "(A = 1", 9, {}},
        {"closing without opening", "A = 1)", 11, {}},
        {"single operand", "A", 15, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RowBytes> rows;
        EXPECT_EQ(parse(c.text, rows), c.result);
        if (c.result == 0) {
            EXPECT_EQ(describe(rows), c.rows);
        }
    }
}

TEST_F(ConditionParserTest, ImagingWorkflowModeWritesAndOrInLowerCase) {
    std::vector<RowBytes> rows;
    EXPECT_EQ(parse("A = 1 and B = 2", rows, 2), 0);
    EXPECT_EQ(describe(rows), (std::vector<std::string>{"00 8 1/1:f0:201[-1] 0/1:1", "01 8 1/1:f0:202[-1] 0/1:2",
                                                         "02 12 2/3:000 2/3:001"}));
    // Upper-case AND is part of a name there.
    EXPECT_EQ(parse("A AND B = 1", rows, 2), 1);
    // An array field needs its subscript.
    EXPECT_EQ(parse("List = 1", rows, 2), 6);
    EXPECT_EQ(parse("List[1] = 1", rows, 2), 0);
    EXPECT_EQ(describe(rows), std::vector<std::string>{"00 8 1/1:f0:209[1] 0/1:1"});
}

}  // namespace
