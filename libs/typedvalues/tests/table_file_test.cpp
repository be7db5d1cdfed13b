// File against a scripted host: the requests that open, index, close and unload a table, the
// shared layout of the Files of one table, navigation and field reads, Locate with the table's
// filters, reads that never leave the blocks of a table that shrank meanwhile, and durations that
// read their calendar's day and week lengths from the calendars table.
#include "libs/typedvalues/typedvalues.h"

#include "libs/tests/recording_host.h"
#include "outside/norrow/norrow.h"
#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The order matters for the brace lists of the tests: {5, 12, 0} is a text of 12 bytes at offset
// 5. Operation 312 reports the three in this order.
struct FieldLayout {
    int32_t offset, length, type;
};

// One table as the host's repository would hold it: loaded or not, its indexed fields, its records.
struct ScriptedTable {
    int32_t number = 10;
    int32_t recordLength = 0;
    std::vector<FieldLayout> fields;
    std::vector<std::vector<uint8_t>> records;
    bool loaded = false;
    // The fields that count as indexed. The blocks themselves are built on demand by indexOf, so a
    // test can declare an index without supplying its block.
    std::set<int32_t> indexed;
    HGLOBAL recordsBlock = 0;
    std::map<int32_t, HGLOBAL> indexBlocks;

    int32_t writeBacks = 0;
    // Makes operation 201 answer with a failure, as if the host refused the new record.
    bool failAdds = false;
    // Blocks replaced after an add. A File may still hold their handles, so they are freed only
    // with the table.
    std::vector<HGLOBAL> retired;

    ~ScriptedTable() {
        for (HGLOBAL block : retired) GlobalFree(block);
        if (recordsBlock) GlobalFree(recordsBlock);
        for (auto& [field, block] : indexBlocks) GlobalFree(block);
    }
    // The blocks as the repository hands them out: records in number order, an index in the order
    // of the field's bytes.
    void publish() {
        // Built once and handed out again on later requests. Changing records directly does not
        // rebuild the block; operation 201 clears the handle so that the next request does.
        if (recordsBlock) return;
        // One byte more than needed, so that a table without records still gets a block of nonzero
        // size.
        recordsBlock = GlobalAlloc(GHND, records.size() * static_cast<size_t>(recordLength) + 1);
        auto* p = static_cast<uint8_t*>(GlobalLock(recordsBlock));
        for (size_t i = 0; i < records.size(); ++i) std::memcpy(p + i * recordLength, records[i].data(), recordLength);
        GlobalUnlock(recordsBlock);
    }
    // Builds the index of a field on first demand as a list of 4-byte record numbers. Equal values
    // keep their record order: for the names pack, sort, pack, pack the list is 0, 2, 3, 1.
    HGLOBAL indexOf(int32_t field) {
        if (indexBlocks.count(field)) return indexBlocks[field];
        std::vector<int32_t> order;
        for (size_t i = 0; i < records.size(); ++i) order.push_back(static_cast<int32_t>(i));
        const FieldLayout f = fields[static_cast<size_t>(field)];
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            // Compares raw bytes, not numbers. On little-endian integers this gives numeric order
            // for the small keys of these tests, where only the first byte differs.
            return std::memcmp(records[a].data() + f.offset, records[b].data() + f.offset, f.length) < 0;
        });
        HGLOBAL block = GlobalAlloc(GHND, order.size() * 4 + 4);
        auto* p = static_cast<uint8_t*>(GlobalLock(block));
        for (size_t i = 0; i < order.size(); ++i) bytes::store_i32(p, i * 4, order[i]);
        GlobalUnlock(block);
        indexBlocks[field] = block;
        return block;
    }
    // A reply is read as status, count, record length, records block, index block. Status 1 says
    // not loaded. Status 17 says that the index is missing but still gives the count, the length
    // and the records.
    ScriptedReply access(int32_t field) {
        if (!loaded) return {1};
        publish();
        const int32_t n = static_cast<int32_t>(records.size());
        if (!indexed.count(field)) return {17, n, recordLength, recordsBlock, 0};
        return {0, n, recordLength, recordsBlock, indexOf(field)};
    }
    ScriptedReply answer(const RecordedRequest& r) {
        // Another table's number is answered as a table that is not loaded, so a test that forgets
        // to set number sees its Open fail.
        if (r.table != number) return {1};
        switch (r.operation) {
        case 311: return access(r.field);
        // Loads the table and indexes the field in one step, then answers like an Access to it.
        // Operation 102 below does the same but needs the table loaded first.
        case 103:
            loaded = true;
            indexed.insert(r.field);
            return access(r.field);
        case 102:
            if (!loaded) return {1};
            indexed.insert(r.field);
            return access(r.field);
        case 105:
            // The field's block is freed along with its mark, so a later request has to build a
            // new one.
            indexed.erase(r.field);
            if (indexBlocks.count(r.field)) GlobalFree(indexBlocks[r.field]);
            indexBlocks.erase(r.field);
            return {0};
        case 111:
            ++writeBacks;
            return {0};
        case 112:
            // Unloading clears the marks but keeps the blocks, which are reused if the table is
            // loaded again and are freed with this object.
            loaded = false;
            indexed.clear();
            return {0};
        case 106:
            indexed.clear();
            return {0};
        case 201: {
            if (!loaded || failAdds) return {1};
            // The request's key is a token for the address of the new record. recordLength bytes
            // are copied from there, so the sender's buffer must be at least that long.
            const auto* record = static_cast<const uint8_t*>(ResolveAddressToken(r.key));
            if (!record) return {1};
            records.emplace_back(record, record + recordLength);
            // The blocks handed out before stay valid until the table goes; new ones show the add.
            if (recordsBlock) retired.push_back(recordsBlock);
            recordsBlock = 0;
            for (auto& [f, block] : indexBlocks) retired.push_back(block);
            indexBlocks.clear();
            return {0};
        }
        case 312: {
            if (!loaded) return {1};
            // A field beyond the described ones answers 17 with zeros and not 1, so Open goes on
            // with its loop. This lets a File with 23 fields open on a table with three.
            if (r.field >= static_cast<int32_t>(fields.size())) return {17};
            const FieldLayout f = fields[static_cast<size_t>(r.field)];
            // Status 17 for a field without an index comes with a full description, the case that
            // Open has to accept.
            return {indexed.count(r.field) ? 0 : 17, f.offset, f.length, static_cast<uint32_t>(f.type)};
        }
        case 301: {
            const FieldLayout f = fields[static_cast<size_t>(r.field)];
            const auto* key = static_cast<const uint8_t*>(ResolveAddressToken(r.key));
            std::vector<size_t> found;
            // Compares the full field, so the key must arrive cut, padded and zero-filled as the
            // record stores it. Matches are collected in record order.
            for (size_t i = 0; i < records.size(); ++i)
                if (key && std::memcmp(records[i].data() + f.offset, key, f.length) == 0) found.push_back(i);
            if (found.empty()) return {23};
            // A fresh block with copies of the matches. It passes to the File that asked, which
            // frees it, so it is not noted here.
            HGLOBAL block = GlobalAlloc(GHND, found.size() * recordLength);
            auto* p = static_cast<uint8_t*>(GlobalLock(block));
            for (size_t i = 0; i < found.size(); ++i) std::memcpy(p + i * recordLength, records[found[i]].data(), recordLength);
            GlobalUnlock(block);
            return {0, static_cast<int32_t>(found.size()), 0, recordsBlock, block};
        }
        default: return {99};
        }
    }
};

