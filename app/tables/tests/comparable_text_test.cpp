// Typed text parsed into stored values, and the comparable texts of stored values with their widths.
#include "app/tables/view_catalogue.h"
#include "app/tables/view_services.h"

#include "app/store/repository.h"
#include "app/tables/tests/view_catalogue_fixture.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class ComparableTextTest : public ViewCatalogueFixture {};

std::string Sortable(int32_t kind, int32_t length, const std::vector<uint8_t>& value) {
    char out[64];
    std::memset(out, 'x', sizeof out);
    FormatSortableValue(kind, length, value.data(), out);
    EXPECT_LT(std::strlen(out), static_cast<size_t>(SortableTextWidth(kind, length))) << "kind " << kind;
    return out;
}

TEST_F(ComparableTextTest, ParseValueByType_DurationsCostsAndCodes) {
    struct Case {
        int32_t kind;
        const char* text;
        int32_t status;
        float value;
        int unitAt;  // -1: not checked
        uint8_t unit;
    } const cases[] = {
        {7, "5d", 0, 5.0f, 4, 1},   {7, "5dd", 1, 0, -1, 0},      {7, "d", 1, 0, -1, 0},
        {7, "", 0, 0.0f, 4, 4},     {7, "5", 0, 5.0f, 4, 4},      {8, "12.5/h", 0, 12.5f, 8, 2},
        {8, "12.5/q", 1, 0, -1, 0}, {8, "12.5/x", 0, 12.5f, 8, 4}, {8, "12.5", 0, 12.5f, 8, 4},
    };
    for (const Case& c : cases) {
        char text[270] = {};
        std::strcpy(text, c.text);
        uint8_t out[16] = {};
        ASSERT_EQ(ParseValueByType(c.kind, text, out, 0), c.status) << c.text;
        if (c.status != 0) continue;
        EXPECT_FLOAT_EQ(bytes::load_f32(out, 0), c.value) << c.text;
        EXPECT_EQ(out[c.unitAt], c.unit) << c.text;
    }
    uint8_t codes[2 * 32] = {};
    codes[4] = 3;
    std::strcpy(reinterpret_cast<char*>(codes + 5), "Value Adding");
    codes[32 + 4] = 4;
    std::strcpy(reinterpret_cast<char*>(codes + 32 + 5), "Non Value Adding");
    char typed[270] = "non VALUE adding";
    ASSERT_EQ(ParseValueByType(99, typed, codes, 2), 0);
    EXPECT_EQ(typed[0], 4);
    char unknown[270] = "Other";
    EXPECT_EQ(ParseValueByType(99, unknown, codes, 2), 1);
}

TEST_F(ComparableTextTest, Widths_AndTheFormsOfEachKind) {
    struct Case {
        int32_t kind, length, width;
    } const widths[] = {{0, 10, 11}, {0, 80, 36}, {1, 4, 6}, {2, 4, 12}, {3, 8, 12}, {4, 8, 9},  {5, 4, 7},
                        {6, 12, 15}, {7, 9, 12},  {8, 13, 12}, {9, 8, 12}, {99, 1, 27}, {50, 4, 0}, {100, 4, 0}};
    for (const Case& c : widths) EXPECT_EQ(SortableTextWidth(c.kind, c.length), c.width) << c.kind;

    EXPECT_EQ(Sortable(1, 4, I32(42)), "00042");
    EXPECT_EQ(Sortable(2, 4, F32(12.5f)), "0000012500");
    std::vector<uint8_t> text(40, ' ');
    std::memcpy(text.data(), "Name", 4);
    EXPECT_EQ(Sortable(0, 40, text), "Name");
    EXPECT_EQ(Sortable(99, 1, {3}), "3");
    std::vector<uint8_t> packed = I32((9 << 16) | 5);
    EXPECT_EQ(Sortable(5, 4, packed), "0905");
}

TEST_F(ComparableTextTest, MinusFiveSortsBeforeMinusTwelve) {
    EXPECT_LT(CompareComparableTexts(Sortable(1, 4, I32(-5)).c_str(), Sortable(1, 4, I32(-12)).c_str()), 0);
    EXPECT_EQ(CompareComparableTexts("abc", "ABC"), 0) << "case is ignored";
}

TEST_F(ComparableTextTest, ValuesTooWideForTheSlot_StayInsideItAndKeepTheOrderInRange) {
    const std::string top = Sortable(1, 4, I32(99999));
    EXPECT_EQ(top, "99999");
    EXPECT_EQ(Sortable(1, 4, I32(100000)), top);
    EXPECT_EQ(Sortable(1, 4, I32(2000000000)), top);
    EXPECT_LT(CompareComparableTexts(Sortable(1, 4, I32(99998)).c_str(), top.c_str()), 0);
    EXPECT_EQ(Sortable(2, 4, F32(9999999.0f)), "9999999000");
    EXPECT_EQ(Sortable(2, 4, F32(1.0e7f)), "9999999999");
    EXPECT_EQ(Sortable(2, 4, F32(3.0e9f)), "9999999999");
    EXPECT_LT(CompareComparableTexts(Sortable(2, 4, F32(9999998.0f)).c_str(), Sortable(2, 4, F32(1.0e7f)).c_str()), 0);
    std::vector<uint8_t> hugeAmount = F32(-5.0e9f);
    hugeAmount.resize(8, 0);
    Sortable(9, 8, hugeAmount);
}

TEST_F(ComparableTextTest, OneWeekEqualsFortyHoursAtFortyWeeklyHours) {
    std::vector<uint8_t> calendar(312, 0);
    bytes::store_i32(calendar.data(), 0, 77);
    bytes::store_i32(calendar.data(), 304, 8 << 16);
    bytes::store_i32(calendar.data(), 308, 40 << 16);
    ASSERT_EQ(RunRepoRequest(repo_op::LoadTable, 8, 0, 0, nullptr).status, 0);
    add(8, calendar);
    auto duration = [](float value, uint8_t unit) {
        std::vector<uint8_t> d(9, 0);
        bytes::store_f32(d.data(), 0, value);
        d[4] = unit;
        bytes::store_i32(d.data(), 5, 77);
        return d;
    };
    const std::string week = Sortable(7, 9, duration(1, 0));
    EXPECT_EQ(week, "00000040000");
    EXPECT_EQ(week, Sortable(7, 9, duration(40, 2)));
    EXPECT_EQ(Sortable(7, 9, duration(5, 1)), week) << "five days of eight hours";
    EXPECT_EQ(Sortable(7, 9, duration(120, 3)), "00000002000");
}

}  // namespace
