// The template file "Option.opt": the byte form of a record, the choice of the default template of a
// kind, and the refusal of a damaged or write-protected file.
#include "controls/flowdiagram/shape_sets.h"
#include "controls/flowdiagram/template_store.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Builds template records in memory, writes them to "Option.opt" in the fixture's settings folder,
// then checks the raw bytes or reads the file back. The byte tests rely on Record giving every
// name one letter and every text none, which fixes the offsets they add up by hand. The other
// tests check which default record is loaded, that damage is refused without changing the caller's
// template or the file, and which path is read.
class TemplateFile : public PlatformTest {
protected:
    // A class diagram template with one-letter names and no texts, so the offsets below are plain.
    static std::unique_ptr<TemplateRecord> Record(const char* name, uint16_t kind, uint16_t isDefault) {
        auto record = std::make_unique<TemplateRecord>();
        BuildGenericTemplate(record->options);
        ConstructionButtons buttons;
        // Every record is built as diagram kind 1; the kind argument only sets the record's tag,
        // so a record tagged 6 holds the same shapes.
        ApplyDiagramKind(1, record->options, buttons);
        record->options.name = name;
        for (ShapeDefinition& shape : record->options.shapes) {
            shape.name = "S";
            for (NodeText& text : shape.texts) text.text = "";
        }
        record->kind = kind;
        record->isDefault = isDefault;
        return record;
    }
    std::string Path() const { return settings_.file("Option.opt"); }
    std::string Bytes() const { return settings_.read("Option.opt"); }
    // Copies the bytes because a field may start at an unaligned offset. The caller must keep at +
    // 4 within the string.
    static uint32_t U32(const std::string& b, size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
};

// The 577 length bytes are one for the record name, 64 for the shape names and 64 x 8 for the
// texts. With the count and 68 letters the file is 85,497 bytes.
TEST_F(TemplateFile, ARecord_IsItsFixedBytesAndStrings_AndRoundTripsByteForByte) {
    TemplateRecords records;
    records.push_back(Record("T", 1, 1));
    // A nonzero value in memory, so the 0 found in the file can only come from the writer.
    records[0]->options.Ruler().set(ruler_settings::storedValue, 0x12345678);
    records[0]->options.shapes[5].texts[2].text = "abc";
    ASSERT_EQ(WriteTemplateFile(Path(), records), 0);
    const std::string first = Bytes();
    // Count, 84,848 fixed bytes, 577 length bytes, and the letters: "T", 64 x "S", "abc".
    EXPECT_EQ(first.size(), 4u + 84848u + 577u + 1u + 64u + 3u);
    EXPECT_EQ(U32(first, 0), 1u);
    // The ruler block follows the first word, zoom, grid flag, name and background colour and the
    // 1,030 band bytes; its first value is written 0 whatever memory holds.
    EXPECT_EQ(U32(first, 4 + 2 + 4 + 4 + 2 + 4 + 1030), 0u);

    TemplateRecords read;
    ASSERT_EQ(ReadTemplateFile(Path(), read), 0);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->kind, 1);
    EXPECT_EQ(read[0]->isDefault, 1);
    EXPECT_EQ(read[0]->options.shapes[5].texts[2].text, "abc");
    // Writing the records just read and comparing files catches any stored field that the reader
    // drops or misplaces.
    ASSERT_EQ(WriteTemplateFile(Path(), read), 0);
    EXPECT_EQ(Bytes(), first);
}

TEST_F(TemplateFile, APart_IsWrittenAsExtraKindRightBottomLeftTop_AndAllTenAndEightAreWritten) {
    TemplateRecords records;
    records.push_back(Record("T", 1, 0));
    ShapeDefinition& shape = records[0]->options.shapes[0];
    // The counts claim one part and no texts, yet part 9 and all eight texts must still appear,
    // because the file layout does not depend on them.
    shape.primitiveCount = 1;
    shape.textCount = 0;
    // Six different values, so any two fields swapped on disk would show: left 11, top 12, right
    // 13, bottom 14, extra 7, kind 3.
    shape.primitives[0] = ShapePrimitive{11, 12, 13, 14, 7, 3};
    shape.primitives[9] = ShapePrimitive{21, 22, 23, 24, 8, 5};
    shape.memoryOnlyValue = 1;
    ASSERT_EQ(WriteTemplateFile(Path(), records), 0);
    const std::string b = Bytes();
    // Shape 0 starts after the count and the record's head (2 + 4 + 4 + "T" + 4 + 1030 + 88).
    const size_t shapeAt = 4 + 2 + 4 + 4 + 2 + 4 + 1030 + 88;
    // 13 words, the rectangle, "S", three colours, then the resizable word.
    EXPECT_EQ(static_cast<uint8_t>(b[shapeAt + 26 + 16 + 2 + 12]), 1);
    // Then 40 points, the kind, 8 texts of 88 bytes and an empty string each, and the parts.
    const size_t partsAt = shapeAt + 26 + 16 + 2 + 12 + 2 + 320 + 8 + 8 * 89;
    // Two 16-bit words, then four 32-bit values, low byte first: 20 bytes a part, so ten parts
    // fill the 200 bytes before the rule.
    const char expected[] = {7, 0, 3, 0, 13, 0, 0, 0, 14, 0, 0, 0, 11, 0, 0, 0, 12, 0, 0, 0};
    EXPECT_EQ(b.substr(partsAt, 20), std::string(expected, 20));
    const char last[] = {8, 0, 5, 0, 23, 0, 0, 0, 24, 0, 0, 0, 21, 0, 0, 0, 22, 0, 0, 0};
    EXPECT_EQ(b.substr(partsAt + 9 * 20, 20), std::string(last, 20));
    // The shape ends with the rule: in and out sides, in and out kinds.
    EXPECT_EQ(b.substr(partsAt + 200, 4), std::string("\x0F\x00\x0F\x00", 4));
}

