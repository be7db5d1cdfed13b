// The KVL parser on whole texts: the tree it reduces for node definitions, the exact syntax-error
// text, and a table of inputs it must refuse with one message and no goal.
#include "libs/wfimport/kvl_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kOneNode[] =
    "/*****\nSource : test\n*****/\n"
    "CODEPAGE 1252\n"
    "TW_RELEASE V3R3 2\n"
    "//\n// NODEs\n//\n"
    "NODE 'Phoenix'\n"
    "\tDESCRIPTION 'Main machine'\n"
    "\tOPERATING_SYSTEM WINNT\n"
    "\tRELATED_SYSTEM 'SYS1'\n"
    "\tRELATED_SYSTEM 'SYS2'\n"
    "\tQUEUE_MANAGER 'QM1'\n"
    "END 'Phoenix'\n";

std::vector<int32_t> ChildProductions(const CParseNode* node) {
    std::vector<int32_t> out;
    for (const CParseNode* c = node->firstChild; c; c = c->next) out.push_back(c->production);
    return out;
}

TEST(KvlParser, ReducesNodeDefinitionIntoTheTreeWithTheGoalLast) {
    KvlParseTree tree;
    const KvlParseResult result = ParseKvl(kOneNode, tree);
    ASSERT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
    ASSERT_NE(result.root, nullptr);
    EXPECT_EQ(result.root->production, 1);
    EXPECT_EQ(tree.NodeAt(tree.Count() - 1), result.root);  // goal registered last

    // 1 -> 18 -> (20, 18 -> (20, 18 -> 20)): CODEPAGE, TW_RELEASE, NODE
    const CParseNode* list = result.root->firstChild;
    ASSERT_EQ(list->production, 18);
    std::vector<int32_t> sections;
    for (const CParseNode* l = list; l; l = l->firstChild->next) {
        ASSERT_EQ(l->production, 18);
        sections.push_back(l->firstChild->firstChild->production);
        if (!l->firstChild->next) break;
    }
    EXPECT_EQ(sections, (std::vector<int32_t>{21, 22, 31}));

    const CParseNode* codepage = list->firstChild->firstChild;
    EXPECT_EQ(codepage->firstChild->production, 937);
    EXPECT_EQ(ClauseNumber(codepage), 1252);

    const CParseNode* nodeSection = list->lastChild->lastChild->firstChild->firstChild;
    ASSERT_EQ(nodeSection->production, 31);
    const CParseNode* node = nodeSection->firstChild;
    ASSERT_EQ(node->production, 587);
    EXPECT_EQ(ChildProductions(node), (std::vector<int32_t>{588, 591}));
    EXPECT_EQ(FirstChildText(node->firstChild), "Phoenix");
    EXPECT_EQ(node->firstChild->firstChild->production, 935);

    // 591 -> 593 (594, 593 (596, 593 (605, 593 (605, 593 (609)))))
    std::vector<int32_t> clauses;
    for (const CParseNode* c = node->lastChild->firstChild; c; c = c->lastChild) {
        ASSERT_EQ(c->production, 593);
        clauses.push_back(c->firstChild->production);
        if (c->firstChild == c->lastChild) break;
    }
    EXPECT_EQ(clauses, (std::vector<int32_t>{594, 596, 605, 605, 609}));
}

TEST(KvlParser, OperatingSystemKeywordsGiveTheirProductions) {
    const struct {
        const char* keyword;
        int32_t production;
    } cases[] = {{"ORVIOS", 597}, {"QUENIX", 598}, {"HPUX", 599}, {"SOLARIS", 600}, {"WIN95", 601},
                 {"WINNT", 602},  {"WINDOWS", 603}, {"MAINVAULT", 604}};
    for (const auto& c : cases) {
        KvlParseTree tree;
        const std::string text = std::string("NODE N OPERATING_SYSTEM ") + c.keyword + " END N";
        const KvlParseResult result = ParseKvl(text, tree);
        ASSERT_EQ(result.status, KvlParseStatus::Accepted) << c.keyword;
        const CParseNode* clause = result.root->firstChild->firstChild->firstChild->firstChild->lastChild->firstChild;
        ASSERT_EQ(clause->firstChild->production, 596);
        EXPECT_EQ(clause->firstChild->firstChild->production, c.production) << c.keyword;
        EXPECT_EQ(clause->firstChild->firstChild->firstChild, nullptr);  // keywords only: no children
        EXPECT_EQ(result.root->firstChild->firstChild->firstChild->firstChild->firstChild->firstChild->production, 934);
    }
}

