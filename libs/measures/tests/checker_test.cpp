// The expression checker over a fixed metric list (a, b, c INT; x, y BOOL; s CHAR) in category 0,
// with value texts judged by a small stand-in: whole numbers for the whole-number types, numbers
// with one point for FLOAT.
#include "libs/measures/checker_services.h"
#include "libs/measures/expression_checker.h"
#include "platform/win32/bytes.h"
#include "platform/win32/strings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace measures;

int32_t StandInParse(int32_t type, const char* text) {
    const std::string t(text);
    if (t.empty()) return 1;
    size_t digits = 0, points = 0;
    for (char c : t) {
        if (std::isdigit(static_cast<unsigned char>(c))) ++digits;
        else if (c == '.') ++points;
        else return 1;
    }
    // A lone "." has a point but no digit and is refused here, before the types are told apart.
    if (digits == 0) return 1;
    if (type == 1 || type == 9) return points == 0 ? 0 : 1;
    // One point may stand anywhere, so "5." and ".5" both pass, while "1.2.3" does not.
    if (type == 2 || type == 8) return points <= 1 ? 0 : 1;
    return 1;
}
int32_t StandInProcess() { return 7; }
int32_t StandInElement(const char*, const char*, int32_t* element, int32_t* task) {
    *element = 0;
    *task = 0;
    // Reports success with both numbers at 0, so an element lookup through this service does not
    // fail.
    return 0;
}
std::string StandInQualifier(int32_t, int32_t, int32_t, const char*) { return ""; }
// The initialisers are positional and must keep the order of the members of CheckerServices. The
// object has static lifetime because the checker is handed its address.
const CheckerServices kStandIn{StandInParse, StandInProcess, StandInElement, StandInQualifier};

// Each test gets a fresh fixture, so keys, nodes and results do not carry over from one test to
// another.
class Checker : public ::testing::Test {
protected:
    void SetUp() override {
        SetCheckerServices(&kStandIn);
        const struct {
            const char* name;
            uint8_t type;
        } metrics[] = {{"a", 1}, {"b", 1}, {"c", 1}, {"x", 3}, {"y", 3}, {"s", 0}};
        // Keys follow the order of the table, from 1 for "a" to 6 for "s".
        int32_t key = 1;
        for (const auto& m : metrics) {
            // An entry has the key in bytes 0 to 3, the type in byte 4 and the name from byte 9,
            // padded with blanks to 35 characters. Byte 44 stays 0 and ends the name.
            uint8_t entry[45] = {};
            bytes::store_i32(entry, 0, key++);
            entry[4] = m.type;
            std::memset(entry + 9, ' ', 35);
            std::memcpy(entry + 9, m.name, std::strlen(m.name));
            list_.insert(list_.end(), entry, entry + 45);
        }
    }
    void TearDown() override { SetCheckerServices(nullptr); }

