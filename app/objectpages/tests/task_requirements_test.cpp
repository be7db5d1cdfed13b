// The task's resource requirements and financial transaction pages, driven through the task dialog
// as the diagram opens it: the cell and row checks, the concurrency, and the saves of tables 21, 23
// and 24 that keep their keys across Apply and OK. Numbers are stated as literals.
#include "app/objectpages/tests/grid_window_class.h"
#include "app/objectpages/tests/dialog_test_steps.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/task/task_resources_page.h"
#include "app/objectpages/task/task_transactions_page.h"

#include "app/base/org_values.h"
#include "app/documents/named_record_checks.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class TaskRequirementsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        RegisterGridWindowClasses();
        createSmallOrganisation();
        ResetObjectDialogHostForTest();
        process_ = newProcess("Requirements");
        ASSERT_NE(process_, 0);
        ASSERT_EQ(SelectCurrentProcess(process_), 0);
        role_ = addResource("Claims Clerk", 2);
        drill_ = addResource("Hand Drill", 0);
        paper_ = addResource("Form Paper", 1);
        truck_ = addResource("Fork Truck", 5);
        definition_ = addDefinition("Check Claim");
    }
    void TearDown() override {
        ResetObjectDialogHostForTest();
        OrgValues().editingMode = 0;
        OrganisationFixture::TearDown();
    }

    static int32_t addResource(const char* name, uint8_t kind) {
        std::vector<uint8_t> r(218, 0);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = kind;
        EXPECT_EQ(AddNamedRecordTable3(r.data()), 0) << name;
        EXPECT_EQ(addOrgRecord(3, r), 0);
        return bytes::load_i32(r.data(), 0);
    }
    int32_t addDefinition(const char* name) {
        std::vector<uint8_t> d(384, 0);
        bytes::store_padded(d.data(), 5, 236, name);
        d[4] = 1;
        EXPECT_EQ(AddNamedRecordTable10(d.data()), 0);
        bytes::store_i32(d.data(), 245, role_);
        bytes::store_f32(d.data(), 257, 1.0f);
        bytes::store_f32(d.data(), 271, 1.0f);
        EXPECT_EQ(addOrgRecord(10, d), 0);
        return bytes::load_i32(d.data(), 0);
    }
    static HWND pageOf(const char* name) {
        const std::vector<HWND> pages = ObjectDialogPages();
        const std::vector<std::string> names = ObjectDialogPageTemplates();
        for (size_t i = 0; i < pages.size(); ++i) {
            if (names[i] == name) return pages[i];
        }
        return 0;
    }
    // Opens the task dialog on the element; `drive` gets the host; then OK unless it ended it.
    int32_t run(int32_t key, const std::function<void(HWND host)>& drive) {
        presenter_->onDialog("SAMPLES", [&](HWND host) {
            drive(host);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 1, 0);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        int32_t state = 1, k = key, high = 0;
        OpenObjectPropertyDialog(0, 1, &state, &k, &high, -1);
        return k;
    }
    int32_t storedTask() {
        const int32_t key = run(0, [&](HWND) {
            HWND general = pageOf("TASK");
            PickComboEntryByData(general, 1013, definition_);
        });
        EXPECT_NE(key, 0);
        return key;
    }
    static std::vector<std::vector<uint8_t>> found(int32_t table, int32_t key) {
        std::vector<std::vector<uint8_t>> out;
        FindRecordsLocked(table, 1, key, out);
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return bytes::load_i32(a.data(), 0) < bytes::load_i32(b.data(), 0); });
        return out;
    }
    static std::vector<int32_t> keys(const std::vector<std::vector<uint8_t>>& records) {
        std::vector<int32_t> out;
        for (const auto& r : records) out.push_back(bytes::load_i32(r.data(), 0));
        return out;
    }
    static void setRequirements(const std::vector<std::pair<int32_t, float>>& rows) {
        uint8_t* r = TaskRequirementRows();
        std::memset(r, 0, kRequirementRows * kRequirementRowBytes);
        for (size_t i = 0; i < rows.size(); ++i) {
            bytes::store_i32(r, i * 18, rows[i].first);
            bytes::store_f32(r, i * 18 + 4, rows[i].second);
        }
    }
    static void setTransaction(int32_t n, int32_t variable, float percent, uint8_t reporting) {
        uint8_t* r = TaskTransactionRows() + n * 23;
        std::memset(r, 0, 23);
        bytes::store_i32(r, 0, n);
        bytes::store_i32(r, 4, variable);
        bytes::store_f32(r, 8, percent);
        r[12] = reporting;
        r[13] = r[18] = ' ';
    }
    static void clearTransactions() {
        for (int32_t n = 0; n < 200; ++n) setTransaction(n, 0, 0.0f, ' ');
    }
    struct Entry {
        int32_t account;
        float debit, credit;
    };
    static void setEntries(const std::vector<Entry>& entries) {
        uint8_t* r = TaskAccountingRows();
        std::memset(r, 0, 200 * 12);
        for (size_t i = 0; i < entries.size(); ++i) {
            bytes::store_i32(r, i * 12, entries[i].account);
            bytes::store_f32(r, i * 12 + 4, entries[i].debit);
            bytes::store_f32(r, i * 12 + 8, entries[i].credit);
        }
    }

    int32_t process_ = 0, role_ = 0, drill_ = 0, paper_ = 0, truck_ = 0, definition_ = 0;
};

