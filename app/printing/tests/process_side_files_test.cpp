// Report and documentation files of a process: their names, whether they exist, and their
// deletion with the result of the last one.
#include "app/printing/printing_services.h"
#include "app/printing/process_side_files.h"

#include "app/testing/organisation_fixture.h"
#include "platform/testing/platform_test.h"

#include <filesystem>

namespace {

class ProcessSideFilesTest : public PlatformTest {
protected:
    std::string org() const { return folder_.path() + "/"; }
    bool exists(const std::string& name) const { return std::filesystem::exists(folder_.file(name)); }
    TempFolder folder_;
};

struct NameCase {
    const char* processFile;
    const char* prefix;
    const char* expected;  // after the folder; empty: refused
};

TEST_F(ProcessSideFilesTest, ProcessSideFilePath_Cases) {
    const NameCase cases[] = {
        {"BPDWFaa.aab", "REP", "REPWFaa.aab"},
        {"DECWFaa.aaa", "DOC", "DOCWFaa.aaa"},
        {"ABCD", "NOT", "NOTD"},
        {"ABC", "REP", ""},
        {"..\\x.prc", "REP", ""},
        {"DIR/x.prc", "REP", ""},
        {"C:x.prc", "REP", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.processFile);
        std::string path = ProcessSideFilePath("C:\\Orgs\\", c.processFile, c.prefix);
        EXPECT_EQ(path, *c.expected ? std::string("C:\\Orgs\\") + c.expected : std::string());
    }
    EXPECT_EQ(ProcessSideFilePath("C:\\Orgs", "BPDWFaa.aab", "REP"), "C:\\Orgs\\REPWFaa.aab");
    EXPECT_EQ(TextCompanionPath("C:\\Orgs\\DOCWFaa.aab"), "C:\\Orgs\\DOCWFaa.TXT");
    EXPECT_EQ(ProcessSideFilePath(std::string(250, 'x'), "BPDWFaa.aab", "REP"), "");
    EXPECT_EQ(ProcessSideFilePath("", "BPDWFaa.aab", "REP"), "");
}

TEST_F(ProcessSideFilesTest, ProcessSideFileExists_ByKind) {
    folder_.write("REPWFaa.aab", "report");
    EXPECT_EQ(ProcessSideFileExistsIn(org(), "BPDWFaa.aab", derived_files::Reports), 1);
    EXPECT_EQ(ProcessSideFileExistsIn(org(), "BPDWFaa.aab", derived_files::Documentation), 0);
    folder_.write("DOCWFaa.aab", "doc");
    EXPECT_EQ(ProcessSideFileExistsIn(org(), "BPDWFaa.aab", derived_files::Documentation), 1);
    EXPECT_EQ(ProcessSideFileExistsIn(org(), "BPDWFaa.aab", 3), 0);
    EXPECT_EQ(ProcessSideFileExistsIn(org(), "BPDWFaa.aac", derived_files::Reports), 0);
    // A folder of that name is no file that can be read.
    std::filesystem::create_directory(folder_.file("REPWFaa.aad"));
    EXPECT_EQ(ProcessSideFileExistsIn(org(), "BPDWFaa.aad", derived_files::Reports), 0);
}

TEST_F(ProcessSideFilesTest, RemoveProcessSideFiles_Reports_DeletesOnlyTheReport) {
    folder_.write("REPWFaa.aab", "report");
    folder_.write("DOCWFaa.aab", "doc");
    EXPECT_EQ(RemoveProcessSideFilesIn(org(), "BPDWFaa.aab", derived_files::Reports), 0);
    EXPECT_FALSE(exists("REPWFaa.aab"));
    EXPECT_TRUE(exists("DOCWFaa.aab"));
    EXPECT_NE(RemoveProcessSideFilesIn(org(), "BPDWFaa.aab", derived_files::Reports), 0);
}

TEST_F(ProcessSideFilesTest, RemoveProcessSideFiles_Documentation_DeletesAllThreeAndReportsTheLast) {
    folder_.write("NOTWFaa.aab", "notes");
    folder_.write("DOCWFaa.aab", "doc");
    folder_.write("DOCWFaa.TXT", "text");
    folder_.write("REPWFaa.aab", "report");
    EXPECT_EQ(RemoveProcessSideFilesIn(org(), "BPDWFaa.aab", derived_files::Documentation), 0);
    EXPECT_FALSE(exists("NOTWFaa.aab"));
    EXPECT_FALSE(exists("DOCWFaa.aab"));
    EXPECT_FALSE(exists("DOCWFaa.TXT"));
    EXPECT_TRUE(exists("REPWFaa.aab"));
}

TEST_F(ProcessSideFilesTest, RemoveProcessSideFiles_OnlyTheDataFile_RemovesItAndReportsTheMissingCompanion) {
    folder_.write("DOCWFaa.aab", "doc");
    EXPECT_NE(RemoveProcessSideFilesIn(org(), "BPDWFaa.aab", derived_files::Documentation), 0);
    EXPECT_FALSE(exists("DOCWFaa.aab"));
}

TEST_F(ProcessSideFilesTest, RemoveProcessSideFiles_OtherKind_DoesNothing) {
    folder_.write("REPWFaa.aab", "report");
    EXPECT_EQ(RemoveProcessSideFilesIn(org(), "BPDWFaa.aab", 0), 0);
    EXPECT_TRUE(exists("REPWFaa.aab"));
}

class DerivedFilesOfTheOrganisationTest : public OrganisationFixture {};

TEST_F(DerivedFilesOfTheOrganisationTest, PublicCalls_WorkInTheOpenOrganisationFolder) {
    EXPECT_EQ(ProcessSideFileExists("BPDWFaa.aab", derived_files::Reports), 0);
    EXPECT_NE(RemoveProcessSideFiles("BPDWFaa.aab", derived_files::Reports), 0);
    createOrganisation();
    orgFolder_.write("REPWFaa.aab", "report");
    EXPECT_EQ(ProcessSideFileExists("BPDWFaa.aab", derived_files::Reports), 1);
    EXPECT_EQ(RemoveProcessSideFiles("BPDWFaa.aab", derived_files::Reports), 0);
    EXPECT_FALSE(std::filesystem::exists(orgFolder_.file("REPWFaa.aab")));
}

}  // namespace
