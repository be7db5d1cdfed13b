// Conversion of old organisation files: an old organisation converts and opens with the same
// objects; every refusal and every failure part way leaves all its files as they were; the
// record-layout steps reshape records as "verfile.dat" says.
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/documents/tests/file_bytes.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/old_org_conversion.h"
#include "app/repository/org_upgrade_sequence.h"
#include "app/store/repo_state.h"
#include "app/testing/organisation_fixture.h"
#include "outside/orvanti/orvanti.h"
#include "platform/testing/largest_allocation.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/recordfiles/container_io.h"
#include "shared/records/org_model_records.h"

#include <gtest/gtest.h>

#include <map>

namespace {

namespace pr = records::process_record;

using TableImages = std::map<int32_t, std::vector<std::string>>;

constexpr char kQuestion[] = "Your organization Data needs to be converted to a new format.\nSTART CONVERSION NOW ?";
constexpr char kInvalid[] = "Invalid Organization";

TableImages OrgTablesNow() {
    TableImages out;
    for (size_t n = 0; n < RepoServer().tables.size(); ++n) {
        if (RepoServer().tables[n].kind != 'c') continue;
        EXPECT_EQ(RunRepoRequest(repo_op::LoadTable, static_cast<int32_t>(n), 0, 0, nullptr).status, 0) << n;
        out[static_cast<int32_t>(n)] = LiveRecords(static_cast<int32_t>(n));
    }
    return out;
}

// The process records with their file names blanked (a conversion gives the files new names).
std::vector<std::string> WithoutFileNames(std::vector<std::string> records) {
    for (std::string& r : records) std::fill(r.begin() + 4, r.begin() + 4 + 128, '\0');
    return records;
}

// Rewrites a file's header as an older program wrote it: tag "Ver" and the version.
void MakeOld(const std::string& path, int32_t version) {
    std::string file = FileBytes(path);
    ASSERT_GE(file.size(), 36u);
    file.replace(0, 4, std::string("Ver\0", 4));
    bytes::store_i32(file.data(), 4, version);
    WriteBytes(path, file);
}

// Rewrites an organisation file as the build of 14 December wrote it: data version 47, and tables
// 100 and 103 with 4-byte records, table 100 holding the keys given.
void MakeDecember14(const std::string& path, const std::vector<int32_t>& metricKeys) {
    ContainerReader reader;
    ASSERT_TRUE(reader.open(path));
    std::vector<ContainerDirEntry> directory;
    ASSERT_EQ(ReadContainerDirectory(reader, 36, ContainerHeaderEntryCount(reader), directory), 0);
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<ContainerTableRoom> rooms;
    bool hadBoth = false;
    for (const ContainerDirEntry& e : directory) {
        ContainerTableRoom room{e.table, e.recordSize, e.count, e.capacity};
        std::vector<uint8_t> block(static_cast<size_t>(RecordSpaceBytes(e.capacity, e.recordSize)));
        ASSERT_TRUE(reader.read(e.offset, block.data(), static_cast<int64_t>(block.size())));
        if (e.table == 100 || e.table == 103) {
            hadBoth = hadBoth || e.table == 103;
            room.recordSize = 4;
            room.capacity = 10;
            room.count = e.table == 100 ? static_cast<int32_t>(metricKeys.size()) : 0;
            block.assign(40, 0);
            for (size_t i = 0; e.table == 100 && i < metricKeys.size(); ++i) bytes::store_i32(block.data(), 4 * i, metricKeys[i]);
        }
        blocks.push_back(std::move(block));
        rooms.push_back(room);
    }
    ASSERT_TRUE(hadBoth);
    for (size_t i = 0; i < rooms.size(); ++i) {
        rooms[i].records = blocks[i].data();
        rooms[i].recordBytes = blocks[i].size();
    }
    std::vector<uint8_t> file = BuildContainerFile(rooms, 47);
    ASSERT_FALSE(file.empty());
    WriteBytes(path, std::string(file.begin(), file.end()));
}

class OrgConversionTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        versionFile_ = versions_.path() + "/";
        WriteBytes(versionFile_ + "verfile.dat", "");
        SetVersionFileFolder(versionFile_);
        InstallOrganisationConversion();
    }

    // The small organisation, closed, with its files rewritten as `version` had them.
    SmallOrganisation oldOrganisation(int32_t version) {
        SmallOrganisation org = createSmallOrganisation();
        EXPECT_EQ(CloseOrganization(), 0);
        MakeOld(orgFile(org.fileName), version);
        for (const SmallProcess& p : org.processes) MakeOld(orgFile(p.fileName), version);
        presenter_->clear();
        return org;
    }

    std::vector<std::string> boxes() const { return boxTexts(); }

    TempFolder versions_;
    std::string versionFile_;
};