TEST_F(TaskRequirementsTest, NumberRequiredTexts) {
    struct Case {
        const char* text;
        int32_t code;
        float number;
    } cases[] = {{"0", 140, 7.0f},     {"1001", 141, 7.0f}, {"1000", 0, 1000.0f}, {" ", 140, 7.0f},
                 {"123456", 141, 7.0f}, {"2.5", 0, 2.5f},   {"", 0, 7.0f},        {"abc", 140, 7.0f}};
    for (const Case& c : cases) {
        float number = 7.0f;
        EXPECT_EQ(CheckRequirementNumber(c.text, &number), c.code) << "'" << c.text << "'";
        EXPECT_FLOAT_EQ(number, c.number) << "'" << c.text << "'";
    }
}

TEST_F(TaskRequirementsTest, ConcurrencyIsAWholeNumberOfAtMostSevenCharacters) {
    struct Case {
        const char* text;
        int32_t code;
        int32_t stored;
    } cases[] = {{"2.5", 64, 0}, {"12345678", 62, 0}, {"", 0, 0}, {" 12 ", 0, 12}, {"x", 64, 0}};
    run(0, [&](HWND) {
        HWND page = pageOf("RESOURCEALLOC");
        ASSERT_NE(page, 0u);
        for (const Case& c : cases) {
            bytes::store_i32(ObjectDialogWorkingData().element, 392, 99);
            SetDlgItemTextA(page, 733, c.text);
            EXPECT_EQ(ReadConcurrency(page), c.code) << c.text;
            EXPECT_EQ(bytes::load_i32(ObjectDialogWorkingData().element, 392), c.stored) << c.text;
        }
        SetDlgItemTextA(page, 733, "");
        SendMessageA(GetParent(page), WM_COMMAND, 2, 0);
    });
}

