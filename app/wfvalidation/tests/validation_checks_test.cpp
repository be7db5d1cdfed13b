// The checks of the workflow validation over small fixture processes: names, units without a
// manager, long names, task connections, upstream tests, initial values, Prexil servers, the empty
// application, "OTHERWISE" in end conditions and global containers along the sub-process hierarchy.
// Offsets and codes are literals.
#include "validation_fixture.h"

#include "app/diagram/model/upstream_walks.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "app/wfvalidation/check_support.h"
#include "app/wfvalidation/validation_checks.h"
#include "app/wfvalidation/validation_findings.h"

#include <string>
#include <vector>

namespace {

// The object texts in the order of the findings, so that one comparison covers number, order and
// content.
std::vector<std::string> Texts(const FindingList& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.count(); ++i) out.push_back(list.objectText(i));
    return out;
}

class ValidationChecksTest : public ValidationFixture {};

// The first 27 characters of both long names end at "Customer Order Handling Par", so they collide
// although "One" and "Two" differ. Only elements of kind 1 are reported; one of kind 8 can cause a
// collision but is not listed itself. Names that are equal in full are no near duplicates and give
// nothing.
TEST_F(ValidationChecksTest, TaskNames_NearDuplicatesInTheFirst27Characters) {
    struct Case {
        uint8_t secondKind;
        const char* second;
        std::vector<std::string> reported;
    } const cases[] = {
        {8, "Customer Order Handling Part Two", {"Customer Order Handling Part One"}},
        {1, "Customer Order Handling Part Two", {"Customer Order Handling Part One", "Customer Order Handling Part Two"}},
        {8, "Customer Order Handling Part One", {}},
        {1, "Invoice Run", {}},
    };
    // Moves on by two for each case, which keeps both the record keys and the process names apart:
    // "Case1", "Case3" and so on.
    int32_t key = 1;
    for (const Case& c : cases) {
        // Each case in a process of its own.
        ASSERT_NE(newProcess("Case" + std::to_string(key)), 0);
        addElementRecord(elementRecord(key, 1, "Customer Order Handling Part One", "03"));
        addElementRecord(elementRecord(key + 1, c.secondKind, c.second, "04"));
        key += 2;
        FindingList list;
        EXPECT_EQ(CheckTaskAndProcessNames(list), static_cast<int32_t>(c.reported.size())) << c.second;
        EXPECT_EQ(Texts(list), c.reported) << c.second;
        if (list.count() > 0) {
            EXPECT_EQ(list.kind(0), 1);
            // The message carries the number of the reported task, "03" for the first one, not
            // that of the element it collides with.
            EXPECT_EQ(list.message(0), "03");
        }
    }
}

TEST_F(ValidationChecksTest, CheckExportName_AlreadyReportedReplacedCharactersAndHead) {
    FindingList list;
    // The list already holds one name. An equal name gives -1, so the full comparison must come
    // before the one over 27 characters, which would match as well and give 1.
    list.append(1, 1, "Customer Order Handling Part One");
    struct Case {
        const char* name;
        int32_t result;
    } const cases[] = {
        {"Customer Order Handling Part One", -1},  // equal over 35 bytes
        {"Customer Order Handling Part Two", 1},   // equal over the first 27 only
        {"Billing", 0},
        {"Billing/Refunds", 1},                    // a replaced character
        {"Billing Refunds", 0},                    // a blank alone does not count
    };
    for (const Case& c : cases) EXPECT_EQ(CheckExportName(list.count(), list, c.name), c.result) << c.name;
}

