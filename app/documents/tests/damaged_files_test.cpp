// Damaged and foreign files: a truncated organisation or process file, a directory entry past the
// end, a record count beyond the file, a file of another program. Each fails to open with its code
// and message and leaves the repository as it was (run under the sanitizers, never a read beyond
// the file).
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/tests/file_bytes.h"
#include "app/store/repo_state.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Damage = std::function<std::string(std::string)>;

struct DamageCase {
    const char* name;
    Damage damage;
};

// Entry i of a tagged container's directory starts at 36 + 20 i.
std::string SetEntryField(std::string file, size_t entry, size_t field, int32_t value) {
    bytes::store_i32(file.data(), 36 + entry * 20 + field, value);
    return file;
}

std::vector<DamageCase> Damages(size_t entryWithRecords) {
    return {
        {"truncated inside the directory", [](std::string f) { return f.substr(0, 100); }},
        {"truncated inside the records",
         [=](std::string f) {
             const int32_t offset = bytes::load_i32(f.data(), 36 + entryWithRecords * 20 + 16);
             return f.substr(0, static_cast<size_t>(offset) + 10);
         }},
        {"empty", [](std::string) { return std::string(); }},
        {"entry past the end",
         [=](std::string f) { return SetEntryField(f, entryWithRecords, 16, static_cast<int32_t>(f.size()) + 4096); }},
        {"record count beyond the file",
         [=](std::string f) { return SetEntryField(f, entryWithRecords, 8, 0x3FFFFFFF); }},
        {"negative record count", [=](std::string f) { return SetEntryField(f, entryWithRecords, 8, -5); }},
        {"another program's file", [](std::string f) {
             std::string foreign = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj << /Type /Catalog >> endobj\n";
             while (foreign.size() < f.size()) foreign += "stream of another program ";
             return foreign;
         }},
    };
}

class DamagedFilesTest : public OrganisationFixture {
protected:
    void expectNoOrganisation() {
        EXPECT_FALSE(Organisation().open);
        EXPECT_FALSE(RepoServer().organisation.attached());
        EXPECT_FALSE(ProcessSlots().allocated);
        for (size_t n = 0; n < RepoServer().tables.size(); ++n)
            if (RepoServer().tables[n].kind == 'c') {
                EXPECT_FALSE(RepoServer().tables[n].loaded()) << n;
            }
    }
};

TEST_F(DamagedFilesTest, OrganisationFile_FailsWith14AndMessage482_NothingStaysOpen) {
    SmallOrganisation small = createSmallOrganisation();
    ASSERT_EQ(CloseOrganization(), 0);
    const std::string good = FileBytes(orgFile(small.fileName));
    // Entry 2 is table 2, which holds the organisation units.
    ASSERT_EQ(EntriesAt(good, 36, 3)[2].table, 2);
    ASSERT_GT(EntriesAt(good, 36, 3)[2].count, 0);
    for (const DamageCase& c : Damages(2)) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        WriteBytes(orgFile("BAD.ORG"), c.damage(good));
        EXPECT_EQ(OpenOrganization(orgFolder(), "BAD.ORG", true), 14);
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(482)}));
        expectNoOrganisation();
    }
    // The good file still opens afterwards.
    presenter_->clear();
    EXPECT_EQ(OpenOrganization(orgFolder(), small.fileName, true), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(DamagedFilesTest, OrganisationDirectoryNamingAProcessTable_FailsWith14) {
    createOrganisation();
    ASSERT_EQ(CloseOrganization(), 0);
    WriteBytes(orgFile("BAD.ORG"), SetEntryField(FileBytes(orgFile("TEST.ORG")), 3, 0, 13));
    EXPECT_EQ(OpenOrganization(orgFolder(), "BAD.ORG", true), 14);
    expectNoOrganisation();
}

TEST_F(DamagedFilesTest, MissingOrganisationFile_FailsWith30AndMessage481) {
    EXPECT_EQ(OpenOrganization(orgFolder(), "NONE.ORG", true), 30);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(481)}));
    expectNoOrganisation();
}

TEST_F(DamagedFilesTest, ProcessFile_FailsWith13AndMessage1_TheCurrentProcessStays) {
    SmallOrganisation small = createSmallOrganisation();
    const SmallProcess& current = small.processes[0];
    const SmallProcess& damaged = small.processes[1];
    const std::string good = FileBytes(orgFile(damaged.fileName));
    // The entry of table 15 (the elements) holds records.
    size_t elements = 0;
    std::vector<ContainerDirEntry> d = EntriesAt(good, 36, ProcessTableNumbers().size());
    while (elements < d.size() && d[elements].table != 15) ++elements;
    ASSERT_LT(elements, d.size());
    ASSERT_GT(d[elements].count, 0);

    ASSERT_EQ(OpenProcess(current.id, nullptr, true, false), 0);
    const std::vector<std::string> currentElements = LiveRecords(15);
    const RepoTableEntry currentEntry = *FindRepoTable(15);
    for (const DamageCase& c : Damages(elements)) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        WriteBytes(orgFile(damaged.fileName), c.damage(good));
        EXPECT_EQ(OpenProcess(damaged.id, nullptr, true, true), 13);
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(1)}));
        EXPECT_EQ(CurrentProcessId(), current.id);
        EXPECT_EQ(CheckProcessSlots(), 1);
        EXPECT_EQ(FindRepoTable(15)->records, currentEntry.records);
        EXPECT_EQ(LiveRecords(15), currentElements);
    }
    WriteBytes(orgFile(damaged.fileName), good);
    EXPECT_EQ(OpenProcess(damaged.id, nullptr, true, true), 0);
}

}  // namespace
