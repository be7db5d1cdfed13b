// Indexes: key order (case-insensitive text, signed integers, equal keys in entry order), searches,
// positions, the 16 index places, deletes that match the whole record, and file indexes.
#include "app/store/tests/people_table.h"
#include "app/store/tests/repo_test.h"

#include "app/store/index_places.h"
#include "app/store/repo_state.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <random>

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

// Every byte value in the middle of an 8-byte name, added one record at a time from 255 down to 0:
// a-z sort as A-Z (each lower-case record, added first, ahead of its capital), every other byte by
// its unsigned value, and a search for each value finds the records that spell it either way.
TEST_F(IndexTest, TextKeys_EveryByteValue_OrdersAsItsCapitalOrItself) {
    ASSERT_EQ(startWith(PeopleFile({})), 0);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kNameField).status, 0);
    auto nameWith = [](int byte) {
        std::string name = "ab?defgh";
        name[2] = static_cast<char>(byte);
        return name;
    };
    std::vector<int32_t> slotOfByte(256);
    for (int byte = 255; byte >= 0; --byte) {
        RecordImage person(kPersonSize);
        person.i32(0, byte);
        std::memcpy(person.raw() + 4, nameWith(byte).data(), 8);
        RepoReply added = call(repo_op::Add, kPeople, 0, person.data());
        ASSERT_EQ(added.status, 0);
        slotOfByte[static_cast<size_t>(byte)] = added.recordNumber;
    }
    auto folded = [](int byte) { return byte >= 'a' && byte <= 'z' ? byte - 32 : byte; };
    std::vector<int> bytesInOrder(256);
    for (int byte = 0; byte < 256; ++byte) bytesInOrder[static_cast<size_t>(byte)] = byte;
    std::stable_sort(bytesInOrder.begin(), bytesInOrder.end(), [&](int a, int b) {
        return folded(a) != folded(b) ? folded(a) < folded(b) : a > b;  // the later byte was added first
    });
    std::vector<int32_t> expected;
    for (int byte : bytesInOrder) expected.push_back(slotOfByte[static_cast<size_t>(byte)]);
    RepoReply access = call(repo_op::Access, kPeople, kNameField);
    ASSERT_EQ(access.status, 0);
    EXPECT_EQ(sortedSlots(access.block, access.count), expected);
    for (int byte : {0, 0x40, 0x41, 0x5A, 0x5B, 0x60, 0x61, 0x7A, 0x7B, 0x7F, 0x80, 0xC1, 0xE1, 0xFF}) {
        SCOPED_TRACE(byte);
        const int32_t spellings = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ? 2 : 1;
        RepoReply found = call(repo_op::FindAll, kPeople, kNameField, nameWith(byte).data());
        ASSERT_EQ(found.status, 0);
        EXPECT_EQ(found.count, spellings);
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

// A copy of a record by its slot answers 19 from the slot count on (5 slots here, one of them free).
TEST_F(IndexTest, Position_AnswersTheOrder_18ForAFreeSlot_19BeyondTheLiveCount_AndCopyRecordTheSlot) {
    std::vector<RecordImage> people = {Person(50, "a"), Person(10, "b"), Person(40, "c"), Person(20, "d"), Person(30, "e")};
    ASSERT_EQ(orderOf(people, kKeyField).size(), 5u);
    ASSERT_EQ(call(repo_op::Delete, kPeople, kKeyField, people[1].data()).status, 0);
    const struct {
        int32_t slot;
        int32_t status;
        int32_t position;
        int32_t copyStatus;
    } cases[] = {{3, 0, 0, 0},  {4, 0, 1, 0},    {2, 0, 2, 0},   {0, 0, 3, 0},
                 {1, 18, 0, 0}, {-1, 18, 0, 19}, {5, 19, 0, 19}, {4000, 19, 0, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        RepoReply reply = call(repo_op::Position, kPeople, kKeyField, &c.slot);
        EXPECT_EQ(reply.status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(reply.recordNumber, c.position);
        }
        RepoReply copy = call(303, kPeople, 0, &c.slot);
        EXPECT_EQ(copy.status, c.copyStatus);
        if (copy.status == 0) {
            EXPECT_EQ(copy.count, 1);
            EXPECT_EQ(copy.recordNumber, c.slot);
            if (c.status == 0) {
                EXPECT_EQ(slotBytes(copy.block, 0, kPersonSize), people[static_cast<size_t>(c.slot)].bytes());
            }
            GlobalFree(copy.block);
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
    n = 3;  // the image holds three records
    EXPECT_EQ(call(repo_op::FileCopyRecord, kPeople, 0, &n).status, 19);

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

// A reference model of the people table and its key and name indexes: record slots with a free list
// (last freed, first reused), and per index a sorted vector of slots kept by plain insertion behind
// equal keys. Every request the randomised test sends is applied to it as well.
class PeopleModel {
public:
    static constexpr int kIndexes = 2;  // field 0 (signed key), field 1 (name, case ignored)

    int32_t live() const { return live_; }
    const std::vector<int32_t>& order(int field) const { return order_[field]; }
    const std::string& record(int32_t slot) const { return slots_[static_cast<size_t>(slot)]; }
    bool isLive(int32_t slot) const { return slot >= 0 && static_cast<size_t>(slot) < slots_.size() && !slots_[static_cast<size_t>(slot)].empty(); }
    int32_t slotCount() const { return static_cast<int32_t>(slots_.size()); }

    // -1, 0 or 1 as the field of `a` sorts against the key value at `key`.
    static int compare(int field, const char* a, const char* key) {
        if (field == 0) {
            int32_t x = bytes::load_i32(a, 0), y = bytes::load_i32(key, 0);
            return (x > y) - (x < y);
        }
        for (int i = 0; i < 8; ++i) {
            int x = std::toupper(static_cast<unsigned char>(a[4 + i])), y = std::toupper(static_cast<unsigned char>(key[i]));
            if (x != y) return x < y ? -1 : 1;
        }
        return 0;
    }
    static const char* keyOf(int field, const std::string& record) { return record.data() + (field == 0 ? 0 : 4); }

    // [first, last) of the entries whose field equals the key.
    std::pair<int32_t, int32_t> equalRange(int field, const char* key) const {
        const auto& o = order_[field];
        auto lo = std::partition_point(o.begin(), o.end(), [&](int32_t s) { return compare(field, record(s).data(), key) < 0; });
        auto hi = std::partition_point(lo, o.end(), [&](int32_t s) { return compare(field, record(s).data(), key) == 0; });
        return {static_cast<int32_t>(lo - o.begin()), static_cast<int32_t>(hi - o.begin())};
    }
    // Sought among the entries of its own key only, not through the whole order of up to 3,000.
    int32_t positionOf(int field, int32_t slot) const {
        if (!isLive(slot)) return -1;
        const auto& o = order_[field];
        const auto [first, last] = equalRange(field, keyOf(field, record(slot)));
        auto at = std::find(o.begin() + first, o.begin() + last, slot);
        return at == o.begin() + last ? -1 : static_cast<int32_t>(at - o.begin());
    }

    int32_t add(const std::string& image) {
        int32_t slot;
        if (!freed_.empty()) {
            slot = freed_.back();
            freed_.pop_back();
        } else {
            slot = slotCount();
            slots_.emplace_back();
        }
        slots_[static_cast<size_t>(slot)] = image;
        ++live_;
        for (int f = 0; f < kIndexes; ++f) placeBehindEquals(f, slot);
        return slot;
    }
    // The slot that an update through `field` replaces, -1 when no record has the image's key.
    int32_t update(int field, const std::string& image) {
        auto [first, last] = equalRange(field, keyOf(field, image));
        if (first == last) return -1;
        int32_t slot = order_[field][static_cast<size_t>(first)];
        for (int f = 0; f < kIndexes; ++f) order_[f].erase(order_[f].begin() + positionOf(f, slot));
        slots_[static_cast<size_t>(slot)] = image;
        for (int f = 0; f < kIndexes; ++f) placeBehindEquals(f, slot);
        return slot;
    }
    // The slot deleted: the first record, in the order of `field`, whose bytes equal the image.
    int32_t erase(int field, const std::string& image) {
        auto [first, last] = equalRange(field, keyOf(field, image));
        for (int32_t p = first; p < last; ++p) {
            int32_t slot = order_[field][static_cast<size_t>(p)];
            if (record(slot) != image) continue;
            for (int f = 0; f < kIndexes; ++f) order_[f].erase(order_[f].begin() + positionOf(f, slot));
            slots_[static_cast<size_t>(slot)].clear();
            freed_.push_back(slot);
            --live_;
            return slot;
        }
        return -1;
    }
    // A rebuilt index takes the live records in slot order, so equal keys then stand in slot order.
    void rebuild(int field) {
        auto& o = order_[field];
        o.clear();
        for (int32_t s = 0; s < slotCount(); ++s)
            if (isLive(s)) o.push_back(s);
        std::stable_sort(o.begin(), o.end(), [&](int32_t a, int32_t b) {
            return compare(field, record(a).data(), keyOf(field, record(b))) < 0;
        });
    }

private:
    void placeBehindEquals(int field, int32_t slot) {
        auto& o = order_[field];
        const char* key = keyOf(field, record(slot));
        auto at = std::partition_point(o.begin(), o.end(), [&](int32_t s) { return compare(field, record(s).data(), key) <= 0; });
        o.insert(at, slot);
    }

    std::vector<std::string> slots_;  // empty: a free slot
    std::vector<int32_t> freed_;      // the free list, its head last
    std::vector<int32_t> order_[kIndexes];
    int32_t live_ = 0;
};

class IndexModelTest : public IndexTest {
protected:
    std::mt19937 random_{20240611};

    int32_t pick(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random_); }
    // Keys crowd into a narrow band around zero (long runs of equal and negative keys) or spread wide.
    int32_t randomKey() {
        switch (pick(0, 9)) {
        case 0: return pick(0, 1) ? INT_MIN : INT_MAX;
        case 1: case 2: case 3: case 4: case 5: return pick(-12, 12);
        default: return pick(-1000000, 1000000);
        }
    }
    // Names from a few spellings that are equal without regard to case, or random mixed-case ones.
    std::string randomName() {
        static const char* const kSpellings[] = {"ann", "ANN", "Ann", "aNN", "bob", "BOB", "b", "B", "", "zed"};
        if (pick(0, 1)) return kSpellings[pick(0, 9)];
        std::string name(static_cast<size_t>(pick(1, 8)), ' ');
        for (char& c : name) c = static_cast<char>(pick(0, 1) ? 'a' + pick(0, 3) : 'A' + pick(0, 3));
        return name;
    }
    std::string randomImage() { return Person(randomKey(), randomName(), pick(0, 3)).bytes(); }
    // An image of a live record (or, now and then, one that differs from every record only in case).
    std::string liveImage(const PeopleModel& model) {
        int32_t slot;
        do slot = pick(0, model.slotCount() - 1);
        while (!model.isLive(slot));
        std::string image = model.record(slot);
        if (pick(0, 15) == 0)
            for (size_t i = 4; i < 12; ++i) image[i] = static_cast<char>(std::islower(static_cast<unsigned char>(image[i])) ? std::toupper(image[i]) : std::tolower(image[i]));
        return image;
    }

    // Both indexes hold the model's order, their trees are sound and the records are the model's.
    void expectSameState(const PeopleModel& model, int64_t step) {
        for (int field = 0; field < PeopleModel::kIndexes; ++field) {
            RepoReply access = call(repo_op::Access, kPeople, field);
            ASSERT_EQ(access.status, 0) << "step " << step;
            ASSERT_EQ(access.count, model.live()) << "step " << step;
            ASSERT_EQ(sortedSlots(access.block, access.count), model.order(field)) << "step " << step << " field " << field;
            const auto* records = static_cast<const uint8_t*>(GlobalLock(access.records));
            ASSERT_TRUE(FindIndexOnField(kPeople, field, RepoIndexKind::Memory)->checkStructure(records)) << "step " << step;
            for (int32_t slot : model.order(field))
                ASSERT_EQ(std::memcmp(records + slot * kPersonSize, model.record(slot).data(), kPersonSize), 0) << "step " << step;
            GlobalUnlock(access.records);
        }
    }
    void expectPositions(const PeopleModel& model, int32_t slot, int64_t step) {
        for (int field = 0; field < PeopleModel::kIndexes; ++field) {
            RepoReply position = call(repo_op::Position, kPeople, field, &slot);
            if (slot > model.live()) {
                ASSERT_EQ(position.status, 19) << "step " << step;  // beyond the live count, even when in use
            } else if (model.isLive(slot)) {
                ASSERT_EQ(position.status, 0) << "step " << step;
                ASSERT_EQ(position.recordNumber, model.positionOf(field, slot)) << "step " << step << " field " << field;
            } else {
                ASSERT_NE(position.status, 0) << "step " << step;
            }
        }
    }
    void expectSearch(const PeopleModel& model, int field, const std::string& image, int64_t step) {
        const char* key = PeopleModel::keyOf(field, image);
        auto [first, last] = model.equalRange(field, key);
        RepoReply found = call(repo_op::FindAll, kPeople, field, key);
        if (first == last) {
            ASSERT_EQ(found.status, 23) << "step " << step;
            ASSERT_EQ(call(repo_op::FindFirst, kPeople, field, key).status, 23) << "step " << step;
            return;
        }
        ASSERT_EQ(found.status, 0) << "step " << step;
        ASSERT_EQ(found.count, last - first) << "step " << step;
        const int32_t firstSlot = model.order(field)[static_cast<size_t>(first)];
        ASSERT_EQ(found.recordNumber, firstSlot) << "step " << step;
        std::string expected;
        for (int32_t p = first; p < last; ++p) expected += model.record(model.order(field)[static_cast<size_t>(p)]);
        ASSERT_EQ(GlobalSize(found.block), expected.size()) << "step " << step;
        const bool same = std::memcmp(GlobalLock(found.block), expected.data(), expected.size()) == 0;
        GlobalUnlock(found.block);
        GlobalFree(found.block);
        ASSERT_TRUE(same) << "step " << step << ": the records found differ";
        ASSERT_EQ(call(repo_op::FindFirst, kPeople, field, key).recordNumber, firstSlot) << "step " << step;
    }
};

// Adds, updates, deletes, searches and now and then a rebuild, on the server and on the model side by
// side, growing the table to 3,000 records (trees of three levels) and shrinking it again, over and over.
// Each step checks the reply, the positions of the record touched and a search; the whole order,
// the records and the trees are compared at every step while the table is small, else every 61 steps.
// At the end the table is emptied.
TEST_F(IndexModelTest, RandomWrites_KeepBothIndexesEqualToASortedVectorModel) {
    constexpr int64_t kSteps = 200000;
    ASSERT_EQ(startWith(PeopleFile({})), 0);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kKeyField).status, 0);
    ASSERT_EQ(call(repo_op::IndexField, kPeople, kNameField).status, 0);
    PeopleModel model;
    bool growing = true;
    for (int64_t step = 0; step < kSteps; ++step) {
        if (model.live() >= 3000) growing = false;
        if (model.live() <= 20) growing = true;
        const int roll = pick(0, 999);
        const int field = pick(0, 1);
        int32_t touched = -1;
        if (pick(0, 4999) == 0) {
            // Drop and rebuild one index, or rebuild both (107): equal keys then stand in slot order.
            if (pick(0, 1)) {
                ASSERT_EQ(call(repo_op::DropIndex, kPeople, field).status, 0);
                ASSERT_EQ(call(repo_op::IndexField, kPeople, field).status, 0);
                model.rebuild(field);
            } else {
                ASSERT_EQ(call(repo_op::RebuildIndexes, kPeople).status, 0);
                model.rebuild(0);
                model.rebuild(1);
            }
        } else if (model.live() == 0 || roll < (growing ? 650 : 250)) {
            std::string image = randomImage();
            RepoReply added = call(repo_op::Add, kPeople, 0, image.data());
            ASSERT_EQ(added.status, 0) << "step " << step;
            touched = model.add(image);
            ASSERT_EQ(added.recordNumber, touched) << "step " << step;
        } else if (roll < (growing ? 800 : 400)) {
            // An update keyed by a live record's key, or now and then by a key nobody has.
            std::string image = pick(0, 7) ? liveImage(model) : randomImage();
            RecordImage changed(kPersonSize);
            std::memcpy(changed.raw(), image.data(), kPersonSize);
            if (field == 0) changed.text(4, std::string(8, '\0')).text(4, randomName());
            if (field == 1) changed.i32(0, randomKey());
            changed.i32(12, pick(0, 3));
            const int32_t expected = model.update(field, changed.bytes());
            RepoReply updated = call(repo_op::Update, kPeople, field, changed.data());
            ASSERT_EQ(updated.status, expected < 0 ? 23 : 0) << "step " << step;
            touched = expected;
        } else {
            std::string image = pick(0, 9) ? liveImage(model) : randomImage();
            const int32_t expected = model.erase(field, image);
            RepoReply deleted = call(repo_op::Delete, kPeople, field, image.data());
            ASSERT_EQ(deleted.status, expected < 0 ? 19 : 0) << "step " << step;
            if (expected >= 0) {
                ASSERT_EQ(deleted.count, model.live()) << "step " << step;
            }
            touched = expected;
        }
        if (touched >= 0) expectPositions(model, touched, step);
        expectSearch(model, pick(0, 1), model.live() > 0 && pick(0, 1) ? liveImage(model) : randomImage(), step);
        if (model.live() <= 64 || step % 61 == 0) expectSameState(model, step);
    }
    expectSameState(model, kSteps);
    // Emptying the table takes both trees back down to one leaf.
    for (int64_t step = kSteps; model.live() > 0; ++step) {
        const int field = pick(0, 1);
        std::string image = liveImage(model);
        const int32_t expected = model.erase(field, image);
        ASSERT_EQ(call(repo_op::Delete, kPeople, field, image.data()).status, expected < 0 ? 19 : 0) << "step " << step;
        if (model.live() <= 64 || step % 61 == 0) expectSameState(model, step);
    }
}

}  // namespace