    // Parses one text and keeps everything the parser produced. The category defaults to 0 and
    // matters for which functions may be called.
    int32_t Check(const std::string& text, int32_t category = 0) {
        ParseRequest r;
        r.metrics = list_.data();
        // Must equal the number of metrics built in SetUp, since the list is passed as bare bytes
        // without a length.
        r.metricCount = 6;
        r.text = text;
        r.category = category;
        code_ = ParseEquationText(nodes_, count_, r);
        // The result type comes back inside the request, so it is copied out before the request
        // goes out of scope.
        type_ = r.resultType;
        return code_;
    }
    // Nodes lie back to back, 182 bytes each, so Node(1) starts at byte 182. The index is not
    // checked; tests compare count_ first.
    const uint8_t* Node(int32_t i) const { return nodes_.data() + static_cast<size_t>(i) * 182; }
    // The operand of a node as text: a reference by its number, else the stored text.
    static std::string OperandName(const uint8_t* operand) {
        // Kind 2 refers to another node, whose number is at offset 6, so a reference to the first
        // node reads "#0". Other kinds carry a terminated text from offset 14.
        if (operand[0] == 2) return "#" + std::to_string(bytes::load_i32(operand, 6));
        std::string text(reinterpret_cast<const char*>(operand + 14));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    std::vector<uint8_t> list_;
    NodeBlock nodes_;
    int32_t count_ = 0;
    int32_t code_ = -1;
    int32_t type_ = -1;
};

// Several rows differ by one detail that changes the code. "If(x,, 2)" gives 22, but a blank
// between the commas gives 23; "ACT_COST>5" passes while "act_cost" gives 32; and "Max (1, 2)" may
// have a blank before its parenthesis, though "Abs + 1" gives 24 for the missing call.
TEST_F(Checker, CodesOfFaultyAndCorrectTexts) {
    const struct {
        const char* text;
        int32_t code;
    } cases[] = {
        {"", 37},          {"-5", 2},          {"(-5)", 5},         {"a + )", 4},       {"()", 5},
        {"(a", 9},         {"a +", 10},        {"a)", 11},          {"a (b)", 7},       {"a ! b", 19},
        {"s = 5", 32},     {"Sum(1)", 32},     {"Maxim(1, 2)", 32}, {"Abs(1, 2)", 20},  {"If(x,, 2)", 22},
        {"If(x, 1)", 23},  {"Abs(1", 23},      {"Abs+1", 24},       {"Abs + 1", 24},    {"10:30", 30},
        {"a >", 10},       {"a AND", 10},      {"a !", 10},         {"a !(b)", 19},     {"xand y", 32},
        {"a + b", 0},      {"x AND y", 0},     {"s = \"5\"", 0},    {"Max (1, 2)", 0},  {"If(x, , 2)", 23},
        {"If(x, 1, )", 23}, {"Abs(1, )", 0},   {"StrToInt(5)", 21}, {"a + x", 13},      {"a.", 26},
        {"a..b", 27},      {"act_cost", 32},   {"ACT_COST>5", 0},   {" ACT_COST  >  5 ", 0},
        {"\"a:b\"", 30},   {"Role(\"a,b\")", 32}, {"Role(\"a b\")", 0}, {"Approve_01:ACT_COST > 5", 0},
        {"Approve_01:PROC_COST", 30},   {"a = 1 OR x", 0},  {"a <> b", 0},       {"a != b", 0},      {"a >= b", 0},
    };
    // The text is added to the failure message because all rows share this one line.
    for (const auto& c : cases) EXPECT_EQ(Check(c.text), c.code) << '"' << c.text << '"';
}

TEST_F(Checker, LengthLimitIsCheckedFirst) {
    // The length grows by two from 1, so the loop stops at 495. Cutting to 494 leaves a "+" at the
    // end, which becomes a blank to keep the expression complete.
    std::string text = "a";
    while (text.size() < 494) text += "+a";
    text.resize(494);
    if (text.back() == '+') text.back() = ' ';
    EXPECT_EQ(Check(text), 0);
    // One more character makes 495, the first length refused.
    EXPECT_EQ(Check(text + "a"), 16);
    // A leading minus alone gives code 2, as "-5" shows, so 16 here proves that the length is
    // tested before the content.
    EXPECT_EQ(Check(std::string(495, '-')), 16);
}

// Nodes are stored in the order they are built, the inner operation first, and the last node is
// the root. In "a-b-c" node 0 is a|1|b and node 1 is #0|1|c, where the operator numbers are 0 for
// +, 1 for -, 2 for *, 3 for / and 6 for >.
TEST_F(Checker, GroupingOfOperators) {
    const struct {
        const char* text;
        const char* root;   // left op right of the last node
        const char* inner;  // of the first node
    } cases[] = {
        {"a-b-c", "#0|1|c", "a|1|b"},  // (a - b) - c
        {"a/b/c", "a|3|#0", "b|3|c"},  // a / (b / c)
        {"a+b*c", "a|0|#0", "b|2|c"},  // a + (b * c)
        {"a*b*c", "a|2|#0", "b|2|c"},
        {"a-b+c", "#0|0|c", "a|1|b"},  // (a - b) + c
        {"a+b-c", "a|0|#0", "b|1|c"},  // a + (b - c)
        {"a*b-c", "#0|1|c", "a|2|b"},  // (a * b) - c
        {"a/b*c", "#0|2|c", "a|3|b"},  // (a / b) * c
        {"a+b>c", "#0|6|c", "a|0|b"},  // (a + b) > c
        {"a>b+c", "a|6|#0", "b|0|c"},  // a > (b + c)
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Check(c.text), 0) << c.text;
        // Two operators must give exactly two nodes, and the reads of Node(1) below depend on it.
        ASSERT_EQ(count_, 2) << c.text;
        auto describe = [&](const uint8_t* n) {
            // Within a node the left operand starts at byte 9, the operator is byte 8 and the
            // right operand starts at byte 59.
            return OperandName(n + 9) + "|" + std::to_string(n[8]) + "|" + OperandName(n + 59);
        };
        EXPECT_EQ(describe(Node(1)), c.root) << c.text;
        EXPECT_EQ(describe(Node(0)), c.inner) << c.text;
    }
}

