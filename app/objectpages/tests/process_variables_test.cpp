// The process variables tab: the checks of its rows and choices, and what saving makes of table 64.
#include "app/objectpages/process/process_variables_page.h"

#include "app/base/org_values.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/process_data_frame.h"
#include "app/objectpages/task/page_grid.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kChar = 931, kInt = 932, kFloat = 933, kEuro = 941;

class ProcessVariablesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createSmallOrganisation();
        process_ = newProcess("Variables");
        ASSERT_NE(process_, 0);
        ASSERT_EQ(SelectCurrentProcess(process_), 0);
        ResetObjectDialogHostForTest();
        OrgValues().editingMode = 0;
        addField(kChar, "NAME", 0);
        addField(kInt, "COUNT", 1);
        addField(kFloat, "AMOUNT", 2);
        std::vector<uint8_t> currency(200, 0);
        ASSERT_GE(currencyBytes(), 8);
        currency.resize(static_cast<size_t>(currencyBytes()));
        bytes::store_i32(currency.data(), 0, kEuro);
        std::memcpy(currency.data() + 4, "EUR", 3);
        ASSERT_EQ(addOrgRecord(5, currency), 0);
        ASSERT_EQ(ReadOpenProcessRecord(process_, ObjectDialogWorkingData().processRecord), 0);
        InitCommonControls();
        EnsurePageGridClass();
        RegisterProcessVariablesPage(GetModuleHandle(nullptr));
        host_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 500, 0, 0, 0, nullptr);
        ASSERT_EQ(AllocProcessValueBuffers(host_), 0);
        page_ = CreateDialogParamA(GetModuleHandle(nullptr), "TABPATFIELD", host_, ProcessVariablesDlgProc, 0);
        ASSERT_NE(page_, HWND{});
    }
    void TearDown() override {
        if (page_) {
            SendMessageA(page_, object_page_message::PageClosing, 0, 0);
            DestroyWindow(page_);
        }
        if (host_) DestroyWindow(host_);
        ResetObjectDialogHostForTest();
        OrganisationFixture::TearDown();
    }
    static int currencyBytes() { return 69; }
    void addField(int32_t key, const std::string& name, uint8_t type) {
        std::vector<uint8_t> field(348, 0);
        bytes::store_i32(field.data(), 0, key);
        std::memset(field.data() + 4, ' ', 36);
        std::memcpy(field.data() + 4, name.data(), name.size());
        field[40] = type;
        if (type == 0) bytes::store_i32(field.data(), 122, 20);
        ASSERT_EQ(addOrgRecord(58, field), 0);
    }
    void setRows(const std::vector<ProcessValueRow>& rows) {
        for (int32_t i = 0; i < 200; ++i) SetProcessValueRow(i, {});
        for (size_t i = 0; i < rows.size(); ++i) SetProcessValueRow(static_cast<int32_t>(i), rows[i]);
    }
    int send(UINT message) {
        int refused = 0;
        SendMessageA(page_, message, 1, reinterpret_cast<LPARAM>(&refused));
        return refused;
    }
    static std::vector<std::vector<uint8_t>> values() {
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(64, 0, out);
        return out;
    }
    int32_t process_ = 0;
    HWND host_ = 0, page_ = 0;
};

