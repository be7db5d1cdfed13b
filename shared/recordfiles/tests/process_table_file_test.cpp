// Process files of an import: the copies of the process tables, the file written as a container of
// all of them, new names by kind with gaps filled again, and a file that cannot be created.
#include "shared/recordfiles/process_table_file.h"

#include "shared/recordfiles/tests/sysfiles_fixture.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/presenter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

namespace {

class ProcessTableFileTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        folder_.write("sysfiles.dat", BuildFixtureSysFiles({{"1", 416, 1, 'c'}, {"15", 667, 2, 'p'}, {"13", 421, 1, 'p'},
                                                            {"17", 137, 3, 'd'}, {"2", 85, 1, 'c'}},
                                                           {}));
        std::filesystem::create_directory(folder_.file("Sales"));
        TableFileOptions o;
        o.sysFilesPath = folder_.file("sysfiles.dat");
        tables_ = std::make_unique<CTableFile>(1252, o);
        tables_->SetOrganizationPath(folder_.file("Sales/Sales.org"));
    }

    std::unique_ptr<CTableFile> tables_;
    TempFolder folder_;
};

TEST_F(ProcessTableFileTest, NewNames_ByKind_FirstFreeSuffix_GapsFilledAgain) {
    struct Step {
        int kind;
        const char* name;
    } steps[] = {{2, "BPDWFaa.aaa"}, {2, "BPDWFaa.aab"}, {1, "SPDWFaa.aaa"}, {9, "PPDWFaa.aaa"},
                 {3, "DECWFaa.aaa"}, {4, "DESWFaa.aaa"}, {5, "MIRWFaa.aaa"}, {0, "PPDWFaa.aab"}, {-1, "PPDWFaa.aac"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ProcessTableFile file(*tables_);
        EXPECT_EQ(file.path(), folder_.file("Sales/"));
        std::string name;
        ASSERT_EQ(NewProcessFileName(file, s.kind, name), 0);
        EXPECT_EQ(name, s.name);
        EXPECT_EQ(file.path(), folder_.file("Sales/") + s.name);
        ASSERT_EQ(file.WriteProcessFile(), 0);
    }
    // A deleted file's name is taken by the next process of its kind.
    std::remove(folder_.file("Sales/BPDWFaa.aaa").c_str());
    ProcessTableFile again(*tables_);
    std::string name;
    ASSERT_EQ(NewProcessFileName(again, 2, name), 0);
    EXPECT_EQ(name, "BPDWFaa.aaa");
    EXPECT_TRUE(presenter_->boxes().empty());
}

// An import names its processes in one run: the names are those given one by one, past the files
// already there, each kind counted on its own.
TEST_F(ProcessTableFileTest, NewNames_InOneRun_AsOneByOne) {
    for (const char* there : {"BPDWFaa.aaa", "BPDWFaa.aab", "BPDWFaa.aad", "SPDWFaa.aab"})
        folder_.write(std::string("Sales/") + there, "");
    struct Step {
        int kind;
        const char* name;
    } steps[] = {{2, "BPDWFaa.aac"}, {2, "BPDWFaa.aae"}, {1, "SPDWFaa.aaa"}, {1, "SPDWFaa.aac"}, {2, "BPDWFaa.aaf"}, {0, "PPDWFaa.aaa"}};
    ProcessFileNameRun run;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ProcessTableFile file(*tables_);
        std::string name;
        ASSERT_EQ(NewProcessFileName(file, s.kind, name, &run), 0);
        EXPECT_EQ(name, s.name);
        EXPECT_EQ(file.path(), folder_.file("Sales/") + s.name);
        ASSERT_EQ(file.WriteProcessFile(), 0);
    }
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(ProcessTableFileTest, Suffixes_CountInBase26_LastLetterFastest_EndAtZzZzz) {
    struct Case {
        uint32_t n;
        const char* suffix;
    } cases[] = {{0, "aa.aaa"}, {1, "aa.aab"}, {25, "aa.aaz"}, {26, "aa.aba"}, {676, "aa.baa"},
                 {17576, "ab.aaa"}, {11881375, "zz.zzz"}};
    for (const Case& c : cases) EXPECT_EQ(GetNthNameSuffix(c.n).value_or("none"), c.suffix) << c.n;
    EXPECT_FALSE(GetNthNameSuffix(11881376).has_value());
}

TEST_F(ProcessTableFileTest, ProcessFile_EveryProcessTable_NeverFilledOnesZero) {
    ProcessTableFile file(*tables_);
    std::string name;
    ASSERT_EQ(NewProcessFileName(file, 2, name), 0);
    TableFileDesc* elements = file.FindTable(15);
    ASSERT_NE(elements, nullptr);
    std::vector<uint8_t> record(667, 0x5A);
    ASSERT_EQ(elements->AppendRecord(record.data()), 0);
    EXPECT_EQ(file.FindTable(1), nullptr);  // organisation tables are not copied
    ASSERT_EQ(file.WriteProcessFile(), 0);

    const std::string bytes = folder_.read("Sales/" + name);
    EXPECT_EQ(std::memcmp(bytes.data(), "V32\0", 4), 0);
    EXPECT_EQ(bytes::load_i32(bytes.data(), 4), 48);
    ASSERT_EQ(bytes::load_i32(bytes.data(), 8), 3);
    EXPECT_EQ(bytes[12], 1);
    struct Entry {
        int32_t table, size, count, capacity, offset;
    } expected[] = {{13, 421, 0, 1, 96}, {15, 667, 1, 2, 96 + 421}, {17, 137, 0, 3, 96 + 421 + 1334}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const char* e = bytes.data() + 36 + 20 * i;
        EXPECT_EQ(bytes::load_i32(e, 0), expected[i].table);
        EXPECT_EQ(bytes::load_i32(e, 4), expected[i].size);
        EXPECT_EQ(bytes::load_i32(e, 8), expected[i].count);
        EXPECT_EQ(bytes::load_i32(e, 12), expected[i].capacity);
        EXPECT_EQ(bytes::load_i32(e, 16), expected[i].offset);
    }
    EXPECT_EQ(bytes.size(), static_cast<size_t>(96 + 421 + 1334 + 411));
    EXPECT_EQ(bytes.substr(96, 421), std::string(421, '\0'));
    EXPECT_EQ(bytes.substr(517, 667), std::string(667, '\x5A'));
    EXPECT_EQ(bytes.substr(517 + 667), std::string(667 + 411, '\0'));
}

// Process files hold the users' passwords as the organisation does: under the usual creation mask a
// new one is its owner's alone.
TEST_F(ProcessTableFileTest, ProcessFile_New_IsItsOwnersAloneUnderTheUsualMask) {
    ProcessTableFile file(*tables_);
    std::string name;
    ASSERT_EQ(NewProcessFileName(file, 2, name), 0);
    const mode_t mask = umask(022);
    const int32_t written = file.WriteProcessFile();
    umask(mask);
    ASSERT_EQ(written, 0);
    EXPECT_EQ(std::filesystem::status(folder_.file("Sales/" + name)).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ProcessTableFileTest, FileNotCreated_ToldAndNothingWritten) {
    tables_->SetOrganizationPath(folder_.file("Gone/Gone.org"));
    ProcessTableFile file(*tables_);
    std::string name;
    ASSERT_EQ(NewProcessFileName(file, 1, name), 0);
    EXPECT_EQ(file.WriteProcessFile(), 1);
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Failure in File Creation");
    EXPECT_EQ(presenter_->boxes()[1].text, folder_.file("Gone/SPDWFaa.aaa"));
    EXPECT_FALSE(std::filesystem::exists(folder_.file("Gone")));
}

}  // namespace
