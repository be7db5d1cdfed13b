// Names of new process files (the kind's template and the first free suffix in the organisation
// folder) and the untitled names new processes start with.
#include "app/frame/tests/organisation_command_fixture.h"

#include "app/documents/organisation_files.h"
#include "app/documents/process_backups.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/default_names.h"
#include "app/repository/untitled_process_names.h"
#include "shared/records/process_records.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

namespace {

namespace ph = records::process_header;

// A name is free or taken depending on the files in the organisation's folder, so SetUp creates a
// new organisation for each test. Files get there through touch or through SaveProcess.
class ProcessFileNameTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
    }
    // The temporary stream is destroyed at the end of the statement, which closes the file, so it
    // exists before the next name is asked for.
    void touch(const std::string& name) const { std::ofstream(orgFile(name)) << "x"; }
    // EXPECT is used because an ASSERT macro returns without a value and does not compile in a
    // function that returns a string.
    static std::string nameFor(int32_t kind) {
        std::string name;
        EXPECT_EQ(MakeTempProcessFileName(name, kind), 0);
        return name;
    }
};

// With no process file in the folder, the suffix stays at aa.aaa and only the template differs.
// Kinds 7 and 10 get the same template as kind 0.
TEST_F(ProcessFileNameTest, MakeTempProcessFileName_TemplateByKind) {
    struct Case {
        int32_t kind;
        const char* name;
    } cases[] = {{0, "PPDWFaa.aaa"}, {1, "SPDWFaa.aaa"}, {2, "BPDWFaa.aaa"}, {3, "DECWFaa.aaa"},
                 {4, "DESWFaa.aaa"}, {5, "MIRWFaa.aaa"}, {7, "PPDWFaa.aaa"}, {10, "PPDWFaa.aaa"}};
    for (const Case& c : cases) EXPECT_EQ(nameFor(c.kind), c.name) << "kind " << c.kind;
}

TEST_F(ProcessFileNameTest, MakeTempProcessFileName_FirstSuffixWithoutAFile) {
    struct Case {
        const char* label;
        std::vector<std::string> present;
        const char* next;
    } cases[] = {
        {"empty folder", {}, "DECWFaa.aaa"},
        {"two taken", {"DECWFaa.aaa", "DECWFaa.aab"}, "DECWFaa.aac"},
        {"a gap is filled first", {"DECWFaa.aab"}, "DECWFaa.aaa"},
        {"another kind's files do not count", {"BPDWFaa.aaa", "MIRWFaa.aaa"}, "DECWFaa.aaa"},
        {"a name in other letter case is the same file", {"decwfaa.aaa"}, "DECWFaa.aab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        // The rows need separate folders: a file left by an earlier row would still count as
        // taken. Closing the organisation and creating one in the row's folder moves the search
        // there.
        ASSERT_EQ(CloseOrganization(), 0);
        ASSERT_EQ(CreateOrganization(folder.path() + "/", "T.ORG"), 0);
        for (const std::string& name : c.present) std::ofstream(folder.file(name)) << "x";
        EXPECT_EQ(nameFor(3), c.next);
    }
}

TEST_F(ProcessFileNameTest, MakeTempProcessFileName_LastLetterRunsOutIntoTheNextOne) {
    // This takes the 26 names from aa.aaa to aa.aaz. The next suffix wraps the last letter to a
    // and moves the one before it to b, giving aa.aba.
    for (char c = 'a'; c <= 'z'; ++c) touch(std::string("DECWFaa.aa") + c);
    EXPECT_EQ(nameFor(3), "DECWFaa.aba");
}

// The two saves take aa.aaa and aa.aab, so the third name ends in aac.
TEST_F(ProcessFileNameTest, MakeTempProcessFileName_FollowsTheSavedProcesses) {
    const int32_t first = newProcess("First");
    ASSERT_EQ(SaveProcess(first, true), 0);
    const int32_t second = newProcess("Second");
    ASSERT_EQ(SaveProcess(second, true), 0);
    EXPECT_EQ(nameFor(3), "DECWFaa.aac");
}

// The suffix is a number in base 26: 676 is 26 squared and moves the third letter from the end,
// and 17576 is 26 cubed and moves the letter before the dot. Five letters give 11881376 suffixes,
// so 11881375 is the last, and the next number yields an empty string.
TEST(UniqueSuffix, CountsFiveLettersLastFastestWithADotAfterTheSecond) {
    struct Case {
        uint64_t n;
        const char* suffix;
    } cases[] = {{0, "aa.aaa"},   {1, "aa.aab"},   {25, "aa.aaz"},        {26, "aa.aba"},
                 {676, "aa.baa"}, {17576, "ab.aaa"}, {11881375, "zz.zzz"}, {11881376, ""}};
    for (const Case& c : cases) EXPECT_EQ(NthUniqueSuffix(c.n), c.suffix) << c.n;
}

// The suffix has six characters with its dot, so it cannot replace the end of a five-character
// path.
TEST(UniqueSuffix, MakeUniqueFileName_PathShorterThanTheSuffix_Unchanged) {
    std::string path = "XXXXX";
    EXPECT_FALSE(MakeUniqueFileName(path));
    EXPECT_EQ(path, "XXXXX");
}

// ---- Untitled names ----

class UntitledNameTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
    }
    // The name the next new process gets, as the New command looks for it.
    static std::string nextName(std::string* identifier = nullptr) {
        std::array<uint8_t, kProcessHeaderSize> header{};
        // The process list is locked on its name index around the search, and the code from the
        // lock goes back to the release.
        const int32_t code = LockRepoTable(kProcessListTable, records::process_record::name_index);
        EXPECT_NE(code, repo_lock::Failed);
        EXPECT_TRUE(NameUntitledProcess(header.data()));
        ReleaseRepoTable(code, kProcessListTable, records::process_record::name_index);
        records::RecordView h(header.data(), ph::size);
        if (identifier) *identifier = h.get(ph::identifier);
        return h.get(ph::name);
    }
};

