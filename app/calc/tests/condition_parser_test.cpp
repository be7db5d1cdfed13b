// The condition parser on the fixture's field list: result codes, and the rows it builds, one
// row per operator application with the root last. Codes and operator numbers are literals.
#include "app/calc/tests/expression_fixture.h"

#include "app/diagram/model/flow_lookups.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class ConditionParserTest : public ExpressionFixture {};

// The row lists also fix how operators group. For a / b / c row 00 is b / c and row 01 divides a
// by that result, while a - b - c starts with a - b. With AND and OR mixed, the AND row comes
// before the OR row that uses it, wherever it stands in the text.
TEST_F(ConditionParserTest, ResultCodesAndRows) {
    // With its two quotes the text has 80 characters, more than the 35 an operand holds here. It
    // is cut into 35, 35 and 10; row 00 joins the last two pieces, row 01 puts the first in front,
    // and row 02 compares.
    const std::string quoted78 = "\"" + std::string(78, 'x') + "\"";
    std::string hundredAndOne = "A";
    // 102 operands need 101 additions and so 101 rows, one more than the limit.
    for (int i = 0; i < 101; ++i) hundredAndOne += "+A";
    struct Case {
        const char* name;
        std::string text;
        int32_t result;
        std::vector<std::string> rows;  // checked when the result is 0
    };
    // A row reads as number, operator, left operand, right operand, and an operand as
    // kind/type:data. In "00 6 1/1:f0:201[-1] 0/1:5" the left side is a reference with scope 0,
    // field 201 and no subscript, and the right side the constant 5. Kind 2 names an earlier row's
    // result, as in 2/3:000, and a dash means no operand.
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
        {"AND binds before a preceding OR", "A = 1 OR B = 2 AND C = 3", 0,
         {"00 8 1/1:f0:201[-1] 0/1:1", "01 8 1/1:f0:202[-1] 0/1:2", "02 8 1/1:f0:203[-1] 0/1:3",
          "03 12 2/3:001 2/3:002", "04 11 2/3:000 2/3:003"}},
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
        // Rows are compared only for accepted texts; for a refused one the code alone is checked.
        if (c.result == 0) {
            EXPECT_EQ(describe(rows), c.rows);
        }
    }
}

// The third argument of parse selects the mode. The lower-case word gives the same operator 12 as
// AND does in the default mode, so only the spelling differs and not the rows.
TEST_F(ConditionParserTest, ImagingWorkflowModeWritesAndOrInLowerCase) {
    std::vector<RowBytes> rows;
    EXPECT_EQ(parse("A = 1 and B = 2", rows, 2), 0);
    EXPECT_EQ(describe(rows), (std::vector<std::string>{"00 8 1/1:f0:201[-1] 0/1:1", "01 8 1/1:f0:202[-1] 0/1:2",
                                                         "02 12 2/3:000 2/3:001"}));
    // Upper-case AND is part of a name there.
    EXPECT_EQ(parse("A AND B = 1", rows, 2), 1);
    // An array field needs its subscript.
    EXPECT_EQ(parse("List = 1", rows, 2), 6);
    // The missing subscript is code 6 in this mode but 31 in the default one, while a subscripted
    // array gives the same kind of row in both.
    EXPECT_EQ(parse("List[1] = 1", rows, 2), 0);
    EXPECT_EQ(describe(rows), std::vector<std::string>{"00 8 1/1:f0:209[1] 0/1:1"});
}

}  // namespace

// State conditions: which elements may ask for states, and which elements a "_State" argument may
// name. Sub-processes count as activities only when their process (element byte 273) is exported
// as an activity (process byte 628 = 2); a process record that cannot be read never does.
class StateConditionTest : public ExpressionFixture {
protected:
    // Builds on the fixture's field list. No process 999 is added, so elements 4 and 13 point to a
    // record that cannot be found, and element 14 carries process 0.
    void SetUp() override {
        ExpressionFixture::SetUp();
        addProcess(301, "Activity process", 2);
        addProcess(302, "Plain process", 0);
        addProcess(303, "Block process", 1);
        // Arguments: 1 a task, 2-4 sub-processes, 5 a task upstream of 1 only; 6 a decision.
        addStateElement(1, 1, 0, "Review");
        addStateElement(2, 4, 301, "Billing");
        addStateElement(3, 4, 302, "Archive");
        addStateElement(4, 4, 999, "Lost");
        addStateElement(5, 1, 0, "Far");
        addStateElement(6, 8, 0, "Route");
        // Current elements: 10 a task; 11-14 sub-processes (activity, block, missing process, none).
        addStateElement(10, 1, 0, "Current");
        addStateElement(11, 4, 301, "Current activity");
        addStateElement(12, 4, 303, "Current block");
        addStateElement(13, 4, 999, "Current lost");
        addStateElement(14, 4, 0, "Current none");
        // Each link lists its key, source and target. Elements 1 to 4 lead directly into 10,
        // element 5 reaches it only through 1, and 1 also leads into 11, 12 and 13. Elements 6 and
        // 14 get no shape, since they are only asked whether they are activities, which needs no
        // predecessors.
        drawDiagram({1, 2, 3, 4, 5, 10, 11, 12, 13},
                    {{20, 1, 10}, {21, 2, 10}, {22, 3, 10}, {23, 4, 10}, {24, 5, 1}, {25, 1, 11}, {26, 1, 12}, {27, 1, 13}});
    }

