// Organisation create, open, save as and close: the path checks, the code-page check with its
// read-only open, the default calendar, and the clean-up of a save as that fails half way.
#include "app/base/menu_state_hook.h"
#include "app/base/message_boxes.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/tests/file_bytes.h"
#include "app/store/repo_state.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/strings.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace {

namespace os = records::org_settings_record;
namespace cal = records::calendar_table;

class OrganisationTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        RecordedMenuStates().clear();
        SetMenuStateUpdater(RecordMenuState);
    }

    // Writes the code page into the settings record of a closed organisation file.
    void setSavedCodePage(const std::string& fileName, int32_t codePage) {
        ASSERT_EQ(OpenOrganization(orgFolder(), fileName, true), 0);
        std::vector<uint8_t> settings(kOrgSettingsBytes);
        ASSERT_EQ(ReadOrgSettings(settings.data()), 0);
        bytes::store_i32(settings.data(), os::code_page.offset, codePage);
        ASSERT_EQ(WriteOrgSettings(settings.data()), 0);
        ASSERT_EQ(CloseOrganization(), 0);
        presenter_->clear();
    }

    // The calendars of the open organisation: (name, start time) of each.
    std::vector<std::pair<std::string, int32_t>> calendars() {
        EXPECT_EQ(call(repo_op::LoadTable, 8).status, 0);
        std::vector<std::pair<std::string, int32_t>> out;
        for (const std::string& r : LiveRecords(8)) {
            records::RecordView v(r.data(), cal::size);
            out.emplace_back(v.get(cal::name), v.get(cal::start_time));
        }
        return out;
    }
};

TEST_F(OrganisationTest, StatusThirteen_SaysNoOrganisationIsOpenUntilOneIs_ThenShortMemory) {
    constexpr const char* kNoOrganisation = "No organization is open. Open an organization or make a new one first.";
    constexpr const char* kShortMemory =
        "There is not enough memory to complete this operation. Close some windows and try again.";
    const int32_t status = call(repo_op::LoadTable, 8).status;
    EXPECT_EQ(status, 13) << "the calendars are the organisation's";
    EXPECT_EQ(FormatCatalogMessage(0, status), kNoOrganisation);
    createOrganisation();
    EXPECT_EQ(FormatCatalogMessage(0, 13), kShortMemory);
    ASSERT_EQ(CloseOrganization(), 0);
    EXPECT_EQ(FormatCatalogMessage(0, 13), kNoOrganisation);
}

TEST_F(OrganisationTest, Create_NetworkShare_RefusedBeforeAnythingIsWritten) {
    EXPECT_EQ(CreateOrganization("\\\\server\\share\\", "NET.ORG"), 1);
    EXPECT_EQ(OpenOrganization("\\\\server\\share\\", "NET.ORG", true), 1);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Please Map network drive", "Please Map network drive"}));
    EXPECT_FALSE(Organisation().open);
    EXPECT_FALSE(RepoServer().organisation.attached());
}

TEST_F(OrganisationTest, Create_FolderAndName229Characters_Accepted_230Refused) {
    const size_t folder = orgFolder().size();
    ASSERT_LT(folder + 8, 229u);
    const std::string accepted = std::string(229 - folder - 4, 'a') + ".ORG";
    const std::string refused = std::string(230 - folder - 4, 'b') + ".ORG";

    EXPECT_EQ(CreateOrganization(orgFolder(), refused), 1);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"too long path, unable to create file"}));
    EXPECT_FALSE(Exists(orgFile(refused)));
    EXPECT_FALSE(Organisation().open);

    EXPECT_EQ(CreateOrganization(orgFolder(), accepted), 0);
    EXPECT_TRUE(Exists(orgFile(accepted)));
    EXPECT_TRUE(Organisation().open);
    EXPECT_EQ(boxTexts().size(), 1u);
}

TEST_F(OrganisationTest, Create_AnOrganisationIsOpen_Refused) {
    createOrganisation();
    EXPECT_EQ(CreateOrganization(orgFolder(), "SECOND.ORG"), 1);
    EXPECT_FALSE(Exists(orgFile("SECOND.ORG")));
    EXPECT_EQ(Organisation().fileName, "TEST.ORG");
}

