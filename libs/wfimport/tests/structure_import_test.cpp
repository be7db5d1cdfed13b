// Structures of a KVL file as data fields (table 58) and structure members (table 59): reuse of a
// field by name and type, numbered names, the default data structure, BINARY, structure-typed members.
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/organisation_builder.h"
#include "libs/wfimport/tests/organisation_tables.h"
#include "outside/norrow/norrow.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

struct Fields {
    std::vector<std::string> fields;   // table 58
    std::vector<std::string> members;  // table 59

    std::vector<const std::string*> Named(const std::string& name) const {
        std::vector<const std::string*> found;
        for (const std::string& r : fields)
            if (Text(r, 4) == name) found.push_back(&r);
        return found;
    }
    std::vector<const std::string*> MembersOf(int32_t ownItem) const {
        std::vector<const std::string*> found;
        for (const std::string& r : members)
            if (I32(r, 4) == ownItem) found.push_back(&r);
        return found;
    }
};

class StructureImportTest : public PlatformTest {
protected:
    Fields Import(const std::string& text, const std::string& org = "Org") {
        KvlParseTree tree;
        const KvlParseResult result = ParseKvl(text, tree);
        EXPECT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
        ImportModel model;
        model.WalkDefinitions(result.root);
        EXPECT_EQ(BuildOrganisation(model, folder_.file(org + ".org"), {}), BuildResult::Written);
        const std::string bytes = ReadFile(std::filesystem::path(folder_.file(org)) / (org + ".org"));
        return {TableOf(bytes, 58).records, TableOf(bytes, 59).records};
    }
    TempFolder folder_;
};

struct StructureCase {
    const char* name;
    const char* kvl;
    std::function<void(const Fields&)> check;
};