TEST_F(OrgConversionTest, OldOrganisation_AfterOk_OpensConvertedWithTheSameObjects) {
    SmallOrganisation org = createSmallOrganisation();
    const TableImages before = OrgTablesNow();
    std::map<int32_t, std::vector<std::string>> elementsBefore;
    for (const SmallProcess& p : org.processes) {
        std::vector<uint8_t> header(kProcessHeaderSize);
        ASSERT_EQ(OpenProcess(p.id, header.data(), false, false), 0);
        elementsBefore[p.id] = LiveRecords(15);
        ASSERT_EQ(CloseProcess(p.id), 0);
    }
    ASSERT_EQ(CloseOrganization(), 0);
    MakeOld(orgFile(org.fileName), 46);
    for (const SmallProcess& p : org.processes) MakeOld(orgFile(p.fileName), 46);
    presenter_->clear();

    presenter_->answer(IDOK);
    ASSERT_EQ(OpenOrganization(orgFolder(), org.fileName, true), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind(kQuestion, 0), 0u) << boxes()[0];
    EXPECT_EQ(Organisation().dataVersion, 46) << "the upgrades of version 46 still run";

    const TableImages after = OrgTablesNow();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [table, records] : before) {
        if (table == 45) continue;
        EXPECT_EQ(after.at(table), records) << "table " << table;
    }
    EXPECT_EQ(WithoutFileNames(after.at(45)), WithoutFileNames(before.at(45)));

    // Each process now lives in a new file of its kind's template; the old files wait for the upgrade.
    for (const SmallProcess& p : org.processes) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(Exists(orgFile(p.fileName)));
        std::vector<uint8_t> record(734);
        std::vector<uint8_t> header(kProcessHeaderSize);
        ASSERT_EQ(OpenProcess(p.id, header.data(), true, false), 0);
        ASSERT_EQ(ReadOpenProcessRecord(p.id, record.data()), 0);
        const std::string name = records::RecordView(record.data(), pr::size).get(pr::file_name);
        EXPECT_EQ(name.substr(0, 5), "DECWF") << "kind 3";
        EXPECT_EQ(name.size(), 11u);
        EXPECT_TRUE(Exists(orgFile(name)));
        const std::string file = FileBytes(orgFile(name));
        EXPECT_EQ(file.substr(0, 4), std::string("V32\0", 4));
        EXPECT_EQ(bytes::load_i32(file.data(), 4), 48);
        EXPECT_EQ(LiveRecords(15), elementsBefore[p.id]);
        ASSERT_EQ(CloseProcess(p.id), 0);
    }
    // The upgrade succeeds: the copy takes the file's place and the old process files go.
    ASSERT_EQ(RunOrganisationUpgrade(Organisation().dataVersion), 0);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(Organisation().workingPath.empty());
    EXPECT_EQ(RepoServer().organisation.path, orgFile(org.fileName));
    for (const SmallProcess& p : org.processes) EXPECT_FALSE(Exists(orgFile(p.fileName))) << p.fileName;
    ASSERT_EQ(CloseOrganization(), 0);
    const std::string converted = FileBytes(orgFile(org.fileName));
    EXPECT_EQ(converted.substr(0, 4), std::string("V32\0", 4));
    EXPECT_EQ(bytes::load_i32(converted.data(), 4), 48);
    for (const std::string& name : FolderNames(orgFolder())) EXPECT_NE(name.substr(0, 5), "ORGWF") << name;

    // Opened again, the file is current and no question is asked.
    presenter_->clear();
    ASSERT_EQ(OpenOrganization(orgFolder(), org.fileName, true), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(Organisation().dataVersion, 48);
}

