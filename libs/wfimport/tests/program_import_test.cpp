// Programs of a KVL file as program (table 3), structure-link (table 60) and platform (table 44)
// records: the implementation kind of a path, both dialects of the platform blocks, the no-op program.
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/organisation_builder.h"
#include "libs/wfimport/tests/organisation_tables.h"
#include "outside/norrow/norrow.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ProgramImplementationKind, ByLastThreeCharactersTheGivenKindOrTheFirstDot) {
    struct Case {
        const char* path;
        uint8_t given;
        uint8_t kind;
    };
    const Case cases[] = {
        {"C:\\calc.Exe", 10, 0}, {"tool.bat", 10, 4},   {"C:\\lib\\mylib", 1, 1}, {"tool.cmdx", 10, 3},
        {"d.old\\tool", 10, 0},  {"run.PIF", 10, 5},    {"a.com", 1, 2},          {"noext", 10, 0},
        {"lib.dll", 0, 1},       {"x.dllx", 10, 1},     {"ab", 10, 0},            {"", 1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ImplementationKindOf(c.path, c.given), c.kind) << c.path;
    // The last three characters of the stored (cut) path count, the first dot of the whole path.
    EXPECT_EQ(ImplementationKindOf("p.bat" + std::string(252, 'x') + ".exe", 10), 4);
}

class ProgramImportTest : public PlatformTest {
protected:
    std::string Import(const std::string& text, const std::string& name = "Org") {
        KvlParseTree tree;
        const KvlParseResult result = ParseKvl(text, tree);
        EXPECT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
        ImportModel model;
        model.WalkDefinitions(result.root);
        EXPECT_EQ(BuildOrganisation(model, folder_.file(name + ".org"), {}), BuildResult::Written);
        return ReadFile(std::filesystem::path(folder_.file(name)) / (name + ".org"));
    }
    TempFolder folder_;
};

// Every import numbers its structure links (table 60, offset 0) from 1, however many ran before it.
TEST_F(ProgramImportTest, EveryImportNumbersItsStructureLinksFromOne) {
    const std::string text = "STRUCTURE 'S'\n\t 'Days' :\tLONG    ;\nEND 'S'\n"
                             "PROGRAM 'P'('S','S')\n\tWINDOWS PATH_AND_FILENAME 'p.exe'\nEND 'P'\n";
    for (const char* name : {"First", "Second", "Third"}) {
        SCOPED_TRACE(name);
        const Table links = TableOf(Import(text, name), 60);
        ASSERT_EQ(links.records.size(), 2u);
        EXPECT_EQ(I32(links.records[0], 0), 1);
        EXPECT_EQ(I32(links.records[1], 0), 2);
    }
}