TEST_F(ProcessVariablesTest, RowsAreCheckedInOrder) {
    struct Case {
        const char* what;
        std::vector<ProcessValueRow> rows;
        const char* message;  // "" when accepted
    } const cases[] = {
        {"a currency on a Char field", {{kChar, "abc", kEuro}}, "603"},
        {"a currency on an Int field", {{kInt, "5", kEuro}}, "603"},
        {"a currency on a Float field", {{kFloat, "2.5", kEuro}, {kInt, "5", 0}}, ""},
        {"a data field twice", {{kInt, "5", 0}, {kChar, "x", 0}, {kInt, "6", 0}}, "60"},
        {"a filled row after an empty one", {{kInt, "5", 0}, {0, "", 0}, {kChar, "x", 0}}, "117"},
        {"no rows", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRows(c.rows);
        presenter_->clear();
        const int refused = send(object_page_message::PageValidate);
        EXPECT_EQ(refused, c.message[0] != '\0' ? 1 : 0);
        if (c.message[0] != '\0') {
            ASSERT_EQ(presenter_->boxes().size(), 1u);
        } else {
            EXPECT_TRUE(presenter_->boxes().empty());
        }
    }
}

TEST_F(ProcessVariablesTest, SavingKeepsKnownRecordsAddsNewOnesAndDeletesTheRestWithAChangeEntry) {
    std::vector<uint8_t> stored(56, 0);
    bytes::store_i32(stored.data(), 0, 7);
    bytes::store_i32(stored.data(), 4, kFloat);
    std::memcpy(stored.data() + 8, "1.5", 3);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 64, stored.data()), 0);
    bytes::store_i32(stored.data(), 0, 8);
    bytes::store_i32(stored.data(), 4, kChar);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 64, stored.data()), 0);

    setRows({{kInt, "12", 0}, {kFloat, "2.25", kEuro}});
    ProcessBlockOf(CurrentProcessId())->changes.entries.clear();
    ASSERT_EQ(send(object_page_message::PageValidate), 0);
    ASSERT_EQ(send(object_page_message::PageSave), 0);
    auto now = values();
    ASSERT_EQ(now.size(), 2u);
    // The Float field keeps its key 7 with the new value and currency; the Int field is new.
    EXPECT_EQ(bytes::load_i32(now[0].data(), 0), 7);
    EXPECT_EQ(bytes::load_i32(now[0].data(), 4), kFloat);
    EXPECT_STREQ(reinterpret_cast<const char*>(now[0].data() + 8), "2.25");
    EXPECT_EQ(bytes::load_i32(now[0].data(), 44), kEuro);
    EXPECT_EQ(bytes::load_i32(now[1].data(), 0), 9);
    EXPECT_EQ(bytes::load_i32(now[1].data(), 4), kInt);
    EXPECT_STREQ(reinterpret_cast<const char*>(now[1].data() + 8), "12");
    EXPECT_EQ(ProcessBlockOf(CurrentProcessId())->changes.entries, (std::vector<int32_t>{21, kChar}));

    // Every row removed: every record goes, each with its change entry.
    setRows({});
    ProcessBlockOf(CurrentProcessId())->changes.entries.clear();
    ASSERT_EQ(send(object_page_message::PageSave), 0);
    EXPECT_TRUE(values().empty());
    EXPECT_EQ(ProcessBlockOf(CurrentProcessId())->changes.entries, (std::vector<int32_t>{21, kFloat, 21, kInt}));
}

TEST_F(ProcessVariablesTest, ExportTypeAndApplicationGoIntoTheProcessRecordCopy) {
    uint8_t* record = ObjectDialogWorkingData().processRecord;
    bytes::store_i32(record, 580, 55);
    setRows({});
    for (int button : {1031, 1032, 1033}) CheckDlgButton(page_, button, BST_UNCHECKED);
    CheckDlgButton(page_, 1032, BST_CHECKED);
    SendMessageA(page_, WM_COMMAND, MAKEWPARAM(1032, BN_CLICKED), 0);
    ShowWindow(page_, SW_SHOW);
    ASSERT_EQ(send(object_page_message::PageValidate), 0);
    EXPECT_EQ(record[628], 1);
    EXPECT_EQ(bytes::load_i32(record, 580), 0);  // "Block" has no application
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, 239)));
}

// ---- The process data dialog's page over its creator's value block ----

