// Process open, new and close, process ids, header updates, and deleting and renaming process files.
#include "app/base/menu_state_hook.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_file_ops.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/documents/tests/file_bytes.h"
#include "app/store/repo_state.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace pr = records::process_record;
namespace ph = records::process_header;

// Runs open, close, create, delete and rename against a small organisation with at least two saved
// processes, which SetUp builds afresh for each test. The tests call the document functions
// directly, then compare the status, the message boxes the presenter recorded, and what is left in
// the slots, the tables of the current process and the folder. Broken situations are made on disk,
// by removing a file, overwriting its header id or putting a folder in the way. Such changes are
// made while the process concerned is closed, so that the next open or rename meets them.
class ProcessFilesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        small_ = createSmallOrganisation();
        // Drops any boxes shown while the organisation was built, so a test counts its own
        // messages alone.
        presenter_->clear();
    }
    const SmallProcess& first() const { return small_.processes[0]; }
    const SmallProcess& second() const { return small_.processes[1]; }

    // Changes the id in the header of a closed process file.
    void setHeaderIdInFile(const std::string& fileName, int32_t id) {
        // The file is patched as raw bytes, without going through the program. The directory is
        // read from byte 36, one entry for each process table, and the entry of table 13 gives the
        // offset of the header record, whose first four bytes are the id. The file keeps its
        // length, so the other offsets stay right.
        std::string file = FileBytes(orgFile(fileName));
        for (const ContainerDirEntry& e : EntriesAt(file, 36, ProcessTableNumbers().size()))
            if (e.table == 13) bytes::store_i32(file.data(), static_cast<size_t>(e.offset), id);
        WriteBytes(orgFile(fileName), file);
    }

    SmallOrganisation small_;
};

TEST_F(ProcessFilesTest, Open_ReadsTheTablesHeaderRecordAndNotes) {
    std::vector<uint8_t> header(kProcessHeaderSize);
    // The third argument asks for a writable open and the fourth for message boxes on failure; the
    // read-only and silent cases further down rely on this.
    ASSERT_EQ(OpenProcess(first().id, header.data(), true, true), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(CurrentProcessId(), first().id);
    EXPECT_EQ(GetProcessSlotState(first().id), 'O');
    records::RecordView h(header.data(), ph::size);
    EXPECT_EQ(h.get(ph::id), first().id);
    EXPECT_EQ(h.get(ph::name), first().name);
    EXPECT_EQ(LiveRecords(15).size(), first().elementKeys.size());
    int32_t length = 0;
    // The caller owns the returned block and has to free it. The text is built from the reported
    // length, not from a terminating zero.
    HGLOBAL notes = CopyProcessNotesText(first().id, &length);
    ASSERT_NE(notes, 0u);
    const std::string text(static_cast<const char*>(GlobalLock(notes)), static_cast<size_t>(length));
    GlobalUnlock(notes);
    GlobalFree(notes);
    EXPECT_NE(text.find(first().notes), std::string::npos);
}

TEST_F(ProcessFilesTest, Open_AlreadyOpen_Answers10WithoutAMessage) {
    ASSERT_EQ(OpenProcess(first().id, nullptr, true, true), 0);
    // Opening by id answers 10 silently even with messages switched on, while opening by file name
    // gives the same 10 and shows 487. The empty check in between proves that the box comes from
    // the second route.
    EXPECT_EQ(OpenProcess(first().id, nullptr, true, true), 10);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(OpenProcessByFileName(first().fileName, nullptr, true, true), 10);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(487)}));
}

TEST_F(ProcessFilesTest, Open_Failures_AnswerTheirCodeAndMessageAndKeepTheCurrentProcess) {
    ASSERT_EQ(OpenProcess(first().id, nullptr, true, true), 0);
    // The record of the second process stays in the list while its file is gone. That gives 30
    // with message 481, whereas id 999 has no record at all and gives 14 with message 486.
    std::filesystem::remove(orgFile(second().fileName));
    struct Case {
        int32_t id;
        int32_t status;
        int32_t message;
    } cases[] = {{999, 14, 486}, {second().id, 30, 481}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        presenter_->clear();
        EXPECT_EQ(OpenProcess(c.id, nullptr, true, true), c.status);
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
        // A failed open has to leave the first process current with its own tables in place, so
        // the element count in table 15 is checked as well as the id.
        EXPECT_EQ(CurrentProcessId(), first().id);
        EXPECT_EQ(CheckProcessSlots(), 1);
        EXPECT_EQ(LiveRecords(15).size(), first().elementKeys.size());
    }
    presenter_->clear();
    // With the last argument false the status is the same 14, but no box appears.
    EXPECT_EQ(OpenProcess(999, nullptr, true, false), 14);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(ProcessFilesTest, Open_HeaderOfAnotherId_ClosesAgainAndAnswers23) {
    // The list still knows this file under the second process's id, so the mismatch shows up when
    // the header is compared with the id asked for.
    setHeaderIdInFile(second().fileName, 7777);
    ASSERT_EQ(OpenProcess(first().id, nullptr, true, true), 0);
    // Keeps the records themselves and not just their number, so that elements of the refused
    // process left in the tables would be noticed.
    const std::vector<std::string> elements = LiveRecords(15);
    EXPECT_EQ(OpenProcess(second().id, nullptr, true, true), 23);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(481)}));
    EXPECT_EQ(GetProcessSlotState(second().id), ' ');
    EXPECT_EQ(CheckProcessSlots(), 1);
    EXPECT_EQ(CurrentProcessId(), first().id);
    EXPECT_EQ(LiveRecords(15), elements);
}