TEST_F(UntitledNameTest, FirstFreeAmongOpenAndSavedProcesses) {
    struct Case {
        const char* label;
        std::vector<std::string> saved;
        std::vector<std::string> open;
        const char* next;
    } cases[] = {
        {"none yet", {}, {}, "Untitled"},
        {"an open one", {}, {"Untitled"}, "Untitled 1"},
        {"a saved one", {"Untitled"}, {}, "Untitled 1"},
        {"saved and open", {"Untitled"}, {"Untitled 1"}, "Untitled 2"},
        {"a gap", {"Untitled", "Untitled 2"}, {}, "Untitled 1"},
        {"similar names do not count", {"Untitled process"}, {"Untitled 10"}, "Untitled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // From the second row on, the organisation was already closed at the end of the previous
        // row, so this relies on such a close returning 0 as well.
        ASSERT_EQ(CloseOrganization(), 0);
        TempFolder folder;
        ASSERT_EQ(CreateOrganization(folder.path() + "/", "U.ORG"), 0);
        for (const std::string& name : c.saved) {
            const int32_t id = newProcess(name);
            ASSERT_EQ(SaveProcess(id, true), 0);
            // Closing it leaves the name in the saved list but not among the open processes.
            ASSERT_EQ(CloseProcess(id), 0);
        }
        for (const std::string& name : c.open) ASSERT_GT(newProcess(name), 0);
        EXPECT_EQ(nextName(), c.next);
        ASSERT_EQ(CloseOrganization(), 0);
    }
}

TEST_F(UntitledNameTest, NameAndIdentifierStoredInTheHeader) {
    std::array<uint8_t, kProcessHeaderSize> header{};
    EXPECT_EQ(MakeUntitledProcessName(header.data(), 3), 0);
    records::RecordView h(header.data(), ph::size);
    EXPECT_EQ(h.get(ph::name), "Untitled 3");
    EXPECT_EQ(h.stored(ph::name).size(), 235u) << "blank-padded to the name field";
    char identifier[36] = {};
    // The expected identifier comes from DefaultNameFrom itself, so this checks that the header
    // uses that function, not what its result looks like.
    DefaultNameFrom("Untitled 3", identifier);
    EXPECT_EQ(h.get(ph::identifier), identifier) << "the identifier made from the name";
}

}  // namespace
