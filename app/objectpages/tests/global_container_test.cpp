// The index rules of the global container tab: field count and size limits, automatic and typed
// names, repeated names and fields.
#include "app/objectpages/process/global_container_page.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/task/page_grid.h"
#include "app/objectpages/text_records.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

ContainerIndexField FieldOfType(int32_t key, uint8_t type) {
    ContainerIndexField f;
    f.dataField = key;
    f.name = "F" + std::to_string(100 + key);
    f.type = type;
    return f;
}

const char* const kSixteen = "Can't add more fields\n An index can't contain more than 16 fields";
const char* const kBytes = "Can't add more fields\n An index can't contain fields size more than 1022 byte";

TEST(GlobalContainerIndexTest, FieldCountAndSizeLimits) {
    struct Case {
        const char* what;
        std::vector<uint8_t> accepted;  // field types added in order, each accepted
        uint8_t next;                   // then this one
        const char* refusal;            // "" when accepted too
    } const cases[] = {
        {"16 Int then a 17th", std::vector<uint8_t>(16, 1), 1, kSixteen},
        {"16 Cost then a Struct", std::vector<uint8_t>(16, 10), 4, kSixteen},
        {"3 Char (774) then a 4th (1032)", {0, 0, 0}, 0, kBytes},
        {"3 Char and 12 Int then a 13th Int (826, 16 fields)", {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, ""},
        {"3 Char and 3 Int (786) then a Date (1044)", {0, 0, 0, 1, 1, 2}, 9, kBytes},
        {"3 Char then Float, Long, Cost, Struct, unknown", {0, 0, 0, 2, 7, 10, 4}, 11, ""},
        {"3 Char and 60 bytes more reach 1020", {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 8, kBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContainerIndex index;
        int32_t key = 1;
        for (uint8_t type : c.accepted) ASSERT_EQ(AddContainerIndexField(index, FieldOfType(key++, type)), "");
        EXPECT_EQ(AddContainerIndexField(index, FieldOfType(key, c.next)), c.refusal);
        EXPECT_EQ(index.fields.size(), c.accepted.size() + (c.refusal[0] == '\0' ? 1u : 0u));
    }
}

TEST(GlobalContainerIndexTest, FieldSizesByType) {
    const int32_t sizes[] = {258, 4, 4, 258, 0, 258, 258, 4, 258, 258, 4, 0, 0};
    for (int type = 0; type < 13; ++type) EXPECT_EQ(ContainerFieldSize(static_cast<uint8_t>(type)), sizes[type]) << type;
}

TEST(GlobalContainerIndexTest, FieldsAreSortedByNameAndNotRepeated) {
    ContainerIndex index;
    ContainerIndexField b = FieldOfType(2, 1), a = FieldOfType(1, 1), none = FieldOfType(0, 1);
    b.name = "BETA";
    a.name = "ALPHA";
    ASSERT_EQ(AddContainerIndexField(index, b), "");
    ASSERT_EQ(AddContainerIndexField(index, a), "");
    EXPECT_EQ(index.fields[0].name, "ALPHA");
    EXPECT_EQ(index.fields[1].name, "BETA");
    EXPECT_EQ(AddContainerIndexField(index, b), "Name repeated:\n add is canceled");
    EXPECT_EQ(AddContainerIndexField(index, none), "You must select field to add to index");
    EXPECT_EQ(index.fields.size(), 2u);
}

TEST(GlobalContainerIndexTest, IndexNamesAutomaticTypedAndRepeated) {
    ContainerIndexList list;
    struct Step {
        const char* typed;
        const char* stored;  // "" when refused
        const char* shown;   // what the name edit shows afterwards
    } const steps[] = {
        {"", "0                 ", ""},
        {"   ", "1                 ", ""},
        {" orders ", "GC_ORDERS         ", ""},
        {"Orders", "", "ORDERS"},
        {"", "2                 ", ""},
        {"abcdefghijklmnopqr", "GC_ABCDEFGHIJKLMNO", ""},
    };
    size_t added = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        std::string shown = "unchanged";
        const std::string answer = AddContainerIndex(list, s.typed, &shown);
        if (s.stored[0] == '\0') {
            EXPECT_EQ(answer, "Name repeated:\n add is canceled");
        } else {
            EXPECT_EQ(answer, "");
            ++added;
            ASSERT_EQ(list.indexes.size(), added);
            EXPECT_EQ(list.indexes.back().name, s.stored);
        }
        EXPECT_EQ(shown, s.shown);
    }
    // Ids are page-local and distinct.
    EXPECT_NE(list.indexes[0].id, list.indexes[1].id);
}

TEST(GlobalContainerIndexTest, StoredNumbersRaiseTheAutomaticNumber) {
    ContainerIndexList list;
    for (const char* stored : {"3                 ", "GC_12             ", "1                 ", "X7"})
        NoteStoredContainerIndexName(list, stored);
    std::string shown;
    ASSERT_EQ(AddContainerIndex(list, "", &shown), "");
    EXPECT_EQ(list.indexes.back().name, "4                 ");
    // A stored automatic name is taken: the repeated number is refused.
    ContainerIndexList other;
    ASSERT_EQ(AddContainerIndex(other, "", &shown), "");
    other.nextNumber = 0;
    EXPECT_EQ(AddContainerIndex(other, "", &shown), "Name repeated:\n add is canceled");
}

// ---- The tab over a process whose structure has 17 Int and 4 Char members ----

constexpr int32_t kStructureKey = 500;

// The initial values grid driven through its window.
struct ContainerGridHand {
    HWND grid = 0;
    const PageGrid* g() const { return FindPageGrid(grid); }
    int32_t def(size_t offset) const { return bytes::load_i32(g()->definition, offset); }
    std::string text(int32_t r, int32_t c) const { return g()->text(r, c); }
    int32_t rows() const {
        int32_t n = 0;
        while (n < 200 && !text(n, 1).empty()) ++n;
        return n;
    }
    void click(int32_t r, int32_t c) const {
        const int x = bytes::load_i32(g()->columns, c * 81 + 4) + 3;
        const int y = def(8) + (r - def(32)) * def(12) + 3;
        SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // Makes the cell current, moving down the names' column and scrolling as the arrow does.
    void select(int32_t r, int32_t c) const {
        click(0, 1);
        SendMessageA(grid, WM_VSCROLL, SB_TOP, 0);
        while (def(44) < r) SendMessageA(grid, WM_VSCROLL, SB_LINEDOWN, 0);
        if (c != 1) click(r, c);
    }
    bool type(int32_t r, int32_t c, const char* typed) const {
        select(r, c);
        SetWindowTextA(static_cast<HWND>(def(56)), typed);
        return SendMessageA(grid, 1124, 0, 0) == 0;
    }
};

class GlobalContainerPageTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createSmallOrganisation();
        const int32_t process = newProcess("Container");
        ASSERT_NE(process, 0);
        ASSERT_EQ(SelectCurrentProcess(process), 0);
        ResetObjectDialogHostForTest();
        addField(kStructureKey, "ORDER", 4);
        for (int32_t i = 1; i <= 21; ++i) {
            addField(i, (i <= 17 ? "INT" : "CHAR") + std::to_string(100 + i), i <= 17 ? 1 : 0);
            std::vector<uint8_t> member(222, 0);
            bytes::store_i32(member.data(), 0, i);
            bytes::store_i32(member.data(), 4, kStructureKey);
            bytes::store_i32(member.data(), 8, i);
            bytes::store_i32(member.data(), 12, i);
            ASSERT_EQ(addOrgRecord(59, member), 0);
        }
        uint8_t* record = ObjectDialogWorkingData().processRecord;
        ASSERT_EQ(ReadOpenProcessRecord(process, record), 0);
        bytes::store_i32(record, 652, kStructureKey);
        record[656] = 1;
        // A date member after the structure's first 21.
        addField(22, "DUE", 9);
        std::vector<uint8_t> member(222, 0);
        bytes::store_i32(member.data(), 0, 22);
        bytes::store_i32(member.data(), 4, kStructureKey);
        bytes::store_i32(member.data(), 8, 22);
        bytes::store_i32(member.data(), 12, 22);
        ASSERT_EQ(addOrgRecord(59, member), 0);
        InitCommonControls();
        EnsurePageGridClass();
        RegisterGlobalContainerPage(GetModuleHandle(nullptr));
        host_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 500, 0, 0, 0, nullptr);
        page_ = CreateDialogParamA(GetModuleHandle(nullptr), "TABPATGC", host_, GlobalContainerDlgProc, 0);
        ASSERT_NE(page_, HWND{});
    }
    // Closes the page and makes it again from what is stored.
    void reopen() {
        SendMessageA(page_, object_page_message::PageClosing, 0, 0);
        DestroyWindow(page_);
        ASSERT_EQ(ReadOpenProcessRecord(CurrentProcessId(), ObjectDialogWorkingData().processRecord), 0);
        bytes::store_i32(ObjectDialogWorkingData().processRecord, 652, kStructureKey);
        ASSERT_EQ(PrepareGlobalContainerGrid(host_), 0);
        page_ = CreateDialogParamA(GetModuleHandle(nullptr), "TABPATGC", host_, GlobalContainerDlgProc, 0);
        ASSERT_NE(page_, HWND{});
    }
    // An initial value record of table 97 (80 bytes) with its text record.
    static void addValue(int32_t key, int32_t row, int32_t field, uint8_t side, const char* value) {
        std::vector<uint8_t> record(80, 0);
        bytes::store_i32(record.data(), 0, key);
        bytes::store_i32(record.data(), 4, row);
        bytes::store_i32(record.data(), 12, field);
        record[16] = 1;
        record[57] = side;
        const int32_t text = StoreTextRecord(value, 0);
        ASSERT_NE(text, 0);
        bytes::store_i32(record.data(), 58, text);
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 97, record.data()), 0);
    }
    ContainerGridHand grid() const { return ContainerGridHand{GetDlgItem(page_, 9003)}; }
    void TearDown() override {
        if (page_) {
            SendMessageA(page_, object_page_message::PageClosing, 0, 0);
            DestroyWindow(page_);
        }
        if (host_) DestroyWindow(host_);
        ResetObjectDialogHostForTest();
        OrganisationFixture::TearDown();
    }
    void addField(int32_t key, const std::string& name, uint8_t type) {
        std::vector<uint8_t> field(348, 0);
        bytes::store_i32(field.data(), 0, key);
        std::memset(field.data() + 4, ' ', 36);
        std::memcpy(field.data() + 4, name.data(), name.size());
        field[40] = type;
        if (type == 0) bytes::store_i32(field.data(), 122, 20);
        ASSERT_EQ(addOrgRecord(58, field), 0);
    }
    void addIndex(const std::string& name) {
        SetDlgItemTextA(page_, 1009, name.c_str());
        SendMessageA(page_, WM_COMMAND, MAKEWPARAM(10304, BN_CLICKED), 0);
    }
    int validate() {
        int refused = 0;
        SendMessageA(page_, object_page_message::PageValidate, 0, reinterpret_cast<LPARAM>(&refused));
        return refused;
    }
    int save() {
        int refused = 0;
        SendMessageA(page_, object_page_message::PageSave, 1, reinterpret_cast<LPARAM>(&refused));
        return refused;
    }
    HWND host_ = 0, page_ = 0;
};

