// A KVL file of one node definition imported into a new organisation folder: the organisation
// file's records, and the refusals that leave nothing behind.
#include "libs/wfimport/organisation_builder.h"

#include "libs/wfimport/import_model.h"
#include "libs/wfimport/kvl_parser.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The shortest import the tests use: one node and no process, so building it writes a single file,
// the organisation file. Its CODEPAGE of 1252 differs from the 1250 that the first test sets in
// BuildOptions, which lets that test see which of the two is stored.
const char kOneNodeFile[] = "CODEPAGE 1252\nTW_RELEASE V3R3 2\nNODE 'Phoenix'\n\tOPERATING_SYSTEM HPUX\nEND 'Phoenix'\n";

// One directory entry, its members in the order of the five 32-bit values in the file, because
// EntryOf fills it by position. Offset counts from the start of the file and size is that of one
// record, so record i starts at offset + size * i.
struct Entry {
    int32_t table, size, count, capacity, offset;
};

class OrganisationBuilderTest : public PlatformTest {
protected:
    // The parse tree ends with this call while the tests build from the model afterwards, so a
    // model that kept pointers into the tree would leave them dangling.
    ImportModel Parsed(const char* text) {
        KvlParseTree tree;
        const KvlParseResult result = ParseKvl(text, tree);
        // ASSERT_EQ compiles only in functions returning void. With EXPECT_EQ a refused text is
        // reported with the parser's message and the walk still runs.
        EXPECT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
        ImportModel model;
        model.WalkDefinitions(result.root);
        return model;
    }
    // Binary mode keeps the bytes as stored, since the tests address them by offset. A file that
    // cannot be opened gives an empty string, not an error.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Directory of a "V32" container: 36 bytes of header, then 20 bytes per table.
    static Entry EntryOf(const std::string& file, int32_t table) {
        const int32_t count = bytes::load_i32(file.data(), 8);
        for (int32_t i = 0; i < count; ++i) {
            // The entry for i = 2, for example, starts at byte 36 + 40 = 76. Entries are searched
            // by table number, so their order in the directory does not matter.
            const char* e = file.data() + 36 + 20 * i;
            if (bytes::load_i32(e, 0) == table)
                return {table, bytes::load_i32(e, 4), bytes::load_i32(e, 8), bytes::load_i32(e, 12), bytes::load_i32(e, 16)};
        }
        // A table that is not there reports no records, so a test that asserts the count stops
        // before it reads the file header at offset 0 as a record.
        return {-1, 0, 0, 0, 0};
    }
    // Counts files and folders directly inside the folder, names with a leading dot included, so a
    // staging folder left behind raises the number.
    size_t EntriesIn(const fs::path& folder) {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
        return n;
    }

    // GoogleTest builds a new fixture for each test; the entry counts expected below rely on this
    // folder starting empty.
    TempFolder folder_;
};

