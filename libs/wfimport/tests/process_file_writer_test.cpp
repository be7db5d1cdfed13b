// Imported processes written as process files: names and numbering, the process list, element,
// resource and staff records, decisions with their choices and links, and the conditions and
// references that must never dangle.
#include "libs/wfimport/organisation_builder.h"

#include "libs/wfimport/import_model.h"
#include "libs/wfimport/import_process.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/process_file_writer.h"
#include "libs/wfimport/tests/organisation_tables.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <ctime>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;


class ProcessFileWriterTest : public PlatformTest {
protected:
    // Imports the text into Work/Org and answers the organisation file's bytes.
    std::string Import(const std::string& text) {
        KvlParseTree tree;
        const KvlParseResult result = ParseKvl(text, tree);
        EXPECT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
        model_.WalkDefinitions(result.root);
        EXPECT_EQ(BuildOrganisation(model_, folder_.file("Org.org"), {}), BuildResult::Written);
        return ReadFile(Folder() / "Org.org");
    }
    fs::path Folder() const { return fs::path(folder_.file("Org")); }
    std::string Process(int32_t number) { return ReadFile(Folder() / ProcessFileName(number)); }

    TempFolder folder_;
    ImportModel model_;
};

TEST_F(ProcessFileWriterTest, AProcessHoldingABlock_TheBlockListedFirst_ASecondOrderStoredAsOrder1) {
    const std::string org = Import("PROCESS 'Main' ('S','S')\n"
                                   "BLOCK 'Loop'('S','S')\n"
                                   "PROGRAM_ACTIVITY 'Inner'('S','S')\n\tEND 'Inner'\n"
                                   "\tEND 'Loop'\n"
                                   "END 'Main'\n"
                                   "PROCESS 'Order' ('S','S')\nEND 'Order'\n"
                                   "PROCESS 'Order' ('S','S')\nEND 'Order'\n");
    for (int32_t n = 1; n <= 4; ++n) EXPECT_TRUE(fs::exists(Folder() / ProcessFileName(n))) << n;
    EXPECT_EQ(ProcessFileName(1), "PPDAA001.prc");
    EXPECT_EQ(ProcessFileName(1000), "PPDAA1000.prc");

    const Table list = TableOf(org, 45);
    ASSERT_EQ(list.records.size(), 4u);
    EXPECT_EQ(I32(list.records[0], 0), 2);
    EXPECT_EQ(Text(list.records[0], 4), "PPDAA002.prc");
    EXPECT_EQ(list.records[0][628], 1);
    EXPECT_EQ(Text(list.records[0], 141), "Loop" + std::string(231, ' '));
    EXPECT_EQ(I32(list.records[1], 0), 1);
    EXPECT_EQ(list.records[1][628], 0);
    EXPECT_EQ(Text(list.records[3], 141), "Order1" + std::string(229, ' '));
    EXPECT_EQ(list.records[1][132], 3);
    EXPECT_EQ(I32(list.records[1], 468), 1);

    const Table header = TableOf(Process(4), 13);
    ASSERT_EQ(header.records.size(), 1u);
    EXPECT_EQ(I32(header.records[0], 0), 4);
    EXPECT_EQ(Text(header.records[0], 356), "Order1");
    EXPECT_EQ(header.records[0][240], 3);
    EXPECT_EQ(header.records[0][283], 1);  // no notification
    EXPECT_EQ(Text(header.records[0], 292).substr(8), "080000");
    // Zoomed as a process made in the program: its diagram's status box shows "Scale = 8".
    EXPECT_EQ(header.records[0][243], 8);
    EXPECT_EQ(I32(header.records[0], 267), 80);

    // The block's element in the main process points at the block's own process.
    const Table elements = TableOf(Process(1), 15);
    ASSERT_EQ(elements.records.size(), 1u);
    EXPECT_EQ(elements.records[0][350], 4);
    EXPECT_EQ(I32(elements.records[0], 273), 2);
    // Every file holds its diagram.
    EXPECT_FALSE(TableOf(Process(2), 14).records.empty());
}

