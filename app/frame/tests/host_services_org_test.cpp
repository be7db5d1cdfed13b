// A library's calls on the small organisation, through the library-side client and blocks as a
// library builds them: strings by id, the catalogue boxes through the presenter, host settings by
// number, record writes and the work-file paths of the current process.
#include "app/frame/tests/host_services_fixture.h"

#include "app/base/tests/catalogue_messages.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_structure_records.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace host_block;

class HostServicesOrgTest : public HostServicesTest {
protected:
    void SetUp() override {
        HostServicesTest::SetUp();
        org_ = createSmallOrganisation();
    }

    // Opens a process of the small organisation and makes it current.
    void openProcess(const SmallProcess& p) {
        std::array<uint8_t, kProcessHeaderSize> header{};
        ASSERT_EQ(OpenProcess(p.id, header.data(), true, false), 0);
        ASSERT_EQ(SelectCurrentProcess(p.id), 0);
    }

    SmallOrganisation org_;
};

TEST_F(HostServicesOrgTest, StringById_LoadsAtMost30Characters) {
    EXPECT_EQ(client_.loadShortString(863), "Resource");
    EXPECT_EQ(client_.loadShortString(11893), std::string("Norvik Velmora Kestrelle Error ").substr(0, 30));
    EXPECT_EQ(client_.loadShortString(4), "");
}

TEST_F(HostServicesOrgTest, CatalogueBoxes_ShowTheCatalogueTextAndReturnTheButton) {
    ASSERT_EQ(SetCatalogueMessage(44, "Delete the record?"), 0);
    client_.showError(frame_, 44, 0);
    client_.showWarning(frame_, 44, 0);
    presenter_->answer(IDCANCEL);
    EXPECT_EQ(client_.askOkCancel(frame_, 44, 0), IDCANCEL);
    presenter_->answer(IDOK);
    EXPECT_EQ(client_.askOkCancel(frame_, 44, 0), IDOK);
    const auto& boxes = presenter_->boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].caption, "Norvik Velmora Kestrelle Error ");
    EXPECT_EQ(boxes[0].style & MB_ICONSTOP, static_cast<UINT>(MB_ICONSTOP));
    EXPECT_EQ(boxes[1].caption, "Norvik Velmora Kestrelle Warning ");
    EXPECT_EQ(boxes[1].style & MB_ICONWARNING, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(boxes[2].style & MB_OKCANCEL, static_cast<UINT>(MB_OKCANCEL));
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, "Delete the record?");
        EXPECT_EQ(box.owner, frame_);
    }
}