TEST(KvlParser, SyntaxErrorNamesLineOffsetAndToken) {
    KvlParseTree tree;
    const KvlParseResult result = ParseKvl("CODEPAGE 1252\nNODE 'A'\n\tDESCRIPTION  END 'A'\n", tree);
    EXPECT_EQ(result.status, KvlParseStatus::SyntaxError);
    EXPECT_EQ(result.root, nullptr);
    EXPECT_EQ(result.message, "Error in KVL in line (3) offset (14)found (END)");
}

TEST(KvlParser, ManyClausesAreReadWithoutDeepRecursion) {
    std::string text = "NODE N\n";
    for (int i = 0; i < 100000; ++i) text += "RELATED_SYSTEM S\n";
    text += "END N\n";
    KvlParseTree tree;
    const KvlParseResult result = ParseKvl(text, tree);
    EXPECT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
}

TEST(KvlParser, RefusesForeignAndBrokenInputWithOneMessage) {
    const std::string cut = std::string(kOneNode).substr(0, std::string(kOneNode).find("WINNT"));
    std::string utf16;
    for (char c : std::string("CODEPAGE 1252\r\n")) utf16 += std::string{c, '\0'};
    std::string nested;
    for (int i = 0; i < 100000; ++i) nested += "NODE 'N'\n";
    const std::string org = std::string("V32\0\0\0\x2f\0\0\0", 10) + std::string(200, '\0');
    const struct {
        const char* what;
        std::string text;
        KvlParseStatus status;
        const char* message;
    } cases[] = {
        {"empty file", "", KvlParseStatus::NotKvlText, "The KVL file is empty"},
        {"organisation file", org, KvlParseStatus::NotKvlText, "The file is not a KVL text"},
        {"WPDL file", "WPDL_VERSION \"1.0\"\nMODEL Sales\n", KvlParseStatus::UnknownSection,
         "The KVL section (WPDL_VERSION) in line (1) cannot be imported"},
        {"UTF-16 text", "\xff\xfe" + utf16, KvlParseStatus::NotKvlText, "The file is not a KVL text"},
        {"export cut mid-statement", cut, KvlParseStatus::SyntaxError,
         "Error in KVL in line (11) offset (18)found (EOF)"},
        {"1 MB line", "// " + std::string(1 << 20, 'x') + "\n", KvlParseStatus::TooLarge,
         "Line (1) of the KVL file is too long"},
        {"NUL bytes", std::string("CODEPAGE 1252\n\0\0", 16), KvlParseStatus::NotKvlText, "The file is not a KVL text"},
        {"unclosed quote at the end", "NODE 'abc", KvlParseStatus::SyntaxError,
         "Error in KVL in line (1) offset (5)found ('abc)"},
        {"100,000 nested blocks", nested, KvlParseStatus::SyntaxError,
         "Error in KVL in line (2) offset (0)found (NODE)"},
        {"unknown section", "CODEPAGE 1252\nMACRO 'P'\nEND 'P'\n", KvlParseStatus::UnknownSection,
         "The KVL section (MACRO) in line (2) cannot be imported"},
        {"section not read to its end", "CODEPAGE 1252\nUPDATE NODE 'P'\n\tDESCRIPTION 'x'\n",
         KvlParseStatus::SyntaxError, "Error in KVL in line (4) offset (0)found (EOF)"},
        {"unclosed comment", "CODEPAGE 1252 /* x", KvlParseStatus::SyntaxError,
         "Error in KVL in line (1) offset (14)found (/*)"},
        {"only comments", "// nothing\n", KvlParseStatus::SyntaxError,
         "Error in KVL in line (2) offset (0)found (EOF)"},
    };
    for (const auto& c : cases) {
        KvlParseTree tree;
        const KvlParseResult result = ParseKvl(c.text, tree);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.root, nullptr) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
    }
}

}  // namespace