TEST_F(OrganisationTest, Create_SettingsRecordAndTwentyFourHourCalendar) {
    createOrganisation();
    std::vector<uint8_t> settings(kOrgSettingsBytes);
    ASSERT_EQ(ReadOrgSettings(settings.data()), 0);
    records::RecordView s(settings.data(), kOrgSettingsBytes);
    EXPECT_EQ(s.get(os::default_calendar), 1);
    EXPECT_EQ(s.get(os::own_location), 1);
    EXPECT_EQ(s.get(os::currency), 1);
    EXPECT_EQ(s.get(os::code_page), static_cast<int32_t>(GetACP()));
    EXPECT_EQ(s.get(os::preference_set), 1);
    // Named after its file, 34 characters blank-padded, as the Organization Info dialog stores it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(settings.data() + 15), 35), "TEST" + std::string(30, ' ') + '\0');

    auto all = calendars();
    auto it = std::find_if(all.begin(), all.end(), [](const auto& c) { return c.first == "24 Hours calendar"; });
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->second, 0);
    EXPECT_TRUE(Organisation().writable);
    EXPECT_EQ(RecordedMenuStates(), (std::vector<int32_t>{101}));
}

TEST_F(OrganisationTest, Open_CodePage1251_OpensAs1252WithoutWarning) {
    createOrganisation();
    ASSERT_EQ(CloseOrganization(), 0);
    setSavedCodePage("TEST.ORG", 1251);
    ASSERT_EQ(OpenOrganization(orgFolder(), "TEST.ORG", true), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(Organisation().codePage, 1252);
    EXPECT_TRUE(Organisation().writable);
    EXPECT_FALSE(Organisation().readOnly);
}

TEST_F(OrganisationTest, Open_SettingsWithoutCodePage_AreRepairedWithAMessage) {
    createOrganisation();
    ASSERT_EQ(CloseOrganization(), 0);
    setSavedCodePage("TEST.ORG", 0);
    ASSERT_EQ(OpenOrganization(orgFolder(), "TEST.ORG", true), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Error");
    EXPECT_EQ(presenter_->boxes()[0].text, "There was an in the code page of this organization & it has been adjusted");
    std::vector<uint8_t> settings(kOrgSettingsBytes);
    ASSERT_EQ(ReadOrgSettings(settings.data()), 0);
    EXPECT_EQ(records::RecordView(settings.data(), kOrgSettingsBytes).get(os::code_page), 1252);
    EXPECT_TRUE(Organisation().writable);
}

TEST_F(OrganisationTest, Open_CodePage932OnA1252System_WarnsNamingBothAndOpensReadOnly) {
    createOrganisation();
    ASSERT_EQ(CloseOrganization(), 0);
    setSavedCodePage("TEST.ORG", 932);
    const std::string before = FileBytes(orgFile("TEST.ORG"));

    ASSERT_EQ(OpenOrganization(orgFolder(), "TEST.ORG", true), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Warning");
    EXPECT_EQ(presenter_->boxes()[0].text,
              "The saved Locale in this Organization is Japanese but your system locale isLatin Locale - US, Western "
              "Europe -. The Organization will open as read only, changes can not be saved and data may not be "
              "displayed correctly.");
    EXPECT_TRUE(Organisation().readOnly);
    EXPECT_FALSE(Organisation().writable);

    // Nothing reaches the file of a read-only organisation.
    std::vector<uint8_t> header(kProcessHeaderSize, 0);
    ASSERT_EQ(AddProcessSlot(header.data()), 0);
    EXPECT_EQ(SaveProcess(CurrentProcessId(), true), 100);
    EXPECT_EQ(call(repo_op::WriteBack, 1).status, 13);
    EXPECT_EQ(FileBytes(orgFile("TEST.ORG")), before);
}

TEST_F(OrganisationTest, Open_SystemCodePageUnsupported_SaysSo) {
    createOrganisation();
    ASSERT_EQ(CloseOrganization(), 0);
    SetActiveCodePage(1251);
    ASSERT_EQ(OpenOrganization(orgFolder(), "TEST.ORG", true), 0);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_NE(boxTexts()[0].find("Latin Locale - US, Western Europe - but your system locale is not supported by "
                                 "Norvik Velmora Kestrelle. The Organization"),
              std::string::npos);
    EXPECT_TRUE(Organisation().readOnly);
}

TEST_F(OrganisationTest, Open_CalendarsAllWithAStartTime_AddsThe24HourCalendarOnlyBelowVersion14) {
    struct Case {
        int32_t version;
        bool added;
    } cases[] = {{13, true}, {14, false}, {47, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        createOrganisation("CAL.ORG");
        ASSERT_EQ(call(repo_op::LoadAndIndex, 8, cal::key_index).status, 0);
        for (const std::string& r : LiveRecords(8))
            if (records::RecordView(r.data(), cal::size).get(cal::start_time) == 0) {
                ASSERT_EQ(call(repo_op::Delete, 8, cal::key_index, r.data()).status, 0);
            }
        ASSERT_EQ(call(repo_op::WriteBack, 8).status, 0);
        ASSERT_EQ(CloseOrganization(), 0);
        std::string file = FileBytes(orgFile("CAL.ORG"));
        bytes::store_i32(file.data(), 4, c.version);
        WriteBytes(orgFile("CAL.ORG"), file);

        ASSERT_EQ(OpenOrganization(orgFolder(), "CAL.ORG", true), 0);
        auto all = calendars();
        bool has = std::any_of(all.begin(), all.end(), [](const auto& x) { return x.first == "24 Hours calendar"; });
        EXPECT_EQ(has, c.added);
        ASSERT_EQ(CloseOrganization(), 0);
        std::filesystem::remove(orgFile("CAL.ORG"));
    }
}

TEST_F(OrganisationTest, Open_ProcessBackupsOfAnInterruptedSave_ArePutBackWhenTheyHoldTheSameProcess) {
    SmallOrganisation small = createSmallOrganisation();
    ASSERT_EQ(CloseOrganization(), 0);
    const SmallProcess& first = small.processes[0];
    const SmallProcess& second = small.processes[1];
    ASSERT_EQ(first.fileName, "DECWFaa.aaa");
    ASSERT_EQ(second.fileName, "DECWFaa.aab");
    const std::string firstBytes = FileBytes(orgFile(first.fileName));
    const std::string secondBytes = FileBytes(orgFile(second.fileName));
    // The first save was interrupted after its backup was made; the second's backup name holds a
    // copy of the first process, and a new process's backup lies beside them.
    WriteBytes(orgFile("PTEMPaa.aaa"), firstBytes);
    WriteBytes(orgFile(first.fileName), firstBytes.substr(0, firstBytes.size() - 5));
    WriteBytes(orgFile("PTEMPaa.aab"), firstBytes);
    WriteBytes(orgFile("PTEMPNW.012"), secondBytes);

    ASSERT_EQ(OpenOrganization(orgFolder(), small.fileName, true), 0);
    EXPECT_EQ(FileBytes(orgFile(first.fileName)), firstBytes);
    EXPECT_FALSE(Exists(orgFile("PTEMPaa.aaa")));
    EXPECT_EQ(FileBytes(orgFile(second.fileName)), secondBytes);
    EXPECT_TRUE(Exists(orgFile("PTEMPaa.aab")));
    EXPECT_TRUE(Exists(orgFile("PTEMPNW.012")));
}

// An open writes the process list back only when it took a record off it; otherwise the
// organisation file stays the very file it was, not a rewritten copy of the same bytes.
TEST_F(OrganisationTest, Open_WritesTheProcessListBackOnlyWhenARecordLeftIt) {
    struct Case {
        const char* name;
        bool processFileMissing;
        bool rewritten;
    };
    const Case cases[] = {{"every process file present", false, false}, {"a process file missing", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string dir = folder.path() + "/";
        SmallOrganisation small = createSmallOrganisation(dir);
        ASSERT_EQ(CloseOrganization(), 0);
        if (c.processFileMissing) { ASSERT_TRUE(std::filesystem::remove(dir + small.processes[0].fileName)); }
        const std::string path = dir + small.fileName;
        const std::string before = FileBytes(path);
        struct stat was{};
        ASSERT_EQ(stat(path.c_str(), &was), 0);
        presenter_->clear();

        ASSERT_EQ(OpenOrganization(dir, small.fileName, true), 0);
        struct stat is{};
        ASSERT_EQ(stat(path.c_str(), &is), 0);
        EXPECT_EQ(is.st_ino != was.st_ino, c.rewritten);
        if (!c.rewritten) { EXPECT_EQ(FileBytes(path), before); }
        std::string name;
        EXPECT_EQ(GetProcessFileName(name, small.processes[0].id), c.processFileMissing ? 1 : 0);
        ASSERT_EQ(CloseOrganization(), 0);
    }
}

TEST_F(OrganisationTest, SaveAs_ThirdProcessFileFails_RemovesTheCopiesAndTheFolder) {
    SmallOrganisation small = createSmallOrganisation();
    const int32_t third = newProcess("Third");
    ASSERT_EQ(addElement(1, "Only", 1), 0);
    ASSERT_EQ(SaveProcess(third, true), 0);
    std::vector<uint8_t> record(kProcessRecordSize);
    ReadOpenProcessRecord(third, record.data());
    const std::string thirdFile = records::RecordView(record.data(), records::process_record::size)
                                      .get(records::process_record::file_name);
    ASSERT_EQ(CloseProcess(third), 0);
    // The third process's file is gone when the save as copies it.
    std::filesystem::remove(orgFile(thirdFile));
    presenter_->clear();

    TempFolder target;
    const std::string newFolder = target.path() + "/copy";
    std::filesystem::create_directory(newFolder);
    EXPECT_EQ(SaveOrganizationAs(newFolder + "/", "COPY.ORG"), 1);
    EXPECT_FALSE(Exists(newFolder));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Error Cannot Open File to Read\n" + newFolder + "/" + thirdFile}));
    EXPECT_TRUE(Organisation().open);
    EXPECT_EQ(Organisation().folder, orgFolder());
    EXPECT_EQ(Organisation().fileName, small.fileName);
}

// The save as fails at the third process, into a folder that holds an earlier copy under the same
// names: every file there keeps its earlier content and no temporary file is left beside them.
TEST_F(OrganisationTest, SaveAs_FailingHalfWay_LeavesTheTargetFolderAsItWas) {
    SmallOrganisation small = createSmallOrganisation();
    const int32_t third = newProcess("Third");
    ASSERT_EQ(addElement(1, "Only", 1), 0);
    ASSERT_EQ(SaveProcess(third, true), 0);
    std::vector<uint8_t> record(kProcessRecordSize);
    ReadOpenProcessRecord(third, record.data());
    const std::string thirdFile = records::RecordView(record.data(), records::process_record::size)
                                      .get(records::process_record::file_name);
    ASSERT_EQ(CloseProcess(third), 0);
    std::filesystem::remove(orgFile(thirdFile));

    TempFolder target;
    const std::string newFolder = target.path() + "/";
    std::vector<std::string> names = {"COPY.ORG", thirdFile};
    for (const SmallProcess& p : small.processes) names.push_back(p.fileName);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) std::ofstream(newFolder + name, std::ios::binary) << "earlier " << name;
    presenter_->clear();

    EXPECT_EQ(SaveOrganizationAs(newFolder, "COPY.ORG"), 1);
    std::vector<std::string> listing;
    for (const auto& entry : std::filesystem::directory_iterator(newFolder)) listing.push_back(entry.path().filename().string());
    std::sort(listing.begin(), listing.end());
    EXPECT_EQ(listing, names);
    for (const std::string& name : names) EXPECT_EQ(FileBytes(newFolder + name), "earlier " + name) << name;
    EXPECT_EQ(Organisation().folder, orgFolder());
}

TEST_F(OrganisationTest, SaveAs_Succeeds_CopiesEverythingAndMovesTheOrganisation) {
    SmallOrganisation small = createSmallOrganisation();
    TempFolder target;
    const std::string newFolder = target.path() + "/";
    ASSERT_EQ(SaveOrganizationAs(newFolder, "MOVED.ORG"), 0);
    EXPECT_EQ(FileBytes(newFolder + "MOVED.ORG"), FileBytes(orgFile(small.fileName)));
    for (const SmallProcess& p : small.processes)
        EXPECT_EQ(FileBytes(newFolder + p.fileName), FileBytes(orgFile(p.fileName)));
    EXPECT_EQ(Organisation().folder, newFolder);
    EXPECT_TRUE(Organisation().writable);

    // Later writes reach the new file only.
    const std::string old = FileBytes(orgFile(small.fileName));
    std::vector<uint8_t> settings(kOrgSettingsBytes);
    ASSERT_EQ(ReadOrgSettings(settings.data()), 0);
    settings[os::organisation_name.offset] = 'X';
    ASSERT_EQ(WriteOrgSettings(settings.data()), 0);
    EXPECT_EQ(FileBytes(orgFile(small.fileName)), old);
    EXPECT_NE(FileBytes(newFolder + "MOVED.ORG"), old);
}

// The organisation file holds the employees' passwords as they are: it and its process files are
// made for their owner alone, whatever the creation mask lets through, and so are the copies of a
// Save As; a file that others could read is its owner's alone again once it is written.
TEST_F(OrganisationTest, NewAndRewrittenFilesAreTheOwnersAlone) {
    const mode_t mask = umask(022);
    SmallOrganisation small = createSmallOrganisation();
    const auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    const auto shared = ownerOnly | std::filesystem::perms::group_read | std::filesystem::perms::others_read;
    auto mode = [](const std::string& path) { return std::filesystem::status(path).permissions(); };
    EXPECT_EQ(mode(orgFile(small.fileName)), ownerOnly);
    for (const SmallProcess& p : small.processes) EXPECT_EQ(mode(orgFile(p.fileName)), ownerOnly) << p.fileName;

    const SmallProcess& first = small.processes[0];
    std::filesystem::permissions(orgFile(first.fileName), shared);
    std::filesystem::permissions(orgFile(small.fileName), shared);
    ASSERT_EQ(OpenProcess(first.id, nullptr, true, false), 0);
    ASSERT_EQ(addElement(9, "Added", 1), 0);
    ASSERT_EQ(SaveProcess(first.id, true), 0);
    ASSERT_EQ(CloseProcess(first.id), 0);
    EXPECT_EQ(mode(orgFile(first.fileName)), ownerOnly);
    EXPECT_EQ(mode(orgFile(small.fileName)), ownerOnly);

    TempFolder target;
    ASSERT_EQ(SaveOrganizationAs(target.path() + "/", "MOVED.ORG"), 0);
    umask(mask);
    EXPECT_EQ(mode(target.file("MOVED.ORG")), ownerOnly);
    for (const SmallProcess& p : small.processes) EXPECT_EQ(mode(target.file(p.fileName)), ownerOnly) << p.fileName;
}

TEST_F(OrganisationTest, SaveAs_PathLongerThan255_Refused) {
    createOrganisation();
    EXPECT_EQ(SaveOrganizationAs("/tmp/" + std::string(250, 'x') + "/", "A.ORG"), 1);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"too long path, unable to create file"}));
    EXPECT_EQ(Organisation().fileName, "TEST.ORG");
}

TEST_F(OrganisationTest, Close_UnloadsEverythingAndClosesOpenProcesses) {
    createOrganisation();
    ASSERT_NE(newProcess("Still open"), 0);
    RecordedMenuStates().clear();
    ASSERT_EQ(CloseOrganization(), 0);
    EXPECT_FALSE(Organisation().open);
    EXPECT_FALSE(RepoServer().organisation.attached());
    EXPECT_FALSE(ProcessSlots().allocated);
    EXPECT_EQ(CurrentProcessId(), 0);
    for (size_t n = 0; n < RepoServer().tables.size(); ++n)
        if (RepoServer().tables[n].kind != 's') {
            EXPECT_FALSE(RepoServer().tables[n].loaded()) << n;
        }
    EXPECT_EQ(RecordedMenuStates(), (std::vector<int32_t>{202, 201}));
}

}  // namespace

