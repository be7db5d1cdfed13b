// The system's text order (lstrcmp, lstrcmpi, CompareString), l-string copies, character classes
// and case of the active code page, and string tables. Texts are written as code-page bytes.
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Strings : public ::testing::Test {
protected:
    void SetUp() override { PlatformResetForTests(); }
    void TearDown() override { PlatformResetForTests(); }
};

int sign(int v) { return (v > 0) - (v < 0); }

struct Ordered {
    const char* lower;
    const char* higher;
};

// Each pair in order; checked both ways round.
const Ordered kCaseSensitiveOrder[] = {
    {"", "a"},
    {"ab", "abc"},
    {"a", "b"},
    {"abc", "abd"},
    // Digits compare as characters and sort before letters; symbols before digits.
    {"10", "9"},
    {"1", "a"},
    {"9", "A"},
    {"!", "0"},
    {"+", "0"},
    {"_", "0"},
    {"~", "1"},
    {"\xA7", "0"},  // section sign
    {" ", "!"},
    {"a b", "ab"},
    {"a!", "a0"},
    {"a0", "aa"},
    // Case only breaks ties: lowercase first, primary differences win.
    {"a", "A"},
    {"A", "b"},
    {"aB", "Ab"},
    {"abc", "ABD"},
    {"Aaa", "aab"},
    // Hyphen and apostrophe are left out until the end (word sort).
    {"coop", "co-op"},
    {"co-op", "cop"},
    {"con", "coop"},
    {"billet", "bills"},
    {"bills", "bill's"},
    {"cannot", "cant"},
    {"cant", "can't"},
    {"co'op", "co-op"},
    {"co-op", "coo-p"},
    {"ab", "a-z"},
    // Accents: unaccented first, but only after the base letters are equal.
    {"a", "\xE1"},                    // á
    {"resume", "r\xE9sum\xE9"},       // résumé
    {"r\xE9sum\xE9", "resumes"},
    {"resum\xE9", "r\xE9sume"},       // the first accent from the left decides
    {"\xE9", "f"},
    {"e", "\xC9"},                    // É
    {"\xE9", "\xC9"},                 // é < É
    {"\xE4pfel", "Zebra"},            // äpfel
    {"\xF1" "a", "nz"},               // ña
    {"\x9A" "a", "sb"},               // ša
    {"\xFF", "\x9F"},                 // ÿ < Ÿ
    {"o", "\xF8"},                    // ø
    {"\xF8", "p"},
    // Ligatures and special letters read as their letters.
    {"ss", "\xDF"},                   // ß
    {"\xDF", "st"},
    {"ae", "\xE6"},                   // æ
    {"\xE6", "af"},
    {"AE", "\xC6"},                   // Æ
    {"\xC6", "af"},
    {"oe", "\x9C"},                   // œ
    {"th", "\xFE"},                   // þ
    {"\xFE", "ti"},
    {"z", "\xB5"},                    // µ after the Latin letters
    {"2", "\xB2"},                    // ²
    {"\xB2", "3"},
};

TEST_F(Strings, Lstrcmp_OrderedPairs_CompareInOrderBothWays) {
    for (const auto& c : kCaseSensitiveOrder) {
        SCOPED_TRACE(std::string(c.lower) + " < " + c.higher);
        EXPECT_LT(lstrcmpA(c.lower, c.higher), 0);
        EXPECT_GT(lstrcmpA(c.higher, c.lower), 0);
        EXPECT_EQ(lstrcmpA(c.lower, c.lower), 0);
    }
}

TEST_F(Strings, Lstrcmp_ReturnsMinusOneZeroOrOne) {
    EXPECT_EQ(lstrcmpA("a", "z"), -1);
    EXPECT_EQ(lstrcmpA("z", "a"), 1);
    EXPECT_EQ(lstrcmpA("same", "same"), 0);
}