// Task-like records of 40 bytes: key (int32 at 0), kind (byte at 4), name (text of 12 at 5).
std::vector<uint8_t> Task(int32_t key, int8_t kind, const char* name) {
    std::vector<uint8_t> r(40, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_i8(r.data(), 4, kind);
    std::memcpy(r.data() + 5, name, std::strlen(name));
    return r;
}

// The copy has no zero at the end, so the length must be given and must not exceed the field's.
// "<null>" stands for a refused read and makes it visible in a failed comparison.
std::string Field(File& file, int32_t field, size_t length) {
    char* bytes = file.GetFieldAsString(field);
    if (!bytes) return "<null>";
    std::string s(bytes, length);
    ReleaseTypedOutput(bytes);
    return s;
}

// The key is field 0 in the layouts used with it. -1 stands for a refused read, so test records
// must use keys from 0 up.
int32_t KeyOf(File& file) {
    char* bytes = file.GetFieldAsString(0);
    if (!bytes) return -1;
    const int32_t key = bytes::load_i32(bytes, 0);
    ReleaseTypedOutput(bytes);
    return key;
}

// Connects File to the scripted table through a recording host window. The answer function refers
// to the fixture's table_, so a test can change number, fields or records after SetUp, as long as
// it does so before the File asks for them.
class TableFileTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ResetQuantelForTests();
        host_ = std::make_unique<RecordingHost>();
        table_.recordLength = 40;
        table_.fields = {{0, 4, 1}, {4, 1, 1}, {5, 12, 0}};
        // Record numbers and keys differ on purpose: by key the index reads 1, 2, 0, 3. A read
        // that mixed up position and record number would return the wrong key. "pack" occurs three
        // times, once with kind 2.
        table_.records = {Task(3, 1, "pack"), Task(1, 1, "sort"), Task(2, 2, "pack"), Task(4, 1, "pack")};
        host_->answer = [this](const RecordedRequest& r) { return table_.answer(r); };
        SETCOMMWIN(host_->window());
    }
    // The library's state is reset before the host goes.
    void TearDown() override {
        ResetQuantelForTests();
        host_.reset();
        PlatformTest::TearDown();
    }

    std::unique_ptr<RecordingHost> host_;
    ScriptedTable table_;
};

TEST_F(TableFileTest, Open_UnloadedTable_LoadsIt_LastCloseDropsTheIndexThenUnloads) {
    File file(10, 3, 0, 1);
    ASSERT_EQ(file.Open(), 1);
    // Access finds the table not loaded, 103 loads it, the second Access asks the record length,
    // and one 312 follows for each of the three fields.
    EXPECT_EQ(host_->operations(), (std::vector<int32_t>{311, 103, 311, 312, 312, 312}));
    EXPECT_EQ(file.IsIndexOpened(0), 1);
    host_->requests.clear();
    EXPECT_EQ(file.Open(), 1);  // open already: nothing sent
    EXPECT_TRUE(host_->requests.empty());
    EXPECT_EQ(file.Close(), 1);
    // Index and table were both created by this Open, so the last Close removes both, the index
    // first. There is no 111 because nothing was written.
    EXPECT_EQ(host_->operations(), (std::vector<int32_t>{105, 112}));
    EXPECT_FALSE(table_.loaded);
    EXPECT_EQ(file.Close(), 0);
}

// Both the index on field 0 and the loaded table were there first. Open therefore sends no 103,
// and Close has nothing to undo and sends nothing.
TEST_F(TableFileTest, Open_LoadedTable_StaysLoadedAndIndexedAtClose) {
    table_.loaded = true;
    table_.indexed = {0};
    File file(10, 3, 0, 1);
    ASSERT_EQ(file.Open(), 1);
    EXPECT_EQ(host_->operations(), (std::vector<int32_t>{311, 311, 312, 312, 312}));
    host_->requests.clear();
    ASSERT_EQ(file.Close(), 1);
    EXPECT_TRUE(host_->requests.empty());
    EXPECT_TRUE(table_.loaded);
}

TEST_F(TableFileTest, WithoutHostWindow_OpenFailsAndSendsNothing) {
    SETCOMMWIN(0);
    File file(10, 3, 0, 1);
    EXPECT_EQ(file.Open(), 0);
    EXPECT_EQ(file.IsOpened(), 0);
    EXPECT_TRUE(host_->requests.empty());
}

TEST_F(TableFileTest, FilesOfOneTableShareTheLayout_AnotherFieldCountGetsItsOwn) {
    File first(10, 3, 0, 1);
    File second(10, 3, 0, 1);
    ASSERT_EQ(first.Open(), 1);
    host_->requests.clear();
    ASSERT_EQ(second.Open(), 1);
    EXPECT_TRUE(host_->requests.empty());
    // The second Open found the layout in use and skipped the part that marks index 0. Reading
    // still works, because the index block is taken from the shared layout.
    EXPECT_EQ(second.IsIndexOpened(0), 0);  // reads through the shared block without owning it
    EXPECT_EQ(KeyOf(second), 1);
    File wider(10, -1, 0, 1);  // the table's default of 23 fields: a layout entry of its own
    // A separate layout has its own user count, so its first Open asks the host even though the
    // table is already loaded. That Open notes the table and its index as there before.
    ASSERT_EQ(wider.Open(), 1);
    EXPECT_FALSE(host_->requests.empty());
    host_->requests.clear();
    ASSERT_EQ(second.Close(), 1);
    // The layout still has one user after this Close, so the index and the table stay until the
    // first File closes as well.
    EXPECT_TRUE(host_->requests.empty());
    ASSERT_EQ(first.Close(), 1);
    EXPECT_EQ(host_->operations(), (std::vector<int32_t>{105, 112}));
}