// The header's valid-from stamp is the UTC date in eight digits, whatever the calendar holds.
// The summary of conditions left out says in words where each one was, what it read and why it
// failed: no bare error number.
TEST(ConditionFailureSummaryText, EachConditionIsNamedWithItsPlaceTextAndReason) {
    EXPECT_EQ(ConditionFailureSummary({}), "");
    const struct {
        int32_t code;
        const char* reason;
    } cases[] = {
        {32, "names data that no structure of the file holds"},
        {9, "leaves a parenthesis open"},
        {13, "combines or compares values whose types do not go together"},
        {36, "names data more than four levels deep"},
        {99, "cannot be converted"},
    };
    for (const auto& c : cases) {
        const std::string text =
            ConditionFailureSummary({{"Order", "connector \"Take -> Ship\"", "(Amount > 100)", c.code}});
        EXPECT_EQ(text, std::string("These conditions could not be converted and were left out:\n"
                                    "In process \"Order\", the condition of the connector \"Take -> Ship\" ") +
                            c.reason + ": (Amount > 100)\n")
            << c.code;
        EXPECT_EQ(text.find("error"), std::string::npos) << c.code;
    }
}

// The staff code an assignment leaves in element byte 418: the main program's assignment list, by
// the assignment's kind and its variant, manager flag, mode or member source.
TEST(StaffAssignmentCodes, EachKindAndVariantSetsItsCode) {
    struct Case {
        const char* what;
        int32_t kind;
        uint8_t variant, starterKind, manager, fromMember, mode;
        int code;
    };
    const Case cases[] = {
        {"organisation", 3, 0, 0, 0, 0, 0, 0},
        {"organisation from a member", 3, 0, 0, 0, 1, 0, 0},
        {"manager of an organisation", 3, 0, 0, 1, 0, 0, 12},
        {"manager of an organisation from a member", 3, 0, 0, 1, 1, 0, 13},
        {"levels", 4, 0, 0, 0, 0, 0, 0},
        {"process administrator", 6, 0, 0, 0, 0, 0, 1},
        {"process starter", 7, 0, 1, 0, 0, 0, 2},
        {"manager of the process starter", 7, 0, 2, 0, 0, 0, 3},
        {"starter of an activity", 5, 1, 0, 0, 0, 0, 4},
        {"manager of the starter of an activity", 5, 2, 0, 0, 0, 0, 5},
        {"not the starter of an activity", 5, 3, 0, 0, 0, 0, 6},
        {"person", 1, 0, 0, 0, 0, 0, 7},
        {"person from a member", 1, 0, 0, 0, 1, 0, 7},
        {"all people", 10, 0, 0, 0, 0, 0, 8},
        {"predefined members", 8, 0, 0, 0, 0, 0, 9},
        {"list of roles", 2, 0, 0, 0, 0, 2, 0},
        {"list of roles from members", 2, 0, 0, 0, 1, 2, 0},
        {"coordinator of a role", 2, 0, 0, 0, 0, 1, 10},
        {"coordinator of a role from a member", 2, 0, 0, 0, 1, 1, 11},
    };
    for (const Case& c : cases) {
        ImportStaffAssignment s(c.kind);
        s.starterVariant = c.variant;
        s.starterKind = c.starterKind;
        s.manager = c.manager;
        s.takenFromMember = c.fromMember;
        s.mode = c.mode;
        EXPECT_EQ(c.code, StaffAssignmentCode(s)) << c.what;
    }
}

TEST(ProcessFileWriterDate, TheCreationDateIsEightDigitsOfYearMonthAndDay) {
    const struct {
        int year, month, day;
        const char* text;
    } cases[] = {{2026, 12, 16, "20261216"}, {1999, 1, 2, "19990102"}, {12026, 3, 4, "20260304"}};
    for (const auto& c : cases) {
        std::tm utc{};
        utc.tm_year = c.year - 1900;
        utc.tm_mon = c.month - 1;
        utc.tm_mday = c.day;
        EXPECT_EQ(FormatCreationDate(utc), c.text) << c.year;
    }
}