class ProcessValuePageTest : public ProcessVariablesTest {
protected:
    void TearDown() override {
        ProcessVariablesTest::TearDown();
        if (block_) GlobalFree(block_);
    }
    // Closes the Fields tab and makes "TABPATVAL" with a handed-in block of `bytes`.
    HWND openValuePage(SIZE_T bytes) {
        SendMessageA(page_, object_page_message::PageClosing, 0, 0);
        DestroyWindow(page_);
        block_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        EXPECT_EQ(AllocProcessValueBuffers(host_, block_), 0);
        page_ = CreateDialogParamA(GetModuleHandle(nullptr), "TABPATVAL", host_, ProcessVariablesDlgProc, 0);
        EXPECT_NE(page_, HWND{});
        return page_;
    }
    static void addValue(int32_t key, int32_t field, const char* value) {
        std::vector<uint8_t> record(56, 0);
        bytes::store_i32(record.data(), 0, key);
        bytes::store_i32(record.data(), 4, field);
        std::strncpy(reinterpret_cast<char*>(record.data() + 8), value, 35);
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 64, record.data()), 0);
    }
    std::string cell(int32_t row, int32_t column) const {
        const PageGrid* g = FindPageGrid(GetDlgItem(page_, 9002));
        return g ? g->text(row, column) : "?";
    }
    HGLOBAL block_ = 0;
};

TEST_F(ProcessValuePageTest, SmallerPageFillsAndSavesTheCreatorsBlock) {
    addValue(3, kFloat, "2.5");
    addValue(5, kInt, "12");
    openValuePage(11200);
    // Name, grid and its buttons; none of the Fields tab's choices.
    for (int id : {240, 9002, 142, 10301, 630, 407, 2}) EXPECT_NE(GetDlgItem(page_, id), HWND{}) << id;
    for (int id : {1031, 1033, 239, 737, 738}) EXPECT_EQ(GetDlgItem(page_, id), HWND{}) << id;
    char name[64] = {};
    GetDlgItemTextA(page_, 240, name, sizeof name);
    EXPECT_STREQ(name, "Variables");
    // The block holds the records in key order, the rows show them.
    ASSERT_EQ(ProcessValueBlockCount(), 2);
    {
        const auto* b = static_cast<const uint8_t*>(GlobalLock(block_));
        EXPECT_EQ(bytes::load_i32(b, 0), 3);
        EXPECT_EQ(bytes::load_i32(b, 4), kFloat);
        EXPECT_STREQ(reinterpret_cast<const char*>(b + 8), "2.5");
        EXPECT_EQ(bytes::load_i32(b, 56), 5);
        EXPECT_EQ(bytes::load_i32(b, 112), 0);
        GlobalUnlock(block_);
    }
    EXPECT_EQ(cell(0, 0), "AMOUNT");
    EXPECT_EQ(cell(0, 2), "2.5");
    EXPECT_EQ(cell(1, 0), "COUNT");
    EXPECT_EQ(cell(1, 2), "12");

    setRows({{kInt, "13", 0}, {kChar, "abc", 0}});
    ASSERT_EQ(send(object_page_message::PageValidate), 0);
    ASSERT_EQ(send(object_page_message::PageSave), 0);
    // The block holds one entry per row, key 0; table 64 the rows.
    ASSERT_EQ(ProcessValueBlockCount(), 2);
    {
        const auto* b = static_cast<const uint8_t*>(GlobalLock(block_));
        EXPECT_EQ(bytes::load_i32(b, 0), 0);
        EXPECT_EQ(bytes::load_i32(b, 4), kInt);
        EXPECT_STREQ(reinterpret_cast<const char*>(b + 8), "13");
        EXPECT_EQ(bytes::load_i32(b, 60), kChar);
        GlobalUnlock(block_);
    }
    const auto now = values();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(bytes::load_i32(now[0].data(), 0), 5);
    EXPECT_STREQ(reinterpret_cast<const char*>(now[0].data() + 8), "13");
    EXPECT_EQ(bytes::load_i32(now[1].data(), 4), kChar);
}

