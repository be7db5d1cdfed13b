// The record store: slots and the free list, write-back into the container with growth and moves of
// later tables, closing and emptying, process tables, and organisation containers.
#include "app/store/tests/people_table.h"
#include "app/store/tests/repo_test.h"

#include "app/store/record_store.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/table_snapshots.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <filesystem>

namespace {

class RecordStoreTest : public RepoTest {
protected:
    // Header entry `i` of the system data file as it is on disk.
    ContainerDirEntry diskEntry(int i) {
        std::string file = folder_.read("sysfiles.dat");
        return LoadDirEntry(reinterpret_cast<const uint8_t*>(file.data()) + 20 * i);
    }
    std::string diskRecords(const ContainerDirEntry& e, int32_t count, int32_t size) {
        return folder_.read("sysfiles.dat").substr(static_cast<size_t>(e.offset), static_cast<size_t>(count * size));
    }
};

TEST_F(RecordStoreTest, Add_AfterDeletingTheFirst_ReusesItsSlot) {
    ASSERT_EQ(startWith(PeopleFile({})), 0);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kKeyField).status, 0);
    RecordImage a = Person(1, "a"), b = Person(2, "b"), c = Person(3, "c");
    EXPECT_EQ(call(repo_op::Add, kPeople, 0, a.data()).recordNumber, 0);
    EXPECT_EQ(call(repo_op::Add, kPeople, 0, b.data()).recordNumber, 1);
    EXPECT_EQ(call(repo_op::Delete, kPeople, kKeyField, a.data()).status, 0);
    RepoReply third = call(repo_op::Add, kPeople, 0, c.data());
    EXPECT_EQ(third.status, 0);
    EXPECT_EQ(third.recordNumber, 0);
    EXPECT_EQ(FindRepoTable(kPeople)->liveCount, 2);
    EXPECT_EQ(FindRepoTable(kPeople)->freeHead, 0);
    EXPECT_EQ(slotBytes(third.records, 0, kPersonSize), c.bytes());
}

TEST_F(RecordStoreTest, Delete_TwoSlots_ChainsTheLastDeletedFirst) {
    std::vector<RecordImage> people;
    for (int32_t k = 0; k < 8; ++k) people.push_back(Person(k, "p" + std::to_string(k)));
    ASSERT_EQ(startWith(PeopleFile(people)), 0);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kKeyField).status, 0);
    ASSERT_EQ(call(repo_op::Delete, kPeople, kKeyField, people[3].data()).status, 0);
    RepoReply reply = call(repo_op::Delete, kPeople, kKeyField, people[7].data());
    ASSERT_EQ(reply.status, 0);
    EXPECT_EQ(reply.count, 6);
    EXPECT_EQ(FindRepoTable(kPeople)->freeHead, 8);
    EXPECT_EQ(slotInt(reply.records, 7, kPersonSize, 0), 4);
    EXPECT_EQ(slotInt(reply.records, 3, kPersonSize, 0), 0);
    EXPECT_EQ(sortedSlots(reply.block, 6), (std::vector<int32_t>{0, 1, 2, 4, 5, 6}));
}

TEST_F(RecordStoreTest, Delete_RecordThatIsNotThere_Answers19AndChangesNothing) {
    ASSERT_EQ(startWith(PeopleFile({Person(1, "a"), Person(2, "b")})), 0);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kKeyField).status, 0);
    RecordImage ghost = Person(2, "x");
    EXPECT_EQ(call(repo_op::Delete, kPeople, kKeyField, ghost.data()).status, 19);
    EXPECT_EQ(FindRepoTable(kPeople)->liveCount, 2);
    EXPECT_EQ(call(repo_op::FindFirst, kPeople, kKeyField, ghost.data()).status, 0);
}

