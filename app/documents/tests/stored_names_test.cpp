// The one join of a stored file name to a folder: which names count as one plain file name of the
// folder, and the paths it makes of them.
#include "app/documents/stored_names.h"

#include "app/testing/organisation_fixture.h"
#include "platform/win32/strings.h"

#include <gtest/gtest.h>

namespace {

class StoredNamesTest : public OrganisationFixture {};

TEST_F(StoredNamesTest, IsPlainStoredName_AcceptsOnlyOneFileNameWithinTheField) {
    struct Case {
        std::string name;
        bool plain;
    } cases[] = {
        {"P0001.BPD", true},
        {"form.rur", true},
        {"DECWFaa.aaa", true},
        {"my plan.doc", true},
        {"a..b", true},
        {std::string(127, 'a'), true},
        {"", false},
        {".", false},
        {"..", false},
        {"...", false},
        {"x.", false},
        {"x ", false},
        {"../x", false},
        {"..\\x", false},
        {"sub/X.BPD", false},
        {"/abs", false},
        {"/etc/passwd", false},
        {"C:\\x", false},
        {"C:x", false},
        {"\\\\server\\X", false},
        {std::string(128, 'a'), false},
        {std::string(300, 'a'), false},
        {std::string("ab\0cd", 5), false},
        {std::string("ab\0/../x", 8), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainStoredName(c.name, 127), c.plain) << c.name.substr(0, 40);
}

TEST_F(StoredNamesTest, IsPlainStoredName_ABackslashByteInsideADoubleByteCharacterIsNoSeparator) {
    // Code page 932: 0x95 0x5C is one character whose second byte reads as a backslash alone.
    const std::string name = "\x95\x5C.bpd";
    EXPECT_FALSE(IsPlainStoredName(name, 127));
    SetActiveCodePage(932);
    EXPECT_TRUE(IsPlainStoredName(name, 127));
    EXPECT_FALSE(IsPlainStoredName("\x95\x5C\\x.bpd", 127));
}

TEST_F(StoredNamesTest, StoredNamePath_JoinsPlainNamesOnly) {
    EXPECT_EQ(StoredNamePath("/org/", "DECWFaa.aaa", 127), "/org/DECWFaa.aaa");
    EXPECT_EQ(StoredNamePath("/org", "DECWFaa.aaa", 127), "/org\\DECWFaa.aaa");
    EXPECT_EQ(StoredNamePath("/org/", "../d/victim.txt", 127), "");
    EXPECT_EQ(StoredNamePath("/org/", "abcde", 4), "");
}

TEST_F(StoredNamesTest, RefusedNameLine_ShowsControlCharactersAndCutsLongNames) {
    EXPECT_EQ(RefusedNameLine("the attached file", std::string("a\0b\n", 4)), "the attached file: \"a?b?\"");
    EXPECT_EQ(RefusedNameLine("the process \"P\"", std::string(300, 'x')),
              "the process \"P\": \"" + std::string(80, 'x') + "...\"");
}

}  // namespace
