// Damaged and foreign files: a truncated organisation or process file, a directory entry past the
// end, a record count or room beyond the file, tables named twice or sharing room, a file of
// another program or of a newer one. Each fails to open with its code and message, leaves the
// repository as it was and the file unwritten (run under the sanitizers, never a read beyond the
// file); and process records whose files are missing are named when they are removed.
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/documents/tests/file_bytes.h"
#include "app/store/repo_state.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// `entryWithRecords` names a table that holds records, `otherEntryWithRoom` another table with room.
std::vector<DamageCase> Damages(size_t entryWithRecords, size_t otherEntryWithRoom) {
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
        {"capacity of 0x7FFFFFFF records",
         [=](std::string f) { return SetEntryField(f, entryWithRecords, 12, 0x7FFFFFFF); }},
        {"capacity of 33,554,432 records",
         [=](std::string f) { return SetEntryField(f, entryWithRecords, 12, 33554432); }},
        {"a table named twice",
         [=](std::string f) {
             return SetEntryField(f, entryWithRecords, 0, bytes::load_i32(f.data(), 36 + otherEntryWithRoom * 20));
         }},
        {"records of another size", [=](std::string f) {
             return SetEntryField(f, entryWithRecords, 4, bytes::load_i32(f.data(), 36 + entryWithRecords * 20 + 4) + 4);
         }},
        {"room inside the directory", [=](std::string f) { return SetEntryField(f, entryWithRecords, 16, 36 + 20); }},
        {"room shared with another table",
         [=](std::string f) {
             return SetEntryField(f, entryWithRecords, 16, bytes::load_i32(f.data(), 36 + otherEntryWithRoom * 20 + 16));
         }},
        {"another program's file", [](std::string f) {
             std::string foreign = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj << /Type /Catalog >> endobj\n";
             while (foreign.size() < f.size()) foreign += "stream of another program ";
             return foreign;
         }},
    };
}

// Changes the first character of a process's file name in the organisation file's bytes to 'Q'
// (table 45's records of 734 bytes, the name at 4); the name it then has (empty when no record
// carries `fileName`).
std::string DamageProcessFileName(std::string& file, const std::string& fileName) {
    const std::vector<ContainerDirEntry> d = EntriesAt(file, 36, static_cast<size_t>(RepoServer().orgTableCount));
    size_t list = 0;
    while (list < d.size() && d[list].table != 45) ++list;
    if (list == d.size()) return {};
    std::string changedName;
    for (int32_t i = 0; i < d[list].count; ++i) {
        char* name = file.data() + d[list].offset + i * 734 + 4;
        if (std::string(name) != fileName) continue;
        name[0] = 'Q';
        changedName = name;
    }
    return changedName;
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
    // Entry 1 is table 1, the settings, with room for its one record.
    for (const DamageCase& c : Damages(2, 1)) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        const std::string damaged = c.damage(good);
        WriteBytes(orgFile("BAD.ORG"), damaged);
        EXPECT_EQ(OpenOrganization(orgFolder(), "BAD.ORG", true), 14);
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(482)}));
        expectNoOrganisation();
        EXPECT_EQ(FileBytes(orgFile("BAD.ORG")), damaged) << "a refused file is never written";
    }
    // The good file still opens afterwards.
    presenter_->clear();
    EXPECT_EQ(OpenOrganization(orgFolder(), small.fileName, true), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
}

