// New, Open and Save As Organisation from the frame: the two organisation file dialogs with their
// name rules and refusals, the organisation folder made from the chosen name, the frame title, the
// start-up paths, and the clean-up of working files after an Open.
#include "app/frame/tests/organisation_command_fixture.h"

#include "app/base/frame_state.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/frame/field_launchers.h"
#include "app/repository/organisation_dialogs.h"
#include "app/repository/editing_mode.h"
#include "app/repository/old_org_conversion.h"
#include "app/repository/organisation_file_command.h"
#include "app/tables/view_services.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/strings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr char kLongNames[] = "Long names are not allowed";
constexpr char kDot[] =
    "The dot character '.' is not allowed in organization name or in the path in which you are trying to save it.";
constexpr char kInvalidName[] = "Invalid file name";
constexpr char kCannotReplace[] = "Can't replace current organization";
constexpr char kLocale[] =
    "You cannot create a new organization.\nThe current system locale is not supported by Norvik Velmora Kestrelle.";
constexpr char kPathTooLong[] = "too long path, unable to create file";
constexpr char kNewTitle[] = "New Organization";
constexpr char kOpenTitle[] = "Open Organization";

// ---- The New Organization dialog and its name rules ----

struct NameCase {
    const char* label;
    std::string answer;    // relative to the chosen folder
    std::string refusal;   // the box that refuses it; empty when accepted
    std::string created;   // the organisation file made, relative to the chosen folder
};

// Test lists show the case's name rather than a byte dump.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

// A new organisation's path may take 229 characters; an eighty-character name takes some 170 of
// them under the chosen folder (its folder and its file). The folder is therefore made in the
// system's temporary folder itself, a few characters long whatever TMPDIR names.
class NewOrganisationNameTest : public OrganisationCommandFixture, public testing::WithParamInterface<NameCase> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pno-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        chosenFolder_ = pattern;
        OrganisationCommandFixture::SetUp();
    }
    void TearDown() override {
        OrganisationCommandFixture::TearDown();
        std::error_code ignored;
        fs::remove_all(chosenFolder_, ignored);
    }
};

TEST_P(NewOrganisationNameTest, NewCommand_ChosenName_CreatesInItsOwnFolderOrRefuses) {
    const NameCase& c = GetParam();
    presenter_->answerFile(pathIn(c.answer));
    command(101);
    if (c.refusal.empty()) {
        EXPECT_TRUE(boxTexts().empty());
        ASSERT_TRUE(Organisation().open);
        EXPECT_TRUE(fs::exists(pathIn(c.created)));
        EXPECT_EQ(Organisation().folder + Organisation().fileName, Win(pathIn(c.created)));
        EXPECT_EQ(frameTitle(), TitleFor(pathIn(c.created)));
        EXPECT_EQ(fs::current_path(), fs::path(pathIn(c.created)).parent_path()) << "the new folder is current";
    } else {
        EXPECT_THAT(boxTexts(), testing::ElementsAre(c.refusal));
        if (c.refusal != kInvalidName) {
            EXPECT_THAT(dialogTitles(), testing::ElementsAre(kNewTitle, kNewTitle)) << "shown again after the refusal";
        }
        EXPECT_FALSE(Organisation().open);
        EXPECT_EQ(frameTitle(), kProduct);
        EXPECT_FALSE(fs::exists(pathIn("Sales"))) << "no folder is made for a refused name";
    }
}

const std::string kName80(80, 'n');
const std::string kName81(81, 'n');