TEST_F(OrganisationBuilderTest, OneNodeGivesTheOrganisationFolderAndItsRecords) {
    ImportModel model = Parsed(kOneNodeFile);
    ASSERT_EQ(model.nodes().size(), 1u);
    // The parent has to exist beforehand: the builder makes the organisation's own folder but
    // refuses a path whose parent is missing.
    fs::create_directory(folder_.file("Work"));
    BuildOptions options;
    options.codePage = 1250;
    ASSERT_EQ(BuildOrganisation(model, folder_.file("Work/Sales.org"), options), BuildResult::Written);
    EXPECT_TRUE(presenter_->boxes().empty());
    // The chosen path Work/Sales.org is not where the file lands: its stem names a new folder, and
    // the file goes inside that.
    const fs::path file = fs::path(folder_.file("Work")) / "Sales" / "Sales.org";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(EntriesIn(folder_.file("Work")), 1u);  // no staging folder left
    const std::string org = Read(file);
    EXPECT_EQ(org.substr(0, 3), "V32");
    EXPECT_EQ(bytes::load_i32(org.data(), 4), 48);

    const Entry settings = EntryOf(org, 1);
    ASSERT_EQ(settings.count, 1);
    // The code page comes from the options, not from the CODEPAGE 1252 line of the imported text.
    EXPECT_EQ(bytes::load_i32(org.data() + settings.offset, 184), 1250);
    EXPECT_EQ(org[settings.offset + 410], 0);

    const Entry phis = EntryOf(org, 12);
    ASSERT_EQ(phis.count, 1);
    const char* phi = org.data() + phis.offset;
    EXPECT_EQ(bytes::load_i32(phi, 0), 1);
    // A 36-byte name field: 3 letters, 32 blanks and a closing zero byte.
    EXPECT_EQ(std::string(phi + 4, 36), "Phi" + std::string(32, ' ') + '\0');
    EXPECT_EQ(phi[49], 1);

    const Entry codes = EntryOf(org, 6);
    // These eight records are expected although the imported text defines none of them.
    ASSERT_EQ(codes.count, 8);
    const char* names[] = {"Real Value Added", "Business Value Added", "No Value Added", "Quality Control",
                           "Not Quality Control", "Potential Workflow", "Not Workflow", "Current Workflow"};
    // The group of each name above, by position: codes 1 to 3 belong to group 1, 4 and 5 to group
    // 2, 6 to 8 to group 3.
    const int32_t groups[] = {1, 1, 1, 2, 2, 3, 3, 3};
    for (int i = 0; i < 8; ++i) {
        // Records are packed: the number lies at odd offset 1 and the group at 41, so they are
        // loaded from bytes, not through a cast pointer. The text fills 35 bytes with blanks,
        // "Quality Control" taking 15 letters and 20 blanks.
        const char* r = org.data() + codes.offset + codes.size * i;
        EXPECT_EQ(r[0], 2);
        EXPECT_EQ(bytes::load_i32(r, 1), i + 1);
        EXPECT_EQ(std::string(r + 5, 35), names[i] + std::string(35 - std::string(names[i]).size(), ' '));
        EXPECT_EQ(bytes::load_i32(r, 41), groups[i]);
    }

    const Entry nodes = EntryOf(org, 92);
    ASSERT_EQ(nodes.count, 1);
    const char* node = org.data() + nodes.offset;
    EXPECT_EQ(bytes::load_i32(node, 0), 1);
    // The node name is terminated, not padded with blanks, as the queue managers' names in the same table.
    EXPECT_EQ(std::string(node + 4, 36), "Phoenix" + std::string(29, '\0'));
    EXPECT_EQ(node[40], 0);
    EXPECT_EQ(node[45], 4);
    EXPECT_EQ(node[86], 1);
}

