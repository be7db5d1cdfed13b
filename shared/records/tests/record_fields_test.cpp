// Field accessors: values land little-endian at their offsets, texts keep their termination and
// padding rules, and writes through a span change the bytes they view.
#include "shared/records/record_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace records;

constexpr RecordSize kSize{64};

TEST(RecordFields, IntegerFields_RoundTripLittleEndianAtTheirOffsets) {
    RecordBuffer rec(kSize);
    rec.set(Int32Field{1}, -2);  // an unaligned offset, as packed records have
    rec.set(Int16Field{8}, static_cast<int16_t>(0x1234));
    rec.set(ByteField{10}, static_cast<uint8_t>(200));
    rec.set(Int8Field{11}, static_cast<int8_t>(-3));

    EXPECT_EQ(rec.get(Int32Field{1}), -2);
    EXPECT_EQ(rec.get(Int16Field{8}), 0x1234);
    EXPECT_EQ(rec.get(ByteField{10}), 200);
    EXPECT_EQ(rec.get(Int8Field{11}), -3);
    const std::vector<uint8_t> expected_head = {0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x34, 0x12, 200, 0xFD};
    EXPECT_EQ(std::vector<uint8_t>(rec.bytes().begin(), rec.bytes().begin() + 12), expected_head);
    EXPECT_EQ(rec.get(ByteField{11}), 0xFD);  // the same byte read unsigned
}

TEST(RecordFields, FloatingFields_RoundTripAsIeeeBytes) {
    RecordBuffer rec(kSize);
    rec.set(FloatField{3}, 1.0f);
    rec.set(DoubleField{20}, -0.5);

    EXPECT_EQ(rec.get(FloatField{3}), 1.0f);
    EXPECT_EQ(rec.get(DoubleField{20}), -0.5);
    const std::vector<uint8_t> one = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(std::vector<uint8_t>(rec.bytes().begin() + 3, rec.bytes().begin() + 7), one);
}

struct TextCase {
    const char* what;
    std::string text;
    std::string read_back;
};