TEST_F(Strings, Lstrcmp_NullReadsAsEmpty) {
    EXPECT_EQ(lstrcmpA(nullptr, nullptr), 0);
    EXPECT_EQ(lstrcmpA(nullptr, ""), 0);
    EXPECT_LT(lstrcmpA(nullptr, "a"), 0);
    EXPECT_GT(lstrcmpA("a", nullptr), 0);
    EXPECT_EQ(lstrcmpiA(nullptr, ""), 0);
    EXPECT_LT(lstrcmpiA(nullptr, "a"), 0);
}

struct Caseless {
    const char* a;
    const char* b;
    int expected;
};

const Caseless kCaseInsensitive[] = {
    {"abc", "ABC", 0},
    {"\xE9", "\xC9", 0},                      // é = É
    {"\xE6", "\xC6", 0},                      // æ = Æ
    {"stra\xDF" "e", "STRA\xDF" "E", 0},
    {"\xFF", "\x9F", 0},                      // ÿ = Ÿ
    {"apple", "Banana", -1},
    {"a", "\xC1", -1},                        // accents still count
    {"resume", "R\xC9SUM\xC9", -1},
    {"COOP", "co-op", -1},
    {"Zebra", "\xC4pfel", 1},
    {"item10", "ITEM9", -1},
};

TEST_F(Strings, Lstrcmpi_IgnoresCaseOnly) {
    for (const auto& c : kCaseInsensitive) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(sign(lstrcmpiA(c.a, c.b)), c.expected);
        EXPECT_EQ(sign(lstrcmpiA(c.b, c.a)), -c.expected);
    }
}

// Every byte as a text and a set of two-byte texts: the order must be a strict total order in which
// different texts never compare equal (sorted lists and binary searches rely on it).
TEST_F(Strings, Lstrcmp_EveryCodePageTextIsOrderedConsistently) {
    std::vector<std::string> texts;
    for (int b = 1; b < 256; ++b) texts.emplace_back(1, static_cast<char>(b));
    const char tails[] = {'a', 'Z', '-', '\'', '0', ' ', '\xE9', '\xDF', '\xE6'};
    for (int b = 1; b < 256; b += 3)
        for (char t : tails) texts.push_back(std::string(1, static_cast<char>(b)) + t);
    texts.push_back("");

    // Insertion sort (safe even if the comparison were inconsistent), then check every pair.
    for (size_t i = 1; i < texts.size(); ++i)
        for (size_t j = i; j > 0 && lstrcmpA(texts[j].c_str(), texts[j - 1].c_str()) < 0; --j)
            std::swap(texts[j], texts[j - 1]);
    int faults = 0;
    for (size_t i = 0; i < texts.size() && faults < 5; ++i)
        for (size_t j = i + 1; j < texts.size() && faults < 5; ++j)
            if (texts[i] != texts[j] && lstrcmpA(texts[i].c_str(), texts[j].c_str()) >= 0) {
                ADD_FAILURE() << "not ordered: '" << texts[i] << "' / '" << texts[j] << "'";
                ++faults;
            }
}

TEST_F(Strings, Lstrcmp_WordSortKeepsHyphenatedWordsTogether) {
    // The documented example list, already in word-sort order.
    const char* words[] = {"billet", "bills", "bill's", "cannot", "cant", "can't", "con", "coop", "co-op"};
    for (size_t i = 0; i + 1 < std::size(words); ++i) EXPECT_LT(lstrcmpA(words[i], words[i + 1]), 0) << words[i];
    // The same words in string-sort order.
    const char* strings[] = {"bill's", "billet", "bills", "can't", "cannot", "cant", "co-op", "con", "coop"};
    for (size_t i = 0; i + 1 < std::size(strings); ++i)
        EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, SORT_STRINGSORT, strings[i], -1, strings[i + 1], -1),
                  CSTR_LESS_THAN)
            << strings[i];
}

struct FlagCase {
    DWORD flags;
    const char* a;
    int lenA;
    const char* b;
    int lenB;
    int expected;
};