TEST_F(ProcessValuePageTest, RecordsBeyondTheTwoHundredShownSurviveASave) {
    // 205 data fields with a value each: the grid shows the first 200 by key.
    for (int32_t i = 0; i < 205; ++i) {
        addField(2000 + i, "F" + std::to_string(i), 1);
        addValue(i + 1, 2000 + i, std::to_string(i).c_str());
    }
    // The second round over the page's own block: a block too small is not taken.
    for (const int32_t round : {0, 1}) {
        SCOPED_TRACE(round);
        if (block_) GlobalFree(block_);
        block_ = 0;
        openValuePage(round == 0 ? 11200 : 100);
        ASSERT_EQ(ProcessValueBlockCount(), 200);
        EXPECT_EQ(cell(199, 2), std::to_string(199 + round));
        // The first row removed: its record goes; the ones not shown stay.
        for (int32_t row = 0; row < 199; ++row) {
            const int32_t number = row + round + 1;
            SetProcessValueRow(row, {2000 + number, std::to_string(number).c_str(), 0});
        }
        SetProcessValueRow(199, {});
        ASSERT_EQ(send(object_page_message::PageSave), 0);
        const auto now = values();
        ASSERT_EQ(now.size(), static_cast<size_t>(204 - round));
        EXPECT_EQ(bytes::load_i32(now.front().data(), 4), 2001 + round);
        EXPECT_EQ(bytes::load_i32(now.back().data(), 4), 2204);
    }
}

TEST_F(ProcessValuePageTest, PaintingFramesTheProcessName) {
    EnsureGuiForTests();
    openValuePage(11200);
    ShowWindow(host_, SW_SHOW);
    ShowWindow(page_, SW_SHOW);
    RECT name{};
    GetWindowRect(GetDlgItem(page_, 240), &name);
    POINT corner{name.left, name.top}, end{name.right, name.bottom};
    ScreenToClient(page_, &corner);
    ScreenToClient(page_, &end);
    const RenderedImage image = RenderWindowToImage(page_);
    ASSERT_FALSE(image.empty());
    const COLORREF grey = RGB(128, 128, 128);
    // Grey bevel lines left of and above the name.
    EXPECT_GE(image.count(RECT{corner.x - 1, corner.y - 1, corner.x, end.y}, grey), end.y - corner.y);
    EXPECT_GE(image.count(RECT{corner.x - 1, corner.y - 1, end.x, corner.y}, grey), end.x - corner.x);
}

// ---- The process data dialog: the frame over the value page ----

// The fixture's Fields tab stays open under the frame, as when the process dialog's button opens it.
class ProcessDataFrameTest : public ProcessVariablesTest {
protected:
    static std::vector<std::string> tabCaptions(HWND tab) {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[40] = {};
            TCITEMA item;
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            out.push_back(text);
        }
        return out;
    }
    // The page of the frame: the one child dialog that holds the value grid.
    static HWND valuePage(HWND frame) {
        for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgItem(child, 9002)) return child;
        return 0;
    }
    static void chooseTab(HWND frame, int index) {
        HWND tab = GetDlgItem(frame, 109);
        NMHDR header{tab, 109, static_cast<UINT>(TCN_SELCHANGING)};
        SendMessageA(frame, WM_NOTIFY, 109, reinterpret_cast<LPARAM>(&header));
        SendMessageA(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
        header.code = static_cast<UINT>(TCN_SELCHANGE);
        SendMessageA(frame, WM_NOTIFY, 109, reinterpret_cast<LPARAM>(&header));
    }
    static void addValue(int32_t key, int32_t field, const char* value) {
        std::vector<uint8_t> record(56, 0);
        bytes::store_i32(record.data(), 0, key);
        bytes::store_i32(record.data(), 4, field);
        std::strncpy(reinterpret_cast<char*>(record.data() + 8), value, 35);
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 64, record.data()), 0);
    }
};