std::vector<std::vector<uint8_t>> RecordsOf(int32_t table) {
    std::vector<std::vector<uint8_t>> out;
    CopyRecordsInIndexOrder(table, 0, out);
    return out;
}

TEST_F(GlobalContainerPageTest, IndexesTakeSixteenIntsOrThreeCharsAndAreStoredWithTheTableName) {
    addIndex("");
    addIndex(" ");
    addIndex("by customer");
    ContainerIndexList& list = GlobalContainerIndexes();
    ASSERT_EQ(list.indexes.size(), 3u);
    EXPECT_EQ(list.indexes[0].name, "0                 ");
    EXPECT_EQ(list.indexes[1].name, "1                 ");
    EXPECT_EQ(list.indexes[2].name, "GC_BY CUSTOMER    ");
    // The new index is the selected one: the members go into "GC_BY CUSTOMER".
    for (int32_t key = 1; key <= 16; ++key) EXPECT_EQ(AddMemberToSelectedContainerIndex(page_, key), "") << key;
    EXPECT_EQ(AddMemberToSelectedContainerIndex(page_, 17),
              "Can't add more fields\n An index can't contain more than 16 fields");
    addIndex("chars");
    for (int32_t key = 18; key <= 20; ++key) EXPECT_EQ(AddMemberToSelectedContainerIndex(page_, key), "") << key;
    EXPECT_EQ(AddMemberToSelectedContainerIndex(page_, 21),
              "Can't add more fields\n An index can't contain fields size more than 1022 byte");
    EXPECT_EQ(AddMemberToSelectedContainerIndex(page_, 0), "You must select field to add to index");
    EXPECT_EQ(list.indexes[2].fields.size(), 16u);
    EXPECT_EQ(list.indexes[3].fields.size(), 3u);

    SetDlgItemTextA(page_, 1008, "orders");
    ASSERT_EQ(validate(), 0);
    const uint8_t* record = ObjectDialogWorkingData().processRecord;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 657)), "GC_ORDERS                     ");
    EXPECT_EQ(record[656], 1);
    EXPECT_EQ(bytes::load_i32(record, 652), kStructureKey);
    ASSERT_EQ(save(), 0);
    const auto indexes = RecordsOf(109);
    ASSERT_EQ(indexes.size(), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(indexes[3].data() + 8), 18), "GC_CHARS          ");
    EXPECT_EQ(bytes::load_i32(indexes[3].data(), 4), kStructureKey);
    EXPECT_EQ(bytes::load_i32(indexes[3].data(), 28), CurrentProcessId());
    const auto fields = RecordsOf(110);
    ASSERT_EQ(fields.size(), 19u);
    // The last index's fields: positions 0 to 2, data fields 18 to 20.
    for (int i = 0; i < 3; ++i) {
        const uint8_t* f = fields[16 + i].data();
        EXPECT_EQ(bytes::load_i32(f, 4), bytes::load_i32(indexes[3].data(), 0));
        EXPECT_EQ(bytes::load_i32(f, 8), i);
        EXPECT_EQ(bytes::load_i32(f, 12), 18 + i);
    }

    // "No Queries": saving deletes every index of this process; another process's stays.
    std::vector<uint8_t> foreign(50, 0);
    bytes::store_i32(foreign.data(), 0, 77);
    std::memcpy(foreign.data() + 8, "GC_OTHER          ", 18);
    bytes::store_i32(foreign.data(), 28, CurrentProcessId() + 1);
    {
        const RepoTableLock lock(109, 0);
        ASSERT_EQ(WriteRepoRecordLocked(1, 109, foreign.data()), 0);
        ASSERT_EQ(WriteRepoTableBack(109), 0);
    }
    CheckDlgButton(page_, 1038, BST_CHECKED);
    presenter_->answer(IDOK);
    SendMessageA(page_, WM_COMMAND, MAKEWPARAM(1038, BN_CLICKED), 0);
    ASSERT_EQ(validate(), 0);
    EXPECT_EQ(record[656], 0);
    EXPECT_EQ(record[657], 0);
    ASSERT_EQ(save(), 0);
    ASSERT_EQ(RecordsOf(109).size(), 1u);
    EXPECT_EQ(bytes::load_i32(RecordsOf(109)[0].data(), 0), 77);
    EXPECT_TRUE(RecordsOf(110).empty());
}

