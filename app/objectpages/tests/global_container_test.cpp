// The index rules of the global container tab: field count and size limits, automatic and typed
// names, repeated names and fields.
#include "app/objectpages/process/global_container_page.h"

#include <gtest/gtest.h>

#include <string>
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

}  // namespace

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

#include "app/objectpages/host/object_dialog_host.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstring>

namespace {

constexpr int32_t kStructureKey = 500;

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
        InitCommonControls();
        RegisterGlobalContainerPage(GetModuleHandle(nullptr));
        host_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 500, 0, 0, 0, nullptr);
        page_ = CreateDialogParamA(GetModuleHandle(nullptr), "TABPATGC", host_, GlobalContainerDlgProc, 0);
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

}  // namespace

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
