// Tests of the profile (INI) calls: defaults, lists of sections and keys with their truncation
// rules, deletes, names without regard to case, trimming and quotes, integers, WIN.INI and the
// Windows directory, and rewriting that keeps every other line.
#include "kernel/profile_internal.h"
#include "platform/win32/files.h"
#include "platform/win32/profile.h"

#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class ProfileTest : public PlatformTest {
protected:
    // The text of a profile call's buffer: `n` characters plus the terminators a list ends with.
    static std::string list(const char* buffer, DWORD n) { return std::string(buffer, n + 1); }

    std::string get(const char* section, const char* key, const char* def = "<default>", const char* file = "app.ini") {
        char buffer[256];
        // Filled with a visible character so that the string can end only where the call itself
        // put a terminator.
        std::memset(buffer, 'X', sizeof buffer);
        DWORD n = GetPrivateProfileStringA(section, key, def, buffer, sizeof buffer, file);
        // Checked on each read through this helper: the returned count is the length of the text
        // without its terminator.
        EXPECT_EQ(n, std::strlen(buffer));
        return buffer;
    }
};

TEST_F(ProfileTest, WrittenValues_ReadBack_FromTheSettingsFolder) {
    EXPECT_TRUE(WritePrivateProfileStringA("Main", "Name", "Procyra", "app.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Main", "Size", "12", "app.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Other", "Name", "second", "app.ini"));
    EXPECT_EQ(get("Main", "Name"), "Procyra");
    EXPECT_EQ(get("Other", "Name"), "second");
    // A new section goes to the end of the file after a blank line, while a new key joins the
    // section it belongs to.
    EXPECT_EQ(settings_.read("app.ini"), "[Main]\nName=Procyra\nSize=12\n\n[Other]\nName=second\n");

    EXPECT_TRUE(WritePrivateProfileStringA("Main", "Name", "changed", "app.ini"));
    EXPECT_EQ(get("Main", "Name"), "changed");
    // Only the text after the equals sign differs: the changed key keeps its place, and the same
    // key name in another section is not touched.
    EXPECT_EQ(settings_.read("app.ini"), "[Main]\nName=changed\nSize=12\n\n[Other]\nName=second\n");
}

TEST_F(ProfileTest, MissingFileSectionOrKey_GiveTheDefault) {
    settings_.write("app.ini", "[Main]\nName=x\n");
    SetLastError(0);
    EXPECT_EQ(get("Main", "Name", "d", "none.ini"), "d");
    // A missing file still yields the default; the error code is what sets it apart from a missing
    // section or key.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(get("Nope", "Name", "d"), "d");
    EXPECT_EQ(get("Main", "Nope", "d"), "d");
    // A null default counts as an empty string.
    EXPECT_EQ(get("Main", "Nope", nullptr), "");
    EXPECT_EQ(get("Main", "Nope", "trailing   "), "trailing");  // blanks after a default are dropped
}

TEST_F(ProfileTest, LongValueOrDefault_IsCutToTheBuffer) {
    settings_.write("app.ini", "[Main]\nName=abcdefgh\n");
    char buffer[5];
    // Five bytes hold four characters and the terminator, so the count returned is that of the cut
    // text and not the eight characters of the whole value.
    EXPECT_EQ(GetPrivateProfileStringA("Main", "Name", "", buffer, sizeof buffer, "app.ini"), 4u);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(GetPrivateProfileStringA("Main", "None", "0123456789", buffer, sizeof buffer, "app.ini"), 4u);
    EXPECT_STREQ(buffer, "0123");
    // With a size of 0 there is no room even for a terminator, so nothing is stored and the count
    // is 0.
    EXPECT_EQ(GetPrivateProfileStringA("Main", "Name", "", buffer, 0, "app.ini"), 0u);
}

TEST_F(ProfileTest, NamesAreMatchedWithoutRegardToCase) {
    settings_.write("app.ini", "[Settings]\nColourMode=2\n");
    EXPECT_EQ(get("SETTINGS", "colourmode"), "2");
    // The file name is given in capitals as well and must still reach the existing "app.ini"
    // instead of creating a second file.
    EXPECT_TRUE(WritePrivateProfileStringA("settings", "COLOURMODE", "3", "APP.INI"));
    EXPECT_EQ(settings_.read("app.ini"), "[Settings]\nColourMode=3\n");  // one line, first spelling
}

