// Lead bytes of the double-byte code pages and stepping through double-byte text.
#include "platform/testing/platform_test.h"
#include "platform/win32/dbcs.h"
#include "platform/win32/strings.h"

#include <vector>

namespace {

class Dbcs : public PlatformTest {};

struct LeadCase {
    UINT codePage;
    BYTE byte;
    bool lead;
};

const LeadCase kLeads[] = {
    {932, 0x41, false}, {932, 0x80, false}, {932, 0x81, true},  {932, 0x9F, true},  {932, 0xA0, false},
    {932, 0xA1, false}, {932, 0xDF, false}, {932, 0xE0, true},  {932, 0xFC, true},  {932, 0xFD, false},
    {936, 0x7F, false}, {936, 0x80, false}, {936, 0x81, true},  {936, 0xA1, true},  {936, 0xFE, true},
    {936, 0xFF, false}, {949, 0x80, false}, {949, 0x81, true},  {949, 0xB0, true},  {949, 0xFE, true},
    {949, 0xFF, false}, {950, 0x40, false}, {950, 0x81, true},  {950, 0xA4, true},  {950, 0xFE, true},
    {950, 0xFF, false}, {1252, 0x81, false}, {1252, 0xE0, false}, {65001, 0xC3, false}, {437, 0x81, false},
};

TEST_F(Dbcs, LeadBytes_AsEachCodePageDefinesThem) {
    for (const LeadCase& c : kLeads)
        EXPECT_EQ(IsDBCSLeadByteEx(c.codePage, c.byte), c.lead ? TRUE : FALSE)
            << c.codePage << " byte 0x" << std::hex << int{c.byte};
}

TEST_F(Dbcs, LeadBytes_OfTheActiveCodePage) {
    EXPECT_FALSE(IsDBCSLeadByte(0x81)) << "1252 has none";
    SetActiveCodePage(932);
    EXPECT_TRUE(IsDBCSLeadByte(0x81));
    EXPECT_FALSE(IsDBCSLeadByte(0xA5)) << "half-width katakana are single bytes";
    EXPECT_TRUE(IsDBCSLeadByteEx(CP_ACP, 0xE0));
    EXPECT_TRUE(IsDBCSLeadByteEx(CP_OEMCP, 0xE0)) << "the OEM page of 932 is 932";
}

TEST_F(Dbcs, UnknownCodePage_IsRefused) {
    SetLastError(0);
    EXPECT_FALSE(IsDBCSLeadByteEx(12345, 0x81));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x81));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "a known single-byte page is no error";
}

// "A", あ (82 A0), "B", ア (83 41: its trail byte is the letter 'A'), then a lone lead byte.
const char kShiftJis[] = "A\x82\xA0" "B\x83\x41\x81";

TEST_F(Dbcs, WholeCharacterBytes_NeverCutsACharacterInTwo) {
    SetActiveCodePage(932);
    const struct {
        size_t length, room, fits;
    } cases[] = {
        {7, 0, 0}, {7, 1, 1}, {7, 2, 1}, {7, 3, 3}, {7, 4, 4}, {7, 5, 4}, {7, 6, 6}, {7, 7, 7}, {7, 9, 7},
        {2, 9, 2},  // a lead byte at the end of the given length counts alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeCharacterBytes(kShiftJis, c.length, c.room), c.fits) << c.length << " in " << c.room;
    SetActiveCodePage(1252);
    EXPECT_EQ(WholeCharacterBytes(kShiftJis, 7, 2), 2u) << "single bytes elsewhere";
}

TEST_F(Dbcs, CharNextEx_StepsOverWholeCharacters) {
    std::vector<long> starts;
    for (const char* p = kShiftJis; *p; p = CharNextExA(932, p, 0)) starts.push_back(p - kShiftJis);
    EXPECT_EQ(starts, (std::vector<long>{0, 1, 3, 4, 6}));
    const char* end = kShiftJis + sizeof kShiftJis - 1;
    EXPECT_EQ(CharNextExA(932, end, 0), end) << "the terminator stays";
    EXPECT_EQ(CharNextExA(932, end - 1, 0), end) << "a lead byte before the terminator stands alone";
    EXPECT_EQ(CharNextExA(1252, kShiftJis + 1, 0), kShiftJis + 2) << "single bytes elsewhere";
    EXPECT_EQ(CharNextExA(932, nullptr, 0), nullptr);
}

TEST_F(Dbcs, CharPrevEx_FindsTheLeadByteNotTheTrail) {
    const char* p = kShiftJis + 6;
    EXPECT_EQ(CharPrevExA(932, kShiftJis, p, 0), kShiftJis + 4) << "back over ア, not onto its trail 'A'";
    EXPECT_EQ(CharPrevExA(932, kShiftJis, kShiftJis + 4, 0), kShiftJis + 3);
    EXPECT_EQ(CharPrevExA(932, kShiftJis, kShiftJis + 3, 0), kShiftJis + 1);
    EXPECT_EQ(CharPrevExA(932, kShiftJis, kShiftJis, 0), kShiftJis);
    EXPECT_EQ(CharPrevExA(1252, kShiftJis, kShiftJis + 6, 0), kShiftJis + 5);
}

TEST_F(Dbcs, ActiveCodePageCalls_UseTheSameRanges) {
    for (UINT cp : {932u, 936u, 949u, 950u, 1252u}) {
        SetActiveCodePage(cp);
        for (int b = 1; b < 256; ++b) {
            char text[3] = {static_cast<char>(b), 'x', 0};
            bool pair = CharNextA(text) == text + 2;
            ASSERT_EQ(pair, IsDBCSLeadByte(static_cast<BYTE>(b)) != FALSE) << cp << " byte " << b;
            ASSERT_EQ(CharNextExA(CP_ACP, text, 0), CharNextA(text));
        }
    }
}

}  // namespace
