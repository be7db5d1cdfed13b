// Tests of the file layer: Windows paths on Linux (case-insensitive lookup, drives, backslashes),
// the 16-bit style file calls and OpenFile, move/copy/delete rules, attributes, FindFirstFile
// patterns, atomic writes, and the program and settings folders.
#include "platform/win32/files.h"
#include "platform/win32/test_reset.h"

#include "platform/testing/file_size_limit.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr DWORD kDirNotEmpty = 145;  // ERROR_DIR_NOT_EMPTY

class FilesTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        oldCwd_ = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(oldCwd_);
        PlatformTest::TearDown();
    }

    // A path under the work folder, written the Windows way.
    std::string win(const std::string& relative) const {
        std::string p = relative;
        std::replace(p.begin(), p.end(), '/', '\\');
        return dir_.path() + "\\" + p;
    }
    std::string lin(const std::string& relative) const { return dir_.file(relative); }
    void makeFile(const std::string& relative, const std::string& bytes) const {
        fs::create_directories(fs::path(lin(relative)).parent_path());
        dir_.write(relative, bytes);
    }
    std::vector<std::string> listing(const std::string& relative = ".") const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(lin(relative))) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder dir_;
    fs::path oldCwd_;
};

// ---- path mapping -------------------------------------------------------------------------------

TEST_F(FilesTest, MapWindowsPath_FindsExistingComponentsWhateverTheirCase) {
    makeFile("Data/Report.TXT", "r");
    fs::create_directories(lin("Data/sub"));
    struct Case {
        const char* windows;  // below the work folder
        const char* linux;
    } cases[] = {
        {"data\\report.txt", "Data/Report.TXT"},
        {"DATA\\REPORT.TXT", "Data/Report.TXT"},
        {"data\\SUB\\New File.Txt", "Data/sub/New File.Txt"},  // a new name keeps its case
        {"Missing\\Deeper\\X.txt", "Missing/Deeper/X.txt"},
        {"data\\\\report.txt", "Data/Report.TXT"},               // doubled separator
        {"data/Report.txt", "Data/Report.TXT"},                  // forward slashes too
        {"data\\report.txt.", "Data/Report.TXT"},                // Windows drops a trailing dot
        {"data\\.\\..\\DATA\\report.txt", "Data/./../Data/Report.TXT"},
        {"data\\sub\\", "Data/sub/"},
    };
    for (const Case& c : cases) EXPECT_EQ(MapWindowsPath(win(c.windows)), lin(c.linux)) << c.windows;
}

TEST_F(FilesTest, MapWindowsPath_PrefersTheExactName) {
    makeFile("a.txt", "lower");
    makeFile("A.TXT", "upper");
    EXPECT_EQ(MapWindowsPath(win("a.txt")), lin("a.txt"));
    EXPECT_EQ(MapWindowsPath(win("A.TXT")), lin("A.TXT"));
    EXPECT_EQ(MapWindowsPath(win("A.txt")), lin("A.TXT"));  // no exact match: the first in byte order
}

TEST_F(FilesTest, MapWindowsPath_DriveLettersNameTheirRootFolders) {
    makeFile("Data/Report.TXT", "r");
    EXPECT_EQ(MapWindowsPath("C:\\tmp"), "/tmp");
    EXPECT_EQ(MapWindowsPath("c:/"), "/");
    SetDriveRoot('D', dir_.path());
    EXPECT_EQ(MapWindowsPath("d:\\DATA\\report.txt"), lin("Data/Report.TXT"));
    EXPECT_EQ(MapWindowsPath("D:"), dir_.path());
    EXPECT_EQ(MapWindowsPath("C:\\tmp"), "/tmp");  // other drives unchanged

    PlatformResetForTests();
    EXPECT_EQ(MapWindowsPath("D:\\tmp"), "/tmp");
}