// Blanks are trimmed before the quotes come off, so blanks inside the quotes survive. Just the
// outer pair is removed, and only if both ends are the same quote character: `"'q'"` keeps its
// inner pair, and `"abc'` stays whole. The first equals sign ends the key; later ones belong to
// the value.
TEST_F(ProfileTest, ValuesAreTrimmedAndLoseOnePairOfQuotes) {
    settings_.write("app.ini",
                    "[V]\n"
                    "  padded  =   some text   \n"
                    "double=\"  inside  \"\n"
                    "single='x'\n"
                    "nested=\"'q'\"\n"
                    "mismatch=\"abc'\n"
                    "empty=\n"
                    "expr=a=b = c\n");
    EXPECT_EQ(get("V", "padded"), "some text");
    EXPECT_EQ(get("V", "double"), "  inside  ");
    EXPECT_EQ(get("V", "single"), "x");
    EXPECT_EQ(get("V", "nested"), "'q'");
    EXPECT_EQ(get("V", "mismatch"), "\"abc'");
    EXPECT_EQ(get("V", "empty"), "");
    EXPECT_EQ(get("V", "expr"), "a=b = c");

    EXPECT_TRUE(WritePrivateProfileStringA("V", "formula", "x=y+1", "app.ini"));
    EXPECT_EQ(get("V", "formula"), "x=y+1");
}

TEST_F(ProfileTest, NullSection_ListsSectionNames) {
    settings_.write("app.ini", "; comment\n[One]\na=1\n[Two]\n[one]\nb=2\n[Three]\n");
    char buffer[64];
    DWORD n = GetPrivateProfileStringA(nullptr, "ignored", "d", buffer, sizeof buffer, "app.ini");
    // The names with their terminators take 4 + 4 + 6 = 14 characters, which is the count
    // returned, and `list` adds the final NUL to make 15. "[one]" repeats "[One]" without regard
    // to case and is not listed again, while a section without keys is.
    EXPECT_EQ(list(buffer, n), std::string("One\0Two\0Three\0\0", 15));
}

TEST_F(ProfileTest, NullKey_ListsTheKeysOfTheSection) {
    settings_.write("app.ini",
                    "[Main]\nAlpha=1\n; note=not a key\nBeta = 2\n[Other]\nGamma=3\n[MAIN]\nalpha=4\nDelta=5\n");
    char buffer[64];
    DWORD n = GetPrivateProfileStringA("main", nullptr, "d", buffer, sizeof buffer, "app.ini");
    // Both spellings of the section contribute to one list, in file order. The second "alpha" is
    // dropped as a repeat, and the comment line is no key although it has an equals sign.
    EXPECT_EQ(list(buffer, n), std::string("Alpha\0Beta\0Delta\0\0", 18));
    n = GetPrivateProfileStringA("Missing", nullptr, "d", buffer, sizeof buffer, "app.ini");
    // For a list, a missing section gives an empty result, and the default "d" is not used.
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buffer[0], '\0');
}

TEST_F(ProfileTest, ListTooLong_IsCutWithTwoNulsAndGivesSizeMinusTwo) {
    settings_.write("app.ini", "[Main]\nAlpha=1\nBeta=2\n");
    // The whole list takes 12 bytes with both terminators. A buffer of 11 is too small, so 11 - 2
    // = 9 characters are kept, "Alpha", a NUL and "Bet", followed by two NULs. A list that fits
    // returns its size less one; a cut one returns the size less two.
    struct Case {
        DWORD size;
        DWORD result;
        std::string text;  // the whole buffer
    } cases[] = {
        {12, 11, std::string("Alpha\0Beta\0\0", 12)},  // fits exactly
        {11, 9, std::string("Alpha\0Bet\0\0", 11)},
        {7, 5, std::string("Alpha\0\0", 7)},  // the first name fills all but the last byte
        {8, 6, std::string("Alpha\0\0\0", 8)},
        {6, 4, std::string("Alph\0\0", 6)},
        {2, 0, std::string("\0\0", 2)},
    };
    for (const Case& c : cases) {
        // Larger than the largest size in the table, so the byte after the stated end can be
        // inspected below.
        char buffer[16];
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(GetPrivateProfileStringA("Main", nullptr, "", buffer, c.size, "app.ini"), c.result) << c.size;
        EXPECT_EQ(std::string(buffer, c.size), c.text) << c.size;
        EXPECT_EQ(buffer[c.size], 'X') << c.size;  // nothing past the buffer
    }
}

