// The process details and cost pages over a process with stored cost records: the cell and field
// checks, the rows committed into the shared block, the saves of table 86 that keep keys and leave
// the other kind alone, the discount rate kept in memory until it changes, and the procedure links
// that a single-procedure process drops. Numbers are stated as literals.
#include "app/objectpages/tests/grid_window_class.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/process_cost_pages.h"
#include "app/objectpages/process/process_costs.h"
#include "app/objectpages/process_services.h"

#include "app/base/org_values.h"
#include "app/base/typed_value_text.h"
#include "app/documents/named_record_checks.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/dialog_layout.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

class ProcessCostPagesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        RegisterGridWindowClasses();
        createSmallOrganisation();
        ResetObjectDialogHostForTest();
        ResetProcessPageRecordsForTest();
        RegisterProcessDetailsPageTemplate(GetModuleHandle(nullptr));
        RegisterProcessCostPageTemplate(GetModuleHandle(nullptr));
        host_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 500, 0, 0, 0, nullptr);
        process_ = newProcess("Costed", 3);
        ASSERT_NE(process_, 0);
        ASSERT_EQ(SelectCurrentProcess(process_), 0);
        role_ = addResource("Ledger Clerk", 2);
        merged_ = addResource("Ledger Auditor", 2);
        printer_ = addResource("Ledger Printer", 0);
        licence_ = addResource("Ledger Licence", 1);
        // The organisation's calendar is missing: a year has 2080 working hours.
        uint8_t settings[416] = {};
        ASSERT_EQ(ReadOrgSettings(settings), 0);
        bytes::store_i32(settings, 3, 9999);
        ASSERT_EQ(WriteOrgSettings(settings), 0);
        addAssignment(1, role_);
        addCost(5, printer_, 0, 2.0f, 50.0f, 0);
        addUsage(6, role_, 0.0f, 0.0f);
        ObjectDialogData& d = ObjectDialogWorkingData();
        ASSERT_EQ(ReadProcessHeader(process_, d.processHeader), 0);
        ASSERT_EQ(ReadOpenProcessRecord(process_, d.processRecord), 0);
        d.headerKind = d.processHeader[240];
    }
    void TearDown() override {
        for (HWND page : pages_) {
            SendMessageA(page, 1176, 0, 0);
            DestroyWindow(page);
        }
        DestroyWindow(host_);
        ResetObjectDialogHostForTest();
        ResetProcessPageRecordsForTest();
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
    static void addAssignment(int32_t key, int32_t role) {
        uint8_t r[47] = {};
        bytes::store_i32(r, 0, key);
        bytes::store_i32(r, 4, 1);
        bytes::store_i32(r, 12, role);
        r[16] = 2;
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 21, r), 0);
    }
    static void addCost(int32_t key, int32_t resource, uint8_t itemKind, float number, float burden, uint8_t kind) {
        uint8_t r[54] = {};
        bytes::store_i32(r, 0, key);
        bytes::store_i32(r, 4, resource);
        bytes::store_f32(r, 9, number);
        bytes::store_f32(r, 13, burden);
        r[17] = itemKind;
        r[26] = kind;
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 86, r), 0);
    }
    static void addUsage(int32_t key, int32_t role, float used, float hours) {
        uint8_t r[54] = {};
        bytes::store_i32(r, 0, key);
        bytes::store_i32(r, 4, role);
        r[8] = 2;
        bytes::store_f32(r, 18, used);
        bytes::store_f32(r, 22, hours);
        r[26] = 1;
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 86, r), 0);
    }
    static std::vector<std::vector<uint8_t>> costRecords() {
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(86, 0, out);
        return out;
    }
    HWND open(const char* name, DLGPROC procedure) {
        HWND page = CreateDialogParamA(GetModuleHandle(nullptr), name, host_, procedure, 0);
        EXPECT_NE(page, 0u);
        pages_.push_back(page);
        return page;
    }
    // The two pages as the page-set builder makes them: details first.
    void openBoth() {
        details_ = open("TABPATDET", TabPatDetDlgProc);
        cost_ = open("TABPATCOST", TabPatCostDlgProc);
    }
    static int32_t send(HWND page, UINT message, WPARAM wParam = 0) {
        int refused = -1;
        SendMessageA(page, message, wParam, reinterpret_cast<LPARAM>(&refused));
        return refused;
    }
    static void setCostRows(const std::vector<std::vector<int32_t>>& rows) {
        uint8_t* r = CostItemRows();
        std::memset(r, 0, 200 * 17);
        for (int32_t n = 0; n < 200; ++n) r[n * 17 + 16] = 255;
        for (size_t i = 0; i < rows.size(); ++i) {
            bytes::store_i32(r, i * 17, rows[i][0]);
            bytes::store_i32(r, i * 17 + 4, rows[i][1]);
            bytes::store_f32(r, i * 17 + 8, 10.0f);
            bytes::store_f32(r, i * 17 + 12, 1.0f);
            r[i * 17 + 16] = static_cast<uint8_t>(rows[i][2]);
        }
    }
    std::string lastBox() const { return presenter_->boxes().empty() ? "" : presenter_->boxes().back().text; }

    HWND host_ = 0, details_ = 0, cost_ = 0;
    std::vector<HWND> pages_;
    int32_t process_ = 0, role_ = 0, merged_ = 0, printer_ = 0, licence_ = 0;
};

