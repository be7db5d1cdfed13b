// Code pages: the active and OEM code page, conversions to and from UTF-8 and UTF-16, '?' for what
// a code page cannot hold, and the command line read in the code page.
#include "platform/win32/command_line.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class CodePages : public ::testing::Test {
protected:
    void SetUp() override { PlatformResetForTests(); }
    void TearDown() override { PlatformResetForTests(); }
};

TEST_F(CodePages, ActiveCodePage_DefaultsTo1252AndResets) {
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    SetActiveCodePage(1251);
    EXPECT_EQ(GetACP(), 1251u);
    EXPECT_EQ(GetOEMCP(), 866u);
    SetActiveCodePage(12345);  // unknown: ignored
    EXPECT_EQ(GetACP(), 1251u);
    SetActiveCodePage(CP_ACP);
    EXPECT_EQ(GetACP(), 1251u);
    PlatformResetForTests();
    EXPECT_EQ(GetACP(), 1252u);
}

// Converts when its thread ends: made before the thread's first conversion, so it ends after the
// thread's own converters have gone, as a static ending at exit does.
struct ConvertsAtThreadEnd {
    std::string* out = nullptr;
    ~ConvertsAtThreadEnd() {
        if (out) *out = Utf8ToCodePage("\xC3\xA4\xE2\x82\xAC", 1252);
    }
};

TEST_F(CodePages, Conversion_WhileAThreadEnds_StillConverts) {
    std::string converted;
    std::thread([&converted] {
        thread_local ConvertsAtThreadEnd late;
        late.out = &converted;
        EXPECT_EQ(Utf8ToCodePage("\xC3\xA4", 1252), "\xE4");  // the thread's converter for 1252
    }).join();
    EXPECT_EQ(converted, "\xE4\x80");
}

TEST_F(CodePages, IsValidCodePage_KnowsTheUsualPages) {
    for (UINT cp : {437u, 850u, 932u, 936u, 949u, 950u, 1250u, 1251u, 1252u, 1253u, 1255u, 1256u, 65001u})
        EXPECT_TRUE(IsValidCodePage(cp)) << cp;
    for (UINT cp : {0u, 1u, 42u, 12345u}) EXPECT_FALSE(IsValidCodePage(cp)) << cp;
}

struct RoundTrip {
    UINT codePage;
    const char* bytes;
    const char* utf8;
};

const RoundTrip kRoundTrips[] = {
    {1252, "caf\xE9 \x80 \x9C \xDF", "café € œ ß"},
    {1252, "\x81\x8D", "\u0081\u008D"},  // undefined bytes survive as the C1 characters
    {1251, "\xCF\xF0\xE8\xE2\xE5\xF2 \xB8", "Привет ё"},
    {1250, "\x8A\x9E\xB3", "Šžł"},
    {1253, "\xE1\xE2\xE3", "αβγ"},
    {1255, "\xF9\xEC\xE5\xED", "שלום"},
    {932, "\x93\xFA\x96\x7B\x8C\xEA abc \xB1", "日本語 abc ｱ"},
    {936, "\xD6\xD0\xCE\xC4", "中文"},
    {1258, "a\x81" "b\xEA", "a\u0081bê"},  // a stateful page keeps no letter back
    {65001, "\xE2\x82\xAC", "€"},
};

TEST_F(CodePages, Conversions_RoundTrip) {
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(CodePageToUtf8(c.bytes, c.codePage), c.utf8);
        EXPECT_EQ(Utf8ToCodePage(c.utf8, c.codePage), c.bytes);
    }
}

struct Lossy {
    UINT codePage;
    const char* utf8;
    const char* bytes;
};

const Lossy kUnconvertible[] = {
    {1252, "日本", "??"},
    {1252, "aПb", "a?b"},
    {1251, "é€", "?\x88"},
    {1252, "a\xFFz", "a?z"},       // malformed UTF-8
    {1252, "a\xE2\x82", "a?"},     // a sequence cut short
    {932, "é", "?"},
};

// ASCII bytes read as each page reads them: as themselves in the ANSI and ISO pages, as the page's
// own sign where a DOS page differs (864's percent).
TEST_F(CodePages, AsciiText_ReadsAsEachPageReadsIt) {
    const struct {
        UINT codePage;
        const char* bytes;
        const char* utf8;
    } cases[] = {
        {1252, "C:\\Work\\JOB01.tmp ~%", "C:\\Work\\JOB01.tmp ~%"},
        {1251, "a\tb", "a\tb"},
        {874, "x", "x"},
        {28605, "[1]", "[1]"},
        {20127, "plain", "plain"},
        {864, "5%", "5\xD9\xAA"},
    };
    for (const auto& c : cases) EXPECT_EQ(CodePageToUtf8(c.bytes, c.codePage), c.utf8) << c.codePage;
}

// ASCII text written as each page writes it: as itself in the ANSI and ISO pages (1258 among them,
// which holds a letter back for a mark), and 864's percent from its own sign.
TEST_F(CodePages, AsciiText_WritesAsEachPageWritesIt) {
    const struct {
        UINT codePage;
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {1252, "C:\\Work\\JOB01.tmp ~%", "C:\\Work\\JOB01.tmp ~%"},
        {1251, "a\tb", "a\tb"},
        {1258, "ao", "ao"},  // a page that holds a base letter back for a following mark
        {874, "x", "x"},
        {28605, "[1]", "[1]"},
        {20127, "plain", "plain"},
        {864, "5\xD9\xAA", "5%"},
        {1252, "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToCodePage(c.utf8, c.codePage), c.bytes) << c.codePage;
}

TEST_F(CodePages, Unconvertible_BecomesQuestionMark) {
    for (const auto& c : kUnconvertible) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToCodePage(c.utf8, c.codePage), c.bytes);
    }
    EXPECT_EQ(CodePageToUtf8("a\x82", 932), "a?");  // a lead byte without its trail
    EXPECT_EQ(CodePageToUtf8("\xAA", 1253), "?");   // undefined outside the C1 range
}