// A name outside ASCII crosses between the program's code page (1252 here) and the file system's
// UTF-8 in both directions: made, found, listed and handed back as the program wrote it.
TEST_F(FilesTest, NonAsciiNames_AreUtf8OnDiskAndCodePageInTheProgram) {
    const std::string folder = "D\xE9p\xF4t Nord";   // "Dépôt Nord" in code page 1252
    const std::string onDisk = "D\xC3\xA9p\xC3\xB4t Nord";  // the same in UTF-8
    ASSERT_TRUE(CreateDirectoryA(win(folder).c_str(), nullptr));
    EXPECT_EQ(listing(), std::vector<std::string>{onDisk});

    const std::string file = win(folder + "\\Ventes \xE9t\xE9.org");
    HFILE h = _lcreat(file.c_str(), 0);
    ASSERT_NE(h, HFILE_ERROR);
    ASSERT_EQ(_lwrite(h, "abc", 3), 3u);
    _lclose(h);
    EXPECT_EQ(listing(onDisk), std::vector<std::string>{"Ventes \xC3\xA9t\xC3\xA9.org"});
    EXPECT_EQ(MapWindowsPath(file), lin(onDisk + "/Ventes \xC3\xA9t\xC3\xA9.org"));
    h = _lopen(file.c_str(), OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    _lclose(h);

    WIN32_FIND_DATAA found{};
    HANDLE find = FindFirstFileA(win(folder + "\\*.org").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, "Ventes \xE9t\xE9.org");
    FindClose(find);
    find = FindFirstFileA(win("D\xE9p*").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(found.cFileName, folder);
    FindClose(find);

    ASSERT_TRUE(SetCurrentDirectoryA(win(folder).c_str()));
    std::string handedOut = lin(folder);
    std::replace(handedOut.begin(), handedOut.end(), '/', '\\');
    char buffer[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, buffer), 0u);
    EXPECT_EQ(std::string(buffer), handedOut);
    char full[MAX_PATH];
    ASSERT_GT(GetFullPathNameA("Ventes \xE9t\xE9.org", MAX_PATH, full, nullptr), 0u);
    EXPECT_EQ(std::string(full), handedOut + "\\Ventes \xE9t\xE9.org");
}

TEST_F(FilesTest, NativePathText_ShowsThePathTheWayThisSystemWritesIt) {
    SetDriveRoot('D', "/srv/data");
    struct Case {
        const char* windows;
        const char* shown;
    } cases[] = {
        {"\\srv\\orgs\\Sales.org", "/srv/orgs/Sales.org"},
        {"C:\\orgs\\Sales.org", "/orgs/Sales.org"},
        {"c:orgs\\Sales.org", "/orgs/Sales.org"},
        {"D:\\Sales.org", "/srv/data/Sales.org"},
        {"D:", "/srv/data"},
        {"orgs\\Sales.org", "orgs/Sales.org"},
        {"/srv/D\xE9p\xF4t Nord\\", "/srv/D\xE9p\xF4t Nord/"},  // stays in the code page
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NativePathText(c.windows), c.shown) << c.windows;
}

TEST_F(FilesTest, MapWindowsPath_RelativePathStaysRelativeToTheCurrentDirectory) {
    makeFile("Data/Report.TXT", "r");
    ASSERT_TRUE(SetCurrentDirectoryA(dir_.path().c_str()));
    EXPECT_EQ(MapWindowsPath("data\\REPORT.txt"), "Data/Report.TXT");
    EXPECT_EQ(MapWindowsPath(".\\data\\new.txt"), "./Data/new.txt");
    EXPECT_EQ(MapWindowsPath(""), "");
}

TEST_F(FilesTest, NewFilesAndFolders_KeepTheGivenCase_AndAreFoundInAnyCase) {
    ASSERT_TRUE(CreateDirectoryA(win("SubFolder").c_str(), nullptr));
    HFILE h = _lcreat(win("subfolder\\NewFile.Txt").c_str(), 0);
    ASSERT_NE(h, HFILE_ERROR);
    ASSERT_EQ(_lwrite(h, "abc", 3), 3u);
    ASSERT_EQ(_lclose(h), 0);
    EXPECT_EQ(listing("SubFolder"), std::vector<std::string>{"NewFile.Txt"});

    h = _lopen(win("SUBFOLDER\\newfile.txt").c_str(), OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    char buffer[8] = {};
    EXPECT_EQ(_lread(h, buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "abc");
    _lclose(h);

    // Creating under another case reuses the file instead of making a second one.
    h = _lcreat(win("SUBFOLDER\\NEWFILE.TXT").c_str(), 0);
    ASSERT_NE(h, HFILE_ERROR);
    _lclose(h);
    EXPECT_EQ(listing("SubFolder"), std::vector<std::string>{"NewFile.Txt"});
}

// ---- the 16-bit style calls -----------------------------------------------------------------------

TEST_F(FilesTest, LCalls_RoundTrip) {
    HFILE h = _lcreat(win("round.bin").c_str(), 0);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_GE(h, 1);
    EXPECT_EQ(_lwrite(h, "hello world", 11), 11u);
    EXPECT_EQ(_llseek(h, 0, FILE_CURRENT), 11);
    EXPECT_EQ(_llseek(h, 6, FILE_BEGIN), 6);
    char buffer[16] = {};
    EXPECT_EQ(_lread(h, buffer, 5), 5u);
    EXPECT_STREQ(buffer, "world");
    EXPECT_EQ(_lread(h, buffer, 5), 0u);  // at the end
    EXPECT_EQ(_llseek(h, -5, FILE_END), 6);
    EXPECT_EQ(FileSize64(h), 11);
    EXPECT_EQ(FileSeek64(h, 2, FILE_BEGIN), 2);
    EXPECT_TRUE(FlushFile(h));
    EXPECT_EQ(_lclose(h), 0);

    h = _lopen(win("round.bin").c_str(), OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(_lread(h, buffer, sizeof buffer), 11u);
    EXPECT_STREQ(buffer, "hello world");
    _lclose(h);
}

TEST_F(FilesTest, LWrite_ZeroBytes_SetsTheEndAtThePosition) {
    HFILE h = _lcreat(win("cut.bin").c_str(), 0);
    ASSERT_NE(h, HFILE_ERROR);
    _lwrite(h, "0123456789", 10);
    _llseek(h, 4, FILE_BEGIN);
    EXPECT_EQ(_lwrite(h, "", 0), 0u);
    EXPECT_EQ(FileSize64(h), 4);
    _lclose(h);
    EXPECT_EQ(dir_.read("cut.bin"), "0123");
}

TEST_F(FilesTest, LCalls_AccessModeIsEnforced) {
    makeFile("modes.txt", "abc");
    HFILE reader = _lopen(win("modes.txt").c_str(), OF_READ);
    ASSERT_NE(reader, HFILE_ERROR);
    SetLastError(0);
    EXPECT_EQ(_lwrite(reader, "x", 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    _lclose(reader);

    HFILE writer = _lopen(win("modes.txt").c_str(), OF_WRITE);
    ASSERT_NE(writer, HFILE_ERROR);
    char c;
    EXPECT_EQ(_lread(writer, &c, 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lwrite(writer, "X", 1), 1u);
    _lclose(writer);
    EXPECT_EQ(dir_.read("modes.txt"), "Xbc");
}

TEST_F(FilesTest, LOpen_MissingFileOrFolderOrAFolder_Fails) {
    fs::create_directories(lin("folder"));
    struct Case {
        const char* path;
        DWORD error;
    } cases[] = {
        {"missing.txt", ERROR_FILE_NOT_FOUND},
        {"nofolder\\missing.txt", ERROR_PATH_NOT_FOUND},
        {"folder", ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(_lopen(win(c.path).c_str(), OF_READ), HFILE_ERROR) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
}

TEST_F(FilesTest, BadOrClosedHFile_IsRefused) {
    HFILE closed = _lcreat(win("x.bin").c_str(), 0);
    ASSERT_NE(closed, HFILE_ERROR);
    ASSERT_EQ(_lclose(closed), 0);
    char buffer[4];
    for (HFILE h : {closed, 0, -1, 1, 4, 32000, 123456}) {
        SetLastError(0);
        EXPECT_EQ(_lread(h, buffer, 4), static_cast<UINT>(HFILE_ERROR)) << h;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << h;
        EXPECT_EQ(_lwrite(h, "abcd", 4), static_cast<UINT>(HFILE_ERROR)) << h;
        EXPECT_EQ(_llseek(h, 0, FILE_BEGIN), -1) << h;
        EXPECT_EQ(FileSeek64(h, 0, FILE_BEGIN), -1) << h;
        EXPECT_EQ(FileSize64(h), -1) << h;
        EXPECT_FALSE(FlushFile(h)) << h;
        EXPECT_EQ(_lclose(h), HFILE_ERROR) << h;
    }
}

TEST_F(FilesTest, ClosedNumber_IsNotReissuedAtOnce) {
    HFILE first = _lcreat(win("a.bin").c_str(), 0);
    ASSERT_EQ(_lclose(first), 0);
    HFILE second = _lcreat(win("b.bin").c_str(), 0);
    ASSERT_NE(second, HFILE_ERROR);
    EXPECT_NE(second, first);
    EXPECT_EQ(_lclose(first), HFILE_ERROR);  // a double close does not reach the new file
    EXPECT_EQ(_lwrite(second, "ok", 2), 2u);
    _lclose(second);
}

TEST_F(FilesTest, Seek_BeforeTheStart_IsRefusedAndKeepsThePosition) {
    HFILE h = _lcreat(win("s.bin").c_str(), 0);
    _lwrite(h, "abcdef", 6);
    _llseek(h, 3, FILE_BEGIN);
    EXPECT_EQ(_llseek(h, -10, FILE_CURRENT), -1);
    EXPECT_EQ(FileSeek64(h, 0, 7), -1);  // unknown origin
    EXPECT_EQ(_llseek(h, 0, FILE_CURRENT), 3);
    _lclose(h);
}

// ---- OpenFile -----------------------------------------------------------------------------------

TEST_F(FilesTest, OpenFile_Create_FillsTheReopenRecord) {
    OFSTRUCT of;
    HFILE h = OpenFile(win("Made.dat").c_str(), &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
    EXPECT_EQ(of.nErrCode, 0);
    std::string expected = lin("Made.dat");
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_STREQ(of.szPathName, expected.c_str());
    EXPECT_EQ(_lwrite(h, "data", 4), 4u);
    _lclose(h);

    // The record reopens the same file, whatever name is passed.
    h = OpenFile("ignored", &of, OF_REOPEN | OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    char buffer[8] = {};
    EXPECT_EQ(_lread(h, buffer, 8), 4u);
    EXPECT_STREQ(buffer, "data");
    _lclose(h);
}

TEST_F(FilesTest, OpenFile_RelativePath_RecordsTheFullPath) {
    makeFile("Rel.txt", "x");
    ASSERT_TRUE(SetCurrentDirectoryA(dir_.path().c_str()));
    OFSTRUCT of;
    HFILE h = OpenFile("rel.txt", &of, OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    _lclose(h);
    EXPECT_EQ(MapWindowsPath(of.szPathName), lin("Rel.txt"));
    EXPECT_EQ(of.szPathName[0], '\\');
}

TEST_F(FilesTest, OpenFile_Styles) {
    makeFile("here.txt", "content");
    struct Case {
        const char* path;
        UINT style;
        bool succeeds;
        WORD errCode;
    } cases[] = {
        {"here.txt", OF_EXIST, true, 0},
        {"gone.txt", OF_EXIST, false, ERROR_FILE_NOT_FOUND},
        {"nofolder\\gone.txt", OF_EXIST, false, ERROR_PATH_NOT_FOUND},
        {"gone.txt", OF_READ, false, ERROR_FILE_NOT_FOUND},
        {"here.txt", OF_READWRITE, true, 0},
        {"nofolder\\new.txt", OF_CREATE, false, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        OFSTRUCT of;
        HFILE h = OpenFile(win(c.path).c_str(), &of, c.style);
        EXPECT_EQ(h != HFILE_ERROR, c.succeeds) << c.path << " " << c.style;
        EXPECT_EQ(of.nErrCode, c.errCode) << c.path << " " << c.style;
        if (h != HFILE_ERROR && !(c.style & OF_EXIST)) _lclose(h);
    }
    EXPECT_EQ(dir_.read("here.txt"), "content");
}

TEST_F(FilesTest, OpenFile_Exist_LeavesNothingOpen) {
    makeFile("here.txt", "content");
    OFSTRUCT of;
    HFILE h = OpenFile(win("here.txt").c_str(), &of, OF_EXIST);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lclose(h), HFILE_ERROR);
}

TEST_F(FilesTest, OpenFile_Parse_OnlyFillsTheRecord) {
    OFSTRUCT of;
    EXPECT_EQ(OpenFile(win("Parsed.txt").c_str(), &of, OF_PARSE | OF_CREATE), 0);
    EXPECT_EQ(MapWindowsPath(of.szPathName), lin("Parsed.txt"));
    EXPECT_FALSE(fs::exists(lin("Parsed.txt")));
}

TEST_F(FilesTest, OpenFile_Delete_RemovesTheFileOnce) {
    makeFile("Doomed.txt", "x");
    OFSTRUCT of;
    EXPECT_NE(OpenFile(win("doomed.TXT").c_str(), &of, OF_DELETE), HFILE_ERROR);
    EXPECT_FALSE(fs::exists(lin("Doomed.txt")));
    EXPECT_EQ(OpenFile(win("doomed.TXT").c_str(), &of, OF_DELETE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, OpenFile_CreateEmptiesAnExistingFile) {
    makeFile("full.txt", "old content");
    OFSTRUCT of;
    HFILE h = OpenFile(win("FULL.txt").c_str(), &of, OF_CREATE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(FileSize64(h), 0);
    _lclose(h);
    EXPECT_EQ(listing(), std::vector<std::string>{"full.txt"});
}

// A path longer than the record holds is not recorded (a cut path could name another file), so a
// reopen from that record fails instead of opening something else.
TEST_F(FilesTest, OpenFile_PathTooLongForTheRecord_OpensButIsNotRecorded) {
    std::string name(OFS_MAXPATHNAME, 'n');
    makeFile(name, "long");
    OFSTRUCT of;
    HFILE h = OpenFile(win(name).c_str(), &of, OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    _lclose(h);
    EXPECT_STREQ(of.szPathName, "");
    EXPECT_EQ(OpenFile(nullptr, &of, OF_REOPEN | OF_READ), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, OpenFile_WithoutRecord_Fails) {
    makeFile("here.txt", "x");
    EXPECT_EQ(OpenFile(win("here.txt").c_str(), nullptr, OF_READ), HFILE_ERROR);
}

// ---- move, copy, delete ----------------------------------------------------------------------------

TEST_F(FilesTest, MoveFile_FailsWhenTheTargetExists) {
    makeFile("from.txt", "from");
    makeFile("to.txt", "to");
    SetLastError(0);
    EXPECT_FALSE(MoveFileA(win("from.txt").c_str(), win("TO.TXT").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(dir_.read("from.txt"), "from");
    EXPECT_EQ(dir_.read("to.txt"), "to");
}

TEST_F(FilesTest, MoveFile_MovesToANewNameAndFolder) {
    makeFile("from.txt", "from");
    fs::create_directories(lin("Dest"));
    EXPECT_TRUE(MoveFileA(win("FROM.txt").c_str(), win("dest\\Moved.txt").c_str()));
    EXPECT_EQ(listing(), std::vector<std::string>{"Dest"});
    EXPECT_EQ(dir_.read("Dest/Moved.txt"), "from");
}

TEST_F(FilesTest, MoveFile_ToAnotherCaseOfItsName_RenamesIt) {
    makeFile("name.txt", "x");
    EXPECT_TRUE(MoveFileA(win("name.txt").c_str(), win("NAME.TXT").c_str()));
    EXPECT_EQ(listing(), std::vector<std::string>{"NAME.TXT"});
}

TEST_F(FilesTest, MoveFile_MissingSource_Fails) {
    SetLastError(0);
    EXPECT_FALSE(MoveFileA(win("none.txt").c_str(), win("to.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// A move between file systems copies the file and removes the source, as Windows moves between
// volumes; /dev/shm stands in for another volume when it is one.
TEST_F(FilesTest, MoveFile_ToAnotherFileSystem_CopiesAndRemovesTheSource) {
    struct stat shm{}, work{};
    if (stat("/dev/shm", &shm) != 0 || stat(dir_.path().c_str(), &work) != 0 || shm.st_dev == work.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    char pattern[] = "/dev/shm/procyra-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string other = pattern;
    dir_.write("taken.txt", "taken");
    {
        std::FILE* f = std::fopen((other + "/Far.txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("far away", f);
        std::fclose(f);
    }
    EXPECT_FALSE(MoveFileA((other + "\\far.txt").c_str(), win("TAKEN.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileA((other + "\\far.txt").c_str(), win("Near.txt").c_str()));
    EXPECT_FALSE(fs::exists(other + "/Far.txt"));
    EXPECT_EQ(dir_.read("Near.txt"), "far away");
    EXPECT_EQ(listing(), (std::vector<std::string>{"Near.txt", "taken.txt"}));

    ASSERT_TRUE(MoveFileExA(win("near.txt").c_str(), (other + "\\Back.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(fs::exists(lin("Near.txt")));
    EXPECT_TRUE(fs::exists(other + "/Back.txt"));
    fs::remove_all(other);
}

TEST_F(FilesTest, MoveFileEx_ReplaceExisting_ReplacesTheTarget) {
    makeFile("from.txt", "new");
    makeFile("to.txt", "old");
    EXPECT_TRUE(MoveFileExA(win("from.txt").c_str(), win("TO.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(listing(), std::vector<std::string>{"to.txt"});
    EXPECT_EQ(dir_.read("to.txt"), "new");

    makeFile("again.txt", "x");
    EXPECT_FALSE(MoveFileExA(win("again.txt").c_str(), win("to.txt").c_str(), 0));  // without the flag
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST_F(FilesTest, MoveFileEx_ReadOnlyTarget_IsRefused) {
    makeFile("from.txt", "new");
    makeFile("to.txt", "old");
    ASSERT_TRUE(SetFileAttributesA(win("to.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(MoveFileExA(win("from.txt").c_str(), win("to.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(dir_.read("to.txt"), "old");
    EXPECT_EQ(dir_.read("from.txt"), "new");
}

TEST_F(FilesTest, CopyFile_HonoursFailIfExists) {
    makeFile("src.txt", "source");
    makeFile("dst.txt", "target");
    SetLastError(0);
    EXPECT_FALSE(CopyFileA(win("src.txt").c_str(), win("DST.TXT").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(dir_.read("dst.txt"), "target");

    EXPECT_TRUE(CopyFileA(win("src.txt").c_str(), win("DST.TXT").c_str(), FALSE));
    EXPECT_EQ(dir_.read("dst.txt"), "source");
    EXPECT_EQ(dir_.read("src.txt"), "source");
    EXPECT_EQ(listing(), (std::vector<std::string>{"dst.txt", "src.txt"}));  // no temporary file left
}

TEST_F(FilesTest, CopyFile_NewTarget_KeepsTheReadOnlyAttribute) {
    makeFile("src.txt", "source");
    ASSERT_TRUE(SetFileAttributesA(win("src.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(CopyFileA(win("src.txt").c_str(), win("Copy.txt").c_str(), TRUE));
    EXPECT_EQ(dir_.read("Copy.txt"), "source");
    EXPECT_TRUE(GetFileAttributesA(win("Copy.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
}

TEST_F(FilesTest, CopyFile_RefusedCases_LeaveFilesAlone) {
    makeFile("src.txt", "source");
    makeFile("locked.txt", "locked");
    ASSERT_TRUE(SetFileAttributesA(win("locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    struct Case {
        const char* from;
        const char* to;
        DWORD error;
    } cases[] = {
        {"missing.txt", "x.txt", ERROR_FILE_NOT_FOUND},
        {"src.txt", "locked.txt", ERROR_ACCESS_DENIED},
        {"src.txt", "nofolder\\x.txt", ERROR_PATH_NOT_FOUND},
        {"src.txt", "SRC.TXT", 32},  // onto itself: ERROR_SHARING_VIOLATION
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(CopyFileA(win(c.from).c_str(), win(c.to).c_str(), FALSE)) << c.to;
        EXPECT_EQ(GetLastError(), c.error) << c.to;
    }
    EXPECT_EQ(dir_.read("src.txt"), "source");
    EXPECT_EQ(dir_.read("locked.txt"), "locked");
    EXPECT_EQ(listing(), (std::vector<std::string>{"locked.txt", "src.txt"}));
}

TEST_F(FilesTest, DeleteFile_RemovesFiles_RefusesReadOnlyFilesAndFolders) {
    makeFile("plain.txt", "x");
    makeFile("locked.txt", "x");
    fs::create_directories(lin("folder"));
    SetFileAttributesA(win("locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(DeleteFileA(win("PLAIN.TXT").c_str()));
    EXPECT_FALSE(DeleteFileA(win("locked.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileA(win("folder").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileA(win("plain.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(listing(), (std::vector<std::string>{"folder", "locked.txt"}));
}

// ---- folders --------------------------------------------------------------------------------------

TEST_F(FilesTest, Directories_CreateAndRemove) {
    EXPECT_TRUE(CreateDirectoryA(win("Made").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(win("MADE").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryA(win("no\\deeper").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    makeFile("Made/inside.txt", "x");
    EXPECT_FALSE(RemoveDirectoryA(win("made").c_str()));
    EXPECT_EQ(GetLastError(), kDirNotEmpty);
    ASSERT_TRUE(DeleteFileA(win("made\\inside.txt").c_str()));
    EXPECT_TRUE(RemoveDirectoryA(win("made").c_str()));
    EXPECT_TRUE(listing().empty());
}

TEST_F(FilesTest, CurrentDirectory_RoundTripsInWindowsForm) {
    fs::create_directories(lin("Work"));
    ASSERT_TRUE(SetCurrentDirectoryA(win("work").c_str()));
    char buffer[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, buffer);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(n, std::strlen(buffer));
    EXPECT_EQ(std::strchr(buffer, '/'), nullptr);
    EXPECT_EQ(MapWindowsPath(buffer), fs::current_path().string());

    char small[4] = "abc";
    EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), n + 1);  // the size needed
    EXPECT_STREQ(small, "abc");

    EXPECT_FALSE(SetCurrentDirectoryA(win("nowhere").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, GetTempPath_EndsWithABackslashAndExists) {
    char buffer[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, buffer);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(buffer[n - 1], '\\');
    EXPECT_TRUE(fs::is_directory(MapWindowsPath(buffer)));
}

TEST_F(FilesTest, GetDiskFreeSpaceEx_GivesSizesOfTheVolume) {
    uint64_t freeToCaller = 0, total = 0, totalFree = 0;
    ASSERT_TRUE(GetDiskFreeSpaceExA(win("").c_str(), &freeToCaller, &total, &totalFree));
    EXPECT_GT(total, 0u);
    EXPECT_LE(totalFree, total);
    EXPECT_LE(freeToCaller, totalFree);
    EXPECT_FALSE(GetDiskFreeSpaceExA(win("nowhere\\deeper").c_str(), &freeToCaller, nullptr, nullptr));
}

// ---- attributes -------------------------------------------------------------------------------------

TEST_F(FilesTest, GetFileAttributes_Kinds) {
    makeFile("file.txt", "x");
    makeFile(".hidden", "x");
    fs::create_directories(lin("Folder"));
    struct Case {
        const char* path;
        DWORD attributes;
        DWORD error;
    } cases[] = {
        {"FILE.TXT", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"folder", FILE_ATTRIBUTE_DIRECTORY, 0},
        {".HIDDEN", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN, 0},
        {"missing.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"missing\\file.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesA(win(c.path).c_str()), c.attributes) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
}

TEST_F(FilesTest, ReadOnlyAttribute_StopsWritesUntilCleared) {
    makeFile("doc.txt", "keep");
    ASSERT_TRUE(SetFileAttributesA(win("DOC.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA(win("doc.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(fs::status(lin("doc.txt")).permissions() &
                  (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
              fs::perms::none);

    SetLastError(0);
    EXPECT_EQ(_lopen(win("doc.txt").c_str(), OF_WRITE), HFILE_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(_lcreat(win("doc.txt").c_str(), 0), HFILE_ERROR);
    HFILE reader = _lopen(win("doc.txt").c_str(), OF_READ);
    EXPECT_NE(reader, HFILE_ERROR);
    _lclose(reader);
    EXPECT_EQ(dir_.read("doc.txt"), "keep");

    ASSERT_TRUE(SetFileAttributesA(win("doc.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA(win("doc.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE);
    HFILE writer = _lopen(win("doc.txt").c_str(), OF_WRITE);
    EXPECT_NE(writer, HFILE_ERROR);
    _lclose(writer);
}

// Writers clear READONLY at their target before replacing it; a link planted at that name leads to a
// read-only file of the user's elsewhere, whose mode neither clearing nor setting it changes.
TEST_F(FilesTest, SetFileAttributes_AtALink_LeavesTheFileItLeadsTo) {
    const std::string elsewhere = lin("elsewhere/mine.txt");
    makeFile("elsewhere/mine.txt", "the user's own");
    ASSERT_EQ(::chmod(elsewhere.c_str(), 0444), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), lin("out.xlsx").c_str()), 0);
    for (const DWORD attributes : {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_READONLY}) {
        SCOPED_TRACE(attributes);
        EXPECT_TRUE(SetFileAttributesA(win("out.xlsx").c_str(), attributes));
        struct stat info {};
        ASSERT_EQ(::stat(elsewhere.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0444u);
    }
    ASSERT_EQ(::chmod(elsewhere.c_str(), 0644), 0);
    ASSERT_EQ(::symlink(lin("gone.txt").c_str(), lin("dangling.xlsx").c_str()), 0);
    EXPECT_FALSE(SetFileAttributesA(win("dangling.xlsx").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, LCreat_ReadOnlyAttribute_CreatesAReadOnlyFileOpenForWriting) {
    HFILE h = _lcreat(win("ro.txt").c_str(), static_cast<int>(FILE_ATTRIBUTE_READONLY));
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "abc", 3), 3u);
    _lclose(h);
    EXPECT_TRUE(GetFileAttributesA(win("ro.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(dir_.read("ro.txt"), "abc");
}

// A name worked out from a received file may hold a link planted to a file of the user elsewhere,
// or to a name where none is yet: every call that makes a file refuses the link (681,
// ERROR_STOPPED_ON_SYMLINK) and writes nothing through it; a pipe at the name is refused at once
// instead of being waited on.
TEST_F(FilesTest, CreatingCalls_RefuseALinkAtTheName_AndWriteNothingThroughIt) {
    struct Creator {
        const char* name;
        bool (*make)(const std::string& path);
    };
    const Creator creators[] = {
        {"_lcreat", [](const std::string& p) {
             const HFILE h = _lcreat(p.c_str(), 0);
             if (h != HFILE_ERROR) _lclose(h);
             return h != HFILE_ERROR;
         }},
        {"OpenFile OF_CREATE", [](const std::string& p) {
             OFSTRUCT record;
             const HFILE h = OpenFile(p.c_str(), &record, OF_CREATE | OF_READWRITE);
             if (h != HFILE_ERROR) _lclose(h);
             return h != HFILE_ERROR;
         }},
        {"CreateFileDescriptor", [](const std::string& p) {
             const int fd = CreateFileDescriptor(p.c_str(), NewFileAccess::OwnerOnly);
             if (fd >= 0) close(fd);
             return fd >= 0;
         }},
    };
    TempFolder elsewhere;
    for (const Creator& c : creators) {
        SCOPED_TRACE(c.name);
        elsewhere.write("mine.txt", "nineteen bytes here");
        ASSERT_EQ(symlink(elsewhere.file("mine.txt").c_str(), lin("LAYOUT.KLY").c_str()), 0);
        ASSERT_EQ(symlink(elsewhere.file("new.txt").c_str(), lin("CASES.KCS").c_str()), 0);
        ASSERT_EQ(mkfifo(lin("PIPE.KCT").c_str(), 0600), 0);
        SetLastError(0);
        EXPECT_FALSE(c.make(win("layout.kly")));
        EXPECT_EQ(GetLastError(), 681u);
        EXPECT_FALSE(c.make(win("CASES.KCS")));
        EXPECT_EQ(GetLastError(), 681u);
        EXPECT_FALSE(c.make(win("PIPE.KCT")));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_EQ(elsewhere.read("mine.txt"), "nineteen bytes here");
        EXPECT_FALSE(fs::exists(elsewhere.file("new.txt")));
        EXPECT_TRUE(fs::is_symlink(lin("LAYOUT.KLY")));
        // A plain file is made and emptied as before.
        makeFile("plain.dat", "old");
        EXPECT_TRUE(c.make(win("plain.dat")));
        EXPECT_EQ(dir_.read("plain.dat"), "");
        for (const char* name : {"LAYOUT.KLY", "CASES.KCS", "PIPE.KCT", "plain.dat"}) fs::remove(lin(name));
    }
    EXPECT_NE(FileNotMadeText(win("layout.kly").c_str(), 681).find("symbolic link"), std::string::npos);
}

// Under the usual creation mask a file made for its owner alone and a folder the program makes are
// its owner's alone.
TEST_F(FilesTest, OwnerOnlyFilesAndNewFolders_AreTheOwnersAloneUnderTheUsualMask) {
    const mode_t mask = umask(022);
    const int fd = CreateFileDescriptor(win("secret.kvl").c_str(), NewFileAccess::OwnerOnly);
    const BOOL made = CreateDirectoryA(win("Made").c_str(), nullptr);
    umask(mask);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(made);
    EXPECT_EQ(fs::status(lin("secret.kvl")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(lin("Made")).permissions(), fs::perms::owner_all);
}

TEST_F(FilesTest, SetFileAttributes_MissingFile_Fails) {
    EXPECT_FALSE(SetFileAttributesA(win("none").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// ---- FindFirstFile ----------------------------------------------------------------------------------

class FindFilesTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        for (const char* name : {"Alpha.TXT", "beta.txt", "gamma.doc", "README", "data.tar.gz", ".hidden"})
            makeFile(std::string("Dir/") + name, "12345");
        fs::create_directories(lin("Dir/Sub"));
    }

    // Every name the search gives, in order; the error when it finds nothing.
    std::vector<std::string> find(const std::string& pattern, DWORD* error = nullptr) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        SetLastError(0);
        HANDLE h = FindFirstFileA(pattern.c_str(), &data);
        if (h == INVALID_HANDLE_VALUE) {
            if (error) *error = GetLastError();
            return names;
        }
        do names.push_back(data.cFileName);
        while (FindNextFileA(h, &data));
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(h));
        return names;
    }
};

TEST_F(FindFilesTest, Patterns) {
    using Names = std::vector<std::string>;
    const Names all = {".", "..", ".hidden", "Alpha.TXT", "beta.txt", "data.tar.gz", "gamma.doc", "README", "Sub"};
    struct Case {
        const char* pattern;
        Names names;
    } cases[] = {
        {"*.*", all},
        {"*", all},
        {"*.txt", {"Alpha.TXT", "beta.txt"}},
        {"*.TXT", {"Alpha.TXT", "beta.txt"}},
        {"?ETA.*", {"beta.txt"}},
        {"readme", {"README"}},
        {"readme.*", {"README"}},  // "NAME.*" takes the name without an extension too
        {"*.", {"README", "Sub"}},  // names without an extension
        {"*.gz", {"data.tar.gz"}},
        {"*a*.t*", {"Alpha.TXT", "beta.txt", "data.tar.gz"}},
        {"g*c", {"gamma.doc"}},
        {"S?B", {"Sub"}},
        {"?", {"."}},
        {"alpha.txt?", {}},
        {"*.doc*", {"gamma.doc"}},
    };
    for (const Case& c : cases) {
        DWORD error = 0;
        EXPECT_EQ(find(win("dir\\") + c.pattern, &error), c.names) << c.pattern;
        if (c.names.empty()) {
            EXPECT_EQ(error, ERROR_FILE_NOT_FOUND) << c.pattern;
        }
    }
}

TEST_F(FindFilesTest, FolderPartIsMapped_AndAMissingFolderIsReported) {
    makeFile("Dir/Sub/Inner.dat", "x");
    EXPECT_EQ(find(win("DIR\\SUB\\*.dat")), std::vector<std::string>{"Inner.dat"});
    DWORD error = 0;
    EXPECT_TRUE(find(win("nowhere\\*.*"), &error).empty());
    EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);

    ASSERT_TRUE(SetCurrentDirectoryA(win("dir\\sub").c_str()));
    EXPECT_EQ(find("*.DAT"), std::vector<std::string>{"Inner.dat"});
}

TEST_F(FindFilesTest, FillsSizesTimesAndAttributes) {
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(win("dir\\gamma.doc").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "gamma.doc");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    // Written just now: a FILETIME after the year 2000 (0x01BF53EB256D4000).
    uint64_t written =
        (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    EXPECT_GT(written, 0x01BF53EB256D4000ull);
    EXPECT_NE(data.ftCreationTime.dwHighDateTime, 0u);
    EXPECT_TRUE(FindClose(h));

    h = FindFirstFileA(win("dir\\sub").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_STREQ(data.cFileName, "Sub");
    FindClose(h);
}

TEST_F(FindFilesTest, ClosedOrBadHandles_AreRefused) {
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(win("dir\\*.txt").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(FindClose(h));
    for (HANDLE bad : {h, HANDLE(0), INVALID_HANDLE_VALUE, HANDLE(12345)}) {
        SetLastError(0);
        EXPECT_FALSE(FindNextFileA(bad, &data));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(FindClose(bad));
    }
}

// ---- atomic writes ----------------------------------------------------------------------------------

TEST_F(FilesTest, WriteFileAtomically_WritesOrReplaces_KeepingPermissions) {
    ASSERT_TRUE(WriteFileAtomically(win("New.dat").c_str(), "first", 5));
    EXPECT_EQ(dir_.read("New.dat"), "first");
    fs::permissions(lin("New.dat"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomically(win("NEW.DAT").c_str(), "second", 6));
    EXPECT_EQ(dir_.read("New.dat"), "second");
    EXPECT_EQ(fs::status(lin("New.dat")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(listing(), std::vector<std::string>{"New.dat"});
    ASSERT_TRUE(WriteFileAtomically(win("New.dat").c_str(), nullptr, 0));
    EXPECT_EQ(dir_.read("New.dat"), "");
}

// A file written for its owner alone (one that holds passwords) is readable by no one else, whatever
// the creation mask lets through and whatever mode a file it replaces had (0644, 0755); one written
// shared follows the mask when new and keeps the mode of the file it replaces.
TEST_F(FilesTest, WriteFileAtomically_OwnerOnly_IsTheOwnersAloneAlsoOverAnotherMode) {
    const mode_t mask = umask(022);
    ASSERT_TRUE(WriteFileAtomically(win("private.dat").c_str(), "p", 1, NewFileAccess::OwnerOnly));
    ASSERT_TRUE(WriteFileAtomically(win("shared.dat").c_str(), "s", 1, NewFileAccess::Shared));
    struct Replaced {
        const char* name;
        mode_t old;
        NewFileAccess access;
        mode_t mode;
    };
    const Replaced cases[] = {{"read.dat", 0644, NewFileAccess::OwnerOnly, 0600},
                              {"run.dat", 0755, NewFileAccess::OwnerOnly, 0600},
                              {"kept.dat", 0644, NewFileAccess::Shared, 0644},
                              {"kept2.dat", 0640, NewFileAccess::Shared, 0640}};
    for (const Replaced& c : cases) {
        makeFile(c.name, "old");
        ASSERT_EQ(chmod(lin(c.name).c_str(), c.old), 0);
        ASSERT_TRUE(WriteFileAtomically(win(c.name).c_str(), "new", 3, c.access));
    }
    umask(mask);
    EXPECT_EQ(fs::status(lin("private.dat")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(lin("shared.dat")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    for (const Replaced& c : cases) {
        struct stat info {};
        ASSERT_EQ(stat(lin(c.name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.name;
        EXPECT_EQ(dir_.read(c.name), "new");
    }
}

TEST_F(FilesTest, WriteFileAtomically_RefusedTargets_KeepTheOldFile) {
    makeFile("locked.dat", "old");
    SetFileAttributesA(win("locked.dat").c_str(), FILE_ATTRIBUTE_READONLY);
    fs::create_directories(lin("folder"));
    struct Case {
        const char* path;
        DWORD error;
    } cases[] = {
        {"locked.dat", ERROR_ACCESS_DENIED},
        {"folder", ERROR_ACCESS_DENIED},
        {"nowhere\\x.dat", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(WriteFileAtomically(win(c.path).c_str(), "new", 3)) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    EXPECT_EQ(dir_.read("locked.dat"), "old");
    EXPECT_EQ(listing(), (std::vector<std::string>{"folder", "locked.dat"}));
}

TEST_F(FilesTest, WriteFileAtomically_ReadOnlyFolder_KeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; the size-limit test covers this";
    makeFile("Locked/file.dat", "old");
    fs::permissions(lin("Locked"), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(WriteFileAtomically(win("locked\\file.dat").c_str(), "new", 3));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    fs::permissions(lin("Locked"), fs::perms::owner_all);
    EXPECT_EQ(dir_.read("Locked/file.dat"), "old");
    EXPECT_EQ(listing("Locked"), std::vector<std::string>{"file.dat"});
}

// The write fails half-way (the file-size limit stands in for a full disk): the old file stays
// whole and no temporary file is left behind.
TEST_F(FilesTest, WriteFileAtomically_FailingHalfWay_KeepsTheOldFile) {
    makeFile("big.dat", "old content");
    std::string data(4096, 'n');
    BOOL ok = TRUE;
    DWORD error = 0;
    {
        FileSizeLimit full(100);
        ASSERT_TRUE(full.active());
        SetLastError(0);
        ok = WriteFileAtomically(win("big.dat").c_str(), data.data(), data.size());
        error = GetLastError();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, 112u);  // ERROR_DISK_FULL
    EXPECT_EQ(dir_.read("big.dat"), "old content");
    EXPECT_EQ(listing(), std::vector<std::string>{"big.dat"});
}

// ---- replacing files -----------------------------------------------------------------------------

// The pieces go to a hidden temporary file; the target keeps its old content and permissions until
// the commit puts the new file in its place.
TEST_F(FilesTest, ReplacingFile_Commit_PlacesTheNewFileWhole) {
    makeFile("out.txt", "old content");
    fs::permissions(lin("out.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    HFILE f = CreateReplacingFile(win("OUT.TXT").c_str());
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, "new ", 4), 4u);
    EXPECT_EQ(_lwrite(f, "text", 4), 4u);
    EXPECT_EQ(dir_.read("out.txt"), "old content");
    EXPECT_EQ(listing().size(), 2u) << "the temporary file lies beside the target";
    ASSERT_TRUE(CommitReplacingFile(f));
    EXPECT_EQ(dir_.read("out.txt"), "new text");
    EXPECT_EQ(fs::status(lin("out.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(listing(), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(_lclose(f), HFILE_ERROR) << "a commit closes the handle";

    // A new target is made by the commit.
    f = CreateReplacingFile(win("fresh.txt").c_str());
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_FALSE(fs::exists(lin("fresh.txt")));
    ASSERT_TRUE(CommitReplacingFile(f));
    EXPECT_EQ(dir_.read("fresh.txt"), "");
}

TEST_F(FilesTest, ReplacingFile_ClosedWithoutCommitOrRefused_LeavesTheOldFile) {
    makeFile("out.txt", "old");
    HFILE f = CreateReplacingFile(win("out.txt").c_str());
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, "new", 3), 3u);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(dir_.read("out.txt"), "old");
    EXPECT_EQ(listing(), std::vector<std::string>{"out.txt"});

    // Only a replacing file commits.
    HFILE plain = _lcreat(win("plain.txt").c_str(), 0);
    ASSERT_NE(plain, HFILE_ERROR);
    EXPECT_FALSE(CommitReplacingFile(plain));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(_lclose(plain), 0) << "a refused commit leaves the handle open";

    makeFile("locked.txt", "old");
    SetFileAttributesA(win("locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    fs::create_directories(lin("folder"));
    struct Case {
        const char* path;
        DWORD error;
    } cases[] = {
        {"locked.txt", ERROR_ACCESS_DENIED},
        {"folder", ERROR_ACCESS_DENIED},
        {"nowhere\\x.txt", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(CreateReplacingFile(win(c.path).c_str()), HFILE_ERROR) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"folder", "locked.txt", "out.txt", "plain.txt"}));
}

// ---- batched atomic writes ------------------------------------------------------------------------

// Until the commit each target keeps its old content and only hidden temporary files are added; the
// commit places every file in the order written (a target written twice ends with the later content).
TEST_F(FilesTest, FileBatch_Commit_PlacesEveryFileAtOnce) {
    makeFile("a.dat", "old a");
    makeFile("b.dat", "old b");
    ASSERT_TRUE(BeginFileBatch());
    ASSERT_TRUE(WriteFileAtomically(win("A.DAT").c_str(), "first a", 7));
    ASSERT_TRUE(WriteFileAtomically(win("b.dat").c_str(), "new b", 5));
    ASSERT_TRUE(WriteFileAtomically(win("c.dat").c_str(), "new c", 5));
    ASSERT_TRUE(WriteFileAtomically(win("a.dat").c_str(), "new a", 5));
    EXPECT_EQ(dir_.read("a.dat"), "old a");
    EXPECT_EQ(dir_.read("b.dat"), "old b");
    EXPECT_FALSE(fs::exists(lin("c.dat")));
    // The new contents wait in one hidden folder, so the target folder gains one name, not four.
    std::vector<std::string> names = listing();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0][0], '.');
    EXPECT_EQ(names[0].substr(names[0].size() - 4), ".tmp");
    EXPECT_TRUE(fs::is_directory(lin(names[0])));
    EXPECT_EQ(listing(names[0]).size(), 4u);

    std::vector<std::string> placed = {"stale"};
    ASSERT_TRUE(CommitFileBatch(&placed));
    EXPECT_EQ(placed, (std::vector<std::string>{lin("a.dat"), lin("b.dat"), lin("c.dat"), lin("a.dat")}));
    EXPECT_EQ(dir_.read("a.dat"), "new a");
    EXPECT_EQ(dir_.read("b.dat"), "new b");
    EXPECT_EQ(dir_.read("c.dat"), "new c");
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.dat", "b.dat", "c.dat"}));

    // The batch is closed: writes are immediate again and a second commit is refused.
    ASSERT_TRUE(WriteFileAtomically(win("a.dat").c_str(), "later", 5));
    EXPECT_EQ(dir_.read("a.dat"), "later");
    SetLastError(0);
    EXPECT_FALSE(CommitFileBatch());
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A save whose process was ended leaves its hidden temporary file or staging folder behind; the next
// save into that folder removes them, and leaves alone those of a process still running and names
// that only look alike.
TEST_F(FilesTest, LeftTemporaries_OfEndedProcesses_RemovedByTheNextSave) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string ended = std::to_string(child), running = std::to_string(getppid());
    struct Case {
        std::string name;
        bool folder, removed;
    };
    const Case cases[] = {
        {".org.dat." + ended + "-ab12cd34.tmp", false, true},
        {".save." + ended + "-zz99yy88.tmp", true, true},
        {".org.dat." + running + "-ab12cd34.tmp", false, false},
        {"org.dat." + ended + "-ab12cd34.tmp", false, false},
        {".org.dat." + ended + "-ab12.tmp", false, false},
        {".notes.txt", false, false},
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "single write" : "batch");
        const std::string folder = round == 0 ? "one" : "two";
        for (const Case& c : cases) makeFile(folder + "/" + c.name + (c.folder ? "/part.dat" : ""), "left");
        if (round == 1) { ASSERT_TRUE(BeginFileBatch()); }
        ASSERT_TRUE(WriteFileAtomically(win(folder + "/org.dat").c_str(), "saved", 5));
        if (round == 1) { ASSERT_TRUE(CommitFileBatch()); }
        for (const Case& c : cases) EXPECT_EQ(fs::exists(lin(folder + "/" + c.name)), !c.removed) << c.name;
        EXPECT_EQ(dir_.read(folder + "/org.dat"), "saved");
    }
}

// An abandoned batch (explicitly, or a scope left without commit) leaves every target as it was.
TEST_F(FilesTest, FileBatch_Abandoned_LeavesEveryTargetAsItWas) {
    for (bool byScope : {false, true}) {
        makeFile("a.dat", "old a");
        fs::remove(lin("n.dat"));
        {
            FileBatchScope batch;
            ASSERT_TRUE(WriteFileAtomically(win("a.dat").c_str(), "new a", 5));
            ASSERT_TRUE(WriteFileAtomically(win("n.dat").c_str(), "new n", 5));
            if (!byScope) batch.abandon();
        }
        EXPECT_EQ(dir_.read("a.dat"), "old a") << byScope;
        EXPECT_EQ(listing(), std::vector<std::string>{"a.dat"}) << byScope;
    }
    // A refused write in a batch adds nothing to it.
    makeFile("locked.dat", "old");
    SetFileAttributesA(win("locked.dat").c_str(), FILE_ATTRIBUTE_READONLY);
    FileBatchScope batch;
    EXPECT_FALSE(WriteFileAtomically(win("locked.dat").c_str(), "new", 3));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    std::vector<std::string> placed;
    EXPECT_TRUE(batch.commit(&placed));
    EXPECT_TRUE(placed.empty());
    EXPECT_EQ(dir_.read("locked.dat"), "old");
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.dat", "locked.dat"}));
}

// The second of three targets has become a folder when the batch commits: the first file is in place,
// the second and third keep what they were, and no temporary file stays.
TEST_F(FilesTest, FileBatch_CommitFailingHalfWay_StopsAndLeavesNoTemporaryFile) {
    makeFile("a.dat", "old a");
    makeFile("b.dat", "old b");
    makeFile("c.dat", "old c");
    ASSERT_TRUE(BeginFileBatch());
    for (const char* name : {"a.dat", "b.dat", "c.dat"}) ASSERT_TRUE(WriteFileAtomically(win(name).c_str(), "new", 3));
    fs::remove(lin("b.dat"));
    makeFile("b.dat/inside", "kept");

    std::vector<std::string> placed;
    SetLastError(0);
    EXPECT_FALSE(CommitFileBatch(&placed));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(placed, std::vector<std::string>{lin("a.dat")});
    EXPECT_EQ(dir_.read("a.dat"), "new");
    EXPECT_EQ(dir_.read("b.dat/inside"), "kept");
    EXPECT_EQ(dir_.read("c.dat"), "old c");
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.dat", "b.dat", "c.dat"}));
}

// A scope opened inside a batch joins it: only the outer commit places the files.
TEST_F(FilesTest, FileBatch_InnerScope_JoinsTheOpenBatch) {
    FileBatchScope outer;
    EXPECT_FALSE(BeginFileBatch());
    {
        FileBatchScope inner;
        ASSERT_TRUE(WriteFileAtomically(win("x.dat").c_str(), "x", 1));
        std::vector<std::string> placed = {"stale"};
        EXPECT_TRUE(inner.commit(&placed));
        EXPECT_TRUE(placed.empty());
    }
    EXPECT_FALSE(fs::exists(lin("x.dat")));
    ASSERT_TRUE(outer.commit());
    EXPECT_EQ(dir_.read("x.dat"), "x");
}

// ---- program and settings folders --------------------------------------------------------------------

TEST_F(FilesTest, GetModuleFileName_GivesTheProgramInWindowsForm) {
    char buffer[1024];
    DWORD n = GetModuleFileNameA(0, buffer, sizeof buffer);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(n, std::strlen(buffer));
    std::string mapped = MapWindowsPath(buffer);
    EXPECT_TRUE(fs::is_regular_file(mapped));
    EXPECT_EQ(mapped.substr(0, ProgramFolder().size()), ProgramFolder());
    EXPECT_EQ(ProgramFolder().back(), '/');
    // The folder is the text up to the last backslash, as callers cut it.
    std::string folder(buffer, std::strrchr(buffer, '\\') + 1);
    EXPECT_EQ(MapWindowsPath(folder), ProgramFolder());

    char small[5];
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(0, small, sizeof small), sizeof small);
    EXPECT_EQ(std::strlen(small), sizeof small - 1);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST_F(FilesTest, SettingsFolder_FollowsXdgConfigHome_AndTheOverride) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string savedValue = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", lin("config").c_str(), 1);

    EXPECT_EQ(SettingsFolder(), settings_.path());  // the fixture's override
    SetSettingsFolder("");
    EXPECT_EQ(SettingsFolder(), lin("config/procyra"));
    EXPECT_TRUE(fs::is_directory(lin("config/procyra")));  // created on demand

    SetSettingsFolder(lin("other/"));
    EXPECT_EQ(SettingsFolder(), lin("other"));
    PlatformResetForTests();
    EXPECT_EQ(SettingsFolder(), lin("config/procyra"));

    if (saved) {
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