TEST_F(ProcessFileWriterTest, InstanceTextsTheSkippedNoopAndResourceRecords) {
    const std::string org = Import("PROCESS 'P' ('S','S')\n"
                                   "PROGRAM_ACTIVITY 'Step'('S','S')\n\tPROGRAM 'Calc'\n\tEND 'Step'\n"
                                   "PROGRAM_ACTIVITY 'Step'('S','S')\n\tPROGRAM 'Calc'\n\tEND 'Step'\n"
                                   "PROGRAM_ACTIVITY 'Step'('S','S')\n"
                                   "\tSUPPORT_TOOL 'T1'\n\t'T2'\n\t'T3'\n\tPROGRAM 'Calc'\n"
                                   "\tDONE_BY PERSON 'Ann'\n\tEXIT AUTOMATIC WHEN \"_RC = 0\"\n\tEND 'Step'\n"
                                   "PROGRAM_ACTIVITY 'TWCINTERNALNOOP'('S','S')\n\tPROGRAM 'TWCINTERNALNOOP'\n"
                                   "\tDONE_BY PERSON 'Ann'\n\tEXIT AUTOMATIC WHEN \"_RC = 0\"\n\tSUPPORT_TOOL 'T1'\n"
                                   "\tEND 'TWCINTERNALNOOP'\n"
                                   "END 'P'\n");
    const std::string file = Process(1);
    const Table elements = TableOf(file, 15);
    ASSERT_EQ(elements.records.size(), 3u);  // none for the NOOP activity
    const char* texts[] = {"00", "01", "02"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Text(elements.records[i], 248), texts[i]);
        EXPECT_EQ(Text(elements.records[i], 515), "Step");
        EXPECT_EQ(elements.records[i][350], 1);
        EXPECT_EQ(I32(elements.records[i], 8), 1);  // one task record for the name
    }
    EXPECT_EQ(TableOf(file, 18).records.size(), 3u);
    EXPECT_EQ(TableOf(file, 94).records.size(), 4u);  // three activities and the process
    EXPECT_EQ(TableOf(file, 66).records.size(), 1u);
    EXPECT_EQ(TableOf(file, 69).records.size(), 1u);
    EXPECT_NE(I32(elements.records[2], 400), 0);
    const Table resources = TableOf(file, 21);
    ASSERT_EQ(resources.records.size(), 6u);  // one program each for the first two, four for the third
    for (size_t i = 2; i < 5; ++i) EXPECT_EQ(resources.records[i][27], 0);
    EXPECT_EQ(resources.records[5][27], 1);
    EXPECT_EQ(I32(resources.records[5], 4), 3);
    // Two task records: "Step" and, resolved although never written, "TWCINTERNALNOOP".
    const Table tasks = TableOf(org, 10);
    ASSERT_EQ(tasks.records.size(), 2u);
    EXPECT_EQ(Text(tasks.records[1], 5).substr(0, 15), "TWCINTERNALNOOP");
    // Every program a table-21 record names has its program record.
    const Table programs = TableOf(org, 3);
    for (const std::string& r : resources.records) {
        const int32_t id = I32(r, 12);
        if (id == 0) continue;  // "Calc" is defined by no program section of this file
        bool found = false;
        for (const std::string& p : programs.records) found = found || (I32(p, 0) == id && p[40] == 3);
        EXPECT_TRUE(found) << id;
    }
}

// One task record per activity name, keyed 1, 2, 3 in the order the names first come, whatever
// names repeat in between; each element names the key of its name.
TEST_F(ProcessFileWriterTest, TaskKeysCountTheNamesWithoutGapsAfterARepeatedName) {
    std::string text = "PROCESS 'P' ('S','S')\n";
    for (const char* name : {"Take", "Take", "Check", "Take", "Check", "Ship"})
        text += std::string("PROGRAM_ACTIVITY '") + name + "'('S','S')\n\tEND '" + name + "'\n";
    text += "END 'P'\n";
    const std::string org = Import(text);
    const Table tasks = TableOf(org, 10);
    ASSERT_EQ(tasks.records.size(), 3u);
    const char* names[] = {"Take", "Check", "Ship"};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(I32(tasks.records[i], 0), i + 1) << names[i];
        EXPECT_EQ(Text(tasks.records[i], 5).substr(0, std::strlen(names[i]) + 1), std::string(names[i]) + " ") << i;
    }
    const Table elements = TableOf(Process(1), 15);
    ASSERT_EQ(elements.records.size(), 6u);
    const int32_t keys[] = {1, 1, 2, 1, 2, 3};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(I32(elements.records[i], 8), keys[i]) << i;
}

