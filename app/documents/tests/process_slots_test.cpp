// The process slot table and the current-process switch: selecting, the table of 255 slots, and
// the switch moving directory entries and index places while the records stay where they are.
#include "app/documents/open_process_notice.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/tests/file_bytes.h"
#include "app/store/repo_state.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

namespace {

// Everything the directory says about the process tables, index places included.
struct DirectoryView {
    // These are copies of the entries, so a view keeps its values when a later switch changes the
    // directory.
    std::vector<RepoTableEntry> entries;
    // One list of index addresses for each table, in the order of the entries. They are not owned
    // here and serve only for comparing identity.
    std::vector<std::vector<RepoIndex*>> indexes;
};

// Walks the tables in the order of ProcessTableNumbers, so position i means the same table in any
// two views.
DirectoryView CurrentDirectory() {
    DirectoryView view;
    for (int32_t table : ProcessTableNumbers()) {
        view.entries.push_back(*FindRepoTable(table));
        std::vector<RepoIndex*> places;
        for (const auto& place : RepoServer().indexes[static_cast<size_t>(table)]) places.push_back(place.get());
        view.indexes.push_back(places);
    }
    return view;
}

void ExpectSameDirectory(const DirectoryView& a, const DirectoryView& b) {
    // Must stop on unequal sizes, because the loop uses a's length to index into b.
    ASSERT_EQ(a.entries.size(), b.entries.size());
    for (size_t i = 0; i < a.entries.size(); ++i) {
        SCOPED_TRACE(i);
        const RepoTableEntry& x = a.entries[i];
        const RepoTableEntry& y = b.entries[i];
        // Equal values here mean that the entry refers to the same records as before, not to a
        // copy of them.
        EXPECT_EQ(x.records, y.records);
        EXPECT_EQ(x.freeHead, y.freeHead);
        EXPECT_EQ(x.liveCount, y.liveCount);
        EXPECT_EQ(x.capacity, y.capacity);
        EXPECT_EQ(x.fileOffset, y.fileOffset);
        EXPECT_EQ(x.slotCount, y.slotCount);
        EXPECT_EQ(a.indexes[i], b.indexes[i]);
    }
}

// Starts without any process, so the open ones are exactly those a test makes.
class ProcessSlotsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
    }
};

TEST_F(ProcessSlotsTest, Select_CurrentAgainOrIdZeroOrNotOpen_ChangesNothing) {
    const int32_t a = newProcess("A");
    const int32_t b = newProcess("B");
    ASSERT_EQ(CurrentProcessId(), b);
    DirectoryView before = CurrentDirectory();
    EXPECT_EQ(SelectCurrentProcess(b), 0);
    EXPECT_EQ(SelectCurrentProcess(0), 10);
    // The sum is larger than either id, so it belongs to no open process: ids 1 and 2 would give
    // 103.
    EXPECT_EQ(SelectCurrentProcess(a + b + 100), 10);
    EXPECT_EQ(CurrentProcessId(), b);
    ExpectSameDirectory(CurrentDirectory(), before);
}

TEST_F(ProcessSlotsTest, SelectABA_RestoresAsDirectoryExactly_AndNoRecordMoves) {
    const int32_t a = newProcess("A");
    ASSERT_EQ(addElement(1, "Task one", 1), 0);
    ASSERT_EQ(addElement(2, "Task two", 1), 0);
    // Taken while A is current, before B displaces its entries.
    const DirectoryView ofA = CurrentDirectory();
    const std::vector<std::string> elementsOfA = LiveRecords(15);

    const int32_t b = newProcess("B");
    ASSERT_EQ(addElement(7, "Other", 1), 0);
    const DirectoryView ofB = CurrentDirectory();
    // B has record storage of its own, so making it current did not reuse A's.
    EXPECT_NE(ofB.entries[0].records, ofA.entries[0].records);

    ASSERT_EQ(SelectCurrentProcess(a), 0);
    ExpectSameDirectory(CurrentDirectory(), ofA);
    EXPECT_EQ(LiveRecords(15), elementsOfA);
    ASSERT_EQ(SelectCurrentProcess(b), 0);
    // Going back to B checks the other direction: leaving A again must not have disturbed what was
    // set aside for B.
    ExpectSameDirectory(CurrentDirectory(), ofB);
}