const FlagCase kFlagCases[] = {
    {0, "a", -1, "A", -1, CSTR_LESS_THAN},
    {NORM_IGNORECASE, "a", -1, "A", -1, CSTR_EQUAL},
    {0, "resume", -1, "r\xE9sum\xE9", -1, CSTR_LESS_THAN},
    {NORM_IGNORENONSPACE, "resume", -1, "r\xE9sum\xE9", -1, CSTR_EQUAL},
    {NORM_IGNORENONSPACE, "resume", -1, "R\xC9SUM\xC9", -1, CSTR_LESS_THAN},
    {NORM_IGNORENONSPACE | NORM_IGNORECASE, "resume", -1, "R\xC9SUM\xC9", -1, CSTR_EQUAL},
    {NORM_IGNORESYMBOLS, "a.b c", -1, "abc", -1, CSTR_EQUAL},
    {NORM_IGNORESYMBOLS, "co-op", -1, "coop", -1, CSTR_EQUAL},
    {0, "co-op", -1, "coop", -1, CSTR_GREATER_THAN},
    {0, "co-op", -1, "con", -1, CSTR_GREATER_THAN},
    {SORT_STRINGSORT, "co-op", -1, "con", -1, CSTR_LESS_THAN},
    {SORT_STRINGSORT, "co'op", -1, "co-op", -1, CSTR_LESS_THAN},
    {0, "abcdef", 3, "abc", -1, CSTR_EQUAL},
    {0, "abcdef", 4, "abc", 3, CSTR_GREATER_THAN},
    {0, "", 0, "", -1, CSTR_EQUAL},
};

TEST_F(Strings, CompareString_FlagsAndLengths) {
    for (const auto& c : kFlagCases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b + " flags " + std::to_string(c.flags));
        EXPECT_EQ(CompareStringA(LOCALE_SYSTEM_DEFAULT, c.flags, c.a, c.lenA, c.b, c.lenB), c.expected);
        EXPECT_EQ(CompareStringA(LOCALE_SYSTEM_DEFAULT, c.flags, c.b, c.lenB, c.a, c.lenA), 4 - c.expected);
    }
}

TEST_F(Strings, CompareString_BadArguments_ReturnZero) {
    SetLastError(0);
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, nullptr, -1, "a", -1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, "a", -2, "a", -1), 0);
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, "a", -1, nullptr, 0), 0);
}

TEST_F(Strings, Lstrcmp_FollowsTheActiveCodePage) {
    SetActiveCodePage(1251);
    EXPECT_LT(lstrcmpA("\xE0", "\xE1"), 0);  // а < б
    EXPECT_LT(lstrcmpA("\xE5", "\xB8"), 0);  // е < ё
    EXPECT_LT(lstrcmpA("\xB8", "\xE6"), 0);  // ё < ж
    EXPECT_LT(lstrcmpA("\xE0", "\xC0"), 0);  // а < А
    EXPECT_EQ(lstrcmpiA("\xEF\xF0\xE8\xE2\xE5\xF2", "\xCF\xD0\xC8\xC2\xC5\xD2"), 0);  // привет = ПРИВЕТ
    EXPECT_LT(lstrcmpA("z", "\xE0"), 0);     // Latin before Cyrillic
    EXPECT_LT(lstrcmpA("9", "\xE0"), 0);

    SetActiveCodePage(932);
    EXPECT_LT(lstrcmpA("\x82\xA0", "\x82\xA2"), 0);  // あ < い
    EXPECT_LT(lstrcmpA("z", "\x82\xA0"), 0);
    EXPECT_LT(lstrcmpA("co-op", "cop"), 0);
    EXPECT_EQ(lstrcmpiA("ABC", "abc"), 0);
}