TEST_F(ProcessFileWriterTest, TheFirstTwoConditionalConnectors_DecisionsChoicesElementAndLinks) {
    const std::string org = Import("PROCESS 'P' ('S','S')\n"
                                   "PROGRAM_ACTIVITY 'A'('S','S')\n\tEND 'A'\n"
                                   "PROGRAM_ACTIVITY 'B'('S','S')\n\tEND 'B'\n"
                                   "PROGRAM_ACTIVITY 'C'('S','S')\n\tEND 'C'\n"
                                   "CONTROL FROM 'A' TO 'B'\n\t WHEN \"_RC = 0\"\n"
                                   "CONTROL FROM 'A' TO 'C'\n\t  OTHERWISE\n"
                                   "CONTROL FROM 'B' TO 'C'\n"
                                   "END 'P'\n");
    const Table decisions = TableOf(org, 39);
    ASSERT_EQ(decisions.records.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(I32(decisions.records[i], 0), i + 1);
        const std::string name = "Decision" + std::to_string(i + 1);
        EXPECT_EQ(Text(decisions.records[i], 4), name + std::string(35 - name.size(), ' '));
        EXPECT_EQ(decisions.records[i][48], 2);
    }
    const Table choices = TableOf(org, 47);
    ASSERT_EQ(choices.records.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const std::string& c = choices.records[i];
        EXPECT_EQ(I32(c, 0), i + 1);
        EXPECT_EQ(Text(c, 4), std::string(i % 2 == 0 ? "Yes" : "No") + std::string(i % 2 == 0 ? 32 : 33, ' '));
        EXPECT_EQ(I32(c, 40), i / 2 + 1);
        EXPECT_EQ(F32(c, 45), 50.0f);
        EXPECT_EQ(c[49], i % 2 == 0 ? 1 : 0);
    }
    const std::string file = Process(1);
    const Table elements = TableOf(file, 15);
    ASSERT_EQ(elements.records.size(), 5u);
    const std::string& decision = elements.records[3];
    EXPECT_EQ(I32(decision, 4), 4);
    EXPECT_EQ(I32(decision, 8), 1);
    EXPECT_EQ(decision[350], 8);
    EXPECT_EQ(F32(decision, 263), 100.0f);
    EXPECT_EQ(I32(decision, 259), 2);
    EXPECT_EQ(I32(decision, 396), 1);  // the rows of "_RC = 0"
    EXPECT_EQ(I32(elements.records[4], 396), 2);  // OTHERWISE
    EXPECT_EQ(TableOf(file, 69).records.size(), 2u);
    EXPECT_EQ(TableOf(file, 41).records.size(), 4u);

    const Table links = TableOf(file, 17);
    ASSERT_EQ(links.records.size(), 5u);
    // Decision 1 -> B with the Yes choice, then A -> decision 1.
    EXPECT_EQ(I32(links.records[0], 12), 4);
    EXPECT_EQ(I32(links.records[0], 20), 2);
    EXPECT_EQ(I32(links.records[0], 64), 1);
    EXPECT_EQ(I32(links.records[1], 12), 1);
    EXPECT_EQ(I32(links.records[1], 20), 4);
    EXPECT_EQ(I32(links.records[1], 64), 0);
    EXPECT_EQ(I32(links.records[2], 64), 3);
    // B -> C plain, both program activities without a data connector: no phi.
    EXPECT_EQ(I32(links.records[4], 4), 0);
}

TEST_F(ProcessFileWriterTest, AConditionThatDoesNotConvert_IsLeftOutAndNamedInOneSummary) {
    Import("PROCESS 'P' ('S','S')\n"
           "PROGRAM_ACTIVITY 'A'('S','S')\n\tEXIT AUTOMATIC WHEN \"Nowhere > 1\"\n\tEND 'A'\n"
           "PROGRAM_ACTIVITY 'B'('S','S')\n\tEND 'B'\n"
           "CONTROL FROM 'A' TO 'B'\n\t WHEN \"(Nothing > 1\"\n"
           "END 'P'\n");
    const std::string file = Process(1);
    EXPECT_TRUE(TableOf(file, 69).records.empty());
    const Table elements = TableOf(file, 15);
    ASSERT_EQ(elements.records.size(), 3u);
    EXPECT_EQ(I32(elements.records[0], 400), 0);
    EXPECT_EQ(I32(elements.records[2], 396), 0);  // the decision keeps no condition id
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    const std::string text = presenter_->boxes()[0].text;
    EXPECT_NE(text.find("In process \"P\", the condition of the activity \"A\" names data that no structure of the file holds: Nowhere > 1\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("In process \"P\", the condition of the connector \"A -> B\" names data that no structure of the file holds: (Nothing > 1\n"),
              std::string::npos)
        << text;
}

