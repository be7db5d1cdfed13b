// CFile: open modes and their failures, lengths, status of a read-only file; CMemFile growth and
// attached blocks.
#include "platform/mfc/file.h"

#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(Files, OpenModes_CreateTruncateOrKeep) {
    TempFolder folder;
    std::string path = folder.file("data.bin");
    CFile file;
    CFileException error;
    // The failed open fills in the cause, and the same file object is then reused for each later
    // open, with a Close after each success.
    EXPECT_FALSE(file.Open(path.c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);

    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_TRUE(file.Write("abcdef", 6));
    file.Close();

    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeWrite));  // no truncation: the tail stays
    EXPECT_TRUE(file.Write("XY", 2));
    file.Close();
    EXPECT_EQ(folder.read("data.bin"), "XYcdef");

    // With modeNoTruncate, modeCreate keeps an existing file, so the 6 bytes remain; without it,
    // the open further down empties the file.
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    EXPECT_EQ(file.GetLength(), 6u);
    // Offsets from the end are negative: 6 - 2 = 4. Only two bytes remain there, so the request
    // for 8 returns 2, and the zeroed array supplies the terminator for the string comparison.
    EXPECT_EQ(file.Seek(-2, CFile::end), 4u);
    char tail[8] = {};
    EXPECT_EQ(file.Read(tail, 8), 2u);
    EXPECT_STREQ(tail, "ef");
    // A seek before the start fails with all bits set and leaves the position at 6, where the read
    // ended.
    EXPECT_EQ(file.Seek(-99, CFile::begin), static_cast<ULONGLONG>(-1));
    EXPECT_EQ(file.GetPosition(), 6u);
    EXPECT_TRUE(file.SetLength(3));
    file.Close();

    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.GetFileName(), "data.bin");
    file.Close();

    // The path is the folder itself. POSIX can open a directory for reading, so a successful
    // system open alone would not give this refusal.
    EXPECT_FALSE(file.Open(folder.path().c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
}

// A link planted at the name of a file being made is refused, with or without truncation, and what it
// points to is left as it was; an existing link is still read through.
TEST(Files, Create_RefusesALinkAtTheName) {
    TempFolder folder, elsewhere;
    elsewhere.write("mine.txt", "nineteen bytes here");
    ASSERT_EQ(symlink(elsewhere.file("mine.txt").c_str(), folder.file("out.bin").c_str()), 0);
    // Both modes are tried because truncating would empty the target, while the other would open
    // it for writing.
    for (UINT mode : {CFile::modeCreate | CFile::modeWrite, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite}) {
        SCOPED_TRACE(mode);
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(folder.file("out.bin").c_str(), mode, &error));
        EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    }
    EXPECT_EQ(elsewhere.read("mine.txt"), "nineteen bytes here");
    CFile reader;
    ASSERT_TRUE(reader.Open(folder.file("out.bin").c_str(), CFile::modeRead));
    // The length is that of the target's text, 19 bytes, which shows that the read went through
    // the link.
    EXPECT_EQ(reader.GetLength(), 19u);
}

TEST(Files, Status_ReportsSizeAndTheReadOnlyAttribute) {
    TempFolder folder;
    folder.write("r.txt", "12345");
    std::string path = folder.file("r.txt");
    ::chmod(path.c_str(), 0444);
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
    EXPECT_EQ(status.m_size, 5u);
    // Mode 0444 has no write bit, which is reported as readOnly; the flag is masked out because
    // the attribute is a set of bits.
    EXPECT_TRUE(status.m_attribute & CFile::readOnly);
    EXPECT_FALSE(CFile::GetStatus(folder.file("none").c_str(), status));
    ::chmod(path.c_str(), 0644);
}

TEST(MemFiles, GrowInStepsAndHandTheBlockOver) {
    CMemFile file(4096);
    EXPECT_TRUE(file.Write("abc", 3));
    // Seeking past the end is allowed. The write at 10 extends the length to 11, and the gap from
    // 3 to 9 reads as zeros.
    file.Seek(10, CFile::begin);
    EXPECT_TRUE(file.Write("z", 1));
    EXPECT_EQ(file.GetLength(), 11u);
    file.SeekToBegin();
    char data[11] = {};
    EXPECT_EQ(file.Read(data, 20), 11u);
    EXPECT_EQ(data[5], '\0');
    EXPECT_EQ(data[10], 'z');
    // Detach passes ownership to the caller, who releases the block with free, and leaves the file
    // empty.
    BYTE* block = file.Detach();
    EXPECT_EQ(block[0], 'a');
    std::free(block);
    EXPECT_EQ(file.GetLength(), 0u);

    BYTE fixed[4] = {1, 2, 3, 4};
    // The file works directly on the caller's array, so the write at the start shows up in
    // fixed[0]. No growth step is given, so a write at the end fails.
    CMemFile attached(fixed, 4);
    EXPECT_EQ(attached.GetLength(), 4u);
    attached.SeekToEnd();
    EXPECT_FALSE(attached.Write("x", 1)) << "a block that may not grow";
    attached.SeekToBegin();
    EXPECT_TRUE(attached.Write("\x09", 1));
    EXPECT_EQ(fixed[0], 9);
}

}  // namespace