TEST_F(Strings, LstrCopies_TruncateTerminateAndAcceptNull) {
    EXPECT_EQ(lstrlenA(nullptr), 0);
    EXPECT_EQ(lstrlenA("abc"), 3);

    char buf[16] = "xxxxxxxxxxxxxxx";
    EXPECT_EQ(lstrcpynA(buf, "abcdef", 4), buf);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(buf[4], 'x');
    lstrcpynA(buf, "abcdef", 1);
    EXPECT_STREQ(buf, "");
    lstrcpynA(buf, "ab", 10);
    EXPECT_STREQ(buf, "ab");
    lstrcpynA(buf, nullptr, 10);
    EXPECT_STREQ(buf, "");

    EXPECT_EQ(lstrcpyA(buf, "hello"), buf);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(lstrcatA(buf, " you"), buf);
    EXPECT_STREQ(buf, "hello you");
    lstrcatA(buf, nullptr);
    EXPECT_STREQ(buf, "hello you");
    lstrcpyA(buf, nullptr);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(lstrcpyA(nullptr, "a"), nullptr);
    EXPECT_EQ(lstrcatA(nullptr, "a"), nullptr);
    EXPECT_EQ(lstrcpynA(nullptr, "a", 3), nullptr);
}

TEST_F(Strings, CharClasses_OfCodePage1252) {
    EXPECT_TRUE(IsCharAlphaA('a'));
    EXPECT_TRUE(IsCharAlphaA('\xE9'));
    EXPECT_TRUE(IsCharAlphaA('\x8A'));  // Š
    EXPECT_FALSE(IsCharAlphaA('1'));
    EXPECT_FALSE(IsCharAlphaA('-'));
    EXPECT_FALSE(IsCharAlphaA('\xD7'));  // ×
    EXPECT_TRUE(IsCharAlphaNumericA('5'));
    EXPECT_TRUE(IsCharAlphaNumericA('\xC9'));
    EXPECT_FALSE(IsCharAlphaNumericA('_'));
    EXPECT_TRUE(IsCharUpperA('\xC9'));
    EXPECT_FALSE(IsCharUpperA('\xE9'));
    EXPECT_TRUE(IsCharLowerA('\xE9'));
    EXPECT_TRUE(IsCharLowerA('\xDF'));   // ß has no capital here but is lowercase
    EXPECT_FALSE(IsCharUpperA('1'));
    EXPECT_FALSE(IsCharLowerA('1'));
}

TEST_F(Strings, CharUpperLower_MapTheCodePageLetters) {
    char text[] = "r\xE9sum\xE9 \xFF\x9A\x9C stra\xDF" "e 1-2";
    EXPECT_EQ(CharUpperA(text), text);
    EXPECT_STREQ(text, "R\xC9SUM\xC9 \x9F\x8A\x8C STRA\xDF" "E 1-2");
    EXPECT_EQ(CharLowerA(text), text);
    EXPECT_STREQ(text, "r\xE9sum\xE9 \xFF\x9A\x9C stra\xDF" "e 1-2");

    char part[] = "abcdef";
    EXPECT_EQ(CharUpperBuffA(part, 3), 3u);
    EXPECT_STREQ(part, "ABCdef");
    EXPECT_EQ(CharLowerBuffA(part, 2), 2u);
    EXPECT_STREQ(part, "abCdef");
    EXPECT_EQ(CharUpperBuffA(nullptr, 3), 0u);

    // A value below 64 KiB in place of the pointer is a single character.
    auto one = [](LPSTR (*f)(LPSTR), char c) {
        return static_cast<char>(reinterpret_cast<uintptr_t>(f(reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(c))))));
    };
    EXPECT_EQ(one(CharUpperA, '\xE9'), '\xC9');
    EXPECT_EQ(one(CharLowerA, 'Q'), 'q');
    EXPECT_EQ(CharUpperA(nullptr), nullptr);
}

TEST_F(Strings, CharUpper_OtherCodePages) {
    SetActiveCodePage(1251);
    char cyr[] = "\xEF\xF0\xE8\xE2\xE5\xF2";  // привет
    CharUpperA(cyr);
    EXPECT_STREQ(cyr, "\xCF\xD0\xC8\xC2\xC5\xD2");
    EXPECT_TRUE(IsCharAlphaA('\xE0'));

    SetActiveCodePage(932);
    char mixed[] = "\x82\x61x";  // a double-byte character whose trail byte is 'a', then 'x'
    CharUpperA(mixed);
    EXPECT_STREQ(mixed, "\x82\x61X");
}

