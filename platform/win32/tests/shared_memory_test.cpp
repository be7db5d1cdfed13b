// Named shared memory: a block made by one handle is seen through another opened by name, a name
// is made only once, blocks are owner-only, closing the creator removes the name, and views stay
// inside their block.
#include "platform/testing/platform_test.h"
#include "platform/win32/process.h"
#include "platform/win32/shared_memory.h"

#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SharedMemory : public PlatformTest {
protected:
    std::string name(const char* base) { return std::string(base) + "_" + std::to_string(getpid()); }
};

TEST_F(SharedMemory, BlockMadeByName_IsZeroFilledAndSharedWithAnOpenedHandle) {
    const std::string block = name("Q1_SHARED");
    HANDLE made = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 5000, block.c_str());
    ASSERT_NE(made, 0u);
    EXPECT_EQ(FileMappingSize(made), 5000u);
    auto* view = static_cast<char*>(MapViewOfFile(made, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(view[i], 0) << i;
    std::strcpy(view, "answer");

    HANDLE opened = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, block.c_str());
    ASSERT_NE(opened, 0u);
    EXPECT_EQ(FileMappingSize(opened), 5000u);
    auto* other = static_cast<char*>(MapViewOfFile(opened, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other, "answer");
    EXPECT_TRUE(UnmapViewOfFile(other));
    EXPECT_FALSE(UnmapViewOfFile(other));
    EXPECT_TRUE(CloseHandle(opened));
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(CloseHandle(made));
    EXPECT_FALSE(CloseHandle(made));
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, block.c_str()), 0u);
    EXPECT_EQ(GetLastError(), 2u);
}

TEST_F(SharedMemory, NameThatExists_IsRefused) {
    const std::string block = name("Q1_TWICE");
    HANDLE made = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, block.c_str());
    ASSERT_NE(made, 0u);
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, block.c_str()), 0u);
    EXPECT_EQ(GetLastError(), 183u);
    CloseHandle(made);
    // Made by someone else outside this layer: refused the same way.
    const std::string posix = "/procyra." + std::to_string(geteuid()) + "." + block;
    const int fd = shm_open(posix.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, block.c_str()), 0u);
    EXPECT_EQ(GetLastError(), 183u);
    close(fd);
    shm_unlink(posix.c_str());
}

TEST_F(SharedMemory, BlocksAreOwnerOnly_AndOthersOpenNoBlockReadableByAll) {
    const std::string block = name("Q1_MODE");
    HANDLE made = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, block.c_str());
    ASSERT_NE(made, 0u);
    const std::string posix = "/procyra." + std::to_string(geteuid()) + "." + block;
    struct stat info {};
    ASSERT_EQ(stat(("/dev/shm" + posix).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    CloseHandle(made);

    const int fd = shm_open(posix.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    fchmod(fd, 0666);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, block.c_str()), 0u);
    EXPECT_EQ(GetLastError(), 5u);
    close(fd);
    shm_unlink(posix.c_str());
}

TEST_F(SharedMemory, BadArgumentsAndViewsOutsideTheBlock_AreRefused) {
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, "Q1_EMPTY"), 0u);
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, ""), 0u);
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, nullptr), 0u);
    const std::string block = name("Q1_VIEW");
    HANDLE made = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, block.c_str());
    ASSERT_NE(made, 0u);
    EXPECT_EQ(MapViewOfFile(made, FILE_MAP_ALL_ACCESS, 0, 0, 17), nullptr);
    EXPECT_EQ(MapViewOfFile(made, FILE_MAP_ALL_ACCESS, 0, 4096, 0), nullptr);
    EXPECT_EQ(MapViewOfFile(0, FILE_MAP_ALL_ACCESS, 0, 0, 0), nullptr);
    CloseHandle(made);
}

}  // namespace
