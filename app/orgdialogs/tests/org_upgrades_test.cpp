// The last upgrade steps of an old organisation: currencies prepared by the conversion installed
// in table 5 (once), the version-46 marker cleared, and old note texts turned into notes documents.
#include "app/orgdialogs/org_services.h"
#include "app/orgdialogs/org_conversion_steps.h"

#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/notesxml/notes_xml.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

class OrgUpgradeTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
    }
    static std::string currencyName(int32_t key) {
        char name[37] = {};
        RepoReply found = RunRepoRequest(repo_op::FindAll, 5, 0, 0, &key);
        if (found.status != 0) return std::string();
        std::memcpy(name, static_cast<const uint8_t*>(GlobalLock(found.block)) + 4, 36);
        GlobalUnlock(found.block);
        GlobalFree(found.block);
        std::string s = name;
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
};

TEST_F(OrgUpgradeTest, ConvertOrganizationData_InstallsConfirmedCurrenciesOnce) {
    // The conversion of the old file prepared the table's records with the mapped first currency.
    const int32_t lock = LockRepoTable(5, 0);
    ASSERT_NE(lock, repo_lock::Failed);
    RepoReply access = RunRepoRequest(repo_op::Access, 5, 0, 0, nullptr);
    ASSERT_GE(access.count, 1);
    const std::string before = currencyName(1);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(access.count) * 69);
    auto* prepared = static_cast<uint8_t*>(GlobalLock(block));
    std::memcpy(prepared, GlobalLock(access.records), static_cast<size_t>(access.count) * 69);
    GlobalUnlock(access.records);
    std::memset(prepared + 4, ' ', 35);
    std::memcpy(prepared + 4, "Mapped Money", 12);
    bytes::store_i32(prepared, 49, 0x0407);
    GlobalUnlock(block);
    ConvertedCurrencies().records = block;
    ConvertedCurrencies().count = access.count;
    ConvertedCurrencies().confirmed = true;

    ConvertOrganizationData(47);  // a current file: nothing happens
    EXPECT_EQ(currencyName(1), before);
    EXPECT_NE(ConvertedCurrencies().records, 0u);
    ConvertOrganizationData(45);
    EXPECT_EQ(currencyName(1), "Mapped Money");
    EXPECT_EQ(ConvertedCurrencies().records, 0u);
    EXPECT_FALSE(ConvertedCurrencies().confirmed);
    ReleaseRepoTable(lock, 5, 0);
}

TEST_F(OrgUpgradeTest, ConvertOrganizationData_OldNoteSeparatorsBecomeSections) {
    // An old text as stored before notes documents: one raw piece.
    namespace lt = records::long_text_chunk;
    records::RecordBuffer piece(lt::size);
    piece.set(lt::text_key, 5);
    piece.set(lt::sequence, 0);
    piece.set(lt::text, std::string("abc\xF1x\xF1"));
    ASSERT_EQ(addOrgRecord(57, piece.bytes()), 0);
    ConvertOrganizationData(45);
    int32_t length = 0;
    HGLOBAL converted = ReadLongText(5, &length, 0);
    ASSERT_NE(converted, 0u);
    const std::string s = BlockText(converted);
    GlobalFree(converted);
    EXPECT_NE(s.find("<Note-1>abc</Note-1>"), std::string::npos) << s;
    EXPECT_NE(s.find("<Note0>x</Note0>"), std::string::npos) << s;
    EXPECT_LT(s.find("<Note-1>"), s.find("<Note0>"));
    EXPECT_EQ(s.find("\xF1"), std::string::npos) << s;
}

TEST_F(OrgUpgradeTest, UpgradeOrganizationVersion_ClearsTheVersion46MarkerOnly) {
    const char marker[] = "This string is used as a temporary flag for OrgVer 46(fill space problem)(EV)";
    uint8_t settings[kOrgSettingsBytes];
    ASSERT_EQ(ReadOrgSettings(settings), 0);
    std::memcpy(settings + org_settings_prefs::kMarkerText, marker, sizeof marker);
    ASSERT_EQ(WriteOrgSettings(settings), 0);
    UpgradeOrganizationVersion(47);
    ASSERT_EQ(ReadOrgSettings(settings), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(settings + org_settings_prefs::kMarkerText), marker);
    UpgradeOrganizationVersion(46);
    ASSERT_EQ(ReadOrgSettings(settings), 0);
    for (int i = 0; i < org_settings_prefs::kMarkerBytes; ++i)
        EXPECT_EQ(settings[org_settings_prefs::kMarkerText + i], 0) << i;
}