TEST_F(ProcessFilesTest, NewProcessId_Records1_2_4AndOpenNew3_Gives5) {
    // Replaces the small organisation with an empty one, so that the ids in use are exactly those
    // added below. It is closed before its folder is removed.
    ASSERT_EQ(CloseOrganization(), 0);
    std::filesystem::remove_all(orgFolder());
    std::filesystem::create_directory(orgFolder());
    createOrganisation();
    for (int32_t id : {1, 2, 4}) {
        records::RecordBuffer r(pr::size);
        r.set(pr::id, id);
        r.set(pr::file_name, "P" + std::to_string(id) + ".BPD");
        ASSERT_EQ(AddProcessRecord(r.data()), 0);
    }
    // The records take 1, 2 and 4, so the gap 3 is handed out first. That process is open but has
    // no saved record, yet its id counts as taken: the next answer is 5, not 3 again.
    EXPECT_EQ(newProcess("Three"), 3);
    EXPECT_EQ(NewProcessId(), 5);
}

// A new process starts with the organisation's default structure (the first data field of system
// kind 2) as its input and output, or with none when the organisation has no such field.
TEST_F(ProcessFilesTest, New_InputAndOutputAreTheDefaultStructure) {
    struct DataField {
        int32_t key;
        uint8_t type;        // byte 40: 4 a structure
        uint8_t systemKind;  // byte 121: 2 the default structure
    };
    struct Case {
        const char* label;
        std::vector<DataField> fields;
        // The key expected in both fields, with 0 for no structure. In the last case 40 is not a
        // structure and 41 is one of system kind 0, so both are passed over and 42 is taken.
        int32_t expected;
    } cases[] = {
        {"no data fields", {}, 0},
        {"a plain field and an ordinary structure", {{40, 0, 0}, {41, 4, 0}}, 0},
        {"the default structure after others", {{40, 0, 0}, {41, 4, 0}, {42, 4, 2}}, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case needs a new organisation, since data fields added for one case would otherwise
        // still be there for the next.
        ASSERT_EQ(CloseOrganization(), 0);
        std::filesystem::remove_all(orgFolder());
        std::filesystem::create_directory(orgFolder());
        createOrganisation();
        for (const DataField& f : c.fields) {
            std::vector<uint8_t> field(348, 0);
            bytes::store_i32(field.data(), 0, f.key);
            field[40] = f.type;
            field[121] = f.systemKind;
            ASSERT_EQ(addOrgRecord(58, field), 0);
        }
        const int32_t id = newProcess("Fresh");
        ASSERT_GT(id, 0);
        std::vector<uint8_t> record(734, 0);
        ASSERT_EQ(ReadOpenProcessRecord(id, record.data()), 0);
        // The input structure is the key at byte 448 of the process record and the output
        // structure the one at 452.
        EXPECT_EQ(bytes::load_i32(record.data(), 448), c.expected);
        EXPECT_EQ(bytes::load_i32(record.data(), 452), c.expected);
    }
}

TEST_F(ProcessFilesTest, Close_LastOpenProcess_RebuildsTheMenusForNoProcess) {
    SetMenuStateUpdater(RecordMenuState);
    // The list of recorded states is reached through a shared accessor, so entries from earlier
    // work are cleared before counting.
    RecordedMenuStates().clear();
    ASSERT_EQ(OpenProcess(first().id, nullptr, true, false), 0);
    ASSERT_EQ(OpenProcess(second().id, nullptr, true, false), 0);
    ASSERT_EQ(CloseProcess(first().id), 0);
    // Closing one of two open processes leaves the menus alone; state 202 is sent when the last
    // one goes.
    EXPECT_TRUE(RecordedMenuStates().empty());
    ASSERT_EQ(CloseProcess(second().id), 0);
    EXPECT_EQ(RecordedMenuStates(), (std::vector<int32_t>{202}));
    EXPECT_EQ(CloseProcess(second().id), 10);
    EXPECT_EQ(CurrentProcessId(), 0);
}

TEST_F(ProcessFilesTest, UpdateHeader_ProcessOpenedReadOnly_Answers1AndChangesNothing) {
    std::vector<uint8_t> header(kProcessHeaderSize);
    ASSERT_EQ(OpenProcess(first().id, header.data(), false, false), 0);
    std::vector<uint8_t> changed = header;
    records::RecordSpan(changed.data(), ph::size).set(ph::name, "Renamed");
    // The refusal is judged by reading the header back and comparing all its bytes with the copy
    // from the open.
    EXPECT_EQ(UpdateProcessHeader(first().id, changed.data()), 1);
    std::vector<uint8_t> now(kProcessHeaderSize);
    ASSERT_EQ(ReadProcessHeader(first().id, now.data()), 0);
    EXPECT_EQ(now, header);
}

TEST_F(ProcessFilesTest, UpdateHeader_Writable_CopiesNameAndKindIntoTheRecord) {
    std::vector<uint8_t> header(kProcessHeaderSize);
    ASSERT_EQ(OpenProcess(first().id, header.data(), true, false), 0);
    // Opening the second process makes it the current one, so the update has to reach a process
    // that is not current and leave the second selected afterwards.
    ASSERT_EQ(OpenProcess(second().id, nullptr, true, false), 0);
    records::RecordSpan h(header.data(), ph::size);
    h.set(ph::name, "Renamed");
    h.set(ph::process_kind, 4);
    EXPECT_EQ(UpdateProcessHeader(first().id, header.data()), 0);
    EXPECT_EQ(CurrentProcessId(), second().id);
    std::vector<uint8_t> record(kProcessRecordSize);
    ASSERT_EQ(ReadOpenProcessRecord(first().id, record.data()), 0);
    records::RecordView r(record.data(), pr::size);
    EXPECT_EQ(r.get(pr::name), "Renamed");
    EXPECT_EQ(r.get(pr::process_kind), 4);
}

TEST_F(ProcessFilesTest, DeleteProcessFile_OpenProcess_Answers10With493) {
    ASSERT_EQ(OpenProcess(first().id, nullptr, true, false), 0);
    // An open process is refused before anything is touched, so its file must still be there.
    EXPECT_EQ(DeleteProcessFile(first().fileName), 10);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(493)}));
    EXPECT_TRUE(Exists(orgFile(first().fileName)));
}