// Sales has no manager and is reported, while Finance has manager 7. Audit has none either, but
// its kind is 2 and not 0, so it does not count as a unit.
TEST_F(ValidationChecksTest, UnitsWithoutManager_UnitsOnly) {
    struct Unit {
        int32_t key;
        const char* name;
        uint8_t kind;
        int32_t manager;
    } const units[] = {{1, "Sales", 0, 0}, {2, "Finance", 0, 7}, {3, "Audit", 2, 0}};
    for (const Unit& u : units) {
        std::vector<uint8_t> r = orgRecord(85, u.key, u.name);
        PutByte(r, 56, u.kind);
        PutInt(r, 62, u.manager);
        addOrg(2, r);
    }
    FindingList list;
    EXPECT_EQ(CheckUnitsWithoutManager(list), 1);
    EXPECT_EQ(Texts(list), std::vector<std::string>{"Sales"});
    EXPECT_EQ(list.objectKey(0), 1);
}

// The limit is 32 characters, which the third text of the finding repeats. The 33 of the first
// name are one too many; the role with exactly 32 passes. Kind 3 is reported as "Application".
TEST_F(ValidationChecksTest, LongNames_33CharactersBlankPadded) {
    const std::string name33 = "Accounts Receivable Reconciliator";  // 33 characters
    // Guards the literal itself: with one letter fewer the name would be within the limit and the
    // test would prove nothing.
    ASSERT_EQ(name33.size(), 33u);
    struct Res {
        int32_t key;
        std::string name;
        uint8_t kind;
    } const resources[] = {{1, name33, 3}, {2, "Short Application", 3}, {3, "Role Of Exactly Thirty Two Chars", 2}};
    for (const Res& r : resources) {
        std::vector<uint8_t> image = orgRecord(218, r.key, r.name);
        PutByte(image, 40, r.kind);
        addOrg(3, image);
    }
    FindingList list;
    EXPECT_EQ(CheckLongNames(list), 1);
    EXPECT_EQ(list.objectText(0), name33);
    EXPECT_EQ(list.message(0), "Application");
    EXPECT_EQ(list.thirdText(0), "32");
}

// Tasks 1 (left 100) and 2 (left 500) and a decision 5 between them.
class ConnectionTest : public ValidationFixture {
protected:
    // Adds the records only. Where the tasks stand and how they are connected comes from the draw
    // call of each test, whose shapes refer to these keys.
    void tasks(int32_t secondLeft) {
        addElementRecord(elementRecord(1, 1, "Receive Order", "01"));
        addElementRecord(elementRecord(2, 1, "Ship Order", "02"));
        addElementRecord(elementRecord(5, 8, "Credit OK", "05"));
        second_ = secondLeft;
    }
    int32_t second_ = 500;
};

// One connector leads from task 1 to the decision and two lead on from there to task 2, with
// different conditions on 12 and 13. That makes two paths but a single finding, since the pair of
// tasks is reported and not each path.
TEST_F(ConnectionTest, TwoPathsThroughDifferentConditions_Reported) {
    tasks(500);
    // Connectors are given by their start and end points, which must lie on the edges of the
    // shapes: 160 is the right edge of task 1 and 300 the left edge of the decision.
    draw({{7, 160, 120, 300, 120, 11}, {7, 360, 110, 500, 110, 12}, {7, 360, 130, 500, 130, 13}},
         {{1, 100, 100, 160, 140, 1}, {8, 300, 100, 360, 140, 5}, {1, 500, 100, 560, 140, 2}});
    addLink(11, 0, 0);
    addLink(12, 1, 1);
    addLink(13, 1, 2);
    EXPECT_EQ(CountConditionPaths(1, 2), 2);
    EXPECT_EQ(FindRepeatedTaskConnection(), 2);
    FindingList list;
    EXPECT_EQ(CheckTaskConnections(list), 1);
    // Each task appears as its name, an underscore and its number, such as "Receive Order" with
    // "01".
    EXPECT_EQ(list.message(0), "Receive Order_01 is connected more than once to Ship Order_02 through different conditions");
}

