// The import's condition compiler: codes and rows for a table of conditions, against the model of
// the file being imported, and the call rewriter that stores function calls.
#include "libs/wfimport/condition_call_rewriter.h"
#include "libs/wfimport/condition_compiler.h"
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/import_process.h"
#include "libs/wfimport/kvl_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

int32_t I32(const std::vector<uint8_t>& row, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, row.data() + offset, 4);
    return v;
}

// A process P with program activities A (output structure T) and B, a control connector A -> B,
// and a process activity C; T holds Amount, a, b (LONG), Name (STRING), List (LONG array of 3) and
// Sub (structure Inner, which holds Depth).
struct Fixture {
    KvlParseTree tree;
    ImportModel model;
    Fixture() {
        const KvlParseResult r = ParseKvl("PROCESS 'P' ('S','S')\n"
                                          "PROGRAM_ACTIVITY 'A'('S','T')\nEND 'A'\n"
                                          "PROGRAM_ACTIVITY 'B'('S','T')\nEND 'B'\n"
                                          "PROCESS_ACTIVITY 'C'('S','T')\nEND 'C'\n"
                                          "CONTROL FROM 'A' TO 'B'\n"
                                          "CONTROL FROM 'C' TO 'B'\n"
                                          "END 'P'\n",
                                          tree);
        EXPECT_EQ(r.status, KvlParseStatus::Accepted) << r.message;
        model.WalkDefinitions(r.root);
        model.AddPredefinedItems();
        ImportStructure t;
        t.id = 100;
        t.name = "T";
        int32_t id = 200;
        for (const char* name : {"Amount", "a", "b"}) t.members.push_back({name, 7, "", 0, 0, ++id});
        t.members.push_back({"Name", 0, "", 0, 0, ++id});
        t.members.push_back({"List", 7, "", 3, 0, ++id});
        t.members.push_back({"Sub", 4, "Inner", 0, 0, ++id});
        model.structures().push_back(t);
        ImportStructure inner;
        inner.id = 101;
        inner.name = "Inner";
        inner.members.push_back({"Depth", 7, "", 0, 0, 300});
        model.structures().push_back(inner);
    }
    int32_t Convert(const std::string& text, std::vector<ExpressionRowBytes>& rows, const std::string& activity = "A") {
        ConditionSource source;
        source.text = text;
        source.activity = activity;
        return ConvertCondition(model, model.processes()[0], source, rows);
    }
};

TEST(ConditionCompiler, CodesAndRowCountsAsATable) {
    Fixture f;
    const struct {
        std::string text;
        int32_t code;
        size_t rows;
    } cases[] = {
        {"OTHERWISE", 0, 1},
        {"  otherwise  ", 0, 1},
        {"Otherwise", 0, 1},
        {"OTHERWISE AND x", 15, 0},
        {"", 37, 0},
        {"   ", 37, 0},
        {std::string(1495, 'a'), 16, 0},
        {"_RC = 0", 0, 1},
        {"a mod b", 14, 0},
        {"a MOD b", 0, 1},
        {"SUBSTR(Name) = \"x\"", 23, 0},
        {"SUBSTR(Name, 1, 2, 3) = \"x\"", 20, 0},
        {"SUBSTR(Name, 1, 2) = \"x\"", 0, 1},
        {"UPPER(Name) = \"X\"", 0, 1},
        {"VALUE(Amount) = 1", 21, 0},
        {"a.b.c.d.e = 1", 36, 0},
        {"a..b = 1", 27, 0},
        {"Amount.", 26, 0},
        {"(Amount > 100)", 0, 2},
        {"Amount > 100 AND \"x\" = Name", 0, 3},
        {"Amount", 15, 0},
        {"Amount > 1 > 2", 18, 1},
        {"Amount > = 2", 4, 0},
        {"(Amount > 100", 9, 0},
        {"Amount > 100)", 11, 0},
        {"Amount +", 10, 0},
        {"Amount >", 15, 0},
        {"Unknown = 1", 32, 0},
        {"List[1] = 2", 0, 1},
        {"List = 2", 31, 0},
        {"List[3] = 2", 31, 0},
        {"Sub.Depth = 2", 0, 1},
        {"Amount.Sub = 2", 34, 0},
        {"B:Amount = 2", 0, 1},
        {"Nobody:Amount = 2", 25, 0},
        {"B: = 2", 30, 0},
        {"\"Amount\" > 1", 0, 1},
        {"Name = NULL", 13, 0},
        {"_State(\"B\") = _Finished", 0, 1},
        {"Amount ! 1", 19, 0},
        {"Amount > 1" + std::string(1484, ' '), 0, 1},
        {"Amount > 1" + std::string(1485, ' '), 16, 0},
        {"Amount > 1 and a > 2", 0, 3},
        {"Amount > 1234567", 0, 1},
        {"Amount > 12345678", 32, 0},
        {"Amount > 123456.5", 0, 1},
        {"Amount > 1234567.5", 32, 0},
        {"Amount > 1,000", 0, 1},
        {"Amount > -1", 4, 0},
        {"Amount >= 1 OR a <> 2", 0, 3},
        {"Amount != 2", 0, 1},
        {"NOT Amount = 2", 2, 0},
        // No numeric type goes with an activity state: the literal is then no number.
        {"_Finished = 1", 32, 0},
        {"Amount = NULL", 13, 0},
        {"x:Amount = 2", 25, 0},
        {"_BLOCK:Amount = 2", 32, 0},
    };
    for (const auto& c : cases) {
        std::vector<ExpressionRowBytes> rows;
        EXPECT_EQ(f.Convert(c.text, rows), c.code) << c.text.substr(0, 40);
        EXPECT_EQ(rows.size(), c.rows) << c.text.substr(0, 40);
    }
}

