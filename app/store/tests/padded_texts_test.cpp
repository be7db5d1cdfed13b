// Trimming and padding of fixed-width texts, single-byte and double-byte.
#include "app/store/padded_texts.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/strings.h"

#include <cstring>
#include <string>

namespace {

class PaddedTextsTest : public PlatformTest {};

TEST_F(PaddedTextsTest, TrimName_RemovesBlanksOnBothSides) {
    char text[32] = "  abc  ";
    EXPECT_EQ(TrimName(text, 7), 3);
    EXPECT_STREQ(text, "abc");
    char empty[8] = "   ";
    EXPECT_EQ(TrimName(empty, 3), 0);
    EXPECT_STREQ(empty, "");
}

TEST_F(PaddedTextsTest, TrimBlanks_CutsAtTheLength) {
    char text[32] = " abcdef";
    EXPECT_EQ(TrimBlanks(text, 4), 1);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(TrimBlanks(text, 0), 0);
}

TEST_F(PaddedTextsTest, DoubleByteCodePage_TrimsWideBlanksAndHalfCharacters) {
    SetActiveCodePage(932);
    char wide[32] = "\x81\x40" "ab" "\x81\x40 ";
    EXPECT_EQ(TrimName(wide, static_cast<int>(std::strlen(wide))), 2);
    EXPECT_STREQ(wide, "ab");
    char half[32] = "ab\x81";
    EXPECT_EQ(TrimName(half, 3), 2);
    EXPECT_STREQ(half, "ab");
    char kanji[32] = "\x88\x9f" "c";
    EXPECT_EQ(TrimName(kanji, 3), 3);
    char trailing[32] = "ab\x81\x40\x81\x40";
    TrimTrailingBlanks(trailing, 10);
    EXPECT_STREQ(trailing, "ab");
    SetActiveCodePage(1252);
    char latin[32] = "ab\x81";
    EXPECT_EQ(TrimName(latin, 3), 3);
}

TEST_F(PaddedTextsTest, TrimTrailingBlanks_StartsAtTheLimit) {
    const struct {
        const char* text;
        int n;
        const char* result;
    } cases[] = {
        {"abc  ", 10, "abc"},
        {"abc  de", 4, "abc"},      // the character at 4 is a blank: cut there and before
        {"abcdef  ", 3, "abcdef  "},  // the character at 3 is not a blank: nothing changes
        {"   ", 3, ""},
        {"", 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char text[32];
        std::strcpy(text, c.text);
        TrimTrailingBlanks(text, c.n);
        EXPECT_STREQ(text, c.result);
    }
}

TEST_F(PaddedTextsTest, PadWithBlanks_PadsOrCutsToTheWidth) {
    char text[32] = "abc";
    PadWithBlanks(text, 5);
    EXPECT_EQ(std::string(text, 6), std::string("abc  \0", 6));
    char longer[32] = "abcdefg";
    PadWithBlanks(longer, 5);
    EXPECT_STREQ(longer, "abcde");
    char digits[32] = "12";
    PadWithZeroDigits(digits, 4);
    EXPECT_STREQ(digits, "1200");
}

TEST_F(PaddedTextsTest, PadLeftWithZeros_RightAlignsUpTo270) {
    char text[400] = "42";
    PadLeftWithZeros(text, 5);
    EXPECT_STREQ(text, "00042");
    PadLeftWithZeros(text, 300);
    EXPECT_STREQ(text, "00042");
    PadLeftWithZeros(text, 3);
    EXPECT_STREQ(text, "00042");
}

TEST_F(PaddedTextsTest, ClearTextTailBytes_ZeroesUpToAndIncludingSize) {
    char buffer[8] = {'a', 'b', 0, 'x', 'y', 'z', 'w', 'v'};
    EXPECT_EQ(ClearTextTailBytes(buffer, 5), 0);
    EXPECT_EQ(std::string(buffer, 8), std::string("ab\0\0\0\0wv", 8));
    char longer[8] = "abcdef";
    EXPECT_EQ(ClearTextTailBytes(longer, 3), 6);
    EXPECT_STREQ(longer, "abcdef");
}

}  // namespace