// A single path counts as 0, not as 1. The stacked pair has two connectors with different
// conditions, yet also gives 0 because both tasks have their left edge at 100.
TEST_F(ConnectionTest, LinearPathAndSameLeftEdge_NeverReported) {
    tasks(500);
    draw({{7, 160, 120, 300, 120, 11}, {7, 360, 120, 500, 120, 12}},
         {{1, 100, 100, 160, 140, 1}, {8, 300, 100, 360, 140, 5}, {1, 500, 100, 560, 140, 2}});
    addLink(11, 0, 0);
    addLink(12, 1, 1);
    EXPECT_EQ(CountConditionPaths(1, 2), 0);
    // Same left edge: a second pair drawn one above the other with two conditioned connectors.
    ASSERT_NE(newProcess("Stacked"), 0);
    addElementRecord(elementRecord(1, 1, "Receive Order", "01"));
    addElementRecord(elementRecord(2, 1, "Ship Order", "02"));
    draw({{7, 130, 140, 130, 300, 11}, {7, 140, 140, 140, 300, 12}},
         {{1, 100, 100, 160, 140, 1}, {1, 100, 300, 160, 340, 2}});
    addLink(11, 1, 1);
    addLink(12, 1, 2);
    EXPECT_EQ(CountConditionPaths(1, 2), 0);
    FindingList list;
    EXPECT_EQ(CheckTaskConnections(list), 0);
}

TEST_F(ConnectionTest, UpstreamTests_LoopEndsAndEightyIncomingConnectors) {
    // A (key 1) and B (key 2) feed each other; C (key 3) stands apart.
    const auto at = draw({{7, 160, 110, 300, 110, 0}, {7, 330, 135, 130, 135, 0}},
                         {{1, 100, 100, 160, 140, 1}, {1, 300, 100, 360, 140, 2}, {1, 600, 100, 660, 140, 3}});
    // draw returns the places of the connectors first and then those of the shapes. With two
    // connectors the three tasks start at index 2.
    const int32_t a = at[2], b = at[3], c = at[4];
    // A and B form a loop that C is not part of, so the search has to notice places it has already
    // visited; otherwise it would go round without an end.
    EXPECT_EQ(IsUpstreamElement(a, c), 0);
    EXPECT_EQ(IsUpstreamElement(a, b), 1);
    EXPECT_EQ(SearchPrecedingActivity(a, c, 1), 0);
    // This call takes record keys and a kind, while the ones above take places in the drawing.
    EXPECT_EQ(IsActivityUpstreamOf(1, 1, 3), 0);

    // 80 connectors into one shape, the source only on the last.
    ASSERT_NE(newProcess("Imported"), 0);
    std::vector<DrawnShape> connectors;
    // These 79 connectors start at (10, 900), where no shape lies, and end on the left edge of the
    // second task.
    for (int i = 0; i < 79; ++i) connectors.push_back({7, 10, 900, 400, 120, 0});
    connectors.push_back({7, 160, 120, 400, 120, 0});
    const auto fan = draw(connectors, {{1, 100, 100, 160, 140, 1}, {1, 400, 100, 460, 140, 2}});
    // The 80 connectors take the places 0 to 79, so the first task is at 80 and the second at 81.
    // The source is found only if the last incoming connector is looked at too.
    EXPECT_EQ(IncomingConnectorsOf(fan[81]).size(), 80u);
    EXPECT_EQ(IsUpstreamElement(fan[81], fan[80]), 1);
}

