// The server on the system data file that the build generates: it starts without a message, knows
// every table, finds the catalogue's version record, and writes a grown message table back into a
// copy of the file without disturbing the entries behind it.
#include "app/store/tests/repo_test.h"

#include "app/store/repo_messages.h"
#include "app/store/repo_state.h"
#include "app/store/sysfiles_loader.h"
#include "platform/testing/beside_program.h"
#include "platform/win32/bytes.h"

#include <cstring>
#include <filesystem>

namespace {

// Runs on a copy of the built file, because its tests overwrite the file and the original must
// stay as built.
class GeneratedSysFilesTest : public RepoTest {
protected:
    void SetUp() override {
        // The base set-up must come first: the copy goes to the path it provides. The server is
        // not started here, so each test can check the start's own status.
        RepoTest::SetUp();
        ASSERT_TRUE(std::filesystem::exists(BesideTestProgram("sysfiles.dat"))) << BesideTestProgram("sysfiles.dat");
        std::filesystem::copy_file(BesideTestProgram("sysfiles.dat"), sysFilesPath());
        SetRepoSysFilesPath(sysFilesPath());
    }
};

TEST_F(GeneratedSysFilesTest, Start_OnTheGeneratedFile_Succeeds) {
    ASSERT_EQ(call(repo_op::Start, 0).status, 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    // At least 118 rather than an exact number, so added tables do not break the test.
    EXPECT_GE(RepoServer().tables.size(), 118u);
    EXPECT_EQ(FindRepoTable(52)->kind, 's');
    EXPECT_TRUE(FindRepoTable(52)->loaded());
    EXPECT_EQ(FindRepoTable(15)->recordSize, 667);
    EXPECT_GT(RepoServer().orgTableCount, 0);

    // The search needs an index on field 0. The lock provides it if missing, and the release below
    // undoes just what the lock did.
    int32_t code = LockRepoTable(52, 0);
    ASSERT_NE(code, repo_lock::Failed);
    int32_t number = 9999;
    RepoReply found = call(repo_op::FindAll, 52, 0, &number);
    ASSERT_EQ(found.status, 0);
    // The version is the integer at byte 115 of the 120-byte message record numbered 9999.
    EXPECT_EQ(slotInt(found.block, 0, 120, 115), kRepoDataVersion);
    GlobalFree(found.block);
    ReleaseRepoTable(code, 52, 0);
}

TEST_F(GeneratedSysFilesTest, WriteBack_GrownMessageTable_KeepsTheEntriesBehindIt) {
    ASSERT_EQ(call(repo_op::Start, 0).status, 0);
    std::string before = folder_.read("sysfiles.dat");
    // Directory entries are 20 bytes each, so entry 3 begins at byte 60.
    auto entry = [](const std::string& file, int i) {
        return LoadDirEntry(reinterpret_cast<const uint8_t*>(file.data()) + 20 * i);
    };
    // Takes an entry's full capacity, not only the records in use. The offset comes from the
    // directory of the same file, so an entry may move as long as its bytes stay the same.
    auto space = [&](const std::string& file, int i) {
        ContainerDirEntry e = entry(file, i);
        return file.substr(static_cast<size_t>(e.offset), static_cast<size_t>(e.recordSize) * static_cast<size_t>(e.capacity));
    };

    RecordImage message(120);
    message.i32(0, 31000).u8(4, 1).text(5, "A message added by a test");
    ASSERT_EQ(call(repo_op::Add, 52, 0, message.data()).status, 0);
    ASSERT_EQ(call(repo_op::WriteBack, 52).status, 0);
    std::string after = folder_.read("sysfiles.dat");
    for (int i = 2; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(space(after, i), space(before, i));
    }

    // The restart drops the tables in memory, so the record found afterwards must have come from
    // the file.
    ASSERT_EQ(call(repo_op::Stop, 0).status, 0);
    ASSERT_EQ(call(repo_op::Start, 0).status, 0);
    ASSERT_EQ(call(repo_op::IndexField, 52, 0).status, 0);
    int32_t number = 31000;
    RepoReply found = call(repo_op::FindAll, 52, 0, &number);
    ASSERT_EQ(found.status, 0);
    EXPECT_EQ(slotBytes(found.block, 0, 120), message.bytes());
    GlobalFree(found.block);
}

// The byte offset of the dictionary line (number text, name) in a system data file's bytes.
size_t DictLineAt(const std::string& file, const std::string& number, const std::string& name) {
    // The first directory entry describes the dictionary: its count is at byte 8 and its offset at
    // byte 16. Lines are 52 bytes, so with an offset of 1000 the line with index 3 begins at 1156.
    const int32_t offset = bytes::load_i32(file.data(), 16);
    const int32_t count = bytes::load_i32(file.data(), 8);
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(offset) + static_cast<size_t>(i) * 52;
        // Both texts end at a zero byte and are compared whole, so "1" does not match the line of
        // "15".
        if (std::string(file.data() + at) == number && std::string(file.data() + at + 4) == name) return at;
    }
    // ASSERT macros cannot be used in a function that returns a value, so a missing line is
    // recorded as a failure and 0 is returned.
    ADD_FAILURE() << "no line " << number << " " << name;
    return 0;
}

// The file is taken by value, so the caller's bytes stay as they were and every case starts from
// the same good file.
std::string WithInt(std::string file, size_t at, int32_t value) {
    bytes::store_i32(file.data(), at, value);
    return file;
}

std::string WithText(std::string file, size_t at, const char* text, size_t width) {
    // Clears the full width first, so nothing of a longer old text remains. The new text must not
    // be longer than `width`; one that fills it gets no ending zero.
    std::memset(file.data() + at, 0, width);
    std::memcpy(file.data() + at, text, std::strlen(text));
    return file;
}

// One field changed in the file the build writes: each makes a dictionary that no longer describes
// this program's tables, and each must stop the start before anything is used.
TEST_F(GeneratedSysFilesTest, Start_OneFieldChanged_Answers99WithTheDamagedFileMessage) {
    // Within a line the number is at 0, the name at 4, an integer at 8 (record size or field
    // offset), the initial room at 12 and the kind or type at 16. The cases below change one of
    // these each, except the last, which changes the record size in the third directory entry, at
    // byte 44.
    const std::string good = folder_.read("sysfiles.dat");
    const size_t table1 = DictLineAt(good, "1", "HHH");
    const size_t table2 = DictLineAt(good, "2", "HHH");
    const size_t table15 = DictLineAt(good, "15", "HHH");
    const size_t table40 = DictLineAt(good, "40", "HHH");
    const size_t field3 = DictLineAt(good, "45", "003");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"table 1's records of 1000 bytes, not 416", WithInt(good, table1 + 8, 1000)},
        {"table 2's initial room of 0x7FFFFFFF records", WithInt(good, table2 + 12, 0x7FFFFFFF)},
        {"table 2 without initial room", WithInt(good, table2 + 12, 0)},
        {"table 15 of kind 'c', not 'p'", WithText(good, table15 + 16, "c", 1)},
        {"table 40's line renamed, the table dropped", WithText(good, table40 + 4, "HHG", 4)},
        {"table 40's line under another number", WithText(good, table40, "400", 4)},
        {"table 45's field 3 renamed after the table line", WithText(good, field3 + 4, "ZZZ", 4)},
        {"table 45's field 3 at another offset", WithInt(good, field3 + 8, 200)},
        {"table 45's field 3 of another type", WithText(good, field3 + 16, "\x02", 1)},
        {"entry 25 with records of another size than table 0", WithInt(good, 20 * 2 + 4, 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes from the case before would spoil the check for exactly one message.
        presenter_->clear();
        writeSysFiles(c.bytes);
        SetRepoTableCatalogue(records::all_tables());
        EXPECT_EQ(call(repo_op::Start, 0).status, 99);
        ASSERT_EQ(boxTexts().size(), 1u);
        // `rfind` from position 0 tests only the beginning, as the message may go on with details.
        EXPECT_EQ(boxTexts()[0].rfind(repo_text::kDamagedSysFiles, 0), 0u) << boxTexts()[0];
        EXPECT_FALSE(RepoServer().started);
        EXPECT_TRUE(RepoServer().tables.empty());
    }
    // The unchanged file must still start after all the refused ones, which shows that a failed
    // start leaves nothing behind that blocks the next.
    presenter_->clear();
    writeSysFiles(good);
    SetRepoTableCatalogue(records::all_tables());
    EXPECT_EQ(call(repo_op::Start, 0).status, 0);
    EXPECT_TRUE(presenter_->boxes().empty());
}

}  // namespace