TEST(RecordFields, TextField_TerminatesWithinItsWidthAndZeroFills) {
    const TextField field{4, 8};
    const TextCase cases[] = {
        {"short", "abc", "abc"},
        {"exactly width - 1", "abcdefg", "abcdefg"},
        {"too long is cut", "abcdefghij", "abcdefg"},
        {"empty", "", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        RecordBuffer rec(kSize);
        std::memset(rec.data(), 'x', rec.size());
        rec.set(field, c.text);
        EXPECT_EQ(rec.get(field), c.read_back);
        for (uint32_t i = 4 + c.read_back.size(); i < 12; ++i) EXPECT_EQ(rec.data()[i], 0) << "byte " << i;
        EXPECT_EQ(rec.data()[3], 'x');   // before the field
        EXPECT_EQ(rec.data()[12], 'x');  // after the field
    }
}

TEST(RecordFields, PaddedTextField_Stores35CharactersBlankPaddedIn36Bytes) {
    const PaddedTextField name{4, 36};
    const TextCase cases[] = {
        {"five letters", "Sales", "Sales"},
        {"35 characters", std::string(35, 'n'), std::string(35, 'n')},
        {"36 characters are cut to 35", std::string(36, 'n'), std::string(35, 'n')},
        {"trailing blanks of the text", "Sales  ", "Sales"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        RecordBuffer rec(kSize);
        rec.set(name, c.text);
        std::string stored = rec.view().stored(name);
        EXPECT_EQ(stored.size(), 35u);
        EXPECT_EQ(stored, c.read_back + std::string(35 - c.read_back.size(), ' '));
        EXPECT_EQ(rec.data()[4 + 35], 0);  // terminated in the last byte
        EXPECT_EQ(rec.get(name), c.read_back);
    }
}

TEST(RecordFields, PaddedTextField_SearchKeyOfAShortNameEqualsTheStoredBytes) {
    // A search pads the wanted name the same way, so the stored 36 bytes compare equal.
    const PaddedTextField name{0, 36};
    RecordBuffer stored(RecordSize{36});
    stored.set(name, "Sales");
    std::string key = bytes::pad_text("Sales", 35);
    EXPECT_EQ(std::memcmp(stored.data(), key.data(), 35), 0);
}

TEST(RecordFields, BytesField_CopiesUpToItsWidthAndZeroFillsTheRest) {
    const BytesField field{2, 4};
    RecordBuffer rec(kSize);
    rec.set(field, std::string("\x01\x00\x02", 3));
    EXPECT_EQ(rec.get(field), std::string("\x01\x00\x02\x00", 4));
    rec.set(field, std::string("abcdef"));
    EXPECT_EQ(rec.get(field), "abcd");
    EXPECT_EQ(rec.data()[6], 0);
}

// A text as wide as its field: the terminated kinds keep width - 1 characters, the fixed-width kinds
// (digits of a stamp, raw bytes) keep every one.
TEST(RecordFields, FullWidthText_ReadsBackAsEachFixedWidthKindKeepsIt) {
    const std::string digits = "20240131080000";  // 14 characters
    struct Case {
        const char* kind;
        std::function<void(RecordBuffer&)> store;
        std::function<std::string(const RecordBuffer&)> read;
        std::string read_back;
    };
    const Case cases[] = {
        {"text", [&](RecordBuffer& r) { r.set(TextField{5, 14}, digits); },
         [](const RecordBuffer& r) { return r.get(TextField{5, 14}); }, "2024013108000"},
        {"padded name", [&](RecordBuffer& r) { r.set(PaddedTextField{5, 14}, digits); },
         [](const RecordBuffer& r) { return r.get(PaddedTextField{5, 14}); }, "2024013108000"},
        {"digits", [&](RecordBuffer& r) { r.set(DigitsField{5, 14}, digits); },
         [](const RecordBuffer& r) { return r.get(DigitsField{5, 14}); }, "20240131080000"},
        {"bytes", [&](RecordBuffer& r) { r.set(BytesField{5, 14}, digits); },
         [](const RecordBuffer& r) { return r.get(BytesField{5, 14}); }, "20240131080000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RecordBuffer rec(kSize);
        std::memset(rec.data(), 'x', rec.size());
        c.store(rec);
        EXPECT_EQ(c.read(rec), c.read_back);
        EXPECT_EQ(rec.data()[4], 'x');   // before the field
        EXPECT_EQ(rec.data()[19], 'x');  // after it: nothing is written beyond the width
    }
}

TEST(RecordFields, DigitsField_CutsALongerTextAndZeroFillsAShorterOne) {
    const DigitsField field{2, 8};
    RecordBuffer rec(kSize);
    std::memset(rec.data(), 'x', rec.size());
    rec.set(field, "2024013108");
    EXPECT_EQ(rec.get(field), "20240131");
    rec.set(field, "2024");
    EXPECT_EQ(rec.get(field), "2024");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec.data()) + 2, 8), std::string("2024\0\0\0\0", 8));
    EXPECT_EQ(rec.data()[10], 'x');
}

TEST(RecordFields, RecordSpan_WritesIntoTheMemoryItViews) {
    std::vector<uint8_t> block(3 * 16, 0);  // three 16-byte records one after another
    RecordSpan second(block.data() + 16, RecordSize{16});
    second.set(Int32Field{0}, 7);
    second.set(TextField{4, 12}, "abc");

    EXPECT_EQ(bytes::load_i32(block.data(), 16), 7);
    EXPECT_EQ(bytes::load_text(block.data(), 20, 12), "abc");
    EXPECT_EQ(bytes::load_i32(block.data(), 0), 0);   // the first record is untouched
    EXPECT_EQ(bytes::load_i32(block.data(), 32), 0);  // and so is the third
    RecordView view(block.data() + 16, RecordSize{16});
    EXPECT_EQ(view.get(Int32Field{0}), 7);
}

TEST(RecordFields, RecordBuffer_StartsZeroedAndCopiesAnImage) {
    RecordBuffer fresh(RecordSize{8});
    EXPECT_EQ(fresh.bytes(), std::vector<uint8_t>(8, 0));
    const uint8_t image[4] = {1, 0, 0, 0};
    RecordBuffer copy(image, sizeof image);
    EXPECT_EQ(copy.get(Int32Field{0}), 1);
}

#ifndef NDEBUG
TEST(RecordFieldsDeathTest, FieldBeyondTheRecord_StopsDebugBuilds) {
    RecordBuffer rec(RecordSize{8});
    EXPECT_DEATH(rec.get(Int32Field{6}), "outside the record");
    EXPECT_DEATH(rec.set(TextField{4, 8}, "x"), "outside the record");
}
#endif

}  // namespace