TEST(ConditionCompiler, RowsOfOtherwiseReturnCodeAndParenthesis) {
    Fixture f;
    std::vector<ExpressionRowBytes> rows;
    ASSERT_EQ(f.Convert(" otherwise ", rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 94u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rows[0].data() + 4), 2), "00");
    EXPECT_EQ(rows[0][7], 10);
    EXPECT_EQ(rows[0][8], '4');
    EXPECT_EQ(rows[0][9], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rows[0].data() + 10)), "OTHERWISE");
    EXPECT_EQ(rows[0][46], 0);

    ASSERT_EQ(f.Convert("_RC = 0", rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][7], 8);
    EXPECT_EQ(rows[0][8], '1');
    EXPECT_EQ(rows[0][9], 7);
    EXPECT_EQ(I32(rows[0], 10), 0);
    EXPECT_EQ(I32(rows[0], 14), f.model.FindPredefinedItem("_RC")->id);
    EXPECT_EQ(I32(rows[0], 18), -1);
    EXPECT_EQ(rows[0][46], '0');
    EXPECT_EQ(rows[0][47], 1);
    EXPECT_EQ(I32(rows[0], 48), 0);

    ASSERT_EQ(f.Convert("a MOD b", rows), 0);
    EXPECT_EQ(rows[0][7], 13);

    ASSERT_EQ(f.Convert("(Amount > 100)", rows), 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][7], 6);
    EXPECT_EQ(I32(rows[0], 14), 201);
    EXPECT_EQ(rows[0][47], 1);
    EXPECT_EQ(I32(rows[0], 48), 100);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rows[1].data() + 4), 2), "01");
    EXPECT_EQ(rows[1][7], 4);
    EXPECT_EQ(rows[1][8], '2');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rows[1].data() + 10)), "000");
    EXPECT_EQ(rows[1][46], 8);
    EXPECT_EQ(rows[1][47], 8);
    EXPECT_EQ(std::memcmp(rows[1].data() + 48, "999\0" "999\0", 8), 0);

    ASSERT_EQ(f.Convert("Amount > 100 AND \"x\" = Name", rows), 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2][7], 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rows[2].data() + 10)), "000");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rows[2].data() + 48)), "001");
}

TEST(ConditionCompiler, StateNeedsAProgramActivityJoinedToItsArgument) {
    Fixture f;
    std::vector<ExpressionRowBytes> rows;
    EXPECT_EQ(f.Convert("_State(\"B\") = _Finished", rows, "A"), 0);
    EXPECT_EQ(f.Convert("_State(\"A\") = _Finished", rows, "B"), 38);  // no connector B -> A
    EXPECT_EQ(f.Convert("_State(\"B\") = _Finished", rows, "C"), 40);  // C is no program activity
}

TEST(ConditionCompiler, TextCleanUpBeforeAConversion) {
    std::string text = "Name = 'x'\nOR Name = \"\"y\"\"";
    EXPECT_EQ(FlattenNewlines(text), 1);
    SingleToDoubleQuotes(text);
    CollapseDoubledQuotes(text);
    EXPECT_EQ(text, "Name = \"x\" OR Name = \"y\"");
    std::string plain = "a";
    EXPECT_EQ(FlattenNewlines(plain), 0);
}

// The export encloses every connector condition in one pair of parentheses; the import takes that
// pair off again, so that a condition does not gain a pair at each round trip.
TEST(ConditionCompiler, OnePairEnclosingTheWholeConditionIsTakenOff) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"(a > 1)", "a > 1"},          {"  (a > 1)  ", "a > 1"},   {"((a))", "(a)"},
                 {"(a) AND (b)", "(a) AND (b)"}, {"(\")\" = a)", "\")\" = a"}, {"(a", "(a"},
                 {"a > (1)", "a > (1)"},         {"", ""},                   {"()", ""}};
    for (const auto& c : cases) {
        std::string text = c.in;
        StripEnclosingParentheses(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(ConditionCallRewriter, BalancedCallsStayAndAnUnclosedCallLosesItsArguments) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"UPPER(Name)", "UPPER(Name)"},
        {"Amount > 1", "Amount > 1"},
        {"SUBSTR(VALUE(Code), 1, 2)", "SUBSTR(VALUE(Code), 1, 2)"},
        {"x = UPPER(Name", "x = UPPER("},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(RewriteConditionCall("A", text), 0);
        EXPECT_EQ(text, c.out) << c.in;
    }
    const auto pieces = SplitKeepingSeparators("a<>b<c", {"<", "<>"});
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[1], "<>");
    EXPECT_EQ(pieces[3], "<");
}

}  // namespace