namespace {

// Writes of each kind to organisation table 2 while it is not loaded: the file holds the change once
// the organisation is closed and opened again.
TEST_F(OrganisationTest, LockedWrite_TableNotLoaded_IsInTheFileAfterReopening) {
    namespace unit = records::org_unit_table;
    createOrganisation();
    auto unitRecord = [](int32_t key, const char* name) {
        records::RecordBuffer r(unit::size);
        r.set(unit::key, key);
        r.set(unit::name, name);
        return std::vector<uint8_t>(r.data(), r.data() + r.size());
    };
    auto names = [&]() {
        EXPECT_EQ(call(repo_op::LoadTable, 2).status, 0);
        std::vector<std::pair<int32_t, std::string>> out;
        for (const std::string& r : LiveRecords(2)) {
            records::RecordView v(r.data(), unit::size);
            out.emplace_back(v.get(unit::key), v.get(unit::name));
        }
        EXPECT_EQ(call(repo_op::Close, 2).status, 0);
        std::sort(out.begin(), out.end());
        return out;
    };
    auto reopen = [&]() {
        ASSERT_EQ(CloseOrganization(), 0);
        ASSERT_EQ(OpenOrganization(orgFolder(), "TEST.ORG", true), 0);
        if (FindRepoTable(2)->loaded()) { ASSERT_EQ(call(repo_op::Close, 2).status, 0); }
    };
    reopen();

    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 2, unitRecord(5, "Sales").data()), 0);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 2, unitRecord(6, "Finance").data()), 0);
    EXPECT_FALSE(FindRepoTable(2)->loaded());
    reopen();
    EXPECT_EQ(names(), (std::vector<std::pair<int32_t, std::string>>{{5, "Sales"}, {6, "Finance"}}));

    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 2, unitRecord(5, "Sales Europe").data()), 0);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Delete, 2, unitRecord(6, "Finance").data()), 0);
    reopen();
    EXPECT_EQ(names(), (std::vector<std::pair<int32_t, std::string>>{{5, "Sales Europe"}}));
}

}  // namespace