TEST_F(TemplateFile, TwoDefaultsOfOneKind_TheLaterLoads_KeepingZoomAndGrid) {
    TemplateRecords records;
    records.push_back(Record("First", 1, 1));
    records.push_back(Record("Other kind", 6, 1));
    records.push_back(Record("Second", 1, 1));
    // These three values differ from the target's, which shows which fields loading replaces: the
    // colour is taken, while grid width 75 and snap FALSE stay.
    records[2]->options.backgroundColour = 0x00C0FFEE;
    records[2]->options.gridWidth = 250;
    records[2]->options.snapToGrid = TRUE;
    ASSERT_EQ(WriteTemplateFile(Path(), records), 0);

    auto target = std::make_unique<DiagramTemplate>();
    BuildGenericTemplate(*target);
    target->gridWidth = 75;
    target->snapToGrid = FALSE;
    EXPECT_TRUE(LoadDefaultTemplate(Path().c_str(), 1, target.get()));
    EXPECT_EQ(target->name, "Second");
    EXPECT_EQ(target->backgroundColour, 0x00C0FFEEu);
    EXPECT_EQ(target->gridWidth, 75);
    EXPECT_EQ(target->snapToGrid, FALSE);
    // No record has kind 2, so the load reports FALSE instead of falling back to another kind's
    // default.
    EXPECT_FALSE(LoadDefaultTemplate(Path().c_str(), 2, target.get()));
}

TEST_F(TemplateFile, ADamagedFile_IsRefusedWhole_AndLeftAsItWas) {
    TemplateRecords two;
    two.push_back(Record("A", 1, 1));
    two.push_back(Record("B", 6, 0));
    ASSERT_EQ(WriteTemplateFile(Path(), two), 0);
    const std::string good = Bytes();
    // This comes to 1138, and holds because the first record's name "A" is one letter long, like
    // the "T" above.
    const size_t shapeAt = 4 + 2 + 4 + 4 + 2 + 4 + 1030 + 88;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Overwrites bytes in place, so the file keeps its length and only the patched field is wrong.
    auto with = [&](size_t at, std::string patch) {
        std::string b = good;
        b.replace(at, patch.size(), patch);
        return b;
    };
    const Case cases[] = {
        {"truncated in the second record", good.substr(0, good.size() - 100)},
        {"truncated in the count", good.substr(0, 3)},
        {"a count of three", with(0, std::string("\x03\x00\x00\x00", 4))},
        {"a count of 4 billion", with(0, std::string("\xFF\xFF\xFF\xFF", 4))},
        {"a part count of 11", with(shapeAt + 18, std::string("\x0B\x00", 2))},
        {"a text count of 9", with(shapeAt + 20, std::string("\x09\x00", 2))},
        {"a name longer than the file", with(4 + 10, std::string("\xFF\xFE\xFF", 3))},
        {"a byte after the last record", good + std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        settings_.write("Option.opt", c.bytes);
        TemplateRecords read;
        // The list starts with a record in it, so finding it empty afterwards proves that a failed
        // read clears what the caller held.
        read.push_back(Record("held", 1, 0));
        EXPECT_EQ(ReadTemplateFile(Path(), read), kTemplatesDamaged) << c.what;
        EXPECT_TRUE(read.empty()) << c.what;
        auto target = std::make_unique<DiagramTemplate>();
        BuildGenericTemplate(*target);
        // In the case cut 100 bytes short, the first record is whole and is the default of kind 1,
        // yet it must not be loaded: damage anywhere refuses the file.
        EXPECT_FALSE(LoadDefaultTemplate(Path().c_str(), 1, target.get())) << c.what;
        EXPECT_EQ(target->name, "Generic") << c.what;
        EXPECT_EQ(Bytes(), c.bytes) << c.what;
    }
}

TEST_F(TemplateFile, MissingOrEmpty_IsNoTemplates_AndAReadOnlyFileIsNotWritten) {
    TemplateRecords read;
    EXPECT_EQ(ReadTemplateFile(Path(), read), 0);
    EXPECT_TRUE(read.empty());
    // A file of zero bytes counts as no templates, unlike the three-byte file above, which is
    // damaged.
    settings_.write("Option.opt", "");
    EXPECT_EQ(ReadTemplateFile(Path(), read), 0);
    EXPECT_TRUE(read.empty());

    TemplateRecords one;
    one.push_back(Record("A", 1, 1));
    ASSERT_TRUE(SetFileAttributesA(Path().c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(WriteTemplateFile(Path(), one), kTemplatesReadOnly);
    EXPECT_EQ(Bytes(), "");
    // The attribute would otherwise outlast the test and block later writes to the file. The
    // checks before it are EXPECTs, so a failure there still reaches this line.
    SetFileAttributesA(Path().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The shipped path must be checked before the user's file is written, since the file's existence
// alone, even when empty, switches the read path.
TEST_F(TemplateFile, TheUsersCopyIsReadOnceItExists_ElseTheShippedOne) {
    EXPECT_EQ(UserTemplatePath(), Path());
    EXPECT_EQ(TemplateReadPath(), ShippedTemplatePath());
    settings_.write("Option.opt", "");
    EXPECT_EQ(TemplateReadPath(), Path());
}

}  // namespace
