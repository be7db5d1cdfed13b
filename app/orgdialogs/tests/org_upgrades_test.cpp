// The last upgrade steps of an old organisation: currencies prepared by the conversion installed
// in table 5 (once), the version-46 marker cleared, and old note texts turned into notes documents.
#include "app/orgdialogs/org_services.h"

#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/notesxml/notes_xml.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <cstring>
#include <string>
#include <vector>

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

}  // namespace