TEST_F(Strings, CharNextPrev_StepOverWholeCharacters) {
    const char* s = "ab";
    EXPECT_EQ(CharNextA(s), s + 1);
    EXPECT_EQ(CharNextA(s + 2), s + 2);  // stays on the terminator
    EXPECT_EQ(CharPrevA(s, s + 2), s + 1);
    EXPECT_EQ(CharPrevA(s, s), s);
    EXPECT_EQ(CharNextA(nullptr), nullptr);

    SetActiveCodePage(932);
    const char* d = "a\x82\xA0" "b";
    EXPECT_EQ(CharNextA(d + 1), d + 3);
    EXPECT_EQ(CharPrevA(d, d + 3), d + 1);
    EXPECT_EQ(CharPrevA(d, d + 4), d + 3);
    const char* cut = "\x82";  // a lead byte without its trail
    EXPECT_EQ(CharNextA(cut), cut + 1);
}

// ---- string tables ----

const StringTableEntry kFirst[] = {{100, "Hello"}, {101, "World"}, {102, ""}};
const StringTableEntry kSecond[] = {{100, "Other"}, {200, "Only here"}};

class StringTables : public Strings {
protected:
    void SetUp() override {
        Strings::SetUp();
        RegisterStringTable(1, kFirst, std::size(kFirst));
        RegisterStringTable(2, kSecond, std::size(kSecond));
    }
};

struct LoadCase {
    HINSTANCE instance;
    UINT id;
    int bufferMax;
    const char* expected;
};

const LoadCase kLoadCases[] = {
    {1, 100, 64, "Hello"},
    {2, 100, 64, "Other"},
    {0, 100, 64, "Hello"},  // every table, the first registered wins
    {0, 200, 64, "Only here"},
    {1, 200, 64, ""},       // not in that instance's table
    {1, 999, 64, ""},
    {1, 100, 4, "Hel"},     // at most bufferMax - 1 characters
    {1, 100, 1, ""},
    {1, 102, 64, ""},
};

TEST_F(StringTables, LoadString_CopiesAtMostBufferMaxMinusOne) {
    for (const auto& c : kLoadCases) {
        SCOPED_TRACE(std::to_string(c.instance) + "/" + std::to_string(c.id) + "/" + std::to_string(c.bufferMax));
        char buf[64];
        std::memset(buf, 'x', sizeof buf);
        int n = LoadStringA(c.instance, c.id, buf, c.bufferMax);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
        EXPECT_STREQ(buf, c.expected);
    }
}

TEST_F(StringTables, LoadString_ZeroBufferOrNull_ReturnsZeroAndWritesNothing) {
    char buf[4] = "abc";
    EXPECT_EQ(LoadStringA(1, 100, buf, 0), 0);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(LoadStringA(1, 100, nullptr, 10), 0);
}

TEST_F(StringTables, FindStringResource_ViewsTheRegisteredText) {
    EXPECT_EQ(FindStringResource(1, 101), "World");
    EXPECT_EQ(FindStringResource(0, 200), "Only here");
    EXPECT_TRUE(FindStringResource(3, 100).empty());
    EXPECT_TRUE(FindStringResource(1, 12345).empty());
}

TEST_F(StringTables, RegisterAgain_KeepsTheFirstText) {
    const StringTableEntry later[] = {{100, "Replaced"}};
    RegisterStringTable(1, later, 1);
    EXPECT_EQ(FindStringResource(1, 100), "Hello");
}

TEST_F(StringTables, Reset_KeepsRegisteredTables) {
    // Modules register their strings once at start-up; a test reset must not lose them.
    PlatformResetForTests();
    EXPECT_EQ(FindStringResource(1, 100), "Hello");
    EXPECT_EQ(FindStringResource(0, 200), "Only here");
}

}  // namespace