// The rows of the logical operators: AND binds more tightly than OR, and a chain of ANDs is built
// from the left. Each row as left|operator|right, first row first.
TEST_F(Checker, GroupingOfLogicalOperators) {
    // Operator 11 is OR and 12 is AND. In "x OR y AND x AND y" row 0 is y AND x, row 1 joins #0
    // with y, and row 2 is the OR of x with #1.
    const struct {
        const char* text;
        std::vector<std::string> rows;
    } cases[] = {
        {"x AND y AND x", {"x|12|y", "#0|12|x"}},
        {"x AND y AND x AND y", {"x|12|y", "#0|12|x", "#1|12|y"}},
        {"x OR y AND x", {"y|12|x", "x|11|#0"}},
        {"x AND y OR x", {"x|12|y", "#0|11|x"}},
        {"x OR y OR x", {"x|11|y", "#0|11|x"}},
        {"x OR y AND x AND y", {"y|12|x", "#0|12|y", "x|11|#1"}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Check(c.text), 0) << c.text;
        std::vector<std::string> rows;
        for (int32_t i = 0; i < count_; ++i) {
            const uint8_t* n = Node(i);
            rows.push_back(OperandName(n + 9) + "|" + std::to_string(n[8]) + "|" + OperandName(n + 59));
        }
        EXPECT_EQ(rows, c.rows) << c.text;
        // Type 3 is the BOOL of x and y.
        EXPECT_EQ(type_, 3) << c.text;
    }
}

TEST_F(Checker, SingleOperandsAndParentheses) {
    ASSERT_EQ(Check("5"), 0);
    ASSERT_EQ(count_, 1);
    // 0xFF in the operator byte marks a node that holds a lone operand.
    EXPECT_EQ(Node(0)[8], 0xFF);
    EXPECT_EQ(Node(0)[9], 0);  // no left operand
    EXPECT_EQ(Node(0)[59], 0);  // a constant
    EXPECT_EQ(Node(0)[60], 1);  // INT
    EXPECT_EQ(bytes::load_i32(Node(0), 59 + 6), 5);
    EXPECT_EQ(type_, 1);

    ASSERT_EQ(Check("(5)"), 0);
    ASSERT_EQ(count_, 1);
    // Parentheses around one operand take an operator number of their own, 4, so the node still
    // needs something on the right.
    EXPECT_EQ(Node(0)[8], 4);
    EXPECT_EQ(Node(0)[59], 8);  // the dummy right operand
    EXPECT_STREQ(reinterpret_cast<const char*>(Node(0) + 59 + 14), "999");
}

TEST_F(Checker, LogicalWordsAndSymbolsBuildOneOperator) {
    for (const char* text : {"x and y", "x AND y", "x & y"}) {
        ASSERT_EQ(Check(text), 0) << text;
        ASSERT_EQ(count_, 1);
        EXPECT_EQ(Node(0)[8], 12) << text;
        EXPECT_EQ(type_, 3);
    }
    ASSERT_EQ(Check("x or y"), 0);
    EXPECT_EQ(Node(0)[8], 11);
}