// An organisation of the build of 14 December has the data version of today's layouts but 4-byte
// records in tables 100 and 103: it is converted to today's layouts and keeps all its records.
TEST_F(OrgConversionTest, December14Organisation_FourByteMeasureTables_ConvertedWithAllItsRecords) {
    SmallOrganisation org = createSmallOrganisation();
    const TableImages before = OrgTablesNow();
    ASSERT_EQ(CloseOrganization(), 0);
    MakeDecember14(orgFile(org.fileName), {7, 9});
    for (const SmallProcess& p : org.processes) {
        std::string file = FileBytes(orgFile(p.fileName));
        bytes::store_i32(file.data(), 4, 47);
        WriteBytes(orgFile(p.fileName), file);
    }
    presenter_->clear();

    presenter_->answer(IDOK);
    ASSERT_EQ(OpenOrganization(orgFolder(), org.fileName, true), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind(kQuestion, 0), 0u) << boxes()[0];
    EXPECT_EQ(Organisation().dataVersion, 47);

    const TableImages after = OrgTablesNow();
    for (const auto& [table, records] : before) {
        if (table == 45 || table == 100 || table == 103) continue;
        EXPECT_EQ(after.at(table), records) << "table " << table;
    }
    EXPECT_EQ(WithoutFileNames(after.at(45)), WithoutFileNames(before.at(45)));
    // The metric records keep their keys, in records of 128 bytes.
    std::vector<std::string> metrics;
    for (const int32_t key : {7, 9}) {
        std::string record(128, '\0');
        bytes::store_i32(record.data(), 0, key);
        metrics.push_back(record);
    }
    EXPECT_EQ(after.at(100), metrics);
    EXPECT_TRUE(after.at(103).empty());
    for (const SmallProcess& p : org.processes) {
        std::vector<uint8_t> header(kProcessHeaderSize);
        EXPECT_EQ(OpenProcess(p.id, header.data(), false, false), 0) << p.name;
        EXPECT_EQ(CloseProcess(p.id), 0);
    }
    ASSERT_EQ(RunOrganisationUpgrade(Organisation().dataVersion), 0);
    ASSERT_EQ(CloseOrganization(), 0);
    EXPECT_EQ(bytes::load_i32(FileBytes(orgFile(org.fileName)).data(), 4), 48);

    // Opened again, the file is current and no question is asked.
    presenter_->clear();
    ASSERT_EQ(OpenOrganization(orgFolder(), org.fileName, true), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(Organisation().dataVersion, 48);
    EXPECT_EQ(OrgTablesNow().at(100), metrics);
}

// The converted organisation is opened from its copy; the old files stay as they were until every
// upgrade step has written its changes, and a step that cannot write leaves them so for good.
TEST_F(OrgConversionTest, UpgradeStepFails_TheOldFilesStayByteIdenticalAndTheStepIsNamed) {
    SmallOrganisation org = oldOrganisation(46);
    const std::map<std::string, std::string> before = FolderContents(orgFolder());
    presenter_->answer(IDOK);
    ASSERT_EQ(OpenOrganization(orgFolder(), org.fileName, true), 0);
    const std::string copy = Organisation().workingPath;
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(RepoServer().organisation.path, copy);
    for (const auto& [name, bytes] : before) EXPECT_EQ(FileBytes(orgFile(name)), bytes) << name;
    EXPECT_EQ(FileBytes(copy), "") << "the copy is held in memory until its upgrade is done, its name by an empty file";

    // The held copy is cut short under the open organisation: the next write-back into it fails.
    ASSERT_TRUE(RepoServer().organisation.held);
    RepoServer().organisation.heldFile.resize(40);
    presenter_->clear();
    EXPECT_EQ(RunOrganisationUpgrade(46), 10);
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "The organization could not be brought up to date: step 10 of its upgrade could not write its "
                           "changes. The organization file was left as it was."}));
    EXPECT_FALSE(Organisation().open);
    EXPECT_EQ(FolderContents(orgFolder()), before);

    // Opened again, the file is still old: the conversion and every step are offered again.
    presenter_->clear();
    presenter_->answer(IDOK);
    ASSERT_EQ(OpenOrganization(orgFolder(), org.fileName, true), 0);
    EXPECT_EQ(Organisation().dataVersion, 46);
    EXPECT_EQ(RunOrganisationUpgrade(46), 0);
    ASSERT_EQ(CloseOrganization(), 0);
    const std::string upgraded = FileBytes(orgFile(org.fileName));
    EXPECT_EQ(bytes::load_i32(upgraded.data(), 4), 48);
    for (const SmallProcess& p : org.processes) EXPECT_FALSE(Exists(orgFile(p.fileName))) << p.fileName;
}