    // The name is padded with blanks to 235 bytes, and byte 628 is what separates the three
    // processes: 2 for an activity, 1 for a block, 0 for neither.
    static void addProcess(int32_t id, const std::string& name, uint8_t exportType) {
        std::vector<uint8_t> p(734, 0);
        bytes::store_i32(p.data(), 0, id);
        std::memset(p.data() + 141, ' ', 235);
        std::memcpy(p.data() + 141, name.data(), name.size());
        p[628] = exportType;
        ASSERT_EQ(addOrgRecord(45, p), 0);
    }

    // The same text goes into the name at byte 12 and into the 35-byte identifier at byte 515,
    // both padded with blanks, so it must not exceed 35 characters.
    static void addStateElement(int32_t key, uint8_t kind, int32_t process, const std::string& identifier) {
        std::vector<uint8_t> e(667, 0);
        bytes::store_i32(e.data(), 4, key);
        std::memset(e.data() + 12, ' ', 235);
        std::memcpy(e.data() + 12, identifier.data(), identifier.size());
        bytes::store_i32(e.data(), 273, process);
        e[350] = kind;
        std::memset(e.data() + 515, ' ', 35);
        std::memcpy(e.data() + 515, identifier.data(), identifier.size());
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
    }
};

// The two kinds of missing record give opposite answers: an element that is not found counts as an
// activity, but a sub-process whose process record is not found does not.
TEST_F(StateConditionTest, AllowedForElement) {
    const struct {
        const char* name;
        int32_t element;
        bool allowed;
    } cases[] = {
        {"task", 10, true},
        {"decision", 6, true},
        {"element not found", 77, true},
        {"sub-process exported as an activity", 11, true},
        {"sub-process exported as a block", 12, false},
        {"sub-process of a plain process", 3, false},
        {"sub-process whose process record is missing", 13, false},
        {"sub-process without a process", 14, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsActivityElement(c.element), c.allowed ? 1 : 0);
    }
}

// The element table answering with a failure: the lock of table 15 cannot be taken (every request
// on it refused), or it is taken and the element's search fails. Either way the element reads as an
// activity, here a sub-process exported as a block that reads as none when the table answers.
namespace {
// The replacement entry receives only a request and a reply, so the choice of what fails is kept
// here. The reference lets the test set it before each case.
int32_t& FailedElementOperation() {
    static int32_t operation = 0;
    return operation;
}
// Requests on other tables go on to the normal dispatcher, so the process records stay readable
// and the result can only come from the failing element table.
void FailTheElementTable(const RepoRequest& request, RepoReply& reply) {
    const int32_t failed = FailedElementOperation();
    if (request.table == 15 && (failed == 0 || request.operation == failed)) {
        // The reply is reset first, so nothing but the failure status reaches the caller.
        reply = RepoReply{};
        reply.status = 14;
        return;
    }
    DispatchRepoRequest(request, reply);
}
}  // namespace

TEST_F(StateConditionTest, AnElementTableThatCannotBeLockedOrRead_CountsTheElementAsAnActivity) {
    // Element 12 is a block and reads as 0 while the table answers, so the 1 expected below can
    // only come from the failure.
    ASSERT_EQ(IsActivityElement(12), 0);
    const struct {
        const char* name;
        int32_t operation;  // the request on table 15 that fails; 0 every request
    } cases[] = {{"the lock refused", 0}, {"the search refused", 301}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FailedElementOperation() = c.operation;
        SetRepoServerEntry(FailTheElementTable);
        // EXPECT and not ASSERT: a fatal failure would leave the test with the failing entry still
        // installed, and later tests would run against it.
        EXPECT_EQ(IsActivityElement(12), 1);
        SetRepoServerEntry(nullptr);
    }
    // Shows that passing nullptr brought the normal entry back and that the failed answers were
    // not remembered.
    EXPECT_EQ(IsActivityElement(12), 0);
}

// Code 38 refuses the argument, which must name an activity directly before the current element;
// code 40 refuses the current element itself. Review leads straight into 12 and 13, so the
// argument would be valid there and the 40 comes from their own processes. Far is two steps from
// 10 and gets 38.
TEST_F(StateConditionTest, StateArguments) {
    const struct {
        const char* name;
        int32_t current;
        std::string text;
        int32_t result;
    } cases[] = {
        {"preceding task", 10, "_State(\"Review\") = _Finished", 0},
        {"preceding sub-process exported as an activity", 10, "_State(\"Billing\") = _Finished", 0},
        {"preceding sub-process of a plain process", 10, "_State(\"Archive\") = _Finished", 38},
        {"preceding sub-process whose process record is missing", 10, "_State(\"Lost\") = _Finished", 38},
        {"task further upstream", 10, "_State(\"Far\") = _Finished", 38},
        {"unknown identifier", 10, "_State(\"Nobody\") = _Finished", 38},
        {"in a sub-process exported as an activity", 11, "_State(\"Review\") = _Finished", 0},
        {"in a sub-process exported as a block", 12, "_State(\"Review\") = _Finished", 40},
        {"in a sub-process whose process record is missing", 13, "_State(\"Review\") = _Finished", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RowBytes> rows;
        // The last argument makes c.current the element that owns the condition, and its
        // connectors decide which elements precede it.
        EXPECT_EQ(parse(c.text, rows, 0, c.current), c.result);
    }
}