// A table the padding loads for itself (table 12, name at 4, 35 blanks) keeps its padded names in the
// file: it is written back before it is closed again.
TEST_F(OrgUpgradeTest, UpgradeOrganizationVersion_PadsNamesOfATableNotLoaded) {
    std::vector<uint8_t> phi(122, 0);
    bytes::store_i32(phi.data(), 0, 9);
    std::memcpy(phi.data() + 4, "Invoice", 7);
    ASSERT_EQ(addOrgRecord(12, phi), 0);
    ASSERT_EQ(RunRepoRequest(repo_op::WriteBack, 12, 0, 0, nullptr).status, 0);
    ASSERT_EQ(RunRepoRequest(repo_op::Close, 12, 0, 0, nullptr).status, 0);
    UpgradeOrganizationVersion(46);
    RepoReply loaded = RunRepoRequest(repo_op::LoadTable, 12, 0, 0, nullptr);
    ASSERT_EQ(loaded.status, 0);
    ASSERT_EQ(loaded.count, 1);
    const auto* r = static_cast<const uint8_t*>(GlobalLock(loaded.records));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 4), 36), std::string("Invoice") + std::string(28, ' ') + '\0');
    GlobalUnlock(loaded.records);
}


int32_t StoredCodePage() {
    uint8_t settings[kOrgSettingsBytes] = {};
    EXPECT_EQ(ReadOrgSettings(settings), 0);
    return bytes::load_i32(settings, 184);
}

// The code page recorded for a converted organisation, and whether the user was asked.
TEST_F(OrgUpgradeTest, ConvertOrganizationData_RecordsTheCodePage) {
    struct Case {
        UINT system;
        int answer;  // 0: no dialog expected; else the radio button clicked before OK
        int32_t stored;
    } const cases[] = {{1252, 0, 1252}, {1253, 0, 1252}, {932, 1014, 932}, {932, 1003, 1252}, {1256, 1014, 1256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        SetActiveCodePage(c.system);
        const size_t shown = presenter_->dialogsShown().size();
        std::string text;
        presenter_->onDialog("#149", [&](HWND dialog) {
            EXPECT_EQ(IsDlgButtonChecked(dialog, 1003), BST_CHECKED);
            SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(c.answer), 0);
            char buffer[400] = {};
            GetDlgItemTextA(dialog, 1016, buffer, sizeof buffer);
            text = buffer;
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        ConvertOrganizationData(45);
        SetActiveCodePage(1252);
        EXPECT_EQ(StoredCodePage(), c.stored);
        EXPECT_EQ(presenter_->dialogsShown().size(), shown + (c.answer != 0 ? 1 : 0));
        if (c.answer == 1014) { EXPECT_EQ(text.rfind("Your Current Locale is ", 0), 0u) << text; }
        if (c.answer == 1003) { EXPECT_EQ(text.rfind("The default locale is Latin Locale", 0), 0u) << text; }
    }
}

// A kind-3 task name: blanks to 35, its terminator at 35, zeros up to 235.
TEST_F(OrgUpgradeTest, UpgradeOrganizationVersion_PadsAKind3TaskName) {
    std::vector<uint8_t> task(384, 0);
    bytes::store_i32(task.data(), 0, 41);
    task[4] = 3;
    std::memcpy(task.data() + 5, "abcde", 5);
    std::memset(task.data() + 5 + 6, 'z', 200);  // stale bytes behind the terminator
    ASSERT_EQ(addOrgRecord(10, task), 0);
    UpgradeOrganizationVersion(45);
    std::vector<uint8_t> padded;
    const int32_t lock = LockRepoTable(10, 0);
    int32_t key = 41;
    ASSERT_EQ(FindFirstRecord(10, 0, &key, padded), 0);
    ReleaseRepoTable(lock, 10, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(padded.data() + 5), 35), "abcde" + std::string(30, ' '));
    for (int i = 35; i <= 235; ++i) EXPECT_EQ(padded[static_cast<size_t>(5 + i)], 0) << i;
}

// The process name padded in table 45 is the name the process's own record carries once it is
// opened, and the one a later save writes back.
TEST_F(OrgUpgradeTest, UpgradeOrganizationVersion_TheProcessesOwnRecordsTakeThePaddedName) {
    const int32_t id = newProcess("Flow");
    ASSERT_NE(id, 0);
    std::vector<uint8_t> record(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(id, record.data()), 0);
    std::memset(record.data() + 141, 0, 236);
    std::memcpy(record.data() + 141, "Flow", 4);
    std::memset(record.data() + 141 + 5, 'z', 100);  // stale bytes behind the terminator
    ASSERT_EQ(WriteOpenProcessRecord(id, record.data()), 0);
    ASSERT_EQ(SaveProcess(id, true), 0);
    ASSERT_EQ(CloseProcess(id), 0);
    UpgradeOrganizationVersion(45);
    const std::string padded = "Flow" + std::string(231, ' ');
    std::vector<std::vector<uint8_t>> stored;
    ASSERT_TRUE(FindRecordsLocked(45, 0, id, stored));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored[0].data() + 141), 235), padded);
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    std::vector<uint8_t> own(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(id, own.data()), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(own.data() + 141), 235), padded);
    ASSERT_EQ(SaveProcess(id, true), 0);
    ASSERT_TRUE(FindRecordsLocked(45, 0, id, stored));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored[0].data() + 141), 235), padded);
    CloseProcess(id);
}

