// The copies kept while a process is saved (the process backup by kind, the new-process form and
// "TEMP.OR~"), and what the next open of the organisation does with a backup that is still there.
#include "app/documents/container_files.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_backups.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/repository/tests/recovery_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// What the folder held when the backups of a save had been written.
struct AtBackups {
    std::string folder;
    std::string backupName;
    std::vector<std::string> names;
    std::string backupBytes;
    bool seen = false;
};
AtBackups g_atBackups;

void RecordBackups(int32_t step, int32_t) {
    if (step != save_step::BackupsWritten) return;
    g_atBackups.seen = true;
    g_atBackups.names = FolderNames(g_atBackups.folder);
    g_atBackups.backupBytes = FileBytes(g_atBackups.folder + "/" + g_atBackups.backupName);
}

std::string NewFormName(int32_t id) {
    char name[32];
    std::snprintf(name, sizeof name, "BTEMPNW.%03d", id);
    return name;
}

struct BackupCase {
    const char* label;
    uint8_t kind;
    std::string fileName;   // empty: the first save of a new process
    std::string backup;     // empty: the new-process form
};

void PrintTo(const BackupCase& c, std::ostream* os) { *os << c.label; }

class SaveBackupsTest : public RecoveryFixture, public testing::WithParamInterface<BackupCase> {
protected:
    void TearDown() override {
        SetSaveStepObserver(nullptr);
        g_atBackups = AtBackups{};
        RecoveryFixture::TearDown();
    }
};

TEST_P(SaveBackupsTest, Save_BackupAndTempCopyExistDuringTheWriteAndAreGoneAfter) {
    const BackupCase& c = GetParam();
    const int32_t id = newProcess("Backed up", c.kind);
    ASSERT_EQ(addElement(1, "First", 1), 0);
    std::string old;
    if (!c.fileName.empty()) {
        ASSERT_EQ(SaveProcessAsFile(c.fileName, "Backed up"), 0);
        old = FileBytes(path(c.fileName));
        ASSERT_EQ(addElement(2, "Second", 1), 0);
    }
    g_atBackups.folder = orgFolder_.path();
    g_atBackups.backupName = c.backup.empty() ? NewFormName(id) : c.backup;
    SetSaveStepObserver(RecordBackups);

    ASSERT_EQ(SaveProcess(id, true), 0);

    ASSERT_TRUE(g_atBackups.seen);
    EXPECT_THAT(g_atBackups.names, testing::IsSupersetOf({g_atBackups.backupName, std::string("TEMP.OR~")}));
    if (c.fileName.empty()) {
        // The new process's own contents, as a whole process file.
        WriteBytes(path("PROBE.BPD"), g_atBackups.backupBytes);
        EXPECT_TRUE(IsWholeProcessFile(path("PROBE.BPD")));
        EXPECT_EQ(storedElementCount(path("PROBE.BPD")), 1);
        fs::remove(path("PROBE.BPD"));
        EXPECT_EQ(storedElementCount(path(fileOf(id))), 1);
    } else {
        EXPECT_EQ(g_atBackups.backupBytes, old) << "the backup is the file as it was before the save";
        EXPECT_EQ(storedElementCount(path(c.fileName)), 2);
    }
    const std::vector<std::string> after = FolderNames(orgFolder_.path());
    EXPECT_THAT(after, testing::Not(testing::Contains(g_atBackups.backupName)));
    EXPECT_THAT(after, testing::Not(testing::Contains("TEMP.OR~")));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveBackupsTest,
    testing::Values(BackupCase{"StandardProcess", 3, "DECWFab.cde", "PTEMPab.cde"},
                    BackupCase{"LineOfVisibility", 4, "DESWFab.cde", "DTEMPab.cde"},
                    BackupCase{"GeneratedCase", 2, "BPDWFaa.aab", "BTEMPaa.aab"},
                    BackupCase{"NamedByTheUser", 5, "Orders.bpd", "BTEMPs.bpd"},
                    BackupCase{"NeverSaved", 5, "", ""}),
    [](const testing::TestParamInfo<BackupCase>& info) { return std::string(info.param.label); });

TEST_F(RecoveryFixture, MakeProcessBackupName_NewFormWritesIdsOfFourDigitsInFull) {
    const int32_t id = newProcess("Scenario", 5);
    std::string name;
    EXPECT_EQ(MakeProcessBackupName(id, name, true), 1);
    EXPECT_EQ(fs::path(name).filename().string(), NewFormName(id));
    ProcessSlots().slots[static_cast<size_t>(FindProcessSlot(id))].id = 1234;
    EXPECT_EQ(MakeProcessBackupName(1234, name, true), 1);
    EXPECT_TRUE(name.size() >= 12 && name.compare(name.size() - 12, 12, "BTEMPNW.1234") == 0) << name;
    ProcessSlots().slots[static_cast<size_t>(FindProcessSlot(1234))].id = id;
}

// ---- The backup a save left behind, at the next open ----

