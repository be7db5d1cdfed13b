// The preview's settings as read from and written to the dialog's record (1858 bytes) and font
// table (26 entries of 68 bytes): code conversions, the shared external entity item, the line rows
// and the words the preview must leave alone.
#include "libs/drawpreview/preview_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace drawpreview;

// Both sizes follow from the offsets used below: shape items start at 142 and take 132 bytes each,
// so 13 of them end at 142 + 132 x 13 = 1858, and two font entries per item make 26 x 68 = 1768
// bytes.
struct Buffers {
    std::vector<uint8_t> record = std::vector<uint8_t>(1858, 0);
    std::vector<uint8_t> fonts = std::vector<uint8_t>(1768, 0);
    // The result holds raw pointers into the two vectors, so it is valid only while this object
    // lives and neither vector is resized.
    HostBuffers host() { return HostBuffers{record.data(), fonts.data()}; }
    // Copied bytewise because the record's words start at offsets such as 46 and 154, which are
    // not multiples of 4. The caller keeps at + 4 within the buffer.
    static void Put(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
    static int32_t Get(const std::vector<uint8_t>& b, size_t at) {
        int32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    void SetRec(size_t at, uint32_t v) { Put(record, at, v); }
    int32_t Rec(size_t at) const { return Get(record, at); }
};

// Host codes 10 and 6 both read as pattern 6, and 6 is written as 10. A record that held 6
// therefore comes back as 10 after a load and a write, while 3 and 0 survive unchanged.
TEST(PreviewSettings, PatternsReadSolidAndWriteTen) {
    struct Case {
        int32_t host, shown, written;
    };
    for (Case c : {Case{10, 6, 10}, Case{6, 6, 10}, Case{3, 3, 3}, Case{0, 0, 0}}) {
        Buffers b;
        b.SetRec(154, static_cast<uint32_t>(c.host));  // task item 0, pattern value
        PreviewSettings s;
        LoadHostSettings(s, b.host());
        EXPECT_EQ(c.shown, s.kinds[kTask].pattern) << c.host;
        // Of() gives the Jy task the pattern loaded from the task's item 0.
        EXPECT_EQ(c.shown, s.Of(kJyTask).pattern) << c.host;
        WriteBackShapeItem(s, kTask, b.host());
        EXPECT_EQ(c.written, b.Rec(154)) << c.host;
    }
}

// The same host code 3 stands for "state" above a phi, "number" above a decision parameter,
// "choices" below it and 18 in its status field, so a conversion needs the kind and the slot
// together.
TEST(PreviewSettings, FieldCodesByKindAndSlot) {
    Buffers b;
    b.SetRec(178 + 132 * 2, 3);  // phi upper field
    b.SetRec(178 + 132 * 5, 3);  // decision parameter upper field
    b.SetRec(202 + 132 * 5, 3);  // decision parameter lower field
    b.SetRec(226 + 132 * 5, 3);  // decision parameter status field 1
    PreviewSettings s;
    LoadHostSettings(s, b.host());
    EXPECT_STREQ("state", SampleCaption(s.kinds[kPhi].upperField, kPhi));
    EXPECT_STREQ("number", SampleCaption(s.kinds[kDecisionParameter].upperField, kDecisionParameter));
    EXPECT_STREQ("choices", SampleCaption(s.kinds[kDecisionParameter].lowerField, kDecisionParameter));
    EXPECT_STREQ("", StatusCaption(16, kDecisionParameter));
    EXPECT_EQ(18, s.kinds[kDecisionParameter].statusFields[0]);

    s.kinds[kPhi].colour = 0x123456;
    WriteBackShapeItem(s, kPhi, b.host());
    // Not a round trip: the 3 loaded from this word is shown as "state", and "state" goes back as
    // 4.
    EXPECT_EQ(4, b.Rec(178 + 132 * 2));
    WriteBackShapeItem(s, kDecisionParameter, b.host());
    EXPECT_EQ(4, b.Rec(178 + 132 * 5));
    EXPECT_EQ(3, b.Rec(202 + 132 * 5));
}

// A code that a kind does not accept becomes 0: host colour mode 2 gives 5 for a task but 0 for a
// decision parameter, and field code 42 gives 0.
TEST(PreviewSettings, ConversionTables) {
    EXPECT_EQ(2, MapHostColourMode(0, kRole));
    EXPECT_EQ(3, MapHostColourMode(1, kExternalEntity));
    EXPECT_EQ(4, MapHostColourMode(1, kPhi));
    EXPECT_EQ(5, MapHostColourMode(2, kTask));
    EXPECT_EQ(0, MapHostColourMode(2, kDecisionParameter));
    EXPECT_EQ(6, MapHostColourMode(3, kProcess));
    EXPECT_EQ(0, MapHostColourMode(9, kProcess));
    // The way back depends on the kind too: mode 1 is host 2 for a phi but 1 for a role.
    EXPECT_EQ(2, MapColourModeToHost(1, kPhi));
    EXPECT_EQ(1, MapColourModeToHost(1, kRole));
    EXPECT_EQ(3, MapColourModeToHost(6, kProcess));
    EXPECT_EQ(12, MapHostFieldCode(2, kChoice, FieldSlot::upper));
    EXPECT_EQ(19, MapHostFieldCode(8, kTask, FieldSlot::upper));
    EXPECT_EQ(0, MapHostFieldCode(42, kTask, FieldSlot::upper));
    EXPECT_EQ(2, MapFieldCodeToHost(18, kMultiInstance));
    EXPECT_EQ(0, MapFieldCodeToHost(18, kTask));
    EXPECT_EQ(6, MapFieldCodeToHost(5, kPhi));
    EXPECT_EQ(0, MapFieldCodeToHost(9, kPhi));
    EXPECT_EQ(0, ItemIndexOfKind(kKroviTask));
    EXPECT_EQ(1, ItemIndexOfKind(13));
    // -1 means no item. Used as an index it would point to 142 - 132 = 10, ahead of the line rows.
    EXPECT_EQ(-1, ItemIndexOfKind(17));
}

// Each kind has its own entry in kinds, both filled from item 3 (offset 538, font entries from 2 x
// 3 = 6). A write-back stores the entry of the kind it is given.
TEST(PreviewSettings, ExternalEntityAndProcessShareItemThree) {
    Buffers b;
    b.SetRec(150 + 132 * 3, 0x00336699);
    std::memset(b.fonts.data() + 68 * 6 + 8, 'e', 60);
    PreviewSettings s;
    LoadHostSettings(s, b.host());
    EXPECT_EQ(0x00336699u, s.kinds[kExternalEntity].colour);
    EXPECT_EQ(0x00336699u, s.kinds[kExternalProcess].colour);
    EXPECT_EQ('e', s.kinds[kExternalEntity].upperFont[0]);
    EXPECT_EQ('e', s.kinds[kExternalProcess].upperFont[59]);

    s.kinds[kExternalEntity].colour = 0x00010203;
    // Taken after the load and before the write, so the loop below sees only what the write-back
    // changed.
    const std::vector<uint8_t> before = b.record;
    WriteBackShapeItem(s, kExternalEntity, b.host());
    EXPECT_EQ(0x00010203, b.Rec(546));
    // The colour is stored twice, the second time one 12-byte row further on.
    EXPECT_EQ(0x00010203, b.Rec(558));
    // Nothing outside item 3's rows changed.
    for (size_t at = 0; at < 1858; ++at)
        if (at < 142 + 132 * 3 || at >= 142 + 132 * 4) {
            ASSERT_EQ(before[at], b.record[at]) << at;
        }
}

TEST(PreviewSettings, FontsLoadAndWriteBackByItem) {
    Buffers b;
    Buffers::Put(b.fonts, 68 * 10 + 4, 0x0000FF00);  // decision parameter (item 5) upper font colour
    Buffers::Put(b.fonts, 68 * 11 + 4, 0x000000FF);
    Buffers::Put(b.fonts, 68 * 10, 777);  // the dialog's record number: not the preview's
    PreviewSettings s;
    LoadHostSettings(s, b.host());
    EXPECT_EQ(0x0000FF00u, s.kinds[kDecisionParameter].upperFontColour);
    EXPECT_EQ(0x000000FFu, s.kinds[kDecisionParameter].lowerFontColour);
    s.kinds[kDecisionParameter].lowerFontColour = 0x00ABCDEF;
    s.kinds[kDecisionParameter].lowerFont[0] = 18;
    WriteBackItemFonts(s, kDecisionParameter, b.host());
    EXPECT_EQ(0x00ABCDEF, Buffers::Get(b.fonts, 68 * 11 + 4));
    EXPECT_EQ(18, b.fonts[68 * 11 + 8]);
    EXPECT_EQ(777, Buffers::Get(b.fonts, 68 * 10));
    // A font colour lives in the font table and in the record, and one write-back updates both.
    // For item 5 the record's words are at 858 and 882.
    EXPECT_EQ(0x0000FF00, b.Rec(198 + 132 * 5));
    EXPECT_EQ(0x00ABCDEF, b.Rec(222 + 132 * 5));
}

TEST(PreviewSettings, LineRowsAndSingleWords) {
    Buffers b;
    // A non-zero filler, so that even a stray write of 0 into the first 46 bytes shows in the last
    // loop.
    std::memset(b.record.data(), 0xAB, 46);
    b.SetRec(58, 2);
    b.SetRec(62, 3);
    b.SetRec(66, 0x00FF0000);
    b.SetRec(82, 3);
    b.SetRec(90, 0x00C0C0C0);
    b.SetRec(94, 2);
    b.SetRec(106, 5);
    PreviewSettings s;
    LoadHostSettings(s, b.host());
    EXPECT_EQ(2, s.lines[kUnmarkedLine].penStyle);
    EXPECT_EQ(3, s.lines[kUnmarkedLine].penWidth);
    // The arrowheads' colour comes from the unmarked line's own row, the word at 66.
    EXPECT_EQ(0x00FF0000u, s.unmarkedArrowColour);
    EXPECT_EQ(3, s.toolBarPosition);
    EXPECT_EQ(0x00C0C0C0u, s.background);
    EXPECT_TRUE(s.statusBarHidden);
    EXPECT_TRUE(s.arrowheads);

    // The values differ by row, so a write to the wrong row shows: row 2 puts 4 at 70, 3 at 74 and
    // 0x00100002 at 78, just short of the tool bar's word at 82.
    for (int32_t r = 0; r < 3; ++r) {
        s.lines[r] = LineAttributes{0x00100000u + static_cast<uint32_t>(r), 4, 1 + r};
        WriteBackLine(s, r, b.host());
        EXPECT_EQ(4, b.Rec(46 + 12 * r));
        EXPECT_EQ(1 + r, b.Rec(50 + 12 * r));
        EXPECT_EQ(0x00100000 + r, b.Rec(54 + 12 * r));
    }
    s.statusBarHidden = false;
    WriteBackStatusBar(s, b.host());
    EXPECT_EQ(1, b.Rec(94));
    s.arrowheads = false;
    WriteBackArrowheads(s, b.host());
    EXPECT_EQ(0, b.Rec(106));
    s.toolBarPosition = 2;
    WriteBackToolBarPosition(s, b.host());
    EXPECT_EQ(2, b.Rec(82));
    WriteBackShapeItem(s, 99, b.host());  // an unknown kind writes nothing
    for (size_t at = 0; at < 46; ++at) ASSERT_EQ(0xAB, b.record[at]) << at;
}

}  // namespace
