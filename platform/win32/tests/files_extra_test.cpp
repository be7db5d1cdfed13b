// The file calls beyond the 16-bit basics: free space as clusters (cut below 2 GB), long-count
// reads and writes, size and times of an open file, full and short path names, the search order of
// SearchPathA, temporary file names and the texts of file errors.
#include "kernel/files_extra_internal.h"
#include "platform/testing/platform_test.h"
#include "platform/win32/files.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FilesExtra : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        oldCwd_ = fs::current_path();
        fs::current_path(work_.path());
        if (const char* path = std::getenv("PATH")) oldPath_ = path;
    }
    void TearDown() override {
        fs::current_path(oldCwd_);
        setenv("PATH", oldPath_.c_str(), 1);
        PlatformTest::TearDown();
    }
    // The Windows form of a Linux path, as the calls hand paths out.
    static std::string windowsForm(std::string path) {
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }
    std::string folder(const std::string& name) {
        fs::create_directories(work_.file(name));
        return work_.file(name);
    }

    TempFolder work_;
    fs::path oldCwd_;
    std::string oldPath_;
};

// ---- free space ----------------------------------------------------------------------------------

TEST(DiskGeometry, ClustersAreCutBelowTwoGigabytes) {
    struct Case {
        uint64_t block, total, free;
        DWORD spc, bps, freeClusters, totalClusters;
    } cases[] = {
        {4096, 1000, 500, 8, 512, 500, 1000},
        {4096, 100000000, 50000000, 8, 512, 524287, 524287},  // 400 GB: 2 GB - 4 KB shown
        {4096, 100000000, 1000, 8, 512, 1000, 524287},
        {512, 10, 20, 1, 512, 10, 10},                          // free never above total
        {0, 10, 5, 1, 512, 5, 10},
        {256, 10, 5, 1, 256, 5, 10},
        {65536, 1ull << 40, 1ull << 40, 128, 512, 32767, 32767},
    };
    for (const Case& c : cases) {
        win32::DiskGeometry g = win32::ClassicDiskGeometry(c.block, c.total, c.free);
        EXPECT_EQ(g.sectorsPerCluster, c.spc) << c.block;
        EXPECT_EQ(g.bytesPerSector, c.bps) << c.block;
        EXPECT_EQ(g.freeClusters, c.freeClusters) << c.block << " " << c.free;
        EXPECT_EQ(g.totalClusters, c.totalClusters) << c.block << " " << c.total;
        uint64_t bytes = uint64_t{g.totalClusters} * g.sectorsPerCluster * g.bytesPerSector;
        EXPECT_LE(bytes, 0x7FFFFFFFu) << "a signed 32-bit product never overflows";
    }
}