// A small system data file: the 140-byte header with the currency table (5) as its third entry, two
// currency records of 69 bytes at offset 140.
std::vector<uint8_t> SmallSysFiles(int32_t capacity, int32_t offset) {
    std::vector<uint8_t> file(140 + 2 * 69, 0);
    const int32_t entries[][5] = {{25, 52, 0, 0, 140}, {8, 10, 0, 0, 140}, {5, 60, 2, capacity, offset}};
    for (int e = 0; e < 3; ++e)
        for (int f = 0; f < 5; ++f) bytes::store_i32(file.data(), static_cast<size_t>(e * 20 + f * 4), entries[e][f]);
    for (int r = 0; r < 2; ++r) {
        uint8_t* record = file.data() + 140 + r * 69;
        bytes::store_i32(record, 0, r + 1);
        std::memset(record + 4, ' ', 35);
        std::memcpy(record + 4, r == 0 ? "Old Money" : "Other Money", r == 0 ? 9 : 11);
        bytes::store_i32(record, 49, 1031);
    }
    return file;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(OrgUpgradeTest, SysFilesCurrency_FirstRecordRenamed) {
    const std::string path = orgFile("small_sysfiles.dat");
    WriteBytes(path, SmallSysFiles(2, 140));
    EXPECT_EQ(RenameFirstSysFilesCurrency(path), 0);
    const std::vector<uint8_t> after = FileBytes(path);
    ASSERT_EQ(after.size(), 140u + 138u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data() + 144), 36),
              std::string("US Dollar(United States) - English ") + '\0');
    EXPECT_EQ(bytes::load_i32(after.data(), 140 + 49), 1033);
    EXPECT_EQ(bytes::load_i32(after.data(), 44), 69);  // the entry's record size
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data() + 140 + 69 + 4), 11), "Other Money");
    EXPECT_EQ(bytes::load_i32(after.data(), 140 + 69 + 49), 1031);

    // Renamed again, the file is left as it is: the same file, not a rewritten copy.
    struct stat was{};
    ASSERT_EQ(stat(path.c_str(), &was), 0);
    EXPECT_EQ(RenameFirstSysFilesCurrency(path), 0);
    struct stat is{};
    ASSERT_EQ(stat(path.c_str(), &is), 0);
    EXPECT_EQ(is.st_ino, was.st_ino);
    EXPECT_EQ(FileBytes(path), after);
}

// A file too short for its header, or whose currency entry points past its end, stays as it was.
TEST_F(OrgUpgradeTest, SysFilesCurrency_BadFilesAreLeftUnchanged) {
    const std::string path = orgFile("bad_sysfiles.dat");
    std::vector<uint8_t> truncated = SmallSysFiles(2, 140);
    truncated.resize(100);
    std::vector<uint8_t> noCurrencies = SmallSysFiles(2, 140);
    bytes::store_i32(noCurrencies.data(), 40, 6);
    const std::vector<std::vector<uint8_t>> files = {truncated, SmallSysFiles(3, 140), SmallSysFiles(2, 200),
                                                     SmallSysFiles(2, -8), SmallSysFiles(0x7FFFFFFF, 140), noCurrencies};
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        WriteBytes(path, files[i]);
        EXPECT_EQ(RenameFirstSysFilesCurrency(path), 1);
        EXPECT_EQ(FileBytes(path), files[i]);
    }
    EXPECT_EQ(RenameFirstSysFilesCurrency(orgFile("missing.dat")), 1);
}

// The conversion renames the first currency of the system data file the server reads.
TEST_F(OrgUpgradeTest, ConvertOrganizationData_RenamesTheSystemFilesCurrency) {
    EXPECT_EQ(SystemDataFilePath(), sysFilesPath());
    ConvertOrganizationData(46);
    const std::vector<uint8_t> before = FileBytes(sysFilesPath());
    ConvertOrganizationData(45);
    const std::vector<uint8_t> after = FileBytes(sysFilesPath());
    ASSERT_EQ(after.size(), before.size());
    for (int e = 0; e < 7; ++e) {
        if (bytes::load_i32(after.data(), static_cast<size_t>(e * 20)) != 5) continue;
        const int32_t offset = bytes::load_i32(after.data(), static_cast<size_t>(e * 20 + 16));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data() + offset + 4), 35),
                  "US Dollar(United States) - English ");
        EXPECT_EQ(bytes::load_i32(after.data(), static_cast<size_t>(offset + 49)), 1033);
        return;
    }
    ADD_FAILURE() << "no currency table in the system data file";
}

}  // namespace