TEST_F(StructureImportTest, StructureDeclarationsAsDataFieldsAndMembers) {
    const StructureCase cases[] = {
        {"a member named like a field of its type reuses the field",
         "STRUCTURE 'A'\n 'Amount' :\tLONG    ;\nEND 'A'\nSTRUCTURE 'B'\n 'Amount' :\tLONG    ;\nEND 'B'\n",
         [](const Fields& f) {
             const auto amount = f.Named("Amount");
             ASSERT_EQ(amount.size(), 1u);
             EXPECT_EQ((*amount[0])[40], 7);
             int32_t uses = 0;
             for (const std::string& m : f.members)
                 if (Text(m, 17) == "Amount") {
                     ++uses;
                     EXPECT_EQ(I32(m, 8), I32(*amount[0], 0));
                 }
             EXPECT_EQ(uses, 2);
         }},
        {"two Amount members of different types give Amount and Amount1",
         "STRUCTURE 'A'\n 'Amount' :\tSTRING  ;\nEND 'A'\nSTRUCTURE 'B'\n 'Amount' :\tFLOAT   ;\nEND 'B'\n",
         [](const Fields& f) {
             ASSERT_EQ(f.Named("Amount").size(), 1u);
             ASSERT_EQ(f.Named("Amount1").size(), 1u);
             EXPECT_EQ((*f.Named("Amount")[0])[40], 0);
             EXPECT_EQ((*f.Named("Amount1")[0])[40], 2);
             EXPECT_EQ(Text(*f.Named("Amount1")[0], 41), "Amount1");
             EXPECT_EQ(Text(*f.Named("Amount1")[0], 126), "Amount");
         }},
        {"a declared default data structure is the only one, kind 2",
         "STRUCTURE 'Default Data Structure'\n 'Note' :\tSTRING  ;\nEND 'Default Data Structure'\n",
         [](const Fields& f) {
             const auto dds = f.Named("Default Data Structure");
             ASSERT_EQ(dds.size(), 1u);
             EXPECT_EQ((*dds[0])[40], 4);
             EXPECT_EQ((*dds[0])[121], 2);
             const auto members = f.MembersOf(I32(*dds[0], 0));
             ASSERT_EQ(members.size(), 1u);
             EXPECT_EQ(Text(*members[0], 17), "Note");
             EXPECT_EQ((*members[0])[16], 1);
         }},
        {"BINARY is a field type, not a structure",
         "STRUCTURE 'S'\n 'Blob' :\tBINARY  (16);\nEND 'S'\n",
         [](const Fields& f) {
             const auto blob = f.Named("Blob");
             ASSERT_EQ(blob.size(), 1u);
             EXPECT_EQ((*blob[0])[40], 3);
             EXPECT_EQ(I32(*blob[0], 113), 16);
             EXPECT_TRUE(f.Named("BINARY").empty());
         }},
        {"two members of one structure type refer to T and to a second field T1",
         "STRUCTURE 'T'\n 'X' :\tLONG    ;\nEND 'T'\nSTRUCTURE 'U'\n 'First' :\tT;\n 'Second' :\tT;\nEND 'U'\n",
         [](const Fields& f) {
             ASSERT_EQ(f.Named("T").size(), 1u);
             ASSERT_EQ(f.Named("T1").size(), 1u);
             const int32_t t = I32(*f.Named("T")[0], 0);
             const int32_t t1 = I32(*f.Named("T1")[0], 0);
             EXPECT_EQ(I32(*f.Named("T1")[0], 162), t);
             EXPECT_EQ(Text(*f.Named("T1")[0], 126), "T");
             const auto members = f.MembersOf(I32(*f.Named("U")[0], 0));
             ASSERT_EQ(members.size(), 2u);
             EXPECT_EQ(I32(*members[0], 8), t);
             EXPECT_EQ(I32(*members[0], 12), 1);
             EXPECT_EQ(I32(*members[1], 8), t1);
             EXPECT_EQ(I32(*members[1], 12), 2);
         }},
        {"a member of a structure never declared keeps an id no field has",
         "STRUCTURE 'U'\n 'Ghost' :\tNowhere;\nEND 'U'\n",
         [](const Fields& f) {
             const auto members = f.MembersOf(I32(*f.Named("U")[0], 0));
             ASSERT_EQ(members.size(), 1u);
             EXPECT_NE(I32(*members[0], 8), 0);
             for (const std::string& r : f.fields) EXPECT_NE(I32(r, 0), I32(*members[0], 8));
         }},
        {"further names, arrays and texts of one declaration",
         "STRUCTURE 'S'\n DESCRIPTION \"about S\"\n 'a', 'b' :\tLONG    (3)\n DESCRIPTION \"about a\";\nEND 'S'\n",
         [](const Fields& f) {
             ASSERT_EQ(f.Named("a").size(), 1u);
             ASSERT_EQ(f.Named("b").size(), 1u);
             EXPECT_EQ((*f.Named("b")[0])[40], 7);
             EXPECT_EQ(I32(*f.Named("b")[0], 113), 3);
             EXPECT_EQ(f.MembersOf(I32(*f.Named("S")[0], 0)).size(), 2u);
         }},
        {"without a declaration the predefined items and the default structure are written",
         "STRUCTURE 'S'\nEND 'S'\n",
         [](const Fields& f) {
             ASSERT_EQ(f.Named("Default Data Structure").size(), 1u);
             EXPECT_EQ((*f.Named("Default Data Structure")[0])[121], 2);
             ASSERT_EQ(f.Named("_PROCESS_MODEL").size(), 1u);
             EXPECT_EQ((*f.Named("_PROCESS_MODEL")[0])[121], 4);
             ASSERT_EQ(f.Named("_ACTIVITY_INFO").size(), 1u);
             const auto info = f.MembersOf(I32(*f.Named("_ACTIVITY_INFO")[0], 0));
             ASSERT_EQ(info.size(), 11u);
             EXPECT_EQ(Text(*info[10], 17), "Priority");
             EXPECT_EQ((*info[10])[16], 1);
             EXPECT_EQ(f.fields.size(), 24u);  // 23 predefined and S
         }},
    };
    int32_t n = 0;
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(Import(c.kvl, "Org" + std::to_string(++n)));
    }
}