TEST_F(ConnectionTest, PrecedingActivity_DirectlyBeforeOrTwoStepsBack) {
    // Tasks 1 -> 2 -> 3 in a row.
    draw({{7, 160, 120, 300, 120, 0}, {7, 360, 120, 500, 120, 0}},
         {{1, 100, 100, 160, 140, 1}, {1, 300, 100, 360, 140, 2}, {1, 500, 100, 560, 140, 3}});
    // Task 1 is two steps before task 3, so it does not count as preceding it, though the call
    // after the loop finds it upstream. Object 9 does not exist and gives 0.
    struct Case {
        int32_t object, objectKind, activity, result;
    } const cases[] = {{3, 1, 2, 1}, {3, 1, 1, 0}, {2, 1, 1, 1}, {1, 1, 3, 0}, {9, 1, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPrecedingActivity(c.object, c.objectKind, c.activity), c.result) << c.object << " " << c.activity;
    EXPECT_EQ(IsActivityUpstreamOf(3, 1, 1), 1);
}

// The end condition of task 3 may ask for the state of task 2, which stands directly before it.
// ACT1 is two steps back and NOSUCH names no activity, so each of them gives one finding.
TEST_F(ConnectionTest, StateOfTheActivityDirectlyBeforeOrTwoStepsBack) {
    // Tasks 1 -> 2 -> 3 with engine activity names; task 3's end condition asks for a state.
    struct Case {
        const char* text;
        int32_t findings;
    } const cases[] = {{"_State(\"ACT2\")", 0}, {"_State(\"ACT1\")", 1}, {"_State(\"NOSUCH\")", 1}};
    // A number of its own for each case, 10 to 12, keeps the condition rows and the process names
    // apart.
    int32_t expression = 10;
    for (const Case& c : cases) {
        ASSERT_NE(newProcess("State" + std::to_string(expression)), 0);
        draw({{7, 160, 120, 300, 120, 0}, {7, 360, 120, 500, 120, 0}},
             {{1, 100, 100, 160, 140, 1}, {1, 300, 100, 360, 140, 2}, {1, 500, 100, 560, 140, 3}});
        for (int32_t key = 1; key <= 3; ++key) {
            std::vector<uint8_t> t = elementRecord(key, 1, "Step " + std::to_string(key));
            PutText(t, 515, "ACT" + std::to_string(key), 35);
            PutInt(t, 404, 50);
            // Offset 400 links a task to its end condition by the expression number. Only task 3
            // gets one, so a finding can come only from there.
            if (key == 3) PutInt(t, 400, expression);
            addElementRecord(t);
        }
        // An expression row has its number at 0 and the text of the condition at 10.
        std::vector<uint8_t> row(94, 0);
        PutInt(row, 0, expression);
        PutText(row, 4, "00");
        PutByte(row, 7, 10);
        PutByte(row, 8, '4');
        PutText(row, 10, c.text);
        {
            // The lock lives only in this block and is released before CheckExpressions runs.
            RepoTableLock lock(69, 0);
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 69, 1, 0, row.data()).status, 0);
        }
        ++expression;
        FindingList list;
        EXPECT_EQ(CheckExpressions(list), c.findings) << c.text;
        if (c.findings == 1) {
            EXPECT_EQ(list.kind(0), 1);
            // rfind with start 0 tests whether the message begins with this text.
            EXPECT_EQ(list.message(0).rfind("The _State Activity ", 0), 0u) << list.message(0);
            // The name in the condition starts at character 8, behind _State(" with its 8
            // characters. Four characters are compared: "ACT1" in the second case and "NOSU" of
            // "NOSUCH" in the third.
            EXPECT_NE(list.message(0).find(std::string(c.text).substr(8, 4)), std::string::npos) << list.message(0);
        }
    }
}