TEST_F(TableFileTest, Navigation_MovesInTheCurrentIndexOrderAndStopsAtTheEnds) {
    File file(10, 3, 0, 1);
    ASSERT_EQ(file.Open(), 1);
    EXPECT_EQ(file.PreviousRecord(), 0);
    EXPECT_EQ(KeyOf(file), 1);
    std::vector<int32_t> keys;
    // Reads before moving, so that the first record is included and the loop ends when NextRecord
    // refuses to pass the last one.
    do keys.push_back(KeyOf(file));
    while (file.NextRecord());
    EXPECT_EQ(keys, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(file.NextRecord(), 0);
    EXPECT_EQ(KeyOf(file), 4);  // the position is kept
    EXPECT_EQ(file.FirstRecord(), 1);
    EXPECT_EQ(KeyOf(file), 1);
    EXPECT_EQ(file.SetCurrIndex(2), 0);  // not opened by this File
    host_->requests.clear();
    ASSERT_EQ(file.OpenIndex(2), 1);     // no index on the name yet: built with 102
    // Access answers 17 for the name field, so the index is built. The layout is known already and
    // is not asked again.
    EXPECT_EQ(host_->operations(), (std::vector<int32_t>{311, 102}));
    EXPECT_EQ(file.GetCurrIndex(), 2);
    // The new index starts at its own first position, though the key index stood elsewhere. By
    // name the three "pack" records come first and "sort" last.
    EXPECT_EQ(Field(file, 2, 4), "pack");
    EXPECT_EQ(file.LastRecord(), 1);
    EXPECT_EQ(Field(file, 2, 4), "sort");
    EXPECT_EQ(file.CloseIndex(0), 0);  // field 0's index closes only with the File
    EXPECT_EQ(file.IsIndexOpened(0), 1);
    host_->requests.clear();
    EXPECT_EQ(file.CloseIndex(2), 1);
    // The library built this index and has no second user for it, so closing drops it, and the key
    // index becomes current again.
    EXPECT_EQ(host_->operations(), (std::vector<int32_t>{105}));
    EXPECT_EQ(file.GetCurrIndex(), 0);
}

TEST_F(TableFileTest, Locate_KeepsOnlyTheRecordsOfTheKindFilter) {
    File file(10, 3, 0, 1);
    ASSERT_EQ(file.Open(), 1);
    ASSERT_EQ(file.Locate(2, "pack", 0), 1);
    EXPECT_EQ(host_->requests.back().operation, 301);
    EXPECT_EQ(host_->requests.back().field, 2);
    // The host returns the keys 3, 2 and 4. Key 2 has kind 2 and is dropped, and key 4 moves up
    // next to key 3.
    EXPECT_EQ(file.SelectionCount(), 2);  // the kind-2 "pack" is not part of it
    std::vector<int32_t> keys;
    do keys.push_back(KeyOf(file));
    while (file.LocateNext());
    EXPECT_EQ(keys, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(file.NextRecord(), 1);  // navigation ends the selection
    EXPECT_EQ(file.LocateNext(), 0);
    // No stored name equals "sortx", so the host itself finds nothing. The next File covers the
    // other way to fail, where the host finds a record and the filter rejects it.
    EXPECT_EQ(file.Locate(2, "sortx", 0), 0);
    File kindTwo(10, 3, 0, 2);
    ASSERT_EQ(kindTwo.Open(), 1);
    EXPECT_EQ(kindTwo.Locate(2, "sort", 0), 0);  // found, but of another kind
    ASSERT_EQ(kindTwo.Locate(2, "pack", 0), 1);
    EXPECT_EQ(KeyOf(kindTwo), 2);
    // A selection of one record has no next one.
    EXPECT_EQ(kindTwo.LocateNext(), 0);
}

TEST_F(TableFileTest, Locate_OtherTablesCountEveryMatch_KeysAreCutOrPaddedToTheField) {
    // passesFilter has no case for table 7, so records of kinds 5 and 6 both count although the
    // File was made with kind 1.
    table_.number = 7;
    table_.records = {Task(1, 5, "long name  "), Task(2, 6, "long name  "), Task(3, 6, "long name a")};
    File file(7, 3, 0, 1);
    ASSERT_EQ(file.Open(), 1);
    ASSERT_EQ(file.Locate(2, "long name", 1), 1);  // padded with blanks to 11 characters
    EXPECT_EQ(file.SelectionCount(), 2);
    EXPECT_EQ(file.CompareFieldAsString(2, "long name", 1), 1);
    // Unpadded, the name is followed by zeros where the record has two blanks. The comparison
    // covers all 12 bytes, so the two differ.
    EXPECT_EQ(file.CompareFieldAsString(2, "long name", 0), 0);
    // The field holds 11 characters and a zero. Of the 16 given characters, "long name a" is left,
    // which is the name of record 3.
    ASSERT_EQ(file.Locate(2, "long name abcdef", 0), 1);  // cut to 11 characters
    EXPECT_EQ(KeyOf(file), 3);
}

TEST_F(TableFileTest, Locate_FiltersOrganisationUnitsResourcesAndCodedEntries) {
    // 64-byte records: kind at 0 (table 6), resource type at 40, owner at 41 (table 6), key at 20,
    // name at 24, kind at 56 (table 2).
    auto record = [](int32_t key, int8_t kind6, char resource, int32_t owner, int8_t kind2) {
        std::vector<uint8_t> r(64, 0);
        bytes::store_i8(r.data(), 0, kind6);
        bytes::store_i32(r.data(), 20, key);
        r[24] = 'x';
        bytes::store_i8(r.data(), 40, static_cast<int8_t>(resource));
        bytes::store_i32(r.data(), 41, owner);
        bytes::store_i8(r.data(), 56, kind2);
        return r;
    };
    table_.recordLength = 64;
    table_.fields = {{20, 4, 1}, {24, 12, 0}};
    // All four records carry the name "x", so the host's search returns all of them and the result
    // shows the filter alone.
    table_.records = {record(1, 2, 'R', 7, 3), record(2, 2, 'A', 8, 4), record(3, 5, 'R', 7, 3), record(4, 3, 'M', 0, 0)};
    const struct {
        int32_t table, owner, kind;
        const char* resource;
        std::vector<int32_t> keys;
    } cases[] = {
        {2, 0, 3, "", {1, 3}},      // organisation units of kind 3
        {3, 0, 0, "Role", {1, 3}},  // resources of type 'R'
        {6, 7, 2, "", {1}},         // kind 2 entries of owner 7
        {6, 7, 5, "", {3}},         // other kinds by their kind alone
        {6, 9, 3, "", {4}},         // media: the owner filter does not apply
        {9, 0, 0, "", {1, 2, 3, 4}},  // no filter
    };
    for (const auto& c : cases) {
        // The same records appear under another table number in each round. Close unloads the
        // table, so the next File loads it anew with its own layout.
        table_.number = c.table;
        File file(c.table, 2, c.owner, c.kind);
        // Only the first letter of "Role" is used, and it must equal the byte at 40.
        file.SetResourceType(c.resource);
        ASSERT_EQ(file.Open(), 1) << c.table;
        std::vector<int32_t> keys;
        if (file.Locate(1, "x", 0)) {
            do keys.push_back(KeyOf(file));
            while (file.LocateNext());
        }
        EXPECT_EQ(keys, c.keys) << "table " << c.table << " kind " << c.kind;
        ASSERT_EQ(file.Close(), 1);
    }
}

TEST_F(TableFileTest, Locate_LongKeyIsCutWithoutSplittingADoubleByteCharacter) {
    // In code page 932 the byte 0x82 begins a double-byte character and 0xA0 can complete it. The
    // code page is global and is set back at the end for the tests that follow.
    SetActiveCodePage(932);
    table_.number = 7;
    table_.fields = {{0, 4, 1}, {4, 1, 1}, {5, 6, 0}};  // names of 5 characters
    table_.records = {Task(1, 0, "abcd"), Task(2, 0, "abcd\x82")};
    File file(7, 3, 0, 0);
    ASSERT_EQ(file.Open(), 1);
    // The 6-byte field takes 5 characters. The key is cut to two blanks and "abc", and trimming
    // leaves "abc", which no record has.
    ASSERT_EQ(file.Locate(2, "  abcd\x82\xA0", 0), 0);  // cut first, then trimmed: "abc"
    // Cutting to 5 bytes would leave the lead byte 0x82 alone, so it goes too and "abcd" is
    // searched. Record 2, which does end in that half character, must not be found.
    ASSERT_EQ(file.Locate(2, "abcd\x82\xA0", 0), 1);
    EXPECT_EQ(KeyOf(file), 1);
    EXPECT_EQ(file.LocateNext(), 0);
    SetActiveCodePage(1252);
}

TEST_F(TableFileTest, Reads_StayInsideTheBlocksOfATableThatShrank) {
    File file(10, 3, 0, 1);
    ASSERT_EQ(file.Open(), 1);
    ASSERT_EQ(file.LastRecord(), 1);
    ASSERT_EQ(KeyOf(file), 4);
    // Records deleted by others: the index block now holds two record numbers, the records block
    // two records.
    ASSERT_NE(GlobalReAlloc(table_.indexBlocks[0], 8, 0), 0u);
    ASSERT_NE(GlobalReAlloc(table_.recordsBlock, 80, 0), 0u);
    EXPECT_EQ(Field(file, 2, 4), "<null>");
    ASSERT_EQ(file.FirstRecord(), 1);
    ASSERT_EQ(file.NextRecord(), 1);
    // Position 1 is inside the shortened index, but it names record 2, which would end at byte 120
    // of a block of 80. Position 0 names record 1, which ends at 80 and can still be read.
    EXPECT_EQ(Field(file, 2, 4), "<null>");  // record number 2 lies beyond the records left
    ASSERT_EQ(file.PreviousRecord(), 1);
    EXPECT_EQ(KeyOf(file), 1);
}

// Copies the text and frees the library's buffer, so that the checks can compare plain strings.
std::string TakeDurationText(char* text) {
    std::string s = text ? text : "<null>";
    ReleaseTypedOutput(text);
    return s;
}

// Calendars (table 8, 9 fields): code int32 at 0, day length at 12 and week length at 16, each
// minutes (u16) then hours (u16).
std::vector<uint8_t> CalendarRecord(int32_t code, uint16_t dayHours, uint16_t dayMinutes, uint16_t weekHours,
                                    uint16_t weekMinutes) {
    // The arguments are hours before minutes, while the record stores minutes before hours; the
    // offsets below turn them round.
    std::vector<uint8_t> r(20, 0);
    bytes::store_i32(r.data(), 0, code);
    bytes::store_u16(r.data(), 12, dayMinutes);
    bytes::store_u16(r.data(), 14, dayHours);
    bytes::store_u16(r.data(), 16, weekMinutes);
    bytes::store_u16(r.data(), 18, weekHours);
    return r;
}

// Replaces the task table with calendars of nine fields, the number that File takes by default for
// table 8. The day length is field 7 and the week length field 8. The table is loaded and indexed
// from the start, so reading it causes no loading or dropping.
class DurationCalendarTest : public TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        table_.number = 8;
        table_.recordLength = 20;
        table_.fields = {{0, 4, 1}, {4, 1, 1}, {5, 1, 1}, {6, 1, 1}, {7, 1, 1}, {8, 1, 1}, {9, 1, 1}, {12, 4, 1}, {16, 4, 1}};
        // Calendar 1 has days of 8 hours and weeks of 40; calendar 2 has 10 and 50. The lengths
        // differ so that a value read from the wrong calendar shows.
        table_.records = {CalendarRecord(1, 8, 0, 40, 0), CalendarRecord(2, 10, 0, 50, 0)};
        table_.loaded = true;
        table_.indexed = {0};
    }
};

