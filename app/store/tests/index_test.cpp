// Indexes: key order (case-insensitive text, signed integers, equal keys in entry order), searches,
// positions, the 16 index places, deletes that match the whole record, and file indexes.
#include "app/store/tests/people_table.h"
#include "app/store/tests/repo_test.h"

#include "app/store/repo_state.h"

#include <climits>

namespace {

class IndexTest : public RepoTest {
protected:
    // Starts with the people table, indexes `field` and returns its order as slots.
    std::vector<int32_t> orderOf(const std::vector<RecordImage>& people, int32_t field) {
        EXPECT_EQ(startWith(PeopleFile(people)), 0);
        RepoReply reply = call(repo_op::IndexField, kPeople, field);
        EXPECT_EQ(reply.status, 0);
        return sortedSlots(reply.block, reply.count);
    }
};

TEST_F(IndexTest, TextKeys_IgnoreCase_AndEqualKeysKeepEntryOrder) {
    EXPECT_EQ(orderOf({Person(1, "b"), Person(2, "A"), Person(3, "a")}, kNameField), (std::vector<int32_t>{1, 2, 0}));
}

TEST_F(IndexTest, IntegerKeys_CompareAsSignedValues) {
    EXPECT_EQ(orderOf({Person(-5, "x"), Person(3, "x"), Person(-1, "x")}, kKeyField), (std::vector<int32_t>{0, 2, 1}));
}

TEST_F(IndexTest, IntegerKeys_ExtremeValues_CompareWithoutOverflow) {
    std::vector<RecordImage> people = {Person(INT_MAX, "x"), Person(INT_MIN, "x"), Person(1, "x"), Person(-1, "x")};
    EXPECT_EQ(orderOf(people, kKeyField), (std::vector<int32_t>{1, 3, 2, 0}));
    for (int32_t key : {INT_MIN, INT_MAX, 1, -1}) {
        SCOPED_TRACE(key);
        RepoReply found = call(repo_op::FindAll, kPeople, kKeyField, &key);
        ASSERT_EQ(found.status, 0);
        EXPECT_EQ(found.count, 1);
        EXPECT_EQ(slotInt(found.records, found.recordNumber, kPersonSize, 0), key);
        GlobalFree(found.block);
    }
}

TEST_F(IndexTest, Update_OfARecordWithEqualKeys_MovesItBehindThem) {
    std::vector<RecordImage> people = {Person(7, "a", 1), Person(7, "b", 2), Person(3, "c"), Person(7, "d", 3)};
    ASSERT_EQ(orderOf(people, kKeyField), (std::vector<int32_t>{2, 0, 1, 3}));
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kNameField).status, 0);
    RecordImage changed = Person(7, "a", 100);
    RepoReply reply = call(repo_op::Update, kPeople, kKeyField, changed.data());
    ASSERT_EQ(reply.status, 0);
    EXPECT_EQ(sortedSlots(reply.block, 4), (std::vector<int32_t>{2, 1, 3, 0}));
    EXPECT_EQ(slotInt(reply.records, 0, kPersonSize, 12), 100);
    // The other index still finds it by its name.
    RepoReply byName = call(repo_op::FindFirst, kPeople, kNameField, "a\0\0\0\0\0\0\0");
    EXPECT_EQ(byName.recordNumber, 0);
}

TEST_F(IndexTest, FindAll_ReturnsCopiesInIndexOrder_OrAnswers23Or17) {
    std::vector<RecordImage> people = {Person(1, "Ann"), Person(2, "bob"), Person(3, "ANN"), Person(4, "ann")};
    ASSERT_EQ(orderOf(people, kNameField).size(), 4u);
    RepoReply found = call(repo_op::FindAll, kPeople, kNameField, "aNn\0\0\0\0\0");
    ASSERT_EQ(found.status, 0);
    EXPECT_EQ(found.count, 3);
    EXPECT_EQ(found.recordNumber, 0);
    EXPECT_EQ(GlobalSize(found.block), 3u * kPersonSize);
    EXPECT_EQ(slotBytes(found.block, 1, kPersonSize), people[2].bytes());
    EXPECT_EQ(slotBytes(found.block, 2, kPersonSize), people[3].bytes());
    GlobalFree(found.block);

    RepoReply none = call(repo_op::FindAll, kPeople, kNameField, "zed\0\0\0\0\0");
    EXPECT_EQ(none.status, 23);
    EXPECT_EQ(none.block, 0u);
    int32_t key = 2;
    EXPECT_EQ(call(repo_op::FindAll, kPeople, kKeyField, &key).status, 17);
    EXPECT_EQ(call(repo_op::FindFirst, kPeople, kNameField, "zed\0\0\0\0\0").status, 23);
}