TEST_F(ProcessCostPagesTest, CostCellTexts) {
    struct Case {
        int32_t column;
        const char* text;
        int32_t code;
        float value;
    } cases[] = {{1, "8760", 0, 8760.0f}, {1, "8760.5", 140, 3.0f}, {1, "1234567", 141, 3.0f}, {1, "x", 140, 3.0f},
                 {1, "", 0, 3.0f},        {2, "150", 1140, 3.0f},   {2, "0", 0, 0.0f},         {2, "100", 0, 100.0f},
                 {2, "-1", 1140, 3.0f}};
    for (const Case& c : cases) {
        float value = 3.0f;
        EXPECT_EQ(CheckCostItemCell(c.column, c.text, &value), c.code) << c.column << " '" << c.text << "'";
        EXPECT_FLOAT_EQ(value, c.value) << c.column << " '" << c.text << "'";
    }
}

TEST_F(ProcessCostPagesTest, CostRowChecks) {
    openBoth();
    struct Case {
        std::vector<std::vector<int32_t>> rows;
        int32_t code;
    } cases[] = {
        {{{0, printer_, 255}}, 20},
        {{{0, printer_, 0}, {0, printer_, 0}}, 60},
        {{{0, printer_, 0}, {0, printer_, 1}}, 0},
        {{{0, printer_, 0}, {0, 0, 255}, {0, licence_, 0}}, 117},
        {{}, 0},
    };
    for (const Case& c : cases) {
        setCostRows(c.rows);
        EXPECT_EQ(CommitCostItemRows(), c.code) << c.rows.size();
    }
}

TEST_F(ProcessCostPagesTest, CostFieldsTakeOrRefuseTheDiscountAndBurden) {
    openBoth();
    struct Case {
        const char* discount;
        const char* burden;
        int32_t code;
        float rate;
    } cases[] = {{"101", "", 1140, -1.0f},  {"100.5", "", 1140, -1.0f}, {"-0.5", "", 1140, -1.0f},
                 {"", "", 0, 0.0f},         {"12.5", "", 0, 12.5f},     {"abc", "", 64, -1.0f},
                 {"123456789012345678901", "", 62, -1.0f}, {"5", "150", 1140, 5.0f}, {"5", "40", 0, 5.0f}};
    for (const Case& c : cases) {
        SetDlgItemTextA(cost_, 733, c.discount);
        SetDlgItemTextA(cost_, 1238, c.burden);
        SetDlgItemTextA(cost_, 1008, "");
        EXPECT_EQ(ReadCostPageFields(cost_), c.code) << c.discount << " " << c.burden;
        if (c.rate >= 0.0f) {
            EXPECT_FLOAT_EQ(CostPageDiscountRate(), c.rate) << c.discount;
        }
    }
    EXPECT_FLOAT_EQ(bytes::load_f32(ObjectDialogWorkingData().processHeader, 347), 40.0f);
}