TEST_F(DurationCalendarTest, ConvertsDaysAndWeeksThroughTheCalendarsLengths) {
    // Each case converts value from unit to target: 0 is the week, 1 the day, 2 the hour and 3 the
    // minute. On calendar 1, 2 days are 16 hours, and 16 of 40 hours are 0.4 weeks; a week is 5
    // days or 2400 minutes. The last two cases show unit 6 as 30 days and unit 5 as 52 weeks.
    struct Case {
        float value;
        int32_t unit, calendar, target;
        float expected;
    } cases[] = {
        {2, 1, 1, 2, 16},  {2, 1, 1, 0, 0.4f}, {1, 0, 1, 1, 5},   {1, 0, 1, 3, 2400}, {16, 2, 1, 1, 2},
        {480, 3, 1, 1, 1}, {1, 1, 2, 2, 10},   {1, 1, 5, 2, 8},  // calendar 5 has no record: calendar 1
        {1, 6, 1, 1, 30},  {1, 5, 1, 0, 52},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Duration(c.value, c.unit, c.calendar).ValueInLagUnit(c.target), c.expected)
            << c.value << " " << c.unit << " on " << c.calendar << " -> " << c.target;
    }
    EXPECT_EQ(Duration(2, 1, 1).NoOfHours(), 16);
    // A calendar of -1 means the default one, here calendar 2 with its 10-hour day.
    QuantelGlobals().defaultCalendar = 2;
    EXPECT_FLOAT_EQ(Duration(1, 1, -1).ValueInLagUnit(2), 10);
    EXPECT_TRUE(std::all_of(host_->requests.begin(), host_->requests.end(),
                            [](const RecordedRequest& r) { return r.table == 8; }));
}

TEST_F(DurationCalendarTest, WholeHoursOfADay_MissingOrEmptyCalendarsGiveZero) {
    // The parts of an hour are dropped: 7 hours 30 minutes and 0 hours 450 minutes both give 7.
    // Calendars 3 and 4 have a day or a week of length zero, where converting into that unit would
    // divide by zero; the result is 0 instead.
    table_.records = {CalendarRecord(1, 7, 30, 40, 0), CalendarRecord(2, 0, 450, 40, 0), CalendarRecord(3, 0, 0, 40, 0),
                      CalendarRecord(4, 8, 0, 0, 0)};
    EXPECT_FLOAT_EQ(Duration(1, 1, 1).ValueInLagUnit(2), 7);
    EXPECT_FLOAT_EQ(Duration(1, 1, 2).ValueInLagUnit(2), 7);
    EXPECT_FLOAT_EQ(Duration(8, 2, 3).ValueInLagUnit(1), 0);  // a day of 0 hours is no calendar
    EXPECT_FLOAT_EQ(Duration(8, 2, 4).ValueInLagUnit(0), 0);
    EXPECT_FLOAT_EQ(Duration(1, 1, 3).ValueInLagUnit(0), 0);
    // Calendar 5 would fall back to calendar 1, but that is gone as well, so there is no length to
    // use and the result is 0.
    table_.records.clear();
    EXPECT_FLOAT_EQ(Duration(2, 1, 5).ValueInLagUnit(2), 0);
    SETCOMMWIN(0);
    EXPECT_FLOAT_EQ(Duration(2, 1, 1).ValueInLagUnit(2), 0);
}

// Hours to minutes and a unit to itself need no calendar length, so no request may go out, not
// even for calendar 7, which has no record.
TEST_F(DurationCalendarTest, HoursAndMinutesConvertWithoutTheCalendar) {
    EXPECT_FLOAT_EQ(Duration(90, 3, 1).ValueInLagUnit(2), 1.5f);
    EXPECT_FLOAT_EQ(Duration(2, 2, 7).ValueInLagUnit(3), 120);
    EXPECT_FLOAT_EQ(Duration(5, 1, 7).ValueInLagUnit(1), 5);
    EXPECT_TRUE(host_->requests.empty());
}

TEST_F(DurationCalendarTest, SumsAndComparisonsMeetInTheCalendarsMinutes) {
    // 480 minutes and 600 minutes are 1080, and divided by the left side's 480-minute day that
    // gives 2.25. The result keeps the unit and the calendar of the left side.
    Duration mixed = Duration(1, 1, 1) + Duration(1, 1, 2);
    EXPECT_FLOAT_EQ(mixed.GetValue(), 2.25f);
    EXPECT_EQ(mixed.GetCalendarCode(), 1);
    EXPECT_EQ(mixed.GetUnit(), 1);
    Duration same(1, 1, 1);
    // 4 hours are half an 8-hour day, giving 1.5 days; taking 8 hours away leaves 0.5.
    same += Duration(4, 2, 1);
    EXPECT_FLOAT_EQ(same.GetValue(), 1.5f);
    same -= Duration(8, 2, 1);
    EXPECT_FLOAT_EQ(same.GetValue(), 0.5f);
    EXPECT_FLOAT_EQ((Duration(1, 1, 1) + Lag(5, 2)).GetValue(), 1);  // a plain lag adds nothing

    // Both sides are 480 minutes, so different units compare equal. A day on calendar 2 has 600
    // minutes and is the longer one in the checks below.
    EXPECT_EQ(Duration(1, 1, 1) == Duration(8, 2, 1), 1);
    EXPECT_EQ(Duration(1, 1, 1) < Duration(8, 2, 1), 0);
    EXPECT_EQ(Duration(1, 1, 1) != Duration(8, 2, 1), 0);
    EXPECT_EQ(Duration(1, 1, 1) < Duration(1, 1, 2), 1);
    EXPECT_EQ(Duration(1, 1, 2) >= Duration(1, 1, 1), 1);
    EXPECT_FLOAT_EQ(Duration(3, 2, 1).Min(Duration(2, 2, 1)).GetValue(), 2);
    EXPECT_FLOAT_EQ(Duration(3, 2, 1).Max(Duration(2, 2, 1)).GetValue(), 3);
}

TEST_F(DurationCalendarTest, RecordBytesAndDefaultCalendar) {
    const uint8_t record[9] = {0x00, 0x00, 0x20, 0x40, 0xFF, 0x02, 0x00, 0x00, 0x00};  // 2.5, unit -1, calendar 2
    Duration read = Duration::FromRecord(record);
    EXPECT_FLOAT_EQ(read.GetValue(), 2.5f);
    EXPECT_EQ(read.GetUnit(), 0);  // the preferred unit, week
    EXPECT_EQ(read.GetCalendarCode(), 2);
    QuantelGlobals().defaultCalendar = 2;
    // The default is looked up when the code is asked for, not when the duration is made: built
    // under default 2, it reports 1 after the change. The record written below gets the resolved
    // number and not -1.
    Duration followsDefault(1, 1, -1);
    QuantelGlobals().defaultCalendar = 1;
    EXPECT_EQ(followsDefault.GetCalendarCode(), 1);
    uint8_t written[9] = {};
    followsDefault.ToRecord(written);
    EXPECT_EQ(bytes::load_f32(written, 0), 1.0f);
    EXPECT_EQ(bytes::load_i8(written, 4), 1);
    EXPECT_EQ(bytes::load_i32(written, 5), 1);
    // Output 4 prints the value in its own unit with the unit's letter. Output 5 prints the bare
    // number in the preferred unit: 16 hours of a 40-hour week are 0.4.
    EXPECT_EQ(TakeDurationText(Duration(2, 1, 1).TextOutput(4)), "2D");
    EXPECT_EQ(TakeDurationText(Duration(2, 1, 1).TextOutput(5)), "0.4");  // weeks of 40 hours
}

// The record is packed: float at 0, unit byte at 4, calendar at 5. The calendar is not aligned, so
// it is written through the byte helpers.
Duration_Type DurationRecord(float value, int8_t unit, int32_t calendar) {
    Duration_Type r;
    bytes::store_f32(r.data, 0, value);
    bytes::store_i8(r.data, 4, unit);
    bytes::store_i32(r.data, 5, calendar);
    return r;
}