INSTANTIATE_TEST_SUITE_P(
    Names, NewOrganisationNameTest,
    testing::Values(NameCase{"InAFolder", "Sales.org", "", "Sales/Sales.org"},
                    NameCase{"WithoutExtension", "Sales", "", "Sales/Sales.org"},
                    NameCase{"EightyCharacters", kName80 + ".org", "", kName80 + "/" + kName80 + ".org"},
                    NameCase{"UpperCaseExtension", "Sales.ORG", kLongNames, ""},
                    NameCase{"EightyOneCharacters", kName81 + ".org", kLongNames, ""},
                    NameCase{"OtherExtension", "Sales.txt", kLongNames, ""},
                    NameCase{"DotInFolder", "My.Orgs/Sales.org", kDot, ""},
                    NameCase{"DotInFileName", "Sales.old.org", kDot, ""},
                    NameCase{"Pattern", "*.org", kInvalidName, ""}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

TEST_F(OrganisationCommandFixture, NewCommand_Dialog_OpensInTheCurrentFolderForOrgFiles) {
    command(101);
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    const FileDialogRequest& r = presenter_->fileRequests()[0];
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, kNewTitle);
    EXPECT_EQ(r.folder, base());
    EXPECT_EQ(r.fileName, "*.org");
    EXPECT_EQ(r.defaultExtension, "org");
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].description, "Org Files (*.org)");
    EXPECT_THAT(r.filters[0].patterns, testing::ElementsAre("*.org"));
    EXPECT_TRUE(r.flags & OFN_HIDEREADONLY);
    EXPECT_FALSE(r.flags & OFN_OVERWRITEPROMPT);
}

TEST_F(OrganisationCommandFixture, NewCommand_OverAnExistingOrganisationFile_RefusesAndKeepsIt) {
    fs::create_directory(pathIn("Sales"));
    orgFolder_.write("Sales/Sales.org", "an organisation");
    presenter_->answerFile(pathIn("Sales.org"));
    command(101);
    EXPECT_THAT(boxTexts(), testing::ElementsAre("An organization file of this name already exists:\n" +
                                                 pathIn("Sales/Sales.org")));
    EXPECT_EQ(orgFolder_.read("Sales/Sales.org"), "an organisation");
    EXPECT_FALSE(Organisation().open);
}

TEST_F(OrganisationCommandFixture, NewCommand_UnsupportedSystemCodePage_RefusesBeforeAnyDialog) {
    SetActiveCodePage(1251);
    command(101);
    SetActiveCodePage(1252);
    EXPECT_THAT(boxTexts(), testing::ElementsAre(kLocale));
    EXPECT_TRUE(presenter_->fileRequests().empty());
    EXPECT_FALSE(Organisation().open);
}

// A folder named outside ASCII: the file system holds it in UTF-8, the program in its code page
// (1252), and the title shows it as the user named it; the organisation opens again from there.
TEST_F(OrganisationCommandFixture, NewAndOpen_FolderNamedOutsideAscii_ShownStoredAndOpenedAsNamed) {
    const std::string depot = "D\xC3\xA9p\xC3\xB4t Nord";  // "Dépôt Nord", as the dialog hands it out
    fs::create_directory(pathIn(depot));
    presenter_->answerFile(pathIn(depot + "/Ventes.org"));
    command(101);
    EXPECT_TRUE(boxTexts().empty());
    ASSERT_TRUE(Organisation().open);
    const std::string file = pathIn(depot + "/Ventes/Ventes.org");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(std::distance(fs::directory_iterator(base()), fs::directory_iterator()), 1) << "no second folder";
    const std::string inCodePage = base() + "/D\xE9p\xF4t Nord/Ventes/Ventes.org";
    EXPECT_EQ(Organisation().folder + Organisation().fileName, Win(inCodePage));
    EXPECT_EQ(frameTitle(), TitleFor(inCodePage));
    EXPECT_EQ(CodePageToUtf8(frameTitle()), TitleFor(file)) << "the title as the window shows it";

    CloseOrganization();
    presenter_->answerFile(file);
    command(102);
    ASSERT_TRUE(Organisation().open);
    EXPECT_EQ(frameTitle(), TitleFor(inCodePage));
}

