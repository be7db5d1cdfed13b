// Currency records read through a scripted host: the sign and locale of a currency id, the
// default currency of the settings record, money text in both directions with the currency's
// sign, and plain numbers that no currency record can reach.
#include "libs/currency/currency.h"
#include "libs/currency/currency_lookup.h"

#include "libs/tests/recording_host.h"
#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct CurrencyRow {
    int32_t id;
    const char* sign;  // as stored: blank-padded to 4 characters; null for the slot of a deleted record
    int32_t locale;
};

// The server's sorted array over the given slots.
HGLOBAL OrderBlock(const std::vector<int32_t>& slots) {
    HGLOBAL block = GlobalAlloc(GHND, slots.size() * 4 + 4);
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    for (size_t i = 0; i < slots.size(); ++i) bytes::store_i32(p, i * 4, slots[i]);
    GlobalUnlock(block);
    return block;
}

class CurrencyRecordsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SetSystemDefaultLCIDForTests(0x0409);
        ResetCurrencyLookupForTests();
        host_ = std::make_unique<RecordingHost>();
        setCurrencies({{1, "$   ", 0x0409}, {2, "EUR ", 0x0407}, {100, "DM  ", 0x0407}});
        settings_ = GlobalAlloc(GHND, 416);
        bytes::store_i32(GlobalLock(settings_), 11, 2);
        GlobalUnlock(settings_);
        settingsOrder_ = OrderBlock({0});
        host_->answer = [this](const RecordedRequest& r) -> ScriptedReply {
            if (r.operation != 311) return {99};
            if (r.table == 1) return {0, 1, 416, settings_, settingsOrder_};
            if (r.table == 5) return {status_, count_, 69, currencies_, status_ == 0 ? order_ : 0};
            return {1};
        };
        SetHWnd(host_->window());
    }
    void TearDown() override {
        SetHWnd(0);
        ResetCurrencyLookupForTests();
        host_.reset();
        GlobalFree(currencies_);
        GlobalFree(order_);
        GlobalFree(settings_);
        GlobalFree(settingsOrder_);
        PlatformTest::TearDown();
    }
    // The rows in slot order; a deleted record's slot keeps its old bytes but for the free-list link.
    void setCurrencies(const std::vector<CurrencyRow>& rows) {
        if (currencies_) GlobalFree(currencies_);
        if (order_) GlobalFree(order_);
        currencies_ = GlobalAlloc(GHND, rows.size() * 69 + 1);
        auto* p = static_cast<uint8_t*>(GlobalLock(currencies_));
        std::vector<int32_t> live;
        for (size_t i = 0; i < rows.size(); ++i) {
            bytes::store_i32(p + i * 69, 0, rows[i].id);
            std::memcpy(p + i * 69 + 4, "Money", 5);
            std::memcpy(p + i * 69 + 40, rows[i].sign ? rows[i].sign : "GONE", 4);
            bytes::store_i32(p + i * 69, 49, rows[i].locale);
            if (rows[i].sign) live.push_back(static_cast<int32_t>(i));
        }
        GlobalUnlock(currencies_);
        order_ = OrderBlock(live);
        count_ = static_cast<int32_t>(live.size());
    }

    std::unique_ptr<RecordingHost> host_;
    HGLOBAL currencies_ = 0;
    HGLOBAL order_ = 0;
    HGLOBAL settings_ = 0;
    HGLOBAL settingsOrder_ = 0;
    int32_t status_ = 0;
    int32_t count_ = 0;
};

TEST_F(CurrencyRecordsTest, GetCurrencySign_CopiesTheSignAndAnswersTheLocale) {
    char sign[12];
    std::memset(sign, 'x', sizeof sign);
    EXPECT_EQ(GetCurrencySign(2, sign), 0x0407);
    EXPECT_EQ(std::string(sign, 8), std::string("EUR \0\0\0x", 8));  // 7 bytes cleared, the sign with its blank
    ASSERT_EQ(host_->services.size(), 1u);
    EXPECT_EQ(host_->services[0].message, 2061u);
    EXPECT_EQ(bytes::load_i32(host_->services[0].block.data(), 0), 5);
    EXPECT_EQ(bytes::load_i32(host_->services[0].block.data(), 4), 0);
}

TEST_F(CurrencyRecordsTest, GetCurrencySign_IdZeroIsTheDefaultCurrencyOfTheSettingsRecord) {
    char sign[8] = {};
    EXPECT_EQ(GetDefCurrency(), 2);
    host_->requests.clear();
    EXPECT_EQ(GetCurrencySign(0, sign), 0x0407);
    EXPECT_STREQ(sign, "EUR ");
    ASSERT_EQ(host_->requests.size(), 2u);
    EXPECT_EQ(host_->requests[0].table, 1);
    EXPECT_EQ(host_->requests[1].table, 5);
}