TEST_F(OrgConversionTest, ProcessFileFailsHalfWay_EveryFileStaysAsItWas) {
    SmallOrganisation org = oldOrganisation(46);
    // The second process file loses its records: the first converts, the second cannot.
    const std::string second = orgFile(org.processes[1].fileName);
    WriteBytes(second, FileBytes(second).substr(0, 36 + 20 * 5));
    const auto before = FolderContents(orgFolder());

    presenter_->answer(IDOK);
    EXPECT_EQ(OpenOrganization(orgFolder(), org.fileName, true), 1);
    EXPECT_EQ(boxes().back(), kInvalid);
    EXPECT_FALSE(Organisation().open);
    EXPECT_EQ(FolderContents(orgFolder()), before) << "no new file is left and no old one is changed";
}

// An old organisation whose process record names a process file outside its folder (a copy of a
// sound one, as a crafted file would point at it): the conversion neither reads nor removes it, and
// the open takes the record off the list with one message.
TEST_F(OrgConversionTest, AProcessFileNamedOutsideTheFolderIsNeitherConvertedNorRemoved) {
    TempFolder outside;
    std::vector<CraftedName> names = CraftedNamesTo(outside.path(), "victim.prc");
    names.push_back({"filling the field", std::string(128, 'a')});
    for (const CraftedName& c : names) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const std::string org = folder.path() + "/";
        SmallOrganisation small = createSmallOrganisation(org);
        const SmallProcess& first = small.processes[0];
        ASSERT_TRUE(StoreRawProcessFileName(first.id, c.name));
        ASSERT_EQ(SaveProcessList(), 0);
        ASSERT_EQ(CloseOrganization(), 0);
        MakeOld(org + small.fileName, 46);
        for (const SmallProcess& p : small.processes) MakeOld(org + p.fileName, 46);
        WriteBytes(outside.file("victim.prc"), FileBytes(org + first.fileName));
        const auto before = FolderContents(outside.path());
        presenter_->clear();

        presenter_->answer(IDOK);
        ASSERT_EQ(OpenOrganization(org, small.fileName, true), 0);
        EXPECT_EQ(FolderContents(outside.path()), before);
        ASSERT_EQ(boxes().size(), 2u);
        EXPECT_EQ(boxes()[0].rfind(kQuestion, 0), 0u) << boxes()[0];
        const std::string shown = c.name.size() > 80 ? c.name.substr(0, 80) + "..." : c.name;
        EXPECT_EQ(boxes()[1], "These processes name files that are not plain file names in the organization's folder; they "
                              "were taken off the organization's list:\nthe process \"Order Handling\": \"" +
                                  shown + "\"");
        std::string file;
        EXPECT_EQ(GetProcessFileName(file, first.id), 1);
        EXPECT_EQ(GetProcessFileName(file, small.processes[1].id), 0);
        ASSERT_EQ(CloseOrganization(), 0);
    }
}