// A folder typed in the dialog that does not exist: the organisation's own folder cannot be made in
// it, and the box says so (it said "too long path" of a path of a few dozen characters).
TEST_F(OrganisationCommandFixture, NewCommand_InAFolderThatDoesNotExist_SaysSoAndMakesNothing) {
    for (const std::string& folder : {std::string("Nord"), std::string("D\xC3\xA9p\xC3\xB4t Nord")}) {
        SCOPED_TRACE(folder);
        presenter_->clear();
        presenter_->answerFile(pathIn(folder + "/Acme.org"));
        command(101);
        ASSERT_EQ(boxTexts().size(), 1u);
        EXPECT_THAT(boxTexts()[0], testing::StartsWith("The file "));
        EXPECT_THAT(CodePageToUtf8(boxTexts()[0]), testing::HasSubstr(folder + "/Acme/Acme.org"));
        EXPECT_THAT(boxTexts()[0], testing::EndsWith(" could not be made: The system cannot find the path specified."));
        EXPECT_FALSE(Organisation().open);
        EXPECT_EQ(frameTitle(), kProduct);
        EXPECT_TRUE(fs::is_empty(base()));
    }
}

TEST_F(OrganisationCommandFixture, CancelledDialogs_ChangeNothing) {
    for (WORD id : {WORD{101}, WORD{102}}) {
        SCOPED_TRACE(id);
        presenter_->clear();
        command(id);
        EXPECT_TRUE(boxTexts().empty());
        EXPECT_FALSE(Organisation().open);
        EXPECT_EQ(frameTitle(), kProduct);
        EXPECT_TRUE(fs::is_empty(base()));
    }
}

// ---- The Open Organization dialog ----

class OpenOrganisationTest : public OrganisationCommandFixture {
protected:
    void SetUp() override {
        OrganisationCommandFixture::SetUp();
        small_ = createSmallOrganisation();
        CloseOrganization();
    }
    std::string smallFile() const { return orgFile(small_.fileName); }

    SmallOrganisation small_;
};

TEST_F(OpenOrganisationTest, OpenCommand_ReadOnlyBox_DecidesTheWriteChoice) {
    for (bool ticked : {false, true}) {
        SCOPED_TRACE(ticked);
        CloseOrganization();
        presenter_->answerFile(smallFile(), -1, ticked);
        command(102);
        ASSERT_TRUE(Organisation().open);
        EXPECT_EQ(Organisation().readOnly, ticked);
        EXPECT_EQ(frameTitle(), TitleFor(smallFile()));
    }
}

TEST_F(OpenOrganisationTest, OpenCommand_Dialog_AsksForAnExistingOrgFileWithTheReadOnlyBox) {
    command(102);
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    const FileDialogRequest& r = presenter_->fileRequests()[0];
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.title, kOpenTitle);
    EXPECT_EQ(r.fileName, "*.org");
    EXPECT_EQ(r.defaultExtension, "org");
    EXPECT_TRUE(r.flags & OFN_FILEMUSTEXIST);
    EXPECT_TRUE(r.flags & OFN_PATHMUSTEXIST);
    EXPECT_FALSE(r.flags & OFN_HIDEREADONLY);
}

TEST_F(OpenOrganisationTest, OpenCommand_TextFileChosen_AsksAgainWithoutAMessage) {
    orgFolder_.write("notes.txt", "text");
    presenter_->answerFile(orgFile("notes.txt"));
    presenter_->answerFile(smallFile());
    command(102);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_THAT(dialogTitles(), testing::ElementsAre(kOpenTitle, kOpenTitle));
    EXPECT_TRUE(Organisation().open);
    EXPECT_EQ(Organisation().fileName, small_.fileName);
}

// A text file named ".org" is no organisation: the message names the file, and the editing mode
// the user worked in stays as it was for the rest of the session.
TEST_F(OpenOrganisationTest, OpenCommand_TextFileNamedOrg_NamesTheFileAndKeepsTheEditingMode) {
    orgFolder_.write("notes.org", "just a few words");
    InstallOrganisationConversion();  // as start-up does: old and foreign files go through it
    SetEditingMode(8);  // Advanced: mode 0
    ASSERT_EQ(CurrentEditingMode(), 0);
    presenter_->answerFile(orgFile("notes.org"));
    command(102);
    EXPECT_FALSE(Organisation().open);
    ASSERT_FALSE(boxTexts().empty());
    EXPECT_NE(boxTexts()[0].find("notes.org"), std::string::npos) << boxTexts()[0];
    EXPECT_EQ(boxTexts()[0].find('\\'), std::string::npos) << boxTexts()[0];
    EXPECT_EQ(CurrentEditingMode(), 0);
}