TEST_F(CurrencyRecordsTest, GetCurrencySign_UnknownIdOrFailedRead_AnswersZeroAndLeavesTheSign) {
    char sign[8] = "keep";
    EXPECT_EQ(GetCurrencySign(9, sign), 0);
    EXPECT_STREQ(sign, "keep");
    status_ = 17;  // no index on the key: the read counts as failed here
    EXPECT_EQ(GetCurrencySign(2, sign), 0);
    EXPECT_STREQ(sign, "keep");
    setCurrencies({});
    status_ = 0;
    EXPECT_EQ(GetCurrencySign(2, sign), 0);
    SetHWnd(0);
    EXPECT_EQ(GetCurrencySign(1, sign), 0);
    EXPECT_EQ(GetDefCurrency(), 0);
    EXPECT_STREQ(sign, "keep");
}

TEST_F(CurrencyRecordsTest, ADeletedCurrencysSlot_IsPassedOverAndTheRecordsAfterItAreFound) {
    // Currency 2 was deleted: its slot (whose first word is now the free-list link) stays between
    // the others, and the live count is 2.
    setCurrencies({{1, "$   ", 0x0409}, {0, nullptr, 0x0407}, {100, "DM  ", 0x0407}});
    char sign[8] = {};
    EXPECT_EQ(GetCurrencySign(100, sign), 0x0407);
    EXPECT_STREQ(sign, "DM  ");
    EXPECT_EQ(GetCurrencySign(2, sign), 0);
    std::vector<std::array<uint8_t, 69>> all;
    ASSERT_TRUE(ReadAllCurrencyRecords(all));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(bytes::load_i32(all[0].data(), 0), 1);
    EXPECT_EQ(bytes::load_i32(all[1].data(), 0), 100);
}

TEST_F(CurrencyRecordsTest, NumConv_MoneyUsesTheCurrencysLocaleAndSign) {
    char text[100] = "";
    EXPECT_GT(_NumConvSet(1234.5, text, sizeof text, 2, num_conv_mode::Currency), 0);
    EXPECT_STREQ(text, "1.234,50 EUR");
    struct {
        const char* typed;
        bool ok;
        double value;
    } cases[] = {{"12 EUR 99", true, 12}, {"1.234,5 EUR", true, 1234.5}, {"+5", true, 5}, {" -5", false, 0},
                 {"-7 EUR", true, -7}, {"5-", false, 0}};
    for (const auto& c : cases) {
        std::strcpy(text, c.typed);
        double value = 42;
        EXPECT_EQ(_NumConvGet(&value, text, 2, num_conv_mode::Currency) > 0, c.ok) << c.typed;
        EXPECT_DOUBLE_EQ(value, c.ok ? c.value : 42) << c.typed;
    }
}

// A money text shows the sign of its own currency or none: a currency whose record cannot be read
// (no such id, the read refused) never borrows the sign of the currency looked up before it.
TEST_F(CurrencyRecordsTest, NumConvSet_MoneyOfACurrencyNotReadShowsNoEarlierSign) {
    const struct {
        int32_t before;
        int32_t currency;
        int32_t status;
        const char* text;
    } cases[] = {
        {100, 100, 0, "1.234,50 DM"},
        {100, 9, 0, "1,234.50"},   // no record 9: the system locale, no sign
        {2, 9, 0, "1,234.50"},
        {100, 1, 99, "1,234.50"},  // the read of table 5 refused
        {100, 1, 0, "$1,234.50"},
    };
    for (const auto& c : cases) {
        status_ = 0;
        char text[100] = "";
        ASSERT_GT(_NumConvSet(1.0, text, sizeof text, c.before, num_conv_mode::Currency), 0) << c.before;
        status_ = c.status;
        std::memset(text, 0, sizeof text);
        ASSERT_GT(_NumConvSet(1234.5, text, sizeof text, c.currency, num_conv_mode::Currency), 0) << c.currency;
        EXPECT_STREQ(text, c.text) << c.before << " then " << c.currency << " (status " << c.status << ")";
    }
    status_ = 0;
}

TEST_F(CurrencyRecordsTest, NumConvGet_PlainNumbers_SendNothingAndIgnoreEveryCurrencyId) {
    char text[100] = "1";
    double value = 0;
    ASSERT_GT(_NumConvGet(&value, text, 1, num_conv_mode::Decimals), 0);  // looks up "$"
    host_->requests.clear();
    const struct {
        const char* typed;
        double value;
    } cases[] = {{"$12", 12}, {"1,234.5", 1234.5}};
    for (const auto& c : cases) {
        std::strcpy(text, c.typed);
        ASSERT_GT(_NumConvGet(&value, text, kPlainNumberFormat, num_conv_mode::Decimals), 0) << c.typed;
        EXPECT_DOUBLE_EQ(value, c.value) << c.typed;
    }
    EXPECT_TRUE(host_->requests.empty());
    // A currency whose id is 100 still applies where its id is passed.
    std::strcpy(text, "1,5");
    ASSERT_GT(_NumConvGet(&value, text, 100, num_conv_mode::Decimals), 0);
    EXPECT_DOUBLE_EQ(value, 1.5);
}

}  // namespace