TEST_F(TaskRequirementsTest, RowChecks) {
    struct Case {
        std::vector<std::pair<int32_t, float>> rows;
        int32_t code;
    } cases[] = {
        {{{1, 1.0f}, {0, 0.0f}, {3, 1.0f}}, 117},
        {{{1, 1.0f}, {0, 2.0f}}, 117},
        {{{1, 1.0f}, {1, 2.0f}}, 24},
        {{{1, 1.0f}, {2, 0.0f}}, 20},
        {{{1, 0.0f}, {2, 1.0f}}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        setRequirements(c.rows);
        EXPECT_EQ(CommitRequirementRows(), c.code) << c.rows.size();
    }
}

TEST_F(TaskRequirementsTest, RequirementsKeepTheirKeysAcrossApplyAndOk) {
    const int32_t task = storedTask();
    run(task, [&](HWND) {
        SendMessageA(pageOf("RESOURCEALLOC"), object_page_message::PageActivated, 0, 0);
        setRequirements({{drill_, 2.0f}, {paper_, 3.5f}});
        ASSERT_EQ(CommitRequirementRows(), 0);
    });
    const auto first = found(21, task);
    // The role and the two additional resources.
    ASSERT_EQ(first.size(), 3u);
    std::vector<int32_t> resources;
    for (const auto& r : first) resources.push_back(bytes::load_i32(r.data(), 12));
    EXPECT_EQ(resources, (std::vector<int32_t>{role_, drill_, paper_}));
    EXPECT_EQ(first[0][27], 1);
    EXPECT_EQ(first[1][16], 0);
    EXPECT_FLOAT_EQ(bytes::load_f32(first[2].data(), 17), 3.5f);
    EXPECT_EQ(first[2][16], 1);

    // Apply, then OK: the same records, updated in place.
    run(task, [&](HWND host) {
        HWND page = pageOf("RESOURCEALLOC");
        SendMessageA(page, object_page_message::PageActivated, 0, 0);
        EXPECT_EQ(bytes::load_i32(TaskRequirementRows(), 0), drill_);
        EXPECT_EQ(bytes::load_i32(TaskRequirementRows(), 18), paper_);
        setRequirements({{drill_, 4.0f}, {paper_, 3.5f}, {truck_, 1.0f}});
        ASSERT_EQ(CommitRequirementRows(), 0);
        SendMessageA(host, WM_COMMAND, 402, 0);
    });
    const auto second = found(21, task);
    ASSERT_EQ(second.size(), 4u);
    const std::vector<int32_t> secondKeys = keys(second);
    EXPECT_EQ(std::vector<int32_t>(secondKeys.begin(), secondKeys.begin() + 3), keys(first));
    EXPECT_FLOAT_EQ(bytes::load_f32(second[1].data(), 17), 4.0f);

    // Removing a row deletes its record; the later row takes its place under a fresh key.
    run(task, [&](HWND host) {
        SendMessageA(pageOf("RESOURCEALLOC"), object_page_message::PageActivated, 0, 0);
        setRequirements({{drill_, 4.0f}});
        ASSERT_EQ(CommitRequirementRows(), 0);
        SendMessageA(host, WM_COMMAND, 402, 0);
        setRequirements({{drill_, 4.0f}, {truck_, 2.0f}});
        ASSERT_EQ(CommitRequirementRows(), 0);
    });
    const auto third = found(21, task);
    ASSERT_EQ(third.size(), 3u);
    EXPECT_EQ(bytes::load_i32(third[2].data(), 12), truck_);
    EXPECT_FLOAT_EQ(bytes::load_f32(third[2].data(), 17), 2.0f);
}

TEST_F(TaskRequirementsTest, PercentTexts) {
    struct Case {
        const char* text;
        int32_t code;
        float percent;
    } cases[] = {{"100.5", 148, 9.0f}, {"0", 147, 9.0f}, {" ", 147, 9.0f}, {"12345678901", 148, 9.0f},
                 {"x", 148, 9.0f},     {"100", 0, 100.0f}, {"", 0, 9.0f}};
    for (const Case& c : cases) {
        float percent = 9.0f;
        EXPECT_EQ(CheckTransactionPercent(c.text, &percent), c.code) << "'" << c.text << "'";
        EXPECT_FLOAT_EQ(percent, c.percent) << "'" << c.text << "'";
    }
    struct SideCase {
        const char* text;
        float other;
        int32_t code;
    } sides[] = {{"100.5", 0.0f, 148}, {"40", 60.0f, 149}, {"x", 0.0f, 52}, {"", 60.0f, 0}, {"0", 0.0f, 0}, {"12345678901", 0.0f, 148}};
    for (const SideCase& c : sides) {
        float value = 1.0f;
        EXPECT_EQ(CheckAccountingPercent(c.text, c.other, &value), c.code) << "'" << c.text << "'";
    }
}

TEST_F(TaskRequirementsTest, AccountingEntryChecks) {
    struct Case {
        std::vector<Entry> entries;
        int32_t code;
    } cases[] = {
        {{{1, 60, 0}, {2, 40, 0}, {3, 0, 100}}, 0},
        {{{1, 60, 0}, {2, 30, 0}, {3, 0, 100}}, 55},
        {{{1, 60, 0}, {2, 50, 0}, {3, 0, 100}}, 219},
        {{{1, 100, 100}}, 44},
        {{{1, 0, 0}, {2, 100, 0}, {3, 0, 100}}, 44},
        {{{1, 100, 0}, {1, 0, 100}}, 51},
        {{{1, 100, 0}, {0, 0, 0}, {3, 0, 100}}, 50},
        {{}, 53},
    };
    clearTransactions();
    setTransaction(0, 7, 100.0f, 0);
    for (const Case& c : cases) {
        setEntries(c.entries);
        EXPECT_EQ(CommitAccountingRows(), c.code) << c.entries.size();
    }
    struct RowCase {
        float percent;
        uint8_t reporting;
        int32_t code;
    } rows[] = {{0.0f, 0, 43}, {50.0f, ' ', 48}, {50.0f, 2, 0}};
    for (const RowCase& c : rows) {
        clearTransactions();
        setTransaction(0, 7, c.percent, c.reporting);
        EXPECT_EQ(CommitTransactionRows(), c.code);
    }
    clearTransactions();
    setTransaction(0, 7, 50.0f, 0);
    setTransaction(2, 8, 50.0f, 0);
    EXPECT_EQ(CommitTransactionRows(), 117);
}

TEST_F(TaskRequirementsTest, TwelveAccountingEntriesAreStoredOnceAndReadBack) {
    const int32_t task = storedTask();
    std::vector<Entry> entries;
    for (int32_t a = 1; a <= 10; ++a) entries.push_back({100 + a, 5.0f, 0.0f});
    entries.push_back({111, 50.0f, 0.0f});
    entries.push_back({112, 0.0f, 100.0f});
    run(task, [&](HWND) {
        SendMessageA(pageOf("TRX"), object_page_message::PageActivated, 0, 0);
        clearTransactions();
        setTransaction(0, 77, 100.0f, 1);
        ASSERT_EQ(CommitTransactionRows(), 0);
        ShowTransaction(0);
        setEntries(entries);
        ASSERT_EQ(CommitAccountingRows(), 0);
    });
    const auto transactions = found(23, task);
    ASSERT_EQ(transactions.size(), 1u);
    const int32_t trx = bytes::load_i32(transactions[0].data(), 0);
    EXPECT_EQ(bytes::load_i32(transactions[0].data(), 44), 77);
    EXPECT_EQ(transactions[0][53], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(transactions[0].data() + 8), 16), "task: " + std::to_string(task) + "  trx: 0 ");
    const auto stored = found(24, trx);
    ASSERT_EQ(stored.size(), 12u);

    // Reopened: the entries come back, debits first; Apply then OK changes no key.
    run(task, [&](HWND host) {
        SendMessageA(pageOf("TRX"), object_page_message::PageActivated, 0, 0);
        EXPECT_EQ(CurrentTransaction(), 0);
        const uint8_t* rows = TaskAccountingRows();
        int32_t filled = 0;
        while (filled < 200 && bytes::load_i32(rows, filled * 12) != 0) ++filled;
        EXPECT_EQ(filled, 12);
        EXPECT_FLOAT_EQ(bytes::load_f32(rows, 11 * 12 + 8), 100.0f);
        EXPECT_EQ(TaskTransactionRows()[12], 1);
        ASSERT_EQ(CommitTransactionRows(), 0);
        ASSERT_EQ(CommitAccountingRows(), 0);
        SendMessageA(host, WM_COMMAND, 402, 0);
    });
    EXPECT_EQ(keys(found(23, task)), keys(transactions));
    EXPECT_EQ(keys(found(24, trx)), keys(stored));

    // Dropping the transaction deletes it with its entries.
    run(task, [&](HWND) {
        SendMessageA(pageOf("TRX"), object_page_message::PageActivated, 0, 0);
        clearTransactions();
        ASSERT_EQ(CommitTransactionRows(), 0);
    });
    EXPECT_TRUE(found(23, task).empty());
    EXPECT_TRUE(found(24, trx).empty());
}

}  // namespace