TEST_F(RecordStoreTest, WriteBack_WithAFreeSlot_WritesTheLiveRecordsWithoutGaps) {
    std::vector<RecordImage> people;
    for (int32_t k = 0; k < 5; ++k) people.push_back(Person(k, "p" + std::to_string(k)));
    ASSERT_EQ(startWith(PeopleFile(people)), 0);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kKeyField).status, 0);
    ASSERT_EQ(call(repo_op::Delete, kPeople, kKeyField, people[1].data()).status, 0);
    ASSERT_EQ(call(repo_op::WriteBack, kPeople).status, 0);

    ContainerDirEntry e = diskEntry(2);
    EXPECT_EQ(e.count, 4);
    EXPECT_EQ(e.capacity, 5);
    EXPECT_EQ(diskRecords(e, 4, kPersonSize), JoinRecords({people[0], people[2], people[3], people[4]}));

    ASSERT_EQ(call(repo_op::Close, kPeople).status, 0);
    RepoReply reloaded = call(repo_op::LoadTable, kPeople);
    ASSERT_EQ(reloaded.status, 0);
    EXPECT_EQ(reloaded.count, 4);
    EXPECT_EQ(slotBytes(reloaded.records, 3, kPersonSize), people[4].bytes());
    EXPECT_EQ(FindRepoTable(kPeople)->freeHead, 5);
    // Nothing but the file itself is left in its folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), std::filesystem::directory_iterator{}), 1);
}

