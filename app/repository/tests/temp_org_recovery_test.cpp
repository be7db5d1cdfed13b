// Opening an organisation that still has its temporary copy "TEMP.OR~" beside it: the question,
// the two answers, Cancel, an earlier "SAVE.OR~", a copy that cannot be put in place, and the Open
// command of the frame going through the question.
#include "app/documents/organisation_files.h"
#include "app/documents/temp_org_recovery.h"
#include "app/documents/tests/file_bytes.h"
#include "app/frame/tests/organisation_command_fixture.h"
#include "app/repository/tests/recovery_fixture.h"
#include "platform/win32/dialog.h"
#include "shared/records/org_structure_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr char kSwapFailed[] = "The temporary organization could not replace the organization file:\n";

enum class Answer { Normal, Temporary, Cancel };

// Answers the recovery questions in order; a question beyond the list is cancelled.
void AnswerQuestions(ScriptedPresenter& presenter, std::vector<Answer> answers) {
    auto remaining = std::make_shared<std::vector<Answer>>(std::move(answers));
    presenter.onDialog(kTempOrgTemplate, [remaining](HWND d) {
        const Answer a = remaining->empty() ? Answer::Cancel : remaining->front();
        if (!remaining->empty()) remaining->erase(remaining->begin());
        if (a == Answer::Cancel) {
            SendMessage(d, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        if (a == Answer::Temporary)
            CheckRadioButton(d, kOpenNormalOrgButton, kOpenTemporaryOrgButton, kOpenTemporaryOrgButton);
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
}

int Questions(const ScriptedPresenter& presenter) {
    int n = 0;
    for (const std::string& name : presenter.dialogsShown()) n += name == kTempOrgTemplate;
    return n;
}

// The organisation closed, with a temporary copy that differs from its file: an organisation
// table written after the copy was taken.
class TempOrgTest : public RecoveryFixture {
protected:
    void SetUp() override {
        RecoveryFixture::SetUp();
        ASSERT_EQ(CloseOrganization(), 0);
        fs::copy_file(path(small_.fileName), path("TEMP.OR~"));
        ASSERT_EQ(OpenOrganization(orgFolder(), small_.fileName, true), 0);
        namespace unit = records::org_unit_table;
        records::RecordBuffer purchasing(unit::size);
        purchasing.set(unit::key, 3);
        purchasing.set(unit::name, "Purchasing");
        ASSERT_EQ(addOrgRecord(unit::table.number, purchasing.bytes()), 0);
        ASSERT_EQ(RunRepoRequest(repo_op::WriteBack, unit::table.number, 0, 0, nullptr).status, 0);
        ASSERT_EQ(CloseOrganization(), 0);
        orgBytes_ = FileBytes(path(small_.fileName));
        tempBytes_ = FileBytes(path("TEMP.OR~"));
        ASSERT_NE(orgBytes_, tempBytes_);
    }
    int32_t open() { return OpenOrganizationWithRecovery(0, orgFolder(), small_.fileName, 1); }

    std::string orgBytes_;
    std::string tempBytes_;
};

TEST_F(TempOrgTest, NoTemporaryCopy_OpensWithoutAsking) {
    fs::remove(path("TEMP.OR~"));
    EXPECT_EQ(open(), 0);
    EXPECT_TRUE(Organisation().open);
    EXPECT_EQ(Questions(*presenter_), 0);
}

struct AnswerCase {
    const char* label;
    Answer answer;
    int32_t result;
    bool opened;
    bool fileIsTemporaryCopy;
    bool tempLeft;
    bool savedMade;
    bool savedIsTemporaryCopy;  // "SAVE.OR~" keeps the copy not chosen, else the replaced file
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.label; }

class TempOrgAnswerTest : public TempOrgTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(TempOrgAnswerTest, Question_AnswerDecidesWhichFileOpens) {
    const AnswerCase& c = GetParam();
    AnswerQuestions(*presenter_, {c.answer});
    EXPECT_EQ(open(), c.result);
    EXPECT_EQ(Organisation().open, c.opened);
    EXPECT_EQ(Questions(*presenter_), 1);
    EXPECT_EQ(FileBytes(path(small_.fileName)), c.fileIsTemporaryCopy ? tempBytes_ : orgBytes_);
    EXPECT_EQ(Exists(path("TEMP.OR~")), c.tempLeft);
    EXPECT_EQ(Exists(path(kReplacedOrgName)), c.savedMade);
    if (c.savedMade) {
        EXPECT_EQ(FileBytes(path(kReplacedOrgName)), c.savedIsTemporaryCopy ? tempBytes_ : orgBytes_)
            << "the file not opened is kept";
    }
    EXPECT_TRUE(boxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TempOrgAnswerTest,
    testing::Values(AnswerCase{"Normal", Answer::Normal, 0, true, false, false, true, true},
                    AnswerCase{"Temporary", Answer::Temporary, 0, true, true, false, true, false},
                    AnswerCase{"Cancel", Answer::Cancel, 30, false, false, true, false, false}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.label); });

// The question tells what happened in plain words.
TEST_F(TempOrgTest, Question_SaysWhatHappened) {
    std::vector<std::string> texts;
    presenter_->onDialog(kTempOrgTemplate, [&texts](HWND d) {
        for (HWND child = GetWindow(d, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char text[200] = "";
            GetWindowTextA(child, text, sizeof text);
            texts.emplace_back(text);
        }
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    open();
    EXPECT_THAT(texts, testing::IsSupersetOf({"Your organization was not properly closed, it may be damaged.",
                                              "A copy of your last saved data is taken in a temporary organization."}));
}

TEST_F(TempOrgTest, EitherChoice_NextOpenAsksNothing) {
    for (Answer answer : {Answer::Temporary, Answer::Normal}) {
        if (answer == Answer::Normal) fs::copy_file(path(kReplacedOrgName), path("TEMP.OR~"));
        const int before = Questions(*presenter_);
        AnswerQuestions(*presenter_, {answer});
        ASSERT_EQ(open(), 0);
        ASSERT_EQ(CloseOrganization(), 0);
        EXPECT_EQ(open(), 0);
        EXPECT_EQ(Questions(*presenter_) - before, 1);
        ASSERT_EQ(CloseOrganization(), 0);
    }
}

// A second recovery while "SAVE.OR~" of the first is still there: it is replaced, so the second
// recovery works as the first did.
TEST_F(TempOrgTest, SecondRecovery_ReplacesTheEarlierSaveFile) {
    WriteBytes(path(kReplacedOrgName), "an organisation replaced by an earlier recovery");
    AnswerQuestions(*presenter_, {Answer::Temporary});
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(FileBytes(path(small_.fileName)), tempBytes_);
    EXPECT_EQ(FileBytes(path(kReplacedOrgName)), orgBytes_);
    EXPECT_FALSE(Exists(path("TEMP.OR~")));
    EXPECT_TRUE(boxTexts().empty());
}

// When the copy cannot be put in place the user is told so and asked again, instead of the
// organisation file opening as if the copy had been chosen.
TEST_F(TempOrgTest, CopyCannotBePutInPlace_IsReportedAndAskedAgain) {
    fs::create_directory(path(kReplacedOrgName));
    AnswerQuestions(*presenter_, {Answer::Temporary, Answer::Cancel});
    EXPECT_EQ(open(), 30);
    EXPECT_FALSE(Organisation().open);
    EXPECT_THAT(boxTexts(), testing::ElementsAre(kSwapFailed + orgFolder() + small_.fileName));
    EXPECT_EQ(Questions(*presenter_), 2);
    EXPECT_EQ(FileBytes(path(small_.fileName)), orgBytes_);
    EXPECT_EQ(FileBytes(path("TEMP.OR~")), tempBytes_);

    presenter_->clear();
    AnswerQuestions(*presenter_, {Answer::Temporary, Answer::Normal});
    EXPECT_EQ(open(), 0);
    EXPECT_EQ(FileBytes(path(small_.fileName)), orgBytes_) << "the normal answer opens the file as it is";
}

// A copy that does not open is reported by the open, and the question comes again.
TEST_F(TempOrgTest, OpenFailsAfterTheAnswer_AsksAgain) {
    WriteBytes(path("TEMP.OR~"), "not an organisation");
    AnswerQuestions(*presenter_, {Answer::Temporary, Answer::Cancel});
    EXPECT_EQ(open(), 30);
    EXPECT_EQ(Questions(*presenter_), 2);
    EXPECT_EQ(boxTexts().size(), 1u);
    EXPECT_FALSE(Organisation().open);
    EXPECT_EQ(FileBytes(path(kReplacedOrgName)), orgBytes_) << "the organisation's own file is kept";
}

// ---- The frame's Open command ----

class OpenCommandRecoveryTest : public OrganisationCommandFixture {};

TEST_F(OpenCommandRecoveryTest, OpenCommand_TemporaryCopyLeft_AsksAndOpensTheChosenFile) {
    const SmallOrganisation small = createSmallOrganisation();
    ASSERT_EQ(CloseOrganization(), 0);
    const std::string file = pathIn(small.fileName);
    const std::string original = FileBytes(file);
    WriteBytes(pathIn("TEMP.OR~"), original);
    AnswerQuestions(*presenter_, {Answer::Temporary});
    presenter_->answerFile(file);

    command(102);

    EXPECT_EQ(Questions(*presenter_), 1);
    ASSERT_TRUE(Organisation().open);
    EXPECT_EQ(frameTitle(), TitleFor(file));
    EXPECT_FALSE(fs::exists(pathIn("TEMP.OR~")));
    EXPECT_TRUE(fs::exists(pathIn(kReplacedOrgName)));
}

}  // namespace