TEST_F(IndexTest, FindFirst_OnAnEmptyTable_Answers23) {
    ASSERT_EQ(startWith(PeopleFile({})), 0);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kKeyField).status, 0);
    int32_t key = 0;
    EXPECT_EQ(call(repo_op::FindFirst, kPeople, kKeyField, &key).status, 23);
}

TEST_F(IndexTest, KeysInsertedInOrder_StayFoundAndPositioned) {
    ASSERT_EQ(startWith(PeopleFile({})), 0);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kKeyField).status, 0);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kNameField).status, 0);
    const int32_t n = 20000;
    for (int32_t k = 0; k < n; ++k) {
        RecordImage p = Person(k, "same");
        ASSERT_EQ(call(repo_op::Add, kPeople, 0, p.data()).status, 0);
    }
    for (int32_t k : {0, 1, n / 2, n - 2, n - 1}) {
        SCOPED_TRACE(k);
        RepoReply found = call(repo_op::FindFirst, kPeople, kKeyField, &k);
        ASSERT_EQ(found.status, 0);
        EXPECT_EQ(found.recordNumber, k);
        int32_t slot = k;
        EXPECT_EQ(call(repo_op::Position, kPeople, kKeyField, &slot).recordNumber, k);
        EXPECT_EQ(call(repo_op::Position, kPeople, kNameField, &slot).recordNumber, k);
    }
}

TEST_F(IndexTest, Position_AnswersTheOrder_18ForAFreeSlot_19BeyondTheLiveCount) {
    std::vector<RecordImage> people = {Person(50, "a"), Person(10, "b"), Person(40, "c"), Person(20, "d"), Person(30, "e")};
    ASSERT_EQ(orderOf(people, kKeyField).size(), 5u);
    ASSERT_EQ(call(repo_op::Delete, kPeople, kKeyField, people[1].data()).status, 0);
    const struct {
        int32_t slot;
        int32_t status;
        int32_t position;
    } cases[] = {{3, 0, 0}, {4, 0, 1}, {2, 0, 2}, {0, 0, 3}, {1, 18, 0}, {-1, 18, 0}, {5, 19, 0}, {4000, 19, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        RepoReply reply = call(repo_op::Position, kPeople, kKeyField, &c.slot);
        EXPECT_EQ(reply.status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(reply.recordNumber, c.position);
        }
    }
    int32_t slot = 0;
    EXPECT_EQ(call(repo_op::Position, kPeople, kNameField, &slot).status, 17);
}

TEST_F(IndexTest, SeventeenthIndex_IsRefused_AndTheOthersStay) {
    SysFilesWriter w = SysFilesWriter::Standard();
    FixtureTable wide{3, 's', 20, 4, {}};
    for (int32_t f = 0; f < 17; ++f) wide.fields.push_back({"A" + std::string(f < 10 ? "0" : "") + std::to_string(f), f, 1, 0});
    w.table(wide);
    w.entry({3, 20, 1, 1, std::string(20, 'q')});
    ASSERT_EQ(startWith(w), 0);
    for (int32_t f = 0; f < 16; ++f) ASSERT_EQ(call(repo_op::IndexField, 3, f).status, 0) << f;
    EXPECT_EQ(call(repo_op::IndexField, 3, 16).status, 17);
    EXPECT_EQ(call(repo_op::OpenFileIndex, 3, 16).status, 17);
    for (int32_t f = 0; f < 16; ++f) EXPECT_EQ(call(repo_op::Access, 3, f).status, 0) << f;
    EXPECT_EQ(call(repo_op::IndexField, 3, 5).status, 0);  // an existing index is reused
    ASSERT_EQ(call(repo_op::DropIndex, 3, 0).status, 0);
    EXPECT_EQ(call(repo_op::IndexField, 3, 16).status, 0);
}

TEST_F(IndexTest, Delete_MatchesTheWholeRecordWithItsLetterCase) {
    std::vector<RecordImage> people = {Person(1, "Smith"), Person(1, "SMITH"), Person(2, "smith")};
    ASSERT_EQ(orderOf(people, kNameField).size(), 3u);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kKeyField).status, 0);
    RepoReply reply = call(repo_op::Delete, kPeople, kNameField, people[1].data());
    ASSERT_EQ(reply.status, 0);
    EXPECT_EQ(sortedSlots(reply.block, reply.count), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(slotBytes(reply.records, 0, kPersonSize), people[0].bytes());
    // A search still ignores case; an image that no record equals exactly is not deleted.
    RepoReply found = call(repo_op::FindAll, kPeople, kNameField, "SMITH\0\0\0");
    EXPECT_EQ(found.count, 2);
    GlobalFree(found.block);
    RecordImage caseOnly = Person(1, "smith");
    EXPECT_EQ(call(repo_op::Delete, kPeople, kKeyField, caseOnly.data()).status, 19);
    EXPECT_EQ(FindRepoTable(kPeople)->liveCount, 2);
}