TEST_F(RecordStoreTest, WriteBack_FreeChainPointingBeforeTheBlock_ShowsIsFreeRecOnce) {
    std::vector<RecordImage> people = {Person(0, "a"), Person(1, "b"), Person(2, "c"), Person(3, "d")};
    ASSERT_EQ(startWith(PeopleFile(people)), 0);
    ASSERT_EQ(call(repo_op::Delete, kPeople, kKeyField, people[1].data()).status, 0);
    RepoReply last = call(repo_op::Delete, kPeople, kKeyField, people[2].data());
    ASSERT_EQ(last.status, 0);
    ASSERT_EQ(FindRepoTable(kPeople)->freeHead, 3);
    auto* records = static_cast<uint8_t*>(GlobalLock(last.records));
    bytes::store_i32(records, 2 * kPersonSize, -5);
    GlobalUnlock(last.records);
    EXPECT_EQ(call(repo_op::WriteBack, kPeople).status, 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Is_Free_Rec"}));
    EXPECT_EQ(diskEntry(2).count, 2);
}

TEST_F(RecordStoreTest, WriteBack_BeyondCapacity_GrowsTheSpaceAndMovesLaterTables) {
    std::vector<RecordImage> people;
    for (int32_t k = 0; k < 8; ++k) people.push_back(Person(k, "p"));
    SysFilesWriter w = PeopleFile(people, 8);
    w.table({3, 's', 8, 2, {{"A00", 0, 4, 1}}});
    std::string later = JoinRecords({RecordImage(8).i32(0, 31).i32(4, 32), RecordImage(8).i32(0, 33).i32(4, 34)});
    w.entry({3, 8, 2, 3, later});
    ASSERT_EQ(startWith(w), 0);
    ContainerDirEntry messagesBefore = diskEntry(1);
    ContainerDirEntry laterBefore = diskEntry(3);

    RecordImage extra1 = Person(8, "q"), extra2 = Person(9, "q");
    ASSERT_EQ(call(repo_op::Add, kPeople, 0, extra1.data()).status, 0);
    ASSERT_EQ(call(repo_op::Add, kPeople, 0, extra2.data()).status, 0);
    ASSERT_EQ(call(repo_op::WriteBack, kPeople).status, 0);

    ContainerDirEntry grown = diskEntry(2);
    EXPECT_EQ(grown.count, 10);
    EXPECT_EQ(grown.capacity, 13);
    EXPECT_EQ(FindRepoTable(kPeople)->capacity, 13);
    ContainerDirEntry moved = diskEntry(3);
    EXPECT_EQ(moved.offset, laterBefore.offset + 5 * kPersonSize);
    EXPECT_EQ(diskRecords(moved, 2, 8), later);
    EXPECT_EQ(diskEntry(1).offset, messagesBefore.offset);
    EXPECT_EQ(FindRepoTable(3)->fileOffset, moved.offset);
    // The gap is zero-filled and the file is as long as its spaces.
    std::string file = folder_.read("sysfiles.dat");
    EXPECT_EQ(file.substr(static_cast<size_t>(grown.offset + 10 * kPersonSize), 3 * kPersonSize), std::string(48, '\0'));
    EXPECT_EQ(file.size(), static_cast<size_t>(moved.offset + 3 * 8));

    ASSERT_EQ(call(repo_op::Close, 3).status, 0);
    RepoReply reloaded = call(repo_op::LoadTable, 3);
    EXPECT_EQ(slotInt(reloaded.records, 1, 8, 4), 34);
}

TEST_F(RecordStoreTest, WriteBack_FileChangedUnderneath_Answers13AndLeavesTheFile) {
    ASSERT_EQ(startWith(PeopleFile({Person(1, "a")})), 0);
    RecordImage b = Person(2, "b");
    ASSERT_EQ(call(repo_op::Add, kPeople, 0, b.data()).status, 0);
    std::string truncated = folder_.read("sysfiles.dat").substr(0, 400);
    folder_.write("sysfiles.dat", truncated);
    EXPECT_EQ(call(repo_op::WriteBack, kPeople).status, 13);
    EXPECT_EQ(folder_.read("sysfiles.dat"), truncated);
    std::filesystem::remove(sysFilesPath());
    EXPECT_EQ(call(repo_op::WriteBackAndClose, kPeople).status, 13);
    EXPECT_FALSE(std::filesystem::exists(sysFilesPath()));
    EXPECT_TRUE(FindRepoTable(kPeople)->loaded());
    EXPECT_EQ(call(repo_op::Empty, kPeople).status, 13);
}

TEST_F(RecordStoreTest, Update_KeyWithoutRecord_Answers23AndChangesNothing) {
    ASSERT_EQ(startWith(PeopleFile({Person(1, "a", 10)})), 0);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kKeyField).status, 0);
    RecordImage stranger = Person(5, "z", 99);
    EXPECT_EQ(call(repo_op::Update, kPeople, kKeyField, stranger.data()).status, 23);
    EXPECT_EQ(call(repo_op::Update, kPeople, kNameField, stranger.data()).status, 17);
    RepoReply table = call(repo_op::LoadTable, kPeople);
    EXPECT_EQ(slotBytes(table.records, 0, kPersonSize), Person(1, "a", 10).bytes());
    RecordImage changed = Person(1, "a", 11);
    EXPECT_EQ(call(repo_op::Update, kPeople, kKeyField, changed.data()).status, 0);
    EXPECT_EQ(slotInt(table.records, 0, kPersonSize, 12), 11);
}

TEST_F(RecordStoreTest, CloseAndEmpty_UnloadTheTable) {
    ASSERT_EQ(startWith(PeopleFile({Person(1, "a"), Person(2, "b")})), 0);
    ASSERT_EQ(call(repo_op::Close, kPeople).status, 0);
    EXPECT_FALSE(FindRepoTable(kPeople)->loaded());
    EXPECT_EQ(call(repo_op::Close, kPeople).status, 1);
    EXPECT_EQ(call(repo_op::Empty, kPeople).status, 1);
    ASSERT_EQ(call(repo_op::LoadTable, kPeople).status, 0);
    EXPECT_EQ(call(repo_op::Empty, kPeople).status, 0);
    EXPECT_FALSE(FindRepoTable(kPeople)->loaded());
    EXPECT_EQ(diskEntry(2).count, 0);
    EXPECT_EQ(call(repo_op::LoadTable, kPeople).count, 0);
}