TEST_F(DurationCalendarTest, RawRecords_TakePartAsTheDurationsTheyStore) {
    const Duration_Type dayOnSecond = DurationRecord(1, 1, 2);  // 10 hours
    Duration d(1, 1, 1);
    d += dayOnSecond;  // meet in minutes: 8 h + 10 h on an 8-hour day
    EXPECT_FLOAT_EQ(d.GetValue(), 2.25f);
    // 16 hours less a day of 8 hours; the result stays in hours, the unit of the left side.
    EXPECT_FLOAT_EQ((Duration(16, 2, 1) - DurationRecord(1, 1, 1)).GetValue(), 8);
    EXPECT_FLOAT_EQ((Duration(1, 1, 1) + DurationRecord(4, 2, 1)).GetValue(), 1.5f);
    Duration back(1, 1, 1);
    back -= DurationRecord(4, 2, 1);
    EXPECT_FLOAT_EQ(back.GetValue(), 0.5f);

    // The expected values follow from 8 hours against 8, then 8 against 10, then 10 against 8,
    // which covers equal, smaller and greater for all six operators.
    struct Case {
        Duration left;
        Duration_Type right;
        int eq, ne, lt, gt, le, ge;
    } cases[] = {
        {Duration(1, 1, 1), DurationRecord(8, 2, 1), 1, 0, 0, 0, 1, 1},
        {Duration(1, 1, 1), DurationRecord(1, 1, 2), 0, 1, 1, 0, 1, 0},
        {Duration(1, 1, 2), DurationRecord(1, 1, 1), 0, 1, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.left == c.right, c.eq);
        EXPECT_EQ(c.left != c.right, c.ne);
        EXPECT_EQ(c.left < c.right, c.lt);
        EXPECT_EQ(c.left > c.right, c.gt);
        EXPECT_EQ(c.left <= c.right, c.le);
        EXPECT_EQ(c.left >= c.right, c.ge);
    }

    // Made from a record the calendar stays as stored; assigned, -1 follows the default.
    QuantelGlobals().defaultCalendar = 2;
    // The constructor keeps the -1 itself, while the assigned duration reports whatever the
    // default is at the time, as the change from 2 to 1 below shows.
    EXPECT_EQ(Duration(DurationRecord(3, 2, -1)).GetCalendarCode(), -1);
    Duration assigned;
    assigned = DurationRecord(3, 2, -1);
    EXPECT_FLOAT_EQ(assigned.GetValue(), 3);
    EXPECT_EQ(assigned.GetUnit(), 2);
    QuantelGlobals().defaultCalendar = 1;
    EXPECT_EQ(assigned.GetCalendarCode(), 1);
    const Duration_Type out = Duration(2.5f, 1, 2);
    EXPECT_EQ(bytes::load_f32(out.data, 0), 2.5f);
    EXPECT_EQ(bytes::load_i8(out.data, 4), 1);
    EXPECT_EQ(bytes::load_i32(out.data, 5), 2);
}

// Currencies (table 5, 69-byte records): id at 0, name at 4, sign at 40 (5 bytes), exchange value
// (float) at 45.
std::vector<uint8_t> CurrencyRecord(int32_t id, const char* sign, float exchange) {
    std::vector<uint8_t> r(69, 0);
    bytes::store_i32(r.data(), 0, id);
    // The sign is blank-filled to four characters and its fifth byte stays zero, so "DM" is stored
    // with two blanks after it.
    std::memset(r.data() + 40, ' ', 4);
    std::memcpy(r.data() + 40, sign, std::strlen(sign));
    bytes::store_f32(r.data(), 45, exchange);
    return r;
}

// Adds a currencies table beside the calendars, since a cost needs both. Requests for table 5 go
// to it and the rest to table_.
class MoneyTest : public DurationCalendarTest {
protected:
    void SetUp() override {
        DurationCalendarTest::SetUp();
        currencies_.number = 5;
        currencies_.recordLength = 69;
        currencies_.fields = {{0, 4, 1}, {4, 36, 0}, {40, 5, 0}, {45, 4, 2}};
        // Currency 2 is worth two of currency 1. An amount is converted by multiplying by its own
        // exchange value and dividing by that of the target.
        currencies_.records = {CurrencyRecord(1, "$", 1), CurrencyRecord(2, "DM", 2)};
        currencies_.loaded = true;
        currencies_.indexed = {0};
        host_->answer = [this](const RecordedRequest& r) {
            return r.table == 5 ? currencies_.answer(r) : table_.answer(r);
        };
        QuantelGlobals().preferredCurrency = 1;
        QuantelGlobals().defaultCalendar = 1;
    }
    ScriptedTable currencies_;
};

TEST_F(MoneyTest, Amount_ConvertsThroughExchangeValuesAndPrintsTheSign) {
    // 10 x 2 / 1 is 20 and 10 x 1 / 2 is 5.
    EXPECT_FLOAT_EQ(Amount(10, 2).ValueInCurrency(1), 20);
    EXPECT_FLOAT_EQ(Amount(10, 1).ValueInCurrency(2), 5);
    EXPECT_FLOAT_EQ(Amount(10, 9).ValueInCurrency(2), 5);  // unknown currency priced as currency 1
    Amount sum = Amount(5, 1) + Amount(10, 2);
    EXPECT_FLOAT_EQ(sum.GetValue(), 25);
    EXPECT_EQ(sum.GetCurrency(), 1);
    EXPECT_EQ(Amount(20, 1) == Amount(10, 2), 1);
    EXPECT_EQ(Amount(19, 1) < Amount(10, 2), 1);
    // 10 of currency 2 is worth 20 and beats 19. The winner comes back as it was, with value 10
    // and not converted.
    EXPECT_FLOAT_EQ(Amount(19, 1).Max(Amount(10, 2)).GetValue(), 10);
    EXPECT_EQ(Amount(3, -1).GetCurrency(), 1);

    struct Case {
        float value;
        int32_t currency, output, signAfter;
        const char* text;
    } cases[] = {
        {12.5f, 1, 4, 0, "$12.5"}, {12.5f, 1, 4, 1, "12.5$"}, {10, 2, 4, 0, "DM20"},
        {10, 2, 5, 0, "20"},       {0, 2, 4, 0, "0"},         {10, 9, 0, 0, "$10"},
    };
    for (const Case& c : cases) {
        QuantelGlobals().signAfterNumber = static_cast<int8_t>(c.signAfter);
        EXPECT_EQ(TakeDurationText(Amount(c.value, c.currency).TextOutput(c.output)), c.text) << c.text;
    }
    QuantelGlobals().signAfterNumber = 0;
    // Zero is printed without a sign, so no exchange value is needed and no request may be sent.
    host_->requests.clear();
    EXPECT_EQ(TakeDurationText(Amount(0, 2).TextOutput(4)), "0");
    EXPECT_TRUE(host_->requests.empty());

    SETCOMMWIN(0);
    // Without a host the rate cannot be read, and 0 is reported.
    EXPECT_EQ(Amount::GetExchangeRate(1), 0.0f);
    EXPECT_EQ(TakeDurationText(Amount(5, 1).TextOutput(4)), "");
}

TEST_F(MoneyTest, Cost_AddsStoredValuesAndReadsPerPreferredUnit) {
    Cost perHour(10, 1, 2, 1);
    // Costs add their stored numbers: 10 an hour and 10 a day give 20, with the unit of the left
    // side. Equality below compares the stored numbers in the same way.
    Cost sum = perHour + Cost(10, 2, 1, 1);
    EXPECT_FLOAT_EQ(sum.GetValue(), 20);
    EXPECT_EQ(sum.GetUnit(), 2);
    EXPECT_EQ(Cost(10, 1, 2, 1) == Cost(10, 2, 1, 1), 1);
    EXPECT_FLOAT_EQ(Cost(7, 2, 2, 1).ValueInCurrency(1), 7);
    EXPECT_FLOAT_EQ(Cost(7, 2, 2, 1).ValueInPrefCurrency(), 14);

    QuantelGlobals().preferredLagUnit = 1;
    // The rate is read per preferred unit: 25 an hour on a day of 8 hours is 200 a day. Output 5
    // prints this number, while output 4 keeps the cost's own unit.
    EXPECT_DOUBLE_EQ(Cost(25, 1, 2, 1).FloatOutput(), 200);  // 8-hour days
    EXPECT_EQ(TakeDurationText(Cost(25, 1, 2, 1).TextOutput(4)), "$25/H");
    EXPECT_EQ(TakeDurationText(Cost(0, 1, 2, 1).TextOutput(4)), "0");
    EXPECT_EQ(TakeDurationText(Cost(25, 1, 2, 1).TextOutput(5)), "200");
    Cost minutes(25, 1, 2, 1);
    minutes.SetUnit(3);
    // Changing the unit from hours to minutes keeps the price the same by making it count per 60
    // minutes.
    EXPECT_FLOAT_EQ(minutes.Basis().GetValue(), 60);
    EXPECT_FLOAT_EQ(Cost(minutes).Basis().GetValue(), 1);  // a new cost has a basis of 1

    // The rate per day needs the length of a day. Without a calendar the result is 0.
    table_.records.clear();  // no calendar: no rate per day
    EXPECT_DOUBLE_EQ(Cost(25, 1, 2, 1).FloatOutput(), 0);
}

