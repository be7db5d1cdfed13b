// Starting from "sysfiles.dat": the table directory and field lists, the system tables and their
// free lists, the installation check, and files that are truncated, foreign or inconsistent.
#include "app/store/tests/repo_test.h"

#include "app/store/repo_messages.h"
#include "app/store/repo_state.h"
#include "platform/win32/bytes.h"

#include <cstring>

namespace {

class SysFilesTest : public RepoTest {};

TEST_F(SysFilesTest, Dictionary_ThreeTables_EachGetsItsOwnFieldsNumberedFromZero) {
    SysFilesWriter w;
    w.table({0, 'c', 20, 5, {{"A01", 4, 8, 0}, {"A00", 0, 4, 1}}});
    w.table({1, 'v', 12, 3, {}});
    w.table({2, 'p', 30, 7, {{"B00", 10, 20, 0}, {"7XY", 2, 2, 3}, {"A00", 0, 2, 1}}});
    // The installation check needs the message records, so this entry is present although the
    // dictionary has no line for table 52.
    w.entry({52, 120, 2, 2, SysFilesWriter::MessageRecords(48, 1)});
    ASSERT_EQ(startWith(w), 0);

    auto& server = RepoServer();
    ASSERT_EQ(server.tables.size(), 3u);
    EXPECT_EQ(server.tables[0].recordSize, 20);
    EXPECT_EQ(server.tables[0].initialCapacity, 5);
    EXPECT_EQ(server.tables[0].kind, 'c');
    EXPECT_EQ(server.tables[1].kind, 'v');
    EXPECT_EQ(server.tables[2].recordSize, 30);
    EXPECT_EQ(server.tables[0].fieldCount, 2);
    EXPECT_EQ(server.tables[1].fieldCount, 0);
    EXPECT_EQ(server.tables[2].fieldCount, 3);
    // Field numbers follow the sorted names: digits before letters.
    EXPECT_EQ(FindRepoField(0, 0)->offset, 0);
    EXPECT_EQ(FindRepoField(0, 1)->offset, 4);
    // The writer emits table 2's fields as A00, 7XY, B00; sorted they are 7XY, A00, B00. Field 0
    // is therefore 7XY with type 3, field 1 is A00 and field 2 is B00.
    EXPECT_EQ(FindRepoField(2, 0)->type, 3);
    EXPECT_EQ(FindRepoField(2, 1)->offset, 0);
    EXPECT_EQ(FindRepoField(2, 2)->length, 20);
    // A number one past the last field, or any field of a table without fields, must give null and
    // not a neighbouring table's field.
    EXPECT_EQ(FindRepoField(2, 3), nullptr);
    EXPECT_EQ(FindRepoField(1, 0), nullptr);
    // Kinds 'c', 'v' and 'p' are counted separately, and this dictionary has one table of each.
    EXPECT_EQ(server.orgTableCount, 1);
    EXPECT_EQ(server.viewTableCount, 1);
    EXPECT_EQ(server.processTableCount, 1);
}

// Links are slot numbers counted from 1, which leaves 0 free to mean the end of the chain. Slots 0
// to 3 are live, so the head is 5 for slot 4. Slot 4 holds 6 for slot 5, and so on until slot 8
// holds 10 for slot 9, which holds 0.
TEST_F(SysFilesTest, SystemTable_WithSpareRoom_ChainsTheSpareSlots) {
    SysFilesWriter w = SysFilesWriter::Standard();
    w.table({3, 's', 8, 10, {{"A00", 0, 4, 1}}});
    w.entry({3, 8, 4, 10, JoinRecords({RecordImage(8).i32(0, 11), RecordImage(8).i32(0, 12), RecordImage(8).i32(0, 13),
                                        RecordImage(8).i32(0, 14)})});
    ASSERT_EQ(startWith(w), 0);
    RepoReply reply = call(repo_op::LoadTable, 3);
    ASSERT_EQ(reply.status, 0);
    EXPECT_EQ(reply.count, 4);
    EXPECT_EQ(FindRepoTable(3)->freeHead, 5);
    EXPECT_EQ(slotInt(reply.records, 3, 8, 0), 14);
    for (int32_t slot = 4; slot <= 8; ++slot) EXPECT_EQ(slotInt(reply.records, slot, 8, 0), slot + 2);
    EXPECT_EQ(slotInt(reply.records, 9, 8, 0), 0);
}

// A link is an int32 at the start of a spare slot and cannot fit in two bytes. The head stays 0
// although seven of the ten slots are spare, while the three live records load as usual.
TEST_F(SysFilesTest, SystemTable_WithTwoByteRecords_GetsNoFreeList) {
    SysFilesWriter w = SysFilesWriter::Standard();
    w.table({3, 's', 2, 10, {{"A00", 0, 2, 0}}});
    w.entry({3, 2, 3, 10, "aabbcc"});
    ASSERT_EQ(startWith(w), 0);
    EXPECT_EQ(FindRepoTable(3)->freeHead, 0);
    EXPECT_EQ(FindRepoTable(3)->liveCount, 3);
    EXPECT_EQ(slotBytes(FindRepoTable(3)->records, 2, 2), "cc");
}

struct InstallationCase {
    const char* name;
    SysFilesWriter file;
    const char* message;
};

TEST_F(SysFilesTest, InstallationCheck_ForeignOrOldFile_ShowsItsMessageAndAnswers99) {
    SysFilesWriter noMessages = SysFilesWriter::Standard();
    // Only the header entry goes; the dictionary still describes table 52. This separates missing
    // message records from a missing table line.
    noMessages.dropEntry(52);
    const InstallationCase cases[] = {
        {"no table 52", noMessages, repo_text::kInvalidInstallation},
        {"version record of type 2", SysFilesWriter::Standard(48, 2), repo_text::kSysFilesNotCompatible},
        {"data version 46", SysFilesWriter::Standard(46, 1), repo_text::kSysFilesNotCompatible},
    };
    for (const InstallationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The presenter collects boxes across the loop, so it is emptied to let each case expect
        // exactly one.
        presenter_->clear();
        EXPECT_EQ(startWith(c.file), 99);
        ASSERT_EQ(boxTexts().size(), 1u);
        EXPECT_EQ(boxTexts()[0], c.message);
        EXPECT_FALSE(RepoServer().started);
    }
    // The loop compares against the same constants the server uses, so it would not notice a
    // changed text. These two lines pin the wording itself.
    EXPECT_EQ(std::string(repo_text::kInvalidInstallation), "Invalid Installation");
    EXPECT_EQ(std::string(repo_text::kSysFilesNotCompatible), "Sysfiles Not compatible with Workflow, Please Re-Install");
}

// A file edited at the byte level: int32 values replaced at byte offsets.
std::string Patched(const std::string& original, std::initializer_list<std::pair<size_t, int32_t>> changes) {
    // The changes go into a copy, so one good file can serve all cases. Each offset needs four
    // bytes inside the original.
    std::vector<uint8_t> bytes(original.begin(), original.end());
    for (const auto& [offset, value] : changes) bytes::store_i32(bytes.data(), offset, value);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(SysFilesTest, DamagedFile_Answers99WithAMessage_AndStartsNothing) {
    SysFilesWriter base = SysFilesWriter::Standard();
    // Table 3 replaces a filler and adds a field line, which makes 55 lines. The message records
    // then start at 140 + 55 x 52 = 3000 and table 3's records at 3240.
    base.table({3, 's', 16, 4, {{"A00", 0, 4, 1}}});
    // This becomes header entry 2. Its two 16-byte records are padded to the capacity of 4, or 64
    // bytes, so the file ends at 3304. Cutting 10 bytes removes only spare room, and that must be
    // refused too.
    base.entry({3, 16, 2, 4, std::string(32, 'x')});
    const std::string good = base.bytes();
    const int32_t size = static_cast<int32_t>(good.size());
    // Header entry i starts at 20 x i: table, record size, count, capacity, offset.
    const struct {
        // Offsets below 20 patch the dictionary's own entry, and 20 x 2 + n patches table 3's. In
        // the overflow case record size and capacity are both 2^30; their product 2^60 has zero in
        // its low 32 bits, so a 32-bit multiplication would make the entry look empty and let it
        // pass.
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"header cut short", good.substr(0, 100)},
        {"file cut inside the records", good.substr(0, good.size() - 10)},
        {"foreign text file", std::string(4000, 'z')},
        {"dictionary beyond the end", Patched(good, {{16, size}})},
        {"dictionary count that does not fit", Patched(good, {{8, 0x7FFFFFFF}})},
        {"negative dictionary count", Patched(good, {{8, -1}})},
        {"dictionary record size not 52", Patched(good, {{4, 48}})},
        {"entry offset beyond the end", Patched(good, {{20 * 2 + 16, size + 1}})},
        {"entry offset negative", Patched(good, {{20 * 2 + 16, -40}})},
        {"entry size product overflows", Patched(good, {{20 * 2 + 4, 0x40000000}, {20 * 2 + 12, 0x40000000}})},
        {"entry count negative", Patched(good, {{20 * 2 + 8, -3}})},
        {"count above capacity", Patched(good, {{20 * 2 + 8, 5}})},
        {"count above capacity in a spare entry", Patched(good, {{20 * 3 + 8, 1}})},
        {"record size differs from the dictionary", Patched(good, {{20 * 2 + 4, 8}})},
        {"message table count beyond the end", Patched(good, {{20 * 1 + 8, 1000}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        writeSysFiles(c.bytes);
        EXPECT_EQ(call(repo_op::Start, 0).status, 99);
        ASSERT_EQ(boxTexts().size(), 1u);
        // With a start position of 0, rfind can match only at the beginning, so this checks the
        // prefix and leaves the rest of the message free to vary by case.
        EXPECT_EQ(boxTexts()[0].rfind(repo_text::kDamagedSysFiles, 0), 0u) << boxTexts()[0];
        EXPECT_FALSE(RepoServer().started);
        // A refused file must not leave a partly filled table directory behind.
        EXPECT_TRUE(RepoServer().tables.empty());
    }
    // The unpatched file has to start, which shows that the patches caused the refusals and that
    // earlier failed starts do not block a later one.
    writeSysFiles(good);
    EXPECT_EQ(call(repo_op::Start, 0).status, 0);
}

// A dictionary must describe tables whose records can be indexed and whose room a new container
// can hold; whatever catalogue it is compared with.
TEST_F(SysFilesTest, DictionaryTableOutOfBounds_Answers99WithAMessage) {
    // A table numbered 3 replaces a filler, so the dictionary stays complete from 0 to 52 and the
    // changed line is the only difference from a file that starts.
    auto with = [](FixtureTable t) {
        SysFilesWriter w = SysFilesWriter::Standard();
        w.table(t);
        return w;
    };
    SysFilesWriter gap = SysFilesWriter::Standard();
    gap.table({54, 'c', 8, 1, {}});  // 53 tables are numbered 0 to 52 and 54: table 53 has no line
    // Room is record size times initial capacity. At 16 bytes a record, 65537 records take
    // 1,048,592 bytes, one record over 1 MB.
    const struct {
        const char* name;
        SysFilesWriter file;
    } cases[] = {
        {"initial room of 0x7FFFFFFF records", with({3, 'c', 16, 0x7FFFFFFF, {}})},
        {"initial room of 1 MB and one record", with({3, 'c', 16, 65537, {}})},
        {"no initial room", with({3, 'c', 16, 0, {}})},
        {"negative initial room", with({3, 'c', 16, -20, {}})},
        {"records of 0 bytes", with({3, 'c', 0, 10, {}})},
        {"records of 1025 bytes", with({3, 'c', 1025, 10, {}})},
        {"unknown kind", with({3, 'x', 16, 10, {}})},
        {"a table without a table line", gap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        EXPECT_EQ(startWith(c.file), 99);
        ASSERT_EQ(boxTexts().size(), 1u);
        EXPECT_EQ(boxTexts()[0].rfind(repo_text::kDamagedSysFiles, 0), 0u) << boxTexts()[0];
        EXPECT_FALSE(RepoServer().started);
    }
    presenter_->clear();
    // 16 x 65536 is exactly 1,048,576 bytes, so the limit is inclusive. The boxes were cleared
    // first so that the next check sees only this start.
    EXPECT_EQ(startWith(with({3, 'c', 16, 65536, {}})), 0) << "1 MB of room is still allowed";
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(SysFilesTest, DictionaryWithOddNumbers_IsReadWithoutOverrun) {
    SysFilesWriter w = SysFilesWriter::Standard();
    // A field line whose table number lies beyond the directory, and one with an unterminated name.
    std::string bytes = w.bytes();
    // The dictionary's offset is read from header entry 0 instead of being repeated here as 140.
    int32_t dictOffset = bytes::load_i32(bytes.data(), 16);
    // The writer puts the last table first, so the second line is table 52's A00 field. Eight
    // bytes replace its number with 999 and fill all four name bytes, leaving no zero before the
    // int32 at byte 8.
    std::memcpy(bytes.data() + dictOffset + 52, "999\0ABCD", 8);
    writeSysFiles(bytes);
    EXPECT_EQ(call(repo_op::Start, 0).status, 0);
    // Table 52 has lost its only field line, but its table line and records are untouched, so it
    // must still load.
    EXPECT_EQ(call(repo_op::LoadTable, 52).status, 0);
}

}  // namespace
