// The window setters of the libraries keep the host-services window they are given, and a
// library's repository request through that window reaches the main program's repository.
#include "libs/tests/host_window_fixture.h"

#include "libs/currency/currency.h"
#include "libs/dataimport/dataimport.h"
#include "libs/documents/documents.h"
#include "libs/employeeimport/employeeimport.h"
#include "libs/objectfields/objectfields.h"
#include "libs/simtables/simtables.h"
#include "libs/simulation/simulation.h"
#include "libs/typedvalues/typedvalues.h"
#include "libs/wfmodel/wfmodel.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/record_fields.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Binding {
    const char* name;
    void (*set)(HWND);
    HWND (*get)();
};

void SetQuantel(HWND w) { SETCOMMWIN(w); }
void SetFields(HWND w) { SetCommWndFields(w); }
void SetDocument(HWND w) { SetCommWndDocument(w); }

const Binding kBindings[] = {
    {"SetHWnd", SetHWnd, CurrixHostWindow},
    {"SETCOMMWIN", SetQuantel, QuantelHostWindow},
    {"SetCommWndTabulon", SetCommWndTabulon, TabulonHostWindow},
    {"SetCommWndSimvex", SetCommWndSimvex, SimvexHostWindow},
    {"SetCommWndFields", SetFields, FieldsHostWindow},
    {"SetCommWndKavora", SetCommWndKavora, KavoraHostWindow},
    {"SetCommWndStaffin", SetCommWndStaffin, StaffinHostWindow},
    {"SetCommWndIngestor", SetCommWndIngestor, IngestorHostWindow},
    {"SetCommWndDocument", SetDocument, DocumentHostWindow},
};

class LibraryBindingTest : public HostWindowFixture {
protected:
    void TearDown() override {
        for (const Binding& b : kBindings) b.set(0);
        HostWindowFixture::TearDown();
    }
};

TEST_F(LibraryBindingTest, WindowSetters_KeepTheHostWindow) {
    for (const Binding& b : kBindings) {
        EXPECT_EQ(b.get(), 0u) << b.name;
        b.set(host_);
        EXPECT_EQ(b.get(), host_) << b.name;
    }
    EXPECT_EQ(SETCOMMWIN(host_), host_);  // Quantel and Fields answer with the handle they keep
    EXPECT_EQ(SetCommWndFields(host_), host_);
}

TEST_F(LibraryBindingTest, CurrencyConversion_ReadsTheCurrencyThroughTheHostWindow) {
    namespace cr = records::currency_record;
    records::RecordBuffer euro(cr::size);
    euro.set(cr::key, 2);
    euro.set(cr::name, "Euro");
    euro.set(cr::sign, "EUR");
    euro.set(cr::locale_id, 0x0407);
    ASSERT_EQ(addOrgRecord(5, euro.bytes()), 0);
    ASSERT_EQ(RunRepoRequest(repo_op::LoadAndIndex, 5, 0, 0, nullptr).status, 0);
    char text[100] = "";
    // Without the host window the look-up cannot run: the selector is no currency, the system
    // default locale formats and no sign is known.
    EXPECT_GT(_NumConvSet(1234.5, text, sizeof text, 2, num_conv_mode::Currency), 0);
    EXPECT_EQ(std::string(text).find("EUR"), std::string::npos) << text;
    SetHWnd(host_);
    text[0] = '\0';
    EXPECT_GT(_NumConvSet(1234.5, text, sizeof text, 2, num_conv_mode::Currency), 0);
    EXPECT_STREQ(text, "1.234,50 EUR");
    double value = 0;
    char typed[100] = "1.234,5 EUR";
    EXPECT_GT(_NumConvGet(&value, typed, 2, num_conv_mode::Currency), 0);
    EXPECT_DOUBLE_EQ(value, 1234.5);
    SetHWnd(0);
}

TEST_F(LibraryBindingTest, TableRecordAccess_ReadsAndFindsRecordsOfTheRepository) {
    namespace cr = records::currency_record;
    const struct {
        int32_t key;
        const char* name;
        const char* sign;
    } rows[] = {{2, "Euro", "EUR"}, {1, "Dollar", "$"}};
    for (const auto& row : rows) {
        records::RecordBuffer r(cr::size);
        r.set(cr::key, row.key);
        r.set(cr::name, row.name);
        r.set(cr::sign, row.sign);
        ASSERT_EQ(addOrgRecord(5, r.bytes()), 0);
    }
    SETCOMMWIN(host_);
    {
        File currencies(5, -1, 0, 0);  // 4 fields
        ASSERT_EQ(currencies.Open(), 1);
        // The organisation's currencies are loaded without an index on the key: this File builds
        // it to move in key order.
        ASSERT_EQ(currencies.OpenIndex(0), 1);
        std::vector<int32_t> keys;
        for (int more = currencies.FirstRecord(); more; more = currencies.NextRecord()) {
            char* key = currencies.GetFieldAsString(0);
            ASSERT_NE(key, nullptr);
            keys.push_back(bytes::load_i32(key, 0));
            ReleaseTypedOutput(key);
        }
        ASSERT_GE(keys.size(), 2u);
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        EXPECT_NE(std::find(keys.begin(), keys.end(), 2), keys.end());
        // Names are stored blank-padded: the key is padded the same way.
        ASSERT_EQ(currencies.OpenIndex(1), 1);
        ASSERT_EQ(currencies.Locate(1, "Euro", 1), 1);
        char* sign = currencies.GetFieldAsString(2);
        ASSERT_NE(sign, nullptr);
        EXPECT_EQ(std::string(sign, 3), "EUR");
        ReleaseTypedOutput(sign);
        EXPECT_EQ(currencies.Locate(1, "Euro", 0), 0);
        EXPECT_EQ(currencies.Close(), 1);
    }
    SETCOMMWIN(0);
}

}  // namespace