// A member name equal to the structure's own names the structure: the id answered is that of the
// structure's own data field (type 4), the id the organisation knows it by.
TEST_F(StructureImportTest, AMemberNamedLikeItsStructureAnswersTheStructuresDataField) {
    KvlParseTree tree;
    const KvlParseResult result =
        ParseKvl("STRUCTURE 'A'\n 'x' :\tLONG    ;\nEND 'A'\nSTRUCTURE 'S'\n 'Amount' :\tLONG    ;\nEND 'S'\n", tree);
    ASSERT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
    ImportModel model;
    model.WalkDefinitions(result.root);
    ASSERT_EQ(BuildOrganisation(model, folder_.file("Own.org"), {}), BuildResult::Written);
    const Fields f{TableOf(ReadFile(std::filesystem::path(folder_.file("Own")) / "Own.org"), 58).records, {}};
    const auto own = f.Named("S");
    ASSERT_EQ(own.size(), 1u);
    ASSERT_EQ((*own[0])[40], 4);
    int32_t id = -1;
    EXPECT_EQ(model.FindStructureMember("S", "S", &id), nullptr);
    EXPECT_EQ(id, I32(*own[0], 0));
    const auto amount = f.Named("Amount");
    ASSERT_EQ(amount.size(), 1u);
    EXPECT_NE(model.FindStructureMember("S", "Amount", &id), nullptr);
    EXPECT_EQ(id, I32(*amount[0], 0));
}

// True when the structure-member records lead from a structure's data field back to itself.
bool MembersFormACycle(const Fields& f) {
    std::map<int32_t, std::vector<int32_t>> holds;
    for (const std::string& m : f.members) holds[I32(m, 4)].push_back(I32(m, 8));
    std::map<int32_t, int> state;  // 1 on the path, 2 done
    std::function<bool(int32_t)> back = [&](int32_t at) {
        if (state[at] == 1) return true;
        if (state[at] == 2) return false;
        state[at] = 1;
        for (const int32_t member : holds[at])
            if (holds.count(member) && back(member)) return true;
        state[at] = 2;
        return false;
    };
    for (const auto& entry : holds)
        if (back(entry.first)) return true;
    return false;
}

// Structures that are members of each other, in a ring of any length (one: a structure of its own
// type), were written as they came, and the organisation's structures then held themselves without
// end. The member that closes the ring, in file order, is left out of its structure and named in the
// import's closing note; the others stay.
TEST_F(StructureImportTest, AStructureNeverContainsItself) {
    struct Case {
        const char* what;
        const char* kvl;
        std::vector<std::pair<const char*, std::vector<const char*>>> members;  // structure, its members
        std::vector<std::string> leftOut;
    };
    const Case cases[] = {
        {"two structures, each a member of the other",
         "STRUCTURE 'A'\n 'b' :\tB;\n 'n' :\tLONG    ;\nEND 'A'\nSTRUCTURE 'B'\n 'a' :\tA;\n 'm' :\tLONG    ;\nEND 'B'\n",
         {{"A", {"b", "n"}}, {"B", {"m"}}},
         {"\"a\" in \"B\" (of type A)"}},
        {"a structure of its own type", "STRUCTURE 'S'\n 'x' :\tLONG    ;\n 'me' :\tS;\nEND 'S'\n", {{"S", {"x"}}},
         {"\"me\" in \"S\" (of type S)"}},
        {"three in a ring",
         "STRUCTURE 'A'\n 'b' :\tB;\nEND 'A'\nSTRUCTURE 'B'\n 'c' :\tC;\nEND 'B'\nSTRUCTURE 'C'\n 'a' :\tA;\n 'x' :\tLONG    ;\nEND 'C'\n",
         {{"A", {"b"}}, {"B", {"c"}}, {"C", {"x"}}},
         {"\"a\" in \"C\" (of type A)"}},
        {"two members of one type, and the ring through its copy",
         "STRUCTURE 'A'\n 'b1' :\tB;\n 'b2' :\tB;\nEND 'A'\nSTRUCTURE 'B'\n 'a1' :\tA;\n 'a2' :\tA;\n 'y' :\tLONG    ;\nEND 'B'\n",
         {{"A", {"b1", "b2"}}, {"B", {"y"}}},
         {"\"a1\" in \"B\" (of type A)", "\"a2\" in \"B\" (of type A)"}},
        {"a structure held twice on two ways is no ring",
         "STRUCTURE 'D'\n 'x' :\tLONG    ;\nEND 'D'\nSTRUCTURE 'B'\n 'd' :\tD;\nEND 'B'\nSTRUCTURE 'C'\n 'd' :\tD;\nEND 'C'\n"
         "STRUCTURE 'A'\n 'b' :\tB;\n 'c' :\tC;\n 'd' :\tD;\nEND 'A'\n",
         {{"A", {"b", "c", "d"}}, {"B", {"d"}}, {"C", {"d"}}},
         {}},
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string org = "Ring" + std::to_string(++n);
        KvlParseTree tree;
        const KvlParseResult result = ParseKvl(c.kvl, tree);
        ASSERT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
        ImportModel model;
        model.WalkDefinitions(result.root);
        ASSERT_EQ(BuildOrganisation(model, folder_.file(org + ".org"), {}), BuildResult::Written);
        const std::string bytes = ReadFile(std::filesystem::path(folder_.file(org)) / (org + ".org"));
        const Fields f{TableOf(bytes, 58).records, TableOf(bytes, 59).records};
        EXPECT_FALSE(MembersFormACycle(f));
        for (const auto& [structure, names] : c.members) {
            const auto own = f.Named(structure);
            ASSERT_EQ(own.size(), 1u) << structure;
            std::vector<std::string> written;
            for (const std::string* m : f.MembersOf(I32(*own[0], 0))) written.push_back(Text(*m, 17));
            EXPECT_EQ(written, std::vector<std::string>(names.begin(), names.end())) << structure;
        }
        std::vector<std::string> leftOut;
        for (const ImportLeftOutMember& m : model.membersLeftOut())
            leftOut.push_back("\"" + m.member + "\" in \"" + m.structure + "\" (of type " + m.type + ")");
        EXPECT_EQ(leftOut, c.leftOut);
    }
}