// A cost is money like an amount when it is read or printed: its value in the preferred currency
// divides by that currency's exchange value. Only the cost's own ValueInCurrency and
// ValueInPrefCurrency leave that division out.
TEST_F(MoneyTest, Cost_ReadAndPrintedInThePreferredCurrencyAsAnAmountIs) {
    QuantelGlobals().preferredCurrency = 2;  // "DM", exchange value 2
    QuantelGlobals().preferredLagUnit = 1;   // day, 8 hours on calendar 1
    Cost perHour(25, 1, 2, 1);               // $25 per hour, "$" exchange value 1
    EXPECT_DOUBLE_EQ(perHour.FloatOutput(), 100);  // 25 x 1 / 2 = 12.5 an hour, 8 hours a day
    EXPECT_EQ(TakeDurationText(perHour.TextOutput(4)), "$12.5/H");
    EXPECT_EQ(TakeDurationText(perHour.TextOutput(5)), "100");
    // 25 x 1 without the division by 2, unlike the 12.5 an hour behind the checks above.
    EXPECT_FLOAT_EQ(perHour.ValueInPrefCurrency(), 25);
    EXPECT_FLOAT_EQ(perHour.ValueInCurrency(2), 25);

    // Taken as an amount, the cost's money converts like any other amount's.
    Amount total(10, 2);
    // 25 of currency 1 are 12.5 of currency 2, added to 10.
    total += perHour;
    EXPECT_FLOAT_EQ(total.GetValue(), 22.5f);
    // The cast selects the comparison of amounts, which converts currencies; that of costs would
    // compare the stored numbers.
    EXPECT_EQ(Amount(12.5f, 2) == static_cast<const Amount&>(perHour), 1);
}

TEST_F(MoneyTest, RecordsOfAmountsAndCosts) {
    uint8_t cost[13] = {};
    bytes::store_f32(cost, 0, 25);
    bytes::store_i32(cost, 4, -1);
    bytes::store_i8(cost, 8, -1);
    bytes::store_i32(cost, 9, -1);
    Cost read = Cost::FromRecord(cost);
    // Currency -1 is replaced by the preferred currency on reading, and the record written below
    // holds that number. The unit is different: it is reported as the preferred one but written
    // back as -1.
    EXPECT_EQ(read.GetCurrency(), 1);
    EXPECT_EQ(read.GetUnit(), 0);
    EXPECT_EQ(read.GetCalendarCode(), 1);
    uint8_t written[13] = {};
    read.ToRecord(written);
    EXPECT_EQ(bytes::load_i8(written, 8), -1);
    EXPECT_EQ(bytes::load_i32(written, 4), 1);

    uint8_t amount[8] = {};
    bytes::store_f32(amount, 0, 4.5f);
    bytes::store_i32(amount, 4, -1);
    // An amount's record keeps its -1, whereas the constructor that takes value and currency
    // replaces it, as Amount(3, -1) shows in the test above.
    EXPECT_EQ(Amount::FromRecord(amount).GetCurrency(), -1);  // as stored
}

// The 8-byte form of an amount: float at 0, currency at 4.
Value_Type AmountRecord(float value, int32_t currency) {
    Value_Type r;
    bytes::store_f32(r.data, 0, value);
    bytes::store_i32(r.data, 4, currency);
    return r;
}

// The 13-byte form of a cost: float at 0, currency at 4, unit byte at 8 and calendar at 9, where
// it is not aligned.
Cost_Type CostRecord(float value, int32_t currency, int8_t unit, int32_t calendar) {
    Cost_Type r;
    bytes::store_f32(r.data, 0, value);
    bytes::store_i32(r.data, 4, currency);
    bytes::store_i8(r.data, 8, unit);
    bytes::store_i32(r.data, 9, calendar);
    return r;
}

TEST_F(MoneyTest, RawAmountRecords_ConvertIntoTheAmountsCurrency_ComparedInTheRecords) {
    Amount sum(5, 1);
    sum += AmountRecord(10, 2);  // 10 DM are 20 $
    EXPECT_FLOAT_EQ(sum.GetValue(), 25);
    EXPECT_EQ(sum.GetCurrency(), 1);
    // The record's 10 are 20 in currency 1, which leaves 5. In the next line its 10 of currency 1
    // become 5 of currency 2 and are added to 5.
    EXPECT_FLOAT_EQ((Amount(25, 1) - AmountRecord(10, 2)).GetValue(), 5);
    EXPECT_FLOAT_EQ((Amount(5, 2) + AmountRecord(10, 1)).GetValue(), 10);
    Amount less(30, 1);
    less -= AmountRecord(5, 2);
    EXPECT_FLOAT_EQ(less.GetValue(), 20);

    // This amount converted into the record's currency: 20 $ are 10 DM.
    struct Case {
        Amount left;
        Value_Type right;
        int eq, ne, lt, gt, le, ge;
    } cases[] = {
        {Amount(20, 1), AmountRecord(10, 2), 1, 0, 0, 0, 1, 1},
        {Amount(18, 1), AmountRecord(10, 2), 0, 1, 1, 0, 1, 0},
        {Amount(6, 2), AmountRecord(10, 1), 0, 1, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.left == c.right, c.eq);
        EXPECT_EQ(c.left != c.right, c.ne);
        EXPECT_EQ(c.left < c.right, c.lt);
        EXPECT_EQ(c.left > c.right, c.gt);
        EXPECT_EQ(c.left <= c.right, c.le);
        EXPECT_EQ(c.left >= c.right, c.ge);
    }

    Amount assigned(1, 1);
    // Assignment takes both the value and the currency from the record. Nothing is converted, so 7
    // stays 7.
    assigned = AmountRecord(7, 2);
    EXPECT_FLOAT_EQ(assigned.GetValue(), 7);
    EXPECT_EQ(assigned.GetCurrency(), 2);
    EXPECT_EQ(Amount(AmountRecord(4.5f, -1)).GetCurrency(), -1);  // as stored
    const Value_Type out = Amount(4.5f, 2);
    EXPECT_EQ(bytes::load_f32(out.data, 0), 4.5f);
    EXPECT_EQ(bytes::load_i32(out.data, 4), 2);
}