TEST_F(GlobalContainerPageTest, TableNameMustBePlainAndUnusedByAnotherProcess) {
    // Another process's record already names "GC_TAKEN".
    std::vector<uint8_t> other(734, 0);
    const int32_t otherId = newProcess("Other");
    ASSERT_EQ(ReadOpenProcessRecord(otherId, other.data()), 0);
    std::string taken = "GC_TAKEN";
    taken.append(30 - taken.size(), ' ');
    std::memcpy(other.data() + 657, taken.data(), taken.size());
    ASSERT_EQ(WriteOpenProcessRecord(otherId, other.data()), 0);
    SetDlgItemTextA(page_, 1008, "taken ");
    presenter_->clear();
    EXPECT_EQ(validate(), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("used by another process"), std::string::npos);
    SetDlgItemTextA(page_, 1008, "caf\xe9");
    presenter_->clear();
    EXPECT_EQ(validate(), 1);
    EXPECT_EQ(presenter_->boxes().size(), 1u);  // the check's own box, no catalogue message
    SetDlgItemTextA(page_, 1008, "   ");
    EXPECT_EQ(validate(), 0);
    EXPECT_EQ(ObjectDialogWorkingData().processRecord[657], 0);
}

// ---- The initial values grid ----

TEST_F(GlobalContainerPageTest, InitialValuesLoadMarkBadRowsAndSurviveASave) {
    // Stored: values of two members and of a field that is no member; an input-side row of the
    // structures page that the container leaves alone.
    addField(600, "GONE", 1);
    addValue(1, 1, 50, 0, "input side");
    addValue(2, 4, 1, 2, "42");
    addValue(3, 5, 18, 2, "abc");
    addValue(4, 6, 600, 2, "17");
    reopen();
    const ContainerGridHand g = grid();
    ASSERT_NE(g.g(), nullptr);
    // 22 members in position order, then the bad row.
    ASSERT_EQ(g.rows(), 23);
    struct Cell {
        int32_t row;
        const char* mark;
        const char* name;
        const char* value;
    } const cells[] = {
        {0, "", "INT101", "42"}, {1, "", "INT102", ""}, {17, "", "CHAR118", "abc"}, {21, "", "DUE", ""}, {22, "x", "GONE", "17"},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(g.text(c.row, 0), c.mark);
        EXPECT_EQ(g.text(c.row, 1), c.name);
        EXPECT_EQ(g.text(c.row, 2), c.value);
    }
    // A bad row refuses the page with 1189 until it is deleted.
    presenter_->clear();
    EXPECT_EQ(validate(), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "A marked entry names a field that does not fit here. Please correct or delete it.");

    // A good row may not be deleted; the bad one may.
    g.select(0, 2);
    presenter_->clear();
    SendMessageA(page_, WM_COMMAND, MAKEWPARAM(142, BN_CLICKED), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Deletion only permitted for bad rows");
    EXPECT_EQ(g.rows(), 23);
    EXPECT_EQ(g.text(0, 2), "42");
    g.select(22, 1);
    ASSERT_EQ(g.def(44), 22);
    presenter_->clear();
    SendMessageA(page_, WM_COMMAND, MAKEWPARAM(142, BN_CLICKED), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(g.rows(), 22);
    EXPECT_EQ(g.text(21, 1), "DUE");

    // Typed values are checked against the field's type with 59; an empty one is no value.
    struct Typed {
        int32_t row;
        const char* typed;
        bool accepted;
        const char* shown;
    } const typed[] = {
        {1, "abc", false, ""}, {1, "7", true, "7"}, {18, "hello", true, "hello"}, {0, "", true, ""}, {0, "1.5", false, ""},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.typed);
        presenter_->clear();
        EXPECT_EQ(g.type(t.row, 2, t.typed), t.accepted);
        if (!t.accepted) {
            ASSERT_EQ(presenter_->boxes().size(), 1u);
            EXPECT_EQ(presenter_->boxes()[0].text, "The initial value does not fit the type of the field. Please correct it.");
            SetWindowTextA(static_cast<HWND>(g.def(56)), "");  // the user clears the refused text
            EXPECT_TRUE(g.type(t.row, 2, ""));
        }
        EXPECT_EQ(g.text(t.row, 2), t.shown);
    }
    EXPECT_TRUE(g.type(0, 2, "42"));

    ASSERT_EQ(validate(), 0);
    ASSERT_EQ(save(), 0);
    // The input-side record stays; the container's are one per row with a value, numbered after it.
    const auto stored = RecordsOf(97);
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 0), 1);
    EXPECT_EQ(stored[0][57], 0);
    struct Stored {
        int32_t field;
        int32_t row;
        const char* value;
    } const expected[] = {{1, 2, "42"}, {2, 3, "7"}, {18, 19, "abc"}, {19, 20, "hello"}};
    const int32_t firstKey = bytes::load_i32(stored[1].data(), 0);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].field);
        const uint8_t* r = stored[i + 1].data();
        EXPECT_EQ(bytes::load_i32(r, 0), firstKey + expected[i].row - 2);
        EXPECT_EQ(bytes::load_i32(r, 4), expected[i].row);
        EXPECT_EQ(bytes::load_i32(r, 8), 0);
        EXPECT_EQ(bytes::load_i32(r, 12), expected[i].field);
        EXPECT_EQ(r[16], 1);
        EXPECT_EQ(r[57], 2);
        std::string text;
        ASSERT_EQ(ReadTextRecord(bytes::load_i32(r, 58), text), 0);
        EXPECT_EQ(text, expected[i].value);
    }
    // The replaced records' texts went with them.
    EXPECT_EQ(RecordsOf(108).size(), 5u);

    // Reopened, the page shows what was saved.
    reopen();
    const ContainerGridHand again = grid();
    ASSERT_EQ(again.rows(), 22);
    for (const auto& [row, value] : std::vector<std::pair<int32_t, const char*>>{{0, "42"}, {1, "7"}, {17, "abc"}, {18, "hello"}}) {
        EXPECT_EQ(again.text(row, 2), value) << row;
        EXPECT_EQ(again.text(row, 0), "") << row;
    }
}