// The organisation's files hold its users' passwords: under the usual creation mask its folder and
// its file are their owner's alone.
TEST_F(OrganisationBuilderTest, ImportedOrganisation_IsItsOwnersAloneUnderTheUsualMask) {
    ImportModel model = Parsed(kOneNodeFile);
    fs::create_directory(folder_.file("Work"));
    // Under 022 a folder made with default modes would be 755 and a file 644, so the stricter
    // rights expected below must come from the builder. The mask belongs to the whole process; it
    // is restored before the ASSERT, whose failure would leave the function and pass the changed
    // mask on to later tests.
    const mode_t mask = umask(022);
    const BuildResult built = BuildOrganisation(model, folder_.file("Work/Sales.org"), BuildOptions{});
    umask(mask);
    ASSERT_EQ(built, BuildResult::Written);
    const fs::path folder = fs::path(folder_.file("Work")) / "Sales";
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(fs::status(entry.path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST_F(OrganisationBuilderTest, SecondImportToTheSamePathIsRefusedAndWritesNothing) {
    ImportModel model = Parsed(kOneNodeFile);
    const std::string path = folder_.file("Sales.org");
    ASSERT_EQ(BuildOrganisation(model, path, {}), BuildResult::Written);
    // The bytes are kept so that the refused second import can be shown to leave the first
    // organisation's file unchanged.
    const std::string before = Read(fs::path(folder_.file("Sales")) / "Sales.org");
    EXPECT_EQ(BuildOrganisation(model, path, {}), BuildResult::FolderExists);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Dirctory alredy exists");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Error");
    EXPECT_EQ(Read(fs::path(folder_.file("Sales")) / "Sales.org"), before);
    EXPECT_EQ(EntriesIn(folder_.path()), 1u);
}

// A folder of the staging name left beside the target (by a crash, or the user's own) is kept:
// the import stages under a fresh name instead.
TEST_F(OrganisationBuilderTest, ExistingStagingFolderIsKeptAndTheImportStagesElsewhere) {
    ImportModel model = Parsed(kOneNodeFile);
    const fs::path left = fs::path(folder_.path()) / ".Sales.import";
    fs::create_directory(left);
    std::ofstream(left / "notes.txt") << "kept";
    BuildOptions options;
    std::vector<std::string> files;
    // The callback receives each file's path just before it is written, which is how the test
    // learns the staging folder's name; after a successful import the file is found under Sales
    // instead.
    options.beforeFileWrite = [&files](const std::string& path) { files.push_back(path); };
    ASSERT_EQ(BuildOrganisation(model, folder_.file("Sales.org"), options), BuildResult::Written);
    EXPECT_EQ(Read(left / "notes.txt"), "kept");
    EXPECT_EQ(EntriesIn(left), 1u);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(fs::path(files[0]).parent_path(), left);
    EXPECT_TRUE(fs::exists(fs::path(folder_.file("Sales")) / "Sales.org"));
    EXPECT_EQ(EntriesIn(folder_.path()), 2u) << "the target and the folder that was there, no staging left";
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(OrganisationBuilderTest, FolderThatCannotBeCreatedSaysSo) {
    ImportModel model = Parsed(kOneNodeFile);
    EXPECT_EQ(BuildOrganisation(model, folder_.file("Missing/Sales.org"), {}), BuildResult::FolderNotCreated);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    // Both refusals concern the folder, so the text must tell a missing parent apart from a target
    // that already exists.
    EXPECT_NE(presenter_->boxes()[0].text, "Dirctory alredy exists");
    EXPECT_NE(presenter_->boxes()[0].text.find("cannot be created"), std::string::npos);
    EXPECT_EQ(EntriesIn(folder_.path()), 0u);
}

// The message names the folder as the user chose it, in the program's code page as every window
// text is: not its UTF-8 bytes shown as characters ("DÃ©pÃ´t").
TEST_F(OrganisationBuilderTest, AFolderWithAccentsThatCannotBeCreated_IsNamedAsTheUserKnowsIt) {
    ImportModel model = Parsed(kOneNodeFile);
    // E9 and F4 are the accented letters in code page 1252. A hex escape runs on while hex digits
    // follow; it ends here because p and t are not hex digits.
    EXPECT_EQ(BuildOrganisation(model, folder_.file("D\xE9p\xF4t Nord/Sales.org"), {}), BuildResult::FolderNotCreated);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("/D\xE9p\xF4t Nord/Sales cannot be created"), std::string::npos)
        << presenter_->boxes()[0].text;
}

// A folder standing where a file is to be written makes that write fail.
TEST_F(OrganisationBuilderTest, FailedFileWriteLeavesNeitherTargetNorStagingFolder) {
    ImportModel model = Parsed(kOneNodeFile);
    BuildOptions options;
    std::vector<std::string> files;
    options.beforeFileWrite = [&files](const std::string& path) {
        files.push_back(path);
        fs::create_directory(path);
    };
    EXPECT_EQ(BuildOrganisation(model, folder_.file("Sales.org"), options), BuildResult::WriteFailed);
    // The hook runs before the file is opened, so the folder it makes is already in the way. One
    // call shows that the import did not go on to another file.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(files[0]).filename(), "Sales.org");
    ASSERT_FALSE(presenter_->boxes().empty()) << "the failure is told";
    EXPECT_EQ(presenter_->boxes()[0].caption, "Failure in File Creation");
    EXPECT_EQ(EntriesIn(folder_.path()), 0u) << "no target folder, no staging folder";
}

// Process files are written before the organisation file; the third write failing leaves nothing.
TEST_F(OrganisationBuilderTest, FailedWriteOfTheThirdFileLeavesNothing) {
    ImportModel model = Parsed("PROCESS 'A' ('S','S')\nEND 'A'\nPROCESS 'B' ('S','S')\nEND 'B'\n"
                               "PROCESS 'C' ('S','S')\nEND 'C'\n");
    BuildOptions options;
    std::vector<std::string> files;
    options.beforeFileWrite = [&files](const std::string& path) {
        files.push_back(path);
        // The first two writes succeed, so the staging folder already holds files when the third
        // fails and the cleanup has to remove them too.
        if (files.size() == 3) fs::create_directory(path);
    };
    EXPECT_EQ(BuildOrganisation(model, folder_.file("Sales.org"), options), BuildResult::WriteFailed);
    // Exactly three calls: after the failure the organisation file, which would come fourth, is
    // not attempted.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(fs::path(files[0]).filename(), "PPDAA001.prc");
    EXPECT_EQ(fs::path(files[2]).filename(), "PPDAA003.prc");
    ASSERT_FALSE(presenter_->boxes().empty()) << "the failure is told";
    EXPECT_EQ(presenter_->boxes()[0].caption, "Failure in File Creation");
    EXPECT_EQ(EntriesIn(folder_.path()), 0u) << "no target folder, no staging folder";
}

TEST_F(OrganisationBuilderTest, MissingSystemFileCreatesNothing) {
    ImportModel model = Parsed(kOneNodeFile);
    BuildOptions options;
    options.sysFilesPath = folder_.file("nowhere.dat");
    EXPECT_EQ(BuildOrganisation(model, folder_.file("Sales.org"), options), BuildResult::NoSystemFile);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "could not open syfiles.dat");
    // The system file is missed before any folder remains on disk, so nothing is left beside the
    // target.
    EXPECT_EQ(EntriesIn(folder_.path()), 0u);
}

// The save dialog names the file in the program's code page, as every path it hands out; a folder
// with accents ("Dépôt Nord" in code page 1252) takes the whole import, process files included.
TEST_F(OrganisationBuilderTest, AFolderWithAccents_ReceivesTheOrganisationAndItsProcessFiles) {
    ImportModel model = Parsed("CODEPAGE 1252\nTW_RELEASE V3R3 2\nROLE 'Clerk'\nEND 'Clerk'\n"
                               "PROCESS 'Orders' ('S','S')\n"
                               "PROGRAM_ACTIVITY 'Receive' ('S','S')\n\tDONE_BY MEMBER OF ROLE 'Clerk'\nEND 'Receive'\n"
                               "PROGRAM_ACTIVITY 'Check' ('S','S')\nEND 'Check'\n"
                               "CONTROL FROM 'Receive' TO 'Check'\nEND 'Orders'\n");
    // The same folder name in two encodings: UTF-8 bytes here, as it stands on disk, and code page
    // 1252 bytes in the path handed to the builder. Without a conversion the builder would look
    // for a different name and not find this folder.
    const fs::path depot = fs::path(folder_.path()) / "D\xC3\xA9p\xC3\xB4t Nord";
    fs::create_directory(depot);
    const std::string chosen = folder_.file("D\xE9p\xF4t Nord/Nord.org");
    ASSERT_EQ(BuildOrganisation(model, chosen, {}), BuildResult::Written);
    // The streamed text is evaluated only when the check fails, and then the list has a first box
    // to read.
    EXPECT_TRUE(presenter_->boxes().empty()) << presenter_->boxes()[0].text;
    EXPECT_TRUE(fs::exists(depot / "Nord" / "Nord.org"));
    EXPECT_TRUE(fs::exists(depot / "Nord" / "PPDAA001.prc"));
    EXPECT_EQ(EntriesIn(depot), 1u) << "the organisation's folder, no staging folder";
    EXPECT_EQ(EntriesIn(folder_.path()), 1u) << "nothing written beside the chosen folder";
}

TEST_F(OrganisationBuilderTest, LongNodeNameStaysInsideItsField) {
    const std::string text = "NODE '" + std::string(40, 'n') + "' OPERATING_SYSTEM WINNT END X\n";
    ImportModel model = Parsed(text.c_str());
    ASSERT_EQ(BuildOrganisation(model, folder_.file("Long.org"), {}), BuildResult::Written);
    const std::string org = Read(fs::path(folder_.file("Long")) / "Long.org");
    const char* node = org.data() + EntryOf(org, 92).offset;
    // The 40 letters are cut to 35 so that the closing zero still fits in the 36 bytes at offsets
    // 4 to 39. Byte 40, checked next, would hold a letter if the name ran over.
    EXPECT_EQ(std::string(node + 4, 36), std::string(35, 'n') + '\0');
    EXPECT_EQ(node[40], 0);
    EXPECT_EQ(node[45], 5);
}

}  // namespace