TEST_F(ProcessFileWriterTest, ACategoryNoStaffSectionDefines_HasItsRecordAndIsSharedByName) {
    const std::string org = Import("PROCESS 'P1' ('S','S')\n\t CATEGORY 'Claims'\nEND 'P1'\n"
                                   "PROCESS 'P2' ('S','S')\n\t CATEGORY 'Claims'\nEND 'P2'\n");
    const Table list = TableOf(org, 45);
    ASSERT_EQ(list.records.size(), 2u);
    const int32_t category = I32(list.records[0], 464);
    EXPECT_NE(category, 0);
    EXPECT_EQ(I32(list.records[1], 464), category);
    const Table units = TableOf(org, 2);
    bool found = false;
    for (const std::string& u : units.records) found = found || (I32(u, 0) == category && u[56] == 2 && Text(u, 4) == "Claims");
    EXPECT_TRUE(found);
    EXPECT_FALSE(TableOf(org, 78).records.empty());
}

}  // namespace

namespace {

// An activity without a level assignment keeps the whole level range 0 to 9 that the main program
// gives a new task, and one without a duration has none (0.0), so that an export of the imported
// process writes neither a level line nor a duration the file did not hold.
// Audit filters of a process and of an activity are long texts of the process file (table 77),
// named from their settings records (table 94): the DRENN filter at 38, the DB filter at 42.
TEST_F(ProcessFileWriterTest, AuditFiltersAreProcessLongTextsNamedByTheSettings) {
    Import("PROCESS 'P' ('S','S')\n"
           "\tAUDIT_FILTER_DB '21001 21002'\n"
           "\tAUDIT_FILTER_DRENN '21010'\n"
           "PROGRAM_ACTIVITY 'A'('S','S')\n\tAUDIT_FILTER_DB '21003'\n\tEND 'A'\n"
           "PROGRAM_ACTIVITY 'B'('S','S')\n\tEND 'B'\n"
           "END 'P'\n");
    const std::string file = Process(1);
    std::map<int32_t, std::string> texts;
    for (const std::string& r : TableOf(file, 77).records) texts[I32(r, 0)] += r.substr(8, 128);
    const auto textOf = [&](int32_t id) { return texts.count(id) ? std::string(texts[id].c_str()) : std::string(); };
    const Table settings = TableOf(file, 94);
    ASSERT_EQ(settings.records.size(), 3u);  // two activities, then the process
    const std::string& a = settings.records[0];
    const std::string& b = settings.records[1];
    const std::string& process = settings.records[2];
    EXPECT_NE(textOf(I32(process, 42)).find("21001 21002"), std::string::npos) << I32(process, 42);
    EXPECT_NE(textOf(I32(process, 38)).find("21010"), std::string::npos) << I32(process, 38);
    EXPECT_NE(textOf(I32(a, 42)).find("21003"), std::string::npos) << I32(a, 42);
    EXPECT_EQ(I32(a, 38), -1);
    EXPECT_EQ(I32(b, 38), -1);
    EXPECT_EQ(I32(b, 42), -1);
}

TEST_F(ProcessFileWriterTest, AnActivityWithoutLevelsOrDurationKeepsTheRangeAndHasNoDuration) {
    Import("PROCESS 'P' ('S','S')\n"
           "PROGRAM_ACTIVITY 'Plain'('S','S')\n\tEND 'Plain'\n"
           "PROGRAM_ACTIVITY 'Ranked'('S','S')\n\tDONE_BY LEVEL 2 .. 7\n\tDURATION 3 HOURS\n\tEND 'Ranked'\n"
           "END 'P'\n");
    const Table elements = TableOf(Process(1), 15);
    ASSERT_EQ(elements.records.size(), 2u);
    const std::string& plain = elements.records[0];
    const std::string& ranked = elements.records[1];
    EXPECT_EQ(I32(plain, 423), 0);
    EXPECT_EQ(I32(plain, 427), 9);
    EXPECT_EQ(F32(plain, 437), 0.0f);
    EXPECT_EQ(I32(ranked, 423), 2);
    EXPECT_EQ(I32(ranked, 427), 7);
    EXPECT_EQ(F32(ranked, 437), 3.0f);
    EXPECT_EQ(ranked[441], 2);
}

}  // namespace