// An old organisation whose process list names the organisation file itself as a process's file:
// that file is not taken for a process file, so the upgrade's end, which deletes the converted
// process files' old files, leaves the upgraded organisation in place.
TEST_F(OrgConversionTest, AProcessNamingTheOrganisationFile_TheUpgradedFileStays) {
    SmallOrganisation small = createSmallOrganisation();
    // The second: the first process file is converted before it, as a sound process file.
    ASSERT_TRUE(StoreRawProcessFileName(small.processes[1].id, small.fileName));
    ASSERT_EQ(SaveProcessList(), 0);
    ASSERT_EQ(CloseOrganization(), 0);
    MakeOld(orgFile(small.fileName), 46);
    for (const SmallProcess& p : small.processes) MakeOld(orgFile(p.fileName), 46);
    presenter_->clear();

    presenter_->answer(IDOK);
    ASSERT_EQ(OpenOrganization(orgFolder(), small.fileName, true), 0);
    ASSERT_EQ(RunOrganisationUpgrade(Organisation().dataVersion), 0);
    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_TRUE(Exists(orgFile(small.fileName)));
    EXPECT_EQ(bytes::load_i32(FileBytes(orgFile(small.fileName)).data(), 4), 48);
    presenter_->clear();
    ASSERT_EQ(OpenOrganization(orgFolder(), small.fileName, true), 0);
    EXPECT_EQ(Organisation().dataVersion, 48);
    std::string file;
    EXPECT_EQ(GetProcessFileName(file, small.processes[0].id), 0);
    ASSERT_EQ(CloseOrganization(), 0);
}

struct RefusalCase {
    const char* name;
    int32_t version;      // -1: a file of 20 bytes
    bool forWriting;
    bool removeVersionFile;
    int answer;
    bool asked;                       // the conversion question comes first
    std::vector<std::string> texts;   // the boxes after the question
};