TEST_F(StructureImportTest, AStructureWithoutItsSemicolonOrEndIsASyntaxError) {
    for (const char* text : {"STRUCTURE 'S'\n 'a' :\tLONG\nEND 'S'\n", "STRUCTURE 'S'\n 'a' :\tLONG ;\n",
                             "STRUCTURE 'S'\n 'a' LONG ;\nEND 'S'\n", "STRUCTURE 'S'\n 'a' :\tLONG (x);\nEND 'S'\n"}) {
        KvlParseTree tree;
        const KvlParseResult result = ParseKvl(text, tree);
        EXPECT_EQ(result.status, KvlParseStatus::SyntaxError) << text;
        EXPECT_NE(result.message.find("Error in KVL in line ("), std::string::npos);
    }
}

// Every data field passes Norrow's Write_jy before it is written; each declared structure gets the
// default verbs Norrow gives it (table 117), numbered from 1 in every import.
TEST_F(StructureImportTest, DeclaredStructuresGetNorrowsDefaultVerbsNumberedInEachImport) {
    const std::string text = "STRUCTURE 'T'\n 'X' :\tLONG    ;\nEND 'T'\nSTRUCTURE 'U'\n 'First' :\tT;\nEND 'U'\n";
    for (const char* org : {"First", "Second"}) {
        SCOPED_TRACE(org);
        ResetNorrowForTests();
        SetNorrowDefaultVerbsForTests(2);
        const Fields fields = Import(text, org);
        EXPECT_EQ(NorrowWriteJyCalls(), static_cast<int32_t>(fields.fields.size()));
        const std::string bytes = ReadFile(std::filesystem::path(folder_.file(org)) / (std::string(org) + ".org"));
        const Table verbs = TableOf(bytes, 117);
        ASSERT_EQ(verbs.records.size(), 4u);
        std::vector<int32_t> structures;
        for (const char* name : {"T", "U"}) {
            const auto found = fields.Named(name);
            ASSERT_FALSE(found.empty()) << name;
            structures.push_back(I32(*found.front(), 0));
        }
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(I32(verbs.records[i], 0), static_cast<int32_t>(i + 1));
            EXPECT_EQ(I32(verbs.records[i], 4), structures[i / 2]);
            EXPECT_EQ(Text(verbs.records[i], 8), i % 2 == 0 ? "Verb1" : "Verb2");
        }
    }
    ResetNorrowForTests();
}

}  // namespace