class ContainerTest : public ValidationFixture {
protected:
    // Writes a field definition to table 58, with the type at 40 and the array size at 113. Size 0
    // stands for a field that is no array.
    static void field(int32_t key, const std::string& name, uint8_t type, int32_t arraySize = 0) {
        std::vector<uint8_t> f = orgRecord(348, key, name);
        PutByte(f, 40, type);
        PutInt(f, 113, arraySize);
        ASSERT_EQ(addOrgRecord(58, f), 0);
    }
    // Makes a field part of a structure: the row in table 59 holds the structure key at 4 and the
    // field key at 8.
    static void member(int32_t key, int32_t structure, int32_t fieldKey, int32_t arraySize) {
        std::vector<uint8_t> m(222, 0);
        PutInt(m, 0, key);
        PutInt(m, 4, structure);
        PutInt(m, 8, fieldKey);
        PutInt(m, 57, arraySize);
        ASSERT_EQ(addOrgRecord(59, m), 0);
    }
    // Reads the whole process record, changes the container key at 448 and writes it back, so the
    // other values of the open process are kept.
    void inputContainer(int32_t structure) {
        std::vector<uint8_t> record(734, 0);
        ASSERT_EQ(ReadOpenProcessRecord(processId_, record.data()), 0);
        PutInt(record, 448, structure);
        ASSERT_EQ(WriteOpenProcessRecord(processId_, record.data()), 0);
    }
    static void initialValue(int32_t key, int32_t group, int32_t fieldKey, int32_t index) {
        std::vector<uint8_t> r(80, 0);
        PutInt(r, 0, key);
        PutInt(r, 4, group);
        PutInt(r, 8, 1);
        PutInt(r, 12, fieldKey);
        PutInt(r, 53, index);
        PutByte(r, 57, 0);
        addProcessRecord(97, r);
    }
};

// A decision's or a choice's condition names fields without a prefix from the output containers of
// the branches it leads to: a field outside them is reported; without a branch that has a container
// nothing is known and nothing is reported.
TEST_F(ContainerTest, UnprefixedFieldsOfDecisionsAndChoices_CheckedAgainstTheirBranchesContainers) {
    field(1, "Amount", 1);
    field(2, "Colour", 1);
    field(100, "Order", 9);
    member(1, 100, 1, 0);  // Order holds Amount, not Colour
    // The ASSERT in here leaves only the lambda and needs it to return nothing; the test itself
    // would go on.
    auto condition = [&](int32_t key, const std::string& text) {
        std::vector<uint8_t> row(94, 0);
        PutInt(row, 0, key);
        PutText(row, 4, "00");
        PutByte(row, 7, 10);
        PutByte(row, 8, '4');
        PutText(row, 10, text);
        RepoTableLock lock(69, 0);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 69, 1, 0, row.data()).status, 0);
    };
    // A link names its two elements by key, the source at 12 and the target at 20. Decision 5
    // reaches its branch through this row alone, as the test draws nothing.
    auto link = [](int32_t key, int32_t from, int32_t to) {
        std::vector<uint8_t> l(137, 0);
        PutInt(l, 0, key);
        PutInt(l, 12, from);
        PutInt(l, 20, to);
        addProcessRecord(17, l);
    };
    auto element = [](int32_t key, uint8_t kind, const std::string& name, int32_t output, int32_t conditionKey) {
        std::vector<uint8_t> e = elementRecord(key, kind, name);
        PutInt(e, 404, output);
        PutInt(e, 396, conditionKey);
        addElementRecord(e);
    };
    condition(20, "Colour > 5");
    condition(21, "Amount = 1");
    condition(22, "Colour < 2");
    element(5, 8, "Approve", 0, 20);   // decision -> choice "Yes" (Order): Colour is outside
    element(6, 12, "Yes", 100, 21);    // choice -> task "Ship" (Order): Amount is inside
    element(7, 1, "Ship", 100, 0);
    element(8, 8, "Unlinked", 0, 22);  // no branch: unchecked
    link(30, 5, 6);
    link(31, 6, 7);
    FindingList list;
    // Only "Colour > 5" is reported: decision 5 leads to choice 6, whose container 100 holds
    // Amount. The condition of choice 6 names Amount and passes, and decision 8 has no link to
    // follow.
    EXPECT_EQ(CheckExpressions(list), 1);
    ASSERT_EQ(list.count(), 1);
    // 8 is the kind of the decision, so the finding belongs to element 5 and not to choice 6,
    // which has kind 12.
    EXPECT_EQ(list.kind(0), 8);
    EXPECT_EQ(list.message(0), "Colour field is not a member of def output container ");
}