TEST_F(ProgramImportTest, AProgramWithStructuresAndTwoPlatforms) {
    const std::string longPath(300, 'p');
    const std::string org = Import(
        "STRUCTURE 'Order'\n\t 'Days' :\tLONG    ;\nEND 'Order'\n"
        "PROGRAM 'Calc'('Order','Default Data Structure')\n\tSTRUCTURES_FROM_ACTIVITY\n\tUNATTENDED\n"
        "\tNO INPUT_CONTAINER_ACCESS\n\tOUTPUT_CONTAINER_ACCESS\n\tEXECUTION_USER STARTER\n\tEXECUTION_MODE SAFE\n\tTRUSTED\n"
        "\tWIN95 EXE  PATH_AND_FILENAME 'C:\\calc.Exe'\n\t WORKING_DIRECTORY 'C:\\work'\n\t DO NOT INHERIT ENVIRONMENT\n"
        "\t STYLE MAXIMIZED\n\t START FOREGROUND\n"
        "\tQUENIX DLL  PATH_AND_FILENAME '" + longPath + "'\n\t ENTRY_POINT 'main'\n\t KEEP_LOADED\nEND 'Calc'\n"
        "PROGRAM 'Old'('S','S')\n\tWINDOWS PATH_AND_FILENAME 'tool.cmdx'\n\tWINDOWS INHERIT ENVIRONMENT\n"
        "\tWINDOWS STYLE INVISIBLE\n\tQUENIX PATH_AND_FILENAME '/opt/old'\n\tQUENIX APPLICATION_TYPE XWIN\nEND 'Old'\n");
    const Table programs = TableOf(org, 3);
    const std::string* calc = Named(programs, 4, "Calc");
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ((*calc)[40], 3);
    EXPECT_EQ((*calc)[84], 0);
    EXPECT_EQ((*calc)[125], 1);
    EXPECT_EQ((*calc)[200], 0);
    EXPECT_EQ((*calc)[201], 1);
    EXPECT_EQ((*calc)[202], 1);
    EXPECT_EQ((*calc)[203], 1);
    EXPECT_EQ((*calc)[204], 1);
    const std::string* old = Named(programs, 4, "Old");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ((*old)[84], 1);
    EXPECT_EQ((*old)[200], 10);
    EXPECT_EQ((*old)[204], 10);

    // Both structures exist: an input and an output link; "Old" names none that exists.
    const Table links = TableOf(org, 60);
    std::vector<const std::string*> calcLinks;
    for (const std::string& r : links.records) {
        EXPECT_NE(I32(r, 4), I32(*old, 0));
        if (I32(r, 4) == I32(*calc, 0)) calcLinks.push_back(&r);
    }
    ASSERT_EQ(calcLinks.size(), 2u);
    EXPECT_EQ(I32(*calcLinks[0], 12), 1);
    EXPECT_EQ((*calcLinks[0])[16], 0);
    EXPECT_EQ(I32(*calcLinks[1], 12), 2);
    EXPECT_EQ((*calcLinks[1])[16], 1);
    const Table fields = TableOf(org, 58);
    const std::string* order = nullptr;
    for (const std::string& r : fields.records)
        if (Text(r, 4) == "Order") order = &r;
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(I32(*calcLinks[0], 8), I32(*order, 0));

    const Table platforms = TableOf(org, 44);
    const std::string* windows = Named(platforms, 4, "C:\\calc.Exe");
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ((*windows)[260], 1);
    EXPECT_EQ((*windows)[261], 0);
    EXPECT_EQ((*windows)[335], 0);
    EXPECT_EQ((*windows)[336], 3);
    EXPECT_EQ((*windows)[337], 1);
    EXPECT_EQ(I32(*windows, 356), I32(*calc, 0));
    const std::string* directory = Named(platforms, 4, "C:\\work");
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(I32(*windows, 352), I32(*directory, 0));
    const std::string* unix = Named(platforms, 4, std::string(255, 'p'));
    ASSERT_NE(unix, nullptr);
    EXPECT_EQ(Text(*unix, 4).size(), 255u);
    EXPECT_EQ((*unix)[260], 3);
    EXPECT_EQ((*unix)[261], 1);
    EXPECT_EQ(Text(*unix, 262), "main");
    EXPECT_EQ((*unix)[360], 1);
    // The older dialect: one platform per kind however many lines name it.
    const std::string* cmd = Named(platforms, 4, "tool.cmdx");
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ((*cmd)[261], 3);
    EXPECT_EQ((*cmd)[335], 1);
    EXPECT_EQ((*cmd)[336], 1);
    int32_t oldPlatforms = 0;
    for (const std::string& r : platforms.records) oldPlatforms += I32(r, 356) == I32(*old, 0);
    EXPECT_EQ(oldPlatforms, 2);
}

TEST_F(ProgramImportTest, TheNoopProgramUsedOnlyByNoopActivitiesWritesNothing) {
    const std::string noop = "PROGRAM 'TWCINTERNALNOOP'('S','S')\n\tUNATTENDED\nEND 'TWCINTERNALNOOP'\n";
    const std::string onlyNoop = Import(noop +
                                        "PROCESS 'P' ('S','S')\nPROGRAM_ACTIVITY 'TWCINTERNALNOOP'('S','S')\n"
                                        "\tPROGRAM 'TWCINTERNALNOOP'\n\tEND 'TWCINTERNALNOOP'\nEND 'P'\n");
    EXPECT_EQ(Named(TableOf(onlyNoop, 3), 4, "TWCINTERNALNOOP"), nullptr);
    EXPECT_TRUE(TableOf(onlyNoop, 44).records.empty());
}

TEST_F(ProgramImportTest, TheNoopProgramUsedByAnotherActivityIsWritten) {
    const std::string org = Import("PROGRAM 'TWCINTERNALNOOP'('S','S')\n\tUNATTENDED\nEND 'TWCINTERNALNOOP'\n"
                                   "PROCESS 'P' ('S','S')\nPROGRAM_ACTIVITY 'Wait'('S','S')\n"
                                   "\tPROGRAM 'TWCINTERNALNOOP'\n\tEND 'Wait'\nEND 'P'\n");
    EXPECT_NE(Named(TableOf(org, 3), 4, "TWCINTERNALNOOP"), nullptr);
}