TEST_F(OpenOrganisationTest, OpenCommand_DialogFails_ShowsItsErrorCode) {
    presenter_->answerFile(orgFile("*.org"));
    command(102);
    EXPECT_THAT(boxTexts(), testing::ElementsAre("GetOpenFileName returned Error #12290"));
    EXPECT_FALSE(Organisation().open);
}

TEST_F(OpenOrganisationTest, StartupPath_OpensWithoutDialogForWriting) {
    Frame().commandLine = smallFile();
    command(102, 1);
    EXPECT_TRUE(presenter_->fileRequests().empty());
    ASSERT_TRUE(Organisation().open);
    EXPECT_TRUE(Organisation().writable);
    EXPECT_EQ(frameTitle(), TitleFor(smallFile()));
}

// The tables of an organisation opened or created start with solid black row and column lines,
// whatever the grid options held before (the program starts without row lines).
TEST_F(OpenOrganisationTest, OpenAndNew_TheTablesGridLinesStartSolidBlack) {
    for (const bool created : {false, true}) {
        SCOPED_TRACE(created ? "new" : "opened");
        CloseOrganization();
        TableGridLineSettings() = TableGridLines{3, 5, 4, 3};
        if (created) {
            Frame().commandLine = orgFile("Fresh.ORG");
            command(101, 1);
        } else {
            Frame().commandLine = smallFile();
            command(102, 1);
        }
        ASSERT_TRUE(Organisation().open);
        const TableGridLines& g = TableGridLineSettings();
        EXPECT_EQ(g.rowStyle, 1);
        EXPECT_EQ(g.rowColour, 1);
        EXPECT_EQ(g.columnStyle, 1);
        EXPECT_EQ(g.columnColour, 1);
    }
}

TEST_F(OpenOrganisationTest, OpenByPath_NamedFile_OpensIt_EmptyPath_AsksWithTheDialog) {
    OpenOrganizationByPath(smallFile().c_str());
    EXPECT_TRUE(Organisation().open);
    EXPECT_TRUE(presenter_->fileRequests().empty());

    CloseOrganization();
    Frame().commandLine.clear();
    OpenOrganizationByPath("");
    EXPECT_THAT(dialogTitles(), testing::ElementsAre(kOpenTitle));
    EXPECT_FALSE(Organisation().open);
}

// The clean-up after an Open deletes the program's own working files by name, in the organisation
// folder, whichever folder is current.
TEST_F(OpenOrganisationTest, OpenCommand_ClearsOnlyTheProgramsOwnWorkingFiles) {
    // A process whose own file name looks like a work file of the simulation.
    ASSERT_EQ(OpenOrganization(orgFolder(), small_.fileName, true), 0);
    const int32_t id = newProcess("Work Alike");
    ASSERT_EQ(SaveProcessAsFile("CS2abc.bpd", "Work Alike"), 0);
    ASSERT_EQ(CloseProcess(id), 0);
    CloseOrganization();

    const std::string processFile = small_.processes[0].fileName;
    std::string work = "CS2" + processFile.substr(3);
    std::string cases = work;
    cases[cases.size() - 3] = '1';
    const std::string layout = work.substr(0, work.size() - 3) + "lYT";
    const std::vector<std::string> ours = {work, cases, layout, "1.tmp", "5.tmp"};
    const std::vector<std::string> foreign = {"other.tmp", "cs2notes.txt", "CS2zzzzz.bpd", "6.tmp"};

    struct Way {
        const char* label;
        WORD code;
    } ways[] = {{"dialog", 0}, {"start-up path", 1}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.label);
        CloseOrganization();
        TempFolder elsewhere;
        elsewhere.write("1.tmp", "another folder's");
        fs::current_path(elsewhere.path());
        for (const std::string& name : ours) orgFolder_.write(name, "work");
        for (const std::string& name : foreign) orgFolder_.write(name, "foreign");
        presenter_->answerFile(smallFile());
        Frame().commandLine = way.code == 1 ? smallFile() : std::string();
        command(102, way.code);
        ASSERT_TRUE(Organisation().open);
        for (const std::string& name : ours) EXPECT_FALSE(fs::exists(orgFile(name))) << name;
        for (const std::string& name : foreign) EXPECT_TRUE(fs::exists(orgFile(name))) << name;
        EXPECT_TRUE(fs::exists(orgFile("CS2abc.bpd"))) << "a process file is never a work file";
        EXPECT_TRUE(fs::exists(orgFile(processFile)));
        EXPECT_TRUE(fs::exists(smallFile()));
        EXPECT_TRUE(fs::exists(elsewhere.file("1.tmp"))) << "only the organisation folder is cleared";
        fs::current_path(base());
    }
}