TEST_F(ProcessFilesTest, DeleteProcessFile_Closed_RemovesFileAndRecord) {
    EXPECT_EQ(DeleteProcessFile(second().fileName), 0);
    EXPECT_FALSE(Exists(orgFile(second().fileName)));
    // An answer of 0 means that no record carries this file name. The other process is looked up
    // too, to show that just one record went.
    EXPECT_EQ(FindProcessIdByFile(second().fileName), 0);
    EXPECT_EQ(FindProcessIdByFile(first().fileName), first().id);
}

TEST_F(ProcessFilesTest, Rename_Succeeds_MovesTheFileThenTheRecord) {
    // The contents must come through the rename byte for byte; only the file's name and the name
    // in the record change.
    const std::string before = FileBytes(orgFile(first().fileName));
    EXPECT_EQ(RenameProcessFile(first().fileName, "Orders.bpd"), 0);
    EXPECT_FALSE(Exists(orgFile(first().fileName)));
    EXPECT_EQ(FileBytes(orgFile("Orders.bpd")), before);
    EXPECT_EQ(FindProcessIdByFile("Orders.bpd"), first().id);
    std::string stored;
    ASSERT_EQ(GetProcessFileName(stored, first().id), 0);
    EXPECT_EQ(stored, "Orders.bpd");
}

TEST_F(ProcessFilesTest, Rename_DiskRefuses_ReportsAndKeepsTheRecord) {
    // A folder of the new name stands in the way, so the file system refuses the rename.
    std::filesystem::create_directory(orgFile("Taken.bpd"));
    // Something inside the folder keeps it from being replaced as an empty one might be.
    std::filesystem::create_directory(orgFile("Taken.bpd") + "/inside");
    EXPECT_EQ(RenameProcessFile(first().fileName, "Taken.bpd"), 1);
    ASSERT_EQ(boxTexts().size(), 1u);
    // Finding the text at position 0 is a test for its beginning; whatever follows the colon is
    // left unchecked.
    EXPECT_EQ(boxTexts()[0].rfind("The process file could not be renamed:", 0), 0u);
    EXPECT_TRUE(Exists(orgFile(first().fileName)));
    // The record must go on naming the old file, because that is where the process still is.
    std::string stored;
    ASSERT_EQ(GetProcessFileName(stored, first().id), 0);
    EXPECT_EQ(stored, first().fileName);
}

TEST_F(ProcessFilesTest, Rename_RecordOfAnotherId_Shows486AndLeavesTheFile) {
    // The header now carries the second process's id while the list has this file under the first.
    // The rename stops with 14 before the file is moved.
    setHeaderIdInFile(first().fileName, second().id);
    EXPECT_EQ(RenameProcessFile(first().fileName, "Other.bpd"), 14);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(486)}));
    EXPECT_TRUE(Exists(orgFile(first().fileName)));
    EXPECT_FALSE(Exists(orgFile("Other.bpd")));
}

}  // namespace