// A Windows NT platform whose parameter text the integration server takes for its command marks the
// program; the text is asked about with the blanks at both ends off, an empty one not at all, and
// the other platforms' texts never.
TEST_F(ProgramImportTest, AWindowsNtParameterThatIsAnIntegrationCommand_MarksTheProgram) {
    struct Case {
        const char* platform;
        const char* parameter;
        uint8_t flag;
        int32_t questions;
        const char* asked;
    } cases[] = {
        {"WINNT", "  run order  ", 1, 1, "run order"},
        {"WINNT", "other", 0, 1, "other"},
        {"WINNT", "   ", 0, 0, ""},
        {"WIN95", "run order", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " '" + c.parameter + "'");
        ResetNorrowForTests();
        SetNorrowCommandForTests("run order");
        KvlParseTree tree;
        const KvlParseResult result = ParseKvl(std::string("PROGRAM 'Cmd'('S','S')\n\t") + c.platform +
                                                   " EXE PATH_AND_FILENAME 'cmd.exe'\n\t PARAMETER '" + c.parameter +
                                                   "'\nEND 'Cmd'\n",
                                               tree);
        ASSERT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
        ImportModel model;
        model.WalkDefinitions(result.root);
        model.ResolvePrograms();
        const ImportProgram* program = model.FindProgram("Cmd");
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->integrationCommand, c.flag);
        char asked[64] = {};
        EXPECT_EQ(NorrowCommandQuestions(asked, sizeof asked), c.questions);
        EXPECT_STREQ(asked, c.asked);
    }
    ResetNorrowForTests();
}

// A program's external implementation: its table-93 record with the program, the texts in their
// fields (a text may fill its field) and the flags, and its mapping texts as table-44 records.
TEST_F(ProgramImportTest, AnExternalImplementationIsItsSettingsRecordAndMappingTexts) {
    const std::string org = Import("PROGRAM 'Ext'('S','S')\n\tUNATTENDED\n\tMAINVAULT EXTERNAL \n"
                                   "\t\tSERVICE 'SERVICE123'\n\t\tSERVICE_TYPE 'MQ'\n\t\tINVOCATION_TYPE 'SYNC'\n"
                                   "\t\tEXECUTABLE 'RUN'\n\t\tLOCAL_USER\n\t\tNO SECURITY_CHECKING\n\t\tMAPPING\n"
                                   "\t\tFORWARD_MAPPING 'fwd'\n\t\tBACKWARD_MAPPING_PARAMETERS 'back'\n"
                                   "\t\tDURATION FOREVER\nEND 'Ext'\n");
    const Table programs = TableOf(org, 3);
    const std::string* program = Named(programs, 4, "Ext");
    ASSERT_NE(program, nullptr);
    const Table settings = TableOf(org, 93);
    ASSERT_EQ(settings.records.size(), 1u);
    const std::string& r = settings.records[0];
    EXPECT_EQ(I32(r, 0), 1);
    EXPECT_EQ(I32(r, 4), I32(*program, 0));
    EXPECT_EQ(r.substr(8, 10), "SERVICE123");
    EXPECT_EQ(Text(r, 18), "SYNC");
    EXPECT_EQ(Text(r, 28), "RUN");
    EXPECT_EQ(Text(r, 38), "MQ");
    EXPECT_EQ(Text(r, 74), "");
    EXPECT_EQ(r[110], 1);
    EXPECT_EQ(r[111], 0);
    EXPECT_EQ(r[112], 1);
    const Table texts = TableOf(org, 44);
    const int32_t expected[] = {0, 1, 0, 0, 1};  // mapping type, forward, backward, their parameters
    const char* values[] = {"", "fwd", "", "", "back"};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const int32_t id = I32(r, 113 + 4 * i);
        EXPECT_EQ(id != 0, expected[i] != 0);
        if (id == 0) continue;
        const std::string* text = nullptr;
        for (const std::string& t : texts.records)
            if (I32(t, 0) == id) text = &t;
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(Text(*text, 4), values[i]);
    }
}

TEST(ProgramGrammar, ClausesOutOfPlaceAreSyntaxErrors) {
    for (const char* text : {"PROGRAM 'A'('S','S')\n\tEXECUTION_MODE FAST\nEND 'A'\n",
                             "PROGRAM 'A'('S','S')\n\tWIN95 STYLE LARGE\nEND 'A'\n", "PROGRAM 'A'('S')\nEND 'A'\n",
                             "PROGRAM 'A'('S','S')\n\tWIN95 PATH_AND_FILENAME 'x'\n"}) {
        KvlParseTree tree;
        EXPECT_EQ(ParseKvl(text, tree).status, KvlParseStatus::SyntaxError) << text;
    }
}

}  // namespace