TEST_F(ProcessCostPagesTest, BadStoredDiscountIsCorrectedInMemoryAndWrittenOnlyWhenChanged) {
    uint8_t settings[416] = {};
    ASSERT_EQ(ReadOrgSettings(settings), 0);
    bytes::store_f32(settings, 50, 5e9f);
    ASSERT_EQ(WriteOrgSettings(settings), 0);
    openBoth();
    char shown[64] = {};
    GetDlgItemTextA(cost_, 733, shown, sizeof shown);
    EXPECT_FLOAT_EQ(std::stof(shown), 0.0f);
    ASSERT_EQ(ReadOrgSettings(settings), 0);
    EXPECT_FLOAT_EQ(bytes::load_f32(settings, 50), 5e9f);

    // Saved with the rate it showed: the corrected rate is written.
    ASSERT_EQ(send(cost_, 1174), 0);
    ASSERT_EQ(send(cost_, 1175), 0);
    ASSERT_EQ(ReadOrgSettings(settings), 0);
    EXPECT_FLOAT_EQ(bytes::load_f32(settings, 50), 0.0f);

    // An unchanged rate leaves the settings as they stand, a changed one is written.
    bytes::store_i32(settings, 60, 4711);
    ASSERT_EQ(WriteOrgSettings(settings), 0);
    SetDlgItemTextA(cost_, 733, "0");
    ASSERT_EQ(send(cost_, 1174), 0);
    ASSERT_EQ(send(cost_, 1175), 0);
    SetDlgItemTextA(cost_, 733, "7.5");
    ASSERT_EQ(send(cost_, 1174), 0);
    ASSERT_EQ(send(cost_, 1175), 0);
    ASSERT_EQ(ReadOrgSettings(settings), 0);
    EXPECT_FLOAT_EQ(bytes::load_f32(settings, 50), 7.5f);
    EXPECT_EQ(bytes::load_i32(settings, 60), 4711);
}

TEST_F(ProcessCostPagesTest, CostItemsKeepTheirKeysAndLeaveRoleUsageAlone) {
    openBoth();
    // The stored item fills the first row.
    const uint8_t* row = CostItemRows();
    EXPECT_EQ(bytes::load_i32(row, 0), 5);
    EXPECT_EQ(bytes::load_i32(row, 4), printer_);
    EXPECT_FLOAT_EQ(bytes::load_f32(row, 8), 50.0f);
    EXPECT_FLOAT_EQ(bytes::load_f32(row, 12), 2.0f);
    EXPECT_EQ(row[16], 0);

    setCostRows({{5, printer_, 0}, {0, licence_, 1}});
    ASSERT_EQ(CommitCostItemRows(), 0);
    ASSERT_EQ(StoreCostItems(), 0);
    // A second save of the same dialog updates the new item instead of adding it again.
    ASSERT_EQ(CommitCostItemRows(), 0);
    ASSERT_EQ(StoreCostItems(), 0);
    auto stored = costRecords();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 0), 5);
    EXPECT_FLOAT_EQ(bytes::load_f32(stored[0].data(), 13), 10.0f);
    EXPECT_EQ(bytes::load_i32(stored[1].data(), 0), 6);
    EXPECT_EQ(stored[1][26], 1);
    EXPECT_EQ(bytes::load_i32(stored[2].data(), 0), 7);
    EXPECT_EQ(bytes::load_i32(stored[2].data(), 4), licence_);
    EXPECT_EQ(stored[2][17], 1);

    // A removed item is deleted; the role usage stays.
    setCostRows({{7, licence_, 1}});
    ASSERT_EQ(CommitCostItemRows(), 0);
    ASSERT_EQ(StoreCostItems(), 0);
    stored = costRecords();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 0), 6);
    EXPECT_EQ(bytes::load_i32(stored[1].data(), 0), 7);
}

TEST_F(ProcessCostPagesTest, CostItemsBeyondTheGridSurviveTheSave) {
    // 205 more items than the first one: the grid shows 200 of the 206, the save must keep them all.
    for (int32_t i = 0; i < 205; ++i) addCost(100 + i, 1000 + i, static_cast<uint8_t>(i % 2), 1.0f, 10.0f, 0);
    openBoth();
    ASSERT_EQ(ProcessPageRecordState().costs.size(), 207u);
    EXPECT_EQ(bytes::load_i32(CostItemRows(), 0), 5);
    EXPECT_EQ(bytes::load_i32(CostItemRows() + 199 * 17, 0), 298);
    // The first row changes, the rows as shown are committed and saved.
    bytes::store_f32(CostItemRows(), 8, 75.0f);
    ASSERT_EQ(CommitCostItemRows(), 0);
    ASSERT_EQ(StoreCostItems(), 0);
    auto stored = costRecords();
    ASSERT_EQ(stored.size(), 207u);
    int32_t items = 0;
    for (const auto& r : stored) items += r[26] == 0 ? 1 : 0;
    EXPECT_EQ(items, 206);
    EXPECT_FLOAT_EQ(bytes::load_f32(stored[0].data(), 13), 75.0f);
    EXPECT_EQ(bytes::load_i32(stored.back().data(), 0), 304);
    EXPECT_EQ(bytes::load_i32(stored.back().data(), 4), 1204);

    // Removing a shown row deletes that item only; the grid then shows one of those beyond it.
    std::memmove(CostItemRows(), CostItemRows() + 17, 199 * 17);
    std::memset(CostItemRows() + 199 * 17, 0, 17);
    CostItemRows()[199 * 17 + 16] = 255;
    ASSERT_EQ(CommitCostItemRows(), 0);
    ASSERT_EQ(StoreCostItems(), 0);
    stored = costRecords();
    ASSERT_EQ(stored.size(), 206u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 0), 6);
    cost_ = open("TABPATCOST", TabPatCostDlgProc);
    EXPECT_EQ(bytes::load_i32(CostItemRows() + 199 * 17, 0), 299);
}