TEST_F(IndexTest, Delete_WithoutAnyIndex_FindsTheRecordByItsBytes) {
    ASSERT_EQ(startWith(PeopleFile({Person(1, "a"), Person(2, "b")})), 0);
    RecordImage b = Person(2, "b");
    EXPECT_EQ(call(repo_op::Delete, kPeople, kKeyField, b.data()).status, 0);
    EXPECT_EQ(FindRepoTable(kPeople)->freeHead, 2);
    EXPECT_EQ(call(repo_op::Delete, kPeople, kKeyField, b.data()).status, 19);
}

TEST_F(IndexTest, DescribeField_FillsOffsetLengthAndType_EvenWithoutAnIndex) {
    ASSERT_EQ(startWith(PeopleFile({Person(1, "a")})), 0);
    RepoReply reply = call(repo_op::DescribeField, kPeople, kNameField);
    EXPECT_EQ(reply.status, 17);
    EXPECT_EQ(reply.count, 4);
    EXPECT_EQ(reply.recordNumber, 8);
    EXPECT_EQ(reply.records, 0u);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kValueField).status, 0);
    reply = call(repo_op::DescribeField, kPeople, kValueField);
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.count, 12);
    EXPECT_EQ(reply.records, 1u);
}

TEST_F(IndexTest, Access_GivesCountRecordSizeAndOrder) {
    ASSERT_EQ(startWith(PeopleFile({Person(2, "a"), Person(1, "b")})), 0);
    RepoReply none = call(repo_op::Access, kPeople, kKeyField);
    EXPECT_EQ(none.status, 17);
    EXPECT_EQ(none.count, 2);
    EXPECT_NE(none.records, 0u);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kKeyField).status, 0);
    RepoReply reply = call(repo_op::Access, kPeople, kKeyField);
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.recordNumber, kPersonSize);
    EXPECT_EQ(sortedSlots(reply.block, 2), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(GlobalSize(reply.block), 4u * 4);  // room for live count + 2
}

TEST_F(IndexTest, DropAndRebuild_Indexes) {
    ASSERT_EQ(startWith(PeopleFile({Person(2, "a"), Person(1, "b")})), 0);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kKeyField).status, 0);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kNameField).status, 0);
    ASSERT_EQ(call(repo_op::OpenFileIndex, kPeople, kValueField).status, 0);
    EXPECT_EQ(call(repo_op::RebuildIndexes, kPeople).status, 0);
    // Every index is now an in-memory one on the same field.
    EXPECT_EQ(call(repo_op::Access, kPeople, kValueField).status, 0);
    int32_t zero = 0;
    EXPECT_EQ(call(repo_op::FileFind, kPeople, kValueField, &zero).status, 17);
    EXPECT_EQ(call(repo_op::DropIndex, kPeople, kKeyField).status, 0);
    EXPECT_EQ(call(repo_op::Access, kPeople, kKeyField).status, 17);
    EXPECT_EQ(call(repo_op::Access, kPeople, kNameField).status, 0);
    EXPECT_EQ(call(repo_op::DropIndexes, kPeople).status, 0);
    EXPECT_EQ(call(repo_op::Access, kPeople, kNameField).status, 17);
}