class OrgConversionRefusalTest : public OrgConversionTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(OrgConversionRefusalTest, RefusedOrFailed_LeavesTheFilesAsTheyWere) {
    const RefusalCase& c = GetParam();
    SmallOrganisation org = oldOrganisation(46);
    if (c.version == -1) WriteBytes(orgFile(org.fileName), std::string(20, 'x'));
    else MakeOld(orgFile(org.fileName), c.version);
    if (c.removeVersionFile) DeleteFile((versionFile_ + "verfile.dat").c_str());
    const auto before = FolderContents(orgFolder());
    presenter_->answer(c.answer);
    EXPECT_EQ(OpenOrganization(orgFolder(), org.fileName, c.forWriting), 1);
    std::vector<std::string> texts = boxes();
    if (c.asked) {
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0].rfind(kQuestion, 0), 0u);
        texts.erase(texts.begin());
    }
    // Each refusal of the file itself names it.
    std::vector<std::string> expected = c.texts;
    for (std::string& t : expected) {
        const size_t at = t.find("{file}");
        if (at != std::string::npos) t.replace(at, 6, orgFile(org.fileName));
    }
    EXPECT_EQ(texts, expected);
    EXPECT_FALSE(Organisation().open);
    EXPECT_EQ(FolderContents(orgFolder()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrgConversionRefusalTest,
    ::testing::Values(RefusalCase{"NewerVersion", 49, true, false, IDOK, false, {"An old version of the system\n{file}"}},
                      RefusalCase{"ShorterThanAHeader", -1, true, false, IDOK, false, {"{file}\nis not an organization file."}},
                      RefusalCase{"QuestionCancelled", 46, true, false, IDCANCEL, true, {}},
                      RefusalCase{"OpenedReadOnly", 46, false, false, IDOK, true, {"Organization Should be opened in Read/Write Mode"}},
                      RefusalCase{"NoVersionFile", 46, true, true, IDOK, true, {kInvalid}}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// What an older file only claims is refused before room is made for it: a directory count, a
// table's room or the old currency table's count beyond the file. Each reserved its bytes (up to
// 2 GB) before its read failed.
TEST_F(OrgConversionTest, DirectoryOrRoomBeyondTheFile_RefusedWithoutRoomForIt) {
    struct Case {
        const char* name;
        int32_t version;  // the currencies of version 45 and older are read first, on their own
        int64_t at;       // the field changed: bytes 8-11 (the entry count) or a field of an entry
        int32_t value;
    };
    SmallOrganisation org = oldOrganisation(46);
    const std::string file = FileBytes(orgFile(org.fileName));
    ASSERT_GE(file.size(), 56u);
    const int64_t entries = 36 + 20 * static_cast<int64_t>(bytes::load_i32(file.data(), 8));
    ASSERT_LE(entries, static_cast<int64_t>(file.size()));
    // The first table of records of some size: its capacity (bytes 12-15 of its entry) claims 300 MB.
    int64_t entry = 36;
    while (entry < entries && bytes::load_i32(file.data(), entry + 4) <= 0) entry += 20;
    ASSERT_LT(entry, entries);
    const int32_t recordSize = bytes::load_i32(file.data(), entry + 4);
    // The currency table (5): its count (bytes 8-11 of its entry) claims 300 MB.
    int64_t currencies = 36;
    while (currencies < entries && bytes::load_i32(file.data(), currencies) != 5) currencies += 20;
    ASSERT_LT(currencies, entries);
    const int32_t currencySize = bytes::load_i32(file.data(), currencies + 4);
    ASSERT_GT(currencySize, 0);
    const Case cases[] = {
        {"entry count 16,777,285", 46, 8, 16777285},
        {"a table's room of 300 MB", 46, entry + 12, 300000000 / recordSize},
        {"currencies of 300 MB", 45, currencies + 8, 300000000 / currencySize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string changed = file;
        bytes::store_i32(changed.data(), 4, c.version);
        bytes::store_i32(changed.data(), c.at, c.value);
        WriteBytes(orgFile(org.fileName), changed);
        const auto before = FolderContents(orgFolder());
        presenter_->answer(IDOK);
        LargestAllocation watch;
        if (!watch.active()) GTEST_SKIP() << "allocations are watched only in sanitized builds";
        EXPECT_NE(OpenOrganization(orgFolder(), org.fileName, true), 0);
        EXPECT_LT(watch.bytes(), 16u << 20);
        EXPECT_FALSE(Organisation().open);
        EXPECT_EQ(FolderContents(orgFolder()), before);
        presenter_->clear();
    }
}

TEST_F(OrgConversionTest, CurrencyMappingCancelled_NothingConverted) {
    SmallOrganisation org = oldOrganisation(40);
    const auto before = FolderContents(orgFolder());
    presenter_->onDialog("#104", [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    presenter_->answer(IDOK);
    EXPECT_EQ(OpenOrganization(orgFolder(), org.fileName, true), 1);
    EXPECT_EQ(boxes().back(), "Conversion Canceled by the user");
    EXPECT_EQ(ConvertedCurrencies().records, 0u);
    EXPECT_FALSE(ConvertedCurrencies().confirmed);
    EXPECT_EQ(FolderContents(orgFolder()), before);
}

TEST_F(OrgConversionTest, Version40_CurrenciesMapped_KeptForTheUpgradeInTheCurrentLayout) {
    SmallOrganisation org = createSmallOrganisation();
    const std::vector<std::string> currencies = OrgTablesNow().at(5);
    ASSERT_FALSE(currencies.empty());
    ASSERT_EQ(CloseOrganization(), 0);
    MakeOld(orgFile(org.fileName), 40);
    for (const SmallProcess& p : org.processes) MakeOld(orgFile(p.fileName), 40);
    presenter_->clear();
    // Each existing currency in turn is mapped to the first locale currency still free.
    presenter_->onDialog("#104", [](HWND dialog) {
        const LRESULT count = SendDlgItemMessageA(dialog, 1005, LVM_GETITEMCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            LVITEM selected;
            selected.stateMask = LVIS_SELECTED;
            selected.state = LVIS_SELECTED;
            SendDlgItemMessageA(dialog, 1005, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&selected));
            SendDlgItemMessageA(dialog, 1006, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&selected));
            SendMessageA(dialog, WM_COMMAND, 1007, 0);
        }
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    presenter_->answer(IDOK);
    ASSERT_EQ(OpenOrganization(orgFolder(), org.fileName, true), 0);
    EXPECT_EQ(Organisation().dataVersion, 40);
    const ConvertedCurrenciesBlock& kept = ConvertedCurrencies();
    ASSERT_TRUE(kept.confirmed);
    ASSERT_EQ(kept.count, static_cast<int32_t>(currencies.size()));
    const auto* records = static_cast<const uint8_t*>(GlobalLock(kept.records));
    ASSERT_TRUE(records);
    for (size_t i = 0; i < currencies.size(); ++i) {
        SCOPED_TRACE(i);
        const uint8_t* r = records + i * 69;
        const auto* old = reinterpret_cast<const uint8_t*>(currencies[i].data());
        EXPECT_EQ(bytes::load_i32(r, 0), bytes::load_i32(old, 0));
        EXPECT_EQ(bytes::load_i32(r, 45), bytes::load_i32(old, 45));
        EXPECT_NE(bytes::load_i32(r, 49), 0) << "mapped to a locale";
        // Named after the locale's currency, blank-padded to the fields.
        EXPECT_EQ(bytes::load_text(r, 4, 36).size(), 35u);
        EXPECT_EQ(bytes::load_text(r, 40, 5).size(), 4u);
    }
    EXPECT_EQ(bytes::load_text(records, 4, 36), "Australian Dollar(Australia) - Eng ");
    EXPECT_EQ(bytes::load_i32(records, 49), 0x0C09);
    GlobalUnlock(kept.records);
    ReleaseConvertedCurrencies();
}

TEST_F(OrgConversionTest, SixteenBitCheck_OnlyOldHeadersGoToTheOutsideConverter) {
    const std::string path = orgFile("H.ORG");
    char buffer[260] = {};
    std::strncpy(buffer, path.c_str(), sizeof buffer - 1);
    std::string header(36, '\0');
    header.replace(0, 4, std::string("V32\0", 4));
    bytes::store_i32(header.data(), 4, 47);
    header[12] = 1;
    WriteBytes(path, header);
    EXPECT_EQ(Convert16BitOrganization(buffer), 1);
    bytes::store_i32(header.data(), 4, 0x00010014);   // low half 20: a 16-bit version
    WriteBytes(path, header);
    EXPECT_EQ(Convert16BitOrganization(buffer), 0);
    EXPECT_EQ(OrvantiCallCount(), 1);
    WriteBytes(path, header.substr(0, 35));
    EXPECT_EQ(Convert16BitOrganization(buffer), 9999);
    EXPECT_EQ(std::string(buffer), path);
}

// One step record of "verfile.dat".
std::string Step(int32_t version, uint8_t action, int8_t table, int32_t position, int32_t length, int32_t condition,
                 uint8_t fill) {
    std::string s(19, '\0');
    bytes::store_i32(s.data(), 0, version);
    s[4] = static_cast<char>(action);
    s[5] = static_cast<char>(table);
    bytes::store_i32(s.data(), 6, position);
    bytes::store_i32(s.data(), 10, length);
    bytes::store_i32(s.data(), 14, condition);
    s[18] = static_cast<char>(fill);
    return s;
}

TEST_F(OrgConversionTest, VersionFile_StepsOfNewerVersionsOnly_OutOfRangeTablesIgnored) {
    WriteBytes(versionFile_ + "verfile.dat",
               Step(41, 11, 7, 0, 1, 0, 0) + Step(40, 11, 7, 0, 2, 0, 0) + Step(45, 12, -3, 0, 1, 0, 0) +
                   Step(45, 12, 120, 0, 1, 0, 0) + Step(46, 1, 9, 0, 0, 0, 0) + "xx");
    OrgConversion().dataVersion = 40;
    OrgConversion().converters.assign(100, TableConverter{});
    ASSERT_EQ(ReadVersionFile(), 0);
    ASSERT_EQ(OrgConversion().converters[7].steps.size(), 1u);
    EXPECT_EQ(OrgConversion().converters[7].steps[0].version, 41);
    EXPECT_EQ(OrgConversion().converters[9].steps.size(), 1u);
    EXPECT_EQ(OrgConversion().ignoredSteps, 2) << "tables -3 and 120 name no converter";
}

TEST_F(OrgConversionTest, ConversionSteps_ReshapeEveryRecordByTheirAction) {
    struct Case {
        const char* name;
        int32_t recordSize;
        ConversionStep step;
        int32_t newSize;
        std::string first;   // the first record afterwards
    };
    // Two records "abcd..." of the size given; the cases look at the first one.
    const Case cases[] = {
        {"insert 2 at 1", 4, {0, 11, 0, 1, 2, 0, '*'}, 6, "a**bcd"},
        {"insert at the end", 4, {0, 11, 0, 4, 1, 0, '*'}, 5, "abcd*"},
        {"remove 2 at 1", 4, {0, 12, 0, 1, 2, 0, 0}, 2, "ad"},
        {"remove past the end: ignored", 4, {0, 12, 0, 3, 2, 0, 0}, 4, "abcd"},
        {"condition 44 on 4-byte records: ignored", 4, {0, 11, 0, 0, 1, 44, '*'}, 4, "abcd"},
        {"condition 44 on 160-byte records", 160, {0, 11, 0, 0, 1, 44, '*'}, 161, "*abcd"},
        {"unknown condition", 4, {0, 11, 0, 0, 1, 7, '*'}, 4, "abcd"},
        {"unknown action", 4, {0, 5, 0, 0, 1, 0, '*'}, 4, "abcd"},
        {"new block", 4, {0, 1, 0, 0, 0, 0, 0}, 4, std::string(4, '\0')},
        {"87-byte records: 80 at 117 becomes 110 at 87", 87, {0, 11, 0, 117, 80, 0, '*'}, 197, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableConverter t;
        t.recordSize = c.recordSize;
        t.count = 2;
        t.capacity = 3;
        t.records.assign(static_cast<size_t>(3 * c.recordSize), 0);
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < c.recordSize; ++i) t.records[static_cast<size_t>(r * c.recordSize + i)] = static_cast<uint8_t>('a' + i % 26);
        t.steps.push_back(c.step);
        ApplyConversionSteps(t);
        EXPECT_EQ(t.recordSize, c.newSize);
        const std::string first(t.records.begin(), t.records.begin() + c.newSize);
        EXPECT_EQ(first.substr(0, c.first.size()), c.first);
        if (c.recordSize == 87) {
            EXPECT_EQ(t.steps[0].position, 87);
            EXPECT_EQ(t.steps[0].length, 110);
            EXPECT_EQ(first.substr(87, 110), std::string(110, '*'));
        }
        if (c.step.action == 1) {
            EXPECT_GE(t.records.size(), static_cast<size_t>(100 * c.recordSize));
        } else if (c.newSize != c.recordSize) {
            const std::string second(t.records.begin() + c.newSize, t.records.begin() + 2 * c.newSize);
            EXPECT_EQ(second, first) << "every record is reshaped alike";
        }
    }
}

}  // namespace