TEST_F(ProfileTest, Deletes_KeepEverythingElse) {
    settings_.write("app.ini",
                    "; Settings of the suite\r\n"
                    "[Keep]\r\n"
                    "a=1 ; not a comment, part of the value\r\n"
                    "\r\n"
                    "[Drop]\r\n"
                    "x=1\r\n"
                    "; a comment inside\r\n"
                    "[Edit]\r\n"
                    "gone=1\r\n"
                    "stay=2\r\n");
    // Removes the section from its header up to the next one, including the comment inside it. The
    // name matches without regard to case.
    EXPECT_TRUE(WritePrivateProfileStringA("drop", nullptr, nullptr, "app.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Edit", "GONE", nullptr, "app.ini"));
    // The remaining lines keep their CR LF endings, the blank line and the comment at the top.
    EXPECT_EQ(settings_.read("app.ini"),
              "; Settings of the suite\r\n"
              "[Keep]\r\n"
              "a=1 ; not a comment, part of the value\r\n"
              "\r\n"
              "[Edit]\r\n"
              "stay=2\r\n");
    EXPECT_EQ(get("Edit", "gone", "d"), "d");
    EXPECT_EQ(get("Keep", "a"), "1 ; not a comment, part of the value");
    // Deleting what is not there changes nothing and is no error.
    EXPECT_TRUE(WritePrivateProfileStringA("Nope", nullptr, nullptr, "app.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Edit", "nope", nullptr, "app.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Nope", nullptr, nullptr, "never.ini"));
    EXPECT_EQ(get(nullptr, nullptr, "", "never.ini"), "");
}

TEST_F(ProfileTest, NewKey_GoesAtTheEndOfItsSection_BeforeBlankLines) {
    settings_.write("app.ini", "[A]\nx=1\n\n[B]\ny=2\n");
    EXPECT_TRUE(WritePrivateProfileStringA("a", "z", "3", "app.ini"));
    // The new line follows the last key, so the blank line still separates the two sections. "a"
    // found "[A]", and the header keeps its spelling.
    EXPECT_EQ(settings_.read("app.ini"), "[A]\nx=1\nz=3\n\n[B]\ny=2\n");
}

TEST_F(ProfileTest, TextThatWouldChangeTheFileStructure_IsRefused) {
    settings_.write("app.ini", "[A]\nx=1\n");
    // Each row would be read back as something else than what was written: a line break starts a
    // new line, an equals sign moves the end of the key, a bracket ends or begins a header, and an
    // empty key or a null section leaves the value without a name.
    struct Case {
        const char* section;
        const char* key;
        const char* text;
    } cases[] = {
        {"A", "x", "1\n[Injected]\nk=v"},
        {"A", "x", "1\r\nk=v"},
        {"A", "k=v", "1"},
        {"A]x", "k", "1"},
        {"A", "[B]", "1"},
        {"A", "", "1"},
        {nullptr, "x", "1"},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.text, "app.ini")) << c.key;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.key;
    }
    // Compared once after the whole table: none of the refused calls may have written even a part
    // of its text.
    EXPECT_EQ(settings_.read("app.ini"), "[A]\nx=1\n");
}

TEST_F(ProfileTest, ReadOnlyFile_IsNotRewritten) {
    settings_.write("app.ini", "[A]\nx=1\n");
    ASSERT_TRUE(SetFileAttributesA(settings_.file("app.ini").c_str(), FILE_ATTRIBUTE_READONLY));
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("A", "x", "2", "app.ini"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The old text must still be there complete, so the refusal has to come before the file is
    // emptied or replaced.
    EXPECT_EQ(settings_.read("app.ini"), "[A]\nx=1\n");
}

TEST_F(ProfileTest, FileChangedBetweenReads_IsReadAsItNowIs) {
    // Rewritten from outside with a text of the same length, and back again: each read sees the file.
    for (const char* text : {"[A]\nx=1\ny=2\n", "[A]\nx=3\ny=4\n", "[A]\nx=1\ny=2\n", "[B]\nx=5\ny=6\n"}) {
        settings_.write("app.ini", text);
        // "[A]\nx=" is six characters long, so the character at index 6 is the value of x in each
        // of these texts.
        const std::string expected(text + 6, 1);
        // The character at index 1 is the section's letter, which changes to B in the last round.
        EXPECT_EQ(get(text[1] == 'A' ? "A" : "B", "x"), expected) << text;
        char keys[64];
        // Two one-letter names with their terminators make 4. The list of keys must follow the
        // file just as the single values do.
        EXPECT_EQ(GetPrivateProfileStringA(text[1] == 'A' ? "A" : "B", nullptr, "", keys, sizeof keys, "app.ini"), 4u);
        EXPECT_EQ(list(keys, 4), std::string("x\0y\0\0", 5));
    }
    settings_.write("other.ini", "[A]\nx=7\n");
    EXPECT_EQ(get("A", "x", "", "other.ini"), "7");
    // Another file was read in between, so this also shows that the contents of the two files are
    // not mixed up.
    EXPECT_EQ(get("A", "x"), "<default>");  // app.ini holds [B] now
    settings_.write("app.ini", "");
    EXPECT_EQ(get("B", "x"), "<default>");
}

TEST_F(ProfileTest, ReadBatch_MissingFile_GivesItsErrorEachTime_UntilWritten) {
    // A batch tries a missing file once and keeps what that gave: every read still answers the
    // default with the file's error, and a write inside the batch is seen by the next read.
    win32::ProfileReadBatch batch;
    for (int read = 0; read < 2; ++read) {
        // Cleared in each round, so the second read must set the error again even though the batch
        // already knows the result.
        SetLastError(0);
        EXPECT_EQ(get("A", "x", "d", "later.ini"), "d") << read;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << read;
    }
    SetLastError(0);
    // Here the folder is missing as well, which gives a different code from a file missing in an
    // existing folder.
    EXPECT_EQ(get("A", "x", "d", (settings_.path() + "\\none\\later.ini").c_str()), "d");
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(WritePrivateProfileStringA("A", "x", "1", "later.ini"));
    EXPECT_EQ(get("A", "x", "d", "later.ini"), "1");
}

TEST_F(ProfileTest, FileWithAFolder_IsUsedWhereItIs) {
    TempFolder other;
    // "Data" does not exist. Cancelling it against the ".." as mere text would give a usable path,
    // but the call is expected to fail.
    std::string path = other.path() + "\\Data\\..\\Custom.INI";
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", path.c_str()));  // the folder must exist
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    path = other.path() + "\\Custom.INI";
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "v", path.c_str()));
    EXPECT_EQ(other.read("Custom.INI"), "[S]\nk=v\n");
    // Another spelling of the file name finds the file that was just written.
    EXPECT_EQ(get("S", "k", "", (other.path() + "\\custom.ini").c_str()), "v");
}

