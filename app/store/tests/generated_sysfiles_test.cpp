// The server on the system data file that the build generates: it starts without a message, knows
// every table, finds the catalogue's version record, and writes a grown message table back into a
// copy of the file without disturbing the entries behind it.
#include "app/store/tests/repo_test.h"

#include "app/store/repo_state.h"
#include "platform/testing/beside_program.h"
#include "platform/win32/bytes.h"

#include <filesystem>

namespace {

class GeneratedSysFilesTest : public RepoTest {
protected:
    void SetUp() override {
        RepoTest::SetUp();
        ASSERT_TRUE(std::filesystem::exists(BesideTestProgram("sysfiles.dat"))) << BesideTestProgram("sysfiles.dat");
        std::filesystem::copy_file(BesideTestProgram("sysfiles.dat"), sysFilesPath());
        SetRepoSysFilesPath(sysFilesPath());
    }
};

TEST_F(GeneratedSysFilesTest, Start_OnTheGeneratedFile_Succeeds) {
    ASSERT_EQ(call(repo_op::Start, 0).status, 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_GE(RepoServer().tables.size(), 118u);
    EXPECT_EQ(FindRepoTable(52)->kind, 's');
    EXPECT_TRUE(FindRepoTable(52)->loaded());
    EXPECT_EQ(FindRepoTable(15)->recordSize, 667);
    EXPECT_GT(RepoServer().orgTableCount, 0);

    int32_t code = LockRepoTable(52, 0);
    ASSERT_NE(code, repo_lock::Failed);
    int32_t number = 9999;
    RepoReply found = call(repo_op::FindAll, 52, 0, &number);
    ASSERT_EQ(found.status, 0);
    EXPECT_EQ(slotInt(found.block, 0, 120, 115), kRepoDataVersion);
    GlobalFree(found.block);
    ReleaseRepoTable(code, 52, 0);
}

TEST_F(GeneratedSysFilesTest, WriteBack_GrownMessageTable_KeepsTheEntriesBehindIt) {
    ASSERT_EQ(call(repo_op::Start, 0).status, 0);
    std::string before = folder_.read("sysfiles.dat");
    auto entry = [](const std::string& file, int i) {
        return LoadDirEntry(reinterpret_cast<const uint8_t*>(file.data()) + 20 * i);
    };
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

    ASSERT_EQ(call(repo_op::Stop, 0).status, 0);
    ASSERT_EQ(call(repo_op::Start, 0).status, 0);
    ASSERT_EQ(call(repo_op::IndexField, 52, 0).status, 0);
    int32_t number = 31000;
    RepoReply found = call(repo_op::FindAll, 52, 0, &number);
    ASSERT_EQ(found.status, 0);
    EXPECT_EQ(slotBytes(found.block, 0, 120), message.bytes());
    GlobalFree(found.block);
}

}  // namespace