TEST_F(ProcessCostPagesTest, RoleUsageCellTexts) {
    struct Case {
        int32_t column;
        const char* text;
        int32_t code;
        float value;
    } cases[] = {{1, "100", 0, 100.0f},    {1, "100.5", 1133, 3.0f}, {1, "-1", 1133, 3.0f}, {1, "0", 0, 0.0f},
                 {1, "1234567", 141, 3.0f}, {1, "x", 140, 3.0f},     {2, "8760", 0, 8760.0f},
                 {2, "8761", 1118, 3.0f},  {2, "12345678901", 141, 3.0f}, {2, "", 0, 3.0f}};
    for (const Case& c : cases) {
        float value = 3.0f;
        EXPECT_EQ(CheckRoleUsageCell(c.column, c.text, 2, &value), c.code) << c.column << " '" << c.text << "'";
        EXPECT_FLOAT_EQ(value, c.value) << c.column << " '" << c.text << "'";
    }
}

TEST_F(ProcessCostPagesTest, RoleUsageRowsShowDefaultsAndSaveOnlyWhatTheyHold) {
    openBoth();
    const uint8_t* row = RoleUsageRows();
    EXPECT_EQ(bytes::load_i32(row, 0), 6);
    EXPECT_EQ(bytes::load_i32(row, 4), role_);
    EXPECT_FLOAT_EQ(bytes::load_f32(row, 8), 100.0f);
    EXPECT_FLOAT_EQ(bytes::load_f32(row, 12), 2080.0f);

    uint8_t* rows = RoleUsageRows();
    bytes::store_f32(rows, 8, 0.0f);
    EXPECT_EQ(CommitRoleUsageRows(), 147);
    bytes::store_f32(rows, 8, 40.0f);
    bytes::store_f32(rows, 12, 0.0f);
    EXPECT_EQ(CommitRoleUsageRows(), 1118);
    // The page refuses with the hours' own message.
    presenter_->clear();
    EXPECT_EQ(send(details_, 1174), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The working hours per year must be greater than 0 and at most 8760.");
    bytes::store_f32(rows, 12, 1600.0f);
    ASSERT_EQ(CommitRoleUsageRows(), 0);
    ASSERT_EQ(StoreRoleUsageRecords(), 0);
    const auto stored = costRecords();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_FLOAT_EQ(bytes::load_f32(stored[1].data(), 18), 40.0f);
    EXPECT_FLOAT_EQ(bytes::load_f32(stored[1].data(), 22), 1600.0f);
    EXPECT_FLOAT_EQ(bytes::load_f32(stored[0].data(), 13), 50.0f);
}

TEST_F(ProcessCostPagesTest, OnlyRolesTheProcessAssignsCanBeEdited) {
    openBoth();
    uint8_t* rows = RoleUsageRows();
    bytes::store_i32(rows, 16 + 4, merged_);
    struct Case {
        int32_t row, column, refused;
        const char* box;
    } cases[] = {{0, 1, 0, ""}, {1, 0, 0, ""}, {1, 2, 1, "Only the roles that this process assigns itself can be changed here."},
                 {2, 1, 0, ""}};
    for (const Case& c : cases) {
        presenter_->clear();
        HGLOBAL target = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
        auto* p = static_cast<uint8_t*>(GlobalLock(target));
        bytes::store_i32(p, 0, c.row);
        bytes::store_i32(p, 4, c.column);
        GlobalUnlock(target);
        EXPECT_EQ(send(details_, 1579, static_cast<WPARAM>(target)), c.refused) << c.row << "," << c.column;
        EXPECT_EQ(lastBox(), c.box) << c.row << "," << c.column;
        GlobalFree(target);
    }
}

TEST_F(ProcessCostPagesTest, SingleProcedureProcessDropsItsProcedureLinks) {
    const auto addLink = [](int32_t key, int32_t procedure, uint8_t kind) {
        uint8_t r[26] = {};
        bytes::store_i32(r, 0, key);
        bytes::store_i32(r, 4, 1);
        bytes::store_i32(r, 8, procedure);
        r[12] = kind;
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 83, r), 0);
    };
    addLink(1, 31, 3);
    addLink(2, 32, 1);
    const auto linkKeys = [] {
        std::vector<std::vector<uint8_t>> links;
        CopyRecordsInIndexOrder(83, 0, links);
        std::vector<int32_t> keys;
        for (const auto& l : links) keys.push_back(bytes::load_i32(l.data(), 0));
        return keys;
    };
    openBoth();
    CheckDlgButton(details_, 1038, BST_CHECKED);
    SendMessageA(details_, WM_COMMAND, 1038, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(details_, 287)));
    ASSERT_EQ(send(details_, 1174), 0);
    ASSERT_EQ(send(details_, 1175), 0);
    EXPECT_EQ(ObjectDialogWorkingData().processRecord[629], 1);
    EXPECT_EQ(bytes::load_i32(ObjectDialogWorkingData().processRecord, 630), 0);
    EXPECT_EQ(linkKeys(), (std::vector<int32_t>{1, 2}));

    CheckDlgButton(details_, 1038, BST_UNCHECKED);
    SendMessageA(details_, WM_COMMAND, 1038, 0);
    ASSERT_EQ(send(details_, 1174), 0);
    ASSERT_EQ(send(details_, 1175), 0);
    EXPECT_EQ(linkKeys(), (std::vector<int32_t>{2}));
}