TEST_F(FilesExtra, GetDiskFreeSpace_ReportsTheVolumeAsClusters) {
    DWORD spc = 0, bps = 0, freeClusters = 0, total = 0;
    ASSERT_TRUE(GetDiskFreeSpaceA(work_.path().c_str(), &spc, &bps, &freeClusters, &total));
    EXPECT_EQ(bps, 512u);
    EXPECT_GE(spc, 1u);
    EXPECT_LE(freeClusters, total);
    uint64_t realTotal = 0;
    ASSERT_TRUE(GetDiskFreeSpaceExA(work_.path().c_str(), nullptr, &realTotal, nullptr));
    uint64_t shown = uint64_t{total} * spc * bps;
    EXPECT_LE(shown, std::min<uint64_t>(realTotal, 0x7FFFFFFFu));
    EXPECT_GT(shown + uint64_t{spc} * bps, std::min<uint64_t>(realTotal, 0x7FFFFFFFu - uint64_t{spc} * bps))
        << "the real size, or as near 2 GB as whole clusters go";
    EXPECT_TRUE(GetDiskFreeSpaceA(nullptr, &spc, &bps, &freeClusters, &total)) << "the current folder's volume";
    SetLastError(0);
    EXPECT_FALSE(GetDiskFreeSpaceA((work_.path() + "/missing/deeper").c_str(), &spc, &bps, &freeClusters, &total));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// ---- long counts, size and times -----------------------------------------------------------------

TEST_F(FilesExtra, HreadAndHwrite_MoveLongCounts) {
    std::vector<char> data(200000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    HFILE f = _lcreat("big.bin", 0);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_hwrite(f, data.data(), static_cast<LONG>(data.size())), 200000);
    EXPECT_EQ(_llseek(f, 0, FILE_BEGIN), 0);
    std::vector<char> back(data.size() + 10);
    EXPECT_EQ(_hread(f, back.data(), static_cast<LONG>(back.size())), 200000) << "a short read at the end";
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    EXPECT_EQ(_llseek(f, 1000, FILE_BEGIN), 1000);
    EXPECT_EQ(_hwrite(f, nullptr, 0), 0) << "writing nothing ends the file here";
    EXPECT_EQ(GetFileSize(f, nullptr), 1000u);
    EXPECT_EQ(_hread(f, back.data(), -1), HFILE_ERROR);
    EXPECT_EQ(_lclose(f), 0);
    SetLastError(0);
    EXPECT_EQ(_hread(f, back.data(), 10), HFILE_ERROR) << "a closed file";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(_hwrite(f, data.data(), 10), HFILE_ERROR);
}

TEST_F(FilesExtra, GetFileSize_SplitsSizesPastFourGigabytes) {
    HFILE f = _lcreat("sparse.bin", 0);
    ASSERT_NE(f, HFILE_ERROR);
    ASSERT_EQ(FileSeek64(f, 0x140000000LL, FILE_BEGIN), 0x140000000LL);
    ASSERT_EQ(_lwrite(f, "x", 1), 1u);
    DWORD high = 0;
    EXPECT_EQ(GetFileSize(f, &high), 0x40000001u);
    EXPECT_EQ(high, 1u);
    _lclose(f);
    SetLastError(0);
    EXPECT_EQ(GetFileSize(f, &high), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesExtra, FileTimes_SetAndReadBack) {
    HFILE f = _lcreat("times.txt", 0);
    ASSERT_NE(f, HFILE_ERROR);
    // 2001-01-01 00:00:00 UTC in 100-ns steps from 1601.
    const uint64_t ticks = (11644473600ULL + 978307200ULL) * 10000000ULL;
    FILETIME when;
    when.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    when.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    FILETIME later = when;
    later.dwLowDateTime += 10000000;  // a second on (no carry at this value)
    ASSERT_TRUE(SetFileTime(f, nullptr, &when, &later));
    FILETIME created, accessed, written;
    ASSERT_TRUE(GetFileTime(f, &created, &accessed, &written));
    EXPECT_EQ(accessed.dwLowDateTime, when.dwLowDateTime);
    EXPECT_EQ(accessed.dwHighDateTime, when.dwHighDateTime);
    EXPECT_EQ(written.dwLowDateTime, later.dwLowDateTime);
    EXPECT_EQ(written.dwHighDateTime, later.dwHighDateTime);
    ASSERT_TRUE(SetFileTime(f, nullptr, nullptr, &when)) << "null times stay";
    ASSERT_TRUE(GetFileTime(f, nullptr, &accessed, &written));
    EXPECT_EQ(accessed.dwLowDateTime, when.dwLowDateTime);
    EXPECT_EQ(written.dwLowDateTime, when.dwLowDateTime);
    _lclose(f);
    EXPECT_FALSE(GetFileTime(f, &created, &accessed, &written));
    EXPECT_FALSE(SetFileTime(f, nullptr, &when, &when));
}

// ---- path names ----------------------------------------------------------------------------------

TEST_F(FilesExtra, GetFullPathName_FoldsTheRelativePath) {
    folder("sub");
    char buffer[MAX_PATH];
    LPSTR name = nullptr;
    const std::string expected = windowsForm(fs::current_path().string() + "/b.txt");
    DWORD n = GetFullPathNameA("sub\\..\\.\\b.txt", sizeof buffer, buffer, &name);
    EXPECT_EQ(n, expected.size());
    EXPECT_EQ(std::string(buffer), expected) << "the file need not exist";
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "b.txt");
    const std::string folderForm = windowsForm(fs::current_path().string() + "/sub/");
    EXPECT_EQ(GetFullPathNameA("sub\\", sizeof buffer, buffer, &name), folderForm.size());
    EXPECT_EQ(std::string(buffer), folderForm);
    EXPECT_EQ(name, nullptr) << "no name after a trailing separator";
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetFullPathNameA("b.txt", 5, buffer, &name), expected.size() + 1) << "the size needed";
    EXPECT_EQ(buffer[0], 'x') << "nothing copied";
    EXPECT_EQ(GetFullPathNameA(nullptr, sizeof buffer, buffer, nullptr), 0u);
}