class FileIndexTest : public IndexTest {};

TEST_F(FileIndexTest, OpenTwice_ReturnsTheSameIndex_ThenDropsIt) {
    ASSERT_EQ(startWith(PeopleFile({Person(2, "a"), Person(1, "b")})), 0);
    RepoRequest request{repo_op::OpenFileIndex, kPeople, 9, kKeyField, 0x55};
    RepoReply first, second;
    CallRepoServer(request, first);
    CallRepoServer(request, second);
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.count, 2);
    EXPECT_EQ(first.recordNumber, 9);  // not set by 1101: the request's argument
    EXPECT_EQ(first.records, 0u);
    EXPECT_EQ(second.block, first.block);
    EXPECT_EQ(sortedSlots(first.block, 2), (std::vector<int32_t>{1, 0}));

    RepoReply dropped = call(repo_op::DropFileIndex, kPeople, kKeyField);
    EXPECT_EQ(dropped.status, 0);
    EXPECT_EQ(dropped.records, 0u);
    int32_t key = 1;
    EXPECT_EQ(call(repo_op::FileFind, kPeople, kKeyField, &key).status, 17);
    ASSERT_EQ(call(repo_op::OpenFileIndex, kPeople, kKeyField).status, 0);
    ASSERT_EQ(call(repo_op::OpenFileIndex, kPeople, kNameField).status, 0);
    EXPECT_EQ(call(repo_op::DropFileIndexes, kPeople).status, 0);
    EXPECT_EQ(call(repo_op::FileCopyRecord, kPeople, 0, &key).status, 17);
}

TEST_F(FileIndexTest, Searches_SeeTheFile_UntilAWriteBackRefreshesThem) {
    ASSERT_EQ(startWith(PeopleFile({Person(2, "a"), Person(1, "b")})), 0);
    ASSERT_EQ(call(repo_op::OpenFileIndex, kPeople, kKeyField).status, 0);
    RecordImage added = Person(3, "c");
    ASSERT_EQ(call(repo_op::Add, kPeople, 0, added.data()).status, 0);
    int32_t key = 3;
    EXPECT_EQ(call(repo_op::FileFind, kPeople, kKeyField, &key).status, 18);
    ASSERT_EQ(call(repo_op::WriteBack, kPeople).status, 0);
    RepoReply found = call(repo_op::FileFind, kPeople, kKeyField, &key);
    ASSERT_EQ(found.status, 0);
    EXPECT_EQ(found.recordNumber, 2);
    EXPECT_EQ(slotBytes(found.block, 0, kPersonSize), added.bytes());
    GlobalFree(found.block);

    int32_t n = 0;
    RepoReply position = call(repo_op::FilePosition, kPeople, kKeyField, &n);
    EXPECT_EQ(position.status, 0);
    EXPECT_EQ(position.recordNumber, 1);
    n = 4;
    EXPECT_EQ(call(repo_op::FilePosition, kPeople, kKeyField, &n).status, 19);
    n = 1;
    RepoReply copy = call(repo_op::FileCopyRecord, kPeople, 0, &n);
    ASSERT_EQ(copy.status, 0);
    EXPECT_EQ(slotBytes(copy.block, 0, kPersonSize), Person(1, "b").bytes());
    GlobalFree(copy.block);

    // File indexes survive closing the table.
    ASSERT_EQ(call(repo_op::Close, kPeople).status, 0);
    EXPECT_EQ(call(repo_op::FileFind, kPeople, kKeyField, &key).status, 0);
}

TEST_F(FileIndexTest, FileShorterThanTheTable_Answers30) {
    ASSERT_EQ(startWith(PeopleFile({Person(2, "a"), Person(1, "b")})), 0);
    RecordImage added = Person(3, "c");
    ASSERT_EQ(call(repo_op::Add, kPeople, 0, added.data()).status, 0);
    std::string file = folder_.read("sysfiles.dat");
    folder_.write("sysfiles.dat", file.substr(0, file.size() - 8));
    EXPECT_EQ(call(repo_op::OpenFileIndex, kPeople, kKeyField).status, 30);
}

}  // namespace