TEST_F(OrganisationCommandFixture, StartupCreate_NoNameRulesAndNoCodePageCheck) {
    SetActiveCodePage(1251);
    TempFolder elsewhere;
    fs::current_path(elsewhere.path());
    Frame().commandLine = pathIn("Start.ORG");
    command(101, 1);
    SetActiveCodePage(1252);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(presenter_->fileRequests().empty());
    ASSERT_TRUE(Organisation().open);
    EXPECT_TRUE(fs::exists(pathIn("Start.ORG")));
    EXPECT_EQ(frameTitle(), TitleFor(pathIn("Start.ORG")));
    EXPECT_EQ(fs::current_path(), fs::path(base())) << "the organisation folder is made current";
    fs::current_path(base());
}

// The New command writes the default records into the organisation file itself: they are there
// after the organisation is closed and opened again.
TEST_F(OrganisationCommandFixture, NewOrganisation_FileHoldsItsDefaultRecordsAfterReopening) {
    Frame().commandLine = pathIn("Start.ORG");
    command(101, 1);
    ASSERT_TRUE(Organisation().open);
    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(orgFolder(), "Start.ORG", false), 0);
    struct Expected {
        int32_t table;
        size_t records;
    };
    // Classifications, levels, redesign and 44 events; 23 data fields and 15 members; the work
    // performer object; domain, group and system with 12 servers; node and queue manager.
    for (Expected e : {Expected{6, 63}, Expected{58, 23}, Expected{59, 15}, Expected{88, 1}, Expected{90, 3},
                       Expected{91, 12}, Expected{92, 2}}) {
        const int32_t lock = LockRepoTable(e.table, 0);
        ASSERT_NE(lock, repo_lock::Failed) << e.table;
        EXPECT_EQ(static_cast<size_t>(RunRepoRequest(repo_op::Access, e.table, 0, 0, nullptr).count), e.records)
            << "table " << e.table;
        ReleaseRepoTable(lock, e.table, 0);
    }
    fs::current_path(base());
}