TEST_F(MoneyTest, RawCostRecords_TakePartByTheirStoredValues) {
    Cost sum(10, 1, 2, 1);
    sum += CostRecord(10, 2, 1, 1);  // no currency or unit conversion
    EXPECT_FLOAT_EQ(sum.GetValue(), 20);
    EXPECT_EQ(sum.GetUnit(), 2);
    // 10 - 4 on the stored numbers, although the record has another currency and unit. The
    // comparisons below ignore these two as well.
    EXPECT_FLOAT_EQ((Cost(10, 1, 2, 1) - CostRecord(4, 2, 1, 1)).GetValue(), 6);
    EXPECT_FLOAT_EQ((Cost(10, 1, 2, 1) + CostRecord(4, 2, 1, 1)).GetValue(), 14);
    EXPECT_EQ(Cost(10, 1, 2, 1) == CostRecord(10, 2, 1, 1), 1);
    EXPECT_EQ(Cost(10, 1, 2, 1) != CostRecord(10, 2, 1, 1), 0);
    EXPECT_EQ(Cost(9, 1, 2, 1) < CostRecord(10, 2, 1, 1), 1);
    EXPECT_EQ(Cost(9, 1, 2, 1) >= CostRecord(10, 2, 1, 1), 0);
    EXPECT_EQ(Cost(11, 1, 2, 1) > CostRecord(10, 2, 1, 1), 1);
    EXPECT_EQ(Cost(11, 1, 2, 1) <= CostRecord(10, 2, 1, 1), 0);

    Cost assigned;
    // Four different values are used, so that a part read from the wrong offset shows in one of
    // the checks.
    assigned = CostRecord(25, 2, 3, 2);
    EXPECT_FLOAT_EQ(assigned.GetValue(), 25);
    EXPECT_EQ(assigned.GetCurrency(), 2);
    EXPECT_EQ(assigned.GetUnit(), 3);
    EXPECT_EQ(assigned.GetCalendarCode(), 2);
    EXPECT_EQ(Cost(CostRecord(25, 2, 3, 2)).GetUnit(), 3);
    const Cost_Type out = Cost(25, 2, 3, 2);
    EXPECT_EQ(bytes::load_f32(out.data, 0), 25.0f);
    EXPECT_EQ(bytes::load_i32(out.data, 4), 2);
    EXPECT_EQ(bytes::load_i8(out.data, 8), 3);
    EXPECT_EQ(bytes::load_i32(out.data, 9), 2);
}

// One record with a column of each type code: 0 text, 1 int, 2 float, 3 double, 4 (none), 6
// date-time, 7 duration, 8 cost, 9 amount, 99 text.
TEST_F(MoneyTest, GetField_BuildsTheValueOfEachTypeCode) {
    table_.number = 40;
    table_.recordLength = 80;
    // The last number of each column is the type code GetField goes by. The offsets follow on from
    // each other without gaps, so the 9-byte duration at 40 leaves the cost at 49 and the amount
    // at 62, neither of them aligned.
    table_.fields = {{0, 8, 0}, {8, 4, 1}, {12, 4, 2}, {16, 8, 3}, {24, 4, 4}, {28, 12, 6}, {40, 9, 7}, {49, 13, 8}, {62, 8, 9}, {70, 6, 99}};
    std::vector<uint8_t> r(80, 0);
    std::memcpy(r.data(), "pack", 4);
    bytes::store_i32(r.data(), 8, -7);
    bytes::store_f32(r.data(), 12, 1.5f);
    const double d = 2.25;
    std::memcpy(r.data() + 16, &d, 8);
    std::memcpy(r.data() + 28, "200405070905", 12);
    bytes::store_f32(r.data(), 40, 3);
    bytes::store_i8(r.data(), 44, 1);
    bytes::store_i32(r.data(), 45, 2);
    bytes::store_f32(r.data(), 49, 25);
    bytes::store_i32(r.data(), 53, 2);
    bytes::store_i8(r.data(), 57, 2);
    bytes::store_i32(r.data(), 58, 1);
    bytes::store_f32(r.data(), 62, 4.5f);
    bytes::store_i32(r.data(), 66, 2);
    std::memcpy(r.data() + 70, "abcdef", 6);  // fills the field: no terminator
    table_.records = {r};
    // The default field count of table 40 is 0, so the count has to be given.
    File file(40, 10);
    ASSERT_EQ(file.Open(), 1);
    ASSERT_EQ(file.FirstRecord(), 1);

    // The money columns are printed in preferred currency 1: 25 an hour at exchange value 2 is 50,
    // and 4.5 is 9. Code 99 comes out as type 0, a text, with its six characters complete although
    // the field has no zero.
    struct Case {
        int32_t field, type;
        const char* text;
    } cases[] = {
        {0, 0, "pack"}, {1, 1, "-7"}, {2, 2, "1.5"}, {3, 3, "2.25"}, {5, 6, "2004-05-07 09:05:00:000000"},
        {6, 7, "3D"},   {7, 8, "DM50/H"}, {8, 9, "DM9"}, {9, 0, "abcdef"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<OruType> value(file.GetField(c.field));
        ASSERT_NE(value, nullptr) << c.field;
        EXPECT_EQ(value->Type(), c.type) << c.field;
        char* text = value->TextOutput(4);
        // For texts the value itself is compared, so the printed text is freed in the next line.
        // In the other cases TakeDurationText has already freed it.
        EXPECT_EQ(c.type == 0 ? std::string(static_cast<char*>(*value)) : TakeDurationText(text), c.text) << c.field;
        if (c.type == 0) ReleaseTypedOutput(text);
    }
    // Code 4 has no value type, and field 10 is one past the last; both give null.
    EXPECT_EQ(file.GetField(4), nullptr);
    EXPECT_EQ(file.GetField(10), nullptr);
    std::unique_ptr<OruType> duration(file.GetField(6));
    EXPECT_EQ(static_cast<Duration&>(*duration).GetCalendarCode(), 2);
    file.Close();
}

// Employees (table 26, 483 bytes): key at 0, name at 4 (40), role key at 44. Employee roles (table
// 27, 32 bytes): id at 0, employee key at 4, role key at 8.
std::vector<uint8_t> RoleRecord(int32_t id, int32_t employee, int32_t role) {
    // The bytes behind the three numbers stay zero. Tests compare whole records, so an added
    // record must be zero there too.
    std::vector<uint8_t> r(32, 0);
    bytes::store_i32(r.data(), 0, id);
    bytes::store_i32(r.data(), 4, employee);
    bytes::store_i32(r.data(), 8, role);
    return r;
}

// Serves two tables: requests for table 27 go to roles_ and the rest to employees_. A test can
// therefore give employees_ another number and use it as a different table.
class RecordAppendTest : public TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        employees_.number = 26;
        employees_.recordLength = 483;
        employees_.fields = {{0, 4, 1}, {4, 40, 0}, {44, 4, 1}};
        employees_.loaded = true;
        employees_.indexed = {0};
        roles_.number = 27;
        roles_.recordLength = 32;
        roles_.fields = {{0, 4, 1}, {4, 4, 1}, {8, 4, 1}};
        // The highest id, 5, is neither the last record nor the record count, so the next id of 6
        // can only come from the largest id.
        roles_.records = {RoleRecord(1, 10, 100), RoleRecord(5, 11, 100), RoleRecord(3, 12, 101)};
        roles_.loaded = true;
        roles_.indexed = {0};
        host_->answer = [this](const RecordedRequest& r) {
            return r.table == 27 ? roles_.answer(r) : employees_.answer(r);
        };
    }
    // Adds employee 42 with role 7 through a File of table 26.
    int32_t AddEmployee(File& file) {
        // -1 tells a refused Append from a refused ConfirmAppend, which gives 0. Keys are passed
        // as their 4 raw bytes, and the name is padded with blanks.
        if (file.Append() != 1) return -1;
        char key[4], role[4];
        bytes::store_i32(key, 0, 42);
        bytes::store_i32(role, 0, 7);
        file.SetFieldAsString(0, key, 0);
        file.SetFieldAsString(1, "Ann", 1);
        file.SetFieldAsString(2, role, 0);
        return file.ConfirmAppend();
    }
    // Lists what table 27 was asked, in order, leaving out the requests for other tables.
    std::vector<int32_t> RoleTableOperations() const {
        std::vector<int32_t> ops;
        for (const RecordedRequest& r : host_->requests)
            if (r.table == 27) ops.push_back(r.operation);
        return ops;
    }
    ScriptedTable employees_;
    ScriptedTable roles_;
};

TEST_F(RecordAppendTest, ConfirmAppendWithoutAppend_FailsAndSendsNothing) {
    File file(26, 3);
    ASSERT_EQ(file.Open(), 1);
    host_->requests.clear();
    EXPECT_EQ(file.ConfirmAppend(), 0);
    EXPECT_TRUE(host_->requests.empty());
    // A File that was not opened has no record length to make a buffer from, so Append is refused.
    File closed(26, 3);
    EXPECT_EQ(closed.Append(), 0);
}