// The decimal constant must be typed FLOAT although it follows an INT operand in an outer
// operation.
TEST_F(Checker, NumberTypesFollowTheOperatorBefore) {
    ASSERT_EQ(Check("1 + (2.5 * a)"), 0);
    bool sawFloat = false;
    for (int32_t i = 0; i < count_; ++i) {
        // Both operand positions are searched, so the test does not depend on which node or side
        // the constant lands in.
        for (int side : {9, 59}) {
            const uint8_t* o = Node(i) + side;
            if (o[0] == 0 && std::string(reinterpret_cast<const char*>(o + 14)) == "2.5") {
                EXPECT_EQ(o[1], 2);
                sawFloat = true;
            }
        }
    }
    // Without this flag the test would pass even if the constant were in no node at all.
    EXPECT_TRUE(sawFloat);
    // INT and FLOAT operands together give FLOAT, type 2.
    EXPECT_EQ(type_, 2);
}

TEST_F(Checker, FunctionCallsTakeTheirResultRule) {
    ASSERT_EQ(Check("If(x, 1, 2)"), 0);
    EXPECT_EQ(type_, 1);
    // The call's own node comes first, then the nodes of its three arguments at levels 1 to 3.
    ASSERT_EQ(count_, 4);
    // Kind 4 marks a function call. Its operand holds the function number at offset 2 and the
    // levels of the three arguments at offsets 6, 10 and 12, the first as four bytes and the
    // others as two.
    EXPECT_EQ(Node(0)[59], 4);
    EXPECT_EQ(bytes::load_i32(Node(0), 59 + 2), 2);  // function If
    EXPECT_EQ(bytes::load_i32(Node(0), 59 + 6), 1);
    EXPECT_EQ(bytes::load_i16(Node(0), 59 + 10), 2);
    EXPECT_EQ(bytes::load_i16(Node(0), 59 + 12), 3);
    // Each argument node repeats its level at byte 109, just after the right operand, which ties
    // it to the call.
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(bytes::load_i16(Node(i), 109), i);
    // Role is no function of category 1 ("Process"); a negative category calls nothing.
    EXPECT_EQ(Check("Role(s)", 1), 32);
    // The same text passes in category 3, so the refusal before it comes from the category and not
    // from the wording.
    EXPECT_EQ(Check("Role(s)", 3), 0);
    EXPECT_EQ(Check("Abs(a)", -1), 32);
}

// A stored text holds at most 35 characters, so 40 become a piece of 35 and one of 5, joined by
// operator 10 in a single node.
TEST_F(Checker, LongQuotedTextsAreChunked) {
    const std::string forty(40, 'q');
    ASSERT_EQ(Check("\"" + forty + "\""), 0);
    ASSERT_EQ(count_, 1);
    EXPECT_EQ(Node(0)[8], 10);  // the joiner
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Node(0) + 9 + 14)), std::string(35, 'q'));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Node(0) + 59 + 14)), std::string(5, 'q'));
}

// Reserved words are matched in capitals: "OR" gives 15 but "or" is accepted. A leading digit
// gives 13 and a character outside the rule 14, while the byte 0x80 passes.
TEST(MeasureNames, RuleCodes) {
    const struct {
        const char* name;
        int32_t code;
    } cases[] = {{"1ab", 13}, {"a b", 14}, {"OR", 15}, {"DIV", 15}, {"or", 0}, {"Cost_2", 0},
                 {"a-b", 14}, {"a{", 14},  {"\x80x", 0}, {"VALUE", 15}, {"AND", 15}};
    for (const auto& c : cases) EXPECT_EQ(IsValidMeasureName(c.name), c.code) << c.name;
}

// Three double-byte characters and a plain "z" take 7 bytes and fold to 4.
TEST(MeasureNames, FullWidthFormsFoldInADoubleByteCodePage) {
    SetActiveCodePage(932);
    // Full-width "A", "1" and the ideographic space in Shift-JIS.
    char text[16] = "\x82\x60\x82\x50\x81\x40z";
    FoldFullWidthText(text, sizeof text);
    // The code page is put back before the comparison, so later tests do not run under 932.
    SetActiveCodePage(1252);
    EXPECT_STREQ(text, "A1 z");
}

}  // namespace