TEST_F(HostServicesOrgTest, CatalogueBox_Message1000_ShowsNothing) {
    client_.showError(frame_, 1000, 0);
    EXPECT_EQ(client_.askOkCancel(frame_, 1000, 0), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(HostServicesOrgTest, SettingByNumber_AnswersTheTablesValues) {
    struct Case {
        int32_t index;
        int32_t value;
    };
    const Case cases[] = {{1, 1}, {6, 1}, {7, 0}, {9, 35}, {10, 34}, {11, 0}, {15, 0}, {2, -1}, {19, -1}, {-5, -1}};
    for (const Case& c : cases) EXPECT_EQ(client_.hostValue(c.index), c.value) << c.index;
    EXPECT_EQ(client_.hostValue(16), static_cast<int32_t>(frame_));
}

TEST_F(HostServicesOrgTest, SetSetting_WritesOnlyTheWritableIndexes) {
    client_.setHostValue(18384, 2);
    client_.setHostValue(18380, 5);
    client_.setHostValue(3, 99);
    EXPECT_EQ(client_.hostValue(18384), 2);
    EXPECT_EQ(client_.hostValue(18380), 5);
    EXPECT_EQ(client_.hostValue(3), 0);
}

TEST_F(HostServicesOrgTest, RecordWrites_AddUpdateDeleteAndWriteBack) {
    namespace cur = records::currency_record;
    records::RecordBuffer euro(cur::size);
    euro.set(cur::key, 40);
    euro.set(cur::name, "Euro");
    euro.set(cur::exchange_rate, 1.5f);
    ASSERT_EQ(RunRepoRequest(repo_op::LoadAndIndex, cur::table.number, 0, 0, nullptr).status, 0);
    EXPECT_EQ(client_.writeRecord(1, cur::table.number, euro.data()), 0);
    int32_t key = 40;
    RepoReply found = RunRepoRequest(repo_op::FindAll, cur::table.number, 0, 0, &key);
    ASSERT_EQ(found.status, 0);
    GlobalFree(found.block);
    euro.set(cur::name, "Euro zone");
    EXPECT_EQ(client_.writeRecord(2, cur::table.number, euro.data()), 0);
    EXPECT_EQ(client_.writeBackTable(cur::table.number), 0);
    EXPECT_EQ(client_.writeRecord(3, cur::table.number, euro.data()), 0);
    EXPECT_EQ(RunRepoRequest(repo_op::FindAll, cur::table.number, 0, 0, &key).status, repo_status::NoRecord);
}

TEST_F(HostServicesOrgTest, RecordWrite_BadOperationOrRecordOrTable_AnswersAStatus) {
    namespace cur = records::currency_record;
    records::RecordBuffer euro(cur::size);
    EXPECT_EQ(client_.writeRecord(7, cur::table.number, euro.data()), repo_status::NotServed);
    EXPECT_EQ(client_.writeRecord(1, cur::table.number, nullptr), repo_status::NotServed);
    EXPECT_NE(client_.writeRecord(1, 9999, euro.data()), repo_status::Ok);
    EXPECT_NE(client_.writeBackTable(9999), repo_status::Ok);
}

TEST_F(HostServicesOrgTest, WorkFilePaths_AreTheOrganisationFolderWithCs1AndCs2) {
    const SmallProcess& p = org_.processes[0];
    openProcess(p);
    std::string rest = p.fileName.substr(3);
    std::string first, second;
    int32_t count = 12;
    EXPECT_EQ(client_.workFilePaths(frame_, 2, &count, &first, &second), 0);
    EXPECT_EQ(first, Organisation().folder + "CS1" + rest);
    EXPECT_EQ(second, Organisation().folder + "CS2" + rest);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(client_.workFilePaths(frame_, 1, &count, &first, &second), 0);
    EXPECT_EQ(first.substr(0, p.name.size()), p.name);
    EXPECT_EQ(second, Organisation().folder + "CS2" + rest);
}

TEST_F(HostServicesOrgTest, WorkFilePaths_Mode0_AsksForTheCaseCountFirst) {
    openProcess(org_.processes[1]);
    presenter_->onDialog("SELECTRANGE", [](HWND dialog) {
        SetDlgItemText(dialog, 450, "3");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    std::string first, second;
    int32_t count = 40;
    EXPECT_EQ(client_.workFilePaths(frame_, 0, &count, &first, &second), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(first.substr(0, Organisation().folder.size() + 3), Organisation().folder + "CS1");

    presenter_->onDialog("SELECTRANGE", [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    first.clear();
    EXPECT_EQ(client_.workFilePaths(frame_, 0, &count, &first, &second), 0);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(first, "");
}

TEST_F(HostServicesOrgTest, CaseRange_OutOfRangeNumberIsRefusedWithAMessage) {
    openProcess(org_.processes[1]);
    presenter_->onDialog("SELECTRANGE", [](HWND dialog) {
        SetDlgItemText(dialog, 450, "41");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
        SetDlgItemText(dialog, 450, "40");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    int32_t count = 40;
    std::string first, second;
    client_.workFilePaths(frame_, 0, &count, &first, &second);
    EXPECT_EQ(count, 40);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Please enter valid number");
}

TEST_F(HostServicesOrgTest, CurrentProcessId_FollowsTheCurrentProcess) {
    EXPECT_EQ(client_.currentProcessId(), 0);
    openProcess(org_.processes[0]);
    EXPECT_EQ(client_.currentProcessId(), org_.processes[0].id);
    EXPECT_EQ(send(1933, 0, 0), 0);  // no diagram window
}

TEST_F(HostServicesOrgTest, ItemName_OfAUnitAndOfAMissingKey) {
    std::vector<uint8_t> bytes = block(item_name::size);
    char name[64] = {};
    DWORD token = MakeAddressToken(name);
    HostBlock b = view(bytes, item_name::size);
    b.set(item_name::table, 2);
    b.set(item_name::key, 2);
    b.set(item_name::buffer, token);
    EXPECT_EQ(send(2092, bytes), 0);
    EXPECT_EQ(b.get(item_name::result), 0);
    EXPECT_EQ(std::string(name).substr(0, 7), "Finance");
    b.set(item_name::key, 0);
    EXPECT_EQ(send(2092, bytes), 0);
    EXPECT_EQ(b.get(item_name::result), 1);
    ReleaseAddressToken(token);
}

TEST_F(HostServicesOrgTest, LongText_StoredReadAsItsGeneralSectionAndDeleted) {
    const char hello[] = "Hello & welcome";
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof hello);
    std::memcpy(GlobalLock(text), hello, sizeof hello);
    GlobalUnlock(text);
    std::vector<uint8_t> store = block(long_text::size);
    HostBlock b = view(store, long_text::size);
    b.set(long_text::text, text);
    b.set(long_text::length, static_cast<int32_t>(sizeof hello - 1));
    EXPECT_EQ(send(2095, store), 0);
    int32_t key = b.get(long_text::key);
    ASSERT_NE(key, 0);
    GlobalFree(b.get(long_text::text));

    int32_t length = -1;
    HGLOBAL read = static_cast<HGLOBAL>(send(1341, static_cast<WPARAM>(key), reinterpret_cast<LPARAM>(&length)));
    ASSERT_NE(read, 0u);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(read)), hello);
    GlobalUnlock(read);
    EXPECT_EQ(length, static_cast<int32_t>(sizeof hello - 1));
    GlobalFree(read);

    b.set(long_text::key, key);
    EXPECT_EQ(send(2097, store), 0);
    length = -1;
    EXPECT_EQ(send(1341, static_cast<WPARAM>(key), reinterpret_cast<LPARAM>(&length)), 0);
    EXPECT_EQ(length, 0);
}

TEST_F(HostServicesOrgTest, UnitCombo_WithBothExtras_BlankThenAllThenUnitsByName) {
    HWND combo = addControl(300);
    std::vector<uint8_t> bytes = block(keyed_combo::size);
    HostBlock b = view(bytes, keyed_combo::size);
    b.set(keyed_combo::dialog, frame_);
    b.set(keyed_combo::control_id, 300);
    b.set(keyed_combo::extras, 3);
    b.set(keyed_combo::key, 0);
    EXPECT_EQ(send(2079, bytes), 0);
    std::vector<std::string> texts = comboTexts(combo);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], std::string(35, ' '));
    EXPECT_EQ(texts[1], "ALL");
    EXPECT_EQ(texts[2].substr(0, 7), "Finance");
    EXPECT_EQ(texts[3].substr(0, 5), "Sales");
    EXPECT_EQ(comboData(combo), (std::vector<LRESULT>{0, 0, 2, 1}));
}

TEST_F(HostServicesOrgTest, HostCallback_HandsOutTheFieldTreeProcedureAsAToken) {
    std::vector<uint8_t> bytes = block(host_callback::size);
    HostBlock b = view(bytes, host_callback::size);
    b.set(host_callback::kind, 2);
    EXPECT_EQ(send(2046, bytes), 0);
    DWORD first = static_cast<DWORD>(b.get(host_callback::routine));
    EXPECT_NE(ResolveAddressToken(first), nullptr);
    EXPECT_EQ(send(2046, bytes), 0);
    EXPECT_EQ(static_cast<DWORD>(b.get(host_callback::routine)), first);
}

}  // namespace
