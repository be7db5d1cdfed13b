// The import as the user meets it: the save dialog for the new organisation file, and Quillon's
// entry from a KVL file to the organisation folder, with its messages and nothing written on refusal.
#include "libs/wfimport/organisation_path_dialog.h"
#include "libs/wfimport/quillon.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kOneNodeFile[] = "CODEPAGE 1252\nTW_RELEASE V3R3 2\nNODE 'Phoenix'\n\tOPERATING_SYSTEM HPUX\nEND 'Phoenix'\n";

// The save dialog changes the current folder, as on Windows; each test puts it back.
class KvlImportEntryTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
        fs::create_directory(work());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
        PlatformTest::TearDown();
    }
    fs::path work() const { return fs::path(folder_.path()) / "Work"; }
    std::string kvl(const std::string& text) {
        const fs::path path = fs::path(folder_.path()) / "defs.kvl";
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::vector<std::string> entries(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        return names;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : presenter_->boxes()) texts.push_back(b.text + " / " + b.caption);
        return texts;
    }

    TempFolder folder_;
    fs::path previous_;
};

TEST_F(KvlImportEntryTest, SaveDialogAsksAgainUntilAnOrgNameIsGiven) {
    presenter_->answerFile((work() / "Sales.xyz").string());
    presenter_->answerFile((work() / "Sales").string());
    char out[260] = {};
    ASSERT_EQ(AskOrganisationPath(0, 0, out), 1);
    ASSERT_EQ(presenter_->fileRequests().size(), 2u) << "Sales.xyz shows the dialog again";
    EXPECT_EQ(MapWindowsPath(out), (work() / "Sales.org").string());
    const FileDialogRequest& r = presenter_->fileRequests()[0];
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, "Save Organization");
    EXPECT_EQ(r.fileName, "*.org");
    EXPECT_EQ(r.folder, folder_.path()) << "opens in the current folder";
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].description, "OrgFiles (*.org)");
    EXPECT_EQ(r.filters[0].patterns, std::vector<std::string>{"*.org"});
    EXPECT_EQ(r.defaultExtension, "org");
    EXPECT_EQ(r.flags, static_cast<DWORD>(0x2 | 0x4 | 0x80000));
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(KvlImportEntryTest, SaveDialogCancelledFailedOrOnAnExistingFile) {
    char out[260] = "unchanged";
    presenter_->cancelFile();
    EXPECT_EQ(AskOrganisationPath(0, 0, out), 0);
    EXPECT_STREQ(out, "unchanged");
    EXPECT_TRUE(presenter_->boxes().empty()) << "a cancel is told nothing";

    presenter_->answerFile((work() / "S*.org").string());  // the dialog itself fails
    EXPECT_EQ(AskOrganisationPath(0, 0, out), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error / WARNING"});
    presenter_->clear();

    std::ofstream(work() / "Old.org") << "kept";
    presenter_->answerFile((work() / "Old.org").string());
    presenter_->answer(6);  // the dialog's own "replace it?" box: yes
    ASSERT_EQ(AskOrganisationPath(0, 0, out), 1);
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_EQ(boxTexts()[1], "Directory Already Exits - Press Ok to delete / Error");
    EXPECT_EQ(MapWindowsPath(out), (work() / "Old.org").string());
    std::ifstream in(work() / "Old.org");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "kept") << "nothing is deleted";
}

// A written organisation is announced with its folder and what a KVL file cannot bring (the import
// ended without a word, and a round trip lost the decisions, stops and durations unsaid).
TEST_F(KvlImportEntryTest, OneNodeFileBecomesTheOrganisationFolder) {
    presenter_->answerFile((work() / "Sales").string());
    Parse_KVL(0, 0, kvl(kOneNodeFile).c_str());
    // A file without processes loses nothing of them: the note names the folder alone.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"The KVL file was imported into the new organisation in " +
                                                   (work() / "Sales").string() + " (0 processes). / Parse KVL"});
    presenter_->clear();
    EXPECT_TRUE(fs::is_regular_file(work() / "Sales" / "Sales.org"));
    EXPECT_EQ(entries(work()), std::vector<std::string>{"Sales"});

    // A second import to the same path is refused and changes nothing.
    const auto written = fs::last_write_time(work() / "Sales" / "Sales.org");
    presenter_->answerFile((work() / "Sales.org").string());
    Parse_KVL(0, 0, kvl(kOneNodeFile).c_str());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Dirctory alredy exists / Error"});
    EXPECT_EQ(entries(work()), std::vector<std::string>{"Sales"});
    EXPECT_EQ(entries(work() / "Sales"), std::vector<std::string>{"Sales.org"});
    EXPECT_EQ(fs::last_write_time(work() / "Sales" / "Sales.org"), written);
}

