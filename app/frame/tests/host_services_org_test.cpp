// A library's calls on the small organisation, through the library-side client and blocks as a
// library builds them (at the protocol's offsets, stated as numbers): strings by id, the catalogue
// boxes through the presenter, host settings by number, record writes and the work-file paths of
// the current process.
#include "app/frame/tests/host_services_fixture.h"
#include "app/frame/tests/recording_opener.h"

#include "app/base/tests/catalogue_messages.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/frame/main_frame.h"
#include "app/orgdialogs/org_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_structure_records.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>


namespace {

class HostServicesOrgTest : public HostServicesTest {
protected:
    // The organisation is created after the base SetUp, which has by then reset the services and
    // bound client_.
    void SetUp() override {
        HostServicesTest::SetUp();
        org_ = createSmallOrganisation();
    }

    // Opens a process of the small organisation and makes it current.
    void openProcess(const SmallProcess& p) {
        // Opening comes before selecting, and both must answer 0. A failed ASSERT here leaves only
        // this helper, so the calling test carries on without a current process.
        std::array<uint8_t, kProcessHeaderSize> header{};
        ASSERT_EQ(OpenProcess(p.id, header.data(), true, false), 0);
        ASSERT_EQ(SelectCurrentProcess(p.id), 0);
    }

    // Describes what createSmallOrganisation made; tests take process ids, names and file names
    // from here instead of repeating them.
    SmallOrganisation org_;
};

TEST_F(HostServicesOrgTest, StringById_LoadsAtMost30Characters) {
    EXPECT_EQ(ShortString(client_, 863), "Resource");
    // The literal has 31 characters, the last one a space. Cut to 30 it ends at the final "r" of
    // "Error", and with the terminator it takes 31 bytes of the 32-byte buffer.
    EXPECT_EQ(ShortString(client_, 11893), std::string("Norvik Velmora Kestrelle Error ").substr(0, 30));
    EXPECT_EQ(ShortString(client_, 4), "");
}

TEST_F(HostServicesOrgTest, CatalogueBoxes_ShowTheCatalogueTextAndReturnTheButton) {
    ASSERT_EQ(SetCatalogueMessage(44, "Delete the record?"), 0);
    client_.RequestShowCatalogError(frame_, 44, 0);
    client_.RequestShowCatalogWarning(frame_, 44, 0);
    // The answer is set before the request, because the request returns only once the box has been
    // answered.
    presenter_->answer(IDCANCEL);
    EXPECT_EQ(client_.RequestAskCatalogOkCancel(frame_, 44, 0), IDCANCEL);
    presenter_->answer(IDOK);
    EXPECT_EQ(client_.RequestAskCatalogOkCancel(frame_, 44, 0), IDOK);
    const auto& boxes = presenter_->boxes();
    // One box per request in calling order: error, warning, and the two OK/Cancel questions.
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
    client_.RequestShowCatalogError(frame_, 1000, 0);
    // With no box shown the result is 0, which is neither IDOK nor IDCANCEL, so a caller can tell
    // it from a real answer.
    EXPECT_EQ(client_.RequestAskCatalogOkCancel(frame_, 1000, 0), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(HostServicesOrgTest, SettingByNumber_AnswersTheTablesValues) {
    struct Case {
        int32_t index;
        int32_t value;
    };
    // The last three indexes expect -1, which differs from an index whose value is 0, such as 7,
    // 11 or 15.
    const Case cases[] = {{1, 1}, {6, 1}, {7, 0}, {9, 35}, {10, 34}, {11, 0}, {15, 0}, {2, -1}, {19, -1}, {-5, -1}};
    for (const Case& c : cases) EXPECT_EQ(client_.RequestGetHostValue(c.index), c.value) << c.index;
    // Index 16 answers the frame's window handle as a 32-bit number.
    EXPECT_EQ(client_.RequestGetHostValue(16), static_cast<int32_t>(frame_));
}

TEST_F(HostServicesOrgTest, SetSetting_WritesOnlyTheWritableIndexes) {
    // All three writes come before the reads, so a write that spilled into another index would
    // show. The 99 sent to index 3 is dropped without an error, and the index still reads 0.
    client_.RequestSetHostValue(18384, 2);
    client_.RequestSetHostValue(18380, 5);
    client_.RequestSetHostValue(3, 99);
    EXPECT_EQ(client_.RequestGetHostValue(18384), 2);
    EXPECT_EQ(client_.RequestGetHostValue(18380), 5);
    EXPECT_EQ(client_.RequestGetHostValue(3), 0);
}

TEST_F(HostServicesOrgTest, RecordWrites_AddUpdateDeleteAndWriteBack) {
    namespace cur = records::currency_record;
    records::RecordBuffer euro(cur::size);
    euro.set(cur::key, 40);
    euro.set(cur::name, "Euro");
    euro.set(cur::exchange_rate, 1.5f);
    // The table has to be loaded and indexed before records can be written to it or looked up by
    // key.
    ASSERT_EQ(RunRepoRequest(repo_op::LoadAndIndex, cur::table.number, 0, 0, nullptr).status, 0);
    EXPECT_EQ(client_.RequestWriteRepoRecord(1, cur::table.number, euro.data()), 0);
    int32_t key = 40;
    RepoReply found = RunRepoRequest(repo_op::FindAll, cur::table.number, 0, 0, &key);
    ASSERT_EQ(found.status, 0);
    // A successful FindAll hands over a memory block that the caller must free; only the status
    // matters here.
    GlobalFree(found.block);
    euro.set(cur::name, "Euro zone");
    // Operation 1 adds, 2 updates and 3 deletes. The update finds its record by the key in the
    // buffer, so key 40 stays the same while the name changes.
    EXPECT_EQ(client_.RequestWriteRepoRecord(2, cur::table.number, euro.data()), 0);
    EXPECT_EQ(client_.RequestWriteRepoTable(cur::table.number), 0);
    EXPECT_EQ(client_.RequestWriteRepoRecord(3, cur::table.number, euro.data()), 0);
    // The same key that was found after the add now gives NoRecord, which shows that the delete
    // reached the repository.
    EXPECT_EQ(RunRepoRequest(repo_op::FindAll, cur::table.number, 0, 0, &key).status, repo_status::NoRecord);
}

TEST_F(HostServicesOrgTest, RecordWrite_BadOperationOrRecordOrTable_AnswersAStatus) {
    namespace cur = records::currency_record;
    records::RecordBuffer euro(cur::size);
    // An unknown operation and a null record both answer NotServed. For table 9999 the test fixes
    // only that the status is not Ok.
    EXPECT_EQ(client_.RequestWriteRepoRecord(7, cur::table.number, euro.data()), repo_status::NotServed);
    EXPECT_EQ(client_.RequestWriteRepoRecord(1, cur::table.number, nullptr), repo_status::NotServed);
    EXPECT_NE(client_.RequestWriteRepoRecord(1, 9999, euro.data()), repo_status::Ok);
    EXPECT_NE(client_.RequestWriteRepoTable(9999), repo_status::Ok);
}

TEST_F(HostServicesOrgTest, WorkFilePaths_AreTheOrganisationFolderWithCs1AndCs2) {
    const SmallProcess& p = org_.processes[0];
    openProcess(p);
    // The work files keep the process file's name except for its first three characters, which CS1
    // or CS2 replaces: a name like ABC0001.X would give CS10001.X and CS20001.X.
    std::string rest = p.fileName.substr(3);
    std::string first, second;
    int32_t count = 12;
    EXPECT_EQ(client_.workFilePaths(frame_, 2, &count, &first, &second), 0);
    EXPECT_EQ(first, Organisation().folder + "CS1" + rest);
    EXPECT_EQ(second, Organisation().folder + "CS2" + rest);
    // Mode 2 leaves the count as it was passed in; compare mode 0, which changes it.
    EXPECT_EQ(count, 12);
    EXPECT_EQ(client_.workFilePaths(frame_, 1, &count, &first, &second), 0);
    // In mode 1 the first string starts with the process name instead of a path, while the second
    // is still the CS2 path.
    EXPECT_EQ(first.substr(0, p.name.size()), p.name);
    EXPECT_EQ(second, Organisation().folder + "CS2" + rest);
}

TEST_F(HostServicesOrgTest, WorkFilePaths_Mode0_AsksForTheCaseCountFirst) {
    openProcess(org_.processes[1]);
    // The handler plays the user while the request is running, so it must be registered before the
    // call. Control 450 takes the number, and IDOK closes the dialog with it.
    presenter_->onDialog("SELECTRANGE", [](HWND dialog) {
        SetDlgItemText(dialog, 450, "3");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    std::string first, second;
    // The count goes in as the highest number the dialog accepts and comes back as the number
    // entered, here 3.
    int32_t count = 40;
    EXPECT_EQ(client_.workFilePaths(frame_, 0, &count, &first, &second), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(first.substr(0, Organisation().folder.size() + 3), Organisation().folder + "CS1");

    presenter_->onDialog("SELECTRANGE", [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    // Removes the path left by the first call, so that the check below cannot see the old value.
    first.clear();
    EXPECT_EQ(client_.workFilePaths(frame_, 0, &count, &first, &second), 0);
    // Cancelling still returns status 0. The caller recognises it by the count of -1 and the empty
    // first path.
    EXPECT_EQ(count, -1);
    EXPECT_EQ(first, "");
}

TEST_F(HostServicesOrgTest, CaseRange_OutOfRangeNumberIsRefusedWithAMessage) {
    openProcess(org_.processes[1]);
    presenter_->onDialog("SELECTRANGE", [](HWND dialog) {
        // 41 is one above the passed count of 40 and is refused. The dialog stays open after the
        // message, so the same handler can enter 40, the highest number allowed, and confirm
        // again. One recorded box means that only the first try was refused.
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
    // 0 stands for no current process.
    EXPECT_EQ(client_.currentProcessId(), 0);
    openProcess(org_.processes[0]);
    EXPECT_EQ(client_.currentProcessId(), org_.processes[0].id);
    EXPECT_EQ(send(1933, 0, 0), 0);  // no diagram window
}

// 2092: +0 i32 table; +4 i32 key; +8 i32 option; +12 out i32; +16 p32 name buffer.
TEST_F(HostServicesOrgTest, ItemName_OfAUnitAndOfAMissingKey) {
    std::vector<uint8_t> bytes = block(20);
    char name[64] = {};
    // The block has only four bytes for the buffer's address, so a token takes the pointer's
    // place. It must stay registered for both sends, and is released after the last one.
    DWORD token = MakeAddressToken(name);
    bytes::store_i32(bytes.data(), 0, 2);
    bytes::store_i32(bytes.data(), 4, 2);
    bytes::store_u32(bytes.data(), 16, token);
    EXPECT_EQ(send(2092, bytes), 0);
    // The outcome is in the field at +12, 0 for found and 1 for a missing key; the message itself
    // returns 0 in both cases.
    EXPECT_EQ(bytes::load_i32(bytes.data(), 12), 0);
    EXPECT_EQ(std::string(name).substr(0, 7), "Finance");
    bytes::store_i32(bytes.data(), 4, 0);
    EXPECT_EQ(send(2092, bytes), 0);
    EXPECT_EQ(bytes::load_i32(bytes.data(), 12), 1);
    ReleaseAddressToken(token);
}

TEST_F(HostServicesOrgTest, LongText_StoredReadAsItsGeneralSectionAndDeleted) {
    const char hello[] = "Hello & welcome";
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof hello);
    std::memcpy(GlobalLock(text), hello, sizeof hello);
    GlobalUnlock(text);
    // 2095: +0 h32 text block; +4 i32 length; +8 out i32 new text key; +12 i32 texts.
    std::vector<uint8_t> store = block(16);
    bytes::store_u32(store.data(), 0, static_cast<uint32_t>(text));
    // The length leaves out the terminator: the array has 16 bytes, and 15 is stored.
    bytes::store_i32(store.data(), 4, static_cast<int32_t>(sizeof hello - 1));
    EXPECT_EQ(send(2095, store), 0);
    int32_t key = bytes::load_i32(store.data(), 8);
    ASSERT_NE(key, 0);
    // The text block still belongs to the caller after the store, and is freed through the handle
    // the request block now holds.
    GlobalFree(static_cast<HGLOBAL>(bytes::load_u32(store.data(), 0)));

    int32_t length = -1;
    // Message 1341 takes the key in wParam and the address of the length in lParam. It returns a
    // memory handle that the caller has to free.
    HGLOBAL read = static_cast<HGLOBAL>(send(1341, static_cast<WPARAM>(key), reinterpret_cast<LPARAM>(&length)));
    ASSERT_NE(read, 0u);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(read)), hello);
    GlobalUnlock(read);
    EXPECT_EQ(length, static_cast<int32_t>(sizeof hello - 1));
    GlobalFree(read);

    // 2097: +8 i32 text key; +12 i32 texts.
    bytes::store_i32(store.data(), 8, key);
    EXPECT_EQ(send(2097, store), 0);
    // Set back to -1 so that the 0 expected below can only have been written by the call.
    length = -1;
    EXPECT_EQ(send(1341, static_cast<WPARAM>(key), reinterpret_cast<LPARAM>(&length)), 0);
    EXPECT_EQ(length, 0);
}

TEST_F(HostServicesOrgTest, UnitCombo_WithBothExtras_BlankThenAllThenUnitsByName) {
    HWND combo = addControl(300);
    // 2079: +0 h32 dialog; +4 i32 combo-box id; +8 i32 extras selector; +12 b8 kind.
    std::vector<uint8_t> bytes = block(13);
    bytes::store_u32(bytes.data(), 0, static_cast<uint32_t>(frame_));
    bytes::store_i32(bytes.data(), 4, 300);
    bytes::store_i32(bytes.data(), 8, 3);
    bytes::store_u8(bytes.data(), 12, 0);
    EXPECT_EQ(send(2079, bytes), 0);
    std::vector<std::string> texts = comboTexts(combo);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], std::string(35, ' '));
    EXPECT_EQ(texts[1], "ALL");
    EXPECT_EQ(texts[2].substr(0, 7), "Finance");
    EXPECT_EQ(texts[3].substr(0, 5), "Sales");
    // Item data carries the unit key. Both extra lines have 0, and Finance (2) stands before Sales
    // (1), so the order follows the name and not the key.
    EXPECT_EQ(comboData(combo), (std::vector<LRESULT>{0, 0, 2, 1}));
}

TEST_F(HostServicesOrgTest, HostCallback_HandsOutTheFieldTreeProcedureAsAToken) {
    // 2046: +0 out p32 routine; +4 i32 kind.
    std::vector<uint8_t> bytes = block(8);
    bytes::store_i32(bytes.data(), 4, 2);
    EXPECT_EQ(send(2046, bytes), 0);
    DWORD first = bytes::load_u32(bytes.data(), 0);
    EXPECT_NE(ResolveAddressToken(first), nullptr);
    EXPECT_EQ(send(2046, bytes), 0);
    // Asking twice gives the same token, so repeated requests do not use up a new one each time.
    EXPECT_EQ(bytes::load_u32(bytes.data(), 0), first);
}

// 2170 (+0 h32 owner; +48 i32 the procedure the library's report dialog chose): the procedure's
// report goes into the file the user names; cancelling the file dialog writes nothing.
TEST_F(HostServicesOrgTest, ProcedureReport2170_WritesTheChosenProcedureIntoTheNamedFile) {
    // Keeps the services that were set before, to put them back at the end of the test.
    const ProcedureReportServices before = SetProcedureReportServices({});
    InstallProcedureReportServices();
    // A procedure record in raw form: key 7 at +0, the name at +4, and two more fields at +40 and
    // +41.
    std::vector<uint8_t> procedure(102, 0);
    bytes::store_i32(procedure.data(), 0, 7);
    std::memcpy(procedure.data() + 4, "Leaf", 4);
    procedure[40] = 3;
    std::memcpy(procedure.data() + 41, "7", 1);
    ASSERT_EQ(addOrgRecord(78, procedure), 0);
    // Gives an empty string when the file cannot be opened, so a missing report fails the searches
    // below instead of stopping the test.
    auto read = [](const std::string& path) {
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    };
    // The report is shown with the desktop's opener.
    RecordingOpener opener;
    // 52 bytes, because the last field starts at +48 and is four bytes long.
    std::vector<uint8_t> request = block(52u);
    bytes::store_u32(request.data(), 0, static_cast<uint32_t>(frame_));
    bytes::store_i32(request.data(), 48, 7);
    // The cancelled run goes first: the file dialog was asked for once, and the message still
    // returns 0.
    presenter_->cancelFile();
    EXPECT_EQ(send(2170, request), 0);
    EXPECT_EQ(presenter_->fileRequests().size(), 1u);
    // The name is given without an extension; the report is then expected at leaf.rtf.
    presenter_->answerFile(orgFile("leaf"));
    EXPECT_EQ(send(2170, request), 0);
    const std::string rtf = read(orgFile("leaf.rtf"));
    // "7 - Leaf" as the title line writes it, every byte escaped.
    EXPECT_NE(rtf.find("\\'37\\'20\\'2d\\'20\\'4c\\'65\\'61\\'66"), std::string::npos);
    // rfind with position 0 can match only at the start, so this checks that the file begins with
    // the RTF header.
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_TRUE(presenter_->boxes().empty());
    // The opener may be called after the message has returned, so the test waits before it looks
    // at the path.
    opener.waitForIt();
    ASSERT_TRUE(opener.opened()) << "waited 60 s for the desktop opener";
    EXPECT_EQ(opener.openedPath(), orgFile("leaf.rtf"));
    SetProcedureReportServices(before);
}

}  // namespace