TEST_F(ProcessDataFrameTest, TabsShowTheValuePageUnderTheFourthAndAcceleratorsReachIt) {
    addValue(3, kFloat, "2.5");
    std::vector<std::string> captions;
    int selected = -1, chosenAfterTabOne = -1;
    bool pageShown = false, openAfterRefusal = false;
    std::string name;
    presenter_->onDialog("SAMPLESpat", [&](HWND frame) {
        HWND tab = GetDlgItem(frame, 109);
        captions = tabCaptions(tab);
        selected = static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
        HWND page = valuePage(frame);
        ASSERT_NE(page, HWND{});
        pageShown = IsWindowVisible(page) != 0;
        char text[64] = {};
        GetDlgItemTextA(page, 240, text, sizeof text);
        name = text;
        // A tab without a page cannot be chosen.
        chooseTab(frame, 1);
        chosenAfterTabOne = static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
        // A refused validation (a data field twice) keeps the frame open and stores nothing.
        SetProcessValueRow(0, {kInt, "5", 0});
        SetProcessValueRow(1, {kInt, "6", 0});
        SendMessageA(frame, WM_COMMAND, 80, 0);  // "&O" stands for the page's OK
        openAfterRefusal = IsWindow(frame) && presenter_->boxes().size() == 1;
        SetProcessValueRow(1, {kFloat, "7.5", 0});
        SendMessageA(frame, WM_COMMAND, 80, 0);
    });
    OpenProcessDataDialog(0);
    EXPECT_EQ(captions, (std::vector<std::string>{"General", "Tab 1", "Tab 2", "Tab 3", "Tab 4"}));
    EXPECT_EQ(selected, 3);
    EXPECT_TRUE(pageShown);
    EXPECT_EQ(name, "Variables");
    EXPECT_EQ(chosenAfterTabOne, 3);
    EXPECT_TRUE(openAfterRefusal);
    ASSERT_EQ(presenter_->boxes().size(), 1u);  // message 60 once, for the refusal
    const auto now = values();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(bytes::load_i32(now[0].data(), 4), kFloat);
    EXPECT_STREQ(reinterpret_cast<const char*>(now[0].data() + 8), "7.5");
    EXPECT_EQ(bytes::load_i32(now[1].data(), 4), kInt);
}

TEST_F(ProcessDataFrameTest, CancelStoresNothingAndLeavesTheFieldsTabBelowAsItWas) {
    addValue(3, kFloat, "2.5");
    // The Fields tab below holds an edited row and an edited process record copy.
    setRows({{kChar, "kept", 0}});
    uint8_t* record = ObjectDialogWorkingData().processRecord;
    for (const bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "ended from outside" : "Cancel");
        bytes::store_i32(record, 580, 4711);
        presenter_->onDialog("SAMPLESpat", [&](HWND frame) {
            SetProcessValueRow(0, {kInt, "9", 0});
            if (ended) EndDialog(frame, IDCANCEL);
            else SendMessageA(frame, WM_COMMAND, 81, 0);  // "&C" stands for the page's Cancel
        });
        OpenProcessDataDialog(0);
        EXPECT_TRUE(presenter_->boxes().empty());
        const auto now = values();
        ASSERT_EQ(now.size(), 1u);
        EXPECT_STREQ(reinterpret_cast<const char*>(now[0].data() + 8), "2.5");
        EXPECT_EQ(bytes::load_i32(record, 580), 4711);
        // The Fields tab saves its own row, not the frame's.
        ASSERT_EQ(send(object_page_message::PageValidate), 0);
        const PageGrid* grid = FindPageGrid(GetDlgItem(page_, 9002));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->text(0, 2), "kept");
    }
}

TEST_F(ProcessDataFrameTest, WithoutAnOpenProcessTheFrameHasNoPageAndCancelCloses) {
    const int32_t current = ProcessSlots().currentId;
    ProcessSlots().currentId = 0;
    HWND page = HWND{1};
    presenter_->onDialog("SAMPLESpat", [&](HWND frame) {
        page = valuePage(frame);
        SendMessageA(frame, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(OpenProcessDataDialog(0), 0);
    ProcessSlots().currentId = current;
    EXPECT_EQ(page, HWND{});
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"SAMPLESpat"}));
    EXPECT_TRUE(presenter_->boxes().empty());
}

}  // namespace