// Damages of one field that the program wrote, as they were found: each is refused before any
// allocation or write, and the good file still opens afterwards.
TEST_F(DamagedFilesTest, OrganisationFile_OneFieldChanged_IsRefusedAndLeftAsItWas) {
    createOrganisation();
    ASSERT_EQ(CloseOrganization(), 0);
    const std::string good = FileBytes(orgFile("TEST.ORG"));
    const std::vector<ContainerDirEntry> d = EntriesAt(good, 36, static_cast<size_t>(RepoServer().orgTableCount));
    size_t texts = 0;
    while (texts < d.size() && d[texts].table != 57) ++texts;
    ASSERT_LT(texts, d.size());
    ASSERT_EQ(d[1].table, 1);
    const struct {
        const char* name;
        std::string bytes;
        int32_t status;
        std::string message;
    } cases[] = {
        {"table 57 claiming 33,554,432 records of room", SetEntryField(good, texts, 12, 33554432), 14,
         catalogueText(482)},
        {"table 1 inside its own directory", SetEntryField(good, 1, 16, 36 + 20), 14, catalogueText(482)},
        {"an entry count of 7,536,709 in the header", [&] {
             std::string f = good;
             bytes::store_i32(f.data(), 8, 7536709);
             return f;
         }(), 14, catalogueText(482)},
        {"an entry count one short in the header", [&] {
             std::string f = good;
             bytes::store_i32(f.data(), 8, bytes::load_i32(f.data(), 8) - 1);
             return f;
         }(), 14, catalogueText(482)},
        {"a newer data version", [&] {
             std::string f = good;
             bytes::store_i32(f.data(), 4, 49);
             return f;
         }(), 1, "An old version of the system\n" + orgFile("BAD.ORG")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        WriteBytes(orgFile("BAD.ORG"), c.bytes);
        EXPECT_EQ(OpenOrganization(orgFolder(), "BAD.ORG", true), c.status);
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{c.message}));
        expectNoOrganisation();
        EXPECT_EQ(FileBytes(orgFile("BAD.ORG")), c.bytes) << "a refused file is never written";
    }
    presenter_->clear();
    EXPECT_EQ(OpenOrganization(orgFolder(), "TEST.ORG", true), 0);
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
    // The diagram's elements (table 14) are stored too.
    size_t diagram = 0;
    while (diagram < d.size() && d[diagram].table != 14) ++diagram;
    ASSERT_LT(diagram, d.size());
    ASSERT_GT(d[diagram].count, 0);
    std::vector<DamageCase> damages = Damages(elements, diagram);
    size_t uses = 0;
    while (uses < d.size() && d[uses].table != 16) ++uses;
    ASSERT_LT(uses, d.size());
    damages.push_back({"table 16 claiming 67,108,864 records",
                       [=](std::string f) { return SetEntryField(f, uses, 12, 67108864); }});
    damages.push_back({"a newer data version", [](std::string f) {
                           bytes::store_i32(f.data(), 4, 49);
                           return f;
                       }});
    for (const DamageCase& c : damages) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        const std::string bytes = c.damage(good);
        WriteBytes(orgFile(damaged.fileName), bytes);
        EXPECT_EQ(OpenProcess(damaged.id, nullptr, true, true), 13);
        EXPECT_EQ(FileBytes(orgFile(damaged.fileName)), bytes) << "a refused file is never written";
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(1)}));
        EXPECT_EQ(CurrentProcessId(), current.id);
        EXPECT_EQ(CheckProcessSlots(), 1);
        EXPECT_EQ(FindRepoTable(15)->records, currentEntry.records);
        EXPECT_EQ(LiveRecords(15), currentElements);
    }
    WriteBytes(orgFile(damaged.fileName), good);
    EXPECT_EQ(OpenProcess(damaged.id, nullptr, true, true), 0);
}