namespace {

// An activity's container initial values: one data-mapping group (table 70) for the activity, one
// row (table 71) per member found on the path, input items first, each with its value's text (108).
TEST_F(ProcessFileWriterTest, AnActivitysInitialValues_AreItsMappingGroupRowsAndTexts) {
    Import("STRUCTURE 'Inner'\n\t 'Code' :\tSTRING    ;\nEND 'Inner'\n"
           "STRUCTURE 'S'\n\t 'Days' :\tLONG    ;\n\t 'Part' :\tInner;\nEND 'S'\n"
           "PROCESS 'P' ('S','S')\n"
           "PROGRAM_ACTIVITY 'Step'('S','S')\n"
           "\t INPUT_CONTAINER\n\t 'Days' INITIAL_VALUE '7'\n\t 'Part.Code' INITIAL_VALUE 'A1'\n"
           "\t OUTPUT_CONTAINER\n\t 'Days' INITIAL_VALUE ''\n"
           "\tLAYOUT   XPOS 0   YPOS 0\n\tEND 'Step'\n"
           "END 'P'\n");
    const std::string file = Process(1);
    const Table groups = TableOf(file, 70);
    ASSERT_EQ(groups.records.size(), 1u);
    const int32_t group = I32(groups.records[0], 0);
    const Table elements = TableOf(file, 15);
    ASSERT_EQ(elements.records.size(), 1u);
    EXPECT_EQ(I32(groups.records[0], 8), I32(elements.records[0], 4));
    EXPECT_EQ(I32(groups.records[0], 12), I32(elements.records[0], 4));
    std::map<int32_t, std::string> texts;
    for (const std::string& r : TableOf(file, 108).records) texts[I32(r, 0)] = Text(r, 5);
    struct Row {
        int32_t item;
        uint8_t input;
        int32_t position;
        std::string value;
    };
    // The empty value is kept as two apostrophes: a mapping without a text is no initial value.
    const Row expected[] = {{0, 1, 0, "7"}, {1, 1, 0, "A1"}, {1, 1, 1, "A1"}, {2, 0, 0, "''"}};
    const Table rows = TableOf(file, 71);
    ASSERT_EQ(rows.records.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const std::string& r = rows.records[i];
        EXPECT_EQ(I32(r, 4), group);
        EXPECT_EQ(I32(r, 8), expected[i].item);
        EXPECT_EQ(static_cast<uint8_t>(r[12]), expected[i].input);
        EXPECT_EQ(I32(r, 13), expected[i].position);
        EXPECT_NE(I32(r, 17), 0);
        EXPECT_EQ(texts[I32(r, 61)], expected[i].value);
    }
}

// An activity's execution unit names a server by its full name (server, system, group): the
// element takes the id of the server of that first name; a member path gives the member's id.
TEST_F(ProcessFileWriterTest, AnExecutionUnitNamesTheServerOfItsFirstSegment) {
    const std::string org = Import("STRUCTURE 'S'\n\t 'Unit' :\tSTRING    ;\nEND 'S'\n"
           "SERVER 'Other'\n  RELATED_GROUP 'Grp'\n  RELATED_SYSTEM 'Sys'\n  TYPE EXECUTION_SERVER\nEND 'Other'\n"
           "SERVER 'Exec'\n  RELATED_GROUP 'Grp'\n  RELATED_SYSTEM 'Sys'\n  TYPE PROGRAM_EXECUTION_SERVER\nEND 'Exec'\n"
           "PROCESS 'P' ('S','S')\n"
           "PROGRAM_ACTIVITY 'Named'('S','S')\n\tPROGRAM_EXECUTION_UNIT 'Exec.Sys.Grp'\n\tEND 'Named'\n"
           "PROGRAM_ACTIVITY 'Unknown'('S','S')\n\tPROGRAM_EXECUTION_UNIT 'Nobody.Sys.Grp'\n\tEND 'Unknown'\n"
           "PROGRAM_ACTIVITY 'Member'('S','S')\n\tPROGRAM_EXECUTION_UNIT TAKEN_FROM 'Unit'\n\tEND 'Member'\n"
           "PROGRAM_ACTIVITY 'None'('S','S')\n\tEND 'None'\n"
           "END 'P'\n");
    const Table servers = TableOf(org, 91);
    const std::string* exec = Named(servers, 4, "Exec");
    ASSERT_NE(exec, nullptr);
    const Table elements = TableOf(Process(1), 15);
    ASSERT_EQ(elements.records.size(), 4u);
    EXPECT_EQ(elements.records[0][443], 1);
    EXPECT_EQ(I32(elements.records[0], 444), I32(*exec, 0));
    EXPECT_EQ(elements.records[0][624], 0);
    EXPECT_EQ(elements.records[1][443], 1);
    EXPECT_EQ(I32(elements.records[1], 444), 0);
    EXPECT_EQ(elements.records[2][443], 0);
    EXPECT_NE(I32(elements.records[2], 444), 0);
    EXPECT_EQ(elements.records[3][624], 1);
    EXPECT_EQ(I32(elements.records[3], 444), 0);
}

// Data connectors from an activity to itself join the group of its initial values: each one's
// mappings are numbered after what the group already holds, so no two share an item number.
TEST_F(ProcessFileWriterTest, LoopConnectorsOfAnActivityWithInitialValues_NumberTheirItemsOnInItsGroup) {
    Import("STRUCTURE 'S'\n\t 'Days' :\tLONG    ;\n\t 'Code' :\tSTRING    ;\nEND 'S'\n"
           "PROCESS 'P' ('S','S')\n"
           "PROGRAM_ACTIVITY 'Step'('S','S')\n"
           "\t INPUT_CONTAINER\n\t 'Days' INITIAL_VALUE '7'\n"
           "\tEND 'Step'\n"
           "DATA LOOP 'Step'\n\tMAP 'Days' TO 'Days'\n"
           "DATA LOOP 'Step'\n\tMAP 'Code' TO 'Code'\n"
           "END 'P'\n");
    const std::string file = Process(1);
    ASSERT_EQ(TableOf(file, 70).records.size(), 1u);
    std::vector<std::pair<int32_t, uint8_t>> items;
    for (const std::string& r : TableOf(file, 71).records) items.push_back({I32(r, 8), static_cast<uint8_t>(r[12])});
    const std::vector<std::pair<int32_t, uint8_t>> expected = {{0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    EXPECT_EQ(items, expected);
}

// A process's initial values of its three containers become table-97 records (one per member on
// the path, input items numbered first, then output, then global items: an output and a global
// value under one number would be read back as one value), and the members of the global container's indexes table-110
// records numbered by their index.
TEST_F(ProcessFileWriterTest, AProcessesInitialValuesAndIndexes_AreItsContainerMemberAndIndexRecords) {
    Import("STRUCTURE 'S'\n\t 'Days' :\tLONG    ;\n\t 'Code' :\tSTRING    ;\nEND 'S'\n"
           "PROCESS 'P' ('S','S')\n"
           "\tGLOBAL_CONTAINER RELATED_STRUCTURE 'S'\n"
           "\tCONTAINER_INITIALS \n\t'Code' INITIAL_VALUE  'G'\n"
           "\tTABLE_NAME 'ORDERS'\n"
           "\t\tINDEX INDEX_NAME 'GC_Main'\n\t\tRELATED_STRUCTURE_MEMBER 'Days'\n\t\t\t 'Code'\n"
           "\t\tINDEX\n\t\tRELATED_STRUCTURE_MEMBER 'Code'\n"
           "\tINPUT_CONTAINER \n\t'Days' INITIAL_VALUE  '7'\n\t'Code' INITIAL_VALUE  'A'\n"
           "\tOUTPUT_CONTAINER \n\t'Days' INITIAL_VALUE  '8'\n"
           "PROGRAM_ACTIVITY 'Step'('S','S')\n\tEND 'Step'\n"
           "END 'P'\n");
    const std::string file = Process(1);
    std::map<int32_t, std::string> texts;
    for (const std::string& r : TableOf(file, 108).records) texts[I32(r, 0)] = Text(r, 5);
    struct Value {
        int32_t item;
        uint8_t kind;
        std::string value;
    };
    const Value expected[] = {{1, 0, "7"}, {2, 0, "A"}, {3, 1, "8"}, {4, 2, "G"}};
    const Table values = TableOf(file, 97);
    ASSERT_EQ(values.records.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const std::string& r = values.records[i];
        EXPECT_EQ(I32(r, 4), expected[i].item);
        EXPECT_EQ(I32(r, 8), 0);
        EXPECT_NE(I32(r, 12), 0);
        EXPECT_EQ(r[16], 1);
        EXPECT_EQ(static_cast<uint8_t>(r[57]), expected[i].kind);
        EXPECT_EQ(texts[I32(r, 58)], expected[i].value);
    }
    // The members name their index by its key (the headers lie in the organisation file).
    const Table members = TableOf(file, 110);
    ASSERT_EQ(members.records.size(), 3u);
    const int32_t expectedIndex[] = {1, 1, 2};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(I32(members.records[i], 4), expectedIndex[i]);
        EXPECT_NE(I32(members.records[i], 12), 0);
    }
    EXPECT_EQ(I32(members.records[0], 12), I32(values.records[0], 12)) << "Days";
    EXPECT_EQ(I32(members.records[1], 12), I32(values.records[1], 12)) << "Code";
}

// The indexes of the global containers: table 109 lies in the organisation file, so each header
// names the process it belongs to (offset 28) under a key unique in the organisation; the members
// (table 110, the process file) name their header's key and their position, 0 first.
TEST_F(ProcessFileWriterTest, GlobalContainerIndexes_HeadersInTheOrganisationNamingTheirProcess) {
    const std::string org = Import("STRUCTURE 'S'\n\t 'Days' :\tLONG    ;\n\t 'Code' :\tSTRING    ;\nEND 'S'\n"
                                   "PROCESS 'P' ('S','S')\n"
                                   "\tGLOBAL_CONTAINER RELATED_STRUCTURE 'S'\n\tTABLE_NAME 'ORDERS'\n"
                                   "\t\tINDEX INDEX_NAME 'GC_Main'\n\t\tRELATED_STRUCTURE_MEMBER 'Days'\n\t\t\t 'Code'\n"
                                   "\t\tINDEX INDEX_NAME 'GC_Code'\n\t\tRELATED_STRUCTURE_MEMBER 'Code'\n"
                                   "PROGRAM_ACTIVITY 'Step'('S','S')\n\tEND 'Step'\n"
                                   "END 'P'\n"
                                   "PROCESS 'Q' ('S','S')\n"
                                   "\tGLOBAL_CONTAINER RELATED_STRUCTURE 'S'\n\tTABLE_NAME 'STOCK'\n"
                                   "\t\tINDEX INDEX_NAME 'GC_Stock'\n\t\tRELATED_STRUCTURE_MEMBER 'Code'\n"
                                   "PROGRAM_ACTIVITY 'Count'('S','S')\n\tEND 'Count'\n"
                                   "END 'Q'\n");
    const Table headers = TableOf(org, 109);
    struct Header {
        int32_t owner;
        std::string name;
    };
    const Header expected[] = {{1, "GC_Main           "}, {1, "GC_Code           "}, {2, "GC_Stock          "}};
    ASSERT_EQ(headers.records.size(), std::size(expected));
    std::map<int32_t, int32_t> ownerOfKey;
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const std::string& r = headers.records[i];
        ASSERT_EQ(r.size(), 50u);
        EXPECT_NE(I32(r, 0), 0);
        EXPECT_EQ(ownerOfKey.count(I32(r, 0)), 0u) << "keys unique in the organisation";
        ownerOfKey[I32(r, 0)] = expected[i].owner;
        EXPECT_NE(I32(r, 4), 0) << "the structure";
        EXPECT_EQ(r.substr(8, 18), expected[i].name);
        EXPECT_EQ(I32(r, 28), expected[i].owner);
    }
    EXPECT_EQ(I32(headers.records[0], 4), I32(headers.records[2], 4));
    EXPECT_TRUE(TableOf(Process(1), 109).records.empty());
    // Each process's members: {header, position}.
    const std::vector<std::pair<size_t, int32_t>> members[] = {{{0, 0}, {0, 1}, {1, 0}}, {{2, 0}}};
    for (int32_t n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const Table rows = TableOf(Process(n), 110);
        const auto& want = members[n - 1];
        ASSERT_EQ(rows.records.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(I32(rows.records[i], 4), I32(headers.records[want[i].first], 0)) << i;
            EXPECT_EQ(I32(rows.records[i], 8), want[i].second) << i;
            EXPECT_NE(I32(rows.records[i], 12), 0) << i;
        }
    }
}

}  // namespace