// Indexes count from 0, so an array of 5 ends at 4. Index 5 is reported and index 4 passes; the
// second value is reported because its field is not in container 10.
TEST_F(ContainerTest, InitialValues_IndexAtTheArraySizeAndFieldOutsideTheContainer) {
    field(10, "OrderData", 4);
    field(1, "Lines", 0, 5);
    field(2, "Stray", 0);
    member(1, 10, 1, 5);
    inputContainer(10);
    initialValue(1, 1, 1, 5);
    initialValue(2, 2, 2, -1);
    initialValue(3, 3, 1, 4);
    FindingList list;
    EXPECT_EQ(CheckInitialValues(list), 2);
    EXPECT_EQ(list.message(0), "The field Lines array's index is 5 while array size is 5");
    EXPECT_EQ(list.objectText(0), "Source");
    EXPECT_EQ(list.message(1), "Field Stray is not a member of OrderData");
    EXPECT_EQ(list.objectText(1), "Source");
}

// Index values name fields of the global container; a field of a structure (category not 0) is
// never reported as a stray, as in the other container checks.
TEST_F(ContainerTest, IndexValues_OnlyStandaloneFieldsOutsideTheGlobalContainerAreReported) {
    field(10, "Globals", 4);
    field(1, "Counter", 1);
    field(2, "Stray", 1);
    {
        // Built by hand because the field helper does not set the category at 121, which is what
        // keeps this field from being reported.
        std::vector<uint8_t> nested = orgRecord(348, 30, "Nested");
        PutByte(nested, 40, 1);
        PutByte(nested, 121, 1);
        ASSERT_EQ(addOrgRecord(58, nested), 0);
    }
    member(1, 10, 1, 0);
    std::vector<uint8_t> record(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(processId_, record.data()), 0);
    // Offset 652 holds the key of the global container, here the structure Globals.
    PutInt(record, 652, 10);
    ASSERT_EQ(WriteOpenProcessRecord(processId_, record.data()), 0);
    int32_t key = 0;
    // Field 1 is a member, field 2 a stray and field 30 no member either but part of a structure.
    // That leaves one finding.
    for (int32_t fieldKey : {1, 2, 30}) {
        std::vector<uint8_t> r(50, 0);  // table 110: key, index key, position, field key at 12
        PutInt(r, 0, ++key);
        PutInt(r, 12, fieldKey);
        addProcessRecord(110, r);
    }
    FindingList list;
    EXPECT_EQ(CheckIndexValues(list), 1);
    EXPECT_EQ(list.message(0), "Field Stray is not a member of Globals");
    EXPECT_EQ(list.objectText(0), "");
}

// Any "TWCINTERNALNOOP" application that is not unattended or that requires data structures makes
// the empty application invalid, also when another one of that name is acceptable.
TEST_F(ValidationChecksTest, NoopApplication_OneUnacceptableAmongSeveralMakesItInvalid) {
    // The byte at 84 says whether the application requires data structures and the one at 125
    // whether it is unattended. Acceptable is 1 at 125 with 0 at 84.
    auto noop = [](int32_t key, const char* name, uint8_t kind, uint8_t unattended, uint8_t structures) {
        std::vector<uint8_t> r = orgRecord(218, key, name);
        PutByte(r, 40, kind);
        PutByte(r, 84, structures);
        PutByte(r, 125, unattended);
        addOrg(3, r);
    };
    noop(40, "TWCINTERNALNOOP", 3, 1, 0);
    noop(41, "twcinternalnoop", 2, 0, 0);  // a role of that name does not count
    EXPECT_EQ(IsNoopApplicationValid(), 1);
    // Unattended but with data structures, so not acceptable. Application 40 is still there and
    // fits, which shows that every match has to pass; the spelling shows that case is ignored.
    noop(42, "TwcInternalNoop", 3, 1, 1);
    EXPECT_EQ(IsNoopApplicationValid(), 0);
}

