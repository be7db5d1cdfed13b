// Little-endian loads and stores at offsets, and fixed-width text fields.
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

TEST(Bytes, IntegersAreLittleEndianAtAnyOffset) {
    uint8_t buf[16] = {};
    bytes::store_i32(buf, 1, -2);
    EXPECT_EQ(buf[1], 0xFE);
    EXPECT_EQ(buf[4], 0xFF);
    EXPECT_EQ(bytes::load_i32(buf, 1), -2);
    bytes::store_u16(buf, 7, 0x1234);
    EXPECT_EQ(buf[7], 0x34);
    EXPECT_EQ(buf[8], 0x12);
    bytes::store_i64(buf, 8, INT64_MIN + 5);
    EXPECT_EQ(bytes::load_i64(buf, 8), INT64_MIN + 5);
    bytes::store_f64(buf, 0, 2.5);
    EXPECT_EQ(bytes::load_f64(buf, 0), 2.5);
    EXPECT_EQ(bytes::load_u8(buf, 7), 0x40);  // top byte of 2.5, over the old 0x34
}

TEST(Bytes, WideFieldsTakeTheirOwnBytesLowFirst) {
    uint8_t buf[16];
    std::fill(std::begin(buf), std::end(buf), uint8_t{0xAA});
    bytes::store_u64(buf, 3, 0x0102030405060708ull);
    const uint8_t expected[16] = {0xAA, 0xAA, 0xAA, 8, 7, 6, 5, 4, 3, 2, 1, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_TRUE(std::equal(std::begin(buf), std::end(buf), std::begin(expected)));
    EXPECT_EQ(bytes::load_u32(buf, 5), 0x03040506u);
    EXPECT_EQ(bytes::load_u16(buf, 9), 0x0102u);
    bytes::store_u32(buf, 11, 0xC0FFEE11u);
    EXPECT_EQ(buf[10], 1);
    EXPECT_EQ(buf[11], 0x11);
    EXPECT_EQ(buf[14], 0xC0);
    EXPECT_EQ(buf[15], 0xAA);
    EXPECT_EQ(bytes::load_u64(buf, 8), 0xAAC0FFEE11010203ull);
}

TEST(Bytes, TextFieldsTerminateAndPad) {
    char rec[12];
    std::memset(rec, 'x', sizeof rec);
    bytes::store_text(rec, 2, 5, "abcdefg");
    EXPECT_EQ(std::string(rec + 2, 5), std::string("abcd\0", 5));
    EXPECT_EQ(bytes::load_text(rec, 2, 5), "abcd");
    EXPECT_EQ(rec[7], 'x');

    bytes::store_padded(rec, 0, 8, "ab");
    EXPECT_EQ(std::string(rec, 8), std::string("ab     \0", 8));
    EXPECT_EQ(bytes::load_text(rec, 0, 8), "ab     ");
    EXPECT_EQ(bytes::load_trimmed(rec, 0, 8), "ab");
    EXPECT_EQ(bytes::pad_text("abc", 5), "abc  ");
    EXPECT_EQ(bytes::pad_text("abcdef", 5), "abcde");

    // A field without a terminator reads only its own width.
    char full[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(bytes::load_text(full, 0, 4), "wxyz");
}

}  // namespace