TEST_F(ProcessCostPagesTest, ProcessVolumeIsCheckedAndTakenIntoTheHeader) {
    openBoth();
    char shown[64] = {};
    GetDlgItemTextA(details_, 1008, shown, sizeof shown);
    EXPECT_FLOAT_EQ(std::stof(shown), 0.0f);
    struct Case {
        const char* amount;
        int32_t code;
        float volume;
    } cases[] = {{"1000000", 5, 0.0f}, {"x", 7, 0.0f}, {"250", 0, 250.0f}};
    // The list offers Year, Month, Fortnight, Week, Day, Hour; the new process's unit is a week.
    EXPECT_EQ(SendDlgItemMessageA(details_, 1009, CB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(SendDlgItemMessageA(details_, 1009, CB_GETCURSEL, 0, 0), 3);
    SendDlgItemMessageA(details_, 1009, CB_SETCURSEL, 4, 0);
    for (const Case& c : cases) {
        SetDlgItemTextA(details_, 1008, c.amount);
        EXPECT_EQ(send(details_, 1174), c.code != 0 ? 1 : 0) << c.amount;
        EXPECT_FLOAT_EQ(bytes::load_f32(ObjectDialogWorkingData().processHeader, 326), c.volume) << c.amount;
    }
    EXPECT_EQ(ObjectDialogWorkingData().processHeader[330], 1);
}

}  // namespace

namespace {

std::string CostAmountText(float amount) {
    uint8_t value[8] = {};
    bytes::store_f32(value, 0, amount);
    bytes::store_i32(value, 4, OrgValues().currentCurrency);
    char text[128] = {};
    FormatTypedValue(9, value, text, 0);
    return text;
}

std::string CostPageText(HWND page, int id) {
    char text[128] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
}

// A standard process without simulated averages: ReCalculate shows what the cost items give (the
// one-time cost, 200 x 2 x 50%), clears the process and total cost an earlier text left, and the
// reason line points at the page's own Calc.Ave. Before, ReCalculate left every figure as it was.
TEST_F(ProcessCostPagesTest, ReCalculateWithoutSimulatedAverages_ShowsTheCostItemsFiguresAndPointsAtCalcAve) {
    std::vector<std::vector<uint8_t>> found;
    ASSERT_TRUE(FindRecordsLocked(3, 0, licence_, found));
    ASSERT_EQ(found.size(), 1u);
    bytes::store_f32(found[0].data(), 196, 200.0f);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 3, found[0].data()), 0);
    addCost(8, licence_, 1, 2.0f, 50.0f, 0);
    openBoth();
    SetDlgItemTextA(cost_, 1234, "before");
    SetDlgItemTextA(cost_, 1236, "before");
    SendMessageA(cost_, WM_COMMAND, 155, 0);
    EXPECT_EQ(CostPageText(cost_, 1237), CostAmountText(200.0f));
    EXPECT_EQ(CostPageText(cost_, 1234), "");
    EXPECT_EQ(CostPageText(cost_, 1236), "");
    EXPECT_EQ(CostPageText(cost_, 1235), CostAmountText(0.0f));
    EXPECT_EQ(CostPageText(cost_, 1239),
              "Process Cost: none yet; Calc.Ave. works it out from this process's simulated cases (the Total Cost waits for it).");
    char button[32] = {};
    GetDlgItemTextA(cost_, 150, button, sizeof button);
    EXPECT_STREQ(button, "Calc.Ave.") << "the button the line names";
}