TEST_F(ValidationChecksTest, PrexilNamesNoopAndEndConditions) {
    // Prexil servers (table 91, type 4): a 9-character name is reported once; an 8-character one not.
    for (auto [key, name] : std::vector<std::pair<int32_t, std::string>>{{1, "PRXSERVER"}, {2, "PRXSERV1"}}) {
        std::vector<uint8_t> s(280, 0);
        PutInt(s, 0, key);
        PutText(s, 4, name);
        PutByte(s, 14, 4);
        PutText(s, 150, "QUEUE.IN");
        addOrg(91, s);
    }
    FindingList names;
    EXPECT_EQ(CheckPrexilNames(names), 1);
    EXPECT_EQ(Texts(names), std::vector<std::string>{"PRXSERVER"});
    FindingList queues;
    EXPECT_EQ(CheckPrexilQueues(queues), 0);

    // The empty application: acceptable without one, refused when it is not unattended.
    EXPECT_EQ(IsNoopApplicationValid(), 1);
    std::vector<uint8_t> noop = orgRecord(218, 40, "twcInternalNoop");
    PutByte(noop, 40, 3);
    // Everything else stays acceptable, so the 0 for unattended alone turns the answer from 1 to
    // 0.
    PutByte(noop, 125, 0);
    addOrg(3, noop);
    EXPECT_EQ(IsNoopApplicationValid(), 0);

    // An end condition holding "oThErWiSe" (a literal row of expression 5).
    std::vector<uint8_t> row(94, 0);
    PutInt(row, 0, 5);
    PutText(row, 4, "00");
    PutByte(row, 7, 10);
    PutByte(row, 8, '4');
    PutText(row, 10, "oThErWiSe");
    {
        RepoTableLock lock(69, 0);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 69, 1, 0, row.data()).status, 0);
    }
    std::vector<uint8_t> task = elementRecord(1, 1, "Approve");
    // Links the task to expression 5 as its end condition. "Archive" has no end condition and must
    // not appear among the findings.
    PutInt(task, 400, 5);
    addElementRecord(task);
    addElementRecord(elementRecord(2, 1, "Archive"));
    FindingList ends;
    EXPECT_EQ(CheckEndExpressions(ends), 1);
    EXPECT_EQ(ends.objectText(0), "Approve");
    EXPECT_EQ(ends.message(0), "Task Object");
}

// After the third append fails at the limit of 2, the fourth fails too, and the list keeps its two
// entries and is marked as incomplete.
TEST_F(ValidationChecksTest, FindingList_FailedGrowthStopsAndMarksIncomplete) {
    SetFindingListLimitForTests(2);
    FindingList list;
    EXPECT_TRUE(list.append(1, 0, "a"));
    // Both texts are longer than an entry holds: 400 characters are cut to 274 for the object and
    // 500 to 372 for the message. The append still succeeds.
    EXPECT_TRUE(list.append(2, 0, std::string(400, 'x'), std::string(500, 'y')));
    EXPECT_FALSE(list.append(3, 0, "c"));
    EXPECT_FALSE(list.append(4, 0, "d"));
    EXPECT_EQ(list.count(), 2);
    EXPECT_TRUE(list.incomplete());
    EXPECT_EQ(list.objectText(1).size(), 274u);
    EXPECT_EQ(list.message(1).size(), 372u);
    EXPECT_EQ(list.objectKey(1), 2);
}

// Global containers: a parent without one and two blocks (process type 1) with one.
class GlobalContainerTest : public ValidationFixture {
protected:
    // Sets the process type at 628 and the global container at 652 and leaves the rest of the
    // record as it was. The process must be open. The container is passed as an int8_t, so test
    // keys go up to 127.
    static void describe(int32_t id, uint8_t type, int8_t globalContainer) {
        std::vector<uint8_t> record(734, 0);
        ASSERT_EQ(ReadOpenProcessRecord(id, record.data()), 0);
        PutByte(record, 628, type);
        PutByte(record, 652, static_cast<uint8_t>(globalContainer));
        ASSERT_EQ(WriteOpenProcessRecord(id, record.data()), 0);
    }
    // Adds the reference to whichever process is current, so the tests select the referring
    // process first. The id of the process referred to stands at 273.
    static void refer(int32_t key, int32_t process) {
        std::vector<uint8_t> e = elementRecord(key, 4, "Block " + std::to_string(process));
        PutInt(e, 273, process);
        addElementRecord(e);
    }
};

