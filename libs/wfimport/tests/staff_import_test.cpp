// The staff and queue-manager sections of a KVL file as organisation records: persons with their
// role assignments and authorisations (tables 26, 27, 67), roles (3), organisations and process
// categories (2, 78), levels (6), queue managers (92), and the long texts of descriptions (57).
#include "libs/wfimport/import_long_text.h"
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/organisation_builder.h"
#include "libs/wfimport/tests/organisation_tables.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class StaffImportTest : public PlatformTest {
protected:
    std::string Import(const std::string& text) {
        KvlParseTree tree;
        const KvlParseResult result = ParseKvl(text, tree);
        EXPECT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
        ImportModel model;
        model.WalkDefinitions(result.root);
        EXPECT_EQ(BuildOrganisation(model, folder_.file("Org.org"), {}), BuildResult::Written);
        return ReadFile(std::filesystem::path(folder_.file("Org")) / "Org.org");
    }
    TempFolder folder_;
};

std::string Unpadded(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

constexpr char kStaff[] =
    "CODEPAGE 1252\nTW_RELEASE V3R5 0\n"
    "UPDATE LEVEL 3\nEND 3\n"
    "LEVEL 4\n\tNAME 'Senior'\n\tDESCRIPTION 'Four'\nEND 4\n"
    "PERSON 'Ann'\n\tDESCRIPTION 'About Ann'\n\tFIRST_NAME 'Ann'\n\tLAST_NAME 'Lee'\n"
    "\tPASSWORD 'plain'\n\tIS_NOT_ABSENT\n\tDO NOT RESET_ABSENT\n"
    "\tAUTHORIZED_FOR  STAFF\n\tAUTHORIZED_FOR  PROCESS_MODELING\n\tAUTHORIZED_FOR  PROCESS_CATEGORY ALL AS_ADMINISTRATOR\n"
    "\tAUTHORIZED_FOR  TOPOLOGY\nEND 'Ann'\n"
    "PERSON 'Bob'\n\tLEVEL 3\n\tPASSWORD %616263\n\tIS_ABSENT\n\tRESET_ABSENT\n\tPHONE \"555\"\n"
    "\tAUTHORIZED_FOR  WORKLIST_OF ALL\nEND 'Bob'\n"
    "UPDATE PERSON 'Bob'\n\tPHONE \"777\"\n\tSUBSTITUTE 'Ann'\n"
    "\tAUTHORIZED_FOR  PROCESS_CATEGORY 'Claims' AS_ADMINISTRATOR\n"
    "\t\tAUTHORIZED_FOR  WORKLIST_OF 'Ann'\nEND 'Bob'\n"
    "UPDATE PERSON 'Cy'\n\tLAST_NAME 'New'\nEND 'Cy'\n"
    "ROLE 'A'\n\tDESCRIPTION 'Role A'\n\tCOORDINATOR 'Ann'\n\tRELATED_PERSON 'Bob'\n\t\t 'Ann'\nEND 'A'\n"
    "ROLE 'B'\nEND 'B'\n"
    "ORGANIZATION 'Sales'\n\tMANAGER 'Ann'\n\tRELATED_PERSON 'Bob'\nEND 'Sales'\n"
    "ORGANIZATION 'Head'\nEND 'Head'\n"
    "UPDATE ORGANIZATION 'Sales'\n\tPARENT_ORGANIZATION 'Head'\nEND 'Sales'\n"
    "PROCESS_CATEGORY 'Orders'\n\tDESCRIPTION 'Cat'\nEND 'Orders'\n";

TEST_F(StaffImportTest, PersonsRolesOrganisationsLevelsAndCategories) {
    const std::string org = Import(kStaff);
    const Table employees = TableOf(org, 26);
    // Bob's update merges into Bob (no second record); Cy's update has no definition and is one.
    ASSERT_EQ(employees.records.size(), 3u);
    const std::string* ann = Named(employees, 52, "Ann");
    const std::string* bob = Named(employees, 52, "Bob");
    const std::string* cy = Named(employees, 52, "Cy");
    ASSERT_TRUE(ann && bob && cy);
    EXPECT_EQ(Text(*ann, 88), "plain");
    EXPECT_EQ((*ann)[466], 0);
    EXPECT_EQ(Text(*bob, 88), "abc");
    EXPECT_EQ((*bob)[466], 1);
    EXPECT_EQ(I32(*bob, 48), 3);
    EXPECT_EQ(Unpadded(Text(*bob, 232)), "777");
    EXPECT_EQ(I32(*bob, 441), I32(*ann, 0));
    EXPECT_EQ(Unpadded(Text(*ann, 124)), "Ann");
    EXPECT_EQ(Unpadded(Text(*cy, 196)), "New");
    // Switches: absent 440, staff 445, process 446, all categories 447, all work lists 448, topology 463,
    // all-categories administrator 464, reset absent 465; 453 holds 1.
    const struct {
        const std::string* person;
        size_t at;
        int value;
    } switches[] = {{ann, 440, 0}, {bob, 440, 1}, {ann, 445, 1}, {ann, 446, 1}, {ann, 447, 1}, {bob, 447, 0}, {bob, 448, 1},
                    {ann, 463, 1}, {ann, 464, 1}, {bob, 465, 1}, {ann, 465, 0}, {bob, 445, 0}};
    for (const auto& s : switches) EXPECT_EQ((*s.person)[s.at], s.value) << Text(*s.person, 52) << " at " << s.at;
    EXPECT_EQ(I32(*ann, 453), 1);

    // Roles in table 3 beside the programs, coordinator Ann; each member holds A once.
    const Table roles = TableOf(org, 3);
    const std::string* a = Named(roles, 4, "A");
    ASSERT_TRUE(a && Named(roles, 4, "B"));
    EXPECT_EQ((*a)[40], 2);
    EXPECT_EQ(I32(*a, 80), I32(*ann, 0));
    const Table assignments = TableOf(org, 27);
    ASSERT_EQ(assignments.records.size(), 2u);
    for (const std::string& r : assignments.records) EXPECT_EQ(I32(r, 8), I32(*a, 0));
    for (const std::string& r : roles.records)
        for (const std::string& s : roles.records)
            if (&r != &s) { EXPECT_NE(I32(r, 0), I32(s, 0)) << "ids of table 3 are unique"; }

    // Organisations and categories in table 2; the undefined "Claims" is created (kind 2, table 78).
    const Table units = TableOf(org, 2);
    const std::string* sales = Named(units, 4, "Sales");
    const std::string* head = Named(units, 4, "Head");
    const std::string* claims = Named(units, 4, "Claims");
    const std::string* orders = Named(units, 4, "Orders");
    ASSERT_TRUE(sales && head && claims && orders);
    EXPECT_EQ(I32(*sales, 40), I32(*head, 0));
    EXPECT_EQ(I32(*sales, 62), I32(*ann, 0));
    EXPECT_EQ(I32(*sales, 57), 0xFFFFFF);
    EXPECT_EQ((*claims)[56], 2);
    EXPECT_EQ(I32(*bob, 40), I32(*sales, 0));
    EXPECT_NE(I32(*claims, 0), I32(*sales, 0));
    EXPECT_NE(I32(*orders, 0), I32(*head, 0));
    const Table procedures = TableOf(org, 78);
    ASSERT_EQ(procedures.records.size(), 2u);
    // Bob's authorisations: Claims as administrator, Ann's work list.
    const Table authorisations = TableOf(org, 67);
    ASSERT_EQ(authorisations.records.size(), 2u);
    EXPECT_EQ(I32(authorisations.records[0], 8), I32(*claims, 0));
    EXPECT_EQ(authorisations.records[0][17], 1);
    EXPECT_EQ(authorisations.records[1][16], 1);
    EXPECT_EQ(I32(authorisations.records[1], 12), I32(*ann, 0));

    // Levels after the eight classification entries: "Level 3" gets 9, "Senior" 10.
    const Table levels = TableOf(org, 6);
    const std::string* three = Named(levels, 5, "Level 3");
    const std::string* four = Named(levels, 5, "Senior");
    ASSERT_TRUE(three && four);
    EXPECT_EQ((*three)[0], 7);
    EXPECT_EQ(I32(*three, 1), 9);
    EXPECT_EQ(I32(*three, 41), 3);
    EXPECT_EQ(I32(*four, 1), 10);

    // Descriptions as notes, line ends expanded.
    const auto texts = LongTexts(org);
    ASSERT_NE(I32(*ann, 449), 0);
    EXPECT_EQ(texts.at(I32(*ann, 449)), "<Notes><Note-1>About Ann</Note-1></Notes>");
    EXPECT_EQ(texts.at(I32(*a, 85)), "<Notes><Note-1>Role A</Note-1></Notes>");
    EXPECT_EQ(texts.at(I32(*four, 50)), "<Notes><Note-1>Four</Note-1></Notes>");
    EXPECT_EQ(I32(*bob, 449), 0);
}

TEST_F(StaffImportTest, LongNamesAndPasswordsStopAtTheirFields) {
    const std::string name(40, 'n');
    const std::string org = Import("PERSON '" + name + "'\n\tPASSWORD %" + std::string(80, 'A') + "\n\tFIRST_NAME '" +
                                   std::string(50, 'f') + "'\nEND '" + name + "'\n"
                                   "PERSON 'Digits'\n\tPASSWORD 1234\nEND 'Digits'\n"
                                   "QUEUE_MANAGER '" + std::string(60, 'q') + "'\n\tQUEUE_MANAGER_NAME '" +
                                   std::string(60, 'm') + "'\nEND 'x'\n");
    const Table employees = TableOf(org, 26);
    ASSERT_EQ(employees.records.size(), 2u);
    EXPECT_EQ(Text(employees.records[1], 88), "1234");
    EXPECT_EQ(employees.records[1][466], 0);
    const std::string& p = employees.records[0];
    EXPECT_EQ(Text(p, 52), std::string(35, 'n'));
    EXPECT_EQ(Text(p, 88), std::string(35, '\xAA'));
    EXPECT_EQ(p[466], 1);
    EXPECT_EQ(Text(p, 124), std::string(35, 'f'));
    EXPECT_EQ(Text(p, 160), std::string(35, ' '));
    const Table queues = TableOf(org, 92);
    ASSERT_EQ(queues.records.size(), 1u);
    EXPECT_EQ(Text(queues.records[0], 4), std::string(35, 'q'));
    EXPECT_EQ(queues.records[0][40], 1);
    EXPECT_EQ(Text(queues.records[0], 46), std::string(35, 'm'));
}

TEST_F(StaffImportTest, QueueManagersShareTheirIdsWithNodesAndKnowTheirNode) {
    const std::string org = Import(
        "NODE 'Machine'\n\tOPERATING_SYSTEM WINNT\n\tQUEUE_MANAGER 'QM1'\nEND 'Machine'\n"
        "QUEUE_MANAGER 'QM1'\n\tDESCRIPTION 'First'\n\tDOCUMENTATION 'Docs'\n\tSYSTEM DRENNOR\n"
        "\tQUEUE_MANAGER_NAME 'QM.ONE'\n\tRELATED_SYSTEM 'Sys'\n\tRELATED_SYSTEM 'Other'\nEND 'QM1'\n"
        "QUEUE_MANAGER 'QM2'\nEND 'QM2'\n");
    const Table table = TableOf(org, 92);
    // Queue managers before nodes; ids unique over both.
    ASSERT_EQ(table.records.size(), 3u);
    const std::string& qm1 = table.records[0];
    const std::string& qm2 = table.records[1];
    const std::string& node = table.records[2];
    EXPECT_EQ(Text(qm1, 4), "QM1");
    EXPECT_EQ(Text(qm1, 46), "QM.ONE");
    EXPECT_EQ(qm1[40], 1);
    EXPECT_EQ(qm1[86], 1);
    EXPECT_EQ(node[40], 0);
    EXPECT_EQ(I32(qm1, 82), I32(node, 0));
    EXPECT_EQ(I32(qm2, 82), 0);
    EXPECT_EQ(I32(qm2, 41), 0);
    EXPECT_NE(I32(qm1, 0), I32(node, 0));
    EXPECT_NE(I32(qm2, 0), I32(node, 0));
    EXPECT_EQ(LongTexts(org).at(I32(qm1, 41)), "<Notes><Note-1>First</Note-1><Note6>Docs</Note6></Notes>");
}

TEST_F(StaffImportTest, StaffClausesOutOfPlaceAreSyntaxErrors) {
    for (const char* text : {"PERSON 'P'\n\tCOORDINATOR 'Q'\nEND 'P'\n", "ROLE 'R'\n\tRELATED_PERSON\nEND 'R'\n",
                             "LEVEL 'x'\nEND 'x'\n", "PERSON 'P'\n\tAUTHORIZED_FOR  NOTHING\nEND 'P'\n",
                             "QUEUE_MANAGER 'Q'\n\tPHONE '1'\nEND 'Q'\n", "UPDATE PERSON 'P'\n\tPHONE '1'\n"}) {
        KvlParseTree tree;
        EXPECT_EQ(ParseKvl(text, tree).status, KvlParseStatus::SyntaxError) << text;
    }
}

// Chunks of 128 bytes: a wrapped text of exactly 128 bytes takes one chunk without terminator, one of
// 129 two; an empty description and documentation give 0; consecutive ids in writing order.
TEST_F(StaffImportTest, LongTextsAreCutInto128ByteChunks) {
    // "<Notes><Note-1>" + text + "</Note-1></Notes>" adds 32 bytes.
    const std::string org = Import("STRUCTURE 'S'\n\t 'A' :\tLONG DESCRIPTION '" + std::string(96, 'a') + "';\n"
                                   "\t 'B' :\tLONG DESCRIPTION '" + std::string(97, 'b') + "';\n\t 'C' :\tLONG ;\nEND 'S'\n");
    const Table members = TableOf(org, 59);  // the declared structure's members come first
    ASSERT_GE(members.records.size(), 3u);
    const int32_t a = I32(members.records[0], 53), b = I32(members.records[1], 53);
    EXPECT_GT(a, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(I32(members.records[2], 53), 0);
    std::map<int32_t, std::vector<std::string>> chunks;
    for (const std::string& r : TableOf(org, 57).records) {
        EXPECT_EQ(I32(r, 4), static_cast<int32_t>(chunks[I32(r, 0)].size()));
        chunks[I32(r, 0)].push_back(r.substr(8, 128));
    }
    ASSERT_EQ(chunks[a].size(), 1u);
    EXPECT_EQ(chunks[a][0].back(), '>');
    ASSERT_EQ(chunks[b].size(), 2u);
    EXPECT_EQ(chunks[b][1].substr(0, 2), std::string(">\0", 2));
}

TEST(ImportLongText, LineFeedsGainCarriageReturns) {
    const struct {
        std::string in, out;
        int32_t count;
    } cases[] = {{"a\nb\nc", "a\r\nb\r\nc", 2}, {"", "", 0}, {"\n", "\r\n", 1}, {"x", "x", 0}};
    for (const auto& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(ExpandLineEnds(text), c.count);
        EXPECT_EQ(text, c.out);
    }
}

}  // namespace