TEST_F(FilesExtra, GetShortPathName_GivesTheLongNameOfAnExistingFile) {
    work_.write("Long File Name.text", "x");
    char buffer[MAX_PATH] = "Long File Name.text";
    EXPECT_EQ(GetShortPathNameA(buffer, buffer, sizeof buffer), 19u) << "in place";
    EXPECT_STREQ(buffer, "Long File Name.text");
    EXPECT_EQ(GetShortPathNameA("long file name.TEXT", buffer, 5), 20u) << "any case; the size needed";
    SetLastError(0);
    EXPECT_EQ(GetShortPathNameA("missing.txt", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    SetLastError(0);
    EXPECT_EQ(GetShortPathNameA("nofolder\\missing.txt", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// A document named from the organisation's folder, or from the current one when no folder is given:
// a current folder past 259 bytes is used whole (a fixed buffer left the name relative).
TEST_F(FilesExtra, PathInFolder_WholeAsItIs_RelativeInTheFolderOrTheCurrentOne) {
    const std::string deep = folder(std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + std::string(60, 'f'));
    fs::current_path(deep);
    const std::string current = windowsForm(fs::current_path().string());
    ASSERT_GT(current.size(), 259u);
    struct Case {
        std::string folder, path, expected;
    } cases[] = {
        {"C:\\org", "/tmp/a.doc", "/tmp/a.doc"},
        {"C:\\org", "\\share\\a.doc", "\\share\\a.doc"},
        {"C:\\org", "D:\\a.doc", "D:\\a.doc"},
        {"C:\\org", "notes\\a.doc", "C:\\org\\notes\\a.doc"},
        {"C:\\org\\", "a.doc", "C:\\org\\a.doc"},
        {"", "a.doc", current + "\\a.doc"},
        {"", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PathInFolder(c.folder, c.path), c.expected) << c.folder << " | " << c.path;
}

// ---- SearchPath ----------------------------------------------------------------------------------

TEST_F(FilesExtra, SearchPath_GivenFolders_AreTheOnlyOnesSearched) {
    std::string a = folder("a"), b = folder("b");
    work_.write("b/tool.ini", "b");
    work_.write("here.ini", "cwd");
    char buffer[MAX_PATH];
    LPSTR name = nullptr;
    std::string list = a + ";" + b;
    DWORD n = SearchPathA(list.c_str(), "TOOL.INI", nullptr, sizeof buffer, buffer, &name);
    EXPECT_EQ(std::string(buffer, n), windowsForm(b + "/tool.ini")) << "found without regard to case";
    EXPECT_STREQ(name, "tool.ini");
    work_.write("a/tool.ini", "a");
    SearchPathA(list.c_str(), "tool.ini", nullptr, sizeof buffer, buffer, nullptr);
    EXPECT_EQ(std::string(buffer), windowsForm(a + "/tool.ini")) << "in the order given";
    SetLastError(0);
    EXPECT_EQ(SearchPathA(list.c_str(), "here.ini", nullptr, sizeof buffer, buffer, nullptr), 0u)
        << "the current folder is not searched when folders are given";
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesExtra, SearchPath_DefaultOrder_ProgramThenCurrentThenPath) {
    std::string onPath = folder("onpath");
    setenv("PATH", onPath.c_str(), 1);
    work_.write("onpath/only.txt", "p");
    work_.write("onpath/both.txt", "p");
    work_.write("both.txt", "cwd");
    char buffer[MAX_PATH];
    SearchPathA(nullptr, "only.txt", nullptr, sizeof buffer, buffer, nullptr);
    EXPECT_EQ(std::string(buffer), windowsForm(onPath + "/only.txt"));
    SearchPathA(nullptr, "both.txt", nullptr, sizeof buffer, buffer, nullptr);
    EXPECT_EQ(std::string(buffer), windowsForm(fs::current_path().string() + "/both.txt")) << "current before PATH";
    // The test program itself is in the program folder; a file of its name here comes later.
    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string programName = fs::path(program).filename().string();
    work_.write(programName, "decoy");
    SearchPathA(nullptr, programName.c_str(), nullptr, sizeof buffer, buffer, nullptr);
    EXPECT_EQ(std::string(buffer), windowsForm(program)) << "the program's folder first";
}

TEST_F(FilesExtra, SearchPath_ExtensionsFoldersAndBufferSizes) {
    work_.write("report.txt", "x");
    work_.write("report.txt.txt", "x");
    folder("sub");
    work_.write("sub/deep.dat", "x");
    char buffer[MAX_PATH];
    const std::string cwd = fs::current_path().string();
    std::string here = work_.path();
    SearchPathA(here.c_str(), "report", ".txt", sizeof buffer, buffer, nullptr);
    EXPECT_EQ(std::string(buffer), windowsForm(cwd + "/report.txt")) << "the extension added";
    SearchPathA(here.c_str(), "report.txt", ".txt", sizeof buffer, buffer, nullptr);
    EXPECT_EQ(std::string(buffer), windowsForm(cwd + "/report.txt")) << "a name with an extension keeps it";
    SearchPathA("/nowhere", "sub\\deep.dat", nullptr, sizeof buffer, buffer, nullptr);
    EXPECT_EQ(std::string(buffer), windowsForm(cwd + "/sub/deep.dat")) << "a name with a folder is looked at there";
    std::string full = windowsForm(cwd + "/report.txt");
    EXPECT_EQ(SearchPathA(here.c_str(), "report.txt", nullptr, 4, buffer, nullptr), full.size() + 1);
    EXPECT_EQ(SearchPathA(here.c_str(), nullptr, nullptr, sizeof buffer, buffer, nullptr), 0u);
}

// ---- temporary file names and error texts --------------------------------------------------------

TEST_F(FilesExtra, TempFileName_NewEmptyFilesWithThePrefix_OrANameFromTheNumber) {
    char first[MAX_PATH] = "";
    char second[MAX_PATH] = "";
    const UINT a = GetTempFileNameA(work_.path().c_str(), "ZeltXML", 0, first);
    const UINT b = GetTempFileNameA(work_.path().c_str(), "ZeltXML", 0, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(std::string(first), std::string(second));
    for (const char* made : {first, second}) {
        const std::string name = fs::path(MapWindowsPath(made)).filename().string();
        EXPECT_EQ(name.substr(0, 3), "Zel") << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << name;
        EXPECT_TRUE(fs::exists(MapWindowsPath(made)));
        EXPECT_EQ(fs::file_size(MapWindowsPath(made)), 0u);
        // Made in a folder other users share: readable and writable by its owner alone.
        EXPECT_EQ(fs::status(MapWindowsPath(made)).permissions(), fs::perms::owner_read | fs::perms::owner_write) << name;
    }
    char named[MAX_PATH] = "";
    EXPECT_EQ(GetTempFileNameA(work_.path().c_str(), "Ab", 0x2A, named), 0x2Au);
    EXPECT_EQ(fs::path(MapWindowsPath(named)).filename().string(), "Ab2A.tmp");
    EXPECT_FALSE(fs::exists(MapWindowsPath(named)));
    EXPECT_EQ(GetTempFileNameA(work_.file("missing").c_str(), "x", 0, named), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(FormatMessage, SystemTextsOfFileErrors) {
    struct Case {
        DWORD error;
        const char* text;
    } cases[] = {{ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
                 {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
                 {112, "There is not enough space on the disk.\r\n"},
                 {4711, "The operation failed (error 4711).\r\n"}};
    for (const Case& c : cases) {
        char text[200] = "";
        EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, c.error, 0, text, sizeof text, nullptr),
                  std::strlen(c.text));
        EXPECT_STREQ(text, c.text);
    }
    char small[4] = "";
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, small, sizeof small, nullptr), 0u);
}

}  // namespace