TEST_F(GlobalContainerTest, TwoBlocksUnderAParentWithoutOne_ThreeFindings) {
    const int32_t blockA = newProcess("Block A");
    const int32_t blockB = newProcess("Block B");
    ASSERT_NE(blockA, 0);
    ASSERT_NE(blockB, 0);
    describe(blockA, 1, 3);
    describe(blockB, 1, 3);
    // newProcess leaves the new process current, so the parent has to be selected again before it
    // gets its references.
    ASSERT_EQ(SelectCurrentProcess(processId_), 0);
    describe(processId_, 0, 0);
    refer(1, blockA);
    refer(2, blockB);
    FindingList list;
    // The parent has no container, which is one finding, and each block has container 3 where the
    // parent has 0, which makes two more.
    EXPECT_EQ(CheckGlobalContainers(list), 3);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{
                               "No Global Container is defined for the Process \"Orders\"",
                               "Global Container of Block \"Block A\" should be the same as the Process \"Orders\"",
                               "Global Container of Block \"Block B\" should be the same as the Process \"Orders\""}));
    // The check visits other processes on its way and must give the caller's current process back.
    EXPECT_EQ(CurrentProcessId(), processId_);
}

TEST_F(GlobalContainerTest, BlocksReferringToEachOther_EachWalkedOnce) {
    // A and B (blocks of the same container as the parent) refer to each other: every reference is
    // compared, nothing differs, and the walk ends.
    const int32_t blockA = newProcess("Block A");
    const int32_t blockB = newProcess("Block B");
    // Type 1 marks a block, and its container 2 is the same as that of the parent below.
    describe(blockA, 1, 2);
    ASSERT_EQ(SelectCurrentProcess(blockA), 0);
    refer(1, blockB);
    ASSERT_EQ(SelectCurrentProcess(blockB), 0);
    describe(blockB, 1, 2);
    refer(1, blockA);
    ASSERT_EQ(SelectCurrentProcess(processId_), 0);
    describe(processId_, 0, 2);
    refer(1, blockA);
    FindingList list;
    // The references run from the parent to A, from A to B and from B back to A. Each one leads to
    // container 2, so nothing is reported.
    EXPECT_EQ(CheckGlobalContainers(list), 0);
    EXPECT_EQ(CurrentProcessId(), processId_);
    // B now differs: it is compared once for each of the two references that lead to it.
    ASSERT_EQ(SelectCurrentProcess(blockB), 0);
    describe(blockB, 1, 5);
    ASSERT_EQ(SelectCurrentProcess(processId_), 0);
    // Blocks are compared with the process where the check started, not with the one that refers
    // to them. B has 5 against 2 and is reported; A, reached from B, still equals the parent and
    // is not.
    EXPECT_EQ(CheckGlobalContainers(list), 1);
    EXPECT_EQ(list.objectText(0), "Global Container of Block \"Block B\" should be the same as the Process \"Orders\"");
}

TEST_F(GlobalContainerTest, ProcessThatCannotBeOpened_ReportedNotWalked) {
    describe(processId_, 0, 0);
    refer(1, 4711);  // no such process
    FindingList list;
    // The parent has no global container here either, yet the only finding is the process that
    // failed to open. The text gives the code of the failure, 14, in brackets.
    EXPECT_EQ(CheckGlobalContainers(list), 1);
    EXPECT_NE(list.objectText(0).find("could not be opened (14)"), std::string::npos) << list.objectText(0);
    EXPECT_EQ(CurrentProcessId(), processId_);
}

}  // namespace