TEST_F(RecordAppendTest, NewEmployeeGetsItsRoleRecordUnderTheNextId) {
    File file(26, 3);
    ASSERT_EQ(file.Open(), 1);
    host_->requests.clear();
    ASSERT_EQ(AddEmployee(file), 1);
    ASSERT_EQ(employees_.records.size(), 1u);
    const std::vector<uint8_t>& employee = employees_.records[0];
    EXPECT_EQ(bytes::load_i32(employee.data(), 0), 42);
    // The padding fills 39 characters and the last of the 40 bytes stays zero: 3 letters, 36
    // blanks and the zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(employee.data()) + 4, 40), "Ann" + std::string(36, ' ') + '\0');
    EXPECT_EQ(bytes::load_i32(employee.data(), 44), 7);
    ASSERT_EQ(roles_.records.size(), 4u);
    // The highest id, 5, plus one, with the key and the role of the new employee.
    EXPECT_EQ(roles_.records[3], RoleRecord(6, 42, 7));
    EXPECT_EQ(roles_.writeBacks, 1);
    // Table 27 was loaded and indexed already, so besides the three Access requests there are just
    // the add and the write-back, and nothing to undo.
    EXPECT_EQ(RoleTableOperations(), (std::vector<int32_t>{311, 311, 311, 201, 111}));
    EXPECT_TRUE(roles_.loaded);
    host_->requests.clear();
    file.Close();
    EXPECT_EQ(employees_.writeBacks, 1);  // the added employee is written back at close
}

TEST_F(RecordAppendTest, RoleTableNotLoaded_IsLoadedBeforeItsIdIsTakenThenUnloaded) {
    roles_.loaded = false;
    roles_.indexed.clear();
    File file(26, 3);
    ASSERT_EQ(file.Open(), 1);
    host_->requests.clear();
    ASSERT_EQ(AddEmployee(file), 1);
    ASSERT_EQ(roles_.records.size(), 4u);
    EXPECT_EQ(bytes::load_i32(roles_.records[3].data(), 0), 6);
    // Here 103 loads the table first; after the write-back, 106 drops its indexes and 112 unloads
    // it, so it is left as it was found. The id of 6 shows that the ids were read after the
    // loading.
    EXPECT_EQ(RoleTableOperations(), (std::vector<int32_t>{311, 103, 311, 311, 201, 111, 106, 112}));
    EXPECT_FALSE(roles_.loaded);
}

TEST_F(RecordAppendTest, RoleTableWithoutIndex_IndexIsBuiltAndDroppedAgain) {
    roles_.indexed.clear();
    roles_.records.clear();
    File file(26, 3);
    ASSERT_EQ(file.Open(), 1);
    host_->requests.clear();
    ASSERT_EQ(AddEmployee(file), 1);
    ASSERT_EQ(roles_.records.size(), 1u);
    EXPECT_EQ(bytes::load_i32(roles_.records[0].data(), 0), 1);  // first id of an empty table
    // The table was loaded but had no index, so 102 builds one and 105 drops it at the end. No 112
    // follows, because the table was not loaded by this step.
    EXPECT_EQ(RoleTableOperations(), (std::vector<int32_t>{311, 102, 311, 311, 201, 111, 105}));
    EXPECT_TRUE(roles_.indexed.empty());
}

TEST_F(RecordAppendTest, EmployeeNotAdded_NoRoleRecord) {
    employees_.failAdds = true;
    File file(26, 3);
    ASSERT_EQ(file.Open(), 1);
    host_->requests.clear();
    // The employee goes first. When the host refuses it, the role table is not asked at all, so no
    // role record is left without its employee.
    EXPECT_EQ(AddEmployee(file), 0);
    EXPECT_EQ(roles_.records.size(), 3u);
    EXPECT_TRUE(RoleTableOperations().empty());
    employees_.failAdds = false;
    EXPECT_EQ(file.ConfirmAppend(), 1);  // the record is still there to add again
    EXPECT_EQ(roles_.records.size(), 4u);
}

TEST_F(RecordAppendTest, UnpaddedTextsAreZeroFilled_OtherTablesAddNoRoleRecord) {
    employees_.number = 12;
    File file(12, 3);
    ASSERT_EQ(file.Open(), 1);
    ASSERT_EQ(file.Append(), 1);
    EXPECT_EQ(file.SetFieldAsString(1, "Bob", 0), 1);
    // The File has three fields, so field 7 is refused and the buffer stays unchanged.
    EXPECT_EQ(file.SetFieldAsString(7, "Bob", 0), 0);
    ASSERT_EQ(file.ConfirmAppend(), 1);
    ASSERT_EQ(employees_.records.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(employees_.records[0].data()) + 4, 40), "Bob" + std::string(37, '\0'));
    EXPECT_TRUE(RoleTableOperations().empty());
    EXPECT_EQ(file.ConfirmAppend(), 0);  // the buffer went with the add
}

TEST_F(RecordAppendTest, DataFieldRecords_ReachTheFieldNamesLibraryBeforeTheyAreAdded) {
    // Starts the call count at zero, so that the counts below belong to this test alone.
    ResetNorrowForTests();
    employees_.number = 58;
    employees_.recordLength = 348;
    employees_.fields = {{0, 4, 1}, {4, 40, 0}};
    File dataFields(58, 2);
    ASSERT_EQ(dataFields.Open(), 1);
    ASSERT_EQ(dataFields.Append(), 1);
    char key[4];
    bytes::store_i32(key, 0, 77);
    dataFields.SetFieldAsString(0, key, 0);
    ASSERT_EQ(dataFields.ConfirmAppend(), 1);
    EXPECT_EQ(NorrowWriteJyCalls(), 1);
    // The key passed on is that of the new record, which means the buffer was already filled at
    // the time of the call.
    EXPECT_EQ(NorrowLastWriteJyKey(), 77);
    ASSERT_EQ(employees_.records.size(), 1u);
    EXPECT_EQ(bytes::load_i32(employees_.records[0].data(), 0), 77);
    dataFields.Close();

    // The same scripted table under another number: its record is added, but the call count stays
    // at 1.
    employees_.number = 12;
    File other(12, 2);
    ASSERT_EQ(other.Open(), 1);
    ASSERT_EQ(other.Append(), 1);
    ASSERT_EQ(other.ConfirmAppend(), 1);
    EXPECT_EQ(NorrowWriteJyCalls(), 1) << "only data fields (table 58)";
    ResetNorrowForTests();
}

TEST_F(RecordAppendTest, PoolNamesOfTheTaskTable_AreFittedTo35Bytes) {
    const std::string longName = "A pool name of well over thirty-five characters";
    // The name has 47 characters. It is cut to 35 for kinds 3 and 10 of table 10, with leading
    // blanks removed before the cut. Kind 1 and table 12 keep the full name, and a short name
    // stays as it is.
    struct Case {
        int32_t table;
        uint8_t kind;
        std::string name, stored;
    } cases[] = {
        {10, 3, longName, longName.substr(0, 35)},
        {10, 10, "  " + longName, longName.substr(0, 35)},
        {10, 3, "Short pool", "Short pool"},
        {10, 1, longName, longName},
        {12, 3, longName, longName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.table) + "/" + std::to_string(c.kind));
        employees_.number = c.table;
        // 5 bytes for key and kind, then a name field of 236, which is the smallest buffer that
        // the fitting accepts.
        employees_.recordLength = 241;
        employees_.fields = {{0, 4, 1}, {4, 1, 1}, {5, 236, 0}};
        employees_.records.clear();
        File tasks(c.table, 3);
        ASSERT_EQ(tasks.Open(), 1);
        ASSERT_EQ(tasks.Append(), 1);
        const char kind[2] = {static_cast<char>(c.kind), 0};
        tasks.SetFieldAsString(1, kind, 0);
        tasks.SetFieldAsString(2, c.name.c_str(), 0);
        // Called between filling the fields and adding the record, because it works on the append
        // buffer and looks at the kind stored there.
        tasks.Adjust_DS__TPOOLFILE();
        ASSERT_EQ(tasks.ConfirmAppend(), 1);
        ASSERT_EQ(employees_.records.size(), 1u);
        const uint8_t* r = employees_.records[0].data();
        EXPECT_EQ(r[4], c.kind);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 5)), c.stored);
        // The bytes after the name must be zero up to the end of the field, so that nothing of the
        // cut part remains.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 5 + c.stored.size()), 236 - c.stored.size()),
                  std::string(236 - c.stored.size(), '\0'));
        tasks.Close();
    }
}

}  // namespace