// Where the page has no process cost to show, a line of its own says why; where it has one, the
// line is empty. It fits its place and lies over none of the figures.
TEST_F(ProcessCostPagesTest, APageWithoutProcessCostSaysWhy) {
    const std::string noReport =
        "Process Cost: none yet; Calc.Ave. works it out from this process's simulated cases (the Total Cost waits for it).";
    const std::string noRole = "Process Cost: 0, because no task has a role assigned (the task's staff page assigns one).";
    struct Case {
        const char* what;
        uint8_t kind;
        bool withRoleUsage;
        std::string reason;
    } cases[] = {{"standard process", 3, true, noReport},
                 {"generated case process with a role", 2, true, ""},
                 {"generated case process without roles", 2, false, noRole}};
    EnsureGuiForTests();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectDialogWorkingData().processHeader[240] = c.kind;
        openBoth();
        std::vector<CostRecordImage>& costs = ProcessPageRecordState().costs;
        if (!c.withRoleUsage)
            costs.erase(std::remove_if(costs.begin(), costs.end(), [](const CostRecordImage& r) { return r[26] != 0; }),
                        costs.end());
        SetDlgItemTextA(cost_, 1239, "stale");
        ShowWindow(host_, SW_SHOW);
        ShowWindow(cost_, SW_SHOW);
        ASSERT_TRUE(IsWindowVisible(GetDlgItem(cost_, 1239)));
        SendMessageA(cost_, 1177, 0, 0);
        EXPECT_EQ(CostPageText(cost_, 1239), c.reason);
        if (c.kind == 2) { EXPECT_EQ(CostPageText(cost_, 1234), CostAmountText(0.0f)); }
        EXPECT_THAT(DialogLayoutFaults(cost_), testing::IsEmpty());
        for (HWND page : pages_) {
            SendMessageA(page, 1176, 0, 0);
            DestroyWindow(page);
        }
        pages_.clear();
    }
}

TEST_F(ProcessCostPagesTest, PrimaryProcessOfAnotherProcedureIsRefusedWith739) {
    std::vector<uint8_t> detail(86, 0);
    bytes::store_i32(detail.data(), 0, 77);
    bytes::store_i32(detail.data(), 39, process_);
    ASSERT_EQ(addOrgRecord(80, detail), 0);
    openBoth();
    presenter_->clear();
    EXPECT_EQ(send(details_, 1174), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text.rfind("This process is already the primary process of the procedure", 0), 0u)
        << presenter_->boxes()[0].text;
}

TEST_F(ProcessCostPagesTest, TheProcessDialogBuildsBothPagesAndShowsTheCounts) {
    OrgValues().editingMode = 0;
    ObjectDialogWorkingData().setCode = 9;
    std::vector<std::string> templates;
    std::string tasks;
    presenter_->onDialog("SAMPLESpat", [&](HWND host) {
        templates = ObjectDialogPageTemplates();
        const std::vector<HWND> pages = ObjectDialogPages();
        for (size_t i = 0; i < pages.size() && i < templates.size(); ++i) {
            if (templates[i] == "TABPATDET") tasks = CostPageText(pages[i], 791);
        }
        SendMessageA(host, WM_COMMAND, 2, 0);
    });
    RunObjectDialogHost(0);
    EXPECT_NE(std::find(templates.begin(), templates.end(), "TABPATDET"), templates.end());
    EXPECT_NE(std::find(templates.begin(), templates.end(), "TABPATCOST"), templates.end());
    EXPECT_EQ(tasks, "0");
    EXPECT_TRUE(IsObjectPageRegistered("TABPATCOST"));
}

}  // namespace