TEST_F(GlobalContainerPageTest, DatesShowAsSetAndKeepTheirStoredFormThroughTheEditor) {
    addValue(1, 1, 22, 2, "20261214");
    reopen();
    const ContainerGridHand g = grid();
    const std::string shown = g.text(21, 2);
    EXPECT_NE(shown, "20261214");
    EXPECT_NE(shown.find("2026"), std::string::npos) << shown;
    // Leaving the cell as shown keeps the date.
    g.select(21, 2);
    char editing[100] = {};
    GetWindowTextA(static_cast<HWND>(g.def(56)), editing, sizeof editing);
    EXPECT_EQ(SendMessageA(g.grid, 1124, 0, 0), 0) << shown << " / " << editing << " row " << g.def(44) << " col " << g.def(48);
    ASSERT_EQ(save(), 0);
    const auto stored = RecordsOf(97);
    ASSERT_EQ(stored.size(), 1u);
    std::string text;
    ASSERT_EQ(ReadTextRecord(bytes::load_i32(stored[0].data(), 58), text), 0);
    EXPECT_EQ(text, "20261214");
}

TEST_F(GlobalContainerPageTest, ABlockProcessStoresNoInitialValues) {
    addValue(1, 1, 1, 2, "42");
    reopen();
    ObjectDialogWorkingData().processRecord[628] = 1;
    SendMessageA(page_, object_page_message::PageActivated, 0, 0);
    EXPECT_EQ(grid().rows(), 0);
    ASSERT_EQ(save(), 0);
    EXPECT_TRUE(RecordsOf(97).empty());
    std::string text;
    EXPECT_EQ(ReadTextRecord(1, text), 1);
}