enum class FileState { Whole, CutShort, Missing };
enum class BackupState { ThisProcess, OtherProcess, CutShort };
enum class Outcome { KeepsNewFile, BackupRestored, LeftAsItWas };

struct RestoreCase {
    const char* label;
    FileState file;
    BackupState backup;
    bool forWriting;
    Outcome outcome;
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.label; }

class RestoreBackupsTest : public RecoveryFixture, public testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreBackupsTest, Open_BackupGoesBackOnlyOverAMissingOrIncompleteFile) {
    const RestoreCase& c = GetParam();
    // A generated case saved as BPDWFaa.aab once with one element, then with three.
    const int32_t id = newProcess("Generated case", 2);
    ASSERT_EQ(addElement(1, "First", 1), 0);
    ASSERT_EQ(SaveProcessAsFile("BPDWFaa.aab", "Generated case"), 0);
    const std::string oldBytes = FileBytes(path("BPDWFaa.aab"));
    ASSERT_EQ(addElement(2, "Second", 1), 0);
    ASSERT_EQ(addElement(3, "Third", 1), 0);
    ASSERT_EQ(SaveProcess(id, true), 0);
    const std::string newBytes = FileBytes(path("BPDWFaa.aab"));
    ASSERT_EQ(CloseProcess(id), 0);
    ASSERT_EQ(CloseOrganization(), 0);

    const std::string other = FileBytes(path(small_.processes[1].fileName));
    const std::string backup = c.backup == BackupState::ThisProcess    ? oldBytes
                               : c.backup == BackupState::OtherProcess ? other
                                                                       : oldBytes.substr(0, oldBytes.size() / 2);
    WriteBytes(path("BTEMPaa.aab"), backup);
    // A new process's backup is never put back.
    WriteBytes(path(NewFormName(12)), oldBytes);
    if (c.file == FileState::CutShort) WriteBytes(path("BPDWFaa.aab"), newBytes.substr(0, newBytes.size() - 40));
    if (c.file == FileState::Missing) fs::remove(path("BPDWFaa.aab"));
    const std::string fileBefore = FileBytes(path("BPDWFaa.aab"));

    ASSERT_EQ(OpenOrganization(orgFolder(), small_.fileName, c.forWriting), 0);

    switch (c.outcome) {
    case Outcome::KeepsNewFile:
        EXPECT_EQ(FileBytes(path("BPDWFaa.aab")), newBytes) << "a completed save is not rolled back";
        EXPECT_FALSE(Exists(path("BTEMPaa.aab"))) << "the stale backup is removed";
        break;
    case Outcome::BackupRestored:
        EXPECT_EQ(FileBytes(path("BPDWFaa.aab")), oldBytes);
        EXPECT_FALSE(Exists(path("BTEMPaa.aab")));
        EXPECT_EQ(FindProcessIdByFile("BPDWFaa.aab"), id) << "the process keeps its record";
        break;
    case Outcome::LeftAsItWas:
        EXPECT_EQ(FileBytes(path("BTEMPaa.aab")), backup);
        EXPECT_EQ(FileBytes(path("BPDWFaa.aab")), fileBefore);
        break;
    }
    EXPECT_EQ(FileBytes(path(NewFormName(12))), oldBytes);
    EXPECT_EQ(FileBytes(path(small_.processes[1].fileName)), other);
    EXPECT_TRUE(boxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreBackupsTest,
    testing::Values(
        RestoreCase{"SaveCompletedBackupLeftBehind", FileState::Whole, BackupState::ThisProcess, true, Outcome::KeepsNewFile},
        RestoreCase{"FileCutShort", FileState::CutShort, BackupState::ThisProcess, true, Outcome::BackupRestored},
        RestoreCase{"FileMissing", FileState::Missing, BackupState::ThisProcess, true, Outcome::BackupRestored},
        RestoreCase{"BackupOfAnotherProcess", FileState::CutShort, BackupState::OtherProcess, true, Outcome::LeftAsItWas},
        RestoreCase{"BackupCutShortToo", FileState::CutShort, BackupState::CutShort, true, Outcome::LeftAsItWas},
        RestoreCase{"OpenedReadOnly", FileState::CutShort, BackupState::ThisProcess, false, Outcome::LeftAsItWas}),
    [](const testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.label); });

TEST_F(RecoveryFixture, IsWholeProcessFile_OnlyACompleteContainer) {
    const std::string whole = FileBytes(path(small_.processes[0].fileName));
    ASSERT_TRUE(IsWholeProcessFile(path(small_.processes[0].fileName)));
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header only", whole.substr(0, 36)},
        {"directory cut", whole.substr(0, 36 + 30)},
        {"last record cut", whole.substr(0, whole.size() - 1)},
        {"foreign text", std::string(4000, 'x')},
    };
    for (const Case& c : cases) {
        WriteBytes(path("PROBE.BPD"), c.bytes);
        EXPECT_FALSE(IsWholeProcessFile(path("PROBE.BPD"))) << c.label;
    }
    EXPECT_FALSE(IsWholeProcessFile(path("NOTHERE.BPD")));
}

}  // namespace
