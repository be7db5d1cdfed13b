// Values of the table services: parsing typed text by field kind, the currency read with its
// fall-backs, free disk space, and the colour dialog.
#include "app/tables/view_services.h"

#include "app/base/disk_space.h"
#include "app/base/org_values.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_structure_records.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class TableValuesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
    }
    void TearDown() override {
        SetFreeDiskBytesQuery(nullptr);
        OrganisationFixture::TearDown();
    }
    static void addCurrency(int32_t key, const char* sign, float rate) {
        namespace cr = records::currency_record;
        records::RecordBuffer r(cr::size);
        r.set(cr::key, key);
        r.set(cr::name, "Currency");
        r.set(cr::sign, sign);
        r.set(cr::exchange_rate, rate);
        ASSERT_EQ(addOrgRecord(5, r.bytes()), 0);
    }
};

int64_t g_free = 0;
int64_t FixedFree(const std::string&) { return g_free; }

TEST_F(TableValuesTest, ParseValueByType_StoresEachKind) {
    struct Case {
        int32_t kind;
        const char* text;
        int32_t status;
        std::vector<uint8_t> stored;  // empty: not checked
    };
    auto f32 = [](float v, std::vector<uint8_t> tail = {}) {
        std::vector<uint8_t> b(4);
        bytes::store_f32(b.data(), 0, v);
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    const Case cases[] = {
        {1, "42", 0, {42, 0, 0, 0}},
        {1, "4.5", 1, {}},
        {2, "2.5", 0, f32(2.5f)},
        {7, "3h", 0, f32(3.0f, {2})},
        {7, "3", 0, f32(3.0f, {4})},
        {7, "", 0, f32(0.0f, {4})},
        {7, "h", 1, {}},
        {7, "3hx", 1, {}},
        {8, "12/d", 0, f32(12.0f, {0xFF, 0xFF, 0xFF, 0xFF, 1})},
        {8, "12/q", 1, {}},
        {8, "", 1, {}},
        {9, "7", 0, f32(7.0f, {0xFF, 0xFF, 0xFF, 0xFF})},
        {55, "anything", 0, {}},
    };
    for (const Case& c : cases) {
        char text[270] = {};
        std::strcpy(text, c.text);
        uint8_t out[16] = {};
        EXPECT_EQ(ParseValueByType(c.kind, text, out, 0), c.status) << c.kind << " " << c.text;
        if (!c.stored.empty()) {
            EXPECT_EQ(std::vector<uint8_t>(out, out + c.stored.size()), c.stored) << c.text;
        }
    }
}

TEST_F(TableValuesTest, ParseValueByType_WithoutOutput_ConvertsInPlace) {
    char text[270] = "1234";
    EXPECT_EQ(ParseValueByType(1, text, nullptr, 0), 0);
    EXPECT_EQ(bytes::load_i32(text, 0), 1234);
}

TEST_F(TableValuesTest, ParseValueByType_CodedValue_FindsTheCodeIgnoringCase) {
    uint8_t codes[2 * 32] = {};
    codes[4] = 3;
    std::strcpy(reinterpret_cast<char*>(codes + 5), "Urgent");
    codes[32 + 4] = 5;
    std::strcpy(reinterpret_cast<char*>(codes + 32 + 5), "Later");
    char text[270] = "later";
    EXPECT_EQ(ParseValueByType(99, text, codes, 2), 0);
    EXPECT_EQ(text[0], 5);
    EXPECT_EQ(text[1], 0);
    std::strcpy(text, "never");
    EXPECT_EQ(ParseValueByType(99, text, codes, 2), 1);
    EXPECT_EQ(ParseValueByType(99, text, nullptr, 0), 1);
}

TEST_F(TableValuesTest, ReadCurrencyOrDefault_FallsBackToCurrentThenDollar) {
    addCurrency(2, "EUR", 1.5f);
    addCurrency(3, "GBP", 2.0f);
    OrgValues().currentCurrency = 3;
    uint8_t currency[69] = {};
    struct Case {
        int32_t id;
        int32_t expectedId;
        const char* sign;
    } const cases[] = {{2, 2, "EUR"}, {0, 3, "GBP"}, {-4, 3, "GBP"}, {9, 3, "GBP"}};
    for (const Case& c : cases) {
        std::memset(currency, 0, sizeof currency);
        bytes::store_i32(currency, 0, c.id);
        ReadCurrencyOrDefault(currency);
        EXPECT_EQ(bytes::load_i32(currency, 0), c.expectedId) << c.id;
        EXPECT_STREQ(reinterpret_cast<char*>(currency + 40), c.sign) << c.id;
    }
    OrgValues().currentCurrency = 77;
    std::memset(currency, 0, sizeof currency);
    bytes::store_i32(currency, 0, 9);
    ReadCurrencyOrDefault(currency);
    EXPECT_STREQ(reinterpret_cast<char*>(currency + 40), "$");
    EXPECT_FLOAT_EQ(bytes::load_f32(currency, 45), 1.0f);
}

TEST_F(TableValuesTest, DiskSpace_ShortOnlyBelowTheNeed) {
    SetFreeDiskBytesQuery(FixedFree);
    struct Case {
        int64_t free;
        int32_t required;
        int32_t expected;
    };
    const Case cases[] = {
        {1000, 0, 0},                      // nothing required
        {1000, 1000, 0},                   // exactly enough
        {999, 1000, 1000},                 // one byte short: free + 1
        {0, 1, 1},                         // an empty drive is short, never 0
        {-1, 1000, 0},                     // the query failed: counted as enough
        {int64_t{5} << 30, 2147483647, 0}, // 5 GB free: kept at 2^31 - 1, not short
    };
    for (const Case& c : cases) {
        g_free = c.free;
        EXPECT_EQ(IsDiskSpaceShort(0, c.required), c.expected) << "free " << c.free << " required " << c.required;
    }
    g_free = int64_t{5} << 30;
    EXPECT_EQ(GetFreeDiskBytes(), 2147483647);
}

TEST_F(TableValuesTest, DiskSpace_CappedAndComparedWithTheNeed) {
    SetFreeDiskBytesQuery(FixedFree);
    g_free = 5000;
    EXPECT_EQ(GetFreeDiskBytes(), 5000);
    EXPECT_EQ(IsDiskSpaceShort(0, 6000), 5001);
    EXPECT_EQ(IsDiskSpaceShort(0, 4000), 0);
    g_free = int64_t{1} << 40;
    EXPECT_EQ(GetFreeDiskBytes(), 2147483647);
    EXPECT_EQ(IsDiskSpaceShort(0, 2000000000), 0);
    g_free = -1;
    EXPECT_EQ(GetFreeDiskBytes(), -1);
}

TEST_F(TableValuesTest, ChooseColorDialog_WritesTheChosenColourOrNothing) {
    COLORREF colour = RGB(1, 2, 3);
    presenter_->answerColor(RGB(10, 20, 30));
    EXPECT_EQ(ChooseColorDialog(0, &colour), 1);
    EXPECT_EQ(colour, RGB(10, 20, 30));
    ASSERT_EQ(presenter_->colorRequests().size(), 1u);
    presenter_->cancelColor();
    EXPECT_EQ(ChooseColorDialog(0, &colour), 0);
    EXPECT_EQ(colour, RGB(10, 20, 30));
    // Both calls offer the same sixteen greys, from 255 down to 15 in steps of 16.
    ASSERT_EQ(presenter_->colorRequests().size(), 2u);
    for (const auto& request : presenter_->colorRequests()) {
        EXPECT_EQ(request.custom[0], RGB(255, 255, 255));
        EXPECT_EQ(request.custom[1], RGB(239, 239, 239));
        EXPECT_EQ(request.custom[15], RGB(15, 15, 15));
    }
}

}  // namespace