TEST_F(ProcessSlotsTest, AllSlotsTaken_FindFreeAnswersMinusOne_AddAnswers33) {
    const int32_t current = newProcess("Current");
    const DirectoryView before = CurrentDirectory();
    auto& slots = ProcessSlots().slots;
    ASSERT_EQ(slots.size(), 255u);
    for (size_t i = 0; i < slots.size(); ++i) {
        // Skips the slot of the real process, which has to stay intact for the checks below.
        if (slots[i].state != slot_state::Free) continue;
        slots[i].state = slot_state::Opened;
        // Gives each filler an id of its own, from 1000 upwards: slot 7 gets 1007.
        slots[i].id = 1000 + static_cast<int32_t>(i);
    }
    EXPECT_EQ(FindFreeProcessSlot(), -1);
    std::vector<uint8_t> header(kProcessHeaderSize, 0);
    EXPECT_EQ(AddProcessSlot(header.data()), 33);
    EXPECT_EQ(CurrentProcessId(), current);
    ExpectSameDirectory(CurrentDirectory(), before);
    // The fillers have no block, unlike the real process. They are emptied again so that later
    // closing does not meet processes that were never loaded.
    for (auto& slot : slots)
        if (!slot.block) slot = ProcessSlot{};
}

TEST_F(ProcessSlotsTest, FindOpenProcessByName_IgnoresTheGivenId) {
    const int32_t a = newProcess("Same name");
    std::vector<uint8_t> record(kProcessRecordSize);
    ASSERT_EQ(ReadOpenProcessRecord(a, record.data()), 0);
    // The name starts at byte 141 of the record. The pointer leads into the vector, which must
    // stay alive and unchanged while it is used.
    const char* name = reinterpret_cast<const char*>(record.data()) + 141;
    // The one process of that name is the one to ignore, so the answer is 0.
    EXPECT_EQ(FindOpenProcessByName(name, a), 0);
    const int32_t b = newProcess("Same name");
    EXPECT_EQ(FindOpenProcessByName(name, a), b);
    EXPECT_EQ(FindOpenProcessByName(name, b), a);
}

TEST_F(ProcessSlotsTest, ListOpenProcessIds_NoneOpen_ReturnsZeroAndNoBlock) {
    // Starts from a value other than zero, so the check below proves that the function cleared it.
    HGLOBAL block = 99;
    EXPECT_EQ(ListOpenProcessIds(&block), 0);
    EXPECT_EQ(block, 0u);
    const int32_t a = newProcess("A");
    const int32_t b = newProcess("B");
    // The count is the result and the block holds that many 32-bit ids; the caller frees it.
    ASSERT_EQ(ListOpenProcessIds(&block), 2);
    auto* ids = static_cast<const int32_t*>(GlobalLock(block));
    EXPECT_EQ(ids[0], a);
    EXPECT_EQ(ids[1], b);
    GlobalUnlock(block);
    GlobalFree(block);
}

// The refusal of the commands that need every process closed names the processes to close.
TEST_F(ProcessSlotsTest, CloseOpenProcessesText_NamesTheOpenProcesses) {
    const std::string message = "Close all open processes before using this command.";
    EXPECT_EQ(CloseOpenProcessesText(), message);
    newProcess("Traitement commande");
    // The literal is split because a hex escape takes in every hex digit that follows, and the c
    // of the next letters would count as one.
    newProcess("Test d\xE9" "cision");
    EXPECT_EQ(CloseOpenProcessesText(), message + "\r\nStill open: Traitement commande, Test d\xE9" "cision.");
}

TEST_F(ProcessSlotsTest, SlotStatesAndWritable_FollowTheProcess) {
    const int32_t a = newProcess("A");
    // A process that has not been saved yet is in state N; once closed it answers with a blank, as
    // an id without a slot does.
    EXPECT_EQ(GetProcessSlotState(a), 'N');
    EXPECT_EQ(IsProcessWritable(a), 1);
    EXPECT_EQ(CheckProcessSlots(), 1);
    ASSERT_EQ(CloseProcess(a), 0);
    EXPECT_EQ(GetProcessSlotState(a), ' ');
    EXPECT_EQ(IsProcessWritable(a), 0);
    EXPECT_EQ(CurrentProcessId(), 0);
    EXPECT_EQ(CheckProcessSlots(), 0);
}

}  // namespace