TEST_F(CodePages, ActiveCodePage_IsWhatCpAcpMeans) {
    EXPECT_EQ(CodePageToUtf8("\xE0"), "à");
    SetActiveCodePage(1251);
    EXPECT_EQ(CodePageToUtf8("\xE0"), "а");
    EXPECT_EQ(Utf8ToCodePage("я"), "\xFF");
    EXPECT_EQ(CodePageToUtf8("\xE0", 1252), "à");
}

TEST_F(CodePages, UnknownCodePage_ReturnsEmptyWithError) {
    SetLastError(0);
    EXPECT_EQ(CodePageToUtf8("abc", 12345), "");
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Utf8ToCodePage("abc", 12345), "");
}

TEST_F(CodePages, MultiByteToWideChar_SizesAndConverts) {
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "caf\xE9", -1, nullptr, 0), 5);  // with the terminator
    char16_t out[8] = {};
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "caf\xE9", -1, out, 8), 5);
    EXPECT_EQ(std::u16string(out), u"café");
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "caf\xE9", 3, out, 8), 3);

    EXPECT_EQ(MultiByteToWideChar(932, 0, "\x93\xFA\x96\x7B", 4, out, 8), 2);
    EXPECT_EQ(out[0], u'日');
    EXPECT_EQ(out[1], u'本');

    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, out, 8), 2);  // a surrogate pair
    EXPECT_EQ(out[0], 0xD83D);
    EXPECT_EQ(out[1], 0xDE00);

    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abcdef", -1, out, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, nullptr, -1, out, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", -1, out, 8), 0);
}

TEST_F(CodePages, WideCharToMultiByte_UsesTheDefaultCharacter) {
    char out[16] = {};
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"café", -1, nullptr, 0, nullptr, nullptr), 5);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"café", -1, out, sizeof out, nullptr, nullptr), 5);
    EXPECT_STREQ(out, "caf\xE9");

    BOOL used = FALSE;
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a日b", 3, out, sizeof out, "#", &used), 3);
    EXPECT_EQ(std::string(out, 3), "a#b");
    EXPECT_TRUE(used);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"ab", 2, out, sizeof out, "#", &used), 2);
    EXPECT_FALSE(used);

    const char16_t lone[] = {u'a', 0xD800, u'b', 0};  // an unpaired surrogate
    EXPECT_EQ(WideCharToMultiByte(1252, 0, lone, -1, out, sizeof out, nullptr, nullptr), 4);
    EXPECT_STREQ(out, "a?b");

    EXPECT_EQ(WideCharToMultiByte(1251, 0, u"Привет", 6, out, sizeof out, nullptr, nullptr), 6);
    EXPECT_EQ(std::string(out, 6), "\xCF\xF0\xE8\xE2\xE5\xF2");

    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abcdef", -1, out, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(CommandLine, OnlyTheSwitchItselfIsAServerStart) {
    const struct {
        const char* line;
        bool server;
    } cases[] = {
        {"/Embedding", true}, {"-automation", true}, {"  /EMBEDDING ", true}, {"/Automation", true},
        {"", false}, {"/", false}, {"Embedding", false}, {"/Embeddings", false},
        {"/home/ann/automation/m.kmd", false}, {"\"/srv/Embedding Tests/m.kmd\"", false}, {"/Embedding m.kmd", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsServerStartCommandLine(c.line), c.server) << "'" << c.line << "'";
}

TEST_F(CodePages, CommandLine_ArgumentsInTheCodePage_JoinedWithBlanksQuoted) {
    char program[] = "procyra";
    char plain[] = "Sales.org";
    char spaced[] = "/tmp/my orgs/Sales.org";
    char accented[] = "/srv/D\xC3\xA9p\xC3\xB4t Nord/Sales.org";  // UTF-8, as the system passes it
    char* argv[] = {program, plain, spaced, accented};
    EXPECT_EQ(JoinCommandLine(1, argv), "");
    EXPECT_EQ(JoinCommandLine(2, argv), "Sales.org");
    EXPECT_EQ(JoinCommandLine(3, argv), "Sales.org \"/tmp/my orgs/Sales.org\"");
    EXPECT_EQ(JoinCommandLine(4, argv),
              "Sales.org \"/tmp/my orgs/Sales.org\" \"/srv/D\xE9p\xF4t Nord/Sales.org\"");  // code page 1252
    EXPECT_EQ(CommandLineArguments(4, argv),
              (std::vector<std::string>{"Sales.org", "/tmp/my orgs/Sales.org", "/srv/D\xE9p\xF4t Nord/Sales.org"}));
    SetActiveCodePage(1251);
    char cyrillic[] = "\xD0\x9F";  // U+041F
    char* argvCyrillic[] = {program, cyrillic};
    EXPECT_EQ(CommandLineArguments(2, argvCyrillic), std::vector<std::string>{"\xCF"});
}

}  // namespace