TEST_F(GlobalContainerPageTest, TreeItemsCarryTheirPictures) {
    addField(600, "GONE", 1);
    addIndex("keys");
    ASSERT_EQ(AddMemberToSelectedContainerIndex(page_, 1), "");
    ContainerIndexList& list = GlobalContainerIndexes();
    list.indexes[0].fields.push_back(ContainerIndexField{600, "GONE", 1, true});
    SendMessageA(page_, object_page_message::PageActivated, 0, 0);  // the refresh redraws the trees
    const auto imageOf = [&](int tree, HTREEITEM item) {
        TVITEMA data{};
        data.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE | TVIF_TEXT;
        char text[64] = {};
        data.pszText = text;
        data.cchTextMax = sizeof text;
        data.hItem = item;
        SendDlgItemMessageA(page_, tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
        return std::make_tuple(std::string(text), data.iImage, data.iSelectedImage);
    };
    const auto child = [&](int tree, HTREEITEM item) {
        return static_cast<HTREEITEM>(SendDlgItemMessageA(page_, tree, TVM_GETNEXTITEM, TVGN_CHILD, static_cast<LPARAM>(item)));
    };
    const auto root = [&](int tree) {
        return static_cast<HTREEITEM>(SendDlgItemMessageA(page_, tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    };
    EXPECT_EQ(imageOf(126, root(126)), std::make_tuple(std::string("ORDER"), 1, 1));
    EXPECT_EQ(imageOf(126, child(126, root(126))), std::make_tuple(std::string("INT101"), 2, 2));
    EXPECT_EQ(imageOf(125, root(125)), std::make_tuple(std::string("INDEX GC_KEYS"), 0, 1));
    HTREEITEM first = child(125, root(125));
    HTREEITEM second = static_cast<HTREEITEM>(SendDlgItemMessageA(page_, 125, TVM_GETNEXTITEM, TVGN_NEXT, static_cast<LPARAM>(first)));
    // A field that is no member: its picture, no "x " before its name.
    std::vector<std::tuple<std::string, int, int>> fields = {imageOf(125, first), imageOf(125, second)};
    std::sort(fields.begin(), fields.end());
    EXPECT_EQ(fields[0], std::make_tuple(std::string("GONE"), 3, 3));
    EXPECT_EQ(fields[1], std::make_tuple(std::string("INT101"), 2, 2));
    HIMAGELIST images = static_cast<HIMAGELIST>(SendDlgItemMessageA(page_, 125, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
    EXPECT_EQ(ImageList_GetImageCount(images), 4);
}

}  // namespace