TEST_F(ProfileTest, GetPrivateProfileInt_ReadsLeadingDigits) {
    settings_.write("app.ini",
                    "[N]\nplain=42\nnegative=-7\nplus=+8\ntrailing=12abc\nwords=abc\nempty=\npadded=  5  \n"
                    "quoted=\"9\"\n");
    // A value without leading digits gives 0, while an empty value or a missing key gives the
    // default 99. Blanks and quotes are removed before the number is read, so `"9"` gives 9.
    struct Case {
        const char* key;
        UINT value;
    } cases[] = {
        {"plain", 42},       {"negative", static_cast<UINT>(-7)}, {"plus", 8}, {"trailing", 12}, {"words", 0},
        {"empty", 99},       {"padded", 5},                         {"quoted", 9}, {"missing", 99},
    };
    for (const Case& c : cases) EXPECT_EQ(GetPrivateProfileIntA("n", c.key, 99, "app.ini"), c.value) << c.key;
    // The result is unsigned, so a default of -1 comes back as 4294967295 and the caller has to
    // cast it.
    EXPECT_EQ(GetPrivateProfileIntA("N", "plain", -1, "none.ini"), static_cast<UINT>(-1));
}

TEST_F(ProfileTest, WinIni_LivesInTheSettingsFolder_WhateverTheCaseOfItsName) {
    settings_.write("win.ini", "[windows]\ndevice=Printer,winspool,LPT1:\n");
    char buffer[64];
    // The stored text has 22 characters, so the default of three commas was not used.
    EXPECT_EQ(GetProfileStringA("WINDOWS", "device", ",,,", buffer, sizeof buffer), 22u);
    EXPECT_STREQ(buffer, "Printer,winspool,LPT1:");
    // These calls take no file name; the check at the end shows that the text goes to "win.ini" in
    // the settings folder.
    EXPECT_TRUE(WriteProfileStringA("IDAPI", "DLLPATH", "C:\\IDAPI"));
    EXPECT_EQ(GetProfileIntA("windows", "missing", 7), 7u);
    EXPECT_EQ(settings_.read("win.ini"), "[windows]\ndevice=Printer,winspool,LPT1:\n\n[IDAPI]\nDLLPATH=C:\\IDAPI\n");
}

TEST_F(ProfileTest, GetWindowsDirectory_IsTheSettingsFolderInWindowsForm) {
    char buffer[MAX_PATH];
    UINT n = GetWindowsDirectoryA(buffer, MAX_PATH);
    ASSERT_EQ(n, std::strlen(buffer));
    EXPECT_EQ(std::strchr(buffer, '/'), nullptr);
    // Mapping the Windows form back must lead to the same folder, so paths that a program builds
    // from it reach the files there.
    EXPECT_EQ(MapWindowsPath(buffer), settings_.path());
    EXPECT_EQ(MapWindowsPath(std::string(buffer) + "\\pref32.val"), settings_.file("pref32.val"));

    char small[3];
    // A buffer that is too small gets the size needed, including the terminator, hence n + 1. On
    // success the count leaves the terminator out, so callers can tell the two apart by comparing
    // with their buffer size.
    EXPECT_EQ(GetWindowsDirectoryA(small, sizeof small), n + 1);
}

}  // namespace