TEST_F(RecordStoreTest, RecordOperations_OnATableNotLoaded_Answer1) {
    ASSERT_EQ(startWith(PeopleFile({Person(1, "a")})), 0);
    ASSERT_EQ(call(repo_op::Close, kPeople).status, 0);
    RecordImage a = Person(1, "a");
    for (int32_t op : {107, 111, 113, 114, 201, 202, 203, 301, 302, 303, 304, 311, 312}) {
        SCOPED_TRACE(op);
        EXPECT_EQ(call(op, kPeople, kKeyField, a.data()).status, 1);
    }
    EXPECT_EQ(call(repo_op::IndexField, kPeople, kKeyField).status, 1);
    EXPECT_EQ(call(repo_op::LoadAndIndex, kPeople, kKeyField).status, 0);
}

TEST_F(RecordStoreTest, WalkLiveRecords_PassesOverDeletedSlotsToTheLastLiveRecord) {
    struct Case {
        const char* name;
        std::vector<int32_t> deleted;  // keys, in the order of deletion
        std::vector<int32_t> visited;  // keys, in slot order
    };
    const Case cases[] = {
        {"none deleted", {}, {1, 2, 3, 4, 5}},
        {"one in the middle", {3}, {1, 2, 4, 5}},
        {"the first and the last", {1, 5}, {2, 3, 4}},
        {"two neighbours", {2, 3}, {1, 4, 5}},
        {"all", {1, 2, 3, 4, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RecordImage> people;
        for (int32_t k = 1; k <= 5; ++k) people.push_back(Person(k, "p" + std::to_string(k)));
        ASSERT_EQ(startWith(PeopleFile(people, 8)), 0);
        ASSERT_EQ(call(repo_op::IndexField, kPeople, kKeyField).status, 0);
        for (int32_t key : c.deleted) ASSERT_EQ(call(repo_op::Delete, kPeople, kKeyField, people[static_cast<size_t>(key - 1)].data()).status, 0);
        std::vector<int32_t> visited;
        EXPECT_EQ(WalkLiveRecords(kPeople, [&](const uint8_t* r) { visited.push_back(bytes::load_i32(r, 0)); }), 0);
        EXPECT_EQ(visited, c.visited);
        // A slot taken again by an add is live once more.
        if (!c.deleted.empty()) {
            RecordImage added = Person(9, "n");
            ASSERT_EQ(call(repo_op::Add, kPeople, 0, added.data()).status, 0);
            visited.clear();
            EXPECT_EQ(WalkLiveRecords(kPeople, [&](const uint8_t* r) { visited.push_back(bytes::load_i32(r, 0)); }), 0);
            EXPECT_EQ(visited.size(), c.visited.size() + 1);
            EXPECT_NE(std::find(visited.begin(), visited.end(), 9), visited.end());
        }
        ResetRepoServerForTests();
    }
    ASSERT_EQ(startWith(PeopleFile({Person(1, "a")})), 0);
    ASSERT_EQ(call(repo_op::Close, kPeople).status, 0);
    EXPECT_EQ(WalkLiveRecords(kPeople, [](const uint8_t*) { ADD_FAILURE() << "a closed table has no records"; }), 1);
}

TEST_F(RecordStoreTest, ProcessTable_WriteBackAndClose_DoesNothingAndStaysLoaded) {
    SysFilesWriter w = SysFilesWriter::Standard();
    w.table({13, 'p', 8, 2, {{"A00", 0, 4, 1}}});
    ASSERT_EQ(startWith(w), 0);
    // A process file holding table 13's two records at offset 100.
    std::string process(116, '\0');
    bytes::store_i32(process.data(), 100, 7);
    bytes::store_i32(process.data(), 108, 8);
    folder_.write("proc.bpd", process);
    RepoServer().process.path = folder_.file("proc.bpd");
    RepoTableEntry* t = FindRepoTable(13);
    t->liveCount = 2;
    t->capacity = 3;
    t->fileOffset = 100;
    RepoReply loaded = call(repo_op::LoadTable, 13);
    ASSERT_EQ(loaded.status, 0);
    EXPECT_EQ(slotInt(loaded.records, 1, 8, 0), 8);
    EXPECT_EQ(FindRepoTable(13)->freeHead, 3);
    EXPECT_EQ(call(repo_op::WriteBackAndClose, 13).status, 0);
    EXPECT_TRUE(FindRepoTable(13)->loaded());
    EXPECT_EQ(folder_.read("proc.bpd"), process);
}

class OrganisationStoreTest : public RecordStoreTest {
protected:
    void SetUp() override {
        RecordStoreTest::SetUp();
        SysFilesWriter w = SysFilesWriter::Standard();
        w.table({1, 'c', 8, 1, {}});
        w.table({3, 'c', 16, 4, {{"A00", 0, 4, 1}}});
        w.table({4, 'c', 8, 4, {{"A00", 0, 4, 1}}});
        ASSERT_EQ(startWith(w), 0);
        orgFile_ = OrgFileBytes({{1, 8, 1, RecordImage(8).i32(0, 1).bytes()},
                                 {3, 16, 2, JoinRecords({Person(1, "a"), Person(2, "b")})},
                                 {4, 8, 2, RecordImage(8).i32(0, 40).bytes()}});
        folder_.write("ORG.ORG", orgFile_);
        ASSERT_EQ(AttachContainerFile('c', folder_.file("ORG.ORG")), 0);
    }
    ContainerDirEntry orgEntry(int i) {
        std::string file = folder_.read("ORG.ORG");
        return LoadDirEntry(reinterpret_cast<const uint8_t*>(file.data()) + 36 + 20 * i);
    }
    std::string orgFile_;
};

TEST_F(OrganisationStoreTest, WriteBack_GrowsTheTableInsideTheOrganisationFile) {
    RepoReply loaded = call(repo_op::LoadTable, 3);
    ASSERT_EQ(loaded.status, 0);
    EXPECT_EQ(loaded.count, 2);
    RecordImage c = Person(3, "c");
    ASSERT_EQ(call(repo_op::Add, 3, 0, c.data()).status, 0);
    ContainerDirEntry laterBefore = orgEntry(2);
    ASSERT_EQ(call(repo_op::WriteBack, 3).status, 0);

    ContainerDirEntry grown = orgEntry(1);
    EXPECT_EQ(grown.count, 3);
    EXPECT_EQ(grown.capacity, 4);  // (3 + 1) x 1.2
    std::string file = folder_.read("ORG.ORG");
    EXPECT_EQ(file.substr(static_cast<size_t>(grown.offset), 48), JoinRecords({Person(1, "a"), Person(2, "b"), c}));
    EXPECT_EQ(orgEntry(2).offset, laterBefore.offset + 2 * 16);
    EXPECT_EQ(bytes::load_i32(file.data(), static_cast<size_t>(orgEntry(2).offset)), 40);
    EXPECT_EQ(file.substr(0, 4), std::string("V32\0", 4));
}

TEST_F(OrganisationStoreTest, WriteBack_DirectoryNamingAProcessTable_Answers13AndWritesNothing) {
    ASSERT_EQ(call(repo_op::LoadTable, 3).status, 0);
    std::string damaged = orgFile_;
    bytes::store_i32(damaged.data(), 36 + 20 * 2, 13);  // table 13 is a process table
    folder_.write("ORG.ORG", damaged);
    EXPECT_EQ(call(repo_op::WriteBack, 3).status, 13);
    EXPECT_EQ(folder_.read("ORG.ORG"), damaged);
}

// The directory is checked whole before anything is taken from it: entry i of ORG.ORG (tables 1, 3
// and 4; 8, 16 and 8-byte records; room for 1, 2 and 2) starts at 36 + 20 i.
TEST_F(OrganisationStoreTest, Attach_DirectoryThatDoesNotHoldTogether_Answers14AndWritesNothing) {
    auto with = [this](std::initializer_list<std::pair<size_t, int32_t>> changes) {
        std::string file = orgFile_;
        for (const auto& [at, value] : changes) bytes::store_i32(file.data(), at, value);
        return file;
    };
    const int32_t table3 = orgEntry(1).offset;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a capacity of 0x7FFFFFFF records", with({{36 + 20 + 12, 0x7FFFFFFF}})},
        {"a capacity of 33,554,432 records", with({{36 + 20 + 12, 33554432}})},
        {"room past the end of the file", with({{36 + 40 + 12, 3}})},
        {"a table named twice", with({{36 + 40, 3}})},
        {"a process table in place of table 4", with({{36 + 40, 0}})},
        {"records of another size than the dictionary's", with({{36 + 20 + 4, 8}})},
        {"table 1 inside the directory", with({{36 + 16, 36 + 20}})},
        {"table 3 inside the header", with({{36 + 20 + 16, 0}})},
        {"two tables sharing room", with({{36 + 40 + 16, table3 + 16}})},
        {"a newer data version", with({{4, 49}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder_.write("BAD.ORG", c.bytes);
        EXPECT_EQ(AttachContainerFile('c', folder_.file("BAD.ORG")), 14);
        EXPECT_FALSE(RepoServer().organisation.attached());
        EXPECT_EQ(folder_.read("BAD.ORG"), c.bytes);
    }
    EXPECT_EQ(AttachContainerFile('c', folder_.file("ORG.ORG")), 0);
}

TEST_F(OrganisationStoreTest, Attach_InconsistentDirectory_Answers14) {
    std::string damaged = orgFile_;
    bytes::store_i32(damaged.data(), 36 + 20 * 1 + 16, 1 << 20);  // offset past the end
    folder_.write("BAD.ORG", damaged);
    EXPECT_EQ(AttachContainerFile('c', folder_.file("BAD.ORG")), 14);
    folder_.write("SHORT.ORG", orgFile_.substr(0, 60));
    EXPECT_EQ(AttachContainerFile('c', folder_.file("SHORT.ORG")), 14);
    EXPECT_FALSE(RepoServer().organisation.attached());
    EXPECT_EQ(call(repo_op::LoadTable, 3).status, 13);
}

// A working copy of the organisation: the table grown in the file, a record added, one deleted and
// a table loaded since are all undone, and the index place the table had finds its records again.
TEST_F(OrganisationStoreTest, ContainerSnapshot_RestorePutsFileRecordsAndIndexesBack) {
    ASSERT_EQ(call(repo_op::LoadAndIndex, 3, 0).status, 0);
    RepoContainerSnapshot snapshot;
    ASSERT_EQ(TakeContainerSnapshot('c', snapshot), 0);

    RecordImage c = Person(3, "c");
    ASSERT_EQ(call(repo_op::Add, 3, 0, c.data()).status, 0);
    RecordImage a = Person(1, "a");
    ASSERT_EQ(call(repo_op::Delete, 3, 0, a.data()).status, 0);
    ASSERT_EQ(call(repo_op::WriteBack, 3).status, 0);
    ASSERT_EQ(call(repo_op::LoadTable, 4).status, 0);
    ASSERT_NE(folder_.read("ORG.ORG"), orgFile_);

    ASSERT_EQ(RestoreContainerSnapshot(snapshot), 0);
    EXPECT_EQ(folder_.read("ORG.ORG"), orgFile_);
    EXPECT_FALSE(FindRepoTable(4)->loaded());
    EXPECT_EQ(FindRepoTable(3)->liveCount, 2);
    const int32_t first = 1;
    RepoReply found = call(repo_op::FindAll, 3, 0, &first);
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.count, 1);
    RepoReply access = call(repo_op::Access, 3, 0);
    ASSERT_EQ(access.status, 0);
    ASSERT_EQ(access.count, 2);
    const std::vector<int32_t> order = sortedSlots(access.block, 2);
    EXPECT_EQ(slotInt(access.records, order[0], 16, 0), 1);
    EXPECT_EQ(slotInt(access.records, order[1], 16, 0), 2);
}

}  // namespace