// One byte of a process's file name changed in the organisation file: the record no longer finds
// its file. It is taken off the list as before, but the user is told which process went.
TEST_F(DamagedFilesTest, ProcessRecordWithoutItsFile_IsRemovedAndNamedInOneMessage) {
    SmallOrganisation small = createSmallOrganisation();
    ASSERT_EQ(CloseOrganization(), 0);
    std::string file = FileBytes(orgFile(small.fileName));
    const std::string changedName = DamageProcessFileName(file, small.processes[1].fileName);
    ASSERT_FALSE(changedName.empty());
    WriteBytes(orgFile(small.fileName), file);

    presenter_->clear();
    ASSERT_EQ(OpenOrganization(orgFolder(), small.fileName, true), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(boxTexts()[0],
              "The files of these processes are missing from the organization's folder; the processes were removed "
              "from the organization:\nInvoice Run (" + changedName + ")");
    EXPECT_EQ(presenter_->boxes()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(FindProcessIdByFile(changedName), 0);
    EXPECT_EQ(FindProcessIdByFile(small.processes[0].fileName), small.processes[0].id);
    EXPECT_TRUE(Exists(orgFile(small.processes[1].fileName))) << "the file itself is left alone";

    // Nothing is missing any more: the next open is silent.
    ASSERT_EQ(CloseOrganization(), 0);
    presenter_->clear();
    ASSERT_EQ(OpenOrganization(orgFolder(), small.fileName, true), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
}

// A process record whose id is 0, the id that names no process, is not opened: the open went ahead
// into a slot that no close could find, and the process's tables stayed loaded for good.
TEST_F(DamagedFilesTest, ProcessRecordWithIdZero_IsNotOpened_NothingStaysLoaded) {
    SmallOrganisation small = createSmallOrganisation();
    ASSERT_EQ(CloseOrganization(), 0);
    std::string file = FileBytes(orgFile(small.fileName));
    const std::vector<ContainerDirEntry> d = EntriesAt(file, 36, static_cast<size_t>(RepoServer().orgTableCount));
    size_t list = 0;
    while (list < d.size() && d[list].table != 45) ++list;
    ASSERT_LT(list, d.size());
    bool changed = false;
    for (int32_t i = 0; i < d[list].count; ++i) {
        char* record = file.data() + d[list].offset + i * 734;
        if (std::string(record + 4) != small.processes[0].fileName) continue;
        bytes::store_i32(record, 0, 0);
        changed = true;
    }
    ASSERT_TRUE(changed);
    WriteBytes(orgFile(small.fileName), file);

    for (bool forWriting : {false, true}) {
        SCOPED_TRACE(forWriting ? "for writing" : "read-only");
        ASSERT_EQ(OpenOrganization(orgFolder(), small.fileName, forWriting), 0);
        const long blocks = CountLiveHandles().globalBlocks;
        presenter_->clear();
        uint8_t header[421] = {};
        EXPECT_EQ(OpenProcess(0, header, forWriting, true), 14);
        EXPECT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(ProcessSlots().openCount, 0);
        EXPECT_EQ(ProcessSlots().currentId, 0);
        for (size_t n = 0; n < RepoServer().tables.size(); ++n)
            if (RepoServer().tables[n].kind == 'p' || RepoServer().tables[n].kind == 'd') {
                EXPECT_FALSE(RepoServer().tables[n].loaded()) << n;
            }
        EXPECT_EQ(CountLiveHandles().globalBlocks, blocks);
        // The other process opens and closes as before.
        EXPECT_EQ(OpenProcess(small.processes[1].id, header, forWriting, true), 0);
        EXPECT_EQ(CloseProcess(small.processes[1].id), 0);
        ASSERT_EQ(CloseOrganization(), 0);
    }
}

// One byte of a process's file name changed in the organisation file, and beside the intact file
// the backup an interrupted save left (made from that file, or from an older version of it). The
// backup cannot be put back under the listed name without hiding the intact file: the open is
// refused with one message, and no file in the folder changes.
TEST_F(DamagedFilesTest, DamagedProcessNameWithABackup_OpenIsRefusedAndNoFileChanges) {
    for (const bool olderBackup : {false, true}) {
        SCOPED_TRACE(olderBackup ? "backup older than the file" : "backup equal to the file");
        std::filesystem::remove_all(orgFolder());
        std::filesystem::create_directories(orgFolder());
        SmallOrganisation small = createSmallOrganisation();
        const SmallProcess& invoices = small.processes[1];
        ASSERT_EQ(invoices.fileName.substr(0, 5), "DECWF");
        const std::string backupName = "PTEMP" + invoices.fileName.substr(5);
        std::string backupBytes = FileBytes(orgFile(invoices.fileName));
        if (olderBackup) {
            ASSERT_EQ(OpenProcess(invoices.id, nullptr, true, true), 0);
            ASSERT_EQ(addElement(7, "Check totals", 1), 0);
            ASSERT_EQ(SaveProcess(invoices.id, true), 0);
            ASSERT_NE(FileBytes(orgFile(invoices.fileName)), backupBytes);
        }
        ASSERT_EQ(CloseOrganization(), 0);
        WriteBytes(orgFile(backupName), backupBytes);

        std::string file = FileBytes(orgFile(small.fileName));
        const std::string changedName = DamageProcessFileName(file, invoices.fileName);
        ASSERT_EQ(changedName, "QECWF" + invoices.fileName.substr(5));
        WriteBytes(orgFile(small.fileName), file);
        std::vector<std::pair<std::string, std::string>> before;
        for (const std::string& name : FolderNames(orgFolder())) before.emplace_back(name, FileBytes(orgFile(name)));

        presenter_->clear();
        EXPECT_EQ(OpenOrganization(orgFolder(), small.fileName, true), 14);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_NE(boxTexts()[0].find("Invoice Run: listed as " + changedName + ", backup " + backupName + ", file " +
                                     invoices.fileName),
                  std::string::npos)
            << boxTexts()[0];
        expectNoOrganisation();
        std::vector<std::pair<std::string, std::string>> after;
        for (const std::string& name : FolderNames(orgFolder())) after.emplace_back(name, FileBytes(orgFile(name)));
        EXPECT_EQ(after, before) << "every file is left as it was";
        EXPECT_FALSE(Exists(orgFile(changedName)));

        // Read-only, the organisation opens and changes nothing.
        presenter_->clear();
        ASSERT_EQ(OpenOrganization(orgFolder(), small.fileName, false), 0);
        ASSERT_EQ(CloseOrganization(), 0);
        EXPECT_TRUE(Exists(orgFile(backupName)));
        EXPECT_FALSE(Exists(orgFile(changedName)));
    }
}

}  // namespace