// The closing note names what this file carried that the organisation does not keep as the file had
// it: the roles of its staff lines (no task gets them as its role), staff it names but does not
// define, staff lines of several kinds on one activity, its conditional connector turned into a
// decision of its own, a process activity's description; and what no KVL file carries. It gave one
// fixed statement whatever the file held.
TEST_F(KvlImportEntryTest, TheClosingNoteNamesWhatThisFileCarriedAndTheOrganisationDoesNotKeep) {
    const char kFile[] =
        "CODEPAGE 1252\nTW_RELEASE V3R5 0\n"
        "STRUCTURE 'Order'\n\t 'Amount' :\tLONG    ;\nEND 'Order'\n"
        "PROGRAM 'Calc'('Order','Order')\n\tWIN95 EXE  PATH_AND_FILENAME 'C:\\calc.exe'\nEND 'Calc'\n"
        "ROLE 'Magasinier'\nEND 'Magasinier'\n"
        "PROCESS 'Commande' ('Order','Order')\n"
        "PROGRAM_ACTIVITY 'Saisir'('Order','Order')\n\tPROGRAM 'Calc'\n\tDONE_BY COORDINATOR OF ROLE 'Magasinier'\n"
        "\tEND 'Saisir'\n"
        "PROGRAM_ACTIVITY 'Envoyer'('Order','Order')\n\tPROGRAM 'Calc'\n\tDONE_BY MEMBER OF ROLE 'Chef'\n"
        "\tDONE_BY PERSON 'Ann'\n\tEND 'Envoyer'\n"
        "PROCESS_ACTIVITY 'Facturer'('Order','Order')\n\tDESCRIPTION 'Bills the order'\n\tPROCESS 'Commande'\n"
        "\tEND 'Facturer'\n"
        "CONTROL FROM 'Saisir' TO 'Envoyer'\n\t WHEN \"Amount > 100\"\n"
        "CONTROL FROM 'Envoyer' TO 'Facturer'\n"
        "END 'Commande'\n";
    presenter_->answerFile((work() / "Sales").string());
    Parse_KVL(0, 0, kvl(kFile).c_str());
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{
                  "The KVL file was imported into the new organisation in " + (work() / "Sales").string() +
                  " (1 process).\n\nWhat this file carries that the new organisation does not keep as the file had it:\n"
                  "- Its staff lines name roles: they are the activities' staff, and no task has them as its role: \"Saisir\" in "
                  "\"Commande\" (COORDINATOR OF ROLE Magasinier) and \"Envoyer\" in \"Commande\" (MEMBER OF ROLE Chef).\n"
                  "- Its staff lines name staff that the file does not define, and the activities are without it: \"Envoyer\" in "
                  "\"Commande\" (ROLE Chef) and \"Envoyer\" in \"Commande\" (PERSON Ann).\n"
                  "- Some activities have staff lines of several kinds: the last one decides who does the activity: \"Envoyer\" "
                  "in \"Commande\" (MEMBER OF ROLE Chef, replaced by PERSON Ann).\n"
                  "- Its conditional connectors became decisions of their own, each with its condition and all cases on its one "
                  "branch: \"Decision1\" in \"Commande\" for Saisir -> Envoyer (WHEN Amount > 100).\n"
                  "- The descriptions of its process activities are not kept: \"Facturer\" in \"Commande\".\n\n"
                  "A KVL file carries no durations of activities (each came in with an elapsed and a working duration of one "
                  "hour), no names or branch percentages of decisions, no stops and no annotations. / Parse KVL"});
}

// Structures that are members of each other in a ring were imported without a word, and the
// organisation's structures held themselves: the member that closes the ring is left out, and the
// closing note names it.
TEST_F(KvlImportEntryTest, TheClosingNoteNamesTheMembersLeftOutOfARingOfStructures) {
    const char kFile[] =
        "CODEPAGE 1252\nTW_RELEASE V3R5 0\n"
        "STRUCTURE 'Order'\n\t 'Lines' :\tLine;\nEND 'Order'\n"
        "STRUCTURE 'Line'\n\t 'Amount' :\tLONG    ;\n\t 'Back' :\tOrder;\nEND 'Line'\n"
        "STRUCTURE 'Loop'\n\t 'Self' :\tLoop;\nEND 'Loop'\n";
    presenter_->answerFile((work() / "Sales").string());
    Parse_KVL(0, 0, kvl(kFile).c_str());
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{
                  "The KVL file was imported into the new organisation in " + (work() / "Sales").string() +
                  " (0 processes).\n\nWhat this file carries that the new organisation does not keep as the file had it:\n"
                  "- Its structures are members of each other in a ring, and a structure cannot contain itself: these members "
                  "were left out of their structures: \"Back\" in \"Line\" (of type Order) and \"Self\" in \"Loop\" (of type Loop). "
                  "/ Parse KVL"});
}

struct Refusal {
    const char* label;
    const char* text;  // null: no file at the path
    const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.label; }

class KvlImportRefusalTest : public KvlImportEntryTest, public testing::WithParamInterface<Refusal> {};

TEST_P(KvlImportRefusalTest, OneMessageAndNothingWritten) {
    const Refusal& c = GetParam();
    const std::string path = c.text ? kvl(c.text) : (fs::path(folder_.path()) / "missing.kvl").string();
    presenter_->answerFile((work() / "Sales.org").string());
    Parse_KVL(0, 0, path.c_str());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(entries(work()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, KvlImportRefusalTest,
    testing::Values(
        Refusal{"SyntaxError", "CODEPAGE 1252\nNODE 'A'\n\tDESCRIPTION  END 'A'\n",
                "Error in KVL in line (3) offset (14)found (END) / Quillon"},
        Refusal{"UnknownSection", "CODEPAGE 1252\nMACRO 'P'\nEND 'P'\n",
                "The KVL section (MACRO) in line (2) cannot be imported / Quillon"},
        Refusal{"MissingFile", nullptr, "Parse error in KVL - Press Enter to Cancel / Parse KVL"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.label); });

TEST_F(KvlImportEntryTest, CancelledSaveDialogReadsNothing) {
    presenter_->cancelFile();
    Parse_KVL(0, 0, (fs::path(folder_.path()) / "missing.kvl").string().c_str());
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_TRUE(entries(work()).empty());
}

}  // namespace