TEST_F(OrganisationCommandFixture, StartupCreate_ExistingFile_ReplacedOnlyWhenEmpty) {
    struct Case {
        const char* label;
        std::string content;
        bool created;
    } cases[] = {{"empty", "", true}, {"an organisation", "an organisation", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CloseOrganization();
        presenter_->clear();
        orgFolder_.write("Start.org", c.content);
        Frame().commandLine = pathIn("Start.org");
        command(101, 1);
        EXPECT_EQ(Organisation().open, c.created);
        if (c.created) {
            EXPECT_TRUE(boxTexts().empty());
        } else {
            EXPECT_THAT(boxTexts(), testing::ElementsAre("An organization file of this name already exists:\n" +
                                                         pathIn("Start.org")));
            EXPECT_EQ(orgFolder_.read("Start.org"), c.content);
        }
        fs::current_path(base());
    }
}

// ---- Save Organization As ----

class SaveAsTest : public OrganisationCommandFixture {
protected:
    void SetUp() override {
        OrganisationCommandFixture::SetUp();
        presenter_->answerFile(pathIn("Sales.org"));
        command(101);
        ASSERT_TRUE(Organisation().open);
        openTitle_ = frameTitle();
        presenter_->clear();
    }
    // The open organisation is still the one made in SetUp, with its title.
    void expectUnchanged() {
        EXPECT_TRUE(Organisation().open);
        EXPECT_EQ(Organisation().folder + Organisation().fileName, Win(pathIn("Sales/Sales.org")));
        EXPECT_EQ(frameTitle(), openTitle_);
    }

    std::string openTitle_;
};

TEST_F(SaveAsTest, SaveAs_NewName_MovesTheOrganisationIntoItsOwnFolder) {
    presenter_->answerFile(pathIn("Copy.org"));
    command(103);
    EXPECT_TRUE(boxTexts().empty());
    // Save As asks in the dialog of New, under its title.
    EXPECT_EQ(presenter_->fileRequests().back().title, "New Organization");
    EXPECT_TRUE(fs::exists(pathIn("Copy/Copy.org")));
    EXPECT_TRUE(fs::exists(pathIn("Sales/Sales.org")));
    EXPECT_EQ(Organisation().folder + Organisation().fileName, Win(pathIn("Copy/Copy.org")));
    EXPECT_EQ(frameTitle(), TitleFor(pathIn("Copy/Copy.org")));
}

TEST_F(SaveAsTest, SaveAs_RefusedTargets_ShowTheirTextAndChangeNothing) {
    fs::create_directory(pathIn("Other"));
    orgFolder_.write("Other/Other.org", "another organisation");
    const std::string deep = pathIn(std::string(100, 'd'));
    fs::create_directory(deep);
    struct Case {
        const char* label;
        std::string answer;
        std::string refusal;
    } cases[] = {
        {"the open organisation's folder", pathIn("Sales.org"), kCannotReplace},
        {"the same folder written otherwise", pathIn("SALES.org"), kCannotReplace},
        {"an existing organisation", pathIn("Other.org"),
         "An organization file of this name already exists:\n" + pathIn("Other/Other.org")},
        {"a path too long for the copy", deep + "/" + kName80 + ".org", kPathTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        presenter_->clear();
        presenter_->answerFile(c.answer);
        command(103);
        EXPECT_THAT(boxTexts(), testing::ElementsAre(c.refusal));
        expectUnchanged();
    }
    EXPECT_EQ(orgFolder_.read("Other/Other.org"), "another organisation");
}

TEST_F(SaveAsTest, SaveAs_Cancelled_ChangesNothing) {
    command(103);
    EXPECT_TRUE(boxTexts().empty());
    expectUnchanged();
}

TEST_F(OrganisationCommandFixture, SaveAs_NoOrganisationOpen_ShowsNoDialog) {
    command(103);
    EXPECT_TRUE(presenter_->fileRequests().empty());
    EXPECT_FALSE(Organisation().open);
}

// ---- The name rules themselves ----

TEST(OrganisationNameRules, CheckOrganizationFileName_LengthsAndExtension) {
    const std::string folder = "C:\\Orgs\\";
    struct Case {
        std::string path;
        int32_t result;
    } cases[] = {
        {folder + "Sales.org", 0},
        {folder + kName80 + ".org", 0},
        {folder + kName81 + ".org", -1},
        {folder + "Sales.ORG", -1},
        {folder + "Sales", -1},
        {folder + "Sales.orgx", -1},
        {"C:\\" + std::string(251, 'f') + "\\a.org", -1},   // 259 characters with the name: 260
        {"C:\\" + std::string(250, 'f') + "\\a.org", 0},    // 259
    };
    for (const Case& c : cases) EXPECT_EQ(CheckOrganizationFileName(c.path), c.result) << c.path.size();
}

}  // namespace
