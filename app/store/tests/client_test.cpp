// The client routines: next key, locking a table for a read, record writes by kind, table
// operations by kind, and the item-number suffix of list texts.
#include "app/store/tests/repo_test.h"

#include "app/store/repo_state.h"

#include <cstring>

namespace {

// Table 15: 20-byte records, key at byte 4 (field 1); table 41: 28-byte records, key at byte 20 (field 5).
SysFilesWriter ClientFile(const std::vector<int32_t>& keys15, const std::vector<int32_t>& keys41 = {}) {
    // Table 15's first field holds 100 - key, so it sorts opposite to the key: keys 3 and 9 give
    // 97 and 91. Reading the wrong field therefore shows up. Table 41's six fields of 4 bytes
    // cover bytes 0 to 23, which puts field 5 at byte 20. Each entry is written with its count and
    // capacity equal, leaving no spare room in the file.
    SysFilesWriter w = SysFilesWriter::Standard();
    w.table({15, 's', 20, 4, {{"A00", 0, 4, 1}, {"A01", 4, 4, 1}, {"A02", 8, 12, 0}}});
    FixtureTable t41{41, 's', 28, 4, {}};
    for (int32_t f = 0; f < 6; ++f) t41.fields.push_back({"A0" + std::to_string(f), f * 4, 4, 1});
    w.table(t41);
    std::vector<RecordImage> r15, r41;
    for (int32_t k : keys15) r15.push_back(RecordImage(20).i32(0, 100 - k).i32(4, k));
    for (int32_t k : keys41) r41.push_back(RecordImage(28).i32(0, 7).i32(20, k));
    w.entry({15, 20, static_cast<int32_t>(keys15.size()), static_cast<int32_t>(keys15.size()), JoinRecords(r15)});
    w.entry({41, 28, static_cast<int32_t>(keys41.size()), static_cast<int32_t>(keys41.size()), JoinRecords(r41)});
    return w;
}

class ClientTest : public RepoTest {};

// The highest key stands in the middle on purpose: the last record's key would give 5 and the
// record count 4, while only the true maximum gives 10.
TEST_F(ClientTest, NextRepoKey_IsTheHighestKeyPlusOne) {
    ASSERT_EQ(startWith(ClientFile({3, 9, 4})), 0);
    EXPECT_EQ(NextRepoKey(15), 10);
    // The index built for the read is dropped again.
    EXPECT_EQ(call(repo_op::Access, 15, 1).status, 17);
    // With an index already there, the call uses the same field but must leave that index
    // standing, so the access afterwards answers 0, not 17.
    ASSERT_EQ(call(repo_op::IndexField, 15, 1).status, 0);
    EXPECT_EQ(NextRepoKey(15), 10);
    EXPECT_EQ(call(repo_op::Access, 15, 1).status, 0);
}

// An empty loaded table starts at key 1, while 0 means that no key can be given. A closed table
// gives 0 and is not loaded as a side effect.
TEST_F(ClientTest, NextRepoKey_EmptyClosedFixedAndUnlistedTables) {
    ASSERT_EQ(startWith(ClientFile({}, {})), 0);
    EXPECT_EQ(NextRepoKey(15), 1);
    ASSERT_EQ(call(repo_op::Close, 15).status, 0);
    EXPECT_EQ(NextRepoKey(15), 0);
    EXPECT_FALSE(FindRepoTable(15)->loaded());
    EXPECT_EQ(NextRepoKey(80), 1);
    EXPECT_EQ(NextRepoKey(1), 0);
    EXPECT_EQ(NextRepoKey(9), 0);
}

// The code a lock returns tells the release what to undo: close a table the lock loaded, drop an
// index it built on a loaded table, or nothing. The code must therefore be passed back with the
// same table and field.
TEST_F(ClientTest, LockRepoTable_LoadsOrIndexes_AndReleaseUndoesIt) {
    ASSERT_EQ(startWith(ClientFile({3, 9})), 0);
    ASSERT_EQ(call(repo_op::Close, 15).status, 0);
    int32_t code = LockRepoTable(15, 1);
    EXPECT_EQ(code, repo_lock::Loaded);
    EXPECT_EQ(call(repo_op::Access, 15, 1).status, 0);
    ReleaseRepoTable(code, 15, 1);
    EXPECT_FALSE(FindRepoTable(15)->loaded());

    ASSERT_EQ(call(repo_op::LoadTable, 15).status, 0);
    code = LockRepoTable(15, 1);
    EXPECT_EQ(code, repo_lock::Indexed);
    ReleaseRepoTable(code, 15, 1);
    EXPECT_TRUE(FindRepoTable(15)->loaded());
    EXPECT_EQ(call(repo_op::Access, 15, 1).status, 17);

    ASSERT_EQ(call(repo_op::IndexField, 15, 1).status, 0);
    EXPECT_EQ(LockRepoTable(15, 1), repo_lock::AlreadyReady);
    // Table 15 has fields 0 to 2 only, so field 9 cannot be locked.
    EXPECT_EQ(LockRepoTable(15, 9), repo_lock::Failed);
}

// The requests a release sends, by the code its lock returned; a failing drop of the indexes
// leaves the table open.
TEST_F(ClientTest, ReleaseRepoTable_SendsTheRequestsOfItsCode) {
    // Static because the replacement entry is a plain function pointer, and a lambda that becomes
    // one cannot capture locals.
    static std::vector<std::vector<int32_t>> sent;
    static int32_t dropStatus = 0;
    // The fake entry stands in for the server, so no system file is written and field 20 need not
    // exist.
    SetRepoServerEntry([](const RepoRequest& q, RepoReply& r) {
        sent.push_back({q.operation, q.table, q.argument, q.field});
        r.status = q.operation == 106 ? dropStatus : 0;
    });
    struct Case {
        int32_t code;
        int32_t dropStatus;
        std::vector<std::vector<int32_t>> requests;
    };
    // Each request reads operation, table, argument, field. In the second case 106 answers 1, and
    // the 112 that would otherwise follow must not be sent.
    const Case cases[] = {
        {1, 0, {{106, 15, 0, 20}, {112, 15, 0, 20}}},
        {1, 1, {{106, 15, 0, 20}}},
        {17, 0, {{105, 15, 0, 20}}},
        {0, 0, {}},
        {-1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The list is static and would otherwise still hold the requests of the case before.
        sent.clear();
        dropStatus = c.dropStatus;
        ReleaseRepoTable(c.code, 15, 20);
        EXPECT_EQ(sent, c.requests);
    }
    // Null puts the real dispatcher back; the entry outlives this test, so later tests would
    // otherwise reach the fake.
    SetRepoServerEntry(nullptr);
}

// The kind selects the operation, and the key field comes from the table: 5 for table 41, 1 for
// table 15. Only field 5 is indexed here, and the records share the value 7 in field 0, so that
// field could not tell them apart.
TEST_F(ClientTest, WriteRepoRecord_ByKind_OnTable41UsesField5) {
    ASSERT_EQ(startWith(ClientFile({}, {5, 6, 8})), 0);
    EXPECT_EQ(RepoKeyField(41), 5);
    EXPECT_EQ(RepoKeyField(15), 1);
    EXPECT_EQ(RepoKeyField(2), 0);
    ASSERT_EQ(call(repo_op::IndexField, 41, 5).status, 0);
    RecordImage six = RecordImage(28).i32(0, 7).i32(20, 6);
    EXPECT_EQ(WriteRepoRecord(repo_write::Delete, 41, six.data()), 0);
    RepoReply order = call(repo_op::Access, 41, 5);
    EXPECT_EQ(order.count, 2);
    // Key 6 was in slot 1. Deleting it frees the slot without moving the others, so 0 and 2
    // remain.
    EXPECT_EQ(sortedSlots(order.block, 2), (std::vector<int32_t>{0, 2}));

    RecordImage nine = RecordImage(28).i32(0, 7).i32(20, 9);
    EXPECT_EQ(WriteRepoRecord(repo_write::Add, 41, nine.data()), 0);
    // The key stays 9 and only the first field changes, since the update finds its record by key.
    RecordImage nineChanged = RecordImage(28).i32(0, 8).i32(20, 9);
    EXPECT_EQ(WriteRepoRecord(repo_write::Update, 41, nineChanged.data()), 0);
    // A write-back concerns the whole table and takes no record.
    EXPECT_EQ(WriteRepoRecord(repo_write::WriteBack, 41, nullptr), 0);
    EXPECT_EQ(NextRepoKey(41), 10);
    EXPECT_EQ(WriteRepoRecord(9, 41, nine.data()), repo_status::Undefined);
}

// Written and written back whether or not the table was loaded: a closed table is loaded for both
// and closed again with the record in its file; a loaded one stays loaded.
TEST_F(ClientTest, WriteRepoRecordAndTableBack_HoldsTheTableFromTheWriteToTheWriteBack) {
    ASSERT_EQ(startWith(ClientFile({3, 9})), 0);
    ASSERT_EQ(call(repo_op::Close, 15).status, 0);
    RecordImage twelve = RecordImage(20).i32(0, 88).i32(4, 12);
    EXPECT_EQ(WriteRepoRecordAndTableBack(repo_write::Add, 15, twelve.data()), 0);
    EXPECT_FALSE(FindRepoTable(15)->loaded());
    // Loaded again from the file, so the 13 shows that key 12 was written there and not just held
    // in memory.
    ASSERT_EQ(call(repo_op::LoadTable, 15).status, 0);
    EXPECT_EQ(NextRepoKey(15), 13);

    RecordImage fourteen = RecordImage(20).i32(0, 86).i32(4, 14);
    EXPECT_EQ(WriteRepoRecordAndTableBack(repo_write::Add, 15, fourteen.data()), 0);
    EXPECT_TRUE(FindRepoTable(15)->loaded());
    // The table stayed loaded, so it has to be closed and loaded again before the next key can
    // prove anything about the file.
    ASSERT_EQ(call(repo_op::Close, 15).status, 0);
    ASSERT_EQ(call(repo_op::LoadTable, 15).status, 0);
    EXPECT_EQ(NextRepoKey(15), 15);
    EXPECT_EQ(WriteRepoRecordAndTableBack(repo_write::Add, 80, twelve.data()), repo_status::NotLoaded);
}

// The steps depend on each other: 10 answers 17 until 7 has built the index, 3 finds records only
// between 4 and 5, and 2 closes the table at the end.
TEST_F(ClientTest, RunRepoTableOp_LeavesTheReplyValuesByKind) {
    ASSERT_EQ(startWith(ClientFile({3, 9, 3})), 0);
    EXPECT_EQ(RunRepoTableOp(10, 15, 1, 0), 17);
    EXPECT_EQ(RepoLastReply().count, 3);
    EXPECT_EQ(RepoLastReply().records, FindRepoTable(15)->records);
    EXPECT_EQ(RepoLastReply().block, 0u);

    EXPECT_EQ(RunRepoTableOp(7, 15, 1, 0), 0);
    HGLOBAL order = RepoLastReply().block;
    EXPECT_NE(order, 0u);
    // Two of the keys 3, 9, 3 match. The reply's block is a copy apart from the index order, and
    // the caller frees it.
    EXPECT_EQ(RunRepoTableOp(6, 15, 1, 3), 0);
    EXPECT_EQ(RepoLastReply().count, 2);
    EXPECT_NE(RepoLastReply().block, order);
    GlobalFree(RepoLastReply().block);
    EXPECT_EQ(RunRepoTableOp(6, 15, 1, 4), 23);

    EXPECT_EQ(RunRepoTableOp(4, 15, 1, 0), 0);
    EXPECT_EQ(RunRepoTableOp(3, 15, 1, 9), 0);
    EXPECT_EQ(RepoLastReply().count, 1);
    GlobalFree(RepoLastReply().block);
    EXPECT_EQ(RunRepoTableOp(5, 15, 1, 0), 0);
    EXPECT_EQ(RunRepoTableOp(3, 15, 1, 9), 17);
    EXPECT_EQ(RunRepoTableOp(8, 15, 1, 0), 0);
    EXPECT_EQ(RunRepoTableOp(1, 15, 1, 0), 0);
    EXPECT_EQ(RunRepoTableOp(2, 15, 1, 0), 0);
    EXPECT_FALSE(FindRepoTable(15)->loaded());
    EXPECT_EQ(RunRepoTableOp(9, 15, 1, 0), repo_status::Undefined);
}

// The number begins at offset 84 whatever the length of the text: "Alpha" takes 5 characters, 79
// spaces follow, and "42" brings the length to 86.
TEST_F(ClientTest, ItemNumberSuffix_WritesTheNumberAt84_AndReadsItBack) {
    char text[kItemTextSize];
    std::strcpy(text, "Alpha");
    WriteItemNumberSuffix(text, 42);
    EXPECT_EQ(std::strlen(text), 86u);
    EXPECT_EQ(std::string(text), "Alpha" + std::string(79, ' ') + "42");
    EXPECT_EQ(ReadItemNumberSuffix(text), 42);

    for (int32_t number : {0, 7, 31999, 123456789, -5}) {
        SCOPED_TRACE(number);
        std::strcpy(text, "Name");
        WriteItemNumberSuffix(text, number);
        EXPECT_EQ(ReadItemNumberSuffix(text), number);
    }
    // A text that ends before offset 84 has no suffix and reads as 0, the same answer as a stored
    // 0. So does one with a character other than a digit at that offset.
    EXPECT_EQ(ReadItemNumberSuffix("short text"), 0);
    std::string noDigits(84, ' ');
    EXPECT_EQ(ReadItemNumberSuffix((noDigits + "x").c_str()), 0);
}

}  // namespace
